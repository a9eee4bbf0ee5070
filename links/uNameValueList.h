#pragma once
// An ordered list of name=value strings: the bookkeeping lists of pending requests and
// profile-loading marks. Names compare without regard to case; setting a value replaces the
// entry of the same name; a name without an entry reads as the empty string.

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace brevak {

class TNameValueList {
 public:
  QString Value(const QString& name) const {
    for (const auto& [n, v] : FEntries)
      if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
    return {};
  }
  void SetValue(const QString& name, const QString& value) {
    for (auto& [n, v] : FEntries)
      if (n.compare(name, Qt::CaseInsensitive) == 0) {
        v = value;
        return;
      }
    FEntries.emplace_back(name, value);
  }
  // The values are marks: "1" set (a request pending, a load in progress), "0" cleared (done).
  bool IsSet(const QString& name) const { return Value(name) == QLatin1String("1"); }
  bool IsCleared(const QString& name) const { return Value(name) == QLatin1String("0"); }
  void Mark(const QString& name, bool set) { SetValue(name, set ? QStringLiteral("1") : QStringLiteral("0")); }

  // "name=value" lines in insertion order.
  QStringList Lines() const {
    QStringList lines;
    for (const auto& [n, v] : FEntries) lines << n + '=' + v;
    return lines;
  }

 private:
  std::vector<std::pair<QString, QString>> FEntries;
};

}  // namespace brevak
