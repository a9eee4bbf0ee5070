/*
 * Implements TMarlConfig's lazily opened storage. Each read or write goes through Storage(), which
 * on first use, or after any property change, resolves the INI path or registry key and opens a
 * TMemIniFile or a registry store. Before that it writes out any INI changes the old store still
 * holds. Each write then calls StorageChanged(), which marks the INI store modified and rewrites
 * the file at once when AutoUpdateIniFile is on; a registry store needs no flush. FIniModified is
 * the shared flag that lets Storage, UpdateIniFile and the destructor write out pending changes
 * exactly when some are held.
 */
#include "settings/uMarlConfigFile.h"

#include <array>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include "settings/uMemIniFile.h"
#include "settings/uRegistryIniFile.h"

namespace brevak {

namespace {

Q_LOGGING_CATEGORY(lcSettings, "brevak.settings")

// Windows masks of the access set's elements, in the order of their bits.
constexpr std::array<uint32_t, 10> kRegAccessMasks{
    0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x20019, 0x20006, 0x20019, 0xF003F,
};

// Paths are handled with "/" only; the user may give native separators.
QString ExtractFilePath(const QString& path) { return path.left(path.lastIndexOf(u'/') + 1); }
// With no "/" in the path, lastIndexOf gives -1, so the whole string is the file name and
// ExtractFilePath gives an empty string; a directory part keeps its trailing "/".
QString ExtractFileName(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

QString ChangeFileExt(const QString& path, const QString& extension) {
  // A dot counts only when it comes after the last "/": "dir.v2/app" becomes "dir.v2/app.ini"
  // rather than "dir.ini", and "app.exe" becomes "app.ini".
  const qsizetype dot = path.lastIndexOf(u'.');
  return (dot > path.lastIndexOf(u'/') ? path.left(dot) : path) + extension;
}

// The user's base folders. Qt has no generic roaming folder on Windows, so roaming and local both
// land in AppData/Local there; on Linux they are ~/.config and ~/.local/share. Machine-wide data
// goes to the last, system-wide configuration folder (C:/ProgramData, /etc/xdg).
QString SpecialFolderPath(TRzSpecialFolder folder) {
  switch (folder) {
    // sfNone yields an empty base, which makes ResolveIniPath skip the special-folder branch.
    case TRzSpecialFolder::sfNone:
      break;
    case TRzSpecialFolder::sfUserAppDataRoaming:
      return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    case TRzSpecialFolder::sfUserAppDataLocal:
      return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    case TRzSpecialFolder::sfUserDocuments:
      return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case TRzSpecialFolder::sfProgramData: {
      const QStringList folders =
          QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
      // standardLocations lists the writable user folder first, so the last entry is the
      // system-wide one; an empty list gives an empty base, and the path is then resolved as with
      // sfNone.
      return folders.isEmpty() ? QString() : folders.last();
    }
  }
  return {};
}

// A special folder takes the path's directory part as a subfolder (created if missing) and its
// file name with ".ini"; an empty path stands for the executable's name. A bare file name lands
// beside the executable with ".ini"; a path with a directory is taken whole.
QString ResolveIniPath(const QString& userPath, TRzSpecialFolder specialFolder) {
  // Native separators become "/" so that the "/"-based helpers above can split the path.
  QString path = QDir::fromNativeSeparators(userPath);
  const QString executable = QCoreApplication::applicationFilePath();
  // Example: "Brevak\main.cfg" with sfUserDocuments creates Documents/Brevak/ and resolves to
  // Documents/Brevak/main.ini.
  if (const QString base = SpecialFolderPath(specialFolder); !base.isEmpty()) {
    const QString folder = QDir(base).filePath(ExtractFilePath(path));
    // A folder that can't be created shows up as a write error on the first write.
    QDir().mkpath(folder);
    // An empty path takes the executable's name: ".../brevak.exe" becomes "brevak.ini" inside the
    // special folder.
    const QString name = ExtractFileName(path.isEmpty() ? executable : path);
    path = QDir(folder).filePath(ChangeFileExt(name, QStringLiteral(".ini")));
  }
  // Reached with an empty path only when there is no special folder or its base came back empty.
  if (path.isEmpty()) return ChangeFileExt(executable, QStringLiteral(".ini"));
  // A bare name such as "prefs" becomes "prefs.ini" in the executable's directory; a path with a
  // directory part is returned as given, extension included.
  if (ExtractFilePath(path).isEmpty())
    return QFileInfo(executable).dir().filePath(ChangeFileExt(path, QStringLiteral(".ini")));
  return path;
}

QString ResolveRegistryKey(const QString& userKey) {
  // An empty key falls back to "\Software\Temp\" plus the application name, or the executable's
  // base name when no name is set; "brevak.exe" gives "\Software\Temp\brevak".
  if (!userKey.isEmpty()) return userKey;
  QString title = QCoreApplication::applicationName();
  if (title.isEmpty())
    title = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  return QStringLiteral("\\Software\\Temp\\") + title;
}

// feDefault maps to nullopt, so a byte-order mark or the system code page decides; the other two
// fix the encoding for both reading and writing.
TIniEncoding IniEncoding(TRzIniFileEncoding encoding) {
  switch (encoding) {
    case TRzIniFileEncoding::feDefault:
      break;
    case TRzIniFileEncoding::feUTF8:
      return QStringConverter::Utf8;
    case TRzIniFileEncoding::feUnicode:
      return QStringConverter::Utf16LE;
  }
  return std::nullopt;
}

}  // namespace

// Uses the same mapping and decoder as the store itself, so the text matches what a TMemIniFile
// opened with this setting would hold.
QString SettingsFileText(const QByteArray& bytes, TRzIniFileEncoding encoding) {
  return DecodeIniText(bytes, IniEncoding(encoding));
}

// Bit i of the set selects kRegAccessMasks[i], and the selected masks are ORed. Overlapping masks
// merge, so keyRead | keyExecute gives 0x20019 once. An empty set gives 0.
uint32_t RegAccessMask(TRzRegAccess access) {
  uint32_t mask = 0;
  for (size_t bit = 0; bit < kRegAccessMasks.size(); ++bit)
    if (access.testFlag(TRzRegAccessKey(1u << bit))) mask |= kRegAccessMasks[bit];
  return mask;
}

TMarlConfig::TMarlConfig(QObject* owner) : QObject(owner) {}

TMarlConfig::~TMarlConfig() {
  // Only an INI store can hold unwritten changes. The catch keeps an exception from leaving the
  // destructor.
  if (!FIni || !FIniModified) return;
  try {
    FIni->UpdateFile();
  } catch (const std::exception& e) {
    qCWarning(lcSettings) << e.what();
  }
}

// If the flush throws, nothing is reset and FRefreshStorage stays set, so the next call retries
// with the old store still in place. If opening the new store throws, both stores are already
// released and the next call tries again.
TCustomIniFile& TMarlConfig::Storage() {
  if (FRefreshStorage) {
    // Reopening must not drop changes the old file hasn't received yet.
    if (FIni && FIniModified) FIni->UpdateFile();
    FIni.reset();
    FReg.reset();
    FIniModified = false;
    if (FPathType == TRzPathType::ptIniFile) {
      const QString path = ResolveIniPath(FPath, FSpecialFolder);
      FIni = std::make_unique<TMemIniFile>(path, IniEncoding(FFileEncoding));
      // FPath is assigned directly rather than through SetProperty, so recording the resolved
      // location does not schedule another refresh.
      FPath = path;
    } else {
      const QString key = ResolveRegistryKey(FPath);
      // In registry mode FIni stays null, which tells StorageChanged and UpdateIniFile there is
      // nothing to flush.
      FReg = OpenRegistryIniFile(FRegKey, key, RegAccessMask(FRegAccess));
      FPath = key;
    }
    FRefreshStorage = false;
  }
  // After a successful open exactly one of the two stores is set.
  if (FIni) return *FIni;
  return *FReg;
}

void TMarlConfig::StorageChanged() {
  if (!FIni) return;  // registry writes are already stored
  // The flag is set before the write, so a throwing UpdateIniFile leaves it true; the next flush,
  // reopen or the destructor tries again.
  FIniModified = true;
  if (FAutoUpdateIniFile) UpdateIniFile();
}

void TMarlConfig::UpdateIniFile() {
  // Storage() applies any pending property change first, and that reopening already flushes the
  // old file.
  Storage();
  if (!FIni) return;
  FIni->UpdateFile();
  // Cleared only after the file was written; a throw above keeps the changes pending.
  FIniModified = false;
}

// Every accessor goes through Storage(), so the first read or write opens the store.
bool TMarlConfig::SectionExists(const QString& section) { return Storage().SectionExists(section); }

bool TMarlConfig::ValueExists(const QString& section, const QString& key) {
  return Storage().ValueExists(section, key);
}

bool TMarlConfig::ReadBool(const QString& section, const QString& key, bool defaultValue) {
  return Storage().ReadBool(section, key, defaultValue);
}

void TMarlConfig::WriteBool(const QString& section, const QString& key, bool value) {
  // Each write follows this order: Storage() first, so a pending reopen happens before the value
  // lands, then StorageChanged().
  Storage().WriteBool(section, key, value);
  StorageChanged();
}

int32_t TMarlConfig::ReadInteger(const QString& section, const QString& key, int32_t defaultValue) {
  return Storage().ReadInteger(section, key, defaultValue);
}

void TMarlConfig::WriteInteger(const QString& section, const QString& key, int32_t value) {
  Storage().WriteInteger(section, key, value);
  StorageChanged();
}

QString TMarlConfig::ReadString(const QString& section, const QString& key,
                                const QString& defaultValue) {
  return Storage().ReadString(section, key, defaultValue);
}

void TMarlConfig::WriteString(const QString& section, const QString& key, const QString& value) {
  Storage().WriteString(section, key, value);
  StorageChanged();
}

double TMarlConfig::ReadFloat(const QString& section, const QString& key, double defaultValue) {
  return Storage().ReadFloat(section, key, defaultValue);
}

void TMarlConfig::WriteFloat(const QString& section, const QString& key, double value) {
  Storage().WriteFloat(section, key, value);
  StorageChanged();
}

QDate TMarlConfig::ReadDate(const QString& section, const QString& key, const QDate& defaultValue) {
  return Storage().ReadDate(section, key, defaultValue);
}

void TMarlConfig::WriteDate(const QString& section, const QString& key, const QDate& value) {
  Storage().WriteDate(section, key, value);
  StorageChanged();
}

QDateTime TMarlConfig::ReadDateTime(const QString& section, const QString& key,
                                    const QDateTime& defaultValue) {
  return Storage().ReadDateTime(section, key, defaultValue);
}

void TMarlConfig::WriteDateTime(const QString& section, const QString& key,
                                const QDateTime& value) {
  Storage().WriteDateTime(section, key, value);
  StorageChanged();
}

QTime TMarlConfig::ReadTime(const QString& section, const QString& key, const QTime& defaultValue) {
  return Storage().ReadTime(section, key, defaultValue);
}

void TMarlConfig::WriteTime(const QString& section, const QString& key, const QTime& value) {
  Storage().WriteTime(section, key, value);
  StorageChanged();
}

QByteArray TMarlConfig::ReadBinaryStream(const QString& section, const QString& key) {
  return Storage().ReadBinaryStream(section, key);
}

void TMarlConfig::WriteBinaryStream(const QString& section, const QString& key,
                                    const QByteArray& value) {
  Storage().WriteBinaryStream(section, key, value);
  StorageChanged();
}

QStringList TMarlConfig::ReadSection(const QString& section) {
  return Storage().ReadSection(section);
}

QStringList TMarlConfig::ReadSections() { return Storage().ReadSections(); }

// The format of the lines depends on which store is open.
QStringList TMarlConfig::ReadSectionValues(const QString& section) {
  return Storage().ReadSectionValues(section);
}

void TMarlConfig::EraseSection(const QString& section) {
  // Even erasing a missing section marks the INI store modified, which rewrites the file when
  // AutoUpdateIniFile is on.
  Storage().EraseSection(section);
  StorageChanged();
}

void TMarlConfig::DeleteKey(const QString& section, const QString& key) {
  // As with EraseSection, a key that isn't there still counts as a change.
  Storage().DeleteKey(section, key);
  StorageChanged();
}

}  // namespace brevak
