// The live statistics' costs: the JSON text of each logged record, one turn of the 200 x 200 wheel
// picture, and what a statistics reply or a joystick report costs the window's main thread with
// steady and with changing values, with the debug log off and on. Run with
// QT_QPA_PLATFORM=offscreen on a Release build.

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <utility>
#include <vector>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QTimer>

#include "BenchWindow.h"
#include "app/fMain.h"
#include "device/uHidController.h"
#include "emulator/EmulatedWheelStatistics.h"
#include "emulator/Emulator.h"
#include "wheelbase/uDebugJson.h"
#include "wheelbase/uLittleEndian.h"
#include "wheelbase/uWheelBase.h"
#include "wheelbase/uWheelRotation.h"

using namespace brevak;

namespace {

// Every field a value with many digits, as live figures have.
template <class R>
R Busy() {
  R record{};
  int n = 0;
  record.VisitFields([&]<class V>(std::string_view, V) {
    ++n;
    if constexpr (std::is_floating_point_v<V>) return V(std::sin(n) * 1234.5678);
    else if constexpr (std::is_same_v<V, bool>) return n % 2 == 0;
    else return V(12345 * n);
  });
  return record;
}

template <class R>
void BM_DebugJson(benchmark::State& state) {
  const R record = Busy<R>();
  for (auto _ : state) benchmark::DoNotOptimize(DebugJson(record));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DebugJson<TMotorConfig>);
BENCHMARK(BM_DebugJson<TWheelBaseConfig>);
BENCHMARK(BM_DebugJson<TUserEffectConfig>);
BENCHMARK(BM_DebugJson<TEncoderReport>);
BENCHMARK(BM_DebugJson<TPWMReport>);
BENCHMARK(BM_DebugJson<TCalculatedData>);
BENCHMARK(BM_DebugJson<TFFBReport>);

void BM_RotateWheelImage(benchmark::State& state) {
  QImage source(200, 200, QImage::Format_ARGB32);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) source.setPixel(x, y, qRgba(x, y, x ^ y, 255));
  QImage target(200, 200, QImage::Format_ARGB32);
  target.fill(0);
  int angle = 0;
  for (auto _ : state) {
    RotateImage(source, target, float(angle++ % 900 - 450));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RotateWheelImage)->Unit(benchmark::kMicrosecond);

struct TRig : bench::TBenchWindow {
  std::shared_ptr<EmulatedWheelBase> wheel;
  THidDevice* device = nullptr;

