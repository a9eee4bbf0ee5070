#pragma once
// What the program knows of the gear shifter apart from any window: its handle, the requests it is
// sent and the acknowledgement a configuration it was asked for is owed, its calibration, and what
// it last reported (configuration, firmware version, stick position, gears). Every report is taken
// whatever the window shows; the link tells the rest through its signals, and a view shows its
// state when it is built and when its tab comes to the front.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include <QObject>
#include <QString>

#include "links/TWheelBaseLink.h"
#include "links/uNameValueList.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

class TCommandChannel;
class THidController;
class THidDevice;

// The shifter's mark among the loading marks: "1" its configuration was asked for and the
// acknowledgement is still owed, "0" it came and was acknowledged.
inline const QString ShifterLoadingKey = QStringLiteral("LoadShifter");

class TShifterLink : public QObject {
  Q_OBJECT
 public:
  // `profileSlot`: the selected wheel-base profile's slot, which the shifter's write and
  // acknowledgement carry like every other.
  TShifterLink(TCommandChannel& channel, std::function<uint8_t()> profileSlot, QObject* parent = nullptr);

  // --- the handle
  THidDevice* Device() const { return FDevice; }
  // Takes the shifter at `idx` into use; one newly taken says so (connected()) and is asked for its
  // configuration, unless that is already owed.
  TUse TakeUp(THidController& hidCtl, THidDevice* hidDev, int idx);
  // The shifter went: its handle goes back to the HID layer, and what it was asked will never be
  // answered, so the shifter plugged in next is read afresh.
  void Gone(THidController& hidCtl);
  // The connection monitor's check: whether the shifter is there and plugged in; one that was
  // unplugged goes back to the HID layer.
  bool CheckPresence(THidController& hidCtl);
  // The program closes: the handle goes back to the HID layer.
  void LetGo(THidController& hidCtl);
  // While the system sleeps, the shifter's reports are dropped.
  void Sleep() { FAsleep = true; }
  void Wake() { FAsleep = false; }
  bool Asleep() const { return FAsleep; }

  // --- requests and commands
  // "LoadShifterFWVersion", then "LoadShifterConfig"; the report selection goes back to none.
  void LoadConfig();
  // LoadConfig, and with a shifter there the configuration's acknowledgement is owed.
  void Refresh();
  // The "Shifter" write, then the acknowledgement that ends any live report; a configuration that
  // reached the shifter is its last known one.
  bool SendConfig(const TShifterConfig& config);
  void Reload();           // "ShifterReload"
  void RequestPosition();  // "LoadShifterPos": the shifter reports its stick until acknowledged
  void Acknowledge();      // of request 241
  bool FactoryReset();     // whether the command reached the shifter

  // --- calibration
  // Under way from here: configuration reports move only the lines, and Refresh waits. The shifter
  // is told with StartRecordingRange, once the user has read how it goes.
  void BeginCalibration() { FCalibrating = true; }
  // "ShifterCalibrate": the shifter records its stick's range and reports its position.
  void StartRecordingRange();
  // "ShifterDoneCalibrate", then the shifter is read again and its live report ends.
  void FinishCalibration();
  bool Calibrating() const { return FCalibrating; }

  // --- reports
  // An input report: `reportID` and the bytes after it. A report cut short is logged and ignored.
  void TakeReport(uint8_t reportID, std::span<const uint8_t> body);

  // --- what the shifter last reported (or was last sent)
  const std::optional<TShifterConfig>& Config() const { return FConfig; }
  QString FirmwareVersion() const { return FFirmware; }  // empty until the shifter said
  const TShifterPosReport& Position() const { return FPosition; }  // all zero before the first
  uint16_t Gears() const { return FGears; }
  const TNameValueList& Marks() const { return FMarks; }

 signals:
  void connected();  // the shifter is newly in use
  void configurationArrived();
  void firmwareArrived(const QString& version);
  void positionArrived();
  void gearsArrived();
  // A configuration was asked for or written: the acknowledgement that follows ends the live
  // report, and the report selection shows none.
  void reportSelectionEnded();
  void logLine(const QString& line);

 private:
  void TakeGears(uint16_t gears);
  void TakeConfig(const TShifterConfig& config);
  // Logs a report cut short: true when it is.
  bool CutShort(uint8_t reportID, size_t have, size_t want);

  TCommandChannel& FChannel;
  std::function<uint8_t()> FProfileSlot;
  THidDevice* FDevice = nullptr;
  TNameValueList FMarks;
  bool FCalibrating = false;
  bool FAsleep = false;
  std::optional<TShifterConfig> FConfig;
  QString FFirmware;
  TShifterPosReport FPosition{};
  uint16_t FGears = 0;
};

}  // namespace brevak
