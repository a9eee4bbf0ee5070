#include "views/controls/TLiveLabel.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

namespace brevak {

TLiveLabel::TLiveLabel(QWidget* parent) : QLabel(parent) {}

void TLiveLabel::setLiveText(const QString& text) {
  if (text == this->text()) return;
  // A label of fixed size takes a new text without laying out its tab again.
  setText(text);
  const QSize wanted = sizeHint();
  if (minimumSize() != maximumSize() || wanted.width() > width() || wanted.height() != height())
    setFixedSize(std::max(width(), wanted.width()), wanted.height());
}

bool TLiveLabel::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ParentChange:
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
    case QEvent::Hide:
      ForgetBackground();
      break;
    default:
      break;
  }
  return QLabel::event(e);
}

void TLiveLabel::paintEvent(QPaintEvent* e) {
  if (FTaking) return;
  if (FBackground.isNull()) {
    // Painted as any label, over its parents; the picture behind it is taken once the event loop
    // is idle, when nothing is being painted.
    if (!FTakeAsked) {
      FTakeAsked = true;
      QTimer::singleShot(0, this, &TLiveLabel::TakeBackground);
    }
  } else {
    QPainter painter(this);
    painter.drawPixmap(0, 0, FBackground);
  }
  QLabel::paintEvent(e);
}

void TLiveLabel::ForgetBackground() {
  FBackground = QPixmap();
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TLiveLabel::TakeBackground() {
  FTakeAsked = false;
  if (!isVisible() || !FBackground.isNull()) return;
  QWidget* top = window();
  const qreal ratio = devicePixelRatioF();
  QPixmap background(size() * ratio);
  background.setDevicePixelRatio(ratio);
  background.fill(Qt::transparent);
  FTaking = true;
  top->render(&background, QPoint(), QRegion(QRect(mapTo(top, QPoint(0, 0)), size())),
              QWidget::DrawWindowBackground | QWidget::DrawChildren);
  FTaking = false;
  FBackground = background;
  setAttribute(Qt::WA_OpaquePaintEvent, true);
}

}  // namespace brevak
