/*
 * Holds the control's ARGB32 bitmap, decoding a design-time file lazily, and turns left clicks,
 * and keys on button pictures, into clicked(). setImageFile only records the name and marks it
 * pending. The first bitmap() call, including the one paintEvent makes, decodes it, while sizeHint
 * reads only the file's header. setBitmap and loadBitmap clear the mark, so a picture set in code
 * is not overwritten by a later decode.
 */
#include "views/controls/TImage32.h"

#include <QAccessibleWidget>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace brevak {

namespace {

// A picture that is a button, as a screen reader sees it: a push button its name says, pressed
// with the "press" action.
class TImageButtonAccessible : public QAccessibleWidget {
 public:
  explicit TImageButtonAccessible(TImage32* image) : QAccessibleWidget(image, QAccessible::Button) {}
  // "press" is offered first, ahead of the base widget's actions.
  QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
  void doAction(const QString& name) override {
    if (name == pressAction())
      emit static_cast<TImage32*>(widget())->clicked();
    else
      QAccessibleWidget::doAction(name);
  }
};

QAccessibleInterface* ImageAccessibleFactory(const QString& className, QObject* object) {
  auto* image = qobject_cast<TImage32*>(object);
  // Pictures not marked as buttons get null and keep Qt's own interface.
  if (!image || !image->isButton() || className != QLatin1String(TImage32::staticMetaObject.className())) return nullptr;
  return new TImageButtonAccessible(image);
}

}  // namespace

TImage32::TImage32(QWidget* parent) : QWidget(parent) {
  // The function-local static installs the factory once per process.
  [[maybe_unused]] static const bool installed = (QAccessible::installFactory(ImageAccessibleFactory), true);
}

void TImage32::setButton(bool button) {
  FButton = button;
  // Only buttons take focus, so Tab skips a plain picture.
  setFocusPolicy(button ? Qt::StrongFocus : Qt::NoFocus);
}

void TImage32::setBitmap(const QImage& image) {
  FImageFilePending = false;
  FBitmap = image.convertToFormat(QImage::Format_ARGB32);
  updateGeometry();
  update();
}

bool TImage32::loadBitmap(const QString& fileName) {
  QImage image;
  // On failure it returns before setBitmap, leaving both the bitmap and any pending file
  // untouched.
  if (!image.load(fileName)) return false;
  setBitmap(image);
  return true;
}

void TImage32::setImageFile(const QString& fileName) {
  FImageFile = fileName;
  FImageFilePending = true;
  updateGeometry();
  update();
}

void TImage32::LoadImageFile() const {
  // The mark is cleared before decoding, so a failing file is tried and warned about once; the
  // bitmap stays as it was.
  if (!std::exchange(FImageFilePending, false)) return;
  QImage image;
  if (image.load(FImageFile))
    FBitmap = image.convertToFormat(QImage::Format_ARGB32);
  else
    qWarning("TImage32: cannot load %s", qPrintable(FImageFile));
}

QSize TImage32::sizeHint() const {
  // A picture not decoded yet tells its size from its header.
  const QSize size = FImageFilePending ? QImageReader(FImageFile).size() : FBitmap.size();
  // A missing header or empty bitmap gives a 32 by 32 hint.
  return size.isEmpty() ? QSize(32, 32) : size;
}

void TImage32::paintEvent(QPaintEvent*) {
  // bitmap() decodes a pending file, so FBitmap is current from here on.
  if (bitmap().isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(rect(), FBitmap);
  if (hasFocus()) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    // The 2-pixel frame is inset by 1 so it stays inside the control.
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
  }
}

void TImage32::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Auto-repeat is ignored, so holding a key clicks once.
  if (FButton && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat()) {
    event->accept();
    emit clicked();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TImage32::focusInEvent(QFocusEvent* event) {
  update();
  QWidget::focusInEvent(event);
}

void TImage32::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

void TImage32::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  FPressed = true;
  event->accept();
}

void TImage32::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  // A release off the control cancels: press, drag away and release emits nothing.
  const bool click = FPressed && rect().contains(event->position().toPoint());
  FPressed = false;
  event->accept();
  if (click) emit clicked();
}

}  // namespace brevak
