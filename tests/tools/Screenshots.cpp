// Takes a picture of every tab of the main window in the dark and in the light theme, with the
// emulated wheel base and shifter plugged in, and of the Preferences dialog:
// brevak-screenshots <output folder>.
// Run it under a real X server (xvfb-run -a) so that fonts and styles render as on a desktop.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "app/fMain.h"
#include "emulator/Emulator.h"
#include "wheelbase/fSettings.h"

using namespace brevak;

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const QDir output(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
  QTemporaryDir workFolder;
  QDir::setCurrent(workFolder.path());

  auto wheel = std::make_shared<EmulatedWheelBase>();
  auto shifter = std::make_shared<EmulatedShifter>();
  auto backend = std::make_unique<EmulatedHidBackend>();
  backend->Attach(wheel);
  backend->Attach(shifter);
  TMainFormOptions options;
  options.hidBackend = std::move(backend);
  options.settingsPath = workFolder.filePath(QStringLiteral("brevak.ini"));
  TMainForm form(std::move(options));
  form.show();

  auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl"));
  int failures = 0;
  auto save = [&](QWidget& widget, const QString& name) {
    if (!widget.grab().save(output.filePath(name + QStringLiteral(".png")))) ++failures;
  };
  // Let the devices connect and answer before the first picture.
  QTimer::singleShot(2500, &form, [&] {
    for (const char* theme : {"dark", "light"}) {
      form.findChild<QAction*>(QLatin1String(theme[0] == 'd' ? "D1" : "L1"))->trigger();
      for (int i = 0; i < pages->count(); ++i) {
        if (!pages->isTabVisible(i)) continue;
        pages->setCurrentIndex(i);
        // A moment for the tab's requests to be answered.
        QEventLoop wait;
        QTimer::singleShot(600, &wait, &QEventLoop::quit);
        wait.exec();
        save(form, QLatin1String(theme) + QStringLiteral("_") + pages->tabText(i).toLower());
      }
    }
    pages->setCurrentIndex(0);
    form.FormSettings().show();
    QTimer::singleShot(300, &form, [&] {
      save(form.FormSettings(), QStringLiteral("preferences"));
      form.FormSettings().hide();
      app.exit(failures);
    });
  });
  return app.exec();
}
