/*
 * Gives a QTabBar an accessibility interface whose children are one TPageTab per tab index,
 * created on first request and registered with QAccessible so each keeps an id. A page tab reads
 * its name, description, rectangle and state from the bar by index each time it is asked. It marks
 * hidden tabs invisible and gives them an empty rectangle. Its press action selects a tab only
 * when the tab is visible. The factory builds the interface only for an object that is a QTabBar
 * reported under exactly the class name "QTabBar"; anything else gets nullptr.
 */
#include "views/controls/TTabBarAccessible.h"

#include <map>

#include <QAccessibleWidget>
#include <QPointer>
#include <QTabBar>

namespace brevak {

namespace {

// Strips the '&' mnemonic markers, so a tab labelled "&General" is read as "General".
QString TabName(const QTabBar& bar, int index) { return bar.tabText(index).remove(QLatin1Char('&')); }

// One tab of the bar, by its index in the bar.
class TPageTab : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  TPageTab(QTabBar* bar, int index) : FBar(bar), FIndex(index) {}

  // FBar is a QPointer and becomes null once the bar is destroyed; an index at or past count(),
  // left behind after tabs are removed, is invalid too.
  bool isValid() const override { return FBar && FIndex < FBar->count(); }
  // A tab is not a widget and has no QObject of its own, so the window and parent are reached
  // through the bar.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
  QAccessibleInterface* parent() const override { return FBar ? QAccessible::queryAccessibleInterface(FBar) : nullptr; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    if (t == QAccessible::Name) return TabName(*FBar, FIndex);
    if (t == QAccessible::Description) return FBar->tabToolTip(FIndex);
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid() || !FBar->isTabVisible(FIndex)) return {};
    const QRect r = FBar->tabRect(FIndex);
    // tabRect is in the bar's coordinates; the top-left corner is mapped to screen coordinates,
    // which is what an accessible rect gives.
    return QRect(FBar->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return QAccessible::PageTab; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    const bool current = FBar->currentIndex() == FIndex;
    s.focusable = s.selectable = true;
    s.selected = current;
    s.focused = current && FBar->hasFocus();
    s.disabled = !FBar->isTabEnabled(FIndex);
    // Invisible when the whole bar is hidden, or when this tab alone is hidden with
    // setTabVisible(false).
    s.invisible = !FBar->isVisible() || !FBar->isTabVisible(FIndex);
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    // Only the press action works, and never on a hidden tab, so a page that isn't shown can't be
    // selected.
    if (isValid() && FBar->isTabVisible(FIndex) && name == pressAction()) FBar->setCurrentIndex(FIndex);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<QTabBar> FBar;
  int FIndex;
};

// Children are numbered as the bar numbers its tabs, as the bar's own accessibility events count
// them.
class TTabBarAccessible : public QAccessibleWidget {
 public:
  explicit TTabBarAccessible(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
  ~TTabBarAccessible() override {
    // Each tab interface registered by child() is deleted by its id together with the bar's
    // interface.
    for (const auto& [index, id] : FTabs) QAccessible::deleteAccessibleInterface(id);
  }

  // Hidden tabs are counted too, so child indices stay equal to the bar's tab indices.
  int childCount() const override { return Bar()->count(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= Bar()->count()) return nullptr;
    auto found = FTabs.find(index);
    if (found == FTabs.end())
      found = FTabs.emplace(index, QAccessible::registerAccessibleInterface(new TPageTab(Bar(), index))).first;
    return QAccessible::accessibleInterface(found->second);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // A linear search that calls child(), so it creates the interfaces of every tab up to the
    // match.
    for (int index = 0; index < childCount(); ++index)
      if (this->child(index) == child) return index;
    return -1;
  }
  // With no current tab the index is -1, which child() turns into nullptr.
  QAccessibleInterface* focusChild() const override { return child(Bar()->currentIndex()); }
  QString text(QAccessible::Text t) const override {
    // A bar without its own accessible name is named after its current tab.
    if (t == QAccessible::Name && Bar()->accessibleName().isEmpty()) return TabName(*Bar(), Bar()->currentIndex());
    return QAccessibleWidget::text(t);
  }

 private:
  // object() is the bar given to the constructor, and the factory builds this class only for a
  // QTabBar.
  QTabBar* Bar() const { return static_cast<QTabBar*>(object()); }

  mutable std::map<int, QAccessible::Id> FTabs;
};

}  // namespace

QAccessibleInterface* TabBarAccessibleFactory(const QString& className, QObject* object) {
  auto* bar = qobject_cast<QTabBar*>(object);
  if (bar == nullptr || className != QLatin1String("QTabBar")) return nullptr;
  return new TTabBarAccessible(bar);
}

}  // namespace brevak
