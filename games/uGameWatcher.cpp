#include "games/uGameWatcher.h"

#include <utility>

namespace brevak {

TGameWatcher::TGameWatcher(IProcessSource& source) : source_(source) {}

void TGameWatcher::SetRules(TGameRules rules) {
  rules_ = std::move(rules);
  running_.clear();
  names_.clear();
}

std::vector<TGameEvent> TGameWatcher::Poll() {
  const TProcessChanges changes = source_.Poll(rules_.NeedCommandLines());
  std::vector<TGameEvent> events;
  // Starts first: a launcher that ends as its game starts leaves the game running.
  for (const TProcessInfo& process : changes.started) {
    const std::optional<int> rule = rules_.Match(process);
    if (!rule) continue;
    std::set<qint64>& pids = running_[*rule];
    if (pids.empty()) {
      names_[*rule] = process.name;
      events.push_back({true, *rule, process.name});
    }
    pids.insert(process.pid);
  }
  for (const qint64 pid : changes.ended) {
    for (auto game = running_.begin(); game != running_.end(); ++game) {
      if (game->second.erase(pid) == 0 || !game->second.empty()) continue;
      events.push_back({false, game->first, names_[game->first]});
      names_.erase(game->first);
      running_.erase(game);
      break;
    }
  }
  return events;
}

}  // namespace brevak
