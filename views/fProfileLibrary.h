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

#include "library/uProfileLibrary.h"
#include "profiles/uProfileLibraryHost.h"

namespace Ui {
class TFormProfileLibrary;
}

namespace brevak {

class TGameRulesPage;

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
  // Closing (Escape, Close, the title bar's button): game rules changed and not saved are dropped
  // only once the user says so.
  void reject() override;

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
