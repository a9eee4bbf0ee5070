/*
 * Implements the typed reads and writes of TCustomIniFile on top of the abstract ReadString and
 * WriteString, so a storage class supplies only text access and section handling. Each typed write
 * turns its value into a fixed text form, and each read parses that text back. It falls back to
 * the caller's default, or to empty for binary data, when the text is missing or doesn't parse. A
 * missing value arrives as an empty string, which every typed read turns into its fallback.
 * Booleans go through the virtual integer methods, so a storage that overrides those changes
 * booleans too.
 */
#include "settings/uCustomIniFile.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include <QDir>
#include <QLocale>

namespace brevak {

// toNativeSeparators shows the path in the platform's own form, with backslashes on Windows.
EIniFileWriteError::EIniFileWriteError(const QString& fileName, const QString& reason)
    : std::runtime_error(QStringLiteral("Cannot create file \"%1\". %2")
                             .arg(QDir::toNativeSeparators(fileName), reason)
                             .toStdString()) {}

ERegistryException::ERegistryException(const QString& message)
    : std::runtime_error(message.toStdString()) {}

std::optional<int32_t> ParseIniInteger(QStringView text) {
  const QByteArray bytes = text.toLatin1();  // anything outside Latin-1 isn't a digit anyway
  const char* p = bytes.constData();
  const char* const end = p + bytes.size();
  bool negative = false;
  // The sign is taken before the "0x" prefix, so "-0x10" is accepted. In "0x-10" the minus reaches
  // from_chars, which rejects it for an unsigned type.
  if (p != end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  int base = 10;
  // The test end − p > 2 demands a digit after "0x". A bare "0x" stays base 10, and from_chars
  // stops at 'x', so stop != end and the text is rejected.
  if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  uint64_t magnitude = 0;
  const auto [stop, error] = std::from_chars(p, end, magnitude, base);
  // If nothing follows the sign (p == end), if there are more than 64 bits, or if any trailing
  // character is left, the text is rejected. from_chars also refuses leading spaces and a second
  // sign.
  if (p == end || error != std::errc{} || stop != end) return std::nullopt;

  // The limits are 4294967295 for hexadecimal, 2147483648 for negative decimals and 2147483647 for
  // positive ones. For example, "-2147483648" passes and becomes 0x80000000, which is INT32_MIN.
  const int64_t limit = base == 16 ? std::numeric_limits<uint32_t>::max()
                        : negative ? -int64_t{std::numeric_limits<int32_t>::min()}
                                   : std::numeric_limits<int32_t>::max();
  if (magnitude > uint64_t(limit)) return std::nullopt;
  const int64_t value = negative ? -int64_t(magnitude) : int64_t(magnitude);
  return int32_t(uint32_t(value));  // wraps hexadecimal bit patterns into the signed range
}

int32_t TCustomIniFile::ReadInteger(const QString& section, const QString& key,
                                    int32_t defaultValue) const {
  return ParseIniInteger(ReadString(section, key, {})).value_or(defaultValue);
}

void TCustomIniFile::WriteInteger(const QString& section, const QString& key, int32_t value) {
  WriteString(section, key, QString::number(value));
}

bool TCustomIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
  // Stored text such as "true" doesn't parse as an integer, so it yields the default.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString& section, const QString& key, bool value) {
  WriteInteger(section, key, value ? 1 : 0);
}

// Floats, dates and times are written in locale-independent forms (shortest round-trip number,
// ISO 8601), so a file reads back the same whatever the user's regional settings.

double TCustomIniFile::ReadFloat(const QString& section, const QString& key,
                                 double defaultValue) const {
  bool ok = false;
  // The C locale always parses '.' as the decimal point, matching WriteFloat, whatever the user's
  // locale is.
  const double value = QLocale::c().toDouble(ReadString(section, key, {}), &ok);
  return ok ? value : defaultValue;
}

void TCustomIniFile::WriteFloat(const QString& section, const QString& key, double value) {
  // Shortest round-trip writes 0.1 as "0.1" rather than as a 17-digit expansion, and still reads
  // back to the same double.
  WriteString(section, key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

QDate TCustomIniFile::ReadDate(const QString& section, const QString& key,
                               const QDate& defaultValue) const {
  const QDate value = QDate::fromString(ReadString(section, key, {}), Qt::ISODate);
  return value.isValid() ? value : defaultValue;
}

void TCustomIniFile::WriteDate(const QString& section, const QString& key, const QDate& value) {
  WriteString(section, key, value.toString(Qt::ISODate));
}

QDateTime TCustomIniFile::ReadDateTime(const QString& section, const QString& key,
                                       const QDateTime& defaultValue) const {
  const QDateTime value = QDateTime::fromString(ReadString(section, key, {}), Qt::ISODateWithMs);
  return value.isValid() ? value : defaultValue;
}

void TCustomIniFile::WriteDateTime(const QString& section, const QString& key,
                                   const QDateTime& value) {
  WriteString(section, key, value.toString(Qt::ISODateWithMs));
}

QTime TCustomIniFile::ReadTime(const QString& section, const QString& key,
                               const QTime& defaultValue) const {
  const QTime value = QTime::fromString(ReadString(section, key, {}), Qt::ISODateWithMs);
  return value.isValid() ? value : defaultValue;
}

void TCustomIniFile::WriteTime(const QString& section, const QString& key, const QTime& value) {
  WriteString(section, key, value.toString(Qt::ISODateWithMs));
}

// Binary values are text of two hexadecimal digits per byte.
QByteArray TCustomIniFile::ReadBinaryStream(const QString& section, const QString& key) const {
  const QString text = ReadString(section, key, {});
  const auto isHexDigit = [](QChar c) {
    return QStringLiteral("0123456789abcdefABCDEF").contains(c);
  };
  // Odd-length text or any non-hex character yields empty, because QByteArray::fromHex would
  // silently skip invalid characters. Empty text passes this check and decodes to an empty array.
  if (text.size() % 2 != 0 || !std::all_of(text.begin(), text.end(), isHexDigit)) return {};
  return QByteArray::fromHex(text.toLatin1());
}

void TCustomIniFile::WriteBinaryStream(const QString& section, const QString& key,
                                       const QByteArray& value) {
  // Written in upper case, two digits per byte, so the bytes 0x0A 0xFF become "0AFF". Reads accept
  // either case.
  WriteString(section, key, QString::fromLatin1(value.toHex().toUpper()));
}

}  // namespace brevak
