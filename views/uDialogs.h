#pragma once
// Every message box of the program goes through here, so that tests can answer them without
// blocking (SetMessageBoxHandler) and the program shows them as real modal boxes.

#include <exception>
#include <functional>
#include <initializer_list>
#include <optional>

#include <QString>

class QObject;
class QWidget;

namespace brevak {

class TRecentFolders;
class TWheelBaseLink;
enum class TFileKind;

enum class TMessageKind { Information, Warning, Error };

using TMessageBoxHandler =
    std::function<void(QWidget* parent, TMessageKind kind, const QString& title, const QString& text)>;

// Replaces the handler; an empty handler restores the real modal boxes.
void SetMessageBoxHandler(TMessageBoxHandler handler);

// While it lives, message boxes are not shown: someone waits for the outcome elsewhere (a command
// of the command line, which gets the reason as its answer) and a modal box would hold it up.
class TNoMessageBoxes {
 public:
  TNoMessageBoxes();
  ~TNoMessageBoxes();
  TNoMessageBoxes(const TNoMessageBoxes&) = delete;
  TNoMessageBoxes& operator=(const TNoMessageBoxes&) = delete;

 private:
  TMessageBoxHandler FBefore;
};

// Append: a file to add to, named in a save dialog that doesn't ask before an existing file.
enum class TFileDialogKind { Open, Save, Append };

using TFileNameHandler = std::function<QString(QWidget* parent, TFileDialogKind kind, const QString& title,
                                               const QString& suggested, const QString& filter)>;

// Replaces the file dialogs; an empty handler restores the real ones.
void SetFileNameHandler(TFileNameHandler handler);

// The file the user picks in a modal file dialog, starting at `suggested` ("Profiles (*.json)" as
// `filter`); empty when the user cancels. The save dialog asks before replacing a file.
QString AskFileName(QWidget* parent, TFileDialogKind kind, const QString& title, const QString& suggested,
                    const QString& filter);

using TTextHandler = std::function<std::optional<QString>(QWidget* parent, const QString& title,
                                                          const QString& label, const QString& text)>;
// Replaces the text dialog; an empty handler restores the real one.
void SetTextHandler(TTextHandler handler);

// A line the user types in a modal dialog, starting as `text`; nullopt when the user cancels.
std::optional<QString> AskText(QWidget* parent, const QString& title, const QString& label, const QString& text);

using TQuestionHandler = std::function<bool(QWidget* parent, const QString& title, const QString& text)>;
// Replaces the question box; an empty handler restores the real one.
void SetQuestionHandler(TQuestionHandler handler);

// A modal question with Yes and No buttons, No the default; true for Yes.
bool AskYesNo(QWidget* parent, const QString& title, const QString& text);
// The same for a kind of file: the dialog starts in the folder last used for `kind` (a save
// dialog suggests `fileName` there), and the folder of the file chosen is remembered.
QString AskFileName(QWidget* parent, TFileDialogKind dialog, TRecentFolders& folders, TFileKind kind,
                    const QString& title, const QString& fileName, const QString& filter);

// Opens a web page in the user's browser; false when none could be started.
bool OpenWebPage(const QString& address);
// Replaces the browser; an empty handler restores it.
void SetWebPageHandler(std::function<bool(const QString& address)> handler);

// A modal message box with an OK button.
void ShowMessage(QWidget* parent, TMessageKind kind, const QString& title, const QString& text);

// The application's standard error display: what an exception in a control or timer handler shows.
// When the error names a control (text that is no number), that control has the focus afterwards.
void ShowStandardError(const std::exception& error);

// Gives `control` the focus, its text selected, as after an error box that names it.
void FocusControl(QWidget& control);

// Says on each of `controls`, before it is used, why it can do nothing now: `reason` leads its
// tool tip, which a screen reader reads as its description. An empty reason gives each its own tip
// back.
void ExplainUnusable(std::initializer_list<QWidget*> controls, const QString& reason);
// The same for controls that send to the wheel base: from now on, while `link` has no wheel base,
// their tips say that they send nothing until one is plugged in. `owner` ends the watching.
void ExplainWithoutWheelBase(QObject* owner, TWheelBaseLink& link, std::initializer_list<QWidget*> controls);

// Runs `handler`; an exception it raises goes to the standard error display instead of unwinding
// through the event loop.
template <class F>
void RunGuarded(F&& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowStandardError(e);
  }
}

// `handler` as a slot that runs guarded, as every control's and timer's handler does.
template <class F>
auto Guarded(F handler) {
  return [handler] { RunGuarded(handler); };
}

// `self`'s member `handler` as a slot that runs guarded.
template <class T>
auto Guarded(T* self, void (T::*handler)()) {
  return [self, handler] { RunGuarded([&] { (self->*handler)(); }); };
}

}  // namespace brevak
