// The registry stand-in for systems without one: one INI file per root key in the application's
// configuration folder, with each registry key a section named by its full path
// ("Software\Temp\Brevak Configuration\Themes"). Like the registry it is shared between instances:
// every operation reads the file afresh and every change rewrites it at once.

#include <algorithm>
#include <array>

#include <QDir>
#include <QStandardPaths>

#include "settings/uMemIniFile.h"
#include "settings/uRegistryIniFile.h"

namespace brevak {

namespace {

constexpr std::array<const char*, 7> kRootNames{
    "HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE", "HKEY_USERS",
    "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA",
};
constexpr uint32_t kKeySetValue = 0x2;  // KEY_SET_VALUE

QString TrimDelimiters(QString key) {
  while (key.startsWith(u'\\')) key.remove(0, 1);
  while (key.endsWith(u'\\')) key.chop(1);
  return key;
}

// `name` is `key` itself or one of its subkeys.
bool IsAtOrUnder(const QString& name, const QString& key) {
  return SameIniName(name, key) || name.startsWith(key + u'\\', Qt::CaseInsensitive);
}

class TRegistryStandIn final : public TCustomIniFile {
 public:
  TRegistryStandIn(TRzRegKey root, const QString& key, uint32_t access)
      : FFolder(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)),
        FFileName(QDir(FFolder).filePath(QString::fromLatin1(kRootNames.at(size_t(root))) +
                                         QStringLiteral(".ini"))),
        FKey(TrimDelimiters(key)),
        FAccess(access) {}

  bool SectionExists(const QString& section) const override {
    const QString key = KeyPath(section);
    const QStringList sections = Load().ReadSections();
    return std::any_of(sections.begin(), sections.end(),
                       [&](const QString& name) { return IsAtOrUnder(name, key); });
  }
  bool ValueExists(const QString& section, const QString& key) const override {
    return Load().ValueExists(KeyPath(section), key);
  }
  QString ReadString(const QString& section, const QString& key,
                     const QString& defaultValue) const override {
    return Load().ReadString(KeyPath(section), key, defaultValue);
  }
  void WriteString(const QString& section, const QString& key, const QString& value) override {
    Change([&](TMemIniFile& store) { store.WriteString(KeyPath(section), key, value); });
  }
  QStringList ReadSection(const QString& section) const override {
    return Load().ReadSection(KeyPath(section));
  }
  // The direct subkeys of the key.
  QStringList ReadSections() const override {
    const QString prefix = FKey.isEmpty() ? QString() : FKey + u'\\';
    QStringList subKeys;
    for (const QString& name : Load().ReadSections()) {
      if (!name.startsWith(prefix, Qt::CaseInsensitive) || name.size() == prefix.size()) continue;
      const QString subKey = name.mid(prefix.size()).section(u'\\', 0, 0);
      if (!subKeys.contains(subKey, Qt::CaseInsensitive)) subKeys << subKey;
    }
    return subKeys;
  }
  // Sorted by value name, as the registry lists them; the unnamed value shows as "Default".
  QStringList ReadSectionValues(const QString& section) const override {
    const TMemIniFile store = Load();
    const QString key = KeyPath(section);
    QStringList names = store.ReadSection(key);
    names.sort(Qt::CaseInsensitive);
    QStringList lines;
    for (const QString& name : names)
      lines << (name.isEmpty() ? QStringLiteral("Default") : name) + u'=' +
                   store.ReadString(key, name, {});
    return lines;
  }
  // Removes the key with all its subkeys.
  void EraseSection(const QString& section) override {
    Change([&](TMemIniFile& store) {
      const QString key = KeyPath(section);
      for (const QString& name : store.ReadSections())
        if (IsAtOrUnder(name, key)) store.EraseSection(name);
    });
  }
  void DeleteKey(const QString& section, const QString& key) override {
    Change([&](TMemIniFile& store) { store.DeleteKey(KeyPath(section), key); });
  }

 private:
  QString KeyPath(const QString& section) const {
    return FKey.isEmpty() ? section : FKey + u'\\' + section;
  }
  TMemIniFile Load() const { return TMemIniFile(FFileName, QStringConverter::Utf8); }
  template <class F>
  void Change(F&& change) const {
    if (!(FAccess & kKeySetValue))
      throw ERegistryException(
          QStringLiteral("Failed to set data in \"%1\": access denied").arg(FKey));
    TMemIniFile store = Load();
    change(store);
    QDir().mkpath(FFolder);  // a folder that can't be created fails the write below
    try {
      store.UpdateFile();
    } catch (const EIniFileWriteError& e) {
      throw ERegistryException(QString::fromStdString(e.what()));
    }
  }

  QString FFolder;
  QString FFileName;
  QString FKey;  // without leading or trailing "\"
  uint32_t FAccess;
};

}  // namespace

std::unique_ptr<TCustomIniFile> OpenRegistryIniFile(TRzRegKey root, const QString& key,
                                                    uint32_t access) {
  return std::make_unique<TRegistryStandIn>(root, key, access);
}

}  // namespace brevak
