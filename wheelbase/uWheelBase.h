#pragma once
// The payload records that the wheel base and the shifter exchange with the program, their object
// types, the code tables behind the hardware combo boxes and the bit helpers of the LED effect mask.
//
// Records are packed and little-endian on the wire; multi-byte fields may sit at odd offsets
// (maxForce at 47). They are never cast from or to a buffer: Decode and Encode go field by field
// through the record's VisitFields list (see uRecordCodec.h). Decode takes a payload body of any
// length; a short body reads as if padded with zeros. Booleans are written as 0/1 and any non-zero
// byte reads as true.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "wheelbase/uRecordCodec.h"

namespace brevak {

// A packet buffer handed on together with its length.
using PAbsByteArray = std::span<const uint8_t>;

// Object types: the first byte of a wheel base reply, and byte 4 of the matching read request.
namespace ObjectType {
inline constexpr uint8_t FirmwareVersion = 0;
inline constexpr uint8_t JoystickConfig = 1;
inline constexpr uint8_t MotorConfig = 2;
inline constexpr uint8_t WheelBaseConfig = 3;
inline constexpr uint8_t Telemetry = 4;  // acknowledged, never read
inline constexpr uint8_t UserEffectConfig = 5;
inline constexpr uint8_t GeneralConfig = 6;
// Live statistics, sent by the wheel base on its own with request id 255.
inline constexpr uint8_t EncoderReport = 160;
inline constexpr uint8_t PwmReport = 161;
inline constexpr uint8_t CalculatedData = 175;
inline constexpr uint8_t BiquadReport = 176;
inline constexpr uint8_t FfbReport = 254;
}  // namespace ObjectType

// Kinds of the shifter's data reports (first byte after report id 65).
namespace ShifterReportKind {
inline constexpr uint8_t Position = 0x15;
inline constexpr uint8_t Config = 0x16;
inline constexpr uint8_t FirmwareVersion = 0x19;
}  // namespace ShifterReportKind

// Input report 1: the wheel base's joystick axes, the shifter's gear word.
inline constexpr uint8_t JoystickReportId = 1;
inline constexpr uint8_t ShifterGearReportId = 1;

#pragma pack(push, 1)

// Object type 0; the shifter's firmware report (kind 0x19) carries the same four bytes.
struct TFirmwareVersion {
  static constexpr size_t Size = 4;
  std::array<uint8_t, 4> parts{};

  std::string ToString() const;  // "1.2.3.4"
  bool operator==(const TFirmwareVersion&) const = default;
  template <class F>
  constexpr void VisitFields(F&& f) {
    parts = f("parts", parts);
  }
  static TFirmwareVersion Decode(std::span<const uint8_t> body) { return detail::DecodeRecord<TFirmwareVersion>(body); }
  std::array<uint8_t, Size> Encode() const { return detail::EncodeRecord(*this); }
};

// Object type 1: the joystick axis ranges.
struct TJoystickConfig {
  static constexpr size_t Size = 48;
  int32_t xAxisMin{}, xAxisMax{};
  int32_t yAxisMin{}, yAxisMax{};
  int32_t zAxisMin{}, zAxisMax{};
  int32_t rxAxisMin{}, rxAxisMax{};
  int32_t ryAxisMin{}, ryAxisMax{};
  int32_t rzAxisMin{}, rzAxisMax{};

  bool operator==(const TJoystickConfig&) const = default;
  template <class F>
  constexpr void VisitFields(F&& f) {
    xAxisMin = f("xAxisMin", xAxisMin);
    xAxisMax = f("xAxisMax", xAxisMax);
    yAxisMin = f("yAxisMin", yAxisMin);
    yAxisMax = f("yAxisMax", yAxisMax);
    zAxisMin = f("zAxisMin", zAxisMin);
    zAxisMax = f("zAxisMax", zAxisMax);
    rxAxisMin = f("rxAxisMin", rxAxisMin);
    rxAxisMax = f("rxAxisMax", rxAxisMax);
    ryAxisMin = f("ryAxisMin", ryAxisMin);
    ryAxisMax = f("ryAxisMax", ryAxisMax);
    rzAxisMin = f("rzAxisMin", rzAxisMin);
    rzAxisMax = f("rzAxisMax", rzAxisMax);
  }
  static TJoystickConfig Decode(std::span<const uint8_t> body) { return detail::DecodeRecord<TJoystickConfig>(body); }
  std::array<uint8_t, Size> Encode() const { return detail::EncodeRecord(*this); }
};

// Object type 2: motor, encoder, PWM and PID settings.
struct TMotorConfig {
  static constexpr size_t Size = 30;
  uint8_t pwmMode{};    // PwmModeItems code
  uint16_t pwmFreq{};   // Hz, one of PwmFreqItems
  bool absEncoder{};
  bool zIndex{};
  bool reverseEncoder{};
  uint32_t PPR{};
  uint8_t pidMode{};        // 0 automatic, 1 manual
  uint8_t ctrlDirection{};  // 0 direct, 1 reverse
  float Kp{};
  float Ki{};
  float Kd{};
  uint32_t sampleTime{};  // ms
  uint16_t ffbFreq{};     // Hz, one of FfbFreqItems

