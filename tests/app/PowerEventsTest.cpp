// The power-broadcast codes: the exact log text and the action of each, and the line for any code
// the program doesn't know.

#include <gtest/gtest.h>

#include "app/uPowerEvents.h"

using namespace brevak;

namespace {
struct TRow {
  uintptr_t code;
  const char* text;
  TPowerAction action;
};

class PowerEventsTest : public testing::TestWithParam<TRow> {};

TEST_P(PowerEventsTest, TextAndAction) {
  const TPowerEvent event = PowerEventFor(GetParam().code);
  EXPECT_EQ(event.logText.toStdString(), GetParam().text);
  EXPECT_EQ(event.action, GetParam().action);
}

constexpr TPowerAction None = TPowerAction::None, Suspend = TPowerAction::Suspend, Resume = TPowerAction::Resume;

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

TEST(PrepareForSleep, MapsToSuspendAndResume) {
  EXPECT_EQ(PowerEventFor(PowerCodeForPrepareForSleep(true)).action, TPowerAction::Suspend);
  EXPECT_EQ(PowerEventFor(PowerCodeForPrepareForSleep(false)).action, TPowerAction::Resume);
}
}  // namespace
