#pragma once
// Turns the programs starting and ending into games starting and ending: a game runs while any
// program matching its rule runs, so a launcher and the game it starts make one game.

#include <map>
#include <set>
#include <vector>

#include "games/uGameRules.h"
#include "games/uProcessSource.h"

namespace brevak {

struct TGameEvent {
  bool started = true;  // else ended
  int rule = 0;         // index into the rules
  QString game;         // the name of the program that matched first
};

class TGameWatcher {
 public:
  explicit TGameWatcher(IProcessSource& source);
  // New rules: the games running under the old ones are forgotten without an event, and programs
  // the source reported before count only when they start again. (On the first poll every running
  // program is new, so a game running when the program starts is found.)
  void SetRules(TGameRules rules);
  const TGameRules& Rules() const { return rules_; }
  // Asks the source what changed (call it at most once a second) and says which games started and
  // ended.
  std::vector<TGameEvent> Poll();

 private:
  IProcessSource& source_;
  TGameRules rules_;
  std::map<int, std::set<qint64>> running_;  // by rule: the pids matching it
  std::map<int, QString> names_;             // by rule: the game's name while it runs
};

}  // namespace brevak
