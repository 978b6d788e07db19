/*
 * Keeps one options object and one explorer class per source language, and runs the life cycle of
 * an explorer around a parse that concrete classes supply. A file name leads through its extension
 * and the options' extension lists to a language, and from there to a new explorer. The explorer
 * takes what it needs from the options in Init, then clears or swaps its module and announces
 * changes through OnChange unless locked. The registry global has to exist before classes are
 * registered or files looked up. The parsing lock guards strings and extension lists; a separate
 * mutex guards the creation of options objects.
 */
#include "Engine/ModuleExplorers.h"

#include "Engine/ParsingLocks.h"
#include "Engine/WordScanners.h"
#include "World/ClassEx.h"

namespace kyx {

namespace {

// The order must follow the enumerator values, because ToString uses the mode as an index into
// this list.
const QStringList& CommentAssociationModeNames() {
  static const QStringList names{QStringLiteral("camEnabled"), QStringLiteral("camDisabled"),
                                 QStringLiteral("camSignOnly"), QStringLiteral("camSignUnassociate")};
  return names;
}

}  // namespace

// A value outside the list comes back as its number: 7 gives "7" instead of an index past the end.
QString ToString(TCommentAssociationMode Mode) {
  const QStringList& names = CommentAssociationModeNames();
  const int i = static_cast<int>(Mode);
  return i >= 0 && i < names.size() ? names[i] : QString::number(i);
}

const TEnumInfo& CommentAssociationModeTypeInfo() {
  static const TEnumInfo info(QStringLiteral("TCommentAssociationMode"), CommentAssociationModeNames());
  return info;
}

// --- TModuleExplorerOptions ------------------------------------------------------------------

TModuleExplorerOptions::TModuleExplorerOptions() : FFileExtensions(std::make_unique<TStringList>()) {
  // Lookups ignore case, so "PAS" finds an entry "pas".
  FFileExtensions->SetCaseSensitive(false);
}

TModuleExplorerOptions::~TModuleExplorerOptions() = default;

// Built on the first call and shared by all options objects. It holds member pointers, not values,
// so no instance is tied to it.
const TPublishedClass& TModuleExplorerOptions::PublishedTable() {
  static const std::unique_ptr<TPublishedClass> table = [] {
    using P = TModuleExplorerOptions;
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TModuleExplorerOptions"),
                                               QStringLiteral("ModuleExplorers"));
    t->Add(PublishedProperty(QStringLiteral("CommentAssociationMode"), &P::CommentAssociationMode,
                             &P::SetCommentAssociationMode, &CommentAssociationModeTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("CommentSignature"), &P::CommentSignature, &P::SetCommentSignature));
    t->Add(PublishedProperty(QStringLiteral("CompressParams"), &P::CompressParams, &P::SetCompressParams));
    t->Add(PublishedProperty(QStringLiteral("DetailedMetaDataHints"), &P::DetailedMetaDataHints,
                             &P::SetDetailedMetaDataHints));
    t->Add(PublishedProperty(QStringLiteral("EmptyLineUnassociatesComment"), &P::EmptyLineUnassociatesComment,
                             &P::SetEmptyLineUnassociatesComment));
    t->Add(PublishedProperty(QStringLiteral("FileExtensions"), &P::FileExtensions, &P::SetFileExtensions));
    t->Add(PublishedProperty(QStringLiteral("ParserEvaluatesConditions"), &P::ParserEvaluatesConditions,
                             &P::SetParserEvaluatesConditions));
    return t;
  }();
  return *table;
}

// The star has to go first, or the dot behind it would not lead: "*.pas" becomes ".pas", then
// "pas". Just one of each is removed, so "..pas" keeps a dot.
void TModuleExplorerOptions::CleanFileExt(QString& Ext) {
  if (Ext.startsWith(QLatin1Char('*'))) Ext.remove(0, 1);
  if (Ext.startsWith(QLatin1Char('.'))) Ext.remove(0, 1);
}

