#include "views/TGameRulesPage.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <functional>
#include <utility>

#include "games/uGameRuleRows.h"
#include "ui_GameRulesPage.h"
#include "views/fProfileLibrary.h"
#include "views/uDialogs.h"

namespace brevak {

namespace {

enum TColumn { PatternColumn, MatchColumn, ProfileColumn, RestoreColumn };

// Where the Match and Profile cells keep the choice their text stands for.
constexpr int CommandLineRole = Qt::UserRole;
constexpr int EntryRole = Qt::UserRole;
constexpr int SlotRole = Qt::UserRole + 1;

const QString Title = QStringLiteral("Game rules");

// One choice of a drop-down cell: its text and what the cell keeps for it, by role.
struct TCellChoice {
  QString text;
  std::vector<std::pair<int, QVariant>> data;
};

// The Match and Profile cells hold their choice as text, which a screen reader reads as the cell's
// name; editing one (F2, typing, a double-click) opens a drop-down of the choices in it, named
// after its column and rule. Drop-downs set into the cells as widgets would stay hidden from a
// screen reader and would each be a stop of their own for Tab.
class TChoiceDelegate : public QStyledItemDelegate {
 public:
  using TChoices = std::function<std::vector<TCellChoice>(const QModelIndex& index)>;
  TChoiceDelegate(QObject* parent, TChoices choices) : QStyledItemDelegate(parent), FChoices(std::move(choices)) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    auto* combo = new QComboBox(parent);
    for (const TCellChoice& choice : FChoices(index)) combo->addItem(choice.text);
    // Named, and described alike: on Linux a screen reader reads a drop-down's value as its name.
    const QString name = QStringLiteral("%1 of rule %2")
                             .arg(index.model()->headerData(index.column(), Qt::Horizontal).toString())
                             .arg(index.row() + 1);
    combo->setAccessibleName(name);
    combo->setAccessibleDescription(name);
    // A pick from the list is kept at once; Enter, Tab or leaving the cell close the drop-down.
    auto* self = const_cast<TChoiceDelegate*>(this);
    connect(combo, &QComboBox::activated, self, [self, combo] { emit self->commitData(combo); });
    return combo;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* combo = static_cast<QComboBox*>(editor);
    combo->setCurrentIndex(combo->findText(index.data().toString()));
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    const int picked = static_cast<QComboBox*>(editor)->currentIndex();
    const std::vector<TCellChoice> choices = FChoices(index);
    if (picked < 0 || picked >= int(choices.size())) return;
    SetChoice(*model, index, choices[size_t(picked)]);
  }

  static void SetChoice(QAbstractItemModel& model, const QModelIndex& index, const TCellChoice& choice) {
    for (const auto& [role, value] : choice.data) model.setData(index, value, role);
    model.setData(index, choice.text);
  }

 private:
  TChoices FChoices;
};

std::vector<TCellChoice> MatchChoices() {
  return {{QStringLiteral("Program name"), {{CommandLineRole, false}}},
          {QStringLiteral("Command line"), {{CommandLineRole, true}}}};
}

}  // namespace

TGameRulesPage::TGameRulesPage(QWidget* parent, IProfileLibraryHost& host)
    : QWidget(parent), ui(std::make_unique<Ui::TGameRulesPage>()), FHost(host) {
  ui->setupUi(this);
  ui->gridRules->verticalHeader()->hide();
  // The choices as wide as their longest text, the pattern taking the rest.
  QHeaderView& header = *ui->gridRules->horizontalHeader();
  header.setSectionResizeMode(QHeaderView::ResizeToContents);
  header.setSectionResizeMode(PatternColumn, QHeaderView::Stretch);
  ui->gridRules->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
  auto* choices = new TChoiceDelegate(this, [this](const QModelIndex& index) {
    if (index.column() == MatchColumn) return MatchChoices();
    const TProfileChoice current{index.data(EntryRole).toString(), index.data(SlotRole).toInt()};
    std::vector<TCellChoice> offered;
    for (const TProfileOption& option : ProfileOptions(FEntries, current))
      offered.push_back({option.text, {{EntryRole, option.profile.entry}, {SlotRole, option.profile.slot}}});
    return offered;
  });
  ui->gridRules->setItemDelegateForColumn(MatchColumn, choices);
  ui->gridRules->setItemDelegateForColumn(ProfileColumn, choices);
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
    const QTableWidgetItem* profile = grid.item(row, ProfileColumn);
    rules.push_back({grid.item(row, PatternColumn)->text(), grid.item(row, MatchColumn)->data(CommandLineRole).toBool(),
                     {profile->data(EntryRole).toString(), profile->data(SlotRole).toInt()},
                     grid.item(row, RestoreColumn)->checkState() == Qt::Checked});
  }
  return rules;
}