  explicit TRig(bool debugLog) : TRig(std::make_shared<EmulatedWheelBase>(), debugLog) {}
  TRig(std::shared_ptr<EmulatedWheelBase> w, bool debugLog) : TBenchWindow({w}), wheel(std::move(w)) {
    WaitFor([&] { return form->CurrentWheelBase() != nullptr; });
    device = form->CurrentWheelBase();
    form->findChild<QGroupBox*>(QStringLiteral("enableLogTofile"))->setChecked(debugLog);
    form->findChild<QCheckBox*>(QStringLiteral("chkAnimate"))->setChecked(true);
  }
};

QByteArray Reply(uint8_t type, const std::vector<uint8_t>& payload) {
  QByteArray body(63, '\0');
  body[0] = char(type);
  body[1] = char(StatisticsRequestId);
  for (size_t i = 0; i < payload.size(); ++i) body[qsizetype(2 + i)] = char(payload[i]);
  return body;
}

// The five statistics kinds in turn, as the wheel base sends them; `changing` moves every value.
void BM_StatisticsReplies(benchmark::State& state) {
  const bool changing = state.range(0) != 0, debugLog = state.range(1) != 0;
  TRig rig(debugLog);
  TWheelSnapshot wheel;
  const auto wheelBase = rig.wheel->Object(ObjectType::WheelBaseConfig);
  const auto userEffect = rig.wheel->Object(ObjectType::UserEffectConfig);
  const auto motor = rig.wheel->Object(ObjectType::MotorConfig);
  wheel.wheelBase = wheelBase;
  wheel.userEffect = userEffect;
  wheel.motor = motor;
  const uint8_t kinds[] = {160, 161, 175, 176, 254};
  std::vector<QByteArray> steady;
  std::vector<QString> steadyLines;  // made on the reader thread
  for (const uint8_t kind : kinds) {
    steady.push_back(Reply(kind, StatisticsPayload(kind, wheel)));
    steadyLines.push_back(ReportLogLine(*rig.device, ReplyReportId, steady.back()));
  }
  int64_t n = 0;
  for (auto _ : state) {
    const uint8_t kind = kinds[n % 5];
    if (changing) {
      state.PauseTiming();
      wheel.seconds = double(n) / 1000;
      wheel.position = int32_t(80000 * std::sin(wheel.seconds));
      wheel.velocity = 80000 * std::cos(wheel.seconds);
      wheel.biquadFilter = uint8_t(n / 5 % 4);
      const QByteArray body = Reply(kind, StatisticsPayload(kind, wheel));
      const QString line = ReportLogLine(*rig.device, ReplyReportId, body);
      state.ResumeTiming();
      rig.form->HIDCtlDeviceData(rig.device, ReplyReportId, body, line);
    } else {
      rig.form->HIDCtlDeviceData(rig.device, ReplyReportId, steady[size_t(n % 5)], steadyLines[size_t(n % 5)]);
    }
    if (++n % 50 == 0) rig.form->FlushLogView();
  }
  state.SetItemsProcessed(n);
}
BENCHMARK(BM_StatisticsReplies)->ArgNames({"changing", "log"})->Args({0, 0})->Args({1, 0})->Args({1, 1});

// Joystick reports on the Base tab with the animation on: the wheel held still, or turning one
// degree with every report.
void BM_JoystickReports(benchmark::State& state) {
  const bool turning = state.range(0) != 0;
  TRig rig(false);
  // Each position's report and the line the reader thread makes for it.
  std::vector<std::pair<QByteArray, QString>> reports;
  for (int step = 0; step < (turning ? 400 : 1); ++step) {
    const int32_t x = turning ? int32_t(step * 500 - 100000) : 1234;
    QByteArray body(28, '\0');
    for (int i = 0; i < 4; ++i) body[4 + i] = char(uint32_t(x) >> (8 * i));
    reports.emplace_back(body, ReportLogLine(*rig.device, JoystickReportId, body));
  }
  int64_t n = 0;
  for (auto _ : state) {
    const auto& [body, line] = reports[size_t(n) % reports.size()];
    rig.form->HIDCtlDeviceData(rig.device, JoystickReportId, body, line);
    if (++n % 50 == 0) rig.form->FlushLogView();
  }
  state.SetItemsProcessed(n);
}
BENCHMARK(BM_JoystickReports)->ArgName("turning")->Arg(0)->Arg(1);

// The emulated wheel base streaming joystick reports and statistics replies as fast as it can
// (half of each) for three seconds on the Base tab, with the debug log and the animation on or off:
// the main thread's CPU time as a share of one core, and the reports still waiting at the end.
void BM_Stream(benchmark::State& state) {
  TRig rig(state.range(0) != 0);
  rig.form->findChild<QCheckBox*>(QStringLiteral("chkAnimate"))->setChecked(state.range(1) != 0);
  int64_t handled = 0;
  QObject::connect(&rig.form->HIDCtl(), &THidController::OnDeviceData, rig.form.get(),
                   [&](THidDevice*, quint8, const QByteArray&) { ++handled; });
  const auto threadCpu = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
  };
  for (auto _ : state) {
    handled = 0;
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = threadCpu();
    rig.wheel->StartStreaming(EmulatedWheelBase::MaxStreamRate);
    QEventLoop run;
    QTimer::singleShot(3000, Qt::PreciseTimer, &run, &QEventLoop::quit);
    run.exec();
    rig.wheel->StopStreaming();
    const double cpu = threadCpu() - cpuBefore, seconds = double(clock.nsecsElapsed()) / 1e9;
    const int64_t duringRun = handled;
    QElapsedTimer settle;
    settle.start();
    for (int64_t last = -1; handled != last && settle.elapsed() < 5000;) {
      last = handled;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    state.counters["handled_per_s"] = double(duringRun) / seconds;
    state.counters["main_thread_cpu_pct"] = 100 * cpu / seconds;
    state.counters["backlog_at_end"] = double(handled - duringRun);
  }
}
BENCHMARK(BM_Stream)->ArgNames({"log", "animate"})->Args({1, 1})->Args({0, 1})->Args({0, 0})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
