/*
 * Supplies the published settings of the Pascal parsers, checks and splits type names that carry
 * generic lists, and maintains a list of delegate names read from a text file. Start-up needs an
 * existing Pascal language: it fills the reserved words, then creates the synchronizer and calls
 * its Change, which sets the tokenizer switches and installs the validator fitting the language
 * mode. Loading the delegate names comes later, because it filters the file's lines through that
 * validator. The switches and the delegate list are written under the parsing lock, while the
 * generic validator guards its tokenizer and flags with a lock of its own.
 */
#include "Parser/DelphiExplorerOptions.h"

#include "Engine/CodeItems.h"
#include "Engine/ParsingLocks.h"
#include "Platform/Rtl/RegularFiles.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Windows/ShellApi.h"
#include "World/AppExceptions.h"
#include "World/ClassEx.h"
#include "World/FileUtil.h"
#include "World/Kyx.Exceptions.h"
#include "World/KvPaths.h"

#include <QFile>

// The unit's resources live in a static library, so they are registered explicitly; the
// registration must be made outside any namespace.
static void InitParserResources() { Q_INIT_RESOURCE(Parser); }

namespace kyx {

namespace {

const QString SGlobalDelegatesFile = QStringLiteral("GlobalDelegates.txt");
const QString SGlobalDelegatesResource = QStringLiteral(":/rcdata/GLOBAL_DELEGATES");
// Bytes per read when the built-in delegate file is copied, so a large resource is not held in
// memory whole.
constexpr qint64 CopyBlockSize = 1048576;

// The adjacent literals join into one text, so each line but the last needs its closing blank;
// without it "downto" and "else" would become one word.
const QString SReservedWordsText = QStringLiteral(
    "and array as asm begin case class const constructor destructor dispinterface div do downto "
    "else end except exports file final finalization finally for function goto if implementation "
    "in inherited initialization inline interface is label library mod nil not object of or out "
    "packed procedure program property raise record repeat resourcestring sealed set shl shr "
    "static string then threadvar to try type unit unsafe until uses var while with xor");

// The global delegate names; the list object lives from start-up to shutdown.
std::unique_ptr<TStringList>& GlobalDelegatesList() {
  // Made on the first call, so it does not depend on the order of static initialisation. The
  // pointer is null until start-up fills it and again after shutdown, and readers have to test it.
  static std::unique_ptr<TStringList> list;
  return list;
}

// Owns the object that the global TokenizerSynchronizer merely points to. A filled owner also
// marks the start-up as done.
std::unique_ptr<TTokenizerSynchronizer>& SynchronizerOwner() {
  static std::unique_ptr<TTokenizerSynchronizer> owner;
  return owner;
}

// Tabs, line breaks and other control characters count as blank too, and so does empty text, for
// which the loop does not run.
bool IsBlankText(const QString& Value) {
  for (const QChar c : Value)
    if (c.unicode() > u' ') return false;
  return true;
}

}  // namespace

// --- options ----------------------------------------------------------------------------------

const TPublishedClass& TCustomPascalExplorerOptions::PublishedTable() {
  // The table keeps the address of its base class's table, so PublishedTable has to hand out the
  // same lasting object on each call.
  static const std::unique_ptr<TPublishedClass> table = std::make_unique<TPublishedClass>(
      QStringLiteral("TCustomPascalExplorerOptions"), QStringLiteral("CustomPascalExplorers"),
      &TModuleExplorerOptions::PublishedTable());
  return *table;
}

TDelphiExplorerOptions::TDelphiExplorerOptions() { SetFileExtensions(QStringLiteral("pas;dpr;dpk;inc")); }

const TPublishedClass& TDelphiExplorerOptions::PublishedTable() {
  static const std::unique_ptr<TPublishedClass> table = [] {
    using P = TDelphiExplorerOptions;
    // The properties are added inside the initialiser, so a second thread waits for the finished
    // table and cannot see one half filled.
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TDelphiExplorerOptions"),
                                               QStringLiteral("DelphiExplorers"),
                                               &TCustomPascalExplorerOptions::PublishedTable());
    t->Add(PublishedProperty(QStringLiteral("FixEvents"), &P::GetFixEvents, &P::SetFixEvents));
    t->Add(PublishedProperty(QStringLiteral("LanguageMode"), &P::GetLanguageMode, &P::SetLanguageMode,
                             &DelphiLanguageModeTypeInfo()));
    return t;
  }();
  return *table;
}

