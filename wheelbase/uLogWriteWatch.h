#pragma once
// Whether the lines for each log file can be written: the log says once when a file can't be
// written (its folder removed, the disk full, no permission) and once when it can be again, with
// the number of lines lost in between, instead of nothing at all or a message per line. Used by
// the logger's single worker thread only.

#include <QHash>
#include <QString>

namespace brevak {

class TLogWriteWatch {
 public:
  // The message for the log when this failure is news, else an empty string.
  QString Failed(const QString& fileName, const QString& reason);
  // The message for the log when the file had been failing, else an empty string.
  QString Written(const QString& fileName);

 private:
  QHash<QString, qint64> FLost;  // failing files: lines lost since the first failure
};

}  // namespace brevak
