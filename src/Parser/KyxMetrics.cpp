// Live metrics: the options, the registration of the handler class and the two handlers.
#include "Parser/KyxMetrics.h"

#include "Engine/CodeItems.h"
#include "Engine/Kyx.PascalPreprocessors.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParseMessages.h"
#include "Engine/ParsingLocks.h"
#include "Engine/ProcItems.h"
#include "Engine/ResStrUtils.h"
#include "Parser/CustomPascalExplorers.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Windows/Registry.h"
#include "World/PropInfo.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace kyx {

namespace {

// The hint category of each metric, in ordinal order.
const std::array<QString, 12>& MetricCategories() {
  // TKyxMetric ordinals index this array, so a metric added to the enum needs an entry at the same
  // position here and in KyxMetricTypeInfo. The blank entry at index 9 belongs to
  // mtUnwiredEventhandlers.
  static const std::array<QString, 12> categories = {
      QStringLiteral("Long methods"),   QStringLiteral("Long param lists"),
      QStringLiteral("Many nested procedures"), QStringLiteral("Long lines"),
      QStringLiteral("Magic numbers"),  QStringLiteral("Hard coded strings"),
      QStringLiteral("TODO"),           QStringLiteral("Wrapped declarations"),
      QStringLiteral("Void class sections"), QString(),
      QStringLiteral("with statements"), QStringLiteral("Anonymous methods")};
  return categories;
}

// The one options object; made and freed under the parsing lock, read by parses under it.
std::unique_ptr<TKyxLiveMetricsOptions>& OptionsInstance() {
  // Being local to the function, the pointer is constructed on first use, whatever order the
  // program's static objects are initialized in.
  static std::unique_ptr<TKyxLiveMetricsOptions> instance;
  return instance;
}

// Kinds that never give a wrapped-declaration hint.
constexpr TCodeItems NotWrappedKinds = ClassKinds + TCodeItems{ckUses, ckUnhandledType, ckVariantSection};
// The members that make a "type" section of a class non-empty.

bool IsIdentChar(QChar C) { return C == u'_' || (C.unicode() < 128 && C.isLetterOrNumber()); }

// Text up to (not including) the first identifier "do" outside string literals and comments.
QStringView CutBeforeDo(QStringView Text) {
  const qsizetype n = Text.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = Text[i];
    if (c == u'\'') {
      const qsizetype close = Text.indexOf(u'\'', i + 1);
      // An unclosed literal or brace comment hides the rest of the line, so the search ends and
      // the whole text is returned.
      if (close < 0) break;
      i = close + 1;
    } else if (c == u'{') {
      const qsizetype close = Text.indexOf(u'}', i + 1);
      if (close < 0) break;
      i = close + 1;
    } else if (c == u'/' && i + 1 < n && Text[i + 1] == u'/') {
      break;
    } else if (IsIdentChar(c)) {
      const qsizetype start = i;
      while (i < n && IsIdentChar(Text[i])) ++i;
      // Whole identifiers are compared, so in "with Foo.DoIt do begin" the "DoIt" is passed over
      // and the result is "with Foo.DoIt ", still with its trailing blank.
      if (Text.mid(start, i - start).compare(u"do", Qt::CaseInsensitive) == 0) return Text.left(start);
    } else {
      ++i;
    }
  }
  return Text;
}

// The value of a hexadecimal number written as "$" and digits; 0 when it cannot be read.
quint64 HexValue(QStringView Number) {
  bool ok = false;
  // "$FF" loses its "$" and gives 255. Digits that do not fit 64 bits fail the conversion and give
  // 0, which MethodNumberToken does not report.
  const quint64 value = Number.mid(1).toULongLong(&ok, 16);
  return ok ? value : 0;
}

}  // namespace

// --- the metrics --------------------------------------------------------------------------

