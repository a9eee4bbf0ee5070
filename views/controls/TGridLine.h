#pragma once
// A boundary line of the shifter's calibration grid: a transparent 20-pixel-thick box with a 2-pixel
// stroke 10 pixels inside its left (vertical line) or top (horizontal line) edge. The box is what
// the user grabs; the line only reports the mouse and the arrow keys, the window does the moving.
// It takes focus, so a keyboard user moves it with the arrow keys across it (Shift: larger steps).
// A screen reader sees a slider: its value, and how far it may go between its neighbours.

#include <QWidget>
#include <functional>
#include <utility>

class QKeyEvent;
class QMouseEvent;

namespace brevak {

class TGridLine : public QWidget {
  Q_OBJECT
  Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation)

 public:
  static constexpr int Thickness = 20;
  static constexpr int StrokeOffset = 10;
  static constexpr int StrokeWidth = 2;
  static constexpr int ShiftStep = 10;

  explicit TGridLine(QWidget* parent = nullptr);

  Qt::Orientation orientation() const { return FOrientation; }
  void setOrientation(Qt::Orientation orientation);

  // The line's value on the grid: the Left of a vertical line's box, the Top of a horizontal one's.
  int position() const;
  void setPosition(int position);

  // How far the line may go, asked when needed: its neighbours move. Unset: anywhere on its parent.
  using TBounds = std::function<std::pair<int, int>()>;
  void setBounds(TBounds bounds) { FBounds = std::move(bounds); }
  std::pair<int, int> bounds() const;

  QSize sizeHint() const override;

 signals:
  // Every mouse event on the box, passed on as it came (screen and local positions, buttons).
  void mouseDown(QMouseEvent* event);
  void mouseMove(QMouseEvent* event);
  void mouseUp(QMouseEvent* event);
  // An arrow key across the line asks to move it by `delta` pixels.
  void stepRequested(int delta);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void Describe();  // the line's name and value for screen readers

  Qt::Orientation FOrientation = Qt::Vertical;
  TBounds FBounds;
};

}  // namespace brevak
