#include "log/uLogTime.h"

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
  // A device streaming reports asks for the prefix many times a second: it is built once a second.
  thread_local int cachedSecond = -1;
  thread_local QString cached;
  const QTime now = QTime::currentTime();
  const int second = now.msecsSinceStartOfDay() / 1000;
  if (second != cachedSecond) {
    cached = FormatLogTimePrefix(now, SystemTimeSeparator());
    cachedSecond = second;
  }
  return cached;
}

}  // namespace brevak