  bool operator==(const TMotorConfig&) const = default;
  template <class F>
  constexpr void VisitFields(F&& f) {
    pwmMode = f("pwmMode", pwmMode);
    pwmFreq = f("pwmFreq", pwmFreq);
    absEncoder = f("absEncoder", absEncoder);
    zIndex = f("zIndex", zIndex);
    reverseEncoder = f("reverseEncoder", reverseEncoder);
    PPR = f("PPR", PPR);
    pidMode = f("pidMode", pidMode);
    ctrlDirection = f("ctrlDirection", ctrlDirection);
    Kp = f("Kp", Kp);
    Ki = f("Ki", Ki);
    Kd = f("Kd", Kd);
    sampleTime = f("sampleTime", sampleTime);
    ffbFreq = f("ffbFreq", ffbFreq);
  }
  static TMotorConfig Decode(std::span<const uint8_t> body) { return detail::DecodeRecord<TMotorConfig>(body); }
  std::array<uint8_t, Size> Encode() const { return detail::EncodeRecord(*this); }
};

// Object type 3: the profile's force, filter and gain settings. Gains travel as track bar
// position x 100; forces and filter cut-offs raw.
struct TWheelBaseConfig {
  static constexpr size_t Size = 50;
  float qFactor{};
  float peakGain{};
  uint16_t steeringAngle{};  // degrees
  uint16_t stopForce{};
  uint16_t minForce{};
  uint16_t overAllFilter{};  // cut-off frequencies in Hz
  uint16_t damperFilter{};
  uint16_t inertiaFilter{};
  uint16_t frictionFilter{};
  uint16_t totalForceGain{};
  uint16_t constantGain{};
  uint16_t rampGain{};
  uint16_t squareGain{};
  uint16_t sineGain{};
  uint16_t triangleGain{};
  uint16_t sawtoothUpGain{};
  uint16_t sawtoothDownGain{};
  uint16_t springGain{};
  uint16_t damperGain{};
  uint16_t inertiaGain{};
  uint16_t frictionGain{};
  bool enableTelemetryFfb{};
  uint16_t maxForce{};  // at the odd offset 47
  bool reverseForce{};

  bool operator==(const TWheelBaseConfig&) const = default;
  template <class F>
  constexpr void VisitFields(F&& f) {
    qFactor = f("qFactor", qFactor);
    peakGain = f("peakGain", peakGain);
    steeringAngle = f("steeringAngle", steeringAngle);
    stopForce = f("stopForce", stopForce);
    minForce = f("minForce", minForce);
    overAllFilter = f("overAllFilter", overAllFilter);
    damperFilter = f("damperFilter", damperFilter);
    inertiaFilter = f("inertiaFilter", inertiaFilter);
    frictionFilter = f("frictionFilter", frictionFilter);
    totalForceGain = f("totalForceGain", totalForceGain);
    constantGain = f("constantGain", constantGain);
    rampGain = f("rampGain", rampGain);
    squareGain = f("squareGain", squareGain);
    sineGain = f("sineGain", sineGain);
    triangleGain = f("triangleGain", triangleGain);
    sawtoothUpGain = f("sawtoothUpGain", sawtoothUpGain);
    sawtoothDownGain = f("sawtoothDownGain", sawtoothDownGain);
    springGain = f("springGain", springGain);
    damperGain = f("damperGain", damperGain);
    inertiaGain = f("inertiaGain", inertiaGain);
    frictionGain = f("frictionGain", frictionGain);
    enableTelemetryFfb = f("enableTelemetryFfb", enableTelemetryFfb);
    maxForce = f("maxForce", maxForce);
    reverseForce = f("reverseForce", reverseForce);
  }
  static TWheelBaseConfig Decode(std::span<const uint8_t> body) { return detail::DecodeRecord<TWheelBaseConfig>(body); }
  std::array<uint8_t, Size> Encode() const { return detail::EncodeRecord(*this); }
};

// Object type 5: the user effects. The enable flags run damper, inertia, friction, spring, unlike
// the force/gain pairs.
struct TUserEffectConfig {
  static constexpr size_t Size = 28;
  uint16_t damperForce{};
  uint16_t damperGain{};
  uint16_t frictionForce{};
  uint16_t frictionGain{};
  uint16_t inertiaForce{};
  uint16_t inertiaGain{};
  uint16_t springForce{};
  uint16_t springGain{};
  uint16_t eOffset{};
  uint16_t eGain{};
  uint16_t eSaturation{};
  uint16_t eCoefficent{};  // spelled as the firmware spells it
  bool enableDamper{};
  bool enableInertia{};
  bool enableFriction{};
  bool enableSpring{};

