// Takes a picture of the profile import's difference table, a few fields changed since the
// profile was exported, in the dark theme (profile-import.png) and in the light one
// (profile-import-light.png): brevak-profile-import-screenshot <output folder>.
// Run it under a real X server (xvfb-run -a) so that fonts and styles render as on a desktop.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QSlider>
#include <utility>

#include "views/controls/TDecimalSpinEdit.h"
#include "app/fMain.h"
#include "views/uDialogs.h"
#include "tests/tools/ScreenshotStage.h"
#include "views/fProfileImport.h"

using namespace brevak;
using namespace brevak::tools;

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const TScreenshotStage stage(argc, argv);
  const QDir& output = stage.output;
  TMainForm form(stage.Options());
  form.show();
  const QString profile = stage.workFolder.filePath(QStringLiteral("profile-1.json"));
  SetFileNameHandler(
      [&](QWidget*, TFileDialogKind, const QString&, const QString&, const QString&) { return profile; });

  int failures = 0;
  QTimer::singleShot(2500, &form, [&] {
    form.findChild<QAction*>(QStringLiteral("ExportProfile1"))->trigger();
    Wait(500);
    form.findChild<QSlider*>(QStringLiteral("sMaxAngle"))->setValue(540);
    form.findChild<QSlider*>(QStringLiteral("sDamperGain"))->setValue(80);
    form.findChild<QCheckBox*>(QStringLiteral("chkReverseForce"))->setChecked(true);
    form.findChild<TDecimalSpinEdit*>(QStringLiteral("edtKp"))->setValue(1.25);
    for (const auto& [theme, picture] : {std::pair{"D1", "profile-import.png"}, std::pair{"L1", "profile-import-light.png"}}) {
      form.findChild<QAction*>(QLatin1String(theme))->trigger();
      bool saved = false;
      QTimer poll;
      QObject::connect(&poll, &QTimer::timeout, &form, [&, picture = picture] {
        auto* dialog = qobject_cast<TFormProfileImport*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll.stop();
        Wait(300);
        saved = dialog->grab().save(output.filePath(QLatin1String(picture)));
        dialog->reject();
      });
      poll.start(50);
      form.findChild<QAction*>(QStringLiteral("ImportProfile1"))->trigger();
      Wait(3000);
      if (!saved) ++failures;
    }
    app.exit(failures);
  });
  return app.exec();
}
