/*
 * Keeps one copy of the program per program kind and lets later invocations reach it.
 * ClaimInstance first tries to own the session bus name and falls back to a file lock when the bus
 * is missing or fails. TInstanceService answers the desktop's Application interface and the
 * command interface under that name, holding calls until SetHost gives it a host. TInstanceClient
 * sends the same commands from another process and turns the three-value reply back into a
 * TCommandResult. The commands are described once in CommandMethods, which drives introspection,
 * argument checking and dispatch.
 */
#include "app/uInstance.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QUrl>

namespace brevak {

namespace {

// A command waits a few seconds for the wheel base and for its answers; the bus's own limit
// (25 s) is too short for nothing, but a copy that hangs must not hold a script for ever.
constexpr int CommandCallTimeoutMs = 30000;
constexpr int ActivateTimeoutMs = 5000;

const QString ApplicationIface = QString::fromLatin1(ApplicationInterface);
const QString CommandsIface = QString::fromLatin1(CommandsInterface);

// The commands on the bus: each answers (exit status, message, status as JSON text).
struct TCommandMethod {
  TCommandKind kind;
  const char* name;
  const char* arguments;  // introspection: the arguments in
};
// In a signature, "s" is the profile name, "b" says whether file bytes follow, "ay" is those bytes
// and "i" is the slot. The order must match CallOf's indexes and the client's argument lists.
constexpr TCommandMethod CommandMethods[] = {
    {TCommandKind::Apply, "Apply", "sbay"},
    {TCommandKind::Store, "Store", "sbayi"},
    {TCommandKind::LoadProfile, "LoadProfile", "i"},
    {TCommandKind::Status, "Status", ""},
    {TCommandKind::WithProfile, "BeginWithProfile", "sbay"},
};
// This method takes no arguments, so it stays out of the table and gets its own introspection and
// handling.
constexpr char EndWithProfile[] = "EndWithProfile";

QVariantList Answer(const TCommandResult& result) {
  // An empty status goes out as an empty string rather than "{}".
  return {result.exitCode, result.message,
          result.status.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(result.status).toJson(QJsonDocument::Compact))};
}

// How many arguments a signature of single types and "ay" names.
qsizetype ArgumentCount(std::string_view signature) {
  // Each "ay" counts once: "sbayi" has five characters and one 'a', giving four arguments.
  return qsizetype(signature.size()) - std::count(signature.begin(), signature.end(), 'a');
}

// The arguments of `method` as a command.
std::optional<TCommandCall> CallOf(const TCommandMethod& method, const QVariantList& args) {
  TCommandCall call;
  call.kind = method.kind;
  const QString signature = QString::fromLatin1(method.arguments);
  // A wrong argument count refuses the call; values of another type are converted as QVariant
  // converts them.
  if (args.size() != ArgumentCount(method.arguments)) return std::nullopt;
  if (signature.startsWith(QLatin1String("sbay"))) {
    call.profile = args[0].toString();
    // The bytes are taken only when the flag is true; otherwise fileContent stays unset and the
    // name is a library entry.
    if (args[1].toBool()) call.fileContent = args[2].toByteArray();
    // Store's slot is its fourth argument.
    if (method.kind == TCommandKind::Store) call.slot = args[3].toInt();
  } else if (method.kind == TCommandKind::LoadProfile) {
    call.slot = args[0].toInt();
  }
  return call;
}

QString IntrospectArgs(const char* types) {
  QString xml;
  for (const char* t = types; *t; ++t) {
    const QString type = *t == 'a' ? QStringLiteral("ay") : QString(QLatin1Char(*t));
    xml += QStringLiteral("<arg direction=\"in\" type=\"%1\"/>").arg(type);
    // The 'y' after an 'a' is skipped, so "sbay" yields s, b and ay.
    if (*t == 'a') ++t;
  }
  return xml;
}

}  // namespace

