#pragma once
// A label whose text changes many times a second (a live figure on the Debug tab). A plain label is
// see-through: each new text repaints the group boxes and the page behind it, and a text of another
// width lays out the whole tab again. This one keeps a picture of what lies behind it, drawn once
// while nothing moves, and paints over that alone; it keeps the size it was given, growing only when
// a text no longer fits.

#include <QLabel>
#include <QPixmap>

namespace brevak {

class TLiveLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TLiveLabel(QWidget* parent = nullptr);

  // Shows a new text; the label grows to fit it, and never shrinks while its text changes.
  void setLiveText(const QString& text);

  // Whether the picture behind the label is taken and the label paints without its parents.
  bool isOpaque() const { return !FBackground.isNull(); }

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void ForgetBackground();
  void TakeBackground();

  QPixmap FBackground;   // what the window shows behind the label, without its text
  bool FTaking = false;  // the window is drawing the label's background: paint nothing
  bool FTakeAsked = false;
};

}  // namespace brevak
