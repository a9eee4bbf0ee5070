#pragma once
// The real main window on its Shifter tab with the emulated shifter: the requests the shifter
// received by name, and its reports sent on its behalf.

#include <QStringList>

#include "WindowFixture.h"
#include "wheelbase/uWheelBase.h"

namespace brevak::testkit {

// The name the program gives a shifter packet in its status messages; an acknowledgement reads
// "Ack-" + the id it answers.
inline QString ShifterRequestName(const TPacketBytes& p) {
  if (p.size() < 9 || p[0] != 20) return QStringLiteral("?");
  switch (p[3]) {
    case 0:
      switch (p[4]) {
        case 0: return QStringLiteral("LoadShifterFWVersion");
        case 1: return QStringLiteral("LoadShifterConfig");  // also sent as "LoadShifterStat"
        case 2: return QStringLiteral("LoadShifterPos");
        default: return QStringLiteral("Read-%1").arg(p[4]);
      }
    case 1: return QStringLiteral("Shifter");
    case 4: return QStringLiteral("FactoryReset");
    case 6: return QStringLiteral("ShifterCalibrate");
    case 7: return QStringLiteral("ShifterDoneCalibrate");
    case 8: return QStringLiteral("ShifterReload");
    case 0x90: return QStringLiteral("Ack-%1").arg(p[5]);
    default: return QStringLiteral("Op-%1").arg(p[3]);
  }
}

class TShifterWindow : public TWindowFixture {
 public:
  // Only the shifter, unless the test needs the wheel base too.
  explicit TShifterWindow(TOptions options = Devices(false, true)) : TWindowFixture(options) {}

  // Shows the window on its Shifter tab once the shifter is in use (the tab's labels follow the
  // shifter only while they are on the screen), and waits until the configuration that showing
  // it asks for has been read and acknowledged.
  bool ShowShifterTab() {
    if (!Settle()) return false;
    form->show();
    Show("TabShifter");
    return WaitFor([this] { return form->ProfileLoading().Value(QStringLiteral("LoadShifter")) == QLatin1String("0"); }) &&
           Sync(*shifter, EmulatedShifter::Interface);
  }

  // The names of the requests the shifter received since its last clear, in order.
  QStringList ShifterRequests() const {
    QStringList names;
    for (const TPacketBytes& packet : ReceivedPackets(*shifter)) names << ShifterRequestName(packet);
    return names;
  }
  TPacketBytes LastShifterPacket(const QString& request) const {
    const std::vector<TPacketBytes> packets = ReceivedPackets(*shifter);
    for (auto it = packets.rbegin(); it != packets.rend(); ++it)
      if (ShifterRequestName(*it) == request) return *it;
    return {};
  }

  // A report from the shifter, handled by the window when this returns.
  bool Inject(std::vector<uint8_t> report) {
    report.resize(std::max(report.size(), EmulatedInputReportSize), 0);
    shifter->InjectInputReport(EmulatedShifter::Interface, report);
    return Sync(*shifter, EmulatedShifter::Interface);
  }
  bool InjectGears(uint16_t word) { return Inject({ShifterGearReportId, uint8_t(word), uint8_t(word >> 8)}); }
  template <class TRecord>
  bool InjectData(uint8_t kind, const TRecord& record) {
    std::vector<uint8_t> report = {ReplyReportId, kind, ShifterRequestId};
    const auto payload = record.Encode();
    report.insert(report.end(), payload.begin(), payload.end());
    return Inject(report);
  }
  bool InjectPosition(const TShifterPosReport& r) { return InjectData(ShifterReportKind::Position, r); }
  bool InjectConfig(const TShifterConfig& c) { return InjectData(ShifterReportKind::Config, c); }

  QString LoadShifterMark() const { return form->ProfileLoading().Value(QStringLiteral("LoadShifter")); }
};

}  // namespace brevak::testkit
