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

class TFormProfileImport : public QDialog {
  Q_OBJECT
 public:
  // `notes`: what the file leaves out or brings that this program doesn't know, one line each.
  // `captions`: how the window names each field, by the file's key; a row shows both.
  TFormProfileImport(QWidget* parent, const QString& fileName, const std::vector<TProfileDifference>& rows,
                     const QStringList& notes, const QHash<QString, QString>& captions);
};

}  // namespace brevak
