#pragma once
// Track bar: a horizontal QSlider that shows its position in a small tip just above the thumb while
// the thumb is dragged, and in an ordinary tool tip while the mouse rests on it. The position tip
// is the only way to read an exact value off a track bar, so every track bar in the program is one.

#include <QSlider>

class QLabel;

namespace brevak {

class TTrackBar : public QSlider {
  Q_OBJECT
 public:
  explicit TTrackBar(QWidget* parent = nullptr);
  explicit TTrackBar(Qt::Orientation orientation, QWidget* parent = nullptr);

  // The thumb's rectangle in this widget's coordinates.
  QRect thumbRect() const;

 protected:
  bool event(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void showPositionTip();
  void hidePositionTip();

  QLabel* FPositionTip = nullptr;  // created on the first drag; a tool-tip window owned by us
};

}  // namespace brevak
