/*
 * Turns profile values into JSON text, with a header and one object per section, and reads such
 * text back against a layout of fields. ParseProfile is the shared first step: it checks that the
 * text is JSON, that its root is an object and that its format version can be read, and it fills
 * the header. ReadProfileHeader stops there. ReadProfile goes on to sort the root's members into
 * unknown names, missing fields and values that FromJson checks against each field's domain.
 * ProfileDifferences turns accepted values into table rows with the same number text the error
 * messages use, and the last two functions wrap the atomic write and a size-capped read.
 */
#include "wheelbase/uProfileFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <set>

#include "settings/uAtomicFile.h"
#include "wheelbase/uCappedInput.h"

namespace brevak {

namespace {

// Text from the file as a message quotes it.
QString Capped(const QString& text) { return QString::fromStdString(CappedInput(text.toStdString())); }

// The header's keys; every other member of the file is a section of fields.
const QString FormatKey = QStringLiteral("format");
const QString FormatVersionKey = QStringLiteral("formatVersion");
const QString ProgramVersionKey = QStringLiteral("programVersion");
const QString FirmwareVersionKey = QStringLiteral("firmwareVersion");
const QString DateKey = QStringLiteral("date");
const QString NoteKey = QStringLiteral("note");
// Says what the file is to whoever opens it; not checked on import.
const QString FormatName = QStringLiteral("Brevak Configuration profile");

// Numbers are written in full ("33.80680084228516"): the value the control holds comes back
// exactly, whatever it shows.
QString NumberText(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

// Names a JSON type in the words the messages use. Undefined, which value() returns for a missing
// key, falls through to "nothing".
QString JsonTypeName(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::Null:
      return QStringLiteral("null");
    case QJsonValue::Bool:
      return QStringLiteral("true or false");
    case QJsonValue::Double:
      return QStringLiteral("a number");
    case QJsonValue::String:
      return QStringLiteral("text");
    case QJsonValue::Array:
      return QStringLiteral("a list");
    case QJsonValue::Object:
      return QStringLiteral("a group of fields");
    case QJsonValue::Undefined:
      break;
  }
  return QStringLiteral("nothing");
}

// Flags become booleans, whatever nonzero value they hold. Number fields stay doubles even when
// whole.
QJsonValue ToJson(const TFieldDomain& domain, double value) {
  switch (domain.kind) {
    case TFieldDomain::TKind::Flag:
      return value != 0;
    case TFieldDomain::TKind::WholeNumber:
    case TFieldDomain::TKind::Code:
      // Whole numbers as such, also beyond what a double's text would show without an exponent.
      if (std::trunc(value) == value && std::abs(value) < 0x1p53) return static_cast<qint64>(value);
      return value;
    case TFieldDomain::TKind::Number:
      break;
  }
  return value;
}

// The field's value, or why it can't be one. `current` is what the control holds now, if anything.
std::optional<double> FromJson(const TProfileField& field, const QJsonValue& json, std::optional<double> current,
                               QStringList& errors) {
  const QString key = field.Key();
  const TFieldDomain& domain = field.domain;
  // Flags take only JSON true or false, giving 1 or 0, so a number such as 1 is refused for a
  // flag.
  if (domain.kind == TFieldDomain::TKind::Flag) {
    if (json.isBool()) return json.toBool() ? 1.0 : 0.0;
    errors << QStringLiteral("%1: true or false was expected, not %2.").arg(key, JsonTypeName(json));
    return std::nullopt;
  }
  if (!json.isDouble()) {
    errors << QStringLiteral("%1: a number was expected, not %2.").arg(key, JsonTypeName(json));
    return std::nullopt;
  }
  const double value = json.toDouble();
  // What the control holds already is no change, even where the control's own range would refuse it.
  if (current && *current == value) return value;
  // Example: a WholeNumber field with range 0 to 100 refuses 2.5 because it has a fraction and 150
  // because it is out of range, each with its own message, and accepts 40.
  switch (domain.kind) {
    case TFieldDomain::TKind::WholeNumber:
      if (std::trunc(value) != value) {
        errors << QStringLiteral("%1: %2 is not a whole number.").arg(key, NumberText(value));
        return std::nullopt;
      }
      [[fallthrough]];
    case TFieldDomain::TKind::Number:
      // The negated form also refuses a NaN value, which fails both comparisons.
      if (!(value >= domain.minimum && value <= domain.maximum)) {
        errors << QStringLiteral("%1: %2 is outside the range %3 to %4.")
                      .arg(key, NumberText(value), NumberText(domain.minimum), NumberText(domain.maximum));
        return std::nullopt;
      }
      return value;
    case TFieldDomain::TKind::Code:
      // Codes are compared as exact doubles, so 2.0 matches code 2 and 2.5 matches none; the
      // message lists every allowed code.
      if (std::find(domain.codes.begin(), domain.codes.end(), value) == domain.codes.end()) {
        QStringList codes;
        for (const double code : domain.codes) codes << NumberText(code);
        errors << QStringLiteral("%1: %2 is none of %3.").arg(key, NumberText(value), codes.join(QStringLiteral(", ")));
        return std::nullopt;
      }
      return value;
    case TFieldDomain::TKind::Flag:
      break;
  }
  return std::nullopt;
}

// Lets ReadProfile skip the header members instead of reporting them as unknown sections.
bool IsHeaderKey(const QString& key) {
  return key == FormatKey || key == FormatVersionKey || key == ProgramVersionKey || key == FirmwareVersionKey ||
         key == DateKey || key == NoteKey;
}

// The format version, or 0 when the member is missing or no whole number from 1 up.
int FormatVersionOf(const QJsonObject& root) {
  const QJsonValue version = root.value(FormatVersionKey);
  if (!version.isDouble()) return 0;
  const double number = version.toDouble();
  // Example: 1 gives 1, while 1.5, 0 and 1e10 give 0; the upper bound keeps the int conversion in
  // range.
  return std::trunc(number) == number && number >= 1 && number <= 1e9 ? int(number) : 0;
}

// The file's root object and its header, or why the text is not a profile file this version reads.
struct TParsedProfile {
  QString error;
  QJsonObject root;
  TProfileHeader header;
};

TParsedProfile ParseProfile(const QByteArray& text) {
  TParsedProfile parsed;
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    parsed.error = QStringLiteral("The file is not JSON text: %1 at byte %2.")
                       .arg(parseError.errorString())
                       .arg(parseError.offset);
    return parsed;
  }
  if (!document.isObject()) {
    parsed.error = QStringLiteral("The file holds no profile: its JSON text is not a group of fields.");
    return parsed;
  }
  parsed.root = document.object();
  TProfileHeader& header = parsed.header;
  // The header is filled before the version checks, so a refused file still reports what it says
  // of itself. A missing or unparsable date gives an invalid QDateTime.
  header.formatVersion = FormatVersionOf(parsed.root);
  header.programVersion = parsed.root.value(ProgramVersionKey).toString();
  header.firmwareVersion = parsed.root.value(FirmwareVersionKey).toString();
  header.date = QDateTime::fromString(parsed.root.value(DateKey).toString(), Qt::ISODate);
  header.note = parsed.root.value(NoteKey).toString();
  if (header.formatVersion == 0) {
    parsed.error = QStringLiteral("The file holds no profile: it has no format version.");
    return parsed;
  }
  // Versions from 1 up to ProfileFormatVersion pass. A newer one sets the error but still returns
  // the root and header; ReadProfile stops at the error.
  if (header.formatVersion > ProfileFormatVersion) {
    const QString writer = header.programVersion.isEmpty()
                               ? QStringLiteral("a newer version of the program")
                               : QStringLiteral("version %1 of the program").arg(Capped(header.programVersion));
    parsed.error = QStringLiteral(
                       "The profile has format version %1, written by %2; this version reads "
                       "format %3 and older. Import it with a newer version of the program.")
                       .arg(header.formatVersion)
                       .arg(writer)
                       .arg(ProfileFormatVersion);
  }
  return parsed;
}

}  // namespace

