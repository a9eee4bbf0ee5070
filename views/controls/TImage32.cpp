#include "views/controls/TImage32.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace brevak {

TImage32::TImage32(QWidget* parent) : QWidget(parent) {}

void TImage32::setBitmap(const QImage& image) {
  FImageFilePending = false;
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
  FImageFilePending = true;
  updateGeometry();
  update();
}

void TImage32::LoadImageFile() const {
  if (!std::exchange(FImageFilePending, false)) return;
  QImage image;
  if (image.load(FImageFile))
    FBitmap = image.convertToFormat(QImage::Format_ARGB32);
  else
    qWarning("TImage32: cannot load %s", qPrintable(FImageFile));
}

QSize TImage32::sizeHint() const {
  // A picture not decoded yet tells its size from its header.
  const QSize size = FImageFilePending ? QImageReader(FImageFile).size() : FBitmap.size();
  return size.isEmpty() ? QSize(32, 32) : size;
}

void TImage32::paintEvent(QPaintEvent*) {
  if (bitmap().isNull()) return;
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
  const bool click = FPressed && rect().contains(event->position().toPoint());
  FPressed = false;
  event->accept();
  if (click) emit clicked();
}

}  // namespace brevak
