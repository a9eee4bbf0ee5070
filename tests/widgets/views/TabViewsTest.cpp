// The Base and Hardware views with a wheel base link and no window: a view built after the wheel
// base reported shows the link's records, and a record that comes later leaves alone the fields
// the user set and has not sent.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "views/controls/TImage32.h"
#include "views/uDialogs.h"
#include "emulator/Emulator.h"
#include "links/TShifterLink.h"
#include "links/TWheelBaseLink.h"
#include "links/uCommandChannel.h"
#include "protocol/uCatalogue.h"
#include "settings/uMarlConfigFile.h"
#include "ui_TabBase.h"
#include "ui_TabHardware.h"
#include "ui_fSettings.h"
#include "views/TBaseView.h"
#include "views/THardwareView.h"
#include "views/uConfigFields.h"
#include "wheelbase/uProfileFile.h"

using namespace brevak;

// What a view is given, without a window: links with no device, a settings file of its own, and
// status, log and log-file sinks that keep nothing.
struct TViewRig {
  TViewRig() { settings.setPath(folder.filePath(QStringLiteral("settings.ini"))); }
  TViewContext Context() {
    return {link, shifter, channel, settings, [](const QString&) {}, [](const QString&) {},
            [](const QString&, const QString&) {}, [] { return uint8_t(6); }};
  }

  QTemporaryDir folder;
  TMarlConfig settings;
  TWheelBaseLink link;
  TCommandChannel channel{[](const QString&) {}, [](const QString&) {}};
  TShifterLink shifter{channel, [] { return uint8_t(6); }};
};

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

    TViewRig rig;
    TWheelBaseLink& link = rig.link;
    const TViewContext context = rig.Context();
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

  // The donation picture opens the page in the browser; with no browser it says so and shows the
  // address to copy, rather than doing nothing.
  void donationWithoutABrowserShowsTheAddress_data() {
    QTest::addColumn<bool>("browser");
    QTest::newRow("a browser") << true;
    QTest::newRow("no browser") << false;
  }
  void donationWithoutABrowserShowsTheAddress() {
    QFETCH(bool, browser);
    TViewRig rig;
    const TViewContext context = rig.Context();
    QWidget window;
    TBaseView base(new QWidget(&window), context);
    base.Build();
    QStringList opened, shown;
    SetWebPageHandler([&](const QString& address) {
      opened << address;
      return browser;
    });
    SetMessageBoxHandler([&](QWidget*, TMessageKind, const QString&, const QString& text) { shown << text; });
    emit base.Form().donateMe->clicked();
    SetWebPageHandler({});
    SetMessageBoxHandler({});
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened[0].startsWith(QStringLiteral("https://")));
    if (browser) {
      QVERIFY(shown.isEmpty());
    } else {
      QCOMPARE(shown.size(), 1);
      QVERIFY2(shown[0].contains(QStringLiteral("No web browser")) && shown[0].endsWith(opened[0]), qPrintable(shown[0]));
    }
  }

  // The import's difference table names each field as the window does, group and unit included,
  // so two fields never read alike.
  void everyFieldIsNamedAsTheWindowShowsIt() {
    QWidget basePage, hardwarePage;
    QDialog settingsDialog;
    Ui::TabBase base;
    Ui::TabHardware hardware;
    Ui::TFormSettings settings;
    base.setupUi(&basePage);
    hardware.setupUi(&hardwarePage);
    settings.setupUi(&settingsDialog);
    QHash<QString, QString> captions;
    QStringList seen;
    for (const TProfileBinding& b : ProfileBindings(base, hardware, settings)) {
      const QString caption = b.Caption();
      QVERIFY2(!caption.isEmpty() && !seen.contains(caption), qPrintable(b.field + QStringLiteral(": ") + caption));
      seen << caption;
      captions.insert(ProfileKey(b.section, b.field), caption);
    }
    const std::pair<const char*, const char*> expected[] = {
        {"wheelBase.steeringAngle", "Steering › Max Angle (°)"},
        {"wheelBase.overAllFilter", "Advanced Filter › Overall (Hz)"},
        {"wheelBase.totalForceGain", "Game Effects › Overall (%)"},
        {"wheelBase.qFactor", "Advanced Filter › Q Factor"},
        {"wheelBase.constantGain", "Game Effects › Constant Gain (%)"},
        {"userEffects.damperForce", "Damper › Force"},
        {"userEffects.damperGain", "Damper › Gain (%)"},
        {"userEffects.enableDamper", "User Effects › Damper"},
        {"motor.pwmMode", "PWM › Mode"},
        {"motor.sampleTime", "PID Controller › Sample Time (ms)"},
        {"general.enableDebug", "Options › Enable debug mode"},
    };
    for (const auto& [key, caption] : expected) QCOMPARE(captions.value(QString::fromUtf8(key)), QString::fromUtf8(caption));
  }
};

QTEST_MAIN(TabViewsTest)
#include "TabViewsTest.moc"