const TEnumInfo& KyxMetricTypeInfo() {
  static const TEnumInfo info(
      QStringLiteral("TKyxMetric"),
      {QStringLiteral("mtLongMethods"), QStringLiteral("mtLongParams"), QStringLiteral("mtNestedProcs"),
       QStringLiteral("mtLongLines"), QStringLiteral("mtMagicNumbers"), QStringLiteral("mtHardCodedStrings"),
       QStringLiteral("mtTODOItems"), QStringLiteral("mtWrappedDeclaration"), QStringLiteral("mtClassInterface"),
       QStringLiteral("mtUnwiredEventhandlers"), QStringLiteral("mtWithStatements"),
       QStringLiteral("mtAnonymousMethods")});
  return info;
}

QString KyxMetricCategory(TKyxMetric Metric) {
  // The range check turns an ordinal beyond the table into a null string instead of an
  // out-of-bounds read.
  return Metric < MetricCategories().size() ? MetricCategories()[Metric] : QString();
}

// --- TKyxMetricsOptions ----------------------------------------------------------------------

TKyxMetricsOptions::TKyxMetricsOptions() = default;
TKyxMetricsOptions::~TKyxMetricsOptions() = default;

const TPublishedClass& TKyxMetricsOptions::PublishedTable() {
  static const std::unique_ptr<TPublishedClass> table = [] {
    using P = TKyxMetricsOptions;
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TKyxMetricsOptions"), QStringLiteral("KyxMetrics"));
    // The stored set is that of the disabled metrics, so an empty set switches all twelve on.
    // KyxMetricTypeInfo supplies the member names.
    t->Add(PublishedProperty(QStringLiteral("DisabledMetrics"), &P::DisabledMetrics, &P::SetDisabledMetrics,
                             &KyxMetricTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("LongLine"), &P::LongLine, &P::SetLongLine));
    t->Add(PublishedProperty(QStringLiteral("LongMethod"), &P::LongMethod, &P::SetLongMethod));
    t->Add(PublishedProperty(QStringLiteral("LongParams"), &P::LongParams, &P::SetLongParams));
    t->Add(PublishedProperty(QStringLiteral("NestedProcs"), &P::NestedProcs, &P::SetNestedProcs));
    return t;
  }();
  return *table;
}

void TKyxMetricsOptions::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TKyxMetricsOptions*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  // Copying goes through the setters, so the limits are enforced again and Change runs for each
  // integer that differs. The disabled set is complemented twice, once by the getter and once by
  // the setter, and arrives unchanged.
  SetDisabledMetrics(src->DisabledMetrics());
  SetLongLine(src->LongLine());
  SetLongMethod(src->LongMethod());
  SetLongParams(src->LongParams());
  SetNestedProcs(src->NestedProcs());
}

void TKyxMetricsOptions::Change() {}

void TKyxMetricsOptions::SetThreshold(int32_t& Field, int Value) {
  // The value is raised before the comparison: setting 0 on a field that already holds 1 counts as
  // no change, and Change is not called.
  if (Value < 1) Value = 1;
  if (Field == Value) return;
  Field = Value;
  Change();
}

// --- TKyxLiveMetricsOptions ------------------------------------------------------------------

TKyxLiveMetricsOptions::TKyxLiveMetricsOptions() = default;
TKyxLiveMetricsOptions::~TKyxLiveMetricsOptions() = default;

const TPublishedClass& TKyxLiveMetricsOptions::PublishedTable() {
  static const std::unique_ptr<TPublishedClass> table = [] {
    using P = TKyxLiveMetricsOptions;
    // The base table is passed as the parent, which puts the five inherited properties beside
    // ForceVisible.
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TKyxLiveMetricsOptions"), QStringLiteral("KyxMetrics"),
                                               &TKyxMetricsOptions::PublishedTable());
    t->Add(PublishedProperty(QStringLiteral("ForceVisible"), &P::ForceVisible, &P::SetForceVisible));
    return t;
  }();
  return *table;
}

void TKyxLiveMetricsOptions::Assign(const TPersistent* Source) {
  TKyxMetricsOptions::Assign(Source);
  // A source with plain metrics options has no ForceVisible, so the current value stays.
  if (const auto* src = dynamic_cast<const TKyxLiveMetricsOptions*>(Source)) SetForceVisible(src->ForceVisible());
}

