#pragma once
// The surface of the shifter's calibration grid. Its children sit at absolute positions in grid
// pixels and are clipped to it. Pictures can be painted straight onto it to leave a trail; they
// stay under the children until the trail is wiped.

#include <QImage>
#include <QWidget>

class QPixmap;

namespace brevak {

class TGridPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TGridPanel(QWidget* parent = nullptr);

  void paintTrail(const QPoint& topLeft, const QPixmap& picture);
  void wipeTrail();

  // The grid lines are drawn in the tool-tip colour. The surface is the palette's base colour
  // unless the lines stand out from it by less than 3:1; then the dark or light shade that sets
  // them off better, deepened until they do.
  QColor surfaceColor() const;
  // The colour of text on the surface: black or white, whichever reads better. The panel keeps
  // no palette of its own, so it follows the theme; what sits on it follows surfaceChanged.
  QColor textColor() const;

 signals:
  void surfaceChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QImage FTrail;  // transparent where nothing has been painted; sized to the panel when painted on
};

}  // namespace brevak
