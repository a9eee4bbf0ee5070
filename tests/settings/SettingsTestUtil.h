/*
 * Helpers for the settings tests: whole-file byte reads and writes, and an environment variable
 * set for one object's lifetime, then restored or unset.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace brevak::test {

// Returns an empty array when the file can't be opened, so a missing file and an empty one read
// alike.
inline QByteArray ReadFileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the file opened and every byte was written; WriteOnly truncates an existing file
// first.
inline bool WriteFileBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Sets an environment variable (an XDG base folder) for one test's lifetime.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QString& value)
      : FName(name), FHadValue(qEnvironmentVariableIsSet(name)), FOld(qgetenv(name)) {
    qputenv(name, value.toLocal8Bit());
  }
  // A variable that was unset before construction is removed rather than left holding an empty
  // value.
  ~ScopedEnv() {
    if (FHadValue)
      qputenv(FName, FOld);
    else
      qunsetenv(FName);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* FName;
  bool FHadValue;
  QByteArray FOld;
};

}  // namespace brevak::test
