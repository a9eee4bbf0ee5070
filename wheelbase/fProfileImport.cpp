/*
 * Builds the dialog that shows what importing a profile would change, before anything changes. The
 * caller hands over one row per field the file sets, with its current value and the value from the
 * file, plus optional notes. Changed rows are highlighted. "Fill the controls" accepts and Cancel
 * rejects. The dialog only reports the choice; the caller acts on it.
 */
#include "wheelbase/fProfileImport.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace brevak {

TFormProfileImport::TFormProfileImport(QWidget* parent, const QString& fileName,
                                       const std::vector<TProfileDifference>& rows, const QStringList& notes)
    : QDialog(parent) {
  setObjectName(QStringLiteral("FormProfileImport"));
  setWindowTitle(QStringLiteral("Import profile"));
  // Counted for the summary; for example, "changes 3 of the 12 fields it sets".
  const auto changed = std::count_if(rows.begin(), rows.end(), [](const TProfileDifference& row) { return row.changed; });

  auto* summary = new QLabel(
      QStringLiteral("\"%1\" changes %2 of the %3 fields it sets. Importing fills the controls; nothing is sent "
                     "to the wheel base until you press Apply or Save, or OK in the Preferences.")
          .arg(QFileInfo(fileName).fileName())
          .arg(changed)
          .arg(rows.size()));
  summary->setObjectName(QStringLiteral("lblSummary"));
  summary->setWordWrap(true);

  // One table row per difference, with columns for field, current value and value from the file;
  // row order follows `rows`.
  auto* grid = new QTableWidget(int(rows.size()), 3);
  grid->setObjectName(QStringLiteral("gridChanges"));
  grid->setHorizontalHeaderLabels({QStringLiteral("Field"), QStringLiteral("Current"), QStringLiteral("From the file")});
  // A view only: cells can't be edited or selected.
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionMode(QAbstractItemView::NoSelection);
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  QFont bold = grid->font();
  bold.setBold(true);
  // A changed row is bold on the selection colour, so it stands out in the dark theme as in the light one.
  const QBrush changedBackground = palette().brush(QPalette::Highlight);
  const QBrush changedText = palette().brush(QPalette::HighlightedText);
  // Qt takes int row indexes; the vector is indexed with size_t.
  for (int r = 0; r < int(rows.size()); ++r) {
    const TProfileDifference& row = rows[size_t(r)];
    const QString cells[] = {row.field, row.current, row.fromFile};
    for (int c = 0; c < 3; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (row.changed) {
        item->setFont(bold);
        item->setBackground(changedBackground);
        item->setForeground(changedText);
      }
      grid->setItem(r, c, item);
    }
  }
  // Run after all the cells are filled, so the widths fit their text; the field column still
  // stretches.
  grid->resizeColumnsToContents();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(summary);
  layout->addWidget(grid);
  // Notes appear only when there are any, one per line.
  if (!notes.isEmpty()) {
    auto* noteLabel = new QLabel(notes.join(QLatin1Char('\n')));
    noteLabel->setObjectName(QStringLiteral("lblNotes"));
    noteLabel->setWordWrap(true);
    layout->addWidget(noteLabel);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
  // AcceptRole makes this button emit accepted, which is connected to accept() below.
  QPushButton* fill = buttons->addButton(QStringLiteral("Fill the controls"), QDialogButtonBox::AcceptRole);
  fill->setObjectName(QStringLiteral("btnFillControls"));
  // Default, so Enter fills the controls.
  fill->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(560, 480);
}

}  // namespace brevak
