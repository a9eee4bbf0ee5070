/*
 * Turns power and session messages into log lines and power actions. PowerEventFor looks a
 * power-broadcast code up in a fixed table. The message overload first gives logind's two codes
 * their own wording and otherwise uses the same table. The remaining functions only choose a log
 * line: by the message's source, or, for the session's end, by the build platform and the signal
 * number.
 */
#include "app/uPowerEvents.h"

#include <array>

#ifndef Q_OS_WIN
#include <csignal>
#endif

namespace brevak {

namespace {
struct TPowerRow {
  uintptr_t code;
  const char* logText;
  TPowerAction action;
};

// Codes absent here, such as 9 through 17, get the "not handled" line. Rows 4 and 5 suspend, rows
// 6, 7, 8 and 18 resume, and the rest take no action.
constexpr std::array<TPowerRow, 10> PowerRows = {{
    {0, "Windows is asking for hibernate Mode", TPowerAction::None},
    {1, "Windows is asking for standby Mode", TPowerAction::None},
    {2, "Windows is denied to go to hibernate mode", TPowerAction::None},
    {3, "Windows is denied to go to standby mode", TPowerAction::None},
    {4, "Windows is going to hibernate", TPowerAction::Suspend},
    {5, "Windows is going to standby", TPowerAction::Suspend},
    {6, "Windows has resumed from critical hibernate mode", TPowerAction::Resume},
    {7, "Windows has resumed from hibernate mode", TPowerAction::Resume},
    {8, "Windows has resumed from standby mode", TPowerAction::Resume},
    {18, "Windows has resumed to handle an automatic event", TPowerAction::Resume},
}};
}  // namespace

TPowerEvent PowerEventFor(uintptr_t code) {
  for (const TPowerRow& row : PowerRows)
    if (row.code == code) return {QString::fromLatin1(row.logText), row.action};
  return {QStringLiteral("### !!! This event is not handled! !!! ### ID: ") + QString::number(code), TPowerAction::None};
}

TPowerEvent PowerEventFor(const TMessage& message) {
  // From logind, code 4 reads "The system is going to sleep" and code 7 "The system has woken up";
  // any other logind code falls through to the table's Windows wording.
  if (message.source == TMessageSource::Logind) {
    if (message.WParam == PowerSuspendCode) return {QStringLiteral("The system is going to sleep"), TPowerAction::Suspend};
    if (message.WParam == PowerResumeSuspendCode) return {QStringLiteral("The system has woken up"), TPowerAction::Resume};
  }
  return PowerEventFor(message.WParam);
}

QString PowerNoticeLogText(const TMessage& message) {
  // Any code other than PowerSuspendCode is shown as PrepareForSleep(false).
  if (message.source == TMessageSource::Logind)
    return QStringLiteral("Received PrepareForSleep(%1) from logind")
        .arg(message.WParam == PowerSuspendCode ? QStringLiteral("true") : QStringLiteral("false"));
  return QStringLiteral("Received WMPOWERBROADCAST Id: ") + QString::number(message.WParam);
}

QString QueryEndSessionLogText(const TMessage& message) {
  // Every other source, the window system included, gets Windows' line.
  if (message.source == TMessageSource::SessionManager)
    return QStringLiteral("The session manager asks whether the session may end (log-out or shut-down): it may");
  return QStringLiteral("Windows is requesting shutdown mode");
}

QString EndSessionLogText([[maybe_unused]] const TMessage& message) {
#ifdef Q_OS_WIN
  return QStringLiteral("Windows shutdown mode executed");
#else
  // The Linux source puts the signal number in LParam; a number not listed here gets the generic
  // line, which carries the number.
  switch (message.LParam) {
    case SIGTERM:
      return QStringLiteral("Received SIGTERM (asked to end): closing the program");
    case SIGINT:
      return QStringLiteral("Received SIGINT (interrupted from the terminal): closing the program");
    case SIGHUP:
      return QStringLiteral("Received SIGHUP (the terminal or the session has closed): closing the program");
    default:
      return QStringLiteral("Received signal ") + QString::number(message.LParam) + QStringLiteral(": closing the program");
  }
#endif
}

}  // namespace brevak
