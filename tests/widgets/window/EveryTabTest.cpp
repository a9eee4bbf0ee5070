// The wheel base's reports reach the program whatever tab shows: a reply to a read is taken in,
// and live telemetry and its recording get every report, while the Shifter tab shows too.

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <set>

#include "WindowFixture.h"
#include "views/controls/TDecimalSpinEdit.h"
#include "telemetry/TTelemetryWindow.h"
#include "telemetry/uTelemetryCsv.h"
#include "views/fSettings.h"
#include "wheelbase/uWheelBase.h"

using namespace brevak;
using brevak::testkit::TWindowFixture;

class EveryTabTest : public QObject {
  Q_OBJECT
 private slots:
  // Started as the program starts, a hidden tab is built the first time it shows, on the screen,
  // with what the devices reported while it did not exist; the log lines written meanwhile are in
  // the Debug tab's memo.
  void hiddenTabsAreBuiltWhenFirstShown() {
    TWindowFixture::TOptions options = TWindowFixture::Devices(false, true);
    options.completeAfterFirstPaint = true;
    options.buildTabsWhenShown = true;
    TWindowFixture f(options);
    TJoystickConfig joystick = TJoystickConfig::Decode(f.wheel->Object(ObjectType::JoystickConfig, HardwareSlot));
    joystick.xAxisMax = 1234;
    f.wheel->SetObject(ObjectType::JoystickConfig, TWindowFixture::Encoded(joystick), HardwareSlot);
    f.wheel->Plug();
    QVERIFY(f.SettleFirstConnection());
    for (const char* control : {"btnHardwareApply", "btnShifterSave", "sysLog"})
      QVERIFY2(!f.form->findChild<QWidget*>(QString::fromLatin1(control)), control);
    // The timers that look after the tabs leave a tab not built alone.
    f.form->DevMonTimer();
    f.form->WidthControllerTimer();
    f.form->ShifterPosTimer();
    f.form->timerTipsTimer();

    f.Show("TabHardware");
    QTRY_COMPARE(f.Control<TDecimalSpinEdit>("xAxisMax")->value(), 1234.0);
    QVERIFY(f.Control<QPushButton>("btnHardwareApply")->isVisible());
    f.Show("TabShifter");
    QVERIFY(f.Control<QPushButton>("btnShifterSave")->isVisible());
    f.Show("TabDebug");
    QVERIFY(f.Control<QPlainTextEdit>("sysLog")->toPlainText().contains(QStringLiteral("Wheel found and connected.")));
  }

  // Opened over the Shifter tab, the Preferences show what the wheel base holds, and OK writes
  // that back, not the form's defaults.
  void preferencesOverTheShifterTab() {
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    TGeneralConfig general;
    general.forceMultiplier = 2.5f;
    general.enableEncoderPosFix = true;
    general.enableDebug = true;
    f.wheel->SetObject(ObjectType::GeneralConfig, TWindowFixture::Encoded(general));
    f.Show("TabShifter");
    TFormSettings& dialog = f.form->FormSettings();

    dialog.open();
    QTRY_COMPARE(f.form->RequestQ().Value(QStringLiteral("230")), QStringLiteral("0"));
    QCOMPARE(f.Control<TDecimalSpinEdit>("forceMultiplier")->value(), 2.5);
    QVERIFY(f.Control<QCheckBox>("chkEnableEncoderPosFix")->isChecked());
    QVERIFY(f.Control<QCheckBox>("chkEnableDebug")->isChecked());

    f.wheel->ClearReceived();
    QTest::mouseClick(f.Control<QPushButton>("btnOK"), Qt::LeftButton);
    const auto sent = testkit::ReceivedPackets(*f.wheel);
    QVERIFY(!sent.empty());
    const auto encoded = general.Encode();
    QCOMPARE(testkit::Payload(sent.front()), std::vector<uint8_t>(encoded.begin(), encoded.end()));
  }

  // Recorded over the Shifter tab, the file holds every kind of report the wheel base streams.
  void recordingOverTheShifterTab() {
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    f.Show("TabShifter");
    f.Control<QAction>("LiveTelemetry1")->trigger();
    auto* window = f.form->findChild<TTelemetryWindow*>();
    QVERIFY(window);
    const QString path = f.FilePath(QStringLiteral("run.csv"));
    QSignalSpy ended(window, &TTelemetryWindow::recordingEnded);
    window->StartRecording(path);
    f.wheel->StartStreaming(1000);
    QTest::qWait(500);
    f.wheel->StopStreaming();
    QVERIFY(f.Sync(*f.wheel, testkit::CommandInterface));
    window->StopRecording();
    QVERIFY(ended.wait(5000));

    const TTelemetryCsv csv = ParseTelemetryCsv(f.ReadFile(QStringLiteral("run.csv")).toStdString());
    QVERIFY(csv.errors.empty());
    std::set<TTelemetryKind> kinds;
    for (const TTelemetryReport& r : csv.reports) kinds.insert(r.kind);
    QCOMPARE(kinds.size(), TelemetryKindCount);
  }
};

QTEST_MAIN(EveryTabTest)
#include "EveryTabTest.moc"
