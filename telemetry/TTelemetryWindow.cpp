/*
 * The Live telemetry window: a bar of controls, a row of effect check boxes and five plots stacked
 * over one shared TTelemetryData. While the window is shown, a frame timer calls Frame, which
 * advances any replay and, unless paused, slides every plot's time range so that it ends at now or
 * at the replay position. Live reports arrive through AddLive, which hands them to the current
 * recorder with times counted from the recording's start, but feeds the plots only while no replay
 * runs. Recorders are kept by id until their worker reports the end, and loaded recordings are
 * read on the thread pool and taken only if their load id is still current. Files are asked for
 * through FAskFile when it is set, otherwise through file dialogs.
 */
#include "telemetry/TTelemetryWindow.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QThreadPool>
#include <QVBoxLayout>

#include "telemetry/TTelemetryPlot.h"
#include "telemetry/uTelemetryCsv.h"
#include "telemetry/uTelemetryRecorder.h"
#include "telemetry/uTelemetryReplay.h"

namespace brevak {

namespace {

// The frame timer's interval: Frame runs about 62 times a second (1000 / 16).
constexpr int FrameMs = 16;  // about the screen's pace
// As fast as possible: the replay plays reports for this long in each frame, so the window stays
// responsive while it races through.
constexpr qint64 FastestBudgetNs = 10'000'000;
// The ";;" separates two filters for the Qt file dialogs; the first is the one chosen at first.
const QString CsvFilter = QStringLiteral("Telemetry recordings (*.csv);;All files (*)");

// One effect's check box and its trace in the Effects plot; the swatch and the trace share the
// colour.
struct TEffectLook {
  TChannel channel;
  QColor color;
  bool shown;  // the common effects at first; the periodic ones on demand
};
// The order here sets both the check boxes' order and the order of the Effects plot's traces.
const TEffectLook EffectLooks[EffectCount] = {
    {TChannel::Constant, QColor(0xE6, 0x9F, 0x00), true},  {TChannel::Ramp, QColor(0x99, 0x66, 0xCC), false},
    {TChannel::Spring, QColor(0x33, 0xAA, 0xEE), true},    {TChannel::Damper, QColor(0x44, 0xBB, 0x55), true},
    {TChannel::Inertia, QColor(0xCC, 0x77, 0xAA), true},   {TChannel::Friction, QColor(0xDD, 0xCC, 0x55), true},
    {TChannel::Square, QColor(0x88, 0x88, 0x88), false},   {TChannel::Triangle, QColor(0x66, 0xCC, 0xAA), false},
    {TChannel::Sine, QColor(0xEE, 0x66, 0x44), true},      {TChannel::SawUp, QColor(0xAA, 0xAA, 0xFF), false},
    {TChannel::SawDown, QColor(0xFF, 0xAA, 0xAA), false},
};

// The view is converted with its explicit length, so ChannelName's text needs no terminating null.
QString Name(TChannel channel) {
  const std::string_view name = ChannelName(channel);
  return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// A square of the trace's colour with a frame in the text colour, which sets off a pale one.
QIcon Swatch(const QColor& color) {
  // The outline is drawn on a rect one pixel smaller because a 1-pixel pen's drawRect reaches x +
  // width; the 11 x 11 rect keeps the frame's right and bottom edges inside the 12 pixels.
  QPixmap swatch(12, 12);
  swatch.fill(color);
  QPainter painter(&swatch);
  painter.setPen(QApplication::palette().color(QPalette::WindowText));
  painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
  return QIcon(swatch);
}

// A screen reader is to meet a window of its own, not a part of the main window's: a plain
// widget is exposed as a filler even when it is a top-level window.
QAccessibleInterface* WindowAccessibleFactory(const QString& className, QObject* object) {
  // Only an object whose class name is exactly TTelemetryWindow's gets a Window role; for a
  // subclass or any other object, nullptr leaves the choice to Qt's other factories.
  auto* window = qobject_cast<TTelemetryWindow*>(object);
  return window && className == QLatin1String(TTelemetryWindow::staticMetaObject.className())
             ? new QAccessibleWidget(window, QAccessible::Window)
             : nullptr;
}

// One decimal: 12'345'678 us gives "12.3 s".
QString Seconds(int64_t us) { return QString::number(double(us) / 1e6, 'f', 1) + QStringLiteral(" s"); }

// Reads and parses a recording off the main thread; the result arrives on the main thread.
void LoadInBackground(const QString& path, std::function<void(std::shared_ptr<TTelemetryCsv>)> done) {
  // The worker owns copies of path and done, and the parsed file goes in a shared_ptr so the
  // queued call can own it too; queued on qApp, `done` runs on the main thread, and read errors
  // come back inside the TTelemetryCsv.
  QThreadPool::globalInstance()->start([path, done = std::move(done)] {
    auto csv = std::make_shared<TTelemetryCsv>(ReadTelemetryCsv(path.toStdString()));
    QMetaObject::invokeMethod(qApp, [done, csv] { done(csv); }, Qt::QueuedConnection);
  });
}

}  // namespace

TTelemetryWindow::TTelemetryWindow(QWidget* parent, TFreeSpace freeSpace)
    : QWidget(parent, Qt::Window), FFreeSpace(std::move(freeSpace)) {
  // The function-local static installs the factory once per process, however many windows are
  // built; the comma expression only gives the static a value.
  [[maybe_unused]] static const bool installed = (QAccessible::installFactory(WindowAccessibleFactory), true);
  setObjectName(QStringLiteral("TelemetryWindow"));
  setWindowTitle(QStringLiteral("Live telemetry"));
  setAccessibleName(windowTitle());
  FClock.start();
  BuildControls();
  // Only set up here: showEvent starts the timer and hideEvent stops it.
  FFrameTimer.setInterval(FrameMs);
  connect(&FFrameTimer, &QTimer::timeout, this, &TTelemetryWindow::Frame);
  resize(1000, 760);
}

TTelemetryWindow::~TTelemetryWindow() = default;

void TTelemetryWindow::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(4);

