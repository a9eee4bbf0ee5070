/*
 * Shows an image stretched over the widget without smoothing, and emits clicked when a left press
 * is released inside it. Images are converted to 32-bit ARGB, and the size hint follows the image,
 * or is 32 by 32 when there is none.
 */
#include "app/controls/TImage32.h"

#include <QMouseEvent>
#include <QPainter>

namespace brevak {

TImage32::TImage32(QWidget* parent) : QWidget(parent) {}

void TImage32::setBitmap(const QImage& image) {
  FBitmap = image.convertToFormat(QImage::Format_ARGB32);
  updateGeometry();
  update();
}

bool TImage32::loadBitmap(const QString& fileName) {
  QImage image;
  if (!image.load(fileName)) return false;
  setBitmap(image);
  return true;
}

void TImage32::setImageFile(const QString& fileName) {
  FImageFile = fileName;
  // A failed load only warns: the stored name changes, but the previous image stays.
  if (!loadBitmap(fileName)) qWarning("TImage32: cannot load %s", qPrintable(fileName));
}

QSize TImage32::sizeHint() const { return FBitmap.isNull() ? QSize(32, 32) : FBitmap.size(); }

void TImage32::paintEvent(QPaintEvent*) {
  if (FBitmap.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(rect(), FBitmap);
}

void TImage32::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  FPressed = true;
  event->accept();
}

void TImage32::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  // A release outside the rectangle drops the click.
  const bool click = FPressed && rect().contains(event->position().toPoint());
  FPressed = false;
  event->accept();
  if (click) emit clicked();
}

}  // namespace brevak
