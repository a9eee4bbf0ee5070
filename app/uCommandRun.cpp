/*
 * Carries out a command from the command line. PrepareCall turns the parsed arguments into a
 * command call, reading a named profile file up front. RunCommand hands the call to an executor
 * and prints the result; for --with-profile it runs a child process between beginning and ending
 * the profile run. RunChild starts that child with posix_spawnp and passes termination signals on
 * to it through a process-wide pid while it waits.
 */
#include "app/uCommandRun.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTextStream>

#include "wheelbase/uProfileFile.h"

extern char** environ;

namespace brevak {

namespace {

// The child a signal is passed on to while this process waits for it.
volatile sig_atomic_t ChildPid = 0;

// Runs as a signal handler, so it only reads the sig_atomic_t pid and calls kill; with no child
// recorded (0), the signal does nothing.
void PassSignalOn(int signal) {
  if (ChildPid > 0) ::kill(static_cast<pid_t>(ChildPid), signal);
}

constexpr int PassedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

}  // namespace

// "race.json" or "./race" name files, while "Rally" names a library entry.
bool NamesProfileFile(const QString& value) {
  return value.contains(QLatin1Char('/')) || value.endsWith(QLatin1String(".json"), Qt::CaseInsensitive);
}

TPreparedCall PrepareCall(const TArguments& arguments) {
  TPreparedCall prepared;
  TCommandCall& call = prepared.call;
  call.kind = arguments.command;
  call.slot = arguments.slot;
  call.profile = arguments.profile;
  // An empty profile or a library entry passes through unread; a file is read whole, up to
  // ProfileFileMaxBytes.
  if (call.profile.isEmpty() || !NamesProfileFile(call.profile)) return prepared;
  const TFileContent content = ReadWholeFile(call.profile, ProfileFileMaxBytes);
  if (!content.error.isEmpty()) {
    prepared.refused = TCommandResult{ExitRefused, content.error, {}};
    return prepared;
  }
  call.fileContent = content.bytes;
  // The running copy names it as it was given, but it must be clear which file that was.
  call.profile = QFileInfo(call.profile).absoluteFilePath();
  return prepared;
}

QString ResultText(const TCommandResult& result, bool json) {
  // Plain text is the message alone; JSON is the status object with exitCode and message added,
  // and these replace any status keys of the same names.
  if (!json) return result.message + QLatin1Char('\n');
  QJsonObject answer = result.status;
  answer[QStringLiteral("exitCode")] = result.exitCode;
  answer[QStringLiteral("message")] = result.message;
  return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Indented));
}

int RunChild(const QStringList& commandLine, const QString& folder, QString& error) {
  std::vector<QByteArray> words;
  // The byte arrays stay in words for the whole call, since argv points into them.
  for (const QString& word : commandLine) words.push_back(word.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // Installed before the child starts, so that no signal meant for the pair is lost in between;
  // the child gets the default handling back (what this process ignores stays ignored, as nohup wants).
  struct sigaction pass {}, previous[std::size(PassedSignals)]{};
  pass.sa_handler = PassSignalOn;
  sigemptyset(&pass.sa_mask);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (size_t i = 0; i < std::size(PassedSignals); ++i) {
    sigaction(PassedSignals[i], nullptr, &previous[i]);
    // previous keeps every old action, ignored ones too, so that the loop at the end restores all
    // four.
    if (previous[i].sa_handler == SIG_IGN) continue;
    sigaction(PassedSignals[i], &pass, nullptr);
    sigaddset(&defaults, PassedSignals[i]);
  }
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const QByteArray where = QFile::encodeName(folder);
  if (!folder.isEmpty()) posix_spawn_file_actions_addchdir_np(&actions, where.constData());
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  int status = 0;
  if (spawned == 0) {
    ChildPid = pid;
    // The wait is retried on EINTR, which a passed-on signal causes; ChildPid is cleared before
    // the old handlers come back.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ChildPid = 0;
  }
  for (size_t i = 0; i < std::size(PassedSignals); ++i) sigaction(PassedSignals[i], &previous[i], nullptr);
  if (spawned != 0) {
    error = QStringLiteral("could not run %1: %2").arg(commandLine.first(), QString::fromLocal8Bit(std::strerror(spawned)));
    return 127;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // For example, a child ended by SIGTERM (15) gives 143.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

int RunCommand(const TArguments& arguments, ICommandExecutor& executor, QTextStream& out, QTextStream& err,
               const QString& folder) {
  const TPreparedCall prepared = PrepareCall(arguments);
  // Every command but --with-profile prints its one result on out and exits with its code.
  if (arguments.command != TCommandKind::WithProfile) {
    const TCommandResult result = prepared.refused ? *prepared.refused : executor.Run(prepared.call);
    out << ResultText(result, arguments.json);
    return result.exitCode;
  }

  // The command runs whatever became of the profile: a game's launch option must start the game.
  const TCommandResult begun = prepared.refused ? *prepared.refused : executor.BeginProfileRun(prepared.call);
  // Both streams are flushed before the child starts, so this process's lines come before anything
  // the child prints.
  err << ResultText(begun, false);
  err.flush();
  out.flush();
  QString error;
  const int status = RunChild(arguments.commandLine, folder, error);
  if (!error.isEmpty()) err << error << "\n";
  // The profile run is ended only when it began; the child's status is returned whatever the end
  // reports.
  if (begun.exitCode == ExitDone) err << ResultText(executor.EndProfileRun(), false);
  return status;
}

}  // namespace brevak
