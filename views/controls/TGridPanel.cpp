/*
 * Paints the grid surface in three layers: a fill chosen for contrast against the line colour, a
 * one-pixel border in the mid shade, then the trail image. Children paint over all of it.
 */
#include "views/controls/TGridPanel.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>

#include "views/controls/uContrast.h"

namespace brevak {

TGridPanel::TGridPanel(QWidget* parent) : QWidget(parent) {}

void TGridPanel::changeEvent(QEvent* event) {
  // Dependents recompute textColor when surfaceChanged fires, since the chosen surface follows the
  // palette.
  if (event->type() == QEvent::PaletteChange) emit surfaceChanged();
  QWidget::changeEvent(event);
}

QColor TGridPanel::textColor() const { return ReadableTextOn(surfaceColor()); }

void TGridPanel::paintTrail(const QPoint& topLeft, const QPixmap& picture) {
  // The trail is made again, and so emptied, whenever the panel's size differs from it; a resize
  // loses the earlier pictures.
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

QColor TGridPanel::surfaceColor() const {
  const QPalette& p = palette();
  const QColor lines = p.color(QPalette::ToolTipBase);
  const auto contrast = [&lines](const QColor& c) { return ContrastRatio(c, lines); };
  const QColor base = p.color(QPalette::Base);
  // The base colour is kept when the lines already stand out from it enough.
  if (contrast(base) >= MinimumGraphicContrast) return base;
  // The shade that sets the lines off better, taken further from them until they stand out.
  const QColor dark = p.color(QPalette::Dark);
  const QColor light = p.color(QPalette::Light);
  const bool darker = contrast(dark) >= contrast(light);
  QColor surface = darker ? dark : light;
  // At most 64 steps of 4% each; if the ratio is still short, the last shade is used.
  for (int step = 0; step < 64 && contrast(surface) < MinimumGraphicContrast; ++step)
    surface = darker ? surface.darker(104) : surface.lighter(104);
  return QColor(surface.rgb());  // 8 bits a channel, as the palette's colours
}

void TGridPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), surfaceColor());
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.drawImage(0, 0, FTrail);
}

}  // namespace brevak
