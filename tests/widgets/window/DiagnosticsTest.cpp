// Help > Save diagnostics… with the emulated devices: the report holds the window's own facts
// (the HID library behind it, the interfaces in use, the firmware the wheel base reported, the
// settings file and its content, the current profile, the log) and nothing is sent to a device.

#include <QAction>

#include <algorithm>

#include "WindowFixture.h"
#include "app/uDiagnostics.h"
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

// Help > Save diagnostics… to a file of the test's; the report's text.
QString SaveDiagnostics(TWindowFixture& f) {
  const QString path = f.FilePath(QStringLiteral("diagnostics.txt"));
  SetFileNameHandler(
      [path](QWidget*, TFileDialogKind kind, const QString&, const QString& suggested, const QString&) {
        return kind == TFileDialogKind::Save && suggested.contains(QLatin1String("brevak-diagnostics-")) ? path
                                                                                                         : QString();
      });
  f.form->findChild<QAction*>(QStringLiteral("SaveDiagnostics1"))->trigger();
  const bool saved = QTest::qWaitFor([&] { return f.Status() == QStringLiteral("Diagnostics saved to ") + path; });
  SetFileNameHandler({});
  return saved ? QString::fromUtf8(f.ReadFile(QStringLiteral("diagnostics.txt"))) : QString();
}
}  // namespace

class DiagnosticsTest : public QObject {
  Q_OBJECT
 private slots:
  void reportHoldsWhatTheWindowKnows() {
    TWindowFixture f(TWindowFixture::Devices(true, true, "[Themes]\nActive=1\n"));
    QVERIFY(f.SettleFirstConnection());
    f.wheel->ClearReceived();
    const QString report = SaveDiagnostics(f);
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

  // While the wheel base streams, its reports' hex lines would be all the log a report has room
  // for: the report leaves them out, says how many, and keeps the lines around them.
  void reportLeavesOutTheStreamedReports() {
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    constexpr int streamed = DiagnosticsLogLines + 100;
    QStringList joystickHex;
    for (int i = 0; i < streamed; ++i) {
      const uint8_t joystick[] = {JoystickReportId, uint8_t(i), uint8_t(i >> 8), 0xA5};
      QVERIFY(f.wheel->InjectInputReport(testkit::CommandInterface, joystick));
      joystickHex << QString::asprintf("] %.2x %.2x a5 00 ", i & 0xFF, (i >> 8) & 0xFF);
      if (i == streamed / 2) f.form->SetSysLog(QStringLiteral("in between"));
      if (i % 100 == 99) QVERIFY(f.Sync(*f.wheel, testkit::CommandInterface));  // the device queues only so many
    }
    // The ones the window handled: when it falls behind, the HID layer may drop some.
    const auto handled = std::count_if(f.delivered.begin(), f.delivered.end(), [&](const auto& d) {
      return d.productId == f.wheel->ProductId() && d.reportId == JoystickReportId;
    });
    QVERIFY(handled > DiagnosticsLogLines);

    const QStringList log = SectionText(SaveDiagnostics(f), QStringLiteral("Log")).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(!log.isEmpty());
    QCOMPARE(log.front(),
             QStringLiteral("(left out: %1 hex lines of the reports the wheel base streamed in this time)").arg(handled));
    for (const char* kept : {"] Wheel found and connected.", "] in between"})
      QVERIFY2(std::any_of(log.begin(), log.end(), [&](const QString& line) { return line.endsWith(kept); }), kept);
    for (const QString& line : log)
      for (const QString& hex : joystickHex) QVERIFY2(!line.contains(hex), qPrintable(line));
  }
};

QTEST_MAIN(DiagnosticsTest)
#include "DiagnosticsTest.moc"