void TKyxLiveMetricsOptions::BeginUpdate() {
  // The lock is taken before the count rises, and EndUpdate lowers the count before it lets go, so
  // the count changes only while the lock is held. A BeginUpdate without its EndUpdate leaves the
  // parsing lock held and stalls the parses that need it; TKyxMetricsOptionsUpdate pairs the two
  // by scope.
  EnterParsingLock();
  FUpdateCnt.fetch_add(1);
}

void TKyxLiveMetricsOptions::EndUpdate() {
  FUpdateCnt.fetch_sub(1);
  LeaveParsingLock();
}

void TKyxLiveMetricsOptions::LoadFromRegistry(TRegistry& R) {
  // The guard object ends the update on every way out of the function, also when loading throws.
  TKyxMetricsOptionsUpdate update(*this);
  LoadInstanceFromRegistry(static_cast<IPublished*>(this), R);
}

void TKyxLiveMetricsOptions::SaveToRegistry(TRegistry& R) { SaveInstanceToRegistry(static_cast<IPublished*>(this), R); }

// The pointer is borrowed and goes stale once FinalizeKyxMetrics has run. Code that can run beside
// the main thread has to hold the parsing lock from this call until it has finished with the
// object, as PrepareReparse does.
TKyxLiveMetricsOptions* KyxMetricsOptions() { return OptionsInstance().get(); }

// --- TKyxMetricsHandler ----------------------------------------------------------------------

TKyxMetricsHandler::TKyxMetricsHandler(TModuleExplorer* AExplorer)
    : TExplorerMetricsHandler(AExplorer), FOptions(std::make_unique<TKyxMetricsOptions>()) {}

TKyxMetricsHandler::~TKyxMetricsHandler() = default;

namespace {

// The place whose enclosing items name Item: its declaration when it is linked to one.
const TCodeItem* NamingPlace(const TCodeItem* Item) {
  return Item->LinkedDeclaration() ? Item->LinkedDeclaration() : Item;
}

// The class path written before the name of a method implementation that is not (yet) linked
// to its declaration: while the parser reads a body, nothing is linked yet.
const QString* UnlinkedClassPath(const TCodeItem* Place) {
  const auto* impl = dynamic_cast<const TMethodImplItem*>(Place);
  return impl && !impl->Decl() && !impl->BaseClass().isEmpty() ? &impl->BaseClass() : nullptr;
}

}  // namespace

// Walks outwards from the item and puts each enclosing name in front. For a routine Inner nested
// in the method M of class TA, the first step gives "M.Inner". If M is linked, the walk goes on
// from its declaration inside TA and gives "TA.M.Inner"; if M is not linked yet, the class path
// written in its header gives the same result.
QString TKyxMetricsHandler::ItemName(const TCodeItem* Item) {
  if (!Item) return QString();
  QString result = Item->Name();
  const TCodeItem* place = NamingPlace(Item);
  for (;;) {
    // The written path already holds everything that belongs before the method name, so the walk
    // ends here. Going on through the parents would only reach the surroundings of the
    // implementation, not the class.
    if (const QString* classPath = UnlinkedClassPath(place)) return *classPath + u'.' + result;
    const TCodeItem* parent = place->Parent();
    if (!parent || parent->Kind() == ckModule || parent->Kind() == ckNameSpace) break;
    result = parent->Name() + u'.' + result;
    place = NamingPlace(parent);
  }
  return result;
}

// Scans once and counts separators at the outermost level. For "A, B: Integer; C: TDict<string,
// Integer>" the count starts at 1, the first comma makes it 2 and the semicolon 3; the last comma
// lies inside angle brackets and is ignored, so the result is 3.
int TKyxMetricsHandler::ParamCount(QStringView Parameters) {
  if (Parameters.trimmed().isEmpty()) return 0;
  int count = 1;
  int nesting = 0;  // parentheses and brackets
  int generic = 0;  // angle brackets of generic arguments
  const qsizetype n = Parameters.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = Parameters[i];
    switch (c.unicode()) {
      case u'\'': {
        const qsizetype close = Parameters.indexOf(u'\'', i + 1);
        i = close < 0 ? n : close;  // a doubled quote is a closed and an opened literal
        break;
      }
      case u'(':
      case u'[':
        ++nesting;
        break;
      case u')':
      case u']':
        // A closing bracket without a partner is ignored. A negative nesting would differ from 0
        // and stop all later separators from counting.
        if (nesting > 0) --nesting;
        break;
      case u'<':
        // "<=" and "<>" compare; any other "<" opens generic arguments.
        if (i + 1 < n && (Parameters[i + 1] == u'=' || Parameters[i + 1] == u'>'))
          ++i;
        else
          ++generic;
        break;
      case u'>':
        if (i + 1 < n && Parameters[i + 1] == u'=')
          ++i;
        else if (generic > 0)
          --generic;
        break;
      case u';':
        // A parameter group ends here whatever an unbalanced "<" before it opened.
        if (nesting == 0) {
          ++count;
          // Clearing the count keeps a "<" used as a comparison in one group's default value from
          // hiding the commas of the groups after it.
          generic = 0;
        }
        break;
      case u',':
        if (nesting == 0 && generic == 0) ++count;
        break;
      default:
        break;
    }
  }
  return count;
}

