#include "device/uHidrawReader.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace brevak {

namespace {
// Without an eventfd (the system is out of descriptors) a read can't be ended from outside: it
// waits no longer than this, as the reader's short time-out would.
constexpr int UncancellableWaitMs = 100;
}  // namespace

THidrawReader::THidrawReader(int fd) : FFd(fd), FCancel(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

THidrawReader::~THidrawReader() {
  if (FCancel >= 0) ::close(FCancel);
  ::close(FFd);
}

int THidrawReader::Read(std::span<uint8_t> into, int timeoutMs) {
  pollfd waitFor[] = {{FFd, POLLIN, 0}, {FCancel, POLLIN, 0}};
  const nfds_t count = FCancel >= 0 ? 2 : 1;
  const int wait = FCancel >= 0 ? timeoutMs : std::min(timeoutMs, UncancellableWaitMs);
  const int ready = ::poll(waitFor, count, wait);
  if (ready < 0) return errno == EINTR ? 0 : -1;
  if (ready == 0 || (count == 2 && waitFor[1].revents != 0)) return 0;
  // The node hangs up when the device goes away.
  if ((waitFor[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return -1;
  const ssize_t read = ::read(FFd, into.data(), into.size());
  if (read < 0) return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
  return static_cast<int>(read);
}

void THidrawReader::Cancel() {
  if (FCancel < 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(FCancel, &one, sizeof one);  // a full counter is cancelled already
}

}  // namespace brevak
