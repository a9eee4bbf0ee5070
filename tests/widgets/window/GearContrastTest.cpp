// The gear numbers on the shifter grid and on the circles below it, measured on the rendered
// window in both themes: every number reads at 4.5:1 or better against what is drawn behind it,
// lit or not, and a lit number differs from an unlit one by more than its hue.

#include <algorithm>
#include <map>
#include <vector>

#include <QAction>
#include <QLabel>

#include "ShifterFixture.h"
#include "views/controls/uContrast.h"

using namespace brevak;
using brevak::testkit::TShifterWindow;

namespace {

QImage Render(QLabel* label) {
  QWidget* window = label->window();
  return window->grab(QRect(label->mapTo(window, QPoint(0, 0)), label->size())).toImage();
}

// The label drawn without its number: what the number is read against.
QImage RenderBehind(QLabel* label) {
  const QString text = label->text();
  label->setText(QString());
  QImage behind = Render(label);
  label->setText(text);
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
};

QTEST_MAIN(GearContrastTest)
#include "GearContrastTest.moc"
