// The main window's frame: start-up, lifecycle, menu, tab show handlers and the layout timers.

#include "app/fMain.h"
#include "profiles/uProfileService.h"
#include "links/TShifterLink.h"
#include "links/TWheelBaseLink.h"
#include "links/uCommandChannel.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QScreen>

#include "views/fGuide.h"
#include "views/controls/TTabBarAccessible.h"
#include "views/uDialogs.h"
#include "app/uDisplayRefresh.h"
#include "app/uSystemEvents.h"
#include "app/uTrace.h"
#include "app/uVersion.h"
#include "device/uHidController.h"
#include "device/uTracingHidBackend.h"
#include "log/uLiveReportTally.h"
#include "log/uThreadFileLog.h"
#include "settings/uMarlConfigFile.h"
#include "settings/uThemes.h"
#include "views/TDebugView.h"
#include "views/uViewContext.h"
#include "ui_TabBase.h"
#include "ui_TabHardware.h"
#include "views/TBaseView.h"
#include "views/THardwareView.h"
#include "views/uViewContext.h"
#include "ui_fMain.h"
#include "views/TShifterView.h"
#include "views/fSettings.h"
#include "wheelbase/uWheelBase.h"

Q_LOGGING_CATEGORY(lcTrace, "brevak.trace", QtInfoMsg)

// The pictures are compiled into a static library; registering them keeps the linker from
// dropping them.
static void InitResources() { Q_INIT_RESOURCE(brevak); }

namespace brevak {

namespace {

constexpr int ClientWidth = 1081;
constexpr int ClientHeight = 572;  // below the menu bar: tabs and status bar
// The expanded "Game Effects" panel reaches to the bottom of the wheel-animation group, so that
// nothing of the wheel picture shows below it.
constexpr int GameEffectsExpandedHeight = 436;
// A window shown but not painted by then (started minimised) is completed all the same.
constexpr int CompleteStartLatestMs = 500;

const std::vector<TStatusPanels::TPanel> InitialStatusPanels = {
    {620, QString()},        {50, QStringLiteral("Sel")},  {100, QString()},
    {19, QStringLiteral("Disconnected"), true},            {50, QStringLiteral("Wheel")},
    {19, QStringLiteral("Disconnected"), true},            {50, QStringLiteral("Shifter")},
    {19, QStringLiteral("Disconnected"), true},            {50, QStringLiteral("Pedal")},
    {50, QString()},  // the firmware version, once a wheel base has said it: no made-up one before
};


// The installed icon's small sizes (each read as it is added). Title and task
// bars take these; docks and menus take the installed icon theme's larger sizes.
QIcon WindowIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64}) icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
  return icon;
}

}  // namespace

