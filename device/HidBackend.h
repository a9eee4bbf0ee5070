#pragma once
// What the HID access layer needs of a platform: a list of HID interfaces and a way to open one.
// Two implementations: hidapi (real hardware) and the emulated devices (tests and the demo).
//
// Byte 0 of every report that crosses this interface is the report id, in both directions.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <QString>

namespace brevak {

// One HID interface as the platform lists it. Interfaces are told apart by `path`.
struct THidDeviceInfo {
  std::string path;
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  int interfaceNumber = -1;
  QString productName;                  // empty when the device has none or it can't be read
  uint16_t outputReportByteLength = 0;  // report id byte included; 0 when the interface has no output report
  // Set when the report descriptor could not be read and outputReportByteLength is the size known
  // for the device's ids instead: says why, for the log.
  QString outputReportByteLengthNote;
  // Whether the interface can be opened for reading and writing. The access layer finds it out
  // when it first lists the interface (backends leave it false).
  bool readWriteAccess = false;

  bool operator==(const THidDeviceInfo&) const = default;
};

// One opened interface. Read runs on the interface's reader thread; Write on the main thread.
// An implementation must allow one Read and one Write to run at the same time.
class IHidConnection {
 public:
  virtual ~IHidConnection() = default;
  // Reads one input report into `buffer`, report id first. Returns the byte count, 0 on time-out,
  // -1 when the interface is gone or failed.
  virtual int Read(std::span<uint8_t> buffer, int timeoutMs) = 0;
  // Whether CancelRead works: then the reader may wait long for a report instead of waking every
  // few milliseconds to look whether it should stop.
  virtual bool ReadCancellable() const { return false; }
  // From any thread: the Read waiting now, and every later one, returns 0 at once.
  virtual void CancelRead() {}
  // Writes one output report, report id first. Returns the byte count written, -1 on failure.
  virtual int Write(std::span<const uint8_t> report) = 0;
};

class IHidBackend {
 public:
  virtual ~IHidBackend() = default;
  // Lists every HID interface present now, one entry per path. May take a while: the access
  // layer calls it on a worker thread, never on the main thread, so it can run while Open runs.
  virtual std::vector<THidDeviceInfo> EnumerateDevices() = 0;
  // Opens an interface; nullptr when it can't be opened with the access asked for.
  virtual std::unique_ptr<IHidConnection> Open(const std::string& path, bool readWrite) = 0;
  // `changed` is called, from any thread, whenever the list may have changed, so that the access
  // layer can look again at once instead of waiting for its next periodic scan. Called on the
  // main thread. True when such notices will come, so that the periodic scan is only a slow
  // safety net; the default backend has none and relies on the periodic scan alone.
  virtual bool WatchDevices(std::function<void()> changed) {
    (void)changed;
    return false;
  }
  // The HID library behind the backend and its version, for a diagnostics report.
  virtual QString LibraryVersion() const { return QStringLiteral("not known"); }
};

}  // namespace brevak
