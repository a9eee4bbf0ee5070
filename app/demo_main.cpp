// The program with an emulated wheel base and shifter plugged in instead of the USB devices, so
// that every function can be tried without the hardware. The emulated wheel turns on its own and
// streams its live figures; the emulated shifter's stick goes through the gears on its own;
// `--list` lists the emulated devices.
//
//   brevak-config-demo [--stream-rate N] [--replay TRACE]
//
// N is the wheel base's reports a second, joystick reports and statistics together (default 500,
// at most 2000; 0: the wheel base sends nothing of its own), to watch or measure the program
// under load. TRACE is a protocol trace: once the window has opened the devices, its input
// reports come from the emulated devices at the pace they were read, and the emulated devices
// send nothing of their own.

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "app/uProgram.h"
#include "device/uProtocolTrace.h"
#include "emulator/EmulatedTraceReplay.h"
#include "emulator/Emulator.h"

namespace {

constexpr int DefaultStreamRate = 500;

// The value of --stream-rate N or --stream-rate=N; nothing when it is not a number in range.
std::optional<int> StreamRate(int argc, char* argv[]) {
  const char* text = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--stream-rate") == 0) text = i + 1 < argc ? argv[i + 1] : "";
    else if (std::strncmp(argv[i], "--stream-rate=", 14) == 0) text = argv[i] + 14;
  }
  if (!text) return DefaultStreamRate;
  try {
    size_t used = 0;
    const int rate = std::stoi(text, &used);
    if (used != std::strlen(text) || rate < 0 || rate > brevak::EmulatedWheelBase::MaxStreamRate) return std::nullopt;
    return rate;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The file named by --replay FILE or --replay=FILE (empty when the name is missing); nothing
// without --replay.
std::optional<std::string> ReplayFile(int argc, char* argv[]) {
  std::optional<std::string> file;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--replay") == 0) file = i + 1 < argc ? argv[i + 1] : "";
    else if (std::strncmp(argv[i], "--replay=", 9) == 0) file = argv[i] + 9;
  }
  return file;
}

brevak::TOwnOptions DemoOptions() {
  return {QStringLiteral(" [--stream-rate N] [--replay TRACE]"),
          QStringLiteral("  --stream-rate N   the emulated wheel base's reports a second, joystick reports and\n"
                         "                    statistics together (default %1, at most %2; 0: none of its own)\n"
                         "  --replay TRACE    play a protocol trace's input reports through the emulated\n"
                         "                    devices, at the pace they were read, once the window has opened them\n")
              .arg(DefaultStreamRate)
              .arg(brevak::EmulatedWheelBase::MaxStreamRate)};
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::optional<int> rate = StreamRate(argc, argv);
  if (!rate) {
    std::fprintf(stderr, "--stream-rate: not a number from 0 to %d\n", brevak::EmulatedWheelBase::MaxStreamRate);
    return 2;
  }
  const std::optional<std::string> replayFile = ReplayFile(argc, argv);
  brevak::TTraceContent trace;
  if (replayFile) {
    trace = brevak::ReadProtocolTrace(QString::fromLocal8Bit(replayFile->c_str()));
    for (const QString& error : trace.errors) std::fprintf(stderr, "--replay: %s\n", qPrintable(error));
    if (trace.records.empty()) {
      std::fprintf(stderr, "--replay: no report to play\n");
      return 2;
    }
  }
  auto wheel = std::make_shared<brevak::EmulatedWheelBase>();
  auto shifter = std::make_shared<brevak::EmulatedShifter>();
  std::unique_ptr<brevak::TTracePlayer> player;
  return brevak::RunProgram(
      argc, argv,
      [&] {
        auto backend = std::make_unique<brevak::EmulatedHidBackend>();
        backend->Attach(wheel);
        backend->Attach(shifter);
        return backend;
      },
      [&] {
        if (!trace.records.empty()) {
          player = std::make_unique<brevak::TTracePlayer>(brevak::TTraceReplay(std::move(trace.records), {wheel, shifter}));
          return;
        }
        if (*rate > 0) wheel->StartStreaming(*rate);
        shifter->StartDriving();
      },
      DemoOptions());
}
