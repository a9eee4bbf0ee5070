// The program with an emulated wheel base and shifter plugged in instead of the USB devices, so
// that every function can be tried without the hardware. The emulated wheel turns on its own and
// streams its live figures; `--list` lists the emulated devices.

#include "app/uProgram.h"
#include "emulator/Emulator.h"

int main(int argc, char* argv[]) {
  auto wheel = std::make_shared<brevak::EmulatedWheelBase>();
  auto shifter = std::make_shared<brevak::EmulatedShifter>();
  return brevak::RunProgram(
      argc, argv,
      [&] {
        auto backend = std::make_unique<brevak::EmulatedHidBackend>();
        backend->Attach(wheel);
        backend->Attach(shifter);
        return backend;
      },
      [&] { wheel->StartStreaming(50); });
}
