#pragma once
// The window's work that only refreshes what it shows. Its timers run while the window is on the
// screen and stop while it is off it (started hidden, closed to the tray, not shown yet); when it
// shows again they start, and what it shows catches up at once. What keeps the program working
// (the connection monitor, the game watcher, logging) is not in here: it runs either way.
// A minimised window counts as showing.

#include <functional>
#include <vector>

class QTimer;

namespace brevak {

class TDisplayRefresh {
 public:
  // `timers` run only while the window shows; `catchUp` brings what it shows up to date.
  TDisplayRefresh(std::vector<QTimer*> timers, std::function<void()> catchUp);

  // The window's work begins (its devices and views are there): the timers run from now on
  // whenever the window shows.
  void Begin();
  // The window closes: the timers stop for good.
  void End();
  // The window went on or off the screen.
  void SetShowing(bool showing);
  bool Showing() const { return FShowing; }

 private:
  enum class TPhase { NotBegun, Running, Ended };
  void Run(bool run);

  std::vector<QTimer*> FTimers;
  std::function<void()> FCatchUp;
  TPhase FPhase = TPhase::NotBegun;
  bool FShowing = false;
};

}  // namespace brevak
