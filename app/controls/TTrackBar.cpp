/*
 * Extends QSlider with a frameless label that follows the thumb during a drag and shows the
 * current value; hover tool-tip requests are answered with the value too. The label is created on
 * the first press and updated on each value change while the thumb is held. It is hidden on
 * release or when the slider hides.
 */
#include "app/controls/TTrackBar.h"

#include <QHelpEvent>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>

namespace brevak {

namespace {
constexpr int kTipGap = 4;  // pixels between the tip's bottom edge and the thumb's top edge
}

TTrackBar::TTrackBar(QWidget* parent) : TTrackBar(Qt::Horizontal, parent) {}

TTrackBar::TTrackBar(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {
  connect(this, &QSlider::sliderPressed, this, &TTrackBar::showPositionTip);
  // Changes made while the thumb isn't held (keys, wheel, setValue) leave the tip where it is.
  connect(this, &QSlider::valueChanged, this, [this] {
    if (isSliderDown()) showPositionTip();
  });
  connect(this, &QSlider::sliderReleased, this, &TTrackBar::hidePositionTip);
}

QRect TTrackBar::thumbRect() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

bool TTrackBar::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    QToolTip::showText(help->globalPos(), QString::number(value()), this);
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
    FPositionTip = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
    FPositionTip->setObjectName(QStringLiteral("positionTip"));
    FPositionTip->setPalette(QToolTip::palette());
    FPositionTip->setFont(QToolTip::font());
    FPositionTip->setFrameShape(QFrame::Box);
    FPositionTip->setAlignment(Qt::AlignCenter);
    FPositionTip->setMargin(2);
  }
  FPositionTip->setText(QString::number(value()));
  FPositionTip->adjustSize();
  const QRect thumb = thumbRect();
  // The position is global because the tip is a top-level tool-tip window; for example, a
  // 40-pixel-wide tip over a thumb centred at x=300 goes to x=280.
  const QPoint thumbTop = mapToGlobal(QPoint(thumb.center().x(), thumb.top()));
  FPositionTip->move(thumbTop.x() - FPositionTip->width() / 2,
                     thumbTop.y() - FPositionTip->height() - kTipGap);
  FPositionTip->show();
}

void TTrackBar::hidePositionTip() {
  if (FPositionTip != nullptr) FPositionTip->hide();
}

}  // namespace brevak
