// Which wheel base reports the window takes: a reply is taken while its request is pending or when
// it answers no request (id 255), and acknowledged unless its id is 255; the second interface's
// reports are replies one byte further on, whatever their report id; a reply that carries another
// object type than its read asked for, or a configuration record cut short, is neither shown nor
// acknowledged (it would end a profile load without the record, or go back as zeros).

#include <QLabel>

#include "WindowFixture.h"
#include "wheelbase/uLittleEndian.h"
#include "wheelbase/uWheelBase.h"

using namespace brevak;
using brevak::testkit::TWindowFixture;

namespace {

using testkit::TBytes;
using testkit::CommandInterface;
using testkit::DataInterface;

// Header bytes followed by the encoded record; Report({65, 1, 225}, Joystick()) is 65, 1, 225 and
// then the joystick record.
QByteArray Report(std::initializer_list<uint8_t> head, const TBytes& tail = {}) {
  QByteArray report(reinterpret_cast<const char*>(std::data(head)), qsizetype(head.size()));
  report.append(reinterpret_cast<const char*>(tail.data()), qsizetype(tail.size()));
  return report;
}

// All fields are zero except two limits, which are nonzero and far apart so that a shown reply
// visibly changes both controls.
TBytes Joystick() {
  TJoystickConfig c{};
  c.xAxisMin = -12345;
  c.rzAxisMax = 54321;
  return TWindowFixture::Encoded(c);
}

// The "id 255" row expects steeringAngle 777 in sMaxAngle and totalForceGain 4550 as 45 in
// sOverall.
TBytes WheelBase() {
  TWheelBaseConfig c{};
  c.steeringAngle = 777;
  c.totalForceGain = 4550;
  return TWindowFixture::Encoded(c);
}

// Drops exactly the last byte, so only the record's length is wrong and its contents are
// untouched.
TBytes OneByteShort(TBytes record) {
  record.pop_back();
  return record;
}

// A zeroed report of TJoystickReport::Size bytes after its id byte, with x written little-endian
// at byte 5, which is body byte 4.
TBytes JoystickReport(int32_t x) {
  TBytes report(1 + TJoystickReport::Size, 0);
  report[0] = JoystickReportId;
  le::Put<int32_t>(report, 5, x);
  return report;
}

// "control.property", or "panel.N" for a status panel's text.
QVariant Shown(TWindowFixture& f, const QString& key) {
  // The control name is the text before the first dot; section(., 1) keeps everything after that
  // dot.
  const QString object = key.section(QLatin1Char('.'), 0, 0);
  const QString property = key.section(QLatin1Char('.'), 1);
  // Panel keys parse N as an integer, so "panel.9" reads status panel 9.
  if (object == QLatin1String("panel")) return f.Panel(property.toInt());
  // Flushing first makes the Debug tab's labels show the statistics as they are now, before they
  // are read.
  f.form->FlushStatistics();  // the Debug tab's live labels
  QObject* control = f.form->findChild<QObject*>(object);
  // An unknown control name yields an invalid QVariant instead of failing at this point.
  return control ? control->property(qPrintable(property)) : QVariant();
}

}  // namespace

