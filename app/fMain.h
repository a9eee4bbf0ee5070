#pragma once
// The main window's frame: owns the HID controller, the settings store, the file logger, the device
// links (links/) and the tabs' views (views/), the menus, the status bar and the frame's timers. Its
// handlers keep the names the rest of the program and the tests use, most of them one line that
// passes the work to a link or a view. One source file per subsystem, all in app/:
//   app/fMain.cpp              start-up, frame, lifecycle, menu, tab show handlers, layout timers
//   app/fMain_Log.cpp          status messages, log lines, status lights, the Debug tab's forwarders
//   app/fMain_Packets.cpp   Send, Recv, Load, Save, SendAck and the hardware read requests
//   app/fMain_Discovery.cpp device events, enumeration, routing, connection monitor
//   app/fMain_Decode.cpp what the wheel base reported: the Preferences, the Debug tab, the wheel
//   app/fMain_Profiles.cpp the Base and Hardware tabs' handlers (views/TBaseView, THardwareView)
//   app/fMain_Shifter.cpp  the shifter's handler names, passed on to its link and its tab's view
//   app/fMain_Power.cpp        power and session events
//   app/fMain_Themes.cpp       the dark and light themes
//   app/fMain_DeviceAccess.cpp the device access message and the Device access window
//   app/fMain_Trace.cpp     the protocol trace switch
//   app/fMain_ProfileFiles.cpp profile files: export, import and its difference table, and the
//                              Profile library window's entries checked, filled and sent
//   app/fMain_Games.cpp        per-game switching: the rules file, the watcher's timer, the switches
//   app/fMain_Tray.cpp         the tray icon, closing to the tray and starting with the session
//   app/fMain_Diagnostics.cpp  the diagnostics report
//   app/fMain_Telemetry.cpp the Live telemetry window: live reports in, replayed reports out

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <QMainWindow>
#include <QPixmap>
#include <QTimer>

#include "links/uCommandChannel.h"
#include "links/uNameValueList.h"
#include "views/controls/TStatusPanels.h"
#include "app/uDiagnostics.h"
#include "app/uTray.h"
#include "device/HidBackend.h"
#include "log/uDiskRoom.h"
#include "settings/uThemes.h"
#include "games/uProcessSource.h"
#include "games/uGameSwitcher.h"
#include "views/uStatusOutcome.h"
#include "wheelbase/uPacket.h"

class QAction;
class QLabel;
class QPainter;
class QRect;

namespace Ui {
class TMainForm;
class TabBase;
class TabHardware;
}  // namespace Ui

