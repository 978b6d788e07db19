/*
 * Loads, saves and reshapes text held in string lists, and wraps string, pointer and object lists
 * in classes that own them. Files come in as raw bytes, ExtractTextEncoding picks the encoding
 * from the leading ones, and DecodeText builds the string; the loaders returning bool answer false
 * for an encoding they cannot decode, the others raise. Saving goes through SaveStringToFile,
 * which writes UTF-8 with its mark. The indentation helpers measure with GetIndentLevel and cut
 * with UnIndentStrings, so both need the same tab width.
 */
#include "World/ClassEx.h"

#include "Platform/Rtl/RegularFiles.h"
#include "World/Kyx.Exceptions.h"
#include "World/KvStrUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_set>

namespace kyx {

namespace {

// Control characters and the space lie below 33, so a line of tabs is blank, and so is an empty
// one; a no-break space (160) is not.
inline bool IsBlankLine(QStringView S) {
  return std::all_of(S.begin(), S.end(), [](QChar c) { return c.unicode() < 33; });
}

// The index range [First, Last] clamped into the list.
inline void ClampRange(const TStrings& Lines, int& First, int& Last) {
  // For an empty list Last becomes -1, which is below First, so the callers' loops do not run.
  if (First < 0) First = 0;
  if (Last > Lines.Count() - 1) Last = Lines.Count() - 1;
}

// Decodes Size bytes of text by their byte order mark (see LoadStringFromStream).
bool DecodeText(const char* Bytes, qsizetype Size, QString& Data, TTextEncoding& Encoding) {
  if (Size <= 0) {
    Data.clear();
    Encoding = encodeAnsi;
    return true;
  }
  // Zero-filled because a short text sets just its first bytes; count tells ExtractTextEncoding
  // how many are real.
  TTextEncodingBom bom{};
  const int count = static_cast<int>(std::min<qsizetype>(Size, MaxTextEncodingBomSize));
  std::memcpy(bom.data(), Bytes, count);
  ExtractTextEncoding(bom, count, Encoding);
  switch (Encoding) {
    case encodeAnsi:
      Data = AnsiBytesToString(Bytes, Size);
      return true;
    case encodeUTF8:
      Data = QString::fromUtf8(Bytes + cUtf8BomLength, Size - cUtf8BomLength);
      return true;
    case encodeUnicode: {
      // Integer division drops an odd last byte: 7 bytes minus the mark of 2 leave 5, which give 2
      // code units.
      const qsizetype units = (Size - cUnicodeBomLength) / 2;
      QString s(units, Qt::Uninitialized);
      // The file holds little-endian units. They are copied as they are, and a big-endian host
      // swaps the two bytes of each unit afterwards.
      std::memcpy(s.data(), Bytes + cUnicodeBomLength, units * 2);
      if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian)
        for (QChar& c : s) c = QChar(static_cast<char16_t>((c.unicode() >> 8) | (c.unicode() << 8)));
      Data = std::move(s);
      return true;
    }
    default: {
      // Unreadable here: hand back the raw bytes, packed into code units.
      QString s((Size + 1) / 2, QChar(0));
      // The length was rounded up, so 5 bytes take 3 units, and the zero fill leaves the spare
      // last byte defined.
      std::memcpy(s.data(), Bytes, Size);
      Data = std::move(s);
      return false;
    }
  }
}

[[noreturn]] void RaiseOpenError(const QString& FileName, const QString& Reason) {
  throw EFileStreamError(Format(u"Cannot open file \"%s\". %s", {FileName, Reason}));
}

// The whole content of a regular file, read once. Raises EFileStreamError naming the file when
// it cannot be opened or read, or is no regular file (a FIFO would never end the wait for its
// writer, a device such as /dev/zero never ends).
QByteArray ReadFileBytes(const QString& FileName) {
  QFile file;
  QString error;
  if (!OpenRegularFile(file, FileName, error)) RaiseOpenError(FileName, error);
  QByteArray bytes;
  const qint64 size = file.size();
  // A reported size of 0 is not taken as proof of an empty file; such a file goes through readAll
  // below, which reads until nothing more comes.
  if (size > 0 && !file.isSequential()) {
    bytes.resize(size);
    qint64 done = 0;
    // One read may deliver fewer bytes than asked for, so the loop goes on from done until the
    // expected size is reached.
    while (done < size) {
      const qint64 n = file.read(bytes.data() + done, size - done);
      if (n < 0)
        throw EFileStreamError(Format(u"Cannot read file \"%s\". %s", {FileName, file.errorString()}));
      if (n == 0) break;  // the file shrank while we read it
      done += n;
    }
    // Cuts off what was never filled: with 100 bytes expected and 60 read, the result has 60.
    bytes.truncate(done);
    // A file that grew while we read it: take the rest as well.
    if (!file.atEnd()) bytes.append(file.readAll());
  } else
    bytes = file.readAll();
  // readAll has no return value for failure, so a read error shows up just in the state of the
  // file.
  if (file.error() != QFileDevice::NoError)
    throw EFileStreamError(Format(u"Cannot read file \"%s\". %s", {FileName, file.errorString()}));
  return bytes;
}

}  // namespace

