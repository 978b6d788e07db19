#include "Engine/ResStrUtils.h"

#include "Engine/IdentValidators.h"
#include "Engine/ParsingLocks.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Windows/ShellApi.h"
#include "World/ConfigStore.h"
#include "World/KvPaths.h"
#include "World/KvStrUtils.h"
#include "World/Kyx.Messaging.h"
#include "World/PropInfo.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <mutex>
#include <set>

namespace kyx {

namespace {

const QString SCharMapSection = QStringLiteral("ResStrWizardCharMap");
const QString SSharedSettingsFile = QStringLiteral("SharedSettings.ini");
const QString SInvalidStringConstant = QStringLiteral("Invalid string constant");
const QString SEditCharMap = QStringLiteral(
    "The Kyx resourcestring wizard allows defining\ra character map for special characters.\r"
    "This map is stored in SharedSettings.ini\rDo you want to edit that file now?\r"
    "After saving click \"Reload Char Map\".");

// The settings version whose shared data folder holds the shared settings file.
constexpr int SharedSettingsVersion = 15;

// The default character map, in the order the file holds it.
struct TDefaultMapping {
  char16_t C;
  const char16_t* Value;
};
constexpr TDefaultMapping DefaultCharMap[] = {
    {u'À', u"A"}, {u'Á', u"A"}, {u'Â', u"A"}, {u'Ä', u"AE"}, {u'Å', u"A"}, {u'Æ', u"AE"}, {u'Ç', u"C"},
    {u'È', u"E"}, {u'É', u"E"}, {u'Ê', u"E"}, {u'Ë', u"E"}, {u'Ì', u"I"}, {u'Í', u"I"}, {u'Î', u"I"},
    {u'Ï', u"I"}, {u'Ñ', u"N"}, {u'Ò', u"O"}, {u'Ó', u"O"}, {u'Ô', u"O"}, {u'Õ', u"O"}, {u'Ö', u"OE"},
    {u'Ø', u"O"}, {u'Ù', u"U"}, {u'Ú', u"U"}, {u'Û', u"U"}, {u'Ü', u"UE"}, {u'Ý', u"Y"}, {u'ß', u"ss"},
    {u'à', u"a"}, {u'á', u"a"}, {u'â', u"a"}, {u'ã', u"a"}, {u'ä', u"ae"}, {u'å', u"a"}, {u'æ', u"ae"},
    {u'ç', u"c"}, {u'è', u"e"}, {u'é', u"e"}, {u'ê', u"e"}, {u'ë', u"e"}, {u'ì', u"i"}, {u'í', u"i"},
    {u'î', u"i"}, {u'ï', u"i"}, {u'ñ', u"n"}, {u'ò', u"o"}, {u'ó', u"o"}, {u'ô', u"o"}, {u'õ', u"o"},
    {u'ö', u"oe"}, {u'ø', u"o"}, {u'ù', u"u"}, {u'ú', u"u"}, {u'û', u"u"}, {u'ü', u"ue"}, {u'ý', u"y"},
    {u'ÿ', u"y"},
};

// The default filters: assertions and lines tagged "do not localize"; a GUID in braces.
const QString SDefaultLineFilter =
    QStringLiteral("assert| #skip strings in assertions\r\n//[\\s]*do\\snot\\slocalize # skip tagged lines");
const QString SDefaultStringFilter =
    QStringLiteral("\\{[\\da-f]{8}\\-[\\da-f]{4}\\-[\\da-f]{4}\\-[\\da-f]{4}\\-[\\da-f]{12}\\}");
constexpr TRegExOptions DefaultRegExOptions{roIgnoreCase, roMultiLine, roIgnorePatternSpace, roNotEmpty};

// The global options while the unit runs.
std::unique_ptr<TResStrOptions>& OptionsInstance() {
  static std::unique_ptr<TResStrOptions> instance;
  return instance;
}

// The character map of the global options, or nullptr when the unit does not run (a filter
// used on its own counts without a map).
const TResStrOptions* OptionsOrNull() { return OptionsInstance().get(); }

void RegisterResStrTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterEnumType<TSectionType>(&SectionTypeInfo());
    RegisterEnumType<TResStrIdentifierCase>(&ResStrIdentifierCaseInfo());
    RegisterEnumType<TIdentifierScope>(&IdentifierScopeInfo());
  });
}

// --- literals --------------------------------------------------------------------------

// The value of a Pascal literal: quoted parts with doubled quotes, and character codes
// written as "#" with a decimal or "$" and a hexadecimal number, in any sequence. Text that
// starts with neither a quote nor "#" is taken as it is. False when a quoted part is not
// closed before the line ends; Value then holds what was decoded so far.
bool LiteralToValue(QStringView Literal, QString& Value) { return DecodeSourceLiteral(Literal, Value, true); }

QString LiteralToValue(QStringView Literal) {
  QString value;
  if (!LiteralToValue(Literal, value)) throw EConvertError(SInvalidStringConstant);
  return value;
}

// The upper-case letters that end a format specifier.
bool IsFormatSpecifierEnd(QChar C) {
  switch (C.unicode()) {
    case u'D': case u'E': case u'F': case u'G': case u'M':
    case u'N': case u'P': case u'S': case u'U': case u'X':
      return true;
    default:
      return false;
  }
}

