#include "telemetry/TTelemetryPlot.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>

namespace brevak {

namespace {
constexpr int LeftMargin = 56;
constexpr int TopMargin = 18;
constexpr int RightMargin = 8;
constexpr int BottomMargin = 4;
constexpr int TimeAxisHeight = 16;

// A step of 1, 2 or 5 times a power of ten that cuts `span` into about `parts`.
double NiceStep(double span, int parts) {
  const double raw = span / parts;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double factor : {1.0, 2.0, 5.0})
    if (raw <= factor * power) return factor * power;
  return 10 * power;
}

// `share` of `over` on `under`, as an opaque colour. Translucent lines are avoided: Qt blends a
// tall thin line row by row, on worker threads, at many times the cost of an opaque one.
QColor Mix(const QColor& under, const QColor& over, double share) {
  auto channel = [share](int a, int b) { return int(std::lround(a + (b - a) * share)); };
  return QColor(channel(under.red(), over.red()), channel(under.green(), over.green()), channel(under.blue(), over.blue()));
}

// A grid value with as many decimals as the step needs.
QString Number(double value, double step) {
  const int decimals = std::clamp(int(-std::floor(std::log10(step))), 0, 6);
  return QString::number(std::abs(value) < step / 2 ? 0.0 : value, 'f', decimals);
}
}  // namespace

TTelemetryPlot::TTelemetryPlot(const TTelemetryData& data, QString title, std::vector<TTrace> traces, QWidget* parent)
    : QWidget(parent), FData(data), FTitle(std::move(title)), FTraces(std::move(traces)), FColumns(FTraces.size()) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TTelemetryPlot::SetTimeRange(int64_t fromUs, int64_t toUs) {
  FFromUs = fromUs;
  FToUs = std::max(toUs, fromUs + 1);
  update();
}

void TTelemetryPlot::SetTraceVisible(TChannel channel, bool visible) {
  for (TTrace& trace : FTraces)
    if (trace.channel == channel) trace.visible = visible;
  update();
}

void TTelemetryPlot::SetLimit(std::optional<float> limit) {
  FLimit = limit;
  update();
}

void TTelemetryPlot::SetCursor(std::optional<int64_t> timeUs) {
  FCursorUs = timeUs;
  update();
}

void TTelemetryPlot::SetTimeAxis(bool shown) {
  FTimeAxis = shown;
  update();
}

QRect TTelemetryPlot::PlotArea(const QRect& rect) const {
  return rect.adjusted(LeftMargin, TopMargin, -RightMargin, -BottomMargin - (FTimeAxis ? TimeAxisHeight : 0));
}

TTelemetryPlot::TRange TTelemetryPlot::ValueRange() {
  double low = 0, high = 0;  // zero always shows: forces are read against it
  for (size_t i = 0; i < FTraces.size(); ++i) {
    if (!FTraces[i].visible) continue;
    for (const TColumnSpan& c : FColumns[i]) {
      if (c.empty || !std::isfinite(c.min) || !std::isfinite(c.max)) continue;
      low = std::min<double>(low, c.min);
      high = std::max<double>(high, c.max);
    }
  }
  if (FLimit) {
    low = std::min<double>(low, -*FLimit);
    high = std::max<double>(high, *FLimit);
  }
  if (high - low < 1e-6) high = low + 1;
  const double step = NiceStep(high - low, 4);
  return {std::floor(low / step) * step, std::ceil(high / step) * step, step};
}

void TTelemetryPlot::Paint(QPainter& painter, const QRect& rect) {
  const QRect area = PlotArea(rect);
  FLastArea = area;
  const QPalette& colours = palette();
  painter.fillRect(rect, colours.window());
  painter.fillRect(area, colours.base());
  if (area.width() <= 0 || area.height() <= 0) return;

  for (size_t i = 0; i < FTraces.size(); ++i) {
    if (FTraces[i].visible)
      Decimate(FData.Series(FTraces[i].channel).Between(FFromUs, FToUs), FFromUs, FToUs, area.width(), FColumns[i]);
    else
      FColumns[i].clear();
  }
  if (FLimit) DrawClipping(painter, area);
  const TRange range = ValueRange();
  const double scale = area.height() / (range.high - range.low);
  auto yOf = [&](double value) { return area.bottom() - int(std::lround((value - range.low) * scale)); };

  // Grid: values on the left, a line a second (or every few seconds) across.
  painter.setPen(Mix(colours.base().color(), colours.text().color(), 0.16));
  for (double v = range.low; v <= range.high + range.step / 2; v += range.step) painter.drawLine(area.left(), yOf(v), area.right(), yOf(v));
  const int64_t span = FToUs - FFromUs;
  const int64_t tick = span > 30'000'000 ? 10'000'000 : span > 12'000'000 ? 5'000'000 : 1'000'000;
  auto xOf = [&](int64_t t) { return area.left() + int((t - FFromUs) * area.width() / span); };
  for (int64_t t = (FFromUs + tick - 1) / tick * tick; t <= FToUs; t += tick) painter.drawLine(xOf(t), area.top(), xOf(t), area.bottom());
  painter.setPen(colours.text().color());
  for (double v = range.low; v <= range.high + range.step / 2; v += range.step) {
    // The top value stays below the title, the bottom one above the plot's edge.
    const int top = std::clamp(yOf(v) - 8, area.top() - 2, area.bottom() - 14);
    painter.drawText(QRect(rect.left(), top, LeftMargin - 4, 16), Qt::AlignRight | Qt::AlignVCenter, Number(v, range.step));
  }
  if (FTimeAxis)
    for (int64_t t = (FFromUs + tick - 1) / tick * tick; t <= FToUs; t += tick)
      painter.drawText(QRect(xOf(t) - 30, area.bottom() + 2, 60, TimeAxisHeight), Qt::AlignCenter,
                       QStringLiteral("%1 s").arg(t / 1'000'000));

  if (FLimit) {
    painter.setPen(QPen(QColor(220, 60, 60), 1, Qt::DashLine));
    painter.drawLine(area.left(), yOf(*FLimit), area.right(), yOf(*FLimit));
    painter.drawLine(area.left(), yOf(-*FLimit), area.right(), yOf(-*FLimit));
  }
  painter.save();
  painter.setClipRect(area);
  for (const TTrace& trace : FTraces)
    if (trace.visible) DrawTrace(painter, area, range, trace);
  painter.restore();

  if (FCursorUs && *FCursorUs >= FFromUs && *FCursorUs <= FToUs) {
    painter.setPen(QPen(colours.highlight().color(), 1));
    painter.drawLine(xOf(*FCursorUs), area.top(), xOf(*FCursorUs), area.bottom());
  }
  painter.setPen(Mix(colours.base().color(), colours.text().color(), 0.16));
  painter.drawRect(area.adjusted(0, 0, -1, -1));
  DrawLegend(painter, rect);
}