TMessageDetails* TKyxMetricsHandler::AddHint(TKyxMetric Metric, const QString& Text, int LineNr, int Column) {
  TMessageDetails* hint = FMetricsHints->AddMessage(Text, LineNr, Column, smtInfo);
  hint->SetCategory(KyxMetricCategory(Metric));
  return hint;
}

bool TKyxMetricsHandler::InIncludedItem(const TCodeItem* Item) {
  // The walk starts at the parent, so an include marker itself does not count as lying in an
  // included file. A null item gives false.
  for (const TCodeItem* parent = Item ? Item->Parent() : nullptr; parent; parent = parent->Parent())
    if (dynamic_cast<const TIncludeFileItem*>(parent)) return true;
  return false;
}

// Needs a module in the explorer, which both ModuleReparsed methods check first. DeclaredOnItsLine
// and LineShows depend on the two fields set here, so this has to run before any check that uses
// them. The lines stay the property of the tokenizer.
void TKyxMetricsHandler::StartModuleChecks(const TKvBaseTokenizer* Tokenizer) {
  FModuleLines = Tokenizer ? Tokenizer->Lines() : nullptr;
  FIncludedFiles = ContainsIncludedFile(FExplorer->Module());
}

bool TKyxMetricsHandler::ContainsIncludedFile(const TCodeItem* Item) {
  if (dynamic_cast<const TIncludeFileItem*>(Item)) return true;
  for (int i = 0; i < Item->ChildCount(); ++i)
    if (ContainsIncludedFile(Item->Children(i))) return true;
  return false;
}

bool TKyxMetricsHandler::LineShows(int LineIndex, QStringView Word) const {
  if (!FIncludedFiles) return true;
  // With included files, a line number may come from another file and lie outside the module's
  // text; such an item counts as not shown. An empty word is refused because contains would find
  // it in every line.
  if (!FModuleLines || LineIndex < 0 || LineIndex >= FModuleLines->Count() || Word.isEmpty()) return false;
  return FModuleLines->Get(LineIndex).contains(Word, Qt::CaseInsensitive);
}

bool TKyxMetricsHandler::DeclaredOnItsLine(const TCodeItem* Item) const {
  if (!FIncludedFiles) return true;
  // A section keyword stands for itself ("strict private": its last word); any other item by
  // the first identifier of its name ("TList<T>", "A, B" and "TA.M" give "TList", "A", "TA").
  const QString name = Item->Name();
  if (Item->Kind() == ckVisibility || Item->Kind() == ckCodeSection || name.isEmpty()) {
    const QString declaration = Item->Declaration();
    // Without a blank, lastIndexOf gives -1, so the cut starts at 0 and takes the whole
    // declaration. "strict private" is cut at 7 and gives "private".
    return LineShows(Item->LineNr(), QStringView(declaration).mid(declaration.lastIndexOf(u' ') + 1));
  }
  qsizetype end = 0;
  while (end < name.size() && (name[end] == u'&' || name[end] == u'_' || name[end].isLetterOrNumber())) ++end;
  return LineShows(Item->LineNr(), QStringView(name).left(end));
}

