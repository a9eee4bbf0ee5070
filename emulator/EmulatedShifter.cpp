#include "emulator/EmulatedShifter.h"

#include <algorithm>

#include "wheelbase/uLittleEndian.h"

namespace brevak {

namespace {

constexpr uint16_t ModeBit = 1u << 10;

// Grid pixels 0..255 to device units 0..4095, truncating as the program does.
constexpr uint16_t PixelsToUnits(int pixels) { return static_cast<uint16_t>(pixels * 4095 / 255); }

struct TLines {
  uint16_t x1, x2, x3, y1, y2;
};

TLines LinesOf(std::span<const uint8_t> config) {
  return {le::Get<uint16_t>(config, 1), le::Get<uint16_t>(config, 3), le::Get<uint16_t>(config, 5),
          le::Get<uint16_t>(config, 7), le::Get<uint16_t>(config, 9)};
}

}  // namespace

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
  FConfig = config;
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
  return FConfig[0] == 1 ? TMode::Sequential : TMode::HPattern;
}

uint16_t EmulatedShifter::GearWordLocked() const {
  uint16_t word = FGear >= 1 && FGear <= 11 ? static_cast<uint16_t>(1u << (FGear - 1)) : 0;
  if (ModeLocked() == TMode::HPattern) word |= ModeBit;
  return word;
}

int EmulatedShifter::GearAt(uint16_t x, uint16_t y) const {
  const TLines l = LinesOf(FConfig);
  const bool top = y < l.y1, bottom = y > l.y2;
  if (!top && !bottom) return 0;
  if (ModeLocked() == TMode::Sequential) return top ? 1 : 2;
  const int column = x < l.x1 ? 0 : x < l.x2 ? 1 : x < l.x3 ? 2 : 3;
  return column * 2 + (top ? 1 : 2);
}

void EmulatedShifter::MoveLocked(uint16_t x, uint16_t y, int gear) {
  FX = std::min(x, AxisMax);
  FY = std::min(y, AxisMax);
  FGear = gear;
  if (FCalibrating) {
    FRange.xMin = std::min(FRange.xMin, FX);
    FRange.xMax = std::max(FRange.xMax, FX);
    FRange.yMin = std::min(FRange.yMin, FY);
    FRange.yMax = std::max(FRange.yMax, FY);
  }
  const uint16_t word = GearWordLocked();
  if (word == FLastGearWord) return;
  FLastGearWord = word;
  const uint8_t report[] = {GearReportId, static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)};
  SendReportLocked(Interface, report);
}

void EmulatedShifter::SetPosition(uint16_t x, uint16_t y) {
  const TLock lock = LockState();
  MoveLocked(x, y, GearAt(std::min(x, AxisMax), std::min(y, AxisMax)));
}

void EmulatedShifter::SetGear(int gear) {
  const TLock lock = LockState();
  const TLines l = LinesOf(FConfig);
  const int topY = l.y1 / 2, bottomY = (l.y2 + AxisMax) / 2, middleY = (l.y1 + l.y2) / 2;
  int x = FX, y = FY;
  if (gear == 0) {
    y = middleY;
  } else if (ModeLocked() == TMode::Sequential && gear <= 2) {
    y = gear == 1 ? topY : bottomY;
  } else if (ModeLocked() == TMode::HPattern && gear <= 8) {
    const int edges[] = {0, l.x1, l.x2, l.x3, AxisMax};
    const int column = (gear - 1) / 2;
    x = (edges[column] + edges[column + 1]) / 2;
    y = gear % 2 ? topY : bottomY;
  }
  MoveLocked(static_cast<uint16_t>(x), static_cast<uint16_t>(y), gear);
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

std::optional<EmulatedDevice::TClock::time_point> EmulatedShifter::NextTimedEvent() const {
  if (!FReportingPosition) return std::nullopt;
  return FNextPositionAt;
}

void EmulatedShifter::RunTimedEvents(TClock::time_point now) {
  if (!FReportingPosition || now < FNextPositionAt) return;
  SendData(PositionKind, ShifterRequestId, PositionReportLocked(), false);
  FNextPositionAt = std::max(FNextPositionAt + PositionReportInterval, now);
}

void EmulatedShifter::OnUnplugged() { FReportingPosition = false; }

// --- Commands --------------------------------------------------------------------------------

void EmulatedShifter::HandleOutputReport(int, std::span<const uint8_t> report) {
  if (const auto packet = ParsePacket(report)) HandlePacket(*packet);
}

void EmulatedShifter::HandlePacket(const TPacketView& packet) {
  switch (packet.operation) {
    case TOperation::Read:
      if (packet.type == 0) {
        SendData(FirmwareKind, packet.id, FFirmware, true);
      } else if (packet.type == 1) {
        SendData(ConfigKind, packet.id, FConfig, true);
      } else if (packet.type == 2) {
        SendData(PositionKind, packet.id, PositionReportLocked(), true);
        FReportingPosition = true;
        FNextPositionAt = TClock::now() + PositionReportInterval;
        WakeClockLocked();
      }
      break;
    case TOperation::Write:
      // The shifter has one writable object: its type byte is not looked at.
      if (packet.index == 6 && packet.payload.size() == ConfigSize &&
          packet.checksum == PacketChecksum(packet.payload[0])) {
        TConfig config;
        std::copy(packet.payload.begin(), packet.payload.end(), config.begin());
        SetConfigLocked(config);
      }
      break;
    case TOperation::FactoryReset:
      FRange = {};
      FCalibrating = false;
      SetConfigLocked(DefaultConfig());
      break;
    case TOperation::Calibrate:
      FCalibrating = true;
      FRange = {FX, FX, FY, FY};
      break;
    case TOperation::CalibrationDone:
      FCalibrating = false;
      break;
    case TOperation::ShifterReload:
      ++FReloadCount;
      break;
    case TOperation::Ack:
      if (packet.id == ShifterRequestId) FReportingPosition = false;
      break;
    default:
      break;
  }
}

void EmulatedShifter::SendData(uint8_t kind, uint8_t requestId, std::span<const uint8_t> payload, bool asReply) {
  const uint8_t header[] = {ReplyReportId, kind, requestId};
  if (asReply) {
    SendReplyLocked(Interface, header, payload);
    return;
  }
  std::vector<uint8_t> report(std::begin(header), std::end(header));
  report.insert(report.end(), payload.begin(), payload.end());
  SendReportLocked(Interface, report);
}

}  // namespace brevak