  auto* bar = new QHBoxLayout;
  btnPause = new QPushButton(QStringLiteral("Pause"));
  btnPause->setObjectName(QStringLiteral("btnPause"));
  seSpan = new QSpinBox;
  seSpan->setObjectName(QStringLiteral("seSpan"));
  // The same 5 to 60 s that SetSpanSeconds clamps to.
  seSpan->setRange(5, 60);
  seSpan->setValue(10);
  seSpan->setSuffix(QStringLiteral(" s"));
  seSpan->setToolTip(QStringLiteral("How much time the plots show"));
  seSpan->setAccessibleName(QStringLiteral("Time shown"));
  btnRecord = new QPushButton(QStringLiteral("Record…"));
  btnRecord->setObjectName(QStringLiteral("btnRecord"));
  lblRecording = new QLabel;
  lblRecording->setObjectName(QStringLiteral("lblRecording"));
  btnOpen = new QPushButton(QStringLiteral("Replay…"));
  btnOpen->setObjectName(QStringLiteral("btnOpen"));
  cbReplaySpeed = new QComboBox;
  cbReplaySpeed->setObjectName(QStringLiteral("cbReplaySpeed"));
  // An item's index is cast straight to TReplaySpeed, so the items must stay in that enum's order.
  cbReplaySpeed->addItems({QStringLiteral("1×"), QStringLiteral("2×"), QStringLiteral("Fastest")});
  cbReplaySpeed->setAccessibleName(QStringLiteral("Replay speed"));
  sReplayPosition = new QSlider(Qt::Horizontal);
  sReplayPosition->setObjectName(QStringLiteral("sReplayPosition"));
  sReplayPosition->setMinimumWidth(160);
  sReplayPosition->setAccessibleName(QStringLiteral("Replay position"));
  lblReplayPosition = new QLabel;
  btnLive = new QPushButton(QStringLiteral("Live"));
  btnLive->setObjectName(QStringLiteral("btnLive"));
  btnLive->setToolTip(QStringLiteral("End the replay and show the live figures again"));
  btnExport = new QPushButton(QStringLiteral("Save picture…"));
  btnExport->setObjectName(QStringLiteral("btnExport"));
  // The live controls; the replay group after the spacing is hidden by ShowReplayPosition while no
  // replay runs.
  for (QWidget* w : {static_cast<QWidget*>(btnPause), static_cast<QWidget*>(seSpan), static_cast<QWidget*>(btnRecord),
                     static_cast<QWidget*>(lblRecording)})
    bar->addWidget(w);
  bar->addSpacing(12);
  for (QWidget* w : {static_cast<QWidget*>(btnOpen), static_cast<QWidget*>(cbReplaySpeed),
                     static_cast<QWidget*>(sReplayPosition), static_cast<QWidget*>(lblReplayPosition),
                     static_cast<QWidget*>(btnLive)})
    bar->addWidget(w);
  bar->addStretch(1);
  bar->addWidget(btnExport);
  layout->addLayout(bar);

