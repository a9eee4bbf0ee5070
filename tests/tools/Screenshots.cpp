// Takes a picture of every tab of the main window in the dark and in the light theme, with the
// emulated wheel base and shifter plugged in, and of the Preferences, Device access and guide windows,
// of Device access as the demo shows it in both themes, and of the profile library's window with a
// few entries in a library folder of its own and on its Game rules page: brevak-screenshots
// <output folder>.
// Run it under a real X server (xvfb-run -a) so that fonts and styles render as on a desktop.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <tuple>
#include <utility>

#include "library/uProfileLibrary.h"
#include "profiles/uProfileService.h"
#include "views/fDeviceAccess.h"
#include "views/fGuide.h"
#include "views/TGameRulesPage.h"
#include "views/fProfileLibrary.h"
#include "tests/tools/ScreenshotStage.h"
#include "views/fSettings.h"

using namespace brevak;
using namespace brevak::tools;

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const TScreenshotStage stage(argc, argv);
  const QDir& output = stage.output;
  const auto& shifter = stage.shifter;
  shifter->StartDriving();
  TMainFormOptions options = stage.Options();
  options.demo = true;
  const QString libraryFolder = stage.workFolder.filePath(QStringLiteral("profiles"));
  options.profileLibrary = libraryFolder;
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
        Wait(600);  // a moment for the tab's requests to be answered
        save(form, QLatin1String(theme) + QStringLiteral("_") + pages->tabText(i).toLower());
      }
    }
    // The shifter at work: its stick's trail over the grid while it goes through the gears.
    // The position report is chosen once the shifter's first gear report has been read on the tab:
    // that one makes the shifter reload, and the acknowledgement of its configuration would end
    // the report again.
    pages->setCurrentWidget(form.findChild<QWidget*>(QStringLiteral("TabShifter")));
    Wait(3000);
    form.findChild<QCheckBox*>(QStringLiteral("chkTrails"))->setChecked(true);
    form.findChild<QComboBox*>(QStringLiteral("comboDebugStat"))->setCurrentIndex(1);
    form.comboDebugStatChange();
    Wait(9000);
    // Taken just after the stick has gone into a gear, so that its number is lit.
    while (shifter->Gear() != 0) Wait(20);
    while (shifter->Gear() == 0) Wait(20);
    Wait(300);
    save(form, QStringLiteral("shifter_live"));
    pages->setCurrentIndex(0);
    form.FormSettings().show();
    QTimer::singleShot(300, &form, [&] {
      save(form.FormSettings(), QStringLiteral("preferences"));
      form.FormSettings().hide();
      auto* deviceAccess = new TFormDeviceAccess(&form);  // the window owns it
      deviceAccess->show();
      QTimer::singleShot(300, &form, [&, deviceAccess] {
        save(*deviceAccess, QStringLiteral("device_access"));
        deviceAccess->hide();
        // As the demo shows it, from its menu.
        for (const char* theme : {"dark", "light"}) {
          form.findChild<QAction*>(QLatin1String(theme[0] == 'd' ? "D1" : "L1"))->trigger();
          QTimer::singleShot(300, &form, [&, theme] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
              save(*dialog, QStringLiteral("device_access_demo_") + QLatin1String(theme));
              dialog->close();
            }
          });
          form.findChild<QAction*>(QStringLiteral("DeviceAccess1"))->trigger();
        }
        form.findChild<QAction*>(QStringLiteral("H2"))->trigger();
        QTimer::singleShot(300, &form, [&] {
          save(*form.findChild<TFormGuide*>(), QStringLiteral("guide"));
          form.findChild<TFormGuide*>()->hide();
          // A few entries saved from the controls, each with its own steering range and a note.
          const TProfileLibrary library(libraryFolder, {});
          const std::tuple<const char*, int, const char*> entries[] = {
              {"Rally 540", 540, "Gravel stages: quick steering, light damping"},
              {"Drift 900", 900, "Loose rear, strong spring to catch the slides"},
              {"GT3 endurance", 480, "Long stints: forces a little lower"}};
          for (const auto& [name, angle, note] : entries) {
            form.findChild<QSlider*>(QStringLiteral("sMaxAngle"))->setValue(angle);
            QStringList unreadable;
            QString leftOut;
            if (!library.Save(QLatin1String(name), form.ProfileService().CurrentProfile(unreadable, leftOut), true).Ok() ||
                !library.SetNote(QLatin1String(name), QLatin1String(note)).Ok())
              ++failures;
          }
          form.findChild<QAction*>(QStringLiteral("D1"))->trigger();
          form.findChild<QAction*>(QStringLiteral("ProfileLibrary1"))->trigger();
          QTimer::singleShot(800, &form, [&] {
            auto* library = form.findChild<TFormProfileLibrary*>();
            save(*library, QStringLiteral("profile_library"));
            // Its Game rules page with two rules typed in, one matched with the command line.
            auto* page = library->findChild<TGameRulesPage*>();
            library->findChild<QTabWidget*>(QStringLiteral("PageControlLibrary"))->setCurrentWidget(page);
            auto* grid = page->findChild<QTableWidget*>(QStringLiteral("gridRules"));
            const std::tuple<const char*, bool, const char*> rules[] = {{"rally*", false, "Rally 540"},
                                                                        {"*/GT3/*.exe", true, "Profile 3"}};
            for (const auto& [pattern, commandLine, profile] : rules) {
              page->btnAddRuleClick();
              const int row = grid->rowCount() - 1;
              grid->closePersistentEditor(grid->item(row, 0));
              grid->item(row, 0)->setText(QLatin1String(pattern));
              static_cast<QComboBox*>(grid->cellWidget(row, 1))->setCurrentIndex(commandLine ? 1 : 0);
              auto* profiles = static_cast<QComboBox*>(grid->cellWidget(row, 2));
              profiles->setCurrentIndex(profiles->findText(QLatin1String(profile)));
            }
            grid->setCurrentCell(-1, -1);
            QTimer::singleShot(300, &form, [&, library] {
              save(*library, QStringLiteral("game_rules"));
              app.exit(failures);
            });
          });
        });
      });
    });
  });
  return app.exec();
}
