#pragma once
// The emulated gear shifter (vendor 0x6699, product 0x7000, "Brevak Shifter"): one read/write
// interface (0) with 64-byte output reports, and a simulated stick.
//
// Input reports, zero-filled to 64 bytes:
//   gear report [1, gear word low, high]: bit n = gear n + 1; bit 10 also the mode (set =
//     H-pattern). Sent whenever the gear word changes, and by SendGearReport.
//   data reports [65, kind, request id, payload...]: reads of type 0 get kind 0x19 (firmware,
//     4 bytes), type 1 kind 0x16 (configuration, 31 bytes), type 2 kind 0x15 (position, 12 bytes);
//     a position read also starts position reports (request id 241) at 20 Hz, which run until
//     an acknowledgement (op 0x90) of request 241 arrives or the shifter vanishes.
//   StartStreaming sends the same position reports at a rate of its own (up to 1000 a second)
//     whether or not they were asked for, until StopStreaming; acknowledgements don't stop it.
// Commands: configuration write (op 1, index 6, 31-byte payload, right checksum) stored, its
// shifter type byte setting the mode; factory reset (4) restores the default configuration and a
// full range; calibration start (6) resets the range to the stick's position and then widens it
// with every move; end (7) keeps it; reload (8) is counted. Commands get no reply.
//
// The stick moves in device units 0..4095 (Y grows downwards). Its gear follows the zones of the
// configured grid lines: H-pattern columns split by lineX1..3, odd gears above lineY1, even
// gears below lineY2; sequential gear 1 above lineY1, gear 2 below lineY2; neutral elsewhere.
// StartDriving lets a driver work the stick: out of gear along the neutral row, across to the
// next gear's column and into it, resting a moment in each gear; up through 1..8 and back down
// to 2 (H-pattern), or up and down (sequential). The targets follow the stored lines.

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>

#include "emulator/EmulatedDevice.h"
#include "wheelbase/uPacket.h"

namespace brevak {

class EmulatedShifter final : public EmulatedDevice {
 public:
  static constexpr int Interface = 0;
  static constexpr uint8_t GearReportId = 1;
  static constexpr uint8_t PositionKind = 0x15;
  static constexpr uint8_t ConfigKind = 0x16;
  static constexpr uint8_t FirmwareKind = 0x19;
  static constexpr uint8_t ShifterRequestId = brevak::ShifterRequestId;
  static constexpr size_t ConfigSize = 31;
  static constexpr size_t PositionReportSize = 12;
  static constexpr uint16_t AxisMax = 4095;
  static constexpr std::chrono::milliseconds PositionReportInterval{50};
  static constexpr int MaxStreamRate = 1000;  // position reports per second
  static constexpr std::chrono::milliseconds DriveStep{20};  // how often the driven stick moves

  using TConfig = std::array<uint8_t, ConfigSize>;
  enum class TMode { HPattern, Sequential };
  struct TRange {
    uint16_t xMin = 0, xMax = AxisMax, yMin = 0, yMax = AxisMax;
    bool operator==(const TRange&) const = default;
  };

  // Lines 52, 112, 175 / 82, 164 grid pixels in device units (835, 1798, 2810 / 1316, 2633),
  // filter factor 32, fade colour 0x00FFFFFF, analog mode on, H-pattern, LEDs off.
  static TConfig DefaultConfig();

  EmulatedShifter();
  ~EmulatedShifter() override;

  TConfig Config() const;
  void SetConfig(const TConfig& config);  // sets the mode from the shifter type byte
  std::array<uint8_t, 4> Firmware() const;  // 2.1.0.3 at start
  void SetFirmware(const std::array<uint8_t, 4>& version);

  // --- The stick. Each call sends a gear report when the gear word changes.
  void SetPosition(uint16_t x, uint16_t y);  // clamped to 0..4095
  // 0 = neutral, 1..11. Moves the stick to the middle of the gear's zone where it has one
  // (1..8 H-pattern, 1..2 sequential); otherwise only the gear word changes.
  void SetGear(int gear);
  void SetMode(TMode mode);
  TMode Mode() const;
  int Gear() const;
  uint16_t GearWord() const;
  void SendGearReport();

  bool IsCalibrating() const;
  TRange Range() const;
  // The position report's payload: posX, posY, xMin, xMax, yMin, yMax (uint16 each).
  std::array<uint8_t, PositionReportSize> PositionReport() const;
  bool IsReportingPosition() const;
  int ReloadCount() const;

  // --- Position stream, off at start.
  void StartStreaming(int reportsPerSecond);  // clamped to 1..MaxStreamRate
  void StopStreaming();
  bool IsStreaming() const;

  // --- The driver, off at start. `pace` 1 is a calm driver (a gear about every two seconds);
  // 10 is ten times as quick.
  void StartDriving(double pace = 1.0);
  void StopDriving();
  bool IsDriving() const;

 protected:
  void HandleOutputReport(int interfaceNumber, std::span<const uint8_t> report) override;
  std::optional<TClock::time_point> NextTimedEvent() const override;
  void RunTimedEvents(TClock::time_point now) override;
  void OnUnplugged() override;

 private:
  void HandlePacket(const TPacketView& packet);
  void SendData(uint8_t kind, uint8_t requestId, std::span<const uint8_t> payload, bool asReply);
  std::array<uint8_t, PositionReportSize> PositionReportLocked() const;
  TMode ModeLocked() const;
  uint16_t GearWordLocked() const;
  int GearAt(uint16_t x, uint16_t y) const;
  struct TStickPoint {
    int x, y;
  };
  // The middle of a gear's zone on the stored grid; gear 0 is the neutral row at `x`.
  TStickPoint ZoneCentre(int gear, int x) const;
  // One stroke of the driven stick: to (x, y) in `duration`, then a rest of `rest`.
  struct TStroke {
    TStickPoint to;
    TClock::duration duration;
    TClock::duration rest;
  };
  void PlanNextGearLocked();
  void DriveLocked(TClock::time_point now);
  double NextRandom();  // 0..1, repeatable
  TClock::duration Scaled(double milliseconds) const;
  // Sets the stick and gear and sends a gear report if the gear word changed.
  void MoveLocked(uint16_t x, uint16_t y, int gear);
  // Stores the configuration; its shifter type byte is the mode.
  void SetConfigLocked(const TConfig& config);

  TConfig FConfig;
  std::array<uint8_t, 4> FFirmware = {2, 1, 0, 3};
  uint16_t FX = AxisMax / 2;
  uint16_t FY = AxisMax / 2;
  int FGear = 0;
  uint16_t FLastGearWord = 0;
  bool FCalibrating = false;
  TRange FRange;
  bool FReportingPosition = false;
  bool FStreaming = false;
  TClock::duration FStreamPeriod{};
  TClock::time_point FNextPositionAt;
  int FReloadCount = 0;

  bool FDriving = false;
  double FPace = 1.0;
  TClock::time_point FNextDriveAt;
  std::deque<TStroke> FStrokes;
  TStickPoint FStrokeFrom{};
  TClock::time_point FStrokeStart;
  size_t FRoute = 0;       // position in the driver's gear sequence
  uint32_t FRandom = 12345;
};

}  // namespace brevak
