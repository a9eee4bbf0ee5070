#pragma once
// The HID access layer the window works with: a controller that keeps the list of plugged-in HID
// interfaces, hands them out (check out) and takes them back (check in), and raises the device
// events on the main thread. Every interface is its own device object.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QString>

#include "device/HidBackend.h"

namespace brevak {

struct THidAttributes {
  uint16_t VendorID = 0;
  uint16_t ProductID = 0;
};

struct THidCaps {
  uint16_t OutputReportByteLength = 0;  // report id byte included
};

class THidController;

// One HID interface. Lives as long as it is plugged in or checked out, whichever is longer; the
// controller owns it. A path that comes back after an unplug is a new object.
class THidDevice {
 public:
  THidDevice(const THidDevice&) = delete;
  THidDevice& operator=(const THidDevice&) = delete;
  ~THidDevice();

  THidAttributes Attributes() const { return {FInfo.vendorId, FInfo.productId}; }
  THidCaps Caps() const { return {FInfo.outputReportByteLength}; }
  // Why Caps() holds the size known for the device's ids rather than the device's own; empty
  // when the device told it.
  const QString& CapsNote() const { return FInfo.outputReportByteLengthNote; }
  int InterfaceNumber() const { return FInfo.interfaceNumber; }
  const std::string& Path() const { return FInfo.path; }
  // The HID product string, read once when the interface was listed; empty if unreadable.
  const QString& ProductName() const { return FInfo.productName; }
  // The interface can be opened for reading and writing: as tried when it was first listed, and
  // while it is checked out, as it was opened.
  bool HasReadWriteAccess() const { return FOpen ? FHasReadWriteAccess : FInfo.readWriteAccess; }
  // False once the interface has gone.
  bool IsPluggedIn() const { return FPluggedIn; }
  // Blocking write of one output report, report id first. True when all `toWrite` bytes went out;
  // false when the device is not checked out, was opened read-only, or the write failed or fell
  // short. `written` is the byte count that went out.
  bool WriteFile(const uint8_t* report, uint32_t toWrite, uint32_t& written);

 private:
  friend class THidController;
  explicit THidDevice(THidDeviceInfo info);
  THidDeviceInfo FInfo;
  bool FHasReadWriteAccess = false;
  bool FPluggedIn = true;
  struct TOpen;                  // the open connection and its reader thread while checked out
  std::unique_ptr<TOpen> FOpen;  // set while checked out
};

class THidController : public QObject {
  Q_OBJECT
 public:
  using TEnumerateEvent = std::function<bool(THidDevice* hidDev, int idx)>;
  // Which listed interfaces the controller may open to find out whether they can be written:
  // the program's own devices only, so that no other device on the machine is touched.
  using TDeviceFilter = std::function<bool(const THidDeviceInfo& info)>;
  // Whether an input report may be dropped when the main thread falls behind (live figures that
  // the next report replaces). Called on the device's reader thread: it must not touch the window.
  using TReportFilter = std::function<bool(const THidDevice& hidDev, quint8 reportId, const QByteArray& data)>;
  // The line the program logs for an input report; empty: none. Called on the device's reader
  // thread, so that the main thread only hands the text on: it must not touch the window.
  using TReportLine = std::function<QString(const THidDevice& hidDev, quint8 reportId, const QByteArray& data)>;

  // The most input reports waiting for the main thread. Beyond it the oldest droppable report
  // is dropped; reports that aren't droppable are kept, up to MaxQueuedReports.
  static constexpr std::size_t MaxPendingReports = 1024;
  // Replies come only as fast as the window asks for them, but a device may send reports that
  // aren't droppable as fast as it likes (a shifter streaming its position): beyond this many
  // waiting, a new report is dropped and counted whatever it is, so that a device can't make the
  // queue, and the wait of every report behind it, grow without end.
  static constexpr std::size_t MaxQueuedReports = 8 * MaxPendingReports;

  // Starts watching the backend at once; devices already present are raised as arrivals, followed
  // by one OnDeviceChange, once the main thread's event loop runs. A change of the device list
  // that comes in while one of the controller's handlers or Enumerate is running is applied
  // after they return, so device objects and list positions stay put during a handler. A
  // checked-out device whose reads fail is raised as unplugged at the next scan, and arrives as a
  // new device object if it is listed again: it went away and came back between two scans.
  // `ours` empty: every interface may be opened.
  explicit THidController(std::unique_ptr<IHidBackend> backend, TDeviceFilter ours = {},
                          QObject* parent = nullptr);
  ~THidController() override;  // stops every reader, then closes every interface

  // Calls OnEnumerate for each plugged-in device in list order, `idx` its list position, at once;
  // stops when the handler answers false. Uses the list the controller already knows: no I/O.
  void Enumerate();
  TEnumerateEvent OnEnumerate;

  // Hands out the device at `idx` unless it is already checked out or can't be opened at all
  // (then `hidDev` becomes null and the result is false). Opens it for reading and writing; where
  // that is refused, read-only with HasReadWriteAccess false. A checked-out device delivers its
  // input reports through OnDeviceData until it is checked in.
  bool CheckOutByIndex(THidDevice*& hidDev, int idx);
  // Stops delivery (joins the reader), closes the device, returns it and nulls `hidDev`. Reports
  // read before the check-in but not yet delivered are dropped. A device that was unplugged while
  // checked out is destroyed here.
  void CheckIn(THidDevice*& hidDev);

  int Count() const;

  // The interfaces plugged in now, in list order, as they were listed, the access they were
  // opened with while checked out, and whether they are.
  struct TListedInterface {
    THidDeviceInfo info;
    bool checkedOut = false;
  };
  std::vector<TListedInterface> Listed() const;
  // The backend's HID library and its version.
  QString LibraryVersion() const;

  // Set before the first device is checked out; empty: no report is droppable.
  void SetDroppableReports(TReportFilter droppable);
  // Set before the first device is checked out; empty: no report has a line.
  void SetReportLines(TReportLine line);
  // Reports read but not yet handed to the main thread, and reports dropped since start.
  std::size_t PendingReports() const;
  uint64_t DroppedReports() const;

 signals:
  void OnArrival(brevak::THidDevice* hidDev);
  void OnDeviceUnplug(brevak::THidDevice* hidDev);  // the object stays readable during the call
  void OnDeviceChange();                            // after each rescan that changed the list
  // One input report of a checked-out device: `data` is the bytes after the report id, `logLine`
  // the line SetReportLines' function made for it. While a device streams, reports are handed
  // over a few hundred times a second, several at a time; one after a quiet spell at once.
  void OnDeviceData(brevak::THidDevice* hidDev, quint8 reportId, const QByteArray& data, const QString& logLine);
  // `count` droppable reports were dropped because the main thread fell behind; raised before
  // the next report is handed over.
  void OnReportsDropped(quint64 count);
  // Something went wrong on the device watcher or a reader thread; the thread carried on (the
  // watcher) or ended cleanly (a reader, whose device then counts as unplugged).
  void OnError(const QString& message);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace brevak
