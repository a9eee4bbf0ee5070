/*
 * Emulates a gear shifter stick on one HID interface: a position, a ten-byte grid in its
 * configuration that splits the axes into gear zones, and a gear word report sent whenever the
 * derived gear or mode changes. Commands arrive through HandleOutputReport and HandlePacket, which
 * answer reads with replies, store configuration writes and run calibration. The base class's
 * clock thread calls NextTimedEvent and RunTimedEvents, which send periodic position reports and
 * step a simulated driver that plans strokes through neutral to each gear. The members ending in
 * Locked and the virtuals run with the state lock held; the public setters take it themselves.
 */
#include "emulator/EmulatedShifter.h"

#include <algorithm>
#include <cmath>

#include "protocol/uCatalogue.h"
#include "wheelbase/uLittleEndian.h"

namespace brevak {

namespace {

constexpr uint16_t ModeBit = 1u << 10;

// Grid pixels 0..255 to device units 0..4095, truncating as the program does.
constexpr uint16_t PixelsToUnits(int pixels) { return static_cast<uint16_t>(pixels * 4095 / 255); }

// Zone edges as GearAt reads them: x is compared against x1, x2, x3 in turn for the column; y
// below y1 is the top row, above y2 the bottom row.
struct TLines {
  uint16_t x1, x2, x3, y1, y2;
};

// Reads the five edges as little-endian 16-bit words at offsets 1, 3, 5, 7 and 9; byte 0, the
// mode, is skipped.
TLines LinesOf(std::span<const uint8_t> config) {
  return {le::Get<uint16_t>(config, 1), le::Get<uint16_t>(config, 3), le::Get<uint16_t>(config, 5),
          le::Get<uint16_t>(config, 7), le::Get<uint16_t>(config, 9)};
}

}  // namespace

// Worked default grid: 52 px gives 52*4095/255 = 835 (truncated from 835.06), so x1..x3 are 835,
// 1798, 2810 and y1, y2 are 1316, 2633; bytes not set here stay zero.
EmulatedShifter::TConfig EmulatedShifter::DefaultConfig() {
  TConfig c{};
  c[0] = 0;  // H-pattern
  le::Put<uint16_t>(c, 1, PixelsToUnits(52));
  le::Put<uint16_t>(c, 3, PixelsToUnits(112));
  le::Put<uint16_t>(c, 5, PixelsToUnits(175));
  le::Put<uint16_t>(c, 7, PixelsToUnits(82));
  le::Put<uint16_t>(c, 9, PixelsToUnits(164));
  c[11] = 0;                             // LED effects off
  le::Put<uint32_t>(c, 12, 0);           // no effect selected
  c[16] = 1;                             // analog sensor mode
  c[25] = 0;                             // no inversion
  c[26] = 32;                            // filter factor
  le::Put<uint32_t>(c, 27, 0x00FFFFFF);  // fade colour white
  return c;
}

EmulatedShifter::EmulatedShifter()
    : EmulatedDevice(brevak::VendorId, ShifterProductId, QStringLiteral("Brevak Shifter"), {{Interface, 64, true}}, Interface),
      FConfig(DefaultConfig()) {
  // FLastGearWord is seeded from the starting position so that the first MoveLocked reports only a
  // real change; the clock starts last, once the configuration and gear are in place.
  FGear = GearAt(FX, FY);
  FLastGearWord = GearWordLocked();
  StartClock();
}

EmulatedShifter::~EmulatedShifter() { StopClock(); }

// --- Configuration ---------------------------------------------------------------------------

EmulatedShifter::TConfig EmulatedShifter::Config() const {
  const TLock lock = LockState();
  return FConfig;
}

void EmulatedShifter::SetConfig(const TConfig& config) {
  const TLock lock = LockState();
  SetConfigLocked(config);
}

void EmulatedShifter::SetConfigLocked(const TConfig& config) {
  // The driver heads for zones of the new grid from its next stroke on.
  FStrokes.clear();
  FConfig = config;
  // Re-derives the gear at the unchanged position under the new grid, so a changed edge or mode
  // can put the stick in another gear and send a gear report.
  MoveLocked(FX, FY, GearAt(FX, FY));
}

std::array<uint8_t, 4> EmulatedShifter::Firmware() const {
  const TLock lock = LockState();
  return FFirmware;
}

void EmulatedShifter::SetFirmware(const std::array<uint8_t, 4>& version) {
  const TLock lock = LockState();
  FFirmware = version;
}

// --- The stick -------------------------------------------------------------------------------

EmulatedShifter::TMode EmulatedShifter::ModeLocked() const {
  // Only a byte 0 of 1 means sequential; every other value reads as H-pattern.
  return FConfig[0] == 1 ? TMode::Sequential : TMode::HPattern;
}

uint16_t EmulatedShifter::GearWordLocked() const {
  // One bit per gear, gear 1 in bit 0; neutral gives no gear bit. Example: gear 3 in H-pattern
  // gives 1<<2 | 1<<10 = 0x0404.
  uint16_t word = FGear >= 1 && FGear <= 11 ? static_cast<uint16_t>(1u << (FGear - 1)) : 0;
  if (ModeLocked() == TMode::HPattern) word |= ModeBit;
  return word;
}

int EmulatedShifter::GearAt(uint16_t x, uint16_t y) const {
  const TLines l = LinesOf(FConfig);
  const bool top = y < l.y1, bottom = y > l.y2;
  // A y from y1 to y2 inclusive is neutral, whatever x is.
  if (!top && !bottom) return 0;
  if (ModeLocked() == TMode::Sequential) return top ? 1 : 2;
  // Example with the default grid: x = 1000, y = 500 is in the top row (500 < 1316) and column 1
  // (835 <= 1000 < 1798), so gear 1*2+1 = 3; odd gears are on top, even ones below.
  const int column = x < l.x1 ? 0 : x < l.x2 ? 1 : x < l.x3 ? 2 : 3;
  return column * 2 + (top ? 1 : 2);
}

void EmulatedShifter::MoveLocked(uint16_t x, uint16_t y, int gear) {
  // Coordinates are clamped to AxisMax first; the gear is stored as passed, not recomputed here.
  FX = std::min(x, AxisMax);
  FY = std::min(y, AxisMax);
  FGear = gear;
  // While calibrating, every position the stick takes widens the recorded range.
  if (FCalibrating) {
    FRange.xMin = std::min(FRange.xMin, FX);
    FRange.xMax = std::max(FRange.xMax, FX);
    FRange.yMin = std::min(FRange.yMin, FY);
    FRange.yMax = std::max(FRange.yMax, FY);
  }
  const uint16_t word = GearWordLocked();
  // Only a changed gear word is reported, so moves within one zone send nothing.
  if (word == FLastGearWord) return;
  FLastGearWord = word;
  // Report id, then the word low byte first.
  const uint8_t report[] = {GearReportId, static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)};
  SendReportLocked(Interface, report);
}