// The character map of the global options; empty when the unit does not run (a filter used
// on its own counts without a map).
std::shared_ptr<const std::vector<TCharMapping>> CurrentCharMap() {
  if (const TResStrOptions* options = OptionsOrNull()) return options->CharMap();
  return std::make_shared<const std::vector<TCharMapping>>();
}

// --- positions in a text -------------------------------------------------------------

// Where the lines of a text begin, split as the tokenizer splits them (CR LF, CR or LF).
class TLineStarts {
public:
  explicit TLineStarts(const QString& Text) {
    FStarts.push_back(0);
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
      const QChar c = Text[i];
      if (c != u'\r' && c != u'\n') continue;
      if (c == u'\r' && i + 1 < n && Text[i + 1] == u'\n') ++i;
      FStarts.push_back(i + 1);
    }
  }
  // The 0-based offset in the text of a 1-based line and column.
  qsizetype Offset(int LineNr, int Column) const {
    const size_t line = static_cast<size_t>(std::max(LineNr, 1) - 1);
    const qsizetype start = line < FStarts.size() ? FStarts[line] : FStarts.back();
    return start + Column - 1;
  }
  // The 0-based offset where the line's text ends (its line break, or the end of the text).
  qsizetype LineEnd(const QString& Text, int LineIndex) const {
    const size_t next = static_cast<size_t>(LineIndex) + 1;
    if (next >= FStarts.size()) return Text.size();
    qsizetype end = FStarts[next] - 1;  // the break's last character
    if (end > 0 && Text[end] == u'\n' && Text[end - 1] == u'\r') --end;
    return end;
  }
  int LineCount() const { return static_cast<int>(FStarts.size()); }

private:
  std::vector<qsizetype> FStarts;
};

// A place found by the section locators: the line of a token and the position behind it.
struct TTokenPlace {
  int LineNr = 0;
  int Behind = 0;  // 1-based position in the text of the character behind the token

  static TTokenPlace Of(const TKvBaseTokenizer& Tokenizer, const TLineStarts& Lines) {
    TTokenPlace place;
    place.LineNr = Tokenizer.LineNr();
    // Offset(LineNr, CurPos) counts the characters before the one behind the token.
    place.Behind = static_cast<int>(Lines.Offset(Tokenizer.LineNr(), Tokenizer.CurPos()) + 1);
    return place;
  }
  int Position(bool AsLineNumber) const { return AsLineNumber ? LineNr : Behind; }
};

void CheckSectionType(TSectionType SectionType) {
  KYX_ASSERT(SectionType == stResourceString || SectionType == stConst,
             "Only resourcestring and const sections can be located");
}

// Where a literal must stay a literal, for the scan and the conversion alike: from
// "resourcestring" or "const" up to the next "begin" (the initialisers of constants and typed
// constants), and the places where only a true constant or a literal is allowed: the file names
// of a uses clause, the library and names of "external", the parameter lists of routine
// headings (default values), attribute arguments, case labels, initialised variables, and the
// parts of a literal joined with control characters ('ab'^M'cd').
class TIgnoreTracker {
public:
  // Takes every token in turn (comments and directives included); for a string token, whether
  // it must stay as it is.
  bool Keep(const TKvBaseTokenizer& T, TTokenKind Kind) {
    if (Kind == tkComment || Kind == tkDirective) return false;
    const QStringView token = T.TokenView();
    bool keep = false;
    if (Kind == tkIdent) {
      Identifier(token);
    } else if (Kind == tkSymbol) {
      Symbol(token);
    } else if (Kind == tkString) {
      keep = FIgnoring || FUses || FExternal || FParams || FAttributeDepth > 0 || FLabel ||
             (FVarSection && FPrev == u"=") || JoinedWithControlCharacter(T);
    }
    FPrevPrev = FPrev;
    FPrev = token.toString();
    FPrevKind = Kind;
    FPrevLine = T.TokenStartLine();
    FPrevEnd = T.TokenStartPos() + int(token.size());
    return keep;
  }
  bool Ignoring() const { return FIgnoring; }

private:
  static bool Is(QStringView Ident, const char16_t* Word) { return SameTextAscii(Ident, Word); }

