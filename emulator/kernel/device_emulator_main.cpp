// brevak-device-emulator: the emulated wheel base and shifter, the demo's own, as HID devices of
// this machine's kernel (a USB gadget or uhid), for brevak-config, games and tests to find.

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/uProtocolTrace.h"
#include "emulator/EmulatedTraceReplay.h"
#include "emulator/Emulator.h"
#include "emulator/kernel/EmulatorOptions.h"
#include "emulator/kernel/GadgetDevice.h"
#include "emulator/kernel/KernelBridge.h"
#include "emulator/kernel/UhidDevice.h"

using namespace brevak;
namespace opt = brevak::emulator;

namespace {

using TClock = std::chrono::steady_clock;

// Writes one line to stdout and flushes it at once, so the line shows up without delay when stdout
// is a pipe; the bridge also gets this as its message sink.
void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Prints "program: message" to stderr and returns `code`, so callers can `return Fail(...)`; 2
// marks argument and replay errors, 1 setup and runtime failures.
int Fail(const std::string& message, int code = 1) {
  std::fprintf(stderr, "%s: %s\n", opt::ProgramName.data(), message.c_str());
  return code;
}

// A Unix socket that takes one line at a time and answers each with one.
class TControlSocket {
 public:
  // The address is zero-initialised, so copying the path without its terminator still leaves a
  // zero-ended sun_path.
  explicit TControlSocket(const std::string& path) : FPath(path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // `>=` because sun_path must keep one byte for the terminating zero.
    if (path.size() >= sizeof address.sun_path) throw TKernelError("--control-socket: the path is too long");
    path.copy(address.sun_path, path.size());
    // The old socket file is unlinked before bind, because bind fails on a path that already
    // exists, for example one left by an earlier run.
    FListen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::unlink(path.c_str());
    if (FListen < 0 || ::bind(FListen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(FListen, 4) != 0)
      throw TKernelError("--control-socket: cannot listen on " + path + ": " + ErrorText(errno));
  }
  // Closes every client and the listener, then removes the socket file so its path does not
  // linger.
  ~TControlSocket() {
    for (const TClient& client : FClients) ::close(client.fd);
    ::close(FListen);
    ::unlink(FPath.c_str());
  }
  // The listener goes in first, then the clients in list order; Serve matches entries by
  // descriptor, so other descriptors in the same vector are passed over.
  void AddTo(std::vector<pollfd>& fds) const {
    fds.push_back({FListen, POLLIN, 0});
    for (const TClient& client : FClients) fds.push_back({client.fd, POLLIN, 0});
  }
  // Handles what is ready; `answer` turns a line into its reply.
  template <class F>
  void Serve(const std::vector<pollfd>& fds, F answer) {
    // Descriptors that belong to neither the listener nor a client, such as the signal descriptor,
    // match nothing here and are skipped.
    for (const pollfd& ready : fds) {
      if (ready.revents == 0) continue;
      if (ready.fd == FListen) {
        // A failed accept is ignored; a new client is not in this round's fds, so its first line
        // is served after the next poll.
        if (const int fd = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC); fd >= 0) FClients.push_back({fd, {}});
        continue;
      }
      // One read of up to 256 bytes per ready event; anything left in the socket makes poll report
      // it again.
      for (auto it = FClients.begin(); it != FClients.end(); ++it) {
        if (it->fd != ready.fd) continue;
        char buffer[256];
        const ssize_t count = ::read(it->fd, buffer, sizeof buffer);
        // 0 means the peer closed and a negative count means an error: either way the client is
        // dropped, and the loop breaks because erase invalidated `it`.
        if (count <= 0) {
          ::close(it->fd);
          FClients.erase(it);
          break;
        }
        it->pending.append(buffer, static_cast<size_t>(count));
        // Every complete line is answered in order, and the tail without a newline waits in
        // `pending`: "plug\nunp" answers "plug" and keeps "unp".
        for (size_t end; (end = it->pending.find('\n')) != std::string::npos;) {
          const std::string reply = answer(it->pending.substr(0, end)) + "\n";
          it->pending.erase(0, end + 1);
          [[maybe_unused]] const ssize_t written = ::write(it->fd, reply.data(), reply.size());
        }
        break;
      }
    }
  }