bool TKyxMetricsHandler::InIncludedFile(const TKvBaseTokenizer* Tokenizer) {
  // The tokenizer of a parse stays the same from PrepareReparse on: its class is asked once.
  if (Tokenizer != FTokenizer) {
    FTokenizer = Tokenizer;
    FPreprocessed = dynamic_cast<const TPreprocessedPascalTokenizer*>(Tokenizer);
  }
  return FPreprocessed && FPreprocessed->IncludeDepth() > 0;
}

void TKyxMetricsHandler::PrepareReparse(TKvBaseTokenizer* Tokenizer) {
  {
    TParsingLockGuard lock;
    // When the options do not exist, the handler's own copy keeps the values it has: the defaults,
    // or those of the last parse that found options.
    if (const TKyxLiveMetricsOptions* options = KyxMetricsOptions()) FOptions->Assign(options);
  }
  if (Tokenizer && FOptions->Enabled(mtTODOItems)) Tokenizer->SetCommentMode(cmCopy);
}

void TKyxMetricsHandler::CommentToken(TKvBaseTokenizer* Tokenizer) {
  if (!FOptions->Enabled(mtTODOItems) || !Tokenizer || Tokenizer->TokenKind() != tkComment) return;
  if (InIncludedFile(Tokenizer)) return;
  const TCommentData& data = Tokenizer->CommentData();
  QStringView text = Tokenizer->TokenView();
  // The delimiters: "{" "}", "(*" "*)", "//" and the line end.
  const qsizetype open = data.CommentKind == ckBrace ? 1 : 2;
  const qsizetype close = data.CommentKind == ckBrace ? 1 : data.CommentKind == ckParenthesis ? 2 : 0;
  if (text.size() < open + close) return;
  text = text.mid(open, text.size() - open - close);
  qsizetype start = 0;
  while (start < text.size() && text[start].unicode() <= 32) ++start;
  text = text.mid(start);
  if (text.size() < 4 || text.left(4).compare(u"TODO", Qt::CaseInsensitive) != 0) return;
  if (text.size() > 4) {
    const QChar fifth = text[4];
    if (fifth.unicode() > 32 && fifth != u'-' && fifth != u':') return;
  }
  QString hint = text.toString();
  // A comment may run over several lines; its line breaks and tabs become blanks so that the hint
  // stays on one line.
  for (QChar& c : hint)
    if (c.unicode() < 32) c = u' ';
  AddHint(mtTODOItems, hint, data.StartLine, data.StartPos);
}

void TKyxMetricsHandler::ModuleReparsed(TKvBaseTokenizer* Tokenizer) {
  const TModuleItem* module = FExplorer ? FExplorer->Module() : nullptr;
  if (!module) return;
  // The Pascal handler has already called this for its own checks. The repeated call sets the same
  // state and lets this method work without that override.
  StartModuleChecks(Tokenizer);
  const TKyxMetricsOptions& o = *FOptions;
  if (o.Enabled(mtLongMethods) || o.Enabled(mtLongParams) || o.Enabled(mtNestedProcs) ||
      o.Enabled(mtWrappedDeclaration))
    CheckRoutines(module);
  if (o.Enabled(mtLongLines)) CheckLongLines(Tokenizer);
  AddEntityLocations();
  // The lines belong to the tokenizer, so the pointer is dropped and not kept beyond the checks.
  FModuleLines = nullptr;
}

void TKyxMetricsHandler::CheckRoutines(const TCodeItem* Item) {
  // The declarations of an included file carry that file's lines.
  if (dynamic_cast<const TIncludeFileItem*>(Item)) return;
  CheckRoutine(Item);
  if (FOptions->Enabled(mtWrappedDeclaration)) CheckWrapped(Item);
  for (int i = 0; i < Item->ChildCount(); ++i) CheckRoutines(Item->Children(i));
}

