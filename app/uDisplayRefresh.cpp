/*
 * Starts and stops the refresh timers together as the window's phase and visibility change, and
 * calls catch-up only when the window comes back on screen while running.
 */
#include "app/uDisplayRefresh.h"

#include <utility>

#include <QTimer>

namespace brevak {

TDisplayRefresh::TDisplayRefresh(std::vector<QTimer*> timers, std::function<void()> catchUp)
    : FTimers(std::move(timers)), FCatchUp(std::move(catchUp)) {}

void TDisplayRefresh::Begin() {
  // Begin acts only once, from NotBegun; after End it does nothing.
  if (FPhase != TPhase::NotBegun) return;
  FPhase = TPhase::Running;
  Run(FShowing);  // nothing to catch up with: the views have just shown what there is
}

void TDisplayRefresh::End() {
  FPhase = TPhase::Ended;
  Run(false);
}

void TDisplayRefresh::SetShowing(bool showing) {
  // Visibility is recorded even before Begin, so Begin starts the timers if the window was already
  // shown; an unchanged value does nothing.
  if (std::exchange(FShowing, showing) == showing || FPhase != TPhase::Running) return;
  Run(showing);
  if (showing) FCatchUp();
}

void TDisplayRefresh::Run(bool run) {
  for (QTimer* timer : FTimers) {
    if (run)
      timer->start();
    else
      timer->stop();
  }
}

}  // namespace brevak
