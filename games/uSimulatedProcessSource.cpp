/*
 * Keeps the running programs in a map and the changes not yet polled in one pending set: Start and
 * End edit both, and Poll hands the pending set over and starts an empty one, so each change shows
 * in a single poll.
 */
#include "games/uSimulatedProcessSource.h"

#include <algorithm>
#include <utility>

namespace brevak {

qint64 TSimulatedProcessSource::Start(const QString& name, const QString& commandLine) {
  const TProcessInfo process{++lastPid_, name, commandLine};
  running_[process.pid] = process;
  changes_.started.push_back(process);
  return process.pid;
}

void TSimulatedProcessSource::End(qint64 pid) {
  if (running_.erase(pid) == 0) return;
  // A program that starts and ends between two polls is never seen, as with /proc.
  auto& started = changes_.started;
  const auto unseen = std::find_if(started.begin(), started.end(), [pid](const TProcessInfo& p) { return p.pid == pid; });
  if (unseen != started.end())
    started.erase(unseen);
  else
    changes_.ended.push_back(pid);
}

TProcessChanges TSimulatedProcessSource::Poll(bool commandLines) {
  TProcessChanges changes = std::exchange(changes_, {});
  // Command lines are cleared only in the copy handed out; running_ keeps them.
  if (!commandLines)
    for (TProcessInfo& process : changes.started) process.commandLine.clear();
  return changes;
}

}  // namespace brevak
