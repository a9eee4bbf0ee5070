#include "telemetry/TTelemetryPlot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace brevak {

namespace {
constexpr int LeftMargin = 56;
constexpr int TopMargin = 18;
constexpr int RightMargin = 8;
constexpr int BottomMargin = 4;
constexpr int TimeAxisHeight = 16;
constexpr qint64 LegendRefreshMs = 100;
// A screen reader is told of a new description this often at most, not with every frame.
constexpr qint64 DescriptionRefreshMs = 500;

// A step of 1, 2 or 5 times a power of ten that cuts `span` into about `parts`.
double NiceStep(double span, int parts) {
  const double raw = span / parts;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double factor : {1.0, 2.0, 5.0})
    if (raw <= factor * power) return factor * power;
  return 10 * power;
}

// The number of value steps from the range's low to its high end (each end has a line).
int ValueLines(double low, double high, double step) {
  return int(std::clamp(std::round((high - low) / step), 0.0, 64.0));
}

// `share` of `over` on `under`, as an opaque colour.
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

TTimeTicks TimeTicks(int64_t fromUs, int64_t toUs) {
  const uint64_t span = uint64_t(toUs) - uint64_t(fromUs);  // exact even from far below zero to far above
  int64_t tick = span > 30'000'000 ? 10'000'000 : span > 12'000'000 ? 5'000'000 : 1'000'000;
  // A span far beyond the plots' minute still gets a dozen lines or so.
  while (span / uint64_t(tick) > 12 && tick <= std::numeric_limits<int64_t>::max() / 10) tick *= 10;
  const int64_t first = fromUs / tick + (fromUs % tick > 0 ? 1 : 0);  // rounded up
  const int64_t last = toUs / tick - (toUs % tick < 0 ? 1 : 0);       // rounded down
  return {tick, first, last};
}

TTelemetryPlot::TTelemetryPlot(const TTelemetryData& data, QString title, std::vector<TTrace> traces, QWidget* parent)
    : QWidget(parent), FData(data), FTitle(std::move(title)), FTraces(std::move(traces)), FColumns(FTraces.size()) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setAccessibleName(FTitle);
  setFocusPolicy(Qt::StrongFocus);
  RefreshDescription();
}

void TTelemetryPlot::SetTimeRange(int64_t fromUs, int64_t toUs) {
  FFromUs = fromUs;
  FToUs = std::max(toUs, fromUs + 1);
  if (FDescriptionAge.hasExpired(DescriptionRefreshMs)) RefreshDescription();
  update();
}

QString TTelemetryPlot::ValueText(const TTrace& trace, int64_t timeUs, const QString& none) const {
  const TSample* sample = FData.Series(trace.channel).At(timeUs);
  const std::string_view name = ChannelName(trace.channel);
  // The limit belongs to the first figure; reaching it is shaded, and said.
  const bool atLimit = sample && FLimit && &trace == &FTraces.front() && std::abs(sample->value) >= *FLimit;
  return QString::fromLatin1(name.data(), qsizetype(name.size())) + QStringLiteral(": ") +
         (sample ? QString::number(sample->value, 'f', 2) : none) + (atLimit ? QStringLiteral(" (at the limit)") : QString());
}

QColor TTelemetryPlot::TraceColour(const TTrace& trace) const {
  return trace.color.isValid() ? trace.color : palette().text().color();
}

void TTelemetryPlot::RefreshDescription() {
  // The values at the right edge, where the newest figures are: the cursor is for the eye.
  QStringList values;
  for (const TTrace& trace : FTraces)
    if (trace.visible) values << ValueText(trace, FToUs, QStringLiteral("no value yet"));
  setAccessibleDescription(values.join(QStringLiteral(", ")));
  FDescriptionAge.start();
}