void TGameRulesPage::Fill(const std::vector<TGameRule>& rules) {
  QTableWidget& grid = *ui->gridRules;
  grid.setRowCount(0);
  grid.setRowCount(int(rules.size()));
  for (int row = 0; row < int(rules.size()); ++row) SetRow(row, rules[size_t(row)]);
}

void TGameRulesPage::SetRow(int row, const TGameRule& rule) {
  QTableWidget& grid = *ui->gridRules;
  grid.setItem(row, PatternColumn, new QTableWidgetItem(rule.pattern));

  grid.setItem(row, MatchColumn, new QTableWidgetItem);
  TChoiceDelegate::SetChoice(*grid.model(), grid.model()->index(row, MatchColumn),
                             MatchChoices()[rule.matchCommandLine ? 1 : 0]);

  grid.setItem(row, ProfileColumn, new QTableWidgetItem);
  for (const TProfileOption& option : ProfileOptions(FEntries, rule.profile))
    if (option.profile == rule.profile)
      TChoiceDelegate::SetChoice(*grid.model(), grid.model()->index(row, ProfileColumn),
                                 {option.text, {{EntryRole, option.profile.entry}, {SlotRole, option.profile.slot}}});
  for (const int column : {MatchColumn, ProfileColumn})
    grid.item(row, column)->setData(Qt::AccessibleDescriptionRole, QStringLiteral("F2 opens the choices"));

  auto* restore = new QTableWidgetItem;
  restore->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  restore->setCheckState(rule.restore ? Qt::Checked : Qt::Unchecked);
  // A check cell has no text of its own: what it switches is its name.
  restore->setData(Qt::AccessibleTextRole, QStringLiteral("Go back when it ends"));
  grid.setItem(row, RestoreColumn, restore);
}

void TGameRulesPage::btnAddRuleClick() {
  // A new rule picks the first entry of the library, or the first on-device profile.
  TGameRule rule;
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
  QPointer<TGameRulesPage> self(this);
  // The main window takes the rules whether or not this window is still there.
  FHost.RunOnFileWorker([self, host = &FHost, path, text, count = rows.rules.size(),
                         missing = rows.missing]() -> std::function<void()> {
    const QString error = SaveFileAtomically(path, text, TMissingFolder::Make);
    return [self, host, path, text, count, missing, error] {
      if (!error.isEmpty()) {
        host->ShowStatus(QStringLiteral("Game rules not saved: ") + error);
        if (self) self->Error(QStringLiteral("The game rules were not saved; the rules file is as it was.\n\n") + error);
        return;
      }
      host->UseGameRules(path, {text, {}});
      host->ShowStatus(count == 1 ? QStringLiteral("Game rules saved: 1 rule")
                                  : QStringLiteral("Game rules saved: %1 rules").arg(count));
      if (!self) return;
      self->ShowUnread({});
      if (!missing.isEmpty())
        ShowMessage(self, TMessageKind::Warning, Title,
                    QStringLiteral("The game rules were saved. Until the library holds these entries again, the "
                                   "rules that name them give a message when their game starts:\n\n") +
                        missing.join(QLatin1Char('\n')));
    };
  });
}

void TGameRulesPage::Error(const QString& text) { ShowMessage(this, TMessageKind::Error, Title, text); }

}  // namespace brevak
