// Takes a picture of every tab of the main window, with the emulated wheel base and shifter
// plugged in, and of the Preferences and Device access dialogs: brevak-screenshots <output folder>.
// Run it under a real X server (xvfb-run -a) so that fonts and styles render as on a desktop.

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "app/fDeviceAccess.h"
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
    for (int i = 0; i < pages->count(); ++i) {
      if (!pages->isTabVisible(i)) continue;
      pages->setCurrentIndex(i);
      // A moment for the tab's requests to be answered.
      QEventLoop wait;
      QTimer::singleShot(600, &wait, &QEventLoop::quit);
      wait.exec();
      save(form, QStringLiteral("tab_") + pages->tabText(i).toLower());
    }
    pages->setCurrentIndex(0);
    form.FormSettings().show();
    QTimer::singleShot(300, &form, [&] {
      save(form.FormSettings(), QStringLiteral("preferences"));
      form.FormSettings().hide();
      auto* deviceAccess = new TFormDeviceAccess(&form);  // the window owns it
      deviceAccess->show();
      QTimer::singleShot(300, &form, [&, deviceAccess] {
        save(*deviceAccess, QStringLiteral("device_access"));
        app.exit(failures);
      });
    });
  });
  return app.exec();
}
