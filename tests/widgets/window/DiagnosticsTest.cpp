// Help > Save diagnostics… with the emulated devices: the report holds the window's own facts
// (the HID library behind it, the interfaces in use, the firmware the wheel base reported, the
// settings file and its content, the current profile, the log) and nothing is sent to a device.

#include <QAction>

#include "WindowFixture.h"
#include "wheelbase/uProfileFile.h"
#include "wheelbase/uWheelBase.h"

using namespace brevak;
using brevak::testkit::TWindowFixture;

namespace {
QString SectionText(const QString& report, const QString& title) {
  const QString heading = "\n== " + title + " ==\n";
  const qsizetype start = report.indexOf(heading);
  if (start < 0) return {};
  const qsizetype end = report.indexOf("\n== ", start + heading.size());
  return report.mid(start + heading.size(), end < 0 ? -1 : end - start - heading.size());
}
}  // namespace

class DiagnosticsTest : public QObject {
  Q_OBJECT
 private slots:
  void reportHoldsWhatTheWindowKnows() {
    TWindowFixture f(TWindowFixture::Devices(true, true, "[Themes]\nActive=1\n"));
    QVERIFY(f.SettleFirstConnection());
    f.wheel->ClearReceived();
    const QString path = f.FilePath(QStringLiteral("diagnostics.txt"));
    SetFileNameHandler(
        [path](QWidget*, TFileDialogKind kind, const QString&, const QString& suggested, const QString&) {
          return kind == TFileDialogKind::Save && suggested.contains(QLatin1String("brevak-diagnostics-")) ? path
                                                                                                           : QString();
        });

    f.form->findChild<QAction*>(QStringLiteral("SaveDiagnostics1"))->trigger();
    QTRY_COMPARE(f.Status(), QStringLiteral("Diagnostics saved to ") + path);
    SetFileNameHandler({});

    const QString report = QString::fromUtf8(f.ReadFile(QStringLiteral("diagnostics.txt")));
    QVERIFY(SectionText(report, QStringLiteral("Versions"))
                .contains(QStringLiteral("HID library: emulated devices, no HID library\n")));
    const QString devices = SectionText(report, QStringLiteral("Devices"));
    const QString firmware =
        QString::fromStdString(TFirmwareVersion::Decode(f.wheel->Object(ObjectType::FirmwareVersion)).ToString());
    QVERIFY2(devices.contains(QStringLiteral("Wheel base firmware, as the status bar shows it: ") + firmware + '\n'),
             qPrintable(devices));
    QCOMPARE(devices.count(QStringLiteral(", in use\n")), 3);  // both wheel base interfaces and the shifter's
    QVERIFY2(devices.contains(QStringLiteral("output report 8 bytes, read only, in use\n")), qPrintable(devices));
    QVERIFY2(devices.endsWith(QStringLiteral("\nProtocol trace: off\n")), qPrintable(devices));
    const QString settings = SectionText(report, QStringLiteral("Settings file"));
    QVERIFY2(settings.startsWith(QStringLiteral("Path: %1\n").arg(f.SettingsPath())), qPrintable(settings));
    const QString settingsFile = QString::fromUtf8(f.ReadFile(QStringLiteral("brevak.ini")));
    QVERIFY(settingsFile.contains(QLatin1String("Active=1")));
    QCOMPARE(settings.mid(settings.indexOf('\n') + 1), settingsFile);
    // The profile as a file holds it, then what it leaves out: the Preferences were never shown.
    const QString profileSection = SectionText(report, QStringLiteral("Current profile"));
    const qsizetype profileEnd = profileSection.lastIndexOf(QLatin1String("\n}\n")) + 3;
    const TProfileReading profile =
        ReadProfile(profileSection.left(profileEnd).toUtf8(),
                    {{"wheelBase", "steeringAngle", {TFieldDomain::TKind::WholeNumber, 180, 1080, {}}}}, {});
    QVERIFY2(profile.Accepted(), qPrintable(profile.errors.join('\n')));
    QCOMPARE(profileSection.mid(profileEnd), QStringLiteral("Not in the profile: the Preferences, not read from the "
                                                            "wheel base yet: open them once to include them\n"));
    QVERIFY(SectionText(report, QStringLiteral("Log")).contains(QStringLiteral("] Wheel found and connected.\n")));
    QCOMPARE(f.WheelRequests(), QStringList());
  }
};

QTEST_MAIN(DiagnosticsTest)
#include "DiagnosticsTest.moc"
