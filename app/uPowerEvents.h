#pragma once
// The power and session events the window reacts to, as the window messages that carry them: the
// message numbers, the power-broadcast codes with their log texts and actions, and the codes the
// Linux sources stand in with. No widgets here; every source ends in the same handlers.

#include <cstdint>

#include <QString>

namespace brevak {

// The message numbers of the window messages involved.
enum TSystemMessageId : uint32_t {
  QueryEndSessionMessage = 0x11,  // may the session end?
  EndSessionMessage = 0x16,       // the session ends (WParam 1) or goes on after all (WParam 0)
  SysCommandMessage = 0x112,      // a system-menu command
  PowerBroadcastMessage = 0x218,  // a power event; WParam is its code
};

// Who sent a message: the window system (Windows), or one of the Linux sources standing in for it,
// so that the log says what happened in the words of the platform it happened on.
enum class TMessageSource { Window, Logind, SessionManager };

// One window message: number, its two parameters and the answer the handler gives.
struct TMessage {
  uint32_t Msg = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
  TMessageSource source = TMessageSource::Window;
};

// Power-broadcast codes the sources on Linux use: the system going to sleep and waking up.
inline constexpr uintptr_t PowerSuspendCode = 4;
inline constexpr uintptr_t PowerResumeSuspendCode = 7;

enum class TPowerAction { None, Suspend, Resume };

struct TPowerEvent {
  QString logText;
  TPowerAction action = TPowerAction::None;
};

// The log text and the action of a power-broadcast code; a code the program doesn't know gets the
// "not handled" line with its number and no action.
TPowerEvent PowerEventFor(uintptr_t code);
// The same for a message: logind's sleep and wake are told as such, not as Windows' hibernation.
TPowerEvent PowerEventFor(const TMessage& message);
// The line that a power message arrived: its window message and code, or logind's signal.
QString PowerNoticeLogText(const TMessage& message);
// The line for the question whether the session may end: Windows' own, or the session manager's
// log-out query.
QString QueryEndSessionLogText(const TMessage& message);

// The log line for the end of the session. Windows names its own message; on Linux the end comes
// as a termination signal, whose number the source puts in the message's LParam.
QString EndSessionLogText(const TMessage& message);

// The power-broadcast code for logind's PrepareForSleep: true before the sleep, false after it.
constexpr uintptr_t PowerCodeForPrepareForSleep(bool start) { return start ? PowerSuspendCode : PowerResumeSuspendCode; }

}  // namespace brevak
