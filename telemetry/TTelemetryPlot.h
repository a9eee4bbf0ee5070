#pragma once
// One plot of the Live telemetry window: a few figures over the same time range, each thinned to
// one span per pixel column so that drawing costs the same whatever the report rate. It can draw
// a limit as two lines (+ and -) and mark the columns where its first figure reaches the limit
// (its value then says so in words too), and a cursor line with every figure's value at that
// time, put there with the mouse or with the arrow keys. Its accessible name is its title, its
// accessible description the newest values it shows.

#include <optional>
#include <vector>

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QStaticText>
#include <QString>
#include <QWidget>

#include "telemetry/uTelemetryData.h"
#include "telemetry/uTelemetrySeries.h"

namespace brevak {

// The time grid's lines from `fromUs` to `toUs` (fromUs < toUs): one at each multiple of `tick`
// from first * tick to last * tick. Counted, not summed up, so that no range can run a loop away.
struct TTimeTicks {
  int64_t tick, first, last;
};
TTimeTicks TimeTicks(int64_t fromUs, int64_t toUs);

class TTelemetryPlot : public QWidget {
  Q_OBJECT
 public:
  struct TTrace {
    TChannel channel;
    QColor color;  // none: the theme's text colour, whichever theme is in use
    bool visible = true;
  };

  TTelemetryPlot(const TTelemetryData& data, QString title, std::vector<TTrace> traces, QWidget* parent = nullptr);

  void SetTimeRange(int64_t fromUs, int64_t toUs);
  void SetTraceVisible(TChannel channel, bool visible);
  void SetLimit(std::optional<float> limit);
  void SetCursor(std::optional<int64_t> timeUs);
  // Time labels under the plot (the window shows them under its last plot only).
  void SetTimeAxis(bool shown);

  // Draws the plot into `rect`; paintEvent draws it on the widget, the benchmark on an image.
  void Paint(QPainter& painter, const QRect& rect);

  QSize sizeHint() const override { return {900, 130}; }
  QSize minimumSizeHint() const override { return {300, 70}; }

 signals:
  // The user pressed or dragged on the plot at that time; cursorCleared: double-clicked it away.
  void cursorMoved(qint64 timeUs);
  void cursorCleared();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // Left and Right move the cursor a pixel column (Shift: ten), Home and End to the edges, Delete
  // clears it; the first arrow puts it at the newest figures.
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  struct TRange {
    double low, high, step;
  };
  // The plot area's own image, written pixel by pixel.
  struct TCanvas {
    TCanvas(QImage& image, double low, double scale);
    QRgb* pixels;
    int stride, width, height;
    double low, scale;  // the value at the bottom row; rows per unit
    int Y(double value) const;  // the row of a value, kept inside the image
    void Column(int x, int y0, int y1, QRgb colour);
    void Row(int y, QRgb colour, int dash = 0);  // dash: pixels on, then as many off
  };
  QRect PlotArea(const QRect& rect) const;  // where the figures go inside `rect`
  TRange ValueRange();
  void DrawTrace(TCanvas& canvas, const TTrace& trace);
  void DrawClipping(TCanvas& canvas);
  void DrawLegend(QPainter& painter, const QRect& area);
  int64_t TimeAt(int x) const;
  // "<figure>: <value>" at `timeUs`, `none` in place of a value before the figure's first one.
  QString ValueText(const TTrace& trace, int64_t timeUs, const QString& none) const;
  void RefreshDescription();
  QColor TraceColour(const TTrace& trace) const;
  // Draws a text that repeats from frame to frame in `box`, vertically centred; returns its width.
  int DrawLabel(QPainter& painter, const QRect& box, Qt::Alignment horizontal, const QString& text);

  const TTelemetryData& FData;
  QString FTitle;
  std::vector<TTrace> FTraces;
  int64_t FFromUs = 0, FToUs = 10'000'000;
  std::optional<float> FLimit;
  std::optional<int64_t> FCursorUs;
  bool FTimeAxis = false;
  // Per frame, kept to spare an allocation per trace.
  std::vector<std::vector<TColumnSpan>> FColumns;
  QImage FCanvas;
  QHash<QString, QStaticText> FLabels;
  std::vector<QString> FLegendTexts;  // per trace, refreshed every LegendRefreshMs
  QElapsedTimer FLegendAge;
  std::optional<int64_t> FLegendCursorUs;
  QRect FLastArea;
  QElapsedTimer FDescriptionAge;
};

}  // namespace brevak