namespace brevak {

class THidController;
class TImage32;
class THidDevice;
class TMarlConfig;
class TProtocolTrace;
class TThreadFileLog;
class TLiveReportTally;
struct TThreadFileLogOptions;
class TFormSettings;
template <typename T>
class TThreadPool;
struct TFileContent;
struct TJoystickReport;
struct TWheelBaseConfig;
struct TUserEffectConfig;
struct TJoystickConfig;
struct TMotorConfig;
class TSystemEventSources;
class TDisplayRefresh;
struct TMessage;
class TTelemetryWindow;
class TWheelBaseLink;
class TShifterLink;
class TShifterView;
class TBaseView;
class THardwareView;
class TCommandChannel;
struct TTelemetryReport;
class TDebugView;
struct TViewContext;
struct TObjectRow;
class TProfileService;
class TFormProfileLibrary;

// The status panels the window writes to (the others keep their initial texts).
enum TStatusPanel : int {
  StatusPanel = 0,
  LedEffectsPanel = 2,
  WheelBaseLight = 3,
  ShifterLight = 5,
  PedalLight = 7,
  FirmwarePanel = 9
};

// An input report the HID layer may drop when the window falls behind: the wheel base's streamed
// live figures, never a reply to a request. Safe to call on a reader thread.
bool IsDroppableReport(const THidDevice& hidDev, uint8_t reportID, const QByteArray& data);
// The line the log gets for an input report of the wheel base's command interface while a tab of
// the wheel base shows: the time it was read and its bytes after the report id, each as two
// lower-case hexadecimal digits and a blank; empty for a report of an interface that takes no
// command reports. Safe to call on a reader thread.
QString ReportLogLine(const THidDevice& hidDev, uint8_t reportID, const QByteArray& data);

struct TMainFormOptions {
  // hidapi in the program; the emulated devices in the demo and in tests.
  std::unique_ptr<IHidBackend> hidBackend;
  // Where the settings live; empty: beside the executable, named after it with ".ini".
  QString settingsPath;
  // The program shows its window first: the hidden tabs, the handlers, the HID layer and the timers
  // are built once the window has painted. Off (tests), the constructor builds all of it.
  bool completeAfterFirstPaint = false;
  // The program builds each hidden tab the first time it shows; off (tests, tools), every tab is
  // built at the start.
  bool buildTabsWhenShown = false;
  // The free space of the disk a protocol trace or a recording goes to; empty: the disk's own.
  TFreeSpace freeSpace;
  // The profile library's folder; empty: "profiles" in the working folder.
  QString profileLibrary;
  // The user's trash; empty where there is none (a library entry is then deleted for good, once asked).
  QString trashFolder;
  // The per-game rules' file; empty: "game-rules.json" beside the library's folder.
  QString gameRules;
  // Where programs starting and ending are learnt of; empty: /proc (Linux), else no game is watched.
  std::unique_ptr<IProcessSource> processSource;
  // Where a switch is told; empty: the desktop's notifications (Linux), else the status line alone.
  std::unique_ptr<INotifier> notifier;
  // Started in the tray: the window shows only when the tray icon's menu asks for it, or at once
  // where the desktop has no tray. The start completes without waiting for a first paint.
  bool startInTray = false;
  // Makes the tray icon; empty: the desktop's (none where it has no tray).
  TTrayMaker makeTray;
  // The demo: the devices are emulated inside the program. The caption says so, and Device access
  // lists the emulated devices instead of the hidraw nodes.
  bool demo = false;
  // The first wheel base to connect loads the on-device profile remembered in the settings. Off for
  // a command of the command line carried out without showing the window: it sends what it was
  // asked, and reads the wheel base's settings as any later connection does.
  bool loadStoredProfile = true;
};

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TMainForm(TMainFormOptions options, QWidget* parent = nullptr);  // FormCreate
  ~TMainForm() override;                                                    // FormDestroy

  // --- start-up, frame and lifecycle ---
  void E1Click();  // File > Exit: ends the program at once, without FormCloseQuery/FormClose
  void P1Click();  // Setup > Preferences
  void H2Click();  // Help > Help: the user guide
  void N1Click();  // Help > About
  void TabBaseShow();
  void TabHardwareShow();
  void TabDebugShow();
  void WidthControllerTimer();
  void timerTipsTimer();

  // Shows the window, unless it starts in the tray and there is one: then only the tray icon shows.
  void ShowAtStart();

  // --- the tray ---
  void KeepRunningInTray1Click();  // Setup > Keep running in the tray when closed
  void StartWithSession1Click();   // Setup > Start with my session: writes or removes the autostart entry
  void ShowFromTray();             // the icon clicked, or "Show window"
  // "Quit", and File > Exit while the tray holds the program: the window closes as it does without
  // the tray (its close query may keep it open), and then the program ends.
  void Quit();

  // --- status and log ---
  void SetAppStatus(const QString& msg);
  void SetSysLog(const QString& msg);
  // The library window's and the game switcher's status line, also a line of "application.log":
  // what changed the profiles can be looked up afterwards.
  void ShowStatus(const QString& text);
  // A line with its time prefix, for the memo, the diagnostics and "application.log". With
  // `streamed` (a live-figure report's hex line) "application.log" only counts it, and says once a
  // minute how many it left out.
  void LogStampedLine(const QString& line, bool streamed);
  void StatusBarDrawPanel(QPainter& painter, int panel, const QRect& rect);
  // What a screen reader reads for the status bar: the lights, the last message and the firmware
  // version; a connection change is read out as the change of this name.
  void DescribeStatusBar();
  void enableLogTofileClick();

