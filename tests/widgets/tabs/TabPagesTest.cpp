// The Hardware, Shifter and Debug tab pages: every named control is there with its caption, range,
// step, decimals, items, default and, where the window depends on it, its geometry; and each page
// fits the window without clipping or overlap.

#include <cfloat>
#include <memory>
#include <utility>
#include <vector>

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QTabWidget>
#include <QtTest>

#include "ui_TabDebug.h"
#include "ui_TabHardware.h"
#include "ui_TabShifter.h"
#include "widgets/tabs/DesignCheck.h"
#include "widgets/window/WindowFixture.h"

using namespace brevak::test;

namespace {

// These are the limits of 32-bit signed and unsigned integers and of float, as the spin boxes'
// minimum and maximum. All of them are exact in a double, so they compare equal to what the
// controls report.
constexpr double Int32Min = -2147483648.0;
constexpr double Int32Max = 2147483647.0;
constexpr double UInt32Max = 4294967295.0;
constexpr double FloatMax = FLT_MAX;

// These are the four columns every table test shares, in the order CheckRow fetches them.
void AddColumns() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("className");
  QTest::addColumn<QString>("property");
  QTest::addColumn<QVariant>("expected");
}

// The row is named "<name> <property>", so a failure names both the control and the reading.
void Row(const QString& name, const char* className, const char* property, const QVariant& expected = {}) {
  QTest::addRow("%s %s", qPrintable(name), property)
      << name << QString::fromLatin1(className) << QString::fromLatin1(property) << expected;
}

// One spin box row: caption, enclosing group, decimals, and the range, step and starting value it
// must have.
struct TSpin {
  const char* caption;
  const char* group;
  int decimals;
  double minimum, maximum, step, value;
};

// Each spin box yields seven rows. The class defaults to the program's decimal spin edit, and
// filterFactor passes QDoubleSpinBox instead.
void SpinRows(const QString& name, const TSpin& spin, const char* className = "brevak::TDecimalSpinEdit") {
  Row(name, className, "caption", QString::fromUtf8(spin.caption));
  Row(name, className, "group", QString::fromUtf8(spin.group));
  Row(name, className, "decimals", spin.decimals);
  Row(name, className, "minimum", spin.minimum);
  Row(name, className, "maximum", spin.maximum);
  Row(name, className, "singleStep", spin.step);
  Row(name, className, "value", spin.value);
}

// A drop-down list: no free text.
void ComboRows(const QString& name, const char* caption, const char* group, const QStringList& items,
               int index) {
  // Combos without a buddy label, such as ShifterType and comboDebugStat, pass an empty caption
  // and so get no caption row.
  if (*caption != '\0') Row(name, "QComboBox", "caption", QString::fromUtf8(caption));
  Row(name, "QComboBox", "group", QString::fromUtf8(group));
  Row(name, "QComboBox", "items", items);
  Row(name, "QComboBox", "editable", false);
  // currentIndex is checked only when the expected list has items.
  if (!items.isEmpty()) Row(name, "QComboBox", "currentIndex", index);
}

void CheckBoxRows(const QString& name, const char* text, const char* group, bool checked) {
  Row(name, "QCheckBox", "text", QString::fromUtf8(text));
  Row(name, "QCheckBox", "group", QString::fromUtf8(group));
  Row(name, "QCheckBox", "checked", checked);
}

// Every value label starts out showing "0" before any device data arrives.
void ValueLabelRows(const QString& name, const char* caption, const char* group) {
  Row(name, "QLabel", "text", QStringLiteral("0"));
  Row(name, "QLabel", "caption", QString::fromUtf8(caption));
  Row(name, "QLabel", "group", QString::fromUtf8(group));
}

// This reads the current data row, so it works only inside a test function whose _data function
// called AddColumns.
void CheckRow(QWidget* root) {
  QFETCH(QString, name);
  QFETCH(QString, className);
  QFETCH(QString, property);
  QFETCH(QVariant, expected);
  const QString fault = CheckDesign(root, name, className, property, expected);
  QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// This builds a page from its generated form on a fresh widget, gives it the name the tables and
// messages use, and sizes it to the tab page's area. It is shown so the layouts run. A page that
// is not exposed only produces a warning, and the checks still run against it.
template <class TForm>
std::unique_ptr<QWidget> ShowPage(const char* name) {
  auto page = std::make_unique<QWidget>();
  page->setObjectName(QString::fromLatin1(name));
  TForm form;
  form.setupUi(page.get());
  page->resize(PageWidth, PageHeight);
  page->show();
  if (!QTest::qWaitForWindowExposed(page.get())) qWarning("%s was not exposed", name);
  return page;
}

}  // namespace