void EmulatedShifter::SetPosition(uint16_t x, uint16_t y) {
  const TLock lock = LockState();
  // The gear comes from the clamped point, matching what MoveLocked stores.
  MoveLocked(x, y, GearAt(std::min(x, AxisMax), std::min(y, AxisMax)));
}

EmulatedShifter::TStickPoint EmulatedShifter::ZoneCentre(int gear, int x) const {
  const TLines l = LinesOf(FConfig);
  // With the default grid topY = 1316/2 = 658 and middleY = (1316+2633)/2 = 1974.
  const int topY = l.y1 / 2, bottomY = (l.y2 + AxisMax) / 2, middleY = (l.y1 + l.y2) / 2;
  // Neutral keeps the given x, so the stick drops straight into the band.
  if (gear == 0) return {x, middleY};
  if (ModeLocked() == TMode::Sequential && gear <= 2) return {x, gear == 1 ? topY : bottomY};
  if (ModeLocked() == TMode::HPattern && gear <= 8) {
    const int edges[] = {0, l.x1, l.x2, l.x3, AxisMax};
    const int column = (gear - 1) / 2;
    // Example with the default grid: gear 3 is column 1, x = (835+1798)/2 = 1316, y = topY = 658.
    return {(edges[column] + edges[column + 1]) / 2, gear % 2 ? topY : bottomY};
  }
  return {x, FY};  // a gear without a zone on this grid
}

void EmulatedShifter::SetGear(int gear) {
  const TLock lock = LockState();
  // The requested gear is stored as given, even for a gear with no zone on this grid, where the
  // stick stays put.
  const TStickPoint p = ZoneCentre(gear, FX);
  MoveLocked(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y), gear);
}

void EmulatedShifter::SetMode(TMode mode) {
  const TLock lock = LockState();
  TConfig config = FConfig;
  config[0] = mode == TMode::Sequential ? 1 : 0;
  SetConfigLocked(config);
}

