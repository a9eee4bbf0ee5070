// brevak-desktop-measure [seconds]: two figures of the window with the emulated devices.
//  1. the time from plugging the wheel base in to "Wheel found and connected." (20 plug-ins);
//  2. the CPU the idle window takes over `seconds` (default 60) with the wheel base and the
//     shifter plugged in but not streaming, as a share of one core.
// Run with QT_QPA_PLATFORM=offscreen. The CPU of the program on real devices is measured from
// outside (see the README); this tool covers the window and the HID layer themselves.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include "app/fMain.h"
#include "emulator/Emulator.h"

using namespace brevak;
using TClock = std::chrono::steady_clock;

namespace {
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Runs the event loop until `done` holds (looked at every millisecond); false after `limit`.
template <class F>
bool RunUntil(F done, std::chrono::milliseconds limit) {
  if (done()) return true;
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(1);
  QTimer::singleShot(limit, &loop, &QEventLoop::quit);
  loop.exec();
  return done();
}

// Runs the event loop for `span` without looking at anything: what an idle program does.
void Idle(std::chrono::milliseconds span) {
  QEventLoop loop;
  QTimer::singleShot(span, &loop, &QEventLoop::quit);
  loop.exec();
}
}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
  QTemporaryDir folder;
  QDir::setCurrent(folder.path());

  auto wheel = std::make_shared<EmulatedWheelBase>();
  auto shifter = std::make_shared<EmulatedShifter>();
  wheel->Unplug();
  auto backend = std::make_unique<EmulatedHidBackend>();
  backend->Attach(wheel);
  backend->Attach(shifter);
  TMainFormOptions options;
  options.hidBackend = std::move(backend);
  options.settingsPath = folder.filePath(QStringLiteral("measure.ini"));
  TMainForm form(std::move(options));
  form.show();
  // The window logs "Wheel found and connected." in the same step that takes the wheel base into
  // use, so the reference turning non-empty marks the line.
  const QString connected = QStringLiteral("Wheel found and connected.");

  std::vector<double> plugInMs;
  for (int i = 0; i < 20; ++i) {
    const auto start = TClock::now();
    wheel->Plug();
    if (!RunUntil([&] { return form.CurrentWheelBase() != nullptr; }, std::chrono::seconds(30))) {
      std::fprintf(stderr, "the wheel base was not found within 30 s\n");
      return 1;
    }
    plugInMs.push_back(std::chrono::duration<double, std::milli>(TClock::now() - start).count());
    Idle(std::chrono::milliseconds(300));  // let the replies settle
    wheel->Unplug();
    RunUntil([&] { return form.CurrentWheelBase() == nullptr; }, std::chrono::seconds(30));
  }
  std::sort(plugInMs.begin(), plugInMs.end());
  std::printf("plug-in to \"%s\": median %.1f ms, max %.1f ms (%zu plug-ins)\n", qPrintable(connected),
              plugInMs[plugInMs.size() / 2], plugInMs.back(), plugInMs.size());

  wheel->Plug();
  RunUntil([&] { return form.CurrentWheelBase() != nullptr; }, std::chrono::seconds(30));
  Idle(std::chrono::seconds(2));
  const double cpuStart = ProcessCpuSeconds();
  const auto wallStart = TClock::now();
  Idle(std::chrono::seconds(seconds));
  const double cpu = ProcessCpuSeconds() - cpuStart;
  const double wall = std::chrono::duration<double>(TClock::now() - wallStart).count();
  std::printf("idle window, wheel base and shifter plugged in: %.3f s CPU in %.1f s = %.2f %% of one core\n", cpu,
              wall, 100.0 * cpu / wall);
  return 0;
}