void TKyxMetricsHandler::CheckRoutine(const TCodeItem* Item) {
  const auto* proc = dynamic_cast<const TProcItem*>(Item);
  // A routine with a separate declaration is handled when the walk reaches that declaration;
  // skipping its implementation here prevents double hints.
  if (!proc || proc->Decl()) return;
  const TProcItem* measured = proc->Impl() ? proc->Impl() : proc;
  // CheckRoutines skips included subtrees, but a declaration in the module can have its
  // implementation in an included file. Its line numbers would then point to the wrong text, so
  // the routine gets no hint.
  if ((measured != proc && InIncludedItem(measured)) || !DeclaredOnItsLine(measured)) return;
  const int line = measured->LineNr() + 1;
  const int column = measured->Indention();
  const TKyxMetricsOptions& o = *FOptions;
  QString name;
  if (o.Enabled(mtLongMethods)) {
    int length;
    if (measured->HasBlockInfo()) {
      const TCodeBlockInfo& block = const_cast<TProcItem*>(measured)->BlockInfo();
      length = block.EndLine - block.StartLine + 1;
    } else {
      length = measured->BodyEndLine() - measured->LineNr() + 1;
    }
    if (length >= o.LongMethod()) {
      name = ItemName(proc);
      AddHint(mtLongMethods, Format(u"%d lines: %s", {length, name}), line, column);
    }
  }
  // This limit is exclusive, unlike those for length and parameters: with the default 3, the
  // fourth nested routine brings the hint, whereas 50 lines or 6 parameters are enough for theirs.
  if (o.Enabled(mtNestedProcs) && measured->ChildCount() > o.NestedProcs()) {
    if (name.isNull()) name = ItemName(proc);
    AddHint(mtNestedProcs, Format(u"%d nested procedures in %s", {measured->ChildCount(), name}), line, column);
  }
  if (o.Enabled(mtLongParams)) {
    // For a forward routine the parameters are read from the item that was measured, otherwise
    // from the declaration.
    const TProcItem* declared = proc->HasForwardDirective() ? measured : proc;
    const int count = ParamCount(declared->Parameters());
    if (count > 0 && count >= o.LongParams()) {
      if (name.isNull()) name = ItemName(proc);
      AddHint(mtLongParams, Format(u"%d params in %s", {count, name}), line, column);
    }
  }
}

void TKyxMetricsHandler::CheckWrapped(const TCodeItem* Item) {
  if (NotWrappedKinds.Contains(Item->Kind()) || Item->LineNr() < 0) return;
  if (Item->HeaderEndLine() <= Item->LineNr() || !DeclaredOnItsLine(Item)) return;
  AddHint(mtWrappedDeclaration,
          Format(u"Wrapped: %s %s", {CodeItemDisplayName(Item->Kind(), Item->LanguageKind()), Item->Name()}),
          Item->LineNr() + 1, Item->Indention());
}

void TKyxMetricsHandler::CheckLongLines(const TKvBaseTokenizer* Tokenizer) {
  const TStrings* lines = Tokenizer ? Tokenizer->Lines() : nullptr;
  if (!lines) return;
  const auto* tokenizerLines = dynamic_cast<const TTokenizerLines*>(lines);
  const int limit = FOptions->LongLine();
  for (int i = 0; i < lines->Count(); ++i) {
    const int length = tokenizerLines ? tokenizerLines->LineLength(i) : static_cast<int>(lines->Get(i).size());
    // A line of exactly the limit passes: with 128 set, 129 columns are the first to be reported.
    // The length also serves as the hint's column, so AddEntityLocations names the item found at
    // the end of the line.
    if (length > limit) AddHint(mtLongLines, Format(u"%d columns", {length}), i + 1, length);
  }
}

void TKyxMetricsHandler::AddEntityLocations() {
  const TModuleItem* module = FExplorer ? FExplorer->Module() : nullptr;
  if (!module) return;
  const QString todo = KyxMetricCategory(mtTODOItems);
  const QString longLines = KyxMetricCategory(mtLongLines);
  // One index for all hints: a unit can hold thousands of them, and each look-up through the
  // tree visits every item of the module.
  std::unique_ptr<TItemPositionIndex> index;
  for (int i = 0; i < FMetricsHints->MsgCount(); ++i) {
    TMessageDetails* hint = FMetricsHints->Messages(i);
    if (hint->Category() != todo && hint->Category() != longLines) continue;
    if (!index) index = std::make_unique<TItemPositionIndex>(module);
    // Hints count lines and columns from 1, code items from 0.
    const TCodeItem* item = index->LineColumnToItem(hint->LineNumber() - 1, hint->Column() - 1);
    // A position outside any item leaves the message as it was; otherwise "129 columns" becomes,
    // for example, "129 columns (TA.M)".
    if (item) hint->SetMessage(Format(u"%s (%s)", {hint->Message(), ItemName(item)}));
  }
}