class ReplyFilterTest : public QObject {
  Q_OBJECT
 private slots:
  // pending lists the ids marked as awaiting a reply before the report arrives, changes gives each
  // shown value expected afterwards, unchanged lists keys that must keep their earlier value, and
  // acknowledged gives the ids expected to be acknowledged, in order.
  void replies_data() {
    QTest::addColumn<QList<int>>("pending");
    QTest::addColumn<int>("interfaceNumber");
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<QStringList>("unchanged");
    QTest::addColumn<QList<int>>("acknowledged");

    const QStringList joystickUntouched = {"xAxisMin.value", "rzAxisMax.value"};
    QTest::newRow("pending") << QList<int>{225} << CommandInterface << Report({65, 1, 225}, Joystick())
                             << QVariantMap{{"xAxisMin.value", -12345.0}, {"rzAxisMax.value", 54321.0}}
                             << QStringList() << QList<int>{225};
    // The same reply with nothing pending is dropped, because its id was acknowledged before.
    QTest::newRow("already acknowledged") << QList<int>() << CommandInterface << Report({65, 1, 225}, Joystick())
                                          << QVariantMap() << joystickUntouched << QList<int>();
    QTest::newRow("never requested") << QList<int>() << CommandInterface << Report({65, 1, 201}, Joystick())
                                     << QVariantMap() << joystickUntouched << QList<int>();
    // Id 255 answers no request, so it is shown without being pending and is never acknowledged.
    QTest::newRow("id 255") << QList<int>() << CommandInterface << Report({65, 3, 255}, WheelBase())
                            << QVariantMap{{"sMaxAngle.value", 777}, {"sOverall.value", 45}} << QStringList()
                            << QList<int>();
    // Type 0 bytes 1, 0, 12, 255 are shown dot-joined on panel 9.
    QTest::newRow("firmware") << QList<int>{224} << CommandInterface << Report({65, 0, 224, 1, 0, 12, 255})
                              << QVariantMap{{"panel.9", "1.0.12.255"}} << QStringList() << QList<int>{224};
    // Unknown type 7 under pending id 200 is acknowledged but shows nothing.
    QTest::newRow("unknown type") << QList<int>{200} << CommandInterface << Report({65, 7, 200}, Joystick())
                                  << QVariantMap() << joystickUntouched << QList<int>{200};
    // Under id 225 the same type 7 is neither shown nor acknowledged, so what counts is what the
    // read under that id asked for.
    QTest::newRow("not the type asked for") << QList<int>{225} << CommandInterface << Report({65, 7, 225}, Joystick())
                                            << QVariantMap() << joystickUntouched << QList<int>();
    QTest::newRow("another record than asked for") << QList<int>{229} << CommandInterface
                                                   << Report({65, 1, 229}, Joystick()) << QVariantMap()
                                                   << joystickUntouched << QList<int>();
    // Type 4 under id 229 is acknowledged but changes none of the joystick controls.
    QTest::newRow("type 4") << QList<int>{229} << CommandInterface << Report({65, 4, 229}, Joystick())
                            << QVariantMap() << joystickUntouched << QList<int>{229};
    // On the data interface the header is report id, 0x5A, type and request id, one byte further
    // on than on the command interface.
    QTest::newRow("second interface") << QList<int>{227} << DataInterface << Report({2, 0x5A, 3, 227}, WheelBase())
                                      << QVariantMap{{"sMaxAngle.value", 777}} << QStringList() << QList<int>{227};
    QTest::newRow("second interface, report id 1")
        << QList<int>{225} << DataInterface << Report({1, 0x5A, 1, 225}, Joystick())
        << QVariantMap{{"xAxisMin.value", -12345.0}} << QStringList() << QList<int>{225};
    QTest::newRow("second interface, never requested")
        << QList<int>() << DataInterface << Report({2, 0x5A, 1, 201}, Joystick()) << QVariantMap() << joystickUntouched
        << QList<int>();
    // A single payload byte is far short of a joystick record.
    QTest::newRow("short body") << QList<int>{225} << CommandInterface << Report({65, 1, 225, 0x10})
                                << QVariantMap() << joystickUntouched << QList<int>();
    QTest::newRow("one byte short") << QList<int>{225} << CommandInterface
                                    << Report({65, 1, 225}, OneByteShort(Joystick()))
                                    << QVariantMap() << joystickUntouched << QList<int>();
    QTest::newRow("second interface, no payload")
        << QList<int>{225} << DataInterface << Report({2, 0x5A, 1, 225}) << QVariantMap() << joystickUntouched
        << QList<int>();
    // Firmware bytes that are missing are read as zeros, and the reply is still acknowledged.
    QTest::newRow("short firmware, padded") << QList<int>{224} << CommandInterface << Report({65, 0, 224, 3})
                                            << QVariantMap{{"panel.9", "3.0.0.0"}} << QStringList() << QList<int>{224};
    QTest::newRow("joystick report") << QList<int>() << CommandInterface
                                     << QByteArray(reinterpret_cast<const char*>(JoystickReport(4242).data()),
                                                   qsizetype(TJoystickReport::Size + 1))
                                     << QVariantMap{{"wX.text", "4242"}} << QStringList() << QList<int>();
  }
  void replies() {
    QFETCH(QList<int>, pending);
    QFETCH(int, interfaceNumber);
    QFETCH(QByteArray, report);
    QFETCH(QVariantMap, changes);
    QFETCH(QStringList, unchanged);
    QFETCH(QList<int>, acknowledged);
    // Runs with the wheel base only.
    TWindowFixture f(TWindowFixture::Devices(true, false));
    QVERIFY(f.Settle());
    for (const int id : pending) f.MarkPending(uint8_t(id));
    // Clearing after marking the ids keeps only the packets the injected report causes for the
    // checks below.
    f.wheel->ClearReceived();
    // Only the joystick report moves the wheel's axis labels.
    if (!changes.contains(QStringLiteral("wX.text"))) unchanged << QStringLiteral("wX.text");
    QVariantMap before;
    // Taken before injecting, so a key that moves because of the report fails the comparison
    // below.
    for (const QString& key : unchanged) before[key] = Shown(f, key);

    f.wheel->InjectInputReport(interfaceNumber, std::span(reinterpret_cast<const uint8_t*>(report.constData()),
                                                          size_t(report.size())));
    // Waits until the window has handled the injected report on that interface.
    QVERIFY(f.Sync(*f.wheel, interfaceNumber));

    for (auto it = changes.cbegin(); it != changes.cend(); ++it) QCOMPARE(Shown(f, it.key()), it.value());
    for (const QString& key : unchanged) QCOMPARE(Shown(f, key), before[key]);
    QList<int> acks;
    for (const uint8_t id : f.wheel->AcknowledgedIds()) acks << id;
    QCOMPARE(acks, acknowledged);
    // Every packet the window sends in response must be a command-interface acknowledgement; byte
    // 5 is copied from the packet itself, so any id matches here and the ids are checked through
    // acks.
    for (const TReceivedReport& sent : f.wheel->Received()) {
      QCOMPARE(sent.interfaceNumber, CommandInterface);
      QCOMPARE(sent.bytes, TWindowFixture::Report({20, 9, 6, 0x90, 0x90, sent.bytes[5], 0x90, 0, 0}));
    }
    // Each acknowledged id's entry in the request queue must read "0".
    for (const int id : acknowledged) QCOMPARE(f.form->RequestQ().Value(QString::number(id)), QStringLiteral("0"));
  }
};

QTEST_MAIN(ReplyFilterTest)
#include "ReplyFilterTest.moc"