EmulatedShifter::TMode EmulatedShifter::Mode() const {
  const TLock lock = LockState();
  return ModeLocked();
}

int EmulatedShifter::Gear() const {
  const TLock lock = LockState();
  return FGear;
}

uint16_t EmulatedShifter::GearWord() const {
  const TLock lock = LockState();
  return GearWordLocked();
}

void EmulatedShifter::SendGearReport() {
  const TLock lock = LockState();
  // Sends the current word even when it has not changed, unlike MoveLocked.
  const uint16_t word = GearWordLocked();
  const uint8_t report[] = {GearReportId, static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)};
  SendReportLocked(Interface, report);
}

// --- Calibration and position reports --------------------------------------------------------

bool EmulatedShifter::IsCalibrating() const {
  const TLock lock = LockState();
  return FCalibrating;
}

EmulatedShifter::TRange EmulatedShifter::Range() const {
  const TLock lock = LockState();
  return FRange;
}

std::array<uint8_t, EmulatedShifter::PositionReportSize> EmulatedShifter::PositionReportLocked() const {
  // Six little-endian words from offset 0: x, y, xMin, xMax, yMin, yMax; any bytes after the
  // twelfth stay zero.
  std::array<uint8_t, PositionReportSize> p{};
  const uint16_t values[] = {FX, FY, FRange.xMin, FRange.xMax, FRange.yMin, FRange.yMax};
  for (size_t i = 0; i < std::size(values); ++i) le::Put<uint16_t>(p, 2 * i, values[i]);
  return p;
}

std::array<uint8_t, EmulatedShifter::PositionReportSize> EmulatedShifter::PositionReport() const {
  const TLock lock = LockState();
  return PositionReportLocked();
}

bool EmulatedShifter::IsReportingPosition() const {
  const TLock lock = LockState();
  return FReportingPosition;
}

int EmulatedShifter::ReloadCount() const {
  const TLock lock = LockState();
  return FReloadCount;
}

void EmulatedShifter::StartStreaming(int reportsPerSecond) {
  const TLock lock = LockState();
  // Example: 250 reports a second give 1 s / 250 = 4 ms; the clamp to 1..MaxStreamRate keeps the
  // divisor above zero.
  FStreamPeriod = std::chrono::duration_cast<TClock::duration>(std::chrono::seconds(1)) /
                  std::clamp(reportsPerSecond, 1, MaxStreamRate);
  // Changing the rate while streaming keeps the current schedule; only a fresh start sends the
  // first report at once.
  if (!FStreaming) {
    FStreaming = true;
    FNextPositionAt = TClock::now();
  }
  // Wakes the clock thread so it re-reads NextTimedEvent instead of waiting on an older deadline.
  WakeClockLocked();
}

void EmulatedShifter::StopStreaming() {
  const TLock lock = LockState();
  FStreaming = false;
  WakeClockLocked();
}

bool EmulatedShifter::IsStreaming() const {
  const TLock lock = LockState();
  return FStreaming;
}

std::optional<EmulatedDevice::TClock::time_point> EmulatedShifter::NextTimedEvent() const {
  std::optional<TClock::time_point> due;
  // The earlier of the position-report and driver deadlines; nullopt when neither runs.
  if (FReportingPosition || FStreaming) due = FNextPositionAt;
  if (FDriving && (!due || FNextDriveAt < *due)) due = FNextDriveAt;
  return due;
}

void EmulatedShifter::RunTimedEvents(TClock::time_point now) {
  if (FDriving && now >= FNextDriveAt) {
    DriveLocked(now);
    // The next driver step is measured from this tick, not from the scheduled time.
    FNextDriveAt = now + DriveStep;
  }
  if (!(FReportingPosition || FStreaming) || now < FNextPositionAt) return;
  // Streaming's own period overrides the fixed interval started by a position read.
  const TClock::duration period = FStreaming ? FStreamPeriod : PositionReportInterval;
  // A thread woken late catches up, so the rate holds on a busy machine; after a long stall the
  // missed reports are skipped instead of burst out.
  if (now - FNextPositionAt > std::chrono::milliseconds(250)) FNextPositionAt = now;
  // Example: with a 10 ms period and a tick 30 ms late, reports go out for T, T+10, T+20 and T+30,
  // and the next is due at T+40; 300 ms late, the schedule restarts at now and one report is sent.
  while (FNextPositionAt <= now) {
    // Periodic reports carry ShifterRequestId and bypass the reply misbehaviour switches.
    SendData(PositionKind, ShifterRequestId, PositionReportLocked(), false);
    FNextPositionAt += period;
  }
}

