#pragma once
// The Live telemetry window: the wheel base's figures as scrolling plots, redrawn at the screen's
// pace however fast the reports come; Pause, a cursor, the plots as a picture; recording every
// report to a file, and playing a recording back into the same plots.
//
// The main window hands it every live report (AddLive) and shows the reports a replay plays
// (replayReport) on its Debug tab.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include "log/uDiskRoom.h"
#include "telemetry/uTelemetryData.h"
#include "telemetry/uTelemetryReport.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

namespace brevak {

class TTelemetryPlot;
class TTelemetryRecorder;
class TTelemetryReplay;
struct TTelemetryCsv;

enum class TReplaySpeed { Normal, Double, Fastest };

class TTelemetryWindow : public QWidget {
  Q_OBJECT
 public:
  // `freeSpace`: of the disk a recording goes to; empty: the disk's own figure.
  explicit TTelemetryWindow(QWidget* parent = nullptr, TFreeSpace freeSpace = {});
  ~TTelemetryWindow() override;

  // The files the buttons ask for.
  enum class TFileRequest { Record, Replay, Picture };
  // Asks the user for the file a button needs (`fileName` a save dialog's suggestion); empty when
  // cancelled. The main window's dialogs start where that kind of file was last taken; without
  // one set, plain file dialogs ask.
  using TAskFile = std::function<QString(TFileRequest request, const QString& title, const QString& fileName,
                                         const QString& filter)>;
  void SetAskFile(TAskFile ask) { FAskFile = std::move(ask); }

  // --- from the main window ---
  void SetSteeringRange(int degrees);
  void SetForceLimit(int limit);  // the configured maximum force
  // Takes a live report (plotted, and recorded while a recording runs). False while a replay
  // plays: the Debug tab shows the replay's figures then, not the live ones.
  bool AddLive(TTelemetryKind kind, std::span<const uint8_t> body);
  bool Replaying() const { return FReplay != nullptr; }

  // --- what the buttons do once they have a file name ---
  void StartRecording(const QString& path);
  void StopRecording();  // the rest is written in the background; recordingEnded says when
  bool Recording() const { return FRecording != 0; }
  // Reads the recording in the background and plays it from its start.
  void OpenRecording(const QString& path);
  void EndReplay();  // back to the live figures
  bool LoadingRecording() const { return FLoading != 0; }
  bool ReplayAtEnd() const;
  void SetReplaySpeed(TReplaySpeed speed);
  void JumpTo(int64_t timeUs);
  // Saves the plots as they show as a PNG picture, in the background.
  void ExportPng(const QString& path);
  void SetPaused(bool paused);
  bool Paused() const { return FPaused; }
  void SetSpanSeconds(int seconds);  // 5..60
  void SetCursor(std::optional<int64_t> timeUs);
  void SetEffectVisible(TChannel effect, bool visible);

  // The plots, top to bottom, and one frame's update (the frame timer calls it).
  const std::vector<TTelemetryPlot*>& Plots() const { return FPlots; }
  const TTelemetryData& Data() const { return FData; }
  void Frame();

 signals:
  void errorOccurred(const QString& text);
  void replayStarted(const QString& fileName);
  void replayEnded();
  void replayReport(const brevak::TTelemetryReport& report);
  void recordingEnded(const QString& error);  // empty: every row written
  void pictureSaved(const QString& path, const QString& error);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // A closed window holds the Debug tab no longer: its replay ends, and one still loading is dropped.
  void closeEvent(QCloseEvent* event) override;

 private:
  QString AskFile(TFileRequest request, const QString& title, const QString& fileName, const QString& filter);
  void BuildControls();
  void btnPauseClick();
  void btnRecordClick();
  void btnOpenClick();
  void btnExportClick();
  void RecordingEnded(int id, const QString& error);
  void RecordingLoaded(int id, const QString& path, std::shared_ptr<TTelemetryCsv> csv);
  void PlayReports(std::span<const TTelemetryReport> reports);
  void AdvanceReplay();
  void ShowReplayPosition();
  void ShowTimeRange();
  int64_t NowUs() const { return FClock.nsecsElapsed() / 1000; }

  TTelemetryData FData;
  std::vector<TTelemetryPlot*> FPlots;
  TTelemetryPlot* FForcePlot = nullptr;
  TTelemetryPlot* FEffectPlot = nullptr;
  QElapsedTimer FClock;  // live reports' time
  QTimer FFrameTimer;
  int64_t FSpanUs = 10'000'000;
  bool FPaused = false;
  int64_t FRightUs = 0;  // the time at the plots' right edge

  const TFreeSpace FFreeSpace;
  TAskFile FAskFile;
  std::map<int, std::unique_ptr<TTelemetryRecorder>> FRecorders;  // the one running and the ones finishing
  int FRecording = 0;  // the running one's id; 0: none
  int FLastRecordingId = 0;
  int64_t FRecordingStartUs = 0;
  QString FRecordingPath;

  int FLoading = 0;  // the recording being read; 0: none
  int FLastLoadId = 0;
  std::unique_ptr<TTelemetryReplay> FReplay;
  TReplaySpeed FReplaySpeed = TReplaySpeed::Normal;
  QElapsedTimer FReplayClock;  // since the replay last advanced
  QString FReplayName;

  QPushButton* btnPause = nullptr;
  QSpinBox* seSpan = nullptr;
  QPushButton* btnRecord = nullptr;
  QLabel* lblRecording = nullptr;
  QPushButton* btnOpen = nullptr;
  QComboBox* cbReplaySpeed = nullptr;
  QSlider* sReplayPosition = nullptr;
  QLabel* lblReplayPosition = nullptr;
  QPushButton* btnLive = nullptr;
  QPushButton* btnExport = nullptr;
  QLabel* lblCursor = nullptr;
  QWidget* FPlotArea = nullptr;
  std::vector<std::pair<TChannel, QCheckBox*>> FEffectBoxes;
};

}  // namespace brevak
