// The bridge between the emulated devices and the kernel, over a stand-in kernel device that
// records what the host would see: the input reports in order, the host's output reports reaching
// the emulated device, and plugging followed as connect and disconnect. And the emulator's
// command line.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "emulator/Emulator.h"
#include "emulator/kernel/EmulatorOptions.h"
#include "emulator/kernel/KernelBridge.h"

namespace brevak {
namespace {

using namespace std::chrono_literals;

// One interface as the host sees it: what it was sent, and output reports it writes.
class TFakeInterface final : public IKernelInterface {
 public:
  // While disconnected, a report is dropped and 0 returned, as if the host saw nothing. Otherwise
  // it is kept in order and every waiter is woken.
  int SendInput(std::span<const uint8_t> report, int) override {
    std::lock_guard lock(FMutex);
    if (!FConnected) return 0;
    FInput.emplace_back(report.begin(), report.end());
    FChanged.notify_all();
    return static_cast<int>(report.size());
  }
  // Waits up to `timeoutMs` for a host output report and returns 0 on time-out. Reports come out
  // oldest first, and `buffer` must be large enough for the whole report, since copy checks no
  // bounds.
  int ReceiveOutput(std::span<uint8_t> buffer, int timeoutMs) override {
    std::unique_lock lock(FMutex);
    if (!FChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !FOutput.empty(); })) return 0;
    const std::vector<uint8_t> report = std::move(FOutput.front());
    FOutput.pop_front();
    std::copy(report.begin(), report.end(), buffer.begin());
    return static_cast<int>(report.size());
  }
  // Stands for the host writing an output report. ReceiveOutput hands it to the bridge.
  void HostWrites(std::vector<uint8_t> report) {
    std::lock_guard lock(FMutex);
    FOutput.push_back(std::move(report));
    FChanged.notify_all();
  }
  // Returns a copy taken under the lock, so the caller can inspect it while input keeps arriving.
  std::vector<std::vector<uint8_t>> Input() {
    std::lock_guard lock(FMutex);
    return FInput;
  }
  // False if fewer than `count` reports have arrived within 5 s.
  bool WaitForInput(size_t count) {
    std::unique_lock lock(FMutex);
    return FChanged.wait_for(lock, 5s, [&] { return FInput.size() >= count; });
  }
  void SetConnected(bool on) {
    std::lock_guard lock(FMutex);
    FConnected = on;
  }

 private:
  std::mutex FMutex;
  // One condition variable serves both directions, so it is notified on input and on output alike.
  std::condition_variable FChanged;
  // Starts disconnected; nothing sent before Connect is recorded.
  bool FConnected = false;
  std::vector<std::vector<uint8_t>> FInput;
  std::deque<std::vector<uint8_t>> FOutput;
};

// Builds one fake interface per interface in the layout, and counts connects and disconnects so
// tests can follow plugging.
class TFakeDevice final : public IKernelDevice {
 public:
  explicit TFakeDevice(const TKernelDeviceLayout& layout) {
    for (size_t i = 0; i < layout.interfaces.size(); ++i) interfaces.push_back(std::make_unique<TFakeInterface>());
  }
  void Connect() override { Set(true); }
  void Disconnect() override { Set(false); }
  // at() throws std::out_of_range for an index past the layout.
  IKernelInterface& Interface(size_t index) override { return *interfaces.at(index); }
  std::string Describe() const override { return "fake"; }

  // The interfaces are switched before the counter moves, so a test that sees the new count also
  // sees interfaces in the new state.
  void Set(bool on) {
    for (const auto& i : interfaces) i->SetConnected(on);
    std::lock_guard lock(mutex);
    on ? ++connects : ++disconnects;
  }
  int Connects() {
    std::lock_guard lock(mutex);
    return connects;
  }
  int Disconnects() {
    std::lock_guard lock(mutex);
    return disconnects;
  }

  std::vector<std::unique_ptr<TFakeInterface>> interfaces;
  std::mutex mutex;
  int connects = 0, disconnects = 0;
};

// Polls up to 500 times, 10 ms apart, so it gives up after about 5 s.
bool Eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// The bridge owns the fake device that its factory returns; `fake` is a plain pointer to it for
// the tests.
struct TBridgeRig {
  std::shared_ptr<EmulatedWheelBase> wheel = std::make_shared<EmulatedWheelBase>();
  // `fake` must be declared before `bridge`. The bridge calls the factory while it is being built,
  // and a later nullptr initialiser would wipe out the pointer the factory just stored.
  TFakeDevice* fake = nullptr;
  TKernelBridge bridge{{wheel}, [this](const TKernelDeviceLayout& layout) {
                         auto device = std::make_unique<TFakeDevice>(layout);
                         fake = device.get();
                         return device;
                       }};
  // Interface 0 is the command interface.
  TFakeInterface& Command() { return *fake->interfaces.at(0); }
};

