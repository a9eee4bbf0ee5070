// The hidraw reader over a pipe, which polls and reads as a hidraw node does: a report is read,
// a read waiting without end is ended by a cancel from another thread (and every later read
// returns at once), and a hang-up reads as the device gone.

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <future>
#include <utility>

#include "device/uHidrawReader.h"

using namespace brevak;

namespace {

struct TPipe {
  TPipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~TPipe() {
    if (fds[1] >= 0) ::close(fds[1]);
  }
  void CloseWriteEnd() { ::close(std::exchange(fds[1], -1)); }
  int fds[2] = {-1, -1};
};

}  // namespace

TEST(HidrawReaderTest, ReadsAReport) {
  TPipe pipe;
  THidrawReader reader(pipe.fds[0]);
  const uint8_t report[] = {65, 7, 9};
  ASSERT_EQ(::write(pipe.fds[1], report, sizeof report), 3);
  std::array<uint8_t, 64> buffer{};
  ASSERT_EQ(reader.Read(buffer, 1000), 3);
  EXPECT_EQ(buffer[0], 65);
  EXPECT_EQ(buffer[2], 9);
  EXPECT_EQ(reader.Read(buffer, 0), 0);  // nothing more: a time-out
}

TEST(HidrawReaderTest, CancelEndsAWaitingReadAndEveryLaterOne) {
  TPipe pipe;
  THidrawReader reader(pipe.fds[0]);
  std::array<uint8_t, 64> buffer{};
  auto waiting = std::async(std::launch::async, [&] { return reader.Read(buffer, -1); });  // no time-out
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  reader.Cancel();
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(waiting.get(), 0);
  const uint8_t report[] = {1};
  ASSERT_EQ(::write(pipe.fds[1], report, sizeof report), 1);
  EXPECT_EQ(reader.Read(buffer, -1), 0);
}

TEST(HidrawReaderTest, HangUpReadsAsGone) {
  TPipe pipe;
  THidrawReader reader(pipe.fds[0]);
  pipe.CloseWriteEnd();
  std::array<uint8_t, 64> buffer{};
  EXPECT_EQ(reader.Read(buffer, 1000), -1);
}
