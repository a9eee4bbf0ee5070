/*
 * Formats Debug tab values with two decimals in a given locale and spells out NaN and the
 * infinities.
 */
#include "wheelbase/uStatisticsText.h"

#include <cmath>

namespace brevak {

TStatisticsFormat::TStatisticsFormat(QLocale locale) : FLocale(std::move(locale)) {
  FLocale.setNumberOptions(QLocale::OmitGroupSeparator);
  FZero = FLocale.toString(0.0, 'f', 2);
}

QString TStatisticsFormat::Fixed2(double value) const {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  QString text = FLocale.toString(std::abs(value), 'f', 2);
  // The sign is added only when the rounded magnitude is not zero, so -0.004 shows as 0.00.
  if (value < 0 && text != FZero) text.prepend(FLocale.negativeSign());
  return text;
}

}  // namespace brevak
