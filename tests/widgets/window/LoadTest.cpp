// The window under load and trouble: the memo "Log" stays bounded and batched whatever the
// report rate, a window that falls behind drops only live reports, and a full disk for the logs
// leaves everything else working.

#include <chrono>
#include <thread>

#include "views/controls/TDecimalSpinEdit.h"
#include <QPlainTextEdit>

#include "WindowFixture.h"
#include "views/TDebugView.h"
#include "wheelbase/uWheelBase.h"

using namespace brevak;
using brevak::testkit::TBytes;
using brevak::testkit::TWindowFixture;

namespace {

constexpr int CommandInterface = EmulatedWheelBase::CommandInterface;

// A joystick report whose first data byte counts; its hex line starts with that byte.
TBytes Joystick(int i) { return TBytes{JoystickReportId, uint8_t(i), uint8_t(i >> 8), 0, 0}; }
QString JoystickHex(int i) { return QString::asprintf("%.2x %.2x 00 00 ", i & 0xFF, (i >> 8) & 0xFF); }

}  // namespace

class LoadTest : public QObject {
  Q_OBJECT
 private slots:
  // One batch adds the newest report lines only and counts the others in one line where they
  // were; status and log lines are all kept. The memo never holds more than its maximum.
  void memoTakesReportLinesInBoundedBatches() {
    TWindowFixture f;
    QVERIFY(f.Settle());
    f.LogLines();  // what start-up logged is in the memo
    constexpr int reports = 3 * TDebugView::MaxReportLinesPerBatch;
    for (int i = 0; i < reports; ++i) {
      f.wheel->InjectInputReport(CommandInterface, Joystick(i));
      if (i == 10) f.form->SetAppStatus(QStringLiteral("in between"));
    }
    QVERIFY(f.Sync(*f.wheel, CommandInterface));
    const QStringList log = f.LogMessages();
    QVERIFY(log.contains(QStringLiteral("in between")));
    QVERIFY(log.contains(QStringLiteral("%1 report lines not shown").arg(reports - TDebugView::MaxReportLinesPerBatch)));
    for (int i = 0; i < reports; ++i)
      QVERIFY2(log.contains(JoystickHex(i)) == (i >= reports - TDebugView::MaxReportLinesPerBatch), qPrintable(JoystickHex(i)));

    for (int i = 0; i < TDebugView::MaxLogViewLines + 100; ++i) f.form->SetSysLog(QString::number(i));
    const QStringList lines = f.LogMessages();
    QCOMPARE(lines.size(), TDebugView::MaxLogViewLines);
    QCOMPARE(lines.last(), QString::number(TDebugView::MaxLogViewLines + 99));
  }

  // The main thread is held up while the wheel base streams: the oldest live reports are dropped
  // and the count is logged; the reply to a request in their midst is handled and acknowledged.
  void windowThatFallsBehindDropsOnlyLiveReports() {
    TWindowFixture f;
    QVERIFY(f.Settle());
    f.MarkPending(225);
    f.wheel->ClearReceived();
    TJoystickConfig joystick{};
    joystick.xAxisMin = -4321;
    const auto payload = TWindowFixture::Encoded(joystick);
    const int streamed = 2 * int(THidController::MaxPendingReports);
    for (int i = 0; i < streamed; ++i) {
      f.wheel->InjectInputReport(CommandInterface, Joystick(i));
      if (i == streamed / 2) f.InjectWheelReply(ObjectType::JoystickConfig, 225, payload);
      // Let the reader keep up with the device; the window runs no events meanwhile.
      if (i % 100 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    QTRY_VERIFY(f.form->HIDCtl().DroppedReports() > 0);
    QVERIFY(f.Sync(*f.wheel, CommandInterface));
    QCOMPARE(f.Control<TDecimalSpinEdit>("xAxisMin")->value(), -4321.0);
    QCOMPARE(f.wheel->AcknowledgedIds(), std::vector<uint8_t>{225});
    quint64 logged = 0;
    for (const QString& line : f.LogMessages().filter(QStringLiteral(" streamed reports dropped")))
      logged += line.section(u' ', 0, 0).toULongLong();
    QCOMPARE(logged, f.form->HIDCtl().DroppedReports());
  }

  // "application.log" on a full disk: the window says so once and goes on working.
  void fullDiskForTheLogs() {
    if (!QFile::exists(QStringLiteral("/dev/full"))) QSKIP("no /dev/full");
    TWindowFixture f(TWindowFixture::NoDevices());
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), f.FilePath(QStringLiteral("application.log"))));
    f.wheel->Plug();
    QVERIFY(f.Settle());
    const QString failure = QStringLiteral("Cannot write to \"application.log\": No space left on device");
    QTRY_VERIFY(f.Logged(failure));
    QVERIFY(f.Logged(QStringLiteral("Wheel found and connected.")));
    QCOMPARE(f.Panel(3), QStringLiteral("Connected"));
    f.form->RequestFirmware();
    QCOMPARE(f.Status(), QStringLiteral("[Firmware]Data successfully sent (9) bytes"));
    QVERIFY(f.Sync(*f.wheel, CommandInterface));
    QCOMPARE(f.LogMessages().count(failure), 1);
  }
};

QTEST_MAIN(LoadTest)
#include "LoadTest.moc"
