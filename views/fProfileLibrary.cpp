/*
 * Drives the profile library window: a grid of entries, the buttons that act on them, and the
 * game-rules tab. Each action takes what it needs from the selection or a prompt, then hands the
 * host's file worker a job that runs on a copy of FLibrary. The job returns a closure that is run
 * afterwards; a QPointer in that closure makes it do nothing once the window is gone. Change wraps
 * the usual sequence: run the call, read the entries again, redraw, then report the result.
 * Refresh, Change and Delete all end in ShowEntries, and FFilling keeps the grid's own filling
 * from counting as a note edit.
 */
#include "views/fProfileLibrary.h"
#include "settings/uRecentFolders.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "views/uDialogs.h"
#include "ui_fProfileLibrary.h"
#include "views/fProfileImport.h"
#include "views/TGameRulesPage.h"

namespace brevak {

namespace {

// Column order of gridEntries as ShowEntries fills it; only NoteColumn may be edited.
enum TColumn { NameColumn, FirmwareColumn, DateColumn, NoteColumn };

const QString Title = QStringLiteral("Profile library");
const QString ProfileFilter = QStringLiteral("Profiles (*.json);;All files (*)");

// Shows the difference table of two profiles, `columns` naming them.
void ShowDifferences(QWidget* parent, const QString& title, const std::vector<TProfileDifference>& rows,
                     const QStringList& columns, const QHash<QString, QString>& captions) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(QStringLiteral("FormProfileDifferences"));
  // The dialog is opened with show, not exec, so it is not modal: it stays beside the library
  // window and deletes itself when closed.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(title);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(NewDifferenceTable(rows, columns, captions));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  // Close has the reject role, so its press sends rejected.
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog->resize(560, 480);
  dialog->show();
}

}  // namespace

TFormProfileLibrary::TFormProfileLibrary(QWidget* parent, IProfileLibraryHost& host, TProfileLibrary library)
    : QDialog(parent), ui(std::make_unique<Ui::TFormProfileLibrary>()), FHost(host), FLibrary(std::move(library)) {
  ui->setupUi(this);
  // The rules page is made in code and added after the form's own tabs; it gets the same host as
  // the window.
  FRulesPage = new TGameRulesPage(ui->PageControlLibrary, host);
  FRulesPage->setObjectName(QStringLiteral("TabGameRules"));
  ui->PageControlLibrary->addTab(FRulesPage, QStringLiteral("Game rules"));
  ui->gridEntries->verticalHeader()->hide();
  ui->gridEntries->horizontalHeader()->setSectionResizeMode(NoteColumn, QHeaderView::Stretch);
  // Editing starts on a double click or the platform's edit key; each finished edit reaches
  // NoteEdited through cellChanged.
  ui->gridEntries->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  // Each button is paired with its handler, and the loop connects each click through Guarded, as
  // the cell handler below goes through RunGuarded.
  const std::pair<QPushButton*, void (TFormProfileLibrary::*)()> buttons[] = {
      {ui->btnSaveCurrent, &TFormProfileLibrary::btnSaveCurrentClick},
      {ui->btnRename, &TFormProfileLibrary::btnRenameClick},
      {ui->btnDuplicate, &TFormProfileLibrary::btnDuplicateClick},
      {ui->btnDelete, &TFormProfileLibrary::btnDeleteClick},
      {ui->btnImport, &TFormProfileLibrary::btnImportClick},
      {ui->btnExport, &TFormProfileLibrary::btnExportClick},
      {ui->btnCompare, &TFormProfileLibrary::btnCompareClick},
      {ui->btnApplyEntry, &TFormProfileLibrary::btnApplyEntryClick},
      {ui->btnStoreEntry, &TFormProfileLibrary::btnStoreEntryClick}};
  for (const auto& [button, handler] : buttons)
    connect(button, &QPushButton::clicked, this, Guarded(this, handler));
  // FFilling makes NoteEdited ignore any cell change made while ShowEntries is filling the grid.
  connect(ui->gridEntries, &QTableWidget::cellChanged, this,
          [this](int row, int column) { RunGuarded([&] { NoteEdited(row, column); }); });
}

TFormProfileLibrary::~TFormProfileLibrary() = default;

