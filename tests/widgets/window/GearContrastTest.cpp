// The gear numbers on the shifter grid and on the circles below it, measured on the rendered
// window in both themes: every number reads at 4.5:1 or better against what is drawn behind it,
// lit or not, and a lit number differs from an unlit one by more than its hue. The grid lines the
// user drags stand out from the grid at 3:1 or better, and the names of the Live telemetry
// window's effects read at 4.5:1 (their colour is on a swatch beside them).

#include <algorithm>
#include <map>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QRegularExpression>

#include "ShifterFixture.h"
#include "telemetry/TTelemetryWindow.h"
#include "views/controls/TGridLine.h"
#include "views/controls/TGridPanel.h"
#include "views/controls/uContrast.h"

using namespace brevak;
using brevak::testkit::TShifterWindow;

namespace {

QImage Render(QWidget* control) {
  QWidget* window = control->window();
  return window->grab(QRect(control->mapTo(window, QPoint(0, 0)), control->size())).toImage();
}

// The control drawn without its text: what the text is read against.
template <class T>
QImage RenderBehind(T* control) {
  const QString text = control->text();
  control->setText(QString());
  QImage behind = Render(control);
  control->setText(text);
  return behind;
}

// The number's contrast: the pixels the number changed most (its solid strokes, not the
// anti-aliased edges) against the same pixels without it; the median of those.
double TextContrast(const QImage& withText, const QImage& behind) {
  std::vector<double> ratios;
  for (int y = 0; y < withText.height(); ++y)
    for (int x = 0; x < withText.width(); ++x) ratios.push_back(ContrastRatio(withText.pixelColor(x, y), behind.pixelColor(x, y)));
  const double most = *std::max_element(ratios.begin(), ratios.end());
  std::vector<double> strokes;
  for (double r : ratios)
    if (r >= 1 + 0.8 * (most - 1)) strokes.push_back(r);
  std::nth_element(strokes.begin(), strokes.begin() + qsizetype(strokes.size() / 2), strokes.end());
  return strokes[strokes.size() / 2];
}

// The share of pixels whose lightness tells the two pictures apart (1.5:1 or more): what a
// colour-blind eye still sees.
double LightnessDifference(const QImage& a, const QImage& b) {
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) differing += ContrastRatio(a.pixelColor(x, y), b.pixelColor(x, y)) >= 1.5;
  return double(differing) / (a.width() * a.height());
}

QLabel* Gear(TShifterWindow& f, int gear) { return f.Control<QLabel>(qPrintable(QStringLiteral("lblGear%1").arg(gear))); }

}  // namespace

class GearContrastTest : public QObject {
  Q_OBJECT
 private slots:
  void numbersReadInEveryThemeAndState_data() {
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("theme");
    QTest::newRow("dark") << QByteArray("L1") << QByteArray("D1");
    QTest::newRow("light") << QByteArray("D1") << QByteArray("L1");
  }
  void numbersReadInEveryThemeAndState() {
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, theme);
    TShifterWindow f;
    // The tab is built in the other theme: the grid follows the user's choice of theme.
    f.Control<QAction>(first.constData())->trigger();
    QVERIFY(f.ShowShifterTab());
    f.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
    f.Control<QAction>(theme.constData())->trigger();

    // Three gear words between them light and darken every number, the mode gear included.
    const uint16_t words[] = {0x0000, 0x0401, 0x0702};
    std::map<int, QImage> unlitBehind, litBehind;
    for (uint16_t word : words) {
      QVERIFY(f.InjectGears(word));
      QTest::qWait(50);  // the layout timer places the numbers
      for (int gear = 1; gear <= 11; ++gear) {
        QLabel* label = Gear(f, gear);
        if (!label->isVisible()) continue;
        const bool lit = word & (1u << (gear - 1));
        const QImage behind = RenderBehind(label);
        const double contrast = TextContrast(Render(label), behind);
        if (contrast < MinimumTextContrast)
          QFAIL(qPrintable(QStringLiteral("gear %1 (%2) reads at %3:1").arg(gear).arg(lit ? "lit" : "unlit").arg(contrast)));
        (lit ? litBehind : unlitBehind)[gear] = behind;
      }
    }
    for (const auto& [gear, behind] : litBehind) {
      if (!unlitBehind.count(gear)) continue;
      const double share = LightnessDifference(behind, unlitBehind.at(gear));
      if (share < 0.1) QFAIL(qPrintable(QStringLiteral("gear %1 lit differs from unlit only by hue").arg(gear)));
    }
  }

  void gridLinesAndEffectNamesStandOut_data() {
    QTest::addColumn<QByteArray>("theme");
    QTest::newRow("dark") << QByteArray("D1");
    QTest::newRow("light") << QByteArray("L1");
  }
  void gridLinesAndEffectNamesStandOut() {
    QFETCH(QByteArray, theme);
    TShifterWindow f;
    QVERIFY(f.ShowShifterTab());
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
    f.Control<QAction>(theme.constData())->trigger();

    // A horizontal line's stroke, 10 pixels into its box, against the grid just above it.
    auto* grid = f.Control<TGridPanel>("ShifterGrid");
    auto* line = f.Control<TGridLine>("y1");
    QVERIFY(!line->hasFocus());
    const QImage picture = Render(grid);
    const int x = grid->width() / 2;
    const QColor stroke = picture.pixelColor(x, line->y() + TGridLine::StrokeOffset);
    const QColor surface = picture.pixelColor(x, line->y() + 2);
    const double lineContrast = ContrastRatio(stroke, surface);
    if (lineContrast < MinimumGraphicContrast)
      QFAIL(qPrintable(QStringLiteral("the grid lines stand out at %1:1").arg(lineContrast)));

    f.Control<QAction>("LiveTelemetry1")->trigger();
    auto* telemetry = f.form->findChild<TTelemetryWindow*>();
    QVERIFY(telemetry && QTest::qWaitForWindowExposed(telemetry));
    const QList<QCheckBox*> effects = telemetry->findChildren<QCheckBox*>(QRegularExpression(QStringLiteral("^chkEffect")));
    QCOMPARE(effects.size(), qsizetype(EffectCount));
    for (QCheckBox* box : effects) {
      const double contrast = TextContrast(Render(box), RenderBehind(box));
      if (contrast < MinimumTextContrast)
        QFAIL(qPrintable(QStringLiteral("\"%1\" reads at %2:1").arg(box->text()).arg(contrast)));
    }
  }
};

QTEST_MAIN(GearContrastTest)
#include "GearContrastTest.moc"
