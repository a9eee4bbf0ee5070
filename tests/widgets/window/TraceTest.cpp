// Setup > Protocol trace in the window with the emulated devices: the trace holds exactly what the
// window sent and read while it ran, and its input reports, replayed into another window through
// the emulated wheel base, make that window's Debug tab show the same figures.

#include <QAction>

#include "WindowFixture.h"
#include "views/controls/TLiveLabel.h"
#include "device/uProtocolTrace.h"
#include "emulator/EmulatedTraceReplay.h"

using namespace brevak;
using brevak::testkit::TWindowFixture;

namespace {

QMap<QString, QString> DebugLabels(TWindowFixture& f) {
  f.form->FlushStatistics();
  QMap<QString, QString> labels;
  for (const TLiveLabel* label : f.Control<QWidget>("TabDebug")->findChildren<TLiveLabel*>())
    labels[label->objectName()] = label->text();
  return labels;
}

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

class TraceTest : public QObject {
  Q_OBJECT
 private slots:
  void recordedTraceReplayedIntoAnotherWindowShowsTheSameLabels() {
    QMap<QString, QString> labels;
    std::vector<TTraceRecord> records;
    {
      TWindowFixture f(TWindowFixture::Devices(true, false));
      QVERIFY(f.SettleFirstConnection());
      f.Show("TabDebug");
      f.wheel->ClearReceived();
      auto* traceSwitch = f.Control<QAction>("ProtocolTrace1");
      QVERIFY(!traceSwitch->isChecked());
      const size_t deliveredBefore = f.delivered.size();
      traceSwitch->trigger();
      QVERIFY(f.form->ProtocolTrace().IsOn());
      const QString path = QDir::current().absoluteFilePath(f.form->ProtocolTrace().FileName());
      QVERIFY(f.Logged(QStringLiteral("Protocol trace on: ") + Native(path)));

      f.form->RequestFirmware();
      f.wheel->StartStreaming(400);
      QVERIFY(f.WaitFor([&] { return f.delivered.size() >= deliveredBefore + 200; }));
      f.wheel->StopStreaming();
      QVERIFY(f.Sync(*f.wheel, testkit::CommandInterface));
      labels = DebugLabels(f);

      traceSwitch->trigger();
      QVERIFY(!f.form->ProtocolTrace().IsOn());
      const QStringList off = f.LogMessages().filter(QStringLiteral("Protocol trace off: "));
      QCOMPARE(off.size(), 1);
      QVERIFY(off[0].endsWith(QStringLiteral(" reports in ") + Native(path)));

      // What the wheel base received and what the window handled, in order, are the trace's
      // output and input reports.
      std::vector<std::vector<uint8_t>> handled;
      for (size_t i = deliveredBefore; i < f.delivered.size(); ++i) {
        const testkit::TDelivery& d = f.delivered[i];
        QCOMPARE(d.interfaceNumber, testkit::CommandInterface);
        std::vector<uint8_t> bytes{d.reportId};
        bytes.insert(bytes.end(), d.data.begin(), d.data.end());
        handled.push_back(bytes);
      }
      const auto sent = TWindowFixture::Sent(*f.wheel);
      f.form.reset();  // the trace file is complete once the window has gone
      const TTraceContent trace = ReadProtocolTrace(path);
      QVERIFY2(trace.errors.isEmpty(), qPrintable(trace.errors.join(u'\n')));
      std::vector<std::vector<uint8_t>> traceIn, traceOut;
      for (const TTraceRecord& r : trace.records) {
        QCOMPARE(r.device.vendorId, f.wheel->VendorId());
        QCOMPARE(r.device.productId, f.wheel->ProductId());
        QCOMPARE(r.device.interfaceNumber, testkit::CommandInterface);
        (r.direction == TTraceDirection::In ? traceIn : traceOut).push_back(r.bytes);
      }
      QVERIFY(!sent.empty());
      QVERIFY(traceOut == sent);
      QVERIFY(traceIn == handled);
      records = trace.records;
    }

    TWindowFixture g(TWindowFixture::Devices(true, false));
    QVERIFY(g.SettleFirstConnection());
    g.Show("TabDebug");
    QVERIFY(DebugLabels(g) != labels);
    // The first window's own sync markers would end this window's waits early.
    std::erase_if(records, [](const TTraceRecord& r) { return r.bytes.at(0) == TWindowFixture::SyncReportId; });
    TTraceReplay replay(records, {g.wheel});
    while (!replay.AtEnd()) {
      const size_t from = g.delivered.size();
      const size_t fed = replay.Feed(32);  // well within an emulated interface's queue
      QVERIFY(g.WaitFor([&] { return g.delivered.size() >= from + fed; }));
    }
    QCOMPARE(replay.Unmatched(), size_t(0));
    QVERIFY(g.Sync(*g.wheel, testkit::CommandInterface));
    QCOMPARE(DebugLabels(g), labels);
  }

  // A trace forgotten on a disk that fills up switches itself off and says why.
  void aNearlyFullDiskSwitchesTheTraceOff() {
    TWindowFixture::TOptions options = TWindowFixture::Devices(true, false);
    options.freeSpace = [](const QString&) { return int64_t(100) << 20; };
    TWindowFixture f(options);
    QVERIFY(f.SettleFirstConnection());
    auto* traceSwitch = f.Control<QAction>("ProtocolTrace1");
    traceSwitch->trigger();
    QVERIFY(traceSwitch->isChecked());
    const QString name = f.form->ProtocolTrace().FileName();
    f.form->RequestFirmware();  // a report to trace
    QVERIFY(f.WaitFor([&] { return !traceSwitch->isChecked(); }));
    QVERIFY(!f.form->ProtocolTrace().IsOn());
    const QString said = QStringLiteral("Protocol trace stopped: the disk has less than 500 MB free; 0 reports in ") +
                         Native(QDir::current().absoluteFilePath(name));
    QVERIFY2(f.Logged(said), qPrintable(f.LogMessages().join(u'\n')));
    f.form.reset();
    QVERIFY(f.ReadFile(name).endsWith("# stopped: 0 reports; the disk has less than 500 MB free\r\n"));
  }

  void eachSwitchOnStartsANewFile() {
    TWindowFixture f(TWindowFixture::NoDevices());
    auto* traceSwitch = f.Control<QAction>("ProtocolTrace1");
    QStringList names;
    for (int i = 0; i < 2; ++i) {
      traceSwitch->trigger();
      names << f.form->ProtocolTrace().FileName();
      traceSwitch->trigger();
      QTest::qWait(2);  // file names tell milliseconds apart
    }
    QVERIFY(names[0] != names[1]);
    f.form.reset();
    for (const QString& name : names) {
      QVERIFY(name.startsWith(QStringLiteral("trace-")));
      const QByteArray text = f.ReadFile(name);
      QVERIFY(text.startsWith("# Brevak Configuration protocol trace, format 1\r\n# program: Brevak Configuration 1.0.0.0\r\n"));
      QVERIFY(text.endsWith("# stopped: 0 reports\r\n"));
    }
  }
};

QTEST_MAIN(TraceTest)
#include "TraceTest.moc"
