#include "games/uProcessSource.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

namespace brevak {

namespace {

// The kernel keeps at most this many characters of a program's name.
constexpr int KernelNameLength = 15;

// A small file of /proc in one read (they are made on reading; QFile would ask their size, which is 0).
QByteArray ReadProcFile(const QByteArray& path, size_t maxBytes) {
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  QByteArray bytes(qsizetype(maxBytes), Qt::Uninitialized);
  size_t size = 0;
  while (size < maxBytes) {
    const ssize_t n = ::read(fd, bytes.data() + size, maxBytes - size);
    if (n <= 0) break;
    size += size_t(n);
  }
  ::close(fd);
  bytes.truncate(qsizetype(size));
  return bytes;
}

}  // namespace

TProcProcessSource::TProcProcessSource(QString procFolder) : proc_(std::move(procFolder)) {}

quint64 TProcProcessSource::StartTime(qint64 pid) const {
  // "48213 (rally) S 1 ...": the name may hold blanks and brackets, so the fields are counted
  // from the last ')'; the start time is the 22nd field, the 20th after it.
  const QByteArray stat = ReadProcFile(QFile::encodeName(proc_) + '/' + QByteArray::number(pid) + "/stat", 1024);
  const qsizetype nameEnd = stat.lastIndexOf(')');
  if (nameEnd < 0) return 0;
  const QList<QByteArray> fields = stat.mid(nameEnd + 1).simplified().split(' ');
  return fields.size() > 19 ? fields[19].toULongLong() : 0;
}

std::optional<TProcessInfo> TProcProcessSource::Read(qint64 pid, bool commandLine) const {
  const QByteArray folder = QFile::encodeName(proc_) + '/' + QByteArray::number(pid) + '/';
  QByteArray name = ReadProcFile(folder + "comm", 64);
  if (name.isEmpty()) return std::nullopt;
  if (name.endsWith('\n')) name.chop(1);
  TProcessInfo process{pid, QString::fromUtf8(name), {}};
  // A longer name is cut by the kernel: the command line's first argument has it in full.
  const bool nameCut = name.size() >= KernelNameLength;
  if (commandLine || nameCut) {
    const QByteArray arguments = ReadProcFile(folder + "cmdline", 4096);
    if (nameCut) {
      const QByteArray first = arguments.left(arguments.indexOf('\0'));
      const QByteArray base = first.mid(first.lastIndexOf('/') + 1);
      if (base.startsWith(name)) process.name = QString::fromUtf8(base);
    }
    if (commandLine) {
      QByteArray joined = arguments;
      while (joined.endsWith('\0')) joined.chop(1);
      process.commandLine = QString::fromUtf8(joined.replace('\0', ' '));
    }
  }
  return process;
}

TProcessChanges TProcProcessSource::Poll(bool commandLines) {
  // "0.20 0.18 0.12 1/612 48213": running/total tasks, then the pid made last.
  const QByteArray loadavg = ReadProcFile(QFile::encodeName(proc_) + "/loadavg", 128);
  const QByteArray tasks = loadavg.mid(loadavg.indexOf('/') + 1).trimmed();
  if (!loadavg.isEmpty() && tasks == tasks_) return {};
  tasks_ = loadavg.isEmpty() ? QByteArray() : tasks;
  const qint64 lastPid = tasks.mid(tasks.indexOf(' ') + 1).toLongLong();
  const bool numbersReused = loadavg.isEmpty() || lastPid < lastPid_;
  lastPid_ = lastPid;
  std::vector<qint64> running;
  running.reserve(known_.size() + 64);
  const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(QFile::encodeName(proc_).constData()), ::closedir);
  if (folder) {
    while (const dirent* entry = ::readdir(folder.get())) {
      char* end = nullptr;
      const long long pid = std::strtoll(entry->d_name, &end, 10);
      if (pid > 0 && *end == '\0') running.push_back(pid);
    }
  }
  std::sort(running.begin(), running.end());  // /proc lists them in order already, so this is one pass
  TProcessChanges changes;
  std::vector<TKnown> known;
  known.reserve(running.size());
  auto before = known_.begin();
  for (const qint64 pid : running) {
    for (; before != known_.end() && before->pid < pid; ++before) changes.ended.push_back(before->pid);
    if (before != known_.end() && before->pid == pid) {
      const TKnown was = *before++;
      const quint64 started = numbersReused && was.started != 0 ? StartTime(pid) : was.started;
      // Gone between the listing and the read (0), or the same program: still known as it was.
      if (started == 0 || started == was.started) {
        known.push_back(was);
        continue;
      }
      changes.ended.push_back(pid);  // and a new program under the same number
    }
    // A program that ended between the listing and the read is not reported at all. Its pid
    // stays known, so it is not read again; its end reaches the watcher as that of a program it
    // never saw, which it passes over.
    std::optional<TProcessInfo> process = Read(pid, commandLines);
    known.push_back({pid, process ? StartTime(pid) : 0});
    if (process) changes.started.push_back(std::move(*process));
  }
  for (; before != known_.end(); ++before) changes.ended.push_back(before->pid);
  known_ = std::move(known);
  return changes;
}

}  // namespace brevak
