#pragma once
// What the profile library's window asks of the rest of the program, without a widget: the
// current settings as a profile, an entry applied or stored, two profiles compared, the game rules.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <vector>

#include "games/uGameRules.h"
#include "library/uProfileLibrary.h"

namespace brevak {

class TMarlConfig;

// What the library window needs of the program: the profile service gives it.
class IProfileLibraryHost {
 public:
  virtual ~IProfileLibraryHost() = default;
  // What File › Export profile writes; empty, with the reason in `problem`, when it can't be made.
  virtual QByteArray CurrentProfileText(QString& problem) = 0;
  // Runs `work` on the file worker, then what it returns on the window's thread.
  virtual void RunOnFileWorker(std::function<std::function<void()>()> work) = 0;
  // The entry `name` (its text in `content`), checked against the wheel base as an imported file is,
  // fills the controls and is sent: with `slot` 0 as Apply sends, with 1..5 kept in that on-device
  // profile as Save keeps it. A refusal is shown, naming the field.
  virtual void UseProfile(const QString& name, const TFileContent& content, int slot) = 0;
  // The window holds values filled in or changed and not sent: they are not the wheel base's.
  virtual bool HasUnsentEdits() const = 0;
  // The difference table's rows of `second` against `first`, or against the controls when `first`
  // is null; `error` says why when `second` can't be read.
  virtual std::vector<TProfileDifference> Differences(const QByteArray* first, const QByteArray& second,
                                                      QString& error) = 0;
  // How the window names each field of a profile file, by the file's key.
  virtual QHash<QString, QString> FieldCaptions() = 0;
  // A line in the status bar and the log.
  virtual void ShowStatus(const QString& text) = 0;
  // The settings store, where the file dialogs' folders are remembered.
  virtual TMarlConfig& Settings() = 0;
  // The per-game rules' file.
  virtual QString GameRulesFile() = 0;
  // The rules the window switches by, with a message for each rule its file held and it could not read.
  virtual TGameRulesReading GameRules() = 0;
  // The rules file's content, read or just written: the window switches by its rules from now on.
  virtual void UseGameRules(const QString& path, const TFileContent& content) = 0;
};

}  // namespace brevak
