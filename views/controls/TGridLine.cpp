#include "views/controls/TGridLine.h"

#include <QMouseEvent>
#include <QPainter>

namespace brevak {

TGridLine::TGridLine(QWidget* parent) : QWidget(parent) {
  // The hint names the line ("X1", "Y2") so the user can tell the boundaries apart.
  connect(this, &QObject::objectNameChanged, this,
          [this](const QString& name) { setToolTip(name.toUpper()); });
  setOrientation(FOrientation);
}

void TGridLine::setOrientation(Qt::Orientation orientation) {
  FOrientation = orientation;
  setCursor(orientation == Qt::Vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
  updateGeometry();
  update();
}

int TGridLine::position() const { return FOrientation == Qt::Vertical ? x() : y(); }

void TGridLine::setPosition(int position) {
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
  painter.fillRect(stroke, palette().color(QPalette::ToolTipBase));
}

void TGridLine::mousePressEvent(QMouseEvent* event) { emit mouseDown(event); }

void TGridLine::mouseMoveEvent(QMouseEvent* event) { emit mouseMove(event); }

void TGridLine::mouseReleaseEvent(QMouseEvent* event) { emit mouseUp(event); }

}  // namespace brevak
