/*
 * Gathers what the Device access window reports. For each hidraw node whose sysfs uevent carries
 * the maker's vendor id, it reads the node's owner, group, mode and whether this user may read and
 * write it. It also finds whether the udev rule sits in one of udev's rule folders and builds the
 * shell command that installs it. MakerHidrawNodes runs ParseHidIdFromUevent and ReadNodeFacts for
 * each node, and DeviceAccessReport turns those nodes and InstalledUdevRule's path into text.
 */
#include "device/uDeviceAccess.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "device/uUdevRule.h"  // generated from packaging/70-brevak.rules
#include "protocol/uCatalogue.h"

#if defined(__unix__)
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace brevak {

namespace {

// The name comes from the catalogue; an unknown product shows as its id in four lower-case
// hexadecimal digits, so product id 0x6000 reads "device 6000".
QString ProductNameOf(uint16_t productId) {
  if (const TDeviceRow* row = FindDevice(VendorId, productId))
    return QString::fromLatin1(row->name.data(), qsizetype(row->name.size()));
  return QStringLiteral("device %1").arg(productId, 4, 16, QLatin1Char('0'));
}

void ReadNodeFacts(THidrawNode& node) {
#if defined(__unix__)
  const QByteArray path = QFile::encodeName(node.node);
  struct stat facts {};
  // A node listed in sysfs but failing stat keeps an empty owner and group and mode 0, and the
  // report prints only "missing under /dev" for it.
  if (::stat(path.constData(), &facts) != 0) {
    node.exists = false;
    return;
  }
  // The mask drops the file-type bits and keeps permissions with setuid, setgid and sticky, so a
  // node with mode 0660 stores 0660.
  node.mode = facts.st_mode & 07777;
  const passwd* user = ::getpwuid(facts.st_uid);
  const group* grp = ::getgrgid(facts.st_gid);
  node.owner = user ? QString::fromLocal8Bit(user->pw_name) : QString::number(facts.st_uid);
  node.group = grp ? QString::fromLocal8Bit(grp->gr_name) : QString::number(facts.st_gid);
  // access() asks the kernel with the real user id, so permissions granted through ACLs count as
  // well as the mode bits.
  node.readWrite = ::access(path.constData(), R_OK | W_OK) == 0;
#else
  // Off Unix only existence is known; owner, group and mode stay empty and readWrite stays false.
  node.exists = QFileInfo::exists(node.node);
#endif
}

}  // namespace

bool ParseHidIdFromUevent(const QString& ueventText, uint16_t& vendorId, uint16_t& productId) {
  for (const QString& line : ueventText.split(QLatin1Char('\n'))) {
    if (!line.startsWith(QLatin1String("HID_ID="))) continue;
    // mid(7) skips "HID_ID="; "0003:00006699:00006000" splits into bus, vendor and product, read
    // as hexadecimal to give vendor 0x6699 and product 0x6000.
    const QStringList parts = line.mid(7).trimmed().split(QLatin1Char(':'));
    // Only the first HID_ID line is looked at: a malformed one returns false without searching
    // further.
    if (parts.size() != 3) return false;
    bool vendorOk = false, productOk = false;
    const uint vendor = parts[1].toUInt(&vendorOk, 16);
    const uint product = parts[2].toUInt(&productOk, 16);
    // Values above 0xFFFF are refused rather than cut down to 16 bits.
    if (!vendorOk || !productOk || vendor > 0xFFFF || product > 0xFFFF) return false;
    vendorId = static_cast<uint16_t>(vendor);
    productId = static_cast<uint16_t>(product);
    return true;
  }
  return false;
}

std::vector<THidrawNode> MakerHidrawNodes(const QString& sysClassHidraw, const QString& devFolder) {
  std::vector<THidrawNode> nodes;
  const QDir sys(sysClassHidraw);
  for (const QString& name : sys.entryList({QStringLiteral("hidraw*")}, QDir::Dirs | QDir::Files | QDir::System, QDir::Name)) {
    // The uevent of the HID device the node belongs to.
    QFile uevent(sys.filePath(name + QStringLiteral("/device/uevent")));
    // An entry whose uevent can't be read, or has no valid HID_ID, is skipped rather than listed.
    if (!uevent.open(QIODevice::ReadOnly)) continue;
    THidrawNode node;
    if (!ParseHidIdFromUevent(QString::fromLatin1(uevent.readAll()), node.vendorId, node.productId)) continue;
    if (node.vendorId != VendorId) continue;
    // The /dev node is taken to have the same name as its sysfs entry.
    node.node = QDir(devFolder).filePath(name);
    ReadNodeFacts(node);
    nodes.push_back(std::move(node));
  }
  // hidraw10 after hidraw9.
  std::ranges::sort(nodes, [](const THidrawNode& a, const THidrawNode& b) {
    // Shorter names sort first and names of equal length sort by text, so "hidraw9" (7 characters)
    // comes before "hidraw10" (8).
    return a.node.size() != b.node.size() ? a.node.size() < b.node.size() : a.node < b.node;
  });
  return nodes;
}

QStringList UdevRuleFolders() {
  return {QStringLiteral("/etc/udev/rules.d"), QStringLiteral("/run/udev/rules.d"),
          QStringLiteral("/usr/local/lib/udev/rules.d"), QStringLiteral("/usr/lib/udev/rules.d"),
          QStringLiteral("/lib/udev/rules.d")};
}

QString InstalledUdevRule(const QStringList& folders) {
  for (const QString& folder : folders) {
    const QString path = QDir(folder).filePath(UdevRuleName);
    // The first folder in the given order that holds the rule wins.
    if (QFileInfo::exists(path)) return path;
  }
  return {};
}

QString UdevRuleText() {
  QStringList rules;
  // Blank lines and comment lines are left out and the rest trimmed, so the joined text can be
  // placed whole inside single quotes.
  for (const QString& line : QString::fromUtf8(UdevRuleFileText).split(QLatin1Char('\n'))) {
    const QString trimmed = line.trimmed();
    if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('#'))) rules << trimmed;
  }
  return rules.join(QLatin1Char('\n'));
}