  auto* effects = new QHBoxLayout;
  effects->addWidget(new QLabel(QStringLiteral("Effects:")));
  for (const TEffectLook& look : EffectLooks) {
    auto* box = new QCheckBox(Name(look.channel));
    // Spaces are removed so that a channel name with spaces still gives a single-word object name.
    box->setObjectName(QStringLiteral("chkEffect") + Name(look.channel).remove(u' '));
    box->setChecked(look.shown);
    // The trace's colour on a swatch beside the name: a name in the colour itself would be
    // unreadable on the light theme for the pale ones.
    box->setIcon(Swatch(look.color));
    // Kept so that SetEffectVisible can find a channel's box.
    FEffectBoxes.emplace_back(look.channel, box);
    effects->addWidget(box);
    // toggled also fires when SetEffectVisible checks the box itself; that second call finds the
    // box already matching and stops there.
    connect(box, &QCheckBox::toggled, this, [this, channel = look.channel](bool on) { SetEffectVisible(channel, on); });
  }
  effects->addStretch(1);
  lblCursor = new QLabel;
  lblCursor->setObjectName(QStringLiteral("lblCursor"));
  effects->addWidget(lblCursor);
  layout->addLayout(effects);

  FPlotArea = new QWidget;
  FPlotArea->setAccessibleName(QStringLiteral("Plots"));
  auto* plots = new QVBoxLayout(FPlotArea);
  plots->setContentsMargins(0, 0, 0, 0);
  plots->setSpacing(2);
  const QColor steering(0x33, 0xAA, 0xEE), speed(0x44, 0xBB, 0x55);
  std::vector<TTelemetryPlot::TTrace> effectTraces;
  for (const TEffectLook& look : EffectLooks) effectTraces.push_back({look.channel, look.color, look.shown});
  // FForcePlot and FEffectPlot are set inside the list; the total force's invalid QColor() makes
  // its plot use the theme's text colour.
  FPlots = {
      new TTelemetryPlot(FData, QStringLiteral("Steering (degrees)"), {{TChannel::Steering, steering}}),
      new TTelemetryPlot(FData, QStringLiteral("Encoder speed"), {{TChannel::EncoderSpeed, speed}}),
      FForcePlot = new TTelemetryPlot(FData, QStringLiteral("Total force (shaded: at the limit)"),
                                      {{TChannel::TotalForce, QColor()}}),
      FEffectPlot = new TTelemetryPlot(FData, QStringLiteral("Effects"), effectTraces),
      new TTelemetryPlot(FData, QStringLiteral("Calculated"),
                         {{TChannel::StopForce, QColor(0xEE, 0x66, 0x44)}, {TChannel::UserForce, QColor(0x99, 0x66, 0xCC)}}),
  };
  // One stretch per plot, in FPlots' order; a plot added to FPlots needs an entry here too, or the
  // loop reads past the array.
  const int stretch[] = {2, 2, 3, 4, 2};
  for (size_t i = 0; i < FPlots.size(); ++i) {
    plots->addWidget(FPlots[i], stretch[i]);
    // Every plot's cursor goes through SetCursor, so all plots show the same cursor time.
    connect(FPlots[i], &TTelemetryPlot::cursorMoved, this, [this](qint64 t) { SetCursor(t); });
    connect(FPlots[i], &TTelemetryPlot::cursorCleared, this, [this] { SetCursor(std::nullopt); });
  }
  // Only the bottom plot shows time labels.
  FPlots.back()->SetTimeAxis(true);
  layout->addWidget(FPlotArea, 1);

