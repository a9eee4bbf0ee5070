/*
 * Counts lost lines per failing file name, so only the first failure and the first success after
 * it produce a message; every call in between returns an empty string.
 */
#include "wheelbase/uLogWriteWatch.h"

namespace brevak {

QString TLogWriteWatch::Failed(const QString& fileName, const QString& reason) {
  auto lost = FLost.find(fileName);
  if (lost != FLost.end()) {
    ++*lost;
    return {};
  }
  FLost.insert(fileName, 1);
  return reason + QStringLiteral(". Its lines are lost until it can be written again.");
}

QString TLogWriteWatch::Written(const QString& fileName) {
  if (FLost.isEmpty()) return {};  // the usual case, once per line
  const auto lost = FLost.find(fileName);
  if (lost == FLost.end()) return {};
  const qint64 count = *lost;
  // Erasing the entry makes a later failure of the same file news again.
  FLost.erase(lost);
  return QStringLiteral("\"%1\" is written again; %2 %3 lost.")
      .arg(fileName)
      .arg(count)
      .arg(count == 1 ? QStringLiteral("line was") : QStringLiteral("lines were"));
}

}  // namespace brevak
