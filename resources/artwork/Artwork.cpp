/*
 * Paints each picture with QPainter into a new ARGB32 image and returns it by value; nothing is
 * kept between calls except the accent colour constants. The steering wheel is drawn once, by
 * drawWheel, in a 200 × 200 design space, and wheel and wheelIcon both scale the painter to their
 * target size before calling it, so every size shares one drawing. The status lights and the two
 * info-panel backgrounds likewise share helpers that take only colours, and the public functions
 * choose those colours. Text uses the "Liberation Sans" family; where it is absent Qt substitutes
 * another font and the letter shapes change.
 */
#include "resources/artwork/Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace brevak::artwork {

namespace {

// The maker's accent colour: the wheel's top marker, the emblem and the donation button.
constexpr QColor kAccent{0xF0, 0x7A, 0x1F};
// The darker accent outlines the emblem's letter and the donation button.
constexpr QColor kAccentDark{0xB0, 0x4E, 0x12};

// A newly constructed QImage holds uninitialised pixels, so this fill is what makes every area the
// drawing doesn't touch transparent.
QImage transparentImage(QSize size) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  return image;
}

// Draws the wheel centred in a 200 × 200 design space; the painter's transform scales it.
// The centre (100, 100) is the middle of the picture, i.e. pixel (99.5, 99.5), the point the
// animation rotates about.
void drawWheel(QPainter& p) {
  // Shared by the rim, stitching, hub and emblem, so they stay concentric.
  const QPointF centre(100, 100);
  p.setRenderHint(QPainter::Antialiasing);

  // Soft shadow under the rim.
  QRadialGradient shadow(QPointF(101, 103), 97);
  // Stops up to 0.84 are clear, so only the band between radii of about 81.5 (0.84 × 97) and 97
  // darkens. It is darkest near 90.2 (0.93 × 97), which is the rim's outer radius, and the centre
  // (101, 103) shifts it down and to the right.
  shadow.setColorAt(0.0, QColor(0, 0, 0, 0));
  shadow.setColorAt(0.84, QColor(0, 0, 0, 0));
  shadow.setColorAt(0.93, QColor(0, 0, 0, 90));
  shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(shadow);
  p.drawEllipse(QPointF(101, 103), 97, 97);

  // Spokes: left, right and bottom, brushed metal, running under the rim.
  QPainterPath spokes;
  // The spokes are painted before the rim. Their ends at x 24 and 176 lie within the ring between
  // radii 71 and 90, so the rim drawn over them hides the ends.
  spokes.moveTo(24, 96);
  spokes.cubicTo(60, 93, 80, 91, 100, 91);
  spokes.cubicTo(120, 91, 140, 93, 176, 96);
  spokes.lineTo(176, 116);
  spokes.cubicTo(140, 114, 124, 114, 113, 118);
  spokes.lineTo(111, 176);
  spokes.lineTo(89, 176);
  spokes.lineTo(87, 118);
  spokes.cubicTo(76, 114, 60, 114, 24, 116);
  spokes.closeSubpath();
  // The gradient runs from y 90 to 120, across the horizontal bar. Qt's default pad spread keeps
  // the last colour beyond y 120, so the bottom spoke is all the darkest grey.
  QLinearGradient metal(0, 90, 0, 120);
  metal.setColorAt(0.0, QColor(0xC9, 0xCD, 0xD3));
  metal.setColorAt(0.5, QColor(0x9A, 0x9F, 0xA7));
  metal.setColorAt(1.0, QColor(0x6A, 0x6F, 0x77));
  p.setBrush(metal);
  p.setPen(QPen(QColor(0x25, 0x27, 0x2B), 1.4));
  p.drawPath(spokes);

  // Rim: rubber ring with a light top edge and a darker bottom.
  QPainterPath rim;
  // With odd-even fill, the two circles give a ring between radii 71 and 90. The same path later
  // clips the top marker.
  rim.addEllipse(centre, 90, 90);
  rim.addEllipse(centre, 71, 71);
  rim.setFillRule(Qt::OddEvenFill);
  QLinearGradient rubber(0, 10, 0, 190);
  rubber.setColorAt(0.0, QColor(0x44, 0x47, 0x4D));
  rubber.setColorAt(0.45, QColor(0x26, 0x28, 0x2C));
  rubber.setColorAt(1.0, QColor(0x17, 0x18, 0x1B));
  p.setBrush(rubber);
  p.setPen(QPen(QColor(0x0D, 0x0E, 0x10), 1.6));
  p.drawPath(rim);
  // Stitching along the middle of the grip.
  QPen stitch(QColor(0x5C, 0x60, 0x68), 1.0, Qt::DashLine);
  // Dash lengths are in pen widths: 2.5 on, 2.5 off. The circle's radius 80.5 lies midway between
  // 71 and 90, the middle of the grip.
  stitch.setDashPattern({2.5, 2.5});
  p.setPen(stitch);
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(centre, 80.5, 80.5);
  // Highlight along the upper outer edge.
  p.setPen(QPen(QColor(0x7A, 0x7F, 0x88, 150), 1.2));
  // Angles are in sixteenths of a degree, counted anticlockwise from three o'clock, so this arc
  // runs from 30° to 150° over the top. Its radius of 89 sits just inside the outer edge at 90.
  p.drawArc(QRectF(11, 11, 178, 178), 30 * 16, 120 * 16);

  // Top-centre marker, so the wheel's turn reads at a glance.
  p.save();
  // The clip keeps only the part of the 95..105 × 8..32 bar that lies on the ring, which at the
  // centre line is y 10 to 29, the same span as the marker gradient. The restore call that follows
  // removes the clip.
  p.setClipPath(rim);
  QLinearGradient marker(0, 10, 0, 29);
  marker.setColorAt(0.0, kAccent.lighter(125));
  marker.setColorAt(1.0, kAccent);
  p.setPen(Qt::NoPen);
  p.setBrush(marker);
  p.drawRect(QRectF(95, 8, 10, 24));
  p.restore();

  // Hub with the maker's emblem.
  QRadialGradient hub(QPointF(94, 92), 34);
  hub.setColorAt(0.0, QColor(0x4A, 0x4E, 0x55));
  hub.setColorAt(1.0, QColor(0x1E, 0x20, 0x24));
  p.setBrush(hub);
  p.setPen(QPen(QColor(0x85, 0x8A, 0x93), 1.8));
  p.drawEllipse(centre, 30, 30);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0x12, 0x13, 0x16), 1.4));
  p.drawEllipse(centre, 24.5, 24.5);

  QFont font(QStringLiteral("Liberation Sans"));
  font.setBold(true);
  font.setPixelSize(28);
  QPainterPath emblem;
  emblem.addText(0, 0, font, QStringLiteral("B"));
  const QRectF box = emblem.boundingRect();
  // The letter becomes a path at the origin, and is then moved so that its bounding-box centre
  // lands on (100, 100). This centres it whatever the font's metrics are.
  emblem.translate(centre - box.center());
  p.setPen(QPen(kAccentDark, 1.0));
  p.setBrush(kAccent);
  p.drawPath(emblem);
}