void TFormProfileLibrary::Refresh() {
  // The worker gets a copy of FLibrary and never the window itself; `self` becomes null if the
  // window is destroyed before the result is handled.
  QPointer<TFormProfileLibrary> self(this);
  // The rules are taken once the file worker is through with what came before, the main window's
  // reading of the rules file at start among it. Rules being edited in an open window stay.
  const bool opening = !isVisible();
  FHost.RunOnFileWorker([self, library = FLibrary, opening]() -> std::function<void()> {
    std::vector<TLibraryEntry> entries = library.Entries();
    return [self, entries = std::move(entries), opening] {
      // The window is gone: the entries that were read are dropped.
      if (!self) return;
      self->ShowEntries(entries);
      if (opening) self->FRulesPage->ShowRules();
    };
  });
}

void TFormProfileLibrary::ShowEntries(std::vector<TLibraryEntry> entries) {
  // The entries selected stay selected, where they still are.
  const QStringList selected = SelectedNames();
  FEntries = std::move(entries);
  // Set before the grid is touched and cleared after the last item, so cell changes in between
  // leave NoteEdited idle.
  FFilling = true;
  QTableWidget& grid = *ui->gridEntries;
  grid.clearSelection();
  grid.clearContents();
  grid.setRowCount(int(FEntries.size()));
  for (int row = 0; row < int(FEntries.size()); ++row) {
    const TLibraryEntry& entry = FEntries[size_t(row)];
    // A broken entry shows its error in the note column instead of a note. The date is turned to
    // local time and written as year-month-day hours:minutes.
    const QString cells[] = {entry.name, entry.header.firmwareVersion,
                             entry.header.date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                             entry.error.isEmpty() ? entry.header.note : entry.error};
    for (int column = 0; column < 4; ++column) {
      auto* item = new QTableWidgetItem(cells[column]);
      // Only a usable entry's note is the user's to edit.
      if (column != NoteColumn || !entry.error.isEmpty()) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      grid.setItem(row, column, item);
    }
    // Whole rows are selected, matching how SelectedNames reads selectedRows.
    if (selected.contains(entry.name))
      grid.selectionModel()->select(grid.model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  grid.resizeColumnsToContents();
  FFilling = false;
  QStringList names;
  for (const TLibraryEntry& entry : FEntries) names << entry.name;
  // The rules page gets the fresh list of names, so its choices follow the library.
  FRulesPage->SetEntries(names);
  emit refreshed();
}

QStringList TFormProfileLibrary::SelectedNames() const {
  QStringList names;
  // A selected row beyond FEntries is skipped, so it is never used as an index.
  for (const QModelIndex& index : ui->gridEntries->selectionModel()->selectedRows())
    if (index.row() < int(FEntries.size())) names << FEntries[size_t(index.row())].name;
  return names;
}

QString TFormProfileLibrary::SelectedName() {
  const QStringList names = SelectedNames();
  // No selected row and several selected rows both give the error and an empty name, which every
  // caller takes as a reason to stop.
  if (names.size() == 1) return names.first();
  Error(QStringLiteral("Select one entry of the library first."));
  return {};
}

void TFormProfileLibrary::Error(const QString& text) { ShowMessage(this, TMessageKind::Error, Title, text); }

void TFormProfileLibrary::Change(std::function<TLibraryResult(const TProfileLibrary&)> call,
                                 std::function<void(const TLibraryResult&)> done) {
  QPointer<TFormProfileLibrary> self(this);
  // `call` runs on the copy of the library. The entries are read again whether it succeeded or
  // not, so the grid shows the library as the call left it, even after a failure.
  FHost.RunOnFileWorker([self, library = FLibrary, call = std::move(call), done = std::move(done)]() -> std::function<void()> {
    const TLibraryResult result = call(library);
    std::vector<TLibraryEntry> entries = library.Entries();
    return [self, result, done, entries = std::move(entries)] {
      if (!self) return;
      self->ShowEntries(entries);
      // `done` captures `this` in every caller; it runs only after `self` has been found alive.
      if (result.Ok())
        done(result);
      else
        self->Error(result.error);
    };
  });
}

void TFormProfileLibrary::btnSaveCurrentClick() {
  const std::optional<QString> name =
      AskText(this, QStringLiteral("Save current settings"), QStringLiteral("Name of the library entry:"), {});
  if (!name) return;
  // A bad name stops here, before the host or the library is asked anything.
  if (const QString error = EntryNameError(*name); !error.isEmpty()) return Error(error);
  // The check uses FEntries as last read. A name already there needs the user's yes, and `taken`
  // then lets Save replace the entry.
  const bool taken = std::any_of(FEntries.begin(), FEntries.end(), [&](const TLibraryEntry& e) { return e.name == *name; });
  if (taken && !AskYesNo(this, Title, QStringLiteral("The library holds \"%1\" already. Replace it?").arg(*name))) return;
  QString problem;
  const QByteArray profile = FHost.CurrentProfileText(problem);
  // An empty profile text means the host could not produce one; `problem` gives the reason.
  if (profile.isEmpty()) return Error(QStringLiteral("The settings were not saved.\n\n") + problem);
  Change([name = *name, profile, taken](const TProfileLibrary& library) { return library.Save(name, profile, taken); },
         [this, name = *name](const TLibraryResult&) {
           FHost.ShowStatus(QStringLiteral("Current settings saved in the library as \"%1\"").arg(name));
         });
}

void TFormProfileLibrary::btnRenameClick() {
  const QString from = SelectedName();
  if (from.isEmpty()) return;
  const std::optional<QString> to = AskText(this, QStringLiteral("Rename"), QStringLiteral("New name:"), from);
  // Cancelling the prompt, or keeping the same name, does nothing.
  if (!to || *to == from) return;
  if (const QString error = EntryNameError(*to); !error.isEmpty()) return Error(error);
  Change([from, to = *to](const TProfileLibrary& library) { return library.Rename(from, to); },
         [this, from, to = *to](const TLibraryResult&) {
           FHost.ShowStatus(QStringLiteral("Library entry \"%1\" renamed to \"%2\"").arg(from, to));
         });
}

void TFormProfileLibrary::btnDuplicateClick() {
  const QString name = SelectedName();
  if (name.isEmpty()) return;
  Change([name](const TProfileLibrary& library) { return library.Duplicate(name); },
         [this](const TLibraryResult& result) {
           // The new entry's name is chosen by the library and comes back in result.name.
           FHost.ShowStatus(QStringLiteral("Library entry \"%1\" made").arg(result.name));
         });
}

void TFormProfileLibrary::btnDeleteClick() {
  const QString name = SelectedName();
  if (!name.isEmpty()) Delete(name, false);
}

// To the trash; where there is none, gone for good once the user says so.
void TFormProfileLibrary::Delete(const QString& name, bool permanently) {
  QPointer<TFormProfileLibrary> self(this);
  // The first try passes `permanently` false. On NoTrash the user is asked, and a yes calls Delete
  // again with true, which makes a second trip to the worker.
  FHost.RunOnFileWorker([self, library = FLibrary, name, permanently]() -> std::function<void()> {
    const TLibraryDeletion deletion = library.Delete(name, permanently);
    std::vector<TLibraryEntry> entries = library.Entries();
    return [self, name, deletion, entries = std::move(entries)] {
      if (!self) return;
      self->ShowEntries(entries);
      switch (deletion.outcome) {
        case TLibraryDeletion::TOutcome::Trashed:
          self->FHost.ShowStatus(QStringLiteral("Library entry \"%1\" moved to the trash").arg(name));
          break;
        case TLibraryDeletion::TOutcome::Deleted:
          self->FHost.ShowStatus(QStringLiteral("Library entry \"%1\" deleted").arg(name));
          break;
        case TLibraryDeletion::TOutcome::NoTrash:
          // The grid has already been redrawn when this question appears; a no leaves the entry
          // where it is.
          if (AskYesNo(self, Title,
                       QStringLiteral("%1\n\nDelete \"%2\" for good?").arg(deletion.message, name)))
            self->Delete(name, true);
          break;
        case TLibraryDeletion::TOutcome::Failed:
          self->Error(deletion.message);
          break;
      }
    };
  });
}

void TFormProfileLibrary::btnImportClick() {
  TRecentFolders folders(FHost.Settings());
  const QString path = AskFileName(this, TFileDialogKind::Open, folders, TFileKind::Profile,
                                   QStringLiteral("Import a file into the library"), QString(), ProfileFilter);
  if (path.isEmpty()) return;
  Change([path](const TProfileLibrary& library) { return library.Import(path); },
         [this, path](const TLibraryResult& result) {
           FHost.ShowStatus(QStringLiteral("%1 imported into the library as \"%2\"").arg(path, result.name));
         });
}

void TFormProfileLibrary::btnExportClick() {
  const QString name = SelectedName();
  if (name.isEmpty()) return;
  TRecentFolders folders(FHost.Settings());
  const QString path = AskFileName(this, TFileDialogKind::Save, folders, TFileKind::Profile,
                                   QStringLiteral("Export a library entry"), name + QStringLiteral(".json"), ProfileFilter);
  if (path.isEmpty()) return;
  Change([name, path](const TProfileLibrary& library) { return library.Export(name, path); },
         [this, name, path](const TLibraryResult&) {
           FHost.ShowStatus(QStringLiteral("Library entry \"%1\" exported to %2").arg(name, path));
         });
}

void TFormProfileLibrary::btnCompareClick() {
  const QStringList names = SelectedNames();
  // One name compares an entry with the current values, two compare the entries with each other;
  // no selection, or three or more names, is refused.
  if (names.isEmpty() || names.size() > 2)
    return Error(QStringLiteral("Select one entry to compare with the wheel base, or two to compare with each other."));
  QPointer<TFormProfileLibrary> self(this);
  FHost.RunOnFileWorker([self, library = FLibrary, names]() -> std::function<void()> {
    std::vector<TFileContent> contents;
    // Every entry is loaded on the worker; the first load error found is shown, and no table
    // opens.
    for (const QString& name : names) contents.push_back(library.Load(name));
    return [self, names, contents] {
      if (!self) return;
      for (const TFileContent& content : contents)
        if (!content.error.isEmpty()) return self->Error(content.error);
      QString error;
      const bool pair = names.size() == 2;
      const std::vector<TProfileDifference> rows =
          self->FHost.Differences(pair ? &contents.front().bytes : nullptr, contents.back().bytes, error);
      if (!error.isEmpty()) return self->Error(error);
      // The window's values are the wheel base's only while nothing filled in or changed is unsent.
      const QString current = self->FHost.HasUnsentEdits() ? QStringLiteral("This window (not sent)")
                                                           : QStringLiteral("Wheel base");
      // The column titles follow the same order: first the first profile or the current values,
      // then names.back(). The QPointer `self` serves as the dialog's parent.
      ShowDifferences(self, QStringLiteral("Compare"), rows, {pair ? names.front() : current, names.back()},
                      self->FHost.FieldCaptions());
    };
  });
}

void TFormProfileLibrary::reject() {
  // Only the rules page's unsaved changes are checked; a no keeps the window open.
  if (FRulesPage->Unsaved() &&
      !AskYesNo(this, Title,
                QStringLiteral("The game rules were changed and not saved. Close the window and drop the changes?")))
    return;
  QDialog::reject();
}

void TFormProfileLibrary::btnApplyEntryClick() { Use(0); }

// The combo's first item is slot 1, because 0 means applying.
void TFormProfileLibrary::btnStoreEntryClick() { Use(ui->cSlot->currentIndex() + 1); }

void TFormProfileLibrary::Use(int slot) {
  const QString name = SelectedName();
  if (name.isEmpty()) return;
  QPointer<TFormProfileLibrary> self(this);
  FHost.RunOnFileWorker([self, library = FLibrary, name, slot]() -> std::function<void()> {
    // The loaded content goes to UseProfile with its error, if any, as read; nothing here checks
    // it.
    const TFileContent content = library.Load(name);
    return [self, name, slot, content] {
      if (self) self->FHost.UseProfile(name, content, slot);
    };
  });
}

void TFormProfileLibrary::NoteEdited(int row, int column) {
  // Ignored while the grid is being filled, for any column but the note, and for a row beyond the
  // entries.
  if (FFilling || column != NoteColumn || row >= int(FEntries.size())) return;
  const QString name = FEntries[size_t(row)].name;
  // The entry is named from FEntries, and the note text is read from the cell that was just
  // edited.
  const QString note = ui->gridEntries->item(row, column)->text();
  Change([name, note](const TProfileLibrary& library) { return library.SetNote(name, note); },
         [this, name](const TLibraryResult&) { FHost.ShowStatus(QStringLiteral("Note of \"%1\" kept").arg(name)); });
}

}  // namespace brevak
