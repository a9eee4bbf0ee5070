#pragma once
// The operations every settings storage offers (INI text file or registry key): sections of named
// values, with typed reads that fall back to the caller's default whenever a value is missing or
// isn't of the requested type. Typed values are kept as text unless a storage knows better.

#include <cstdint>
#include <optional>
#include <stdexcept>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>

namespace brevak {

// The settings file could not be written; the message names the file.
class EIniFileWriteError : public std::runtime_error {
 public:
  EIniFileWriteError(const QString& fileName, const QString& reason);
};

// A registry key or value could not be created or changed.
class ERegistryException : public std::runtime_error {
 public:
  explicit ERegistryException(const QString& message);
};

// Section, key and registry names compare without regard to case.
inline bool SameIniName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Decimal, or hexadecimal after "0x", either with an optional sign, 32 bits; nullopt otherwise.
// Hexadecimal takes the full 32-bit pattern, so 0xFFFFFFFF reads as -1.
std::optional<int32_t> ParseIniInteger(QStringView text);

class TCustomIniFile {
 public:
  virtual ~TCustomIniFile() = default;

  virtual bool SectionExists(const QString& section) const = 0;
  virtual bool ValueExists(const QString& section, const QString& key) const = 0;

  virtual QString ReadString(const QString& section, const QString& key,
                             const QString& defaultValue) const = 0;
  virtual void WriteString(const QString& section, const QString& key, const QString& value) = 0;
  virtual int32_t ReadInteger(const QString& section, const QString& key,
                              int32_t defaultValue) const;
  virtual void WriteInteger(const QString& section, const QString& key, int32_t value);
  // Stored as the integers 1 and 0; any integer other than 0 reads as true.
  bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
  void WriteBool(const QString& section, const QString& key, bool value);
  double ReadFloat(const QString& section, const QString& key, double defaultValue) const;
  void WriteFloat(const QString& section, const QString& key, double value);
  QDate ReadDate(const QString& section, const QString& key, const QDate& defaultValue) const;
  void WriteDate(const QString& section, const QString& key, const QDate& value);
  QDateTime ReadDateTime(const QString& section, const QString& key,
                         const QDateTime& defaultValue) const;
  void WriteDateTime(const QString& section, const QString& key, const QDateTime& value);
  QTime ReadTime(const QString& section, const QString& key, const QTime& defaultValue) const;
  void WriteTime(const QString& section, const QString& key, const QTime& value);
  // Empty when the value is missing or malformed.
  virtual QByteArray ReadBinaryStream(const QString& section, const QString& key) const;
  virtual void WriteBinaryStream(const QString& section, const QString& key,
                                 const QByteArray& value);

  virtual QStringList ReadSection(const QString& section) const = 0;  // key names
  virtual QStringList ReadSections() const = 0;
  virtual QStringList ReadSectionValues(const QString& section) const = 0;  // "key=value" lines
  virtual void EraseSection(const QString& section) = 0;
  virtual void DeleteKey(const QString& section, const QString& key) = 0;
};

}  // namespace brevak
