/*
 * Lists the choices of the rules table's Profile column and checks the table's rows with the same
 * PatternProblem the rules file's reader uses. A bad pattern gives an error and keeps every row
 * out of the rules; a missing library entry only adds a note.
 */
#include "games/uGameRuleRows.h"

namespace brevak {

namespace {

// "Rule 2 ("rally*")", or "Rule 2" for a row with no pattern yet.
QString RowName(int index, const TGameRule& rule) {
  // index is zero-based: row 0 with pattern rally* becomes Rule 1 ("rally*").
  return rule.pattern.isEmpty() ? QStringLiteral("Rule %1").arg(index + 1)
                                : QStringLiteral("Rule %1 (\"%2\")").arg(index + 1).arg(QuotedPattern(rule.pattern));
}

}  // namespace

std::vector<TProfileOption> ProfileOptions(const QStringList& entries, const TProfileChoice& current) {
  std::vector<TProfileOption> options;
  // Only an entry the library lacks is added here; a slot, or an entry the library holds, is
  // already among the options below.
  if (current.IsEntry() && !entries.contains(current.entry))
    options.push_back({QStringLiteral("%1 (missing)").arg(current.entry), current});
  for (const QString& entry : entries) options.push_back({entry, {entry, 0}});
  for (int slot = 1; slot <= DeviceProfileCount; ++slot)
    options.push_back({QStringLiteral("Profile %1").arg(slot), {{}, slot}});
  return options;
}

TGameRuleRows RulesFromRows(const std::vector<TGameRule>& rows, const QStringList& entries) {
  TGameRuleRows result;
  for (size_t i = 0; i < rows.size(); ++i) {
    const TGameRule& row = rows[i];
    if (const QString problem = PatternProblem(row); !problem.isEmpty())
      result.errors << QStringLiteral("%1: %2.").arg(RowName(int(i), row), problem);
    else if (row.profile.IsEntry() && !entries.contains(row.profile.entry))
      result.missing << QStringLiteral("%1: the library holds no entry \"%2\".").arg(RowName(int(i), row), row.profile.entry);
  }
  // All or nothing: one error leaves `rules` empty, while `missing` never keeps a row out.
  if (result.errors.isEmpty()) result.rules = rows;
  return result;
}

}  // namespace brevak
