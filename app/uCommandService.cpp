/*
 * Carries out command-line commands inside the running window: status, loading a stored profile,
 * applying or storing a profile, and the begin and end pair that wraps a command in a temporary
 * profile. Each command first waits in WhenReady until the wheel base link has a command
 * interface, is not loading a profile and, when asked, knows all four config records. Send hands
 * the profile to ICommandProfiles, and Confirm takes the next firmware reply as the wheel base's
 * acknowledgement. Waits are TOnce objects that end once, by timer or by signal, and then delete
 * themselves; Telling shows each message through the status callback before the caller gets the
 * result.
 */
#include "app/uCommandService.h"

#include <QFileInfo>
#include <QTimer>

#include "links/TShifterLink.h"
#include "links/TWheelBaseLink.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

namespace {

constexpr int ReadyCheckMs = 100;

// "Rally" for a library entry, the file's name for a file.
QString ProfileName(const TCommandCall& call) {
  // A file shows only its name ("/tmp/race.json" gives "race.json"); a library entry is shown
  // quoted.
  return call.fileContent ? QFileInfo(call.profile).fileName() : QStringLiteral("\"%1\"").arg(call.profile);
}

QString HeldBack(const QString& what, const char* done) {
  return QStringLiteral("%1 was not %2 because the window holds changes not yet sent to the wheel base.")
      .arg(what, QLatin1String(done));
}

// Ends at most once: the first of several ways a wait can end wins.
class TOnce : public QObject {
 public:
  TOnce(QObject* parent, TCommandDone done) : QObject(parent), FDone(std::move(done)) {}
  // Every call after the first is ignored. deleteLater defers the deletion to the event loop, and
  // deleting the object also deletes the timers it owns and drops its connections.
  void End(const TCommandResult& result) {
    if (FEnded) return;
    FEnded = true;
    deleteLater();
    if (FDone) FDone(result);
  }

 private:
  TCommandDone FDone;
  bool FEnded = false;
};

}  // namespace

TCommandService::TCommandService(TWheelBaseLink& link, const TShifterLink* shifter, ICommandProfiles& profiles,
                                 std::function<void(const QString&)> tell, TCommandWaits waits, QObject* parent)
    : QObject(parent), FLink(link), FShifter(shifter), FProfiles(profiles), FTell(std::move(tell)), FWaits(waits) {}

// Shows every non-empty message through FTell before passing the result on to the caller.
TCommandDone TCommandService::Telling(TCommandDone done) {
  return [this, done = std::move(done)](const TCommandResult& result) {
    if (FTell && !result.message.isEmpty()) FTell(result.message);
    if (done) done(result);
  };
}

void TCommandService::WhenReady(bool records, std::function<void()> go, TCommandDone done) {
  const auto ready = [this, records] {
    if (!FLink.Command() || FLink.ProfileLoading()) return false;
    if (!records) return true;
    // records asks for all four config records, which Apply, Store and BeginProfileRun need before
    // a profile is sent.
    for (const uint8_t type : {ObjectType::WheelBaseConfig, ObjectType::UserEffectConfig, ObjectType::JoystickConfig,
                               ObjectType::MotorConfig})
      if (!FLink.Knows(type)) return false;
    return true;
  };
  // When the link is ready at once, go runs now and done is never called for the wait.
  if (ready()) {
    go();
    return;
  }
  // A wheel base plugged in a moment ago is still being listed, or its first profile load runs.
  auto* wait = new TOnce(this, std::move(done));
  auto* check = new QTimer(wait);
  check->start(ReadyCheckMs);
  // The first check that finds the link ready ends the wait with ExitDone, which callers take as
  // no result; go then gives the real one.
  connect(check, &QTimer::timeout, wait, [wait, ready, go] {
    if (!ready()) return;
    wait->End({ExitDone, {}, {}});  // ends the wait without a result: `go` gives the command's
    go();
  });
  // When the wait runs out, a wheel base that is present but not ready gives ExitNoAnswer, and no
  // wheel base at all gives ExitNoWheelBase.
  QTimer::singleShot(FWaits.wheelBase, wait, [this, wait] {
    if (FLink.Command())
      wait->End({ExitNoAnswer, QStringLiteral("The wheel base did not answer: nothing was sent."), Status()});
    else
      wait->End({ExitNoWheelBase, QStringLiteral("No wheel base found: nothing was sent."), Status()});
  });
}