// The argument is cleaned in a copy before the lock is taken, as only the list is shared. An empty
// extension finds nothing, since SetFileExtensions stores no empty words.
bool TModuleExplorerOptions::IsAssociatedFileExt(const QString& Ext) const {
  QString e = Ext;
  CleanFileExt(e);
  TParsingLockGuard lock;
  return FFileExtensions->IndexOf(e) >= 0;
}

QString TModuleExplorerOptions::CommentSignature() const {
  // The result is built before the guard is released, so the caller gets a string of its own.
  TParsingLockGuard lock;
  return FCommentSignature;
}

void TModuleExplorerOptions::SetCommentSignature(const QString& Value) {
  TParsingLockGuard lock;
  if (FCommentSignature != Value) FCommentSignature = Value;
}

QString TModuleExplorerOptions::FileExtensions() const {
  TParsingLockGuard lock;
  return StringsToDelimitedText(*FFileExtensions, QStringLiteral(";"), false);
}

void TModuleExplorerOptions::SetFileExtensions(const QString& Value) {
  // FileExtensions takes and releases the parsing lock itself. The comparison is with the joined
  // form, so "*.pas" differs from a stored "pas" and the list is rebuilt.
  if (Value == FileExtensions()) return;
  TWordScanner scanner;
  TAnsiCharSet separators;
  separators.set(',');
  separators.set(';');
  scanner.SetSeparators(separators);
  scanner.SetAllowEmptyWords(true);
  scanner.AnalyzeLine(Value);
  QStringList words;
  for (int i = 0; i < scanner.Count(); ++i) {
    // Trimmed first because CleanFileExt looks only at the leading character, and again later for
    // a blank behind the dot. "*.pas; .dpr,,inc" gives pas, dpr and inc; the empty word between
    // the commas is dropped.
    QString w = scanner.Words(i).trimmed();
    CleanFileExt(w);
    w = w.trimmed();
    if (!w.isEmpty()) words.append(w);
  }
  // The words are ready by now, so the lock covers just the exchange: a reader under the same lock
  // meets the old list or the new one, not the cleared one.
  TParsingLockGuard lock;
  FFileExtensions->BeginUpdate();
  FFileExtensions->Clear();
  for (const QString& w : words) FFileExtensions->Add(w);
  FFileExtensions->EndUpdate();
}

// --- TExplorerMetricsHandler -----------------------------------------------------------------

TExplorerMetricsHandler::TExplorerMetricsHandler(TModuleExplorer* AExplorer)
    : FExplorer(AExplorer), FMetricsHints(std::make_unique<TMessagesItem>()) {}

TExplorerMetricsHandler::~TExplorerMetricsHandler() = default;

// The hints are emptied here, so an override that does not call this has to clear them itself.
void TExplorerMetricsHandler::Clear() { FMetricsHints->ClearMessages(); }
void TExplorerMetricsHandler::CommentToken(TKvBaseTokenizer*) {}
bool TExplorerMetricsHandler::IsNull() { return true; }
void TExplorerMetricsHandler::MethodIdentToken(TCodeItem*, TKvBaseTokenizer*) {}
void TExplorerMetricsHandler::MethodNumberToken(TCodeItem*, TKvBaseTokenizer*) {}
void TExplorerMetricsHandler::MethodStringToken(TCodeItem*, TKvBaseTokenizer*) {}
void TExplorerMetricsHandler::ModuleReparsed(TKvBaseTokenizer*) {}
void TExplorerMetricsHandler::PrepareReparse(TKvBaseTokenizer*) {}

// --- TModuleExplorer --------------------------------------------------------------------------

TModuleExplorer::TModuleExplorer()
    : FClassWarningFilter(DefaultClassWarnings),
      FErrors(std::make_unique<TMessagesItem>()),
      FModule(new TModuleItem()) {}

TModuleExplorer::~TModuleExplorer() {
  // A borrowed module is left to its owner.
  if (FOwnsModule) delete FModule;
  FModule = nullptr;
}

