// Replies that are dropped, come twice, come cut short or come between garbage, while the wheel
// base streams its joystick and statistics reports at its full rate: a profile load either
// completes once with the wheel base's own values written back or ends at its time-out writing
// nothing, the user's values stay where no whole reply replaced them, and the next load works.

#include <QComboBox>
#include <QPushButton>
#include <QSlider>

#include "WindowFixture.h"
#include "wheelbase/uWheelBase.h"

using namespace brevak;
using brevak::testkit::Payload;
using brevak::testkit::TWindowFixture;

namespace {

enum class TFault { Dropped, Duplicated, Short, Garbage };

QString Loading(TWindowFixture& f) { return f.form->ProfileLoading().Value(QStringLiteral("Loading")); }

QStringList ProfileWrites(const QStringList& requests) {
  QStringList writes;
  for (const QString& name : requests)
    if (name == QLatin1String("Wheelbase") || name == QLatin1String("User effect")) writes << name;
  return writes;
}

constexpr int LoadEndsWithinMs = 15000;  // the window's own time-out, with room for a busy machine

}  // namespace

Q_DECLARE_METATYPE(TFault)

class MisbehavingRepliesTest : public QObject {
  Q_OBJECT
 private slots:
  void profileLoadWhileStreaming_data() {
    QTest::addColumn<TFault>("fault");
    QTest::addColumn<bool>("completes");
    QTest::newRow("dropped") << TFault::Dropped << false;
    QTest::newRow("duplicated") << TFault::Duplicated << true;
    QTest::newRow("short") << TFault::Short << false;
    QTest::newRow("garbage between") << TFault::Garbage << true;
  }
  void profileLoadWhileStreaming() {
    QFETCH(TFault, fault);
    QFETCH(bool, completes);
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    f.wheel->StartStreaming(EmulatedWheelBase::MaxStreamRate);
    const std::vector<uint8_t> wheelBase = f.wheel->Object(ObjectType::WheelBaseConfig, 7);
    const std::vector<uint8_t> userEffect = f.wheel->Object(ObjectType::UserEffectConfig, 7);
    f.Control<QSlider>("sStopForce")->setValue(4321);  // the user's, not yet applied
    f.Control<QComboBox>("cProfiles")->setCurrentText(QStringLiteral("Profile 2"));
    switch (fault) {
      case TFault::Dropped: f.wheel->DropNextReplies(1); break;  // the wheel base record's
      case TFault::Duplicated: f.wheel->SetDuplicateReplies(true); break;
      case TFault::Short: f.wheel->SetShortReplies(10); break;
      case TFault::Garbage:
        for (uint32_t seed = 1; seed <= 200; ++seed)
          f.wheel->InjectGarbageReport(testkit::CommandInterface, seed % 2 ? ReplyReportId : JoystickReportId,
                                       seed % EmulatedInputReportSize + 1, seed);
        break;
    }
    f.wheel->ClearReceived();

    f.Control<QPushButton>("btnLoadProfile")->click();
    QTRY_COMPARE_WITH_TIMEOUT(Loading(f), QStringLiteral("0"), LoadEndsWithinMs);
    QVERIFY(f.Sync(*f.wheel, testkit::CommandInterface));

    if (completes) {
      QCOMPARE(ProfileWrites(f.WheelRequests()), QStringList({"Wheelbase", "User effect"}));
      QCOMPARE(Payload(f.LastWheelPacket(QStringLiteral("Wheelbase"))), wheelBase);
      QCOMPARE(Payload(f.LastWheelPacket(QStringLiteral("User effect"))), userEffect);
    } else {
      QCOMPARE(ProfileWrites(f.WheelRequests()), QStringList());
      QCOMPARE(f.Status(), QStringLiteral("Profile load timed out: the wheel base did not answer"));
      QCOMPARE(f.Control<QSlider>("sStopForce")->value(), 4321);
    }
    QCOMPARE(f.wheel->Object(ObjectType::WheelBaseConfig, 7), wheelBase);
    QCOMPARE(f.wheel->Object(ObjectType::UserEffectConfig, 7), userEffect);

    // Replies behave again: the next load completes with the wheel base's values, still streaming.
    f.wheel->SetDuplicateReplies(false);
    f.wheel->SetShortReplies(std::nullopt);
    f.wheel->ClearReceived();
    f.Control<QPushButton>("btnLoadProfile")->click();
    QTRY_COMPARE_WITH_TIMEOUT(Loading(f), QStringLiteral("0"), LoadEndsWithinMs);
    QCOMPARE(ProfileWrites(f.WheelRequests()), QStringList({"Wheelbase", "User effect"}));
    QCOMPARE(Payload(f.LastWheelPacket(QStringLiteral("Wheelbase"))), wheelBase);
    QCOMPARE(f.Control<QSlider>("sMaxAngle")->value(), 540);  // the emulated profile 2's range
    QVERIFY(f.wheel->IsStreaming());
    QCOMPARE(f.Panel(3), QStringLiteral("Connected"));
  }
};

QTEST_MAIN(MisbehavingRepliesTest)
#include "MisbehavingRepliesTest.moc"
