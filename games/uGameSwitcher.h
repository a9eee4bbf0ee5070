#pragma once
// What to do when a game starts or ends: the decisions of per-game switching, without a window.
// The window (or a test) tells the switcher what happened and does what it is told through
// IGameSwitchTarget; the switcher tells the user through INotifier.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "games/uGameRules.h"
#include "games/uGameWatcher.h"

namespace brevak {

// What the window does for the switcher.
class IGameSwitchTarget {
 public:
  virtual ~IGameSwitchTarget() = default;
  // Whether the window holds changes not yet sent to the wheel base; no switch overwrites them.
  virtual bool HasUnsentEdits() const = 0;
  virtual bool WheelBaseConnected() const = 0;
  // A profile load is under way: a switch waits for its end, which writes the Base tab back.
  virtual bool ProfileLoading() const = 0;
  // What is active now: the library entry last applied, or else the selected on-device profile.
  virtual TProfileChoice ActiveProfile() const = 0;
  // Fills the controls with the library entry and sends them as Apply does, or selects and loads
  // on-device profile 1..5. `done` hears, perhaps later (an entry is read from disk first), an
  // empty text once it was sent, else why nothing was (the entry is missing or doesn't fit the
  // wheel base, ...).
  virtual void Activate(const TProfileChoice& profile, std::function<void(const QString& error)> done) = 0;
  // A line in the status bar and the log.
  virtual void ShowStatus(const QString& text) = 0;
};

// A desktop notification.
class INotifier {
 public:
  virtual ~INotifier() = default;
  virtual void Notify(const QString& summary, const QString& body) = 0;
};

class TGameSwitcher {
 public:
  TGameSwitcher(IGameSwitchTarget& target, INotifier& notifier);

  // A game of rule `event.rule` started or ended.
  void GameEvent(const TGameEvent& event, const TGameRule& rule);
  // The wheel base is connected and no profile load is under way: a switch that waited happens now.
  void WheelBaseReady();
  // The user picked `profile` by hand (`where`: "From the tray menu"): it is made active as a game's
  // switch is and held back by unsent edits the same way, but never waits for the wheel base, and
  // the status line alone tells of it: the user is there to see it.
  void Pick(const QString& where, const TProfileChoice& profile);
  // The rules changed: their indexes mean other rules now, so every switch made is let go.
  void Reset();

 private:
  struct TSwitch {
    int rule = 0;
    QString game;
    std::optional<TProfileChoice> previous;  // what comes back when the game ends; none without restore
  };
  struct TPending {
    QString summary;  // "rally.exe started", or where a pick came from
    TProfileChoice profile;
    std::optional<TSwitch> made;  // for a game starting: kept once the profile is active
    bool picked = false;          // picked by hand: the status line alone tells of it
  };

  void Started(const TGameEvent& event, const TGameRule& rule);
  void Ended(const TGameEvent& event);
  // Makes the profile active now, or when the wheel base connects or its profile load ends.
  void Switch(const TPending& pending);
  void Tell(const TPending& pending, const QString& body);
  void Tell(const QString& summary, const QString& body);

  IGameSwitchTarget& target_;
  INotifier& notifier_;
  std::vector<TSwitch> switches_;  // the games switched for, oldest first
  std::optional<TPending> pending_;
  // Counts the resets: an activation that ends after one belongs to rules that are gone.
  int generation_ = 0;
};

}  // namespace brevak