  void Identifier(QStringView Ident) {
    if (FIgnoring) {
      if (Is(Ident, u"begin")) FIgnoring = false;
    } else if (Is(Ident, u"resourcestring") || Is(Ident, u"const")) {
      FIgnoring = true;
    }
    if (Is(Ident, u"uses")) FUses = true;
    if (Is(Ident, u"external")) FExternal = true;
    if (Is(Ident, u"procedure") || Is(Ident, u"function") || Is(Ident, u"constructor") ||
        Is(Ident, u"destructor") || Is(Ident, u"operator"))
      FHeading = true;
    if (!FParams && FBlocks.empty() && (Is(Ident, u"var") || Is(Ident, u"threadvar")))
      FVarSection = true;
    else if (Is(Ident, u"begin") || Is(Ident, u"type") || Is(Ident, u"const") || Is(Ident, u"resourcestring") ||
             Is(Ident, u"procedure") || Is(Ident, u"function") || Is(Ident, u"constructor") ||
             Is(Ident, u"destructor") || Is(Ident, u"implementation") || Is(Ident, u"initialization") ||
             Is(Ident, u"finalization") || Is(Ident, u"class") || Is(Ident, u"property"))
      FVarSection = false;
    // Blocks that end with "end", for the labels of case statements.
    if (Is(Ident, u"begin") || Is(Ident, u"try") || Is(Ident, u"asm")) {
      FBlocks.push_back(u'b');
    } else if (Is(Ident, u"record")) {
      FBlocks.push_back(u'r');
    } else if (Is(Ident, u"case")) {
      FBlocks.push_back(u'c');
    } else if (Is(Ident, u"of") && !FBlocks.empty() && FBlocks.back() == u'c') {
      FBlocks.back() = u'C';
      FLabel = true;
    } else if (Is(Ident, u"else") || Is(Ident, u"otherwise")) {
      FLabel = false;
    } else if (Is(Ident, u"end")) {
      FLabel = false;
      if (!FBlocks.empty()) {
        const QChar popped = FBlocks.back();
        FBlocks.pop_back();
        // A record's variant part ends with the record.
        if ((popped == u'c' || popped == u'C') && !FBlocks.empty() && FBlocks.back() == u'r') FBlocks.pop_back();
      }
    }
  }

  void Symbol(QStringView Symbol) {
    if (Symbol == u";") {
      FUses = false;
      FExternal = false;
      if (!FParams) FHeading = false;
      FLabel = !FParams && FParenDepth == 0 && !FBlocks.empty() && FBlocks.back() == u'C';
    } else if (Symbol == u":") {
      FLabel = false;
    } else if (Symbol == u"(") {
      if (FHeading && FParenDepth == 0) FParams = true;
      ++FParenDepth;
    } else if (Symbol == u")") {
      if (FParenDepth > 0 && --FParenDepth == 0) FParams = false;
    } else if (Symbol == u"[") {
      // An attribute stands where a declaration starts; an index or a set never does.
      const bool declarationStart =
          FAttributeDepth > 0 || FPrev.isEmpty() || FPrev == u";" || (FPrev == u"]" && FAttributeClosed) ||
          (FPrevKind == tkIdent &&
           QStringList{"type", "var", "const", "private", "protected", "public", "published", "strict", "automated",
                       "interface", "implementation", "begin"}
               .contains(FPrev.toLower()));
      if (declarationStart) ++FAttributeDepth;
      FAttributeClosed = false;
    } else if (Symbol == u"]") {
      if (FAttributeDepth > 0) {
        --FAttributeDepth;
        FAttributeClosed = FAttributeDepth == 0;
      } else {
        FAttributeClosed = false;
      }
    }
  }

  // 'ab'^M'cd': the parts cannot become identifiers one by one.
  bool JoinedWithControlCharacter(const TKvBaseTokenizer& T) const {
    const QStringView line = T.CurLineView();
    const qsizetype after = T.TokenStartPos() - 1 + T.TokenView().size();
    if (T.TokenStartLine() == T.LineNr() && after < line.size() && line[after] == u'^') return true;
    return FPrevPrev == u"^" && FPrev.size() == 1 && FPrevLine == T.TokenStartLine() && FPrevEnd == T.TokenStartPos();
  }

  bool FIgnoring = false;
  bool FUses = false;
  bool FExternal = false;
  bool FHeading = false;
  bool FParams = false;
  bool FVarSection = false;
  bool FLabel = false;
  bool FAttributeClosed = false;
  int FParenDepth = 0;
  int FAttributeDepth = 0;
  std::vector<QChar> FBlocks;
  QString FPrev;
  QString FPrevPrev;
  TTokenKind FPrevKind = tkNone;
  int FPrevLine = 0;
  int FPrevEnd = 0;
};

bool IsLiteralText(QStringView Token) { return !Token.isEmpty() && (Token[0] == u'\'' || Token[0] == u'#'); }

bool IsValidIdentifier(const QString& Value) {
  KYX_ASSERT(PascalLanguage, "The Pascal language is not initialised");
  return PascalLanguage->IdentValidator()->IsValidSimpleIdent(Value);
}

}  // namespace

// --- type information ----------------------------------------------------------------

const TEnumInfo& SectionTypeInfo() {
  static const TEnumInfo info(QStringLiteral("TSectionType"),
                              {QStringLiteral("stResourceString"), QStringLiteral("stConst"),
                               QStringLiteral("stUnlocalized"), QStringLiteral("stCustomMark")});
  return info;
}

const TEnumInfo& ResStrIdentifierCaseInfo() {
  static const TEnumInfo info(QStringLiteral("TResStrIdentifierCase"),
                              {QStringLiteral("icMixedcase"), QStringLiteral("icUppercase"),
                               QStringLiteral("icLowercase")});
  return info;
}

const TEnumInfo& IdentifierScopeInfo() {
  static const TEnumInfo info(QStringLiteral("TIdentifierScope"),
                              {QStringLiteral("risModuleInterface"), QStringLiteral("risModuleImplementation"),
                               QStringLiteral("risLocal"), QStringLiteral("risFile")});
  return info;
}

