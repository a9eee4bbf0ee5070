#pragma once
// Help > Help: the user guide, a Markdown page with pictures compiled into the program, shown in a
// window of its own beside the main window. Links to web pages open in the desktop's browser.
// Beside the text, its headings: a screen reader user goes from heading to heading there, and
// reads on line by line in the text, whose caret the arrow keys move.

#include <QDialog>
#include <QTextEdit>

class QListWidget;

namespace brevak {

// Where the guide lies among the program's resources; its pictures are named relative to it.
inline constexpr const char* GuideSource = "qrc:/docs/guide/guide.md";

// The page: a read-only text view, which a screen reader reads line by line as its caret moves (a
// text browser is read out as one label). It scales pictures wider than its page down to fit, so
// that full-size screenshots read without scrolling sideways, spaces out paragraphs and headings,
// which a Markdown page gets none of, and opens a link to a web page in the desktop's browser.
class TGuideBrowser : public QTextEdit {
  Q_OBJECT
 public:
  explicit TGuideBrowser(QWidget* parent = nullptr);
  // Shows the Markdown page `source` (a "qrc:" address); its pictures are named relative to it.
  void ShowPage(const QUrl& source);
  QVariant loadResource(int type, const QUrl& name) override;

  static constexpr int MaxPictureWidth = 760;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QUrl FSource;
};

class TFormGuide : public QDialog {
  Q_OBJECT
 public:
  explicit TFormGuide(QWidget* parent = nullptr);

  TGuideBrowser* Browser() const { return FBrowser; }
  QListWidget* Contents() const { return FContents; }

 private:
  void ListHeadings();
  // Moves the text's caret to the heading of the contents' row `row`, the heading at the top.
  void GoToHeading(int row);

  TGuideBrowser* FBrowser;
  QListWidget* FContents;
};

}  // namespace brevak