void TTelemetryPlot::SetTraceVisible(TChannel channel, bool visible) {
  for (TTrace& trace : FTraces)
    if (trace.channel == channel) trace.visible = visible;
  RefreshDescription();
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
  if (area.width() <= 0 || area.height() <= 0) {
    painter.fillRect(rect, colours.window());
    return;
  }
  // Only the margins: the area is covered by its image.
  for (const QRect& margin : {QRect(rect.left(), rect.top(), rect.width(), area.top() - rect.top()),
                              QRect(rect.left(), area.top(), area.left() - rect.left(), area.height()),
                              QRect(area.right() + 1, area.top(), rect.right() - area.right(), area.height()),
                              QRect(rect.left(), area.bottom() + 1, rect.width(), rect.bottom() - area.bottom())})
    painter.fillRect(margin, colours.window());

  for (size_t i = 0; i < FTraces.size(); ++i) {
    if (FTraces[i].visible)
      Decimate(FData.Series(FTraces[i].channel).Between(FFromUs, FToUs), FFromUs, FToUs, area.width(), FColumns[i]);
    else
      FColumns[i].clear();
  }
  const TRange range = ValueRange();
  // The area is drawn pixel by pixel on an image of its own and copied in one go: at a few
  // thousand points per figure, Qt's line drawing would cost many times more.
  if (FCanvas.size() != area.size()) FCanvas = QImage(area.size(), QImage::Format_RGB32);
  FCanvas.fill(colours.base().color());
  TCanvas canvas(FCanvas, range.low, (area.height() - 1) / (range.high - range.low));
  const QRgb grid = Mix(colours.base().color(), colours.text().color(), 0.16).rgb();
  if (FLimit) DrawClipping(canvas);

  // Grid: a line per value step, a line a second (or every few seconds) across.
  const int64_t span = FToUs - FFromUs;
  const TTimeTicks ticks = TimeTicks(FFromUs, FToUs);
  auto columnOf = [&](int64_t t) { return int((t - FFromUs) * area.width() / span); };
  const int valueLines = ValueLines(range.low, range.high, range.step);
  for (int i = 0; i <= valueLines; ++i) canvas.Row(canvas.Y(range.low + i * range.step), grid);
  for (int64_t i = ticks.first; i <= ticks.last; ++i) canvas.Column(columnOf(i * ticks.tick), 0, area.height() - 1, grid);
  if (FLimit) {
    canvas.Row(canvas.Y(*FLimit), qRgb(220, 60, 60), 4);
    canvas.Row(canvas.Y(-*FLimit), qRgb(220, 60, 60), 4);
  }
  for (const TTrace& trace : FTraces)
    if (trace.visible) DrawTrace(canvas, trace);
  if (FCursorUs && *FCursorUs >= FFromUs && *FCursorUs <= FToUs)
    canvas.Column(columnOf(*FCursorUs), 0, area.height() - 1, colours.highlight().color().rgb());
  canvas.Row(0, grid);
  canvas.Row(area.height() - 1, grid);
  canvas.Column(0, 0, area.height() - 1, grid);
  canvas.Column(area.width() - 1, 0, area.height() - 1, grid);
  painter.drawImage(area.topLeft(), FCanvas);

  painter.setPen(colours.text().color());
  for (int i = 0; i <= valueLines; ++i) {
    const double v = range.low + i * range.step;
    // The top value stays below the title, the bottom one above the plot's edge.
    const int top = std::clamp(area.top() + canvas.Y(v) - 8, area.top() - 2, area.bottom() - 14);
    DrawLabel(painter, QRect(rect.left(), top, LeftMargin - 4, 16), Qt::AlignRight, Number(v, range.step));
  }
  if (FTimeAxis)
    for (int64_t i = ticks.first; i <= ticks.last; ++i)
      DrawLabel(painter, QRect(area.left() + columnOf(i * ticks.tick) - 30, area.bottom() + 2, 60, TimeAxisHeight),
                Qt::AlignHCenter, QStringLiteral("%1 s").arg(i * ticks.tick / 1'000'000));
  DrawLegend(painter, rect);
}

TTelemetryPlot::TCanvas::TCanvas(QImage& image, double low, double scale)
    : pixels(reinterpret_cast<QRgb*>(image.bits())),
      stride(int(image.bytesPerLine() / 4)),
      width(image.width()),
      height(image.height()),
      low(low),
      scale(scale) {}

int TTelemetryPlot::TCanvas::Y(double value) const {
  const int bottom = height - 1;
  return bottom - int(std::clamp((value - low) * scale, 0.0, double(bottom)) + 0.5);
}

void TTelemetryPlot::TCanvas::Column(int x, int y0, int y1, QRgb colour) {
  if (x < 0 || x >= width) return;
  if (y0 > y1) std::swap(y0, y1);
  y0 = std::max(y0, 0);
  y1 = std::min(y1, height - 1);
  if (y0 > y1) return;  // wholly outside
  QRgb* p = pixels + qsizetype(y0) * stride + x;
  for (int y = y0; y < y1; ++y, p += stride) *p = colour;
  *p = colour;  // the last row: no step past the image
}

void TTelemetryPlot::TCanvas::Row(int y, QRgb colour, int dash) {
  if (y < 0 || y >= height) return;
  QRgb* line = pixels + qsizetype(y) * stride;
  for (int x = 0; x < width; ++x)
    if (dash == 0 || (x / dash) % 2 == 0) line[x] = colour;
}

