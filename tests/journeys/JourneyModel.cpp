/*
 * Works out the expected state of a journey step by step: each slot's working and saved copies,
 * the window's copy, the fields edited by hand or imported from a file and not yet sent, the
 * active profile, and the game switch waiting for the wheel base or waiting to be undone. Each
 * step changes these fields and adds to FTold what the user must have been told, and Told() hands
 * that over and empties it. Game starts and ends, tray picks and reconnections all go through
 * Activate, and Switch and Connection add the connection checks and the waiting. Start sets the
 * slots and window that later steps change.
 */
#include "JourneyModel.h"

#include <algorithm>

namespace brevak::journeys {

// Rally sets a stop force and Road leaves it unset, so FillEntry keeps the controls' stop force
// for Road; at() throws for a name not listed.
const std::map<QString, TEntry>& TJourneyModel::Entries() {
  static const std::map<QString, TEntry> entries = {{QStringLiteral("Rally"), TEntry{540, uint16_t(2000)}},
                                                    {QStringLiteral("Road"), TEntry{720, std::nullopt}}};
  return entries;
}

// Slots run from 1 to 5 and are stored at index slot - 1.
void TJourneyModel::Start(const std::array<TProfileBytes, Slots>& working, const std::array<TProfileBytes, Slots>& saved,
                          int slot) {
  for (size_t i = 0; i < Slots; ++i) {
    FWorking[i] = working[i];
    FSaved[i] = saved[i];
  }
  FSelected = slot;
  FWindow = working[size_t(slot - 1)];
  FActive = TChoice{QString(), slot};
}

// Decodes the window's record, sets the one field and encodes it back; nothing changes in the
// bytes while the window is unknown.
void TJourneyModel::EditWheelBase(uint16_t TWheelBaseConfig::*field, uint16_t value) {
  if (FWindow) {
    TWheelBaseConfig config = TWheelBaseConfig::Decode(FWindow->wheelBase);
    config.*field = value;
    const auto bytes = config.Encode();
    FWindow->wheelBase.assign(bytes.begin(), bytes.end());
  }
  // The field is listed once however often it is edited.
  if (std::find(FEdited.begin(), FEdited.end(), field) == FEdited.end()) FEdited.push_back(field);
  SetImported(field, std::nullopt);  // the hand's value, not the file's, waits in this one now
}

// Empties both lists, so UnsentChanges() turns false.
void TJourneyModel::Sent() {
  FEdited.clear();
  FImported.clear();
}

// An unknown window makes the selected slot's working copy unknown too.
void TJourneyModel::Apply() {
  FWorking[size_t(FSelected - 1)] = FWindow;
  Sent();
}

void TJourneyModel::Save() {
  FWorking[size_t(FSelected - 1)] = FWindow;
  FSaved[size_t(FSelected - 1)] = FWindow;
  Sent();
}

// Example: edit steeringAngle, then Import "Rally" (540, 2000), then Load(2): steeringAngle is
// dropped from the imports, so the window shows slot 2's saved angle with stopForce 2000 laid over
// it.
void TJourneyModel::Load(int slot) {
  const size_t i = size_t(slot - 1);
  FWorking[i] = FSaved[i];  // the wheel base makes the saved copy the working one
  FWindow = FSaved[i];      // the window shows it, and sends it back unchanged,
  FSelected = slot;
  FActive = TChoice{QString(), slot};
  // Over what the user changed by hand, but not over what a file filled in since the last send.
  for (const auto field : FEdited) SetImported(field, std::nullopt);
  FEdited.clear();
  if (FWindow && !FImported.empty()) {
    TWheelBaseConfig config = TWheelBaseConfig::Decode(FWindow->wheelBase);
    for (const auto& [field, value] : FImported) config.*field = value;
    const auto bytes = config.Encode();
    FWindow->wheelBase.assign(bytes.begin(), bytes.end());
  }
}

// Only the working copy becomes known again; the window and the active profile stay unknown until
// a later step sets them.
void TJourneyModel::LoadUnanswered(int slot) {
  const size_t i = size_t(slot - 1);
  FWorking[i] = FSaved[i];
  FSelected = slot;
  // The window shows some of the slot's records, or none; which profile counts as active after a
  // load that never finished is the program's choice.
  FWindow.reset();
  FActive.reset();
}

// Does nothing while the window is unknown.
void TJourneyModel::FillEntry(const QString& entry) {
  if (!FWindow) return;
  const TEntry& e = Entries().at(entry);
  TWheelBaseConfig config = TWheelBaseConfig::Decode(FWindow->wheelBase);
  config.steeringAngle = e.steeringAngle;
  if (e.stopForce) config.stopForce = *e.stopForce;
  const auto bytes = config.Encode();
  FWindow->wheelBase.assign(bytes.begin(), bytes.end());
}

// Also records the entry's values as waiting to be sent, replacing any earlier value for the same
// field.
void TJourneyModel::Import(const QString& entry) {
  FillEntry(entry);
  const TEntry& e = Entries().at(entry);
  SetImported(&TWheelBaseConfig::steeringAngle, e.steeringAngle);
  if (e.stopForce) SetImported(&TWheelBaseConfig::stopForce, *e.stopForce);
}

// Keeps at most one pair per field; an empty value only removes it.
void TJourneyModel::SetImported(uint16_t TWheelBaseConfig::*field, std::optional<uint16_t> value) {
  std::erase_if(FImported, [field](const auto& imported) { return imported.first == field; });
  if (value) FImported.emplace_back(field, *value);
}

// A damaged entry changes no slot, window or active profile.
void TJourneyModel::UseEntry(const QString& entry, int storeIn) {
  if (EntryDamaged(entry)) {
    FTold.errorAllowed = true;  // the message names the entry; nothing is sent
    return;
  }
  FillEntry(entry);
  // 0 writes only the selected slot's working copy; 1..5 selects that slot and writes both its
  // copies.
  if (storeIn == 0) {
    FWorking[size_t(FSelected - 1)] = FWindow;
    FTold.lines << QStringLiteral("Library entry \"%1\" applied to the wheel base").arg(entry);
  } else {
    FSelected = storeIn;
    FWorking[size_t(storeIn - 1)] = FWindow;
    FSaved[size_t(storeIn - 1)] = FWindow;
    FTold.lines << QStringLiteral("Library entry \"%1\" stored in profile %2").arg(entry).arg(storeIn);
  }
  FActive = TChoice{entry, 0};
  Sent();
}

// A slot choice always succeeds by loading it; an entry goes through UseEntry and fails only when
// damaged.
bool TJourneyModel::Activate(const TChoice& choice) {
  if (choice.entry.isEmpty()) {
    Load(choice.slot);
    return true;
  }
  if (EntryDamaged(choice.entry)) {
    FTold.errorAllowed = true;
    return false;
  }
  UseEntry(choice.entry, 0);
  return true;
}

QString TJourneyModel::HeldBack(const TChoice& choice, const char* what) const {
  return QStringLiteral("%1 was not %2 because the window holds changes not yet sent to the wheel base.")
      .arg(choice.Text(), QLatin1String(what));
}

void TJourneyModel::Notify(const QString& summary, const QString& body) {
  FTold.notifications << summary + QStringLiteral(": ") + body;
  FTold.lines << summary + QStringLiteral(": ") + body;
}

// Checks run in this order, and a pick only adds lines: no notification and nothing left waiting.
void TJourneyModel::TrayPick(const TChoice& choice) {
  const QString where = QStringLiteral("From the tray menu: ");
  if (UnsentChanges()) {
    FTold.lines << where + HeldBack(choice, "applied");
  } else if (!Connected()) {
    FTold.lines << where + QStringLiteral("%1 was not applied: the wheel base is not connected.").arg(choice.Text());
  } else if (!Activate(choice)) {
    FTold.lines << where + QStringLiteral("%1 was not applied: *").arg(choice.Text());
  } else {
    FTold.lines << where + QStringLiteral("Switched to %1.").arg(choice.Text());
  }
}

// A later wait replaces an earlier one, so the latest ask counts; FRestore is set only for a
// game's switch that was made.
void TJourneyModel::Switch(const TPending& pending) {
  if (!Connected()) {
    FPending = pending;
    Notify(pending.summary, QStringLiteral("The wheel base is not connected; %1 is applied when it connects.")
                                .arg(pending.profile.Text()));
    return;
  }
  if (!Activate(pending.profile)) {
    Notify(pending.summary, QStringLiteral("%1 was not applied: *").arg(pending.profile.Text()));
    return;
  }
  if (pending.game) FRestore = pending.restore;
  Notify(pending.summary, QStringLiteral("Switched to %1.").arg(pending.profile.Text()));
}

void TJourneyModel::GameStarts(int game) {
  FRunningGame = game;
  const TGame& g = Games[size_t(game)];
  const QString summary = g.program + QStringLiteral(" started");
  if (UnsentChanges()) {
    Notify(summary, HeldBack(g.profile, "applied"));
    return;
  }
  // A restore still waiting for the wheel base is what this game finds active.
  const std::optional<TChoice> previous = FPending && !FPending->game ? std::optional(FPending->profile) : FActive;
  Switch({summary, g.profile, previous, game});
}

void TJourneyModel::GameEnds(int game) {
  FRunningGame.reset();
  const TGame& g = Games[size_t(game)];
  const QString summary = g.program + QStringLiteral(" ended");
  // Its switch never reached the wheel base, so it is dropped with a log line and no notification.
  if (FPending && FPending->game == game) {
    FTold.lines << QStringLiteral("%1 before the wheel base connected: %2 was not applied.")
                       .arg(summary, FPending->profile.Text());
    FPending.reset();
    return;
  }
  if (!FRestore) return;  // its switch never happened: nothing to undo
  const TChoice previous = *FRestore;
  // Cleared before the unsent check, so a held-back restore is not tried again later.
  FRestore.reset();
  if (UnsentChanges()) {
    Notify(summary, HeldBack(previous, "restored"));
    return;
  }
  Switch({summary, previous, std::nullopt, std::nullopt});
}

void TJourneyModel::Connection() {
  if (!FPending) return;
  // Taken out before Switch, which puts it back if the wheel base is away again.
  const TPending pending = *FPending;
  FPending.reset();
  if (UnsentChanges()) {
    Notify(pending.summary, HeldBack(pending.profile, pending.game ? "applied" : "restored"));
    return;
  }
  Switch(pending);
}

// Connection runs only when plugged in and awake, whichever of the two happens last.
void TJourneyModel::WheelBasePlugged(bool plugged) {
  FWheelPlugged = plugged;
  if (plugged && !FAsleep) Connection();
}

void TJourneyModel::Resume() {
  FAsleep = false;
  if (FWheelPlugged) Connection();
}

TJourneyModel::TTold TJourneyModel::Told() {
  TTold told = FTold;
  FTold = {};
  return told;
}

}  // namespace brevak::journeys
