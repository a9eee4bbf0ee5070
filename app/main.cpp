// Brevak Configuration: the configuration utility for the wheel base and the shifter.

#include <QApplication>

#include "app/fMain.h"
#include "device/HidapiBackend.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  brevak::TMainFormOptions options;
  options.hidBackend = std::make_unique<brevak::THidapiBackend>();
  brevak::TMainForm mainForm(std::move(options));
  mainForm.show();
  return app.exec();
}
