/*
 * Implements the calibration grid's boundary line and shows it to screen readers as a slider.
 * Mouse and arrow-key input are never acted on here: they leave as signals. A value set by an
 * assistive tool becomes a stepRequested delta, so every move goes through whoever listens. The
 * owner moves the widget with setPosition, and moveEvent then refreshes the description and
 * announces the new value. Bounds come from the callback when one is set, else from the parent's
 * width or height.
 */
#include "views/controls/TGridLine.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace brevak {

namespace {

// The line as a screen reader sees it: a slider whose value is the line's, within its bounds; a
// value set through it moves the line as the arrow keys do.
class TGridLineAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit TGridLineAccessible(TGridLine* line) : QAccessibleWidget(line, QAccessible::Slider) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    // Hands out the value interface so tools can read and set the slider; any other type goes to
    // the base widget.
    return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this)
                                               : QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return QString::number(Line()->position());
    return QAccessibleWidget::text(t);
  }
  QVariant currentValue() const override { return Line()->position(); }
  // A set value becomes a relative step: asking for 120 while the line sits at 100 emits
  // stepRequested(20), and the line moves only if a listener moves it.
  void setCurrentValue(const QVariant& value) override { emit Line()->stepRequested(value.toInt() - Line()->position()); }
  QVariant maximumValue() const override { return Line()->bounds().second; }
  QVariant minimumValue() const override { return Line()->bounds().first; }
  QVariant minimumStepSize() const override { return 1; }

 private:
  // widget() is the TGridLine given to the constructor, so the static cast holds.
  TGridLine* Line() const { return static_cast<TGridLine*>(widget()); }
};

QAccessibleInterface* GridLineAccessibleFactory(const QString& className, QObject* object) {
  auto* line = qobject_cast<TGridLine*>(object);
  // Returning null for anything else lets Qt fall back to its own interface.
  return line && className == QLatin1String(TGridLine::staticMetaObject.className()) ? new TGridLineAccessible(line)
                                                                                    : nullptr;
}

}  // namespace

TGridLine::TGridLine(QWidget* parent) : QWidget(parent) {
  // The function-local static installs the factory once per process, when the first line is built.
  [[maybe_unused]] static const bool installed = (QAccessible::installFactory(GridLineAccessibleFactory), true);
  // The hint names the line ("X1", "Y2") so the user can tell the boundaries apart.
  connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
    setToolTip(name.toUpper());
    Describe();
  });
  // Strong focus lets both Tab and a click reach the line, which the arrow keys need.
  setFocusPolicy(Qt::StrongFocus);
  // Applying the default orientation sets the cursor and description before any caller sets one.
  setOrientation(FOrientation);
}

void TGridLine::setOrientation(Qt::Orientation orientation) {
  FOrientation = orientation;
  // A vertical line moves sideways, so it gets the horizontal split cursor.
  setCursor(orientation == Qt::Vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
  updateGeometry();
  update();
  Describe();
}

void TGridLine::Describe() {
  const QString direction = FOrientation == Qt::Vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal");
  setAccessibleName(QStringLiteral("Grid line %1").arg(objectName().toUpper()));
  // For example, "vertical line at 140".
  setAccessibleDescription(QStringLiteral("%1 line at %2").arg(direction).arg(position()));
}

std::pair<int, int> TGridLine::bounds() const {
  if (FBounds) return FBounds();
  // Without a callback, a vertical line on a 640-wide parent gets {0, 640}; without a parent it
  // gets {0, 0}.
  const int extent = parentWidget() ? (FOrientation == Qt::Vertical ? parentWidget()->width() : parentWidget()->height()) : 0;
  return {0, extent};
}

int TGridLine::position() const { return FOrientation == Qt::Vertical ? x() : y(); }

void TGridLine::setPosition(int position) {
  // Only the axis across the line changes; the other coordinate is kept.
  if (FOrientation == Qt::Vertical)
    move(position, y());
  else
    move(x(), position);
}

QSize TGridLine::sizeHint() const {
  constexpr int length = 300;
  return FOrientation == Qt::Vertical ? QSize(Thickness, length) : QSize(length, Thickness);
}

void TGridLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect stroke = FOrientation == Qt::Vertical
                           ? QRect(StrokeOffset, 0, StrokeWidth, height())
                           : QRect(0, StrokeOffset, width(), StrokeWidth);
  // A focused line is drawn in the selection colour and twice as wide.
  const bool focused = hasFocus();
  // Focus grows the stroke by StrokeWidth / 2 = 1 pixel on each side, from 2 to 4 pixels.
  painter.fillRect(focused ? stroke.adjusted(-StrokeWidth / 2, -StrokeWidth / 2, StrokeWidth / 2, StrokeWidth / 2) : stroke,
                   palette().color(focused ? QPalette::Highlight : QPalette::ToolTipBase));
}

void TGridLine::keyPressEvent(QKeyEvent* event) {
  const bool vertical = FOrientation == Qt::Vertical;
  const int back = vertical ? Qt::Key_Left : Qt::Key_Up;
  const int forward = vertical ? Qt::Key_Right : Qt::Key_Down;
  // Only the arrows across the line count, Left and Right for a vertical one; other keys go to the
  // base so Tab still moves focus.
  if (event->key() != back && event->key() != forward) {
    QWidget::keyPressEvent(event);
    return;
  }
  // Shift makes the step 10 pixels, so Shift+Left emits -10.
  const int step = event->modifiers() & Qt::ShiftModifier ? ShiftStep : 1;
  emit stepRequested(event->key() == back ? -step : step);
}

void TGridLine::focusInEvent(QFocusEvent* event) {
  // The stroke's width and colour depend on focus, so it is repainted on each focus change.
  update();
  QWidget::focusInEvent(event);
}

void TGridLine::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

void TGridLine::moveEvent(QMoveEvent* event) {
  // Runs on every move, including those the owner makes after stepRequested, so the description
  // always shows the current value.
  Describe();
  QWidget::moveEvent(event);
  if (QAccessible::isActive()) {
    // The event is built only while an accessibility client is active.
    QAccessibleValueChangeEvent changed(this, position());
    QAccessible::updateAccessibility(&changed);
  }
}

// Mouse events are passed on unchanged; the line never moves itself.
void TGridLine::mousePressEvent(QMouseEvent* event) { emit mouseDown(event); }

void TGridLine::mouseMoveEvent(QMouseEvent* event) { emit mouseMove(event); }

void TGridLine::mouseReleaseEvent(QMouseEvent* event) { emit mouseUp(event); }

}  // namespace brevak
