// The wheel base pulled out in the middle of a profile load and of a Hardware Save: the load ends
// at once, nothing half-read or half-saved reaches the wheel base, the window keeps what the user
// had, and with the wheel base back everything works as before.

#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "UserActions.h"
#include "WindowFixture.h"
#include "links/TWheelBaseLink.h"
#include "views/controls/TDecimalSpinEdit.h"
#include "wheelbase/uWheelBase.h"

using namespace brevak;
using brevak::testkit::Payload;
using brevak::testkit::TWindowFixture;

namespace {

constexpr auto Saved = EmulatedWheelBase::TCopy::Saved;

QString Loading(TWindowFixture& f) { return f.form->ProfileLoading().Value(QStringLiteral("Loading")); }

bool NoWriteAmong(const QStringList& requests) {
  for (const QString& name : requests)
    if (name == QLatin1String("Wheelbase") || name == QLatin1String("User effect") ||
        name == QLatin1String("Joystick") || name == QLatin1String("Motor") || name.startsWith(QLatin1String("Save-")))
      return false;
  return true;
}

}  // namespace

class UnplugMidwayTest : public QObject {
  Q_OBJECT
 private slots:
  void unplugDuringAProfileLoad() {
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    f.Control<QSlider>("sStopForce")->setValue(4321);  // the user's, not yet applied
    const std::vector<uint8_t> wheelBase = f.wheel->Object(ObjectType::WheelBaseConfig, 7);
    const std::vector<uint8_t> userEffect = f.wheel->Object(ObjectType::UserEffectConfig, 7);
    f.Control<QComboBox>("cProfiles")->setCurrentText(QStringLiteral("Profile 2"));
    f.wheel->DropNextReplies(3);
    f.wheel->ClearReceived();

    f.Control<QPushButton>("btnLoadProfile")->click();
    // One reply of three comes, then the wheel base is gone.
    f.InjectWheelReply(ObjectType::UserEffectConfig, 228, userEffect);
    QVERIFY(f.Sync(*f.wheel, testkit::CommandInterface));
    f.wheel->Unplug();
    QTRY_COMPARE(f.Panel(3), QStringLiteral("Disconnected"));

    QCOMPARE(Loading(f), QStringLiteral("0"));
    QCOMPARE(f.Status(), QStringLiteral("Profile load canceled: the wheel base was removed"));
    QVERIFY(!f.form->WheelBaseLink().findChild<QTimer*>(QStringLiteral("ProfileLoadTimeout"))->isActive());
    QVERIFY2(NoWriteAmong(f.WheelRequests()), qPrintable(f.WheelRequests().join(',')));
    QCOMPARE(f.Control<QSlider>("sStopForce")->value(), 4321);
    QCOMPARE(f.wheel->Object(ObjectType::WheelBaseConfig, 7), wheelBase);
    QCOMPARE(f.wheel->Object(ObjectType::WheelBaseConfig, 7, Saved), wheelBase);

    // Back again, the window reads the profile it shows, and the next load ends with the wheel
    // base's own values written back.
    f.wheel->Plug();
    QVERIFY(f.Settle());
    QTRY_COMPARE(f.Control<QSlider>("sMaxAngle")->value(), 540);  // the emulated profile 2's range
    f.wheel->ClearReceived();
    f.Control<QPushButton>("btnLoadProfile")->click();
    QTRY_COMPARE(Loading(f), QStringLiteral("0"));
    QCOMPARE(Payload(f.LastWheelPacket(QStringLiteral("Wheelbase"))), wheelBase);
    QCOMPARE(Payload(f.LastWheelPacket(QStringLiteral("User effect"))), userEffect);
  }

  void unplugDuringAHardwareSave() {
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    const std::vector<uint8_t> joystick = f.wheel->Object(ObjectType::JoystickConfig, 6, Saved);
    const std::vector<uint8_t> motor = f.wheel->Object(ObjectType::MotorConfig, 6, Saved);
    auto* ppr = f.Control<TDecimalSpinEdit>("PPR");
    ppr->setValue(2048);
    f.Control<TDecimalSpinEdit>("xAxisMax")->setValue(123456);
    f.wheel->UnplugAfterReceiving(1);  // gone right after the joystick settings
    f.wheel->ClearReceived();

    f.Control<QPushButton>("btnHardwareSave")->click();

    QCOMPARE(f.WheelRequests(), QStringList({"Joystick"}));
    QCOMPARE(f.Status(), QStringLiteral("Failed to send data to device"));
    QTRY_COMPARE(f.Panel(3), QStringLiteral("Disconnected"));
    // Nothing was saved and the wheel base didn't restart: it keeps what it had saved, and the
    // window still shows what the user set.
    QCOMPARE(f.wheel->Object(ObjectType::JoystickConfig, 6, Saved), joystick);
    QCOMPARE(f.wheel->Object(ObjectType::MotorConfig, 6, Saved), motor);
    QCOMPARE(ppr->value(), 2048.0);
    QCOMPARE(f.Control<TDecimalSpinEdit>("xAxisMax")->value(), 123456.0);

    // Back again, the window shows what the wheel base holds, and a Save goes through whole.
    f.wheel->Plug();
    QVERIFY(f.Settle());
    QTRY_COMPARE(ppr->value(), double(TMotorConfig::Decode(motor).PPR));
    ppr->setValue(2048);
    f.wheel->ClearReceived();
    f.Control<QPushButton>("btnHardwareSave")->click();
    QCOMPARE(f.WheelRequests(), testkit::HardwareSaveRequests);
    QCOMPARE(uint32_t(TMotorConfig::Decode(f.wheel->Object(ObjectType::MotorConfig, 6, Saved)).PPR), 2048u);
    QCOMPARE(TJoystickConfig::Decode(f.wheel->Object(ObjectType::JoystickConfig, 6, Saved)).xAxisMax, 123456);
  }
};

QTEST_MAIN(UnplugMidwayTest)
#include "UnplugMidwayTest.moc"
