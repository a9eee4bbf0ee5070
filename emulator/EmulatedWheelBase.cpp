/*
 * Emulates the wheel base device: a working and a saved store of byte-array objects, a command
 * handler that reads, writes, loads, saves and restarts them, and a timed stream of joystick and
 * statistics reports. The constructor fills defaults into the working store, copies it to saved,
 * builds the stream cycle and starts the base class clock. Public methods take the state lock;
 * HandlePacket, RunTimedEvents and their helpers take none themselves and call the base class's
 * Locked methods. ObjectIn maps an object type and slot to a span in either store, and reads,
 * writes and the public accessors all go through it.
 */
#include "emulator/EmulatedWheelBase.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "emulator/EmulatedWheelStatistics.h"
#include "wheelbase/uLittleEndian.h"
#include "protocol/uCatalogue.h"
#include "wheelbase/uPacket.h"

namespace brevak {

namespace {

// The joystick X range in axis units; every change to the wheel position is clamped to plus or
// minus this.
constexpr double AxisLimit = 100000;
// The wheel swings slowly from side to side, as on a winding road: a ten-second swing over most of
// the range with a small, quicker correction on top. A wheel set elsewhere (or centred) glides back
// into the swing within about a second, as a driver's hands would take it.
constexpr double SwingAmplitude = 80000;
constexpr double SwingSeconds = 10;
constexpr double CorrectionAmplitude = 4000;
constexpr double CorrectionSeconds = 1.7;
// The time constant of the exponential follow: after 0.3 s the wheel has closed about 63% of the
// gap to the swing, after a second about 96%.
constexpr double FollowSeconds = 0.3;

// Profile slots differ in steering range, so that a profile load shows.
constexpr std::array<uint16_t, 5> SlotSteeringAngles = {900, 540, 1080, 720, 360};

// Statistics types in stream order; RebuildStreamCycle interleaves them with joystick reports.
constexpr std::array<uint8_t, 5> StatisticsTypes = {160, 161, 175, 176, 254};

struct TWriteTarget {
  uint8_t typeByte, index, objectType;
};
// The general configuration's write leaves its type byte unassigned by the program: zero, or the
// object's own type from a sender that fills it in.
constexpr std::array<TWriteTarget, 6> WriteTargets = {{
    {3, 0, 3}, {5, 3, 5}, {1, 1, 1}, {2, 2, 2}, {0, 5, 6}, {6, 5, 6},
}};

bool IsProfileSlot(int slot) {
  return slot >= EmulatedWheelBase::FirstProfileSlot && slot <= EmulatedWheelBase::LastProfileSlot;
}

// Fills a 50-byte wheel base object at its wire offsets, all multi-byte values little-endian.
void DefaultWheelBase(std::span<uint8_t> p, uint16_t steeringAngle) {
  le::Put<float>(p, 0, 0.7071f);  // qFactor
  le::Put<float>(p, 4, 0.0f);     // peakGain
  le::Put<uint16_t>(p, 8, steeringAngle);
  le::Put<uint16_t>(p, 10, 1500);  // stopForce
  le::Put<uint16_t>(p, 12, 0);     // minForce
  le::Put<uint16_t>(p, 14, 0);     // overall filter
  le::Put<uint16_t>(p, 16, 200);   // damper filter
  le::Put<uint16_t>(p, 18, 200);   // inertia filter
  le::Put<uint16_t>(p, 20, 200);   // friction filter
  le::Put<uint16_t>(p, 22, 3000);  // totalForceGain
  // Eleven gains, at offsets 24, 26, ... 44.
  for (size_t offset = 24; offset <= 44; offset += 2) le::Put<uint16_t>(p, offset, 10000);  // effect gains
  p[46] = 0;                                                                                // telemetry ffb
  // The single telemetry byte at 46 puts maxForce at the odd offset 47..48.
  le::Put<uint16_t>(p, 47, 10000);                                                          // maxForce
  p[49] = 0;                                                                                // reverseForce
}

void DefaultUserEffect(std::span<uint8_t> p) {
  // Eight uint16 values, at offsets 0..14.
  for (size_t offset = 0; offset <= 14; offset += 2) le::Put<uint16_t>(p, offset, 10000);  // forces, gains
  le::Put<uint16_t>(p, 16, 0);                                                             // eOffset
  for (size_t offset = 18; offset <= 22; offset += 2) le::Put<uint16_t>(p, offset, 10000);
  for (size_t offset = 24; offset <= 27; ++offset) p[offset] = 1;  // all four user effects on
}

void DefaultJoystick(std::span<uint8_t> p) {
  le::Put<int32_t>(p, 0, -100000);
  // Writes -100000 at offset 0 and 100000 at the six offsets 4, 12, ... 44; the other bytes keep
  // their zero start.
  for (size_t offset = 4; offset < 48; offset += 8) le::Put<int32_t>(p, offset, 100000);
}

void DefaultMotor(std::span<uint8_t> p) {
  p[0] = 1;                            // pwmMode: PWM +/- (H-Bridge)
  le::Put<uint16_t>(p, 1, 16800);      // pwmFreq
  p[4] = 1;                            // zIndex
  le::Put<uint32_t>(p, 6, 1000);       // PPR
  p[10] = 0;                           // pidMode: Automatic
  p[11] = 1;                           // ctrlDirection: Reverse
  le::Put<float>(p, 12, 30.0f);        // Kp
  le::Put<float>(p, 16, 10.0f);        // Ki
  le::Put<float>(p, 20, 1.0f);         // Kd
  le::Put<uint32_t>(p, 24, 1);         // sampleTime
  le::Put<uint16_t>(p, 28, 2500);      // ffbFreq
}

}  // namespace


EmulatedWheelBase::EmulatedWheelBase()
    : EmulatedDevice(brevak::VendorId, WheelBaseProductId, QStringLiteral("Brevak Wheel Base"),
                     {{CommandInterface, 64, true}, {DataInterface, 8, false}}, CommandInterface) {
  FWorking.firmware = {1, 0, 12, 0};
  for (size_t i = 0; i < FWorking.profiles.size(); ++i) {
    TProfile& profile = FWorking.profiles[i];
    DefaultWheelBase(profile.wheelBase, SlotSteeringAngles[i]);
    DefaultUserEffect(profile.userEffect);
    // Telemetry byte 0 holds the slot number, 6..10, so each profile's telemetry object shows its
    // own slot.
    profile.telemetry[0] = static_cast<uint8_t>(FirstProfileSlot + i);
  }
  DefaultJoystick(FWorking.joystick);
  DefaultMotor(FWorking.motor);
  le::Put<float>(FWorking.general, 0, 1.0f);  // force multiplier
  // Saved starts equal to working, so a load or a restart before any save changes nothing.
  FSaved = FWorking;
  // Builds the initial cycle, with both kinds on, before the clock starts.
  RebuildStreamCycle();
  StartClock();
}

EmulatedWheelBase::~EmulatedWheelBase() { StopClock(); }

// --- Objects ---------------------------------------------------------------------------------

template <class TStoreRef>
auto EmulatedWheelBase::ObjectIn(TStoreRef& store, uint8_t objectType, int slot) {
  using TByte = std::conditional_t<std::is_const_v<TStoreRef>, const uint8_t, uint8_t>;
  using TSpan = std::span<TByte>;
  // A slot outside 6..10 gives a null profile, so types 3..5 return an empty span; the other types
  // ignore the slot.
  auto* profile = IsProfileSlot(slot) ? &store.profiles[static_cast<size_t>(slot - FirstProfileSlot)] : nullptr;
  switch (objectType) {
    case 0: return TSpan(store.firmware);
    case 1: return TSpan(store.joystick);
    case 2: return TSpan(store.motor);
    case 3: return profile ? TSpan(profile->wheelBase) : TSpan();
    case 4: return profile ? TSpan(profile->telemetry) : TSpan();
    case 5: return profile ? TSpan(profile->userEffect) : TSpan();
    case 6: return TSpan(store.general);
    default: return TSpan();
  }
}

std::vector<uint8_t> EmulatedWheelBase::Object(uint8_t objectType, int slot, TCopy copy) const {
  const TLock lock = LockState();
  // An empty span means an unknown type, or a profile type with a slot outside 6..10.
  const auto object = ObjectIn(copy == TCopy::Working ? FWorking : FSaved, objectType, slot);
  if (object.empty()) throw std::invalid_argument("no such wheel base object");
  return {object.begin(), object.end()};
}

void EmulatedWheelBase::SetObject(uint8_t objectType, std::span<const uint8_t> payload, int slot) {
  const TLock lock = LockState();
  const auto working = ObjectIn(FWorking, objectType, slot);
  const auto saved = ObjectIn(FSaved, objectType, slot);
  // Only the working span is checked: both stores share one layout, so the saved span has the same
  // size.
  if (working.empty() || payload.size() != working.size())
    throw std::invalid_argument("no such wheel base object, or a payload of the wrong size");
  std::copy(payload.begin(), payload.end(), working.begin());
  std::copy(payload.begin(), payload.end(), saved.begin());
}

// Slot 11 copies the device-wide objects except firmware; any slot other than 6..11 copies
// nothing.
void EmulatedWheelBase::CopySlot(const TStore& from, TStore& to, int slot) {
  if (IsProfileSlot(slot)) {
    const auto i = static_cast<size_t>(slot - FirstProfileSlot);
    to.profiles[i] = from.profiles[i];
  } else if (slot == HardwareSlot) {
    to.joystick = from.joystick;
    to.motor = from.motor;
    to.general = from.general;
  }
}

int EmulatedWheelBase::ActiveSlot() const {
  const TLock lock = LockState();
  return FActiveSlot;
}

// --- The wheel -------------------------------------------------------------------------------

int32_t EmulatedWheelBase::WheelPosition() const {
  const TLock lock = LockState();
  return static_cast<int32_t>(FWheelPosition);
}

void EmulatedWheelBase::SetWheelPosition(int32_t position) {
  const TLock lock = LockState();
  // Kept as a double so that MoveWheel can move it by fractions; WheelPosition and the stream
  // truncate it.
  FWheelPosition = std::clamp<double>(position, -AxisLimit, AxisLimit);
}

bool EmulatedWheelBase::IsCalibrated() const {
  const TLock lock = LockState();
  return FCalibrated;
}

void EmulatedWheelBase::SetRestartDelay(std::chrono::milliseconds delay) {
  const TLock lock = LockState();
  FRestartDelay = delay;
}

void EmulatedWheelBase::MoveWheel(TClock::time_point now) {
  // FWheelMovedAt is reset by StartStreaming, so the first step after a start covers almost no
  // time.
  const double seconds = std::chrono::duration<double>(now - FWheelMovedAt).count();
  FWheelMovedAt = now;
  // The swing's phase counts from the stream's start, so each restart of a stopped stream begins
  // at a target of 0.
  const double t = std::chrono::duration<double>(now - FStreamStartedAt).count();
  const double target = SwingAmplitude * std::sin(2 * std::numbers::pi * t / SwingSeconds) +
                        CorrectionAmplitude * std::sin(2 * std::numbers::pi * t / CorrectionSeconds);
  const double previous = FWheelPosition;
  // Example: with reports 20 ms apart the factor is 1 - e^(-0.0667), about 0.0645, so a wheel at 0
  // facing a target of 80000 moves about 5160 units.
  FWheelPosition += (target - FWheelPosition) * (1 - std::exp(-seconds / FollowSeconds));
  FWheelPosition = std::clamp(FWheelPosition, -AxisLimit, AxisLimit);
  // Reports caught up in one go share a time: the wheel kept its speed between them.
  if (seconds > 0) FWheelVelocity = (FWheelPosition - previous) / seconds;
}

// --- Commands --------------------------------------------------------------------------------

void EmulatedWheelBase::HandleOutputReport(int, std::span<const uint8_t> report) {
  // Reports that don't parse are dropped; the interface number isn't looked at, so either
  // interface takes commands.
  if (const auto packet = ParsePacket(report)) HandlePacket(*packet);
}

void EmulatedWheelBase::HandlePacket(const TPacketView& packet) {
  const uint8_t slot = packet.slot;
  switch (packet.operation) {
    case TOperation::Read: {
      // Reads answer from the working copy; an empty span, for an unknown type or slot, gets no
      // reply.
      const auto object = ObjectIn(FWorking, packet.type, slot);
      if (!object.empty()) SendReply(FReplyInterface, packet.type, packet.id, object, true);
      break;
    }
    case TOperation::Write: {
      const auto target = std::find_if(WriteTargets.begin(), WriteTargets.end(), [&](const TWriteTarget& t) {
        return t.typeByte == packet.type && t.index == packet.index;
      });
      const auto& payload = packet.payload;
      // The checksum is compared against the one computed from the payload's first byte alone.
      // Below, a payload whose length differs from the object, or a profile type whose slot is
      // outside 6..10 (an empty span), leaves the object unchanged.
      if (target == WriteTargets.end() || payload.empty() || packet.checksum != PacketChecksum(payload[0])) break;
      const auto object = ObjectIn(FWorking, target->objectType, slot);
      if (object.size() == payload.size()) std::copy(payload.begin(), payload.end(), object.begin());
      break;
    }
    case TOperation::LoadProfile:
      // Loading slot 11 copies its objects but leaves the active slot as it was; only slots 6..10
      // change which profile the stream uses.
      CopySlot(FSaved, FWorking, slot);
      if (IsProfileSlot(slot)) FActiveSlot = slot;
      break;
    case TOperation::SaveProfile:
      CopySlot(FWorking, FSaved, slot);
      break;
    case TOperation::Centre:
      FWheelPosition = 0;
      break;
    case TOperation::Calibrate:
      FCalibrated = true;
      break;
    case TOperation::Restart:
      // Every working object, firmware included, reverts to the saved one before the device
      // vanishes, so unsaved writes are lost.
      FWorking = FSaved;
      VanishLocked(FRestartDelay);
      break;
    default:  // acknowledgements are only recorded; shifter commands mean nothing here
      break;
  }
}

void EmulatedWheelBase::SendReply(int interfaceNumber, uint8_t objectType, uint8_t requestId,
                                  std::span<const uint8_t> payload, bool asReply) {
  std::vector<uint8_t> header;
  // Data interface reports open with its report id and lead byte; command interface reports open
  // with ReplyReportId alone.
  if (interfaceNumber == DataInterface) header = {DataInterfaceReportId, DataInterfaceLeadByte};
  else header = {ReplyReportId};
  header.push_back(objectType);
  header.push_back(requestId);
  // Replies go to SendReplyLocked with header and payload apart; streamed statistics are joined
  // into one report and sent with SendReportLocked.
  if (asReply) {
    SendReplyLocked(interfaceNumber, header, payload);
  } else {
    header.insert(header.end(), payload.begin(), payload.end());
    SendReportLocked(interfaceNumber, header);
  }
}

void EmulatedWheelBase::SetReplyInterface(int interfaceNumber) {
  if (interfaceNumber != CommandInterface && interfaceNumber != DataInterface)
    throw std::invalid_argument("the wheel base has interfaces 0 and 1");
  const TLock lock = LockState();
  FReplyInterface = interfaceNumber;
}

// --- Streaming -------------------------------------------------------------------------------

void EmulatedWheelBase::StartStreaming(int reportsPerSecond) {
  const TLock lock = LockState();
  // Example: 200 gives a 5 ms period; the rate is clamped first, so 0 becomes 1 (one second) and
  // 5000 becomes 2000 (0.5 ms).
  FStreamPeriod = std::chrono::duration_cast<TClock::duration>(std::chrono::seconds(1)) /
                  std::clamp(reportsPerSecond, 1, MaxStreamRate);
  // Only a stopped stream resets its clocks; a call while streaming changes the period but keeps
  // the swing's phase and the schedule.
  if (!FStreaming) {
    FStreaming = true;
    FStreamStartedAt = FWheelMovedAt = FNextStreamAt = TClock::now();
  }
  WakeClockLocked();
}

void EmulatedWheelBase::StopStreaming() {
  const TLock lock = LockState();
  FStreaming = false;
  WakeClockLocked();
}

bool EmulatedWheelBase::IsStreaming() const {
  const TLock lock = LockState();
  return FStreaming;
}

void EmulatedWheelBase::SetStreamContent(bool joystick, bool statistics) {
  const TLock lock = LockState();
  FStreamJoystick = joystick;
  FStreamStatistics = statistics;
  RebuildStreamCycle();
  WakeClockLocked();
}

void EmulatedWheelBase::SetStatisticsInterface(int interfaceNumber) {
  if (interfaceNumber != CommandInterface && interfaceNumber != DataInterface)
    throw std::invalid_argument("the wheel base has interfaces 0 and 1");
  const TLock lock = LockState();
  FStatisticsInterface = interfaceNumber;
}

// With both kinds on, the cycle is 1, 160, 1, 161, 1, 175, 1, 176, 1, 254, ten entries in turn;
// with one off it has the five entries of the other; with both off it is empty, which stops the
// timed events.
void EmulatedWheelBase::RebuildStreamCycle() {
  FStreamCycle.clear();
  for (const uint8_t type : StatisticsTypes) {
    if (FStreamJoystick) FStreamCycle.push_back(1);
    if (FStreamStatistics) FStreamCycle.push_back(type);
  }
  FStreamIndex = 0;
}

std::optional<EmulatedDevice::TClock::time_point> EmulatedWheelBase::NextTimedEvent() const {
  if (!FStreaming || FStreamCycle.empty()) return std::nullopt;
  return FNextStreamAt;
}

void EmulatedWheelBase::RunTimedEvents(TClock::time_point now) {
  if (!FStreaming || FStreamCycle.empty()) return;
  // A thread woken late catches up, so the rate holds on a busy machine; only after a long
  // stall (a debugger, a suspended process) are the missed reports skipped instead of burst out.
  if (now - FNextStreamAt > std::chrono::milliseconds(250)) FNextStreamAt = now;
  // Example: 12 ms late at a 5 ms period, reports go out for the times due 12, 7 and 2 ms ago,
  // three in all.
  while (FNextStreamAt <= now) {
    StreamOne(now);
    FNextStreamAt += FStreamPeriod;
  }
}

void EmulatedWheelBase::StreamOne(TClock::time_point now) {
  MoveWheel(now);
  // FActiveSlot stays within 6..10, since only a load of a profile slot changes it.
  const TProfile& profile = FWorking.profiles[static_cast<size_t>(FActiveSlot - FirstProfileSlot)];
  TWheelSnapshot wheel;
  wheel.seconds = std::chrono::duration<double>(now - FStreamStartedAt).count();
  wheel.position = static_cast<int32_t>(FWheelPosition);
  wheel.velocity = FWheelVelocity;
  wheel.wheelBase = profile.wheelBase;
  wheel.userEffect = profile.userEffect;
  wheel.motor = FWorking.motor;
  wheel.biquadFilter = FBiquadFilter;

  // The index only grows; the modulo picks the kind, so the cycle wraps.
  const uint8_t kind = FStreamCycle[FStreamIndex++ % FStreamCycle.size()];
  if (kind == 1) {
    SendReportLocked(CommandInterface, JoystickReport(wheel));
    return;
  }
  SendReply(FStatisticsInterface, kind, StatisticsRequestId, StatisticsPayload(kind, wheel), false);
  // The filter byte steps after each type 176 report, so successive 176 snapshots carry 0, 1, 2, 3
  // and back to 0.
  if (kind == 176) FBiquadFilter = static_cast<uint8_t>((FBiquadFilter + 1) % 4);
}

}  // namespace brevak