TDelphiLanguageMode TDelphiExplorerOptions::GetLanguageMode() const {
  return PascalLanguage ? PascalLanguage->LanguageMode() : DelphiLanguageMode.load();
}

void TDelphiExplorerOptions::SetLanguageMode(TDelphiLanguageMode Value) {
  if (PascalLanguage)
    PascalLanguage->SetLanguageMode(Value);
  else
    DelphiLanguageMode.exchange(Value);  // the synchronizer follows it when it starts
}

// --- TPascalGenericsIdentValidator ------------------------------------------------------------------

TPascalGenericsIdentValidator::TPascalGenericsIdentValidator() {
  // The helper gets this object as its context and calls back into BadFormat, ReadToken and the
  // identifier checks below. It has to exist before the next lines, as Tokenizer() goes through
  // it.
  FTokenizerHelper = std::make_unique<TPascalTokenizerHelper>(this);
  Tokenizer()->SetExtractNumbers(true);
  // A character no token can start with ends the read like any other malformed text.
  Tokenizer()->SetUseErrorToken(true);
}

TPascalGenericsIdentValidator::~TPascalGenericsIdentValidator() = default;

// Common frame of the checks that read with the tokenizer. The answer is true when Read neither
// ran into BadFormat nor cleared FValid itself, so a reader can reject text without throwing.
template <class TRead>
bool TPascalGenericsIdentValidator::RunCheck(const QString& Text, bool CheckReservedWords, TRead Read) {
  std::lock_guard<std::recursive_mutex> guard(FCheckLock);
  const bool savedCheck = FCheckReservedWords;
  FCheckReservedWords = CheckReservedWords;
  FValid = true;
  try {
    // One tokenizer serves all checks, so conditional state from an earlier text is cleared before
    // the next one is loaded.
    Tokenizer()->ClearConditionState();
    Tokenizer()->LoadCode(Text);
    Read();
  } catch (const EAbort&) {
    // BadFormat has cleared FValid.
  } catch (...) {
    // Exceptions other than the abort go on to the caller, with the flag put back as on the normal
    // path.
    FCheckReservedWords = savedCheck;
    throw;
  }
  FCheckReservedWords = savedCheck;
  // The value is taken before the guard lets go, so a check on another thread cannot change this
  // answer.
  return FValid;
}

// A read leaves the first token it did not use as the current one; anything but tkNone there means
// the text goes on past the name.
bool TPascalGenericsIdentValidator::AtEnd() const { return Tokenizer()->TokenKind() == tkNone; }

// The answer of RunCheck is not needed: result is replaced only after the path has been read, so
// malformed text falls back to TypeName.
QString TPascalGenericsIdentValidator::ExtractRefTypeName(const QString& TypeName, bool IsTypeRef) {
  QString result = TypeName;
  if (TypeName.isEmpty()) return result;
  RunCheck(TypeName, false, [&] {
    TGenericIdentPath path;
    FTokenizerHelper->ReadTypeIdentPath(path, IsTypeRef, false);
    if (!path.empty()) result = TCodeItem::BuildRefTypeName(path.back().Name, path.back().ParamCount);
  });
  return result;
}

bool TPascalGenericsIdentValidator::IsValidMemberName(TCodeItemKind MemberKind, const QString& Name) {
  if (Name.isEmpty()) return false;
  if (MemberKind == ckMethod) {
    return RunCheck(Name, true, [&] {
      TGenericIdentPath path;
      FTokenizerHelper->ReadTypeIdentPath(path, false, false);
      // For "Foo<T>" the path has one part whose Name is "Foo", and the plain check sees just
      // that. "A.Foo" has two parts and is refused. Naming the base class in the call keeps it
      // from coming back to this override.
      if (!AtEnd() || path.size() != 1 || !TPascalIdentValidator::IsValidMemberName(ckMethod, path.front().Name))
        FValid = false;
    });
  }
  if (MemberKind == ckResClause) {
    // The parts are checked one by one below: the first like a field name, the later ones
    // as identifiers that may be reserved words.
    return RunCheck(Name, false, [&] {
      TGenericIdentPath path;
      // Here the lists belong to a type reference, hence true; the names of declarations are read
      // with false, which makes their lists formal parameters.
      FTokenizerHelper->ReadTypeIdentPath(path, true, false);
      if (!AtEnd() || path.size() < 2 || !TPascalIdentValidator::IsValidMemberName(ckField, path.front().Name)) {
        FValid = false;
        return;
      }
      for (size_t i = 1; i < path.size(); ++i)
        if (!InternalIsValidSingleIdent(path[i].Name, true)) FValid = false;
    });
  }
  return TPascalIdentValidator::IsValidMemberName(MemberKind, Name);
}

