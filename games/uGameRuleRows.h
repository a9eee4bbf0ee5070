#pragma once
// The rules table the user edits, without its widgets: what its Profile column offers, and its
// rows turned into the rules the file will hold, with a message for each row that can't be one.

#include <QString>
#include <QStringList>
#include <vector>

#include "games/uGameRules.h"

namespace brevak {

// One choice of the Profile column.
struct TProfileOption {
  QString text;  // "Rally 540", "Rally 540 (missing)", "Profile 3"
  TProfileChoice profile;
};

// The library's `entries`, then the on-device profiles; `current`, an entry the library doesn't
// hold, is offered first and marked, so that a rule naming it shows what it names.
std::vector<TProfileOption> ProfileOptions(const QStringList& entries, const TProfileChoice& current);

struct TGameRuleRows {
  std::vector<TGameRule> rules;  // the rows as rules; empty when any row is in `errors`
  QStringList errors;            // one per row the rules file can't hold, naming it
  QStringList missing;           // one per row naming a library entry that isn't in `entries`
};

// The table's rows checked as the rules file's reader checks a rule; a row naming an entry the
// library doesn't hold (`entries`) is kept: the entry may come back.
TGameRuleRows RulesFromRows(const std::vector<TGameRule>& rows, const QStringList& entries);

}  // namespace brevak
