#pragma once
// What the devices receive for each of the user's main actions, request by request (the names the
// status messages give them, acknowledgements left out), and the frame of each write. The window
// tests on the emulated devices and the test on the real kernel both hold the devices to these.

#include <QStringList>
#include <optional>

#include <QTest>

#include "WindowFixture.h"

namespace brevak::testkit {

// Base tab, Apply.
inline const QStringList ApplyRequests = {"Wheelbase", "User effect"};
// Hardware tab, Save: the writes, kept outside the profiles, and the restart that takes them up.
inline const QStringList HardwareSaveRequests = {"Joystick", "Motor", "Save-11", "Restart"};
// Setup > Preferences, OK.
inline const QStringList PreferencesOkRequests = {"GeneralConfig", "Save-11"};
// Shifter tab, Save.
inline const QStringList ShifterSaveRequests = {"Shifter"};
// Base tab, Load of the profile in `slot` (6..10): the load, its three reads, then the Apply that
// follows once all three are answered.
inline QStringList ProfileLoadRequests(int slot) {
  return QStringList{QStringLiteral("Load-%1").arg(slot), "LoadWheelBase", "LoadUserEffect", "LoadTelemetry"} +
         ApplyRequests;
}

// The frame of a write: its length, object type and index (bytes 1, 4 and 6; byte 7 the payload
// length); the general configuration's type byte is left unassigned.
struct TWriteFrame {
  uint8_t length;
  std::optional<uint8_t> type;
  uint8_t index;
};
inline std::optional<TWriteFrame> WriteFrameOf(const QString& request) {
  if (request == QLatin1String("Wheelbase")) return TWriteFrame{59, 3, 0};
  if (request == QLatin1String("User effect")) return TWriteFrame{37, 5, 3};
  if (request == QLatin1String("Joystick")) return TWriteFrame{57, 1, 1};
  if (request == QLatin1String("Motor")) return TWriteFrame{39, 2, 2};
  if (request == QLatin1String("GeneralConfig")) return TWriteFrame{15, std::nullopt, 5};
  if (request == QLatin1String("Shifter")) return TWriteFrame{40, 0, 6};
  return std::nullopt;
}

// Checks a write packet of `request` against its frame in `slot`, and its checksum (the first
// payload byte XOR 0x69).
inline void VerifyWrite(const TPacketBytes& p, const QString& request, uint8_t slot) {
  const std::optional<TWriteFrame> frame = WriteFrameOf(request);
  QVERIFY2(frame.has_value(), qPrintable(request));
  QCOMPARE(p.size(), size_t(frame->length));
  QCOMPARE(p[0], uint8_t(20));
  QCOMPARE(p[1], frame->length);
  QCOMPARE(p[2], slot);
  QCOMPARE(p[3], uint8_t(1));
  if (frame->type) QCOMPARE(p[4], *frame->type);
  QCOMPARE(p[6], frame->index);
  QCOMPARE(p[7], uint8_t(frame->length - 9));
  QCOMPARE(p[frame->length - 1], uint8_t(p[8] ^ 0x69));
}

}  // namespace brevak::testkit
