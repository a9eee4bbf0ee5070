#pragma once
// What a user of the program and the wheel base should find after each step of a journey, worked
// out from the steps alone: what each of the wheel base's five profile slots holds (working and
// saved copy, as bytes), what the Base tab shows, what the user changed and has not sent, which
// profile is active, what a game's switch does and what the user is told about it.
//
// Written apart from the program on purpose: it knows the wheel base's records and the texts the
// user reads, nothing of how the window keeps its state. Where the program may do one of several
// sound things (a profile load that never got its answer), the model says it doesn't know, and the
// checks of that part wait until a step makes it known again.

#include <array>
#include <map>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "wheelbase/uWheelBase.h"

namespace brevak::journeys {

using TBytes = std::vector<uint8_t>;

// The two records of a profile slot that the Base tab shows and Apply sends.
struct TProfileBytes {
  TBytes wheelBase;
  TBytes userEffect;
  bool operator==(const TProfileBytes&) const = default;
};

// A library entry: the fields its file sets on top of what the controls hold.
struct TEntry {
  uint16_t steeringAngle = 0;
  std::optional<uint16_t> stopForce;
};

// A profile as the messages name it: a library entry ("\"Rally\"") or an on-device slot ("Profile 3").
struct TChoice {
  QString entry;
  int slot = 0;
  QString Text() const { return entry.isEmpty() ? QStringLiteral("Profile %1").arg(slot) : QLatin1Char('"') + entry + QLatin1Char('"'); }
  bool operator==(const TChoice&) const = default;
};

// The games the journeys play: their rules go back to what was active when the game ends.
struct TGame {
  QString program;
  TChoice profile;
};
inline const std::array<TGame, 2> Games = {TGame{QStringLiteral("rally.exe"), {QStringLiteral("Rally"), 0}},
                                           TGame{QStringLiteral("gt.exe"), {QString(), 3}}};
inline const QByteArray GameRulesFile =
    R"({"formatVersion": 1, "rules": [{"pattern": "rally*", "profile": "Rally", "restore": true},
                                      {"pattern": "gt*", "slot": 3, "restore": true}]})";

class TJourneyModel {
 public:
  static constexpr int Slots = 5;

  // --- Start: what the wheel base holds, and the slot whose values the window shows.
  void Start(const std::array<TProfileBytes, Slots>& working, const std::array<TProfileBytes, Slots>& saved, int slot);

  // --- What happens. Each returns nothing; what the user should be told is collected below.
  void EditWheelBase(uint16_t TWheelBaseConfig::*field, uint16_t value);  // a control changed by hand
  void Apply();
  void Save();
  void Load(int slot);                      // by hand, with the wheel base connected
  void LoadUnanswered(int slot);            // a load one of whose replies is lost or late
  void Import(const QString& entry);        // a file filled into the controls
  void UseEntry(const QString& entry, int storeIn);  // from the library window: 0 apply, 1..5 store
  void TrayPick(const TChoice& choice);
  void GameStarts(int game);
  void GameEnds(int game);
  void WheelBasePlugged(bool plugged);
  void ShifterPlugged(bool plugged) { FShifterPlugged = plugged; }
  void Sleep() { FAsleep = true; }
  void Resume();
  void SetEntryDamaged(const QString& entry, bool damaged) { FDamaged[entry] = damaged; }

  // --- What holds now.
  bool Connected() const { return FWheelPlugged && !FAsleep; }
  bool WheelPlugged() const { return FWheelPlugged; }
  bool ShifterPlugged() const { return FShifterPlugged; }
  bool Asleep() const { return FAsleep; }
  bool UnsentChanges() const { return !FEdited.empty() || !FImported.empty(); }
  std::optional<int> RunningGame() const { return FRunningGame; }
  bool EntryDamaged(const QString& entry) const { return FDamaged.contains(entry) && FDamaged.at(entry); }
  // Each optional is empty where the model doesn't know.
  std::optional<TProfileBytes> Working(int slot) const { return FWorking[size_t(slot - 1)]; }
  std::optional<TProfileBytes> Saved(int slot) const { return FSaved[size_t(slot - 1)]; }
  std::optional<TProfileBytes> Window() const { return FWindow; }
  std::optional<TChoice> Active() const { return FActive; }
  int Selected() const { return FSelected; }

  // What the user must have been told since the last Told(): the notifications, and the lines
  // the status bar and the log show for a switch. Taken, they are cleared.
  struct TTold {
    QStringList notifications;
    QStringList lines;      // each a log line that must be there
    bool errorAllowed = false;  // a message box naming a damaged entry may show
  };
  TTold Told();
  const TTold& Telling() const { return FTold; }  // what Told() will give, so far

  static const std::map<QString, TEntry>& Entries();

 private:
  struct TPending {
    QString summary;  // "rally.exe started"
    TChoice profile;
    std::optional<TChoice> restore;  // for a game start: what its end brings back
    std::optional<int> game;         // the game whose start waits
  };
  // Makes `choice` active now, as a game's switch or a tray pick does; false when it can't be.
  bool Activate(const TChoice& choice);
  void Switch(const TPending& pending);
  void Notify(const QString& summary, const QString& body);
  QString HeldBack(const TChoice& choice, const char* what) const;
  void Connection();
  void FillEntry(const QString& entry);
  void Sent();  // what the user changed has reached the wheel base, or was replaced

  std::array<std::optional<TProfileBytes>, Slots> FWorking, FSaved;
  std::optional<TProfileBytes> FWindow;
  int FSelected = 1;
  std::optional<TChoice> FActive;
  // The fields changed by hand since they were last sent or loaded: a profile load shows the
  // profile over them, even where a file filled one in since.
  std::vector<uint16_t TWheelBaseConfig::*> FEdited;
  // The fields a file filled into the controls and the hand hasn't changed since: their values
  // wait to be sent, and a profile load shows the profile around them.
  std::vector<std::pair<uint16_t TWheelBaseConfig::*, uint16_t>> FImported;
  void SetImported(uint16_t TWheelBaseConfig::*field, std::optional<uint16_t> value);
  bool FWheelPlugged = true, FShifterPlugged = true, FAsleep = false;
  std::map<QString, bool> FDamaged;
  std::optional<int> FRunningGame;
  std::optional<TChoice> FRestore;  // what the running game's end brings back, once its switch was made
  std::optional<TPending> FPending;  // a switch waiting for the wheel base
  TTold FTold;
};

}  // namespace brevak::journeys
