/*
 * Checks and repairs entry names, then maps each entry name to "<folder>/<name>.json" and works on
 * those files. Read is the gate for every call that uses an existing entry's text (Load,
 * Duplicate, SetNote, Export): it checks the name, that the file exists and that its header reads.
 * The calls that create or rewrite an entry (Save, Duplicate, SetNote, Import) end in Write, which
 * makes the folder and hands the bytes to SaveFileAtomically. Failures come back as messages, with
 * the caller's names put in quotes by Quoted.
 */
#include "library/uProfileLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <utility>

#include "library/uTrash.h"
#include "wheelbase/uCappedInput.h"

namespace brevak {

namespace {

const QString Suffix = QStringLiteral(".json");

// Control characters below 0x20, DEL (0x7f) and the nine listed punctuation marks; EntryNameError
// and SafeEntryName share this test, so a name SafeEntryName made never fails the character check.
bool IsRefusedCharacter(QChar c) {
  return c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\:*?\"<>|").contains(c);
}

// A name from the caller as a message quotes it.
QString Quoted(const QString& name) {
  return QLatin1Char('"') + QString::fromStdString(CappedInput(name.toStdString())) + QLatin1Char('"');
}

}  // namespace

// The first failed check gives the message. A name of spaces alone counts as empty, and "Rally."
// fails on its last character.
QString EntryNameError(const QString& name) {
  if (name.trimmed().isEmpty()) return QStringLiteral("A library entry needs a name.");
  // size() counts UTF-16 units, so a character outside the basic plane counts as two.
  if (name.size() > MaxEntryNameLength)
    return QStringLiteral("%1 is longer than the %2 characters a name may have.").arg(Quoted(name)).arg(MaxEntryNameLength);
  if (name.front() == QLatin1Char('.') || name.front().isSpace())
    return QStringLiteral("%1 begins with a dot or a space, which a name may not.").arg(Quoted(name));
  if (name.back() == QLatin1Char('.') || name.back().isSpace())
    return QStringLiteral("%1 ends with a dot or a space, which a name may not.").arg(Quoted(name));
  for (const QChar c : name)
    if (IsRefusedCharacter(c))
      return QStringLiteral("%1 holds a character a name may not: / \\ : * ? \" < > | or a control character.")
          .arg(Quoted(name));
  return {};
}

// Example: " .my/rally. " becomes " .my_rally. ", loses its leading space and dot, is cut to 100,
// then loses its trailing dot and space: "my_rally". Nothing left gives "Profile".
QString SafeEntryName(const QString& text) {
  QString name = text;
  for (QChar& c : name)
    if (IsRefusedCharacter(c)) c = QLatin1Char('_');
  auto trimmable = [](QChar c) { return c == QLatin1Char('.') || c.isSpace(); };
  while (!name.isEmpty() && trimmable(name.front())) name.remove(0, 1);
  // Cutting comes before the trailing trim, because a cut can end on a space or dot.
  name.truncate(MaxEntryNameLength);
  while (!name.isEmpty() && trimmable(name.back())) name.chop(1);
  return name.isEmpty() ? QStringLiteral("Profile") : name;
}

TProfileLibrary::TProfileLibrary(QString folder, QString trashFolder)
    : folder_(std::move(folder)), trashFolder_(std::move(trashFolder)) {}

QString TProfileLibrary::PathOf(const QString& name) const { return folder_ + QLatin1Char('/') + name + Suffix; }