TMainForm::TMainForm(TMainFormOptions options, QWidget* parent)
    : QMainWindow(parent),
      ui(std::make_unique<Ui::TMainForm>()),
      FWheelBaseLink(std::make_unique<TWheelBaseLink>()),
      FChannel(std::make_unique<TCommandChannel>([this](const QString& status) { SetAppStatus(status); },
                                                 [this](const QString& line) { SetSysLog(line); })),
      FShifterLink(std::make_unique<TShifterLink>(*FChannel, [this] { return SelectedProfileSlot(); })),
      FDemo(options.demo),
      FMakeTray(std::move(options.makeTray)),
      FInTrayFromStart(options.startInTray) {
  // What the first frame shows: the frame, the Base tab and the status bar, in the stored look.
  InitResources();
  // The look the window has until the stored theme is applied when it shows. Style, palette and
  // font are the application's before any control exists: set afterwards, every control would be
  // polished and laid out again, which was a third of the start-up.
  ApplySkin(TTheme::Dark);

  // The forms are laid out for Arial at 13 pixels (Liberation Sans on Linux); the Preferences
  // dialog and the message boxes are windows of their own, so the font is the application's.
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(13);
  QApplication::setFont(font);
  // Setting the flags re-parents the window, which takes on the application's font. Done before
  // the controls exist, they are created with that font: afterwards, it would go through every
  // control, and the font change the application posts would lay the window out a second time.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  FLightConnected = QPixmap(QStringLiteral(":/images/logo.png"));
  FLightOffline = QPixmap(QStringLiteral(":/images/offline.png"));
  // Before the tab bar exists: a screen reader is to see only the tabs it shows.
  [[maybe_unused]] static const bool tabBarsInstalled = (QAccessible::installFactory(TabBarAccessibleFactory), true);
  ui->setupUi(this);
  ui->E1->setShortcuts({ui->E1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q)});  // Alt+X, and the usual key
  // Hidden and disabled: Ctrl+Tab passes over disabled pages only, and would land on an empty one.
  ui->PageControl->setTabVisible(ui->PageControl->indexOf(ui->TabPedal), false);
  ui->PageControl->setTabEnabled(ui->PageControl->indexOf(ui->TabPedal), false);

  FStatusPanels = new TStatusPanels(InitialStatusPanels);
  FStatusPanels->setObjectName(QStringLiteral("StatusPanels"));
  ui->StatusBar->addWidget(FStatusPanels, 1);
  FStatusPanels->OnDrawPanel = [this](QPainter& painter, int panel, const QRect& rect) {
    StatusBarDrawPanel(painter, panel, rect);
  };
  connect(FStatusPanels, &TStatusPanels::textChanged, this, &TMainForm::DescribeStatusBar);
  DescribeStatusBar();
  setFixedSize(ClientWidth, ClientHeight + ui->MainMenu->sizeHint().height());

  FMarlConfig = std::make_unique<TMarlConfig>();
  if (!options.settingsPath.isEmpty()) FMarlConfig->setPath(options.settingsPath);
  FFreeSpace = std::move(options.freeSpace);
  TThreadFileLogOptions logOptions = ApplicationLogOptions();
  FLiveReports = std::make_unique<TLiveReportTally>(
      [this, file = logOptions.rotation.fileName](const QString& line) { FThreadFileLog->Log(file, line); });
  FThreadFileLog = std::make_unique<TThreadFileLog>(std::move(logOptions));
  FViewContext = std::make_unique<TViewContext>(TViewContext{
      *FWheelBaseLink, *FShifterLink, *FChannel, *FMarlConfig, [this](const QString& msg) { SetAppStatus(msg); },
      [this](const QString& line) { SetSysLog(line); },
      [this](const QString& fileName, const QString& line) { FThreadFileLog->Log(fileName, line); },
      [this] { return SelectedProfileSlot(); }});
  // Built with the hidden tabs; the lines logged before then wait for its memo.
  FDebugView = new TDebugView(ui->TabDebug, *FViewContext);
  FBaseView = new TBaseView(ui->TabBase, *FViewContext);
  // The hidden tabs are built when they first show, or with the rest of the start.
  FHardwareView = new THardwareView(ui->TabHardware, *FViewContext);
  FShifterView = new TShifterView(ui->TabShifter, *FViewContext);
  FBuildTabsWhenShown = options.buildTabsWhenShown;
  FBaseView->Build();
  uiBase = &FBaseView->Form();
  MakeProfileService(options);
  FWheelBaseLink->UseChannel(*FChannel, [this] { return SelectedProfileSlot(); });

  // The timers are the window's children under their own names, like every other component.
  const std::pair<QTimer*, const char*> timers[] = {
      {&DevMon, "DevMon"},       {&WidthController, "WidthController"}, {&timerTips, "timerTips"},
      {&ShifterPos, "ShifterPos"}, {&timShifterReport, "timShifterReport"}};
  for (const auto& [timer, name] : timers) {
    timer->setParent(this);
    timer->setObjectName(QString::fromLatin1(name));
  }
  DevMon.setInterval(1000);
  WidthController.setInterval(1000);
  timerTips.setInterval(3000);
  ShifterPos.setInterval(100);
  timShifterReport.setInterval(1000);
  FDisplayRefresh = std::make_unique<TDisplayRefresh>(std::vector<QTimer*>{&WidthController, &timerTips, &ShifterPos},
                                                      Guarded(this, &TMainForm::DisplayCatchUp));

  // FormCreate.
  setWindowTitle(QStringLiteral("Brevak Configuration v") + GetFileVersion() +
                 (FDemo ? QStringLiteral(" (demo: emulated wheel base and shifter)") : QString()));
  QApplication::setApplicationDisplayName(QString());
  QApplication::setApplicationName(QStringLiteral("Brevak Configuration"));
  FStartup = options.loadStoredProfile;
  // Without the start-up's load, the profile the settings remember is still the selected one: the
  // packets carry its slot, and it is the active profile.
  if (!FStartup) uiBase->cProfiles->setCurrentIndex(ReadActiveProfile(*FMarlConfig));
  ui->PageControl->setCurrentWidget(ui->TabBase);
  SetAppStatus(QStringLiteral("PPI:") + QString::number(qRound(screen()->logicalDotsPerInch())));
  FStatusPanels->SetWidth(StatusPanel, 620);

  // Started in the tray, there is no first paint to wait for.
  if (options.completeAfterFirstPaint && !options.startInTray)
    FBackendAfterFirstPaint = std::move(options.hidBackend);
  else
    CompleteStart(std::move(options.hidBackend));
}

