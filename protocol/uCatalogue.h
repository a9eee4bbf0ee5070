#pragma once
// The catalogue: which devices the program talks to, and which objects it reads and writes on
// them. Every place that needs a product id, a report size, a request id or name, an object index
// or a record size looks it up here; nothing else lists them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "wheelbase/uPacket.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

// --- devices -----------------------------------------------------------------------------------

enum class TDeviceRole : uint8_t { WheelBase, Shifter };

struct TDeviceRow {
  uint16_t vendorId;
  uint16_t productId;
  TDeviceRole role;
  // The output report size of the interface commands are written to (report id included).
  uint16_t reportSize;
  std::string_view name;  // as messages and reports name the device
};

inline constexpr std::array<TDeviceRow, 2> Devices{{
    {VendorId, 0x6000, TDeviceRole::WheelBase, 64, "wheel base"},
    {VendorId, 0x7000, TDeviceRole::Shifter, 64, "shifter"},
}};

constexpr const TDeviceRow& DeviceRow(TDeviceRole role) {
  for (const TDeviceRow& row : Devices)
    if (row.role == role) return row;
  return Devices[0];
}

// The row of a device by its USB ids; none for any other device.
constexpr const TDeviceRow* FindDevice(uint16_t vendorId, uint16_t productId) {
  for (const TDeviceRow& row : Devices)
    if (row.vendorId == vendorId && row.productId == productId) return &row;
  return nullptr;
}

inline constexpr uint16_t WheelBaseProductId = DeviceRow(TDeviceRole::WheelBase).productId;
inline constexpr uint16_t ShifterProductId = DeviceRow(TDeviceRole::Shifter).productId;
// The size of the output reports that carry the command packets.
inline constexpr uint16_t CommandReportSize = DeviceRow(TDeviceRole::WheelBase).reportSize;
static_assert(DeviceRow(TDeviceRole::Shifter).reportSize == CommandReportSize);
static_assert(CommandReportSize >= MaxPacketSize, "every packet fits one command report");

// --- objects -----------------------------------------------------------------------------------

// The kinds of live report the telemetry keeps: the joystick axes (input report 1) and the
// wheel base's streamed statistics.
enum class TTelemetryKind : uint8_t { Joystick, Encoder, Pwm, Calculated, Biquad, Ffb };
inline constexpr size_t TelemetryKindCount = 6;

// The slot a read addresses: the settings kept outside the profiles, the selected profile, or
// none (the shifter's reads).
enum class TReadSlot : uint8_t { Hardware, Profile, None };

struct TObjectRow {
  TDeviceRole device;
  uint8_t type;            // byte 4 of the read
  uint8_t replyType;       // first byte of the reply: the wheel base's type, the shifter's kind
  TReadSlot readSlot;
  uint8_t readIndex;       // byte 6 of the read
  uint8_t requestId;       // byte 5 of the read; the reply is tracked under it
  std::string_view readName;   // empty: never read
  uint8_t writeType;       // byte 4 of the write
  uint8_t writeIndex;      // byte 6 of the write
  std::string_view writeName;  // empty: never written
  size_t recordSize;       // the payload record; 0: a payload the program doesn't look at
  bool streamed;           // sent on its own, answering no request
  std::optional<TTelemetryKind> telemetry;
  std::string_view profileSection;  // the record's section of a profile file; empty: none
};

