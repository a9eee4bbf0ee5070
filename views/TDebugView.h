#pragma once
// The Debug tab: the wheel base's live statistics and joystick axes, the debug log (one JSON line
// per logged record, while "Log to File" is checked) and the memo "Log".
//
// The wheel base sends its statistics on its own, as often as a thousand times a second, and its
// joystick reports as often: each one only keeps its record as the newest, and the tab shows the
// newest 20 times a second while it shows, so that its cost doesn't grow with the report rate.
// Records and log lines that come before the tab is built wait for it.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include <QString>
#include <QStringList>
#include <QTimer>

#include "views/TTabView.h"
#include "views/uLogViewQueue.h"
#include "views/uViewContext.h"
#include "wheelbase/uWheelBase.h"

namespace Ui {
class TabDebug;
}

namespace brevak {

class TDebugView : public TTabView {
  Q_OBJECT
 public:
  TDebugView(QWidget* page, const TViewContext& context);
  ~TDebugView() override;

  // The most lines the memo "Log" keeps; older lines are only in "application.log".
  static constexpr int MaxLogViewLines = 5000;
  // The most report lines one batch adds to the memo; the others are counted in one line, so
  // that the memo costs the same whatever the report rate.
  static constexpr int MaxReportLinesPerBatch = 20;

  // --- the memo "Log" ---
  // A line with its time prefix; `report` marks a report's hex line.
  void AddLogLine(const QString& line, bool report);
  // Appends the lines still waiting for the memo (a hidden memo waits until its tab shows).
  void FlushLogView();

  // --- live statistics and the debug log ---
  void ShowJoystickReport(const TJoystickReport& report);
  // A statistics reply's labels, and the debug log line of every record that has one (statistics
  // and the motor, wheel base and user-effect configurations) while `logged`.
  void ShowStatisticsAndLog(uint8_t objectType, std::span<const uint8_t> payload, bool logged);
  // Shows the newest records on the live labels.
  void FlushStatistics();
  // The live labels keep their width whatever the texts they show.
  void KeepLabelWidths();
  void enableLogTofileClick();  // stores the "Log to File" switch

  void Shown() override;
  void WindowShown() override;

 protected:
  void Setup() override;

 private:
  // Hands the record's JSON text to the file logger while "Log to File" is checked.
  template <class TRecord>
  void WriteDebugLog(const TRecord& record, bool logged);
  void Noted();
  void StatisticsFlushTimer();
  void LogViewFlushTimer();
  bool Showing() const;

  TViewContext FContext;
  std::unique_ptr<Ui::TabDebug> ui;
  // "Log to File" and its file, as the controls hold them once built.
  bool FLogToFile;
  QString FLogFile;
  TLogViewQueue FLogLines{MaxLogViewLines, MaxReportLinesPerBatch};
  QTimer FLogViewFlush;
  // The newest records not shown yet.
  std::optional<TJoystickReport> FJoystick;
  std::optional<TEncoderReport> FEncoder;
  std::optional<TPWMReport> FPwm;
  std::optional<TCalculatedData> FCalculated;
  std::array<std::optional<TBiquadReport>, 4> FBiquads;  // by filter
  std::optional<TFFBReport> FFfb;
  QTimer FStatisticsFlush;
};

}  // namespace brevak