// The rest of FormCreate: the hidden tabs, the handlers, the HID layer and the timers.
void TMainForm::CompleteStart(std::unique_ptr<IHidBackend> hidBackend) {
  // Decoding the icon's pictures would hold up the first frame; the title bar takes it a moment later.
  QApplication::setWindowIcon(WindowIcon());
  if (!FBuildTabsWhenShown)
    for (TTabView* view : std::initializer_list<TTabView*>{FHardwareView, FShifterView, FDebugView}) view->Build();

  // Every report crosses the trace's backend, which writes nothing while the trace is off.
  FProtocolTrace = std::make_shared<TProtocolTrace>(
      ApplicationLogOptions().onWriteFailed,
      [this](const QString& fileName, const QString& why, uint64_t reports) {
        QMetaObject::invokeMethod(
            this, [this, fileName, why, reports] { ProtocolTraceStopped(fileName, why, reports); }, Qt::QueuedConnection);
      },
      TDiskLimits{}, FFreeSpace);
  // Only our own devices are ever opened; the others are just listed.
  FHIDCtl = std::make_unique<THidController>(std::make_unique<TTracingHidBackend>(std::move(hidBackend), FProtocolTrace),
                                             [](const THidDeviceInfo& info) { return info.vendorId == VendorId; });
  FHIDCtl->SetDroppableReports(&IsDroppableReport);
  FHIDCtl->SetReportLines(&ReportLogLine);
  ConnectHandlers();

  FHIDCtl->Enumerate();

  for (QTimer* timer : {&DevMon, &timShifterReport}) timer->start();
  FDisplayRefresh->Begin();

  FFormSettings = std::make_unique<TFormSettings>(this, *FViewContext);
  FFileWork = std::make_unique<TThreadPool<std::function<void()>>>(
      [](std::function<void()>& work, TSimpleThread&) { work(); }, 1);
  FProfileService->StartGameSwitching();
  MakeTray();
  FSystemEvents = std::make_unique<TSystemEventSources>(this, [this](TMessage& message) {
    bool handled = false;
    RunGuarded([&] { handled = SystemMessage(message); });
    return handled;
  });
}

// The window is on the screen: the rest is built now. A window that doesn't paint soon after it
// shows (started minimised) is completed all the same.
void TMainForm::CompleteStartSoon() {
  if (!FBackendAfterFirstPaint) return;
  QMetaObject::invokeMethod(
      this, [this] { if (FBackendAfterFirstPaint) CompleteStart(std::move(FBackendAfterFirstPaint)); },
      Qt::QueuedConnection);
}

