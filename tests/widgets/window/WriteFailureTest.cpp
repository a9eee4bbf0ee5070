// Writes to the wheel base that fail: every action says so and goes on, a profile load whose
// requests never got out ends at its time-out, nothing reaches the wheel base, the user's values
// stay in the window, and once writes work again they go out as they stand.

#include <QComboBox>
#include <QPushButton>
#include <QSlider>

#include "WindowFixture.h"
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
    // The load asked for replies that can't come; it ends when its time is up.
    QCOMPARE(f.form->ProfileLoading().Value(QStringLiteral("Loading")), QStringLiteral("1"));
    QTRY_COMPARE_WITH_TIMEOUT(f.form->ProfileLoading().Value(QStringLiteral("Loading")), QStringLiteral("0"), 10000);
    QCOMPARE(f.Status(), QStringLiteral("Profile load timed out: the wheel base did not answer"));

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
