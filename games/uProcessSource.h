#pragma once
// Where the game watcher learns of programs starting and ending.

#include <QString>
#include <vector>

#include "games/uGameRules.h"

namespace brevak {

struct TProcessChanges {
  std::vector<TProcessInfo> started;  // new since the last poll (all running ones on the first)
  // A pid may be in both lists: the program known under it ended, and the system gave its number
  // to a new one (told apart by their start times).
  std::vector<qint64> ended;
};

class IProcessSource {
 public:
  virtual ~IProcessSource() = default;
  // What changed since the last call. Command lines are read only when `commandLines` is set.
  virtual TProcessChanges Poll(bool commandLines) = 0;
};

#if defined(__linux__)
// Linux: the numbered folders of /proc. Each poll lists them and reads the names of new ones only,
// so a poll costs a folder listing plus a small read per program started since the last one. The
// listing is skipped while /proc/loadavg's last pid and task count stay the same: then nothing
// has started, and with nothing started, nothing has ended either. A pid is given again only once
// the system's count of pids has gone round: only then (the last pid smaller than before, or no
// loadavg to tell) are the start times of the known programs read again, to tell a program that
// ended from a new one under the same number.
class TProcProcessSource : public IProcessSource {
 public:
  explicit TProcProcessSource(QString procFolder = QStringLiteral("/proc"));
  TProcessChanges Poll(bool commandLines) override;

 private:
  struct TKnown {
    qint64 pid = 0;
    quint64 started = 0;  // in clock ticks since boot; 0 where it couldn't be read
  };
  // The program's name and, when asked for, its command line; nullopt once it has gone.
  std::optional<TProcessInfo> Read(qint64 pid, bool commandLine) const;
  quint64 StartTime(qint64 pid) const;

  QString proc_;
  std::vector<TKnown> known_;  // sorted by pid
  QByteArray tasks_;           // loadavg's task count and last pid at the last listing
  qint64 lastPid_ = 0;         // loadavg's last pid at the last listing
};
#endif

}  // namespace brevak
