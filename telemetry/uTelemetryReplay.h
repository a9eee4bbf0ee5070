#pragma once
// Playing a recording back: a position in the recording's time that moves on as the window's
// clock does (or by a number of reports at a time, as fast as the window can take them), and a
// jump to any time. No widgets and no clock of its own: the window drives it.

#include <cstdint>
#include <span>
#include <vector>

#include "telemetry/uTelemetryReport.h"

namespace brevak {

class TTelemetryReplay {
 public:
  explicit TTelemetryReplay(std::vector<TTelemetryReport> reports);

  int64_t DurationUs() const { return FReports.empty() ? 0 : FReports.back().timeUs; }
  int64_t PositionUs() const { return FPositionUs; }
  bool AtEnd() const { return FNext == FReports.size(); }

  // The reports after the position up to `positionUs`, included; the position moves there.
  std::span<const TTelemetryReport> PlayTo(int64_t positionUs);
  // The next `count` reports at most; the position moves to the last of them.
  std::span<const TTelemetryReport> PlayNext(size_t count);

  struct TJump {
    std::span<const TTelemetryReport> history;  // the reports of the `historyUs` up to the position
    std::vector<TTelemetryReport> newest;       // the newest of each kind (each filter) in that history
  };
  // Moves to `positionUs` (clamped to the recording) without playing what lies between.
  TJump JumpTo(int64_t positionUs, int64_t historyUs);

 private:
  std::vector<TTelemetryReport> FReports;
  size_t FNext = 0;  // the first report after the position
  int64_t FPositionUs = 0;
};

}  // namespace brevak
