#pragma once
// Track bar: a horizontal QSlider that shows its position as text at its right end, with a unit
// where one is set (valueSuffix: "°", " Hz", "%"), and in a small tip just above the thumb while
// the thumb is dragged, and in an ordinary tool tip while the mouse rests on it. The groove keeps
// clear of the text, so the control's size and the form's layout stay as they are.

#include <QSlider>

class QLabel;

namespace brevak {

class TTrackBar : public QSlider {
  Q_OBJECT
  Q_PROPERTY(QString valueSuffix READ valueSuffix WRITE setValueSuffix)
 public:
  explicit TTrackBar(QWidget* parent = nullptr);
  explicit TTrackBar(Qt::Orientation orientation, QWidget* parent = nullptr);

  // The thumb's rectangle in this widget's coordinates.
  QRect thumbRect() const;

  QString valueSuffix() const { return FValueSuffix; }
  void setValueSuffix(const QString& suffix);
  // The position as shown: the number and the suffix ("900°").
  QString valueText() const;
  // Where the position is written: the right end, wide enough for either end of the range.
  QRect valueRect() const;

 protected:
  // The slider itself (groove, thumb, hit testing) lies left of the value text.
  void initStyleOption(QStyleOptionSlider* option) const override;
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void sliderChange(SliderChange change) override;
  void changeEvent(QEvent* event) override;

 private:
  void DescribeValue();
  void showPositionTip();
  void hidePositionTip();

  QString TextFor(int position) const;

  QLabel* FPositionTip = nullptr;  // created on the first drag; a tool-tip window owned by us
  QString FValueSuffix;
  mutable int FValueWidth = -1;  // of the wider end of the range as text; -1: to be measured
};

}  // namespace brevak
