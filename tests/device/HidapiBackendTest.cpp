// The hidapi backend on whatever this machine has plugged in (on a build machine: nothing).

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "device/HidapiBackend.h"

using namespace brevak;

namespace {

bool HidrawNodesPresent() {
  for (const auto& entry : std::filesystem::directory_iterator("/dev")) {
    if (entry.path().filename().string().starts_with("hidraw")) return true;
  }
  return false;
}

TEST(HidapiBackendTest, ListsEachInterfaceOnce) {
  THidapiBackend backend;
  const std::vector<THidDeviceInfo> devices = backend.EnumerateDevices();
  if (!HidrawNodesPresent()) {
    EXPECT_TRUE(devices.empty());
  }
  std::set<std::string> paths;
  for (const THidDeviceInfo& device : devices) {
    EXPECT_FALSE(device.path.empty());
    EXPECT_TRUE(paths.insert(device.path).second) << device.path;
  }
}

struct TOpenCase {
  const char* path;
  bool readWrite;
};

class HidapiBackendOpenTest : public testing::TestWithParam<TOpenCase> {};

TEST_P(HidapiBackendOpenTest, RefusesWhatIsNotThere) {
  THidapiBackend backend;
  EXPECT_EQ(backend.Open(GetParam().path, GetParam().readWrite), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Paths, HidapiBackendOpenTest,
                         testing::Values(TOpenCase{"/dev/hidraw999", true}, TOpenCase{"/dev/hidraw999", false},
                                         // Read-only opens only hidraw nodes, never an arbitrary file.
                                         TOpenCase{"/dev/null", false}, TOpenCase{"/dev/hidraw", false},
                                         TOpenCase{"/dev/hidraw1/../null", false}));

}  // namespace
