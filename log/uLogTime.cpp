#include "log/uLogTime.h"

#include <QDateTime>
#include <QLocale>

namespace brevak {

namespace {

bool IsHourLetter(QChar c) { return c == u'h' || c == u'H'; }

QChar SystemTimeSeparator() {
  // Read once: every log line asks for it, and the system locale does not change under us.
  static const QChar separator =
      TimeSeparatorOf(QLocale::system().timeFormat(QLocale::ShortFormat));
  return separator;
}

}  // namespace

QChar TimeSeparatorOf(const QString& timeFormat) {
  qsizetype i = 0;
  while (i < timeFormat.size() && !IsHourLetter(timeFormat[i])) ++i;
  while (i < timeFormat.size() && IsHourLetter(timeFormat[i])) ++i;
  if (i < timeFormat.size()) {
    const QChar c = timeFormat[i];
    // Letters, digits, blanks and quoted text are not a separator.
    if (!c.isLetterOrNumber() && !c.isSpace() && c != u'\'') return c;
  }
  return u':';
}

QString FormatLogTimePrefix(const QTime& time, QChar separator) {
  const auto twoDigits = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QChar(u'0')); };
  return u'[' + twoDigits(time.hour()) + separator + twoDigits(time.minute()) + separator +
         twoDigits(time.second()) + QStringLiteral("] ");
}

QString LogTimePrefix() {
  // A device streaming reports asks for the prefix thousands of times a second. Reading the local
  // time looks at the time zone file (/etc/localtime) each time, so it is read only when the
  // second changes, which the system clock tells without it.
  thread_local qint64 cachedSecond = -1;
  thread_local QString cached;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  const qint64 second = now / 1000;
  if (second != cachedSecond) {
    cached = FormatLogTimePrefix(QDateTime::fromMSecsSinceEpoch(now).time(), SystemTimeSeparator());
    cachedSecond = second;
  }
  return cached;
}

}  // namespace brevak