bool TPascalGenericsIdentValidator::IsValidTypeName(TCodeItemKind TypeKind, const QString& Name) {
  switch (TypeKind) {
    case ckDelegate:
    case ckClass:
    case ckInterface:
    case ckRecord:
      return RunCheck(Name, true, [&] {
        TGenericIdentPath path;
        FTokenizerHelper->ReadTypeIdentPath(path, false, false);
        if (!AtEnd() || path.size() != 1) FValid = false;
      });
    // Kinds not listed get the plain check, without the generic reading.
    default:
      return TPascalIdentValidator::IsValidTypeName(TypeKind, Name);
  }
}

bool TPascalGenericsIdentValidator::IsValidTypeRefName(const QString& Name) {
  return RunCheck(Name, true, [&] {
    FTokenizerHelper->ReadTypeRefName();
    if (!AtEnd()) FValid = false;
  });
}

void TPascalGenericsIdentValidator::SplitGenericTypeParams(const QString& Value, QString& BaseName, int& ParamCount,
                                                           QString& TypeParams) {
  // The fallback values are set first and overwritten only after the last test, so a failed read
  // leaves them as they are.
  BaseName = Value;
  ParamCount = 0;
  TypeParams.clear();
  // Names split here are declared names: a part's parameters are a formal list, constraints
  // included ("TFoo<T: class>").
  RunCheck(Value, false, [&] {
    TGenericIdentPath path;
    FTokenizerHelper->ReadTypeIdentPath(path, false, false);
    if (!AtEnd() || path.empty()) {
      FValid = false;
      return;
    }
    const TGenericIdentifer& last = path.back();
    // For "A.TPair<K, V>" the path has two parts: the count is 1, base becomes "A" and then "A.",
    // and BaseName ends as "A.TPair". For a single part the count is 0 and no dot is added.
    const int qualifierCount = static_cast<int>(path.size()) - 1;
    QString base = BuildGenericNamePath(path, qualifierCount);
    if (qualifierCount > 0) base += QLatin1Char('.');
    BaseName = base + last.Name;
    ParamCount = last.ParamCount;
    TypeParams = last.Params;
  });
}

bool TPascalGenericsIdentValidator::SplitQualifierAndName(const QString& Value, bool IsTypeRef, QString& Name,
                                                          QString& Qualifier) {
  Name = Value;
  Qualifier.clear();
  return RunCheck(Value, false, [&] {
    TGenericIdentPath path;
    FTokenizerHelper->ReadTypeIdentPath(path, IsTypeRef, false);
    if (!AtEnd() || path.empty()) {
      FValid = false;
      return;
    }
    Qualifier = BuildGenericNamePath(path, static_cast<int>(path.size()) - 1);
    // The list stays on the name: "A.TPair<K, V>" gives "TPair<K, V>", where
    // SplitGenericTypeParams would separate the two.
    Name = path.back().Name + path.back().Params;
  });
}

bool TPascalGenericsIdentValidator::SplitTypeRefNameList(const QString& Value, TStrings& TypeNames) {
  // Blank text has to be settled here, since the loop below starts by reading a name.
  if (IsBlankText(Value)) return true;
  const bool valid = RunCheck(Value, false, [&] {
    for (;;) {
      // In "IFoo, IBar" the first read stops on the comma and the loop goes round; the second
      // stops at the end of the text and returns.
      TypeNames.Add(FTokenizerHelper->ReadTypeRefName());
      if (AtEnd()) return;
      if (!(Tokenizer()->TokenKind() == tkSymbol && Tokenizer()->TokenView() == u",")) BadFormat();
    }
  });
  // Names are added as they are read, so an error in the third would leave two behind. The whole
  // list is emptied, including what the caller had in it before.
  if (!valid) TypeNames.Clear();
  return valid;
}

