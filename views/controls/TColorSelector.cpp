/*
 * Draws the current colour as a swatch over the tool button and opens the colour dialog on a
 * click. setColor is the only path that changes the colour, and it repaints and sends colorChanged
 * only when the colour really differs. A colour ref such as 0x00336699 converts to red 0x99, green
 * 0x66, blue 0x33.
 */
#include "views/controls/TColorSelector.h"

#include <QColorDialog>
#include <QPainter>

namespace brevak {

TColorSelector::TColorSelector(QWidget* parent) : QToolButton(parent) {
  connect(this, &QToolButton::clicked, this, &TColorSelector::chooseColor);
}

void TColorSelector::setColor(const QColor& color) {
  const QColor opaque = color.toRgb();
  // Converting to RGB first means the same colour given in another spec, such as HSV, counts as
  // equal and sends no second signal.
  if (opaque == FColor) return;
  FColor = opaque;
  update();
  emit colorChanged(FColor);
}

QColor TColorSelector::fromColorRef(uint32_t colorRef) {
  return QColor(static_cast<int>(colorRef & 0xFFu), static_cast<int>((colorRef >> 8) & 0xFFu),
                static_cast<int>((colorRef >> 16) & 0xFFu));
}

uint32_t TColorSelector::toColorRef(const QColor& color) {
  const QColor rgb = color.toRgb();
  return static_cast<uint32_t>(rgb.red()) | static_cast<uint32_t>(rgb.green()) << 8 |
         static_cast<uint32_t>(rgb.blue()) << 16;
}

QSize TColorSelector::sizeHint() const { return {36, 20}; }

void TColorSelector::paintEvent(QPaintEvent* event) {
  QToolButton::paintEvent(event);
  QPainter painter(this);
  // On the 36 by 20 size hint, this inset leaves a 25 by 11 swatch inside the button's frame.
  const QRect swatch = rect().adjusted(5, 4, -6, -5);
  // A disabled selector keeps its colour but shows it faded, like its disabled neighbours.
  if (!isEnabled()) painter.setOpacity(0.4);
  painter.fillRect(swatch, FColor);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawRect(swatch);
}

void TColorSelector::chooseColor() {
  const QColor chosen = QColorDialog::getColor(FColor, this);
  // A cancelled dialog returns an invalid colour, so the colour is kept.
  if (chosen.isValid()) setColor(chosen);
}

}  // namespace brevak
