// What the game watcher costs: forks sleeping children (400 by default) so /proc holds that many
// more programs, then polls the watcher once a second (or every --interval seconds), for a number of
// seconds, and prints the CPU time spent in the polls as a share of one core. With --churn K, K children
// end and K new ones start before each poll, so each poll also reads K new names; with
// --command-lines a rule matches on command lines, so those are read too.
//
//   brevak-watcher-cost [--children 400] [--seconds 60] [--interval 1] [--churn 0] [--command-lines]

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "games/uGameWatcher.h"

namespace {

pid_t StartChild() {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_NAME, "sleeper", 0, 0, 0);
    for (;;) ::pause();
  }
  return pid;
}

void EndChild(pid_t pid) {
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

double Seconds(clockid_t clock) {
  timespec now{};
  ::clock_gettime(clock, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Counts the programs each poll found new, so the figure can be read against the machine's own churn.
class TCountingSource : public brevak::IProcessSource {
 public:
  size_t started = 0;
  brevak::TProcessChanges Poll(bool commandLines) override {
    brevak::TProcessChanges changes = source_.Poll(commandLines);
    started += changes.started.size();
    return changes;
  }

 private:
  brevak::TProcProcessSource source_;
};

}  // namespace

int main(int argc, char* argv[]) {
  int children = 400;
  int seconds = 60;
  int churn = 0;
  int interval = 1;
  bool commandLines = false;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "--children") && hasValue)
      children = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--seconds") && hasValue)
      seconds = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--interval") && hasValue)
      interval = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--churn") && hasValue)
      churn = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--command-lines"))
      commandLines = true;
    else {
      std::fprintf(stderr, "usage: %s [--children N] [--seconds S] [--interval I] [--churn K] [--command-lines]\n",
                   argv[0]);
      return 2;
    }
  }
  if (children < churn || seconds < interval || interval < 1 || churn < 0) {
    std::fprintf(stderr, "need --seconds >= --interval >= 1 and 0 <= --churn <= --children\n");
    return 2;
  }

  std::vector<pid_t> sleepers;
  for (int i = 0; i < children; ++i) sleepers.push_back(StartChild());

  TCountingSource source;
  brevak::TGameWatcher watcher(source);
  watcher.SetRules(brevak::TGameRules({{QStringLiteral("rally*"), commandLines, {QStringLiteral("Rally"), 0}, true}}));
  // The first poll reads every program's name once, as the program does at start; it is shown apart.
  double before = Seconds(CLOCK_THREAD_CPUTIME_ID);
  watcher.Poll();
  const double firstPoll = Seconds(CLOCK_THREAD_CPUTIME_ID) - before;
  const size_t programs = source.started;
  source.started = 0;

  double pollCpu = 0;
  timespec next{};
  ::clock_gettime(CLOCK_MONOTONIC, &next);
  const double wallStart = Seconds(CLOCK_MONOTONIC);
  size_t nextChild = 0;
  const int polls = seconds / interval;
  for (int poll = 0; poll < polls; ++poll) {
    for (int i = 0; i < churn; ++i) {
      EndChild(sleepers[nextChild]);
      sleepers[nextChild] = StartChild();
      nextChild = (nextChild + 1) % sleepers.size();
    }
    next.tv_sec += interval;
    ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    before = Seconds(CLOCK_THREAD_CPUTIME_ID);
    watcher.Poll();
    pollCpu += Seconds(CLOCK_THREAD_CPUTIME_ID) - before;
  }
  const double wall = Seconds(CLOCK_MONOTONIC) - wallStart;
  for (const pid_t pid : sleepers) EndChild(pid);

  std::printf("children %d, churn %d a poll, command lines %s, %d polls over %.1f s\n", children, churn,
              commandLines ? "read" : "not read", polls, wall);
  std::printf("first poll (every name read): %.3f ms for %zu programs\n", firstPoll * 1e3, programs);
  std::printf("per poll: %.3f ms CPU, %.1f new programs read\n", pollCpu / polls * 1e3, double(source.started) / polls);
  std::printf("watcher CPU: %.4f %% of one core\n", pollCpu / wall * 100);
  return 0;
}
