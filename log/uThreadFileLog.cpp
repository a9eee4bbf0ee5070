#include "log/uThreadFileLog.h"

#include <QFileInfo>

#include "log/uLogTime.h"

namespace brevak {

namespace {

// A file held open at most this long before its name is looked up again.
constexpr qint64 NameCheckMs = 1000;
// Files held open at once (application.log and a debug log, normally).
constexpr std::size_t MaxOpenFiles = 4;
// The worker, woken by a line, takes the lines of this long in one go: a device streaming a
// thousand report lines a second then wakes it a few dozen times, and the threads that log pay
// for no wake-up in between.
constexpr std::chrono::milliseconds GatherLines{10};

// What a queued line holds in memory, roughly.
qint64 QueuedCost(const TLogRequest& request) {
  return 64 + 2 * (request.LogText.size() + request.FileName.size());
}

QString NumberedName(const QString& fileName, int number) { return fileName + u'.' + QString::number(number); }

}  // namespace

TLogFiles::TLogFiles(TLogRotation rotation) : FRotation(std::move(rotation)) {}

TLogFiles::TOpenFile& TLogFiles::Open(const QString& fileName) {
  // QFile would print a warning for an empty name; a bad name must fail quietly like any other.
  if (fileName.isEmpty()) throw EInOutError("Cannot write a log line: no file name");
  auto known = FOpen.find(fileName);
  if (known != FOpen.end()) {
    if (!known->second.checked.hasExpired(NameCheckMs)) return known->second;
    if (QFileInfo::exists(fileName)) {
      known->second.checked.start();
      return known->second;
    }
    FOpen.erase(known);  // deleted or moved away: lines written now would be lost
  }
  if (FOpen.size() >= MaxOpenFiles) FOpen.clear();

  TOpenFile open;
  open.file = std::make_unique<QFile>(fileName);
  if (!open.file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
    throw EInOutError(QStringLiteral("Cannot write to \"%1\": %2").arg(fileName, open.file->errorString()).toStdString());
  open.size = open.file->size();
  if (fileName == FRotation.fileName && FRotation.maxBytes > 0) open.rotateAt = FRotation.maxBytes;
  open.checked.start();
  return FOpen.emplace(fileName, std::move(open)).first->second;
}

void TLogFiles::Rotate(const QString& fileName, TOpenFile& open) {
  open.file->close();
  QFile::remove(NumberedName(fileName, FRotation.keep));
  for (int number = FRotation.keep - 1; number >= 1; --number)
    QFile::rename(NumberedName(fileName, number), NumberedName(fileName, number + 1));
  const bool moved = FRotation.keep > 0 ? QFile::rename(fileName, NumberedName(fileName, 1)) : QFile::remove(fileName);
  // Not moved (a locked file, a folder without write access): the lines go on to the same file,
  // and the rotation is tried again a little later rather than for every line.
  if (!open.file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
    const QString error = open.file->errorString();
    FOpen.erase(fileName);
    throw EInOutError(QStringLiteral("Cannot write to \"%1\": %2").arg(fileName, error).toStdString());
  }
  open.size = open.file->size();
  open.rotateAt = moved ? FRotation.maxBytes : open.size + FRotation.maxBytes / 10;
}

void TLogFiles::Write(const QString& fileName, const QString& text) {
  const QByteArray line = text.toLocal8Bit() + "\r\n";
  TOpenFile* open = &Open(fileName);
  if (open->rotateAt > 0 && open->size > 0 && open->size + line.size() > open->rotateAt) {
    Rotate(fileName, *open);
    open = &FOpen.at(fileName);
  }
  const qint64 written = open->file->write(line);
  if (written != line.size()) {
    const QString error = open->file->errorString();
    FOpen.erase(fileName);  // opened afresh for the next line: the cause may have gone by then
    throw EInOutError(QStringLiteral("Cannot write to \"%1\": %2").arg(fileName, error).toStdString());
  }
  open->size += written;
}

TThreadFileLog::TThreadFileLog(TThreadFileLogOptions options)
    : FMaxQueuedBytes(options.maxQueuedBytes),
      FTimePrefix(options.timePrefix),
      FDroppedNotePrefix(std::move(options.droppedNotePrefix)),
      FOnWriteFailed(std::move(options.onWriteFailed)),
      FFiles(options.writeLine ? nullptr : std::make_unique<TLogFiles>(std::move(options.rotation))),
      FWriteLine(options.writeLine ? std::move(options.writeLine)
                                   : TLineWriter([files = FFiles.get()](const QString& fileName, const QString& text) {
                                       files->Write(fileName, text);
                                     })),
      FThreadPool([this](TLogRequest& data, TSimpleThread& thread) { HandleLogRequest(data, thread); }, 1, GatherLines) {}

TThreadFileLog::~TThreadFileLog() { QueueDroppedCounts(); }

void TThreadFileLog::Log(const QString& fileName, const QString& logText, TLogLine kind) {
  Queue({Prefix() + logText, fileName}, kind);
}

void TThreadFileLog::LogStamped(const QString& fileName, const QString& line, TLogLine kind) {
  Queue({line, fileName}, kind);
}

void TThreadFileLog::Queue(TLogRequest request, TLogLine kind) {
  const QString& fileName = request.FileName;
  const qint64 cost = QueuedCost(request);
  if (kind == TLogLine::Droppable && FQueuedBytes + cost > FMaxQueuedBytes) {
    std::lock_guard lock(FDropLock);
    ++FDropped[fileName];
    FAnyDropped = true;
    ++FDroppedTotal;
    return;
  }
  if (FAnyDropped) QueueDroppedCounts();
  FQueuedBytes += cost;
  FThreadPool.Add(std::move(request));
}

void TThreadFileLog::QueueDroppedCounts() {
  std::map<QString, uint64_t> dropped;
  {
    std::lock_guard lock(FDropLock);
    dropped.swap(FDropped);
    FAnyDropped = false;
  }
  for (const auto& [fileName, count] : dropped) {
    TLogRequest request{Prefix() + FDroppedNotePrefix + QString::number(count) + QStringLiteral(" report lines dropped"),
                        fileName};
    FQueuedBytes += QueuedCost(request);
    FThreadPool.Add(std::move(request));
  }
}

QString TThreadFileLog::Prefix() const { return FTimePrefix ? LogTimePrefix() : QString(); }

void TThreadFileLog::HandleLogRequest(TLogRequest& data, TSimpleThread&) {
  // A line that can't be written is dropped and the worker goes on with the next one; the first
  // failure of a file is reported, and so is its end.
  QString error;
  try {
    FWriteLine(data.FileName, data.LogText);
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  FQueuedBytes -= QueuedCost(data);
  const bool wasFailing = FFailing.contains(data.FileName);
  if (error.isEmpty() == !wasFailing) return;
  if (error.isEmpty())
    FFailing.erase(data.FileName);
  else
    FFailing.insert(data.FileName);
  if (FOnWriteFailed) FOnWriteFailed(data.FileName, error);
}

}  // namespace brevak
