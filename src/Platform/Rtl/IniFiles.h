// Ini files: sections of key=value pairs. TCustomIniFile is the common interface of every ini
// object (files, the registry view of Platform/Windows/RegistryIniFile.h); TMemIniFile keeps a
// whole file in memory and writes it only on UpdateFile.
//
// The text of a TMemIniFile:
//   [Section]        a section; lines before the first section are ignored
//   Key=Value        a pair of the current section; key and value are trimmed (characters
//                    below 33) when read
//   ; text           a comment: kept in its section and written back as it was
//   other            a line without "=" is kept in its section and written back as it was,
//                    but is no pair
// An empty line follows every section. Section and key names compare without regard to case
// unless CaseSensitive is set.
//
// Values are written as they are, with one exception, so that every value reads back
// unchanged and the file keeps one line per value: a value that holds a line break, begins or
// ends with a character below 33, or begins and ends with a double quote is written between
// double quotes, inside which a backslash is written "\\", a carriage return "\r" and a line
// feed "\n". A value read between double quotes is decoded so (a backslash before any other
// character stays as it is). Other values, backslashes included, are stored unchanged.
//
// Names that no line can hold are refused with EIniFileException: a section name with a line
// break or with blanks at either end, and a key name that is empty, holds "=" or a line
// break, has blanks at either end or begins with ";" or "[".
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

namespace kyx {

KYX_EXCEPTION_CLASS(EIniFileException, Exception)

class TCustomIniFile : public TObject {
public:
  explicit TCustomIniFile(QString FileName) : FFileName(std::move(FileName)) {}
  const QString& FileName() const { return FFileName; }

  virtual QString ReadString(const QString& Section, const QString& Ident, const QString& Default) = 0;
  virtual void WriteString(const QString& Section, const QString& Ident, const QString& Value) = 0;
  // The key names of a section; Strings is cleared first.
  virtual void ReadSection(const QString& Section, TStrings& Strings) = 0;
  // The section names; Strings is cleared first.
  virtual void ReadSections(TStrings& Strings) = 0;
  // The Key=Value lines of a section; Strings is cleared first.
  virtual void ReadSectionValues(const QString& Section, TStrings& Strings) = 0;
  virtual void EraseSection(const QString& Section) = 0;
  virtual void DeleteKey(const QString& Section, const QString& Ident) = 0;
  // Writes pending changes where the object keeps them.
  virtual void UpdateFile() = 0;
  virtual bool SectionExists(const QString& Section);
  virtual bool ValueExists(const QString& Section, const QString& Ident);

  // The text as an integer (decimal, or hexadecimal with "$" or "0x"); Default when the key
  // is missing or its text is no integer.
  int ReadInteger(const QString& Section, const QString& Ident, int Default);
  void WriteInteger(const QString& Section, const QString& Ident, int Value);
  // An integer other than 0 is True; Default when there is no integer.
  bool ReadBool(const QString& Section, const QString& Ident, bool Default);
  // "1" or "0".
  void WriteBool(const QString& Section, const QString& Ident, bool Value);

protected:
  void SetFileName(const QString& Value) { FFileName = Value; }

private:
  QString FFileName;
};

class TMemIniFile : public TCustomIniFile {
public:
  // Reads the file when it exists: a byte-order mark selects UTF-8 or UTF-16; without one
  // the text is UTF-8 when valid, else Windows-1252. A file that exists but cannot be read
  // raises EIniFileException. An empty name, a missing file or a name that is no file (a
  // folder) gives an empty ini file.
  explicit TMemIniFile(const QString& FileName);

  QString ReadString(const QString& Section, const QString& Ident, const QString& Default) override;
  void WriteString(const QString& Section, const QString& Ident, const QString& Value) override;
  void ReadSection(const QString& Section, TStrings& Strings) override;
  void ReadSections(TStrings& Strings) override;
  void ReadSectionValues(const QString& Section, TStrings& Strings) override;
  void EraseSection(const QString& Section) override;
  void DeleteKey(const QString& Section, const QString& Ident) override;
  // Writes the whole file as UTF-8 without byte-order mark, CR LF line ends, atomically
  // (temporary file, then rename), creating its folder when missing; clears Modified.
  // Raises EIniFileException "Cannot save <file>: <reason>" when it cannot be written.
  void UpdateFile() override;
  // True when the section is present, also when it holds no pair.
  bool SectionExists(const QString& Section) override;
  bool ValueExists(const QString& Section, const QString& Ident) override;

  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  bool Modified() const { return FModified; }
  void Clear();
  // The lines of the file, as UpdateFile writes them: the lines read (those before the first
  // section, blank lines and comments included) as they were, but for the pairs written since;
  // and the contents from such lines.
  void GetStrings(TStrings& List) const;
  void SetStrings(const TStrings& List);
  // Changes the file name; Reload reads the new file in place of the contents.
  void Rename(const QString& FileName, bool Reload);

protected:
  // Writes Bytes as the whole file (atomically) and clears Modified.
  void SaveBytes(const QByteArray& Bytes);
  void SetModified(bool Value) { FModified = Value; }

private:
  // The text read is written back as it was: the lines before the first section, the blank
  // lines and comments, and each pair's own line until the pair is written.
  struct TEntry {
    QString Key;    // the whole line (as read) when IsPair is false
    QString Value;
    bool IsPair = true;
    QString Line;   // a pair's line as read; null for a pair written since
  };
  struct TSection {
    QString Name;
    std::vector<TEntry> Entries;
    QString Header;  // the section's line as read; null for a section added since
    // the first pair of each (folded) key, built when first needed
    QHash<QString, int> Index;
    bool IndexValid = false;
  };

  void LoadValues();
  void SetLines(const QStringList& Lines);
  // The form names are compared in: folded unless CaseSensitive.
  QString Fold(const QString& Name) const;
  TSection* FindSection(const QString& Name);
  TSection& AddSection(const QString& Name);
  TEntry* FindPair(TSection& S, const QString& Key);
  void AddPair(TSection& S, TEntry Entry);
  void InvalidateIndexes();

  std::vector<TSection> FSections;
  QStringList FPreamble;  // the lines before the first section, as read
  // the first section of each (folded) name, built when first needed
  QHash<QString, int> FSectionIndex;
  bool FSectionIndexValid = false;
  bool FCaseSensitive = false;
  bool FModified = false;
};

// The value forms of the header comment: EncodeIniValue gives the text written after "=",
// DecodeIniValue reads it back (from the trimmed text after "=").
QString EncodeIniValue(const QString& Value);
QString DecodeIniValue(QStringView Text);

// Decodes the bytes of a text file: a byte-order mark selects UTF-8 or UTF-16 (LE or BE);
// without one the bytes are UTF-8 when valid, else Windows-1252.
QString DecodeTextFileBytes(const QByteArray& Bytes);

}  // namespace kyx
