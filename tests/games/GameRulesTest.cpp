// Game rules: what a pattern matches, the rules file's round trip, a malformed rule named and
// left out while the others load; and the watcher over the simulated process source, which makes
// the programs of a rule one game.

#include <gtest/gtest.h>

#include <utility>

#include "games/uGameRules.h"
#include "games/uGameWatcher.h"
#include "games/uSimulatedProcessSource.h"

namespace brevak {
namespace {

TEST(GameRules, PatternsMatchTheNameWholeAndTheCommandLineAnywhere) {
  const TGameRules rules({
      {"rally*", false, {"Rally 540", 0}, true},
      {"*/GT3/*.exe", true, {{}, 3}, false},
  });
  struct TCase {
    const char* name;
    const char* commandLine;
    std::optional<int> rule;
  };
  for (const TCase& c : {
           TCase{"rally2", "", 0},
           TCase{"RALLY.exe", "", 0},  // case does not matter
           TCase{"myrally", "", std::nullopt},  // the whole name
           TCase{"wine64-preload", "/usr/bin/wine Z:/games/GT3/gt3.exe -dx11", 1},
           TCase{"wine64-preload", "/usr/bin/wine Z:/games/GT3/gt3.dll", std::nullopt},
           TCase{"gt3.exe", "", std::nullopt},
           TCase{"wine", "Z:/games/gt3/GT3.EXE", 1},
       }) {
    EXPECT_EQ(rules.Match({1, c.name, c.commandLine}), c.rule) << c.name << " " << c.commandLine;
  }
  EXPECT_TRUE(rules.NeedCommandLines());
  EXPECT_FALSE(TGameRules({{"rally*", false, {"Rally", 0}, false}}).NeedCommandLines());
}

TEST(GameRules, FileRoundTrip) {
  const std::vector<TGameRule> rules = {
      {"rally*", false, {"Rally 540°", 0}, true},
      {"*/GT3/*.exe", true, {{}, 5}, false},
  };
  const TGameRulesReading reading = ReadGameRules(GameRulesJson(rules));
  EXPECT_TRUE(reading.errors.isEmpty()) << reading.errors.join('\n').toStdString();
  EXPECT_EQ(reading.rules, rules);
}

TEST(GameRules, AMalformedRuleIsNamedAndTheOthersLoad) {
  const QByteArray text = R"({"formatVersion": 1, "rules": [
    {"pattern": "first*", "slot": 1},
    {"pattern": "noprofile"},
    {"pattern": "both", "slot": 2, "profile": "x"},
    {"pattern": "slot6", "slot": 6},
    {"pattern": "slot1.5", "slot": 1.5},
    {"pattern": "emptyname", "profile": ""},
    {"pattern": "restoretext", "slot": 1, "restore": "yes"},
    {"slot": 1},
    "a rule",
    {"pattern": "[z-a]", "slot": 1},
    {"pattern": "last*", "profile": "Last", "restore": true}
  ]})";
  const TGameRulesReading reading = ReadGameRules(text);
  ASSERT_EQ(reading.rules.size(), 2u);
  EXPECT_EQ(reading.rules[0].pattern, "first*");
  EXPECT_EQ(reading.rules[1].profile.entry, "Last");
  EXPECT_TRUE(reading.rules[1].restore);
  const QStringList expected = {
      "Game rule 2 (\"noprofile\") is left out: it needs either a library \"profile\" or an on-device \"slot\".",
      "Game rule 3 (\"both\") is left out: it needs either a library \"profile\" or an on-device \"slot\".",
      "Game rule 4 (\"slot6\") is left out: its \"slot\" is not a profile number from 1 to 5.",
      "Game rule 5 (\"slot1.5\") is left out: its \"slot\" is not a profile number from 1 to 5.",
      "Game rule 6 (\"emptyname\") is left out: its \"profile\" is no name.",
      "Game rule 7 (\"restoretext\") is left out: \"matchCommandLine\" and \"restore\" are true or false.",
      "Game rule 8 is left out: it has no pattern.",
      "Game rule 9 is left out: it is not a group of fields.",
      "Game rule 10 (\"[z-a]\") is left out: its pattern is not a valid wildcard pattern.",
  };
  EXPECT_EQ(reading.errors, expected);
}