// --- TStringScanFilter -----------------------------------------------------------------

TStringScanFilter::TStringScanFilter()
    : FRegExOptions(DefaultRegExOptions),
      FLineFilter(SDefaultLineFilter),
      FStringFilter(SDefaultStringFilter),
      FLineRegEx(SDefaultLineFilter, DefaultRegExOptions),
      FStringRegEx(SDefaultStringFilter, DefaultRegExOptions) {}

TStringScanFilter::~TStringScanFilter() { OnScanFilterChange = nullptr; }

void TStringScanFilter::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TStringScanFilter*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  // The metrics handler takes its copy on the parsing worker and drops it there after the parse,
  // while the options keep theirs: the patterns are copied, not shared.
  SetCaseSensitive(src->CaseSensitive());
  SetLineFilter(UnsharedCopy(src->LineFilter()));
  SetMinStringLength(src->MinStringLength());
  SetStringFilter(UnsharedCopy(src->StringFilter()));
  SetUseLineFilter(src->UseLineFilter());
  SetUseStringFilter(src->UseStringFilter());
}

void TStringScanFilter::Changed() {
  if (OnScanFilterChange) OnScanFilterChange(this);
}

bool TStringScanFilter::TryCompile(const QString& PropName, const QString& Pattern, TRegEx& Target) {
  try {
    TRegEx regEx(Pattern, FRegExOptions);
    regEx.IsMatch(u"abc");
    Target = std::move(regEx);
    return true;
  } catch (const Exception& E) {
    TErrorDialogMessage::Execute(
        this, Format(u"%s\r%s is not a valid value for %s", {E.Message(), Pattern, PropName}));
    return false;
  }
}

void TStringScanFilter::SetCaseSensitive(bool Value) {
  if (Value == CaseSensitive()) return;
  if (Value)
    FRegExOptions.Exclude(roIgnoreCase);
  else
    FRegExOptions.Include(roIgnoreCase);
  // Only the case rule changes, which leaves a valid expression valid.
  FLineRegEx = TRegEx(FLineFilter, FRegExOptions);
  FStringRegEx = TRegEx(FStringFilter, FRegExOptions);
  Changed();
}

void TStringScanFilter::SetLineFilter(const QString& Value) {
  if (Trim(Value).isEmpty() || Value == FLineFilter) return;
  if (TryCompile(QStringLiteral("LineFilter"), Value, FLineRegEx)) FLineFilter = Value;
  Changed();
}

void TStringScanFilter::SetMinStringLength(int Value) {
  Value = std::clamp(Value, 1, 9);
  if (Value == FMinStringLength) return;
  FMinStringLength = Value;
  Changed();
}

void TStringScanFilter::SetStringFilter(const QString& Value) {
  if (Trim(Value).isEmpty() || Value == FStringFilter) return;
  if (TryCompile(QStringLiteral("StringFilter"), Value, FStringRegEx)) FStringFilter = Value;
  Changed();
}

void TStringScanFilter::SetUseLineFilter(bool Value) {
  if (Value == FUseLineFilter) return;
  FUseLineFilter = Value;
  Changed();
}

void TStringScanFilter::SetUseStringFilter(bool Value) {
  if (Value == FUseStringFilter) return;
  FUseStringFilter = Value;
  Changed();
}

bool TStringScanFilter::IsLineExcluded(QStringView Line) const { return FUseLineFilter && FLineRegEx.IsMatch(Line); }

bool TStringScanFilter::IsStringExcluded(QStringView Literal) const {
  if (StringIdentLength(Literal) < FMinStringLength) return true;
  return FUseStringFilter && FStringRegEx.IsMatch(Literal);
}

int TStringScanFilter::StringIdentLength(QStringView Literal) const {
  QString value;
  LiteralToValue(Literal, value);
  const auto charMap = CurrentCharMap();
  int count = 0;
  bool inFormat = false;
  QString replacement;
  for (const QChar c : value) {
    if (inFormat) {
      if (IsFormatSpecifierEnd(c)) inFormat = false;
    } else if (IsLetterOrDigitCharacter(c) || TResStrOptions::CheckCharMap(*charMap, c, replacement)) {
      ++count;
    } else if (c == u'%') {
      inFormat = true;
    }
  }
  return count;
}

void TStringScanFilter::Lock() { EnterParsingLock(); }

void TStringScanFilter::Unlock() { LeaveParsingLock(); }

// --- TResStrOptions ------------------------------------------------------------------

TResStrOptions::TResStrOptions()
    : FCharMap(std::make_shared<const std::vector<TCharMapping>>()),
      FIdentPrefix(QStringLiteral("S")),
      FModuleConcatStr(QStringLiteral("_")),
      FConstPrefix(FIdentPrefix),
      FUnlocalizedComment(QStringLiteral(" // do not localize")),
      FCustomMarkComment(QStringLiteral(" // TODO : check string")),
      FScanFilter(std::make_unique<TStringScanFilter>()) {
  RegisterResStrTypes();
  InitializeSharedSettings();
  ReloadCharMap();
}

TResStrOptions::~TResStrOptions() = default;

void TResStrOptions::LoadFromRegistry(TRegistry& R) {
  LoadInstanceFromRegistry(this, R);
  TParsingLockGuard lock;
  LoadInstanceFromRegistry(FScanFilter.get(), R);
}

