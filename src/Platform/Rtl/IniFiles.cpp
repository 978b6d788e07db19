/*
 * Turns ini text into sections of ordered entries and back, so that a file which is read, edited
 * and saved keeps the lines nobody changed. Loading decodes the bytes, splits them into lines and
 * hands these to SetLines, which sorts them into sections, pairs and lines kept as they are. Reads
 * and writes then go through FindSection and FindPair, whose hash indexes hold positions in the
 * vectors and must be dropped or updated whenever positions move. GetStrings renders the lines
 * again, and UpdateFile saves them through SaveBytes, which replaces the file as a whole.
 */
#include "Platform/Rtl/IniFiles.h"

#include "Platform/Rtl/RegularFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace kyx {

namespace {

// The characters below 33 are the space (32), tab and the other control characters.
bool IsBlank(QChar C) { return C.unicode() < 33; }

bool HasLineBreak(QStringView S) { return S.contains(u'\r') || S.contains(u'\n'); }

bool HasOuterBlanks(QStringView S) { return !S.isEmpty() && (IsBlank(S.front()) || IsBlank(S.back())); }

// An empty name passes, since "[]" reads back as a section with an empty name. A "]" inside the
// name passes too, because SetLines strips only the outermost brackets.
void CheckSectionName(const QString& Section) {
  if (HasLineBreak(Section) || HasOuterBlanks(Section))
    throw EIniFileException(Format(u"Invalid ini section name \"%s\"", {Section}));
}

// SetLines splits a line at its first "=", takes a leading ";" as a comment and a line from "[" to
// "]" as a header, so a key with one of these forms would not read back as the same pair.
void CheckKeyName(const QString& Key) {
  if (Key.isEmpty() || Key.contains(u'=') || HasLineBreak(Key) || HasOuterBlanks(Key) ||
      Key.startsWith(u';') || Key.startsWith(u'['))
    throw EIniFileException(Format(u"Invalid ini key name \"%s\"", {Key}));
}

// The size check keeps a lone double quote from counting as both the opening and the closing one.
bool IsQuoted(QStringView S) { return S.size() >= 2 && S.front() == u'"' && S.back() == u'"'; }

}  // namespace

// Quotes inside the value need no escape, as DecodeIniValue strips just the outer pair: "x" with
// its quotes is written ""x"" and reads back whole. Backslashes are doubled in the quoted form
// alone, so C:\new is written unchanged and is not decoded on reading either.
QString EncodeIniValue(const QString& Value) {
  if (!HasLineBreak(Value) && !HasOuterBlanks(Value) && !IsQuoted(Value)) return Value;
  QString out;
  out.reserve(Value.size() + 8);
  out += u'"';
  for (QChar c : Value) {
    switch (c.unicode()) {
      case u'\\': out += QStringLiteral("\\\\"); break;
      case u'\r': out += QStringLiteral("\\r"); break;
      case u'\n': out += QStringLiteral("\\n"); break;
      default: out += c;
    }
  }
  out += u'"';
  return out;
}

QString DecodeIniValue(QStringView Text) {
  if (!IsQuoted(Text)) return Text.toString();
  const QStringView inner = Text.mid(1, Text.size() - 2);
  QString out;
  out.reserve(inner.size());
  // Steps over both characters of an escape, so an escaped backslash is not taken as the start of
  // the next one: \\n gives a backslash and the letter n, not a line feed. A backslash at the very
  // end has no partner and is copied.
  for (qsizetype i = 0; i < inner.size(); ++i) {
    const QChar c = inner[i];
    if (c == u'\\' && i + 1 < inner.size()) {
      const QChar n = inner[i + 1];
      if (n == u'\\') { out += u'\\'; ++i; continue; }
      if (n == u'r') { out += u'\r'; ++i; continue; }
      if (n == u'n') { out += u'\n'; ++i; continue; }
    }
    out += c;
  }
  return out;
}

