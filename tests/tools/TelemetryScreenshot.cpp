// A picture of the Live telemetry window while the emulated wheel base streams, with a kerb strike
// (the total force at its limit) and an oscillation in view and the cursor on the oscillation, in the
// dark theme (live-telemetry.png) and in the light one (live-telemetry-light.png):
// brevak-telemetry-screenshot <output folder>. Run it under a real X server (xvfb-run -a).

#include <algorithm>
#include <cmath>
#include <utility>

#include <QAction>
#include <QApplication>

#include "telemetry/TTelemetryWindow.h"
#include "tests/tools/ScreenshotStage.h"

using namespace brevak;
using namespace brevak::tools;

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const TScreenshotStage stage(argc, argv);
  TMainForm form(stage.Options());
  form.show();
  stage.wheel->StartStreaming(1000);
  form.findChild<QAction*>(QStringLiteral("LiveTelemetry1"))->trigger();
  auto* telemetry = form.findChild<TTelemetryWindow*>();
  telemetry->resize(1100, 760);

  // The emulated wheel strikes a kerb 6 s into every 15 s and oscillates at 11 s: at 13.3 s both
  // are in the last ten seconds.
  Wait(13300);
  telemetry->SetPaused(true);
  // The cursor on the oscillation's biggest swing.
  const TSeries& sine = telemetry->Data().Series(TChannel::Sine);
  const auto recent = sine.Between(telemetry->Data().LatestUs() - 5'000'000, telemetry->Data().LatestUs());
  const auto peak = std::max_element(recent.begin(), recent.end(),
                                     [](const TSample& a, const TSample& b) { return std::abs(a.value) < std::abs(b.value); });
  if (peak != recent.end()) telemetry->SetCursor(peak->timeUs);
  bool saved = true;
  for (const auto& [theme, picture] : {std::pair{"D1", "live-telemetry.png"}, std::pair{"L1", "live-telemetry-light.png"}}) {
    form.findChild<QAction*>(QLatin1String(theme))->trigger();
    Wait(300);
    saved = telemetry->grab().save(stage.output.filePath(QLatin1String(picture))) && saved;
  }
  return saved ? 0 : 1;
}
