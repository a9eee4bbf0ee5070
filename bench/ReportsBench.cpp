// What one input report costs the main thread, from the HID layer's hand-over to the window
// through the routing, the decoder and the log line; and whether a wheel base streaming 1000
// reports a second is handled without falling behind.

#include <benchmark/benchmark.h>

#include <chrono>

#include <QElapsedTimer>
#include <QTimer>

#include "BenchWindow.h"
#include "app/fMain.h"
#include "device/uHidController.h"
#include "emulator/Emulator.h"
#include "wheelbase/uWheelBase.h"

using namespace brevak;

namespace {

struct TRig : bench::TBenchWindow {
  std::shared_ptr<EmulatedWheelBase> wheel;

  TRig() : TRig(std::make_shared<EmulatedWheelBase>()) {}
  explicit TRig(std::shared_ptr<EmulatedWheelBase> w) : TBenchWindow({w}), wheel(std::move(w)) {
    WaitFor([&] { return form->CurrentWheelBase() != nullptr; });
  }
};

QByteArray Body(std::initializer_list<uint8_t> head, size_t size = 63) {
  QByteArray body(static_cast<qsizetype>(size), '\0');
  size_t i = 0;
  for (uint8_t b : head) body[static_cast<qsizetype>(i++)] = static_cast<char>(b);
  return body;
}

// One report handed to the window as the HID layer hands it over; the memo gets its batch of
// lines as often as the window's 20 Hz flush would give it at 1000 reports a second.
void RunReports(benchmark::State& state, uint8_t reportId, const QByteArray& body) {
  TRig rig;
  THidDevice* device = rig.form->CurrentWheelBase();
  const QString line = ReportLogLine(*device, reportId, body);  // made on the reader thread
  int64_t count = 0;
  for (auto _ : state) {
    rig.form->HIDCtlDeviceData(device, reportId, body, line);
    if (++count % 50 == 0) rig.form->FlushLogView();
  }
  state.SetItemsProcessed(count);
}

void BM_JoystickReport(benchmark::State& state) {
  RunReports(state, JoystickReportId, Body({0, 0, 0, 0, 0x10, 0x27, 0, 0}));
}
BENCHMARK(BM_JoystickReport);

void BM_StatisticsReply(benchmark::State& state) {
  RunReports(state, ReplyReportId, Body({ObjectType::FfbReport, 255}));
}
BENCHMARK(BM_StatisticsReply);

void BM_ConfigurationReply(benchmark::State& state) {
  // A wheel-base configuration reply with request id 255, which the request filter lets through
  // and nothing acknowledges: the cost of filling the Base tab from a reply.
  TRig rig;
  THidDevice* device = rig.form->CurrentWheelBase();
  const std::array<uint8_t, TWheelBaseConfig::Size> config = TWheelBaseConfig{}.Encode();
  QByteArray body = Body({ObjectType::WheelBaseConfig, 255});
  for (size_t i = 0; i < config.size(); ++i) body[static_cast<qsizetype>(2 + i)] = static_cast<char>(config[i]);
  const QString line = ReportLogLine(*device, ReplyReportId, body);
  int64_t count = 0;
  for (auto _ : state) {
    rig.form->HIDCtlDeviceData(device, ReplyReportId, body, line);
    if (++count % 50 == 0) rig.form->FlushLogView();
  }
  state.SetItemsProcessed(count);
}
BENCHMARK(BM_ConfigurationReply);

// The whole path: the emulated wheel base streams 1000 reports a second for two seconds; the
// counters say how many the window handled during the run and how many were still waiting at
// its end (0 means the window kept up).
void BM_Stream1000PerSecond(benchmark::State& state) {
  TRig rig;
  int64_t handled = 0;
  QObject::connect(&rig.form->HIDCtl(), &THidController::OnDeviceData, rig.form.get(),
                   [&](THidDevice*, quint8, const QByteArray&) { ++handled; });
  for (auto _ : state) {
    handled = 0;
    QElapsedTimer clock;
    clock.start();
    rig.wheel->StartStreaming(1000);
    QEventLoop run;
    QTimer::singleShot(2000, Qt::PreciseTimer, &run, &QEventLoop::quit);
    run.exec();
    rig.wheel->StopStreaming();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const int64_t duringRun = handled;
    TRig::WaitFor([&, last = int64_t(-1)]() mutable {
      const bool settled = handled == last;
      last = handled;
      return settled;
    });
    state.counters["handled_per_s"] = double(duringRun) / seconds;
    state.counters["backlog_at_end"] = double(handled - duringRun);
  }
}
BENCHMARK(BM_Stream1000PerSecond)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
