// Writes to the wheel base that fail: every action says so and goes on, a profile load whose
// requests never got out starts nothing, nothing reaches the wheel base, the user's values
// stay in the window, and once writes work again they go out as they stand.

#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "WindowFixture.h"
#include "links/TWheelBaseLink.h"
#include "views/controls/TDecimalSpinEdit.h"
#include "wheelbase/uWheelBase.h"

using namespace brevak;
using brevak::testkit::Payload;
using brevak::testkit::TWindowFixture;

class WriteFailureTest : public QObject {
  Q_OBJECT
 private slots:
  void failedWritesLoseNothing() {
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    std::vector<std::vector<uint8_t>> deviceBefore;
    for (const uint8_t type : {ObjectType::WheelBaseConfig, ObjectType::UserEffectConfig, ObjectType::JoystickConfig,
                               ObjectType::MotorConfig, ObjectType::GeneralConfig})
      deviceBefore.push_back(f.wheel->Object(type, 6, EmulatedWheelBase::TCopy::Saved));
    f.Control<QSlider>("sStopForce")->setValue(4321);
    f.Control<TDecimalSpinEdit>("edtKp")->setValue(double(33.8068f));
    f.wheel->SetFailWrites(true);
    f.wheel->ClearReceived();

    for (const char* button : {"btnApply", "btnSaveProfile", "btnHardwareSave", "btnLoadProfile"}) {
      f.Control<QPushButton>(button)->click();
      QCOMPARE(f.Status(), QStringLiteral("Failed to send data to device"));
    }
    // A load whose packets didn't go out waits for no reply: nothing is under way, and the status
    // keeps the failure rather than saying later that the wheel base did not answer.
    QCOMPARE(f.form->ProfileLoading().Value(QStringLiteral("Loading")), QStringLiteral("0"));
    QVERIFY(!f.form->WheelBaseLink().findChild<QTimer*>(QStringLiteral("ProfileLoadTimeout"))->isActive());

    QCOMPARE(f.wheel->ReceivedCount(), size_t(0));
    std::vector<std::vector<uint8_t>> deviceAfter;
    for (const uint8_t type : {ObjectType::WheelBaseConfig, ObjectType::UserEffectConfig, ObjectType::JoystickConfig,
                               ObjectType::MotorConfig, ObjectType::GeneralConfig})
      deviceAfter.push_back(f.wheel->Object(type, 6, EmulatedWheelBase::TCopy::Saved));
    QCOMPARE(deviceAfter, deviceBefore);
    QCOMPARE(f.Control<QSlider>("sStopForce")->value(), 4321);
    QCOMPARE(f.Control<TDecimalSpinEdit>("edtKp")->value(), double(33.8068f));
    QCOMPARE(f.Panel(3), QStringLiteral("Connected"));

    // Writes work again: the user's values go out as they stand.
    f.wheel->SetFailWrites(false);
    f.Control<QPushButton>("btnSaveProfile")->click();
    f.Control<QPushButton>("btnHardwareApply")->click();
    QCOMPARE(f.WheelRequests(), QStringList({"Wheelbase", "User effect", "Save-6", "Joystick", "Motor"}));
    QCOMPARE(uint16_t(TWheelBaseConfig::Decode(f.wheel->Object(ObjectType::WheelBaseConfig, 6,
                                                                 EmulatedWheelBase::TCopy::Saved)).stopForce),
             uint16_t(4321));
    QCOMPARE(float(TMotorConfig::Decode(Payload(f.LastWheelPacket(QStringLiteral("Motor")))).Kp), 33.8068f);
  }

  // Only an action's first write fails: its later steps still go out, and the status bar keeps
  // the failure instead of the last step's success.
  void aFailedStepIsWhatTheStatusBarKeeps_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("Apply") << "btnApply" << QStringList{"User effect"};
    QTest::newRow("Hardware Apply") << "btnHardwareApply" << QStringList{"Motor"};
    QTest::newRow("Hardware Save") << "btnHardwareSave" << QStringList{"Motor", "Save-11", "Restart"};
    QTest::newRow("profile Save") << "btnSaveProfile" << QStringList{"User effect", "Save-6"};
  }
  void aFailedStepIsWhatTheStatusBarKeeps() {
    QFETCH(QString, button);
    QFETCH(QStringList, sent);
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    f.wheel->ClearReceived();
    f.wheel->FailNextWrites(1);

    f.Control<QPushButton>(qPrintable(button))->click();

    QCOMPARE(f.WheelRequests(), sent);
    QCOMPARE(f.Status(), QStringLiteral("Failed to send data to device"));
  }
};

QTEST_MAIN(WriteFailureTest)
#include "WriteFailureTest.moc"
