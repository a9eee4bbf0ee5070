#pragma once
// Profile files: what the Base and Hardware tabs and the Preferences hold, as JSON text a user can
// keep, share or take to another computer. The fields and what each may hold come from the
// records' field tables; this unit turns values into text and back, checks what a file brings,
// and says what it would change. It knows no widget: the window hands in the fields with their
// domains and values, and shows what comes back.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

#include "settings/uAtomicFile.h"
#include "wheelbase/uFieldTable.h"

namespace brevak {

// The version of the file's layout. A file of a newer one may mean something this program can't
// tell, so it is refused rather than read in part.
inline constexpr int ProfileFormatVersion = 1;

// How a file's field is named in reports and tables: "motor.Kp".
inline QString ProfileKey(const QString& section, const QString& name) { return section + QLatin1Char('.') + name; }

struct TProfileField {
  QString section;  // "motor"
  QString name;     // "Kp", as the record names it
  TFieldDomain domain;
  QString Key() const { return ProfileKey(section, name); }
};
using TProfileLayout = std::vector<TProfileField>;
// Values by TProfileField::Key(), in the units the window shows.
using TProfileValues = std::map<QString, double>;

struct TProfileHeader {
  int formatVersion = ProfileFormatVersion;
  QString programVersion;
  QString firmwareVersion;  // the wheel base's, as the window last saw it
  QDateTime date;
  QString note;  // the user's words on the profile, kept in the library; left out of the file when empty
};

// The file's text: the header and every field of `layout` that `values` holds.
QByteArray ProfileJson(const TProfileHeader& header, const TProfileLayout& layout, const TProfileValues& values);

// The largest profile file that is read; a real one is a few kilobytes.
inline constexpr qint64 ProfileFileMaxBytes = 1024 * 1024;

struct TProfileHeaderReading {
  QString error;  // why the text is no profile file this program can read, empty when it is one
  TProfileHeader header;
};
// Only the header: whether `text` is a profile file of a format this program reads, and what it
// says of itself. The fields are checked when the file is read against a layout.
TProfileHeaderReading ReadProfileHeader(const QByteArray& text);

// `text` with its note replaced by `note` (removed when empty), every other member as it was. The
// text must be a profile file ReadProfileHeader accepts.
QByteArray ProfileWithNote(const QByteArray& text, const QString& note);

struct TProfileReading {
  QStringList errors;  // why the file is refused; nothing of it may be used then
  TProfileHeader header;
  TProfileValues values;      // the fields the file sets, each within its domain
  QStringList unknownFields;  // in the file, not in the layout: ignored (a long name cut, as messages show it)
  QStringList missingFields;  // in the layout, not in the file: the controls keep theirs
  bool Accepted() const { return errors.isEmpty(); }
};

// Reads a file's text against `layout`. A value outside its domain is refused unless it is the
// one `current` holds for that field: a value the wheel base reported beyond a control's range
// comes back as it went out.
TProfileReading ReadProfile(const QByteArray& text, const TProfileLayout& layout, const TProfileValues& current);

struct TProfileDifference {
  QString field;    // key
  QString current;  // as shown in the table; "not a number" when the control holds none
  QString fromFile;
  bool changed = false;
};
// One row per field the file sets, in layout order.
std::vector<TProfileDifference> ProfileDifferences(const TProfileLayout& layout, const TProfileValues& current,
                                                   const TProfileValues& fromFile);

// A value as the difference table shows it: flags as "on" and "off", numbers in full.
QString ProfileValueText(const TFieldDomain& domain, double value);

// Writes `bytes` to `path` in full or not at all: until the new file is complete the old one, if
// any, stays as it was, and a failed write leaves nothing behind. Empty on success, else why.
// `missing`: whether a folder that isn't there is made (the program's own files) or fails.
QString SaveFileAtomically(const QString& path, const QByteArray& bytes, TMissingFolder missing = TMissingFolder::Fail);

struct TFileContent {
  QByteArray bytes;
  QString error;  // empty when `bytes` is the whole file
};
// A whole file of at most `maxBytes`; a bigger one is refused unread.
TFileContent ReadWholeFile(const QString& path, qint64 maxBytes);

}  // namespace brevak