  bool operator==(const TUserEffectConfig&) const = default;
  template <class F>
  constexpr void VisitFields(F&& f) {
    damperForce = f("damperForce", damperForce);
    damperGain = f("damperGain", damperGain);
    frictionForce = f("frictionForce", frictionForce);
    frictionGain = f("frictionGain", frictionGain);
    inertiaForce = f("inertiaForce", inertiaForce);
    inertiaGain = f("inertiaGain", inertiaGain);
    springForce = f("springForce", springForce);
    springGain = f("springGain", springGain);
    eOffset = f("eOffset", eOffset);
    eGain = f("eGain", eGain);
    eSaturation = f("eSaturation", eSaturation);
    eCoefficent = f("eCoefficent", eCoefficent);
    enableDamper = f("enableDamper", enableDamper);
    enableInertia = f("enableInertia", enableInertia);
    enableFriction = f("enableFriction", enableFriction);
    enableSpring = f("enableSpring", enableSpring);
  }
  static TUserEffectConfig Decode(std::span<const uint8_t> body) { return detail::DecodeRecord<TUserEffectConfig>(body); }
  std::array<uint8_t, Size> Encode() const { return detail::EncodeRecord(*this); }
};

// Object type 6: the Preferences dialog.
struct TGeneralConfig {
  static constexpr size_t Size = 6;
  float forceMultiplier{};
  bool enableEncoderPosFix{};
  bool enableDebug{};

  bool operator==(const TGeneralConfig&) const = default;
  template <class F>
  constexpr void VisitFields(F&& f) {
    forceMultiplier = f("forceMultiplier", forceMultiplier);
    enableEncoderPosFix = f("enableEncoderPosFix", enableEncoderPosFix);
    enableDebug = f("enableDebug", enableDebug);
  }
  static TGeneralConfig Decode(std::span<const uint8_t> body) { return detail::DecodeRecord<TGeneralConfig>(body); }
  std::array<uint8_t, Size> Encode() const { return detail::EncodeRecord(*this); }
};

// Object type 160: encoder statistics.
struct TEncoderReport {
  static constexpr size_t Size = 36;
  int32_t CurrentPos{};
  int32_t MaxPos{};
  float Speed{};
  float maxSpeed{};
  float maxAcceleration{};
  int32_t zPositivePos{};
  int32_t zNegativePos{};
  int32_t PPR{};
  int32_t CPR{};

  bool operator==(const TEncoderReport&) const = default;
  template <class F>
  constexpr void VisitFields(F&& f) {
    CurrentPos = f("CurrentPos", CurrentPos);
    MaxPos = f("MaxPos", MaxPos);
    Speed = f("Speed", Speed);
    maxSpeed = f("maxSpeed", maxSpeed);
    maxAcceleration = f("maxAcceleration", maxAcceleration);
    zPositivePos = f("zPositivePos", zPositivePos);
    zNegativePos = f("zNegativePos", zNegativePos);
    PPR = f("PPR", PPR);
    CPR = f("CPR", CPR);
  }
  static TEncoderReport Decode(std::span<const uint8_t> body) { return detail::DecodeRecord<TEncoderReport>(body); }
  std::array<uint8_t, Size> Encode() const { return detail::EncodeRecord(*this); }
};

// Object type 161: PWM stage statistics.
struct TPWMReport {
  static constexpr size_t Size = 5;
  uint8_t mode{};  // PwmModeItems code
  uint16_t freq{};  // Hz
  int16_t period{};

