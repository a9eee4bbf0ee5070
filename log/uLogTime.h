#pragma once
// The time prefix of every status message and log line: "[hh:nn:ss] " in local time, hours
// 00..23, joined by the locale's time separator.

#include <QChar>
#include <QString>
#include <QTime>

namespace brevak {

// "[" + the current local time + "] ", with the system locale's time separator.
QString LogTimePrefix();

// The prefix for a given time and separator.
QString FormatLogTimePrefix(const QTime& time, QChar separator);

// The separator that follows the hours in a locale time format such as "HH:mm:ss" or "H.mm";
// ':' when the format has none (e.g. "HH 'h' mm").
QChar TimeSeparatorOf(const QString& timeFormat);

}  // namespace brevak
