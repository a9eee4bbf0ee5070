#include "games/uGameWatcher.h"

#include <algorithm>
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
  // A pid that ended and started again is a number given to a new program: the old one's end
  // comes first. Of the other ends, the starts come first: a launcher that ends as its game
  // starts leaves the game running.
  std::vector<qint64> reused, ended;
  for (const qint64 pid : changes.ended)
    (std::any_of(changes.started.begin(), changes.started.end(), [pid](const TProcessInfo& p) { return p.pid == pid; })
         ? reused
         : ended)
        .push_back(pid);
  const auto end = [&](qint64 pid) {
    for (auto game = running_.begin(); game != running_.end(); ++game) {
      if (game->second.erase(pid) == 0 || !game->second.empty()) continue;
      events.push_back({false, game->first, names_[game->first]});
      names_.erase(game->first);
      running_.erase(game);
      break;
    }
  };
  for (const qint64 pid : reused) end(pid);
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
  for (const qint64 pid : ended) end(pid);
  return events;
}

}  // namespace brevak