  bool operator==(const TPWMReport&) const = default;
  template <class F>
  constexpr void VisitFields(F&& f) {
    mode = f("mode", mode);
    freq = f("freq", freq);
    period = f("period", period);
  }
  static TPWMReport Decode(std::span<const uint8_t> body) { return detail::DecodeRecord<TPWMReport>(body); }
  std::array<uint8_t, Size> Encode() const { return detail::EncodeRecord(*this); }
};

// Object type 175: the calculated forces.
struct TCalculatedData {
  static constexpr size_t Size = 16;
  float totalForce{};
  float stopForce{};
  float totalForceGain{};
  float userForce{};

  bool operator==(const TCalculatedData&) const = default;
  template <class F>
  constexpr void VisitFields(F&& f) {
    totalForce = f("totalForce", totalForce);
    stopForce = f("stopForce", stopForce);
    totalForceGain = f("totalForceGain", totalForceGain);
    userForce = f("userForce", userForce);
  }
  static TCalculatedData Decode(std::span<const uint8_t> body) { return detail::DecodeRecord<TCalculatedData>(body); }
  std::array<uint8_t, Size> Encode() const { return detail::EncodeRecord(*this); }
};

// Object type 176: the state of one low-pass filter. The two 4-byte groups are the firmware's own
// and are carried through untouched.
struct TBiquadReport {
  static constexpr size_t Size = 45;
  uint8_t filter{};  // 0 overall, 1 damper, 2 inertia, 3 friction
  std::array<uint8_t, 4> unused1{};
  float a0{};
  float a1{};
  float a2{};
  float b1{};
  float b2{};
  float Fc{};
  float Q{};
  std::array<uint8_t, 4> unused2{};
  float z1{};
  float z2{};

  bool operator==(const TBiquadReport&) const = default;
  template <class F>
  constexpr void VisitFields(F&& f) {
    filter = f("filter", filter);
    unused1 = f("unused1", unused1);
    a0 = f("a0", a0);
    a1 = f("a1", a1);
    a2 = f("a2", a2);
    b1 = f("b1", b1);
    b2 = f("b2", b2);
    Fc = f("Fc", Fc);
    Q = f("Q", Q);
    unused2 = f("unused2", unused2);
    z1 = f("z1", z1);
    z2 = f("z2", z2);
  }
  static TBiquadReport Decode(std::span<const uint8_t> body) { return detail::DecodeRecord<TBiquadReport>(body); }
  std::array<uint8_t, Size> Encode() const { return detail::EncodeRecord(*this); }
};

// Object type 254: the forces of the active effects.
struct TFFBReport {
  static constexpr size_t Size = 48;
  float constantForce{};
  float rampForce{};
  float springForce{};
  float damperForce{};
  float inertiaForce{};
  float frictionForce{};
  float squareForce{};
  float triangleForce{};
  float sineForce{};
  float sawUpForce{};
  float sawDownForce{};
  float totalForce{};

  bool operator==(const TFFBReport&) const = default;
  template <class F>
  constexpr void VisitFields(F&& f) {
    constantForce = f("constantForce", constantForce);
    rampForce = f("rampForce", rampForce);
    springForce = f("springForce", springForce);
    damperForce = f("damperForce", damperForce);
    inertiaForce = f("inertiaForce", inertiaForce);
    frictionForce = f("frictionForce", frictionForce);
    squareForce = f("squareForce", squareForce);
    triangleForce = f("triangleForce", triangleForce);
    sineForce = f("sineForce", sineForce);
    sawUpForce = f("sawUpForce", sawUpForce);
    sawDownForce = f("sawDownForce", sawDownForce);
    totalForce = f("totalForce", totalForce);
  }
  static TFFBReport Decode(std::span<const uint8_t> body) { return detail::DecodeRecord<TFFBReport>(body); }
  std::array<uint8_t, Size> Encode() const { return detail::EncodeRecord(*this); }
};

// The body of the wheel base's input report 1 (the bytes after the report id).
struct TJoystickReport {
  static constexpr size_t Size = 28;
  std::array<uint8_t, 4> unused{};
  int32_t x{};  // the axis the wheel animation follows
  int32_t y{};
  int32_t z{};
  int32_t rx{};
  int32_t ry{};
  int32_t rz{};

