/*
 * Decides when a growing file must end: its disk's free space comes from the given function and is
 * reused for CheckInterval, and the limits are put into words for the message that ends the file.
 */
#include "log/uDiskRoom.h"

#include <QFileInfo>
#include <QStorageInfo>

#include <utility>

namespace brevak {

int64_t FreeSpaceAt(const QString& path) {
  // Looked up through the folder, so a file not yet created still gets the space of its disk.
  const QStorageInfo storage(QFileInfo(path).absolutePath());
  return storage.isValid() ? storage.bytesAvailable() : -1;
}

QString SizeText(int64_t bytes) {
  constexpr int64_t MB = int64_t(1) << 20;
  constexpr int64_t GB = int64_t(1) << 30;
  // 2<<30 gives "2 GB", 500<<20 gives "500 MB", 1500 gives "1500 bytes"; zero or less always reads
  // in bytes.
  if (bytes > 0 && bytes % GB == 0) return QString::number(bytes / GB) + QStringLiteral(" GB");
  if (bytes > 0 && bytes % MB == 0) return QString::number(bytes / MB) + QStringLiteral(" MB");
  return QString::number(bytes) + QStringLiteral(" bytes");
}

TDiskRoom::TDiskRoom(TDiskLimits limits, std::function<int64_t()> freeSpace, int64_t size)
    : FLimits(limits), FFreeSpace(std::move(freeSpace)), FSize(size) {}

bool TDiskRoom::DiskLow() {
  // The timer is invalid before the first call, so that call always looks up.
  if (!FLastCheck.isValid() || FLastCheck.hasExpired(CheckInterval.count())) {
    FLastCheck.start();
    const int64_t free = FFreeSpace();
    // A negative, unknown free space never counts as low.
    FDiskLow = free >= 0 && free < FLimits.minFreeBytes;
  }
  return FDiskLow;
}

QString TDiskRoom::DiskLowText() const {
  return QStringLiteral("the disk has less than %1 free").arg(SizeText(FLimits.minFreeBytes));
}

QString TDiskRoom::FileFullText() const { return QStringLiteral("the file reached %1").arg(SizeText(FLimits.maxFileBytes)); }

}  // namespace brevak
