/*
 * Watches udev's hidraw events and passes on those that can change the HID device list. The
 * constructor quietly gives up, leaving IsRunning false, when udev's control socket is absent or
 * any libudev step fails. Otherwise a QSocketNotifier on the monitor's descriptor calls
 * ReadEvents. ReadEvents drains every queued event and filters each one through
 * UdevEventChangesList before calling the callback.
 */
#include "device/uUdevMonitor.h"

#include <libudev.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace brevak {

bool UdevEventChangesList(const TUdevEvent& event) {
  const bool listed = event.action == QLatin1String("add") || event.action == QLatin1String("remove") ||
                      event.action == QLatin1String("change");
  // Only add, remove and change events on a /dev/hidraw node count. An event with no action or no
  // node keeps an empty string and is dropped.
  return listed && event.devnode.startsWith(QLatin1String("/dev/hidraw"));
}

struct TUdevMonitor::TImpl {
  udev* context = nullptr;
  udev_monitor* monitor = nullptr;
  std::unique_ptr<QSocketNotifier> notifier;
  std::function<void(const TUdevEvent&)> changed;

  ~TImpl() {
    // The notifier goes first, so it stops watching the descriptor before the monitor behind that
    // descriptor is released.
    notifier.reset();
    if (monitor) udev_monitor_unref(monitor);
    if (context) udev_unref(context);
  }

  void ReadEvents() {
    // Drain what is queued; the socket is non-blocking.
    while (udev_device* device = udev_monitor_receive_device(monitor)) {
      TUdevEvent event;
      if (const char* action = udev_device_get_action(device)) event.action = QString::fromLatin1(action);
      if (const char* node = udev_device_get_devnode(device)) event.devnode = QString::fromLocal8Bit(node);
      udev_device_unref(device);
      // The udev device is released before the callback runs, because the event holds its own
      // copies of the strings.
      if (UdevEventChangesList(event)) changed(event);
    }
  }
};

TUdevMonitor::TUdevMonitor(std::function<void(const TUdevEvent&)> changed) : FImpl(std::make_unique<TImpl>()) {
  FImpl->changed = std::move(changed);
  // Without a running udev daemon (a container, say) the monitor would open but stay silent.
  if (::access("/run/udev/control", F_OK) != 0) return;
  FImpl->context = udev_new();
  if (!FImpl->context) return;
  FImpl->monitor = udev_monitor_new_from_netlink(FImpl->context, "udev");
  if (!FImpl->monitor) return;
  if (udev_monitor_filter_add_match_subsystem_devtype(FImpl->monitor, "hidraw", nullptr) < 0 ||
      udev_monitor_enable_receiving(FImpl->monitor) < 0) {
    udev_monitor_unref(FImpl->monitor);
    FImpl->monitor = nullptr;
    return;
  }
  const int fd = udev_monitor_get_fd(FImpl->monitor);
  FImpl->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  // A raw pointer is enough: the notifier lives inside TImpl and is destroyed with it.
  TImpl* impl = FImpl.get();
  QObject::connect(FImpl->notifier.get(), &QSocketNotifier::activated, [impl] { impl->ReadEvents(); });
}

TUdevMonitor::~TUdevMonitor() = default;

bool TUdevMonitor::IsRunning() const { return FImpl->notifier != nullptr; }

}  // namespace brevak
