/*
 * Routes every dialog through a handler that can be replaced. Each kind of dialog keeps one
 * function-local static handler, and each public call uses that handler when it is set, otherwise
 * a Qt modal dialog, so tests and the command line get answers without blocking. TNoMessageBoxes
 * swaps in a handler that does nothing and puts the previous one back when it dies.
 * ShowStandardError shows an exception and, for an EConvertError that names a control, focuses
 * that control. ExplainUnusable saves each control's own tool tip once in a property, so that
 * later reasons replace the earlier reason instead of piling up.
 */
#include "views/uDialogs.h"

#include <utility>

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QUrl>
#include <QVariant>
#include <vector>

#include "links/TWheelBaseLink.h"
#include "views/controls/TDecimalSpinEdit.h"
#include "settings/uRecentFolders.h"

namespace brevak {

namespace {
// Built on first use, so it never depends on the order statics are set up in. An empty function
// means the real boxes are shown.
TMessageBoxHandler& Handler() {
  static TMessageBoxHandler handler;
  return handler;
}
}  // namespace

void SetMessageBoxHandler(TMessageBoxHandler handler) { Handler() = std::move(handler); }

// The do-nothing handler is not empty, so ShowMessage returns without a box. std::exchange keeps
// the handler it replaces, so nested instances restore in reverse order.
TNoMessageBoxes::TNoMessageBoxes() : FBefore(std::exchange(Handler(), [](QWidget*, TMessageKind, const QString&, const QString&) {})) {}

TNoMessageBoxes::~TNoMessageBoxes() { Handler() = std::move(FBefore); }

void ShowMessage(QWidget* parent, TMessageKind kind, const QString& title, const QString& text) {
  if (Handler()) {
    Handler()(parent, kind, title, text);
    return;
  }
  // Any kind other than Information or Warning gets the Critical icon.
  const QMessageBox::Icon icon = kind == TMessageKind::Information ? QMessageBox::Information
                                 : kind == TMessageKind::Warning   ? QMessageBox::Warning
                                                                   : QMessageBox::Critical;
  QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
  // A path, an address or an error's words can be copied from the box.
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  box.exec();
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
  switch (kind) {
    case TFileDialogKind::Open: return QFileDialog::getOpenFileName(parent, title, suggested, filter);
    case TFileDialogKind::Save: return QFileDialog::getSaveFileName(parent, title, suggested, filter);
    // The chosen file is appended to, so this save dialog does not ask before naming an existing
    // file.
    case TFileDialogKind::Append:
      return QFileDialog::getSaveFileName(parent, title, suggested, filter, nullptr, QFileDialog::DontConfirmOverwrite);
  }
  // Reached only for a value outside the enum; the empty name reads as a cancel.
  return {};
}

QString AskFileName(QWidget* parent, TFileDialogKind dialog, TRecentFolders& folders, TFileKind kind,
                    const QString& title, const QString& fileName, const QString& filter) {
  // The starting point comes from the folder stored for `kind`, and the name chosen goes back to
  // `folders`, even when it is empty after a cancel.
  const QString chosen = AskFileName(parent, dialog, title, folders.Suggested(kind, fileName), filter);
  folders.Remember(kind, chosen);
  return chosen;
}

namespace {
std::function<bool(const QString&)>& WebPageHandler() {
  static std::function<bool(const QString&)> handler;
  return handler;
}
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
  // `ok` tells a cancel apart from a confirmed empty line: the first gives nullopt, the second an
  // empty string.
  return ok ? std::optional<QString>(answer) : std::nullopt;
}

void SetQuestionHandler(TQuestionHandler handler) { QuestionHandler() = std::move(handler); }

bool AskYesNo(QWidget* parent, const QString& title, const QString& text) {
  if (QuestionHandler()) return QuestionHandler()(parent, title, text);
  // No is the default button, and any answer but Yes gives false.
  return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

void SetWebPageHandler(std::function<bool(const QString& address)> handler) { WebPageHandler() = std::move(handler); }

bool OpenWebPage(const QString& address) {
  return WebPageHandler() ? WebPageHandler()(address) : QDesktopServices::openUrl(QUrl(address));
}

void ShowStandardError(const std::exception& error) {
  ShowMessage(QApplication::activeWindow(), TMessageKind::Error, QApplication::applicationName(),
              QString::fromUtf8(error.what()));
  // The cast gives null for every other exception, so only a conversion error that names a control
  // moves the focus. With the real box, that happens after the box closes.
  const auto* convert = dynamic_cast<const EConvertError*>(&error);
  if (QWidget* control = convert ? convert->Control() : nullptr) FocusControl(*control);
}

void FocusControl(QWidget& control) {
  control.setFocus(Qt::OtherFocusReason);
  // The text the message quotes is selected, so typing replaces it.
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(&control)) spin->selectAll();
}

void ExplainUnusable(std::initializer_list<QWidget*> controls, const QString& reason) {
  // The property holds the control's own tip, saved before any reason is written into it.
  static const char* const OwnTip = "brevakOwnToolTip";
  for (QWidget* control : controls) {
    const QVariant own = control->property(OwnTip);
    // Saved only on the first call, so later calls build on the own tip and never on a tip that
    // already holds a reason. For example, own tip "Sends now" with reason "No wheel base" gives
    // "No wheel base\n\nSends now", and an empty reason brings back "Sends now".
    if (!own.isValid()) control->setProperty(OwnTip, control->toolTip());
    const QString tip = control->property(OwnTip).toString();
    control->setToolTip(reason.isEmpty() ? tip : tip.isEmpty() ? reason : reason + QStringLiteral("\n\n") + tip);
  }
}

void ExplainWithoutWheelBase(QObject* owner, TWheelBaseLink& link, std::initializer_list<QWidget*> controls) {
  // The controls are copied into a vector because the lambda outlives this call through the
  // connections, while the initializer_list's array does not.
  const auto explain = [&link, controls = std::vector<QWidget*>(controls)] {
    const QString reason = link.Command() ? QString()
                                          : QStringLiteral("No wheel base is connected: this sends nothing until one is "
                                                           "plugged in (Help › Device access… tells why one isn't found).");
    for (QWidget* control : controls) ExplainUnusable({control}, reason);
  };
  // With `owner` as the context, the connections end when `owner` is destroyed.
  QObject::connect(&link, &TWheelBaseLink::connected, owner, explain);
  QObject::connect(&link, &TWheelBaseLink::disconnected, owner, explain);
  // Applied once now, for the state the link is already in.
  explain();
}

}  // namespace brevak