// Needs the complete object, as it calls virtual methods of the concrete class. The compress
// setting is copied once, so a later change of the options does not reach this explorer through
// here.
void TModuleExplorer::Init() {
  if (TModuleExplorerOptions* options = ExplorerOptions()) FCompressParams = options->CompressParams();
  FMetricsHandler = CreateMetricsHandler();
  // An override may return nothing; the do-nothing handler then keeps the pointer usable after
  // Init.
  if (!FMetricsHandler) FMetricsHandler = std::make_unique<TExplorerMetricsHandler>(this);
}

std::unique_ptr<TExplorerMetricsHandler> TModuleExplorer::CreateMetricsHandler() {
  return std::make_unique<TExplorerMetricsHandler>(this);
}

// The registry keeps ownership of the result, which is nullptr while there is no registry.
TModuleExplorerOptions* TModuleExplorer::ExplorerOptions() const {
  return ExplorerRegistry ? ExplorerRegistry->Options(GetLanguageKind()) : nullptr;
}

void TModuleExplorer::DoRefresh(const QString& Code, bool AsMethodDecl) {
  // These lines live only for this call, so a parse must not keep the pointer.
  TStringList lines;
  lines.SetText(Code);
  DoRefresh(&lines, AsMethodDecl);
}

TCodeItem* TModuleExplorer::Items(int Index) const {
  // Without a module every index is out of range, in line with ItemCount answering 0.
  if (!FModule) throw EListError(Format(QStringLiteral("List index out of bounds (%d)"), {Index}));
  return FModule->Children(Index);
}

void TModuleExplorer::Clear() {
  if (!FModule) {  // a borrowed module was dropped: only the messages remain to clear
    FErrors->ClearMessages();
    if (FMetricsHandler) FMetricsHandler->Clear();
    return;
  }
  // Read before the tree goes, because it decides at the end whether OnChange is due.
  const bool hadChildren = FModule->ChildCount() > 0;
  // The module's Clear empties the file name, so it is saved here and put back on success and on
  // an exception alike.
  const QString fileName = FModule->FileName();
  try {
    FModule->RestoreDefaults();
    FModule->Clear();
  } catch (...) {
    FModule->SetFileName(fileName);
    throw;
  }
  FModule->SetFileName(fileName);
  // The module's Clear leaves the documentation blocks alone; they go here unless their control
  // lies outside.
  if (!FExtDocControl) FModule->ClearDocs();
  FErrors->ClearMessages();
  if (FMetricsHandler) FMetricsHandler->Clear();
  if (hadChildren) Change();
}

void TModuleExplorer::Change() {
  if (!ChangeLocked() && OnChange) OnChange(this);
}

// Must pair with LockChange. Changes made while locked are not counted: after two locks the first
// unlock is silent, and the second calls Change once, whether or not anything changed.
void TModuleExplorer::UnLockChange() {
  --FLockChangeCnt;
  if (FLockChangeCnt == 0) Change();
}

void TModuleExplorer::SetModule(TModuleItem* Value) {
  if (Value == FModule) return;
  // The flag still describes the old module here, so ownership of the new one is to be set after
  // this call.
  if (FOwnsModule) delete FModule;
  FModule = Value;
}

// "a", two blanks, "b": the scan stops at index 2, the second blank. "a" and the first blank are
// copied, the rest of the run is skipped, and the tail "b" is appended. A run of tab and blank
// keeps the tab.
QString TModuleExplorer::CompressParams(const QString& Value) const {
  if (!FCompressParams || Value.isEmpty()) return Value;
  const qsizetype n = Value.size();
  // Without a run of two or more white-space characters nothing is dropped: the text itself,
  // no copy.
  qsizetype run = 1;
  while (run < n && (Value[run].unicode() > 32 || Value[run - 1].unicode() > 32)) ++run;
  if (run >= n) return Value;
  QString result;
  result.reserve(Value.size());
  qsizetype l = 0;
  qsizetype r = 0;
  bool prevWhite = false;
  while (r < n) {
    const bool white = Value[r].unicode() <= 32;
    if (!white) {
      prevWhite = false;
    } else if (!prevWhite) {
      prevWhite = true;
    } else {
      // The second white-space character of a run: keep what came before, drop the rest.
      result += QStringView(Value).mid(l, r - l);
      while (r < n && Value[r].unicode() <= 32) ++r;
      l = r;
      prevWhite = false;
      continue;
    }
    ++r;
  }
  result += QStringView(Value).mid(l);
  return result;
}

