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
class TWheelBaseLink;

struct TViewContext {
  TWheelBaseLink& wheelBase;
  TShifterLink& shifter;
  TCommandChannel& channel;
  TMarlConfig& settings;
  std::function<void(const QString&)> status;  // the status bar's message, also logged
  std::function<void(const QString&)> log;     // a line of the program's log
  // Appends a line to a log file (the debug log), written off the main thread by the window's
  // file logger, whichever logger that is at the time.
  std::function<void(const QString& fileName, const QString& line)> appendToFile;
  std::function<uint8_t()> profileSlot;        // the selected profile's slot, which packets carry
};

}  // namespace brevak