class TabPagesTest : public QObject {
  Q_OBJECT

  // The pages built from their forms on their own, for the layout checks.
  QWidget* hardwareRoot() const { return FHardware.get(); }
  QWidget* shifterRoot() const { return FShifter.get(); }
  QWidget* debugRoot() const { return FDebug.get(); }
  // The same pages inside the real main window, shown and laid out, for the tables of controls.
  QWidget* windowPage(const char* name) const {
    // The page is found by object name anywhere under the window form, so the same names work as
    // for the pages built on their own.
    auto* page = FWindow->form->findChild<QWidget*>(QString::fromLatin1(name));
    // Only the first call shows the window and stops the timer. Later calls just switch the tab.
    if (!FWindow->form->isVisible()) {
      FWindow->form->show();
      if (!QTest::qWaitForWindowExposed(FWindow->form.get())) qWarning("the window was not exposed");
      // The Shifter tab's position display fills its values on every tick while the tab shows
      // (its timer runs while the window shows); the tables check the texts the controls start with.
      FWindow->form->findChild<QTimer*>(QStringLiteral("ShifterPos"))->stop();
    }
    // The page is made current and pending events are processed, so it is laid out as it appears
    // on screen before any geometry is read.
    FWindow->form->findChild<QTabWidget*>(QStringLiteral("PageControl"))->setCurrentWidget(page);
    QCoreApplication::processEvents();
    return page;
  }

  // These are the pages built on their own, released in cleanupTestCase.
  std::unique_ptr<QWidget> FHardware, FShifter, FDebug;
  // The main window built without devices, which supplies the pages for the tables of controls.
  std::unique_ptr<brevak::testkit::TWindowFixture> FWindow;

 private slots:
  void initTestCase() {
    // The window first: it registers the pictures the pages show.
    FWindow = std::make_unique<brevak::testkit::TWindowFixture>(brevak::testkit::TWindowFixture::NoDevices());
    // The look is set before the pages are built on their own, so minimumSizeHint and CheckLayout
    // measure them with that style and font.
    UseWindowLook();
    FHardware = ShowPage<Ui::TabHardware>("TabHardware");
    FShifter = ShowPage<Ui::TabShifter>("TabShifter");
    FDebug = ShowPage<Ui::TabDebug>("TabDebug");
  }

  void cleanupTestCase() {
    FHardware.reset();
    FShifter.reset();
    FDebug.reset();
    FWindow.reset();
  }