  // --- command packets and request tracking ---
  // Held by a handler whose steps each send a packet (Apply, Save, OK): every step goes out even
  // after one failed, and the first failure's message is the one the status bar keeps, rather than
  // a later step's success. Nested actions count as one.
  class TCompoundAction : public TCommandChannel::TCompoundAction {
   public:
    explicit TCompoundAction(TMainForm& form) : TCommandChannel::TCompoundAction(*form.FChannel) {}
  };
  // Both tell whether the report reached the device; most callers only need the status message.
  bool Send(THidDevice* dev, const uint8_t* cmdBytes, const QString& rqType, uint8_t len);
  bool Send(THidDevice* dev, const TPacket& packet, const QString& rqType);
  void Recv(THidDevice* dev, uint8_t profile, uint8_t reqTyp, uint8_t reqObj, uint8_t reqID,
            const QString& identifier);
  // The read and the write of a catalogue object.
  void Recv(THidDevice* dev, const TObjectRow& object);
  bool Send(THidDevice* dev, const TObjectRow& object, std::span<const uint8_t> payload);
  void Load(THidDevice* dev, uint8_t profile);
  void Save(THidDevice* dev, uint8_t profile);
  void SendAck(THidDevice* dev, uint8_t id);
  void RequestFirmware();
  void RequestJoystickConfig();
  void RequestMotorConfig();
  // The Base tab's and the Hardware tab's settings read from the wheel base, except while a
  // profile load or an imported profile holds them.
  void ReadBaseSettings();
  void ReadHardwareSettings();

  // --- device discovery, connection and routing ---
  void HIDCtlArrival(THidDevice* hidDev);
  void HIDCtlDeviceChange();
  bool HIDCtlEnumerate(THidDevice* hidDev, int idx);
  void HIDCtlDeviceUnplug(THidDevice* hidDev);
  // `logLine`: the report's ReportLogLine.
  void HIDCtlDeviceData(THidDevice* hidDev, uint8_t reportID, const QByteArray& data, const QString& logLine);
  void HIDCtlReportsDropped(quint64 count);  // the window fell behind a streaming device
  void DevMonTimer();
  // The Base tab's filter track bars end at half the force-feedback frequency `ffbFreq` (Hz).
  void LimitFilterCutOffs(uint16_t ffbFreq);
  // The Base, Hardware or Debug tab shows: the Debug tab's live labels, the debug log and the
  // report lines follow the wheel base's reports only then.
  bool WheelBaseTabShowing() const;

  // --- wheel base ---
  void DecodeWheelBaseReport(uint8_t reportID, const QByteArray& data, int offset);
  void btnApplyClick();
  void btnHardwareApplyClick();
  void btnHardwareSaveClick();
  void ProfileLoadTimeoutTimer();                       // a profile load whose replies never came
  void ProfileLoadingDeviceUnplug(THidDevice* hidDev);  // a load can't go on without the wheel base
  void btnCalibrateClick();
  void btnCenterizeClick();
  void btnFactoryResetClick();  // the shifter's
  // Draws Source (one of the two hidden wheel pictures) turned by Alpha degrees into DstImg.
  void RotateWheelImage(const TImage32& Source, float Alpha);
  // Turns the wheel picture to joystick X while the Base tab shows and the animation is on.
  void WheelAnimationStep(int32_t x);
  // The joystick axes on the Debug tab.
  void ShowJoystickReport(const TJoystickReport& report);
  // Shows a live-statistics reply on the Debug tab, and writes the debug log line of every record
  // that has one (statistics and the motor, wheel base and user-effect configurations).
  void ShowStatisticsAndLog(uint8_t objectType, std::span<const uint8_t> payload);

  // --- device access ---
  void DeviceAccess1Click();  // Help > Device access…
  // Says so when a wheel base or shifter is plugged in that this user may not open for reading
  // and writing; called for every device that arrives.
  void ReportDeviceAccess(THidDevice* hidDev);

  // --- protocol trace ---
  void ProtocolTrace1Click();  // Setup > Protocol trace: on, a new trace file; off, the file ends
  // The trace's file or disk had no more room: the trace is switched off, and the status says why.
  void ProtocolTraceStopped(const QString& fileName, const QString& why, uint64_t reports);
  const TProtocolTrace& ProtocolTrace() const { return *FProtocolTrace; }
  // --- profile files and diagnostics ---
  void ExportProfile1Click();    // File > Export profile…
  void ImportProfile1Click();    // File > Import profile…
  // A profile file imported as File > Import profile… imports it (handed over by the desktop).
  void OpenProfileFile(const QString& fileName);
  void SaveDiagnostics1Click();  // Help > Save diagnostics…
  void ProfileLibrary1Click();   // File > Profile library…: shows the library's window
  // Export, import, the library's entries, the active profile and the game switching.
  TProfileService& ProfileService() { return *FProfileService; }
  // --- live telemetry ---
  void LiveTelemetry1Click();  // View > Live telemetry: opens the window, or closes it while it shows
  // Hand a live report to the Live telemetry window, once it has been opened. False while it
  // replays a recording: the Debug tab shows the replay then, not the live figures.
  bool TelemetryLiveJoystick(std::span<const uint8_t> body);
  bool TelemetryLiveStatistics(uint8_t objectType, std::span<const uint8_t> payload);
  bool TelemetryReplaying() const;
  // A replayed report on the Debug tab, as if it had come from the wheel base (no debug log line).
  void TelemetryReplayReport(const TTelemetryReport& report);

