// The udev monitor: which events ask for a new look at the device list, and a monitor that starts
// (or finds no udev) without devices.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include "device/uUdevMonitor.h"

namespace brevak {
namespace {

TEST(UdevMonitor, EventsThatChangeTheList) {
  struct TCase {
    const char* action;
    const char* devnode;
    bool changes;
  };
  const TCase cases[] = {
      {"add", "/dev/hidraw3", true},     {"remove", "/dev/hidraw3", true},
      {"change", "/dev/hidraw12", true},  // permissions set again (udevadm trigger)
      {"bind", "/dev/hidraw3", false},   {"add", "", false},
      {"add", "/dev/input/event4", false},
  };
  for (const TCase& c : cases) {
    const TUdevEvent event{QString::fromLatin1(c.action), QString::fromLatin1(c.devnode)};
    EXPECT_EQ(UdevEventChangesList(event), c.changes) << c.action << " " << c.devnode;
  }
}

// Where no udev daemon runs (a container), the monitor must say so: the HID layer then keeps its
// quick periodic scan instead of waiting for notices that never come.
TEST(UdevMonitor, RunsExactlyWhereUdevRuns) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name};
  QCoreApplication app(argc, argv);
  TUdevMonitor monitor([](const TUdevEvent&) {});
  EXPECT_EQ(monitor.IsRunning(), QFile::exists(QStringLiteral("/run/udev/control")));
  QCoreApplication::processEvents();
}

}  // namespace
}  // namespace brevak
