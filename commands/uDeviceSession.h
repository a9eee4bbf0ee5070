#pragma once
// The wheel base and the shifter taken into use without a window: the HID controller, the command
// channel and the two links, wired as the window wires them (every report to its link, every
// plug-in listed), for a command of the command line. Qt Core only.

#include <functional>
#include <memory>

#include <QString>

#include "device/HidBackend.h"
#include "device/uHidController.h"
#include "links/TShifterLink.h"
#include "links/TWheelBaseLink.h"
#include "links/uCommandChannel.h"

namespace brevak {

class TDeviceSession {
 public:
  // `say` gets the status messages and log lines (the window's status bar and log). The packets
  // carry on-device profile `profile()`'s slot (1..5), as the window's selected profile.
  TDeviceSession(std::unique_ptr<IHidBackend> backend, std::function<void(const QString&)> say,
                 std::function<int()> profile);
  // The devices go back to the HID layer.
  ~TDeviceSession();
  TDeviceSession(const TDeviceSession&) = delete;
  TDeviceSession& operator=(const TDeviceSession&) = delete;

  TWheelBaseLink& WheelBase() { return FWheelBase; }
  TShifterLink& Shifter() { return *FShifter; }
  TCommandChannel& Channel() { return FChannel; }

 private:
  void Enumerate(THidDevice* hidDev, int idx);
  void Data(THidDevice* hidDev, quint8 reportId, const QByteArray& data);
  void Unplugged(THidDevice* hidDev);

  std::function<int()> FProfile;
  TWheelBaseLink FWheelBase;
  TCommandChannel FChannel;
  std::unique_ptr<TShifterLink> FShifter;
  std::unique_ptr<THidController> FHid;  // last made, first gone: its readers end before the links
};

}  // namespace brevak
