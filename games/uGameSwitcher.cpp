/*
 * Carries out per-game switching. A game's start makes its rule's profile active and, with
 * restore, records what to return to. A game's end brings that profile back only when no later
 * switch is still in place. switches_ is a stack of the switches made, oldest first. pending_
 * holds at most one switch waiting for the wheel base to connect or for a profile load to end, and
 * WheelBaseReady runs it. Unsent edits in the window hold back every switch, and Reset advances
 * generation_.
 */
#include "games/uGameSwitcher.h"

#include <algorithm>

namespace brevak {

namespace {

QString HeldBack(const TProfileChoice& profile, const char* what) {
  return QStringLiteral("%1 was not %2 because the window holds changes not yet sent to the wheel base.")
      .arg(profile.Text(), QLatin1String(what));
}

}  // namespace

TGameSwitcher::TGameSwitcher(IGameSwitchTarget& target, INotifier& notifier) : target_(target), notifier_(notifier) {}

void TGameSwitcher::GameEvent(const TGameEvent& event, const TGameRule& rule) {
  if (event.started)
    Started(event, rule);
  else
    Ended(event);
}

// A pick is told on the status line only; a game's switch also gets a desktop notification.
void TGameSwitcher::Tell(const TPending& pending, const QString& body) {
  if (pending.picked)
    target_.ShowStatus(pending.summary + QStringLiteral(": ") + body);
  else
    Tell(pending.summary, body);
}

void TGameSwitcher::Tell(const QString& summary, const QString& body) {
  notifier_.Notify(summary, body);
  target_.ShowStatus(summary + QStringLiteral(": ") + body);
}

void TGameSwitcher::Started(const TGameEvent& event, const TGameRule& rule) {
  const QString summary = QStringLiteral("%1 started").arg(event.game);
  if (target_.HasUnsentEdits()) {
    Tell(summary, HeldBack(rule.profile, "applied"));
    return;
  }
  TSwitch made{event.rule, event.game, std::nullopt};
  // A restore still waiting for the wheel base is what is active as far as this game is concerned.
  if (rule.restore)
    made.previous = pending_ && !pending_->made ? pending_->profile : target_.ActiveProfile();
  Switch({summary, rule.profile, made});
}

void TGameSwitcher::Ended(const TGameEvent& event) {
  const QString summary = QStringLiteral("%1 ended").arg(event.game);
  // The game ended while its start's switch still waited: it is dropped, and nothing needs
  // restoring.
  if (pending_ && pending_->made && pending_->made->rule == event.rule) {
    target_.ShowStatus(QStringLiteral("%1 before the wheel base connected: %2 was not applied.")
                           .arg(summary, pending_->profile.Text()));
    pending_.reset();
    return;
  }
  // Searching from the newest entry finds the latest switch for this rule.
  const auto found = std::find_if(switches_.rbegin(), switches_.rend(),
                                  [&](const TSwitch& made) { return made.rule == event.rule; });
  if (found == switches_.rend()) return;
  // Turns the reverse iterator into a forward iterator pointing at the same element.
  const auto position = std::next(found).base();
  const std::optional<TProfileChoice> previous = position->previous;
  const bool latest = std::next(position) == switches_.end();
  const auto next = switches_.erase(position);
  if (!latest) {
    // A later game's profile stays active; what this game found active is what that one goes back to.
    if (previous && next->previous) next->previous = previous;
    return;
  }
  if (!previous) return;
  if (target_.HasUnsentEdits()) {
    Tell(summary, HeldBack(*previous, "restored"));
    return;
  }
  Switch({summary, *previous, std::nullopt});
}

void TGameSwitcher::Switch(const TPending& pending) {
  // A game's switch waits, and replaces whatever switch was waiting; a pick never waits for the
  // wheel base.
  if (!target_.WheelBaseConnected() && !pending.picked) {
    pending_ = pending;
    Tell(pending.summary, QStringLiteral("The wheel base is not connected; %1 is applied when it connects.")
                              .arg(pending.profile.Text()));
    return;
  }
  if (!target_.WheelBaseConnected()) {
    Tell(pending, QStringLiteral("%1 was not applied: the wheel base is not connected.").arg(pending.profile.Text()));
    return;
  }
  // The load under way writes the Base tab back when it ends: the switch comes after that.
  if (target_.ProfileLoading()) {
    // A pick also waits for the load to end.
    pending_ = pending;
    return;
  }
  // A switch that didn't happen is told so and leaves nothing to undo when its game ends.
  target_.Activate(pending.profile, [this, pending, generation = generation_](const QString& error) {
    if (!error.isEmpty()) {
      Tell(pending, QStringLiteral("%1 was not applied: %2").arg(pending.profile.Text(), error));
      return;
    }
    // Only a game's switch is recorded, and only when no Reset came between the call and this
    // answer.
    if (pending.made && generation == generation_) switches_.push_back(*pending.made);
    Tell(pending, QStringLiteral("Switched to %1.").arg(pending.profile.Text()));
  });
}

void TGameSwitcher::WheelBaseReady() {
  if (!pending_) return;
  const TPending pending = *pending_;
  pending_.reset();
  if (target_.HasUnsentEdits()) {
    // A pending switch that is neither a game start nor a pick is a restore, which changes the
    // message's wording.
    Tell(pending, HeldBack(pending.profile, pending.made || pending.picked ? "applied" : "restored"));
    return;
  }
  Switch(pending);
}

void TGameSwitcher::Pick(const QString& where, const TProfileChoice& profile) {
  if (target_.HasUnsentEdits()) {
    target_.ShowStatus(where + QStringLiteral(": ") + HeldBack(profile, "applied"));
    return;
  }
  Switch({where, profile, std::nullopt, true});
}

void TGameSwitcher::Reset() {
  switches_.clear();
  pending_.reset();
  ++generation_;
}

}  // namespace brevak