  bool operator==(const TJoystickReport&) const = default;
  template <class F>
  constexpr void VisitFields(F&& f) {
    unused = f("unused", unused);
    x = f("x", x);
    y = f("y", y);
    z = f("z", z);
    rx = f("rx", rx);
    ry = f("ry", ry);
    rz = f("rz", rz);
  }
  static TJoystickReport Decode(std::span<const uint8_t> body) { return detail::DecodeRecord<TJoystickReport>(body); }
  std::array<uint8_t, Size> Encode() const { return detail::EncodeRecord(*this); }
};

// The shifter's configuration: payload of report kind 0x16 and of the "Shifter" write.
// Line positions are in device units 0..4095.
struct TShifterConfig {
  static constexpr size_t Size = 31;
  uint8_t shifterType{};  // 0 H-pattern, 1 sequential
  uint16_t lineX1{};
  uint16_t lineX2{};
  uint16_t lineX3{};
  uint16_t lineY1{};
  uint16_t lineY2{};
  bool enableLED{};
  uint32_t ledEffects{};  // effect k of the LED list is bit 31 - k
  bool analogMode{};      // false: I2C sensor
  std::array<uint8_t, 8> reserved{};
  uint8_t inversionMode{};  // 0 none, 1 X, 2 Y, 3 both
  uint8_t filterFactor{};
  uint32_t fadeColor{};  // 0x00BBGGRR

  bool operator==(const TShifterConfig&) const = default;
  template <class F>
  constexpr void VisitFields(F&& f) {
    shifterType = f("shifterType", shifterType);
    lineX1 = f("lineX1", lineX1);
    lineX2 = f("lineX2", lineX2);
    lineX3 = f("lineX3", lineX3);
    lineY1 = f("lineY1", lineY1);
    lineY2 = f("lineY2", lineY2);
    enableLED = f("enableLED", enableLED);
    ledEffects = f("ledEffects", ledEffects);
    analogMode = f("analogMode", analogMode);
    reserved = f("reserved", reserved);
    inversionMode = f("inversionMode", inversionMode);
    filterFactor = f("filterFactor", filterFactor);
    fadeColor = f("fadeColor", fadeColor);
  }
  static TShifterConfig Decode(std::span<const uint8_t> body) { return detail::DecodeRecord<TShifterConfig>(body); }
  std::array<uint8_t, Size> Encode() const { return detail::EncodeRecord(*this); }
};

// The shifter's position report (kind 0x15), device units 0..4095.
struct TShifterPosReport {
  static constexpr size_t Size = 12;
  uint16_t posX{};
  uint16_t posY{};
  uint16_t xMin{};
  uint16_t xMax{};
  uint16_t yMin{};
  uint16_t yMax{};

