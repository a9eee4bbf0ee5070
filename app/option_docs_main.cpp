// Writes each program's man page and bash completion from the option table, at build time:
//   brevak-option-docs VERSION FOLDER
// gives FOLDER/man1/<program>.1 and FOLDER/bash-completion/<program>.

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/uOptionDocs.h"

namespace {

// Makes the file's folder first; any failing step (the folder, the open, a short write or the
// flush) prints the path with Qt's error text and gives false.
bool WriteFile(const QString& path, const QString& text) {
  QFile file(path);
  const QByteArray bytes = text.toUtf8();
  if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(bytes) != bytes.size() || !file.flush()) {
    std::fprintf(stderr, "brevak-option-docs: could not write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
    return false;
  }
  return true;
}

}  // namespace

// Exits 2 on a wrong argument count and 1 at the first file that can't be written; files already
// written for earlier programs stay where they are.
int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "Usage: brevak-option-docs VERSION FOLDER\n");
    return 2;
  }
  const QString version = QString::fromLocal8Bit(argv[1]);
  const QDir folder(QString::fromLocal8Bit(argv[2]));
  // Each program gets two files: its man page under man1 and its completion script under
  // bash-completion.
  for (const brevak::TProgram program : brevak::Programs) {
    const QString name = brevak::ProgramName(program);
    if (!WriteFile(folder.filePath(QStringLiteral("man1/") + name + QStringLiteral(".1")), brevak::ManPage(program, version)) ||
        !WriteFile(folder.filePath(QStringLiteral("bash-completion/") + name), brevak::BashCompletion(program)))
      return 1;
  }
  return 0;
}
