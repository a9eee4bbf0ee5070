// The throughput tool: the real main window, offscreen, with the emulated wheel base streaming
// joystick reports and statistics replies at up to 1000 a second each, and the emulated shifter
// streaming its position reports at the same rate, for a number of seconds. It prints what the
// window handled and dropped, the backlog at the end, the main thread's CPU time as a share of one
// core, and how long a report took from being read off the device to the moment its handler had
// set the labels (p50, p99); for the shifter, to the moment its handler had run. A message box
// the window would show is printed instead.
//
//   brevak-throughput [--seconds N] [--rate R] [--tab TabBase|TabHardware|TabDebug|TabShifter] [--trace] [--telemetry]
//
// R is per kind (default 1000). --trace: with Setup > Protocol trace on while streaming.
// --telemetry opens the Live telemetry window and records every report to a file while streaming,
// and prints the rows the file got. Run a Release or RelWithDebInfo build.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#if defined(__linux__)
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>
#endif

#include "app/fMain.h"
#include "views/uDialogs.h"
#include "device/uHidController.h"
#include "emulator/Emulator.h"
#include "telemetry/TTelemetryWindow.h"
#include "telemetry/uTelemetryCsv.h"
#include "protocol/uCatalogue.h"
#include "wheelbase/uWheelBase.h"

using namespace brevak;
using TClock = std::chrono::steady_clock;

namespace {

// When each report was read off the device, per interface, oldest first.
class TReadTimes {
 public:
  void Record(const std::string& path, std::span<const uint8_t> report) {
    std::lock_guard lock(FLock);
    FReads[path].push_back({QByteArray(reinterpret_cast<const char*>(report.data()), qsizetype(report.size())),
                            TClock::now()});
  }
  // The read time of a handled report. Reports are handled in the order they were read; the
  // ones dropped on the way are skipped.
  std::optional<TClock::time_point> Take(const std::string& path, quint8 reportId, const QByteArray& data) {
    std::lock_guard lock(FLock);
    auto& reads = FReads[path];
    while (!reads.empty()) {
      const TRead read = std::move(reads.front());
      reads.pop_front();
      if (!read.bytes.isEmpty() && quint8(read.bytes[0]) == reportId && read.bytes.sliced(1) == data) return read.time;
    }
    return std::nullopt;
  }

 private:
  struct TRead {
    QByteArray bytes;
    TClock::time_point time;
  };
  std::mutex FLock;
  std::map<std::string, std::deque<TRead>> FReads;
};

// The emulated backend, with the time of every read noted.
class TTimedBackend final : public IHidBackend {
 public:
  TTimedBackend(std::unique_ptr<IHidBackend> inner, std::shared_ptr<TReadTimes> times)
      : FInner(std::move(inner)), FTimes(std::move(times)) {}
  std::vector<THidDeviceInfo> EnumerateDevices() override { return FInner->EnumerateDevices(); }
  bool WatchDevices(std::function<void()> changed) override { return FInner->WatchDevices(std::move(changed)); }
  std::unique_ptr<IHidConnection> Open(const std::string& path, bool readWrite) override {
    auto connection = FInner->Open(path, readWrite);
    if (!connection) return nullptr;
    return std::make_unique<TTimedConnection>(std::move(connection), path, FTimes);
  }

 private:
  class TTimedConnection final : public IHidConnection {
   public:
    TTimedConnection(std::unique_ptr<IHidConnection> inner, std::string path, std::shared_ptr<TReadTimes> times)
        : FInner(std::move(inner)), FPath(std::move(path)), FTimes(std::move(times)) {}
    int Read(std::span<uint8_t> buffer, int timeoutMs) override {
      const int count = FInner->Read(buffer, timeoutMs);
      if (count > 0) FTimes->Record(FPath, buffer.first(std::size_t(count)));
      return count;
    }
    int Write(std::span<const uint8_t> report) override { return FInner->Write(report); }

   private:
    std::unique_ptr<IHidConnection> FInner;
    std::string FPath;
    std::shared_ptr<TReadTimes> FTimes;
  };

