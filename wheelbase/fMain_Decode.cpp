// Turning the wheel base's input reports into the state of the window: the joystick axes, the
// replies to the configuration reads, and their acknowledgement.

#include <cmath>
#include <span>

#include "app/fMain.h"
#include "app/controls/TTrackBar.h"
#include "ui_TabBase.h"
#include "ui_TabHardware.h"
#include "wheelbase/fSettings.h"
#include "wheelbase/uLittleEndian.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

namespace {
// Gains travel multiplied by 100; the track bars show 0..100.
int GainPosition(uint16_t wire) { return wire / 100; }

// The filter's Q factor and peak gain show four decimals (their edits round to them); a value that
// is no number can't be shown and reads as 0.
double FilterValue(float wire) { return std::isfinite(wire) ? double(wire) : 0.0; }
}  // namespace

void TMainForm::DecodeWheelBaseReport(uint8_t reportID, const QByteArray& data, int offset) {
  if (FSleeping) return;
  const std::span<const uint8_t> body(reinterpret_cast<const uint8_t*>(data.constData()),
                                      static_cast<size_t>(data.size()));
  if (reportID == JoystickReportId) {
    const TJoystickReport joystick = TJoystickReport::Decode(body);
    ShowJoystickReport(joystick);
    WheelAnimationStep(joystick.x);
    return;
  }
  if (reportID != ReplyReportId) return;

  const size_t s = offset == 1 ? 1 : 0;
  const auto type = le::Get<uint8_t>(body, s);
  const auto id = le::Get<uint8_t>(body, s + 1);
  if (id != StatisticsRequestId && !FRequestQ.IsSet(QString::number(id))) return;
  const std::span<const uint8_t> payload = body.size() > s + 2 ? body.subspan(s + 2) : std::span<const uint8_t>();

  switch (type) {
    case ObjectType::FirmwareVersion: {
      const QString version = QString::fromStdString(TFirmwareVersion::Decode(payload).ToString());
      SetSysLog(QStringLiteral("FW Version: ") + version);
      FStatusPanels->SetText(FirmwarePanel, version);
      break;
    }
    case ObjectType::JoystickConfig: {
      const TJoystickConfig c = TJoystickConfig::Decode(payload);
      uiHardware->xAxisMin->setValue(c.xAxisMin);
      uiHardware->xAxisMax->setValue(c.xAxisMax);
      uiHardware->yAxisMin->setValue(c.yAxisMin);
      uiHardware->yAxisMax->setValue(c.yAxisMax);
      uiHardware->zAxisMin->setValue(c.zAxisMin);
      uiHardware->zAxisMax->setValue(c.zAxisMax);
      uiHardware->rxAxisMin->setValue(c.rxAxisMin);
      uiHardware->rxAxisMax->setValue(c.rxAxisMax);
      uiHardware->ryAxisMin->setValue(c.ryAxisMin);
      uiHardware->ryAxisMax->setValue(c.ryAxisMax);
      uiHardware->rzAxisMin->setValue(c.rzAxisMin);
      uiHardware->rzAxisMax->setValue(c.rzAxisMax);
      break;
    }
    case ObjectType::MotorConfig: {
      const TMotorConfig c = TMotorConfig::Decode(payload);
      // A code with no item leaves the combo box without a selection.
      uiHardware->pwmMode->setCurrentIndex(c.pwmMode < uiHardware->pwmMode->count() ? c.pwmMode : -1);
      uiHardware->pwmFreq->setCurrentIndex(PwmFreqToIndex(c.pwmFreq));
      uiHardware->chkAbsEncoder->setChecked(c.absEncoder);
      uiHardware->chkUseZ->setChecked(c.zIndex);
      uiHardware->chkReverseEncoder->setChecked(c.reverseEncoder);
      uiHardware->PPR->setValue(c.PPR);
      uiHardware->PIDMode->setCurrentIndex(c.pidMode < uiHardware->PIDMode->count() ? c.pidMode : -1);
      uiHardware->controllerDirection->setCurrentIndex(
          c.ctrlDirection < uiHardware->controllerDirection->count() ? c.ctrlDirection : -1);
      uiHardware->edtKp->setValue(c.Kp);
      uiHardware->edtKi->setValue(c.Ki);
      uiHardware->edtKd->setValue(c.Kd);
      uiHardware->edtSampleTime->setValue(c.sampleTime);
      uiHardware->comboFFBFreq->setCurrentIndex(FfbFreqToIndex(c.ffbFreq));
      break;
    }
    case ObjectType::WheelBaseConfig: {
      const TWheelBaseConfig c = TWheelBaseConfig::Decode(payload);
      uiBase->sMaxAngle->setValue(c.steeringAngle);
      uiBase->sStopForce->setValue(c.stopForce);
      uiBase->sMinForce->setValue(c.minForce);
      uiBase->sOverallFilter->setValue(c.overAllFilter);
      uiBase->sDamperFilter->setValue(c.damperFilter);
      uiBase->sInertiaFilter->setValue(c.inertiaFilter);
      uiBase->sFrictionFilter->setValue(c.frictionFilter);
      uiBase->edtQFactor->setValue(FilterValue(c.qFactor));
      uiBase->edtPeakGain->setValue(FilterValue(c.peakGain));
      uiBase->sOverall->setValue(GainPosition(c.totalForceGain));
      uiBase->chkEnableTelemetry->setChecked(c.enableTelemetryFfb);
      uiBase->sConstantGain->setValue(GainPosition(c.constantGain));
      uiBase->sRampGain->setValue(GainPosition(c.rampGain));
      uiBase->sSquareGain->setValue(GainPosition(c.squareGain));
      uiBase->sTriangleGain->setValue(GainPosition(c.triangleGain));
      uiBase->sSineGain->setValue(GainPosition(c.sineGain));
      uiBase->sSawtoothUpGain->setValue(GainPosition(c.sawtoothUpGain));
      uiBase->sSawtoothDownGain->setValue(GainPosition(c.sawtoothDownGain));
      uiBase->sSpringGain->setValue(GainPosition(c.springGain));
      uiBase->sDamperGain->setValue(GainPosition(c.damperGain));
      uiBase->sInertiaGain->setValue(GainPosition(c.inertiaGain));
      uiBase->sFrictionGain->setValue(GainPosition(c.frictionGain));
      uiBase->sMaxForce->setValue(c.maxForce);
      uiBase->chkReverseForce->setChecked(c.reverseForce);
      break;
    }
    case ObjectType::UserEffectConfig: {
      const TUserEffectConfig c = TUserEffectConfig::Decode(payload);
      uiBase->userDamperForce->setValue(c.damperForce);
      uiBase->userDamperGain->setValue(GainPosition(c.damperGain));
      uiBase->userFrictionForce->setValue(c.frictionForce);
      uiBase->userFrictionGain->setValue(GainPosition(c.frictionGain));
      uiBase->userInertiaForce->setValue(c.inertiaForce);
      uiBase->userInertiaGain->setValue(GainPosition(c.inertiaGain));
      uiBase->userSpringForce->setValue(c.springForce);
      uiBase->userSpringGain->setValue(GainPosition(c.springGain));
      uiBase->userEffectOffset->setValue(c.eOffset);
      uiBase->userEffectGain->setValue(c.eGain);
      uiBase->userEffectSaturation->setValue(c.eSaturation);
      uiBase->userEffectCoefficient->setValue(c.eCoefficent);
      uiBase->GroupUserDamper->setChecked(c.enableDamper);
      uiBase->GroupUserInertia->setChecked(c.enableInertia);
      uiBase->GroupUserFriction->setChecked(c.enableFriction);
      uiBase->GroupUserSpring->setChecked(c.enableSpring);
      break;
    }
    case ObjectType::GeneralConfig:
      FFormSettings->ShowGeneralConfig(TGeneralConfig::Decode(payload));
      break;
    default:
      // Telemetry (type 4), the live statistics and unknown types change nothing here.
      break;
  }
  ShowStatisticsAndLog(type, payload);
  if (id != StatisticsRequestId) SendAck(FCurrentWheelBase, id);
}

}  // namespace brevak
