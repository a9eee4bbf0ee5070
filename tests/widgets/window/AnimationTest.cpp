// The wheel picture on the Base tab follows the joystick's X axis in whole degrees, with the real
// window and the emulated wheel base: which angle is drawn, when nothing is drawn, and the
// "Enable animation" switch.

#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include "WindowFixture.h"
#include "views/controls/TImage32.h"
#include "settings/uMarlConfigFile.h"
#include "wheelbase/uLittleEndian.h"
#include "wheelbase/uWheelBase.h"
#include "wheelbase/uWheelRotation.h"

using namespace brevak;
using brevak::testkit::TWindowFixture;

namespace {
constexpr QRgb Marker = 0xFF00FF00;
constexpr int NotDrawn = 9999;
}  // namespace

class AnimationTest : public QObject {
  Q_OBJECT

  void Turn(TWindowFixture& f, std::initializer_list<int32_t> positions) {
    for (int32_t x : positions) {
      testkit::TBytes report(1 + TJoystickReport::Size, 0);
      report[0] = JoystickReportId;
      le::Put<int32_t>(report, 5, x);
      f.wheel->InjectInputReport(testkit::CommandInterface, report);
    }
    QVERIFY(f.Sync(*f.wheel, testkit::CommandInterface));
  }
  // Fills the picture with a marker, turns the wheel through `positions`, and tells whether the
  // picture then shows `source` drawn at `angle` over the marker (the marker untouched for
  // NotDrawn). The picture is drawn once a frame, so a drawing is waited for, and a picture left
  // alone is looked at after several frames. 450 and 90 look the same, which is why the angle
  // expected is asked for instead of searched for.
  bool DrawnAt(TWindowFixture& f, std::initializer_list<int32_t> positions, int angle,
               const char* source = "SrcDark") {
    f.Control<TImage32>("DstImg")->bitmap().fill(Marker);
    Turn(f, positions);
    return ComesToShow(f, angle, source);
  }
  // Whether the picture, filled with the marker before, comes to show `source` at `angle`.
  bool ComesToShow(TWindowFixture& f, int angle, const char* source = "SrcDark") {
    const QImage& shown = f.Control<TImage32>("DstImg")->bitmap();
    QImage expected(shown.size(), shown.format());
    expected.fill(Marker);
    if (angle == NotDrawn) {
      QTest::qWait(100);
      return shown == expected;
    }
    RotateImage(f.Control<TImage32>(source)->bitmap(), expected, float(angle));
    return QTest::qWaitFor([&] { return shown == expected; }, 2000);
  }
  bool DrawnAt(TWindowFixture& f, int32_t x, int angle, const char* source = "SrcDark") {
    return DrawnAt(f, {x}, angle, source);
  }
  // The picture turns only on the screen: the window shows.
  void Animate(TWindowFixture& f, int range) {
    f.Control<QSlider>("sMaxAngle")->setValue(range);
    f.Control<QCheckBox>("chkAnimate")->setChecked(true);
    f.form->show();
  }

 private slots:
  void angles_data() {
    QTest::addColumn<int>("range");
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QList<int>>("angles");
    QTest::newRow("900") << 900 << QList<int>{-100000, 100000, 50000, 1, 0}
                         << QList<int>{450, -450, -225, 0, NotDrawn};
    QTest::newRow("181") << 181 << QList<int>{-100000, 100000} << QList<int>{90, -90};
  }
  void angles() {
    QFETCH(int, range);
    QFETCH(QList<int>, positions);
    QFETCH(QList<int>, angles);
    TWindowFixture f;
    QVERIFY(f.Settle());
    Animate(f, range);
    for (qsizetype i = 0; i < positions.size(); ++i)
      QVERIFY2(DrawnAt(f, positions[i], angles[i]), qPrintable(QStringLiteral("X %1").arg(positions[i])));
  }

  // A burst of reports within a frame: the picture shows where the wheel ended up.
  void burstDrawsTheNewestAngle() {
    TWindowFixture f;
    QVERIFY(f.Settle());
    Animate(f, 900);
    QVERIFY(DrawnAt(f, {-100000, 100000, 50000}, -225));
  }

  void themeWithoutPictureStillFollowsTheAngle() {
    TWindowFixture f(TWindowFixture::Devices(true, false, "[Themes]\r\nActive=2\r\n"));
    QVERIFY(f.Settle());
    Animate(f, 900);
    QVERIFY(DrawnAt(f, 50000, NotDrawn));
    f.form->MarlConfig1().WriteInteger(QStringLiteral("Themes"), QStringLiteral("Active"), 1);
    QVERIFY(DrawnAt(f, 50000, NotDrawn, "SrcWhite"));  // -225 was taken while nothing was drawn
    QVERIFY(DrawnAt(f, 100000, -450, "SrcWhite"));
  }

  void otherTabOrSwitchOffFreezesThePicture() {
    TWindowFixture f;
    QVERIFY(f.Settle());
    Animate(f, 900);
    QVERIFY(DrawnAt(f, 100000, -450));

    f.Show("TabHardware");
    QVERIFY(DrawnAt(f, -100000, NotDrawn));
    f.form->FlushStatistics();
    QCOMPARE(f.Control<QLabel>("wX")->text(), QStringLiteral("-100000"));  // the labels still move
    f.Show("TabBase");
    QVERIFY(DrawnAt(f, 100000, NotDrawn));  // the angle last drawn
    QVERIFY(DrawnAt(f, -100000, 450));

    f.Control<QCheckBox>("chkAnimate")->setChecked(false);
    QVERIFY(DrawnAt(f, 0, NotDrawn));
  }

  // Off the screen the picture is left alone; back on it, it shows where the wheel went meanwhile.
  void hiddenWindowDrawsTheNewestAngleWhenShown() {
    TWindowFixture f;
    QVERIFY(f.Settle());
    Animate(f, 900);
    QVERIFY(DrawnAt(f, 100000, -450));
    f.form->hide();
    QVERIFY(DrawnAt(f, {-100000, 50000}, NotDrawn));
    f.form->show();
    QVERIFY(ComesToShow(f, -225));
  }

  void switchIsStoredAndRestored() {
    QByteArray settings;
    {
      TWindowFixture f(TWindowFixture::NoDevices());
      f.Control<QCheckBox>("chkAnimate")->click();
      settings = f.ReadFile(f.settingsName);
    }
    QVERIFY2(settings.contains("[General]\r\nAnimatedWheel=1\r\n"), settings.constData());
    TWindowFixture f(TWindowFixture::NoDevices(settings));
    QVERIFY(f.Control<QCheckBox>("chkAnimate")->isChecked());
  }
};

QTEST_MAIN(AnimationTest)
#include "AnimationTest.moc"
