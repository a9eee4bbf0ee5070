#pragma once
// The command line's side of a command (--apply, --load-profile, --store, --status,
// --with-profile): the profile file read, the command handed to whoever carries it out (the
// running copy over the bus, or this process without a window), the one line or JSON printed and
// the exit status; for --with-profile the command run in between. Qt Core only, no window.

#include <QString>
#include <QStringList>

#include "app/uInstance.h"
#include "app/uOptions.h"

class QTextStream;

namespace brevak {

// A value with a "/" or ending in ".json" names a profile file; any other names a library entry.
bool NamesProfileFile(const QString& value);

// The command the arguments ask for. A profile file is read here (as the import reads one); one
// that can't be read gives a result with ExitRefused instead.
struct TPreparedCall {
  TCommandCall call;
  std::optional<TCommandResult> refused;
};
TPreparedCall PrepareCall(const TArguments& arguments);

// The line (or JSON document) a result prints, with its line break.
QString ResultText(const TCommandResult& result, bool json);

// Runs `commandLine` (a program looked up on PATH and its arguments) with this process's standard
// streams, in `folder` (empty: this process's working folder), and waits for it. SIGINT, SIGTERM, SIGHUP and SIGQUIT that reach this process while it
// waits are passed on to it. Its exit status, 128 + the signal's number when a signal ended it, or
// 127 (with `error`) when it could not be started.
int RunChild(const QStringList& commandLine, const QString& folder, QString& error);

// Carries out the command of `arguments` with `executor`: one line (or JSON) on `out` and the exit
// status. With --with-profile, `out` stays the command's: what this process says goes to `err`, and
// the command runs in `folder` (empty: this process's working folder).
int RunCommand(const TArguments& arguments, ICommandExecutor& executor, QTextStream& out, QTextStream& err,
               const QString& folder = {});

}  // namespace brevak