  std::unique_ptr<IHidBackend> FInner;
  std::shared_ptr<TReadTimes> FTimes;
};

// CPU time of the calling thread, in seconds.
double ThreadCpuSeconds() {
#if defined(__linux__)
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
#else
  return 0;
#endif
}

// Resident memory of the process in MB; 0 where unknown.
double ResidentMegabytes() {
#if defined(__linux__)
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
#else
  return 0;
#endif
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = std::size_t(p * double(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

template <class P>
bool WaitFor(P done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("How long to stream."),
                                         QStringLiteral("N"), QStringLiteral("10"));
  const QCommandLineOption rateOption(QStringLiteral("rate"), QStringLiteral("Reports a second of each kind (1..1000)."),
                                      QStringLiteral("R"), QStringLiteral("1000"));
  const QCommandLineOption tabOption(QStringLiteral("tab"), QStringLiteral("The tab showing."), QStringLiteral("name"),
                                     QStringLiteral("TabDebug"));
  const QCommandLineOption traceOption(QStringLiteral("trace"), QStringLiteral("Protocol trace on while streaming."));
  const QCommandLineOption telemetryOption(QStringLiteral("telemetry"),
                                           QStringLiteral("Open the Live telemetry window and record while streaming."));
  parser.addOptions({secondsOption, rateOption, tabOption, traceOption, telemetryOption});
  parser.process(app);
  const double seconds = std::max(0.1, parser.value(secondsOption).toDouble());
  const int rate = std::clamp(parser.value(rateOption).toInt(), 1, EmulatedWheelBase::MaxStreamRate / 2);

  SetMessageBoxHandler([](QWidget*, TMessageKind, const QString&, const QString& text) {
    std::fprintf(stderr, "Message: %s\n", qPrintable(text));
  });
  QTemporaryDir folder;  // the logs and the settings
  QDir::setCurrent(folder.path());
  auto wheel = std::make_shared<EmulatedWheelBase>();
  auto emulated = std::make_unique<EmulatedHidBackend>();
  auto shifter = std::make_shared<EmulatedShifter>();
  emulated->Attach(wheel);
  emulated->Attach(shifter);
  auto times = std::make_shared<TReadTimes>();
  TMainFormOptions options;
  options.hidBackend = std::make_unique<TTimedBackend>(std::move(emulated), times);
  options.settingsPath = folder.filePath(QStringLiteral("brevak.ini"));
  TMainForm form(std::move(options));
  form.show();
  if (!WaitFor([&] { return form.CurrentWheelBase() && form.ProfileLoading().Value(QStringLiteral("Loading")) == "0"; },
               10000)) {
    std::fprintf(stderr, "The emulated wheel base was not taken into use.\n");
    return 1;
  }
  auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("PageControl"));
  QWidget* tab = form.findChild<QWidget*>(parser.value(tabOption));
  if (!tab || tabs->indexOf(tab) < 0) {
    std::fprintf(stderr, "No tab \"%s\".\n", qPrintable(parser.value(tabOption)));
    return 2;
  }
  tabs->setCurrentWidget(tab);
  TTelemetryWindow* telemetry = nullptr;
  if (parser.isSet(telemetryOption)) {
    form.findChild<QAction*>(QStringLiteral("LiveTelemetry1"))->trigger();
    telemetry = form.findChild<TTelemetryWindow*>();
  }
  WaitFor([] { return false; }, 300);  // the tab's own requests answered

  // Connected after the window's handler: runs once the labels are set.
  bool running = false;
  int64_t joystick = 0, statistics = 0, other = 0, positions = 0;
  std::vector<double> latenciesMs, shifterLatenciesMs;
  latenciesMs.reserve(std::size_t(seconds * rate * 2.2));
  shifterLatenciesMs.reserve(std::size_t(seconds * rate * 1.1));
  QObject::connect(&form.HIDCtl(), &THidController::OnDeviceData, &form,
                   [&](THidDevice* dev, quint8 reportId, const QByteArray& data) {
                     const auto readAt = times->Take(dev->Path(), reportId, data);
                     if (!running) return;
                     if (dev->Attributes().ProductID == ShifterProductId) {
                       ++positions;
                       if (readAt) shifterLatenciesMs.push_back(std::chrono::duration<double, std::milli>(TClock::now() - *readAt).count());
                       return;
                     }
                     if (reportId == JoystickReportId) ++joystick;
                     else if (data.size() > 1 && quint8(data[1]) == StatisticsRequestId) ++statistics;
                     else ++other;
                     if (readAt) latenciesMs.push_back(std::chrono::duration<double, std::milli>(TClock::now() - *readAt).count());
                   });

  if (parser.isSet(traceOption)) form.findChild<QAction*>(QStringLiteral("ProtocolTrace1"))->trigger();
  const uint64_t droppedBefore = form.HIDCtl().DroppedReports();
  const QString applicationLog = folder.filePath(QStringLiteral("application.log"));
  const qint64 logBefore = QFileInfo(applicationLog).size();
  const double memoryBefore = ResidentMegabytes();
  running = true;
  QElapsedTimer clock;
  clock.start();
  const QString recording = folder.filePath(QStringLiteral("telemetry.csv"));
  if (telemetry) telemetry->StartRecording(recording);
  const double cpuBefore = ThreadCpuSeconds();
  wheel->StartStreaming(2 * rate);
  shifter->StartStreaming(rate);
  QEventLoop loop;
  QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
  wheel->StopStreaming();
  shifter->StopStreaming();
  const double cpu = ThreadCpuSeconds() - cpuBefore;
  const double elapsed = double(clock.nsecsElapsed()) / 1e9;
  const std::size_t backlog = form.HIDCtl().PendingReports();
  const int64_t handledInRun = joystick + statistics + other;
  const uint64_t dropped = form.HIDCtl().DroppedReports() - droppedBefore;
  WaitFor([&] { return form.HIDCtl().PendingReports() == 0; }, 10000);
  running = false;
  WaitFor([] { return false; }, 500);  // the logger's worker writes what it was given
  const qint64 logGrowth = QFileInfo(applicationLog).size() - logBefore;
  QString recordingError = QStringLiteral("-");
  if (telemetry) {
    QObject::connect(telemetry, &TTelemetryWindow::recordingEnded, [&](const QString& error) { recordingError = error; });
    telemetry->StopRecording();
    WaitFor([&] { return recordingError != QStringLiteral("-"); }, 10000);
  }

  std::printf("tab %s, %.1f s, %d reports a second of each kind, protocol trace %s\n", qPrintable(parser.value(tabOption)),
              elapsed, rate, parser.isSet(traceOption) ? "on" : "off");
  std::printf("handled during the run: %lld (%.0f/s): joystick %lld, statistics %lld, other %lld\n",
              static_cast<long long>(handledInRun), double(handledInRun) / elapsed, static_cast<long long>(joystick),
              static_cast<long long>(statistics), static_cast<long long>(other));
  std::printf("shifter positions handled: %lld (%.0f/s)\n", static_cast<long long>(positions), double(positions) / elapsed);
  std::printf("dropped: %llu\n", static_cast<unsigned long long>(dropped));
  std::printf("backlog at the end: %zu\n", backlog);
  std::printf("main thread CPU: %.1f %% of one core\n", 100.0 * cpu / elapsed);
  std::printf("report -> label latency: p50 %.2f ms, p99 %.2f ms (%zu reports)\n", Percentile(latenciesMs, 0.50),
              Percentile(latenciesMs, 0.99), latenciesMs.size());
  std::printf("shifter report -> handled latency: p50 %.2f ms, p99 %.2f ms (%zu reports)\n",
              Percentile(shifterLatenciesMs, 0.50), Percentile(shifterLatenciesMs, 0.99), shifterLatenciesMs.size());
  std::printf("resident memory: %.1f MB before, %.1f MB after\n", memoryBefore, ResidentMegabytes());
  std::printf("application.log grew by %lld bytes (%.0f bytes a minute)\n", static_cast<long long>(logGrowth),
              double(logGrowth) * 60 / elapsed);
  if (telemetry) {
    QFile file(recording);
    const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const TTelemetryCsv csv = ParseTelemetryCsv(std::string_view(text.constData(), size_t(text.size())));
    std::printf("telemetry window open, recording: %zu rows (%.1f MB), %zu unreadable, %s\n", csv.reports.size(),
                double(text.size()) / 1e6, csv.badLines, recordingError.isEmpty() ? "ended cleanly" : qPrintable(recordingError));
  }
  return 0;
}
