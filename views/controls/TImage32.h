#pragma once
// Image control holding a 32-bit ARGB bitmap and painting it stretched over the whole control with
// nearest-neighbour sampling, aligned top-left. The bitmap is open for reading and writing, so the
// wheel animation can draw into it directly and then repaint the control. A left click on the
// control (press and release on it) emits clicked(), which makes a picture usable as a link; one
// marked as a button also takes the focus, is clicked with Space or Enter, and is a push button to
// a screen reader.
// A picture file set at design time is decoded when the bitmap is first needed: a hidden picture
// the window may never show costs nothing at start-up.

#include <QImage>
#include <QWidget>

namespace brevak {

class TImage32 : public QWidget {
  Q_OBJECT
  // Picture loaded at design time, e.g. ":/images/wheel_dark.png".
  Q_PROPERTY(QString imageFile READ imageFile WRITE setImageFile)
  Q_PROPERTY(bool button READ isButton WRITE setButton)
 public:
  explicit TImage32(QWidget* parent = nullptr);

  const QImage& bitmap() const {
    LoadImageFile();
    return FBitmap;
  }
  // Write access to the bitmap; call update() or repaint() after drawing into it.
  QImage& bitmap() {
    LoadImageFile();
    return FBitmap;
  }
  // Takes a copy of the picture in ARGB32 format and repaints.
  void setBitmap(const QImage& image);
  // Loads a picture file; on failure the bitmap is left as it was and the result is false.
  bool loadBitmap(const QString& fileName);

  QString imageFile() const { return FImageFile; }
  void setImageFile(const QString& fileName);

  bool isButton() const { return FButton; }
  void setButton(bool button);

  QSize sizeHint() const override;

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void LoadImageFile() const;

  mutable QImage FBitmap;
  QString FImageFile;
  mutable bool FImageFilePending = false;  // FImageFile is set and not decoded yet
  bool FPressed = false;  // a left press began on the control
  bool FButton = false;
};

}  // namespace brevak
