#pragma once
// An INI text file held in memory: read whole when opened, written whole on request.
//
// Reading: each line is trimmed; empty lines and lines starting with ";" are skipped; "[name]"
// opens a section (name trimmed); other lines are key=value entries of the current section with
// the blanks around the first "=" removed; lines before the first section are dropped. Section
// and key names compare without regard to case; sections and entries keep the order in which they
// first appeared. Writing: each section as "[name]", its entries, then an empty line, all ending
// with CR LF.

#include <optional>
#include <vector>

#include <QStringConverter>

#include "settings/uCustomIniFile.h"

namespace brevak {

// nullopt: a byte-order mark picks the encoding, else the system 8-bit code page; written in the
// code page without a mark. A fixed encoding is read with or without its mark and written with it,
// so the file reads back the same with either kind.
using TIniEncoding = std::optional<QStringConverter::Encoding>;

// A settings file's bytes as the store reads them.
QString DecodeIniText(const QByteArray& bytes, const TIniEncoding& encoding);

class TMemIniFile final : public TCustomIniFile {
 public:
  // A missing or unreadable file gives an empty store.
  TMemIniFile(QString fileName, TIniEncoding encoding);

  const QString& FileName() const { return FFileName; }
  // Rewrites the whole file through a temporary file and a rename, so a failure part-way (a full
  // disk, a crash) leaves the previous file as it was. Throws EIniFileWriteError.
  void UpdateFile() const;

  bool SectionExists(const QString& section) const override;
  bool ValueExists(const QString& section, const QString& key) const override;
  QString ReadString(const QString& section, const QString& key,
                     const QString& defaultValue) const override;
  void WriteString(const QString& section, const QString& key, const QString& value) override;
  QStringList ReadSection(const QString& section) const override;
  QStringList ReadSections() const override;
  QStringList ReadSectionValues(const QString& section) const override;
  void EraseSection(const QString& section) override;
  void DeleteKey(const QString& section, const QString& key) override;

 private:
  struct TEntry {
    QString key;
    QString value;
  };
  struct TSection {
    QString name;
    std::vector<TEntry> entries;
  };

  void SetText(const QString& text);
  QString Text() const;
  const TSection* FindSection(const QString& name) const;
  TSection* FindSection(const QString& name);
  TSection& AddSection(const QString& name);  // the existing section of that name, if any

  QString FFileName;
  QString FUnreadable;  // why a file that exists couldn't be read; empty when it could
  TIniEncoding FEncoding;
  std::vector<TSection> FSections;
};

}  // namespace brevak
