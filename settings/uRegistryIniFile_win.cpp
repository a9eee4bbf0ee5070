// Settings under a key of the Windows registry: sections are subkeys, entries are values.
// Integers are kept as REG_DWORD, binary streams as REG_BINARY, everything else as REG_SZ.

#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0601  // RegDeleteTreeW and RegDeleteKeyValueW
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <array>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

#include "settings/uRegistryIniFile.h"

namespace brevak {

namespace {

// Maps the ordinal of `root` to a predefined root handle by position, so an ordinal of 1 yields
// HKEY_CURRENT_USER; at() throws std::out_of_range for an ordinal of 7 or more.
HKEY RootKey(TRzRegKey root) {
  static const std::array<HKEY, 7> roots{
      HKEY_CLASSES_ROOT,     HKEY_CURRENT_USER,   HKEY_LOCAL_MACHINE, HKEY_USERS,
      HKEY_PERFORMANCE_DATA, HKEY_CURRENT_CONFIG, HKEY_DYN_DATA,
  };
  return roots.at(size_t(root));
}

// The cast holds because wchar_t is 16 bits on Windows; the pointer is only valid while `text`
// lives, so callers use it within the same call.
const wchar_t* W(const QString& text) {  // utf16() is always zero-terminated
  return reinterpret_cast<const wchar_t*>(text.utf16());
}

// Strips every leading and trailing backslash but keeps inner ones: "\\Software\\X\\" becomes
// "Software\\X".
QString TrimDelimiters(QString key) {
  while (key.startsWith(u'\\')) key.remove(0, 1);
  while (key.endsWith(u'\\')) key.chop(1);
  return key;
}

// Deleter for TRegKey, so each opened or created handle is closed when its owner goes out of
// scope; unique_ptr never calls it for a null handle.
struct TRegKeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using TRegKey = std::unique_ptr<std::remove_pointer_t<HKEY>, TRegKeyCloser>;

// Returns an empty TRegKey on any failure, whether the key is missing or the access is refused;
// callers read null as "absent" and nothing is created.
TRegKey OpenSubKey(HKEY parent, const QString& subKey, REGSAM access) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(parent, W(subKey), 0, access, &key) != ERROR_SUCCESS) return {};
  return TRegKey(key);
}

// Opens the key, creating any missing keys along the path; unlike OpenSubKey, failure throws.
// Every Write* goes through here, so writing into a new section creates that section.
TRegKey CreateSubKey(HKEY parent, const QString& subKey, REGSAM access) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(parent, W(subKey), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    throw ERegistryException(QStringLiteral("Failed to create key \"%1\"").arg(subKey));
  return TRegKey(key);
}

struct TRegValue {
  DWORD type = REG_NONE;
  QByteArray data;
};

// The first call passes no buffer and only learns the type and byte size; the loop then reads into
// a buffer of that size, and ERROR_MORE_DATA updates `size` for the next pass. Any other status
// yields nullopt.
std::optional<TRegValue> QueryValue(HKEY key, const QString& name) {
  TRegValue value;
  DWORD size = 0;
  LSTATUS status = RegQueryValueExW(key, W(name), nullptr, &value.type, nullptr, &size);
  // The value may grow between the two calls; then ask again with the new size.
  while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
    value.data.resize(qsizetype(size));
    status = RegQueryValueExW(key, W(name), nullptr, &value.type,
                              reinterpret_cast<BYTE*>(value.data.data()), &size);
    if (status == ERROR_SUCCESS) {
      // Trims to the byte count actually written, which may be smaller than the size asked for.
      value.data.resize(qsizetype(size));
      return value;
    }
  }
  return std::nullopt;
}

bool IsString(const TRegValue& value) {
  return value.type == REG_SZ || value.type == REG_EXPAND_SZ;
}

// The bytes are read as size / 2 UTF-16 units, dropping an odd last byte, and then cut at the
// first zero: 6 bytes holding "ab" and a zero yield "ab".
QString StringOf(const TRegValue& value) {  // the stored text may or may not end with a zero
  QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(value.data.constData()),
                                    value.data.size() / 2);
  if (const qsizetype zero = text.indexOf(QChar(0)); zero >= 0) text.truncate(zero);
  return text;
}

