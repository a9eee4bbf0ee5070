#pragma once
// The main window: owns the HID controller, the settings store, the file logger, the device
// references, the request bookkeeping, every timer and every control. Its handlers are defined in
// the folder of the subsystem they belong to:
//   app/fMain.cpp              start-up, frame, lifecycle, menu, tab show handlers, layout timers
//   log/fMain_Log.cpp          status messages, log lines, status lights, "Log to File" switch
//   device/fMain_Packets.cpp   Send, Recv, Load, Save, SendAck and the hardware read requests
//   device/fMain_Discovery.cpp device events, enumeration, routing, connection monitor
//   wheelbase/fMain_Decode.cpp wheel base report decoding
//   wheelbase/fMain_Writers.cpp configuration writers and the Apply/Save buttons
//   wheelbase/fMain_Profiles.cpp profile load/save and the load bookkeeping
//   wheelbase/fMain_Commands.cpp one-shot commands, steering angle, user-effect groups, info panel
//   wheelbase/fMain_Animation.cpp the turning wheel picture
//   shifter/fMain_Shifter.cpp  shifter configuration load and report decoding
//   device/fMain_DeviceAccess.cpp the device access message and the Device access window

#include <cstdint>
#include <memory>
#include <mutex>

#include <QMainWindow>
#include <QPixmap>
#include <QPoint>
#include <QTimer>

#include "app/uNameValueList.h"
#include "app/controls/TStatusPanels.h"
#include "device/HidBackend.h"
#include "wheelbase/uPacket.h"

class QPainter;
class QRect;

namespace Ui {
class TMainForm;
class TabBase;
class TabHardware;
class TabShifter;
class TabDebug;
}  // namespace Ui

namespace brevak {

class THidController;
class TImage32;
class THidDevice;
class TMarlConfig;
class TThreadFileLog;
class TFormSettings;

// The status panels the window writes to (the others keep their initial texts).
enum TStatusPanel : int { StatusPanel = 0, WheelBaseLight = 3, ShifterLight = 5, PedalLight = 7, FirmwarePanel = 9 };

// Keys of the profile-loading marks that more than one part of the window reads.
inline const QString ProfileLoadingKey = QStringLiteral("Loading");  // a profile load is under way
inline const QString ShifterLoadingKey = QStringLiteral("LoadShifter");  // the shifter's configuration was asked for

struct TMainFormOptions {
  // hidapi in the program; the emulated devices in the demo and in tests.
  std::unique_ptr<IHidBackend> hidBackend;
  // Where the settings live; empty: beside the executable, named after it with ".ini".
  QString settingsPath;
};

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TMainForm(TMainFormOptions options, QWidget* parent = nullptr);  // FormCreate
  ~TMainForm() override;                                                    // FormDestroy

  // --- start-up, frame and lifecycle ---
  void E1Click();  // File > Exit: ends the program at once, without FormCloseQuery/FormClose
  void P1Click();  // Setup > Preferences
  void H2Click();  // Help > Help
  void N1Click();  // Help > About
  void TabBaseShow();
  void TabHardwareShow();
  void TabDebugShow();
  void WidthControllerTimer();
  void timerTipsTimer();

  // --- status and log ---
  void SetAppStatus(const QString& msg);
  void SetSysLog(const QString& msg);
  void StatusBarDrawPanel(QPainter& painter, int panel, const QRect& rect);
  void enableLogTofileClick();

  // --- command packets and request tracking ---
  void Send(THidDevice* dev, const uint8_t* cmdBytes, const QString& rqType, uint8_t len);
  void Send(THidDevice* dev, const TPacket& packet, const QString& rqType);
  void Recv(THidDevice* dev, uint8_t profile, uint8_t reqTyp, uint8_t reqObj, uint8_t reqID,
            const QString& identifier);
  void Load(THidDevice* dev, uint8_t profile);
  void Save(THidDevice* dev, uint8_t profile);
  void SendAck(THidDevice* dev, uint8_t id);
  void RequestFirmware();
  void RequestJoystickConfig();
  void RequestMotorConfig();

  // --- device discovery, connection and routing ---
  void HIDCtlArrival(THidDevice* hidDev);
  void HIDCtlDeviceChange();
  bool HIDCtlEnumerate(THidDevice* hidDev, int idx);
  void HIDCtlDeviceUnplug(THidDevice* hidDev);
  void HIDCtlDeviceData(THidDevice* hidDev, uint8_t reportID, const QByteArray& data);
  void DevMonTimer();

