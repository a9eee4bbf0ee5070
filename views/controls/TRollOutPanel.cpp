#include "views/controls/TRollOutPanel.h"

#include <algorithm>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace brevak {

namespace {
constexpr int kHeaderHeight = 24;
constexpr int kBorder = 1;
}  // namespace

TRollOutPanel::TRollOutPanel(QWidget* parent) : QWidget(parent), FHeader(new QToolButton(this)) {
  FHeader->setObjectName(QStringLiteral("rollOutHeader"));
  FHeader->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  FHeader->setFocusPolicy(Qt::TabFocus);
  // A toggle button: a screen reader tells it is pressed while the panel is open.
  FHeader->setCheckable(true);
  connect(FHeader, &QToolButton::clicked, this, &TRollOutPanel::toggle);
  // The expanded panel lies over other controls, so it must paint its whole area.
  setAutoFillBackground(true);
  setContentsMargins(kBorder, kHeaderHeight + kBorder, kBorder, kBorder);
  applyState();
}

QString TRollOutPanel::title() const { return FHeader->text(); }

void TRollOutPanel::setTitle(const QString& title) { FHeader->setText(title); }

int TRollOutPanel::headerHeight() const { return kHeaderHeight; }

void TRollOutPanel::setExpandedHeight(int height) {
  FExpandedHeight = std::max(height, kHeaderHeight);
  if (!FCollapsed) resize(width(), FExpandedHeight);
}

void TRollOutPanel::setCollapsed(bool collapsed) {
  const bool changed = collapsed != FCollapsed;
  FCollapsed = collapsed;
  applyState();
  if (!changed) return;
  if (collapsed)
    emit afterCollapse();
  else
    emit afterExpand();
}

void TRollOutPanel::applyState() {
  FHeader->setArrowType(FCollapsed ? Qt::DownArrow : Qt::UpArrow);
  FHeader->setChecked(!FCollapsed);
  FHeader->setAccessibleDescription(FCollapsed ? QStringLiteral("Collapsed: press to expand")
                                               : QStringLiteral("Expanded: press to collapse"));
  if (FCollapsed) {
    for (QObject* child : children()) hideContent(child);
    qApp->removeEventFilter(this);
    resize(width(), kHeaderHeight);
  } else {
    showContent();
    resize(width(), FExpandedHeight);
    raise();
    qApp->installEventFilter(this);
  }
}

void TRollOutPanel::showContent() {
  for (const QPointer<QWidget>& child : std::as_const(FHiddenContent))
    if (child) child->show();
  FHiddenContent.clear();
}

void TRollOutPanel::hideContent(QObject* child) {
  auto* widget = qobject_cast<QWidget*>(child);
  if (widget == nullptr || widget == FHeader || widget->isWindow()) return;
  // Leave alone what its owner hid on purpose; it must stay hidden when the panel expands.
  if (widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->isHidden()) return;
  widget->hide();
  FHiddenContent.append(widget);
}

bool TRollOutPanel::event(QEvent* event) {
  // Content added while collapsed (a form adds it after setting the panel's properties) is hidden
  // once it is polished, which happens before it is first shown.
  if (event->type() == QEvent::ChildPolished && FCollapsed)
    hideContent(static_cast<QChildEvent*>(event)->child());
  return QWidget::event(event);
}

void TRollOutPanel::resizeEvent(QResizeEvent* event) {
  FHeader->setGeometry(0, 0, width(), kHeaderHeight);
  QWidget::resizeEvent(event);
  if (!FCollapsed) {
    FExpandedHeight = std::max(height(), kHeaderHeight);
  } else if (height() != kHeaderHeight) {
    FExpandedHeight = std::max(height(), kHeaderHeight);
    resize(width(), kHeaderHeight);
  }
}

void TRollOutPanel::paintEvent(QPaintEvent*) {
  if (FCollapsed) return;
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool TRollOutPanel::eventFilter(QObject* watched, QEvent* event) {
  if (FAutoCollapse && !FCollapsed && event->type() == QEvent::MouseButtonPress) {
    const auto* press = static_cast<QMouseEvent*>(event);
    const QRect panel(mapToGlobal(QPoint(0, 0)), size());
    if (!panel.contains(press->globalPosition().toPoint())) collapse();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace brevak
