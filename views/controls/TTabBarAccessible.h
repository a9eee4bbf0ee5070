#pragma once
// What a screen reader sees of a tab bar: its page tabs, those hidden with setTabVisible(false)
// marked invisible. Qt's own interface shows them as any other, so a user would find and "press"
// a page that isn't there.

class QAccessibleInterface;
class QObject;
class QString;

namespace brevak {

// The accessibility factory for tab bars; install it once with QAccessible::installFactory.
QAccessibleInterface* TabBarAccessibleFactory(const QString& className, QObject* object);

}  // namespace brevak
