#pragma once
// Reading input reports from an open hidraw node (Linux) on a reader thread, with a read that
// another thread can end at once: the reader can then wait long for a report, and an idle device
// doesn't wake it every few milliseconds to look whether it should stop.

#include <cstdint>
#include <span>

namespace brevak {

class THidrawReader {
 public:
  // Takes `fd` (any descriptor poll() and read() work on) and closes it when it goes.
  explicit THidrawReader(int fd);
  ~THidrawReader();
  THidrawReader(const THidrawReader&) = delete;
  THidrawReader& operator=(const THidrawReader&) = delete;

  // One report: its byte count; 0 on time-out and once cancelled; -1 when the node hung up or
  // failed (the device went away).
  int Read(std::span<uint8_t> into, int timeoutMs);
  // From any thread: the read waiting now, and every later one, returns 0 at once.
  void Cancel();

 private:
  int FFd;
  int FCancel;  // an eventfd that turns readable once cancelled; -1 if none could be made
};

}  // namespace brevak
