// What the whole program costs while it sits idle: the real window started as the program starts
// it, the emulated wheel base and shifter plugged in and idle (nothing streamed, the wheel still),
// the window hidden as the tray hides it, or left showing with --shown. Prints the process's CPU
// time (user + system, every thread: the window, the HID readers, the device watcher, the
// emulated devices) as a share of one core over the wall time, and the thread switches a second.
// With --events it also counts the events the main thread handles, by kind and receiver, to find
// what still wakes the program (counting costs a little itself).
//
//   brevak-idle-cost [--seconds 600] [--shown] [--events]
//
// Runs offscreen unless QT_QPA_PLATFORM names another platform. Run a RelWithDebInfo or Release build.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include "app/fMain.h"
#include "emulator/Emulator.h"
#include "views/uDialogs.h"

using namespace brevak;
using TClock = std::chrono::steady_clock;

namespace {

struct TUsage {
  double cpuSeconds = 0;
  long switches = 0;  // voluntary and involuntary
};

TUsage ProcessUsage() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_nvcsw + usage.ru_nivcsw};
}

// Runs the event loop for `span`, or until `done` holds (looked at every 20 ms); false if it never did.
template <class F>
bool RunUntil(F done, std::chrono::milliseconds span) {
  const auto end = TClock::now() + span;
  while (!done() && TClock::now() < end) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  return done();
}

void Idle(std::chrono::milliseconds span) {
  QEventLoop loop;
  QTimer::singleShot(span, &loop, &QEventLoop::quit);
  loop.exec();
}

// Counts the main thread's events by kind and receiver.
class TEventCount : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QString kind = event->type() == QEvent::Timer      ? QStringLiteral("timer")
                         : event->type() == QEvent::MetaCall ? QStringLiteral("queued call")
                                                             : QStringLiteral("event %1").arg(int(event->type()));
    QString receiver = watched->objectName();
    if (receiver.isEmpty()) receiver = QString::fromLatin1(watched->metaObject()->className());
    ++FCounts[kind + QStringLiteral(" → ") + receiver];
    return false;
  }
  void Print(double seconds) const {
    std::vector<std::pair<QString, long>> rows(FCounts.begin(), FCounts.end());
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [name, count] : rows)
      std::printf("  %8.3f /s  %s\n", double(count) / seconds, qPrintable(name));
  }

 private:
  std::map<QString, long> FCounts;
};

}  // namespace

int main(int argc, char* argv[]) {
  int seconds = 600;
  bool shown = false;
  bool events = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
      seconds = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--shown"))
      shown = true;
    else if (!std::strcmp(argv[i], "--events"))
      events = true;
    else {
      std::fprintf(stderr, "usage: %s [--seconds N] [--shown] [--events]\n", argv[0]);
      return 2;
    }
  }
  if (seconds < 1) {
    std::fprintf(stderr, "--seconds must be at least 1\n");
    return 2;
  }
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  SetMessageBoxHandler([](QWidget*, TMessageKind, const QString&, const QString& text) {
    std::fprintf(stderr, "message box: %s\n", qPrintable(text));
  });
  QTemporaryDir folder;
  QDir::setCurrent(folder.path());

  auto wheel = std::make_shared<EmulatedWheelBase>();
  auto shifter = std::make_shared<EmulatedShifter>();
  auto backend = std::make_unique<EmulatedHidBackend>();
  backend->Attach(wheel);
  backend->Attach(shifter);
  // As the program starts: shown first, the rest built after the first paint, each tab when it shows.
  TMainFormOptions options;
  options.hidBackend = std::move(backend);
  options.settingsPath = folder.filePath(QStringLiteral("idle.ini"));
  options.completeAfterFirstPaint = true;
  options.buildTabsWhenShown = true;
  TMainForm form(std::move(options));
  form.show();
  const bool connected = RunUntil(
      [&] {
        return form.CurrentWheelBase() && form.CurrentShifter() &&
               form.ProfileLoading().Value(QStringLiteral("Loading")) == QLatin1String("0");
      },
      std::chrono::seconds(30));
  if (!connected) {
    std::fprintf(stderr, "the emulated wheel base and shifter were not connected within 30 s\n");
    return 1;
  }
  Idle(std::chrono::seconds(2));  // the replies to the first reads settle
  if (!shown) form.hide();        // as closing to the tray does
  Idle(std::chrono::seconds(1));

  TEventCount counter;
  if (events) app.installEventFilter(&counter);
  const TUsage before = ProcessUsage();
  const auto wallStart = TClock::now();
  Idle(std::chrono::seconds(seconds));
  const TUsage after = ProcessUsage();
  const double wall = std::chrono::duration<double>(TClock::now() - wallStart).count();
  if (events) app.removeEventFilter(&counter);

  const double cpu = after.cpuSeconds - before.cpuSeconds;
  std::printf("window %s, wheel base and shifter plugged in and idle, %.1f s\n", shown ? "shown" : "hidden", wall);
  std::printf("process CPU (user + system): %.3f s = %.3f %% of one core\n", cpu, 100.0 * cpu / wall);
  std::printf("thread switches: %.1f a second\n", double(after.switches - before.switches) / wall);
  if (events) {
    std::printf("main thread's events a second:\n");
    counter.Print(wall);
  }
  return 0;
}
