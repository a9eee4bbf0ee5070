#pragma once
// Roll-out panel: a header bar with a direction arrow and a caption; clicking the header expands the
// panel downwards over whatever lies beneath it, and clicking it again (or anywhere outside the
// panel) rolls it back up to the header. The panel's own children are its content: any layout set
// on the panel keeps clear of the header, and the content is hidden while the panel is collapsed, so
// it takes no focus and covers nothing. Collapsed at start.
//
// The panel's height, however it is set (setExpandedHeight, resize, a form's geometry), is its
// expanded height; while collapsed the panel keeps to the height of its header.

#include <QList>
#include <QPointer>
#include <QWidget>

class QToolButton;

namespace brevak {

class TRollOutPanel : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString title READ title WRITE setTitle)
  Q_PROPERTY(bool collapsed READ isCollapsed WRITE setCollapsed)
  Q_PROPERTY(int expandedHeight READ expandedHeight WRITE setExpandedHeight)
  Q_PROPERTY(bool autoCollapse READ autoCollapse WRITE setAutoCollapse)
 public:
  explicit TRollOutPanel(QWidget* parent = nullptr);

  QString title() const;
  void setTitle(const QString& title);

  bool isCollapsed() const { return FCollapsed; }
  void setCollapsed(bool collapsed);
  void expand() { setCollapsed(false); }
  void collapse() { setCollapsed(true); }
  void toggle() { setCollapsed(!FCollapsed); }

  // Height of the whole panel, header included, while expanded.
  int expandedHeight() const { return FExpandedHeight; }
  void setExpandedHeight(int height);

  // Height of the panel while collapsed: the header alone.
  int headerHeight() const;

  // Collapse when the mouse is pressed anywhere outside the expanded panel (on by default).
  bool autoCollapse() const { return FAutoCollapse; }
  void setAutoCollapse(bool on) { FAutoCollapse = on; }

  QToolButton* header() const { return FHeader; }

 signals:
  void afterExpand();
  void afterCollapse();

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applyState();
  void showContent();
  void hideContent(QObject* child);

  QToolButton* FHeader;
  bool FCollapsed = true;
  bool FAutoCollapse = true;
  int FExpandedHeight = 200;
  QList<QPointer<QWidget>> FHiddenContent;  // content we hid on collapse, shown again on expand
};

}  // namespace brevak