void TResStrOptions::SaveToRegistry(TRegistry& R) {
  SaveInstanceToRegistry(this, R);
  SaveInstanceToRegistry(FScanFilter.get(), R);
}

QString TResStrOptions::SharedSettingsFileName() {
  return IncludeTrailingPathDelimiter(GetCorvaneSharedDir(SharedSettingsVersion)) + SSharedSettingsFile;
}

void TResStrOptions::InitializeSharedSettings() {
  // Without the file the map stays empty; the scan works all the same, so a file that
  // cannot be written is reported and start-up goes on.
  try {
    TUtf8IniFile ini(SharedSettingsFileName());
    ini.SetCaseSensitive(true);
    TStringList keys;
    ini.ReadSection(SCharMapSection, keys);
    if (keys.Count() > 0) return;
    for (const TDefaultMapping& m : DefaultCharMap)
      ini.WriteString(SCharMapSection, QString(QChar(m.C)), QString::fromUtf16(m.Value));
    ini.UpdateFile();
  } catch (const Exception& E) {
    TErrorDialogMessage::Execute(this, E.Message());
  }
}

void TResStrOptions::ReloadCharMap() {
  auto map = std::make_shared<std::vector<TCharMapping>>();
  const QString fileName = SharedSettingsFileName();
  if (FileExists(fileName)) {
    TUtf8IniFile ini(fileName);
    ini.SetCaseSensitive(true);
    TStringList lines;
    ini.ReadSectionValues(SCharMapSection, lines);
    for (int i = 0; i < lines.Count(); ++i) {
      const QString line = lines[i];
      const qsizetype eq = line.indexOf(u'=');
      if (eq != 1) continue;  // the key is exactly one character
      const QString value = line.mid(eq + 1);
      if (value.isEmpty()) continue;
      map->push_back(TCharMapping{line[0], value});
    }
  }
  std::lock_guard<std::mutex> guard(FCharMapLock);
  FCharMap = std::move(map);
}

std::shared_ptr<const std::vector<TCharMapping>> TResStrOptions::CharMap() const {
  std::lock_guard<std::mutex> guard(FCharMapLock);
  return FCharMap;
}

void TResStrOptions::EditResStrCharMap() {
  if (!TConfirmDialogMessage::Execute(this, SEditCharMap, false)) return;
  ShellOpen(SharedSettingsFileName());
}

bool TResStrOptions::CheckCharMap(QChar C, QString& Replacement) const {
  return CheckCharMap(*CharMap(), C, Replacement);
}

bool TResStrOptions::CheckCharMap(const std::vector<TCharMapping>& Map, QChar C, QString& Replacement) {
  for (const TCharMapping& m : Map) {
    if (m.C == C) {
      if (m.Value.isEmpty()) return false;
      Replacement = m.Value;
      return true;
    }
  }
  return false;
}

void TResStrOptions::SetIdentPrefix(const QString& Value) {
  if (Value.isEmpty() || IsValidIdentifier(Value)) FIdentPrefix = Value;
}

void TResStrOptions::SetModuleConcatStr(const QString& Value) {
  if (Value.isEmpty() || IsValidIdentifier(u'a' + Value)) FModuleConcatStr = Value;
}

void TResStrOptions::SetMaxIdentLength(int Value) { FMaxIdentLength = std::clamp(Value, 12, 512); }

void TResStrOptions::SetConstPrefix(const QString& Value) {
  if (Value.isEmpty() || IsValidIdentifier(Value)) FConstPrefix = Value;
}

TIdentifierScope TResStrOptions::DefaultStringScope() const {
  return LimitToAvailableStringScopes(FDefaultStringScope);
}

void TResStrOptions::SetDefaultStringScope(TIdentifierScope Value) {
  FDefaultStringScope = LimitToAvailableStringScopes(Value);
}

void TResStrOptions::SetScrollOffset(int Value) { FScrollOffset = std::clamp(Value, 0, 20); }

void TResStrOptions::SetWordConcatStr(const QString& Value) {
  if (Value.isEmpty() || IsValidIdentifier(u'a' + Value)) FWordConcatStr = Value;
}

void TResStrOptions::SetWrapWidth(int Value) { FWrapWidth = Value < 25 ? 24 : Value; }

TResStrOptions& ResStrOptions() {
  KYX_ASSERT(OptionsInstance(), "The resource-string options are not initialised");
  return *OptionsInstance();
}

TResStrOptions* ResStrOptionsOrNil() { return OptionsInstance().get(); }

// --- TStringTokenData, TStringTokenList -------------------------------------------------

TStringTokenData::TStringTokenData(const QString& AStringValue, int ALine, TSectionType AConversion)
    : FConversion(AConversion), FLine(ALine), FStringValue(AStringValue) {}

TStringTokenData::~TStringTokenData() = default;

