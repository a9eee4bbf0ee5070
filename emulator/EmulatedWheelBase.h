#pragma once
// The emulated wheel base (vendor 0x6699, product 0x6000, "Brevak Wheel Base"): the device side of
// the command protocol, with a simulated wheel and live statistics.
//
// Two interfaces:
//   0, the command interface: output reports of 64 bytes, opened read/write. Answers every read
//      with input report 65: [65, object type, request id, payload...], zero-filled to 64 bytes.
//   1, the data interface: output report size 8, refuses read/write access (Open(path, true)
//      gives nullptr; Open(path, false) works). Its reports carry one leading byte before the
//      reply: [DataInterfaceReportId, DataInterfaceLeadByte, object type, request id, payload...].
//
// Objects (payloads as byte arrays, little-endian, laid out as on the wire):
//   type 0 firmware (4), 1 joystick (48), 2 motor (30), 6 general (6): one per device;
//   type 3 wheel base (50), 4 telemetry (16), 5 user effect (28): one per profile slot 6..10.
// Each object has a working copy and a saved copy. Writes change the working copy; save (op 3)
// copies working to saved for a slot (slot 11: joystick, motor and general); load (op 2) copies
// saved to working; restart (op 255) reloads every working copy from the saved ones, vanishes
// and comes back after the restart delay.
//
// Writes are recognised by object type and index: 3/0 wheel base of the packet's slot, 5/3 user
// effect, 1/1 joystick, 2/2 motor, 0/5 or 6/5 general; the payload length must be the object's
// size and the checksum right, otherwise the write is ignored (it is recorded all the same).
// Reads of slot objects outside slots 6..10, and reads of unknown types, get no reply. Writes,
// loads, saves and commands get no reply. Centre (op 5) puts the wheel at 0; calibrate (op 6)
// sets the calibrated flag.

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "emulator/EmulatedDevice.h"
#include "wheelbase/uPacket.h"

namespace brevak {

class EmulatedWheelBase final : public EmulatedDevice {
 public:
  static constexpr int CommandInterface = 0;
  static constexpr int DataInterface = 1;
  static constexpr uint8_t DataInterfaceReportId = 2;
  static constexpr uint8_t DataInterfaceLeadByte = 0x5A;
  static constexpr int FirstProfileSlot = 6;
  static constexpr int LastProfileSlot = 10;
  static constexpr int HardwareSlot = brevak::HardwareSlot;
  static constexpr uint8_t StatisticsRequestId = brevak::StatisticsRequestId;
  // Reports per second, all kinds together: with joystick reports and statistics both on, each
  // kind reaches 1000 a second.
  static constexpr int MaxStreamRate = 2000;
  static constexpr std::chrono::milliseconds DefaultRestartDelay{1500};

  enum class TCopy { Working, Saved };

  // The payload size of an object type (0..6 and the statistics types); 0 for an unknown type.
  static constexpr size_t ObjectSize(uint8_t objectType) {
    switch (objectType) {
      case 0: return 4;
      case 1: return 48;
      case 2: return 30;
      case 3: return 50;
      case 4: return 16;
      case 5: return 28;
      case 6: return 6;
      case 160: return 36;
      case 161: return 5;
      case 175: return 16;
      case 176: return 45;
      case 254: return 48;
      default: return 0;
    }
  }

  EmulatedWheelBase();
  ~EmulatedWheelBase() override;

  // --- Objects. `slot` matters only for types 3, 4 and 5 (6..10). Object throws
  // std::invalid_argument for an unknown type or slot; SetObject also for a payload of the wrong
  // size. SetObject changes both copies, as if the device had been configured and saved so.
  std::vector<uint8_t> Object(uint8_t objectType, int slot = FirstProfileSlot, TCopy copy = TCopy::Working) const;
  void SetObject(uint8_t objectType, std::span<const uint8_t> payload, int slot = FirstProfileSlot);

  // The slot last loaded (op 2), whose settings the statistics reflect; 6 at start.
  int ActiveSlot() const;

  // --- The simulated wheel: -100000..100000 on the joystick X axis.
  int32_t WheelPosition() const;
  void SetWheelPosition(int32_t position);
  bool IsCalibrated() const;

  void SetRestartDelay(std::chrono::milliseconds delay);

  // --- Streaming, off at start. Joystick reports (report id 1: four unused bytes, then X, Y, Z,
  // RX, RY, RZ as int32; X follows the wheel, which swings slowly back and forth) go to the command
  // interface; statistics replies (request id 255, types 160, 161, 175, 176 with the filter
  // cycling 0..3, and 254) go to the statistics interface. The two kinds alternate, so each gets
  // half of `reportsPerSecond` while both are on.
  void StartStreaming(int reportsPerSecond = 200);  // clamped to 1..MaxStreamRate
  void StopStreaming();
  bool IsStreaming() const;
  void SetStreamContent(bool joystick, bool statistics);  // both on at start
  void SetStatisticsInterface(int interfaceNumber);       // CommandInterface at start
  // The interface that carries the replies to reads; CommandInterface at start.
  void SetReplyInterface(int interfaceNumber);

 protected:
  void HandleOutputReport(int interfaceNumber, std::span<const uint8_t> report) override;
  std::optional<TClock::time_point> NextTimedEvent() const override;
  void RunTimedEvents(TClock::time_point now) override;

 private:
  struct TProfile {
    std::array<uint8_t, 50> wheelBase{};
    std::array<uint8_t, 16> telemetry{};
    std::array<uint8_t, 28> userEffect{};
  };
  struct TStore {
    std::array<uint8_t, 4> firmware{};
    std::array<TProfile, 5> profiles{};
    std::array<uint8_t, 48> joystick{};
    std::array<uint8_t, 30> motor{};
    std::array<uint8_t, 6> general{};
  };

  // The object in `store` (a TStore or a const TStore); an empty span for an unknown type or slot.
  template <class TStoreRef>
  static auto ObjectIn(TStoreRef& store, uint8_t objectType, int slot);
  void HandlePacket(const TPacketView& packet);
  static void CopySlot(const TStore& from, TStore& to, int slot);
  void SendReply(int interfaceNumber, uint8_t objectType, uint8_t requestId, std::span<const uint8_t> payload,
                 bool asReply);
  void StreamOne(TClock::time_point now);
  void MoveWheel(TClock::time_point now);
  void RebuildStreamCycle();

  TStore FWorking;
  TStore FSaved;
  int FActiveSlot = FirstProfileSlot;
  bool FCalibrated = false;
  std::chrono::milliseconds FRestartDelay = DefaultRestartDelay;
  int FReplyInterface = CommandInterface;

  double FWheelPosition = 0;
  double FWheelVelocity = 0;  // axis units per second
  TClock::time_point FWheelMovedAt;

  bool FStreaming = false;
  TClock::duration FStreamPeriod{};
  TClock::time_point FNextStreamAt;
  TClock::time_point FStreamStartedAt;
  bool FStreamJoystick = true;
  bool FStreamStatistics = true;
  int FStatisticsInterface = CommandInterface;
  std::vector<uint8_t> FStreamCycle;  // report kinds in turn: 1 joystick, else a statistics type
  size_t FStreamIndex = 0;
  uint8_t FBiquadFilter = 0;
};

}  // namespace brevak