// --- TKyxPascalMetricsHandler ------------------------------------------------------------------

TKyxPascalMetricsHandler::TKyxPascalMetricsHandler(TModuleExplorer* AExplorer) : TKyxMetricsHandler(AExplorer) {}

// Defined here because the header only forward-declares TStringScanFilter, and the unique_ptr
// needs the complete type to delete it.
TKyxPascalMetricsHandler::~TKyxPascalMetricsHandler() = default;

void TKyxPascalMetricsHandler::PrepareReparse(TKvBaseTokenizer* Tokenizer) {
  // The inherited copy comes first, since the test below has to see the options of the parse that
  // is starting.
  TKyxMetricsHandler::PrepareReparse(Tokenizer);
  if (!FOptions->Enabled(mtHardCodedStrings)) return;
  TParsingLockGuard lock;
  if (!FStringFilter) FStringFilter = std::make_unique<TStringScanFilter>();
  if (const TResStrOptions* options = ResStrOptionsOrNil()) FStringFilter->Assign(&options->ScanFilter());
}

void TKyxPascalMetricsHandler::MethodIdentToken(TCodeItem* Method, TKvBaseTokenizer* Tokenizer) {
  if (!FOptions->Enabled(mtWithStatements) || !Tokenizer) return;
  if (Tokenizer->TokenView().compare(u"with", Qt::CaseInsensitive) != 0 || InIncludedFile(Tokenizer)) return;
  const int start = Tokenizer->TokenStartPos();
  // The start position counts from 1 and the view from 0. In "  with A, B do begin" the token
  // starts at 3, the view is cut at index 2, and the hint text becomes "with A, B". If the "do"
  // stands on a later line, the text runs to the end of this one.
  const QStringView rest = Tokenizer->CurLineView().mid(start - 1);
  const QString text = CutBeforeDo(rest).trimmed().toString();
  AddHint(mtWithStatements, Format(u"%s (%s)", {text, ItemName(Method)}), Tokenizer->TokenStartLine(), start);
}

void TKyxPascalMetricsHandler::MethodNumberToken(TCodeItem* Method, TKvBaseTokenizer* Tokenizer) {
  if (!FOptions->Enabled(mtMagicNumbers) || !Tokenizer || InIncludedFile(Tokenizer)) return;
  const QStringView number = Tokenizer->TokenView();
  bool magic = false;
  switch (Tokenizer->NumberKind()) {
    case nkInteger:
      // Decimal integers are compared by their text, hexadecimal ones by value, so "$0" and "$01"
      // are exempt as well. Among reals only zero is exempt: 1.0 gives a hint.
      magic = number != u"0" && number != u"1";
      break;
    case nkHexInteger: {
      const quint64 value = HexValue(number);
      magic = value != 0 && value != 1;
      break;
    }
    case nkReal: {
      bool ok = false;
      const double value = number.toDouble(&ok);
      magic = ok && value != 0;
      break;
    }
    default:
      break;
  }
  if (!magic) return;
  AddHint(mtMagicNumbers, Format(u"%s in %s", {number, ItemName(Method)}), Tokenizer->TokenStartLine(),
          Tokenizer->TokenStartPos());
}

void TKyxPascalMetricsHandler::MethodStringToken(TCodeItem* Method, TKvBaseTokenizer* Tokenizer) {
  if (!FOptions->Enabled(mtHardCodedStrings) || !FStringFilter || !Tokenizer || InIncludedFile(Tokenizer)) return;
  const QStringView literal = Tokenizer->TokenView();
  // The filter can exclude a string by the literal itself or by the line it stands on.
  if (FStringFilter->IsStringExcluded(literal) || FStringFilter->IsLineExcluded(Tokenizer->CurLineView())) return;
  AddHint(mtHardCodedStrings, Format(u"%s in %s", {literal, ItemName(Method)}), Tokenizer->TokenStartLine(),
          Tokenizer->TokenStartPos());
}

