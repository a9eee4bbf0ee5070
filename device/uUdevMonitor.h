#pragma once
// Hot-plug notices on Linux: a libudev monitor on the hidraw subsystem, read on the main thread
// through a QSocketNotifier. It listens to udev's own events (not the kernel's), which come after
// udev's rules have run, so a plugged-in device's permissions are already set when the notice
// arrives.

#include <functional>
#include <memory>

#include <QString>

namespace brevak {

// One event of the monitor.
struct TUdevEvent {
  QString action;   // "add", "remove", "change", ...
  QString devnode;  // "/dev/hidraw3"; empty when udev gave none
};

// Whether an event can change what the HID layer lists: a hidraw node came or went, or its
// permissions may have changed ("change", as after `udevadm trigger`).
bool UdevEventChangesList(const TUdevEvent& event);

class TUdevMonitor {
 public:
  // Starts listening at once; `changed` runs on the thread that created the monitor (it needs an
  // event loop) for each event that changes the list.
  explicit TUdevMonitor(std::function<void(const TUdevEvent&)> changed);
  ~TUdevMonitor();
  TUdevMonitor(const TUdevMonitor&) = delete;
  TUdevMonitor& operator=(const TUdevMonitor&) = delete;

  // False when udev could not be reached (no udev in a container, say): no notices will come.
  bool IsRunning() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace brevak
