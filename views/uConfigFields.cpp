#include "views/uConfigFields.h"

#include <cmath>

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

#include "views/controls/TDecimalSpinEdit.h"
#include "views/controls/TRollOutPanel.h"
#include "views/controls/TTrackBar.h"
#include "ui_TabBase.h"
#include "ui_TabHardware.h"
#include "ui_fSettings.h"

namespace brevak {

namespace {

// A caption as shown: "&Apply" shows as "Apply", "R&&D" as "R&D".
QString WithoutMnemonic(QString text) {
  text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// The label whose buddy `control` is, anywhere on its form.
const QLabel* BuddyLabel(const QWidget& control) {
  for (const QLabel* label : control.window()->findChildren<QLabel*>())
    if (label->buddy() == &control) return label;
  return nullptr;
}

// The title of the nearest titled group box or roll-out panel around `widget`, itself left out. A
// group box without a title of its own (the game effects' top row, under the roll-out panel's
// caption) is named by its accessible name.
QString GroupTitle(const QWidget& widget) {
  for (const QWidget* parent = widget.parentWidget(); parent; parent = parent->parentWidget()) {
    if (const auto* group = qobject_cast<const QGroupBox*>(parent)) {
      const QString title = group->title().isEmpty() ? group->accessibleName() : group->title();
      if (!title.isEmpty()) return WithoutMnemonic(title);
    }
    if (const auto* panel = qobject_cast<const TRollOutPanel*>(parent); panel && !panel->title().isEmpty())
      return WithoutMnemonic(panel->title());
  }
  return {};
}

// The unit a track bar writes after its position ("°", "Hz", "%").
QString Unit(const QWidget& control) {
  const auto* trackBar = qobject_cast<const TTrackBar*>(&control);
  return trackBar ? trackBar->valueSuffix().trimmed() : QString();
}

// The binding, named as the window names `control`, which tells of the user's changes by
// `userSignal` (a signal the program's own changes never send).
template <class TControl, class TSignal>
TFieldBinding Named(TFieldBinding binding, TControl* control, TSignal userSignal) {
  binding.caption = [control] { return ControlCaption(*control).toStdString(); };
  binding.watchUser = [control, userSignal](std::function<void()> changed) {
    QObject::connect(control, userSignal, control, [changed = std::move(changed)] { changed(); });
  };
  return binding;
}

// The domains are asked for when a value comes in, so they follow ranges the window changes.
std::function<TFieldDomain()> PositionDomain(QSlider* trackBar) {
  return [trackBar] {
    return TFieldDomain{TFieldDomain::TKind::WholeNumber, double(trackBar->minimum()), double(trackBar->maximum()), {}};
  };
}

std::function<TFieldDomain()> EditDomain(TDecimalSpinEdit* edit, TFieldDomain::TKind kind) {
  return [edit, kind] { return TFieldDomain{kind, edit->minimum(), edit->maximum(), {}}; };
}

// The codes of a combo box's items, as the writers send them.
template <class TToCode>
std::function<TFieldDomain()> ItemCodes(QComboBox* combo, TToCode toCode) {
  return [combo, toCode] {
    TFieldDomain domain{TFieldDomain::TKind::Code, 0, 0, {}};
    for (int index = 0; index < combo->count(); ++index) domain.codes.push_back(double(toCode(index)));
    return domain;
  };
}

// A force, a filter cut-off or the steering angle: the track bar's position as it is, taken as
// 16 bits. A value beyond the track bar's range is held at its end.
TFieldBinding Position(QSlider* trackBar) {
  return Named({[trackBar](double wire) { trackBar->setValue(static_cast<int>(wire)); },
                [trackBar] { return double(static_cast<uint16_t>(trackBar->value())); }, PositionDomain(trackBar)},
               trackBar, &QAbstractSlider::actionTriggered);
}

// A gain: the track bar shows 0..100, the wire carries the position times 100. A reply's
// remainder below 100 is dropped (9999 shows as 99).
TFieldBinding Gain(QSlider* trackBar) {
  return Named({[trackBar](double wire) { trackBar->setValue(static_cast<int>(wire) / 100); },
                [trackBar] { return double(static_cast<uint16_t>(trackBar->value() * 100)); },
                PositionDomain(trackBar), 100},
               trackBar, &QAbstractSlider::actionTriggered);
}

// A flag: a check box, or the check box in a group box's caption.
template <class TBox>
TFieldBinding Checked(TBox* box) {
  return Named({[box](double wire) { box->setChecked(wire != 0); }, [box] { return box->isChecked() ? 1.0 : 0.0; },
                [] { return TFieldDomain{TFieldDomain::TKind::Flag, 0, 1, {}}; }},
               box, &TBox::clicked);
}

// A combo box whose item index is the code; a code without an item leaves it with none selected,
// and `toCode` says what no selection writes.
TFieldBinding Items(QComboBox* combo, uint16_t (*toCode)(int index)) {
  return Named({[combo](double wire) {
                  const int code = static_cast<int>(wire);
                  combo->setCurrentIndex(code < combo->count() ? code : -1);
                },
                [combo, toCode] { return double(toCode(combo->currentIndex())); }, ItemCodes(combo, toCode)},
               combo, &QComboBox::activated);
}

// A combo box whose items stand for the codes of a code table.
TFieldBinding Items(QComboBox* combo, int (*toIndex)(uint16_t code), uint16_t (*toCode)(int index)) {
  return Named({[combo, toIndex](double wire) { combo->setCurrentIndex(toIndex(static_cast<uint16_t>(wire))); },
                [combo, toCode] { return double(toCode(combo->currentIndex())); }, ItemCodes(combo, toCode)},
               combo, &QComboBox::activated);
}

// A float in a spin edit: the value exactly as the wheel base reported it or the user typed it,
// whatever the edit's decimals show.
TFieldBinding Value(TDecimalSpinEdit* edit, const QString& field) {
  return Named({[edit](double wire) { edit->setValue(wire); }, [edit, field] { return edit->Number(field); },
                EditDomain(edit, TFieldDomain::TKind::Number)},
               edit, &TDecimalSpinEdit::userEdited);
}

// An integer in a spin edit. A typed number with a fraction is refused rather than cut short.
TFieldBinding WholeNumber(TDecimalSpinEdit* edit, const QString& field) {
  return Named({[edit](double wire) { edit->setValue(wire); },
          [edit, field] {
            const double number = edit->Number(field);
            if (std::trunc(number) != number)
              throw EConvertError(
                  QStringLiteral("%1: '%2' is not a whole number").arg(field, edit->text()).toStdString(), edit);
            return number;
          },
          EditDomain(edit, TFieldDomain::TKind::WholeNumber)},
         edit, &TDecimalSpinEdit::userEdited);
}

// The filter's Q factor and peak gain travel as the text their edit shows (four decimals), read
// back in the user's locale. A value that is no number shows as such and can't be written back.
TFieldBinding ShownNumber(TDecimalSpinEdit* edit, const QString& field) {
  return Named({[edit](double wire) { edit->setValue(wire); }, [edit, field] { return edit->TextNumber(field); },
                EditDomain(edit, TFieldDomain::TKind::Number)},
               edit, &TDecimalSpinEdit::userEdited);
}

uint16_t ItemIndexByte(int index) { return static_cast<uint8_t>(index); }  // none selected: 255
uint16_t PwmModeCode(int index) { return IndexToPwmMode(index); }

}  // namespace

QString ControlCaption(const QWidget& control) {
  // A check box, or a group box whose caption carries the check box, names itself; its group is
  // the one around it.
  QString label;
  if (const auto* button = qobject_cast<const QAbstractButton*>(&control))
    label = button->text();
  else if (const auto* group = qobject_cast<const QGroupBox*>(&control))
    label = group->title();
  else if (const QLabel* buddy = BuddyLabel(control))
    label = buddy->text();
  label = WithoutMnemonic(label);
  const QString group = GroupTitle(control);
  const QString unit = Unit(control);
  return (group.isEmpty() ? label : group + QStringLiteral(" › ") + label) +
         (unit.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(unit));
}

TFieldTable<TWheelBaseConfig> WheelBaseFields(const Ui::TabBase& ui) {
  return {
      {"steeringAngle", Position(ui.sMaxAngle)},
      {"stopForce", Position(ui.sStopForce)},
      {"minForce", Position(ui.sMinForce)},
      {"overAllFilter", Position(ui.sOverallFilter)},
      {"damperFilter", Position(ui.sDamperFilter)},
      {"inertiaFilter", Position(ui.sInertiaFilter)},
      {"frictionFilter", Position(ui.sFrictionFilter)},
      {"qFactor", ShownNumber(ui.edtQFactor, QStringLiteral("Q Factor"))},
      {"peakGain", ShownNumber(ui.edtPeakGain, QStringLiteral("Peak Gain"))},
      {"totalForceGain", Gain(ui.sOverall)},
      {"enableTelemetryFfb", Checked(ui.chkEnableTelemetry)},
      {"constantGain", Gain(ui.sConstantGain)},
      {"rampGain", Gain(ui.sRampGain)},
      {"squareGain", Gain(ui.sSquareGain)},
      {"triangleGain", Gain(ui.sTriangleGain)},
      {"sineGain", Gain(ui.sSineGain)},
      {"sawtoothUpGain", Gain(ui.sSawtoothUpGain)},
      {"sawtoothDownGain", Gain(ui.sSawtoothDownGain)},
      {"springGain", Gain(ui.sSpringGain)},
      {"damperGain", Gain(ui.sDamperGain)},
      {"inertiaGain", Gain(ui.sInertiaGain)},
      {"frictionGain", Gain(ui.sFrictionGain)},
      {"maxForce", Position(ui.sMaxForce)},
      {"reverseForce", Checked(ui.chkReverseForce)},
  };
}

TFieldTable<TUserEffectConfig> UserEffectFields(const Ui::TabBase& ui) {
  return {
      {"damperForce", Position(ui.userDamperForce)},
      {"damperGain", Gain(ui.userDamperGain)},
      {"frictionForce", Position(ui.userFrictionForce)},
      {"frictionGain", Gain(ui.userFrictionGain)},
      {"inertiaForce", Position(ui.userInertiaForce)},
      {"inertiaGain", Gain(ui.userInertiaGain)},
      {"springForce", Position(ui.userSpringForce)},
      {"springGain", Gain(ui.userSpringGain)},
      {"eOffset", Position(ui.userEffectOffset)},
      {"eGain", Position(ui.userEffectGain)},
      {"eSaturation", Position(ui.userEffectSaturation)},
      {"eCoefficent", Position(ui.userEffectCoefficient)},
      {"enableDamper", Checked(ui.GroupUserDamper)},
      {"enableInertia", Checked(ui.GroupUserInertia)},
      {"enableFriction", Checked(ui.GroupUserFriction)},
      {"enableSpring", Checked(ui.GroupUserSpring)},
  };
}

TFieldTable<TJoystickConfig> JoystickFields(const Ui::TabHardware& ui) {
  return {
      {"xAxisMin", WholeNumber(ui.xAxisMin, QStringLiteral("xAxis Min."))},
      {"xAxisMax", WholeNumber(ui.xAxisMax, QStringLiteral("xAxis Max."))},
      {"yAxisMin", WholeNumber(ui.yAxisMin, QStringLiteral("yAxis Min."))},
      {"yAxisMax", WholeNumber(ui.yAxisMax, QStringLiteral("yAxis Max."))},
      {"zAxisMin", WholeNumber(ui.zAxisMin, QStringLiteral("zAxis Min."))},
      {"zAxisMax", WholeNumber(ui.zAxisMax, QStringLiteral("zAxis Max."))},
      {"rxAxisMin", WholeNumber(ui.rxAxisMin, QStringLiteral("rxAxis Min."))},
      {"rxAxisMax", WholeNumber(ui.rxAxisMax, QStringLiteral("rxAxis Max."))},
      {"ryAxisMin", WholeNumber(ui.ryAxisMin, QStringLiteral("ryAxis Min."))},
      {"ryAxisMax", WholeNumber(ui.ryAxisMax, QStringLiteral("ryAxis Max."))},
      {"rzAxisMin", WholeNumber(ui.rzAxisMin, QStringLiteral("rzAxis Min."))},
      {"rzAxisMax", WholeNumber(ui.rzAxisMax, QStringLiteral("rzAxis Max."))},
  };
}

TFieldTable<TMotorConfig> MotorFields(const Ui::TabHardware& ui) {
  return {
      {"pwmMode", Items(ui.pwmMode, PwmModeCode)},
      {"pwmFreq", Items(ui.pwmFreq, PwmFreqToIndex, IndexToPwmFreq)},
      {"absEncoder", Checked(ui.chkAbsEncoder)},
      {"zIndex", Checked(ui.chkUseZ)},
      {"reverseEncoder", Checked(ui.chkReverseEncoder)},
      {"PPR", WholeNumber(ui.PPR, QStringLiteral("PPR"))},
      {"pidMode", Items(ui.PIDMode, ItemIndexByte)},
      {"ctrlDirection", Items(ui.controllerDirection, ItemIndexByte)},
      {"Kp", Value(ui.edtKp, QStringLiteral("Kp"))},
      {"Ki", Value(ui.edtKi, QStringLiteral("Ki"))},
      {"Kd", Value(ui.edtKd, QStringLiteral("Kd"))},
      {"sampleTime", WholeNumber(ui.edtSampleTime, QStringLiteral("Sample Time (ms)"))},
      {"ffbFreq", Items(ui.comboFFBFreq, FfbFreqToIndex, IndexToFfbFreq)},
  };
}

TFieldTable<TGeneralConfig> GeneralFields(const Ui::TFormSettings& ui) {
  return {
      {"forceMultiplier", Value(ui.forceMultiplier, QStringLiteral("Force Multiplier"))},
      {"enableEncoderPosFix", Checked(ui.chkEnableEncoderPosFix)},
      {"enableDebug", Checked(ui.chkEnableDebug)},
  };
}

std::vector<TProfileBinding> ProfileBindings(const Ui::TabBase& base, const Ui::TabHardware& hardware,
                                             const Ui::TFormSettings& settings) {
  std::vector<TProfileBinding> bindings;
  const auto add = [&bindings](const QString& section, const auto& table) {
    for (const auto& field : table.Fields())
      bindings.push_back(
          {section, QString::fromLatin1(field.name.data(), qsizetype(field.name.size())), field.binding});
  };
  add(ProfileSection::WheelBase, WheelBaseFields(base));
  add(ProfileSection::UserEffects, UserEffectFields(base));
  add(ProfileSection::Joystick, JoystickFields(hardware));
  add(ProfileSection::Motor, MotorFields(hardware));
  add(ProfileSection::General, GeneralFields(settings));
  return bindings;
}

}  // namespace brevak
