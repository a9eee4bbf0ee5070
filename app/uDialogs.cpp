/*
 * Sends every message box through one replaceable handler: a set handler gets the message in place
 * of a QMessageBox, else the kind picks an information, warning or critical box.
 */
#include "app/uDialogs.h"

#include <QApplication>
#include <QMessageBox>

namespace brevak {

namespace {
TMessageBoxHandler& Handler() {
  // This is a function-local static, made on first use and shared by every caller.
  static TMessageBoxHandler handler;
  return handler;
}
}  // namespace

void SetMessageBoxHandler(TMessageBoxHandler handler) { Handler() = std::move(handler); }

void ShowMessage(QWidget* parent, TMessageKind kind, const QString& title, const QString& text) {
  // An empty handler, the default or one set to empty, falls back to the modal boxes.
  if (Handler()) {
    Handler()(parent, kind, title, text);
    return;
  }
  switch (kind) {
    case TMessageKind::Information: QMessageBox::information(parent, title, text); break;
    case TMessageKind::Warning: QMessageBox::warning(parent, title, text); break;
    case TMessageKind::Error: QMessageBox::critical(parent, title, text); break;
  }
}

void ShowStandardError(const QString& text) {
  // The box takes the active window as parent, which may be null, and the application name as
  // title.
  ShowMessage(QApplication::activeWindow(), TMessageKind::Error, QApplication::applicationName(), text);
}

}  // namespace brevak
