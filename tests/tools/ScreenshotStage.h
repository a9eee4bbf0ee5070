#pragma once
// What every picture tool starts from: the folder the pictures go to (its first argument), a
// working folder of its own that the window's settings and logs go to, and an emulated wheel base
// and shifter to plug into the window.

#include <memory>

#include <QDir>
#include <QEventLoop>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include "app/fMain.h"
#include "emulator/Emulator.h"

namespace brevak::tools {

// Lets the event loop run for `ms` milliseconds: the devices answer and the window paints meanwhile.
inline void Wait(int ms) {
  QEventLoop wait;
  QTimer::singleShot(ms, &wait, &QEventLoop::quit);
  wait.exec();
}

struct TScreenshotStage {
  TScreenshotStage(int argc, char* argv[])
      : output(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".")) {
    QDir::setCurrent(workFolder.path());
  }

  QString SettingsPath() const { return workFolder.filePath(QStringLiteral("brevak.ini")); }

  // The window's options: both devices plugged in, the settings file in the working folder.
  TMainFormOptions Options() const {
    auto backend = std::make_unique<EmulatedHidBackend>();
    backend->Attach(wheel);
    backend->Attach(shifter);
    TMainFormOptions options;
    options.hidBackend = std::move(backend);
    options.settingsPath = SettingsPath();
    return options;
  }

  const QDir output;
  const QTemporaryDir workFolder;
  const std::shared_ptr<EmulatedWheelBase> wheel = std::make_shared<EmulatedWheelBase>();
  const std::shared_ptr<EmulatedShifter> shifter = std::make_shared<EmulatedShifter>();
};

}  // namespace brevak::tools
