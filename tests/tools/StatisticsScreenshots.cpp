// Pictures of the live statistics: the Debug tab while the emulated wheel base streams, and the
// Base tab with the wheel picture turned: brevak-statistics-screenshots <output folder>.
// Run it under a real X server (xvfb-run -a).

#include <QApplication>
#include <QTabWidget>

#include "tests/tools/ScreenshotStage.h"

using namespace brevak;
using namespace brevak::tools;

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const TScreenshotStage stage(argc, argv);
  const QDir& output = stage.output;
  QFile settings(stage.SettingsPath());
  if (settings.open(QIODevice::WriteOnly)) settings.write("[General]\r\nAnimatedWheel=1\r\n[Debug]\r\nLogToFile=1\r\n");
  settings.close();

  TMainForm form(stage.Options());
  form.show();
  const auto& wheel = stage.wheel;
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
