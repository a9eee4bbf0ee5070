#pragma once
// Help > Help: the user guide, a Markdown page with pictures compiled into the program, shown in a
// window of its own beside the main window. Links to web pages open in the desktop's browser.

#include <QDialog>
#include <QTextBrowser>

namespace brevak {

// Where the guide lies among the program's resources; its pictures are named relative to it.
inline constexpr const char* GuideSource = "qrc:/docs/guide/guide.md";

// A page view that scales pictures wider than its page down to fit, so that full-size
// screenshots read without scrolling sideways, and spaces out paragraphs and headings, which a
// Markdown page gets none of.
class TGuideBrowser : public QTextBrowser {
  Q_OBJECT
 public:
  explicit TGuideBrowser(QWidget* parent = nullptr);
  QVariant loadResource(int type, const QUrl& name) override;

  static constexpr int MaxPictureWidth = 760;

 protected:
  void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;
};

class TFormGuide : public QDialog {
  Q_OBJECT
 public:
  explicit TFormGuide(QWidget* parent = nullptr);

  TGuideBrowser* Browser() const { return FBrowser; }

 private:
  TGuideBrowser* FBrowser;
};

}  // namespace brevak
