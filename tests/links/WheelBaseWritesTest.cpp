// The wheel base link with the emulated wheel base and no window: its input reports checked, taken
// and acknowledged, an Apply's writes and the pending fields they settle, and a Hardware Save.

#include <QSignalSpy>
#include <QtTest>

#include "EmulatedWheelBaseKit.h"
#include "links/TWheelBaseLink.h"
#include "links/uCommandChannel.h"
#include "protocol/uCatalogue.h"

using namespace brevak;

namespace {
using TBytes = std::vector<uint8_t>;
using testkit::WritePacket;
constexpr uint8_t Slot = 8;  // the third profile

QByteArray Body(std::initializer_list<uint8_t> head, size_t payloadSize) {
  QByteArray body;
  for (uint8_t b : head) body.append(char(b));
  body.append(qsizetype(payloadSize), '\0');
  return body;
}
}  // namespace

class WheelBaseWritesTest : public QObject {
  Q_OBJECT

  std::unique_ptr<testkit::TEmulatedWheelBaseKit> kit;
  std::unique_ptr<TCommandChannel> channel;
  std::unique_ptr<TWheelBaseLink> link;
  QStringList statuses, events;

 private slots:
  void init() {
    kit = std::make_unique<testkit::TEmulatedWheelBaseKit>();
    QVERIFY(kit->List());
    statuses.clear();
    events.clear();
    channel = std::make_unique<TCommandChannel>([this](const QString& s) { statuses << s; }, [](const QString&) {});
    link = std::make_unique<TWheelBaseLink>();
    link->UseChannel(*channel, [] { return Slot; });
    TWheelBaseLink* l = link.get();
    connect(l, &TWheelBaseLink::connected, this, [this] { events << QStringLiteral("connected"); });
    connect(l, &TWheelBaseLink::log, this, [this](const QString& line) { events << line; });
    connect(l, &TWheelBaseLink::configurationArrived, this,
            [this](uint8_t type) { events << QStringLiteral("record %1").arg(type); });
    connect(l, &TWheelBaseLink::replyArrived, this,
            [this](uint8_t type, std::span<const uint8_t>) { events << QStringLiteral("reply %1").arg(type); });
    connect(l, &TWheelBaseLink::statisticsArrived, this,
            [this](uint8_t type, std::span<const uint8_t>) { events << QStringLiteral("statistics %1").arg(type); });
    kit->controller->OnEnumerate = [this](THidDevice* dev, int idx) {
      link->TakeUp(*kit->controller, dev, idx);
      return true;
    };
    kit->controller->Enumerate();
    QVERIFY(link->Command() && link->Data());
    // Taken up: it said so, and asked for the firmware.
    QCOMPARE(events, QStringList{QStringLiteral("connected")});
    QCOMPARE(kit->Packets(), std::vector<TBytes>{TBytes({20, 9, 11, 0, 0, 224, 255, 0, 0})});
    kit->wheel->ClearReceived();
    events.clear();
  }
  void cleanup() {
    if (link->Command() || link->Data()) link->Gone(*kit->controller, link->Data());
    link.reset();
    channel.reset();
    kit.reset();
  }

  // What becomes of a reply: one to a pending read is taken, told and acknowledged; one that is no
  // answer to it is dropped with a log line or in silence, and its read stays pending; live
  // statistics are told and never acknowledged; nothing is taken while the link sleeps.
  void reportsAreCheckedTakenAndAcknowledged_data() {
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("asleep");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("acknowledged");
    const size_t record = TWheelBaseConfig::Size;
    QTest::newRow("reply") << true << false << Body({3, 227}, record)
                           << QStringList{"record 3", "reply 3"} << true;
    QTest::newRow("wrong type") << true << false << Body({5, 227}, record)
                                << QStringList{"Reply to request 227 ignored: object type 5 instead of 3"} << false;
    QTest::newRow("short") << true << false << Body({3, 227}, 3)
                           << QStringList{QStringLiteral("Short reply to request 227 ignored (3 of %1 bytes)").arg(record)}
                           << false;
    QTest::newRow("not asked") << false << false << Body({3, 227}, record) << QStringList{} << false;
    QTest::newRow("statistics") << false << false << Body({ObjectType::EncoderReport, StatisticsRequestId}, 24)
                                << QStringList{QStringLiteral("statistics %1").arg(ObjectType::EncoderReport)} << false;
    QTest::newRow("asleep") << true << true << Body({3, 227}, record) << QStringList{} << false;
  }
  void reportsAreCheckedTakenAndAcknowledged() {
    QFETCH(bool, asked);
    QFETCH(bool, asleep);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);
    QFETCH(bool, acknowledged);
    if (asked) link->Read(ObjectType::WheelBaseConfig);
    if (asleep) link->Suspend(*kit->controller);
    kit->wheel->ClearReceived();