// Requires REG_DWORD and at least 4 bytes; memcpy avoids reading through a cast pointer. The
// unsigned value is read as signed, so 0xFFFFFFFF gives -1, matching WriteInteger.
std::optional<int32_t> DwordOf(const TRegValue& value) {
  if (value.type != REG_DWORD || value.data.size() < qsizetype(sizeof(DWORD))) return std::nullopt;
  DWORD number = 0;
  std::memcpy(&number, value.data.constData(), sizeof number);
  return int32_t(number);
}

void SetValue(HKEY key, const QString& name, DWORD type, const void* data, size_t size) {
  if (RegSetValueExW(key, W(name), 0, type, static_cast<const BYTE*>(data), DWORD(size)) !=
      ERROR_SUCCESS)
    throw ERegistryException(QStringLiteral("Failed to set data for \"%1\"").arg(name));
}

QStringList SubKeyNames(HKEY key) {
  DWORD count = 0, maxLength = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, &maxLength, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return {};
  // The reported maximum length leaves out the terminator, hence the extra slot; `length` goes in
  // as the buffer size and comes back as the name's length.
  std::vector<wchar_t> buffer(maxLength + 1);
  QStringList names;
  // Indexes whose enumeration fails are skipped, not reported.
  for (DWORD index = 0; index < count; ++index) {
    DWORD length = DWORD(buffer.size());
    if (RegEnumKeyExW(key, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr) ==
        ERROR_SUCCESS)
      names << QString::fromWCharArray(buffer.data(), qsizetype(length));
  }
  return names;
}

// The unnamed default value appears here as an empty name.
QStringList ValueNames(HKEY key) {
  DWORD count = 0, maxLength = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                       &maxLength, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return {};
  std::vector<wchar_t> buffer(maxLength + 1);
  QStringList names;
  for (DWORD index = 0; index < count; ++index) {
    DWORD length = DWORD(buffer.size());
    if (RegEnumValueW(key, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr) ==
        ERROR_SUCCESS)
      names << QString::fromWCharArray(buffer.data(), qsizetype(length));
  }
  return names;
}

// Holds one handle to the base key for its whole life; each call opens the section's subkey anew
// with the same access rights and closes it on return.
class TRegistryIniFile final : public TCustomIniFile {
 public:
  // Throws ERegistryException when the base key can't be created or opened, so an object always
  // holds a valid key.
  TRegistryIniFile(TRzRegKey root, const QString& key, uint32_t access)
      : FKey(CreateSubKey(RootKey(root), TrimDelimiters(key), access)), FAccess(access) {}

