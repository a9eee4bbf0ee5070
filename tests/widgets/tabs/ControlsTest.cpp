// The custom controls of the Shifter and Debug tabs: the grid line's stroke and mouse signals,
// the grid panel's trail, the colour selector's device colour format, the file name edit's length
// limit and dropped files.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QUrl>
#include <QVBoxLayout>
#include <QtTest>

#include "views/controls/TColorSelector.h"
#include "views/controls/TFileNameEdit.h"
#include "views/controls/TGridLine.h"
#include "views/controls/TGridPanel.h"
#include "views/controls/uContrast.h"

using brevak::TColorSelector;
using brevak::TFileNameEdit;
using brevak::TGridLine;
using brevak::TGridPanel;

namespace {

// The check compares pixels to this colour exactly, so it has to be one the grab reproduces
// unchanged, such as this opaque red.
const QColor StrokeColor(Qt::red);

// Window is set to blue, away from the stroke colour. Otherwise a background pixel beside the
// stroke could equal StrokeColor, and the checks that offsets 8, 9, 12 and 13 are off the stroke
// would fail.
QPalette LinePalette() {
  QPalette palette;
  palette.setColor(QPalette::ToolTipBase, StrokeColor);
  palette.setColor(QPalette::Window, Qt::blue);
  return palette;
}

// Sends a drag over and a drop onto the edit; returns whether the drop was taken.
bool DropUrls(TFileNameEdit& edit, const QList<QUrl>& urls) {
  // Both events point at this stack object, so it has to outlive both sendEvent calls. It does,
  // because sendEvent delivers at once and returns afterwards.
  QMimeData mime;
  mime.setUrls(urls);
  // The drop is sent only if the enter event was accepted. A real drag would never deliver a drop
  // to a widget that refused the enter.
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&edit, &enter);
  if (!enter.isAccepted()) return false;
  // This uses the same point and action as the enter, so the edit sees one drag that ends where it
  // began.
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&edit, &drop);
  return drop.isAccepted();
}

}  // namespace

// Each slot builds its controls on the stack with nothing shared between slots, so the slots can
// run in any order. Only the focus test shows a real window.
class ControlsTest : public QObject {
  Q_OBJECT

 private slots:
  // The stroke is 2 px in the tool-tip base colour, 10 px inside the box's left or top edge.
  void gridLineDrawsItsStrokeTenPixelsIn_data() {
    // Both sizes are 300 px along the line and 20 px across it. The along offsets 0, 150 and 299
    // therefore cover both ends and the middle of the line.
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<QSize>("size");
    QTest::newRow("vertical") << Qt::Vertical << QSize(20, 300);
    QTest::newRow("horizontal") << Qt::Horizontal << QSize(300, 20);
  }
  void gridLineDrawsItsStrokeTenPixelsIn() {
    QFETCH(Qt::Orientation, orientation);
    QFETCH(QSize, size);
    TGridLine line;
    line.setOrientation(orientation);
    line.setPalette(LinePalette());
    line.resize(size);
    // grab renders the widget into a pixmap without it being shown, so no window is needed to read
    // its pixels.
    const QImage image = line.grab().toImage();
    QCOMPARE(image.size(), size);
    // Offsets across the line: 10 and 11 carry the stroke, their neighbours don't.
    for (int across = 8; across <= 13; ++across)
      for (int along : {0, 150, 299}) {
        // A vertical line runs along y, so "across" becomes x. A horizontal line swaps the two.
        // With across 10 and along 150, the vertical case reads (10,150) and the horizontal case
        // reads (150,10).
        const QPoint at = orientation == Qt::Vertical ? QPoint(across, along) : QPoint(along, across);
        // The pixel must match the stroke colour exactly when it is on offset 10 or 11, and must
        // not match anywhere else. This catches a stroke that is shifted, thinner or wider.
        const bool onStroke = across == 10 || across == 11;
        QVERIFY2((image.pixelColor(at) == StrokeColor) == onStroke,
                 qPrintable(QStringLiteral("pixel %1,%2").arg(at.x()).arg(at.y())));
      }
  }

  // The second rename checks that the tool tip follows every change of the object name, not only
  // the first one.
  void gridLineHintIsItsNameInCapitals() {
    TGridLine line;
    line.setObjectName(QStringLiteral("x1"));
    QCOMPARE(line.toolTip(), QStringLiteral("X1"));
    line.setObjectName(QStringLiteral("y2"));
    QCOMPARE(line.toolTip(), QStringLiteral("Y2"));
  }

