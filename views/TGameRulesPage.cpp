/*
 * Shows the host's game rules as an editable table with one row per rule: a pattern item, a match
 * combo box, a profile combo box and a restore check box. Rows turns the table back into rules by
 * reading those widgets. Each reorder or new entry list rebuilds the whole table through Fill,
 * which calls SetRow for every rule. Saving checks the rows, asks before dropping file content
 * that could not be read, writes the JSON on the host's file worker, and then hands the new rules
 * to the host. Unsaved compares the table's rows with the host's rules each time it is called.
 */
#include "views/TGameRulesPage.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <utility>

#include "games/uGameRuleRows.h"
#include "ui_GameRulesPage.h"
#include "views/fProfileLibrary.h"
#include "views/uDialogs.h"

namespace brevak {

namespace {

// Rows and SetRow address cells by these values, so the order must match the form's columns.
enum TColumn { PatternColumn, MatchColumn, ProfileColumn, RestoreColumn };

// Where the Profile column's items keep the choice they stand for.
constexpr int EntryRole = Qt::UserRole;
// Each Profile item keeps its entry and slot in these two roles, so Rows can rebuild a
// TProfileChoice without parsing the item's text.
constexpr int SlotRole = Qt::UserRole + 1;

const QString Title = QStringLiteral("Game rules");

}  // namespace

TGameRulesPage::TGameRulesPage(QWidget* parent, IProfileLibraryHost& host)
    : QWidget(parent), ui(std::make_unique<Ui::TGameRulesPage>()), FHost(host) {
  ui->setupUi(this);
  ui->gridRules->verticalHeader()->hide();
  // The choices as wide as their longest text, the pattern taking the rest.
  QHeaderView& header = *ui->gridRules->horizontalHeader();
  // The default goes on every section first; setting it after the Stretch line would undo the
  // pattern column's stretch.
  header.setSectionResizeMode(QHeaderView::ResizeToContents);
  header.setSectionResizeMode(PatternColumn, QHeaderView::Stretch);
  // AnyKeyPressed lets typing on a selected pattern cell start its editor; the other cells are
  // widgets or check-only items.
  ui->gridRules->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
  // It stays hidden until ShowUnread gets at least one message.
  ui->lblUnreadRules->hide();
  const std::pair<QPushButton*, void (TGameRulesPage::*)()> buttons[] = {
      {ui->btnAddRule, &TGameRulesPage::btnAddRuleClick},
      {ui->btnRemoveRule, &TGameRulesPage::btnRemoveRuleClick},
      {ui->btnRuleUp, &TGameRulesPage::btnRuleUpClick},
      {ui->btnRuleDown, &TGameRulesPage::btnRuleDownClick},
      {ui->btnSaveRules, &TGameRulesPage::btnSaveRulesClick}};
  for (const auto& [button, handler] : buttons)
    connect(button, &QPushButton::clicked, this, Guarded(this, handler));
}

TGameRulesPage::~TGameRulesPage() = default;

void TGameRulesPage::ShowRules() {
  const TGameRulesReading reading = FHost.GameRules();
  Fill(reading.rules);
  ShowUnread(reading.errors);
}

// Moving two rows also counts as unsaved, because the vectors are compared element by element in
// order.
bool TGameRulesPage::Unsaved() const { return Rows() != FHost.GameRules().rules; }

void TGameRulesPage::SetEntries(const QStringList& entries) {
  FEntries = entries;
  // Each row keeps its choice; one whose entry has gone shows it marked.
  const int current = ui->gridRules->currentRow();
  Fill(Rows());
  ui->gridRules->setCurrentCell(current, PatternColumn);
}

std::vector<TGameRule> TGameRulesPage::Rows() const {
  std::vector<TGameRule> rules;
  const QTableWidget& grid = *ui->gridRules;
  for (int row = 0; row < grid.rowCount(); ++row) {
    // These casts hold because SetRow puts a QComboBox in both widget columns of every row.
    const auto* match = static_cast<QComboBox*>(grid.cellWidget(row, MatchColumn));
    const auto* profile = static_cast<QComboBox*>(grid.cellWidget(row, ProfileColumn));
    rules.push_back({grid.item(row, PatternColumn)->text(), match->currentData().toBool(),
                     {profile->currentData(EntryRole).toString(), profile->currentData(SlotRole).toInt()},
                     grid.item(row, RestoreColumn)->checkState() == Qt::Checked});
  }
  return rules;
}

void TGameRulesPage::Fill(const std::vector<TGameRule>& rules) {
  QTableWidget& grid = *ui->gridRules;
  // Clearing to zero rows first drops every old item and cell widget, so no row keeps a widget
  // from before the rebuild.
  grid.setRowCount(0);
  grid.setRowCount(int(rules.size()));
  for (int row = 0; row < int(rules.size()); ++row) SetRow(row, rules[size_t(row)]);
}

void TGameRulesPage::SetRow(int row, const TGameRule& rule) {
  QTableWidget& grid = *ui->gridRules;
  grid.setItem(row, PatternColumn, new QTableWidgetItem(rule.pattern));

  auto* match = new QComboBox;
  match->addItem(QStringLiteral("Program name"), false);
  match->addItem(QStringLiteral("Command line"), true);
  // findData finds the item whose data equals the rule's bool: false selects index 0 and true
  // selects index 1.
  match->setCurrentIndex(match->findData(rule.matchCommandLine));
  // Rows are numbered from 1, so row 0 is "Match of rule 1". Fill renames them after each move.
  match->setAccessibleName(QStringLiteral("Match of rule %1").arg(row + 1));
  grid.setCellWidget(row, MatchColumn, match);

  auto* profile = new QComboBox;
  for (const TProfileOption& option : ProfileOptions(FEntries, rule.profile)) {
    profile->addItem(option.text);
    const int index = profile->count() - 1;
    profile->setItemData(index, option.profile.entry, EntryRole);
    profile->setItemData(index, option.profile.slot, SlotRole);
    // Only an option equal to the rule's choice is selected; if none matches, the box keeps the
    // first item it was given.
    if (option.profile == rule.profile) profile->setCurrentIndex(index);
  }
  profile->setAccessibleName(QStringLiteral("Profile of rule %1").arg(row + 1));
  grid.setCellWidget(row, ProfileColumn, profile);

  auto* restore = new QTableWidgetItem;
  // ItemIsEditable is left out, so this cell can only be checked, even when a key press would
  // start editing.
  restore->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  restore->setCheckState(rule.restore ? Qt::Checked : Qt::Unchecked);
  grid.setItem(row, RestoreColumn, restore);
}

void TGameRulesPage::btnAddRuleClick() {
  // A new rule picks the first entry of the library, or the first on-device profile.
  TGameRule rule;
  // With no entries the choice is an empty entry with slot 1; otherwise it is the first entry with
  // slot 0.
  rule.profile = FEntries.isEmpty() ? TProfileChoice{{}, 1} : TProfileChoice{FEntries.first(), 0};
  rule.restore = true;
  QTableWidget& grid = *ui->gridRules;
  const int row = grid.rowCount();
  grid.insertRow(row);
  SetRow(row, rule);
  grid.setCurrentCell(row, PatternColumn);
  grid.setFocus();
  grid.editItem(grid.item(row, PatternColumn));
}

void TGameRulesPage::btnRemoveRuleClick() {
  const int row = ui->gridRules->currentRow();
  // currentRow is -1 when no row is current, so the message shows and nothing is removed.
  if (row < 0) return Error(QStringLiteral("Select a rule first."));
  ui->gridRules->removeRow(row);
}

void TGameRulesPage::btnRuleUpClick() { Move(-1); }

void TGameRulesPage::btnRuleDownClick() { Move(1); }

void TGameRulesPage::Move(int by) {
  const int row = ui->gridRules->currentRow();
  if (row < 0) return Error(QStringLiteral("Select a rule first."));
  std::vector<TGameRule> rules = Rows();
  const int to = row + by;
  // Moving past either end does nothing: row 0 with by -1 gives to = -1. Row 1 of 3 moving down
  // swaps rows 1 and 2, and the current cell follows to row 2.
  if (to < 0 || to >= int(rules.size())) return;
  std::swap(rules[size_t(row)], rules[size_t(to)]);
  Fill(rules);
  ui->gridRules->setCurrentCell(to, PatternColumn);
}

void TGameRulesPage::ShowUnread(const QStringList& messages) {
  FUnread = messages;
  ui->lblUnreadRules->setText(
      QStringLiteral("The rules file holds what could not be read; it is not in the table, and saving the table drops it:\n") +
      messages.join(QLatin1Char('\n')));
  ui->lblUnreadRules->setVisible(!messages.isEmpty());
}

void TGameRulesPage::btnSaveRulesClick() {
  // Any error from checking the rows against the entries stops the save before anything is
  // written.
  const TGameRuleRows rows = RulesFromRows(Rows(), FEntries);
  if (!rows.errors.isEmpty())
    return Error(QStringLiteral("The game rules were not saved.\n\n") + rows.errors.join(QLatin1Char('\n')));
  if (!FUnread.isEmpty() &&
      !AskYesNo(this, Title,
                QStringLiteral("The rules file holds what could not be read:\n\n%1\n\nSaving replaces the file, and "
                               "that is lost. Save the rules in the table?")
                    .arg(FUnread.join(QLatin1Char('\n')))))
    return;
  const QString path = FHost.GameRulesFile();
  const QByteArray text = GameRulesJson(rows.rules);
  // self becomes null if the page is destroyed during the write, so the completion checks it
  // before each use.
  QPointer<TGameRulesPage> self(this);
  // The main window takes the rules whether or not this window is still there.
  FHost.RunOnFileWorker([self, host = &FHost, path, text, count = rows.rules.size(),
                         missing = rows.missing]() -> std::function<void()> {
    const QString error = SaveFileAtomically(path, text);
    return [self, host, path, text, count, missing, error] {
      // On failure the host keeps its old rules, and the message box appears only if the page
      // still exists.
      if (!error.isEmpty()) {
        host->ShowStatus(QStringLiteral("Game rules not saved: ") + error);
        if (self) self->Error(QStringLiteral("The game rules were not saved; the rules file is as it was.\n\n") + error);
        return;
      }
      // The host switches to exactly the bytes just written, read from the same path.
      host->UseGameRules(path, {text, {}});
      // A count of 1 gives the singular text; a count of 3 gives "Game rules saved: 3 rules".
      host->ShowStatus(count == 1 ? QStringLiteral("Game rules saved: 1 rule")
                                  : QStringLiteral("Game rules saved: %1 rules").arg(count));
      if (!self) return;
      // The file no longer holds the unread content, so the label is hidden and FUnread is
      // emptied.
      self->ShowUnread({});
      if (!missing.isEmpty())
        ShowMessage(self, TMessageKind::Warning, Title,
                    QStringLiteral("The game rules were saved. Until the library holds these entries again, the "
                                   "rules that name them give a message when their game starts:\n\n") +
                        missing.join(QLatin1Char('\n')));
    };
  });
}

// Every error on this page uses the same "Game rules" title.
void TGameRulesPage::Error(const QString& text) { ShowMessage(this, TMessageKind::Error, Title, text); }

}  // namespace brevak