// --- The driver ------------------------------------------------------------------------------

void EmulatedShifter::StartDriving(double pace) {
  const TLock lock = LockState();
  // Pace divides every stroke and rest time: 2.0 runs the driver twice as fast.
  FPace = std::clamp(pace, 0.1, 100.0);
  // A call while already driving only changes the pace; the route and current stroke go on.
  if (!FDriving) {
    FDriving = true;
    FStrokes.clear();
    FRoute = 0;  // from first gear
    FNextDriveAt = TClock::now();
  }
  WakeClockLocked();
}

void EmulatedShifter::StopDriving() {
  const TLock lock = LockState();
  FDriving = false;
  WakeClockLocked();
}

bool EmulatedShifter::IsDriving() const {
  const TLock lock = LockState();
  return FDriving;
}

double EmulatedShifter::NextRandom() {
  FRandom = FRandom * 1664525u + 1013904223u;
  // The state's bits above the lowest eight, divided by 2^24, give the fraction used for jitter.
  return double(FRandom >> 8) / double(1u << 24);
}

EmulatedShifter::TClock::duration EmulatedShifter::Scaled(double milliseconds) const {
  // Example: 120 ms at pace 2 becomes 60 ms.
  return std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double, std::milli>(milliseconds / FPace));
}

void EmulatedShifter::PlanNextGearLocked() {
  // Up through the gears and back down, as on a lap; a sequential stick just goes up and down.
  static constexpr int HPatternRoute[] = {1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2};
  static constexpr int SequentialRoute[] = {1, 2};
  // FRoute keeps counting across mode switches; the H-pattern walk goes 1 to 8 and back down to 2
  // before starting at 1 again.
  const int gear = ModeLocked() == TMode::Sequential ? SequentialRoute[FRoute++ % std::size(SequentialRoute)]
                                                     : HPatternRoute[FRoute++ % std::size(HPatternRoute)];
  const TStickPoint target = ZoneCentre(gear, FX);
  // Three legs: to neutral at the current x, across neutral to the target column, then into the
  // target zone.
  const TStickPoint path[] = {ZoneCentre(0, FX), ZoneCentre(0, target.x), target};
  // Each leg's rest follows it: a short pause in neutral, a shorter one before going in, then 0.9
  // to 1.5 s in gear.
  const double rests[] = {60 + 90 * NextRandom(), 60 * NextRandom(), 900 + 600 * NextRandom()};
  TStickPoint from{FX, FY};
  for (size_t i = 0; i < std::size(path); ++i) {
    // A hand moves the stick at about 5000 units a second, never quite the same way twice.
    const double distance = std::hypot(path[i].x - from.x, path[i].y - from.y);
    // A leg under one unit long is skipped with its rest, as when the stick already sits in
    // neutral.
    if (distance < 1) continue;
    // distance/5 ms is 5 units per millisecond, jittered by 0.8 to 1.2 and at least 120 ms; e.g.
    // 1000 units take 160 to 240 ms.
    const double milliseconds = std::max(120.0, distance / 5.0 * (0.8 + 0.4 * NextRandom()));
    FStrokes.push_back({path[i], Scaled(milliseconds), Scaled(rests[i])});
    from = path[i];
  }
  // Already at the target: one minimal stroke keeps FStrokes non-empty, since DriveLocked takes
  // its front right after planning.
  if (FStrokes.empty()) FStrokes.push_back({target, Scaled(120), Scaled(rests[2])});
}

