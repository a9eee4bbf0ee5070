#pragma once
// The profile service: what the program does with whole profiles, without a window. It exports
// the current settings as a profile file's text, imports a file or a library entry (checked
// against what the wheel base can take, filled in, and sent as Apply sends or stored in an
// on-device profile), loads an on-device profile, compares profiles, keeps which profile is active
// (through the wheel base link, which owns it), and runs the per-game switching. The library's
// window and the game switcher reach the rest of the program through it.
//
// The window gives it the fields bound to its controls and shows what it reports; a program without
// a window makes the HID controller, the command channel and the wheel base link, binds the fields
// to records of its own, and uses the same calls.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "games/uGameRules.h"
#include "games/uGameSwitcher.h"
#include "games/uGameWatcher.h"
#include "games/uProcessSource.h"
#include "profiles/uProfileFields.h"
#include "profiles/uProfileLibraryHost.h"
#include "wheelbase/uProfileFile.h"

namespace brevak {

class TCommandChannel;
class TMarlConfig;
class TWheelBaseLink;

// What the service asks of whoever shows it (the window, or a program without one).
struct TProfileServiceHooks {
  // Every field a profile file holds, bound to where it shows: the window's controls.
  std::function<std::vector<TProfileBinding>()> fields;
  // On-device profile 1..5 is the one selected: the packets carry its slot from now on.
  std::function<void(int profile)> selectProfile;
  // A line in the status bar and the log; a line of the log alone.
  std::function<void(const QString&)> status;
  std::function<void(const QString&)> log;
  // What changed the profiles (the library's and the game switcher's lines): a line in the status
  // bar that is also kept in the log file, to be looked up afterwards.
  std::function<void(const QString&)> record;
  // An error the user must see (a message box in the window).
  std::function<void(const QString&)> error;
  // The difference table of an import the user accepts or not; empty: every import is accepted.
  std::function<bool(const QString& name, const std::vector<TProfileDifference>& rows, const QStringList& notes,
                     const QHash<QString, QString>& captions)>
      confirmImport;
  // A file sets the force-feedback frequency: the filters' cut-offs end at half of it.
  std::function<void(uint16_t ffbFreq)> limitFilterCutOffs;
  // Runs `work` off the caller's thread, then what it returns on the caller's thread.
  std::function<void(std::function<std::function<void()>()> work)> runFileWork;
};

struct TProfileServiceOptions {
  QString libraryFolder;   // the profile library's folder
  QString trashFolder;     // the user's trash; empty: none
  QString gameRulesFile;   // the per-game rules' file
  QString programVersion;  // written into exported profiles
  // Where programs starting and ending are learnt of; none: no game is watched.
  std::unique_ptr<IProcessSource> processSource;
  std::unique_ptr<INotifier> notifier;  // where a game's switch is told; none: the status line alone
};

// The index 0..4 of the on-device profile selected when the program last ended; 0 when the
// settings name none. The profile service alone writes it.
int ReadActiveProfile(TMarlConfig& settings);

class TProfileService : public QObject, public IProfileLibraryHost, public IGameSwitchTarget {
  Q_OBJECT
 public:
  TProfileService(TWheelBaseLink& link, TCommandChannel& channel, TMarlConfig& settings, TProfileServiceHooks hooks,
                  TProfileServiceOptions options);
  ~TProfileService() override;

  // What the fields hold, as a profile file holds it. A field that holds no number is left out and
  // named in `unreadable`; so are the Preferences until they hold the wheel base's configuration
  // (or a file's), which `leftOut` then says.
  QByteArray CurrentProfile(QStringList& unreadable, QString& leftOut);
  // A profile's text checked against the wheel base's ranges and filled in: without `sendTo` once
  // the user accepts its difference table, else at once, then sent (0: as Apply sends; 1..5: kept
  // in that on-device profile as Save keeps it). `name` is the file's or the library entry's.
  // `done` hears whether it was filled in (and sent): an empty text, or why not.
  void Import(const QString& name, const TFileContent& content, std::optional<int> sendTo,
              std::function<void(const QString& error)> done = {});
  // Selects on-device profile 1..5 and has the wheel base load it; it is the active profile.
  void LoadProfile(int profile);
  // Selects on-device profile 1..5, sends the Base tab's two records to it as Apply does and has
  // the wheel base keep them there; it is the active profile.
  void SaveProfile(int profile, const TWheelBaseConfig& wheelBase, const TUserEffectConfig& userEffect);
  // The program ends: the profile selected now is the one loaded when the wheel base first
  // connects at the next start.
  void KeepSelectedProfile();
  const TProfileLibrary& Library() const { return FLibrary; }

  // --- per-game switching ---
  // Reads the rules file (on the file worker) and watches the games they name.
  void StartGameSwitching();
  TGameSwitcher& Switcher() { return *FGameSwitcher; }
  // The wheel base connected, or a profile load ended: a switch that waited for it happens now.
  void WheelBaseReady();

  // --- the library window's host ---
  QByteArray CurrentProfileText(QString& problem) override;
  void RunOnFileWorker(std::function<std::function<void()>()> work) override;
  void UseProfile(const QString& name, const TFileContent& content, int slot) override;
  std::vector<TProfileDifference> Differences(const QByteArray* first, const QByteArray& second,
                                              QString& error) override;
  QHash<QString, QString> FieldCaptions() override;
  void ShowStatus(const QString& text) override;
  TMarlConfig& Settings() override { return FSettings; }
  QString GameRulesFile() override { return FGameRulesFile; }
  TGameRulesReading GameRules() override { return FGameRules; }
  void UseGameRules(const QString& path, const TFileContent& content) override;

  // --- the game switcher's target ---
  bool HasUnsentEdits() const override;
  bool WheelBaseConnected() const override;
  bool ProfileLoading() const override;
  TProfileChoice ActiveProfile() const override;
  void Activate(const TProfileChoice& profile, std::function<void(const QString& error)> done) override;

 private:
  // `generalAsked`: the wheel base's general configuration was asked for first, so that the
  // Preferences are compared with it rather than with the form's defaults.
  void Import(const QString& name, const TFileContent& content, std::optional<int> sendTo,
              std::function<void(const QString& error)> done, bool generalAsked);
  void GameWatchTimer();
  // What a profile filled in goes on to: sent as Apply sends, or kept in on-device profile `slot`
  // (1..5); `preferences`: it set fields of the Preferences, which go too.
  void SendFilled(const std::vector<TProfileBinding>& fields, int slot, bool preferences);
  // The one place that writes which on-device profile (1..5) the next start loads.
  void RememberProfile(int profile);

  TWheelBaseLink& FLink;
  TCommandChannel& FChannel;
  TMarlConfig& FSettings;
  TProfileServiceHooks FHooks;
  TProfileLibrary FLibrary;
  QString FGameRulesFile;
  QString FProgramVersion;
  TGameRulesReading FGameRules;  // the rules switched by, and what their file held that could not be read
  std::unique_ptr<IProcessSource> FProcessSource;  // none: no game is watched
  std::unique_ptr<INotifier> FNotifier;
  std::unique_ptr<TGameWatcher> FGameWatcher;
  std::unique_ptr<TGameSwitcher> FGameSwitcher;
  QTimer GameWatch;
};

}  // namespace brevak