// The next firmwareArrived ends the wait with the given result; if none comes within
// FWaits.answer, the same result comes back with ExitNoAnswer and a fixed message. The read is
// sent only after both ways of ending are in place.
void TCommandService::Confirm(TCommandResult result, TCommandDone done) {
  auto* wait = new TOnce(this, std::move(done));
  // Queued: the reply is acknowledged first, and the command's line is the last the status bar shows.
  connect(&FLink, &TWheelBaseLink::firmwareArrived, wait, [wait, result] { wait->End(result); }, Qt::QueuedConnection);
  QTimer::singleShot(FWaits.answer, wait, [wait, result] {
    TCommandResult silent = result;
    silent.exitCode = ExitNoAnswer;
    silent.message = QStringLiteral("The wheel base did not answer.");
    wait->End(silent);
  });
  FLink.Read(ObjectType::FirmwareVersion);
}

void TCommandService::Run(const TCommandCall& call, TCommandDone done) {
  // failed passes on only real failures: a wait that ends with ExitDone means go runs next.
  done = Telling(std::move(done));
  // A wait that ends without a result hands over to the command.
  const auto failed = [done](const TCommandResult& result) {
    if (result.exitCode != ExitDone) done(result);
  };
  switch (call.kind) {
    case TCommandKind::Status:
      WhenReady(
          false,
          [this, done] {
            // A firmware read goes out first, so a wheel base that is listed but silent shows up
            // in the status; the status is taken when the reply comes or the wait runs out.
            Confirm({ExitDone, {}, {}}, [this, done](const TCommandResult& answered) {
              TCommandResult result{answered.exitCode, {}, Status()};
              result.message = StatusLine(result.status);
              if (answered.exitCode != ExitDone) result.message += QStringLiteral(" The wheel base did not answer.");
              done(result);
            });
          },
          [this, done](const TCommandResult& result) {
            // When the wait fails, the status line is still printed, but with the failure's exit
            // code.
            if (result.exitCode == ExitDone) return;
            done({result.exitCode, StatusLine(result.status), result.status});
          });
      return;
    case TCommandKind::LoadProfile: {
      const QString what = QStringLiteral("Profile %1").arg(call.slot);
      // Refused before any waiting while the window holds unsent edits, so a load can't overwrite
      // them.
      if (FProfiles.HasUnsentEdits()) return done({ExitRefused, HeldBack(what, "loaded"), {}});
      WhenReady(
          false,
          [this, done, what, slot = call.slot] {
            FProfiles.LoadProfile(slot, [done, what](const QString& error) {
              if (error.isEmpty())
                done({ExitDone, QStringLiteral("%1 loaded.").arg(what), {}});
              else
                done({ExitNoAnswer, QStringLiteral("%1 was not loaded: %2").arg(what, error), {}});
            });
          },
          failed);
      return;
    }
    case TCommandKind::Apply:
    case TCommandKind::Store:
      WhenReady(true, [this, call, done] { Send(call, done); }, failed);
      return;
    case TCommandKind::WithProfile:
    case TCommandKind::None: break;
  }
  // WithProfile and None end here; a profile run goes through BeginProfileRun and EndProfileRun
  // instead.
  done({ExitBadArguments, QStringLiteral("Not a command for the wheel base."), {}});
}

void TCommandService::Send(const TCommandCall& call, TCommandDone done) {
  const QString what = ProfileName(call);
  // Apply sends to slot 0 and Store to the slot asked, so slot 3 gives "... stored in profile 3."
  const int slot = call.kind == TCommandKind::Store ? call.slot : 0;
  // Checked again here, at send time, after any wait in WhenReady.
  if (FProfiles.HasUnsentEdits()) return done({ExitRefused, HeldBack(what, slot ? "stored" : "applied"), {}});
  FProfiles.SendProfile(call.profile, call.fileContent, slot, [this, done, what, slot](const QString& error) {
    if (!error.isEmpty())
      return done({ExitRefused, QStringLiteral("%1 was not sent: %2").arg(what, error), {}});
    Confirm({ExitDone,
             slot ? QStringLiteral("%1 stored in profile %2.").arg(what).arg(slot)
                  : QStringLiteral("%1 applied to the wheel base.").arg(what),
             {}},
            done);
  });
}