TProfileHeaderReading ReadProfileHeader(const QByteArray& text) {
  // The parsed root is dropped here; only the error and header go back.
  TParsedProfile parsed = ParseProfile(text);
  return {parsed.error, parsed.header};
}

QByteArray ProfileWithNote(const QByteArray& text, const QString& note) {
  // Text that is not a JSON object yields an empty root here, which is why the caller must pass
  // text that ReadProfileHeader accepted. Members come out in QJsonObject's order, which may
  // differ from the input's.
  QJsonObject root = QJsonDocument::fromJson(text).object();
  if (note.isEmpty())
    root.remove(NoteKey);
  else
    root.insert(NoteKey, note);
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QByteArray ProfileJson(const TProfileHeader& header, const TProfileLayout& layout, const TProfileValues& values) {
  QJsonObject root;
  root.insert(FormatKey, FormatName);
  root.insert(FormatVersionKey, header.formatVersion);
  root.insert(ProgramVersionKey, header.programVersion);
  root.insert(FirmwareVersionKey, header.firmwareVersion);
  // The date is written in UTC ISO form, so the text is the same whichever time zone wrote it.
  root.insert(DateKey, header.date.toUTC().toString(Qt::ISODate));
  if (!header.note.isEmpty()) root.insert(NoteKey, header.note);
  // Fields are grouped by section before they are inserted. A field that `values` lacks is left
  // out, and a section with no written field does not appear at all.
  std::map<QString, QJsonObject> sections;
  for (const TProfileField& field : layout) {
    const auto value = values.find(field.Key());
    if (value != values.end()) sections[field.section].insert(field.name, ToJson(field.domain, value->second));
  }
  for (const auto& [name, fields] : sections) root.insert(name, fields);
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

TProfileReading ReadProfile(const QByteArray& text, const TProfileLayout& layout, const TProfileValues& current) {
  TProfileReading reading;
  const TParsedProfile parsed = ParseProfile(text);
  reading.header = parsed.header;
  if (!parsed.error.isEmpty()) {
    reading.errors << parsed.error;
    return reading;
  }
  const QJsonObject& root = parsed.root;

  // First pass: every root member that is neither header nor layout section is listed as unknown,
  // and so is every member of a known section that no layout field names. A known section that is
  // not an object is an error.
  std::set<QString> sections;
  for (const TProfileField& field : layout) sections.insert(field.section);
  for (auto member = root.begin(); member != root.end(); ++member) {
    if (IsHeaderKey(member.key())) continue;
    if (!sections.contains(member.key())) {
      reading.unknownFields << Capped(member.key());
      continue;
    }
    if (!member.value().isObject()) {
      reading.errors << QStringLiteral("%1: a group of fields was expected, not %2.")
                            .arg(member.key(), JsonTypeName(member.value()));
      continue;
    }
    const QJsonObject fields = member.value().toObject();
    for (auto fieldMember = fields.begin(); fieldMember != fields.end(); ++fieldMember) {
      const bool known = std::any_of(layout.begin(), layout.end(), [&](const TProfileField& field) {
        return field.section == member.key() && field.name == fieldMember.key();
      });
      if (!known) reading.unknownFields << ProfileKey(member.key(), Capped(fieldMember.key()));
    }
  }

  // Second pass, in layout order. A field is missing when it is absent from an object section or
  // when its whole section is absent. When the section exists but is not an object, the first pass
  // has already reported it, so its fields are neither missing nor read.
  for (const TProfileField& field : layout) {
    const QJsonValue section = root.value(field.section);
    const QJsonValue json =
        section.isObject() ? section.toObject().value(field.name) : QJsonValue(QJsonValue::Undefined);
    if (json.isUndefined()) {
      if (section.isObject() || section.isUndefined()) reading.missingFields << field.Key();
      continue;
    }
    // The control's current value is passed along so that FromJson can accept it even outside the
    // domain.
    const auto now = current.find(field.Key());
    const std::optional<double> value =
        FromJson(field, json, now == current.end() ? std::nullopt : std::optional(now->second), reading.errors);
    if (value) reading.values[field.Key()] = *value;
  }
  // Example: a file with only header members gets no error from either pass and no values either,
  // so it is refused here.
  if (reading.errors.isEmpty() && reading.values.empty())
    reading.errors << QStringLiteral("The file holds no field of a profile.");
  // Any error discards all values, so a refused file cannot be applied in part. The unknown and
  // missing lists are kept for the report.
  if (!reading.errors.isEmpty()) reading.values.clear();
  return reading;
}

std::vector<TProfileDifference> ProfileDifferences(const TProfileLayout& layout, const TProfileValues& current,
                                                   const TProfileValues& fromFile) {
  std::vector<TProfileDifference> rows;
  // A field the file does not set gives no row. A field for which the control holds no value
  // counts as changed.
  for (const TProfileField& field : layout) {
    const auto file = fromFile.find(field.Key());
    if (file == fromFile.end()) continue;
    const auto now = current.find(field.Key());
    TProfileDifference row;
    row.field = field.Key();
    row.fromFile = ProfileValueText(field.domain, file->second);
    row.current = now == current.end() ? QStringLiteral("not a number") : ProfileValueText(field.domain, now->second);
    row.changed = now == current.end() || now->second != file->second;
    rows.push_back(row);
  }
  return rows;
}

QString ProfileValueText(const TFieldDomain& domain, double value) {
  // Flags show "on" for any nonzero value.
  if (domain.kind == TFieldDomain::TKind::Flag) return value != 0 ? QStringLiteral("on") : QStringLiteral("off");
  return NumberText(value);
}

QString SaveFileAtomically(const QString& path, const QByteArray& bytes, TMissingFolder missing) {
  // The path is prefixed to ReplaceFileContent's error text, and success stays an empty string.
  const QString error = ReplaceFileContent(path, bytes, missing);
  return error.isEmpty() ? QString() : QStringLiteral("Could not write \"%1\": %2").arg(path, error);
}

TFileContent ReadWholeFile(const QString& path, qint64 maxBytes) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return {{}, QStringLiteral("Could not read \"%1\": %2").arg(path, file.errorString())};
  // Reading one byte past the limit tells a file of exactly maxBytes apart from a larger one
  // without reading the rest. Example: with a limit of 1048576, a 2 MB file yields 1048577 bytes
  // and is refused.
  const QByteArray bytes = file.read(maxBytes + 1);
  if (file.error() != QFileDevice::NoError)
    return {{}, QStringLiteral("Could not read \"%1\": %2").arg(path, file.errorString())};
  if (bytes.size() > maxBytes)
    return {{}, QStringLiteral("\"%1\" is larger than the %2 bytes such a file can be.").arg(path).arg(maxBytes)};
  return {bytes, {}};
}

}  // namespace brevak