// --- TIStringList ---------------------------------------------------------------------

TIStringList::TIStringList(const QString& AText) : FList(std::make_unique<TStringList>()) {
  if (!AText.isEmpty()) FList->SetText(AText);
}

TIStringList::~TIStringList() = default;

int TIStringList::Add(const QString& S) { return FList->Add(S); }

int TIStringList::AddFmt(const QString& Fmt, std::initializer_list<TVarRec> Args) {
  return FList->Add(Format(Fmt, Args));
}

int TIStringList::AddObject(const QString& S, TObject* AObject) { return FList->AddObject(S, AObject); }
void TIStringList::Clear() { FList->Clear(); }
bool TIStringList::Contains(const QString& Value) const { return FList->IndexOf(Value) != -1; }
void TIStringList::Delete(int Index) { FList->Delete(Index); }
bool TIStringList::Find(const QString& S, int& Index) const { return FList->Find(S, Index); }
bool TIStringList::GetCaseSensitive() const { return FList->CaseSensitive(); }
QString TIStringList::GetCommaText() const { return FList->CommaText(); }
int TIStringList::GetCount() const { return FList->Count(); }
TDuplicates TIStringList::GetDuplicates() const { return FList->Duplicates(); }
// Needs at least one line: an empty list passes the index -1 on to Get.
QString TIStringList::GetLast() const { return FList->Get(FList->Count() - 1); }
// Lends the inner list. The wrapper keeps ownership, so the pointer must not be deleted or used
// after the wrapper is gone.
TStringList* TIStringList::GetList() const { return FList.get(); }
QString TIStringList::GetNames(int Index) const { return FList->Names(Index); }
TObject* TIStringList::GetObjects(int Index) const { return FList->GetObject(Index); }
bool TIStringList::GetSorted() const { return FList->Sorted(); }
QString TIStringList::GetStrings(int Index) const { return FList->Get(Index); }
QString TIStringList::GetText() const { return FList->Text(); }
QString TIStringList::GetValueFromIndex(int Index) const { return FList->ValueFromIndex(Index); }
QString TIStringList::GetValues(const QString& Name) const { return FList->Values(Name); }
int TIStringList::IndexOf(const QString& S) const { return FList->IndexOf(S); }
int TIStringList::IndexOfName(const QString& Name) const { return FList->IndexOfName(Name); }
void TIStringList::Insert(int Index, const QString& S) { FList->Insert(Index, S); }

void TIStringList::InsertObject(int Index, const QString& S, TObject* AObject) {
  FList->InsertObject(Index, S, AObject);
}

void TIStringList::LoadFromFile(const QString& FileName) { LoadStringsFromFile(*FList, FileName); }

// Decodes as UTF-8 whether or not the file has a mark, unlike LoadFromFile, which treats text
// without a mark as ANSI.
void TIStringList::LoadFromImplicitUtf8File(const QString& FileName) {
  FList->SetText(QString::fromUtf8(LoadImplicitUtf8StringFromFile(FileName)));
}

void TIStringList::RemoveEmptyLines() {
  TStringsUpdate scope(*FList);
  // Runs from the end because a deletion moves the later lines down by one; going forward would
  // skip the line after each deleted one.
  for (int i = FList->Count() - 1; i >= 0; --i)
    if (IsBlankLine(FList->Get(i))) FList->Delete(i);
}

