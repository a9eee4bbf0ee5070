#pragma once
// Scrolling text: lines of anti-aliased text rolling upwards over a background picture, one line at
// a time; each line rests in the middle of the control for a moment before the next rolls in. The
// first line is the title and is drawn bold. Stopped until switched on with setActive(true).
// A background file set at design time is decoded when first painted or asked for, so one replaced
// before the control shows (the theme's picture) is never decoded.

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRgb>
#include <QSize>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <QWidget>

namespace brevak {

class TScrollingText : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QStringList lines READ lines WRITE setLines)
  Q_PROPERTY(bool active READ isActive WRITE setActive)
  // Background loaded at design time, e.g. ":/images/info_bg.png".
  Q_PROPERTY(QString backgroundFile READ backgroundFile WRITE setBackgroundFile)
 public:
  explicit TScrollingText(QWidget* parent = nullptr);

  QStringList lines() const { return FLines; }
  void setLines(const QStringList& lines);

  bool isActive() const { return FActive; }
  void setActive(bool active);

  const QImage& background() const {
    LoadBackgroundFile();
    return FBackground;
  }
  // The picture is drawn stretched over the whole control.
  void setBackground(const QImage& image);
  // Loads a picture file; on failure the background is left as it was and the result is false.
  bool loadBackground(const QString& fileName);

  QString backgroundFile() const { return FBackgroundFile; }
  void setBackgroundFile(const QString& fileName);

  // Distance the text has rolled up, in pixels, within one round of all lines.
  int scrollOffset() const { return FOffset; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void step();
  void Rest();
  void LoadBackgroundFile() const;
  void DrawLinePictures();

  // What the line pictures were drawn for; drawn again when any of it changes.
  struct TLineLook {
    QSize size;
    qreal ratio = 0;
    QRgb text = 0;
    QFont font;
    bool operator==(const TLineLook&) const = default;
  };

  QStringList FLines;
  mutable QImage FBackground;
  QString FBackgroundFile;
  mutable bool FBackgroundFilePending = false;  // FBackgroundFile is set and not decoded yet
  QPixmap FScaledBackground;  // the picture stretched to the control's size
  // Each line with its shadow on a see-through picture the size of the control: a step of the roll
  // copies pictures instead of laying out and drawing anti-aliased text again.
  QVector<QPixmap> FLinePictures;
  TLineLook FLineLook;
  QTimer FTimer;              // one pixel of roll per tick, or the whole rest of a centred line
  bool FActive = false;
  int FOffset = 0;  // 0 .. lines × height − 1
};

}  // namespace brevak
