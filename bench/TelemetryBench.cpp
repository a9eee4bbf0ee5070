// The Live telemetry window's costs: one frame of its plots with 10 s of reports at 1000 a second
// of each kind (6 figures shown, and every figure shown), the thinning of one figure, a recording
// row on the recorder's worker, and a live report handed to the window while it records. Run with
// QT_QPA_PLATFORM=offscreen on a Release build.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "telemetry/TTelemetryPlot.h"
#include "telemetry/TTelemetryWindow.h"
#include "telemetry/uTelemetryCsv.h"
#include "telemetry/uTelemetryData.h"
#include "wheelbase/uWheelBase.h"

using namespace brevak;

namespace {

constexpr int Rate = 1000;  // reports a second of each kind
constexpr int64_t SpanUs = 10'000'000;

template <class R>
TTelemetryReport Report(int64_t timeUs, TTelemetryKind kind, const R& record) {
  return TTelemetryReport::From(timeUs, kind, record.Encode());
}

// The joystick, encoder, calculated and effect reports of `seconds` at Rate, with busy curves.
void Fill(TTelemetryData& data, int64_t fromUs, int64_t toUs) {
  for (int64_t t = fromUs; t < toUs; t += 1'000'000 / Rate) {
    const double s = double(t) / 1e6;
    TJoystickReport joystick;
    joystick.x = int32_t(80000 * std::sin(s * 0.6) + 3000 * std::sin(s * 37));
    TEncoderReport encoder;
    encoder.Speed = float(2000 * std::cos(s * 0.6) + 300 * std::sin(s * 53));
    TCalculatedData calculated;
    calculated.totalForce = float(std::clamp(12000 * std::sin(s * 1.3) + 900 * std::sin(s * 71), -10000.0, 10000.0));
    calculated.stopForce = float(t % 3'000'000 < 200'000 ? 1500 : 0);
    calculated.userForce = float(500 * std::sin(s * 3.1));
    TFFBReport ffb;
    ffb.constantForce = float(600 * std::sin(s * 0.5));
    ffb.springForce = float(-8000 * std::sin(s * 0.6));
    ffb.damperForce = float(-1500 * std::cos(s * 0.6) + 100 * std::sin(s * 91));
    ffb.frictionForce = float(-300 * std::tanh(std::cos(s * 0.6) * 5));
    ffb.inertiaForce = float(150 * std::sin(s * 2.3));
    ffb.sineForce = float(8000 * std::sin(s * 37.7) * std::exp(-std::fmod(s, 15.0)));
    data.Add(Report(t, TTelemetryKind::Joystick, joystick));
    data.Add(Report(t, TTelemetryKind::Encoder, encoder));
    data.Add(Report(t, TTelemetryKind::Calculated, calculated));
    data.Add(Report(t, TTelemetryKind::Ffb, ffb));
  }
}

// The window's plots: steering, speed, total force with its limit, the effects, and the
// calculated forces, 1000 pixels wide. `effects` of the effect figures are shown.
std::vector<std::unique_ptr<TTelemetryPlot>> Plots(const TTelemetryData& data, size_t effects, bool userForce) {
  std::vector<std::unique_ptr<TTelemetryPlot>> plots;
  plots.push_back(std::make_unique<TTelemetryPlot>(data, QStringLiteral("Steering"),
                                                   std::vector<TTelemetryPlot::TTrace>{{TChannel::Steering, Qt::cyan}}));
  plots.push_back(std::make_unique<TTelemetryPlot>(data, QStringLiteral("Speed"),
                                                   std::vector<TTelemetryPlot::TTrace>{{TChannel::EncoderSpeed, Qt::green}}));
  plots.push_back(std::make_unique<TTelemetryPlot>(data, QStringLiteral("Total"),
                                                   std::vector<TTelemetryPlot::TTrace>{{TChannel::TotalForce, Qt::white}}));
  plots.back()->SetLimit(10000);
  std::vector<TTelemetryPlot::TTrace> effectTraces;
  for (size_t i = 0; i < EffectCount; ++i)
    effectTraces.push_back({TChannel(size_t(FirstEffect) + i), QColor::fromHsv(int(i) * 30, 200, 230), i < effects});
  plots.push_back(std::make_unique<TTelemetryPlot>(data, QStringLiteral("Effects"), effectTraces));
  plots.push_back(std::make_unique<TTelemetryPlot>(
      data, QStringLiteral("Calculated"),
      std::vector<TTelemetryPlot::TTrace>{{TChannel::StopForce, Qt::red, userForce}, {TChannel::UserForce, Qt::magenta, userForce}}));
  plots.back()->SetTimeAxis(true);
  return plots;
}

void BM_PlotFrame(benchmark::State& state) {
  TTelemetryData data;
  Fill(data, 0, SpanUs + 2'000'000);
  const auto plots = Plots(data, size_t(state.range(0)), state.range(1) != 0);
  QImage frame(1000, 5 * 130, QImage::Format_ARGB32_Premultiplied);
  int64_t right = SpanUs;
  for (auto _ : state) {
    // Each frame scrolls on by a sixtieth of a second, as the window's do.
    right = right >= SpanUs + 2'000'000 ? SpanUs : right + 16'667;
    QPainter painter(&frame);
    for (size_t i = 0; i < plots.size(); ++i) {
      plots[i]->SetTimeRange(right - SpanUs, right);
      plots[i]->Paint(painter, QRect(0, int(i) * 130, 1000, 130));
    }
  }
  size_t shown = 3 + size_t(state.range(0)) + (state.range(1) ? 2 : 0);
  state.counters["series"] = double(shown);
  state.counters["samples_per_series"] = double(SpanUs / 1000);
}
// 6 figures: steering, speed, total force and three effects; then every figure.
BENCHMARK(BM_PlotFrame)->ArgNames({"effects", "calculated"})->Args({3, 0})->Args({11, 1})->Unit(benchmark::kMillisecond);

void BM_Decimate(benchmark::State& state) {
  TTelemetryData data;
  Fill(data, 0, SpanUs);
  const TSeries& series = data.Series(TChannel::TotalForce);
  std::vector<TColumnSpan> columns;
  for (auto _ : state) {
    Decimate(series.Between(0, SpanUs), 0, SpanUs, 1000, columns);
    benchmark::DoNotOptimize(columns.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(series.Samples().size()));
}
BENCHMARK(BM_Decimate)->Unit(benchmark::kMicrosecond);

void BM_CsvRow(benchmark::State& state) {
  TFFBReport ffb;
  ffb.springForce = -2400.123f;
  ffb.damperForce = 1.0f / 3.0f;
  ffb.totalForce = 9999.99f;
  const TTelemetryReport report = Report(123'456'789, TTelemetryKind::Ffb, ffb);
  std::string rows;
  for (auto _ : state) {
    rows.clear();
    AppendTelemetryCsvRow(rows, report);
    benchmark::DoNotOptimize(rows.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CsvRow);

// What the main thread pays per live report with the window open and a recording running.
void BM_AddLiveRecording(benchmark::State& state) {
  QTemporaryDir folder;
  TTelemetryWindow window;
  window.StartRecording(folder.filePath(QStringLiteral("bench.csv")));
  TFFBReport ffb;
  ffb.springForce = -2400.123f;
  const auto body = ffb.Encode();
  for (auto _ : state) benchmark::DoNotOptimize(window.AddLive(TTelemetryKind::Ffb, body));
  state.SetItemsProcessed(state.iterations());
  window.StopRecording();
}
BENCHMARK(BM_AddLiveRecording);

}  // namespace
