// The switcher's decisions, with a fake window and a fake notifier: a game starting applies its
// profile and its end restores the one before, unsent edits hold a switch back and the
// notification says why, an unplugged wheel base gets the profile when it connects, and games that
// overlap hand back what was active before the first.

#include <gtest/gtest.h>

#include "games/uGameSwitcher.h"

namespace brevak {
namespace {

class FakeWindow : public IGameSwitchTarget {
 public:
  bool edits = false;
  bool connected = true;
  bool loading = false;
  QString refusal;  // what Activate answers
  bool later = false;  // Activate answers when the test says, as an entry read from disk does
  std::vector<std::function<void()>> answers;
  TProfileChoice active{{}, 1};
  std::vector<TProfileChoice> activated;
  QStringList status;

  bool HasUnsentEdits() const override { return edits; }
  bool WheelBaseConnected() const override { return connected; }
  bool ProfileLoading() const override { return loading; }
  TProfileChoice ActiveProfile() const override { return active; }
  void Activate(const TProfileChoice& profile, std::function<void(const QString&)> done) override {
    auto answer = [this, profile, done, refusal = refusal] {
      if (!refusal.isEmpty()) return done(refusal);
      activated.push_back(profile);
      active = profile;
      done({});
    };
    if (later)
      answers.push_back(answer);
    else
      answer();
  }
  void ShowStatus(const QString& text) override { status << text; }
};

class FakeNotifier : public INotifier {
 public:
  QStringList shown;
  void Notify(const QString& summary, const QString& body) override { shown << summary + " | " + body; }
};

const TProfileChoice Rally{"Rally 540", 0};
const TProfileChoice Slot3{{}, 3};
const TProfileChoice Slot1{{}, 1};
const TGameRule RallyRule{"rally*", false, Rally, true};
const TGameRule GtRule{"gt3", false, Slot3, true};

class GameSwitcherTest : public ::testing::Test {
 protected:
  FakeWindow window;
  FakeNotifier notifier;
  TGameSwitcher switcher{window, notifier};

