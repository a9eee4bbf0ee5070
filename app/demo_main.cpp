// The program with an emulated wheel base and shifter plugged in instead of the USB devices, so
// that every function can be tried without the hardware. The emulated wheel turns on its own and
// streams its live figures; the emulated shifter's stick goes through the gears on its own;
// `--list` lists the emulated devices. Its own options, --stream-rate and --replay, are in the
// option table with the others (brevak-config-demo --help).

#include <cstdio>

#include <QDir>

#include "app/fMain.h"
#include "app/uProgram.h"
#include "app/uVersion.h"
#include "device/uProtocolTrace.h"
#include "emulator/EmulatedTraceReplay.h"
#include "emulator/Emulator.h"

static_assert(brevak::OptionOf(brevak::TOptionId::StreamRate).maximum == brevak::EmulatedWheelBase::MaxStreamRate,
              "--stream-rate takes what the emulated wheel base can send");

int main(int argc, char* argv[]) {
  auto wheel = std::make_shared<brevak::EmulatedWheelBase>();
  auto shifter = std::make_shared<brevak::EmulatedShifter>();
  const brevak::TBackendFactory makeBackend = [&] {
    auto backend = std::make_unique<brevak::EmulatedHidBackend>();
    backend->Attach(wheel);
    backend->Attach(shifter);
    return backend;
  };
  // The command line is answered before any application object exists: no display is needed.
  const auto answer =
      brevak::AnswerCommandLine(argc, argv, brevak::TProgram::Demo, brevak::GetFileVersion(), makeBackend);
  if (const int* exitCode = std::get_if<int>(&answer)) return *exitCode;
  const brevak::TArguments& arguments = std::get<brevak::TArguments>(answer);
  if (arguments.command != brevak::TCommandKind::None)
    return brevak::RunCommandLineCommand(argv, brevak::TProgram::Demo, arguments, makeBackend);

  brevak::TTraceContent trace;
  if (arguments.replay) {
    trace = brevak::ReadProtocolTrace(*arguments.replay);
    // A trace with nothing to play is refused in one line; what could be read of a damaged one
    // is played, after a line for each problem.
    if (trace.records.empty()) {
      std::fprintf(stderr, "brevak-config-demo: --replay: %s\n",
                   trace.errors.isEmpty() ? "no report to play" : qPrintable(trace.errors.first()));
      return brevak::ExitBadArguments;
    }
    for (const QString& error : trace.errors) std::fprintf(stderr, "brevak-config-demo: --replay: %s\n", qPrintable(error));
  }
  std::unique_ptr<brevak::TTracePlayer> player;
  return brevak::RunWindow(argv, brevak::TProgram::Demo, arguments, makeBackend, [&](brevak::TMainForm& window) {
    // A trace replaces what the emulated devices would send of their own. Its start and its end
    // are lines of the log, so that what follows in it can be told from the emulation's own.
    if (!trace.records.empty()) {
      const QString name = QDir::toNativeSeparators(*arguments.replay);
      const auto log = [form = &window](QString line) {
        QMetaObject::invokeMethod(form, [form, line] { form->SetSysLog(line); }, Qt::QueuedConnection);
      };
      brevak::TTracePlayer::TNotices notices{
          [log, name] { log(QStringLiteral("Replay of the protocol trace %1 started").arg(name)); },
          [log, name](std::size_t unmatched) {
            log(unmatched == 0 ? QStringLiteral("Replay of the protocol trace %1 ended").arg(name)
                               : QStringLiteral("Replay of the protocol trace %1 ended; %2 input reports went to no device")
                                     .arg(name)
                                     .arg(unmatched));
          }};
      player = std::make_unique<brevak::TTracePlayer>(brevak::TTraceReplay(std::move(trace.records), {wheel, shifter}),
                                                      std::move(notices));
      // The player goes with the window it tells: nothing is sent to a window that is gone.
      QObject::connect(&window, &QObject::destroyed, [&player] { player.reset(); });
      return;
    }
    if (arguments.streamRate > 0) wheel->StartStreaming(arguments.streamRate);
    shifter->StartDriving();
  });
}