// With "sudo " only tee and the udevadm steps run as root; echo runs as the user and pipes the
// rule into tee, which writes the file.
QString InstallRuleCommand(const QString& asRoot) {
  // The rule has no single quote (checked when it is built in), so it can be quoted whole.
  return QStringLiteral("echo '%1' | %2tee /etc/udev/rules.d/%3 >/dev/null && %2udevadm control --reload-rules && "
                        "%2udevadm trigger --subsystem-match=hidraw --action=change")
      .arg(UdevRuleText(), asRoot, UdevRuleName);
}

QStringList InstallRuleThroughPkexec() {
  // No prefix, because pkexec already runs the whole sh -c command as root.
  return {QStringLiteral("pkexec"), QStringLiteral("sh"), QStringLiteral("-c"), InstallRuleCommand(QString())};
}

QString EmulatedDeviceAccessReport(const std::vector<THidDeviceInfo>& devices) {
  QString text;
  QTextStream out(&text);
  out << "This is the demo: its wheel base and shifter are emulated inside the program. They have no\n"
         "hidraw node and need no udev rule; the real devices need the rule in brevak-config.\n\n";
  if (devices.empty()) {
    out << "No emulated device is plugged in now.\n";
    return text;
  }
  out << "Emulated devices plugged in:\n";
  // Each interface as its name, vendor:product in four hexadecimal digits each, and its interface
  // number.
  for (const THidDeviceInfo& device : devices)
    out << "  " << ProductNameOf(device.productId) << "  "
        << QStringLiteral("%1:%2").arg(device.vendorId, 4, 16, QLatin1Char('0')).arg(device.productId, 4, 16, QLatin1Char('0'))
        << "  interface " << device.interfaceNumber << "\n";
  return text;
}

QString DeviceAccessReport(const std::vector<THidrawNode>& nodes, const QString& installedRule) {
  QString text;
  QTextStream out(&text);
  if (nodes.empty()) {
    out << "No wheel base or shifter is plugged in (no hidraw node with vendor id 6699).\n";
  } else {
    out << "Hidraw nodes of the wheel base and the shifter:\n";
    for (const THidrawNode& node : nodes) {
      out << "  " << node.node << "  " << ProductNameOf(node.productId) << "  ";
      if (!node.exists) {
        out << "missing under /dev\n";
        continue;
      }
      // The mode is printed as four octal digits, for example 0660.
      out << node.owner << ":" << node.group << "  " << QStringLiteral("%1").arg(node.mode, 4, 8, QLatin1Char('0'))
          << "  " << (node.readWrite ? "this user may read and write it" : "this user may NOT open it for reading and writing")
          << "\n";
    }
  }
  out << "\n";
  // One thing or the other: an installed rule needs no command to install it.
  if (installedRule.isEmpty())
    out << "The udev rule " << UdevRuleName << " is not installed. It lets the signed-in user open the devices "
        << "without root. To install it, run:\n\n"
        << InstallRuleCommand(QStringLiteral("sudo ")) << "\n\n"
        << "then unplug the devices and plug them in again if they are still refused.\n";
  else
    out << "The udev rule is installed: " << installedRule << "\n\n"
        << "It lets the signed-in user open the devices without root. A device plugged in before it was installed "
        << "may still be refused: unplug it and plug it in again.\n";
  return text;
}

}  // namespace brevak
