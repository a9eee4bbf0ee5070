#pragma once
// Puts emulated devices on the kernel: each emulated device gets a kernel device (a USB gadget or
// a uhid device) whose interfaces carry what the emulated device sends to the host as input
// reports, and hand the host's output reports to the emulated device. Plugging the emulated device
// in and out (Plug, Unplug, Vanish, a restart) connects and disconnects the kernel device, so the
// host sees the same as with the hardware.
//
//   auto wheel = std::make_shared<EmulatedWheelBase>();
//   TKernelBridge bridge({wheel}, [&](const TKernelDeviceLayout& layout) {
//     return std::make_unique<TGadgetDevice>(layout, FreeDeviceControllers().at(0));
//   });
//   wheel->StartStreaming(1000);  ...  wheel->Unplug();  ...  wheel->Plug();
//
// Each interface has two threads: one reads the emulated device and sends to the host, one reads
// the host's output reports. A supervisor thread follows the devices' plugging.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/HidBackend.h"
#include "emulator/EmulatedDevice.h"
#include "emulator/EmulatedHidBackend.h"
#include "emulator/kernel/KernelDescriptors.h"
#include "emulator/kernel/KernelDevice.h"

namespace brevak {

// One input report the host took.
struct TSentReport {
  const EmulatedDevice* device = nullptr;
  int interfaceNumber = 0;
  std::vector<uint8_t> bytes;
};

class TKernelBridge {
 public:
  using TMaker = std::function<std::unique_ptr<IKernelDevice>(const TKernelDeviceLayout&)>;
  using TLog = std::function<void(const std::string&)>;

  struct TCounts {
    uint64_t sent = 0;      // input reports the host took
    uint64_t notTaken = 0;  // input reports nobody took in time (not connected, not listening)
    uint64_t received = 0;  // output reports from the host
  };

  // Makes a kernel device for each emulated device and connects those plugged in. Throws
  // TKernelError (after removing what it made) when one can't be made or connected. `log` gets a
  // line for each connect, disconnect and later failure, from the supervisor thread.
  TKernelBridge(std::vector<std::shared_ptr<EmulatedDevice>> devices, const TMaker& make, TLog log = {});
  ~TKernelBridge();  // disconnects and removes the kernel devices
  TKernelBridge(const TKernelBridge&) = delete;
  TKernelBridge& operator=(const TKernelBridge&) = delete;

  TCounts Counts() const;  // all devices and interfaces together
  // Keeps every input report the host takes from now on, until TakeSent.
  void RecordSent(bool on);
  std::vector<TSentReport> TakeSent();
  // Whether every device plugged in is connected on the kernel side.
  bool InStep() const;

 private:
  struct TDevice;
  struct TInterface;
  void Supervise(std::stop_token stop);
  void Follow(TDevice& device);
  void PumpInput(TInterface& interface, std::stop_token stop);
  void PumpOutput(TInterface& interface, std::stop_token stop);
  void Kick();
  void Log(const std::string& line) const;

  EmulatedHidBackend FBackend;
  TLog FLog;
  std::vector<std::unique_ptr<TDevice>> FDevices;

  mutable std::mutex FMutex;
  std::condition_variable_any FWake;
  bool FKicked = false;
  std::atomic<bool> FRecord{false};
  std::vector<TSentReport> FSent;
  std::atomic<uint64_t> FSentCount{0}, FNotTaken{0}, FReceived{0};

  std::vector<std::jthread> FThreads;  // last: stopped before anything they use goes away
};

}  // namespace brevak
