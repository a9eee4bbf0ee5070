#pragma once
// Keeps a file that grows while nobody watches it (a protocol trace, a telemetry recording) from
// filling the disk: it ends before it would pass its size limit, or once the disk that holds it
// has less than a floor of free space left. Used on the thread that writes the file: the size is
// counted as bytes go out, and the free space is looked up at most every CheckInterval, so asking
// before every line costs a clock reading.

#include <chrono>
#include <cstdint>
#include <functional>

#include <QElapsedTimer>
#include <QString>

namespace brevak {

// The bytes free for a file at `path` on the disk that holds its folder; negative when unknown.
using TFreeSpace = std::function<int64_t(const QString& path)>;
int64_t FreeSpaceAt(const QString& path);

struct TDiskLimits {
  int64_t maxFileBytes = int64_t(2) << 30;
  int64_t minFreeBytes = int64_t(500) << 20;
};

// "500 MB", "2 GB"; a size that is no whole number of megabytes in bytes.
QString SizeText(int64_t bytes);

class TDiskRoom {
 public:
  static constexpr std::chrono::milliseconds CheckInterval{250};

  // `size`: what the file holds already; `freeSpace`: the bytes free on its disk, negative when
  // unknown (an unknown free space never ends the file).
  TDiskRoom(TDiskLimits limits, std::function<int64_t()> freeSpace, int64_t size = 0);

  // Whether the disk has less than the floor free, as last looked up.
  bool DiskLow();
  // The bytes the file may still grow by.
  int64_t FileRoom() const { return FLimits.maxFileBytes - FSize; }
  int64_t Size() const { return FSize; }
  void Wrote(int64_t bytes) { FSize += bytes; }

  // Why the file ended: "the disk has less than 500 MB free", "the file reached 2 GB".
  QString DiskLowText() const;
  QString FileFullText() const;

 private:
  const TDiskLimits FLimits;
  const std::function<int64_t()> FFreeSpace;
  int64_t FSize;
  QElapsedTimer FLastCheck;  // invalid until the first look-up
  bool FDiskLow = false;
};

}  // namespace brevak
