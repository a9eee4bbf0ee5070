// The commands on the emulated wheel base, through the device session a program without a window
// makes: the exit status of each outcome, what is held back, and what a --with-profile run brings
// back. The profiles are a stand-in here that records what it is asked; the bytes a real profile
// sends are the program tests' (tests/widgets/window/SingleInstanceTest, tests/commands/HeadlessTest).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "commands/uCommandService.h"
#include "commands/uDeviceSession.h"
#include "emulator/Emulator.h"

namespace brevak {
namespace {

using namespace std::chrono_literals;

class TFakeProfiles : public ICommandProfiles {
 public:
  bool HasUnsentEdits() const override { return unsent; }
  QString ActiveProfileText() const override { return active; }
  void SendProfile(const QString& name, const std::optional<QByteArray>& file, int slot, TDone done) override {
    asked << QStringLiteral("send %1%2 to %3").arg(name, file ? QStringLiteral(" (file)") : QString()).arg(slot);
    if (refusal.isEmpty()) active = name;
    done(refusal);
  }
  void LoadProfile(int profile, TDone done) override {
    asked << QStringLiteral("load %1").arg(profile);
    active = QStringLiteral("Profile %1").arg(profile);
    done({});
  }
  std::function<void(TDone)> RestorePoint() override {
    return [this, before = active](TDone done) {
      asked << QStringLiteral("restore ") + before;
      active = before;
      done({});
    };
  }

  bool unsent = false;
  QString active = QStringLiteral("Profile 1");
  QString refusal;
  QStringList asked;
};

// The emulated wheel base taken into use by a device session, and the service on it.
struct TRig {
  TRig() {
    wheel = std::make_shared<EmulatedWheelBase>();
    auto backend = std::make_unique<EmulatedHidBackend>();
    backend->Attach(wheel);
    session = std::make_unique<TDeviceSession>(std::move(backend), [](const QString&) {}, [] { return 1; });
    service = std::make_unique<TCommandService>(session->WheelBase(), &session->Shifter(), profiles,
                                                [this](const QString& line) { told << line; },
                                                TCommandWaits{300ms, 300ms});
  }

