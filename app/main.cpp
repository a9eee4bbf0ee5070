// Brevak Configuration: the configuration utility for the wheel base and the shifter.

#include <QApplication>

#include "app/fMain.h"
#include "device/HidapiBackend.h"
#include "wheelbase/uPacket.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  brevak::TMainFormOptions options;
  // The 64-byte output report of the command interfaces stands in where a report descriptor
  // can't be read.
  options.hidBackend = std::make_unique<brevak::THidapiBackend>(
      brevak::VendorId, std::vector<brevak::TKnownOutputReport>{{brevak::WheelBaseProductId, 64},
                                                                {brevak::ShifterProductId, 64}});
  brevak::TMainForm mainForm(std::move(options));
  mainForm.show();
  return app.exec();
}
