#include "views/TDebugView.h"

#include <cmath>
#include <string>

#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "views/controls/TFileNameEdit.h"
#include "views/controls/TLiveLabel.h"
#include "views/uDialogs.h"
#include "settings/uMarlConfigFile.h"
#include "settings/uRecentFolders.h"
#include "ui_TabDebug.h"
#include "wheelbase/uDebugJson.h"
#include "wheelbase/uStatisticsText.h"

namespace brevak {

namespace {

const QString DebugSection = QStringLiteral("Debug");
const QString LogToFileKey = QStringLiteral("LogToFile");
const QString DefaultLogFile = QStringLiteral("debug.log");
constexpr int LogViewFlushMs = 100;
constexpr int StatisticsFlushMs = 50;  // 20 times a second
constexpr int LiveLabelWidth = 150;

const TStatisticsFormat& Format() {
  static const TStatisticsFormat format;  // the user's locale
  return format;
}

QString Integer(int32_t value) { return QString::number(value); }
QString Fixed2(float value) { return Format().Fixed2(value); }
QString Text(const TCodeItem& item) { return QString::fromUtf8(item.text.data(), qsizetype(item.text.size())); }

// The encoder's speed and the filter values arrive as NaN while the firmware has none; they are
// shown and logged as -1.
float NanAsMinusOne(float value) { return std::isnan(value) ? -1.0f : value; }

void Show(TLiveLabel* label, const QString& text) { label->setLiveText(text); }

// Shows `record` on the labels, if there is one; it is shown once.
template <class TRecord, class F>
void ShowOnce(std::optional<TRecord>& record, F&& show) {
  if (!record) return;
  show(*record);
  record.reset();
}

}  // namespace

TDebugView::TDebugView(QWidget* page, const TViewContext& context)
    : TTabView(page),
      FContext(context),
      ui(std::make_unique<Ui::TabDebug>()),
      FLogToFile(context.settings.ReadBool(DebugSection, LogToFileKey, false)),
      FLogFile(DefaultLogFile) {
  FLogViewFlush.setInterval(LogViewFlushMs);
  FStatisticsFlush.setInterval(StatisticsFlushMs);
  connect(&FLogViewFlush, &QTimer::timeout, this, &TDebugView::LogViewFlushTimer);
  connect(&FStatisticsFlush, &QTimer::timeout, this, &TDebugView::StatisticsFlushTimer);
}

TDebugView::~TDebugView() = default;

void TDebugView::Setup() {
  ui->setupUi(Page());
  ui->LogfileSelector->lineEdit()->setAccessibleName(ui->LogfileSelector->accessibleName());
  // Every command-interface report adds a log line; the memo keeps the latest lines (the file
  // "application.log" keeps them all), so a device streaming for hours can't exhaust memory and
  // the memo's cost doesn't grow with its age.
  ui->sysLog->setMaximumBlockCount(MaxLogViewLines);
  ui->sysLog->setUndoRedoEnabled(false);  // a read-only memo: no undo history growing for hours
  ui->enableLogTofile->setChecked(FLogToFile);
  ui->LogfileSelector->setText(FLogFile);
  connect(ui->enableLogTofile, &QGroupBox::toggled, this, [this](bool on) { FLogToFile = on; });
  connect(ui->LogfileSelector, &TFileNameEdit::textChanged, this, [this](const QString& name) { FLogFile = name; });
  // The browse button starts where the user last put a debug log.
  ui->LogfileSelector->setAskFile([this](const QString& current) {
    TRecentFolders folders(FContext.settings);
    return AskFileName(Page(), TFileDialogKind::Append, folders, TFileKind::DebugLog, QStringLiteral("Select File"),
                       QFileInfo(current).fileName(), QString());
  });
  connect(ui->enableLogTofile, &QGroupBox::clicked, this, Guarded(this, &TDebugView::enableLogTofileClick));
}

void TDebugView::Shown() {
  if (Built() && ui->LogfileSelector->hasFocus()) ui->LogfileSelector->clearFocus();
  WindowShown();
}

// What came in while the memo and the labels were off the screen.
void TDebugView::WindowShown() {
  FlushLogView();
  FlushStatistics();
}

bool TDebugView::Showing() const { return Built() && Page()->isVisible(); }

void TDebugView::enableLogTofileClick() { FContext.settings.WriteBool(DebugSection, LogToFileKey, FLogToFile); }

// --- the memo ---

void TDebugView::AddLogLine(const QString& line, bool report) {
  FLogLines.Add(line, report);
  if (!FLogViewFlush.isActive()) FLogViewFlush.start();
}

void TDebugView::LogViewFlushTimer() {
  // A hidden memo is filled when the Debug tab shows; until then only its last lines are kept.
  if (Showing()) {
    FlushLogView();
    return;
  }
  FLogViewFlush.stop();
  FLogLines.Trim();
}

void TDebugView::FlushLogView() {
  FLogViewFlush.stop();
  if (!Built() || FLogLines.Empty()) return;
  ui->sysLog->appendPlainText(FLogLines.TakeBatch().join(QLatin1Char('\n')));
}

// --- live statistics and the debug log ---

template <class TRecord>
void TDebugView::WriteDebugLog(const TRecord& record, bool logged) {
  if (!logged || !FLogToFile) return;
  const std::string json = DebugJson(record);
  FContext.appendToFile(FLogFile, QString::fromLatin1(json.data(), qsizetype(json.size())));
}

// A hidden tab's labels wait for it to show; they cost no timer meanwhile.
void TDebugView::Noted() {
  if (Showing() && !FStatisticsFlush.isActive()) FStatisticsFlush.start();
}

void TDebugView::StatisticsFlushTimer() {
  // A hidden tab's labels keep only their newest record, shown when the tab shows.
  if (Showing())
    FlushStatistics();
  else
    FStatisticsFlush.stop();
}

void TDebugView::ShowJoystickReport(const TJoystickReport& report) {
  FJoystick = report;
  Noted();
}

void TDebugView::ShowStatisticsAndLog(uint8_t objectType, std::span<const uint8_t> payload, bool logged) {
  switch (objectType) {
    // The configuration records: logged only.
    case ObjectType::MotorConfig:
      WriteDebugLog(TMotorConfig::Decode(payload), logged);
      return;
    case ObjectType::WheelBaseConfig:
      WriteDebugLog(TWheelBaseConfig::Decode(payload), logged);
      return;
    case ObjectType::UserEffectConfig:
      WriteDebugLog(TUserEffectConfig::Decode(payload), logged);
      return;

    case ObjectType::EncoderReport: {
      TEncoderReport r = TEncoderReport::Decode(payload);
      r.Speed = NanAsMinusOne(r.Speed);
      FEncoder = r;
      WriteDebugLog(r, logged);
      break;
    }
    case ObjectType::PwmReport:
      FPwm = TPWMReport::Decode(payload);
      WriteDebugLog(*FPwm, logged);
      break;
    case ObjectType::CalculatedData:
      FCalculated = TCalculatedData::Decode(payload);
      WriteDebugLog(*FCalculated, logged);
      break;
    case ObjectType::BiquadReport: {
      const TBiquadReport r = TBiquadReport::Decode(payload);
      if (r.filter >= FBiquads.size()) return;  // no such filter: nothing shown
      FBiquads[r.filter] = r;
      break;  // never logged
    }
    case ObjectType::FfbReport:
      FFfb = TFFBReport::Decode(payload);
      WriteDebugLog(*FFfb, logged);
      break;
    default:
      return;
  }
  Noted();
}

void TDebugView::FlushStatistics() {
  FStatisticsFlush.stop();
  if (!Built()) return;
  ShowOnce(FJoystick, [this](const TJoystickReport& r) {
    Show(ui->wX, Integer(r.x));
    Show(ui->wY, Integer(r.y));
    Show(ui->wZ, Integer(r.z));
    Show(ui->wRX, Integer(r.rx));
    Show(ui->wRY, Integer(r.ry));
    Show(ui->wRZ, Integer(r.rz));
  });
  ShowOnce(FEncoder, [this](const TEncoderReport& r) {
    Show(ui->cPos, Integer(r.CurrentPos));
    Show(ui->mPos, Integer(r.MaxPos));
    Show(ui->dSpeed, Fixed2(r.Speed));
    Show(ui->dMaxSpeed, Fixed2(r.maxSpeed));
    Show(ui->dMaxAccel, Fixed2(r.maxAcceleration));
    Show(ui->pZ, Integer(r.zPositivePos));
    Show(ui->nZ, Integer(r.zNegativePos));
    Show(ui->dPPR, Integer(r.PPR));
    Show(ui->dCPR, Integer(r.CPR));
  });
  ShowOnce(FPwm, [this](const TPWMReport& r) {
    // The Hardware tab's names of the mode and the frequency; an unknown mode shows nothing.
    Show(ui->dPWMMode, r.mode < PwmModeItems.size() ? Text(PwmModeItems[r.mode]) : QString());
    Show(ui->dPWMFreq, Text(PwmFreqItems[size_t(PwmFreqToIndex(r.freq))]));
    Show(ui->dPWMPeriod, Integer(r.period));
  });
  ShowOnce(FCalculated, [this](const TCalculatedData& r) {
    Show(ui->dTotalForce, Fixed2(r.totalForce));
    Show(ui->dTotalForceGain, Fixed2(r.totalForceGain));
    Show(ui->dStopForce, Fixed2(r.stopForce));
    Show(ui->dUserForce, Fixed2(r.userForce));
  });
  using TRow = std::array<TLiveLabel*, 9>;
  const TRow biquadRows[] = {
      {ui->o_a0, ui->o_a1, ui->o_a2, ui->o_b1, ui->o_b2, ui->o_z1, ui->o_z2, ui->o_Q, ui->o_fc},
      {ui->d_a0, ui->d_a1, ui->d_a2, ui->d_b1, ui->d_b2, ui->d_z1, ui->d_z2, ui->d_Q, ui->d_Fc},
      {ui->i_a0, ui->i_a1, ui->i_a2, ui->i_b1, ui->i_b2, ui->i_z1, ui->i_z2, ui->i_Q, ui->i_Fc},
      {ui->f_a0, ui->f_a1, ui->f_a2, ui->f_b1, ui->f_b2, ui->f_z1, ui->f_z2, ui->f_Q, ui->f_Fc}};
  for (size_t filter = 0; filter < FBiquads.size(); ++filter)
    ShowOnce(FBiquads[filter], [&](const TBiquadReport& r) {
      const float values[] = {r.a0, r.a1, r.a2, r.b1, r.b2, r.z1, r.z2, r.Q, r.Fc};
      for (size_t i = 0; i < std::size(values); ++i) Show(biquadRows[filter][i], Fixed2(NanAsMinusOne(values[i])));
    });
  ShowOnce(FFfb, [this](const TFFBReport& r) {
    Show(ui->dFFBTotalForce, Fixed2(r.totalForce));
    Show(ui->dFFBConstantForce, Fixed2(r.constantForce));
    Show(ui->dFFBRampForce, Fixed2(r.rampForce));
    Show(ui->dFFBSpringForce, Fixed2(r.springForce));
    Show(ui->dFFBDamperForce, Fixed2(r.damperForce));
    Show(ui->dFFBInertiaForce, Fixed2(r.inertiaForce));
    Show(ui->dFFBFrictionForce, Fixed2(r.frictionForce));
    Show(ui->dFFBSquareForce, Fixed2(r.squareForce));
    Show(ui->dFFBTriangleForce, Fixed2(r.triangleForce));
    Show(ui->dFFBSineForce, Fixed2(r.sineForce));
    Show(ui->dFFBSawUpForce, Fixed2(r.sawUpForce));
    Show(ui->dFFBSawDownForce, Fixed2(r.sawDownForce));
  });
}

void TDebugView::KeepLabelWidths() {
  if (!Built()) return;
  for (QLabel* label : {ui->cPos, ui->mPos, ui->dSpeed, ui->pZ, ui->nZ, ui->dPPR, ui->dCPR, ui->dPWMMode,
                        ui->dPWMFreq, ui->dPWMPeriod, ui->wX, ui->wY, ui->wZ, ui->wRX, ui->wRY, ui->wRZ,
                        ui->dTotalForce, ui->dTotalForceGain, ui->dStopForce, ui->dUserForce, ui->dFFBTotalForce,
                        ui->dFFBConstantForce, ui->dFFBRampForce, ui->dFFBSpringForce, ui->dFFBDamperForce,
                        ui->dFFBInertiaForce, ui->dFFBFrictionForce, ui->dFFBSquareForce, ui->dFFBTriangleForce,
                        ui->dFFBSineForce, ui->dFFBSawUpForce, ui->dFFBSawDownForce})
    label->setFixedWidth(LiveLabelWidth);
}

}  // namespace brevak
