// The settings file, whatever it holds. The first byte picks the file encoding the store is set to
// (the program's default, UTF-8 or UTF-16), the rest is the file. The store reads it, writes it
// and reads back the same sections, keys and values in the same order; reading and writing back
// the program's own four keys loses nothing else in the file.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "settings/uMarlConfigFile.h"

namespace {

using namespace brevak;

void Require(bool condition) {
  if (!condition) std::abort();
}

struct TSection {
  QString name;
  QStringList values;  // "key=value"
  bool operator==(const TSection&) const = default;
};

std::vector<TSection> Contents(TMarlConfig& config) {
  std::vector<TSection> sections;
  for (const QString& name : config.ReadSections()) sections.push_back({name, config.ReadSectionValues(name)});
  return sections;
}

// The store as the program sets it up, on `path`.
struct TStore {
  TStore(const QString& path, TRzIniFileEncoding encoding) {
    config.setPath(path);
    config.setFileEncoding(encoding);
  }
  TMarlConfig config;
};

struct TKey {
  const char* section;
  const char* key;
  bool boolean;
};
constexpr TKey ProgramKeys[] = {
    {"Debug", "LogToFile", true},
    {"General", "AnimatedWheel", true},
    {"Themes", "Active", false},
    {"Profiles", "ActiveProfile", false},
};

// The section's lines without the program's own keys. Most sections hold none of them: their lines
// aren't looked at one by one, which was a fifth of the time an input takes.
QStringList WithoutProgramKeys(const TSection& section) {
  QStringList keys;
  for (const TKey& k : ProgramKeys)
    if (SameIniName(section.name, QLatin1String(k.section))) keys << QLatin1String(k.key);
  if (keys.isEmpty()) return section.values;
  QStringList lines;
  for (const QString& line : section.values) {
    const QString key = line.left(line.indexOf(u'='));
    if (std::none_of(keys.begin(), keys.end(), [&](const QString& k) { return SameIniName(key, k); })) lines << line;
  }
  return lines;
}

// tmpfs where there is one: the store rewrites the file through a synced temporary file several
// times per input, and a disk's sync would set the pace.
QString WorkFolder() {
  static QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                  ? QStringLiteral("/dev/shm/brevak-fuzz-settings-XXXXXX")
                                  : QDir::tempPath() + QStringLiteral("/brevak-fuzz-settings-XXXXXX"));
  if (!folder.isValid()) std::abort();
  return folder.path();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication* app = new QCoreApplication(*argc, *argv);  // the store asks it for the program's path
  (void)app;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  constexpr TRzIniFileEncoding encodings[] = {TRzIniFileEncoding::feDefault, TRzIniFileEncoding::feUTF8,
                                              TRzIniFileEncoding::feUnicode};
  const TRzIniFileEncoding encoding = encodings[data[0] % 3];
  const QString path = WorkFolder() + QStringLiteral("/brevak.ini");
  {
    QFile file(path);
    Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Require(file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1)) == qint64(size - 1));
  }

  // Read, write, read back.
  TStore first(path, encoding);
  const std::vector<TSection> contents = Contents(first.config);
  first.config.UpdateIniFile();
  TStore second(path, encoding);
  // One write of the file for the four changes below (the program writes after each): the file
  // is what is checked, and the fuzzer gets through more inputs.
  second.config.setAutoUpdateIniFile(false);
  Require(Contents(second.config) == contents);

  // The program's keys read and written back as the program does; everything else stays.
  int32_t values[std::size(ProgramKeys)];
  for (size_t i = 0; i < std::size(ProgramKeys); ++i) {
    const QString section = QLatin1String(ProgramKeys[i].section), key = QLatin1String(ProgramKeys[i].key);
    if (ProgramKeys[i].boolean) {
      values[i] = second.config.ReadBool(section, key, false);
      second.config.WriteBool(section, key, values[i] != 0);
    } else {
      values[i] = second.config.ReadInteger(section, key, 0);
      second.config.WriteInteger(section, key, values[i]);
    }
  }
  second.config.UpdateIniFile();
  TStore after(path, encoding);
  for (size_t i = 0; i < std::size(ProgramKeys); ++i) {
    const QString section = QLatin1String(ProgramKeys[i].section), key = QLatin1String(ProgramKeys[i].key);
    Require((ProgramKeys[i].boolean ? int32_t(after.config.ReadBool(section, key, false))
                                    : after.config.ReadInteger(section, key, 0)) == values[i]);
  }
  const std::vector<TSection> kept = Contents(after.config);
  Require(kept.size() >= contents.size());
  for (size_t i = 0; i < contents.size(); ++i) {
    Require(kept[i].name == contents[i].name);
    Require(WithoutProgramKeys(kept[i]) == WithoutProgramKeys(contents[i]));
  }
  return 0;
}
