/*
 * Reads and writes the JSON rules file and turns each rule's wildcard pattern into a
 * case-insensitive regular expression. ReadGameRules parses the document, refuses a newer format
 * version, and passes each array element through ReadRule. ReadRule keeps the rules that pass its
 * checks and explains each one it leaves out. TGameRules compiles its rules once, keeping
 * patterns_ index for index with rules_, so Match can return the index of the first rule that
 * matches. PatternProblem is shared with the rules table, so the table and the reader refuse the
 * same patterns.
 */
#include "games/uGameRules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cmath>
#include <utility>

#include "wheelbase/uCappedInput.h"

namespace brevak {

namespace {

const QString FormatVersionKey = QStringLiteral("formatVersion");
const QString RulesKey = QStringLiteral("rules");
const QString PatternKey = QStringLiteral("pattern");
const QString CommandLineKey = QStringLiteral("matchCommandLine");
const QString ProfileKey = QStringLiteral("profile");
const QString SlotKey = QStringLiteral("slot");
const QString RestoreKey = QStringLiteral("restore");
constexpr int RulesFormatVersion = 1;

// A wildcard pattern as a regular expression: * any text (a slash too, unlike a file glob), ? one
// character, [...] one of a set ([!...] none of it). A [ without its ] is itself.
QString WildcardExpression(const QString& pattern) {
  QString expression;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    if (c == QLatin1Char('*')) {
      expression += QStringLiteral(".*");
    } else if (c == QLatin1Char('?')) {
      expression += QLatin1Char('.');
    } else if (c == QLatin1Char('[')) {
      // Finds the set's closing ]: after an optional ! and a ] taken as a member. Example: [!]a]
      // gives end 4 and becomes [^\]a].
      qsizetype end = i + 1;
      const bool negated = end < pattern.size() && pattern[end] == QLatin1Char('!');
      if (negated) ++end;
      if (end < pattern.size() && pattern[end] == QLatin1Char(']')) ++end;  // a ] first is one of the set
      end = pattern.indexOf(QLatin1Char(']'), end);
      // With no closing ], the [ is matched as itself and scanning goes on after it, so a[b
      // matches only the text a[b, case aside.
      if (end < 0) {
        expression += QStringLiteral("\\[");
        continue;
      }
      expression += negated ? QStringLiteral("[^") : QStringLiteral("[");
      for (qsizetype k = i + 1 + (negated ? 1 : 0); k < end; ++k) {
        // Characters that are special inside a regular expression class are escaped, so [a^] stays
        // literal. A dash passes through, so [a-z] stays a range.
        if (QStringLiteral("\\[]^").contains(pattern[k])) expression += QLatin1Char('\\');
        expression += pattern[k];
      }
      expression += QLatin1Char(']');
      // Moves to the ], which the loop's increment then steps past.
      i = end;
    } else {
      // Every other character is escaped, so a dot or a bracket in a name matches only itself.
      expression += QRegularExpression::escape(QString(c));
    }
  }
  return expression;
}

QRegularExpression Compile(const TGameRule& rule) {
  // A command line is matched anywhere: it starts with the compatibility layer's own path.
  const QString expression = WildcardExpression(rule.pattern);
  // A name must match whole: rally* becomes \A(?:rally.*)\z, which matches Rally540 but not
  // myrally.
  return QRegularExpression(rule.matchCommandLine ? expression : QStringLiteral("\\A(?:%1)\\z").arg(expression),
                            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

// The rule `json` holds, or why it holds none.
std::optional<TGameRule> ReadRule(const QJsonValue& json, QString& error) {
  if (!json.isObject()) {
    error = QStringLiteral("it is not a group of fields");
    return std::nullopt;
  }
  const QJsonObject object = json.toObject();
  TGameRule rule;
  rule.pattern = object.value(PatternKey).toString();
  const QJsonValue commandLine = object.value(CommandLineKey);
  const QJsonValue restore = object.value(RestoreKey);
  // A missing key reads as false; any other value than a boolean refuses the whole rule.
  if (!(commandLine.isUndefined() || commandLine.isBool()) || !(restore.isUndefined() || restore.isBool())) {
    error = QStringLiteral("\"matchCommandLine\" and \"restore\" are true or false");
    return std::nullopt;
  }
  rule.matchCommandLine = commandLine.toBool();
  rule.restore = restore.toBool();
  const QJsonValue profile = object.value(ProfileKey);
  const QJsonValue slot = object.value(SlotKey);
  // Exactly one of the two keys: both present, or both absent, is an error.
  if (profile.isUndefined() == slot.isUndefined()) {
    error = QStringLiteral("it needs either a library \"profile\" or an on-device \"slot\"");
    return std::nullopt;
  }
  if (!profile.isUndefined()) {
    // toString gives an empty text for a value that is no string, so such a profile is refused
    // below.
    rule.profile.entry = profile.toString();
    if (rule.profile.entry.isEmpty()) {
      error = QStringLiteral("its \"profile\" is no name");
      return std::nullopt;
    }
  } else {
    const double number = slot.toDouble(0);
    // Only a whole number from 1 to 5 passes: 3 and 3.0 pass, 2.5, 0 and the text "3" do not.
    if (!slot.isDouble() || std::trunc(number) != number || number < 1 || number > DeviceProfileCount) {
      error = QStringLiteral("its \"slot\" is not a profile number from 1 to %1").arg(DeviceProfileCount);
      return std::nullopt;
    }
    rule.profile.slot = int(number);
  }
  // The pattern is checked last, and its message doubles as the reason the rule is left out.
  error = PatternProblem(rule);
  if (!error.isEmpty()) return std::nullopt;
  return rule;
}

}  // namespace

QString PatternProblem(const TGameRule& rule) {
  if (rule.pattern.isEmpty()) return QStringLiteral("it has no pattern");
  // A wildcard can still give an invalid expression, for example the reversed range [z-a].
  if (!Compile(rule).isValid()) return QStringLiteral("its pattern is not a valid wildcard pattern");
  return {};
}

QString TProfileChoice::Text() const {
  return IsEntry() ? QStringLiteral("\"%1\"").arg(entry) : QStringLiteral("Profile %1").arg(slot);
}

TGameRules::TGameRules(std::vector<TGameRule> rules) : rules_(std::move(rules)) {
  // One compiled pattern per rule, at the same index, as Match requires.
  for (const TGameRule& rule : rules_) patterns_.push_back(Compile(rule));
}

bool TGameRules::NeedCommandLines() const {
  for (const TGameRule& rule : rules_)
    if (rule.matchCommandLine) return true;
  return false;
}

std::optional<int> TGameRules::Match(const TProcessInfo& process) const {
  for (size_t i = 0; i < rules_.size(); ++i) {
    const QString& text = rules_[i].matchCommandLine ? process.commandLine : process.name;
    // An empty text never matches, so a command line that was not read matches no rule. The first
    // matching rule wins, so the order of the rules matters.
    if (!text.isEmpty() && patterns_[i].match(text).hasMatch()) return int(i);
  }
  return std::nullopt;
}

TGameRulesReading ReadGameRules(const QByteArray& text) {
  TGameRulesReading reading;
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    reading.errors << QStringLiteral("The game rules are not JSON text: %1 at byte %2.")
                          .arg(parseError.errorString())
                          .arg(parseError.offset);
    return reading;
  }
  // object() gives an empty object for a document that holds no object, and the next check refuses
  // that case.
  const QJsonObject root = document.object();
  const QJsonValue version = root.value(FormatVersionKey);
  if (!document.isObject() || !version.isDouble() || !root.value(RulesKey).isArray()) {
    reading.errors << QStringLiteral("The file holds no game rules.");
    return reading;
  }
  // Any version number up to RulesFormatVersion is read; a higher one refuses the whole file.
  if (version.toDouble() > RulesFormatVersion) {
    reading.errors << QStringLiteral("The game rules have format version %1; this version reads format %2 and older.")
                          .arg(version.toDouble())
                          .arg(RulesFormatVersion);
    return reading;
  }
  const QJsonArray rules = root.value(RulesKey).toArray();
  for (qsizetype i = 0; i < rules.size(); ++i) {
    QString error;
    if (std::optional<TGameRule> rule = ReadRule(rules[i], error)) {
      reading.rules.push_back(*rule);
      continue;
    }
    // toObject gives an empty object for a value that is no object, so such a rule is named by its
    // number only. Example: Game rule 3 is left out: it is not a group of fields.
    const QString pattern = QuotedPattern(rules[i].toObject().value(PatternKey).toString());
    reading.errors << (pattern.isEmpty() ? QStringLiteral("Game rule %1 is left out: %2.").arg(i + 1).arg(error)
                                         : QStringLiteral("Game rule %1 (\"%2\") is left out: %3.")
                                               .arg(i + 1)
                                               .arg(pattern, error));
  }
  return reading;
}

QString QuotedPattern(const QString& pattern) {
  return QString::fromStdString(CappedInput(pattern.toStdString()));
}

QByteArray GameRulesJson(const std::vector<TGameRule>& rules) {
  QJsonArray array;
  for (const TGameRule& rule : rules) {
    QJsonObject object{{PatternKey, rule.pattern}, {RestoreKey, rule.restore}};
    // matchCommandLine is written only when true, since a missing key reads back as false. restore
    // is always written.
    if (rule.matchCommandLine) object.insert(CommandLineKey, true);
    if (rule.profile.IsEntry())
      object.insert(ProfileKey, rule.profile.entry);
    else
      object.insert(SlotKey, rule.profile.slot);
    array.append(object);
  }
  // This writes the same shape ReadGameRules reads, so a save followed by a read gives the same
  // rules.
  return QJsonDocument(QJsonObject{{FormatVersionKey, RulesFormatVersion}, {RulesKey, array}}).toJson();
}

}  // namespace brevak
