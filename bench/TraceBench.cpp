// The protocol trace's cost: what Record costs a reader thread with the trace off and on (a
// 64-byte report formatted and queued for the logger), and how fast the logger's worker gets the
// lines to the disk.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>

#include <QTemporaryDir>

#include "device/uProtocolTrace.h"

namespace {

using namespace brevak;

constexpr TTraceDevice Wheel{0x6699, 0x6000, 0};

std::array<uint8_t, 64> Report() {
  std::array<uint8_t, 64> report{};
  for (size_t i = 0; i < report.size(); ++i) report[i] = uint8_t(i * 37 + 65);
  return report;
}

void BM_RecordWhileOff(benchmark::State& state) {
  TProtocolTrace trace;
  const auto report = Report();
  for (auto _ : state) trace.Record(Wheel, TTraceDirection::In, report);
}
BENCHMARK(BM_RecordWhileOff);

// The reader thread's share only: the worker writes on its own thread meanwhile. A fixed count,
// so that the lines waiting for the disk stay within memory.
void BM_RecordWhileOn(benchmark::State& state) {
  QTemporaryDir dir;
  TProtocolTrace trace;
  trace.Start(dir.filePath("trace.txt"), "bench");
  const auto report = Report();
  for (auto _ : state) trace.Record(Wheel, TTraceDirection::In, report);
}
BENCHMARK(BM_RecordWhileOn)->Iterations(200000);

// Reports a second the trace gets to the disk: 50000 recorded, timed until the last is written.
void BM_WrittenToDisk(benchmark::State& state) {
  constexpr int Reports = 50000;
  const auto report = Report();
  for (auto _ : state) {
    QTemporaryDir dir;
    const auto start = std::chrono::steady_clock::now();
    {
      TProtocolTrace trace;
      trace.Start(dir.filePath("trace.txt"), "bench");
      for (int i = 0; i < Reports; ++i) trace.Record(Wheel, TTraceDirection::In, report);
    }  // the trace writes every queued line before it ends
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.SetItemsProcessed(state.iterations() * Reports);
}
BENCHMARK(BM_WrittenToDisk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