// The mark itself, three bytes for UTF-8 and two for UTF-16, is cut off before decoding, so it
// cannot end up in the first line, where it would hide a section header.
QString DecodeTextFileBytes(const QByteArray& Bytes) {
  if (Bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(Bytes.constData() + 3, Bytes.size() - 3);
  if (Bytes.startsWith("\xFF\xFE")) {
    QStringDecoder dec(QStringDecoder::Utf16LE);
    return dec(QByteArrayView(Bytes).sliced(2));
  }
  if (Bytes.startsWith("\xFE\xFF")) {
    QStringDecoder dec(QStringDecoder::Utf16BE);
    return dec(QByteArrayView(Bytes).sliced(2));
  }
  return AnsiBytesToString(Bytes);
}

// --- TCustomIniFile -----------------------------------------------------------------------

bool TCustomIniFile::SectionExists(const QString& Section) {
  TStringList keys;
  ReadSection(Section, keys);
  return keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(const QString& Section, const QString& Ident) {
  TStringList keys;
  ReadSection(Section, keys);
  return keys.IndexOf(Ident) >= 0;
}

int TCustomIniFile::ReadInteger(const QString& Section, const QString& Ident, int Default) {
  return StrToIntDef(Trim(ReadString(Section, Ident, QString())), Default);
}

void TCustomIniFile::WriteInteger(const QString& Section, const QString& Ident, int Value) {
  WriteString(Section, Ident, IntToStr(Value));
}

// The default travels through ReadInteger as 1 or 0: with Default true, a text such as "yes" is no
// integer, gives 1 and so True.
bool TCustomIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default) {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value) {
  WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

// --- TMemIniFile --------------------------------------------------------------------------

TMemIniFile::TMemIniFile(const QString& FileName) : TCustomIniFile(FileName) { LoadValues(); }

void TMemIniFile::LoadValues() {
  FSections.clear();
  FModified = false;
  if (FileName().isEmpty()) return;
  if (!QFileInfo(FileName()).isFile()) return;  // missing (or no file at all): empty
  QFile file;
  QString error;
  if (!OpenRegularFile(file, FileName(), error))
    throw EIniFileException(Format(u"Unable to read %s. %s", {FileName(), error}));
  const QByteArray bytes = file.readAll();
  // readAll returns whatever it got before an error. Without this check a file read in part would
  // pass as the whole one, and a later save would drop the rest.
  if (file.error() != QFileDevice::NoError)
    throw EIniFileException(Format(u"Unable to read %s", {FileName()}));
  const QString text = DecodeTextFileBytes(bytes);
  QStringList lines;
  qsizetype start = 0;
  // CR LF, a lone CR and a lone LF each end one line; the extra step over the LF keeps CR LF from
  // giving an empty line between two others.
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r' || c == u'\n') {
      lines.append(text.mid(start, i - start));
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  // Takes a last line without a line end. Text that ends with a line break adds no empty line
  // here: "a\r\nb\r\n" gives two lines.
  if (start < text.size()) lines.append(text.mid(start));
  SetLines(lines);
}

// Leaves FModified alone, as it serves both loading and SetStrings, which sets the flag itself.
void TMemIniFile::SetLines(const QStringList& Lines) {
  FSections.clear();
  FPreamble.clear();
  InvalidateIndexes();
  int current = -1;
  for (const QString& raw : Lines) {
    const QString line = Trim(raw);
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      const QString name = Trim(QStringView(line).mid(1, line.size() - 2));
      TSection* s = FindSection(name);
      if (!s) {
        s = &AddSection(name);
        s->Header = raw;
      } else {
        // A second section of the name adds to the first; its line stays where it was.
        s->Entries.push_back(TEntry{raw, QString(), false, QString()});
      }
      // Kept as an index and not as a pointer, because a later AddSection can move the sections in
      // memory.
      current = static_cast<int>(s - FSections.data());
      continue;
    }
    if (current < 0) {
      FPreamble.append(raw);  // before the first section
      continue;
    }
    TSection& section = FSections[current];
    // A position of -1 means no "=", and 0 an empty key; both kinds of line are kept whole in Key.
    // Only the first "=" splits, so "a=1=2" is key a with the value "1=2".
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0 || line.startsWith(u';')) {
      section.Entries.push_back(TEntry{raw, QString(), false, QString()});
      continue;
    }
    AddPair(section,
            TEntry{Trim(QStringView(line).left(eq)), DecodeIniValue(Trim(QStringView(line).mid(eq + 1))), true, raw});
  }
}

QString TMemIniFile::Fold(const QString& Name) const { return FCaseSensitive ? Name : Name.toCaseFolded(); }

// Drops the section index and the pair indexes together; FindSection and FindPair build them again
// on the next lookup.
void TMemIniFile::InvalidateIndexes() {
  FSectionIndex.clear();
  FSectionIndexValid = false;
  for (TSection& s : FSections) {
    s.Index.clear();
    s.IndexValid = false;
  }
}

