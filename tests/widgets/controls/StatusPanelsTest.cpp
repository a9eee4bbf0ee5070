// A status message longer than its panel is cut short on the screen; hovering the panel shows it
// whole. Short texts, and the owner-drawn lights, have no tooltip.

#include <QtTest>

#include "views/controls/TStatusPanels.h"

using brevak::TStatusPanels;

class StatusPanelsTest : public QObject {
  Q_OBJECT
 private slots:
  void aCutTextShowsWholeAsTooltip_data() {
    QTest::addColumn<int>("panel");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("tooltip");
    const QString longText = QStringLiteral("Recording stopped: the disk has less than 500 MB free. ").repeated(3);
    QTest::newRow("cut message") << 0 << longText << true;
    QTest::newRow("short message") << 0 << QStringLiteral("Saved") << false;
    QTest::newRow("cut version") << 2 << QStringLiteral("1.2.3.4 (a long firmware name)") << true;
    QTest::newRow("owner-drawn light") << 1 << longText << false;
  }
  void aCutTextShowsWholeAsTooltip() {
    QFETCH(int, panel);
    QFETCH(QString, text);
    QFETCH(bool, tooltip);
    TStatusPanels panels({{200, QString()}, {19, QString(), true}, {50, QString()}, {50, QString()}});
    panels.resize(400, 20);
    panels.SetText(panel, text);
    const QPoint inside = panels.PanelRect(panel).center();
    QCOMPARE(panels.ToolTipAt(inside), tooltip ? text : QString());
  }
};

QTEST_MAIN(StatusPanelsTest)
#include "StatusPanelsTest.moc"
