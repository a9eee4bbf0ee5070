#pragma once
// Whether this user may open the wheel base and the shifter, and how to allow it: the hidraw
// nodes of the maker's devices with their owner and mode, the udev rule that grants the
// signed-in user access, and the command that installs it.

#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

#include "device/HidBackend.h"

namespace brevak {

struct THidrawNode {
  QString node;  // "/dev/hidraw3"
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  QString owner;  // user and group names (numbers when they have no name)
  QString group;
  uint32_t mode = 0;       // permission bits, as "ls -l" shows them in octal
  bool readWrite = false;  // this user may open it for reading and writing (ACLs included)
  bool exists = true;      // false when the node is listed in sysfs but missing under /dev
};

// The hidraw nodes of devices with the maker's vendor id, sorted by name. `sysClassHidraw` and
// `devFolder` are "/sys/class/hidraw" and "/dev" except in tests.
std::vector<THidrawNode> MakerHidrawNodes(const QString& sysClassHidraw = QStringLiteral("/sys/class/hidraw"),
                                          const QString& devFolder = QStringLiteral("/dev"));

// The vendor and product id of a hidraw node's HID device, from its uevent text
// ("HID_ID=0003:00006699:00006000"); false when there is no well-formed HID_ID line.
bool ParseHidIdFromUevent(const QString& ueventText, uint16_t& vendorId, uint16_t& productId);

inline const QString UdevRuleName = QStringLiteral("70-brevak.rules");

// The folders udev reads rules from, most specific first.
QStringList UdevRuleFolders();
// The path of the installed rule in one of `folders`, or empty.
QString InstalledUdevRule(const QStringList& folders = UdevRuleFolders());

// The rule's lines, comments left out.
QString UdevRuleText();
// The shell command that installs the rule into /etc/udev/rules.d and applies it to the devices
// already plugged in; `asRoot` is put before every step that needs root ("sudo " for a terminal,
// empty for a command that runs as root already).
QString InstallRuleCommand(const QString& asRoot);
// The program and arguments that install it through pkexec (which asks for the password).
QStringList InstallRuleThroughPkexec();

// The text the Device access window shows.
QString DeviceAccessReport(const std::vector<THidrawNode>& nodes, const QString& installedRule);

// What the Device access window shows in the demo, whose devices are emulated inside the program
// and have no hidraw node: the emulated interfaces plugged in now.
QString EmulatedDeviceAccessReport(const std::vector<THidDeviceInfo>& devices);

}  // namespace brevak