const TPublishedClass& TStringTokenData::PublishedClass() const {
  static const std::unique_ptr<TPublishedClass> cls = [] {
    auto c = std::make_unique<TPublishedClass>(QStringLiteral("TStringTokenData"), QStringLiteral("ResStrUtils"));
    c->Add(PublishedProperty(QStringLiteral("Conversion"), &TStringTokenData::Conversion,
                             &TStringTokenData::SetConversion, &SectionTypeInfo()));
    c->Add(PublishedProperty(QStringLiteral("Identifier"), &TStringTokenData::Identifier,
                             &TStringTokenData::SetIdentifier));
    c->Add(PublishedProperty(QStringLiteral("Line"), &TStringTokenData::Line, &TStringTokenData::SetLine));
    c->Add(PublishedProperty(QStringLiteral("Multiplicity"), &TStringTokenData::Multiplicity,
                             &TStringTokenData::SetMultiplicity));
    c->Add(PublishedProperty(QStringLiteral("StringValue"), &TStringTokenData::StringValue,
                             &TStringTokenData::SetStringValue));
    return c;
  }();
  return *cls;
}

void TStringTokenList::AddStringToken(const QString& Literal, int Line) {
  int index;
  if (FindStringToken(Literal, index)) {
    TStringTokenData* item = Items(index);
    item->SetMultiplicity(item->Multiplicity() + 1);
    return;
  }
  Add(new TStringTokenData(Literal, Line, ResStrOptions().DefaultConversion()));
}

void TStringTokenList::AssignIdentifiers() {
  // Identifiers of an earlier assignment do not count: every entry is made anew, unique
  // among the entries before it. The identifiers taken so far are kept case-folded, and for
  // each base the next number to try, so that many literals of the same base do not try
  // every taken number again.
  QSet<QString> taken;
  QHash<QString, int> nextNumber;
  taken.reserve(Count());
  for (int i = 0; i < Count(); ++i) {
    TStringTokenData* item = Items(i);
    const QString base = CreateResStr(item->StringValue(), item->Conversion() == stConst);
    QString ident = base;
    if (taken.contains(ident.toCaseFolded())) {
      const QString baseKey = base.toCaseFolded();
      int& n = nextNumber[baseKey];
      do {
        ident = base + u'_' + QString::number(++n);
      } while (taken.contains(ident.toCaseFolded()));
    }
    taken.insert(ident.toCaseFolded());
    item->SetIdentifier(ident);
  }
}

bool TStringTokenList::FindStringToken(QStringView Literal, int& Index) const {
  for (int i = 0; i < Count(); ++i) {
    if (Items(i)->StringValue() == Literal) {
      Index = i;
      return true;
    }
  }
  return false;
}

bool TStringTokenList::FindIdentifier(QStringView Identifier, int& Index) const {
  for (int i = 0; i < Count(); ++i) {
    if (SameText(Items(i)->Identifier(), Identifier)) {
      Index = i;
      return true;
    }
  }
  return false;
}

int TStringTokenList::TotalStringCount() const {
  int total = 0;
  for (int i = 0; i < Count(); ++i) total += Items(i)->Multiplicity();
  return total;
}

// --- scan and conversion ------------------------------------------------------------

QString CreateResStr(QStringView Literal, bool AsConst) {
  const TResStrOptions& options = ResStrOptions();
  QString value;
  LiteralToValue(Literal, value);
  QString result;
  if (options.PrefixModuleName() && !options.ModulePrefix().isEmpty())
    result = options.ModulePrefix() + options.ModuleConcatStr();
  const auto charMap = options.CharMap();
  bool inFormat = false;
  bool newWord = true;
  QString text;
  for (const QChar c : value) {
    if (inFormat) {
      if (IsFormatSpecifierEnd(c.toUpper())) inFormat = false;
      continue;
    }
    if (!TResStrOptions::CheckCharMap(*charMap, c, text)) {
      if (IsLetterOrDigitCharacter(c)) {
        text = c;
      } else {
        newWord = true;
        if (c == u'%') inFormat = true;
        continue;
      }
    }
    if (newWord) {
      text[0] = text[0].toUpper();
      if (!result.isEmpty()) result += options.WordConcatStr();
      newWord = false;
    }
    result += text;
  }
  result.truncate(options.MaxIdentLength());
  switch (options.IdentCase()) {
    case icUppercase: result = UpperCase(result); break;
    case icLowercase: result = LowerCase(result); break;
    case icMixedcase: break;
  }
  return (AsConst ? options.ConstPrefix() : options.IdentPrefix()) + result;
}

namespace {

// The entries of a list by their text, each text with its first entry (as a search from the
// start finds it): the scans below look up every literal of a unit, which a search of the
// list would make quadratic in the number of distinct literals.
QHash<QString, int> EntriesByText(const TStringTokenList& List) {
  QHash<QString, int> index;
  index.reserve(List.Count());
  for (int i = List.Count() - 1; i >= 0; --i) index.insert(List.Items(i)->StringValue(), i);
  return index;
}

}  // namespace

