/*
 * Keeps a row of panels in a vector, each with its own width and text, and lays their rectangles
 * end to end from the left edge, with the last one stretched to reach the control's right edge.
 * The setters change one panel and repaint only as much as the change affects. paintEvent either
 * writes a panel's text, elided to fit, or hands the panel to OnDrawPanel, then draws a divider at
 * the panel's right edge. The tool-tip event asks ToolTipAt, which offers a panel's whole text
 * only when it doesn't fit.
 */
#include "views/controls/TStatusPanels.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace brevak {

TStatusPanels::TStatusPanels(std::vector<TPanel> panels, QWidget* parent)
    : QWidget(parent), FPanels(std::move(panels)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TStatusPanels::SetText(int panel, const QString& text) {
  auto& p = FPanels.at(panel);
  // An unchanged text returns early, so textChanged is emitted only on a real change and no
  // repaint is queued.
  if (p.text == text) return;
  p.text = text;
  update(PanelRect(panel));
  emit textChanged(panel);
}

// A new width moves every panel to its right, so the whole control is repainted rather than one
// panel.
void TStatusPanels::SetWidth(int panel, int width) {
  auto& p = FPanels.at(panel);
  if (p.width == width) return;
  p.width = width;
  update();
}

QRect TStatusPanels::PanelRect(int panel) const {
  int left = 0;
  // Left edge is the sum of the widths before the panel: with widths 100, 80 and 120, panel 2
  // starts at 180; in a control 400 wide, being last, it gets max(120, 220) = 220.
  for (int i = 0; i < panel; ++i) left += FPanels[i].width;
  // The last panel reaches to the right edge, so its text isn't cut off at its nominal width.
  const int width = panel == Count() - 1 ? std::max(FPanels.at(panel).width, this->width() - left)
                                         : FPanels.at(panel).width;
  return {left, 0, width, height()};
}

QSize TStatusPanels::sizeHint() const {
  int width = 0;
  for (const auto& p : FPanels) width += p.width;
  // One line of text plus 3 pixels above and below it.
  return {width, fontMetrics().height() + 6};
}

QString TStatusPanels::ToolTipAt(const QPoint& pos) const {
  for (int i = 0; i < Count(); ++i) {
    const QRect r = PanelRect(i);
    if (!r.contains(pos) || FPanels[i].ownerDrawn) continue;
    const QString& text = FPanels[i].text;
    // Decided by the first panel that contains the point: its text when wider than the text area,
    // otherwise an empty string.
    return fontMetrics().horizontalAdvance(text) > TextRect(r).width() ? text : QString();
  }
  return {};
}

bool TStatusPanels::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QString tip = ToolTipAt(help->pos());
  // An empty tip hides any tip still showing from a panel whose text did not fit.
  if (tip.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(help->globalPos(), tip, this);
  // The tool-tip event is always consumed here, so the widget's own tool tip is never shown.
  return true;
}

void TStatusPanels::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor divider = palette().color(QPalette::Mid);
  for (int i = 0; i < Count(); ++i) {
    const QRect r = PanelRect(i);
    // Stops at the first panel that starts beyond the right edge, since it would not be visible.
    if (r.left() >= width()) break;
    if (FPanels[i].ownerDrawn) {
      // OnDrawPanel may be empty; an owner-drawn panel then shows only its divider.
      if (OnDrawPanel) OnDrawPanel(painter, i, r);
    } else {
      const QRect textRect = TextRect(r);
      painter.setPen(palette().color(QPalette::WindowText));
      painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                       fontMetrics().elidedText(FPanels[i].text, Qt::ElideRight, textRect.width()));
    }
    painter.setPen(divider);
    painter.drawLine(r.right(), r.top() + 2, r.right(), r.bottom() - 2);
  }
}

}  // namespace brevak
