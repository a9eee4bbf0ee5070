#include "views/controls/TGridPanel.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>

#include "views/controls/uContrast.h"

namespace brevak {

namespace {
constexpr int MinimumLineContrast = 64;  // difference in lightness, 0..255
}

TGridPanel::TGridPanel(QWidget* parent) : QWidget(parent) {}

void TGridPanel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) emit surfaceChanged();
  QWidget::changeEvent(event);
}

QColor TGridPanel::textColor() const { return ReadableTextOn(surfaceColor()); }

void TGridPanel::paintTrail(const QPoint& topLeft, const QPixmap& picture) {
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
  const int lines = p.color(QPalette::ToolTipBase).lightness();
  const auto contrast = [lines](const QColor& c) { return qAbs(c.lightness() - lines); };
  const QColor base = p.color(QPalette::Base);
  if (contrast(base) >= MinimumLineContrast) return base;
  const QColor dark = p.color(QPalette::Dark);
  const QColor light = p.color(QPalette::Light);
  return contrast(dark) >= contrast(light) ? dark : light;
}

void TGridPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), surfaceColor());
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.drawImage(0, 0, FTrail);
}

}  // namespace brevak
