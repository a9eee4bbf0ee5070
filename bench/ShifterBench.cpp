// What the Shifter tab costs the main thread: one position report and one gear report from the
// HID layer's hand-over through the decoder, and one tick of the position display. (A shifter
// streaming 1000 position reports a second through the whole program is the throughput tool's.)

#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QTabWidget>

#include "BenchWindow.h"
#include "app/fMain.h"
#include "device/uHidController.h"
#include "emulator/Emulator.h"
#include "wheelbase/uWheelBase.h"

using namespace brevak;

namespace {

struct TRig : bench::TBenchWindow {
  std::shared_ptr<EmulatedShifter> shifter;

  TRig() : TRig(std::make_shared<EmulatedShifter>()) {}
  explicit TRig(std::shared_ptr<EmulatedShifter> s) : TBenchWindow({s}), shifter(std::move(s)) {
    WaitFor([&] { return form->CurrentShifter() != nullptr; });
    auto* pages = form->findChild<QTabWidget*>(QStringLiteral("PageControl"));
    pages->setCurrentWidget(form->findChild<QWidget*>(QStringLiteral("TabShifter")));
    WaitFor([&] { return form->ProfileLoading().Value(QStringLiteral("LoadShifter")) == QLatin1String("0"); });
  }
};

QByteArray PositionReport(uint16_t x, uint16_t y) {
  QByteArray body(63, '\0');
  body[0] = char(ShifterReportKind::Position);
  body[1] = char(ShifterRequestId);
  const uint16_t values[] = {x, y, 0, 4095, 0, 4095};
  for (size_t i = 0; i < 6; ++i) {
    body[qsizetype(2 + 2 * i)] = char(values[i] & 0xFF);
    body[qsizetype(3 + 2 * i)] = char(values[i] >> 8);
  }
  return body;
}

void BM_ShifterPositionReport(benchmark::State& state) {
  TRig rig;
  THidDevice* device = rig.form->CurrentShifter();
  const QByteArray reports[] = {PositionReport(1000, 500), PositionReport(1010, 520)};
  int64_t count = 0;
  for (auto _ : state) rig.form->HIDCtlDeviceData(device, ReplyReportId, reports[count++ % 2], QString());
  state.SetItemsProcessed(count);
}
BENCHMARK(BM_ShifterPositionReport);

void BM_ShifterGearReport(benchmark::State& state) {
  TRig rig;
  THidDevice* device = rig.form->CurrentShifter();
  // Gears 1 and 3 of an H-pattern shifter: the mode stays, nothing is sent.
  const QByteArray reports[] = {QByteArray::fromHex("0104"), QByteArray::fromHex("0404")};
  int64_t count = 0;
  for (auto _ : state) rig.form->HIDCtlDeviceData(device, ShifterGearReportId, reports[count++ % 2], QString());
  state.SetItemsProcessed(count);
}
BENCHMARK(BM_ShifterGearReport);

// One tick of the position display; with trails (arg 1) the marker is painted onto the grid.
void BM_ShifterPosTick(benchmark::State& state) {
  TRig rig;
  rig.form->findChild<QCheckBox*>(QStringLiteral("chkTrails"))->setChecked(state.range(0) != 0);
  for (auto _ : state) rig.form->ShifterPosTimer();
}
BENCHMARK(BM_ShifterPosTick)->Arg(0)->Arg(1);

}  // namespace