// --- TModuleExplorerRegistry ------------------------------------------------------------------

TModuleExplorerRegistry* ExplorerRegistry = nullptr;

TModuleExplorerRegistry::TModuleExplorerRegistry() = default;

// Clears the global only when it points to this registry, so deleting another one leaves it in
// place.
TModuleExplorerRegistry::~TModuleExplorerRegistry() {
  for (auto& o : FOptions) o.reset();
  if (ExplorerRegistry == this) ExplorerRegistry = nullptr;
}

// Each language has one slot: a later registration replaces the earlier one, and a null class is
// ignored.
void TModuleExplorerRegistry::RegisterExplorer(TModuleExplorerClass ExplorerClass) {
  if (ExplorerClass) FExplorerClasses[ExplorerClass->LanguageKind()] = ExplorerClass;
}

void TModuleExplorerRegistry::UnregisterExplorer(TModuleExplorerClass ExplorerClass) {
  if (ExplorerClass) FExplorerClasses[ExplorerClass->LanguageKind()] = nullptr;
}

// Has to come before the first Options call for the language, because the object made there is
// kept and not replaced.
void TModuleExplorerRegistry::RegisterExplorerOptions(TModuleExplorerOptionsClass OptionsClass) {
  if (OptionsClass) FOptionsClasses[OptionsClass->LanguageKind()] = OptionsClass;
}

void TModuleExplorerRegistry::UnregisterExplorerOptions(TModuleExplorerOptionsClass OptionsClass) {
  if (OptionsClass) FOptionsClasses[OptionsClass->LanguageKind()] = nullptr;
}

// Creates the object on first use and returns the same one afterwards, owned by the registry.
// Without a class, or when its Create gives nothing, the plain options stand in.
TModuleExplorerOptions* TModuleExplorerRegistry::Options(TSourceLanguageKind L) {
  std::lock_guard<std::mutex> lock(FOptionsMutex);
  auto& options = FOptions[L];
  if (!options) {
    if (TModuleExplorerOptionsClass cls = FOptionsClasses[L]) options = cls->Create();
    if (!options) options = TModuleExplorerOptions::Create();
  }
  return options.get();
}

TSourceLanguageKind TModuleExplorerRegistry::ModuleLanguage(const QString& FileName) {
  const QString ext = ExtractFileExt(FileName);
  // lanUndefined is no candidate, as it is the answer when nothing matches. The first language
  // whose list holds the extension wins.
  for (int l = lanPascal; l < LanguageCount; ++l) {
    const auto lang = static_cast<TSourceLanguageKind>(l);
    if (Options(lang)->IsAssociatedFileExt(ext)) return lang;
  }
  return lanUndefined;
}

// Aborts both when no class is registered and when its Create returns nothing, so a caller that
// gets a result can use it unchecked.
std::unique_ptr<TModuleExplorer> TModuleExplorerRegistry::CreateExplorer(TSourceLanguageKind L) {
  TModuleExplorerClass cls = FExplorerClasses[L];
  if (!cls) Abort();
  std::unique_ptr<TModuleExplorer> explorer = cls->Create();
  if (!explorer) Abort();
  return explorer;
}

// An unknown extension asks for an explorer of lanUndefined, which aborts if none is registered.
// Only the name is set; nothing is read or parsed yet.
std::unique_ptr<TModuleExplorer> TModuleExplorerRegistry::CreateExplorer(const QString& FileName) {
  std::unique_ptr<TModuleExplorer> explorer = CreateExplorer(ModuleLanguage(FileName));
  explorer->Module()->SetFileName(FileName);
  return explorer;
}

// A second call keeps the existing registry and its registrations.
void InitializeModuleExplorers() {
  if (!ExplorerRegistry) ExplorerRegistry = new TModuleExplorerRegistry();
}

void FinalizeModuleExplorers() {
  delete ExplorerRegistry;  // clears the global itself
  ExplorerRegistry = nullptr;
}

}  // namespace kyx
