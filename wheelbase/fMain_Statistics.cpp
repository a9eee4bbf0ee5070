// Live statistics on the Debug tab, and the debug log: one JSON line per logged record.
//
// The wheel base sends its statistics on its own (request id 255), as often as many times a
// second; a label whose text doesn't change is not touched again, so a steady value costs only
// the formatting.

#include <cmath>

#include <QLabel>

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

// Built on the first call and then shared by every ShowFixed2 call, so the locale's number format
// is set up once and not once per value.
const TStatisticsFormat& Format() {
  static const TStatisticsFormat format;  // the user's locale
  return format;
}

void ShowInteger(QLabel* label, int32_t value) { label->setText(QString::number(value)); }
void ShowFixed2(QLabel* label, float value) { label->setText(Format().Fixed2(value)); }

// The encoder's speed and the filter values arrive as NaN while the firmware has none; they are
// shown and logged as -1.
float NanAsMinusOne(float value) { return std::isnan(value) ? -1.0f : value; }

}  // namespace

// The check box is tested before anything is encoded, so no JSON is built while logging is off.
// The log file name is read from the selector for each record, so a new name takes effect from the
// next line on.
template <class TRecord>
void TMainForm::WriteDebugLog(const TRecord& record) {
  if (!uiDebug->enableLogTofile->isChecked()) return;
  const std::string json = DebugJson(record);
  // fromLatin1 turns each byte of the JSON text into one character.
  FThreadFileLog->Log(uiDebug->LogfileSelector->text(), QString::fromLatin1(json.data(), qsizetype(json.size())));
}

void TMainForm::ShowJoystickReport(const TJoystickReport& report) {
  ShowInteger(uiDebug->wX, report.x);
  ShowInteger(uiDebug->wY, report.y);
  ShowInteger(uiDebug->wZ, report.z);
  ShowInteger(uiDebug->wRX, report.rx);
  ShowInteger(uiDebug->wRY, report.ry);
  ShowInteger(uiDebug->wRZ, report.rz);
}