  // The window drags the line from the screen positions of the events it is handed.
  void gridLinePassesEveryMouseEventOn() {
    TGridLine line;
    // This is the same 20 x 300 box the vertical lines have on the Shifter grid.
    line.resize(20, 300);
    QList<std::tuple<QEvent::Type, QPointF, QPointF, Qt::MouseButton>> seen;
    // The values are copied out while the signal is being emitted. Each event dies at the end of
    // its block, so holding a pointer to it would not be enough.
    auto record = [&seen](QMouseEvent* e) {
      seen.append({e->type(), e->position(), e->globalPosition(), e->button()});
    };
    // All three signals feed one list, so the order of the entries in seen is the order in which
    // the signals were emitted.
    connect(&line, &TGridLine::mouseDown, this, record);
    connect(&line, &TGridLine::mouseMove, this, record);
    connect(&line, &TGridLine::mouseUp, this, record);

    // One event at a time: events of the same device share their point data while they live.
    const QPointF local(10, 40), global(500, 300), step(0, 7);
    // This is read after the press block ends, so the accepted flag is copied out while the event
    // still exists.
    bool pressTaken = false;
    {
      QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(&line, &press);
      pressTaken = press.isAccepted();  // so the line keeps the mouse for the moves that follow
    }
    {
      // A drag move carries no button of its own (NoButton), but the left button is still held
      // (LeftButton in buttons). The release then reports the left button with none held.
      QMouseEvent move(QEvent::MouseMove, local + step, global + step, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(&line, &move);
    }
    {
      QMouseEvent release(QEvent::MouseButtonRelease, local + step, global + step, Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
      QCoreApplication::sendEvent(&line, &release);
    }

    // Exactly three entries mean each event produced one signal, with none dropped or repeated.
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen[0], std::make_tuple(QEvent::MouseButtonPress, local, global, Qt::LeftButton));
    QCOMPARE(seen[1], std::make_tuple(QEvent::MouseMove, local + step, global + step, Qt::NoButton));
    QCOMPARE(seen[2], std::make_tuple(QEvent::MouseButtonRelease, local + step, global + step, Qt::LeftButton));
    QVERIFY(pressTaken);
  }

  void gridLinePositionIsLeftOrTopOfItsBox() {
    TGridLine vertical, horizontal;
    horizontal.setOrientation(Qt::Horizontal);
    // These are the x1 and y1 geometries from the Shifter table, including the negative offsets
    // that push the lines past the grid's edges.
    vertical.setGeometry(52, -22, 20, 300);
    horizontal.setGeometry(-20, 82, 300, 20);
    // position reads x for a vertical line and y for a horizontal one. The negative other
    // coordinate plays no part in it.
    QCOMPARE(vertical.position(), 52);
    QCOMPARE(horizontal.position(), 82);
    // setPosition moves only that coordinate. For example, 52 becomes 70 while y, width and height
    // stay as they were.
    vertical.setPosition(70);
    horizontal.setPosition(100);
    QCOMPARE(vertical.geometry(), QRect(70, -22, 20, 300));
    QCOMPARE(horizontal.geometry(), QRect(-20, 100, 300, 20));
  }

  void gridPanelKeepsATrailUntilWiped() {
    TGridPanel panel;
    panel.resize(255, 255);
    QPixmap marker(16, 16);
    marker.fill(Qt::red);
    // The point is the marker's top-left corner. The 16 px marker at (100,200) covers pixels 100
    // to 115 and 200 to 215, so (115,215) is its bottom-right pixel.
    panel.paintTrail(QPoint(10, 20), marker);
    panel.paintTrail(QPoint(100, 200), marker);
    const QImage shown = panel.grab().toImage();
    QCOMPARE(shown.pixelColor(10, 20), QColor(Qt::red));
    QCOMPARE(shown.pixelColor(115, 215), QColor(Qt::red));
    // (60,60) lies outside both markers, so it shows the bare surface. Only rgb() is compared,
    // which leaves alpha out of the check.
    QCOMPARE(shown.pixelColor(60, 60).rgb(), panel.surfaceColor().rgb());

    // After the wipe, the pixel where the first marker was drawn shows the surface again.
    panel.wipeTrail();
    QCOMPARE(panel.grab().toImage().pixelColor(10, 20).rgb(), panel.surfaceColor().rgb());
  }

  // The lines must show on the grid in either theme.
  void gridPanelSetsTheLinesOff_data() {
    // Each row sets four palette roles and the surface colour that is expected to result from
    // them.
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("lines");
    QTest::addColumn<QColor>("dark");
    QTest::addColumn<QColor>("light");
    QTest::addColumn<QColor>("surface");
    // In this row the base is already far from the lines, so the surface is simply the base
    // colour.
    QTest::newRow("base far from the lines") << QColor(0x20, 0x20, 0x20) << QColor(0xFF, 0xFF, 0xDC)
                                             << QColor(0x10, 0x10, 0x10) << QColor(0x60, 0x60, 0x60)
                                             << QColor(0x20, 0x20, 0x20);
    // The shade that sets the lines off better, deepened until they stand out at 3:1: the light
    // theme's dark shade #9B9B9B leaves its lines at 2.7:1.
    QTest::newRow("light lines on a light base") << QColor(Qt::white) << QColor(0xFF, 0xFF, 0xDC)
                                                 << QColor(0x9B, 0x9B, 0x9B) << QColor(Qt::white)
                                                 << QColor(0x8F, 0x8F, 0x8F);
    // Here the lines are exactly the base colour. The expected surface #747474 is lighter even
    // than the Light shade #5C5C5C.
    QTest::newRow("dark lines on a dark base") << QColor(0x2B, 0x2B, 0x2B) << QColor(0x2B, 0x2B, 0x2B)
                                               << QColor(0x24, 0x24, 0x24) << QColor(0x5C, 0x5C, 0x5C)
                                               << QColor(0x74, 0x74, 0x74);
  }
  void gridPanelSetsTheLinesOff() {
    QFETCH(QColor, base);
    QFETCH(QColor, lines);
    QFETCH(QColor, dark);
    QFETCH(QColor, light);
    QFETCH(QColor, surface);
    QPalette palette;
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::ToolTipBase, lines);
    palette.setColor(QPalette::Dark, dark);
    palette.setColor(QPalette::Light, light);
    TGridPanel panel;
    panel.setPalette(palette);
    panel.resize(255, 255);
    // The reported colour and the painted centre pixel must both equal the expected surface, so
    // surfaceColor names the colour that is actually drawn.
    QCOMPARE(panel.surfaceColor(), surface);
    QCOMPARE(panel.grab().toImage().pixelColor(128, 128), surface);
    // Whatever the theme, the surface and the lines must be at least MinimumGraphicContrast apart.
    QVERIFY(brevak::ContrastRatio(surface, lines) >= brevak::MinimumGraphicContrast);
  }

