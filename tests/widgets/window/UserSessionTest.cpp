// A user's first session with the wheel base, through the mouse and the keyboard only: load a
// profile, change the steering range and a gain, apply, save, switch to another profile and back,
// and find the changed values coming back from the wheel base.

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSlider>

#include "WindowFixture.h"
#include "wheelbase/uWheelBase.h"

using namespace brevak;
using brevak::testkit::TWindowFixture;

namespace {

void Click(TWindowFixture& f, const char* button) { QTest::mouseClick(f.Control<QPushButton>(button), Qt::LeftButton); }

// Picks a profile in the drop-down list with the arrow keys.
void PickProfile(TWindowFixture& f, int index) {
  auto* profiles = f.Control<QComboBox>("cProfiles");
  profiles->setFocus();
  while (profiles->currentIndex() < index) QTest::keyClick(profiles, Qt::Key_Down);
  while (profiles->currentIndex() > index) QTest::keyClick(profiles, Qt::Key_Up);
}

bool LoadProfile(TWindowFixture& f, int index) {
  PickProfile(f, index);
  Click(f, "btnLoadProfile");
  return QTest::qWaitFor(
      [&] { return f.form->ProfileLoading().Value(QStringLiteral("Loading")) == QLatin1String("0"); }, 5000);
}

}  // namespace

class UserSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void changedProfileComesBackFromTheWheelBase() {
    TWindowFixture f;
    f.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
    QVERIFY(f.SettleFirstConnection());
    auto* angle = f.Control<QSlider>("sMaxAngle");
    auto* overall = f.Control<QSlider>("sOverall");

    QVERIFY(LoadProfile(f, 1));
    QCOMPARE(angle->value(), 540);  // what the emulated wheel base keeps in profile 2
    QCOMPARE(overall->value(), 30);

    Click(f, "btnIncWheel");
    Click(f, "btnIncWheel");
    overall->setFocus();
    for (int i = 0; i < 27; ++i) QTest::keyClick(overall, Qt::Key_Right);
    QCOMPARE(angle->value(), 720);
    QCOMPARE(f.Control<QDoubleSpinBox>("AngleInput")->value(), 720.0);
    QCOMPARE(overall->value(), 57);

    Click(f, "btnApply");
    const TWheelBaseConfig working = TWheelBaseConfig::Decode(f.wheel->Object(ObjectType::WheelBaseConfig, 7));
    QCOMPARE(uint16_t(working.steeringAngle), uint16_t(720));
    QCOMPARE(uint16_t(working.totalForceGain), uint16_t(5700));

    Click(f, "btnSaveProfile");
    const TWheelBaseConfig saved = TWheelBaseConfig::Decode(
        f.wheel->Object(ObjectType::WheelBaseConfig, 7, EmulatedWheelBase::TCopy::Saved));
    QCOMPARE(saved, working);

    QVERIFY(LoadProfile(f, 2));
    QCOMPARE(angle->value(), 1080);
    QCOMPARE(overall->value(), 30);

    QVERIFY(LoadProfile(f, 1));
    QCOMPARE(angle->value(), 720);
    QCOMPARE(f.Control<QDoubleSpinBox>("AngleInput")->value(), 720.0);
    QCOMPARE(overall->value(), 57);
    QCOMPARE(f.wheel->ActiveSlot(), 7);
    QVERIFY(f.ReadFile(QStringLiteral("brevak.ini")).contains("ActiveProfile=1\r\n"));
    QVERIFY(f.messages.empty());
  }
};

QTEST_MAIN(UserSessionTest)
#include "UserSessionTest.moc"