 private:
  // `pending` holds the bytes received after the last newline.
  struct TClient {
    int fd;
    std::string pending;
  };
  std::string FPath;
  int FListen = -1;
  std::vector<TClient> FClients;
};

}  // namespace

int main(int argc, char* argv[]) {
  const opt::TParsed parsed = opt::ParseArguments(argc, argv);
  if (!parsed.error.empty()) return Fail(parsed.error + " (see --help)", 2);
  const opt::TArguments& arguments = parsed.arguments;
  if (arguments.help) {
    std::fputs(opt::HelpText().c_str(), stdout);
    return 0;
  }
  if (arguments.version) {
    std::printf("%s %s\n", opt::ProgramName.data(), BREVAK_FILE_VERSION);
    return 0;
  }

  TTraceContent trace;
  if (arguments.replay) {
    // The trace is read before any device exists, so a bad file ends the program before anything
    // reaches the kernel.
    trace = ReadProtocolTrace(QString::fromStdString(*arguments.replay));
    if (trace.records.empty())
      return Fail("--replay: " + (trace.errors.isEmpty() ? std::string("no report to play") : trace.errors.first().toStdString()), 2);
    // When some reports were kept, each error is only printed, and the replay goes on with those
    // reports.
    for (const QString& error : trace.errors) Fail("--replay: " + error.toStdString());
  }

  // The signals come through a descriptor; blocked before any thread starts, so none takes them.
  sigset_t handled;
  sigemptyset(&handled);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGUSR1}) sigaddset(&handled, signal);
  // Threads inherit this mask, so it must be set before the bridge starts any of them.
  pthread_sigmask(SIG_BLOCK, &handled, nullptr);
  const int signalFd = signalfd(-1, &handled, SFD_CLOEXEC);
  if (signalFd < 0) return Fail("cannot watch signals: " + ErrorText(errno));

  std::vector<std::shared_ptr<EmulatedDevice>> devices;
  std::shared_ptr<EmulatedWheelBase> wheel;
  std::shared_ptr<EmulatedShifter> shifter;
  if (arguments.wheelBase) {
    wheel = std::make_shared<EmulatedWheelBase>();
    // Joystick reports on the command interface, statistics on the other: each kind gets an
    // endpoint of its own, as the host polls each one at its own interval.
    wheel->SetStatisticsInterface(EmulatedWheelBase::DataInterface);
    devices.push_back(wheel);
  }
  if (arguments.shifter) {
    shifter = std::make_shared<EmulatedShifter>();
    devices.push_back(shifter);
  }

  std::unique_ptr<TKernelBridge> bridge;
  std::unique_ptr<TControlSocket> control;
  try {
    std::vector<std::string> controllers;
    if (arguments.gadget) {
      controllers = FreeDeviceControllers();
      // One controller per device: with both devices and a single controller, the message suggests
      // num=2.
      if (controllers.size() < devices.size())
        throw TKernelError("needs " + std::to_string(devices.size()) + " free USB device controllers, found " +
                           std::to_string(controllers.size()) +
                           " in /sys/class/udc (for virtual ones: modprobe dummy_hcd num=" +
                           std::to_string(devices.size()) + ")");
    }
    // The factory is called once per device, wheel base first, and each call takes the next
    // controller, so the n-th device gets controllers[n].
    size_t next = 0;
    bridge = std::make_unique<TKernelBridge>(
        devices,
        [&](const TKernelDeviceLayout& layout) -> std::unique_ptr<IKernelDevice> {
          if (arguments.gadget) return std::make_unique<TGadgetDevice>(layout, controllers.at(next++));
          return std::make_unique<TUhidDevice>(layout);
        },
        Say);
    // The socket is inside the try as well, so a bad path ends the program with code 1 after the
    // devices were made.
    if (arguments.controlSocket) control = std::make_unique<TControlSocket>(*arguments.controlSocket);
  } catch (const TKernelError& error) {
    return Fail(error.what());
  }

  std::unique_ptr<TTracePlayer> player;
  if (!trace.records.empty()) {
    player = std::make_unique<TTracePlayer>(TTraceReplay(std::move(trace.records), devices));
  } else {
    // Without a replay, a rate above 0 streams at that rate; a shifter with no rate is driven
    // instead.
    if (wheel && arguments.streamRate > 0) wheel->StartStreaming(arguments.streamRate);
    if (shifter && arguments.shifterRate > 0) shifter->StartStreaming(arguments.shifterRate);
    else if (shifter) shifter->StartDriving();
  }

  // An empty `which` names every device. The result is false when the name matches none, e.g.
  // "shifter" when only the wheel base is emulated.
  const auto setPlugged = [&](bool plugged, const std::string& which) {
    bool any = false;
    for (const auto& device : devices) {
      const bool named = which.empty() || (which == "wheel-base" && device == wheel) || (which == "shifter" && device == shifter);
      if (!named) continue;
      any = true;
      if (plugged) device->Plug();
      else device->Unplug();
    }
    return any;
  };
  // The first word is the command and everything after the first space is the device name, so
  // "plug" alone plugs in every device.
  const auto answer = [&](const std::string& line) -> std::string {
    const size_t space = line.find(' ');
    const std::string command = line.substr(0, space);
    const std::string which = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (command == "unplug" || command == "plug") {
      if (!setPlugged(command == "plug", which)) return "error: no device \"" + which + "\"";
      return "ok";
    }
    if (command == "counts") {
      const TKernelBridge::TCounts counts = bridge->Counts();
      return "sent " + std::to_string(counts.sent) + " not-taken " + std::to_string(counts.notTaken) + " received " +
             std::to_string(counts.received);
    }
    return "error: unknown command \"" + command + "\" (unplug, plug, counts)";
  };

  const TClock::time_point start = TClock::now();
  std::optional<TClock::time_point> unplugAt, plugAt;
  // Only the unplug is scheduled from the start; the plug-in time is set when the unplug happens,
  // counting from that moment.
  if (arguments.unplugAfter > 0) unplugAt = start + std::chrono::seconds(arguments.unplugAfter);
  Say(std::string(opt::ProgramName) + " running; SIGUSR1 unplugs and plugs in again, SIGTERM ends it");

  for (;;) {
    // Rebuilt each round because clients come and go; the signal descriptor stays at index 0,
    // which the check below relies on.
    std::vector<pollfd> fds = {{signalFd, POLLIN, 0}};
    if (control) control->AddTo(fds);
    // -1 waits with no limit when no timer is pending; otherwise the wait is the milliseconds to
    // the nearest one, clamped to 0: unplugAt 1500 ms away and no plugAt gives 1500.
    int timeoutMs = -1;
    const TClock::time_point now = TClock::now();
    for (const auto& due : {unplugAt, plugAt})
      if (due) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*due - now).count();
        timeoutMs = timeoutMs < 0 ? int(std::max<long long>(left, 0)) : std::min(timeoutMs, int(std::max<long long>(left, 0)));
      }
    // EINTR falls through to the timer and descriptor checks instead of ending the program.
    if (::poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR) return Fail("poll: " + ErrorText(errno));
    if (unplugAt && TClock::now() >= *unplugAt) {
      unplugAt.reset();
      setPlugged(false, {});
      if (arguments.plugAfter > 0) plugAt = TClock::now() + std::chrono::seconds(arguments.plugAfter);
    }
    if (plugAt && TClock::now() >= *plugAt) {
      plugAt.reset();
      setPlugged(true, {});
    }
    if (fds[0].revents != 0) {
      signalfd_siginfo info{};
      // Only a complete siginfo record is acted on.
      if (::read(signalFd, &info, sizeof info) == sizeof info) {
        // SIGUSR1 toggles: if any device is plugged in, all are unplugged, otherwise all are
        // plugged in; SIGTERM, SIGINT and SIGHUP end the loop.
        if (info.ssi_signo == SIGUSR1) {
          const bool anyPlugged = std::ranges::any_of(devices, [](const auto& d) { return d->IsPlugged(); });
          setPlugged(!anyPlugged, {});
        } else {
          Say(std::string("ending on ") + strsignal(static_cast<int>(info.ssi_signo)));
          break;
        }
      }
    }
    // Runs after every poll, including one that timed out, where no revents are set and nothing is
    // served.
    if (control) control->Serve(fds, answer);
  }
  player.reset();
  // Closes the clients and removes the socket file.
  control.reset();
  bridge.reset();  // removes the devices from the kernel
  ::close(signalFd);
  return 0;
}