void TTelemetryPlot::DrawTrace(QPainter& painter, const QRect& area, const TRange& range, const TTrace& trace) {
  const std::vector<TColumnSpan>& columns = FColumns[size_t(&trace - FTraces.data())];
  const double scale = area.height() / (range.high - range.low);
  auto yOf = [&](float value) {
    return area.bottom() - int(std::lround(std::clamp((double(value) - range.low) * scale, -1.0, area.height() + 1.0)));
  };
  // One polyline through each column's first, lowest, highest and last value: a stroke per
  // figure rather than one per column.
  FPoints.clear();
  for (size_t c = 0; c < columns.size(); ++c) {
    const TColumnSpan& column = columns[c];
    if (column.empty) continue;
    const int x = area.left() + int(c);
    FPoints.append(QPoint(x, yOf(column.first)));
    if (column.min != column.max) {
      FPoints.append(QPoint(x, yOf(column.min)));
      FPoints.append(QPoint(x, yOf(column.max)));
    }
    if (column.last != column.max) FPoints.append(QPoint(x, yOf(column.last)));
  }
  painter.setPen(QPen(trace.color, 1));
  painter.drawPolyline(FPoints.constData(), int(FPoints.size()));
}

void TTelemetryPlot::DrawClipping(QPainter& painter, const QRect& area) {
  // The first figure is the one the limit belongs to; its columns at the limit are shaded.
  if (FColumns.empty() || !FTraces.front().visible) return;
  const float limit = *FLimit;
  // Opaque, drawn before the grid and the figures so that they show on it.
  const QColor shade = Mix(palette().base().color(), QColor(220, 60, 60), 0.25);
  int start = -1;
  const std::vector<TColumnSpan>& columns = FColumns.front();
  bool clipped = false;
  for (size_t c = 0; c <= columns.size(); ++c) {
    // A column without a report keeps the state of the one before: at a few reports per column
    // a stretch at the limit would otherwise show as stripes.
    if (c == columns.size())
      clipped = false;
    else if (!columns[c].empty)
      clipped = columns[c].max >= limit || columns[c].min <= -limit;
    if (clipped && start < 0) start = int(c);
    if (!clipped && start >= 0) {
      painter.fillRect(QRect(area.left() + start, area.top(), int(c) - start, area.height()), shade);
      start = -1;
    }
  }
}

void TTelemetryPlot::DrawLegend(QPainter& painter, const QRect& rect) {
  // The title, then each figure in its colour with its value at the cursor (or its newest value).
  const QFontMetrics metrics = painter.fontMetrics();
  int x = rect.left() + 4;
  const int y = rect.top() + 1;
  painter.setPen(palette().text().color());
  painter.drawText(QRect(x, y, 1000, TopMargin - 2), Qt::AlignLeft | Qt::AlignVCenter, FTitle);
  x += metrics.horizontalAdvance(FTitle) + 16;
  for (const TTrace& trace : FTraces) {
    if (!trace.visible) continue;
    const TSeries& series = FData.Series(trace.channel);
    const TSample* sample = series.At(FCursorUs.value_or(FToUs));
    const QString text = QString::fromLatin1(ChannelName(trace.channel).data(), qsizetype(ChannelName(trace.channel).size())) +
                         QStringLiteral(": ") + (sample ? QString::number(sample->value, 'f', 2) : QStringLiteral("–"));
    painter.fillRect(QRect(x, y + 6, 10, 4), trace.color);
    painter.drawText(QRect(x + 14, y, 1000, TopMargin - 2), Qt::AlignLeft | Qt::AlignVCenter, text);
    x += 14 + metrics.horizontalAdvance(text) + 14;
  }
}

void TTelemetryPlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter, rect());
}

int64_t TTelemetryPlot::TimeAt(int x) const {
  const int offset = std::clamp(x - FLastArea.left(), 0, std::max(FLastArea.width(), 1));
  return FFromUs + (FToUs - FFromUs) * offset / std::max(FLastArea.width(), 1);
}

void TTelemetryPlot::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit cursorMoved(TimeAt(event->position().toPoint().x()));
}

void TTelemetryPlot::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) emit cursorMoved(TimeAt(event->position().toPoint().x()));
}

void TTelemetryPlot::mouseDoubleClickEvent(QMouseEvent*) { emit cursorCleared(); }

}  // namespace brevak