void TPascalGenericsIdentValidator::BadFormat() {
  // Cleared before Abort, because Abort throws a silent exception that RunCheck swallows; the flag
  // is the one trace of the failure.
  FValid = false;
  Abort();
}

void TPascalGenericsIdentValidator::CheckParamListIdent(QChar StartChar) {
  if (StartChar != u'<') {
    CheckReservedWord();
    return;
  }
  const QString word = Tokenizer()->Token();
  // Does not depend on FCheckReservedWords. In "<T: class>" the T leaves here if it is not
  // reserved, "class" is let through by the loop below, and "begin" would reach BadFormat.
  if (!PascalLanguage || !PascalLanguage->IsReservedWord(word)) return;
  for (const char16_t* allowed : {u"class", u"record", u"operator", u"constructor", u"string"})
    if (SameText(word, QStringView(allowed))) return;
  BadFormat();
}

void TPascalGenericsIdentValidator::CheckReservedWord() {
  // RunCheck sets the flag for each read, so the same callback is strict when a type name is
  // validated and passive when a name is split.
  if (FCheckReservedWords && !IsValidSimpleIdent(Tokenizer()->Token())) BadFormat();
}

TTokens TPascalGenericsIdentValidator::GetTokenFilter() { return Tokenizer()->Filter(); }

void TPascalGenericsIdentValidator::SetTokenFilter(TTokens Value) { Tokenizer()->SetFilter(Value); }

TTokenKind TPascalGenericsIdentValidator::ReadToken() { return Tokenizer()->ReadToken(); }

// Answering false with empty code means that text under check does not pull in an include file.
bool TPascalGenericsIdentValidator::ResolveInclude(QString&, QString& IncludeCode) {
  IncludeCode.clear();
  return false;
}

// --- TTokenizerSynchronizer ------------------------------------------------------------------------

TTokenizerSynchronizer* TokenizerSynchronizer = nullptr;

void TTokenizerSynchronizer::Change() {
  TParsingLockGuard lock;
  // Read once, so that both switches and the choice of validator follow from the same mode even if
  // it changes meanwhile.
  const TDelphiLanguageMode mode = DelphiLanguageMode.load();
  // The comparison relies on the modes being declared in ascending order.
  const bool generics = mode >= dlmD2009Win32;
  DefaultUseIdentEscape.exchange(mode != dlmDelphi7Win32);
  DelphiLanguageSupportsGenerics.exchange(generics);
  // The validator's tokenizer is made now, so it reads the switches just set.
  if (Language()) {
    if (generics)
      Language()->SetIdentValidator(std::make_unique<TPascalGenericsIdentValidator>());
    else
      Language()->SetIdentValidator(std::make_unique<TPascalIdentValidator>());
  }
}

// --- global delegates ---------------------------------------------------------------------------------

QString GlobalDelegatesFileName() { return CompletePath(GetCorvaneSharedDir(15)) + SGlobalDelegatesFile; }

void InitGlobalDelegates() {
  try {
    const QString fileName = GlobalDelegatesFileName();
    // The ":/" path can be opened only after InitParserResources has registered the resources,
    // which InitializeDelphiExplorers does.
    QFile resource(SGlobalDelegatesResource);
    if (!resource.open(QIODevice::ReadOnly))
      throw EResNotFound(QStringLiteral("Resource GLOBAL_DELEGATES not found"));
    TFileReplacement file(fileName);
    if (!file.Open()) throw EFileStreamError(file.FailureMessage());
    while (!resource.atEnd()) {
      const QByteArray block = resource.read(CopyBlockSize);
      // QFile gives an empty block for a failed read as well as for no data, so the error state
      // decides. Without this test a read that keeps failing before the end would loop forever.
      if (block.isEmpty() && resource.error() != QFileDevice::NoError)
        throw EReadError(QStringLiteral("Resource GLOBAL_DELEGATES cannot be read"));
      if (!file.WriteAll(block)) throw EFileStreamError(file.FailureMessage());
    }
    if (!file.Commit()) throw EFileStreamError(file.FailureMessage());
  } catch (...) {
    HandleCurrentException();
  }
}

