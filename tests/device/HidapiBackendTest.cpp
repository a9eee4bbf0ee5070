// The hidapi backend on whatever this machine has plugged in (on a build machine: nothing).

#include <gtest/gtest.h>

#include <filesystem>
#include <cctype>
#include <optional>
#include <set>

#include "device/HidapiBackend.h"

using namespace brevak;

namespace {

// True when /dev has any entry whose name starts with hidraw; std::filesystem::directory_iterator
// throws if /dev cannot be listed.
bool HidrawNodesPresent() {
  for (const auto& entry : std::filesystem::directory_iterator("/dev")) {
    if (entry.path().filename().string().starts_with("hidraw")) return true;
  }
  return false;
}

// Known output report sizes for vendor 6699 products: 64 bytes for 0x6000 and for 0x7000. They are
// used only when no descriptor can be read.
const std::vector<TKnownOutputReport> Known = {{0x6000, 64}, {0x7000, 64}};

// The backend is made for vendor 0x6699. With no hidraw node on the machine the list must be
// empty; otherwise each path may appear once, since set::insert reports false for a duplicate.
TEST(HidapiBackendTest, ListsEachInterfaceOnce) {
  THidapiBackend backend(0x6699, Known);
  const std::vector<THidDeviceInfo> devices = backend.EnumerateDevices();
  if (!HidrawNodesPresent()) {
    EXPECT_TRUE(devices.empty());
  }
  std::set<std::string> paths;
  for (const THidDeviceInfo& device : devices) {
    EXPECT_FALSE(device.path.empty());
    EXPECT_TRUE(paths.insert(device.path).second) << device.path;
    // Other vendors' descriptors are never read.
    if (device.vendorId != 0x6699) {
      // Devices of other vendors keep an output report length of 0.
      EXPECT_EQ(device.outputReportByteLength, 0) << device.path;
    }
  }
}

// fromDescriptor is the size read from the descriptor, or nullopt when it cannot be read; size is
// the expected result and noted says whether a note is expected.
struct TSizeCase {
  const char* name;
  uint16_t productId;
  std::optional<uint16_t> fromDescriptor;
  uint16_t size;
  bool noted;
};

class OutputReportSizeTest : public testing::TestWithParam<TSizeCase> {};

// Without a readable descriptor the wheel base is still found: its known size stands in, and
// the note says why for the log.
TEST_P(OutputReportSizeTest, DescriptorFirstThenTheKnownSize) {
  THidDeviceInfo info;
  info.path = "/dev/hidraw4";
  info.vendorId = 0x6699;
  info.productId = GetParam().productId;
  // A size from the descriptor wins over the known one, so 8 stays 8 rather than 64. Without a
  // descriptor the known size is taken, with a note naming the path, the reason and vendor:product
  // in hex. An unknown product gets 0 and no note.
  THidapiBackend::SetOutputReportSize(info, GetParam().fromDescriptor, QStringLiteral("cannot read it"), Known);
  EXPECT_EQ(info.outputReportByteLength, GetParam().size);
  EXPECT_EQ(!info.outputReportByteLengthNote.isEmpty(), GetParam().noted);
  if (GetParam().noted) {
    EXPECT_EQ(info.outputReportByteLengthNote.toStdString(),
              "No readable report descriptor for /dev/hidraw4 (cannot read it): taking the known 64-byte output "
              "report of 6699:" + QString::number(GetParam().productId, 16).toStdString());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputReportSizeTest,
    testing::Values(TSizeCase{"wheel base, descriptor read", 0x6000, uint16_t(8), 8, false},
                    TSizeCase{"wheel base, no descriptor", 0x6000, std::nullopt, 64, true},
                    TSizeCase{"shifter, no descriptor", 0x7000, std::nullopt, 64, true},
                    TSizeCase{"unknown product, no descriptor", 0x1234, std::nullopt, 0, false}),
    [](const auto& info) {
      // gtest parameter names may hold only letters, digits and underscores, so every other
      // character becomes '_': "wheel base, descriptor read" becomes
      // "wheel_base__descriptor_read".
      std::string name = info.param.name;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

struct TOpenCase {
  const char* path;
  bool readWrite;
};

class HidapiBackendOpenTest : public testing::TestWithParam<TOpenCase> {};

// Open returns null both for a path that does not exist and for one that is no hidraw node,
// read-write or read-only. The hidraw999 cases need no node with that number on the machine.
TEST_P(HidapiBackendOpenTest, RefusesWhatIsNotThere) {
  THidapiBackend backend(0x6699, Known);
  EXPECT_EQ(backend.Open(GetParam().path, GetParam().readWrite), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Paths, HidapiBackendOpenTest,
                         testing::Values(TOpenCase{"/dev/hidraw999", true}, TOpenCase{"/dev/hidraw999", false},
                                         // Read-only opens only hidraw nodes, never an arbitrary file.
                                         TOpenCase{"/dev/null", false}, TOpenCase{"/dev/hidraw", false},
                                         TOpenCase{"/dev/hidraw1/../null", false}));

}  // namespace
