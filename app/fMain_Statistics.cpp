// Live statistics on the Debug tab, and the debug log: one JSON line per logged record.
//
// The wheel base sends its statistics on its own (request id 255), as often as a thousand times a
// second, and its joystick reports as often: each one only notes its labels' new texts, and the
// tab shows the newest at screen pace, so that its cost doesn't grow with the report rate.

#include <cmath>

#include "app/controls/TLiveLabel.h"

#include "app/fMain.h"
#include "app/controls/TFileNameEdit.h"
#include "log/uThreadFileLog.h"
#include "ui_TabDebug.h"
#include "ui_TabHardware.h"
#include "wheelbase/uDebugJson.h"
#include "wheelbase/uStatisticsText.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

namespace {

const TStatisticsFormat& Format() {
  static const TStatisticsFormat format;  // the user's locale
  return format;
}

QString Integer(int32_t value) { return QString::number(value); }
QString Fixed2(float value) { return Format().Fixed2(value); }

// The encoder's speed and the filter values arrive as NaN while the firmware has none; they are
// shown and logged as -1.
float NanAsMinusOne(float value) { return std::isnan(value) ? -1.0f : value; }

}  // namespace

template <class TRecord>
void TMainForm::WriteDebugLog(const TRecord& record) {
  if (!uiDebug->enableLogTofile->isChecked() || TelemetryReplaying()) return;
  const std::string json = DebugJson(record);
  FThreadFileLog->Log(uiDebug->LogfileSelector->text(), QString::fromLatin1(json.data(), qsizetype(json.size())));
}

void TMainForm::ShowLabel(TLiveLabel* label, const QString& text) {
  FPendingLabels.insert(label, text);
  if (!FStatisticsFlush.isActive()) FStatisticsFlush.start();
}

void TMainForm::StatisticsFlushTimer() {
  // A hidden tab's labels keep only their newest text, shown when the tab shows.
  if (uiDebug->sysLog->isVisible())
    FlushStatistics();
  else
    FStatisticsFlush.stop();
}

void TMainForm::FlushStatistics() {
  FStatisticsFlush.stop();
  for (auto it = FPendingLabels.cbegin(); it != FPendingLabels.cend(); ++it) it.key()->setLiveText(it.value());
  FPendingLabels.clear();
}

void TMainForm::ShowJoystickReport(const TJoystickReport& report) {
  ShowLabel(uiDebug->wX, Integer(report.x));
  ShowLabel(uiDebug->wY, Integer(report.y));
  ShowLabel(uiDebug->wZ, Integer(report.z));
  ShowLabel(uiDebug->wRX, Integer(report.rx));
  ShowLabel(uiDebug->wRY, Integer(report.ry));
  ShowLabel(uiDebug->wRZ, Integer(report.rz));
}