  // Devices keep colours as 0x00BBGGRR.
  void colorSelectorConvertsDeviceColours_data() {
    // The three columns are: colorRef is what the device gives, color is the colour it should
    // become, and written is what goes back to the device.
    QTest::addColumn<uint>("colorRef");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<uint>("written");
    QTest::newRow("red") << 0x000000FFu << QColor(255, 0, 0) << 0x000000FFu;
    QTest::newRow("green") << 0x0000FF00u << QColor(0, 255, 0) << 0x0000FF00u;
    QTest::newRow("blue") << 0x00FF0000u << QColor(0, 0, 255) << 0x00FF0000u;
    QTest::newRow("white") << 0x00FFFFFFu << QColor(Qt::white) << 0x00FFFFFFu;
    // 0x00123456 splits into BB=0x12, GG=0x34 and RR=0x56, so red is 0x56 and blue is 0x12.
    QTest::newRow("mixed") << 0x00123456u << QColor(0x56, 0x34, 0x12) << 0x00123456u;
    // The top byte is dropped when the value is read, so this is the only row where written
    // differs from colorRef.
    QTest::newRow("top byte ignored") << 0xFF123456u << QColor(0x56, 0x34, 0x12) << 0x00123456u;
  }
  void colorSelectorConvertsDeviceColours() {
    QFETCH(uint, colorRef);
    QFETCH(QColor, color);
    QFETCH(uint, written);
    QCOMPARE(TColorSelector::fromColorRef(colorRef), color);
    TColorSelector selector;
    selector.setColorRef(colorRef);
    QCOMPARE(selector.color(), color);
    QCOMPARE(selector.colorRef(), written);
    // The expected colour converts back to written, so a value read from the device comes back
    // unchanged apart from its top byte.
    QCOMPARE(TColorSelector::toColorRef(color), written);
  }