// The indexes are keyed by folded names, so a change of folding makes them all stale.
void TMemIniFile::SetCaseSensitive(bool Value) {
  if (Value == FCaseSensitive) return;
  FCaseSensitive = Value;
  InvalidateIndexes();
}

// The pointer returned leads into FSections and holds only until a section is added or erased.
TMemIniFile::TSection* TMemIniFile::FindSection(const QString& Name) {
  if (!FSectionIndexValid) {
    FSectionIndex.clear();
    // backwards, so that the first section of a name wins
    for (int i = static_cast<int>(FSections.size()) - 1; i >= 0; --i) FSectionIndex[Fold(FSections[i].Name)] = i;
    FSectionIndexValid = true;
  }
  auto it = FSectionIndex.constFind(Fold(Name));
  return it == FSectionIndex.constEnd() ? nullptr : &FSections[*it];
}

// Leaves Header null, which marks the section as added since reading for WriteString and
// GetStrings. Pointers to other sections may be invalid afterwards.
TMemIniFile::TSection& TMemIniFile::AddSection(const QString& Name) {
  TSection section;
  section.Name = Name;
  FSections.push_back(std::move(section));
  const int index = static_cast<int>(FSections.size()) - 1;
  // Updating a valid index here spares a rebuild for each new section while a file is read; a name
  // already indexed keeps its earlier section.
  if (FSectionIndexValid && !FSectionIndex.contains(Fold(Name))) FSectionIndex.insert(Fold(Name), index);
  return FSections.back();
}

// Walks backwards so that the first of several equal keys stays in the index: with a=1 at 0 and
// A=2 at 2, folded, position 2 is stored first and then overwritten by 0.
TMemIniFile::TEntry* TMemIniFile::FindPair(TSection& S, const QString& Key) {
  if (!S.IndexValid) {
    S.Index.clear();
    for (int i = static_cast<int>(S.Entries.size()) - 1; i >= 0; --i)
      if (S.Entries[i].IsPair) S.Index[Fold(S.Entries[i].Key)] = i;
    S.IndexValid = true;
  }
  auto it = S.Index.constFind(Fold(Key));
  return it == S.Index.constEnd() ? nullptr : &S.Entries[*it];
}

void TMemIniFile::AddPair(TSection& S, TEntry Entry) {
  // Folded before the move below, after which Entry.Key can no longer be relied on.
  const QString key = Fold(Entry.Key);
  S.Entries.push_back(std::move(Entry));
  if (S.IndexValid && !S.Index.contains(key)) S.Index.insert(key, static_cast<int>(S.Entries.size()) - 1);
}

QString TMemIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default) {
  TSection* s = FindSection(Section);
  if (!s) return Default;
  const TEntry* e = FindPair(*s, Ident);
  return e ? e->Value : Default;
}

void TMemIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value) {
  // Both names are checked before anything changes, so a refused key does not leave a new empty
  // section behind.
  CheckSectionName(Section);
  CheckKeyName(Ident);
  TSection* s = FindSection(Section);
  if (!s) s = &AddSection(Section);
  if (TEntry* e = FindPair(*s, Ident)) {
    if (e->Value != Value) e->Line = QString();  // written anew; the same value keeps its line
    e->Value = Value;
  } else if (!s->Header.isNull()) {
    // A new pair of a section read goes after its last line that is not blank.
    auto at = s->Entries.end();
    while (at != s->Entries.begin() && !(at - 1)->IsPair && Trim((at - 1)->Key).isEmpty()) --at;
    // Inserted before the trailing blank lines: for a=1 and two blank lines the new pair lands at
    // position 1, and the blank lines still separate the next section. The positions behind it
    // shift, so the pair index is dropped.
    s->Entries.insert(at, TEntry{Ident, Value, true, QString()});
    s->IndexValid = false;
  } else {
    AddPair(*s, TEntry{Ident, Value, true, QString()});
  }
  FModified = true;
}

// A key that occurs twice in the section is listed twice, in file order. EndUpdate must match
// BeginUpdate also when something raises, hence the catch that rethrows.
void TMemIniFile::ReadSection(const QString& Section, TStrings& Strings) {
  Strings.BeginUpdate();
  try {
    Strings.Clear();
    if (TSection* s = FindSection(Section))
      for (const TEntry& e : s->Entries)
        if (e.IsPair) Strings.Add(e.Key);
  } catch (...) {
    Strings.EndUpdate();
    throw;
  }
  Strings.EndUpdate();
}