  auto* closeWindow = new QAction(QStringLiteral("Close"), this);
  closeWindow->setObjectName(QStringLiteral("actClose"));
  closeWindow->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
  addAction(closeWindow);
  connect(closeWindow, &QAction::triggered, this, &QWidget::close);

  connect(btnPause, &QPushButton::clicked, this, &TTelemetryWindow::btnPauseClick);
  connect(seSpan, &QSpinBox::valueChanged, this, &TTelemetryWindow::SetSpanSeconds);
  connect(btnRecord, &QPushButton::clicked, this, &TTelemetryWindow::btnRecordClick);
  connect(btnOpen, &QPushButton::clicked, this, &TTelemetryWindow::btnOpenClick);
  connect(btnExport, &QPushButton::clicked, this, &TTelemetryWindow::btnExportClick);
  connect(btnLive, &QPushButton::clicked, this, &TTelemetryWindow::EndReplay);
  // activated fires only on the user's choice, so SetReplaySpeed's setCurrentIndex does not come
  // back here.
  connect(cbReplaySpeed, &QComboBox::activated, this,
          [this](int index) { SetReplaySpeed(static_cast<TReplaySpeed>(index)); });
  // A value equal to the replay's own position does nothing, so only the user's dragging jumps.
  connect(sReplayPosition, &QSlider::valueChanged, this, [this](int ms) {
    if (FReplay && ms != int(FReplay->PositionUs() / 1000)) JumpTo(int64_t(ms) * 1000);
  });
  // Hides the replay controls, since no replay runs yet.
  ShowReplayPosition();
}

// --- live figures ------------------------------------------------------------------------------

void TTelemetryWindow::SetSteeringRange(int degrees) { FData.SetSteeringRange(degrees); }

// Only the total force plot draws the limit and shades where it is reached.
void TTelemetryWindow::SetForceLimit(int limit) { FForcePlot->SetLimit(float(limit)); }

// The report is stamped now; during a replay it is still recorded but not shown, and false says
// so.
bool TTelemetryWindow::AddLive(TTelemetryKind kind, std::span<const uint8_t> body) {
  const TTelemetryReport report = TTelemetryReport::From(NowUs(), kind, body);
  if (FRecording) {
    TTelemetryReport recorded = report;
    // Recorded times count from the recording's start, so a file begins near 0.
    recorded.timeUs -= FRecordingStartUs;
    // FRecording is nonzero only while its recorder is in FRecorders: RecordingEnded erases it and
    // clears FRecording in the same step.
    FRecorders.at(FRecording)->Add(recorded);
  }
  if (FReplay) return false;
  FData.Add(report);
  return true;
}

void TTelemetryWindow::Frame() {
  // The replay advances first, so the right edge below uses its new position.
  if (FReplay) AdvanceReplay();
  if (!FPaused) {
    FRightUs = FReplay ? FReplay->PositionUs() : NowUs();
    ShowTimeRange();
  }
  // Elapsed recording time with one decimal, refreshed each frame.
  if (FRecording) lblRecording->setText(QStringLiteral("Recording ") + Seconds(NowUs() - FRecordingStartUs));
}

void TTelemetryWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A frame at once, so the plots have a current range when they are first painted.
  FFrameTimer.start();
  Frame();
}

void TTelemetryWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  FFrameTimer.stop();  // hidden plots need no frames; the figures still come in
}

void TTelemetryWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // Zeroing FLoading makes RecordingLoaded drop a load still being read; a recording in progress
  // goes on.
  FLoading = 0;
  btnOpen->setEnabled(true);
  EndReplay();
}

void TTelemetryWindow::SetPaused(bool paused) {
  FPaused = paused;
  btnPause->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
  if (FReplay) FReplayClock.restart();  // a paused replay goes on from where it stood
}