void TMainForm::paintEvent(QPaintEvent* event) {
  QMainWindow::paintEvent(event);
  CompleteStartSoon();
}

TMainForm::~TMainForm() {
  FSystemEvents.reset();
  FFileWork.reset();  // a file still being written is finished; its result goes nowhere
  // FormDestroy: the logger writes what is still queued before its worker ends; the devices go
  // back to the HID layer. The second wheel base interface is returned by the controller itself.
  FLiveReports.reset();  // its last count goes to the file first
  FThreadFileLog.reset();
  if (FProtocolTrace) FProtocolTrace->Stop();  // the readers run on until the controller ends, but add no more lines
  FWheelBaseLink->LetGo(*FHIDCtl);
  if (FHIDCtl) FShifterLink->LetGo(*FHIDCtl);
  FFormSettings.reset();
}

void TMainForm::ConnectHandlers() {

  connect(ui->E1, &QAction::triggered, this, Guarded(this, &TMainForm::E1Click));
  connect(ui->D1, &QAction::triggered, this, Guarded(this, &TMainForm::D1Click));
  connect(ui->L1, &QAction::triggered, this, Guarded(this, &TMainForm::L1Click));
  connect(ui->P1, &QAction::triggered, this, Guarded(this, &TMainForm::P1Click));
  connect(ui->H2, &QAction::triggered, this, Guarded(this, &TMainForm::H2Click));
  connect(ui->N1, &QAction::triggered, this, Guarded(this, &TMainForm::N1Click));
  connect(ui->DeviceAccess1, &QAction::triggered, this, Guarded(this, &TMainForm::DeviceAccess1Click));
  connect(ui->ProtocolTrace1, &QAction::triggered, this, Guarded(this, &TMainForm::ProtocolTrace1Click));
  connect(ui->ExportProfile1, &QAction::triggered, this, Guarded(this, &TMainForm::ExportProfile1Click));
  connect(ui->ImportProfile1, &QAction::triggered, this, Guarded(this, &TMainForm::ImportProfile1Click));
  connect(ui->ProfileLibrary1, &QAction::triggered, this, Guarded(this, &TMainForm::ProfileLibrary1Click));
  connect(ui->SaveDiagnostics1, &QAction::triggered, this, Guarded(this, &TMainForm::SaveDiagnostics1Click));
  connect(ui->LiveTelemetry1, &QAction::triggered, this, Guarded(this, &TMainForm::LiveTelemetry1Click));
  connect(ui->PageControl, &QTabWidget::currentChanged, this,
          [this](int index) { RunGuarded([&] { PageControlChange(index); }); });

  connect(&DevMon, &QTimer::timeout, this, Guarded(this, &TMainForm::DevMonTimer));
  connect(&WidthController, &QTimer::timeout, this, Guarded(this, &TMainForm::WidthControllerTimer));
  connect(&timerTips, &QTimer::timeout, this, Guarded(this, &TMainForm::timerTipsTimer));
  // A switch that waited for the wheel base happens once it is connected, after the profile load
  // that the first connection starts, or once a load under way ends. Queued: the load starts, and
  // ends, after these signals.
  const auto ready = Guarded(FProfileService, &TProfileService::WheelBaseReady);
  connect(FWheelBaseLink.get(), &TWheelBaseLink::connected, FProfileService, ready, Qt::QueuedConnection);
  connect(FWheelBaseLink.get(), &TWheelBaseLink::profileLoadEnded, FProfileService, ready, Qt::QueuedConnection);
  // Queued as well: after the Base tab has written the loaded profile back.
  connect(FWheelBaseLink.get(), &TWheelBaseLink::profileLoaded, this, &TMainForm::ShowHeldOutcome, Qt::QueuedConnection);
  connect(FWheelBaseLink.get(), &TWheelBaseLink::disconnected, this, [this] { FStatusOutcome.Drop(); });
  connect(&timShifterReport, &QTimer::timeout, this, [] { qCDebug(lcTrace) << "Running"; });

  // The HID layer's events; its handlers guard themselves and log what they catch.
  FHIDCtl->OnEnumerate = [this](THidDevice* hidDev, int idx) { return HIDCtlEnumerate(hidDev, idx); };
  connect(FHIDCtl.get(), &THidController::OnArrival, this, &TMainForm::HIDCtlArrival);
  connect(FHIDCtl.get(), &THidController::OnDeviceChange, this, &TMainForm::HIDCtlDeviceChange);
  connect(FHIDCtl.get(), &THidController::OnDeviceUnplug, this, &TMainForm::HIDCtlDeviceUnplug);
  connect(FHIDCtl.get(), &THidController::OnDeviceUnplug, this, &TMainForm::ProfileLoadingDeviceUnplug);
  connect(FHIDCtl.get(), &THidController::OnDeviceData, this, &TMainForm::HIDCtlDeviceData);
  connect(FHIDCtl.get(), &THidController::OnReportsDropped, this, &TMainForm::HIDCtlReportsDropped);
  connect(FHIDCtl.get(), &THidController::OnError, this, &TMainForm::SetSysLog);

  // The wheel base link.
  TWheelBaseLink* link = FWheelBaseLink.get();
  connect(link, &TWheelBaseLink::status, this, &TMainForm::SetAppStatus);
  connect(link, &TWheelBaseLink::log, this, &TMainForm::SetSysLog);
  connect(link, &TWheelBaseLink::connected, this, [this] {
    SetSysLog(QStringLiteral("Wheel found and connected."));
    FStatusPanels->SetText(WheelBaseLight, QStringLiteral("Connected"));
  });
  connect(link, &TWheelBaseLink::disconnected, this,
          [this] { FStatusPanels->SetText(WheelBaseLight, QStringLiteral("Disconnected")); });
  connect(link, &TWheelBaseLink::firmwareArrived, this, [this](const QString& version) {
    SetSysLog(QStringLiteral("FW Version: ") + version);
    FStatusPanels->SetText(FirmwarePanel, version);
  });
  connect(link, &TWheelBaseLink::configurationArrived, this, &TMainForm::ShowConfiguration);
  connect(link, &TWheelBaseLink::joystickReport, this,
          [this](const TJoystickReport& report, std::span<const uint8_t> body) {
            if (TelemetryLiveJoystick(body) && WheelBaseTabShowing()) ShowJoystickReport(report);
            WheelAnimationStep(report.x);
          });
  // Live telemetry and its recording take every statistics report; the Debug tab and the debug
  // log show the wheel base's reports while one of its tabs shows.
  connect(link, &TWheelBaseLink::statisticsArrived, this, [this](uint8_t type, std::span<const uint8_t> payload) {
    if (TelemetryLiveStatistics(type, payload) && WheelBaseTabShowing()) ShowStatisticsAndLog(type, payload);
  });
  connect(link, &TWheelBaseLink::replyArrived, this, [this](uint8_t type, std::span<const uint8_t> payload) {
    if (WheelBaseTabShowing()) ShowStatisticsAndLog(type, payload);
  });

  // The Hardware tab's frequency caps the Base tab's filters.
  connect(FHardwareView, &THardwareView::ffbFreqShown, this, &TMainForm::LimitFilterCutOffs);

  // The shifter: its link and the Shifter tab's view.
  connect(FShifterLink.get(), &TShifterLink::connected, this, [this] {
    SetSysLog(QStringLiteral("Shifter found and connected."));
    FStatusPanels->SetText(ShifterLight, QStringLiteral("Connected"));
  });
  connect(FShifterLink.get(), &TShifterLink::logLine, this, &TMainForm::SetSysLog);
  connect(FShifterView, &TShifterView::ledEffectsShown, this,
          [this](quint32 mask) { FStatusPanels->SetText(LedEffectsPanel, QString::number(mask)); });
  connect(&ShifterPos, &QTimer::timeout, this, Guarded(this, &TMainForm::ShifterPosTimer));
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  FDisplayRefresh->SetShowing(isVisible());
  if (FShown) return;
  FShown = true;
  // Centred on the screen, as the window is fixed in size.
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  FormShow();
  if (FBackendAfterFirstPaint) QTimer::singleShot(CompleteStartLatestMs, this, [this] { CompleteStartSoon(); });
}