QString ApplicationId(TProgram program) {
  return program == TProgram::Demo ? QStringLiteral("com.brevak.Configuration.Demo")
                                   : QStringLiteral("com.brevak.Configuration");
}

QString ApplicationPath(TProgram program) {
  // For example, "com.brevak.Configuration" becomes "/com/brevak/Configuration".
  return QLatin1Char('/') + ApplicationId(program).replace(QLatin1Char('.'), QLatin1Char('/'));
}

TInstanceService::TInstanceService(QObject* parent) : QDBusVirtualObject(parent) {}

TInstanceService::~TInstanceService() = default;

void TInstanceService::SetHost(IInstanceHost& host) {
  FHost = &host;
  // Calls that came in before a host are replayed in arrival order; the exchange empties the list
  // before any of them runs.
  for (auto& [message, connection] : std::exchange(FWaiting, {})) Handle(message, connection);
}

QString TInstanceService::introspect(const QString&) const {
  QString xml = QStringLiteral(
      "<interface name=\"org.freedesktop.Application\">"
      "<method name=\"Activate\"><arg direction=\"in\" type=\"a{sv}\"/></method>"
      "<method name=\"Open\"><arg direction=\"in\" type=\"as\"/><arg direction=\"in\" type=\"a{sv}\"/></method>"
      "<method name=\"ActivateAction\"><arg direction=\"in\" type=\"s\"/><arg direction=\"in\" type=\"av\"/>"
      "<arg direction=\"in\" type=\"a{sv}\"/></method>"
      "</interface>");
  // The command interface is built from the table, and each method gives back an int and two
  // strings.
  xml += QStringLiteral("<interface name=\"%1\">").arg(CommandsIface);
  const QString out = QStringLiteral(
      "<arg direction=\"out\" type=\"i\"/><arg direction=\"out\" type=\"s\"/><arg direction=\"out\" type=\"s\"/>");
  for (const TCommandMethod& method : CommandMethods)
    xml += QStringLiteral("<method name=\"%1\">").arg(QLatin1String(method.name)) + IntrospectArgs(method.arguments) +
           out + QStringLiteral("</method>");
  xml += QStringLiteral("<method name=\"%1\">").arg(QLatin1String(EndWithProfile)) + out + QStringLiteral("</method>");
  return xml + QStringLiteral("</interface>");
}

bool TInstanceService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  const QString iface = message.interface();
  // Messages for other interfaces are not taken here.
  if (iface != ApplicationIface && iface != CommandsIface) return false;
  // A delayed reply lets Handle answer later, after the command's waits; returning true keeps Qt
  // from answering itself.
  message.setDelayedReply(true);
  if (!FHost)
    FWaiting.emplace_back(message, connection);
  else
    Handle(message, connection);
  return true;
}