  void Start(int rule, const TGameRule& r, const char* game) { switcher.GameEvent({true, rule, game}, r); }
  void End(int rule, const TGameRule& r, const char* game) { switcher.GameEvent({false, rule, game}, r); }
  QString LastNotice() const { return notifier.shown.isEmpty() ? QString() : notifier.shown.back(); }
};

TEST_F(GameSwitcherTest, AGameGetsItsProfileAndItsEndRestoresTheOneBefore) {
  Start(0, RallyRule, "rally2");
  EXPECT_EQ(window.activated, std::vector{Rally});
  EXPECT_EQ(LastNotice(), "rally2 started | Switched to \"Rally 540\".");
  EXPECT_EQ(window.status.back(), "rally2 started: Switched to \"Rally 540\".");
  End(0, RallyRule, "rally2");
  EXPECT_EQ(window.activated, (std::vector{Rally, Slot1}));
  EXPECT_EQ(LastNotice(), "rally2 ended | Switched to Profile 1.");

  TGameRule keep = GtRule;
  keep.restore = false;
  Start(1, keep, "gt3");
  End(1, keep, "gt3");
  EXPECT_EQ(window.activated, (std::vector{Rally, Slot1, Slot3}));
  EXPECT_EQ(notifier.shown.size(), 3);
}

TEST_F(GameSwitcherTest, UnsentEditsHoldTheSwitchBackAndSaySo) {
  window.edits = true;
  Start(0, RallyRule, "rally2");
  EXPECT_TRUE(window.activated.empty());
  EXPECT_EQ(LastNotice(),
            "rally2 started | \"Rally 540\" was not applied because the window holds changes not yet sent to the "
            "wheel base.");
  window.edits = false;
  End(0, RallyRule, "rally2");  // nothing was switched, so nothing comes back
  EXPECT_TRUE(window.activated.empty());

  Start(0, RallyRule, "rally2");
  window.edits = true;
  End(0, RallyRule, "rally2");
  EXPECT_EQ(window.activated, std::vector{Rally});
  EXPECT_EQ(LastNotice(),
            "rally2 ended | Profile 1 was not restored because the window holds changes not yet sent to the wheel "
            "base.");
}

TEST_F(GameSwitcherTest, AnUnpluggedWheelBaseGetsTheProfileWhenItConnects) {
  window.connected = false;
  Start(0, RallyRule, "rally2");
  EXPECT_TRUE(window.activated.empty());
  EXPECT_EQ(LastNotice(), "rally2 started | The wheel base is not connected; \"Rally 540\" is applied when it connects.");
  window.connected = true;
  switcher.WheelBaseReady();
  EXPECT_EQ(window.activated, std::vector{Rally});
  switcher.WheelBaseReady();  // once only
  End(0, RallyRule, "rally2");
  EXPECT_EQ(window.activated, (std::vector{Rally, Slot1}));

  // The game ends before the wheel base comes back: nothing is applied then.
  window.connected = false;
  Start(1, GtRule, "gt3");
  End(1, GtRule, "gt3");
  window.connected = true;
  switcher.WheelBaseReady();
  EXPECT_EQ(window.activated, (std::vector{Rally, Slot1}));
  EXPECT_EQ(window.status.back(), "gt3 ended before the wheel base connected: Profile 3 was not applied.");

  // Edits made while it was away hold the switch back when it connects.
  window.connected = false;
  Start(1, GtRule, "gt3");
  window.edits = true;
  window.connected = true;
  switcher.WheelBaseReady();
  EXPECT_EQ(window.activated.size(), 2u);
  EXPECT_TRUE(LastNotice().contains("Profile 3 was not applied because")) << LastNotice().toStdString();
}

TEST_F(GameSwitcherTest, OverlappingGamesGoBackToWhatWasActiveBeforeTheFirst) {
  Start(0, RallyRule, "rally2");
  Start(1, GtRule, "gt3");
  End(0, RallyRule, "rally2");  // the later game's profile stays
  EXPECT_EQ(window.activated, (std::vector{Rally, Slot3}));
  End(1, GtRule, "gt3");
  EXPECT_EQ(window.activated, (std::vector{Rally, Slot3, Slot1}));
}

TEST_F(GameSwitcherTest, AProfileTheWindowRefusesIsNamedAndNotRestoredLater) {
  window.refusal = "The library has no entry \"Rally 540\".";
  Start(0, RallyRule, "rally2");
  EXPECT_EQ(LastNotice(), "rally2 started | \"Rally 540\" was not applied: The library has no entry \"Rally 540\".");
  window.refusal.clear();
  End(0, RallyRule, "rally2");
  EXPECT_TRUE(window.activated.empty());
}

// A switch asked for while a profile load is under way waits for the load to end (the load writes
// the Base tab back then), whether a game or the tray asked for it; it is not told the wheel base
// is away.
TEST_F(GameSwitcherTest, ASwitchDuringAProfileLoadWaitsForTheLoadToEnd) {
  window.loading = true;
  Start(0, RallyRule, "rally2");
  switcher.Pick("From the tray menu", Slot3);
  EXPECT_TRUE(window.activated.empty());
  EXPECT_TRUE(notifier.shown.isEmpty());
  EXPECT_TRUE(window.status.isEmpty());
  window.loading = false;
  switcher.WheelBaseReady();
  EXPECT_EQ(window.activated, std::vector{Slot3});  // the latest ask is the one that counts
  EXPECT_EQ(window.status, QStringList{"From the tray menu: Switched to Profile 3."});
}

// An entry is read from disk before it is sent, so whether the switch happened is known only
// then: one that fails is told so, is not remembered, and its game's end sends nothing.
TEST_F(GameSwitcherTest, AnEntryThatFailsOnceReadIsNotSwitchedToNorUndone) {
  window.later = true;
  window.refusal = "The library entry \"Rally 540\" is damaged.";
  Start(0, RallyRule, "rally2");
  EXPECT_TRUE(notifier.shown.isEmpty());
  window.answers.front()();
  EXPECT_EQ(LastNotice(), "rally2 started | \"Rally 540\" was not applied: The library entry \"Rally 540\" is damaged.");
  End(0, RallyRule, "rally2");
  EXPECT_EQ(window.answers.size(), 1u);
  EXPECT_TRUE(window.activated.empty());
  EXPECT_EQ(notifier.shown.size(), 1);

  window.refusal.clear();
  window.answers.clear();
  Start(0, RallyRule, "rally2");
  window.answers.front()();
  EXPECT_EQ(LastNotice(), "rally2 started | Switched to \"Rally 540\".");
  End(0, RallyRule, "rally2");
  window.answers.back()();
  EXPECT_EQ(window.activated, (std::vector{Rally, Slot1}));
}

// A profile picked by hand: applied, or held back by unsent edits, refused without a wheel base
// (nothing waits for it) or by the window; the status line says which, and no notification does.
TEST_F(GameSwitcherTest, APickByHandIsAppliedOrRefusedAtOnce) {
  struct TCase {
    bool edits, connected;
    const char* refusal;
    const char* status;
  };
  const TCase cases[] = {
      {false, true, "", "From the tray menu: Switched to \"Rally 540\"."},
      {true, true, "",
       "From the tray menu: \"Rally 540\" was not applied because the window holds changes not yet sent to the "
       "wheel base."},
      {false, false, "", "From the tray menu: \"Rally 540\" was not applied: the wheel base is not connected."},
      {false, true, "No such entry.", "From the tray menu: \"Rally 540\" was not applied: No such entry."},
  };
  for (const TCase& c : cases) {
    FakeWindow window;
    FakeNotifier notifier;
    TGameSwitcher switcher(window, notifier);
    window.edits = c.edits;
    window.connected = c.connected;
    window.refusal = c.refusal;
    switcher.Pick("From the tray menu", Rally);
    EXPECT_EQ(window.status, QStringList{c.status});
    EXPECT_EQ(window.activated.size(), QString(c.status).contains("Switched") ? 1u : 0u) << c.status;
    window.connected = true;
    window.edits = false;
    switcher.WheelBaseReady();  // a refused pick doesn't wait to be made later
    EXPECT_EQ(window.activated.size(), QString(c.status).contains("Switched") ? 1u : 0u) << c.status;
    EXPECT_TRUE(notifier.shown.isEmpty());
  }
}

}  // namespace
}  // namespace brevak