inline constexpr std::array<TObjectRow, 15> Objects{{
    // device, type, reply, read slot, read index, request id, read name, write type, write index, write name,
    // record size, streamed, telemetry, profile section
    {TDeviceRole::WheelBase, ObjectType::FirmwareVersion, ObjectType::FirmwareVersion, TReadSlot::Hardware, 255,
     FirmwareRequestId, "Firmware", 0, 0, "", TFirmwareVersion::Size, false, std::nullopt, ""},
    {TDeviceRole::WheelBase, ObjectType::JoystickConfig, ObjectType::JoystickConfig, TReadSlot::Hardware, 1,
     JoystickRequestId, "LoadJoy", ObjectType::JoystickConfig, 1, "Joystick", TJoystickConfig::Size, false,
     std::nullopt, "joystick"},
    {TDeviceRole::WheelBase, ObjectType::MotorConfig, ObjectType::MotorConfig, TReadSlot::Hardware, 2,
     MotorRequestId, "LoadMotor", ObjectType::MotorConfig, 2, "Motor", TMotorConfig::Size, false, std::nullopt,
     "motor"},
    {TDeviceRole::WheelBase, ObjectType::WheelBaseConfig, ObjectType::WheelBaseConfig, TReadSlot::Profile, 0,
     WheelBaseRequestId, "LoadWheelBase", ObjectType::WheelBaseConfig, 0, "Wheelbase", TWheelBaseConfig::Size,
     false, std::nullopt, "wheelBase"},
    // Read with a profile and acknowledged; its payload is not looked at.
    {TDeviceRole::WheelBase, ObjectType::Telemetry, ObjectType::Telemetry, TReadSlot::Profile, 4,
     TelemetryRequestId, "LoadTelemetry", 0, 0, "", 0, false, std::nullopt, ""},
    {TDeviceRole::WheelBase, ObjectType::UserEffectConfig, ObjectType::UserEffectConfig, TReadSlot::Profile, 3,
     UserEffectRequestId, "LoadUserEffect", ObjectType::UserEffectConfig, 3, "User effect",
     TUserEffectConfig::Size, false, std::nullopt, "userEffects"},
    // The write names the general configuration by its index (5) alone; its type byte stays zero.
    {TDeviceRole::WheelBase, ObjectType::GeneralConfig, ObjectType::GeneralConfig, TReadSlot::Profile, 3,
     GeneralConfigRequestId, "LoadGeneralConfig", 0, 5, "GeneralConfig", TGeneralConfig::Size, false,
     std::nullopt, "general"},
    {TDeviceRole::WheelBase, ObjectType::EncoderReport, ObjectType::EncoderReport, TReadSlot::None, 0,
     StatisticsRequestId, "", 0, 0, "", TEncoderReport::Size, true, TTelemetryKind::Encoder, ""},
    {TDeviceRole::WheelBase, ObjectType::PwmReport, ObjectType::PwmReport, TReadSlot::None, 0, StatisticsRequestId,
     "", 0, 0, "", TPWMReport::Size, true, TTelemetryKind::Pwm, ""},
    {TDeviceRole::WheelBase, ObjectType::CalculatedData, ObjectType::CalculatedData, TReadSlot::None, 0,
     StatisticsRequestId, "", 0, 0, "", TCalculatedData::Size, true, TTelemetryKind::Calculated, ""},
    {TDeviceRole::WheelBase, ObjectType::BiquadReport, ObjectType::BiquadReport, TReadSlot::None, 0,
     StatisticsRequestId, "", 0, 0, "", TBiquadReport::Size, true, TTelemetryKind::Biquad, ""},
    {TDeviceRole::WheelBase, ObjectType::FfbReport, ObjectType::FfbReport, TReadSlot::None, 0, StatisticsRequestId,
     "", 0, 0, "", TFFBReport::Size, true, TTelemetryKind::Ffb, ""},
    // The shifter answers every read under one request id; its replies are told apart by kind.
    {TDeviceRole::Shifter, 0, ShifterReportKind::FirmwareVersion, TReadSlot::None, 0, ShifterRequestId,
     "LoadShifterFWVersion", 0, 0, "", TFirmwareVersion::Size, false, std::nullopt, ""},
    {TDeviceRole::Shifter, 1, ShifterReportKind::Config, TReadSlot::None, 0, ShifterRequestId, "LoadShifterConfig",
     0, 6, "Shifter", TShifterConfig::Size, false, std::nullopt, ""},
    {TDeviceRole::Shifter, 2, ShifterReportKind::Position, TReadSlot::None, 0, ShifterRequestId, "LoadShifterPos",
     0, 0, "", TShifterPosReport::Size, false, std::nullopt, ""},
}};

// The row of an object by its device and type (byte 4 of its read). Only names the catalogue holds
// are asked for, so a miss is a programming error that the compiler catches where it is constant.
constexpr const TObjectRow& ObjectRow(TDeviceRole device, uint8_t type) {
  for (const TObjectRow& row : Objects)
    if (row.device == device && row.type == type) return row;
  throw std::invalid_argument("no such object");
}
constexpr const TObjectRow& WheelBaseObject(uint8_t type) { return ObjectRow(TDeviceRole::WheelBase, type); }

// The row of a reply, by the type (wheel base) or kind (shifter) it starts with; none for an
// unknown one.
constexpr const TObjectRow* FindReply(TDeviceRole device, uint8_t replyType) {
  for (const TObjectRow& row : Objects)
    if (row.device == device && row.replyType == replyType) return &row;
  return nullptr;
}

// The wheel base object read under `requestId`; none for the ids no read of its own uses (the
// statistics' 255, a profile's 254).
constexpr const TObjectRow* FindWheelBaseRead(uint8_t requestId) {
  for (const TObjectRow& row : Objects)
    if (row.device == TDeviceRole::WheelBase && !row.streamed && row.requestId == requestId) return &row;
  return nullptr;
}

// The wheel base object whose record a profile file keeps in `section`; none for another name.
constexpr const TObjectRow* FindProfileSection(std::string_view section) {
  for (const TObjectRow& row : Objects)
    if (!section.empty() && row.profileSection == section) return &row;
  return nullptr;
}

// The streamed statistics object of a telemetry kind; none for the joystick, which is no object.
constexpr const TObjectRow* FindTelemetryObject(TTelemetryKind kind) {
  for (const TObjectRow& row : Objects)
    if (row.telemetry == kind) return &row;
  return nullptr;
}

}  // namespace brevak