void TInstanceService::Handle(const QDBusMessage& message, QDBusConnection connection) {
  const QString member = message.member();
  const QVariantList args = message.arguments();
  // `reply` holds copies of the connection and the message, so a command can still answer after
  // Handle has returned.
  const auto reply = [connection, message](const QVariantList& values) { connection.send(message.createReply(values)); };
  const auto refuse = [&](const QString& why) {
    connection.send(message.createErrorReply(QDBusError::InvalidArgs, why));
  };
  const auto unknown = [&] {
    connection.send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("No method %1").arg(member)));
  };

  if (message.interface() == ApplicationIface) {
    if (member == QLatin1String("Activate")) {
      FHost->Activate();
      reply({});
      return;
    }
    if (member == QLatin1String("Open")) {
      QStringList files;
      for (const QString& uri : args.value(0).toStringList()) {
        const QUrl url(uri);
        if (url.isLocalFile()) files << url.toLocalFile();
      }
      // Open answers before it activates and opens anything; URIs that are not local files are
      // dropped.
      reply({});
      FHost->Activate();
      if (!files.isEmpty()) FHost->OpenFiles(files);
      return;
    }
    if (member == QLatin1String("ActivateAction")) {
      // The one action: show the window (the desktop's own "activate" under another name).
      const QString action = args.value(0).toString();
      if (action != QLatin1String("show")) return refuse(QStringLiteral("No action \"%1\"").arg(action));
      FHost->Activate();
      reply({});
      return;
    }
    return unknown();
  }

  // The caller's bus name keys the profile run, so each caller ends only its own run.
  const QString caller = message.service();
  const auto answer = [reply](const TCommandResult& result) { reply(Answer(result)); };
  if (member == QLatin1String(EndWithProfile)) {
    FHost->EndProfileRun(caller, answer);
    return;
  }
  for (const TCommandMethod& method : CommandMethods) {
    if (member != QLatin1String(method.name)) continue;
    const std::optional<TCommandCall> call = CallOf(method, args);
    // The refusal names the expected signature, e.g. "Store takes (sbayi)".
    if (!call) return refuse(QStringLiteral("%1 takes (%2)").arg(member, QLatin1String(method.arguments)));
    if (call->kind == TCommandKind::WithProfile) {
      // The caller is watched before its run begins, so a caller that dies at any point after this
      // still ends its run.
      WatchCaller(caller, connection);
      FHost->BeginProfileRun(caller, *call, answer);
    } else {
      FHost->RunCommand(*call, answer);
    }
    return;
  }
  unknown();
}

void TInstanceService::WatchCaller(const QString& caller, const QDBusConnection& connection) {
  // Each caller name gets one watcher.
  if (FWatched.contains(caller)) return;
  FWatched << caller;
  // A unique name goes away with the process that held it: killed, its run ends all the same.
  auto* watcher = new QDBusServiceWatcher(caller, connection, QDBusServiceWatcher::WatchForUnregistration, this);
  QObject::connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this, watcher](const QString& name) {
    FWatched.removeAll(name);
    watcher->deleteLater();
    // An empty `done` is passed because no one is left to answer.
    FHost->EndProfileRun(name, {});
  });
}

