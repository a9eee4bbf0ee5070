#pragma once
// The real main window with emulated devices plugged in, for the benchmarks: it runs in a folder
// of its own and waits until the devices are taken into use.

#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "app/fMain.h"
#include "emulator/Emulator.h"

namespace brevak::bench {

struct TBenchWindow {
  QTemporaryDir folder;
  std::unique_ptr<TMainForm> form;

  explicit TBenchWindow(const std::vector<std::shared_ptr<EmulatedDevice>>& devices) {
    QDir::setCurrent(folder.path());
    auto backend = std::make_unique<EmulatedHidBackend>();
    for (const auto& device : devices) backend->Attach(device);
    TMainFormOptions options;
    options.hidBackend = std::move(backend);
    options.settingsPath = folder.filePath(QStringLiteral("brevak.ini"));
    form = std::make_unique<TMainForm>(std::move(options));
  }

  // Runs the event loop until `done` holds, ten seconds at most.
  template <class P>
  static void WaitFor(P done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
};

}  // namespace brevak::bench
