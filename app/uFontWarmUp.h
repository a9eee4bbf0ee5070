#pragma once
// The font configuration read on the other core while Qt starts. The first control that measures
// its text makes Qt read the system's font configuration, a quarter of the program's start-up on
// Linux; read beforehand on a thread of its own, it costs the main thread nothing. Where fonts are
// not configured through fontconfig, nothing is done.

#include <thread>

namespace brevak {

class TFontWarmUp {
 public:
  TFontWarmUp();  // starts reading
  ~TFontWarmUp();
  TFontWarmUp(const TFontWarmUp&) = delete;
  TFontWarmUp& operator=(const TFontWarmUp&) = delete;

  // Waits until the configuration is read. Call it before the first control exists: Qt reading
  // it at the same time would read it a second time.
  void Wait();

 private:
  std::thread FReader;
};

}  // namespace brevak
