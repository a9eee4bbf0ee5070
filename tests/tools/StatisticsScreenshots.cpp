// Pictures of the live statistics: the Debug tab while the emulated wheel base streams, and the
// Base tab with the wheel picture turned: brevak-statistics-screenshots <output folder>.
// Run it under a real X server (xvfb-run -a).

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "app/fMain.h"
#include "emulator/Emulator.h"

using namespace brevak;

namespace {
void Wait(int ms) {
  QEventLoop wait;
  QTimer::singleShot(ms, &wait, &QEventLoop::quit);
  wait.exec();
}
}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const QDir output(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
  QTemporaryDir workFolder;
  QDir::setCurrent(workFolder.path());
  QFile settings(workFolder.filePath(QStringLiteral("brevak.ini")));
  if (settings.open(QIODevice::WriteOnly)) settings.write("[General]\r\nAnimatedWheel=1\r\n[Debug]\r\nLogToFile=1\r\n");
  settings.close();

  auto wheel = std::make_shared<EmulatedWheelBase>();
  auto backend = std::make_unique<EmulatedHidBackend>();
  backend->Attach(wheel);
  backend->Attach(std::make_shared<EmulatedShifter>());
  TMainFormOptions options;
  options.hidBackend = std::move(backend);
  options.settingsPath = settings.fileName();
  TMainForm form(std::move(options));
  form.show();
  wheel->StartStreaming(500);

  auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl"));
  int failures = 0;
  QTimer::singleShot(3000, &form, [&] {
    pages->setCurrentWidget(form.findChild<QWidget*>(QStringLiteral("TabDebug")));
    Wait(1500);
    if (!form.grab().save(output.filePath(QStringLiteral("debug-tab.png")))) ++failures;
    pages->setCurrentIndex(0);
    // Well over to one side.
    while (std::abs(wheel->WheelPosition()) < 60000) Wait(50);
    Wait(100);
    if (!form.grab().save(output.filePath(QStringLiteral("base-tab-wheel-turned.png")))) ++failures;
    app.exit(failures);
  });
  return app.exec();
}