void LoadGlobalDelegates() {
  try {
    KYX_ASSERT(GlobalDelegatesList() != nullptr && PascalLanguage != nullptr,
               "The global delegates are loaded after the start-up");
    {
      // The lock is held just for the clearing, not for the file work below. Until the new names
      // are assigned, IsGlobalDelegate answers false, and a failure leaves it that way.
      TParsingLockGuard lock;
      GlobalDelegatesList()->Clear();
    }
    const QString fileName = GlobalDelegatesFileName();
    // InitGlobalDelegates passes its failures to the exception handler and returns, so control
    // reaches the load below even if nothing was written.
    if (!FileExists(fileName)) InitGlobalDelegates();
    TStringList lines;
    LoadStringsFromFile(lines, fileName);
    // The shared pointer keeps this validator alive if a change of mode installs another one
    // during the loop.
    const std::shared_ptr<TIdentifierValidator> validator = PascalLanguage->IdentValidator();
    // Runs backwards, so deleting a line does not shift those still to be visited.
    for (int i = lines.Count() - 1; i >= 0; --i) {
      QString line = lines[i];
      // "TFoo = text" is cut to "TFoo"; a line without "=" gives -1 and is taken whole.
      const qsizetype eq = line.indexOf(u'=');
      if (eq >= 0) line.truncate(eq);
      line = Trim(line);
      if (validator->IsValidTypeName(ckDelegate, line))
        lines.SetStrings(i, line);
      else
        lines.Delete(i);
    }
    TParsingLockGuard lock;
    GlobalDelegatesList()->Assign(&lines);
  } catch (...) {
    HandleCurrentException();
  }
}

void EditGlobalDelegates() {
  const QString fileName = GlobalDelegatesFileName();
  if (!FileExists(fileName))
    throw EKvToolsException(QStringLiteral("Global Delegate Definition file not found:\r\n") + fileName);
  const int code = ShellOpen(fileName);
  // As with ShellExecute, values above 32 mean success.
  if (code <= 32) throw EKvToolsException(ShellExecuteErrorMsg(code));
}

bool IsGlobalDelegate(const QString& TypeName) {
  TParsingLockGuard lock;
  // The list is null before start-up and after shutdown, and then no name counts as a delegate.
  return GlobalDelegatesList() && GlobalDelegatesList()->IndexOf(TypeName) >= 0;
}

QStringList GlobalDelegateNames() {
  TParsingLockGuard lock;
  QStringList names;
  if (GlobalDelegatesList())
    for (int i = 0; i < GlobalDelegatesList()->Count(); ++i) names.append(GlobalDelegatesList()->Strings(i));
  return names;
}

// --- start-up and shutdown -----------------------------------------------------------------------------

void InitLanguageReservedWords() {
  KYX_ASSERT(PascalLanguage != nullptr, "The reserved words need the Pascal language");
  std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(SReservedWordsText);
  TStringList& words = PascalLanguage->ReservedWords();
  while (tokenizer->ReadToken() != tkNone)
    if (tokenizer->TokenKind() == tkIdent) words.Add(tokenizer->Token());
}

void InitializeDelphiExplorers() {
  if (SynchronizerOwner()) return;
  KYX_ASSERT(PascalLanguage != nullptr, "The Delphi explorers start after the source languages");
  InitParserResources();
  InitLanguageReservedWords();
  // Created without a QObject owner, because the unique_ptr alone has to delete it.
  SynchronizerOwner() = std::make_unique<TTokenizerSynchronizer>(nullptr, PascalLanguage);
  TokenizerSynchronizer = SynchronizerOwner().get();
  // Called by hand since no mode change has notified it yet; otherwise the switches and the
  // validator would not match the mode until the next change.
  TokenizerSynchronizer->Change();
  {
    TParsingLockGuard lock;
    GlobalDelegatesList() = std::make_unique<TStringList>();
    GlobalDelegatesList()->SetCaseSensitive(false);
  }
  // The grammar's start-up steps follow here (the module type words).
}

void FinalizeDelphiExplorers() {
  // The grammar's shutdown steps come first here (clearing the module type words).
  {
    TParsingLockGuard lock;
    GlobalDelegatesList().reset();
  }
  // Cleared before the object is destroyed, so the global pointer does not dangle.
  TokenizerSynchronizer = nullptr;
  SynchronizerOwner().reset();
}

}  // namespace kyx
