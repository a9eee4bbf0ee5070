// The rules table's rows turned into rules: a row the rules file's reader would leave out stops the
// save and is named; a row naming an entry the library doesn't hold is kept and named; the Profile
// column offers such an entry marked, ahead of the library's entries and the on-device profiles.

#include <gtest/gtest.h>

#include <algorithm>

#include "games/uGameRuleRows.h"

namespace brevak {
namespace {

const QStringList Entries = {"Rally 540", "Drift"};
const TGameRule Good = {"rally*", false, {"Rally 540", 0}, true};

struct TRowsCase {
  const char* name;
  std::vector<TGameRule> rows;
  QStringList errors;
  QStringList missing;
};

class GameRuleRows : public testing::TestWithParam<TRowsCase> {};

TEST_P(GameRuleRows, RowsBecomeRulesOrNamedErrors) {
  const TRowsCase& c = GetParam();
  const TGameRuleRows result = RulesFromRows(c.rows, Entries);
  EXPECT_EQ(result.errors, c.errors);
  EXPECT_EQ(result.missing, c.missing);
  // All or nothing: the rows as they stand when none is in error, else no rules.
  EXPECT_EQ(result.rules, c.errors.isEmpty() ? c.rows : std::vector<TGameRule>{});
  // What is saved reads back as it was.
  EXPECT_EQ(ReadGameRules(GameRulesJson(result.rules)).rules, result.rules);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameRuleRows,
    testing::Values(
        TRowsCase{"none", {}, {}, {}},
        TRowsCase{"good", {Good, {"*/GT3/*.exe", true, {{}, 5}, false}}, {}, {}},
        TRowsCase{"empty pattern", {Good, {"", false, {{}, 1}, true}}, {"Rule 2: it has no pattern."}, {}},
        TRowsCase{"invalid wildcard",
                  {{"[z-a]", true, {{}, 2}, false}, Good},
                  {"Rule 1 (\"[z-a]\"): its pattern is not a valid wildcard pattern."},
                  {}},
        TRowsCase{"missing entry kept",
                  {Good, {"gt*", false, {"Gone", 0}, false}},
                  {},
                  {"Rule 2 (\"gt*\"): the library holds no entry \"Gone\"."}},
        TRowsCase{"error and missing entry",
                  {{"gt*", false, {"Gone", 0}, false}, {"", false, {"Drift", 0}, false}},
                  {"Rule 2: it has no pattern."},
                  {"Rule 1 (\"gt*\"): the library holds no entry \"Gone\"."}}),
    [](const testing::TestParamInfo<TRowsCase>& info) {
      std::string name = info.param.name;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

TEST(GameRuleRows, TheProfileColumnOffersAMissingEntryMarkedFirst) {
  const auto texts = [](const std::vector<TProfileOption>& options) {
    QStringList list;
    for (const TProfileOption& option : options) list << option.text;
    return list;
  };
  const QStringList offered = {"Rally 540", "Drift", "Profile 1", "Profile 2", "Profile 3", "Profile 4", "Profile 5"};
  EXPECT_EQ(texts(ProfileOptions(Entries, {"Drift", 0})), offered);
  EXPECT_EQ(texts(ProfileOptions(Entries, {{}, 3})), offered);
  const std::vector<TProfileOption> withGone = ProfileOptions(Entries, {"Gone", 0});
  EXPECT_EQ(texts(withGone), QStringList{"Gone (missing)"} + offered);
  EXPECT_EQ(withGone.front().profile, (TProfileChoice{"Gone", 0}));
  EXPECT_EQ(withGone.back().profile, (TProfileChoice{{}, 5}));
}

}  // namespace
}  // namespace brevak