void TIStringList::SaveToFile(const QString& FileName) const { SaveStringsToFile(*FList, FileName); }
void TIStringList::SetCaseSensitive(bool Value) { FList->SetCaseSensitive(Value); }
void TIStringList::SetCommaText(const QString& Value) { FList->SetCommaText(Value); }
void TIStringList::SetDuplicates(TDuplicates Value) { FList->SetDuplicates(Value); }
void TIStringList::SetLast(const QString& Value) { FList->Put(FList->Count() - 1, Value); }
void TIStringList::SetObjects(int Index, TObject* Value) { FList->PutObject(Index, Value); }
void TIStringList::SetSorted(bool Value) { FList->SetSorted(Value); }
void TIStringList::SetStrings(int Index, const QString& Value) { FList->Put(Index, Value); }
void TIStringList::SetText(const QString& Value) { FList->SetText(Value); }
void TIStringList::SetValues(const QString& Name, const QString& Value) { FList->SetValues(Name, Value); }
// The qualifier is needed: inside the class the plain name finds this member, which takes no
// argument, and hides the free function.
void TIStringList::TrimEmptyLines() { kyx::TrimEmptyLines(*FList); }
void TIStringList::TrimRight() { TrimRightStrings(*FList); }

// --- TIList ---------------------------------------------------------------------------

TIList::TIList() : FList(std::make_unique<TList>()) {}
TIList::~TIList() = default;

int TIList::Add(void* Item) { return FList->Add(Item); }
void TIList::Clear() { FList->Clear(); }
void TIList::Delete(int Index) { FList->Delete(Index); }
int TIList::GetCount() const { return FList->Count(); }
void* TIList::GetItems(int Index) const { return FList->Get(Index); }
// Lends the inner list; it lives as long as this wrapper.
TList* TIList::GetList() const { return FList.get(); }
int TIList::IndexOf(const void* Item) const { return FList->IndexOf(Item); }
void TIList::Insert(int Index, void* Item) { FList->Insert(Index, Item); }
void TIList::SetCount(int Value) { FList->SetCount(Value); }
void TIList::SetItems(int Index, void* Value) { FList->Put(Index, Value); }

// --- TObjectGuard ---------------------------------------------------------------------

TObjectGuard::TObjectGuard() : FObjects(std::make_unique<TObjectList>(true)) {}

// Releases the objects from the last added to the first, so an object that uses an earlier one
// goes before it.
TObjectGuard::~TObjectGuard() {
  while (FObjects->Count() > 0) FObjects->Delete(FObjects->Count() - 1);
}

// Hands the object over to the guard and returns the same pointer, so an object can be created and
// registered in one expression. The pointer is valid as long as the guard lives.
TObject* TObjectGuard::AddObject(TObject* Obj) {
  FObjects->Add(Obj);
  return Obj;
}

// The guarded objects live until the last copy of the returned pointer is gone.
std::shared_ptr<IObjectGuard> CreateObjectGuard() {
  return std::make_shared<TObjectGuard>();
}

// --- indentation ----------------------------------------------------------------------

void IndentError() {
  // Report the broken invariant the usual way, then leave the operation without a message.
  try {
    AssertFailed(QStringLiteral("Indention Error"), __FILE__, __LINE__);
  } catch (const EAssertionFailed& E) {
    qWarning("%s", qUtf8Printable(E.Message()));
  }
  Abort();
}

// Puts IndentCnt spaces before the lines of the clamped range. Empty lines stay empty, but a line
// of blanks alone does get the indent. A negative count is an error, while 0 leaves the list
// untouched.
void IndentStrings(TStrings& Lines, int FirstLine, int LastLine, int IndentCnt) {
  if (IndentCnt < 0) IndentError();
  if (IndentCnt == 0) return;
  ClampRange(Lines, FirstLine, LastLine);
  const QString indent(IndentCnt, QChar(u' '));
  TStringsUpdate scope(Lines);
  for (int i = FirstLine; i <= LastLine; ++i) {
    const QString s = Lines.Get(i);
    if (!s.isEmpty()) Lines.Put(i, indent + s);
  }
}

void IndentStrings(TStrings& Lines, int IndentCnt) {
  IndentStrings(Lines, 0, Lines.Count() - 1, IndentCnt);
}