void TMemIniFile::ReadSections(TStrings& Strings) {
  Strings.BeginUpdate();
  try {
    Strings.Clear();
    for (const TSection& s : FSections) Strings.Add(s.Name);
  } catch (...) {
    Strings.EndUpdate();
    throw;
  }
  Strings.EndUpdate();
}

// Gives decoded values, not the quoted form of the file, so a value with a line break carries it
// into its item.
void TMemIniFile::ReadSectionValues(const QString& Section, TStrings& Strings) {
  Strings.BeginUpdate();
  try {
    Strings.Clear();
    if (TSection* s = FindSection(Section))
      for (const TEntry& e : s->Entries)
        if (e.IsPair) Strings.Add(e.Key + u'=' + e.Value);
  } catch (...) {
    Strings.EndUpdate();
    throw;
  }
  Strings.EndUpdate();
}

// The sections behind the erased one move up, so the section index is dropped; the pair indexes
// hold positions within their own section and stay right.
void TMemIniFile::EraseSection(const QString& Section) {
  TSection* s = FindSection(Section);
  if (!s) return;
  FSections.erase(FSections.begin() + (s - FSections.data()));
  FSectionIndexValid = false;
  FModified = true;
}

// Removes the first pair of the key; if the section holds a later duplicate, that one is found
// from then on.
void TMemIniFile::DeleteKey(const QString& Section, const QString& Ident) {
  TSection* s = FindSection(Section);
  if (!s) return;
  TEntry* e = FindPair(*s, Ident);
  if (!e) return;
  s->Entries.erase(s->Entries.begin() + (e - s->Entries.data()));
  s->IndexValid = false;
  FModified = true;
}

bool TMemIniFile::SectionExists(const QString& Section) { return FindSection(Section) != nullptr; }

bool TMemIniFile::ValueExists(const QString& Section, const QString& Ident) {
  TSection* s = FindSection(Section);
  return s && FindPair(*s, Ident);
}

void TMemIniFile::Clear() {
  FSections.clear();
  FPreamble.clear();
  InvalidateIndexes();
  FModified = true;
}

// A null Header or Line marks what was added or written since reading and is rendered from its
// parts; the rest goes out as read. A new section S with a=1 gives "[S]", "a=1" and an empty line.
void TMemIniFile::GetStrings(TStrings& List) const {
  List.BeginUpdate();
  try {
    List.Clear();
    for (const QString& line : FPreamble) List.Add(line);
    for (const TSection& s : FSections) {
      const bool added = s.Header.isNull();
      // A section added since starts after a blank line, as each does in a file written here.
      if (added && List.Count() > 0 && !Trim(List[List.Count() - 1]).isEmpty()) List.Add(QString());
      List.Add(added ? u'[' + s.Name + u']' : s.Header);
      for (const TEntry& e : s.Entries)
        List.Add(!e.IsPair ? e.Key : !e.Line.isNull() ? e.Line : e.Key + u'=' + EncodeIniValue(e.Value));
      if (added) List.Add(QString());
    }
  } catch (...) {
    List.EndUpdate();
    throw;
  }
  List.EndUpdate();
}

void TMemIniFile::SetStrings(const TStrings& List) {
  SetLines(List.ToStringList());
  FModified = true;
}

// Without Reload the contents in memory stay, and the next UpdateFile writes them under the new
// name.
void TMemIniFile::Rename(const QString& FileName, bool Reload) {
  SetFileName(FileName);
  if (Reload) LoadValues();
}

// Writes whether or not FModified is set; callers that want to skip a needless save must ask
// Modified first.
void TMemIniFile::UpdateFile() {
  TStringList lines;
  GetStrings(lines);
  SaveBytes(lines.Text().toUtf8());
}

void TMemIniFile::SaveBytes(const QByteArray& Bytes) {
  const QString name = FileName();
  const QFileInfo info(name);
  // The result is not checked here: if the folder could not be made, the write below fails and
  // supplies the reason.
  QDir().mkpath(info.absolutePath());
  QString error;
  if (!WriteFileReplacement(name, Bytes, error)) throw EIniFileException(error);
  // Reached only after a successful write, so a failed save leaves the contents marked as
  // modified.
  FModified = false;
}

}  // namespace kyx
