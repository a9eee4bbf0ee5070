#pragma once
// A small button showing a colour swatch; clicking it lets the user pick another colour.
// Devices store colours as 0x00BBGGRR (red in the low byte); fromColorRef/toColorRef convert.

#include <cstdint>

#include <QColor>
#include <QToolButton>

namespace brevak {

class TColorSelector : public QToolButton {
  Q_OBJECT
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

 public:
  explicit TColorSelector(QWidget* parent = nullptr);

  QColor color() const { return FColor; }
  void setColor(const QColor& color);

  // The colour as 0x00BBGGRR, and back. The top byte is not a colour channel: it is ignored on
  // the way in and 0 on the way out.
  static QColor fromColorRef(uint32_t colorRef);
  static uint32_t toColorRef(const QColor& color);
  uint32_t colorRef() const { return toColorRef(FColor); }
  void setColorRef(uint32_t colorRef) { setColor(fromColorRef(colorRef)); }

  QSize sizeHint() const override;

 signals:
  void colorChanged(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void chooseColor();

  QColor FColor = Qt::white;
};

}  // namespace brevak
