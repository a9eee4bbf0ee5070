#pragma once
// The texts of the Debug tab's value labels.

#include <QLocale>
#include <QString>

namespace brevak {

// Pattern "0.00": at least one integer digit and exactly two decimals, rounded, with the locale's
// decimal separator and no grouping; NAN, INF and -INF for the values that are no number. A value
// that rounds to zero shows without a sign.
class TStatisticsFormat {
 public:
  explicit TStatisticsFormat(QLocale locale = QLocale());
  QString Fixed2(double value) const;

 private:
  QLocale FLocale;
  QString FZero;  // "0.00" in the locale
};

}  // namespace brevak