  // --- shifter: its link and the Shifter tab's view do the work ---
  void LoadShifterConfig();
  // A report from the shifter, whatever tab shows; dropped while the system sleeps.
  void DecodeShifterReport(THidDevice* hidDev, uint8_t reportID, const QByteArray& data);
  void TabShifterShow();
  void comboDebugStatChange();  // the user picked a report; setting the item from code doesn't call it
  void ShifterPosTimer();
  void btnShifterCalibrateClick();

  // --- themes ---
  void D1Click();  // Setup > Themes > Dark
  void L1Click();  // Setup > Themes > Light

  // --- power and session events ---
  // The one entry of every power and session source: false for a message that belongs to the
  // default handling (a system command, anything else).
  bool SystemMessage(TMessage& Message);
  void WMPOWERBROADCAST(TMessage& Message);
  void WMQUERYENDSESSION(TMessage& Message);
  void WMENDSESSION(TMessage& Message);
  void OnSuspend(const TMessage& Message, bool ignorerunning);
  void OnResume(const TMessage& Message, bool ignorerunning);

  // --- state, read by tests and by the Preferences dialog ---
  bool Closing() const { return FClosing; }
  bool Enumerating() const { return FEnumerating; }
  bool Startup() const { return FStartup; }
  bool Sleeping() const;
  bool Calibrating() const;  // the shifter calibrates
  const TNameValueList& RequestQ() const;
  // The wheel base link's profile-load marks and the shifter's.
  TNameValueList ProfileLoading() const;
  THidDevice* CurrentWheelBase() const;
  THidDevice* CurrentShifter() const;
  THidDevice* DataDevice() const;
  TWheelBaseLink& WheelBaseLink() { return *FWheelBaseLink; }
  const TShifterLink& ShifterLink() const { return *FShifterLink; }
  uint8_t SelectedProfileSlot() const;  // item index of cProfiles + 6
  TMarlConfig& MarlConfig1() { return *FMarlConfig; }
  THidController& HIDCtl() { return *FHIDCtl; }
  TFormSettings& FormSettings() { return *FFormSettings; }
  TStatusPanels& StatusPanels() { return *FStatusPanels; }
  // Appends the log lines still waiting for the memo (they are added in batches, a few times a
  // second, so that a device streaming reports doesn't stall the window).
  void FlushLogView();
  // Shows the newest values of the Debug tab's live labels. They are shown 20 times a second
  // while the tab shows, however fast the reports come, and when the tab is shown.
  void FlushStatistics();

 protected:
  void showEvent(QShowEvent* event) override;    // FormShow, the first time
  void hideEvent(QHideEvent* event) override;    // off the screen: only what shows stops
  void paintEvent(QPaintEvent* event) override;  // the first one completes the start
  void closeEvent(QCloseEvent* event) override;  // FormCloseQuery, then FormClose

 private:
  void CompleteStart(std::unique_ptr<IHidBackend> hidBackend);
  void CompleteStartSoon();
  void FormShow();
  bool FormCloseQuery();
  void FormClose();
  void ConnectHandlers();          // every signal-to-handler connection, in one place
  void PageControlChange(int index);
  // The window is back on the screen: the display timers' work at once, and the tab in front
  // catches up with what came while it was off the screen.
  void DisplayCatchUp();
  // The file logger's set-up: "application.log" kept to a size, write failures shown.
  TThreadFileLogOptions ApplicationLogOptions();
  std::optional<TTheme> StoredTheme() const;
  void ApplyStoredTheme();                      // the theme step of FormShow
  // Skin, check marks, the setting when the user chose it, background picture, wheel picture.
  void ApplyTheme(TTheme theme, bool chosen);
  // Runs `work` on the file worker, then what it returns on the main thread: files are read and
  // written off the main thread, one after the other.
  void RunFileWork(std::function<std::function<void()>()> work);
  // The profile service, shown by the window: its fields are the controls of the Base and Hardware
  // tabs and the Preferences (in the constructor).
  void MakeProfileService(TMainFormOptions& options);
  // The load a switch started is written back: its outcome is the status bar's message again.
  void ShowHeldOutcome();
  // The general configuration the wheel base reported, in the Preferences.
  void ShowConfiguration(uint8_t objectType);
  // The tray: made once the start completes, shown while it holds the program.
  void MakeTray();
  // The tray keeps the program running while the window is closed: switched on, or started in the
  // tray and not shown yet.
  bool TrayHolds() const;
  void UpdateTray();  // the icon shown while the tray holds the program, and the program kept then
  bool HideToTray();  // closing while the tray holds the program: true when the window hid
  void SetTrayMenu();
  void ListTrayEntries();  // the library's entries read on the file worker, then the menu
  void RefreshTrayToolTip();
  void StartWithSessionDone(bool on, const QString& path, const QString& error);