void TKyxPascalMetricsHandler::ModuleReparsed(TKvBaseTokenizer* Tokenizer) {
  if (FExplorer && FExplorer->Module()) {
    // The section and anonymous-method checks run before the inherited method, which sets this
    // state again for its own checks and clears the lines at its end.
    StartModuleChecks(Tokenizer);
    if (FOptions->Enabled(mtClassInterface)) CheckClassSections();
    if (FOptions->Enabled(mtAnonymousMethods)) CheckAnonymousMethods();
  }
  TKyxMetricsHandler::ModuleReparsed(Tokenizer);
}

void TKyxPascalMetricsHandler::CheckClassSections() {
  const TModuleItem* module = FExplorer->Module();
  for (int t = 0; t < module->TypeCount(); ++t) {
    const TCodeItem* type = module->TypeItems(t);
    if (!type || !ClassKinds.Contains(type->Kind()) || InIncludedItem(type)) continue;
    TCodeItemKind next = ckNone;  // the kind of the member that follows
    // Going backwards means that the kind of the following member is known when a heading is
    // reached. ckNone stands for the end of the class or for another visibility right behind.
    for (int i = type->ChildCount() - 1; i >= 0; --i) {
      const TCodeItem* member = type->Children(i);
      switch (member->Kind()) {
        case ckVisibility:
          if (next == ckNone && DeclaredOnItsLine(member))
            AddHint(mtClassInterface, Format(u"void %s visibility", {member->Declaration()}), member->LineNr() + 1,
                    member->Indention());
          next = ckNone;
          break;
        case ckCodeSection: {
          const auto* section = dynamic_cast<const TCodeSectionItem*>(member);
          // A type section needs a type right after it, any other section a field. A "var"
          // followed directly by a method is therefore reported as void.
          const bool empty = section && section->SectionKind() == cskType ? !AllTypeKinds.Contains(next)
                                                                           : next != ckField;
          if (empty && DeclaredOnItsLine(member))
            AddHint(mtClassInterface, Format(u"void %s section", {member->Declaration()}), member->LineNr() + 1,
                    member->Indention());
          else
            next = ckCodeSection;
          break;
        }
        default:
          next = member->Kind();
          break;
      }
    }
  }
}

void TKyxPascalMetricsHandler::CheckAnonymousMethods() {
  const TIntList& lines = FExplorer->Module()->AnonymousMethods();
  for (int i = 0; i < lines.Count(); ++i) {
    const int line = lines[i];
    // The recorded lines count from 1, LineShows from 0. In a module without included files the
    // test passes for every line.
    if (LineShows(line - 1, u"procedure") || LineShows(line - 1, u"function"))
      AddHint(mtAnonymousMethods, QStringLiteral("Anonymous method"), line, 0);
  }
}

// --- registration --------------------------------------------------------------------------

std::unique_ptr<TExplorerMetricsHandler> CreateKyxPascalMetricsHandler(TModuleExplorer* AExplorer) {
  return std::make_unique<TKyxPascalMetricsHandler>(AExplorer);
}

void InitializeKyxMetrics() {
  {
    TParsingLockGuard lock;
    // A repeated call keeps the existing object together with the settings made in it.
    if (!OptionsInstance()) OptionsInstance() = std::make_unique<TKyxLiveMetricsOptions>();
  }
  // Stored after the options exist, so a handler created through this function finds them at its
  // first parse.
  PascalMetricsHandlerClass.store(&CreateKyxPascalMetricsHandler);
}

void FinalizeKyxMetrics() {
  // The null handler goes in first, so that handlers created from now on no longer look for the
  // options. Handlers that already exist cope with a null pointer in PrepareReparse.
  PascalMetricsHandlerClass.store(&CreateNullMetricsHandler);
  // Declared outside the block, so the pointer is detached under the lock while the object itself
  // is destroyed after the lock is released. A parse that copies the options holds the same lock,
  // so it has either finished copying or finds nullptr.
  std::unique_ptr<TKyxLiveMetricsOptions> options;
  {
    TParsingLockGuard lock;
    options = std::move(OptionsInstance());
  }
}

}  // namespace kyx