  void hardwareTab_data() {
    AddColumns();
    const char* axes[] = {"x", "y", "z", "rx", "ry", "rz"};
    // Six axes times Min and Max give twelve spin boxes, named like "xAxisMin" and "rzAxisMax".
    for (const char* axis : axes)
      for (const char* end : {"Min", "Max"}) {
        const QString name = QStringLiteral("%1Axis%2").arg(QLatin1String(axis), QLatin1String(end));
        // The caption bytes are kept in a named variable because TSpin stores only a pointer. A
        // temporary would be gone before SpinRows read it.
        const QByteArray caption = QStringLiteral("%1Axis %2.").arg(QLatin1String(axis), QLatin1String(end)).toUtf8();
        // xAxisMin starts at -100000, every other Min at 0, and every Max at 100000.
        const double value = name == QLatin1String("xAxisMin") ? -100000 : (QLatin1String(end) == "Min" ? 0 : 100000);
        SpinRows(name, {caption.constData(), "Joystick", 0, Int32Min, Int32Max, 1, value});
      }

    // The lists of the PWM and FFB combos are filled from the code tables at run time.
    // Filled by the window from the code tables.
    ComboRows("pwmMode", "Mode", "PWM", {"None", "PWM +/- (H-Bridge)", "PWM & Dir", "PWM 0..50..100"}, 1);
    // The starting index 0 is the first entry, "16.8 kHz".
    ComboRows("pwmFreq", "Frequency", "PWM",
              {"16.8 kHz", "8.4 kHz", "5.6 kHz", "4.2 kHz", "3.36 kHz", "2.1 kHz", "1.0 kHz", "500 Hz", "250 Hz"}, 0);
    // Index 3 selects "2.5 kHz".
    ComboRows("comboFFBFreq", "Frequency", "FFB",
              {"1 kHz", "1.5 kHz", "2 kHz", "2.5 kHz", "3 kHz", "3.5 kHz", "4 kHz"}, 3);

    CheckBoxRows("chkAbsEncoder", "Absolute Encoder", "Encoder", false);
    CheckBoxRows("chkUseZ", "Use Z Index", "Encoder", true);
    CheckBoxRows("chkReverseEncoder", "Reverse Encoder", "Encoder", false);
    // The layout timer sets these three to 300 px every second.
    for (const char* name : {"chkAbsEncoder", "chkUseZ", "chkReverseEncoder"}) {
      // Equal minimum and maximum widths fix each box at 300 px wide.
      Row(name, "QCheckBox", "minimumWidth", 300);
      Row(name, "QCheckBox", "maximumWidth", 300);
    }
    // PPR accepts the whole unsigned 32-bit range and starts at 1000.
    SpinRows("PPR", {"PPR", "Encoder", 0, 0, UInt32Max, 1, 1000});

    ComboRows("PIDMode", "Mode", "PID Controller", {"Automatic", "Manual"}, 0);
    ComboRows("controllerDirection", "Direction", "PID Controller", {"Direct", "Reverse"}, 1);
    // Wide enough for any value the device can report, so none is clamped on the way back.
    SpinRows("edtKp", {"Kp", "PID Controller", 2, -FloatMax, FloatMax, 1, 30});
    SpinRows("edtKi", {"Ki", "PID Controller", 2, -FloatMax, FloatMax, 1, 10});
    SpinRows("edtKd", {"Kd", "PID Controller", 2, -FloatMax, FloatMax, 0.1, 1});
    // The sample time allows two decimals over 0 to UInt32Max and starts at 1.
    SpinRows("edtSampleTime", {"Sample Time (ms)", "PID Controller", 2, 0, UInt32Max, 1, 1});

    Row("btnHardwareApply", "QPushButton", "text", QStringLiteral("Apply"));
    Row("btnHardwareSave", "QPushButton", "text", QStringLiteral("Save"));
    // The Save button must sit wholly to the right of Apply and overlap it vertically.
    Row("btnHardwareSave", "QPushButton", "rightOf", QStringLiteral("btnHardwareApply"));
  }
  void hardwareTab() { CheckRow(windowPage("TabHardware")); }

