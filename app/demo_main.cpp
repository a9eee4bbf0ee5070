// The program with an emulated wheel base and shifter plugged in instead of the USB devices, so
// that every function can be tried without the hardware. The emulated wheel turns on its own and
// streams its live figures; the emulated shifter's stick goes through the gears on its own.
//
//   brevak-config-demo [--stream-rate N]
//
// N is the wheel base's reports a second, joystick reports and statistics together (default 50,
// at most 2000; 0: the wheel base sends nothing of its own), to watch or measure the program
// under load.

#include <cstdio>

#include <QApplication>
#include <QCommandLineParser>

#include "app/fMain.h"
#include "emulator/Emulator.h"

namespace {
constexpr int DefaultStreamRate = 50;
}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Brevak Configuration with emulated devices"));
  parser.addHelpOption();
  const QCommandLineOption streamRate(
      QStringLiteral("stream-rate"),
      QStringLiteral("The emulated wheel base's reports a second, joystick reports and statistics together "
                     "(0 to %1; default %2).")
          .arg(brevak::EmulatedWheelBase::MaxStreamRate)
          .arg(DefaultStreamRate),
      QStringLiteral("N"), QString::number(DefaultStreamRate));
  parser.addOption(streamRate);
  parser.process(app);
  bool isNumber = false;
  const int rate = parser.value(streamRate).toInt(&isNumber);
  if (!isNumber || rate < 0 || rate > brevak::EmulatedWheelBase::MaxStreamRate) {
    std::fprintf(stderr, "--stream-rate: \"%s\" is not a number from 0 to %d\n",
                 qPrintable(parser.value(streamRate)), brevak::EmulatedWheelBase::MaxStreamRate);
    return 2;
  }

  auto wheel = std::make_shared<brevak::EmulatedWheelBase>();
  auto shifter = std::make_shared<brevak::EmulatedShifter>();
  if (rate > 0) wheel->StartStreaming(rate);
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
