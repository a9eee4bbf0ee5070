/*
 * Holds an INI file as an ordered list of sections, each an ordered list of key/value entries. The
 * constructor decodes and parses the file once through DecodeIniText and SetText, and UpdateFile
 * writes it back whole from Text. Lookups go through FindSection and FindEntry, which match names
 * with SameIniName; writes create missing sections through AddSection. A file that exists but
 * couldn't be opened is recorded in FUnreadable, and UpdateFile then refuses to replace it.
 */
#include "settings/uMemIniFile.h"

#include <algorithm>

#include <QFile>

#include "settings/uAtomicFile.h"

namespace brevak {

namespace {

// Templated so one search serves both const and mutable entry vectors. The first matching entry
// wins, and SetText and WriteString keep keys unique within a section.
template <class Entries>
auto FindEntry(Entries& entries, const QString& key) {
  return std::find_if(entries.begin(), entries.end(),
                      [&](const auto& entry) { return SameIniName(entry.key, key); });
}

// Half of a surrogate pair, which a UTF-16 file may hold and no other encoding can write, reads as
// the replacement character (as a bad UTF-8 sequence does): the store then holds what any
// encoding writes back, and a rewrite in another encoding reads back the same.
QString WithoutLoneSurrogates(QString text) {
  // Text with no lone surrogate is returned untouched.
  if (text.isValidUtf16()) return text;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A high surrogate followed by a low one is a valid pair and is stepped over whole. Any other
    // surrogate is replaced: a lone U+D800 becomes U+FFFD.
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
      ++i;
    else if (text[i].isSurrogate())
      text[i] = QChar::ReplacementCharacter;
  }
  return text;
}

QByteArray EncodeText(const QString& text, const TIniEncoding& encoding) {
  // nullopt encodes in the system code page without a mark; a fixed encoding always writes its
  // byte-order mark.
  QStringEncoder encoder = encoding ? QStringEncoder(*encoding, QStringConverter::Flag::WriteBom)
                                    : QStringEncoder(QStringConverter::System);
  return encoder(text);
}

}  // namespace

QString DecodeIniText(const QByteArray& bytes, const TIniEncoding& encoding) {
  // A fixed encoding is used as given; otherwise encodingForData's guess from the bytes is tried,
  // and failing that the system code page.
  QStringDecoder decoder(encoding.value_or(
      QStringConverter::encodingForData(bytes).value_or(QStringConverter::System)));
  return WithoutLoneSurrogates(decoder(bytes));  // the decoder drops a leading byte-order mark
}

TMemIniFile::TMemIniFile(QString fileName, TIniEncoding encoding)
    : FFileName(std::move(fileName)), FEncoding(encoding) {
  QFile file(FFileName);
  // Failing to open a missing file is normal and leaves the store empty; only an existing file
  // records the error.
  if (file.open(QIODevice::ReadOnly))
    SetText(DecodeIniText(file.readAll(), FEncoding));
  else if (file.exists())
    FUnreadable = file.errorString();
}

void TMemIniFile::UpdateFile() const {
  // A file that is there but couldn't be read holds settings this one doesn't know: writing would
  // replace them with the few set since.
  if (!FUnreadable.isEmpty())
    throw EIniFileWriteError(FFileName, QStringLiteral("it could not be read (%1), so it is left as it is").arg(FUnreadable));
  // ReplaceFileContent reports failure as a non-empty message, which becomes the exception's
  // reason.
  const QString error = ReplaceFileContent(FFileName, EncodeText(Text(), FEncoding), TMissingFolder::Make);
  if (!error.isEmpty()) throw EIniFileWriteError(FFileName, error);
}