  bool operator==(const TShifterPosReport&) const = default;
  template <class F>
  constexpr void VisitFields(F&& f) {
    posX = f("posX", posX);
    posY = f("posY", posY);
    xMin = f("xMin", xMin);
    xMax = f("xMax", xMax);
    yMin = f("yMin", yMin);
    yMax = f("yMax", yMax);
  }
  static TShifterPosReport Decode(std::span<const uint8_t> body) { return detail::DecodeRecord<TShifterPosReport>(body); }
  std::array<uint8_t, Size> Encode() const { return detail::EncodeRecord(*this); }
};

#pragma pack(pop)

static_assert(detail::IsWireRecord<TFirmwareVersion, TFirmwareVersion::Size>);
static_assert(detail::IsWireRecord<TJoystickConfig, TJoystickConfig::Size>);
static_assert(detail::IsWireRecord<TMotorConfig, TMotorConfig::Size>);
static_assert(detail::IsWireRecord<TWheelBaseConfig, TWheelBaseConfig::Size>);
static_assert(detail::IsWireRecord<TUserEffectConfig, TUserEffectConfig::Size>);
static_assert(detail::IsWireRecord<TGeneralConfig, TGeneralConfig::Size>);
static_assert(detail::IsWireRecord<TEncoderReport, TEncoderReport::Size>);
static_assert(detail::IsWireRecord<TPWMReport, TPWMReport::Size>);
static_assert(detail::IsWireRecord<TCalculatedData, TCalculatedData::Size>);
static_assert(detail::IsWireRecord<TBiquadReport, TBiquadReport::Size>);
static_assert(detail::IsWireRecord<TFFBReport, TFFBReport::Size>);
static_assert(detail::IsWireRecord<TJoystickReport, TJoystickReport::Size>);
static_assert(detail::IsWireRecord<TShifterConfig, TShifterConfig::Size>);
static_assert(detail::IsWireRecord<TShifterPosReport, TShifterPosReport::Size>);

// ---- Code tables of the hardware combo boxes: item index <-> device code ----

struct TCodeItem {
  std::string_view text;  // the combo box item's caption
  uint16_t code;
};

// pwmFreq combo, in item order.
inline constexpr std::array<TCodeItem, 9> PwmFreqItems{{
    {"16.8 kHz", 16800},
    {"8.4 kHz", 8400},
    {"5.6 kHz", 5600},
    {"4.2 kHz", 4200},
    {"3.36 kHz", 3360},
    {"2.1 kHz", 2100},
    {"1.0 kHz", 1000},
    {"500 Hz", 500},
    {"250 Hz", 250},
}};

// comboFFBFreq combo.
inline constexpr std::array<TCodeItem, 7> FfbFreqItems{{
    {"1 kHz", 1000},
    {"1.5 kHz", 1500},
    {"2 kHz", 2000},
    {"2.5 kHz", 2500},
    {"3 kHz", 3000},
    {"3.5 kHz", 3500},
    {"4 kHz", 4000},
}};

// pwmMode combo; the item index is the code.
inline constexpr std::array<TCodeItem, 4> PwmModeItems{{
    {"None", 0},
    {"PWM +/- (H-Bridge)", 1},
    {"PWM & Dir", 2},
    {"PWM 0..50..100", 3},
}};

// Unlisted codes and indexes fall back to these items: no input leaves a combo without a value.
inline constexpr int DefaultPwmFreqIndex = 0;  // 16.8 kHz
inline constexpr int DefaultFfbFreqIndex = 3;  // 2.5 kHz

namespace detail {
template <size_t N>
constexpr int IndexOfCode(const std::array<TCodeItem, N>& items, uint16_t code, int fallback) {
  for (size_t i = 0; i < N; ++i)
    if (items[i].code == code) return static_cast<int>(i);
  return fallback;
}
template <size_t N>
constexpr uint16_t CodeAtIndex(const std::array<TCodeItem, N>& items, int index, uint16_t fallback) {
  return index >= 0 && static_cast<size_t>(index) < N ? items[static_cast<size_t>(index)].code : fallback;
}
}  // namespace detail

constexpr int PwmFreqToIndex(uint16_t freq) {
  return detail::IndexOfCode(PwmFreqItems, freq, DefaultPwmFreqIndex);
}
constexpr uint16_t IndexToPwmFreq(int index) {
  return detail::CodeAtIndex(PwmFreqItems, index, PwmFreqItems[DefaultPwmFreqIndex].code);
}
constexpr int FfbFreqToIndex(uint16_t freq) {
  return detail::IndexOfCode(FfbFreqItems, freq, DefaultFfbFreqIndex);
}
constexpr uint16_t IndexToFfbFreq(int index) {
  return detail::CodeAtIndex(FfbFreqItems, index, FfbFreqItems[DefaultFfbFreqIndex].code);
}
// No selection (-1) or an unknown index writes mode 0, "None".
constexpr uint8_t IndexToPwmMode(int index) {
  return static_cast<uint8_t>(detail::CodeAtIndex(PwmModeItems, index, 0));
}

// ---- Bit helpers of the shifter's LED effect mask (bit 0 = least significant) ----
// A bit number outside 0..31 names no bit: it reads as clear and changes nothing.

constexpr bool IsBitSet(uint32_t value, int bit) {
  return bit >= 0 && bit < 32 && ((value >> bit) & 1u) != 0;
}
constexpr uint32_t SetBit(uint32_t value, int bit) {
  return bit >= 0 && bit < 32 ? value | (uint32_t{1} << bit) : value;
}
constexpr uint32_t ClearBit(uint32_t value, int bit) {
  return bit >= 0 && bit < 32 ? value & ~(uint32_t{1} << bit) : value;
}
// Bit 31 - k: effect k of the LED effect list.
constexpr bool IsBitSetFromTop(uint32_t value, int k) {
  return k >= 0 && k < 32 && IsBitSet(value, 31 - k);
}

}  // namespace brevak
