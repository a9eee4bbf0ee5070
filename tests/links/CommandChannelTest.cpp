// The command channel with the emulated wheel base and no window: an Apply's and a Hardware
// Save's packets as the wheel base receives them, the pending requests, and the status a compound
// action ends with when one of its writes fails.

#include <QtTest>

#include "EmulatedWheelBaseKit.h"
#include "links/uCommandChannel.h"
#include "protocol/uCatalogue.h"

using namespace brevak;

namespace {

using TBytes = std::vector<uint8_t>;
using testkit::WritePacket;
}  // namespace

class CommandChannelTest : public QObject {
  Q_OBJECT

  std::unique_ptr<testkit::TEmulatedWheelBaseKit> kit;
  EmulatedWheelBase* wheel = nullptr;
  THidDevice* device = nullptr;
  QStringList statuses, log;
  std::unique_ptr<TCommandChannel> channel;

 private slots:
  void init() {
    kit = std::make_unique<testkit::TEmulatedWheelBaseKit>();
    QVERIFY(kit->Open());
    wheel = kit->wheel.get();
    device = kit->device;
    statuses.clear();
    log.clear();
    channel = std::make_unique<TCommandChannel>([this](const QString& s) { statuses << s; },
                                                [this](const QString& l) { log << l; });
  }
  void cleanup() {
    channel.reset();
    kit.reset();
  }

  // Apply: the wheel base record and the user effects, written to the selected profile's slot.
  void applyWritesBothRecords() {
    TWheelBaseConfig wheelBase{};
    wheelBase.steeringAngle = 540;
    wheelBase.maxForce = 0x1234;
    TUserEffectConfig userEffect{};
    userEffect.springGain = 5000;
    channel->BeginCompound();
    QVERIFY(channel->Send(device, WheelBaseObject(ObjectType::WheelBaseConfig), 8, wheelBase.Encode()));
    QVERIFY(channel->Send(device, WheelBaseObject(ObjectType::UserEffectConfig), 8, userEffect.Encode()));
    channel->EndCompound();

    QCOMPARE(kit->Packets(), (std::vector<TBytes>{WritePacket(8, 3, 0, wheelBase.Encode()),
                                                  WritePacket(8, 5, 3, userEffect.Encode())}));
    QCOMPARE(statuses.last(), QStringLiteral("[User effect]Data successfully sent (37) bytes"));
    QCOMPARE(TWheelBaseConfig::Decode(wheel->Object(ObjectType::WheelBaseConfig, 8)).steeringAngle, 540);
  }

  // Hardware Save: joystick and motor written, stored in slot 11, the wheel base restarted. A write
  // that fails doesn't stop the others, and its message is the one the action ends with.
  void hardwareSaveGoesOnAfterAFailedWrite() {
    const TJoystickConfig joystick{};
    const TMotorConfig motor{};
    wheel->FailNextWrites(1);
    channel->BeginCompound();
    QVERIFY(!channel->Send(device, WheelBaseObject(ObjectType::JoystickConfig), 6, joystick.Encode()));
    QVERIFY(channel->Send(device, WheelBaseObject(ObjectType::MotorConfig), 6, motor.Encode()));
    channel->Save(device, HardwareSlot);
    channel->Send(device, MakePacket(6, TOperation::Restart), QStringLiteral("Restart"));
    channel->EndCompound();

    QCOMPARE(kit->Packets(), (std::vector<TBytes>{WritePacket(6, 2, 2, motor.Encode()),
                                                  TBytes{20, 9, 11, 3, 0, 254, 255, 0, 0},
                                                  TBytes{20, 9, 6, 0xFF, 0, 0, 0, 0, 0}}));
    QCOMPARE(statuses.last(), QStringLiteral("Failed to send data to device"));
    QCOMPARE(channel->RequestQ().Value(QStringLiteral("254")), QStringLiteral("1"));
  }

  // A read is pending until its acknowledgement, which carries the selected profile's slot.
  void readsArePendingUntilAcknowledged() {
    channel->Recv(device, WheelBaseObject(ObjectType::JoystickConfig), 7);
    QCOMPARE(channel->RequestQ().Value(QStringLiteral("225")), QStringLiteral("1"));
    channel->SendAck(device, 7, 225);
    QCOMPARE(channel->RequestQ().Value(QStringLiteral("225")), QStringLiteral("0"));
    QCOMPARE(kit->Packets(), (std::vector<TBytes>{TBytes{20, 9, 11, 0, 1, 225, 1, 0, 0},
                                                  TBytes{20, 9, 7, 0x90, 0x90, 225, 0x90, 0, 0}}));
    // Without a device nothing is asked, and nothing is pending.
    channel->Recv(nullptr, WheelBaseObject(ObjectType::MotorConfig), 7);
    QCOMPARE(channel->RequestQ().Value(QStringLiteral("226")), QString());
  }
};

QTEST_GUILESS_MAIN(CommandChannelTest)
#include "CommandChannelTest.moc"
