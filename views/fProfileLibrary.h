#pragma once
// The profile library's window: the entries with their firmware, date and note (the note edited in
// place), and what can be done with them; on a second page, the per-game rules that pick them.
// Every call on the library runs on the window's file worker; nothing goes to the wheel base but
// through "Apply to wheel base" and "Store in slot".

#include <QDialog>
#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "games/uGameRules.h"
#include "library/uProfileLibrary.h"

namespace Ui {
class TFormProfileLibrary;
}

namespace brevak {

class TMarlConfig;
class TGameRulesPage;

// What the library window needs of the main window.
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

class TFormProfileLibrary : public QDialog {
  Q_OBJECT
 public:
  TFormProfileLibrary(QWidget* parent, IProfileLibraryHost& host, TProfileLibrary library);
  ~TFormProfileLibrary() override;

  // Reads the entries again; a window being opened also shows the rules the main window has.
  void Refresh();
  // The entries as last read.
  const std::vector<TLibraryEntry>& Entries() const { return FEntries; }

  void btnSaveCurrentClick();
  void btnRenameClick();
  void btnDuplicateClick();
  void btnDeleteClick();
  void btnImportClick();
  void btnExportClick();
  void btnCompareClick();
  void btnApplyEntryClick();
  void btnStoreEntryClick();

 signals:
  // The entries were read again (after every change).
  void refreshed();

 private:
  QStringList SelectedNames() const;
  // The one entry selected; else says so and is empty.
  QString SelectedName();
  // Runs `call` on the file worker and shows its result: an error, or `done` with refreshed entries.
  void Change(std::function<TLibraryResult(const TProfileLibrary&)> call, std::function<void(const TLibraryResult&)> done);
  void Delete(const QString& name, bool permanently);
  // The selected entry read and handed to the host (slot 0: applied; 1..5: stored in that slot).
  void Use(int slot);
  void ShowEntries(std::vector<TLibraryEntry> entries);
  void NoteEdited(int row, int column);
  void Error(const QString& text);

  std::unique_ptr<Ui::TFormProfileLibrary> ui;
  IProfileLibraryHost& FHost;
  TProfileLibrary FLibrary;
  std::vector<TLibraryEntry> FEntries;
  bool FFilling = false;  // the table is being filled: its edits are none of the user's
  TGameRulesPage* FRulesPage = nullptr;  // owned by its tab
};

}  // namespace brevak
