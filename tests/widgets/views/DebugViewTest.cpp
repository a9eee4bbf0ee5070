// The Debug tab's view on its own page, built late as a tab is the first time it shows: what came
// before it (log lines, statistics, records for the debug log) is neither lost nor shown twice.

#include <memory>

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "views/controls/TFileNameEdit.h"
#include "links/TShifterLink.h"
#include "links/TWheelBaseLink.h"
#include "links/uCommandChannel.h"
#include "log/uThreadFileLog.h"
#include "settings/uMarlConfigFile.h"
#include "views/TDebugView.h"
#include "views/uViewContext.h"
#include "wheelbase/uWheelBase.h"

using namespace brevak;

namespace {

// A view on a page of its own, with the links and settings a window would give it; the settings
// file and the log files live in a folder of their own.
struct TDebugViewRig {
  explicit TDebugViewRig(const QByteArray& ini = {}) {
    QDir::setCurrent(folder.path());
    if (!ini.isEmpty()) {
      QFile file(folder.filePath(QStringLiteral("brevak.ini")));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(ini);
    }
    settings.setPath(folder.filePath(QStringLiteral("brevak.ini")));
    view = new TDebugView(&page, context);
  }
  ~TDebugViewRig() {
    fileLog.reset();  // writes what is queued
    QDir::setCurrent(QDir::tempPath());
  }
  template <class T>
  T* Control(const char* name) const { return page.findChild<T*>(QString::fromLatin1(name)); }
  QByteArray Read(const QString& name) {
    fileLog.reset();
    QFile file(folder.filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir folder;
  QWidget page;
  TWheelBaseLink link;
  TCommandChannel channel{[](const QString&) {}, [](const QString&) {}};
  TShifterLink shifter{channel, [] { return uint8_t(6); }};
  TMarlConfig settings;
  std::unique_ptr<TThreadFileLog> fileLog = std::make_unique<TThreadFileLog>();
  TViewContext context{link, shifter, channel, settings, [](const QString&) {}, [](const QString&) {},
                       [this](const QString& file, const QString& line) { fileLog->Log(file, line); }, [] { return uint8_t(6); }};
  TDebugView* view = nullptr;  // the page's child
};

std::vector<uint8_t> Pwm(int16_t period) {
  TPWMReport r;
  r.mode = 1;
  r.freq = 8400;
  r.period = period;
  const auto bytes = r.Encode();
  return {bytes.begin(), bytes.end()};
}

}  // namespace

class DebugViewTest : public QObject {
  Q_OBJECT
 private slots:
  void linesAndFiguresBeforeTheBuildWaitForIt() {
    TDebugViewRig rig;
    rig.view->AddLogLine(QStringLiteral("first"), false);
    rig.view->AddLogLine(QStringLiteral("01 02"), true);
    for (int16_t period : {7, 8}) rig.view->ShowStatisticsAndLog(ObjectType::PwmReport, Pwm(period), true);
    TJoystickReport joystick;
    joystick.x = -5;
    rig.view->ShowJoystickReport(joystick);
    rig.view->FlushLogView();
    rig.view->FlushStatistics();
    QVERIFY(!rig.Control<QPlainTextEdit>("sysLog"));

    rig.view->Build();
    rig.view->Shown();
    QCOMPARE(rig.Control<QPlainTextEdit>("sysLog")->toPlainText(), QStringLiteral("first\n01 02"));
    QCOMPARE(rig.Control<QLabel>("dPWMPeriod")->text(), QStringLiteral("8"));
    QCOMPARE(rig.Control<QLabel>("dPWMFreq")->text(), QStringLiteral("8.4 kHz"));
    QCOMPARE(rig.Control<QLabel>("wX")->text(), QStringLiteral("-5"));
    rig.view->Shown();  // nothing twice
    QCOMPARE(rig.Control<QPlainTextEdit>("sysLog")->toPlainText(), QStringLiteral("first\n01 02"));
  }

  // The stored switch holds before the tab is built, and the controls show it once it is.
  void debugLogFollowsTheStoredSwitchBeforeTheBuild() {
    TDebugViewRig rig("[Debug]\r\nLogToFile=1\r\n");
    rig.view->ShowStatisticsAndLog(ObjectType::PwmReport, Pwm(3), true);
    rig.view->ShowStatisticsAndLog(ObjectType::PwmReport, Pwm(4), false);  // a replayed record
    rig.view->Build();
    QVERIFY(rig.Control<QGroupBox>("enableLogTofile")->isChecked());
    rig.Control<TFileNameEdit>("LogfileSelector")->setText(QStringLiteral("other.log"));
    rig.view->ShowStatisticsAndLog(ObjectType::PwmReport, Pwm(5), true);
    rig.Control<QGroupBox>("enableLogTofile")->setChecked(false);
    rig.view->ShowStatisticsAndLog(ObjectType::PwmReport, Pwm(6), true);

    const QByteArray debugLog = rig.Read(QStringLiteral("debug.log"));
    QVERIFY2(debugLog.endsWith("] {\"period\":3,\"mode\":1,\"freq\":8400}\r\n") && debugLog.count('\n') == 1, debugLog);
    const QByteArray otherLog = rig.Read(QStringLiteral("other.log"));
    QVERIFY2(otherLog.endsWith("] {\"period\":5,\"mode\":1,\"freq\":8400}\r\n") && otherLog.count('\n') == 1, otherLog);
  }
};

QTEST_MAIN(DebugViewTest)
#include "DebugViewTest.moc"