  TCommandResult Carry(const TCommandCall& call) {
    std::optional<TCommandResult> result;
    service->Run(call, [&](const TCommandResult& r) { result = r; });
    return Wait(result);
  }
  // Unplugged, and the session has noticed.
  void Unplug() {
    wheel->Unplug();
    const QDeadlineTimer patience(5000);
    while (session->WheelBase().Command() && !patience.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  static TCommandResult Wait(std::optional<TCommandResult>& result) {
    const QDeadlineTimer patience(10000);
    while (!result && !patience.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return result.value_or(TCommandResult{-1, QStringLiteral("no result"), {}});
  }

  std::shared_ptr<EmulatedWheelBase> wheel;
  TFakeProfiles profiles;
  std::unique_ptr<TDeviceSession> session;
  std::unique_ptr<TCommandService> service;
  QStringList told;
};

class CommandServiceTest : public ::testing::Test, public TRig {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "commands_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
  }
};

const TCommandCall ApplyRally{TCommandKind::Apply, QStringLiteral("Rally"), std::nullopt, 0};

// Each outcome and its exit status; the line it ends with is the one the window shows.
TEST_F(CommandServiceTest, ExitStatusOfEachOutcome) {
  struct TCase {
    const char* what;
    std::function<void(TRig&)> arrange;
    TCommandCall call;
    int exitCode;
    const char* message;
    const char* asked;  // what the profiles were asked, joined
  };
  const TCase cases[] = {
      {"applied", {}, ApplyRally, ExitDone, "\"Rally\" applied to the wheel base.", "send Rally to 0"},
      {"stored", {}, {TCommandKind::Store, QStringLiteral("/p/drift.json"), QByteArray("{}"), 4}, ExitDone,
       "drift.json stored in profile 4.", "send /p/drift.json (file) to 4"},
      {"loaded", {}, {TCommandKind::LoadProfile, {}, std::nullopt, 3}, ExitDone, "Profile 3 loaded.", "load 3"},
      {"refused", [](TRig& t) { t.profiles.refusal = QStringLiteral("no entry \"Rally\""); }, ApplyRally,
       ExitRefused, "\"Rally\" was not sent: no entry \"Rally\"", "send Rally to 0"},
      {"held back", [](TRig& t) { t.profiles.unsent = true; }, ApplyRally, ExitRefused,
       "\"Rally\" was not applied because the window holds changes not yet sent to the wheel base.", ""},
      {"load held back", [](TRig& t) { t.profiles.unsent = true; },
       {TCommandKind::LoadProfile, {}, std::nullopt, 2}, ExitRefused,
       "Profile 2 was not loaded because the window holds changes not yet sent to the wheel base.", ""},
      {"no wheel base", [](TRig& t) { t.Unplug(); }, ApplyRally, ExitNoWheelBase,
       "No wheel base found: nothing was sent.", ""},
      {"no answer", [](TRig& t) { t.wheel->DropNextReplies(100); }, ApplyRally, ExitNoAnswer,
       "The wheel base did not answer.", "send Rally to 0"},
  };
  for (const TCase& c : cases) {
    TRig t;
    // The wheel base is taken into use and has told its firmware before the command comes.
    const QDeadlineTimer patience(5000);
    while (t.session->WheelBase().FirmwareVersion() == QLatin1String("0.0.0.0") && !patience.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (c.arrange) c.arrange(t);
    const TCommandResult result = t.Carry(c.call);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.what;
    EXPECT_EQ(result.message.toStdString(), c.message) << c.what;
    EXPECT_EQ(t.profiles.asked.join(QStringLiteral(", ")).toStdString(), c.asked) << c.what;
    EXPECT_EQ(t.told, QStringList{result.message}) << c.what;
  }
}

// A wheel base plugged in while the command waits is used; --status says what it found.
TEST_F(CommandServiceTest, StatusWaitsForTheWheelBase) {
  Unplug();
  std::optional<TCommandResult> result;
  service->Run({TCommandKind::Status, {}, std::nullopt, 0}, [&](const TCommandResult& r) { result = r; });
  wheel->Plug();
  const TCommandResult status = Wait(result);
  EXPECT_EQ(status.exitCode, ExitDone);
  EXPECT_EQ(status.message.toStdString(),
            "Wheel base connected, firmware 1.0.12.0; shifter not connected; active profile: Profile 1; no changes "
            "wait to be sent.");
  EXPECT_EQ(status.status.value(QStringLiteral("wheelBase")).toObject().value(QStringLiteral("firmware")).toString(),
            QStringLiteral("1.0.12.0"));
  EXPECT_FALSE(status.status.value(QStringLiteral("unsentChanges")).toBool());

  // Without one, the status still tells what there is.
  Unplug();
  const TCommandResult none = Carry({TCommandKind::Status, {}, std::nullopt, 0});
  EXPECT_EQ(none.exitCode, ExitNoWheelBase);
  EXPECT_TRUE(none.message.startsWith(QStringLiteral("Wheel base not connected; "))) << none.message.toStdString();
}

// What was active before a --with-profile run comes back once, for the caller that began it.
TEST_F(CommandServiceTest, AProfileRunBringsBackWhatWasActive) {
  std::optional<TCommandResult> begun;
  service->BeginProfileRun(QStringLiteral(":1.7"), ApplyRally, [&](const TCommandResult& r) { begun = r; });
  EXPECT_EQ(Wait(begun).exitCode, ExitDone);
  EXPECT_EQ(begun->message.toStdString(), "\"Rally\" applied to the wheel base. Profile 1 comes back when the command ends.");
  EXPECT_EQ(profiles.active, QStringLiteral("Rally"));

  std::optional<TCommandResult> other;
  service->EndProfileRun(QStringLiteral(":1.8"), [&](const TCommandResult& r) { other = r; });
  EXPECT_EQ(Wait(other).exitCode, ExitDone);
  EXPECT_EQ(profiles.active, QStringLiteral("Rally"));  // not that caller's run

  std::optional<TCommandResult> ended;
  service->EndProfileRun(QStringLiteral(":1.7"), [&](const TCommandResult& r) { ended = r; });
  EXPECT_EQ(Wait(ended).exitCode, ExitDone);
  EXPECT_EQ(ended->message.toStdString(), "Profile 1 brought back.");
  EXPECT_EQ(profiles.active, QStringLiteral("Profile 1"));
  EXPECT_EQ(profiles.asked, (QStringList{QStringLiteral("send Rally to 0"), QStringLiteral("restore Profile 1")}));

  // Values changed meanwhile in the window hold the return back, as they hold a game's.
  begun.reset();
  service->BeginProfileRun(QStringLiteral(":1.9"), ApplyRally, [&](const TCommandResult& r) { begun = r; });
  Wait(begun);
  profiles.unsent = true;
  ended.reset();
  service->EndProfileRun(QStringLiteral(":1.9"), {});
  service->EndProfileRun(QStringLiteral(":1.9"), [&](const TCommandResult& r) { ended = r; });
  EXPECT_EQ(Wait(ended).exitCode, ExitDone);  // the first end took the run
  EXPECT_EQ(profiles.active, QStringLiteral("Rally"));
  EXPECT_TRUE(told.contains(QStringLiteral(
      "Profile 1 was not brought back because the window holds changes not yet sent to the wheel base.")))
      << told.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace brevak