  void shifterTab_data() {
    AddColumns();
    CheckBoxRows("chkTrails", "Display trails", "Options", false);
    CheckBoxRows("chkAnalogMode", "Analog mode", "Options", false);
    Row("chkAnalogMode", "QCheckBox", "toolTip", QStringLiteral("Analog mode is enabled by default. Untick to use I2C mode"));
    ComboRows("comboInversionMode", "Inversion mode", "Options", {"None", "X Only", "Y Only", "Both"}, 0);
    // The filter factor is a plain QDoubleSpinBox with no decimals, ranging from 0 to 255 and
    // starting at 32.
    SpinRows("filterFactor", {"Filtering factor", "Options", 0, 0, 255, 1, 32}, "QDoubleSpinBox");
    Row("filterFactor", "QDoubleSpinBox", "toolTip", QStringLiteral("If you see noise, increase this value"));

    // The LED group box is also a checkbox. It must be checkable and start unchecked.
    Row("chkEnableLED", "QGroupBox", "title", QStringLiteral("Enable LED Effects"));
    Row("chkEnableLED", "QGroupBox", "checkable", true);
    Row("chkEnableLED", "QGroupBox", "checked", false);
    // "group" starts at the parent, so it names the box that encloses the LED box, not the LED
    // box's own title.
    Row("chkEnableLED", "QGroupBox", "group", QStringLiteral("Options"));
    const std::pair<const char*, const char*> effects[] = {
        {"chkHalloweenEyesEffect", "Halloween Eyes"}, {"chkFadeEffect", "Fade (RGB)"},
        {"chkColorWipeEffect", "Color Wipe"},         {"chkRainbowEffect", "Rainbow"},
        {"chkRainbowCycleEffect", "Rainbow Cycle"},   {"chkTheaterChaseEffect", "Theater Chase"},
        {"chkAnimatedRW", "Animated (R/W)"},          {"chkAnimatedRing", "Animated (Ring)"},
        {"chkFadeWhite", "Fade (Custom)"},            {"chkStrobe", "Strobe"}};
    // Each of the ten effect checkboxes lies inside the LED box and starts unchecked.
    for (const auto& [name, text] : effects) CheckBoxRows(name, text, "Enable LED Effects", false);
    Row("fadeColorSelector", "brevak::TColorSelector", "color", QColor(Qt::white));
    Row("fadeColorSelector", "brevak::TColorSelector", "group", QStringLiteral("Enable LED Effects"));
    Row("fadeColorSelector", "brevak::TColorSelector", "rightOf", QStringLiteral("chkFadeWhite"));

    Row("lblTips", "QLabel", "text", QStringLiteral("Those grid lines are draggable. Make use of  the feature."));
    Row("lblTips", "QLabel", "wordWrap", true);
    Row("lblTips", "QLabel", "group", QStringLiteral("Tips"));
    Row("GroupTips", "QGroupBox", "below", QStringLiteral("GroupShifterOptions"));

    ComboRows("ShifterType", "", "Calibration", {"H-Pattern", "Sequential"}, 0);
    Row("btnShifterCalibrate", "QPushButton", "text", QStringLiteral("Calibrate"));
    Row("btnShifterCalibrate", "QPushButton", "group", QStringLiteral("Calibration"));
    Row("ShifterGrid", "QWidget", "group", QStringLiteral("Calibration"));
    // Size, minimum and maximum are all 255 x 255, so the grid cannot be stretched away from the
    // trail panel's area.
    Row("ShifterGrid", "QWidget", "size", QSize(255, 255));
    Row("ShifterGrid", "QWidget", "minimumSize", QSize(255, 255));
    Row("ShifterGrid", "QWidget", "maximumSize", QSize(255, 255));

    const std::pair<const char*, int> verticalLines[] = {{"x1", 52}, {"x2", 112}, {"x3", 175}};
    for (const auto& [name, left] : verticalLines) {
      Row(name, "brevak::TGridLine", "parent", QStringLiteral("ShifterGrid"));
      // The 300 px length and the -22 top let each line stick out past both edges of the 255 px
      // grid. The 20 px width gives room to grab it.
      Row(name, "brevak::TGridLine", "geometry", QRect(left, -22, 20, 300));
      Row(name, "brevak::TGridLine", "orientation", QVariant::fromValue(Qt::Vertical));
      // The tool tip is the name in capitals, for example x1 becomes "X1", as in the grid line
      // test.
      Row(name, "brevak::TGridLine", "toolTip", QString::fromLatin1(name).toUpper());
    }
    const std::pair<const char*, int> horizontalLines[] = {{"y1", 82}, {"y2", 164}};
    for (const auto& [name, top] : horizontalLines) {
      Row(name, "brevak::TGridLine", "parent", QStringLiteral("ShifterGrid"));
      // Horizontal lines mirror the vertical ones: they start at x -20 and are 300 wide and 20
      // tall.
      Row(name, "brevak::TGridLine", "geometry", QRect(-20, top, 300, 20));
      Row(name, "brevak::TGridLine", "orientation", QVariant::fromValue(Qt::Horizontal));
      Row(name, "brevak::TGridLine", "toolTip", QString::fromLatin1(name).toUpper());
    }
    // Where the gear layout puts the labels for the lines' start positions.
    const int lefts[] = {26, 82, 143, 215};
    const int tops[] = {26, 194};
    for (int gear = 1; gear <= 8; ++gear) {
      const QString name = QStringLiteral("lblGear%1").arg(gear);
      Row(name, "QLabel", "parent", QStringLiteral("ShifterGrid"));
      Row(name, "QLabel", "text", QString::number(gear));
      // Gears pair up in columns, with odd gears on top and even gears at the bottom. Gear 1 goes
      // to (26,26), gear 2 to (26,194) and gear 3 to (82,26). Gear 8 uses lefts[3], which is 215.
      Row(name, "QLabel", "geometry", QRect(lefts[(gear - 1) / 2], tops[(gear - 1) % 2], 15, 39));
      Row(name, "QLabel", "family", QStringLiteral("Arial"));
      Row(name, "QLabel", "pixelSize", 27);
      Row(name, "QLabel", "bold", false);
    }
    for (const char* name : {"ShifterOnline", "ShifterOffline"}) {
      Row(name, "QLabel", "parent", QStringLiteral("ShifterGrid"));
      Row(name, "QLabel", "geometry", QRect(0, 0, 16, 16));
      Row(name, "QLabel", "pixmapSize", QSize(16, 16));
    }
    // Only ShifterOnline must start hidden. No row checks whether ShifterOffline is hidden.
    Row("ShifterOnline", "QLabel", "hidden", true);

    Row("GearPanel", "QWidget", "size", QSize(185, 47));
    // GearPanel must lie below the grid and overlap it horizontally.
    Row("GearPanel", "QWidget", "below", QStringLiteral("ShifterGrid"));
    const int circleLefts[] = {30, 74, 118};
    for (int i = 0; i < 3; ++i) {
      const int gear = 9 + i;
      const QString circle = QStringLiteral("bg%1").arg(gear);
      const QString label = QStringLiteral("lblGear%1").arg(gear);
      Row(circle, "QLabel", "parent", QStringLiteral("GearPanel"));
      // The circles are 36 px wide and 44 px apart, so an 8 px gap separates neighbours.
      Row(circle, "QLabel", "geometry", QRect(circleLefts[i], 5, 36, 36));
      Row(circle, "QLabel", "pixmapSize", QSize(36, 36));
      Row(label, "QLabel", "parent", QStringLiteral("GearPanel"));
      Row(label, "QLabel", "text", QString::number(gear));
      Row(label, "QLabel", "family", QStringLiteral("Arial"));
      Row(label, "QLabel", "pixelSize", 15);
      Row(label, "QLabel", "bold", true);
      // Already where the layout timer keeps it: centred across the circle, its top half its own
      // height below the circle's top (so it doesn't jump a second after start).
      Row(label, "QLabel", "geometry", QRect(circleLefts[i], 5 + 18 / 2, 36, 18));
      Row(label, "QLabel", "alignment", QVariant::fromValue(Qt::Alignment(Qt::AlignCenter)));
    }

    Row("shifterFWVersion", "QLabel", "text", QStringLiteral("0.0.0.0"));
    Row("shifterFWVersion", "QLabel", "caption", QStringLiteral("FW"));
    Row("shifterFWVersion", "QLabel", "group", QStringLiteral("Stats"));
    // This combo has no caption row and starts on "Select Report".
    ComboRows("comboDebugStat", "", "Stats", {"Select Report", "Shifter Configuration"}, 0);
    const std::pair<const char*, const char*> values[] = {
        {"ShifterX", "Shifter.X"},   {"ShifterY", "Shifter.Y"},   {"shifterX1", "Shifter.X1"},
        {"shifterX2", "Shifter.X2"}, {"shifterX3", "Shifter.X3"}, {"shifterY1", "Shifter.Y1"},
        {"shifterY2", "Shifter.Y2"}, {"GridX", "Grid.X"},         {"GridY", "Grid.Y"},
        {"gridX1", "Grid.X1"},       {"gridX2", "Grid.X2"},       {"gridX3", "Grid.X3"},
        {"gridY1", "Grid.Y1"},       {"gridY2", "Grid.Y2"}};
    // This makes fourteen value labels, each with its caption and the Stats group.
    for (const auto& [name, caption] : values) ValueLabelRows(name, caption, "Stats");
    Row("GridX", "QLabel", "rightOf", QStringLiteral("ShifterX"));
    Row("shifterY2", "QLabel", "below", QStringLiteral("ShifterX"));
    for (const char* name : {"ASXmin", "ASYmin", "ASXmax", "ASYmax"})
      Row(name, "QLabel", "text", QStringLiteral("0"));
    Row("lblRangeMin", "QLabel", "text", QStringLiteral("Min"));
    Row("lblRangeMax", "QLabel", "text", QStringLiteral("Max"));
    // The Min and Max headers each head a column of two values: X above Y, and min values to the
    // left of max values.
    Row("ASXmin", "QLabel", "below", QStringLiteral("lblRangeMin"));
    Row("ASYmin", "QLabel", "below", QStringLiteral("ASXmin"));
    Row("ASXmax", "QLabel", "below", QStringLiteral("lblRangeMax"));
    Row("ASYmax", "QLabel", "below", QStringLiteral("ASXmax"));
    Row("ASXmax", "QLabel", "rightOf", QStringLiteral("ASXmin"));

    Row("btnShifterRefresh", "QPushButton", "text", QStringLiteral("Refresh"));
    Row("btnShifterSave", "QPushButton", "text", QStringLiteral("Save"));
    Row("btnFactoryReset", "QPushButton", "text", QStringLiteral("Factory Reset"));
    Row("btnShifterSave", "QPushButton", "rightOf", QStringLiteral("btnShifterRefresh"));
    // The Save button's horizontal centre must lie within 2 px of the bottom bar's centre.
    Row("btnShifterSave", "QPushButton", "centredIn", QStringLiteral("ShifterBottomBar"));
    Row("btnFactoryReset", "QPushButton", "rightOf", QStringLiteral("btnShifterSave"));
  }
  void shifterTab() { CheckRow(windowPage("TabShifter")); }