// A file that can't be read or whose header fails is still listed, with its error, so it can be
// deleted.
std::vector<TLibraryEntry> TProfileLibrary::Entries() const {
  std::vector<TLibraryEntry> entries;
  const QFileInfoList files = QDir(folder_).entryInfoList({QLatin1Char('*') + Suffix}, QDir::Files);
  for (const QFileInfo& file : files) {
    TLibraryEntry entry;
    entry.name = file.fileName().chopped(Suffix.size());
    entry.path = file.absoluteFilePath();
    const TFileContent content = ReadWholeFile(entry.path, ProfileFileMaxBytes);
    if (content.error.isEmpty()) {
      TProfileHeaderReading reading = ReadProfileHeader(content.bytes);
      entry.header = reading.header;
      entry.error = reading.error;
    } else {
      entry.error = content.error;
    }
    entries.push_back(entry);
  }
  // By name, not by file name: "Rally" before "Rally (2)".
  std::sort(entries.begin(), entries.end(), [](const TLibraryEntry& a, const TLibraryEntry& b) {
    // Case-insensitive first, then case-sensitive to break ties, so "rally" and "Rally" always
    // come out in the same order.
    const int order = a.name.compare(b.name, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a.name < b.name;
  });
  return entries;
}

TFileContent TProfileLibrary::Read(const QString& name) const {
  if (!EntryNameError(name).isEmpty() || !QFileInfo(PathOf(name)).isFile())
    return {{}, QStringLiteral("The library has no entry %1.").arg(Quoted(name))};
  TFileContent content = ReadWholeFile(PathOf(name), ProfileFileMaxBytes);
  if (!content.error.isEmpty()) return content;
  const QString error = ReadProfileHeader(content.bytes).error;
  // A damaged entry gives no bytes, only the message.
  if (!error.isEmpty()) return {{}, QStringLiteral("The entry %1 can't be used: %2").arg(Quoted(name), error)};
  return content;
}

TFileContent TProfileLibrary::Load(const QString& name) const { return Read(name); }

// Example: with "Rally" taken, "Rally (2)", "Rally (3)" and so on are tried until one is free. The
// wanted name is cut to leave room for the tail (96 characters before " (2)") and trimmed, so the
// result stays within MaxEntryNameLength.
QString TProfileLibrary::FreeName(const QString& wanted) const {
  if (!QFileInfo::exists(PathOf(wanted))) return wanted;
  for (int number = 2;; ++number) {
    const QString tail = QStringLiteral(" (%1)").arg(number);
    const QString name = wanted.left(MaxEntryNameLength - tail.size()).trimmed() + tail;
    if (!QFileInfo::exists(PathOf(name))) return name;
  }
}

TLibraryResult TProfileLibrary::Write(const QString& name, const QByteArray& profile) const {
  // mkpath also succeeds when the folder exists. Write checks no name: its callers have.
  if (!QDir().mkpath(folder_)) return {QStringLiteral("The library's folder \"%1\" could not be made.").arg(folder_), {}};
  return {SaveFileAtomically(PathOf(name), profile), name};
}

TLibraryResult TProfileLibrary::Save(const QString& name, const QByteArray& profile, bool replace) const {
  // Name, then text, then clash: every check comes before the disk is touched.
  if (const QString error = EntryNameError(name); !error.isEmpty()) return {error, {}};
  if (const QString error = ReadProfileHeader(profile).error; !error.isEmpty()) return {error, {}};
  if (!replace && QFileInfo::exists(PathOf(name)))
    return {QStringLiteral("The library has an entry %1 already.").arg(Quoted(name)), {}};
  return Write(name, profile);
}

TLibraryResult TProfileLibrary::Rename(const QString& from, const QString& to) const {
  if (const QString error = EntryNameError(to); !error.isEmpty()) return {error, {}};
  if (!EntryNameError(from).isEmpty() || !QFileInfo(PathOf(from)).isFile())
    return {QStringLiteral("The library has no entry %1.").arg(Quoted(from)), {}};
  // Renaming to the same name succeeds without touching the file; the existence check below would
  // otherwise refuse it.
  if (from == to) return {{}, to};
  if (QFileInfo::exists(PathOf(to))) return {QStringLiteral("The library has an entry %1 already.").arg(Quoted(to)), {}};
  QFile file(PathOf(from));
  if (!file.rename(PathOf(to)))
    return {QStringLiteral("%1 could not be renamed: %2").arg(Quoted(from), file.errorString()), {}};
  return {{}, to};
}

TLibraryResult TProfileLibrary::Duplicate(const QString& name) const {
  const TFileContent content = Read(name);
  if (!content.error.isEmpty()) return {content.error, {}};
  // The name exists (Read found it), so FreeName gives at least "<name> (2)".
  return Write(FreeName(name), content.bytes);
}

TLibraryResult TProfileLibrary::SetNote(const QString& name, const QString& note) const {
  const TFileContent content = Read(name);
  if (!content.error.isEmpty()) return {content.error, {}};
  return Write(name, ProfileWithNote(content.bytes, note));
}

TLibraryDeletion TProfileLibrary::Delete(const QString& name, bool permanently) const {
  using TOutcome = TLibraryDeletion::TOutcome;
  // Unlike Read, the header isn't checked here, so a damaged entry can still be deleted.
  if (!EntryNameError(name).isEmpty() || !QFileInfo(PathOf(name)).isFile())
    return {TOutcome::Failed, QStringLiteral("The library has no entry %1.").arg(Quoted(name))};
  if (permanently) {
    QFile file(PathOf(name));
    if (!file.remove())
      return {TOutcome::Failed, QStringLiteral("%1 could not be deleted: %2").arg(Quoted(name), file.errorString())};
    return {TOutcome::Deleted, {}};
  }
  // The trash's outcomes map one to one; Failed leaves the switch for the final return.
  const TTrashResult trashed = MoveToTrash(trashFolder_, PathOf(name), QDateTime::currentDateTime());
  switch (trashed.outcome) {
    case TTrashResult::TOutcome::Trashed:
      return {TOutcome::Trashed, {}};
    case TTrashResult::TOutcome::NoTrash:
      return {TOutcome::NoTrash, trashed.message};
    case TTrashResult::TOutcome::Failed:
      break;
  }
  return {TOutcome::Failed, trashed.message};
}

TLibraryResult TProfileLibrary::Import(const QString& path) const {
  const TFileContent content = ReadWholeFile(path, ProfileFileMaxBytes);
  if (!content.error.isEmpty()) return {content.error, {}};
  if (const QString error = ReadProfileHeader(content.bytes).error; !error.isEmpty())
    return {QStringLiteral("\"%1\" can't be imported: %2").arg(path, error), {}};
  // Example: "/tmp/My Rally.JSON" gives "My Rally", the suffix dropped in any case, then "My Rally
  // (2)" when that is taken.
  QString base = QFileInfo(path).fileName();
  if (base.endsWith(Suffix, Qt::CaseInsensitive)) base.chop(Suffix.size());
  return Write(FreeName(SafeEntryName(base)), content.bytes);
}

TLibraryResult TProfileLibrary::Export(const QString& name, const QString& path) const {
  const TFileContent content = Read(name);
  if (!content.error.isEmpty()) return {content.error, {}};
  // Only an entry that Read accepts is exported; the result names the entry, not the target file.
  return {SaveFileAtomically(path, content.bytes), name};
}

}  // namespace brevak
