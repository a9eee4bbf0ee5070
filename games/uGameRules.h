#pragma once
// Per-game rules: when a program whose name (or, for games run through a compatibility layer, whose
// command line) matches a rule's pattern starts, the wheel base gets the rule's profile: an entry
// of the profile library or one of its own five profiles. When the game ends, the profile that was
// active before comes back if the rule says so.
//
// The rules file is JSON:
//   {"formatVersion": 1, "rules": [
//     {"pattern": "rally*", "profile": "Rally 540", "restore": true},
//     {"pattern": "*/GT3/*.exe", "matchCommandLine": true, "slot": 3}]}
// A pattern is a wildcard pattern (* ? [...]), compared without regard to case: with the whole
// program name, or with any part of the command line.

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace brevak {

// What a switch makes active: a library entry, or an on-device profile 1..5.
struct TProfileChoice {
  QString entry;  // the library entry's name; empty when `slot` is meant
  int slot = 0;   // 1..5 when `entry` is empty
  bool IsEntry() const { return !entry.isEmpty(); }
  // ""Rally 540"" or "Profile 3", as messages name it.
  QString Text() const;
  bool operator==(const TProfileChoice&) const = default;
};

inline constexpr int DeviceProfileCount = 5;

struct TGameRule {
  QString pattern;
  bool matchCommandLine = false;
  TProfileChoice profile;
  bool restore = false;  // go back to the profile active before once the game ends
  bool operator==(const TGameRule&) const = default;
};

// One running program as a rule sees it.
struct TProcessInfo {
  qint64 pid = 0;
  QString name;         // the executable's name
  QString commandLine;  // its arguments joined by spaces; read only when a rule matches on it
};

// Compiled rules, matched against processes.
class TGameRules {
 public:
  TGameRules() = default;
  explicit TGameRules(std::vector<TGameRule> rules);
  const std::vector<TGameRule>& Rules() const { return rules_; }
  // Whether any rule needs the processes' command lines.
  bool NeedCommandLines() const;
  // The index of the first rule `process` matches.
  std::optional<int> Match(const TProcessInfo& process) const;

 private:
  std::vector<TGameRule> rules_;
  std::vector<QRegularExpression> patterns_;
};

// Why `rule`'s pattern can't be used (empty, or no valid wildcard pattern), as the rules file's
// reader says it; empty when it can.
QString PatternProblem(const TGameRule& rule);
// A pattern as a message quotes it: cut short, as every message quotes text from a file.
QString QuotedPattern(const QString& pattern);

struct TGameRulesReading {
  std::vector<TGameRule> rules;  // the rules that could be read, in file order
  QStringList errors;            // one message per rule left out, naming it, or why the file is no rules file
};
TGameRulesReading ReadGameRules(const QByteArray& text);
QByteArray GameRulesJson(const std::vector<TGameRule>& rules);

}  // namespace brevak
