#include "views/uDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace brevak {

namespace {
TMessageBoxHandler& Handler() {
  static TMessageBoxHandler handler;
  return handler;
}
}  // namespace

void SetMessageBoxHandler(TMessageBoxHandler handler) { Handler() = std::move(handler); }

void ShowMessage(QWidget* parent, TMessageKind kind, const QString& title, const QString& text) {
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

namespace {
TFileNameHandler& FileNameHandler() {
  static TFileNameHandler handler;
  return handler;
}
}  // namespace

void SetFileNameHandler(TFileNameHandler handler) { FileNameHandler() = std::move(handler); }

QString AskFileName(QWidget* parent, TFileDialogKind kind, const QString& title, const QString& suggested,
                    const QString& filter) {
  if (FileNameHandler()) return FileNameHandler()(parent, kind, title, suggested, filter);
  return kind == TFileDialogKind::Save ? QFileDialog::getSaveFileName(parent, title, suggested, filter)
                                       : QFileDialog::getOpenFileName(parent, title, suggested, filter);
}

namespace {
TTextHandler& TextHandler() {
  static TTextHandler handler;
  return handler;
}
TQuestionHandler& QuestionHandler() {
  static TQuestionHandler handler;
  return handler;
}
}  // namespace

void SetTextHandler(TTextHandler handler) { TextHandler() = std::move(handler); }

std::optional<QString> AskText(QWidget* parent, const QString& title, const QString& label, const QString& text) {
  if (TextHandler()) return TextHandler()(parent, title, label, text);
  bool ok = false;
  const QString answer = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &ok);
  return ok ? std::optional<QString>(answer) : std::nullopt;
}

void SetQuestionHandler(TQuestionHandler handler) { QuestionHandler() = std::move(handler); }

bool AskYesNo(QWidget* parent, const QString& title, const QString& text) {
  if (QuestionHandler()) return QuestionHandler()(parent, title, text);
  return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

void ShowStandardError(const QString& text) {
  ShowMessage(QApplication::activeWindow(), TMessageKind::Error, QApplication::applicationName(), text);
}

}  // namespace brevak
