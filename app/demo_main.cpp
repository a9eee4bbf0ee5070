// The program with an emulated wheel base and shifter plugged in instead of the USB devices, so
// that every function can be tried without the hardware. The emulated wheel turns on its own and
// streams its live figures; the emulated shifter's stick goes through the gears on its own.

#include <QApplication>

#include "app/fMain.h"
#include "emulator/Emulator.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);

  auto wheel = std::make_shared<brevak::EmulatedWheelBase>();
  auto shifter = std::make_shared<brevak::EmulatedShifter>();
  wheel->StartStreaming(50);
  shifter->StartDriving();
  auto backend = std::make_unique<brevak::EmulatedHidBackend>();
  backend->Attach(wheel);
  backend->Attach(shifter);

  brevak::TMainFormOptions options;
  options.hidBackend = std::move(backend);
  brevak::TMainForm mainForm(std::move(options));
  mainForm.show();
  return app.exec();
}
