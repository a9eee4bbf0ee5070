#pragma once
// What a view is given by the main window: the device links it talks to, the settings store and
// the window's status line and log. A view includes nothing of the window.

#include <cstdint>
#include <functional>

#include <QString>

namespace brevak {

class TCommandChannel;
class TMarlConfig;
class TShifterLink;
class TThreadFileLog;
class TWheelBaseLink;

struct TViewContext {
  TWheelBaseLink& wheelBase;
  TShifterLink& shifter;
  TCommandChannel& channel;
  TMarlConfig& settings;
  std::function<void(const QString&)> status;  // the status bar's message, also logged
  std::function<void(const QString&)> log;     // a line of the program's log
  TThreadFileLog& fileLog;                     // writes log files off the main thread
  std::function<uint8_t()> profileSlot;        // the selected profile's slot, which packets carry
};

}  // namespace brevak