// The body is a 6.5-radius disc centred in 16 × 16. Its gradient is centred up and to the left at
// (6.5, 6) and reaches the edge colour at radius 8. A small translucent white ellipse adds a gloss
// spot.
QImage statusLight(QColor base, QColor highlight, QColor edge) {
  QImage image = transparentImage({16, 16});
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient body(QPointF(6.5, 6), 8);
  body.setColorAt(0.0, highlight);
  body.setColorAt(0.55, base);
  body.setColorAt(1.0, edge);
  p.setBrush(body);
  p.setPen(QPen(edge.darker(140), 1.0));
  p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 150));
  p.drawEllipse(QPointF(6.3, 5.4), 2.4, 1.6);
  return image;
}

QImage infoBackground(QColor top, QColor bottom, QColor glow, QColor stripe, QColor upperEdge,
                      QColor lowerEdge) {
  // The first fillRect covers every pixel. Both callers pass opaque top and bottom colours, so the
  // uninitialised image needs no clearing.
  QImage image(kInfoPanelSize, QImage::Format_ARGB32);
  const int w = image.width();
  const int h = image.height();
  QPainter p(&image);
  QLinearGradient fill(0, 0, 0, h);
  fill.setColorAt(0.0, top);
  fill.setColorAt(1.0, bottom);
  p.fillRect(image.rect(), fill);
  // A soft glow behind the text.
  QRadialGradient light(QPointF(w / 2.0, h / 2.0), w / 2.0);
  light.setColorAt(0.0, glow);
  light.setColorAt(1.0, QColor(glow.red(), glow.green(), glow.blue(), 0));
  p.save();
  // The glow is a circle of radius w/2 on a w × w square. Scaling y by h/w × 2.5 (36/440 × 2.5 ≈
  // 0.2) squashes that square to about 90 px tall, which turns the circle into a flat ellipse.
  p.scale(1.0, double(h) / w * 2.5);
  p.fillRect(QRectF(0, 0, w, w), light);
  p.restore();
  // Fine diagonal pinstripes.
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(stripe, 1.0));
  // Each stripe runs from (x, h) to (x + h, 0), a 45° diagonal. Starting at x = −h lets stripes
  // that begin left of the image still cross its lower-left corner; they are 6 px apart.
  for (int x = -h; x < w; x += 6) p.drawLine(QPointF(x, h), QPointF(x + h, 0));
  // Antialiasing is off so that each 1-px edge line covers exactly row 0 or row h − 1, instead of
  // blurring across two rows.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(upperEdge);
  p.drawLine(0, 0, w - 1, 0);
  p.setPen(lowerEdge);
  p.drawLine(0, h - 1, w - 1, h - 1);
  return image;
}

}  // namespace

