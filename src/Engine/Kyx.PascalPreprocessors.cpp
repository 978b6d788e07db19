#include "Engine/Kyx.PascalPreprocessors.h"

#include "Engine/Kyx.BoolExpEval.h"
#include "World/ClassEx.h"
#include "World/Kyx.StringList.Helper.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <typeinfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kyx {

namespace {

std::atomic<TCompilerVersion> GBuildCompilerVersion{dcmpDelphi12Win32};

// The symbols that every context defines.
constexpr QStringView BuiltInSymbols[] = {u"MSWINDOWS", u"WIN32",   u"CPU386",       u"CONDITIONALEXPRESSIONS",
                                          u"UNICODE",   u"KYX",     u"FrameWorkVCL", u"FrameWorkFMX"};

// Index of a switch letter in TCompilerSwitches; -1 for a character that names no switch.
int SwitchIndex(QChar Switch) {
  const char16_t c = Switch.unicode();
  if (c >= u'A' && c <= u'Z') return c - u'A';
  if (c >= u'a' && c <= u'z') return c - u'a';
  return -1;
}

// Replaces List by the ";"-separated items of Value, trimmed, without empty ones.
void SetListText(TStringList& List, const QString& Value) {
  TStringList items;
  items.SetDelimiter(QChar(u';'));
  items.SetStrictDelimiter(true);
  items.SetDelimitedText(Value);
  List.BeginUpdate();
  try {
    List.Clear();
    for (int i = 0; i < items.Count(); ++i) {
      const QString item = Trim(items.Get(i));
      if (!item.isEmpty()) List.Add(item);
    }
  } catch (...) {
    List.EndUpdate();
    throw;
  }
  List.EndUpdate();
}

// The value of a run of up to three decimal digits; -1 when Text is anything else.
int SmallNumber(QStringView Text) {
  if (Text.isEmpty() || Text.size() > 3) return -1;
  int n = 0;
  for (const QChar c : Text) {
    if (c < u'0' || c > u'9') return -1;
    n = n * 10 + (c.unicode() - u'0');
  }
  return n;
}

// The alignment ("A") or minimum enumeration size ("Z") that a number sets; -1 for none.
int SizeSwitchValue(char16_t Switch, int Number) {
  switch (Number) {
    case 1:
    case 2:
    case 4:
      return Number;
    case 8:
      return Switch == u'A' ? 8 : 4;
    case 16:
      return Switch == u'A' ? 16 : -1;
    default:
      return -1;
  }
}

#ifdef Q_OS_UNIX
// What changes when a file's contents change (or another file takes its name).
struct TFileSignature {
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  struct timespec Modified {};
  struct timespec Changed {};
  bool operator==(const TFileSignature& O) const {
    return Device == O.Device && Inode == O.Inode && Size == O.Size && Modified.tv_sec == O.Modified.tv_sec &&
           Modified.tv_nsec == O.Modified.tv_nsec && Changed.tv_sec == O.Changed.tv_sec &&
           Changed.tv_nsec == O.Changed.tv_nsec;
  }
};

TFileSignature FileSignature(const struct stat& St) {
  TFileSignature signature;
  signature.Device = St.st_dev;
  signature.Inode = St.st_ino;
  signature.Size = St.st_size;
  signature.Modified = St.st_mtim;
  signature.Changed = St.st_ctim;
  return signature;
}

// Whether Path is a regular file (after symbolic links); its signature into Signature.
bool IsRegularFile(const QString& Path, TFileSignature* Signature = nullptr) {
  struct stat st {};
  if (::stat(QFile::encodeName(Path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (Signature) *Signature = FileSignature(st);
  return true;
}

#else
struct TFileSignature {};

bool IsRegularFile(const QString& Path, TFileSignature* = nullptr) { return QFileInfo(Path).isFile(); }

bool IsFolder(const QString& Path) { return QFileInfo(Path).isDir(); }
#endif

// The entries of a folder by their case-folded names, the first in name order for each.
QHash<QString, QString> ReadFolderEntries(const QString& Folder) {
  QHash<QString, QString> entries;
  const QStringList names =
      QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& name : names) entries.insert(name.toCaseFolded(), name);  // later ones do not replace
  return entries;
}

#ifdef Q_OS_UNIX
// What changes when an entry of a folder is added, removed or renamed.
struct TFolderSignature {
  dev_t Device = 0;
  ino_t Inode = 0;
  struct timespec Modified {};
  struct timespec Changed {};
  bool operator==(const TFolderSignature& O) const {
    return Device == O.Device && Inode == O.Inode && Modified.tv_sec == O.Modified.tv_sec &&
           Modified.tv_nsec == O.Modified.tv_nsec && Changed.tv_sec == O.Changed.tv_sec &&
           Changed.tv_nsec == O.Changed.tv_nsec;
  }
};

bool GetFolderSignature(const QString& Folder, TFolderSignature& Signature) {
  struct stat st {};
  if (::stat(QFile::encodeName(Folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  Signature.Device = st.st_dev;
  Signature.Inode = st.st_ino;
  Signature.Modified = st.st_mtim;
  Signature.Changed = st.st_ctim;
  return true;
}

struct TCachedFolder {
  TFolderSignature Signature;
  QHash<QString, QString> Entries;
};

// The texts of include files read lately, by full name, with the signature of the file each
// was read from. The units of a project mostly include the same few files. A file counts as
// unchanged while device, inode, size and both time stamps (to the nanosecond where the file
// system keeps them) stay the same.
constexpr qsizetype MaxCachedIncludeChars = qsizetype(32) * 1024 * 1024;  // all texts together
constexpr qsizetype MaxCachedIncludeSize = qsizetype(4) * 1024 * 1024;    // one text

// A text that needs no character above U+00FF is kept as one byte per character (most include
// files are plain ASCII), any other as it is; the reader gets the same QString either way. A
// long one-byte text is kept deflated: the few big include files (generated bindings, tables)
// are most of the cache's bytes and are seldom read again, while the small ones that every
// unit includes are taken as they are.
constexpr qsizetype MinPackedIncludeSize = 4 * 1024;

struct TCachedInclude {
  TFileSignature Signature;
  QByteArray Latin1;  // the text, when every character fits in one byte
  QString Text;       // else the text itself
  qsizetype Chars = 0;
  bool Packed = false;  // Latin1 holds the text deflated

  qsizetype Size() const { return Chars; }
  QString Value() const {
    if (!Text.isEmpty() || Chars == 0) return Text;
    return QString::fromLatin1(Packed ? qUncompress(Latin1) : Latin1);
  }
};

struct TIncludeCache {
  QHash<QString, TCachedInclude> Files;
  qsizetype Chars = 0;

  // The entry of Path when it was read with Signature. Its text is unpacked by the caller,
  // outside the lock (a copy shares the entry's data).
  bool Find(const QString& Path, const TFileSignature& Signature, TCachedInclude& Entry) const {
    const auto it = Files.constFind(Path);
    if (it == Files.cend() || !(it->Signature == Signature)) return false;
    Entry = *it;
    return true;
  }

  // An entry for Text read with Signature, made before the lock is taken (packing takes time).
  static TCachedInclude Entry(const TFileSignature& Signature, const QString& Text) {
    TCachedInclude entry{Signature, {}, {}, Text.size(), false};
    if (Text.size() > MaxCachedIncludeSize) return entry;
    if (QtPrivate::isLatin1(QStringView(Text))) {
      entry.Latin1 = Text.toLatin1();
      if (entry.Latin1.size() >= MinPackedIncludeSize) {
        entry.Latin1 = qCompress(entry.Latin1, 1);
        entry.Latin1.squeeze();  // deflating leaves it the room of the worst case
        entry.Packed = true;
      }
    } else {
      entry.Text = Text;
    }
    return entry;
  }

  void Store(const QString& Path, TCachedInclude Entry) {
    if (Entry.Chars > MaxCachedIncludeSize) return;
    const auto old = Files.constFind(Path);
    if (old != Files.cend()) {
      Chars -= old->Size();
      Files.erase(old);
    }
    if (Chars + Entry.Chars > MaxCachedIncludeChars) {
      Files.clear();
      Chars = 0;
    }
    Chars += Entry.Chars;
    Files.insert(Path, std::move(Entry));
  }
};

// The folder listings and include texts, one set for the process: every thread that parses
// (the main thread, the module cache's worker, the analysers) shares them under one lock, held
// only to look up or store, never while a folder or file is read. Made on first use and freed
// by ReleasePreprocessorCaches. Not kept per thread: a thread_local with a destructor that the
// main thread fills keeps an unloaded add-in mapped until the process ends, and one that a
// long-lived thread of the host fills would too.
struct TIncludeFileCaches {
  QHash<QString, TCachedFolder> Folders;
  TIncludeCache Includes;
};

std::mutex GIncludeFileCachesLock;
std::unique_ptr<TIncludeFileCaches> GIncludeFileCaches;  // guarded by GIncludeFileCachesLock

// The caches, made when there are none; the caller holds the lock.
TIncludeFileCaches& LockedIncludeFileCaches() {
  if (!GIncludeFileCaches) GIncludeFileCaches = std::make_unique<TIncludeFileCaches>();
  return *GIncludeFileCaches;
}
#else
struct TFolderSignature {};
#endif

// The entry of Folder that is called Name without regard to case; empty when none is. Folder
// listings are kept while the folder stays unchanged: a unit that misses many include files in
// a big folder lists it once.
// Signature, when given, is the folder's, taken just before.
QString FindFolderEntry(const QString& Folder, const QString& Name,
                        [[maybe_unused]] const TFolderSignature* Signature = nullptr) {
  const QString key = Name.toCaseFolded();
  QString entry;
#ifdef Q_OS_UNIX
  constexpr int MaxCachedFolders = 64;
  TFolderSignature signature;
  if (Signature)
    signature = *Signature;
  else if (!GetFolderSignature(Folder, signature))
    return QString();
  bool listed = false;
  {
    const std::lock_guard<std::mutex> guard(GIncludeFileCachesLock);
    if (GIncludeFileCaches) {
      const auto it = GIncludeFileCaches->Folders.constFind(Folder);
      if (it != GIncludeFileCaches->Folders.cend() && it->Signature == signature) {
        entry = it->Entries.value(key);
        listed = true;
      }
    }
  }
  if (!listed) {
    QHash<QString, QString> entries = ReadFolderEntries(Folder);
    entry = entries.value(key);
    const std::lock_guard<std::mutex> guard(GIncludeFileCachesLock);
    QHash<QString, TCachedFolder>& folders = LockedIncludeFileCaches().Folders;
    if (folders.size() >= MaxCachedFolders && !folders.contains(Folder)) folders.clear();
    folders.insert(Folder, TCachedFolder{signature, std::move(entries)});
  }
#else
  entry = ReadFolderEntries(Folder).value(key);
#endif
  return SameText(entry, Name) ? entry : QString();
}

inline bool IsAsciiIdentStart(char16_t C) {
  return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || C == u'_';
}
inline bool IsAsciiIdentPart(char16_t C) { return IsAsciiIdentStart(C) || (C >= u'0' && C <= u'9'); }
inline char16_t AsciiUpper(char16_t C) { return C >= u'a' && C <= u'z' ? char16_t(C - 32) : C; }

// False when Text cannot begin with a switch (HandleSwitch), so that the common directives
// ($IFDEF, $ENDIF, $I, ...) are not split into switch items first.
bool CanBeSwitch(QStringView Text) {
  const char16_t first = Text[0].unicode() & ~0x20;  // ASCII upper case
  const char16_t second = Text[1].unicode();
  if (first < u'A' || first > u'Z') return false;
  return second == u'+' || second == u'-' || (second >= u'0' && second <= u'9') || first == u'Y';
}

}  // namespace

TCompilerVersion BuildCompilerVersion() { return GBuildCompilerVersion.load(); }
void SetBuildCompilerVersion(TCompilerVersion Value) { GBuildCompilerVersion.store(Value); }

// === TCompilerContext ========================================================================

TCompilerContext::TCompilerContext()
    : FDefines(std::make_unique<TUniqueStringList>(false)), FIfExpressions(std::make_unique<TStringList>()) {
  FDefines->SetDelimiter(QChar(u';'));
  FDefines->SetStrictDelimiter(true);
  FIfExpressions->SetDelimiter(QChar(u';'));
  FIfExpressions->SetStrictDelimiter(true);
  FIfExpressions->SetDuplicates(TDuplicates::dupAccept);
  SetDefaultSwitches();
  DetectCompilerVersion();
}

TCompilerContext::~TCompilerContext() = default;

void TCompilerContext::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TCompilerContext*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  if (src == this) return;
  FDefines->Assign(src->FDefines.get());
  FSwitches = src->FSwitches;
  FIfExpressions->Assign(src->FIfExpressions.get());
  FCompilerVersion = src->FCompilerVersion;
}

void TCompilerContext::DetectCompilerVersion() { FCompilerVersion = BuildCompilerVersion(); }

void TCompilerContext::Reset() {
  FDefines->Clear();
  FIfExpressions->Clear();
  SetDefaultSwitches();
}

void TCompilerContext::SetCompilerVersion(TCompilerVersion Value) {
  if (Value < CompilerVersionCount) FCompilerVersion = Value;
}

QString TCompilerContext::GetDefines() const { return FDefines->DelimitedText(); }
void TCompilerContext::SetDefines(const QString& Value) { SetListText(*FDefines, Value); }
QString TCompilerContext::GetIfExpressions() const { return FIfExpressions->DelimitedText(); }
void TCompilerContext::SetIfExpressions(const QString& Value) { SetListText(*FIfExpressions, Value); }

bool TCompilerContext::GetIsDefined(QStringView Name) const {
  if (FDefines->Count() > 0 && FDefines->IndexOf(Name.toString()) >= 0) return true;
  for (const QStringView symbol : BuiltInSymbols)
    if (SameText(Name, symbol)) return true;
  return Name.startsWith(u"VER") && Name == cCompilerVersionsVER[FCompilerVersion];
}

void TCompilerContext::SetIsDefined(const QString& Name, bool Value) {
  const int index = FDefines->IndexOf(Name);
  if (Value) {
    if (index < 0) FDefines->Add(Name);
  } else if (index >= 0) {
    FDefines->Delete(index);
  }
}

uint8_t TCompilerContext::GetSwitches(TCompilerSwitch Switch) const {
  const int i = SwitchIndex(Switch);
  return i < 0 ? 0 : FSwitches[i];
}

void TCompilerContext::SetSwitches(TCompilerSwitch Switch, uint8_t Value) {
  const int i = SwitchIndex(Switch);
  if (i >= 0) FSwitches[i] = Value;
}

QString TCompilerContext::GetSwitchAsStr(TCompilerSwitch Switch) const {
  const int i = SwitchIndex(Switch);
  if (i < 0) return QString();
  const QChar letter(u'A' + i);
  const uint8_t value = FSwitches[i];
  if (letter == u'A' || letter == u'Z') return letter + QString::number(value);
  if (letter == u'Y' && value > 1) return QStringLiteral("YD");
  return letter + SwitchState[value != 0 ? 1 : 0].toString();
}

QString TCompilerContext::GetCompilerSwitches() const {
  QString result = QStringLiteral("{$");
  for (int i = 0; i < 26; ++i) {
    result += GetSwitchAsStr(QChar(u'A' + i));
    result += QLatin1Char(i < 25 ? ',' : '}');
  }
  return result;
}

void TCompilerContext::SetCompilerSwitches(const QString& Value) {
  // A preprocessor of its own applies the switch list to its default switches.
  TPascalPreprocessor preprocessor;
  bool conditionError = false;
  preprocessor.SetOnConditionError([&conditionError](const QString&) { conditionError = true; });
  preprocessor.Tokenizer()->SetUseErrorToken(true);
  preprocessor.LoadCode(Value);
  const TTokenKind kind = preprocessor.ReadToken();
  KYX_ASSERT(kind == tkDirective && !conditionError, "Compiler switches must be given as a switch directive");
  FSwitches = preprocessor.Context()->FSwitches;
}

bool TCompilerContext::IsIfExpression(const QString& Expression) const {
  if (FIfExpressions->IndexOf(Expression) >= 0) return true;
  const auto tokenizer = TPascalTokenizer::Create(Expression);
  tokenizer->SetExtractNumbers(true);
  tokenizer->SetUseErrorToken(true);
  if (tokenizer->ReadToken() != tkIdent) return false;
  if (std::none_of(std::begin(cKnownVars), std::end(cKnownVars),
                   [&](QStringView var) { return SameText(tokenizer->TokenView(), var); }))
    return false;
  if (tokenizer->ReadToken() != tkSymbol) return false;
  const QStringView op = tokenizer->TokenView();
  const auto opIt = std::find(std::begin(Operators), std::end(Operators), op);
  if (opIt == std::end(Operators)) return false;
  const int opIndex = static_cast<int>(opIt - std::begin(Operators));
  if (tokenizer->ReadToken() != tkNumber) return false;
  bool ok = false;
  const double n = tokenizer->TokenView().toDouble(&ok);  // always the decimal point "."
  if (!ok || n == 0) return false;
  const double v = cCompilerVersionValues[FCompilerVersion];
  switch (opIndex) {
    case 0: return v < n;
    case 1: return v <= n;
    case 2: return v == n;
    case 3: return v != n;
    case 4: return v > n;
    default: return v >= n;
  }
}

TCompilerSwitches TCompilerContext::DefaultSwitches() {
  TCompilerSwitches s{};
  for (const char c : {'C', 'D', 'G', 'H', 'I', 'L', 'N', 'O', 'P', 'V', 'X', 'Z'}) s[c - 'A'] = 1;
  s['A' - 'A'] = 8;
  s['Y' - 'A'] = 'D';
  return s;
}

// === TPreprocessedPascalTokenizer ============================================================

TPreprocessedPascalTokenizer::TPreprocessedPascalTokenizer()
    : FContext(std::make_unique<TCompilerContext>()), FDirectiveTokenizer(TPascalTokenizer::Create()) {
  FDirectiveTokenizer->SetExtractNumbers(true);
  // A malformed directive is no valid condition, never a tokenizer exception.
  FDirectiveTokenizer->SetUseErrorToken(true);
}

TPreprocessedPascalTokenizer::~TPreprocessedPascalTokenizer() = default;

void TPreprocessedPascalTokenizer::Initialize() {
  TPascalTokenizer::Initialize();
  InlineRulesFor(typeid(TPreprocessedPascalTokenizer));
}

std::unique_ptr<TPreprocessedPascalTokenizer> TPreprocessedPascalTokenizer::Create() {
  return CreateTokenizer(std::unique_ptr<TPreprocessedPascalTokenizer>(new TPreprocessedPascalTokenizer()),
                         QString());
}

TTokenKind TPreprocessedPascalTokenizer::ReadToken() {
  FPassedDirective = false;
  if (!FParserEvaluatesConditions) return TPascalTokenizer::ReadToken();
  for (;;) {
    TTokenKind kind;
    try {
      kind = TPascalTokenizer::ReadToken();
    } catch (const ENoMoreTokens&) {
      // The end of an include file is not the end of the text.
      if (PopState()) continue;
      throw;
    } catch (const ETokenError&) {
      // An error token (UseErrorToken off) counts in active code only.
      if (!FCurCondition) continue;
      throw;
    }
    switch (kind) {
      case tkNone:
        if (PopState()) continue;
        return kind;
      case tkDirective:
        if (HandleDirective() || !FCurCondition) {
          FPassedDirective = true;
          continue;
        }
        return kind;
      default:
        if (FCurCondition) return kind;
        FPassedDirective = true;
        continue;
    }
  }
}

void TPreprocessedPascalTokenizer::ClearConditionState() {
  if (!FStateStack.empty()) SetCurrentFileName(FStateStack.front().State.FCurrentFileName);
  FConditions.clear();
  FStateStack.clear();
  FCurCondition = true;
  FIncludeCost = 0;
}

bool TPreprocessedPascalTokenizer::HandleDirective() {
  const QStringView token = TokenView();
  QStringView text;
  if (token.startsWith(u"{$")) {
    text = token.mid(2);
    if (text.endsWith(u'}')) text.chop(1);
  } else if (token.startsWith(u"(*$")) {
    text = token.mid(3);
    if (text.endsWith(u"*)")) text.chop(2);
  } else {
    return false;
  }
  if (text.size() <= 1) return false;
  if (CanBeSwitch(text) && HandleSwitchList(UpperCase(text))) return false;
  bool consumed = false;
  if (HandlePlainDirective(text, consumed)) return consumed;
  return HandleDirectiveTokens(text.toString());
}

bool TPreprocessedPascalTokenizer::HandlePlainDirective(QStringView Text, bool& Consumed) {
  Consumed = false;
  if (Text.size() <= 2) return true;
  const qsizetype n = Text.size();
  // What the directive tokenizer would read as an identifier: an ASCII letter or "_", then
  // ASCII letters, digits and "_"; in upper case. Anything else (a character of another
  // script, a comment, an escape) is left to the tokenizer.
  const auto readName = [&](qsizetype& I, char16_t* Upper, qsizetype Capacity) -> qsizetype {
    while (I < n && Text[I].unicode() <= 32) ++I;
    const qsizetype start = I;
    if (I >= n || !IsAsciiIdentStart(Text[I].unicode())) return -1;
    while (I < n && IsAsciiIdentPart(Text[I].unicode())) ++I;
    if (I < n && Text[I].unicode() >= 128) return -1;
    if (I - start > Capacity) return -1;
    for (qsizetype k = start; k < I; ++k) Upper[k - start] = AsciiUpper(Text[k].unicode());
    return I - start;
  };
  constexpr qsizetype Capacity = 64;
  char16_t wordBuf[Capacity];
  qsizetype i = 0;
  const qsizetype wordLen = readName(i, wordBuf, Capacity);
  if (wordLen < 0) return false;
  const QStringView word(wordBuf, wordLen);

  // The conditional directives count whether the code is active or not.
  if (word == u"ENDIF") {
    Consumed = HandleEndIf();
    return true;
  }
  if (word == u"ELSE") {
    Consumed = HandleElse();
    return true;
  }
  if (word == u"IFEND") {
    Consumed = HandleIfEnd();
    return true;
  }
  const bool ifDef = word == u"IFDEF";
  if (ifDef || word == u"IFNDEF") {
    char16_t nameBuf[Capacity];
    const qsizetype nameLen = readName(i, nameBuf, Capacity);
    if (nameLen < 0) return false;
    const bool defined = FContext->GetIsDefined(QStringView(nameBuf, nameLen));
    PushCondition(ifDef ? defined : !defined, ifDef ? cckIfDef : cckIfNDef);
    Consumed = true;
    return true;
  }
  if (word == u"ELSEIF" || word == u"IF" || word == u"IFOPT") return false;
  if (!FCurCondition) return true;

  const bool define = word == u"DEFINE";
  if (define || word == u"UNDEF") {
    char16_t nameBuf[Capacity];
    const qsizetype nameLen = readName(i, nameBuf, Capacity);
    if (nameLen < 0) return false;
    FContext->SetIsDefined(QStringView(nameBuf, nameLen).toString(), define);
    Consumed = true;
    return true;
  }
  if (word == u"INCLUDE" || word == u"I") {
    // The file name as written: the rest of the directive after the word.
    qsizetype start = 0;
    while (start < n && Text[start].unicode() <= 32) ++start;
    Consumed = IncludeFile(Text.mid(start + wordLen).toString());
    return true;
  }
  QChar sw;
  return !IsSwitchAlias(word, sw);  // a switch alias reads on with the tokenizer
}

bool TPreprocessedPascalTokenizer::HandleSwitchList(QStringView Text) {
  bool first = true;
  qsizetype start = 0;
  for (;;) {
    const qsizetype comma = Text.indexOf(u',', start);
    const QStringView item = Text.mid(start, comma < 0 ? Text.size() - start : comma - start);
    if (!item.isEmpty()) {
      if (!HandleSwitch(item)) break;
      first = false;
    }
    if (comma < 0) break;
    start = comma + 1;
  }
  return !first;
}

bool TPreprocessedPascalTokenizer::HandleSwitch(QStringView Item) {
  if (Item.size() < 2) return false;
  const char16_t sw = Item[0].unicode();
  if (sw < u'A' || sw > u'Z') return false;
  const char16_t c = Item[1].unicode();
  int value;
  if (sw != u'A' && sw != u'Z' && (c == u'+' || c == u'-')) {
    value = c == u'+' ? 1 : 0;
  } else if (sw == u'A' || sw == u'Z') {
    if (c == u'+') {
      value = sw == u'A' ? 8 : 4;
    } else if (c == u'-') {
      value = 1;
    } else {
      // The whole number: "A16" is 16, not 1.
      qsizetype end = 1;
      while (end < Item.size() && Item[end] >= u'0' && Item[end] <= u'9') ++end;
      const int number = SmallNumber(Item.mid(1, end - 1));
      value = number == 8 && sw == u'Z' ? -1 : SizeSwitchValue(sw, number);
      if (value < 0) return false;
    }
  } else if (sw == u'Y') {
    value = c == u'D' ? 'D' : FContext->GetSwitches(QChar(sw));
  } else {
    return false;
  }
  if (FCurCondition) FContext->SetSwitches(QChar(sw), static_cast<uint8_t>(value));
  return true;
}

bool TPreprocessedPascalTokenizer::HandleDirectiveTokens(const QString& Directive) {
  if (Directive.size() <= 2) return false;
  TPascalTokenizer& t = *FDirectiveTokenizer;
  t.LoadCode(UpperCase(Directive));
  if (t.ReadToken() != tkIdent) return false;
  const QString word = t.Token();

  // The conditional directives count whether the code is active or not.
  switch (word[0].unicode()) {
    case u'E':
      if (word == u"ENDIF") return HandleEndIf();
      if (word == u"ELSE") return HandleElse();
      if (word == u"ELSEIF") return HandleElseIf();
      break;
    case u'I':
      if (word == u"IFDEF") return HandleIfDef();
      if (word == u"IFNDEF") return HandleIfNDef();
      if (word == u"IFOPT") return HandleIfOpt();
      if (word == u"IF") return HandleIf();
      if (word == u"IFEND") return HandleIfEnd();
      break;
    default:
      break;
  }
  if (!FCurCondition) return false;

  if (word == u"DEFINE" || word == u"UNDEF") {
    if (t.ReadIdent()) {
      FContext->SetIsDefined(t.Token(), word == u"DEFINE");
      return true;
    }
  } else if (word == u"INCLUDE" || word == u"I") {
    // The file name as written: the rest of the directive after the word.
    qsizetype start = 0;
    while (start < Directive.size() && Directive[start].unicode() <= 32) ++start;
    return IncludeFile(Directive.mid(start + word.size()));
  }
  HandleSwitchAlias(word);
  return false;
}

bool TPreprocessedPascalTokenizer::HandleIfDef() {
  if (!FDirectiveTokenizer->ReadIdent()) {
    ConditionError(QStringLiteral("Bad IFDEF condition"));
    return false;
  }
  PushCondition(FContext->GetIsDefined(FDirectiveTokenizer->TokenView()), cckIfDef);
  return true;
}

bool TPreprocessedPascalTokenizer::HandleIfNDef() {
  if (!FDirectiveTokenizer->ReadIdent()) {
    ConditionError(QStringLiteral("Bad IFNDEF condition"));
    return false;
  }
  PushCondition(!FContext->GetIsDefined(FDirectiveTokenizer->TokenView()), cckIfNDef);
  return true;
}

bool TPreprocessedPascalTokenizer::HandleIfOpt() {
  TPascalTokenizer& t = *FDirectiveTokenizer;
  bool wellFormed = false;
  bool value = false;
  if (t.ReadToken() == tkIdent && t.TokenView().size() == 1 && t.TokenView()[0] >= u'A' &&
      t.TokenView()[0] <= u'Z') {
    const QChar sw = t.TokenView()[0];
    if (t.ReadToken() == tkSymbol && (t.IsSymbolToken(u"+") || t.IsSymbolToken(u"-"))) {
      wellFormed = true;
      value = FContext->GetSwitches(sw) == (t.IsSymbolToken(u"+") ? 1 : 0);
    }
  }
  if (!wellFormed) ConditionError(QStringLiteral("Bad IFOPT condition"));
  PushCondition(value, cckIfOpt);
  return true;
}

bool TPreprocessedPascalTokenizer::HandleIf() {
  PushCondition(EvaluateIfExpression(), cckIf);
  return true;
}

bool TPreprocessedPascalTokenizer::HandleElse() {
  if (FConditions.empty()) {
    ConditionError(QStringLiteral("Unmatched ELSE"));
    return false;
  }
  TCompilationCondition& c = FConditions.back();
  if (c.BranchFound) {
    c.Value = false;
  } else {
    c.BranchFound = true;
    c.Value = true;
  }
  UpdateCurCondition();
  return true;
}

bool TPreprocessedPascalTokenizer::HandleElseIf() {
  if (FConditions.empty()) {
    ConditionError(QStringLiteral("Unmatched ELSEIF"));
    return false;
  }
  const size_t top = FConditions.size() - 1;
  if (FConditions[top].BranchFound) {
    FConditions[top].Value = false;
  } else {
    const bool value = EvaluateIfExpression();
    FConditions[top].Value = value;
    FConditions[top].BranchFound = value;
  }
  UpdateCurCondition();
  return true;
}

bool TPreprocessedPascalTokenizer::HandleEndIf() {
  PopCondition(cckIfDef);
  return true;
}

bool TPreprocessedPascalTokenizer::HandleIfEnd() {
  PopCondition(cckIf);
  return true;
}

void TPreprocessedPascalTokenizer::HandleSwitchAlias(QStringView Word) {
  QChar sw;
  if (IsSwitchAlias(Word, sw)) HandleSwitchAliasState(sw);
}

void TPreprocessedPascalTokenizer::HandleSwitchAliasState(QChar Switch) {
  TPascalTokenizer& t = *FDirectiveTokenizer;
  const TTokenKind kind = t.ReadToken();
  const char16_t sw = Switch.unicode();
  int value = -1;
  if (kind == tkIdent) {
    if (t.IsIdentToken(u"ON"))
      value = sw == u'A' ? 8 : sw == u'Z' ? 4 : 1;
    else if (t.IsIdentToken(u"OFF"))
      value = sw == u'A' || sw == u'Z' ? 1 : 0;
  } else if (kind == tkNumber && (sw == u'A' || sw == u'Z')) {
    value = SizeSwitchValue(sw, SmallNumber(t.TokenView()));
  }
  if (value >= 0) FContext->SetSwitches(Switch, static_cast<uint8_t>(value));
}

bool TPreprocessedPascalTokenizer::IsSwitchAlias(QStringView Word, QChar& Switch) {
  if (Word.isEmpty()) return false;
  for (int i = 0; i < 26; ++i) {
    if (!SwitchAliases[i].isEmpty() && Word == SwitchAliases[i]) {
      Switch = QChar(u'A' + i);
      return true;
    }
  }
  return false;
}

bool TPreprocessedPascalTokenizer::IncludeFile(const QString& FileName) {
  QString name = Trim(FileName);
  if (name.startsWith(u'\'')) {
    QString unquoted;
    for (qsizetype i = 1; i < name.size(); ++i) {
      if (name[i] == u'\'') {
        if (i + 1 < name.size() && name[i + 1] == u'\'') {
          unquoted += u'\'';
          ++i;
          continue;
        }
        break;
      }
      unquoted += name[i];
    }
    name = unquoted;
  }
  if (name.isEmpty()) return false;
  if (FStateStack.size() >= static_cast<size_t>(MaxIncludeDepth)) {
    ConditionError(Format(u"Include files nested too deeply: %s", {name}));
    return false;
  }
  QString code;
  if (!ResolveInclude(name, code) || code.isEmpty()) return false;
  // A file that is being read already would include itself again and again.
  if (!name.isEmpty()) {
    bool recursive = name == CurrentFileName();
    for (const TSuspendedState& suspended : FStateStack)
      recursive = recursive || name == suspended.State.FCurrentFileName;
    if (recursive) {
      ConditionError(Format(u"Recursive include file: %s", {name}));
      return false;
    }
  }
  const qsizetype cost = code.size() + IncludeFixedCost;
  if (cost > MaxIncludeCost - FIncludeCost) {
    ConditionError(Format(u"Too many or too large include files: %s", {name}));
    return false;
  }
  FIncludeCost += cost;
  DoIncludeEnter(name);
  PushState(code);
  SetCurrentFileName(name);
  return true;
}

bool TPreprocessedPascalTokenizer::ResolveInclude(QString& FileName, QString& IncludeCode) {
  IncludeCode.clear();
  if (!OnResolveInclude) return false;
  return OnResolveInclude(FileName, IncludeCode);
}

void TPreprocessedPascalTokenizer::PushState(const QString& Code) {
  // The lines move out of the snapshot, which would copy the whole text into one string and
  // split it again when reading returns. The current line stays valid: it keeps its own
  // reference to the text.
  auto lines = std::make_unique<TTokenizerLines>();
  lines->Assign(Lines());
  Lines()->Clear();
  FStateStack.push_back(TSuspendedState{TTokenizerState::Create(*this), std::move(lines)});
  FIncludeCost += FStateStack.back().Lines->Count();  // the includer's lines are copied
  LoadCode(Code);
}

bool TPreprocessedPascalTokenizer::PopState() {
  if (FStateStack.empty()) {
    FIncludeCost = 0;  // the end of the whole text
    return false;
  }
  DoIncludeLeave(CurrentFileName());
  const TSuspendedState suspended = std::move(FStateStack.back());
  FStateStack.pop_back();
  // Marking goes on across the end of the file as it stands: a declaration begun in the file
  // may end in the includer, and one begun before the file holds the file's text too.
  const bool marking = Marking();
  const QString marked = marking ? EndMark() : QString();
  suspended.State.Save(*this);
  Lines()->Assign(suspended.Lines.get());
  if (Marking()) EndMark();
  if (marking) {
    Mark();
    AppendMark(marked);
  }
  return true;
}

void TPreprocessedPascalTokenizer::PushCondition(bool Condition, TCompilationConditionKind Kind) {
  FConditions.push_back(TCompilationCondition{Condition, Condition, Kind});
  UpdateCurCondition();
}

void TPreprocessedPascalTokenizer::PopCondition(TCompilationConditionKind Kind) {
  if (FConditions.empty()) {
    ConditionError(QStringLiteral("Unmatched conditional define"));
    return;
  }
  if ((FConditions.back().Kind == cckIf) != (Kind == cckIf) && FContext->GetIsDefined(u"LEGACYIFEND")) {
    ConditionError(QStringLiteral("Unmatched conditional define"));
    return;
  }
  FConditions.pop_back();
  UpdateCurCondition();
}

void TPreprocessedPascalTokenizer::UpdateCurCondition() {
  FCurCondition = std::all_of(FConditions.begin(), FConditions.end(),
                              [](const TCompilationCondition& c) { return c.Value; });
}

bool TPreprocessedPascalTokenizer::EvaluateIfExpression() {
  TBooleanExpressionEvaluator evaluator(FDirectiveTokenizer.get());
  evaluator.OnEvaluateFactor = [this](const QString& Factor) { return EvaluateBooleanFactor(Factor); };
  return evaluator.Evaluate();
}

bool TPreprocessedPascalTokenizer::EvaluateBooleanFactor(const QString& Factor) {
  constexpr QStringView definedPrefix = u"DEFINED(";
  if (Factor.startsWith(definedPrefix, Qt::CaseInsensitive)) {
    const QStringView rest = QStringView(Factor).mid(definedPrefix.size());
    const qsizetype close = rest.indexOf(u')');
    return FContext->GetIsDefined(Trim(close < 0 ? rest : rest.left(close)));
  }
  if (SameText(Factor, u"True")) return true;
  return FContext->IsIfExpression(Factor);
}

void TPreprocessedPascalTokenizer::ConditionError(const QString& Msg) {
  const QStringView line = CurLineView();
  QString quoted;
  if (line.size() <= MaxMessageLineLength) {
    quoted = line.toString();
  } else {
    const qsizetype column = std::clamp<qsizetype>(TokenStartPos() - 1, 0, line.size());
    const qsizetype start = std::clamp<qsizetype>(column - MaxMessageLineLength / 4, 0, line.size() - MaxMessageLineLength);
    const qsizetype end = start + MaxMessageLineLength;
    if (start > 0) quoted += u"...";
    quoted += line.mid(start, MaxMessageLineLength);
    if (end < line.size()) quoted += u"...";
  }
  const QString text = Format(u"%s at line %d; column %d\r\n%s", {Msg, LineNr(), TokenStartPos(), quoted});
  if (!OnConditionError) throw ECompilationConditionError(text);
  OnConditionError(text);
}

void TPreprocessedPascalTokenizer::DoIncludeEnter(const QString& FileName) {
  if (OnIncludeEnter) OnIncludeEnter(FileName);
}

void TPreprocessedPascalTokenizer::DoIncludeLeave(const QString& FileName) {
  if (OnIncludeLeave) OnIncludeLeave(FileName);
}

// === TPascalPreprocessor =====================================================================

TPascalPreprocessor::TPascalPreprocessor() : FTokenizer(TPreprocessedPascalTokenizer::Create()) {
  FTokenizer->SetParserEvaluatesConditions(true);
}

TPascalPreprocessor::~TPascalPreprocessor() = default;

void TPascalPreprocessor::LoadCode(const QString& ACode) {
  FTokenizer->ClearConditionState();
  FTokenizer->LoadCode(ACode);
}

// === include files on disk ===================================================================

namespace {

// FindIncludeFile, with the signature of the file found (Unix).
QString FindIncludeFile(const QString& Name, const QString& Folder, TFileSignature* Signature) {
  QString name = Trim(Name);
  if (name.isEmpty()) return QString();
  name.replace(u'\\', u'/');
  // "C:\..." written on Windows: the drive has no meaning here, the path is absolute.
  if (name.size() >= 2 && name[1] == u':' && name[0].unicode() < 128 && name[0].isLetter()) {
    name.remove(0, 2);
    if (!name.startsWith(u'/')) name.prepend(u'/');
  }
  QString path;
  if (name.startsWith(u'/'))
    path = name;
  else if (Folder.isEmpty())
    path = QDir::current().filePath(name);
  else
    path = QDir(Folder).filePath(name);
  path = QDir::cleanPath(path.startsWith(u'/') ? path : QFileInfo(path).absoluteFilePath());
  if (IsRegularFile(path, Signature)) return path;

  // The deepest folder of the path that exists as written; from there each further part is
  // looked up as the folder spells it, without regard to case.
  QStringList tail;
  QString folder = path;
  TFolderSignature folderSignature{};
  bool haveSignature = false;
  do {
    const qsizetype slash = folder.lastIndexOf(u'/');
    if (slash < 0) return QString();
    tail.prepend(folder.mid(slash + 1));
    folder.truncate(slash);
#ifdef Q_OS_UNIX
    // The folder's signature tells that it exists, and saves its listing another look.
    haveSignature = !folder.isEmpty() && GetFolderSignature(folder, folderSignature);
  } while (!folder.isEmpty() && !haveSignature);
#else
  } while (!folder.isEmpty() && !IsFolder(folder));
#endif
  for (const QString& part : tail) {
    const QString entry = FindFolderEntry(folder.isEmpty() ? QStringLiteral("/") : folder, part,
                                          haveSignature ? &folderSignature : nullptr);
    haveSignature = false;
    if (entry.isEmpty()) return QString();
    folder += u'/' + entry;
  }
  return IsRegularFile(folder, Signature) ? folder : QString();
}


}  // namespace

QString FindIncludeFile(const QString& Name, const QString& Folder) {
  return FindIncludeFile(Name, Folder, nullptr);
}

bool LoadIncludeFile(QString& FileName, QString& IncludeCode, const QString& Folder) {
  TFileSignature found{};
  const QString path = FindIncludeFile(FileName, Folder, &found);
  if (path.isEmpty()) return false;
#ifdef Q_OS_UNIX
  // A file read before and unchanged since is not read again.
  {
    TCachedInclude cached;
    bool hit = false;
    {
      const std::lock_guard<std::mutex> guard(GIncludeFileCachesLock);
      hit = GIncludeFileCaches && GIncludeFileCaches->Includes.Find(path, found, cached);
    }
    if (hit) {
      FileName = path;
      IncludeCode = cached.Value();
      return true;
    }
  }
  TFileSignature read{};
#endif
  QString text;
  try {
    QFile file;
#ifdef Q_OS_UNIX
    // Opened without waiting, and read only when it is a regular file: a name that was
    // switched to a pipe or a device since it was found never blocks the reader.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !file.open(fd, QIODevice::ReadOnly, QFile::AutoCloseHandle)) {
      ::close(fd);
      return false;
    }
    read = FileSignature(st);
#else
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
#endif
    LoadStringFromStream(file, text);
  } catch (const Exception&) {
    return false;  // an encoding that cannot be read
  }
#ifdef Q_OS_UNIX
  {
    TCachedInclude entry = TIncludeCache::Entry(read, text);
    const std::lock_guard<std::mutex> guard(GIncludeFileCachesLock);
    LockedIncludeFileCaches().Includes.Store(path, std::move(entry));
  }
#endif
  FileName = path;
  IncludeCode = text;
  return true;
}

void ReleasePreprocessorCaches() {
#ifdef Q_OS_UNIX
  std::unique_ptr<TIncludeFileCaches> caches;
  {
    const std::lock_guard<std::mutex> guard(GIncludeFileCachesLock);
    caches = std::move(GIncludeFileCaches);
  }
  // Freed outside the lock: a parse on another thread need not wait for it.
#endif
}

int IncludeFileCacheEntries() {
#ifdef Q_OS_UNIX
  const std::lock_guard<std::mutex> guard(GIncludeFileCachesLock);
  return GIncludeFileCaches ? int(GIncludeFileCaches->Folders.size() + GIncludeFileCaches->Includes.Files.size()) : 0;
#else
  return 0;
#endif
}

}  // namespace kyx