void TTelemetryWindow::btnPauseClick() { SetPaused(!FPaused); }

// Out-of-range values are clamped: 3 sets the span to 5 s and calls setValue(3); the spin box
// clamps that to 5 and emits valueChanged(5), which comes back here with 5 and matches.
void TTelemetryWindow::SetSpanSeconds(int seconds) {
  FSpanUs = int64_t(std::clamp(seconds, 5, 60)) * 1'000'000;
  if (seSpan->value() != seconds) seSpan->setValue(seconds);
  ShowTimeRange();  // a paused plot keeps its right edge and shows more or less before it
}

void TTelemetryWindow::ShowTimeRange() {
  // Every plot gets the same range: right edge 42 s and span 10 s give 32 s to 42 s.
  for (TTelemetryPlot* plot : FPlots) plot->SetTimeRange(FRightUs - FSpanUs, FRightUs);
}

void TTelemetryWindow::SetCursor(std::optional<int64_t> timeUs) {
  for (TTelemetryPlot* plot : FPlots) plot->SetCursor(timeUs);
  // Three decimals: 1'234'567 us reads "Cursor at 1.235 s".
  lblCursor->setText(timeUs ? QStringLiteral("Cursor at ") + QString::number(double(*timeUs) / 1e6, 'f', 3) +
                                  QStringLiteral(" s (double-click or Delete to clear)")
                            : QString());
}

// Called from the check boxes and from outside alike; the box is brought into step only when it
// differs.
void TTelemetryWindow::SetEffectVisible(TChannel effect, bool visible) {
  FEffectPlot->SetTraceVisible(effect, visible);
  for (const auto& [channel, box] : FEffectBoxes)
    if (channel == effect && box->isChecked() != visible) box->setChecked(visible);
}

QString TTelemetryWindow::AskFile(TFileRequest request, const QString& title, const QString& fileName,
                                  const QString& filter) {
  // A set FAskFile takes the place of the dialogs; a replay asks for an existing file and ignores
  // fileName, the others suggest fileName to save to.
  if (FAskFile) return FAskFile(request, title, fileName, filter);
  return request == TFileRequest::Replay ? QFileDialog::getOpenFileName(this, title, QString(), filter)
                                         : QFileDialog::getSaveFileName(this, title, fileName, filter);
}

// --- picture -----------------------------------------------------------------------------------

void TTelemetryWindow::btnExportClick() {
  const QString path = AskFile(TFileRequest::Picture, QStringLiteral("Save the plots as a picture"),
                               QStringLiteral("telemetry.png"), QStringLiteral("PNG pictures (*.png)"));
  if (!path.isEmpty()) ExportPng(path);
}

void TTelemetryWindow::ExportPng(const QString& path) {
  // Grabbed on the main thread, where widgets live; only the writing goes to the pool.
  const QImage picture = FPlotArea->grab().toImage();
  QThreadPool::globalInstance()->start([picture, path, window = QPointer(this)] {
    QImageWriter writer(path, "png");
    const QString error = writer.write(picture) ? QString()
                                                : QStringLiteral("Cannot save the picture \"%1\": %2").arg(path, writer.errorString());
    // A window gone by then gets no signals; errorOccurred comes only on failure, while
    // pictureSaved always comes, with an empty error on success.
    QMetaObject::invokeMethod(qApp, [window, path, error] {
      if (!window) return;
      if (!error.isEmpty()) emit window->errorOccurred(error);
      emit window->pictureSaved(path, error);
    }, Qt::QueuedConnection);
  });
}

// --- recording ---------------------------------------------------------------------------------

void TTelemetryWindow::btnRecordClick() {
  if (FRecording) {
    StopRecording();
    return;
  }
  const QString path =
      AskFile(TFileRequest::Record, QStringLiteral("Record the telemetry to"), QStringLiteral("telemetry.csv"), CsvFilter);
  if (!path.isEmpty()) StartRecording(path);
}

