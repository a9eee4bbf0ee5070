/*
 * Compares the live controls under a root widget with the rows of a test table and turns each
 * mismatch into a readable message. CheckDesign finds the control by object name and checks its
 * class. It then either compares the control's place with a second named control through
 * CheckPlacement, or reads a value through Read. Read serves the derived readings first and falls
 * back to Qt properties after that. Describe formats both the found and the expected value so
 * rects, sizes, lists, colours and doubles read clearly. CheckLayout walks every visible widget of
 * a page, and UseWindowLook sets the look those measurements depend on.
 */
#include "widgets/tabs/DesignCheck.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QStyleFactory>
#include <QWidget>

namespace brevak::test {
namespace {

// mapTo puts the control's top-left corner in root coordinates. Two controls with different
// parents, such as the ones inside group boxes, can then be compared in one frame.
QRect RectIn(QWidget* root, QWidget* w) { return QRect(w->mapTo(root, QPoint(0, 0)), w->size()); }

QString Describe(const QVariant& v) {
  if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QStringLiteral("|"));
  if (v.typeId() == QMetaType::QRect) {
    const QRect r = v.toRect();
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
  }
  if (v.typeId() == QMetaType::QSize)
    return QStringLiteral("%1x%2").arg(v.toSize().width()).arg(v.toSize().height());
  // Seventeen significant digits show doubles that differ only in their last bits as different
  // texts, for example a maximum just below FLT_MAX.
  if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 17);
  if (v.typeId() == QMetaType::QColor) return v.value<QColor>().name();
  // A valid value with an empty text form is printed through toInt instead of as an empty string.
  return v.toString().isEmpty() && v.isValid() ? QString::number(v.toInt()) : v.toString();
}

// Every label under root is scanned, and the first one whose buddy is the control wins. The
// placeholder text makes a missing caption show up in the message.
QString Caption(QWidget* root, QWidget* control) {
  for (QLabel* label : root->findChildren<QLabel*>())
    if (label->buddy() == control) return label->text();
  return QStringLiteral("<no caption>");
}

// The walk starts at the parent, never at the control itself. A group box's "group" is therefore
// the box around it, so chkEnableLED reads "Options".
QString GroupTitle(QWidget* control) {
  for (QWidget* p = control->parentWidget(); p != nullptr; p = p->parentWidget())
    if (auto* group = qobject_cast<QGroupBox*>(p)) return group->title();
  return QStringLiteral("<no group>");
}

// For each ancestor in turn, this searches every grid layout beneath it for the control, and the
// first grid that holds it decides. The header is the widget in column 0 of the control's row. For
// example, o_a0 in the Biquad grid reads "OverallLPF".
QString RowHeader(QWidget* control) {
  for (QWidget* p = control->parentWidget(); p != nullptr; p = p->parentWidget()) {
    for (auto* grid : p->findChildren<QGridLayout*>()) {
      const int index = grid->indexOf(control);
      if (index < 0) continue;
      int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
      grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
      QLayoutItem* first = grid->itemAtPosition(row, 0);
      auto* label = first != nullptr ? qobject_cast<QLabel*>(first->widget()) : nullptr;
      return label != nullptr ? label->text() : QStringLiteral("<no row header>");
    }
  }
  return QStringLiteral("<not in a grid>");
}

// The derived names are checked before the Qt property system, so a Qt property with one of these
// names is never read. "hidden" uses isHidden, which is the widget's own hidden flag and ignores
// hidden parents.
QVariant Read(QWidget* root, QWidget* control, const QString& property) {
  if (property == QLatin1String("caption")) return Caption(root, control);
  if (property == QLatin1String("group")) return GroupTitle(control);
  if (property == QLatin1String("parent"))
    return control->parentWidget() ? control->parentWidget()->objectName() : QString();
  if (property == QLatin1String("hidden")) return control->isHidden();
  if (property == QLatin1String("family")) return control->font().family();
  if (property == QLatin1String("pixelSize")) return control->font().pixelSize();
  if (property == QLatin1String("bold")) return control->font().bold();
  if (property == QLatin1String("rowHeader")) return RowHeader(control);
  if (property == QLatin1String("pixmapSize")) {
    auto* label = qobject_cast<QLabel*>(control);
    return label != nullptr ? label->pixmap().size() : QSize();
  }
  if (property == QLatin1String("items")) {
    QStringList items;
    if (auto* combo = qobject_cast<QComboBox*>(control))
      for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
  }
  // An unknown property gives an invalid value. It is turned into a text that cannot equal a real
  // expected value and that names the property in the message.
  const QVariant value = control->property(property.toLatin1().constData());
  return value.isValid() ? value : QVariant(QStringLiteral("<no property %1>").arg(property));
}