  bool SectionExists(const QString& section) const override {
    // Also false when the subkey exists but can't be opened with FAccess.
    return OpenSubKey(FKey.get(), section, FAccess) != nullptr;
  }
  bool ValueExists(const QString& section, const QString& key) const override {
    return Query(section, key).has_value();
  }
  QString ReadString(const QString& section, const QString& key,
                     const QString& defaultValue) const override {
    const auto value = Query(section, key);
    if (!value) return defaultValue;
    // Text is returned as stored and a DWORD as decimal, so 0xFFFFFFFF reads as "-1"; binary and
    // other types give the default.
    if (IsString(*value)) return StringOf(*value);
    if (const auto number = DwordOf(*value)) return QString::number(*number);
    return defaultValue;
  }
  void WriteString(const QString& section, const QString& key, const QString& value) override {
    // The size counts the terminating zero: "ab" stores 6 bytes.
    SetValue(CreateSubKey(FKey.get(), section, FAccess).get(), key, REG_SZ, W(value),
             (size_t(value.size()) + 1) * sizeof(wchar_t));
  }
  int32_t ReadInteger(const QString& section, const QString& key,
                      int32_t defaultValue) const override {
    const auto value = Query(section, key);
    if (!value) return defaultValue;
    if (const auto number = DwordOf(*value)) return *number;
    // A string value is parsed with ParseIniInteger, and text it can't parse gives the default.
    return IsString(*value) ? ParseIniInteger(StringOf(*value)).value_or(defaultValue)
                            : defaultValue;
  }
  void WriteInteger(const QString& section, const QString& key, int32_t value) override {
    // The cast keeps the bit pattern: -1 is stored as 0xFFFFFFFF.
    const DWORD number = DWORD(value);
    SetValue(CreateSubKey(FKey.get(), section, FAccess).get(), key, REG_DWORD, &number,
             sizeof number);
  }
  QByteArray ReadBinaryStream(const QString& section, const QString& key) const override {
    const auto value = Query(section, key);
    // A missing value and a value of another type both give an empty array, the same as a stored
    // empty stream.
    return value && value->type == REG_BINARY ? value->data : QByteArray();
  }
  void WriteBinaryStream(const QString& section, const QString& key,
                         const QByteArray& value) override {
    SetValue(CreateSubKey(FKey.get(), section, FAccess).get(), key, REG_BINARY, value.constData(),
             size_t(value.size()));
  }
  QStringList ReadSection(const QString& section) const override {
    const TRegKey sub = OpenSubKey(FKey.get(), section, FAccess);
    // Value names come in the registry's enumeration order, not sorted.
    return sub ? ValueNames(sub.get()) : QStringList();
  }
  QStringList ReadSections() const override { return SubKeyNames(FKey.get()); }
  // Sorted by value name; each line shows the value by its kind.
  QStringList ReadSectionValues(const QString& section) const override {
    const TRegKey sub = OpenSubKey(FKey.get(), section, FAccess);
    if (!sub) return {};
    QStringList names = ValueNames(sub.get());
    names.sort(Qt::CaseInsensitive);
    QStringList lines;
    for (const QString& name : names) {
      const auto value = QueryValue(sub.get(), name);
      if (!value) continue;
      // The unnamed default value is listed as "Default".
      lines << (name.isEmpty() ? QStringLiteral("Default") : name) + u'=' + ValueText(*value);
    }
    return lines;
  }
  void EraseSection(const QString& section) override {
    // Removes the subkey along with all its subkeys and values; a missing section counts as
    // success.
    const LSTATUS status = RegDeleteTreeW(FKey.get(), W(section));
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
      throw ERegistryException(QStringLiteral("Failed to delete key \"%1\"").arg(section));
  }
  void DeleteKey(const QString& section, const QString& key) override {
    // A missing value or section is not an error; other failures throw.
    const LSTATUS status = RegDeleteKeyValueW(FKey.get(), W(section), W(key));
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
      throw ERegistryException(QStringLiteral("Failed to delete value \"%1\"").arg(key));
  }

 private:
  // Returns nullopt both when the section is missing and when the value is missing.
  std::optional<TRegValue> Query(const QString& section, const QString& key) const {
    const TRegKey sub = OpenSubKey(FKey.get(), section, FAccess);
    return sub ? QueryValue(sub.get(), key) : std::nullopt;
  }
  static QString ValueText(const TRegValue& value) {
    if (IsString(value)) return StringOf(value);
    if (const auto number = DwordOf(value)) return QString::number(*number);
    // Each byte becomes two uppercase hex digits and a space: bytes 0x0A and 0xFF give "0A FF ". A
    // DWORD shorter than 4 bytes falls through to "Unknown Data Type".
    if (value.type == REG_BINARY) {
      QString text;
      for (const char byte : value.data)
        text += QStringLiteral("%1 ").arg(uint(uint8_t(byte)), 2, 16, QChar(u'0')).toUpper();
      return text;
    }
    return QStringLiteral("Unknown Data Type");
  }

  TRegKey FKey;
  REGSAM FAccess;
};

}  // namespace

std::unique_ptr<TCustomIniFile> OpenRegistryIniFile(TRzRegKey root, const QString& key,
                                                    uint32_t access) {
  // The constructor's ERegistryException passes through to the caller.
  return std::make_unique<TRegistryIniFile>(root, key, access);
}

}  // namespace brevak