void TTelemetryPlot::DrawTrace(TCanvas& canvas, const TTrace& trace) {
  // Each column's span from its lowest to its highest value, joined to the column before by the
  // line from that column's last value to this one's first: across a gap, a straight line.
  const std::vector<TColumnSpan>& columns = FColumns[size_t(&trace - FTraces.data())];
  const QRgb colour = TraceColour(trace).rgb();
  int previousX = -1, previousY = 0;
  for (size_t c = 0; c < columns.size(); ++c) {
    const TColumnSpan& column = columns[c];
    if (column.empty) continue;
    const int x = int(c), first = canvas.Y(column.first);
    if (previousX >= 0) {
      // From the column before to this one, one vertical step per column.
      for (int step = previousX + 1; step < x; ++step) {
        const int y = previousY + (first - previousY) * (step - previousX) / (x - previousX);
        canvas.Column(step, previousY + (first - previousY) * (step - 1 - previousX) / (x - previousX), y, colour);
      }
      canvas.Column(x, previousY + (first - previousY) * (x - 1 - previousX) / (x - previousX), first, colour);
    }
    canvas.Column(x, canvas.Y(column.min), canvas.Y(column.max), colour);
    previousX = x;
    previousY = canvas.Y(column.last);
  }
}

void TTelemetryPlot::DrawClipping(TCanvas& canvas) {
  // The first figure is the one the limit belongs to; its columns at the limit are shaded.
  if (FColumns.empty() || !FTraces.front().visible) return;
  const float limit = *FLimit;
  const QRgb shade = Mix(palette().base().color(), QColor(220, 60, 60), 0.25).rgb();
  bool clipped = false;
  const std::vector<TColumnSpan>& columns = FColumns.front();
  for (size_t c = 0; c < columns.size(); ++c) {
    // A column without a report keeps the state of the one before: at a few reports per column
    // a stretch at the limit would otherwise show as stripes.
    if (!columns[c].empty) clipped = columns[c].max >= limit || columns[c].min <= -limit;
    if (clipped) canvas.Column(int(c), 0, canvas.height - 1, shade);
  }
}

void TTelemetryPlot::DrawLegend(QPainter& painter, const QRect& rect) {
  // The title, then each figure in its colour with its value at the cursor (or its newest value).
  // The values change ten times a second, as fast as anyone reads them, not with every frame.
  const bool refresh = FLegendAge.hasExpired(LegendRefreshMs) || FLegendCursorUs != FCursorUs ||
                       FLegendTexts.size() != FTraces.size();
  if (refresh) {
    FLegendAge.start();
    FLegendCursorUs = FCursorUs;
    FLegendTexts.resize(FTraces.size());
  }
  int x = rect.left() + 4;
  const int y = rect.top() + 1;
  painter.setPen(palette().text().color());
  x += DrawLabel(painter, QRect(x, y, 1000, TopMargin - 2), Qt::AlignLeft, FTitle) + 16;
  for (size_t i = 0; i < FTraces.size(); ++i) {
    const TTrace& trace = FTraces[i];
    if (!trace.visible) continue;
    if (refresh) FLegendTexts[i] = ValueText(trace, FCursorUs.value_or(FToUs), QStringLiteral("–"));
    painter.fillRect(QRect(x, y + 6, 10, 4), TraceColour(trace));
    x += 14 + DrawLabel(painter, QRect(x + 14, y, 1000, TopMargin - 2), Qt::AlignLeft, FLegendTexts[i]) + 14;
  }
}

int TTelemetryPlot::DrawLabel(QPainter& painter, const QRect& box, Qt::Alignment horizontal, const QString& text) {
  // The axis labels and titles are the same frame after frame: laid out once, they are only drawn.
  auto known = FLabels.find(text);
  if (known == FLabels.end()) {
    if (FLabels.size() > 512) FLabels.clear();  // the legend's values and a long session's time labels
    known = FLabels.insert(text, QStaticText(text));
    known->prepare(QTransform(), painter.font());
  }
  const QSizeF size = known->size();
  const double x = horizontal & Qt::AlignRight ? box.right() + 1 - size.width()
                   : horizontal & Qt::AlignHCenter ? box.left() + (box.width() - size.width()) / 2
                                                   : box.left();
  painter.drawStaticText(QPointF(x, box.top() + (box.height() - size.height()) / 2), *known);
  return int(std::ceil(size.width()));
}

void TTelemetryPlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter, rect());
  if (hasFocus()) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
  }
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

void TTelemetryPlot::keyPressEvent(QKeyEvent* event) {
  const int64_t column = (FToUs - FFromUs) / std::max(FLastArea.width(), 1);
  const int64_t step = std::max<int64_t>(column, 1) * (event->modifiers() & Qt::ShiftModifier ? 10 : 1);
  const int64_t at = FCursorUs.value_or(FToUs);
  switch (event->key()) {
    case Qt::Key_Left: emit cursorMoved(std::clamp(at - step, FFromUs, FToUs)); break;
    case Qt::Key_Right: emit cursorMoved(std::clamp(at + step, FFromUs, FToUs)); break;
    case Qt::Key_Home: emit cursorMoved(FFromUs); break;
    case Qt::Key_End: emit cursorMoved(FToUs); break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace: emit cursorCleared(); break;
    default: QWidget::keyPressEvent(event); return;
  }
}

void TTelemetryPlot::focusInEvent(QFocusEvent* event) {
  update();
  QWidget::focusInEvent(event);
}

void TTelemetryPlot::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

}  // namespace brevak
