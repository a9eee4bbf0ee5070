#pragma once
// TMarlConfig: the program's persistent key-value store for its own preferences. It keeps sections
// of named values in an INI text file (by default the executable's path with ".ini") or under a
// registry key, opens its storage on first use, and by default rewrites the INI file after every
// change. Changing any property reopens the storage at the next operation.

#include <cstdint>
#include <memory>

#include <QFlags>
#include <QObject>

#include "settings/uCustomIniFile.h"

namespace brevak {

class TMemIniFile;

enum class TRzPathType : uint8_t { ptIniFile, ptRegistry };

// HKEY_CLASSES_ROOT ... HKEY_DYN_DATA, in the order of the Windows root keys.
enum class TRzRegKey : uint8_t {
  hkeyClassesRoot,
  hkeyCurrentUser,
  hkeyLocalMachine,
  hkeyUsers,
  hkeyPerformanceData,
  hkeyCurrentConfig,
  hkeyDynData,
};

// Elements of the access set TRzRegAccess, one bit each in this order.
enum class TRzRegAccessKey : uint16_t {
  keyQueryValue = 1 << 0,
  keySetValue = 1 << 1,
  keyCreateSubKey = 1 << 2,
  keyEnumerateSubKeys = 1 << 3,
  keyNotify = 1 << 4,
  keyCreateLink = 1 << 5,
  keyRead = 1 << 6,
  keyWrite = 1 << 7,
  keyExecute = 1 << 8,
  keyAllAccess = 1 << 9,
};
Q_DECLARE_FLAGS(TRzRegAccess, TRzRegAccessKey)
Q_DECLARE_OPERATORS_FOR_FLAGS(TRzRegAccess)

// The Windows access mask of a set: the OR of its elements' masks (KEY_QUERY_VALUE ...).
uint32_t RegAccessMask(TRzRegAccess access);

// Base folder for a relative INI path.
enum class TRzSpecialFolder : uint8_t {
  sfNone,
  sfUserAppDataRoaming,
  sfUserAppDataLocal,
  sfUserDocuments,
  sfProgramData,
};

// feDefault: the system 8-bit code page, no byte-order mark (a mark in the file still picks
// UTF-8 or UTF-16 when reading); feUTF8: UTF-8; feUnicode: UTF-16 little-endian.
enum class TRzIniFileEncoding : uint8_t { feDefault, feUTF8, feUnicode };

// A settings file's bytes as a store set to `encoding` reads them.
QString SettingsFileText(const QByteArray& bytes, TRzIniFileEncoding encoding);

class TMarlConfig : public QObject {
  Q_OBJECT

 public:
  explicit TMarlConfig(QObject* owner = nullptr);
  // Writes changes not yet in the INI file (AutoUpdateIniFile off, or an earlier failed write);
  // a failure here is only logged, so closing the program always completes.
  ~TMarlConfig() override;

  bool AutoUpdateIniFile() const { return FAutoUpdateIniFile; }
  void setAutoUpdateIniFile(bool value) { SetProperty(FAutoUpdateIniFile, value); }
  TRzIniFileEncoding FileEncoding() const { return FFileEncoding; }
  void setFileEncoding(TRzIniFileEncoding value) { SetProperty(FFileEncoding, value); }
  // As set until the storage opens, then the resolved file path or registry key.
  const QString& Path() const { return FPath; }
  void setPath(const QString& value) { SetProperty(FPath, value); }
  TRzPathType PathType() const { return FPathType; }
  void setPathType(TRzPathType value) { SetProperty(FPathType, value); }
  TRzRegKey RegKey() const { return FRegKey; }
  void setRegKey(TRzRegKey value) { SetProperty(FRegKey, value); }
  TRzRegAccess RegAccess() const { return FRegAccess; }
  void setRegAccess(TRzRegAccess value) { SetProperty(FRegAccess, value); }
  TRzSpecialFolder SpecialFolder() const { return FSpecialFolder; }
  void setSpecialFolder(TRzSpecialFolder value) { SetProperty(FSpecialFolder, value); }

  // Every write below throws EIniFileWriteError when the INI file can't be written (the new value
  // stays in memory) and ERegistryException when a registry write fails.
  bool SectionExists(const QString& section);
  bool ValueExists(const QString& section, const QString& key);
  bool ReadBool(const QString& section, const QString& key, bool defaultValue);
  void WriteBool(const QString& section, const QString& key, bool value);
  int32_t ReadInteger(const QString& section, const QString& key, int32_t defaultValue);
  void WriteInteger(const QString& section, const QString& key, int32_t value);
  QString ReadString(const QString& section, const QString& key, const QString& defaultValue);
  void WriteString(const QString& section, const QString& key, const QString& value);
  double ReadFloat(const QString& section, const QString& key, double defaultValue);
  void WriteFloat(const QString& section, const QString& key, double value);
  QDate ReadDate(const QString& section, const QString& key, const QDate& defaultValue);
  void WriteDate(const QString& section, const QString& key, const QDate& value);
  QDateTime ReadDateTime(const QString& section, const QString& key, const QDateTime& defaultValue);
  void WriteDateTime(const QString& section, const QString& key, const QDateTime& value);
  QTime ReadTime(const QString& section, const QString& key, const QTime& defaultValue);
  void WriteTime(const QString& section, const QString& key, const QTime& value);
  QByteArray ReadBinaryStream(const QString& section, const QString& key);
  void WriteBinaryStream(const QString& section, const QString& key, const QByteArray& value);
  QStringList ReadSection(const QString& section);  // key names
  QStringList ReadSections();
  // "key=value" lines; from the registry sorted by name, the unnamed value as "Default".
  QStringList ReadSectionValues(const QString& section);
  void EraseSection(const QString& section);
  void DeleteKey(const QString& section, const QString& key);
  // Writes the whole INI file now; nothing to do in registry mode.
  void UpdateIniFile();

 private:
  template <class T>
  void SetProperty(T& field, const T& value) {
    if (field == value) return;
    field = value;
    FRefreshStorage = true;
  }
  TCustomIniFile& Storage();  // (re)opens the storage when a refresh is pending
  void StorageChanged();      // after a write: the INI file follows when AutoUpdateIniFile

  QString FPath;
  TRzPathType FPathType = TRzPathType::ptIniFile;
  TRzRegKey FRegKey = TRzRegKey::hkeyCurrentUser;
  TRzRegAccess FRegAccess = TRzRegAccessKey::keyAllAccess;
  TRzSpecialFolder FSpecialFolder = TRzSpecialFolder::sfNone;
  TRzIniFileEncoding FFileEncoding = TRzIniFileEncoding::feDefault;
  bool FRefreshStorage = true;
  bool FAutoUpdateIniFile = true;
  std::unique_ptr<TMemIniFile> FIni;
  std::unique_ptr<TCustomIniFile> FReg;
  bool FIniModified = false;  // FIni holds changes the file doesn't have yet
};

}  // namespace brevak
