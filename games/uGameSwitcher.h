#pragma once
// What to do when a game starts or ends: the decisions of per-game switching, without a window.
// The window (or a test) tells the switcher what happened and does what it is told through
// IGameSwitchTarget; the switcher tells the user through INotifier.

#include <QString>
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
  // What is active now: the library entry last applied, or else the selected on-device profile.
  virtual TProfileChoice ActiveProfile() const = 0;
  // Fills the controls with the library entry and sends them as Apply does, or selects and loads
  // on-device profile 1..5. Empty on success, else why nothing was sent (the entry is missing or
  // doesn't fit the wheel base's firmware, ...).
  virtual QString Activate(const TProfileChoice& profile) = 0;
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
  // The wheel base has connected: a switch that waited for it happens now.
  void WheelBaseConnected();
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
    QString summary;  // "rally.exe started"
    TProfileChoice profile;
    std::optional<TSwitch> made;  // for a game starting: kept once the profile is active
  };

  void Started(const TGameEvent& event, const TGameRule& rule);
  void Ended(const TGameEvent& event);
  // Makes the profile active now, or when the wheel base connects.
  void Switch(const TPending& pending);
  void Tell(const QString& summary, const QString& body);

  IGameSwitchTarget& target_;
  INotifier& notifier_;
  std::vector<TSwitch> switches_;  // the games switched for, oldest first
  std::optional<TPending> pending_;
};

}  // namespace brevak