void TMainForm::ShowStatisticsAndLog(uint8_t objectType, std::span<const uint8_t> payload) {
  switch (objectType) {
    // The configuration records, after the decoder has filled their controls.
    case ObjectType::MotorConfig:
      WriteDebugLog(TMotorConfig::Decode(payload));
      break;
    case ObjectType::WheelBaseConfig:
      WriteDebugLog(TWheelBaseConfig::Decode(payload));
      break;
    case ObjectType::UserEffectConfig:
      WriteDebugLog(TUserEffectConfig::Decode(payload));
      break;

    case ObjectType::EncoderReport: {
      TEncoderReport r = TEncoderReport::Decode(payload);
      r.Speed = NanAsMinusOne(r.Speed);
      ShowLabel(uiDebug->cPos, Integer(r.CurrentPos));
      ShowLabel(uiDebug->mPos, Integer(r.MaxPos));
      ShowLabel(uiDebug->dSpeed, Fixed2(r.Speed));
      ShowLabel(uiDebug->dMaxSpeed, Fixed2(r.maxSpeed));
      ShowLabel(uiDebug->dMaxAccel, Fixed2(r.maxAcceleration));
      ShowLabel(uiDebug->pZ, Integer(r.zPositivePos));
      ShowLabel(uiDebug->nZ, Integer(r.zNegativePos));
      ShowLabel(uiDebug->dPPR, Integer(r.PPR));
      ShowLabel(uiDebug->dCPR, Integer(r.CPR));
      WriteDebugLog(r);
      break;
    }
    case ObjectType::PwmReport: {
      const TPWMReport r = TPWMReport::Decode(payload);
      ShowLabel(uiDebug->dPWMMode, uiHardware->pwmMode->itemText(r.mode));  // empty for an unknown mode
      ShowLabel(uiDebug->dPWMFreq, uiHardware->pwmFreq->itemText(PwmFreqToIndex(r.freq)));
      ShowLabel(uiDebug->dPWMPeriod, Integer(r.period));
      WriteDebugLog(r);
      break;
    }
    case ObjectType::CalculatedData: {
      const TCalculatedData r = TCalculatedData::Decode(payload);
      ShowLabel(uiDebug->dTotalForce, Fixed2(r.totalForce));
      ShowLabel(uiDebug->dTotalForceGain, Fixed2(r.totalForceGain));
      ShowLabel(uiDebug->dStopForce, Fixed2(r.stopForce));
      ShowLabel(uiDebug->dUserForce, Fixed2(r.userForce));
      WriteDebugLog(r);
      break;
    }
    case ObjectType::BiquadReport: {
      const TBiquadReport r = TBiquadReport::Decode(payload);
      const float values[] = {NanAsMinusOne(r.a0), NanAsMinusOne(r.a1), NanAsMinusOne(r.a2),
                              NanAsMinusOne(r.b1), NanAsMinusOne(r.b2), NanAsMinusOne(r.z1),
                              NanAsMinusOne(r.z2), NanAsMinusOne(r.Q),  NanAsMinusOne(r.Fc)};
      using TRow = std::array<TLiveLabel*, 9>;
      const TRow rows[] = {
          {uiDebug->o_a0, uiDebug->o_a1, uiDebug->o_a2, uiDebug->o_b1, uiDebug->o_b2, uiDebug->o_z1, uiDebug->o_z2,
           uiDebug->o_Q, uiDebug->o_fc},
          {uiDebug->d_a0, uiDebug->d_a1, uiDebug->d_a2, uiDebug->d_b1, uiDebug->d_b2, uiDebug->d_z1, uiDebug->d_z2,
           uiDebug->d_Q, uiDebug->d_Fc},
          {uiDebug->i_a0, uiDebug->i_a1, uiDebug->i_a2, uiDebug->i_b1, uiDebug->i_b2, uiDebug->i_z1, uiDebug->i_z2,
           uiDebug->i_Q, uiDebug->i_Fc},
          {uiDebug->f_a0, uiDebug->f_a1, uiDebug->f_a2, uiDebug->f_b1, uiDebug->f_b2, uiDebug->f_z1, uiDebug->f_z2,
           uiDebug->f_Q, uiDebug->f_Fc}};
      if (r.filter >= std::size(rows)) break;  // no such filter: nothing shown
      for (size_t i = 0; i < std::size(values); ++i) ShowLabel(rows[r.filter][i], Fixed2(values[i]));
      break;  // never logged
    }
    case ObjectType::FfbReport: {
      const TFFBReport r = TFFBReport::Decode(payload);
      ShowLabel(uiDebug->dFFBTotalForce, Fixed2(r.totalForce));
      ShowLabel(uiDebug->dFFBConstantForce, Fixed2(r.constantForce));
      ShowLabel(uiDebug->dFFBRampForce, Fixed2(r.rampForce));
      ShowLabel(uiDebug->dFFBSpringForce, Fixed2(r.springForce));
      ShowLabel(uiDebug->dFFBDamperForce, Fixed2(r.damperForce));
      ShowLabel(uiDebug->dFFBInertiaForce, Fixed2(r.inertiaForce));
      ShowLabel(uiDebug->dFFBFrictionForce, Fixed2(r.frictionForce));
      ShowLabel(uiDebug->dFFBSquareForce, Fixed2(r.squareForce));
      ShowLabel(uiDebug->dFFBTriangleForce, Fixed2(r.triangleForce));
      ShowLabel(uiDebug->dFFBSineForce, Fixed2(r.sineForce));
      ShowLabel(uiDebug->dFFBSawUpForce, Fixed2(r.sawUpForce));
      ShowLabel(uiDebug->dFFBSawDownForce, Fixed2(r.sawDownForce));
      WriteDebugLog(r);
      break;
    }
    default:
      break;
  }
}

}  // namespace brevak