void TMemIniFile::SetText(const QString& text) {
  TSection* section = nullptr;
  // CR becomes LF before splitting, so CRLF, LF and lone CR endings all parse. The empty pieces
  // left by CRLF are dropped by SkipEmptyParts.
  const QStringList lines = QString(text).replace(u'\r', u'\n').split(u'\n', Qt::SkipEmptyParts);
  for (const QString& rawLine : lines) {
    const QString line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith(u';')) continue;
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      // A repeated header such as "[a]" after "[A]" reopens the existing section through
      // AddSection, so its entries merge.
      section = &AddSection(line.mid(1, line.size() - 2).trimmed());
      continue;
    }
    // Entries before the first header have no section to join.
    if (!section) continue;
    // A line without "=" is kept as a key with an empty value rather than lost on the next write.
    const qsizetype equals = line.indexOf(u'=');
    const QString key = equals < 0 ? line : line.left(equals).trimmed();
    const QString value = equals < 0 ? QString() : line.mid(equals + 1).trimmed();
    // A repeated key keeps its first value: "x=1" followed by "X=2" leaves x=1.
    if (FindEntry(section->entries, key) == section->entries.end())
      section->entries.push_back({key, value});
  }
}

// Example: a section "a" holding x=1 gives "[a]\r\nx=1\r\n\r\n"; an empty store gives an empty
// string.
QString TMemIniFile::Text() const {
  QString text;
  for (const TSection& section : FSections) {
    text += u'[' + section.name + "]\r\n";
    for (const TEntry& entry : section.entries) text += entry.key + u'=' + entry.value + "\r\n";
    text += "\r\n";
  }
  return text;
}

const TMemIniFile::TSection* TMemIniFile::FindSection(const QString& name) const {
  const auto it = std::find_if(FSections.begin(), FSections.end(), [&](const TSection& section) {
    return SameIniName(section.name, name);
  });
  return it == FSections.end() ? nullptr : &*it;
}

TMemIniFile::TSection* TMemIniFile::FindSection(const QString& name) {
  // Reuses the const search and casts away the const it added, since *this is itself non-const
  // here.
  return const_cast<TSection*>(std::as_const(*this).FindSection(name));
}

TMemIniFile::TSection& TMemIniFile::AddSection(const QString& name) {
  if (TSection* section = FindSection(name)) return *section;
  // emplace_back may reallocate FSections, so pointers to other sections taken before this call
  // can no longer be used.
  return FSections.emplace_back(TSection{name, {}});
}

bool TMemIniFile::SectionExists(const QString& section) const {
  return FindSection(section) != nullptr;
}

bool TMemIniFile::ValueExists(const QString& section, const QString& key) const {
  const TSection* found = FindSection(section);
  return found && FindEntry(found->entries, key) != found->entries.end();
}

QString TMemIniFile::ReadString(const QString& section, const QString& key,
                                const QString& defaultValue) const {
  const TSection* found = FindSection(section);
  if (!found) return defaultValue;
  const auto entry = FindEntry(found->entries, key);
  return entry == found->entries.end() ? defaultValue : entry->value;
}

void TMemIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  TSection& target = AddSection(section);
  const auto entry = FindEntry(target.entries, key);
  // A new key is appended after the existing entries, so it is written last in its section.
  if (entry == target.entries.end())
    target.entries.push_back({key, value});
  else
    entry->value = value;
}

QStringList TMemIniFile::ReadSection(const QString& section) const {
  QStringList keys;
  if (const TSection* found = FindSection(section))
    for (const TEntry& entry : found->entries) keys << entry.key;
  return keys;
}

QStringList TMemIniFile::ReadSections() const {
  QStringList names;
  for (const TSection& section : FSections) names << section.name;
  return names;
}

QStringList TMemIniFile::ReadSectionValues(const QString& section) const {
  QStringList lines;
  if (const TSection* found = FindSection(section))
    for (const TEntry& entry : found->entries) lines << entry.key + u'=' + entry.value;
  return lines;
}

void TMemIniFile::EraseSection(const QString& section) {
  // Removes every section that matches the name; a missing name changes nothing.
  std::erase_if(FSections, [&](const TSection& s) { return SameIniName(s.name, section); });
}

void TMemIniFile::DeleteKey(const QString& section, const QString& key) {
  // The section itself stays even when its last key is deleted, and Text still writes its header.
  if (TSection* found = FindSection(section))
    std::erase_if(found->entries, [&](const TEntry& entry) { return SameIniName(entry.key, key); });
}

}  // namespace brevak