// Hidden (closed to the tray, or by the program); a minimised window stays visible and goes on.
void TMainForm::hideEvent(QHideEvent* event) {
  QMainWindow::hideEvent(event);
  FDisplayRefresh->SetShowing(isVisible());
}

void TMainForm::FormShow() { RunGuarded([this] { ApplyStoredTheme(); }); }

void TMainForm::closeEvent(QCloseEvent* event) {
  if (HideToTray()) {
    event->ignore();
    return;
  }
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
}

bool TMainForm::FormCloseQuery() {
  FClosing = true;
  return true;
}

void TMainForm::FormClose() {
  // A settings file that can't be written must not keep the window open: log it and go on.
  try {
    FProfileService->KeepSelectedProfile();
  } catch (const std::exception& e) {
    SetSysLog(QStringLiteral("Could not store the active profile: ") + QString::fromUtf8(e.what()));
  }
  FDisplayRefresh->End();
  DevMon.stop();
}

void TMainForm::E1Click() {
  // Closing would only hide the window into the tray.
  if (TrayHolds()) {
    Quit();
    return;
  }
  // Ends the message loop at once: no close query, no close handler, only the destroy step.
  QCoreApplication::exit(0);
}

void TMainForm::P1Click() { FFormSettings->exec(); }

void TMainForm::H2Click() {
  // One guide window, left open beside the main window while the user works.
  auto* guide = findChild<TFormGuide*>();
  if (!guide) guide = new TFormGuide(this);
  guide->show();
  guide->raise();
  guide->activateWindow();
}