  // --- wheel base ---
  void DecodeWheelBaseReport(uint8_t reportID, const QByteArray& data, int offset);
  void SendWheelBaseConfig();
  void SendUserEffectConfig();
  void SendJoystickConfig();
  void SendMotorConfig();
  void btnApplyClick();
  void btnHardwareApplyClick();
  void btnHardwareSaveClick();
  void LoadProfileConfig();
  void btnLoadProfileClick();
  void btnSaveProfileClick();
  void StoreActiveProfile();
  int ReadActiveProfile();
  void btnCalibrateClick();
  void btnCenterizeClick();
  void Restart();
  void btnFactoryResetClick();
  void btnIncWheelClick();
  void btnDecWheelClick();
  void IncAngleTimer();
  void DecAngleTimer();
  void sMaxAngleChange();
  void AngleInputChange();
  void GroupUserDamperCheckBoxChanged();
  void GroupUserFrictionCheckBoxChanged();
  void GroupUserInertiaCheckBoxChanged();
  void GroupUserSpringCheckBoxChanged();
  void gameEffectPanelAfterCollapse();
  void donateMeClick();
  // Draws Source (one of the two hidden wheel pictures) turned by Alpha degrees into DstImg.
  void RotateWheelImage(const TImage32& Source, float Alpha);

  // --- device access ---
  void DeviceAccess1Click();  // Help > Device access…
  // Says so when a wheel base or shifter is plugged in that this user may not open for reading
  // and writing; called for every device that arrives.
  void ReportDeviceAccess(THidDevice* hidDev);

  // --- shifter ---
  void LoadShifterConfig();
  void DecodeShifterReport(THidDevice* hidDev, uint8_t reportID, const QByteArray& data);

  // --- state, read by tests and by the Preferences dialog ---
  bool Closing() const { return FClosing; }
  bool Enumerating() const { return FEnumerating; }
  bool Startup() const { return FStartup; }
  bool Sleeping() const { return FSleeping; }
  bool Calibrating() const { return FCalibrating; }
  const TNameValueList& RequestQ() const { return FRequestQ; }
  const TNameValueList& ProfileLoading() const { return FProfileLoading; }
  THidDevice* CurrentWheelBase() const { return FCurrentWheelBase; }
  THidDevice* CurrentShifter() const { return FCurrentShifter; }
  THidDevice* DataDevice() const { return FDataDevice; }
  uint8_t SelectedProfileSlot() const;  // item index of cProfiles + 6
  TMarlConfig& MarlConfig1() { return *FMarlConfig; }
  THidController& HIDCtl() { return *FHIDCtl; }
  TFormSettings& FormSettings() { return *FFormSettings; }
  TStatusPanels& StatusPanels() { return *FStatusPanels; }
  // Appends the log lines still waiting for the memo (they are added in batches, a few times a
  // second, so that a device streaming reports doesn't stall the window).
  void FlushLogView();

 protected:
  void showEvent(QShowEvent* event) override;    // FormShow, the first time
  void closeEvent(QCloseEvent* event) override;  // FormCloseQuery, then FormClose
  bool eventFilter(QObject* watched, QEvent* event) override;  // press-and-hold of "+" and "-"

 private:
  void FormShow();
  bool FormCloseQuery();
  void FormClose();
  void ConnectHandlers();          // every signal-to-handler connection, in one place
  void PageControlChange(int index);
  void ProfileLoadingAcknowledged(uint8_t id);  // the completion check run by SendAck

  std::unique_ptr<Ui::TMainForm> ui;
  std::unique_ptr<Ui::TabBase> uiBase;
  std::unique_ptr<Ui::TabHardware> uiHardware;
  std::unique_ptr<Ui::TabShifter> uiShifter;
  std::unique_ptr<Ui::TabDebug> uiDebug;
  TStatusPanels* FStatusPanels = nullptr;  // owned by the status bar
  QStringList FPendingLogLines;
  // The image list of the status lights: "logo" (connected) and "offline".
  QPixmap FLightConnected, FLightOffline;
  QTimer FLogViewFlush;

  // State fields.
  bool FClosing = false;
  bool FEnumerating = false;
  TNameValueList FRequestQ;
  TNameValueList FProfileLoading;
  bool FStartup = true;
  bool FCalibrating = false;
  bool FSleeping = false;
  QPoint FShifterCurPosOnGrid;
  std::unique_ptr<TThreadFileLog> FThreadFileLog;
  THidDevice* FCurrentWheelBase = nullptr;
  THidDevice* FCurrentShifter = nullptr;
  THidDevice* FDataDevice = nullptr;
  bool FDragging = false;
  QPoint FMouseDownLocation;
  QPoint FLineStartingLocation;
  uint32_t totalEffects = 0;
  int32_t FPrevWheelPos = 0;
  std::recursive_mutex FPowerEventLock;

  // Components.
  std::unique_ptr<TMarlConfig> FMarlConfig;
  std::unique_ptr<THidController> FHIDCtl;
  std::unique_ptr<TFormSettings> FFormSettings;

  // Timers.
  QTimer DevMon;
  QTimer WidthController;
  QTimer timerTips;
  QTimer ShifterPos;
  QTimer timShifterReport;
  QTimer IncAngle;
  QTimer DecAngle;

  bool FShown = false;
};

}  // namespace brevak
