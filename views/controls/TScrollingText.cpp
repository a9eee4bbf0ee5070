#include "views/controls/TScrollingText.h"

#include <QPainter>

#include <utility>

namespace brevak {

namespace {
constexpr int kTickMs = 40;    // one pixel per tick: 25 pixels a second
constexpr int kRestMs = 3000;  // a centred line rests three seconds
}  // namespace

TScrollingText::TScrollingText(QWidget* parent) : QWidget(parent) {
  connect(&FTimer, &QTimer::timeout, this, &TScrollingText::step);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TScrollingText::setLines(const QStringList& lines) {
  FLines = lines;
  FLinePictures.clear();
  FOffset = 0;
  Rest();
  update();
}

// A centred line rests with the timer waiting the whole rest at once: a resting text costs nothing.
void TScrollingText::Rest() {
  FTimer.setInterval(kRestMs);
  if (FActive && isVisible()) FTimer.start();
}

void TScrollingText::setActive(bool active) {
  FActive = active;
  if (active && isVisible())
    FTimer.start();
  else
    FTimer.stop();
}

// Rolls only while it can be seen: hidden (another tab, a minimised window) it waits where it is.
void TScrollingText::showEvent(QShowEvent* event) {
  if (FActive) FTimer.start();
  QWidget::showEvent(event);
}

void TScrollingText::hideEvent(QHideEvent* event) {
  FTimer.stop();
  QWidget::hideEvent(event);
}

void TScrollingText::setBackground(const QImage& image) {
  FBackgroundFilePending = false;
  FBackground = image;
  FScaledBackground = QPixmap();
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
  FBackgroundFilePending = true;
  FScaledBackground = QPixmap();
  update();
}

void TScrollingText::LoadBackgroundFile() const {
  if (!std::exchange(FBackgroundFilePending, false)) return;
  if (!FBackground.load(FBackgroundFile)) qWarning("TScrollingText: cannot load %s", qPrintable(FBackgroundFile));
}

void TScrollingText::step() {
  const int round = FLines.size() * height();
  if (round <= 0) return;
  FTimer.setInterval(kTickMs);
  FOffset = (FOffset + 1) % round;
  if (FOffset % height() == 0) Rest();
  update();
}

void TScrollingText::resizeEvent(QResizeEvent* event) {
  // Line positions are multiples of the height; start the round again so no line rests off-centre.
  FOffset = 0;
  FScaledBackground = QPixmap();
  Rest();
  QWidget::resizeEvent(event);
}

void TScrollingText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
  if (background().isNull()) {
    painter.fillRect(rect(), palette().color(QPalette::Base));
  } else {
    // The picture is stretched once per size, not on every step of the roll.
    if (FScaledBackground.isNull() || FScaledBackground.deviceIndependentSize() != QSizeF(size())) {
      const qreal ratio = devicePixelRatioF();
      FScaledBackground = QPixmap::fromImage(FBackground.scaled(size() * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
      FScaledBackground.setDevicePixelRatio(ratio);
    }
    painter.drawPixmap(0, 0, FScaledBackground);
  }

  DrawLinePictures();
  const int lineHeight = height();
  const int round = FLines.size() * lineHeight;
  for (int i = 0; i < FLinePictures.size(); ++i) {
    // Each line appears twice a round: once on its way up and once wrapping round from below.
    for (const int top : {i * lineHeight - FOffset, i * lineHeight - FOffset + round}) {
      if (top <= -lineHeight || top >= lineHeight) continue;
      painter.drawPixmap(0, top, FLinePictures.at(i));
    }
  }
}

void TScrollingText::DrawLinePictures() {
  const qreal ratio = devicePixelRatioF();
  const QColor text = palette().color(QPalette::WindowText);
  const TLineLook look{size(), ratio, text.rgba(), font()};
  if (look == FLineLook && FLinePictures.size() == FLines.size()) return;
  FLineLook = look;
  FLinePictures.clear();
  // A soft shadow of the opposite lightness keeps the text readable on either theme's picture.
  const QColor shadow = text.lightness() > 127 ? QColor(0, 0, 0, 150) : QColor(255, 255, 255, 170);
  for (int i = 0; i < FLines.size(); ++i) {
    QPixmap picture(size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QFont font = this->font();
    font.setBold(i == 0);
    font.setStyleStrategy(QFont::PreferAntialias);
    painter.setFont(font);
    painter.setPen(shadow);
    painter.drawText(rect().translated(1, 1), Qt::AlignCenter, FLines.at(i));
    painter.setPen(text);
    painter.drawText(rect(), Qt::AlignCenter, FLines.at(i));
    FLinePictures.push_back(picture);
  }
}

}  // namespace brevak