  void debugTab_data() {
    AddColumns();
    // One statistics box: its object name, its title, and the value labels with the captions they
    // carry.
    struct TGroup {
      const char* name;
      const char* title;
      std::vector<std::pair<const char*, const char*>> values;
    };
    const TGroup groups[] = {
        {"GroupEncoderStats", "Encoder",
         {{"cPos", "Current Pos"}, {"mPos", "Max Pos"}, {"dSpeed", "Speed"}, {"dMaxSpeed", "Max Speed"},
          {"dMaxAccel", "Max Accel"}, {"pZ", "Z+"}, {"nZ", "Z-"}, {"dPPR", "PPR"}, {"dCPR", "CPR"}}},
        {"PWMStat", "PWM", {{"dPWMMode", "Mode"}, {"dPWMFreq", "Freq"}, {"dPWMPeriod", "Period"}}},
        {"GroupWheel", "Wheel",
         {{"wX", "X"}, {"wY", "Y"}, {"wZ", "Z"}, {"wRX", "RX"}, {"wRY", "RY"}, {"wRZ", "RZ"}}},
        {"GroupEffectStats", "Effects",
         {{"dFFBConstantForce", "Constant Force"}, {"dFFBRampForce", "Ramp Force"},
          {"dFFBSpringForce", "Spring Force"}, {"dFFBDamperForce", "Damper Force"},
          {"dFFBInertiaForce", "Inertia Force"}, {"dFFBFrictionForce", "Friction Force"},
          {"dFFBSquareForce", "Square Force"}, {"dFFBTriangleForce", "Triangle Force"},
          {"dFFBSineForce", "Sine Force"}, {"dFFBSawUpForce", "Saw Up Force"},
          {"dFFBSawDownForce", "Saw Down Force"}, {"dFFBTotalForce", "Total Force"}}},
        {"GroupCalculatedParams", "Calculated Parameters",
         {{"dTotalForce", "Total Force"}, {"dTotalForceGain", "Total Force Gain"},
          {"dStopForce", "Stop Force"}, {"dUserForce", "User Force"}}}};
    for (const TGroup& group : groups) {
      Row(group.name, "QGroupBox", "title", QString::fromUtf8(group.title));
      // Every statistics box must itself lie in the Statistics group.
      Row(group.name, "QGroupBox", "group", QStringLiteral("Statistics"));
      for (const auto& [name, caption] : group.values) {
        // The box's title serves as the expected group of its labels, because "group" reads the
        // nearest enclosing box.
        ValueLabelRows(name, caption, group.title);
        // The layout timer sets these labels 150 px wide every second: they are that wide already.
        Row(name, "QLabel", "minimumWidth", 150);
        Row(name, "QLabel", "maximumWidth", 150);
      }
    }

    Row("GroupBiquad", "QGroupBox", "title", QStringLiteral("Biquad"));
    Row("GroupBiquad", "QGroupBox", "group", QStringLiteral("Statistics"));
    const std::pair<const char*, const char*> filters[] = {
        {"o", "OverallLPF"}, {"d", "DamperLPF"}, {"i", "InertiaLPF"}, {"f", "FrictionLPF"}};
    // Four filters times nine columns give 36 labels, named prefix_column. The column text is each
    // label's caption and the filter name is its row header. For example, d_Q has the caption "Q"
    // and the row header "DamperLPF".
    for (const auto& [prefix, rowCaption] : filters)
      for (const char* column : {"a0", "a1", "a2", "b1", "b2", "z1", "z2", "Q", "Fc"}) {
        // Only the overall filter's Fc label is named in lower case, o_fc. The other three filters
        // keep "Fc".
        const bool overallFc = QLatin1String(prefix) == "o" && QLatin1String(column) == "Fc";
        const QString name = QStringLiteral("%1_%2").arg(QLatin1String(prefix),
                                                         overallFc ? QStringLiteral("fc") : QLatin1String(column));
        ValueLabelRows(name, column, "Biquad");
        Row(name, "QLabel", "rowHeader", QString::fromLatin1(rowCaption));
      }

    Row("enableLogTofile", "QGroupBox", "title", QStringLiteral("Log to File"));
    Row("enableLogTofile", "QGroupBox", "checkable", true);
    Row("enableLogTofile", "QGroupBox", "checked", false);
    // The log file name starts as "debug.log" with the same 255-character limit the file name edit
    // test checks.
    Row("LogfileSelector", "brevak::TFileNameEdit", "text", QStringLiteral("debug.log"));
    Row("LogfileSelector", "brevak::TFileNameEdit", "maxLength", 255);
    Row("LogfileSelector", "brevak::TFileNameEdit", "group", QStringLiteral("Log to File"));
    Row("sysLog", "QPlainTextEdit", "group", QStringLiteral("Log"));
    Row("sysLog", "QPlainTextEdit", "readOnly", true);
    // The log has no frame and always shows its vertical scroll bar.
    Row("sysLog", "QPlainTextEdit", "frameShape", QVariant::fromValue(QFrame::NoFrame));
    Row("sysLog", "QPlainTextEdit", "verticalScrollBarPolicy", QVariant::fromValue(Qt::ScrollBarAlwaysOn));
  }
  void debugTab() { CheckRow(windowPage("TabDebug")); }

