#pragma once
// What importing a profile file would change, shown before anything is: every field the file
// sets with the value the window holds now and the file's, the rows that change standing out.
// Accepting lets the window fill its controls; nothing goes to the wheel base from here.

#include <QDialog>
#include <QHash>
#include <QStringList>
#include <vector>

#include "wheelbase/uProfileFile.h"

namespace brevak {

// The table of `rows` (columns: the field as the window names it by `captions`, its key in the
// file, then `columns`' two titles), the rows that change standing out, and a box that hides the
// others; checked at first when any row changes.
QWidget* NewDifferenceTable(const std::vector<TProfileDifference>& rows, const QStringList& columns,
                            const QHash<QString, QString>& captions);

class TFormProfileImport : public QDialog {
  Q_OBJECT
 public:
  // `notes`: what the file leaves out or brings that this program doesn't know, one line each.
  // `captions`: how the window names each field, by the file's key; a row shows both.
  TFormProfileImport(QWidget* parent, const QString& fileName, const std::vector<TProfileDifference>& rows,
                     const QStringList& notes, const QHash<QString, QString>& captions);
};

}  // namespace brevak