QImage wheel(QSize size, QColor background) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(background);
  QPainter p(&image);
  // The axes are scaled separately, so a size that isn't square stretches the wheel.
  p.scale(size.width() / 200.0, size.height() / 200.0);
  drawWheel(p);
  return image;
}

QImage wheelIcon(int size) {
  QImage image = transparentImage({size, size});
  QPainter p(&image);
  p.scale(size / 200.0, size / 200.0);
  drawWheel(p);
  return image;
}

QImage lightConnected() {
  return statusLight(QColor(0x2E, 0xCC, 0x71), QColor(0xB8, 0xF5, 0xD0), QColor(0x1B, 0x7A, 0x43));
}

QImage lightOffline() {
  return statusLight(QColor(0xC9, 0x4A, 0x43), QColor(0xF2, 0xA9, 0xA4), QColor(0x7A, 0x24, 0x20));
}

QImage circleRed() {
  QImage image = transparentImage({36, 36});
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient body(0, 1, 0, 35);
  body.setColorAt(0.0, QColor(0xEC, 0x4E, 0x45));
  body.setColorAt(1.0, QColor(0xA8, 0x22, 0x1B));
  p.setBrush(body);
  p.setPen(QPen(QColor(0x6E, 0x16, 0x11), 1.0));
  // The outer disc has radius 16.5 in a 36 × 36 image. A faint white ring at radius 15 just inside
  // it gives a bevel.
  p.drawEllipse(QPointF(18, 18), 16.5, 16.5);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 255, 70), 1.0));
  p.drawEllipse(QPointF(18, 18), 15, 15);
  return image;
}

QImage donate() {
  QImage image = transparentImage({112, 30});
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel offset puts the 1-px border on whole pixels, and a corner radius of 14.5, half
  // the height of 29, makes the ends fully round.
  const QRectF pill(0.5, 0.5, 111, 29);
  QLinearGradient body(0, 0, 0, 30);
  body.setColorAt(0.0, kAccent.lighter(118));
  body.setColorAt(1.0, kAccent.darker(112));
  p.setBrush(body);
  p.setPen(QPen(kAccentDark, 1.0));
  p.drawRoundedRect(pill, 14.5, 14.5);

  // Heart at the left.
  QPainterPath heart;
  heart.moveTo(22, 22);
  heart.cubicTo(13, 16, 11, 12, 13.5, 9);
  heart.cubicTo(16, 6.5, 20, 7.5, 22, 10.5);
  heart.cubicTo(24, 7.5, 28, 6.5, 30.5, 9);
  heart.cubicTo(33, 12, 31, 16, 22, 22);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawPath(heart);

  QFont font(QStringLiteral("Liberation Sans"));
  font.setBold(true);
  font.setPixelSize(14);
  p.setFont(font);
  // The label's span, x 36..104, starts right of the heart, which reaches x 11..33. The text is
  // drawn twice: first 1 px lower in translucent black as a shadow, then in white.
  const QRectF label(36, 0, 68, 30);
  p.setPen(QColor(0, 0, 0, 70));
  p.drawText(label.translated(0, 1), Qt::AlignCenter, QStringLiteral("Donate"));
  p.setPen(Qt::white);
  p.drawText(label, Qt::AlignCenter, QStringLiteral("Donate"));
  return image;
}

QImage infoBackgroundDark() {
  return infoBackground(QColor(0x2D, 0x30, 0x35), QColor(0x1C, 0x1E, 0x22),
                        QColor(0x4A, 0x4F, 0x58, 140), QColor(255, 255, 255, 9),
                        QColor(0x44, 0x48, 0x50), QColor(0x12, 0x13, 0x16));
}

QImage infoBackgroundLight() {
  return infoBackground(QColor(0xFB, 0xFB, 0xFC), QColor(0xDD, 0xE1, 0xE6),
                        QColor(255, 255, 255, 200), QColor(0, 0, 0, 10),
                        QColor(255, 255, 255), QColor(0xBF, 0xC5, 0xCD));
}

}  // namespace brevak::artwork
