/*
 * Extends QSlider so a horizontal slider keeps a strip at its right end for its value text.
 * initStyleOption narrows the rectangle the style uses for groove, thumb and hit testing, and
 * paintEvent writes the text into valueRect after the slider is drawn. The strip's width is cached
 * in FValueWidth and reset to -1 on a range, suffix, font or style change. Every value change sets
 * the accessible description to the shown text. While the thumb is held, a frameless label above
 * it follows the value; it hides on release or when the slider hides.
 */
#include "views/controls/TTrackBar.h"

#include <algorithm>

#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>

namespace brevak {

namespace {
constexpr int kTipGap = 4;     // pixels between the tip's bottom edge and the thumb's top edge
constexpr int kValueGap = 6;   // pixels between the groove's end and the value text
}

TTrackBar::TTrackBar(QWidget* parent) : TTrackBar(Qt::Horizontal, parent) {}

TTrackBar::TTrackBar(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {
  connect(this, &QSlider::sliderPressed, this, &TTrackBar::showPositionTip);
  connect(this, &QSlider::valueChanged, this, [this] {
    // The tip follows only a drag; keyboard and programmatic changes update just the description.
    if (isSliderDown()) showPositionTip();
    DescribeValue();
  });
  connect(this, &QSlider::sliderReleased, this, &TTrackBar::hidePositionTip);
  // Sets the description for the starting value, before any valueChanged.
  DescribeValue();
}

void TTrackBar::DescribeValue() {
  // A screen reader reads the number the slider holds; the text at its right end, with its unit,
  // is the slider's description.
  const QString shown = valueText();
  if (accessibleDescription() != shown) setAccessibleDescription(shown);
}

void TTrackBar::setValueSuffix(const QString& suffix) {
  FValueSuffix = suffix;
  // A new suffix changes the text's width, so the strip is measured again.
  FValueWidth = -1;
  DescribeValue();
  update();
}

QString TTrackBar::TextFor(int position) const { return QString::number(position) + FValueSuffix; }

QString TTrackBar::valueText() const { return TextFor(value()); }

QRect TTrackBar::valueRect() const {
  // Measured once per range, suffix and font: the style asks for the groove at every paint.
  if (FValueWidth < 0) {
    const QFontMetrics metrics = fontMetrics();
    // For a range of -90 to 900 with "°", "-90°" and "900°" are measured and the wider is kept, so
    // the strip doesn't change width as the value moves.
    FValueWidth = std::max(metrics.horizontalAdvance(TextFor(minimum())), metrics.horizontalAdvance(TextFor(maximum())));
  }
  return QRect(width() - FValueWidth, 0, FValueWidth, height());
}

void TTrackBar::sliderChange(SliderChange change) {
  if (change == SliderRangeChange) FValueWidth = -1;
  QSlider::sliderChange(change);
}

void TTrackBar::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) FValueWidth = -1;
  QSlider::changeEvent(event);
}

void TTrackBar::initStyleOption(QStyleOptionSlider* option) const {
  QSlider::initStyleOption(option);
  // QRect's right() is left + width - 1, hence the -1: exactly kValueGap pixels lie between the
  // groove and the text. A vertical slider keeps its whole rectangle.
  if (orientation() == Qt::Horizontal) option->rect.setRight(valueRect().left() - kValueGap - 1);
}

void TTrackBar::paintEvent(QPaintEvent* event) {
  // The base class draws the narrowed slider first; the text is then drawn over the strip with a
  // painter of its own.
  QSlider::paintEvent(event);
  if (orientation() != Qt::Horizontal) return;
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(valueRect(), Qt::AlignRight | Qt::AlignVCenter, valueText());
}

QRect TTrackBar::thumbRect() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  // Uses the same narrowed option as painting, so the rectangle matches the drawn thumb.
  return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

bool TTrackBar::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    // Shows the value wherever the mouse rests on the control, in place of any tool tip set on it.
    QToolTip::showText(help->globalPos(), valueText(), this);
    return true;
  }
  return QSlider::event(event);
}

void TTrackBar::hideEvent(QHideEvent* event) {
  hidePositionTip();
  QSlider::hideEvent(event);
}

void TTrackBar::showPositionTip() {
  if (FPositionTip == nullptr) {
    // Has this slider as parent, so it is deleted with the slider, and is a tool-tip window, so it
    // floats above other windows.
    FPositionTip = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
    FPositionTip->setObjectName(QStringLiteral("positionTip"));
    FPositionTip->setPalette(QToolTip::palette());
    FPositionTip->setFont(QToolTip::font());
    FPositionTip->setFrameShape(QFrame::Box);
    FPositionTip->setAlignment(Qt::AlignCenter);
    FPositionTip->setMargin(2);
  }
  FPositionTip->setText(valueText());
  // Sized to the new text before placing, since the placement uses its width and height.
  FPositionTip->adjustSize();
  const QRect thumb = thumbRect();
  const QPoint thumbTop = mapToGlobal(QPoint(thumb.center().x(), thumb.top()));
  // Centred over the thumb: a tip 40 wide over a thumb whose centre is at screen x 300 starts at x
  // 280, and its bottom sits kTipGap pixels above the thumb's top.
  FPositionTip->move(thumbTop.x() - FPositionTip->width() / 2,
                     thumbTop.y() - FPositionTip->height() - kTipGap);
  FPositionTip->show();
}

void TTrackBar::hidePositionTip() {
  if (FPositionTip != nullptr) FPositionTip->hide();
}

}  // namespace brevak
