#pragma once
// The part every emulated USB device shares: its HID interfaces as the emulated backend lists
// them, plugging and unplugging, the input reports it queues for the open connections, the record
// of every output report it received, and the switches that make it misbehave.
//
// One mutex guards all of a device's state: the program writes on its main thread and reads on
// its reader thread, the device's own clock thread streams and re-plugs, and tests poke it from
// theirs.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <QString>

#include "device/HidBackend.h"

namespace brevak {

class EmulatedHidBackend;
class EmulatedHidWatch;

// Every input report the emulated devices send is this long (report id included), zero-filled
// after its content. Injected reports and short replies keep their own length.
inline constexpr size_t EmulatedInputReportSize = 64;

// The most input reports an open connection holds unread; further reports are lost, as with a
// reader that does not keep up with a real device.
inline constexpr size_t EmulatedInputQueueCapacity = 256;

// One output report as the device received it.
struct TReceivedReport {
  uint64_t sequence = 0;  // 1 for the first report the device ever received, then counting up
  std::chrono::steady_clock::time_point time;
  int interfaceNumber = 0;
  std::vector<uint8_t> bytes;  // exactly as written, report id first
};

class EmulatedDevice {
 public:
  using TClock = std::chrono::steady_clock;

  struct TInterfaceTraits {
    int number = 0;
    uint16_t outputReportByteLength = 0;
    bool allowsReadWrite = true;  // false: Open(path, true) fails, Open(path, false) works
  };

  virtual ~EmulatedDevice();
  EmulatedDevice(const EmulatedDevice&) = delete;
  EmulatedDevice& operator=(const EmulatedDevice&) = delete;

  uint16_t VendorId() const { return FVendorId; }
  uint16_t ProductId() const { return FProductId; }
  const QString& ProductName() const { return FProductName; }
  // The path under which the backend lists the interface; the same after every re-plug.
  std::string Path(int interfaceNumber) const;
  // The interfaces as the backend lists them while the device is plugged in.
  std::vector<THidDeviceInfo> Interfaces() const;

  // --- Plugging. A new device is plugged in. Each change calls the backend's watch at once.
  void Plug();    // also cancels a pending return
  void Unplug();  // every open connection fails from now on; cancels a pending return
  bool IsPlugged() const;
  // Unplugs now and plugs in again after `backAfter` (on the device's own thread).
  void Vanish(std::chrono::milliseconds backAfter);
  // Waits until the device is plugged in; false on time-out.
  bool WaitUntilPlugged(std::chrono::milliseconds timeout) const;
  // Connections open on an interface now (closed or failed ones not counted).
  int OpenConnectionCount(int interfaceNumber) const;

  // --- What the device received. Failed writes are not recorded.
  std::vector<TReceivedReport> Received() const;
  size_t ReceivedCount() const;
  void ClearReceived();  // sequence numbers go on counting
  // Waits until at least `count` reports are recorded (since the last clear); false on time-out.
  bool WaitForReceived(size_t count, std::chrono::milliseconds timeout) const;
  // The request ids of the acknowledgements received (byte 5 of each operation 0x90 packet).
  std::vector<uint8_t> AcknowledgedIds() const;

  // --- Input reports. Queued for every connection open on the interface; lost while unplugged.
  // False, and queued nowhere, while a connection's queue is full: the program hasn't read the
  // reports before it yet.
  bool InjectInputReport(int interfaceNumber, std::span<const uint8_t> report);
  // A report of `length` bytes: `reportId`, then pseudo-random bytes from `seed`.
  void InjectGarbageReport(int interfaceNumber, uint8_t reportId, size_t length = EmulatedInputReportSize,
                           uint32_t seed = 1);

  // --- Misbehaviour. "Replies" are the reports that answer a read request; streamed reports,
  // gear reports and injected reports are not affected.
  void DropNextReplies(int count = 1);
  // The next `count` replies are kept back instead of sent, until ReleaseHeldReplies sends them in
  // their order: replies that come late. Dropping goes first.
  void HoldNextReplies(int count = 1);
  void ReleaseHeldReplies();
  void SetDuplicateReplies(bool on);  // every reply is sent twice
  // Replies carry only the first `payloadBytes` payload bytes and are not zero-filled;
  // nullopt restores full replies.
  void SetShortReplies(std::optional<size_t> payloadBytes);
  void SetFailWrites(bool on);        // Write returns -1 and the device sees nothing
  void FailNextWrites(int count);     // the same for the next `count` writes only
  void SetRefuseReadWrite(bool on);   // the command interface can only be opened read-only
  // The device is unplugged the moment it has handled `count` more output reports, in the middle
  // of whatever the program is sending; it stays away until Plug().
  void UnplugAfterReceiving(size_t count);