void TMainForm::N1Click() {
  ShowMessage(this, TMessageKind::Information, windowTitle(),
              QStringLiteral("Brevak Wheel Configuration v1.0\r\n"
                             "Made by Brevak for its wheel bases and shifters.\r\n"
                             "Free software under the GNU General Public License, version 3 or later "
                             "(GPL-3.0-or-later), without any warranty."));
}

void TMainForm::PageControlChange(int index) {
  QWidget* page = ui->PageControl->widget(index);
  if (auto* view = page->findChild<TTabView*>(QString(), Qt::FindDirectChildrenOnly)) view->Build();
  if (page == ui->TabBase)
    TabBaseShow();
  else if (page == ui->TabHardware)
    TabHardwareShow();
  else if (page == ui->TabShifter)
    TabShifterShow();
  else if (page == ui->TabDebug)
    TabDebugShow();
}

void TMainForm::TabDebugShow() { FDebugView->Shown(); }

void TMainForm::DisplayCatchUp() {
  WidthControllerTimer();
  ShifterPosTimer();
  auto* view = ui->PageControl->currentWidget()->findChild<TTabView*>(QString(), Qt::FindDirectChildrenOnly);
  if (view && view->Built()) view->WindowShown();
}

void TMainForm::WidthControllerTimer() {
  if (Sleeping()) return;
  FDebugView->KeepLabelWidths();
  FHardwareView->KeepLayout();
  FShifterView->KeepLayout();
  uiBase->gameEffectPanel->setExpandedHeight(GameEffectsExpandedHeight);
}

void TMainForm::timerTipsTimer() { FShifterView->ShowNextTip(); }

}  // namespace brevak