// Each case decodes the payload as the record its object type names. Reports update their labels
// and are then logged; a type not listed here is ignored.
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

    // Not const, because Speed is replaced before it is shown. The log therefore gets -1 too, not
    // NaN.
    case ObjectType::EncoderReport: {
      TEncoderReport r = TEncoderReport::Decode(payload);
      // Only Speed is mapped; maxSpeed and maxAcceleration are shown as they arrive.
      r.Speed = NanAsMinusOne(r.Speed);
      ShowInteger(uiDebug->cPos, r.CurrentPos);
      ShowInteger(uiDebug->mPos, r.MaxPos);
      ShowFixed2(uiDebug->dSpeed, r.Speed);
      ShowFixed2(uiDebug->dMaxSpeed, r.maxSpeed);
      ShowFixed2(uiDebug->dMaxAccel, r.maxAcceleration);
      ShowInteger(uiDebug->pZ, r.zPositivePos);
      ShowInteger(uiDebug->nZ, r.zNegativePos);
      ShowInteger(uiDebug->dPPR, r.PPR);
      ShowInteger(uiDebug->dCPR, r.CPR);
      WriteDebugLog(r);
      break;
    }
    case ObjectType::PwmReport: {
      const TPWMReport r = TPWMReport::Decode(payload);
      // The mode number is used directly as an index into the Hardware tab's list, so the order of
      // that list must follow the wire values.
      uiDebug->dPWMMode->setText(uiHardware->pwmMode->itemText(r.mode));  // empty for an unknown mode
      // The frequency goes through PwmFreqToIndex, and the Hardware tab's item text is reused, so
      // both tabs name a frequency alike.
      uiDebug->dPWMFreq->setText(uiHardware->pwmFreq->itemText(PwmFreqToIndex(r.freq)));
      ShowInteger(uiDebug->dPWMPeriod, r.period);
      WriteDebugLog(r);
      break;
    }
    case ObjectType::CalculatedData: {
      const TCalculatedData r = TCalculatedData::Decode(payload);
      ShowFixed2(uiDebug->dTotalForce, r.totalForce);
      ShowFixed2(uiDebug->dTotalForceGain, r.totalForceGain);
      ShowFixed2(uiDebug->dStopForce, r.stopForce);
      ShowFixed2(uiDebug->dUserForce, r.userForce);
      WriteDebugLog(r);
      break;
    }
    case ObjectType::BiquadReport: {
      const TBiquadReport r = TBiquadReport::Decode(payload);
      // The values are in the same order as the columns of every row below: a0, a1, a2, b1, b2,
      // z1, z2, Q, Fc.
      const float values[] = {NanAsMinusOne(r.a0), NanAsMinusOne(r.a1), NanAsMinusOne(r.a2),
                              NanAsMinusOne(r.b1), NanAsMinusOne(r.b2), NanAsMinusOne(r.z1),
                              NanAsMinusOne(r.z2), NanAsMinusOne(r.Q),  NanAsMinusOne(r.Fc)};
      using TRow = std::array<QLabel*, 9>;
      // There is one row of labels per filter, and r.filter picks the row: 0 is the o_ row, 3 the
      // f_ row.
      const TRow rows[] = {
          {uiDebug->o_a0, uiDebug->o_a1, uiDebug->o_a2, uiDebug->o_b1, uiDebug->o_b2, uiDebug->o_z1, uiDebug->o_z2,
           uiDebug->o_Q, uiDebug->o_fc},
          {uiDebug->d_a0, uiDebug->d_a1, uiDebug->d_a2, uiDebug->d_b1, uiDebug->d_b2, uiDebug->d_z1, uiDebug->d_z2,
           uiDebug->d_Q, uiDebug->d_Fc},
          {uiDebug->i_a0, uiDebug->i_a1, uiDebug->i_a2, uiDebug->i_b1, uiDebug->i_b2, uiDebug->i_z1, uiDebug->i_z2,
           uiDebug->i_Q, uiDebug->i_Fc},
          {uiDebug->f_a0, uiDebug->f_a1, uiDebug->f_a2, uiDebug->f_b1, uiDebug->f_b2, uiDebug->f_z1, uiDebug->f_z2,
           uiDebug->f_Q, uiDebug->f_Fc}};
      // With four rows, filter 4 or above changes no label.
      if (r.filter >= std::size(rows)) break;  // no such filter: nothing shown
      for (size_t i = 0; i < std::size(values); ++i) ShowFixed2(rows[r.filter][i], values[i]);
      break;  // never logged
    }
    case ObjectType::FfbReport: {
      const TFFBReport r = TFFBReport::Decode(payload);
      ShowFixed2(uiDebug->dFFBTotalForce, r.totalForce);
      ShowFixed2(uiDebug->dFFBConstantForce, r.constantForce);
      ShowFixed2(uiDebug->dFFBRampForce, r.rampForce);
      ShowFixed2(uiDebug->dFFBSpringForce, r.springForce);
      ShowFixed2(uiDebug->dFFBDamperForce, r.damperForce);
      ShowFixed2(uiDebug->dFFBInertiaForce, r.inertiaForce);
      ShowFixed2(uiDebug->dFFBFrictionForce, r.frictionForce);
      ShowFixed2(uiDebug->dFFBSquareForce, r.squareForce);
      ShowFixed2(uiDebug->dFFBTriangleForce, r.triangleForce);
      ShowFixed2(uiDebug->dFFBSineForce, r.sineForce);
      ShowFixed2(uiDebug->dFFBSawUpForce, r.sawUpForce);
      ShowFixed2(uiDebug->dFFBSawDownForce, r.sawDownForce);
      WriteDebugLog(r);
      break;
    }
    default:
      break;
  }
}

}  // namespace brevak
