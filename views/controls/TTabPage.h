#pragma once
// A page of the main window's tab control. The window is fixed in size, so a page takes the size
// the tab control gives it and asks for none: the tab control then doesn't measure every control
// of the pages it hides, which was a large part of laying the window out when it first shows.
// The page's own layout still arranges its controls whenever it shows.

#include <QWidget>

namespace brevak {

class TTabPage : public QWidget {
  Q_OBJECT
 public:
  explicit TTabPage(QWidget* parent = nullptr) : QWidget(parent) {}

  QSize sizeHint() const override { return {}; }
  QSize minimumSizeHint() const override { return {}; }
};

}  // namespace brevak