// Removes up to IndentCnt columns from each line, and no more than its leading white space, so
// text is never cut. Tabs are expanded first to make columns and characters the same: with a tab
// width of 4 and a count of 2, a line starting with one tab keeps two spaces.
void UnIndentStrings(TStrings& Lines, int FirstLine, int LastLine, int IndentCnt, int TabWidth) {
  if (IndentCnt < 0) IndentError();
  if (IndentCnt == 0) return;
  ClampRange(Lines, FirstLine, LastLine);
  TStringsUpdate scope(Lines);
  for (int i = FirstLine; i <= LastLine; ++i) {
    const QString expanded = ExpandLeadingTabs(Lines.Get(i), TabWidth);
    int tabs, lead;
    GetLeadWhiteSpaceInfo(expanded, tabs, lead);
    const int n = std::min(lead, IndentCnt);
    // A line without leading white space is not written back.
    if (n > 0) Lines.Put(i, expanded.mid(n));
  }
}

void UnIndentStrings(TStrings& Lines, int IndentCnt, int TabWidth) {
  UnIndentStrings(Lines, 0, Lines.Count() - 1, IndentCnt, TabWidth);
}

// Finds the smallest indentation of the lines that hold text. Lines of 4, blank and 8 columns give
// 4: the blank one is skipped, since it would otherwise pull the result down. A range without text
// gives 0.
int GetIndentLevel(const TStrings& Strings, int StartLine, int EndLine, int TabWidth) {
  ClampRange(Strings, StartLine, EndLine);
  // -1 stands for no line measured yet; 0 would not do, as it is a valid width that no later line
  // could go below.
  int level = -1;
  for (int i = StartLine; i <= EndLine; ++i) {
    const QString s = Strings.Get(i);
    int tabs, lead;
    GetLeadWhiteSpaceInfo(s, tabs, lead);
    if (lead == s.size()) continue;  // blank line
    int width = lead;
    // A tab is one character but may be several columns wide, so the width is measured again with
    // tabs expanded. With a tab width of 1 or less each tab counts as one.
    if (TabWidth > 1 && tabs > 0) width = ExpandedLeadWhiteSpaceCnt(s, TabWidth);
    if (level < 0 || width < level) level = width;
  }
  return level < 0 ? 0 : level;
}

int GetIndentLevel(const TStrings& Strings, int TabWidth) {
  return GetIndentLevel(Strings, 0, Strings.Count() - 1, TabWidth);
}

// Takes the common indentation from each line, so the lines keep their places relative to each
// other: 4 and 8 columns become 0 and 4. A level of 0 makes UnIndentStrings return without a
// change.
void MaxUnindentStrings(TStrings& Strings, int TabWidth) {
  UnIndentStrings(Strings, GetIndentLevel(Strings, TabWidth), TabWidth);
}

QString MaxUnindentText(const QString& Text, int TabWidth) {
  TStringList lines;
  lines.SetText(Text);
  MaxUnindentStrings(lines, TabWidth);
  return lines.Text();
}

int GetTextIndentLevel(const QString& S, int TabWidth) {
  TStringList lines;
  lines.SetText(S);
  return GetIndentLevel(lines, TabWidth);
}

QString OptimalFillString(const QString& Value, int TabWidth, bool UseTabs) {
  return UseTabs ? OptimalFillTabs(Value, TabWidth) : ExpandLeadingTabs(Value, TabWidth);
}

void OptimalFillStrings(TStrings& Strings, int TabWidth, bool UseTabs) {
  TStringsUpdate scope(Strings);
  for (int i = 0; i < Strings.Count(); ++i) {
    const QString s = Strings.Get(i);
    const QString filled = OptimalFillString(s, TabWidth, UseTabs);
    // Lines that already have the wanted form are not written back.
    if (filled != s) Strings.Put(i, filled);
  }
}

// --- trimming -------------------------------------------------------------------------

void TrimEmptyLines(TStrings& Strings) {
  // Blank lines between texts stay, as each loop stops at the first line with text. A list of
  // blank lines is emptied by the first loop, and the count test then ends the second at once.
  TStringsUpdate scope(Strings);
  while (Strings.Count() > 0 && IsBlankLine(Strings.Get(0))) Strings.Delete(0);
  while (Strings.Count() > 0 && IsBlankLine(Strings.Get(Strings.Count() - 1))) Strings.Delete(Strings.Count() - 1);
}

void TrimRightStrings(TStrings& Strings) {
  TStringsUpdate scope(Strings);
  for (int i = 0; i < Strings.Count(); ++i) {
    const QString s = Strings.Get(i);
    const QString t = TrimRight(s);
    // Trimming can just remove characters, so equal lengths mean equal text and the line needs no
    // write.
    if (t.size() != s.size()) Strings.Put(i, t);
  }
}