// QRect's right() and bottom() are inclusive. For a b at y 0 with height 20, bottom is 19, so an a
// whose top is 20 counts as below. "below" and "rightOf" also require the two rects to overlap on
// the other axis. "centredIn" compares only horizontal centres, allowing up to 2 px of difference.
QString CheckPlacement(QWidget* root, QWidget* control, const QString& property, QWidget* other) {
  const QRect a = RectIn(root, control);
  const QRect b = RectIn(root, other);
  bool holds = false;
  if (property == QLatin1String("below"))
    holds = a.top() > b.bottom() && a.left() <= b.right() && b.left() <= a.right();
  else if (property == QLatin1String("rightOf"))
    holds = a.left() > b.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
  else if (property == QLatin1String("centredIn"))
    holds = qAbs(a.center().x() - b.center().x()) <= 2;
  return holds ? QString()
               : QStringLiteral("%1 %2 is not %3 %4 %5")
                     .arg(control->objectName(), Describe(a), property, other->objectName(), Describe(b));
}

}  // namespace

// The steps run in this order: existence, then class, then value. An empty property checks only
// the first two. inherits takes the full class name, including a namespace such as
// brevak::TGridLine.
QString CheckDesign(QWidget* root, const QString& name, const QString& className,
                    const QString& property, const QVariant& expected) {
  auto* control = root->findChild<QWidget*>(name);
  if (control == nullptr) return QStringLiteral("no control named %1").arg(name);
  if (!control->inherits(className.toLatin1().constData()))
    return QStringLiteral("%1 is a %2, not a %3").arg(name, control->metaObject()->className(), className);
  if (property.isEmpty()) return {};
  if (property == QLatin1String("below") || property == QLatin1String("rightOf") ||
      property == QLatin1String("centredIn")) {
    // For placement rows, the expected value holds the other control's name instead of a value to
    // compare.
    auto* other = root->findChild<QWidget*>(expected.toString());
    if (other == nullptr) return QStringLiteral("no control named %1").arg(expected.toString());
    return CheckPlacement(root, control, property, other);
  }
  const QVariant actual = Read(root, control, property);
  if (actual == expected) return {};
  return QStringLiteral("%1.%2 is %3, expected %4").arg(name, property, Describe(actual), Describe(expected));
}

// A control counts as squeezed only when its parent has a layout, because absolutely placed
// children keep the size they were given. The label check covers only single-line labels that have
// text, measuring their one-line width and height against contentsRect. The overlap check compares
// each pair of visible, non-window children once (i < j), and only when the widget itself has a
// layout.
QString CheckLayout(QWidget* page) {
  QStringList faults;
  const QList<QWidget*> widgets = page->findChildren<QWidget*>();
  for (QWidget* w : widgets) {
    if (!w->isVisibleTo(page)) continue;
    const QSize least = w->minimumSizeHint();
    if (w->parentWidget()->layout() != nullptr &&
        (w->width() < least.width() || w->height() < least.height()))
      faults << QStringLiteral("%1 squeezed to %2x%3, needs %4x%5")
                    .arg(w->objectName()).arg(w->width()).arg(w->height())
                    .arg(least.width()).arg(least.height());
    if (auto* label = qobject_cast<QLabel*>(w); label && !label->wordWrap() && !label->text().isEmpty()) {
      const QFontMetrics metrics = label->fontMetrics();
      const QSize text(metrics.horizontalAdvance(label->text()), metrics.height());
      const QRect room = label->contentsRect();
      if (text.width() > room.width() || text.height() > room.height())
        faults << QStringLiteral("%1: \"%2\" needs %3x%4, has %5x%6")
                      .arg(label->objectName(), label->text()).arg(text.width()).arg(text.height())
                      .arg(room.width()).arg(room.height());
    }
    // Siblings that a layout places must not overlap; absolutely placed children may.
    if (w->layout() == nullptr) continue;
    QList<QWidget*> placed;
    for (QObject* child : w->children())
      if (auto* c = qobject_cast<QWidget*>(child); c && !c->isWindow() && c->isVisibleTo(page))
        placed << c;
    for (int i = 0; i < placed.size(); ++i)
      for (int j = i + 1; j < placed.size(); ++j)
        if (placed[i]->geometry().intersects(placed[j]->geometry()))
          faults << QStringLiteral("%1 overlaps %2").arg(placed[i]->objectName(), placed[j]->objectName());
  }
  // The faults are joined one per line, so an empty string means the page passed every check.
  return faults.join(QStringLiteral("\n"));
}

// This sets the Fusion style and a 13 px font application-wide. The pages are then measured with
// these, whichever platform style would otherwise apply.
void UseWindowLook() {
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(13);
  QApplication::setFont(font);
}

}  // namespace brevak::test