    link->TakeReport(ReplyReportId, std::span(reinterpret_cast<const uint8_t*>(body.constData()), size_t(body.size())), 0);
    QCOMPARE(events, expected);
    QCOMPARE(link->Knows(ObjectType::WheelBaseConfig), acknowledged);
    QCOMPARE(channel->RequestQ().Value(QStringLiteral("227")),
             asked ? (acknowledged ? QStringLiteral("0") : QStringLiteral("1")) : QString());
    QCOMPARE(kit->Packets(), acknowledged ? std::vector<TBytes>{TBytes({20, 9, Slot, 0x90, 0x90, 227, 0x90, 0, 0})}
                                          : std::vector<TBytes>{});
  }

  // Apply writes both records to the selected profile; a record that went out is the wheel
  // base's, its imported fields no longer pending. One whose write failed keeps them pending, and
  // the other goes out all the same.
  void applyMakesTheWrittenRecordsTheDevices_data() {
    QTest::addColumn<int>("failingWrites");
    QTest::newRow("both written") << 0;
    QTest::newRow("first write fails") << 1;
  }
  void applyMakesTheWrittenRecordsTheDevices() {
    QFETCH(int, failingWrites);
    link->MarkPending(ObjectType::WheelBaseConfig, "steeringAngle");
    link->MarkPending(ObjectType::UserEffectConfig, "springGain");
    TWheelBaseConfig wheelBase{};
    wheelBase.steeringAngle = 540;
    wheelBase.maxForce = 0x1234;
    TUserEffectConfig userEffect{};
    userEffect.springGain = 5000;
    kit->wheel->FailNextWrites(failingWrites);

    link->ApplyBase(wheelBase, userEffect);
    std::vector<TBytes> written{WritePacket(Slot, 5, 3, userEffect.Encode())};
    if (failingWrites == 0) written.insert(written.begin(), WritePacket(Slot, 3, 0, wheelBase.Encode()));
    QCOMPARE(kit->Packets(), written);
    QCOMPARE(link->HasPending(ObjectType::WheelBaseConfig), failingWrites > 0);
    QCOMPARE(link->Knows(ObjectType::WheelBaseConfig), failingWrites == 0);
    QVERIFY(!link->HasPending(ObjectType::UserEffectConfig));
    QCOMPARE(TUserEffectConfig::Decode(*link->DeviceRecord(ObjectType::UserEffectConfig)).springGain, 5000);
    QCOMPARE(TUserEffectConfig::Decode(kit->wheel->Object(ObjectType::UserEffectConfig, Slot)).springGain, 5000);
    QCOMPARE(statuses.last(), failingWrites ? QStringLiteral("Failed to send data to device")
                                            : QStringLiteral("[User effect]Data successfully sent (37) bytes"));
  }

  // Hardware Save: joystick and motor written, both stored in the hardware slot, the wheel base
  // restarted; the wheel base's saved copy holds what was written.
  void hardwareSaveWritesStoresAndRestarts() {
    TJoystickConfig joystick{};
    joystick.xAxisMax = 1234;
    TMotorConfig motor{};
    motor.pwmFreq = 20000;
    link->MarkPending(ObjectType::JoystickConfig, "xAxisMax");

    link->SaveHardware(joystick, motor);
    QCOMPARE(kit->Packets(), (std::vector<TBytes>{WritePacket(Slot, 1, 1, joystick.Encode()),
                                                  WritePacket(Slot, 2, 2, motor.Encode()),
                                                  TBytes{20, 9, 11, 3, 0, 254, 255, 0, 0},
                                                  TBytes{20, 9, Slot, 0xFF, 0, 0, 0, 0, 0}}));
    QVERIFY(!link->HasPending(ObjectType::JoystickConfig));
    // Packed fields are compared by value (+): a reference to one would be misaligned.
    QCOMPARE(+TJoystickConfig::Decode(kit->wheel->Object(ObjectType::JoystickConfig, HardwareSlot,
                                                         EmulatedWheelBase::TCopy::Saved)).xAxisMax, 1234);
    QCOMPARE(+TMotorConfig::Decode(kit->wheel->Object(ObjectType::MotorConfig, HardwareSlot,
                                                      EmulatedWheelBase::TCopy::Saved)).pwmFreq, 20000);
    QCOMPARE(statuses.last(), QStringLiteral("[Restart]Data successfully sent (9) bytes"));
  }
};

QTEST_GUILESS_MAIN(WheelBaseWritesTest)
#include "WheelBaseWritesTest.moc"