void TrimAndRemoveEmptyLines(TStrings& Strings) {
  TStringsUpdate scope(Strings);
  // Backward, so that deleting line i does not move the lines still to be visited.
  for (int i = Strings.Count() - 1; i >= 0; --i) {
    const QString s = Strings.Get(i);
    const QString t = Trim(s);
    if (t.isEmpty())
      Strings.Delete(i);
    else if (t.size() != s.size())
      Strings.Put(i, t);
  }
}

// --- lists ----------------------------------------------------------------------------

void RemoveDuplicates(TStrings& Strings) {
  // Orders by CompareText, which ignores case, so lines that differ in case alone are duplicates.
  // Of "A", "b", "a" the third goes and the first spelling stays.
  struct TextLess {
    bool operator()(const QString& A, const QString& B) const { return CompareText(A, B) < 0; }
  };
  // Which lines repeat an earlier one, found in one forward pass; deleted from the end.
  std::map<QString, int, TextLess> seen;
  std::vector<int> repeats;
  const int n = Strings.Count();
  for (int i = 0; i < n; ++i)
    if (!seen.emplace(Strings.Get(i), i).second) repeats.push_back(i);
  // Leaves before the update scope begins, so a list without repeats is not touched.
  if (repeats.empty()) return;
  TStringsUpdate scope(Strings);
  // The indices were gathered in rising order; deleting the highest first keeps the remaining ones
  // valid.
  for (auto it = repeats.rbegin(); it != repeats.rend(); ++it) Strings.Delete(*it);
}

// Compares the pointers, not what they point to: two equal objects at different addresses both
// stay, while a second null is removed. The first of each kind keeps its place.
void RemoveDuplicates(TList& List) {
  std::unordered_set<const void*> seen;
  std::vector<int> repeats;
  const int n = List.Count();
  for (int i = 0; i < n; ++i)
    if (!seen.insert(List.Get(i)).second) repeats.push_back(i);
  for (auto it = repeats.rbegin(); it != repeats.rend(); ++it) List.Delete(*it);
}

void CopyAssignList(const TList& Src, TList& Dst) {
  // Without this test, clearing Dst would empty the source as well.
  if (&Src == &Dst) return;
  Dst.Clear();
  Dst.SetCapacity(Src.Capacity());
  for (int i = 0; i < Src.Count(); ++i) Dst.Add(Src.Get(i));
}

// Joins without quoting or escaping, so a delimiter inside a line cannot be told from a joining
// one afterwards. Empty lines keep their place: "a", "", "b" with a comma give "a,,b".
QString StringsToDelimitedText(const TStrings& Strings, const QString& Delimiter, bool TrimWords) {
  QString result;
  for (int i = 0; i < Strings.Count(); ++i) {
    if (i > 0) result += Delimiter;
    result += TrimWords ? Trim(Strings.Get(i)) : Strings.Get(i);
  }
  return result;
}

// --- encodings ------------------------------------------------------------------------

int TextEncodingCharSize(TTextEncoding Encoding) {
  return EncodingCharSizes.at(Encoding);
}

int TextEncodingBomLength(TTextEncoding Encoding) {
  // Indexed by the value of TTextEncoding, so the entries must stay in the order of that
  // enumeration; at() throws for a value outside the table.
  static constexpr std::array<int, 6> BomLengths = {0, cUtf8BomLength, cUnicodeBomLength, cUnicodeBomLength,
                                                    cUCS4BomLength, cUCS4BomLength};
  return BomLengths.at(Encoding);
}

// Maps the leading bytes to an encoding, with ANSI as the answer when no mark fits. Count limits
// the test to bytes really read, so a cut-off mark such as EF BB is not taken for UTF-8.
void ExtractTextEncoding(const TTextEncodingBom& Bom, int Count, TTextEncoding& Encoding) {
  Encoding = encodeAnsi;
  if (Count < 2) return;
  if (Count > 2 && Bom[0] == 0xEF && Bom[1] == 0xBB && Bom[2] == 0xBF)
    Encoding = encodeUTF8;
  else if (Bom[0] == 0xFF && Bom[1] == 0xFE) {
    Encoding = encodeUnicode;
    // FF FE starts both little-endian marks, so the longer one is tested on top of the shorter: FF
    // FE 00 00 is UCS-4, while FF FE 41 00 is UTF-16 text starting with "A".
    if (Count > 3 && Bom[2] == 0 && Bom[3] == 0) Encoding = encodeUCS4;
  } else if (Bom[0] == 0xFE && Bom[1] == 0xFF)
    Encoding = encodeUniCodeBigEndian;
  else if (Count > 3 && Bom[0] == 0 && Bom[1] == 0 && Bom[2] == 0xFE && Bom[3] == 0xFF)
    Encoding = encodeUCS4BigEndian;
}

