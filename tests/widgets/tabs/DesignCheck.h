#pragma once
// Checks one row of a tab's control table against the live controls. A row names a control, the
// class it must be (or derive from), and what to read from it: any Qt property ("text", "value",
// "geometry", ...) or one of these derived readings:
//   "caption"    text of the label whose buddy the control is
//   "group"      title of the nearest enclosing group box
//   "parent"     object name of the parent widget
//   "items"      a combo box's item texts
//   "hidden"     explicitly hidden
//   "family", "pixelSize", "bold"   the control's font
//   "rowHeader"  text of the first cell in the control's row of its grid layout
//   "pixmapSize" size of a picture label's picture
//   "below", "rightOf"  (expected: another control's name) lies wholly below / to the right of it
//   "centredIn"  (expected: another control's name) horizontally centred in it, within 2 px
// The controls are looked up by name under `root`, so the same table runs against a tab page built
// on its own or against the main window.

#include <QString>
#include <QVariant>

class QWidget;

namespace brevak::test {

// Empty when the row holds, otherwise what is wrong.
QString CheckDesign(QWidget* root, const QString& name, const QString& className,
                    const QString& property, const QVariant& expected);

// The area a tab page has in the main window (1081 x 572 client with menu, tab bar and status bar).
inline constexpr int PageWidth = 1075;
inline constexpr int PageHeight = 495;

// Layout faults of a laid-out page: a sibling overlapping another, a control squeezed below its
// minimum size, a text wider or taller than its label. Empty when there are none.
QString CheckLayout(QWidget* page);

// Sets the font and style the window uses, which the layouts are measured with.
void UseWindowLook();

}  // namespace brevak::test