void EmulatedShifter::DriveLocked(TClock::time_point now) {
  // Strokes are also empty after SetConfigLocked, so a new grid restarts the timing from the
  // current position too.
  if (FStrokes.empty()) {  // just started: from where the stick is now
    FStrokeStart = now;
    FStrokeFrom = {FX, FY};
  }
  for (;;) {
    if (FStrokes.empty()) PlanNextGearLocked();
    const TStroke stroke = FStrokes.front();
    const TClock::duration elapsed = now - FStrokeStart;
    // A stroke done with its rest: the start moves on by exactly duration plus rest, not to now,
    // so a late tick keeps the schedule, and the stick lands on the stroke's end so each gear
    // passed is reported.
    if (elapsed >= stroke.duration + stroke.rest) {
      FStrokeStart += stroke.duration + stroke.rest;
      FStrokeFrom = stroke.to;
      FStrokes.pop_front();
      MoveLocked(static_cast<uint16_t>(stroke.to.x), static_cast<uint16_t>(stroke.to.y), GearAt(stroke.to.x, stroke.to.y));
      continue;
    }
    // Eased in and out, with a little sensor noise.
    const double t = std::min(1.0, std::chrono::duration<double>(elapsed) / std::chrono::duration<double>(stroke.duration));
    // Smoothstep: 0 at t = 0, 0.5 at t = 0.5, 1 at t = 1; during the rest t stays 1 and the stick
    // sits at the target with noise.
    const double eased = t * t * (3 - 2 * t);
    const auto along = [&](int from, int to) {
      // Noise of -2.5 to +2.5 units, clamped to 0..AxisMax before narrowing to 16 bits.
      return static_cast<uint16_t>(std::clamp(int(std::lround(from + (to - from) * eased + 5 * NextRandom() - 2.5)), 0,
                                              int(AxisMax)));
    };
    const uint16_t x = along(FStrokeFrom.x, stroke.to.x), y = along(FStrokeFrom.y, stroke.to.y);
    MoveLocked(x, y, GearAt(x, y));
    return;
  }
}

void EmulatedShifter::OnUnplugged() {
  // Without power the shifter forgets what it was doing; its stored configuration stays.
  FReportingPosition = false;
  FCalibrating = false;
}

// --- Commands --------------------------------------------------------------------------------

void EmulatedShifter::HandleOutputReport(int, std::span<const uint8_t> report) {
  // The interface number is ignored; a report ParsePacket rejects gets no reply.
  if (const auto packet = ParsePacket(report)) HandlePacket(*packet);
}

void EmulatedShifter::HandlePacket(const TPacketView& packet) {
  switch (packet.operation) {
    case TOperation::Read:
      // Read types: 0 firmware, 1 configuration, 2 position; other types get no reply.
      if (packet.type == 0) {
        SendData(FirmwareKind, packet.id, FFirmware, true);
      } else if (packet.type == 1) {
        SendData(ConfigKind, packet.id, FConfig, true);
      } else if (packet.type == 2) {
        SendData(PositionKind, packet.id, PositionReportLocked(), true);
        // A position read also starts periodic position reports at PositionReportInterval unless
        // streaming already schedules them; they go on until an Ack with ShifterRequestId or an
        // unplug.
        if (!FStreaming) FNextPositionAt = TClock::now() + PositionReportInterval;
        FReportingPosition = true;
        WakeClockLocked();
      }
      break;
    case TOperation::Write:
      // The shifter has one writable object: its type byte is not looked at.
      if (packet.index == 6 && packet.payload.size() == ConfigSize &&
          packet.checksum == PacketChecksum(packet.payload[0])) {
        // Reached only at index 6 with exactly ConfigSize bytes and a matching checksum; any other
        // write is ignored with no reply.
        TConfig config;
        std::copy(packet.payload.begin(), packet.payload.end(), config.begin());
        SetConfigLocked(config);
      }
      break;
    case TOperation::FactoryReset:
      // The default grid comes back through SetConfigLocked, which can change the gear and send a
      // gear report.
      FRange = {};
      FCalibrating = false;
      SetConfigLocked(DefaultConfig());
      break;
    case TOperation::Calibrate:
      FCalibrating = true;
      // Calibration starts from a zero-size range at the current point, which MoveLocked then
      // widens.
      FRange = {FX, FX, FY, FY};
      break;
    case TOperation::CalibrationDone:
      FCalibrating = false;
      break;
    case TOperation::ShifterReload:
      ++FReloadCount;
      break;
    case TOperation::Ack:
      // Only an Ack carrying ShifterRequestId stops the read-started reports; streaming goes on.
      if (packet.id == ShifterRequestId) FReportingPosition = false;
      break;
    default:
      break;
  }
}

void EmulatedShifter::SendData(uint8_t kind, uint8_t requestId, std::span<const uint8_t> payload, bool asReply) {
  // Three-byte header: reply report id, data kind, request id; the payload follows.
  const uint8_t header[] = {ReplyReportId, kind, requestId};
  // Replies pass through the drop, hold, duplicate and short switches; other reports are
  // zero-filled to full size and queued directly.
  if (asReply) {
    SendReplyLocked(Interface, header, payload);
    return;
  }
  std::vector<uint8_t> report(std::begin(header), std::end(header));
  report.insert(report.end(), payload.begin(), payload.end());
  SendReportLocked(Interface, report);
}

}  // namespace brevak