// --- text files -----------------------------------------------------------------------

void RaiseEncodingError() {
  throw EUnsupportedTextEncoding();
}

void RaiseEncodingError(const QString& FileName) {
  // The temporary exception is made just to borrow its default message, which then follows the
  // file name.
  throw EUnsupportedTextEncoding(
      Format(u"Cannot read file \"%s\". %s", {FileName, EUnsupportedTextEncoding().Message()}));
}

// Reads from the current position to the end of the stream, so the mark is looked for there and
// not at the start of the device.
bool LoadStringFromStream(QIODevice& Stream, QString& Data, TTextEncoding& Encoding) {
  const QByteArray bytes = Stream.readAll();
  return DecodeText(bytes.constData(), bytes.size(), Data, Encoding);
}

void LoadStringFromStream(QIODevice& Stream, QString& Data) {
  QString text;
  TTextEncoding encoding;
  if (!LoadStringFromStream(Stream, text, encoding)) RaiseEncodingError();
  // Assigned after the check, so the caller's string keeps its value when the encoding raises.
  Data = std::move(text);
}

// Raises when the file cannot be read, but answers false for an encoding it cannot decode; Data
// then holds the raw bytes and Encoding names what was found.
bool LoadStringFromFile(const QString& FileName, QString& Data, TTextEncoding& Encoding) {
  const QByteArray bytes = ReadFileBytes(FileName);
  return DecodeText(bytes.constData(), bytes.size(), Data, Encoding);
}

QString LoadStringFromFile(const QString& FileName, TTextEncoding& Encoding) {
  QString text;
  TTextEncoding encoding;
  if (!LoadStringFromFile(FileName, text, encoding)) RaiseEncodingError(FileName);
  // Set after success, so the caller's variable keeps its value when loading raises.
  Encoding = encoding;
  return text;
}

QString LoadStringFromFile(const QString& FileName) {
  TTextEncoding encoding;
  return LoadStringFromFile(FileName, encoding);
}

void LoadStringFromFile(const QString& FileName, QString& Data) {
  TTextEncoding encoding;
  Data = LoadStringFromFile(FileName, encoding);
}

void LoadStringsFromFile(TStrings& Strings, const QString& FileName) {
  TTextEncoding encoding;
  LoadStringsFromFile(Strings, FileName, encoding);
}

void LoadStringsFromFile(TStrings& Strings, const QString& FileName, TTextEncoding& Encoding) {
  TTextEncoding encoding;
  // The whole text is loaded before the list is changed, so a file that fails to load leaves the
  // old lines in place.
  const QString text = LoadStringFromFile(FileName, encoding);
  Strings.SetText(text);
  Encoding = encoding;
}

// Returns the bytes undecoded and strips a UTF-8 mark if there is one. Other marks are not looked
// for and stay in the result.
QByteArray LoadImplicitUtf8StringFromFile(const QString& FileName) {
  QByteArray bytes = ReadFileBytes(FileName);
  // The size test comes first because the comparison reads three bytes.
  if (bytes.size() >= cUtf8BomLength &&
      std::equal(Utf8TextEncodingBom.begin(), Utf8TextEncodingBom.end(),
                 reinterpret_cast<const uint8_t*>(bytes.constData())))
    bytes.remove(0, cUtf8BomLength);
  return bytes;
}

// The mark is written even for empty text. It makes a later LoadStringFromFile decode the bytes as
// UTF-8 instead of having to judge them as ANSI.
void SaveStringToFile(const QString& FileName, const QString& Data) {
  QByteArray bytes;
  const QByteArray utf8 = Data.toUtf8();
  bytes.reserve(cUtf8BomLength + utf8.size());
  bytes.append(reinterpret_cast<const char*>(Utf8TextEncodingBom.data()), cUtf8BomLength);
  bytes.append(utf8);
  ReplaceFileBytes(FileName, bytes);
}

void SaveStringsToFile(const TStrings& Strings, const QString& FileName) {
  SaveStringToFile(FileName, Strings.Text());
}

}  // namespace kyx
