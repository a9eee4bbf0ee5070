/*
 * Builds the table that sets each field's values side by side, and the import dialog around it.
 * NewDifferenceTable makes a five-column grid from the rows, marks changed rows in bold on the
 * palette's selection colours, and puts above it a check box that hides the unchanged rows; the
 * library's Compare window builds its table the same way with other column titles. The dialog
 * shows a count of changes above the table and any notes below it, and only closes with accept or
 * reject.
 */
#include "views/fProfileImport.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace brevak {

QWidget* NewDifferenceTable(const std::vector<TProfileDifference>& rows, const QStringList& columns,
                            const QHash<QString, QString>& captions) {
  // The last column says in words what the colour and the bold type show.
  auto* grid = new QTableWidget(int(rows.size()), 5);
  grid->setObjectName(QStringLiteral("gridChanges"));
  grid->setAccessibleName(QStringLiteral("Changes"));
  grid->setHorizontalHeaderLabels(QStringList{QStringLiteral("Field"), QStringLiteral("In the file")} + columns +
                                  QStringList{QStringLiteral("Change")});
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setTabKeyNavigation(false);  // Tab leaves the table; the arrows move inside it
  grid->setSelectionMode(QAbstractItemView::NoSelection);
  grid->verticalHeader()->hide();
  // Row height is a line of the grid's font plus 6 pixels: a 16-pixel font gives 22-pixel rows.
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
  // The caption and key columns share the spare width; the two value columns and the change column
  // take only what their text needs.
  grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  for (int c = 2; c < 5; ++c) grid->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  QFont bold = grid->font();
  bold.setBold(true);
  // A changed row is bold on the selection colour, so it stands out in the dark theme as in the light one.
  const QBrush changedBackground = grid->palette().brush(QPalette::Highlight);
  const QBrush changedText = grid->palette().brush(QPalette::HighlightedText);
  for (int r = 0; r < int(rows.size()); ++r) {
    const TProfileDifference& row = rows[size_t(r)];
    // A field with no caption in `captions` shows its key in the first column as well as the
    // second.
    const QString cells[] = {captions.value(row.field, row.field), row.field, row.current, row.fromFile,
                             row.changed ? QStringLiteral("changed") : QStringLiteral("same")};
    for (int c = 0; c < 5; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (row.changed) {
        item->setFont(bold);
        item->setBackground(changedBackground);
        item->setForeground(changedText);
      }
      grid->setItem(r, c, item);
    }
  }

  // The changes alone at first, so that none is missed below the fold; the whole file on demand.
  auto* changedOnly = new QCheckBox(QStringLiteral("Only the fields that change"));
  changedOnly->setObjectName(QStringLiteral("chkChangedOnly"));
  // The lambda holds its own copy of `rows`, so it still works after the caller's vector is gone;
  // a row is hidden only while the box is checked and that row is unchanged.
  QObject::connect(changedOnly, &QCheckBox::toggled, grid, [grid, rows](bool only) {
    for (int r = 0; r < int(rows.size()); ++r) grid->setRowHidden(r, only && !rows[size_t(r)].changed);
  });
  // Set after the connect, so checking it runs the handler and hides the unchanged rows at once;
  // with no changed row the box stays unchecked and every row shows.
  changedOnly->setChecked(std::any_of(rows.begin(), rows.end(), [](const TProfileDifference& row) { return row.changed; }));

  // The box and the grid go into one margin-free widget, so a caller places both with a single
  // addWidget.
  auto* table = new QWidget;
  auto* layout = new QVBoxLayout(table);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(changedOnly);
  layout->addWidget(grid);
  return table;
}

TFormProfileImport::TFormProfileImport(QWidget* parent, const QString& fileName,
                                       const std::vector<TProfileDifference>& rows, const QStringList& notes,
                                       const QHash<QString, QString>& captions)
    : QDialog(parent) {
  setObjectName(QStringLiteral("FormProfileImport"));
  setWindowTitle(QStringLiteral("Import profile"));
  // The count feeds %2 and rows.size() feeds %3: a file that sets 24 fields, 3 of them different,
  // reads "changes 3 of the 24 fields".
  const auto changed =
      std::count_if(rows.begin(), rows.end(), [](const TProfileDifference& row) { return row.changed; });

  auto* summary = new QLabel(
      QStringLiteral("\"%1\" changes %2 of the %3 fields it sets. Importing fills the controls; nothing is sent "
                     "to the wheel base until you press Apply or Save, or OK in the Preferences.")
          .arg(QFileInfo(fileName).fileName())
          .arg(changed)
          .arg(rows.size()));
  summary->setObjectName(QStringLiteral("lblSummary"));
  summary->setWordWrap(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(summary);
  layout->addWidget(NewDifferenceTable(rows, {QStringLiteral("Current"), QStringLiteral("From the file")}, captions));
  if (!notes.isEmpty()) {
    auto* noteLabel = new QLabel(notes.join(QLatin1Char('\n')));
    noteLabel->setObjectName(QStringLiteral("lblNotes"));
    noteLabel->setWordWrap(true);
    layout->addWidget(noteLabel);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
  // The default button, so Enter fills the controls; the accepted signal from its AcceptRole
  // closes the dialog as Accepted.
  QPushButton* fill = buttons->addButton(QStringLiteral("Fill the controls"), QDialogButtonBox::AcceptRole);
  fill->setObjectName(QStringLiteral("btnFillControls"));
  fill->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(760, 480);
}

}  // namespace brevak