  void colorSelectorSignalsOnlyAChange() {
    TColorSelector selector;
    // A new selector starts white. Setting white again therefore changes nothing and must emit
    // nothing.
    QCOMPARE(selector.color(), QColor(Qt::white));
    QSignalSpy changed(&selector, &TColorSelector::colorChanged);
    selector.setColor(Qt::white);
    QCOMPARE(changed.count(), 0);
    // 0x000080FF gives R=0xFF, G=0x80 and B=0x00, which is (255,128,0). This is a real change, so
    // the signal fires once and carries that colour.
    selector.setColorRef(0x000080FFu);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QColor>(), QColor(255, 128, 0));
  }

  void fileNameEditHoldsAtMost255Characters() {
    TFileNameEdit edit;
    QCOMPARE(edit.maxLength(), 255);
    // A text longer than the limit is cut to 255 characters rather than refused.
    edit.setText(QString(300, QLatin1Char('a')));
    QCOMPARE(edit.text().size(), 255);
  }

  // The Debug tab takes the focus away from the whole edit when it is shown.
  void fileNameEditHasAndGivesUpFocusAsOne() {
    // The window holds a second edit, so the file name edit is one of several focusable widgets
    // and not the only place focus can go.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit;
    auto* edit = new TFileNameEdit;
    layout->addWidget(other);
    layout->addWidget(edit);
    window.show();
    QApplication::setActiveWindow(&window);
    // Focus is given only inside the active window, so the test waits for activation before
    // calling setFocus.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    // Focusing the outer control lands on its inner line edit, and the outer control reports focus
    // as well.
    QVERIFY(edit->lineEdit()->hasFocus());
    QVERIFY(edit->hasFocus());
    edit->clearFocus();
    QVERIFY(!edit->lineEdit()->hasFocus());
    QVERIFY(!edit->hasFocus());
  }

  void fileNameEditTakesADroppedFile_data() {
    const QString path = QStringLiteral("/tmp/logs/wheel.log");
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("text");
    // A taken drop shows the file's local path with native separators.
    QTest::newRow("local file") << QList<QUrl>{QUrl::fromLocalFile(path)} << true
                                << QDir::toNativeSeparators(path);
    // Non-local URLs are skipped, and only the first local file is taken. The later file is
    // ignored.
    QTest::newRow("first local file of several")
        << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a.log")), QUrl::fromLocalFile(path),
                       QUrl::fromLocalFile(QStringLiteral("/tmp/other.log"))}
        << true << QDir::toNativeSeparators(path);
    // A drop with no local file is refused, and the old text stays.
    QTest::newRow("web address") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a.log"))} << false
                                 << QStringLiteral("debug.log");
    // Cut short it would name another file: refused, the old name stays.
    QTest::newRow("name longer than the edit holds")
        << QList<QUrl>{QUrl::fromLocalFile(QLatin1Char('/') + QString(255, QLatin1Char('n')))} << false
        << QStringLiteral("debug.log");
    // One slash and 254 letters make 255 characters, exactly maxLength, so the name is taken
    // whole. The row above has 256 characters.
    QTest::newRow("name exactly as long as the edit holds")
        << QList<QUrl>{QUrl::fromLocalFile(QLatin1Char('/') + QString(254, QLatin1Char('n')))} << true
        << QDir::toNativeSeparators(QLatin1Char('/') + QString(254, QLatin1Char('n')));
  }
  void fileNameEditTakesADroppedFile() {
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, taken);
    QFETCH(QString, text);
    TFileNameEdit edit;
    // The edit starts from a known name, so the refused rows can show that it is kept.
    edit.setText(QStringLiteral("debug.log"));
    QSignalSpy changed(&edit, &TFileNameEdit::textChanged);
    QCOMPARE(DropUrls(edit, urls), taken);
    QCOMPARE(edit.text(), text);
    // Each taken drop changes the text exactly once, and a refused drop emits nothing.
    QCOMPARE(changed.count(), taken ? 1 : 0);
    // The inner edit must not take the drop itself, or it would paste the URL as text.
    QVERIFY(!edit.lineEdit()->acceptDrops());
  }
};

QTEST_MAIN(ControlsTest)
#include "ControlsTest.moc"