TEST(GameRules, AFileThatHoldsNoRulesSaysSo) {
  for (const char* text : {"", "[1]", "{\"rules\": []}", "{\"formatVersion\": 1}", "{\"formatVersion\": 2, \"rules\": []}"}) {
    const TGameRulesReading reading = ReadGameRules(text);
    EXPECT_TRUE(reading.rules.empty()) << text;
    EXPECT_EQ(reading.errors.size(), 1) << text;
  }
}

TEST(GameWatcher, AGameRunsWhileAnyOfItsProgramsRuns) {
  TSimulatedProcessSource source;
  TGameWatcher watcher(source);
  watcher.SetRules(TGameRules({{"rally*", false, {"Rally", 0}, true}, {"gt3", false, {{}, 2}, false}}));
  const qint64 shell = source.Start("bash");
  const qint64 launcher = source.Start("rally-launcher");
  const qint64 gt3 = source.Start("gt3");
  auto events = watcher.Poll();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(events[0].started);
  EXPECT_EQ(events[0].rule, 0);
  EXPECT_EQ(events[0].game, "rally-launcher");
  EXPECT_EQ(events[1].rule, 1);

  const qint64 rally = source.Start("rally");
  source.End(launcher);
  source.End(shell);
  EXPECT_TRUE(watcher.Poll().empty());  // the game itself still runs

  source.End(rally);
  source.End(gt3);
  events = watcher.Poll();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_FALSE(events[0].started);
  EXPECT_EQ(events[0].rule, 0);
  EXPECT_EQ(events[0].game, "rally-launcher");
  EXPECT_FALSE(events[1].started);
  EXPECT_EQ(events[1].rule, 1);

  // The source is asked for command lines (it leaves them out otherwise) when a rule needs them.
  watcher.SetRules(TGameRules({{"*GT3*", true, {{}, 2}, false}}));
  source.Start("wine", "wine C:/GT3/gt3.exe");
  EXPECT_EQ(watcher.Poll().size(), 1u);

  // A program that starts and ends between two polls is never seen.
  watcher.SetRules(TGameRules({{"rally", false, {"Rally", 0}, true}}));
  source.End(source.Start("rally"));
  EXPECT_TRUE(watcher.Poll().empty());
}

// A source whose next poll says what the test wants it to.
class TScriptedSource : public IProcessSource {
 public:
  TProcessChanges Poll(bool) override { return std::exchange(next, {}); }
  TProcessChanges next;
};

// The game's pid given to another program between two polls: the game ends; and a launcher that
// ends as its game starts still leaves the game running.
TEST(GameWatcher, APidGivenAgainEndsTheGameThatHadIt) {
  TScriptedSource source;
  TGameWatcher watcher(source);
  watcher.SetRules(TGameRules({{"rally*", false, {"Rally", 0}, true}}));
  source.next.started = {{400, "rally", {}}};
  ASSERT_EQ(watcher.Poll().size(), 1u);

  source.next = {{{400, "notepad", {}}}, {400}};
  auto events = watcher.Poll();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FALSE(events[0].started);

  source.next = {{{500, "rally", {}}}, {}};
  ASSERT_EQ(watcher.Poll().size(), 1u);
  source.next = {{{500, "rally", {}}, {501, "rally-game", {}}}, {500}};  // 500 again, and a second program
  events = watcher.Poll();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_FALSE(events[0].started);
  EXPECT_TRUE(events[1].started);
  source.next = {{}, {500}};
  EXPECT_TRUE(watcher.Poll().empty());  // rally-game still runs
}

}  // namespace
}  // namespace brevak
