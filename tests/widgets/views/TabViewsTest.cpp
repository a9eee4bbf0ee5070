// The Base and Hardware views with a wheel base link and no window: a view built after the wheel
// base reported shows the link's records, and a record that comes later leaves alone the fields
// the user set and has not sent.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "emulator/Emulator.h"
#include "links/TShifterLink.h"
#include "links/TWheelBaseLink.h"
#include "links/uCommandChannel.h"
#include "protocol/uCatalogue.h"
#include "settings/uMarlConfigFile.h"
#include "ui_TabBase.h"
#include "ui_TabHardware.h"
#include "views/TBaseView.h"
#include "views/THardwareView.h"
#include "views/uConfigFields.h"

using namespace brevak;

class TabViewsTest : public QObject {
  Q_OBJECT

 private slots:
  void builtLateTheViewsShowTheLinksRecords() {
    const EmulatedWheelBase wheel;  // its factory records suit every control
    TWheelBaseConfig wheelBase = TWheelBaseConfig::Decode(wheel.Object(ObjectType::WheelBaseConfig));
    wheelBase.steeringAngle = 540;
    TUserEffectConfig userEffect = TUserEffectConfig::Decode(wheel.Object(ObjectType::UserEffectConfig));
    userEffect.springGain = 5000;
    TJoystickConfig joystick = TJoystickConfig::Decode(wheel.Object(ObjectType::JoystickConfig, HardwareSlot));
    joystick.xAxisMax = 1234;
    TMotorConfig motor = TMotorConfig::Decode(wheel.Object(ObjectType::MotorConfig, HardwareSlot));
    motor.ffbFreq = 1000;

    QTemporaryDir dir;
    TMarlConfig settings;
    settings.setPath(dir.filePath(QStringLiteral("settings.ini")));
    TWheelBaseLink link;
    TCommandChannel channel([](const QString&) {}, [](const QString&) {});
    TShifterLink shifter(channel, [] { return uint8_t(6); });
    const TViewContext context{link, shifter, channel, settings, [](const QString&) {}, [](const QString&) {},
                               [](const QString&, const QString&) {}, [] { return uint8_t(6); }};
    link.TakeReply(ObjectType::WheelBaseConfig, wheelBase.Encode());
    link.TakeReply(ObjectType::UserEffectConfig, userEffect.Encode());
    link.TakeReply(ObjectType::JoystickConfig, joystick.Encode());
    link.TakeReply(ObjectType::MotorConfig, motor.Encode());

    QWidget window;
    TBaseView base(new QWidget(&window), context);
    THardwareView hardware(new QWidget(&window), context);
    base.Build();
    hardware.Build();
    QCOMPARE(WheelBaseFields(base.Form()).Read(), wheelBase);
    QCOMPARE(UserEffectFields(base.Form()).Read(), userEffect);
    QCOMPARE(JoystickFields(hardware.Form()).Read(), joystick);
    QCOMPARE(MotorFields(hardware.Form()).Read(), motor);

    // The user turns the steering angle and has not applied it; the wheel base's next record
    // shows all but that field, and the motor's caps the filters at its frequency.
    base.Form().sMaxAngle->setValue(720);
    link.MarkPending(ObjectType::WheelBaseConfig, "steeringAngle");
    TWheelBaseConfig later = wheelBase;
    later.steeringAngle = 900;
    later.maxForce = uint16_t(wheelBase.maxForce / 2);
    QSignalSpy ffbFreqShown(&hardware, &THardwareView::ffbFreqShown);
    link.TakeReply(ObjectType::WheelBaseConfig, later.Encode());
    motor.ffbFreq = 2000;
    link.TakeReply(ObjectType::MotorConfig, motor.Encode());
    later.steeringAngle = 720;
    QCOMPARE(WheelBaseFields(base.Form()).Read(), later);
    QCOMPARE(ffbFreqShown.count(), 1);
    QCOMPARE(ffbFreqShown.first().first().value<uint16_t>(), 2000);
  }
};

QTEST_MAIN(TabViewsTest)
#include "TabViewsTest.moc"