TEST(KernelBridge, CarriesRequestsToTheDeviceAndItsRepliesToTheHost) {
  TBridgeRig rig;
  // Construction alone builds the device with both interfaces and connects it once.
  ASSERT_EQ(rig.fake->interfaces.size(), 2u);  // the command interface and the other one
  EXPECT_EQ(rig.fake->Connects(), 1);
  std::vector<uint8_t> firmwareRead = {20, 9, 11, 0, 0, 224, 255, 0, 0};
  // Padded to 64 bytes, the command interface's output report size.
  firmwareRead.resize(64);
  rig.Command().HostWrites(firmwareRead);
  ASSERT_TRUE(rig.Command().WaitForInput(1));
  // The device receives exactly the padded bytes the host wrote.
  EXPECT_EQ(rig.wheel->Received().at(0).bytes, firmwareRead);
  const std::vector<uint8_t> reply = rig.Command().Input().at(0);
  ASSERT_EQ(reply.size(), EmulatedInputReportSize);
  // The same first seven bytes as the request table's firmware reply test, here seen from the
  // host's side.
  EXPECT_EQ(std::vector<uint8_t>(reply.begin(), reply.begin() + 7), (std::vector<uint8_t>{65, 0, 224, 1, 0, 12, 0}));
  EXPECT_EQ(rig.bridge.Counts().received, 1u);
}

TEST(KernelBridge, StreamsInTheDevicesOrder) {
  TBridgeRig rig;
  // The bridge keeps a copy of every report it sends, to compare with what the host received.
  rig.bridge.RecordSent(true);
  rig.wheel->SetStreamContent(true, false);
  rig.wheel->StartStreaming(500);
  // Waits for 50 reports before stopping.
  ASSERT_TRUE(rig.Command().WaitForInput(50));
  rig.wheel->StopStreaming();
  // Gives reports still in flight time to land, so both lists settle before they are compared.
  std::this_thread::sleep_for(200ms);
  const std::vector<TSentReport> sent = rig.bridge.TakeSent();
  const std::vector<std::vector<uint8_t>> input = rig.Command().Input();
  // Same count and the same order: nothing dropped, added or reordered on the way.
  ASSERT_EQ(sent.size(), input.size());
  for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i].bytes, input[i]) << i;
  for (const auto& report : input) EXPECT_EQ(report[0], 1);  // joystick reports
}

// Unplugged, the kernel device is disconnected; plugged in again, connected; gone and back
// quicker than the bridge looks (a restart), it is disconnected and connected again all the same.
TEST(KernelBridge, FollowsThePlugging) {
  TBridgeRig rig;
  rig.wheel->Unplug();
  ASSERT_TRUE(Eventually([&] { return rig.fake->Disconnects() == 1; }));
  EXPECT_EQ(rig.fake->Connects(), 1);
  rig.wheel->Plug();
  // Waits on InStep as well as the count, so the next step doesn't race a bridge that is still
  // catching up.
  ASSERT_TRUE(Eventually([&] { return rig.fake->Connects() == 2 && rig.bridge.InStep(); }));
  // A 1 ms absence is shorter than the bridge's polling, yet it must still show up as one
  // disconnect and one connect.
  rig.wheel->Vanish(1ms);
  ASSERT_TRUE(Eventually([&] { return rig.fake->Connects() == 3 && rig.bridge.InStep(); }));
  EXPECT_EQ(rig.fake->Disconnects(), 2);
  // Still carried after all that.
  std::vector<uint8_t> firmwareRead = {20, 9, 11, 0, 0, 224, 255, 0, 0};
  // Unlike the first test, this report is not padded to 64 bytes.
  rig.Command().HostWrites(firmwareRead);
  // Nothing reached the device before this write, so a count of 1 means this write got through.
  EXPECT_TRUE(Eventually([&] { return rig.wheel->ReceivedCount() == 1; }));
}

TEST(DeviceEmulatorOptions, RefusesWhatItCantDo) {
  struct TCase {
    std::vector<const char*> arguments;
    // Holds the exact message ParseArguments must give for the case.
    std::string error;  // empty: accepted
  };
  const TCase cases[] = {
      {{"--gadget"}, ""},
      {{"--uhid", "--devices", "shifter", "--stream-rate=2000"}, ""},
      {{"--help"}, ""},
      {{}, "say how to make the devices: --gadget or --uhid"},
      {{"--gadget", "--uhid"}, "say how to make the devices: --gadget or --uhid"},
      {{"--gadget", "--stream-rate", "2001"}, "--stream-rate takes a number from 0 to 2000, not \"2001\""},
      {{"--gadget", "--stream-rate", "12x"}, "--stream-rate takes a number from 0 to 2000, not \"12x\""},
      {{"--gadget", "--replay"}, "--replay needs a value (TRACE)"},
      {{"--gadget", "--devices", "pedals"}, "--devices: no device \"pedals\" (wheel-base, shifter)"},
      {{"--gadget=yes"}, "--gadget takes no value"},
      {{"--gadget", "--frobnicate"}, "unknown option --frobnicate"},
  };
  for (const TCase& c : cases) {
    // The program name is prepended as argv[0], the way main receives it.
    std::vector<const char*> argv = {"brevak-device-emulator"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    // The argument count is printed on failure to help tell the cases apart.
    EXPECT_EQ(emulator::ParseArguments(int(argv.size()), argv.data()).error, c.error) << c.arguments.size();
  }
  // Uses "x" as the program name and the --option=value form for --plug-after.
  const emulator::TArguments shifterOnly =
      emulator::ParseArguments(5, std::array<const char*, 5>{"x", "--uhid", "--devices", "shifter", "--plug-after=0"}.data())
          .arguments;
  EXPECT_FALSE(shifterOnly.wheelBase);
  EXPECT_TRUE(shifterOnly.shifter);
  EXPECT_EQ(shifterOnly.plugAfter, 0);
}

}  // namespace
}  // namespace brevak