std::unique_ptr<TInstanceLock> TInstanceLock::Take(const QString& path, QString& error) {
  // The lock's folder is made first; open with O_CREAT makes the file with mode 0600 if it is
  // absent.
  QDir().mkpath(QFileInfo(path).absolutePath());
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = QStringLiteral("Could not open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return nullptr;
  }
  // flock goes with the open file: the system lets go of it when the process ends, crashed or not.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // EWOULDBLOCK means another process holds the lock: null with an empty error. Any other
    // failure fills `error`.
    if (errno != EWOULDBLOCK)
      error = QStringLiteral("Could not lock %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<TInstanceLock>(new TInstanceLock(fd));
}

TInstanceLock::~TInstanceLock() { ::close(FFd); }

QString InstanceLockPath(TProgram program) {
  QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // XDG_RUNTIME_DIR is used only when it is set and absolute; otherwise Qt's runtime location is
  // used.
  if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
    folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return QDir(folder).filePath(ApplicationId(program) + QStringLiteral(".lock"));
}

TInstanceClaim ClaimInstance(TProgram program, const QDBusConnection& bus, const QString& lockPath) {
  TInstanceClaim claim;
  if (bus.isConnected() && bus.interface()) {
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> registered = bus.interface()->registerService(
        ApplicationId(program), QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    // The name taken returns the claim's default state without any lock file.
    if (registered.isValid() && registered.value() == QDBusConnectionInterface::ServiceRegistered) return claim;
    // A valid reply without registration means another process owns the name.
    if (registered.isValid()) {
      claim.state = TInstanceClaim::RunningOnBus;
      return claim;
    }
    // A bus failure is recorded, and the lock file is tried after it.
    claim.problem = QStringLiteral("Could not take the name %1 on the session bus: %2")
                        .arg(ApplicationId(program), registered.error().message());
  }
  QString error;
  claim.lock = TInstanceLock::Take(lockPath, error);
  // A lock held elsewhere gives RunningElsewhere; a lock error replaces any bus problem recorded
  // before it.
  if (!claim.lock && error.isEmpty()) claim.state = TInstanceClaim::RunningElsewhere;
  if (!error.isEmpty()) claim.problem = error;
  return claim;
}

TInstanceClient::TInstanceClient(TProgram program, const QDBusConnection& bus) : FProgram(program), FBus(bus) {}

bool TInstanceClient::Running() const {
  // Without a bus, no running copy can be found this way, so false is returned.
  if (!FBus.isConnected() || !FBus.interface()) return false;
  const QDBusReply<bool> owned = FBus.interface()->isServiceRegistered(ApplicationId(FProgram));
  return owned.isValid() && owned.value();
}

bool TInstanceClient::Activate(QString& error) const {
  QDBusMessage call = QDBusMessage::createMethodCall(ApplicationId(FProgram), ApplicationPath(FProgram),
                                                     ApplicationIface, QStringLiteral("Activate"));
  call << QVariantMap();
  const QDBusMessage answer = FBus.call(call, QDBus::Block, ActivateTimeoutMs);
  if (answer.type() == QDBusMessage::ReplyMessage) return true;
  error = answer.errorMessage();
  return false;
}

TCommandResult TInstanceClient::Call(const QString& method, const QVariantList& arguments) const {
  QDBusMessage call =
      QDBusMessage::createMethodCall(ApplicationId(FProgram), ApplicationPath(FProgram), CommandsIface, method);
  call.setArguments(arguments);
  const QDBusMessage answer = FBus.call(call, QDBus::Block, CommandCallTimeoutMs);
  const QVariantList values = answer.arguments();
  // Anything but a three-value reply becomes ExitRefused, with the bus's error text or "no
  // answer".
  if (answer.type() != QDBusMessage::ReplyMessage || values.size() != 3)
    return {ExitRefused,
            QStringLiteral("The running %1 did not take the command: %2")
                .arg(FProgram == TProgram::Demo ? QStringLiteral("demo") : QStringLiteral("program"),
                     answer.errorMessage().isEmpty() ? QStringLiteral("no answer") : answer.errorMessage()),
            {}};
  TCommandResult result;
  result.exitCode = values[0].toInt();
  result.message = values[1].toString();
  // Empty or invalid JSON text gives an empty object.
  result.status = QJsonDocument::fromJson(values[2].toString().toUtf8()).object();
  return result;
}

TCommandResult TInstanceClient::Run(const TCommandCall& c) {
  const bool isFile = c.fileContent.has_value();
  // The flag and the content always go out, with the content empty when there is no file, because
  // the method signatures are fixed.
  const QByteArray content = c.fileContent.value_or(QByteArray());
  switch (c.kind) {
    case TCommandKind::Apply: return Call(QStringLiteral("Apply"), {c.profile, isFile, content});
    case TCommandKind::Store: return Call(QStringLiteral("Store"), {c.profile, isFile, content, c.slot});
    case TCommandKind::LoadProfile: return Call(QStringLiteral("LoadProfile"), {c.slot});
    case TCommandKind::Status: return Call(QStringLiteral("Status"), {});
    case TCommandKind::WithProfile: return BeginProfileRun(c);
    case TCommandKind::None: break;
  }
  // Only None leaves the switch.
  return {ExitBadArguments, QStringLiteral("no command"), {}};
}

TCommandResult TInstanceClient::BeginProfileRun(const TCommandCall& c) {
  return Call(QStringLiteral("BeginWithProfile"), {c.profile, c.fileContent.has_value(), c.fileContent.value_or(QByteArray())});
}

TCommandResult TInstanceClient::EndProfileRun() { return Call(QString::fromLatin1(EndWithProfile), {}); }

}  // namespace brevak
