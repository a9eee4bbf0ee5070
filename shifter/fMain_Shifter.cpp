// The shifter: asking for its configuration and reading its reports. The Shifter tab's options,
// gear display, LED effects and calibration grid build on these two.

#include <span>

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

#include "app/fMain.h"
#include "ui_TabShifter.h"
#include "wheelbase/uLittleEndian.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

void TMainForm::LoadShifterConfig() {
  Recv(FCurrentShifter, 0, 0, 0, ShifterRequestId, QStringLiteral("LoadShifterFWVersion"));
  Recv(FCurrentShifter, 0, 1, 0, ShifterRequestId, QStringLiteral("LoadShifterConfig"));
  const QSignalBlocker quiet(uiShifter->comboDebugStat);
  uiShifter->comboDebugStat->setCurrentIndex(0);
}

void TMainForm::DecodeShifterReport(THidDevice*, uint8_t reportID, const QByteArray& data) {
  if (FSleeping || reportID != ReplyReportId) return;
  const std::span<const uint8_t> body(reinterpret_cast<const uint8_t*>(data.constData()),
                                      static_cast<size_t>(data.size()));
  const std::span<const uint8_t> payload = body.size() > 2 ? body.subspan(2) : std::span<const uint8_t>();
  switch (le::Get<uint8_t>(body, 0)) {
    case ShifterReportKind::FirmwareVersion:
      uiShifter->shifterFWVersion->setText(QString::fromStdString(TFirmwareVersion::Decode(payload).ToString()));
      break;
    case ShifterReportKind::Config:
      // The configuration asked for is acknowledged once; an unrequested one is not.
      if (FProfileLoading.IsSet(ShifterLoadingKey)) {
        SendAck(FCurrentShifter, ShifterRequestId);
        FProfileLoading.Mark(ShifterLoadingKey, false);
      }
      break;
    default:
      break;
  }
}

}  // namespace brevak