void TTelemetryWindow::StartRecording(const QString& path) {
  // A direct call during a recording first finishes the current one.
  if (FRecording) StopRecording();
  // Ids only grow, so an older recorder's end is never taken for the current one's.
  const int id = ++FLastRecordingId;
  // The callback may be called on any thread: it queues RecordingEnded to the main thread, and the
  // QPointer drops it if the window is gone.
  auto ended = [window = QPointer(this), id](const std::string& error) {
    QMetaObject::invokeMethod(qApp, [window, id, error = QString::fromStdString(error)] {
      if (window) window->RecordingEnded(id, error);
    }, Qt::QueuedConnection);
  };
  FRecorders.emplace(id, std::make_unique<TTelemetryRecorder>(TTelemetryRecorder::LocalFile(path.toStdString(), FFreeSpace), ended));
  FRecording = id;
  FRecordingStartUs = NowUs();
  FRecordingPath = path;
  btnRecord->setText(QStringLiteral("Stop"));
  lblRecording->setText(QStringLiteral("Recording"));
  lblRecording->setToolTip(path);
}

void TTelemetryWindow::StopRecording() {
  if (!FRecording) return;
  // The recorder stays in FRecorders until its end callback reaches RecordingEnded.
  FRecorders.at(FRecording)->Finish();
  FRecording = 0;
  btnRecord->setText(QStringLiteral("Record…"));
  lblRecording->setText(QStringLiteral("Recorded to ") + QFileInfo(FRecordingPath).fileName());
}

void TTelemetryWindow::RecordingEnded(int id, const QString& error) {
  // The worker has ended: this only collects it.
  FRecorders.erase(id);
  // Still current means the recording ended on its own; after StopRecording, FRecording is already
  // 0 and the "Recorded to" text stays.
  if (id == FRecording) {
    FRecording = 0;
    btnRecord->setText(QStringLiteral("Record…"));
    lblRecording->setText(error.isEmpty() ? QString() : QStringLiteral("Recording stopped"));
  }
  if (!error.isEmpty()) emit errorOccurred(error);
  emit recordingEnded(error);
}

// --- replay ------------------------------------------------------------------------------------

void TTelemetryWindow::btnOpenClick() {
  const QString path = AskFile(TFileRequest::Replay, QStringLiteral("Replay a recording"), QString(), CsvFilter);
  if (!path.isEmpty()) OpenRecording(path);
}

void TTelemetryWindow::OpenRecording(const QString& path) {
  btnOpen->setEnabled(false);
  // A later open supersedes an earlier one still loading; the button stays disabled meanwhile.
  const int id = FLoading = ++FLastLoadId;
  LoadInBackground(path, [window = QPointer(this), id, path](std::shared_ptr<TTelemetryCsv> csv) {
    if (window) window->RecordingLoaded(id, path, std::move(csv));
  });
}

void TTelemetryWindow::RecordingLoaded(int id, const QString& path, std::shared_ptr<TTelemetryCsv> csv) {
  if (id != FLoading) return;  // the window was closed while it was read
  FLoading = 0;
  btnOpen->setEnabled(true);
  const QString name = QFileInfo(path).fileName();
  // Errors are reported and what could be read is still replayed: 3 bad lines and 100 reports give
  // "(3 lines could not be read in all). The 100 reports that could be read are replayed."
  if (!csv->errors.empty()) {
    QString text = QStringLiteral("\"%1\": %2").arg(name, QString::fromStdString(csv->errors.front()));
    if (csv->badLines > 1) text += QStringLiteral(" (%1 lines could not be read in all)").arg(csv->badLines);
    text += csv->reports.empty() ? QStringLiteral(". Nothing could be replayed.")
                                 : QStringLiteral(". The %1 reports that could be read are replayed.").arg(csv->reports.size());
    emit errorOccurred(text);
  }
  // With nothing to replay, the live view stays as it was.
  if (csv->reports.empty()) return;
  if (csv->droppedReports > 0)
    emit errorOccurred(QStringLiteral("\"%1\": %2 reports are missing where the disk fell behind while it was recorded; "
                                      "the replay passes over the gaps.")
                           .arg(name)
                           .arg(csv->droppedReports));
  FReplay = std::make_unique<TTelemetryReplay>(std::move(csv->reports));
  FReplayName = name;
  // Cleared so that live figures and the replay's times never share the plots.
  FData.Clear();
  SetCursor(std::nullopt);
  FReplayClock.start();
  // The slider works in milliseconds of replay time.
  sReplayPosition->setRange(0, int(FReplay->DurationUs() / 1000));
  ShowReplayPosition();
  emit replayStarted(name);
  Frame();
}

