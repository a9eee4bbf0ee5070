#include "app/controls/TScrollingText.h"

#include <QPainter>

namespace brevak {

namespace {
constexpr int kTickMs = 40;       // one pixel per tick: 25 pixels a second
constexpr int kRestTicks = 75;    // a centred line rests three seconds
}  // namespace

TScrollingText::TScrollingText(QWidget* parent) : QWidget(parent) {
  FTimer.setInterval(kTickMs);
  connect(&FTimer, &QTimer::timeout, this, &TScrollingText::step);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TScrollingText::setLines(const QStringList& lines) {
  FLines = lines;
  FOffset = 0;
  FRestTicks = kRestTicks;
  update();
}

void TScrollingText::setActive(bool active) {
  if (active)
    FTimer.start();
  else
    FTimer.stop();
}

void TScrollingText::setBackground(const QImage& image) {
  FBackground = image;
  update();
}

bool TScrollingText::loadBackground(const QString& fileName) {
  QImage image;
  if (!image.load(fileName)) return false;
  setBackground(image);
  return true;
}

void TScrollingText::setBackgroundFile(const QString& fileName) {
  FBackgroundFile = fileName;
  if (!loadBackground(fileName)) qWarning("TScrollingText: cannot load %s", qPrintable(fileName));
}

void TScrollingText::step() {
  const int round = FLines.size() * height();
  if (round <= 0) return;
  if (FRestTicks > 0) {
    --FRestTicks;
    return;
  }
  FOffset = (FOffset + 1) % round;
  if (FOffset % height() == 0) FRestTicks = kRestTicks;
  update();
}

void TScrollingText::resizeEvent(QResizeEvent* event) {
  // Line positions are multiples of the height; start the round again so no line rests off-centre.
  FOffset = 0;
  FRestTicks = kRestTicks;
  QWidget::resizeEvent(event);
}

void TScrollingText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
  if (FBackground.isNull())
    painter.fillRect(rect(), palette().color(QPalette::Base));
  else
    painter.drawImage(rect(), FBackground);

  if (FLines.isEmpty()) return;
  const QColor text = palette().color(QPalette::WindowText);
  // A soft shadow of the opposite lightness keeps the text readable on either theme's picture.
  const QColor shadow = text.lightness() > 127 ? QColor(0, 0, 0, 150) : QColor(255, 255, 255, 170);
  const int lineHeight = height();
  const int round = FLines.size() * lineHeight;
  for (int i = 0; i < FLines.size(); ++i) {
    QFont font = this->font();
    font.setBold(i == 0);
    font.setStyleStrategy(QFont::PreferAntialias);
    painter.setFont(font);
    // Each line appears twice a round: once on its way up and once wrapping round from below.
    for (const int top : {i * lineHeight - FOffset, i * lineHeight - FOffset + round}) {
      if (top <= -lineHeight || top >= lineHeight) continue;
      const QRect box(0, top, width(), lineHeight);
      painter.setPen(shadow);
      painter.drawText(box.translated(1, 1), Qt::AlignCenter, FLines.at(i));
      painter.setPen(text);
      painter.drawText(box, Qt::AlignCenter, FLines.at(i));
    }
  }
}

}  // namespace brevak
