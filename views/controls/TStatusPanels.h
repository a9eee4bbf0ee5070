#pragma once
// A row of fixed-width status panels with texts, placed in the window's status bar. Panels marked
// owner-drawn don't draw their text: the owner paints them through the draw handler.

#include <functional>
#include <vector>

#include <QString>
#include <QWidget>

namespace brevak {

class TStatusPanels : public QWidget {
  Q_OBJECT
 public:
  struct TPanel {
    int width;
    QString text;
    bool ownerDrawn = false;
  };
  using TDrawPanelEvent = std::function<void(QPainter& painter, int panel, const QRect& rect)>;

  explicit TStatusPanels(std::vector<TPanel> panels, QWidget* parent = nullptr);

  int Count() const { return static_cast<int>(FPanels.size()); }
  QString Text(int panel) const { return FPanels.at(panel).text; }
  void SetText(int panel, const QString& text);
  int Width(int panel) const { return FPanels.at(panel).width; }
  void SetWidth(int panel, int width);
  QRect PanelRect(int panel) const;
  // The tooltip at `pos`: the whole text of a panel that shows it cut short; empty elsewhere.
  QString ToolTipAt(const QPoint& pos) const;

  TDrawPanelEvent OnDrawPanel;

  QSize sizeHint() const override;

 signals:
  void textChanged(int panel);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  static QRect TextRect(const QRect& panel) { return panel.adjusted(4, 0, -4, 0); }

  std::vector<TPanel> FPanels;
};

}  // namespace brevak