// After clearing, the plots fill again from the next AddLive.
void TTelemetryWindow::EndReplay() {
  if (!FReplay) return;
  FReplay.reset();
  FData.Clear();
  SetCursor(std::nullopt);
  ShowReplayPosition();
  emit replayEnded();
  Frame();
}

bool TTelemetryWindow::ReplayAtEnd() const { return FReplay && FReplay->AtEnd(); }

void TTelemetryWindow::SetReplaySpeed(TReplaySpeed speed) {
  FReplaySpeed = speed;
  // setCurrentIndex does not emit activated, so this never loops.
  if (cbReplaySpeed->currentIndex() != int(speed)) cbReplaySpeed->setCurrentIndex(int(speed));
}

void TTelemetryWindow::JumpTo(int64_t timeUs) {
  if (!FReplay) return;
  // The reports in history refill the plots' data; those in newest are only emitted, not added.
  const TTelemetryReplay::TJump jump = FReplay->JumpTo(timeUs, TTelemetryData::MaxSpanUs);
  FData.Clear();
  for (const TTelemetryReport& report : jump.history) FData.Add(report);
  for (const TTelemetryReport& report : jump.newest) emit replayReport(report);
  // Restarted so the time spent before the jump is not played after it.
  FReplayClock.restart();
  ShowReplayPosition();
  // The range follows the jump even while paused.
  FRightUs = FReplay->PositionUs();
  ShowTimeRange();
}

void TTelemetryWindow::PlayReports(std::span<const TTelemetryReport> reports) {
  for (const TTelemetryReport& report : reports) {
    FData.Add(report);
    emit replayReport(report);
  }
}

void TTelemetryWindow::AdvanceReplay() {
  // The clock is read and restarted every frame, even when paused or at the end, so paused time is
  // never played later.
  const qint64 elapsedNs = FReplayClock.nsecsElapsed();
  FReplayClock.restart();
  if (FPaused || FReplay->AtEnd()) return;
  switch (FReplaySpeed) {
    case TReplaySpeed::Normal:
    case TReplaySpeed::Double: {
      const int64_t factor = FReplaySpeed == TReplaySpeed::Double ? 2 : 1;
      // At Double, 16 ms elapsed gives 16'000'000 ns / 1000 = 16'000 us, times 2 = 32'000 us
      // further on.
      PlayReports(FReplay->PlayTo(FReplay->PositionUs() + elapsedNs / 1000 * factor));
      break;
    }
    case TReplaySpeed::Fastest: {
      QElapsedTimer budget;
      budget.start();
      while (!FReplay->AtEnd() && budget.nsecsElapsed() < FastestBudgetNs) PlayReports(FReplay->PlayNext(256));
      break;
    }
  }
  ShowReplayPosition();
}

void TTelemetryWindow::ShowReplayPosition() {
  const bool replaying = FReplay != nullptr;
  for (QWidget* w : {static_cast<QWidget*>(cbReplaySpeed), static_cast<QWidget*>(sReplayPosition),
                     static_cast<QWidget*>(lblReplayPosition), static_cast<QWidget*>(btnLive)})
    w->setVisible(replaying);
  if (!replaying) return;
  // Blocked so that moving the slider here does not call JumpTo.
  const QSignalBlocker quiet(sReplayPosition);
  sReplayPosition->setValue(int(FReplay->PositionUs() / 1000));
  lblReplayPosition->setText(Seconds(FReplay->PositionUs()) + QStringLiteral(" / ") + Seconds(FReplay->DurationUs()));
}

}  // namespace brevak
