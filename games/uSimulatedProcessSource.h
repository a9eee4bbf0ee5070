#pragma once
// Programs that start and end when told to: what the demo watches instead of /proc, so anyone can
// watch a game switch happen without running one.

#include <map>

#include "games/uProcessSource.h"

namespace brevak {

class TSimulatedProcessSource : public IProcessSource {
 public:
  // A program starts; its pid (from 1 up) is returned. It shows in the next poll.
  qint64 Start(const QString& name, const QString& commandLine = {});
  // It ends; unknown pids are passed over.
  void End(qint64 pid);
  TProcessChanges Poll(bool commandLines) override;

 private:
  qint64 lastPid_ = 0;
  std::map<qint64, TProcessInfo> running_;
  TProcessChanges changes_;
};

}  // namespace brevak
