// The device access facts: the maker's hidraw nodes found through sysfs, the installed rule and
// the command that installs it.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "device/uDeviceAccess.h"

namespace brevak {
namespace {

// Each case gives uevent text and whether ParseHidIdFromUevent must find an id. HID_ID holds
// bus:vendor:product in hex, and vendor and product come from the last two fields:
// 0003:00006699:00006000 gives 0x6699 and 0x6000. Parsing fails when the HID_ID line is absent, a
// field is missing, a field is not hex, or a value needs more than 16 bits, as 00016699 does.
TEST(DeviceAccess, HidIdFromUevent) {
  struct TCase {
    const char* text;
    bool ok;
    uint16_t vendor, product;
  };
  const TCase cases[] = {
      {"DRIVER=hid-generic\nHID_ID=0003:00006699:00006000\nHID_NAME=Brevak\n", true, 0x6699, 0x6000},
      {"HID_ID=0003:0000046D:0000C52B", true, 0x046D, 0xC52B},
      {"HID_NAME=no id\n", false, 0, 0},
      {"HID_ID=0003:00006699\n", false, 0, 0},
      {"HID_ID=0003:zz:00006000\n", false, 0, 0},
      {"HID_ID=0003:00016699:00006000\n", false, 0, 0},  // more than 16 bits
  };
  for (const TCase& c : cases) {
    // Vendor and product start at 0 and are compared only for cases that parse, so what the parser
    // leaves in them on failure is not checked.
    uint16_t vendor = 0, product = 0;
    EXPECT_EQ(ParseHidIdFromUevent(QString::fromLatin1(c.text), vendor, product), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(vendor, c.vendor) << c.text;
      EXPECT_EQ(product, c.product) << c.text;
    }
  }
}

// A sysfs class folder and a /dev folder with the nodes in it.
class FakeSystem {
 public:
  // Writes sys/<name>/device/uevent with the given HID_ID. Unless createNode is false it also
  // makes an empty dev/<name> file with the given mode, so a sysfs entry can exist without its
  // /dev node.
  void AddNode(const QString& name, const char* hidId, bool createNode = true, mode_t mode = 0600) {
    const QString device = QStringLiteral("sys/%1/device").arg(name);
    QDir(root.path()).mkpath(device);
    QDir(root.path()).mkpath(QStringLiteral("dev"));
    QFile uevent(root.filePath(device + QStringLiteral("/uevent")));
    // ASSERT_TRUE in a void helper returns from AddNode only, so a failed open leaves the node
    // half made and the calling test carries on.
    ASSERT_TRUE(uevent.open(QIODevice::WriteOnly));
    uevent.write(QByteArray("DRIVER=hid-generic\nHID_ID=") + hidId + "\n");
    if (!createNode) return;
    QFile node(root.filePath(QStringLiteral("dev/") + name));
    ASSERT_TRUE(node.open(QIODevice::WriteOnly));
    node.close();
    ::chmod(QFile::encodeName(node.fileName()).constData(), mode);
  }
  // Hands the fake sys and dev folders to MakerHidrawNodes in place of the real sysfs and /dev.
  std::vector<THidrawNode> Nodes() const {
    return MakerHidrawNodes(root.filePath(QStringLiteral("sys")), root.filePath(QStringLiteral("dev")));
  }
  QTemporaryDir root;
};

// The mouse (vendor 046D) is left out. The three vendor 6699 nodes come back ordered by the number
// after hidraw, so hidraw10 comes after hidraw3, although as text it would sort before hidraw2.
TEST(DeviceAccess, OnlyTheMakersNodesInNumberOrder) {
  FakeSystem system;
  system.AddNode(QStringLiteral("hidraw0"), "0003:0000046D:0000C52B");  // a mouse
  system.AddNode(QStringLiteral("hidraw10"), "0003:00006699:00007000", true, 0640);
  system.AddNode(QStringLiteral("hidraw2"), "0003:00006699:00006000", true, 0660);
  // A node that has a sysfs entry but no /dev file is still listed, with exists false.
  system.AddNode(QStringLiteral("hidraw3"), "0003:00006699:00006000", false);  // gone from /dev already
  const auto nodes = system.Nodes();
  ASSERT_EQ(nodes.size(), size_t(3));
  EXPECT_TRUE(nodes[0].node.endsWith(QStringLiteral("/dev/hidraw2")));
  EXPECT_EQ(nodes[0].productId, 0x6000);
  EXPECT_EQ(nodes[0].mode, 0660u);
  EXPECT_TRUE(nodes[0].exists);
  EXPECT_FALSE(nodes[0].owner.isEmpty());
  EXPECT_TRUE(nodes[1].node.endsWith(QStringLiteral("/dev/hidraw3")));
  EXPECT_FALSE(nodes[1].exists);
  EXPECT_TRUE(nodes[2].node.endsWith(QStringLiteral("/dev/hidraw10")));
  EXPECT_EQ(nodes[2].mode, 0640u);

  // An empty rule path stands for no installed rule. The report then says the rule is missing and
  // carries the sudo install command.
  const QString report = DeviceAccessReport(nodes, QString());
  // A node line is the node path, two spaces, the kind "wheel base", two spaces, then the owner
  // followed by a colon.
  EXPECT_TRUE(report.contains(nodes[0].node + QStringLiteral("  wheel base  ") + nodes[0].owner + QLatin1Char(':')));
  EXPECT_TRUE(report.contains(QStringLiteral("  0660  ")));
  EXPECT_TRUE(report.contains(nodes[1].node + QStringLiteral("  wheel base  missing under /dev")));
  EXPECT_TRUE(report.contains(QStringLiteral("The udev rule 70-brevak.rules is not installed.")));
  EXPECT_TRUE(report.contains(InstallRuleCommand(QStringLiteral("sudo "))));

  // Installed, it says so and nothing else: no command to install it again.
  const QString installed = DeviceAccessReport(nodes, QStringLiteral("/usr/lib/udev/rules.d/70-brevak.rules"));
  EXPECT_TRUE(installed.contains(QStringLiteral("The udev rule is installed: /usr/lib/udev/rules.d/70-brevak.rules")));
  EXPECT_FALSE(installed.contains(QStringLiteral("not installed")));
  EXPECT_FALSE(installed.contains(QStringLiteral("To install it")));
  EXPECT_FALSE(installed.contains(InstallRuleCommand(QStringLiteral("sudo "))));
}

// The folders are searched in the given order, and a folder that does not exist counts as not
// holding the rule. Once usr has the file, the full path of that file comes back.
TEST(DeviceAccess, InstalledRuleIsFoundInTheFirstFolderThatHasIt) {
  QTemporaryDir root;
  const QStringList folders = {root.filePath(QStringLiteral("etc")), root.filePath(QStringLiteral("usr"))};
  EXPECT_TRUE(InstalledUdevRule(folders).isEmpty());
  QDir(root.path()).mkpath(QStringLiteral("usr"));
  QFile rule(root.filePath(QStringLiteral("usr/70-brevak.rules")));
  ASSERT_TRUE(rule.open(QIODevice::WriteOnly));
  rule.close();
  EXPECT_EQ(InstalledUdevRule(folders), rule.fileName());
}

// The rule has two lines: one matches through the USB parent's idVendor, the other matches the HID
// kernel name for bus 0003 and vendor 6699.
TEST(DeviceAccess, InstallCommandWritesTheShippedRule) {
  // The USB devices, and the same devices made through uhid, which have no USB parent.
  const QString rule = QStringLiteral(R"(KERNEL=="hidraw*", ATTRS{idVendor}=="6699", TAG+="uaccess")"
                                      "\n"
                                      R"(KERNEL=="hidraw*", KERNELS=="0003:6699:*", TAG+="uaccess")");
  EXPECT_EQ(UdevRuleText(), rule);
  // The command writes the rule with tee under the given prefix, then reloads the rules and
  // triggers a change event on hidraw, so nodes already present get the uaccess tag without being
  // plugged in again.
  EXPECT_EQ(InstallRuleCommand(QStringLiteral("sudo ")),
            QStringLiteral("echo '") + rule +
                QStringLiteral("' | sudo tee /etc/udev/rules.d/70-brevak.rules >/dev/null && sudo udevadm control "
                               "--reload-rules && sudo udevadm trigger --subsystem-match=hidraw --action=change"));
  // The pkexec form is exactly four arguments, pkexec, sh, -c and one script; the script holds no
  // sudo because pkexec already runs it.
  const QStringList pkexec = InstallRuleThroughPkexec();
  ASSERT_EQ(pkexec.size(), 4);
  EXPECT_EQ(pkexec.mid(0, 3), (QStringList{QStringLiteral("pkexec"), QStringLiteral("sh"), QStringLiteral("-c")}));
  EXPECT_FALSE(pkexec[3].contains(QStringLiteral("sudo")));
}

}  // namespace
}  // namespace brevak