  std::unique_ptr<Ui::TMainForm> ui;
  // The Base and Hardware tabs' views, children of their pages. The Base tab's form is reached
  // here for the themes, the profile files and live telemetry; it is built with the window.
  TBaseView* FBaseView = nullptr;
  THardwareView* FHardwareView = nullptr;
  Ui::TabBase* uiBase = nullptr;
  TStatusPanels* FStatusPanels = nullptr;  // owned by the status bar
  // The image list of the status lights: "logo" (connected) and "offline".
  QPixmap FLightConnected, FLightOffline;

  // State fields.
  bool FClosing = false;
  bool FEnumerating = false;
  bool FStartup = true;
  std::unique_ptr<TThreadFileLog> FThreadFileLog;
  std::unique_ptr<TLiveReportTally> FLiveReports;  // the live reports "application.log" leaves out
  // What the views are given; the views are the tab pages' children.
  std::unique_ptr<TViewContext> FViewContext;
  TDebugView* FDebugView = nullptr;
  std::recursive_mutex FPowerEventLock;
  // The wheel base's last known configuration and the values the user set and has not sent.
  std::unique_ptr<TWheelBaseLink> FWheelBaseLink;
  // Sends every packet and keeps the pending requests.
  std::unique_ptr<TCommandChannel> FChannel;
  // The shifter's handle, requests and last reports (after the channel, which it sends through).
  std::unique_ptr<TShifterLink> FShifterLink;
  TShifterView* FShifterView = nullptr;  // owned by its page

  // Components.
  std::unique_ptr<TMarlConfig> FMarlConfig;
  std::shared_ptr<TProtocolTrace> FProtocolTrace;  // shared with the HID backend's connections
  TFreeSpace FFreeSpace;                           // for the trace and the recordings
  std::unique_ptr<THidController> FHIDCtl;
  std::unique_ptr<TFormSettings> FFormSettings;
  std::unique_ptr<TSystemEventSources> FSystemEvents;
  std::unique_ptr<TThreadPool<std::function<void()>>> FFileWork;

  // Timers.
  QTimer DevMon;
  QTimer WidthController;
  QTimer timerTips;
  QTimer ShifterPos;
  QTimer timShifterReport;
  // WidthController, timerTips and ShifterPos run only while the window shows.
  std::unique_ptr<TDisplayRefresh> FDisplayRefresh;

  bool FShown = false;
  bool FBuildTabsWhenShown = false;
  bool FDemo = false;
  bool FDevicesListed = false;  // the HID layer has listed the devices once
  // Kept from the constructor until the start completes after the first paint.
  std::unique_ptr<IHidBackend> FBackendAfterFirstPaint;
  TProfileService* FProfileService = nullptr;  // the window's child
  TFormProfileLibrary* FLibraryWindow = nullptr;  // a window of its own, owned as a child; made when first opened
  TTelemetryWindow* FTelemetry = nullptr;  // a window of its own, owned as a child; made when first opened
  TStatusOutcome FStatusOutcome;           // a switch's outcome, told again once its load is written back
  TDiagnosticsLog FDiagnosticsLog;         // the log's lines for Help > Save diagnostics…
  TTrayMaker FMakeTray;
  std::unique_ptr<ITray> FTray;  // none where the desktop has no tray
  bool FInTrayFromStart = false;  // started in the tray, the window not shown since
  bool FQuitting = false;         // the window closes to end the program, not into the tray
  QStringList FTrayEntries;       // the library's entries as last read for the tray menu
  QString FTrayToolTip;
  QAction* KeepRunningInTray1 = nullptr;  // owned by the Setup menu; none without a tray
  QAction* StartWithSession1 = nullptr;   // owned by the Setup menu; Linux only
};

}  // namespace brevak
