#pragma once
// The XDG autostart entry that starts the program in the tray when the user's session starts: its
// place, its text and writing or removing it (Qt Core only; every call but the first two works on
// the disk and belongs off the window's thread).

#include <QByteArray>
#include <QString>
#include <optional>

namespace brevak {

// "<config>/autostart/<program>.desktop", <config> being $XDG_CONFIG_HOME when it is an absolute
// path (the XDG rule: a relative one is ignored), else `home`/.config.
QString AutostartEntryPath(const QString& xdgConfigHome, const QString& home, const QString& program);

// One argument of a desktop entry's Exec line: quoted when it holds a character the entry's rules
// reserve, with %, and the backslash of the file's own escapes, doubled. Nothing for an argument
// with a control character, which no Exec line can carry.
std::optional<QString> ExecArgument(const QString& argument);

struct TAutostartEntry {
  QString name;        // "Brevak Configuration"
  QString executable;  // the program's absolute path
  QString option;      // what makes it start in the tray: "--tray"
  QString icon;        // the icon theme's name for it
};
// The desktop entry's text; nothing when the executable's path can't be written in an Exec line.
std::optional<QByteArray> AutostartEntryText(const TAutostartEntry& entry);

// Writes `text` to `path` whole or not at all, making its folder; empty on success, else why.
QString WriteAutostartEntry(const QString& path, const QByteArray& text);
// Removes the entry at `path`; one that isn't there is no failure. Empty on success, else why.
QString RemoveAutostartEntry(const QString& path);

}  // namespace brevak
