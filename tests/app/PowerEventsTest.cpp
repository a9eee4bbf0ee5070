// The power-broadcast codes: the exact log text and the action of each, and the line for any code
// the program doesn't know.

#include <gtest/gtest.h>

#include "app/uPowerEvents.h"

using namespace brevak;

namespace {
// One expected outcome per code: the exact log line and the action.
struct TRow {
  uintptr_t code;
  const char* text;
  TPowerAction action;
};

class PowerEventsTest : public testing::TestWithParam<TRow> {};

// Only the code is passed here; the later tests show that a message's source can change the text.
TEST_P(PowerEventsTest, TextAndAction) {
  const TPowerEvent event = PowerEventFor(GetParam().code);
  EXPECT_EQ(event.logText.toStdString(), GetParam().text);
  EXPECT_EQ(event.action, GetParam().action);
}

// Short aliases keep each row of the table on one line.
constexpr TPowerAction None = TPowerAction::None, Suspend = TPowerAction::Suspend, Resume = TPowerAction::Resume;

// Codes 0 to 8 and 18 each have their own line. Query and denial codes lead to no action, "going
// to" codes lead to Suspend and "resumed" codes lead to Resume. Any other code, such as 9, 17, 19
// or 0x8013, gets the generic line with the code in decimal (0x8013 is 32787) and no action.
INSTANTIATE_TEST_SUITE_P(
    Codes, PowerEventsTest,
    testing::Values(TRow{0, "Windows is asking for hibernate Mode", None},
                    TRow{1, "Windows is asking for standby Mode", None},
                    TRow{2, "Windows is denied to go to hibernate mode", None},
                    TRow{3, "Windows is denied to go to standby mode", None},
                    TRow{4, "Windows is going to hibernate", Suspend},
                    TRow{5, "Windows is going to standby", Suspend},
                    TRow{6, "Windows has resumed from critical hibernate mode", Resume},
                    TRow{7, "Windows has resumed from hibernate mode", Resume},
                    TRow{8, "Windows has resumed from standby mode", Resume},
                    TRow{18, "Windows has resumed to handle an automatic event", Resume},
                    TRow{9, "### !!! This event is not handled! !!! ### ID: 9", None},
                    TRow{17, "### !!! This event is not handled! !!! ### ID: 17", None},
                    TRow{19, "### !!! This event is not handled! !!! ### ID: 19", None},
                    TRow{0x8013, "### !!! This event is not handled! !!! ### ID: 32787", None}));

// PrepareForSleep(true) must map to a suspend code and false to a resume code.
TEST(PrepareForSleep, MapsToSuspendAndResume) {
  EXPECT_EQ(PowerEventFor(PowerCodeForPrepareForSleep(true)).action, TPowerAction::Suspend);
  EXPECT_EQ(PowerEventFor(PowerCodeForPrepareForSleep(false)).action, TPowerAction::Resume);
}

// What came from logind or the session manager is logged in Linux's words; the same codes as
// window messages keep Windows' lines.
TEST(LinuxSources, SayWhatHappenedInTheirOwnWords) {
  // Builds the message logind's signal turns into, carrying the same code as a window message but
  // marked with the logind source.
  const auto logind = [](bool start) {
    return TMessage{PowerBroadcastMessage, PowerCodeForPrepareForSleep(start), 0, 0, TMessageSource::Logind};
  };
  // Two lines are logged: PowerNoticeLogText records what was received, and PowerEventFor's text
  // says what it means, in Linux's words for this source.
  EXPECT_EQ(PowerNoticeLogText(logind(true)).toStdString(), "Received PrepareForSleep(true) from logind");
  EXPECT_EQ(PowerEventFor(logind(true)).logText.toStdString(), "The system is going to sleep");
  EXPECT_EQ(PowerEventFor(logind(true)).action, TPowerAction::Suspend);
  EXPECT_EQ(PowerNoticeLogText(logind(false)).toStdString(), "Received PrepareForSleep(false) from logind");
  EXPECT_EQ(PowerEventFor(logind(false)).logText.toStdString(), "The system has woken up");
  EXPECT_EQ(PowerEventFor(logind(false)).action, TPowerAction::Resume);

  // Code 4 from a window keeps the Windows wording for both the receipt line and the meaning.
  const TMessage window{PowerBroadcastMessage, 4, 0, 0, TMessageSource::Window};
  EXPECT_EQ(PowerNoticeLogText(window).toStdString(), "Received WMPOWERBROADCAST Id: 4");
  EXPECT_EQ(PowerEventFor(window).logText.toStdString(), "Windows is going to hibernate");

  // The same query message gets the session manager's wording or the Windows line, depending only
  // on its source.
  EXPECT_EQ(QueryEndSessionLogText({QueryEndSessionMessage, 0, 0, 0, TMessageSource::SessionManager}).toStdString(),
            "The session manager asks whether the session may end (log-out or shut-down): it may");
  EXPECT_EQ(QueryEndSessionLogText({QueryEndSessionMessage, 0, 0, 0, TMessageSource::Window}).toStdString(),
            "Windows is requesting shutdown mode");
}
}  // namespace
