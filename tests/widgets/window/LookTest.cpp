// The finished look in both themes: check boxes that stand out from the window, every track bar
// showing its value, and the program's icon on its windows.

#include <cmath>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QStyleOptionGroupBox>

#include "WindowFixture.h"
#include "views/controls/TTrackBar.h"
#include "settings/uThemes.h"
#include "views/fSettings.h"

using namespace brevak;
using brevak::testkit::TWindowFixture;

namespace {

double Luminance(QColor c) {
  const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double Contrast(QColor a, QColor b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast to the window colour within `area` of the widget as drawn.
double StrongestContrast(QWidget* widget, QRect area) {
  const QImage image = widget->grab().toImage();
  const QColor window = widget->palette().color(QPalette::Window);
  double strongest = 1;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) strongest = std::max(strongest, Contrast(image.pixelColor(x, y), window));
  return strongest;
}

QRect IndicatorOf(QWidget* widget) {
  if (auto* box = qobject_cast<QCheckBox*>(widget)) {
    QStyleOptionButton option;
    option.initFrom(box);
    return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
  }
  auto* group = qobject_cast<QGroupBox*>(widget);
  QStyleOptionGroupBox option;
  option.initFrom(group);
  option.subControls = QStyle::SC_GroupBoxCheckBox | QStyle::SC_GroupBoxLabel;
  option.text = group->title();
  option.features = QStyleOptionFrame::None;
  return group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, group);
}

}  // namespace

class LookTest : public QObject {
  Q_OBJECT
 private slots:
  void uncheckedBoxesStandOut_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("box");
    QTest::addColumn<double>("least");
    // An enabled box as a control must be (3:1 against its surroundings); a disabled one fainter,
    // but still there.
    for (const char* theme : {"D1", "L1"}) {
      QTest::addRow("%s check box", theme) << theme << "chkAnimate" << 3.0;
      QTest::addRow("%s group box", theme) << theme << "GroupUserDamper" << 3.0;
      QTest::addRow("%s disabled check box", theme) << theme << "chkEnableTelemetry" << 1.5;
    }
  }
  void uncheckedBoxesStandOut() {
    QFETCH(QString, theme);
    QFETCH(QString, box);
    QFETCH(double, least);
    TWindowFixture f(TWindowFixture::NoDevices());
    f.form->show();
    f.Control<QAction>(qPrintable(theme))->trigger();
    QCoreApplication::processEvents();  // the new palette reaches the widgets by events
    auto* widget = f.Control<QWidget>(qPrintable(box));
    if (auto* group = qobject_cast<QGroupBox*>(widget)) group->setChecked(false);
    const double contrast = StrongestContrast(widget, IndicatorOf(widget));
    QVERIFY2(contrast >= least, qPrintable(QStringLiteral("contrast %1:1").arg(contrast, 0, 'f', 2)));
  }

  void everyTrackBarShowsItsValue() {
    TWindowFixture f(TWindowFixture::NoDevices());
    f.form->show();
    const QList<TTrackBar*> bars = f.form->findChildren<TTrackBar*>();
    QVERIFY(!bars.isEmpty());
    for (TTrackBar* bar : bars) {
      const QString name = bar->objectName();
      bar->setEnabled(true);
      // The text fits at the right end, and the groove (and the thumb on it) keeps clear of it.
      const QRect text = bar->valueRect();
      QVERIFY2(bar->rect().contains(text), qPrintable(name));
      QVERIFY2(bar->fontMetrics().horizontalAdvance(bar->valueText()) <= text.width(), qPrintable(name));
      bar->setValue(bar->maximum());
      QVERIFY2(bar->thumbRect().right() < text.left(), qPrintable(name));
      // And it is drawn there, in the text colour.
      if (!bar->isVisible()) continue;  // inside the collapsed roll-out panel
      QVERIFY2(StrongestContrast(bar, text) >= 3.0, qPrintable(name));
    }
  }

  void valuesCarryTheirUnits_data() {
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("text");
    QTest::newRow("steering range in degrees") << "sMaxAngle" << "900°";
    QTest::newRow("filter cut-off in Hz") << "sDamperFilter" << "200 Hz";
    QTest::newRow("gain in per cent") << "sOverall" << "30%";
    QTest::newRow("user-effect gain in per cent") << "userSpringGain" << "100%";
    QTest::newRow("force without a unit") << "sStopForce" << "1500";
    QTest::newRow("user-effect level without a unit") << "userEffectOffset" << "0";
  }
  void valuesCarryTheirUnits() {
    QFETCH(QString, bar);
    QFETCH(QString, text);
    TWindowFixture f(TWindowFixture::NoDevices());
    QCOMPARE(f.Control<TTrackBar>(qPrintable(bar))->valueText(), text);
  }

  void windowsCarryTheProgramsIcon() {
    TWindowFixture f(TWindowFixture::NoDevices());
    // The installed icon's 32-pixel picture.
    const QImage icon =
        QIcon(QStringLiteral(BREVAK_FIXTURES_DIR "/../../packaging/icons/hicolor/32x32/apps/brevak-config.png")).pixmap(32).toImage();
    QVERIFY(!icon.isNull());
    QCOMPARE(f.form->windowIcon().pixmap(32).toImage(), icon);
    QCOMPARE(f.form->FormSettings().windowIcon().pixmap(32).toImage(), icon);
  }
};

QTEST_MAIN(LookTest)
#include "LookTest.moc"