// Keeps, per caller, the profile that was active and a way to restore it, but only when the apply
// succeeded; a second begin from the same caller replaces the first record.
void TCommandService::BeginProfileRun(const QString& caller, const TCommandCall& call, TCommandDone done) {
  done = Telling(std::move(done));
  if (FProfiles.HasUnsentEdits()) return done({ExitRefused, HeldBack(ProfileName(call), "applied"), {}});
  WhenReady(
      true,
      [this, caller, call, done] {
        // What comes back is what was active once the link was ready, just before sending.
        const QString before = FProfiles.ActiveProfileText();
        auto restore = FProfiles.RestorePoint();
        TCommandCall apply = call;
        apply.kind = TCommandKind::Apply;
        Send(apply, [this, caller, before, restore, done](TCommandResult result) {
          if (result.exitCode == ExitDone) {
            FRuns[caller] = {before, restore};
            result.message += QStringLiteral(" %1 comes back when the command ends.").arg(before);
          }
          done(result);
        });
      },
      [done](const TCommandResult& result) {
        if (result.exitCode != ExitDone) done(result);
      });
}

// A caller with no recorded run ends with ExitDone and an empty message, so Telling shows nothing.
void TCommandService::EndProfileRun(const QString& caller, TCommandDone done) {
  done = Telling(std::move(done));
  const auto run = FRuns.find(caller);
  if (run == FRuns.end()) return done({ExitDone, {}, {}});
  const auto restore = run->second.restore;
  const QString before = run->second.before;
  // The record is erased first, so a refused or failed restore is never tried again by a later
  // end.
  FRuns.erase(run);
  if (FProfiles.HasUnsentEdits()) return done({ExitRefused, HeldBack(before, "brought back"), {}});
  WhenReady(
      false,
      [this, restore, before, done] {
        restore([this, before, done](const QString& error) {
          if (!error.isEmpty())
            return done({ExitRefused, QStringLiteral("%1 was not brought back: %2").arg(before, error), {}});
          Confirm({ExitDone, QStringLiteral("%1 brought back.").arg(before), {}}, done);
        });
      },
      [done](const TCommandResult& result) {
        if (result.exitCode != ExitDone) done(result);
      });
}

QJsonObject TCommandService::Status() const {
  const bool wheelBase = FLink.Command() != nullptr;
  const bool shifter = FShifter && FShifter->Device();
  const auto device = [](bool connected, const QString& firmware) {
    return QJsonObject{{QStringLiteral("connected"), connected},
                       {QStringLiteral("firmware"), firmware.isEmpty() ? QJsonValue() : QJsonValue(firmware)}};
  };
  const QString wheelFirmware = wheelBase && FLink.FirmwareVersion() != QLatin1String("0.0.0.0") ? FLink.FirmwareVersion() : QString();
  return {{QStringLiteral("wheelBase"), device(wheelBase, wheelFirmware)},
          {QStringLiteral("shifter"), device(shifter, shifter ? FShifter->FirmwareVersion() : QString())},
          {QStringLiteral("activeProfile"), FProfiles.ActiveProfileText()},
          {QStringLiteral("unsentChanges"), FProfiles.HasUnsentEdits()}};
}

QString TCommandService::StatusLine(const QJsonObject& status) const {
  const auto device = [](const QString& name, const QJsonObject& d) {
    if (!d.value(QStringLiteral("connected")).toBool()) return name + QStringLiteral(" not connected");
    const QString firmware = d.value(QStringLiteral("firmware")).toString();
    return name + QStringLiteral(" connected") +
           (firmware.isEmpty() ? QString() : QStringLiteral(", firmware ") + firmware);
  };
  return QStringLiteral("%1; %2; active profile: %3; %4.")
      .arg(device(QStringLiteral("Wheel base"), status.value(QStringLiteral("wheelBase")).toObject()),
           device(QStringLiteral("shifter"), status.value(QStringLiteral("shifter")).toObject()),
           status.value(QStringLiteral("activeProfile")).toString(),
           status.value(QStringLiteral("unsentChanges")).toBool() ? QStringLiteral("changes wait to be sent")
                                                                  : QStringLiteral("no changes wait to be sent"));
}

}  // namespace brevak
