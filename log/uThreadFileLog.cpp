#include "log/uThreadFileLog.h"

#include <QFile>

#include "log/uLogTime.h"

namespace brevak {

void WriteLogLine(const QString& fileName, const QString& text) {
  // QFile would print a warning for an empty name; a bad name must fail quietly like any other.
  if (fileName.isEmpty()) throw EInOutError("Cannot write a log line: no file name");
  QFile file(fileName);
  const QByteArray line = text.toLocal8Bit() + "\r\n";
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(line) != line.size() ||
      !file.flush())
    throw EInOutError(QStringLiteral("Cannot write to \"%1\": %2")
                          .arg(fileName, file.errorString())
                          .toStdString());
}

TThreadFileLog::TThreadFileLog(TLineWriter writeLine)
    : FWriteLine(std::move(writeLine)),
      FThreadPool([this](TLogRequest& data, TSimpleThread& thread) { HandleLogRequest(data, thread); },
                  1) {}

void TThreadFileLog::Log(const QString& fileName, const QString& logText) {
  FThreadPool.Add(TLogRequest{LogTimePrefix() + logText, fileName});
}

void TThreadFileLog::HandleLogRequest(TLogRequest& data, TSimpleThread&) {
  // A failure escapes to the pool, which drops the line and goes on with the next one.
  FWriteLine(data.FileName, data.LogText);
}

}  // namespace brevak
