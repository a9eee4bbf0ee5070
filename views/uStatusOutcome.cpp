/*
 * Holds an outcome line until the writes after it are done: Shown clears the hold on any line that
 * is not a delivery line, and Release hands the line back once.
 */
#include "views/uStatusOutcome.h"

#include <QRegularExpression>
#include <utility>

namespace brevak {

bool IsDeliveryLine(const QString& message) {
  // Compiled once; the request name in brackets may be empty, and the byte count must be digits.
  static const QRegularExpression delivery(QStringLiteral(R"(^\[[^\]]*\]Data successfully sent \(\d+\) bytes$)"));
  return delivery.match(message).hasMatch();
}

void TStatusOutcome::Shown(const QString& message) {
  if (!IsDeliveryLine(message)) FHeld.clear();
}

std::optional<QString> TStatusOutcome::Release() {
  if (FHeld.isEmpty()) return std::nullopt;
  // Emptied as it is handed back, so a second Release gives nullopt.
  return std::exchange(FHeld, QString());
}

}  // namespace brevak
