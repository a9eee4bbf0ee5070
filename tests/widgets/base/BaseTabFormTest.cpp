// The Base tab and the Preferences dialog: every named control is where the handlers expect it,
// with its caption, range, step, decimals, items and default; the track bar's position tip and the
// "Game Effects" roll-out panel behave as the user sees them; the pictures keep the sizes and
// colours the forms and the wheel animation rely on.

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>
#include <memory>

#include "views/controls/TImage32.h"
#include "views/controls/TRollOutPanel.h"
#include "views/controls/TScrollingText.h"
#include "views/controls/TTrackBar.h"
#include "ui_TabBase.h"
#include "widgets/window/WindowFixture.h"
#include "ui_fSettings.h"

// The pictures live in a static library; referencing its initialiser keeps them linked in.
static void initPictures() { Q_INIT_RESOURCE(brevak); }

namespace brevak {
namespace {

// The two forms built on their own, for the controls' own behaviour.
std::unique_ptr<QWidget> createControlsRoot() {
  // The Base tab page and the Preferences dialog are both children of one root, so resetting FRoot
  // in cleanup deletes both; setupUi gives the page its designed size, and the root takes that
  // size so the page fits when the root is shown.
  auto root = std::make_unique<QWidget>();
  auto* page = new QWidget(root.get());
  Ui::TabBase().setupUi(page);
  root->resize(page->size());
  auto* dialog = new QDialog(root.get());
  Ui::TFormSettings().setupUi(dialog);
  return root;
}

// What the user reads as the control's caption: a button's or check box's text, a group box's or
// panel's title, a dialog's window title, or else the text of the label that names the control.
QString captionOf(const QWidget* root, const QWidget* control) {
  // The order matters: push buttons and check boxes are both QAbstractButton; the dialog is a
  // window because a QDialog stays a top-level window even with a parent, so it yields its window
  // title ("Preferences").
  if (const auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
  if (const auto* group = qobject_cast<const QGroupBox*>(control)) return group->title();
  if (const auto* panel = qobject_cast<const TRollOutPanel*>(control)) return panel->title();
  if (control->isWindow()) return control->windowTitle();
  // Only a label whose buddy is this control counts, and the first such label wins; with none, the
  // caption is an empty string, which is what the AngleInput row expects.
  for (const QLabel* label : root->findChildren<QLabel*>())
    if (label->buddy() == control) return label->text();
  return {};
}

QStringList itemsOf(const QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

// A few facts have no Qt property of their own; everything else is read as a property.
QVariant readFact(const QWidget* root, const QWidget* control, const QByteArray& fact) {
  // readFact runs only after the test has checked that the control inherits the row's class, so
  // the casts for items, bitmapSize and backgroundSize get the class the row names.
  if (fact == "caption") return captionOf(root, control);
  if (fact == "items") return itemsOf(qobject_cast<const QComboBox*>(control));
  if (fact == "hidden") return control->isHidden();
  // Returned as an int so it compares equal with the row's int(Qt::PointingHandCursor).
  if (fact == "cursorShape") return int(control->cursor().shape());
  if (fact == "bitmapSize") return qobject_cast<const TImage32*>(control)->bitmap().size();
  if (fact == "backgroundSize")
    return qobject_cast<const TScrollingText*>(control)->background().size();
  // For a name the control has no property for, this gives an invalid QVariant, which the test
  // reports as "no such property".
  return control->property(fact.constData());
}

// The data row is named after the control and the fact, e.g. "sMaxAngle minimum", so a failure
// names both.
void row(const char* name, const char* className, const char* fact, const QVariant& expected) {
  QTest::addRow("%s %s", name, fact) << QString::fromLatin1(name) << QByteArray(className)
                                     << QByteArray(fact) << expected;
}

// Adds six rows per track bar, e.g. trackBar("sStopForce", "Stop Force", 0, 10000, 1500) checks
// caption, range 0 to 10000, value 1500, horizontal orientation and no tick marks.
void trackBar(const char* name, const char* caption, int minimum, int maximum, int value) {
  row(name, "brevak::TTrackBar", "caption", caption);
  row(name, "brevak::TTrackBar", "minimum", minimum);
  row(name, "brevak::TTrackBar", "maximum", maximum);
  row(name, "brevak::TTrackBar", "value", value);
  row(name, "brevak::TTrackBar", "orientation", QVariant::fromValue(Qt::Horizontal));
  row(name, "brevak::TTrackBar", "tickPosition", QVariant::fromValue(QSlider::NoTicks));
}

// The same seven facts fit a plain QDoubleSpinBox, which is why the class can be overridden, as
// AngleInput does.
void decimalEdit(const char* name, const char* caption, int decimals, double minimum,
                 double maximum, double step, double value, bool enabled = true,
                 const char* className = "brevak::TDecimalSpinEdit") {
  row(name, className, "caption", caption);
  row(name, className, "decimals", decimals);
  row(name, className, "minimum", minimum);
  row(name, className, "maximum", maximum);
  row(name, className, "singleStep", step);
  row(name, className, "value", value);
  row(name, className, "enabled", enabled);
}

void checkBox(const char* name, const char* caption, bool checked, bool enabled = true) {
  row(name, "QCheckBox", "caption", caption);
  row(name, "QCheckBox", "checked", checked);
  row(name, "QCheckBox", "enabled", enabled);
}

void pushButton(const char* name, const char* caption) { row(name, "QPushButton", "caption", caption); }

void groupBox(const char* name, const char* caption) { row(name, "QGroupBox", "caption", caption); }

// Each user effect is a checkable group, checked at design time, holding a force bar (0 to 10000,
// at 10000) and a gain bar (0 to 100, at 100); every group reuses the captions "Force" and "Gain",
// each found through its own buddy label.
void userEffectGroup(const char* group, const char* caption, const char* force, const char* gain) {
  groupBox(group, caption);
  row(group, "QGroupBox", "checkable", true);
  row(group, "QGroupBox", "checked", true);
  trackBar(force, "Force", 0, 10000, 10000);
  trackBar(gain, "Gain", 0, 100, 100);
}

}  // namespace

class BaseTabFormTest : public QObject {
  Q_OBJECT

 private slots:
  // Set once, before any form is built, so every form in the run is laid out with the same
  // 13-pixel font.
  void initTestCase() {
    initPictures();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    QApplication::setFont(font);
  }

  // Runs before every test function and every data row, so a panel left expanded or a slider left
  // moved never carries into the next test.
  void init() { FRoot = createControlsRoot(); }
  void cleanup() { FRoot.reset(); }

  // Each row names a control, the class it must inherit, the fact read by readFact and the value
  // that fact must have.
  void controlsHaveTheirDesignValues_data() {
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QByteArray>("className");
    QTest::addColumn<QByteArray>("fact");
    QTest::addColumn<QVariant>("expected");

    // Steering.
    groupBox("GroupSteering", "Steering");
    // Steps, page steps and ticks are all 90: the range 180 to 1080 spans ten steps, and the
    // default 900 sits eight steps above the minimum.
    trackBar("sMaxAngle", "Max Angle", 180, 1080, 900);
    row("sMaxAngle", "brevak::TTrackBar", "singleStep", 90);
    row("sMaxAngle", "brevak::TTrackBar", "pageStep", 90);
    row("sMaxAngle", "brevak::TTrackBar", "tickInterval", 90);
    // No label names the angle box, so its caption is the empty string.
    decimalEdit("AngleInput", "", 0, 180, 1080, 1, 900, true, "QDoubleSpinBox");
    pushButton("btnDecWheel", "-");
    pushButton("btnIncWheel", "+");
    pushButton("btnCalibrate", "Calibrate");
    pushButton("btnCenterize", "Centerize");

    // Force settings and filters.
    groupBox("GroupForceSettings", "Force Settings");
    trackBar("sStopForce", "Stop Force", 0, 10000, 1500);
    trackBar("sMinForce", "Min Force", 0, 10000, 0);
    trackBar("sMaxForce", "Max Force", 0, 10000, 10000);
    groupBox("GroupAdvancedFilter", "Advanced Filter");
    decimalEdit("edtQFactor", "Q Factor", 4, 0, 100, 0.01, 0.7071);
    decimalEdit("edtPeakGain", "Peak Gain", 4, -100, 100, 0.1, 0);
    trackBar("sOverallFilter", "Overall", 0, 10000, 0);
    trackBar("sDamperFilter", "Damper", 0, 10000, 200);
    trackBar("sInertiaFilter", "Inertia", 0, 10000, 200);
    trackBar("sFrictionFilter", "Friction", 0, 10000, 200);

    // Game effects and the roll-out panel over them.
    trackBar("sOverall", "Overall", 0, 100, 30);
    // Telemetry starts both unchecked and disabled.
    checkBox("chkEnableTelemetry", "Enable Telemetry", false, false);
    checkBox("chkReverseForce", "Reverse Force", false);
    row("gameEffectPanel", "brevak::TRollOutPanel", "caption", "Game Effects");
    row("gameEffectPanel", "brevak::TRollOutPanel", "collapsed", true);
    // The same 436 is the expanded height the roll-out test expects on its first click.
    row("gameEffectPanel", "brevak::TRollOutPanel", "expandedHeight", 436);
    trackBar("sConstantGain", "Constant Gain", 0, 100, 100);
    trackBar("sRampGain", "Ramp Gain", 0, 100, 100);
    trackBar("sSquareGain", "Square Gain", 0, 100, 100);
    trackBar("sSineGain", "Sine Gain", 0, 100, 100);
    trackBar("sTriangleGain", "Triangle Gain", 0, 100, 100);
    trackBar("sSawtoothUpGain", "Sawtooth Up", 0, 100, 100);
    trackBar("sSawtoothDownGain", "Sawtooth Down", 0, 100, 100);
    trackBar("sSpringGain", "Spring Gain", 0, 100, 100);
    trackBar("sDamperGain", "Damper Gain", 0, 100, 100);
    trackBar("sInertiaGain", "Inertia Gain", 0, 100, 100);
    trackBar("sFrictionGain", "Friction Gain", 0, 100, 100);

    // User effects.
    groupBox("GroupUserEffects", "User Effects");
    userEffectGroup("GroupUserDamper", "Damper", "userDamperForce", "userDamperGain");
    userEffectGroup("GroupUserFriction", "Friction", "userFrictionForce", "userFrictionGain");
    userEffectGroup("GroupUserInertia", "Inertia", "userInertiaForce", "userInertiaGain");
    userEffectGroup("GroupUserSpring", "Spring", "userSpringForce", "userSpringGain");
    groupBox("GroupEffect", "Effect");
    trackBar("userEffectOffset", "Offset", 0, 10000, 0);
    trackBar("userEffectGain", "Gain", 0, 10000, 10000);
    trackBar("userEffectSaturation", "Saturation", 0, 10000, 10000);
    trackBar("userEffectCoefficient", "Coefficient", 0, 10000, 10000);

    // Wheel animation: a 200 × 200 picture shown stretched on 192 × 192 at (75, 70).
    groupBox("GroupWheelAnim", "");
    checkBox("chkAnimate", "Enable animation", false);
    row("DstImg", "brevak::TImage32", "geometry", QRect(75, 70, 192, 192));
    row("DstImg", "brevak::TImage32", "hidden", false);
    // The two hidden source pictures hold 200 × 200 bitmaps, the same size
    // picturesKeepTheirContract demands of the dark and white wheel images.
    for (const char* source : {"SrcDark", "SrcWhite"}) {
      row(source, "brevak::TImage32", "hidden", true);
      row(source, "brevak::TImage32", "bitmapSize", QSize(200, 200));
    }

    // Bottom bar.
    pushButton("btnApply", "Apply");
    groupBox("GroupInfo", "Info");
    row("InfoText", "brevak::TScrollingText", "lines",
        QStringList{"Brevak Configuration", "Made by Brevak. Thank you for riding with us."});
    // The background picture and the widget are both 440 × 36, the size the pictures test also
    // demands of the info and theme backgrounds.
    row("InfoText", "brevak::TScrollingText", "backgroundSize", QSize(440, 36));
    row("InfoText", "brevak::TScrollingText", "size", QSize(440, 36));
    row("donateMe", "brevak::TImage32", "cursorShape", int(Qt::PointingHandCursor));
    row("donateMe", "brevak::TImage32", "bitmapSize", QSize(112, 30));
    groupBox("GroupProfiles", "Profiles");
    row("cProfiles", "QComboBox", "items",
        QStringList{"Profile 1", "Profile 2", "Profile 3", "Profile 4", "Profile 5"});
    row("cProfiles", "QComboBox", "currentIndex", 0);
    row("cProfiles", "QComboBox", "editable", false);
    pushButton("btnLoadProfile", "Load");
    pushButton("btnSaveProfile", "Save");

    // Preferences dialog.
    row("TFormSettings", "QDialog", "caption", "Preferences");
    // Equal minimum and maximum sizes keep the dialog fixed at 460 × 360.
    row("TFormSettings", "QDialog", "minimumSize", QSize(460, 360));
    row("TFormSettings", "QDialog", "maximumSize", QSize(460, 360));
    groupBox("GroupOptions", "Options");
    // The force multiplier shows two decimals over 1 to 100 and starts disabled.
    decimalEdit("forceMultiplier", "Force Multiplier", 2, 1, 100, 1, 1.0, false);
    checkBox("chkEnableEncoderPosFix", "Enable Encoder Position Correction", false);
    checkBox("chkEnableDebug", "Enable debug mode", false);
    pushButton("btnOK", "OK");
    pushButton("btnCancel", "Cancel");
  }

  // Checked on the real main window, which builds its Base tab from this form and owns the
  // Preferences dialog.
  void controlsHaveTheirDesignValues() {
    QFETCH(QString, objectName);
    QFETCH(QByteArray, className);
    QFETCH(QByteArray, fact);
    QFETCH(QVariant, expected);

    // A fresh main window without devices is built for every data row, so no row sees changes made
    // by another.
    testkit::TWindowFixture window(testkit::TWindowFixture::NoDevices());
    QWidget* root = window.form.get();
    const QList<QWidget*> found = root->findChildren<QWidget*>(objectName);
    // Exactly one match is demanded: a duplicated object name fails here instead of silently
    // testing whichever widget comes first.
    QCOMPARE(found.size(), 1);
    const QWidget* control = found.first();
    // On a wrong class the failure message is the control's actual class name.
    QVERIFY2(control->inherits(className.constData()), control->metaObject()->className());
    const QVariant actual = readFact(root, control, fact);
    QVERIFY2(actual.isValid(), "no such property");
    QCOMPARE(actual, expected);
  }

  void trackBarShowsItsPositionAboveTheThumb() {
    showRoot();
    auto* bar = FRoot->findChild<TTrackBar*>(QStringLiteral("sStopForce"));
    QVERIFY(bar != nullptr);

    // Resting on the track bar: an ordinary tool tip with the position.
    const int start = bar->value();
    // The help event goes to the thumb's centre in the bar's own coordinates, with the matching
    // global position, as a resting mouse would send it.
    const QPoint thumb = bar->thumbRect().center();
    QHelpEvent help(QEvent::ToolTip, thumb, bar->mapToGlobal(thumb));
    QApplication::sendEvent(bar, &help);
    QCOMPARE(QToolTip::text(), QString::number(start));
    QToolTip::hideText();

    // Dragging: the tip follows the thumb, just above it, and goes when the thumb is let go.
    QTest::mousePress(bar, Qt::LeftButton, {}, thumb);
    // The drag tip is a separate label found by its object name, not the ordinary tool tip checked
    // above.
    auto* tip = bar->findChild<QLabel*>(QStringLiteral("positionTip"));
    QVERIFY(tip != nullptr);
    QVERIFY(tip->isVisible());
    QCOMPARE(tip->text(), QString::number(start));

    // Dragging 60 pixels to the right on a horizontal bar must raise the value, and the tip's text
    // must follow it.
    QTest::mouseMove(bar, thumb + QPoint(60, 0));
    QVERIFY(bar->value() > start);
    QCOMPARE(tip->text(), QString::number(bar->value()));
    const QRect moved = bar->thumbRect();
    const QPoint thumbTop = bar->mapToGlobal(QPoint(moved.center().x(), moved.top()));
    // The tip's geometry is compared with global coordinates from mapToGlobal: its bottom must lie
    // above the thumb's top and its centre within one pixel of the thumb's centre.
    QVERIFY(tip->geometry().bottom() < thumbTop.y());
    QVERIFY(qAbs(tip->geometry().center().x() - thumbTop.x()) <= 1);

    // Releasing the button ends the drag and must hide the tip.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, thumb + QPoint(60, 0));
    QVERIFY(!tip->isVisible());
  }

  void rollOutPanelExpandsOverTheGroupsBelowAndCollapses() {
    showRoot();
    auto* panel = FRoot->findChild<TRollOutPanel*>(QStringLiteral("gameEffectPanel"));
    QVERIFY(panel != nullptr);
    auto* gain = panel->findChild<QWidget*>(QStringLiteral("sConstantGain"));
    QSignalSpy expanded(panel, &TRollOutPanel::afterExpand);
    QSignalSpy collapsed(panel, &TRollOutPanel::afterCollapse);

    // Collapsed, the panel is only as tall as its header, and the controls inside it are hidden.
    QCOMPARE(panel->height(), panel->headerHeight());
    QVERIFY(!gain->isVisible());
    QCOMPARE(panel->header()->arrowType(), Qt::DownArrow);

    QTest::mouseClick(panel->header(), Qt::LeftButton);
    QCOMPARE(expanded.count(), 1);
    QVERIFY(!panel->isCollapsed());
    QCOMPARE(panel->height(), 436);
    QVERIFY(gain->isVisible());
    QCOMPARE(panel->header()->arrowType(), Qt::UpArrow);
    // What the user sees of both groups is now the panel, to their last row of pixels.
    QWidget* page = panel->parentWidget();
    for (const char* name : {"GroupGameEffects", "GroupWheelAnim"}) {
      const auto* group = FRoot->findChild<QWidget*>(QString::fromLatin1(name));
      QVERIFY2(panel->geometry().contains(group->geometry()), name);
      for (const QPoint corner : {group->geometry().center(), group->geometry().bottomLeft(), group->geometry().bottomRight()}) {
        QWidget* hit = page->childAt(corner);
        QVERIFY2(hit == panel || panel->isAncestorOf(hit), name);
      }
    }

    QTest::mouseClick(panel->header(), Qt::LeftButton);
    QCOMPARE(collapsed.count(), 1);
    QVERIFY(panel->isCollapsed());
    QCOMPARE(panel->height(), panel->headerHeight());
    QVERIFY(!gain->isVisible());

    // Expanded again, a click anywhere else rolls it up.
    QTest::mouseClick(panel->header(), Qt::LeftButton);
    QTest::mouseClick(FRoot->findChild<QWidget*>(QStringLiteral("btnCalibrate")), Qt::LeftButton);
    QCOMPARE(expanded.count(), 2);
    QCOMPARE(collapsed.count(), 2);
    QVERIFY(panel->isCollapsed());

    // A height given to the collapsed panel is the height it expands to; it stays rolled up.
    panel->resize(panel->width(), 300);
    QCOMPARE(panel->height(), panel->headerHeight());
    QTest::mouseClick(panel->header(), Qt::LeftButton);
    QCOMPARE(panel->height(), 300);
  }

  void donationPictureIsALink() {
    showRoot();
    auto* picture = FRoot->findChild<TImage32*>(QStringLiteral("donateMe"));
    QVERIFY(picture != nullptr);
    QSignalSpy clicked(picture, &TImage32::clicked);

    QTest::mouseClick(picture, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    // A press that ends outside the picture, or a click with another button, is no click.
    QTest::mousePress(picture, Qt::LeftButton);
    QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(-5, -5));
    QTest::mouseClick(picture, Qt::RightButton);
    QCOMPARE(clicked.count(), 1);
  }

  void picturesKeepTheirContract_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    // Each row gives a picture, its exact size and the colour of its corners.
    QTest::addColumn<QColor>("corner");  // invalid: transparent corners, no uniform background

    const QSize infoPanel(440, 36);
    // The theme backgrounds are read from the source tree, the others from the compiled resources
    // that initPictures links in.
    const QString themes = QStringLiteral(BREVAK_SOURCE_DIR "/themes/");
    QTest::newRow("dark wheel") << ":/images/wheel_dark.png" << QSize(200, 200) << QColor(0x3A3A3A);
    QTest::newRow("white wheel") << ":/images/wheel_white.png" << QSize(200, 200) << QColor(0xEBEBEB);
    QTest::newRow("connected light") << ":/images/logo.png" << QSize(16, 16) << QColor();
    QTest::newRow("offline light") << ":/images/offline.png" << QSize(16, 16) << QColor();
    QTest::newRow("gear circle") << ":/images/circle_red.png" << QSize(36, 36) << QColor();
    QTest::newRow("design-time info background") << ":/images/info_bg.png" << infoPanel << QColor();
    QTest::newRow("dark theme background") << themes + "bg_dark.png" << infoPanel << QColor();
    QTest::newRow("light theme background") << themes + "bg_light.png" << infoPanel << QColor();
  }

  void picturesKeepTheirContract() {
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(QColor, corner);

    // A file that fails to load gives a null image of size 0 × 0, so the size check fails.
    const QImage image(file);
    QCOMPARE(image.size(), size);
    if (!corner.isValid()) return;
    // The animation rotates these pictures and relies on them covering every pixel.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // Every pixel must be fully opaque.
    for (int y = 0; y < argb.height(); ++y)
      for (int x = 0; x < argb.width(); ++x) QCOMPARE(qAlpha(argb.pixel(x, y)), 255);
    // The corner points assume 200 × 200, which the size check has already confirmed for both rows
    // with a corner colour.
    for (const QPoint p : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 199), QPoint(199, 199)})
      QCOMPARE(argb.pixelColor(p), corner);
  }

 private:
  // The root is shown and exposed before the mouse tests, so geometry, childAt and mouse events
  // act on laid-out, visible widgets.
  void showRoot() {
    FRoot->show();
    QVERIFY(QTest::qWaitForWindowExposed(FRoot.get()));
  }

  // Built in init and deleted in cleanup; it owns the page and the dialog.
  std::unique_ptr<QWidget> FRoot;
};

}  // namespace brevak

QTEST_MAIN(brevak::BaseTabFormTest)
#include "BaseTabFormTest.moc"
