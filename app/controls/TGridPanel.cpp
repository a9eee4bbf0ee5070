/*
 * Keeps an off-screen transparent image that pixmaps are stamped onto, and paints it over a
 * base-coloured, framed background. Wiping clears that image.
 */
#include "app/controls/TGridPanel.h"

#include <QPainter>
#include <QPixmap>

namespace brevak {

TGridPanel::TGridPanel(QWidget* parent) : QWidget(parent) {}

void TGridPanel::paintTrail(const QPoint& topLeft, const QPixmap& picture) {
  // A size change replaces the image, so whatever was stamped before a resize is lost.
  if (FTrail.size() != size()) {
    FTrail = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    FTrail.fill(Qt::transparent);
  }
  QPainter painter(&FTrail);
  painter.drawPixmap(topLeft, picture);
  update();
}

void TGridPanel::wipeTrail() {
  FTrail.fill(Qt::transparent);
  update();
}

void TGridPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.drawImage(0, 0, FTrail);
}

}  // namespace brevak
