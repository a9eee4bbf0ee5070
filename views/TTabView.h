#pragma once
// A tab page of the main window and the code behind its controls. The controls are made by
// Build(): the first time the tab shows, or all tabs at once where every control must exist from
// the start (tests, tools). Until then the page is empty, and what the devices report waits in
// their links; a view shows the links' state when it is built and each time its tab shows.

#include <QObject>
#include <QWidget>

namespace brevak {

class TTabView : public QObject {
  Q_OBJECT
 public:
  explicit TTabView(QWidget* page) : QObject(page), FPage(page) {}

  QWidget* Page() const { return FPage; }
  bool Built() const { return FBuilt; }
  // Makes the controls once; later calls do nothing.
  void Build() {
    if (FBuilt) return;
    FBuilt = true;
    Setup();
    // Controls made on a page already on the screen wait to be shown; those the form hides stay so.
    if (FPage->isVisible())
      for (QWidget* control : FPage->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!control->testAttribute(Qt::WA_WState_ExplicitShowHide)) control->show();
  }
  // The tab came to the front (it is built by then): the controls catch up with the links.
  virtual void Shown() {}
  // The window came back on the screen with this tab in front: the controls catch up with what
  // came while it was off the screen, without asking the devices anything.
  virtual void WindowShown() {}

 protected:
  // Lays the form out on the page, fills it and connects its handlers.
  virtual void Setup() = 0;

 private:
  QWidget* FPage;
  bool FBuilt = false;
};

}  // namespace brevak