void CollectResStrings(TStringTokenList& List, const QString& Code) {
  const TStringScanFilter& filter = ResStrOptions().ScanFilter();
  const TSectionType defaultConversion = ResStrOptions().DefaultConversion();
  QHash<QString, int> entries = EntriesByText(List);
  auto tokenizer = TPascalTokenizer::Create(Code);
  tokenizer->SetUseErrorToken(true);
  TIgnoreTracker ignore;
  for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken()) {
    const bool keep = ignore.Keep(*tokenizer, kind);
    if (kind == tkIdent || ignore.Ignoring()) continue;
    if (kind == tkError) {
      // A literal that is not closed before its line ends.
      if (IsLiteralText(tokenizer->TokenView())) throw EConvertError(SInvalidStringConstant);
      continue;
    }
    if (kind != tkString || keep) continue;
    const QString literal = tokenizer->Token();
    if (LiteralToValue(literal).size() < filter.MinStringLength()) continue;
    if (CreateResStr(literal, false).size() < 2) continue;
    if (filter.IsLineExcluded(tokenizer->CurLineView())) continue;
    if (filter.IsStringExcluded(literal)) continue;
    // AddStringToken's rule, through the index.
    const auto found = entries.constFind(literal);
    if (found != entries.cend()) {
      TStringTokenData* item = List.Items(*found);
      item->SetMultiplicity(item->Multiplicity() + 1);
      continue;
    }
    List.Add(new TStringTokenData(literal, tokenizer->LineNr() - 1, defaultConversion));
    entries.insert(literal, List.Count() - 1);
  }
}

uint8_t EditStringIdentTypes(TStringTokenList& List, TEditorInterface* EditorInterface) {
  List.AssignIdentifiers();
  TStringIdentTypesWrapper wrapper(&List, EditorInterface);
  if (!wrapper.Edit()) Abort();
  return wrapper.Result;
}

bool ConvertToResStrings(TStringTokenList& List, QString& Code, int& NrConverted, int& NrMarked) {
  const TStringScanFilter& filter = ResStrOptions().ScanFilter();
  const QString original = Code;
  const TLineStarts lines(original);
  std::set<int> customLines;
  std::set<int> unlocalizedLines;
  const QHash<QString, int> entries = EntriesByText(List);
  QString result;
  result.reserve(original.size());
  qsizetype copied = 0;  // the part of the original already taken over into the result
  int converted = 0;

  auto tokenizer = TPascalTokenizer::Create(original);
  tokenizer->SetUseErrorToken(true);
  TIgnoreTracker ignore;
  for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken()) {
    if (ignore.Keep(*tokenizer, kind) || kind != tkString) continue;
    const QStringView literal = tokenizer->TokenView();
    const auto found = entries.constFind(literal.toString());
    if (found == entries.cend()) continue;
    const int index = *found;
    if (filter.IsLineExcluded(tokenizer->CurLineView()) || filter.IsStringExcluded(literal)) continue;
    const TStringTokenData* item = List.Items(index);
    const int line = tokenizer->LineNr() - 1;
    switch (item->Conversion()) {
      case stResourceString:
      case stConst: {
        // An entry without an identifier would leave a hole in the code: it stays as it is.
        if (item->Identifier().isEmpty()) break;
        const qsizetype start = lines.Offset(tokenizer->LineNr(), tokenizer->TokenStartPos());
        result.append(QStringView(original).mid(copied, start - copied));
        result.append(item->Identifier());
        copied = start + literal.size();
        ++converted;
        break;
      }
      case stUnlocalized: unlocalizedLines.insert(line); break;
      case stCustomMark: customLines.insert(line); break;
    }
  }
  result.append(QStringView(original).mid(copied));

  const int marked = static_cast<int>(customLines.size() + unlocalizedLines.size());
  if (marked > 0) {
    // Comments go at the line ends, last line first, so that the line ends found before
    // stay valid; the line breaks themselves are kept.
    const TLineStarts newLines(result);
    std::set<int> markedLines(customLines);
    markedLines.insert(unlocalizedLines.begin(), unlocalizedLines.end());
    const TResStrOptions& options = ResStrOptions();
    for (auto it = markedLines.rbegin(); it != markedLines.rend(); ++it) {
      if (*it >= newLines.LineCount()) continue;
      QString comment;
      if (customLines.count(*it)) comment += options.CustomMarkComment();
      if (unlocalizedLines.count(*it)) comment += options.UnlocalizedComment();
      result.insert(newLines.LineEnd(result, *it), comment);
    }
  }
  Code = result;
  NrConverted += converted;
  NrMarked += marked;
  return converted > 0 || marked > 0;
}

// --- sections and scopes ---------------------------------------------------------------