 protected:
  using TLock = std::unique_lock<std::mutex>;

  EmulatedDevice(uint16_t vendorId, uint16_t productId, QString productName,
                 std::vector<TInterfaceTraits> interfaces, int commandInterface);

  // One output report accepted on a read/write connection, already recorded; lock held.
  virtual void HandleOutputReport(int interfaceNumber, std::span<const uint8_t> report) = 0;
  // The earliest time the subclass needs its clock tick; lock held.
  virtual std::optional<TClock::time_point> NextTimedEvent() const { return std::nullopt; }
  // Runs the subclass's events that are due at `now`; lock held.
  virtual void RunTimedEvents(TClock::time_point now) { (void)now; }
  // The device has just vanished; lock held.
  virtual void OnUnplugged() {}

  TLock LockState() const { return TLock(FMutex); }
  // Queues `content` zero-filled to EmulatedInputReportSize; lock held.
  void SendReportLocked(int interfaceNumber, std::span<const uint8_t> content);
  // Queues a reply `header` + `payload`, applying the misbehaviour switches; lock held.
  void SendReplyLocked(int interfaceNumber, std::span<const uint8_t> header, std::span<const uint8_t> payload);
  void VanishLocked(std::chrono::milliseconds backAfter);
  // Makes the clock thread look at NextTimedEvent again; lock held.
  void WakeClockLocked();
  // Subclasses start the clock at the end of their constructor and stop it first thing in their
  // destructor, so that it never runs a virtual of a half-destroyed object.
  void StartClock();
  void StopClock();

 private:
  friend class EmulatedHidBackend;
  class TConnection;
  struct TInputQueue {
    std::deque<std::vector<uint8_t>> reports;
    bool gone = false;  // closed, or the device vanished since it was opened
    bool readCancelled = false;  // every read returns 0 at once from now on
  };
  struct TInterface {
    TInterfaceTraits traits;
    std::vector<std::shared_ptr<TInputQueue>> open;
  };

  // Called by the backend.
  void SetWatch(std::shared_ptr<EmulatedHidWatch> watch);
  static std::unique_ptr<IHidConnection> Open(const std::shared_ptr<EmulatedDevice>& device,
                                               int interfaceNumber, bool readWrite);
  // Called by connections.
  int ReadInput(TInputQueue& queue, std::span<uint8_t> buffer, int timeoutMs);
  void CancelRead(TInputQueue& queue);
  int WriteOutput(TInputQueue& queue, int interfaceNumber, std::span<const uint8_t> report);
  void Close(const std::shared_ptr<TInputQueue>& queue);

  TInterface* FindInterface(int interfaceNumber);
  const TInterface* FindInterface(int interfaceNumber) const;
  void QueueLocked(int interfaceNumber, const std::vector<uint8_t>& report);
  void PlugLocked();
  void UnplugLocked();
  // Ends a locked section: releases the lock and tells the backend's watch if the device list
  // changed while it was held.
  void Unlock(TLock& lock);
  void ClockLoop(std::stop_token stop);

  const uint16_t FVendorId;
  const uint16_t FProductId;
  const QString FProductName;
  const int FCommandInterface;
  const uint64_t FInstance;

  mutable std::mutex FMutex;
  mutable std::condition_variable FChanged;  // input queued, report received, plugged or unplugged
  std::condition_variable_any FClockWake;
  bool FClockKicked = false;
  std::vector<TInterface> FInterfaces;
  bool FPlugged = true;
  bool FListChanged = false;
  std::optional<TClock::time_point> FReturnAt;
  std::shared_ptr<EmulatedHidWatch> FWatch;

  std::vector<TReceivedReport> FReceived;
  uint64_t FSequence = 0;

  int FDropReplies = 0;
  int FHoldReplies = 0;
  std::vector<std::pair<int, std::vector<uint8_t>>> FHeldReplies;  // interface, report
  bool FDuplicateReplies = false;
  std::optional<size_t> FShortReplies;
  bool FFailWrites = false;
  int FFailNextWrites = 0;
  bool FRefuseReadWrite = false;
  size_t FUnplugAfter = 0;  // 0: off

  std::jthread FClock;  // last: stopped before anything it uses goes away
};

// A device that only shows up in the device list and says nothing (a mouse, a keyboard).
class EmulatedGenericDevice final : public EmulatedDevice {
 public:
  EmulatedGenericDevice(uint16_t vendorId, uint16_t productId, QString productName,
                        uint16_t outputReportByteLength = 0);
  ~EmulatedGenericDevice() override;

 protected:
  void HandleOutputReport(int, std::span<const uint8_t>) override {}
};

}  // namespace brevak
