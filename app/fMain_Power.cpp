// Power and session events: the system going to sleep and waking up, and the desktop session
// ending. Every source (logind, the session manager and the termination signals on Linux, the
// window messages on Windows) hands its event to SystemMessage as the window message it stands for.

#include <QCoreApplication>

#include "app/fMain.h"
#include "links/TShifterLink.h"
#include "links/TWheelBaseLink.h"
#include "app/uPowerEvents.h"
#include "device/uHidController.h"
#include "log/uThreadFileLog.h"

namespace brevak {

bool TMainForm::SystemMessage(TMessage& Message) {
  switch (Message.Msg) {
    case PowerBroadcastMessage:
      WMPOWERBROADCAST(Message);
      return true;
    case QueryEndSessionMessage:
      WMQUERYENDSESSION(Message);
      return true;
    case EndSessionMessage:
      WMENDSESSION(Message);
      return true;
    default:
      // A system command and everything else: the default handling, and only that.
      return false;
  }
}

void TMainForm::WMPOWERBROADCAST(TMessage& Message) {
  SetSysLog(PowerNoticeLogText(Message));
  const std::lock_guard lock(FPowerEventLock);
  const TPowerEvent event = PowerEventFor(Message);
  SetSysLog(event.logText);
  switch (event.action) {
    case TPowerAction::Suspend:
      OnSuspend(Message, false);
      break;
    case TPowerAction::Resume:
      OnResume(Message, false);
      break;
    case TPowerAction::None:
      break;
  }
}

void TMainForm::OnSuspend(const TMessage&, bool) {
  SetSysLog(QStringLiteral("Disconnecting from device."));
  FWheelBaseLink->Suspend(*FHIDCtl);
  FShifterLink->Sleep();
  DevMon.stop();
}

void TMainForm::OnResume(const TMessage&, bool) {
  SetSysLog(QStringLiteral("Re-connecting with device."));
  FWheelBaseLink->Resume();
  FShifterLink->Wake();
  if (!FEnumerating) FHIDCtl->Enumerate();
  DevMon.start();
}

bool TMainForm::Sleeping() const { return FWheelBaseLink->Sleeping(); }

void TMainForm::WMQUERYENDSESSION(TMessage& Message) {
  // Only a question: the user may still cancel the logout, and then the program goes on with its
  // devices. So the window doesn't count as closing here; the end itself ends the program.
  SetSysLog(QueryEndSessionLogText(Message));
  Message.Result = 1;  // the session may end, whatever the close query said
}

void TMainForm::WMENDSESSION(TMessage& Message) {
  SetSysLog(EndSessionLogText(Message));
  Message.Result = 0;
  // WParam 0: the end was cancelled and the session goes on, and so does the program.
  if (Message.WParam == 0) return;
  // The session may be gone as soon as this returns: the log lines still queued are written now,
  // and a fresh logger takes whatever comes after.
  FThreadFileLog = std::make_unique<TThreadFileLog>();
  // At once, as File > Exit ends it without the tray: no close query while the session ends.
  QCoreApplication::exit(0);
}

}  // namespace brevak