  void pagesFitTheWindow_data() {
    QTest::addColumn<QWidget*>("page");
    // The _data functions run after initTestCase, so these pointers are the pages it built on
    // their own.
    QTest::newRow("Hardware") << hardwareRoot();
    QTest::newRow("Shifter") << shifterRoot();
    QTest::newRow("Debug") << debugRoot();
  }
  void pagesFitTheWindow() {
    QFETCH(QWidget*, page);
    // The whole page's minimum size must fit the tab area before its parts are checked.
    const QSize least = page->minimumSizeHint();
    QVERIFY2(least.width() <= PageWidth && least.height() <= PageHeight,
             qPrintable(QStringLiteral("needs %1x%2").arg(least.width()).arg(least.height())));
    // The faults arrive one per line, so QVERIFY2 prints all of them in a single failure.
    const QString faults = CheckLayout(page);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
  }

  // The tips timer puts any of these into the tip label: the tab is laid out for the longest.
  void everyTipFitsTheTipLabel_data() {
    QTest::addColumn<QString>("tip");
    QTest::newRow("grid lines") << QStringLiteral("Those grid lines are draggable. Make use of  the feature.");
    QTest::newRow("debug stat") << QStringLiteral("You can only display one debug stat at a time.");
    QTest::newRow("factory reset") << QStringLiteral("Factory reset will clear all saved data from the ROM.");
    QTest::newRow("LED") << QStringLiteral("After you disable LED, re-plug your device.");
  }
  void everyTipFitsTheTipLabel() {
    QFETCH(QString, tip);
    // The page built on its own is used, so the label has the width its layout gave it under the
    // window look.
    auto* label = shifterRoot()->findChild<QLabel*>(QStringLiteral("lblTips"));
    QVERIFY(label != nullptr);
    const QRect room = label->contentsRect();
    // The text wraps at the label's width inside a 10000 px tall box, so its height is not limited
    // and the bounding rect gives the room the tip really needs.
    const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 10000),
                                                           Qt::TextWordWrap, tip);
    QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
             qPrintable(QStringLiteral("needs %1x%2, has %3x%4")
                            .arg(needed.width()).arg(needed.height()).arg(room.width()).arg(room.height())));
  }
};

QTEST_MAIN(TabPagesTest)
#include "TabPagesTest.moc"