bool LocateIntfSectionPos(const QString& Code, bool& SectionFound, TSectionType SectionType, bool AsLineNumber,
                          int& Position) {
  CheckSectionType(SectionType);
  SectionFound = false;
  const TLineStarts lines(Code);
  auto tokenizer = TPascalTokenizer::Create(Code);
  tokenizer->SetUseErrorToken(true);
  tokenizer->SetFilter(TTokens{tkComment, tkDirective, tkString, tkKvTag});
  // Error tokens cannot be filtered; they are passed over here.
  auto next = [&tokenizer] {
    TTokenKind kind;
    do kind = tokenizer->ReadToken();
    while (kind == tkError);
    return kind;
  };

  if (next() != tkIdent ||
      !(SameTextAscii(tokenizer->TokenView(), u"unit") || SameTextAscii(tokenizer->TokenView(), u"namespace")))
    return false;
  TTokenKind kind;
  do kind = next();
  while (kind != tkNone && !(kind == tkIdent && SameTextAscii(tokenizer->TokenView(), u"interface")));
  if (kind == tkNone) return false;
  const TTokenPlace intfPlace = TTokenPlace::Of(*tokenizer, lines);

  bool inUses = false;
  bool haveUsesEnd = false;
  TTokenPlace usesEnd;
  const TReservedWord wanted = SectionResWords[SectionType];
  for (kind = next(); kind != tkNone; kind = next()) {
    if (kind == tkSymbol) {
      if (inUses && tokenizer->TokenView() == u";") {
        usesEnd = TTokenPlace::Of(*tokenizer, lines);
        haveUsesEnd = true;
        inUses = false;
      }
      continue;
    }
    TReservedWord word;
    if (kind != tkIdent || !IsMainResWord(tokenizer->TokenView(), word)) continue;
    if (word == rwUses) {
      inUses = true;
      continue;
    }
    if (word == wanted) {
      SectionFound = true;
      Position = TTokenPlace::Of(*tokenizer, lines).Position(AsLineNumber);
      return true;
    }
    if (word == rwConst || word == rwResourceString) continue;
    break;  // another declaration block: an existing section would come too late
  }
  Position = (haveUsesEnd ? usesEnd : intfPlace).Position(AsLineNumber);
  return true;
}

int LocateSectionPos(const QString& Code, bool& SectionFound, TSectionType SectionType, bool AsLineNumber) {
  CheckSectionType(SectionType);
  SectionFound = false;
  const TLineStarts lines(Code);
  auto tokenizer = TPascalTokenizer::Create(Code);
  tokenizer->SetUseErrorToken(true);

  const QStringView wanted = StrSectionTypes[SectionType];
  bool firstIdent = true;
  bool codeStarted = false;
  TTokenPlace codeStart;
  bool inUses = false;
  bool usesInCode = false;  // the open uses clause lies in the code part
  bool haveLastUses = false;
  TTokenPlace lastUsesEnd;
  bool haveCodeUses = false;
  TTokenPlace codeUsesEnd;
  for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken()) {
    if (kind == tkSymbol) {
      if (inUses && tokenizer->TokenView() == u";") {
        lastUsesEnd = TTokenPlace::Of(*tokenizer, lines);
        haveLastUses = true;
        if (usesInCode) {
          codeUsesEnd = lastUsesEnd;
          haveCodeUses = true;
        }
        inUses = false;
      }
      continue;
    }
    if (kind != tkIdent) continue;
    const QStringView ident = tokenizer->TokenView();
    // "program" and "library" open the code part only as the first word of the text; later
    // "library" is a hint directive.
    const bool opensCode = SameTextAscii(ident, u"implementation") ||
                           (firstIdent && (SameTextAscii(ident, u"program") || SameTextAscii(ident, u"library")));
    firstIdent = false;
    if (opensCode) {
      codeStarted = true;
      codeStart = TTokenPlace::Of(*tokenizer, lines);
      continue;
    }
    if (SameTextAscii(ident, u"uses")) {
      inUses = true;
      usesInCode = codeStarted;
      continue;
    }
    if (!codeStarted) continue;
    TMethodKind methodKind;
    if (StrToPascalMethodKind(ident, methodKind)) break;
    if (SameTextAscii(ident, wanted)) {
      SectionFound = true;
      return TTokenPlace::Of(*tokenizer, lines).Position(AsLineNumber);
    }
  }
  if (codeStarted) return (haveCodeUses ? codeUsesEnd : codeStart).Position(AsLineNumber);
  return haveLastUses ? lastUsesEnd.Position(AsLineNumber) : 0;
}

TIdentifierScope LimitToAvailableScopes(TIdentifierScope Scope, TIdentifierScopes Available) {
  for (int s = Scope; s <= risFile; ++s)
    if (Available.Contains(static_cast<TIdentifierScope>(s))) return static_cast<TIdentifierScope>(s);
  return Scope;
}

TIdentifierScope LimitToAvailableStringScopes(TIdentifierScope Scope) {
  return LimitToAvailableScopes(Scope, AllIdentifierScopes);
}

void InitResStrScopeData(TResStrScopeData& Data, TTokenKind TokenKind, const QString& Token,
                         const QString& Identifier) {
  Data = TResStrScopeData();
  Data.TokenKind = TokenKind;
  Data.Token = Token;
  Data.Identifier = Identifier;
  Data.FileName = ResStrOptions().DefaultStringFile();
  Data.Scope = ResStrOptions().DefaultStringScope();
}

TCodeSectionKind SectionTypeToCodeSectionKind(TSectionType Value) {
  switch (Value) {
    case stConst: return cskConst;
    case stResourceString: return cskResourceString;
    default: break;
  }
  AssertFailed(QStringLiteral("Only resourcestring and const sections have a code section kind"), __FILE__, __LINE__);
}

// --- start-up -----------------------------------------------------------------------

void InitializeResStrUtils() {
  RegisterResStrTypes();
  if (!OptionsInstance()) OptionsInstance() = std::make_unique<TResStrOptions>();
}

void FinalizeResStrUtils() { OptionsInstance().reset(); }

}  // namespace kyx
