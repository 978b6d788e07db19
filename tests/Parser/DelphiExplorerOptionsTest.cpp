/*
 * Checks the Pascal language options, the name validator and the file of global delegate names
 * through their public calls. The tests work on process-wide state (PascalLanguage,
 * TokenizerSynchronizer, two atomic switches and one delegates file), so the fixture sets all of
 * it up and puts it back around each test. A mode set on the options goes to PascalLanguage; the
 * synchronizer observing it then changes the switches, and the language hands out a validator that
 * fits the mode. Loading delegates reports failures to the application's handler, where
 * TExceptionCatcher gathers them, whereas EditGlobalDelegates raises.
 */
#include "Parser/DelphiExplorerOptions.h"

#include "Platform/Rtl/SysUtils.h"
#include "Platform/Windows/Registry.h"
#include "World/AppExceptions.h"
#include "World/Kyx.Exceptions.h"
#include "World/PropInfo.h"
#include "support/ShellOpenRecorder.h"
#include "support/TestStrings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <atomic>
#include <thread>
#include <vector>

namespace kyx::test {
namespace {

// The Pascal language and the Delphi explorer unit, started as a program starts them; the
// mode and the tokenizer switches are put back afterwards.
class DelphiExplorerOptionsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The mode must be stored before the two initializers run, because the start-up takes over the
    // mode it finds and sets the tokenizer switches by it.
    DelphiLanguageMode.store(dlmDelphi12Win32);
    InitializeSourceLanguages();
    InitializeDelphiExplorers();
    // A file left behind by an aborted run would hide the fresh-installation case, in which
    // loading has to make the file itself.
    QFile::remove(GlobalDelegatesFileName());
  }
  void TearDown() override {
    QFile::remove(GlobalDelegatesFileName());
    // Shutdown runs in the reverse order of SetUp. Some tests have already called one or both
    // finalizers by then, so both must put up with a second call.
    FinalizeDelphiExplorers();
    FinalizeSourceLanguages();
    // These globals outlive the finalizers, and with the synchronizer gone a change of mode no
    // longer reaches the switches. That is why all three are written directly here.
    DelphiLanguageMode.store(dlmDelphi12Win32);
    DefaultUseIdentEscape.store(true);
    DelphiLanguageSupportsGenerics.store(true);
  }

  // Asks the language anew at each call, because a mode change replaces the validator. A test that
  // wants to keep one across a change has to hold the returned pointer itself.
  static std::shared_ptr<TIdentifierValidator> Validator() { return PascalLanguage->IdentValidator(); }
};

// Collects what reaches the application's exception handler while it lives.
class TExceptionCatcher {
public:
  TExceptionCatcher() {
    // The handler captures this, so the catcher must stay at one address and take the handler out
    // again before it dies. The previous handler is kept for that.
    FBefore = SetApplicationExceptionHandler([this](const std::exception& E) { Messages << ExceptionMessage(E); });
  }
  ~TExceptionCatcher() { SetApplicationExceptionHandler(FBefore); }
  QStringList Messages;

private:
  TExceptionEvent FBefore;
};

// --- options -------------------------------------------------------------------------------------

TEST_F(DelphiExplorerOptionsTest, OptionsDefaultToPascalFilesWithFixedEvents) {
  auto options = TDelphiExplorerOptions::Create();
  EXPECT_EQ(TDelphiExplorerOptions::LanguageKind(), lanPascal);
  EXPECT_TRUE(options->GetFixEvents());
  EXPECT_EQ(options->GetLanguageMode(), dlmDelphi12Win32);
  // The four spellings show that a bare extension, a leading dot, a "*." mask and upper case all
  // lead to the same match.
  for (const char* ext : {"pas", ".DPR", "*.dpk", "inc"}) EXPECT_TRUE(options->IsAssociatedFileExt(Q(ext))) << ext;
  EXPECT_FALSE(options->IsAssociatedFileExt(Q("cpp")));
  // The registry can make it as the options of the Pascal language.
  EXPECT_EQ(OptionsClassOf<TDelphiExplorerOptions>()->LanguageKind(), lanPascal);
  EXPECT_NE(dynamic_cast<TDelphiExplorerOptions*>(OptionsClassOf<TDelphiExplorerOptions>()->Create().get()), nullptr);
}

// Saves options that still hold their defaults, looks at the raw strings, changes two of them in
// the registry and loads them back. Reading "True" and "dlmDelphi12Win32" proves that a default
// value is written out and not skipped.
TEST_F(DelphiExplorerOptionsTest, BothPropertiesAreStoredEvenAtTheirDefaults) {
  auto options = TDelphiExplorerOptions::Create();
  {
    // The inner scope ends this registry object, and with it the writable key, before the second
    // one opens the same key for reading.
    TRegistry r;
    ASSERT_TRUE(r.OpenKey(Q("Software/KyxTest/DelphiOptions"), true));
    SaveInstanceToRegistry(options.get(), r);
    EXPECT_EQ(r.ReadString(Q("FixEvents")), Q("True"));
    EXPECT_EQ(r.ReadString(Q("LanguageMode")), Q("dlmDelphi12Win32"));
    EXPECT_EQ(r.ReadString(Q("FileExtensions")), Q("pas;dpr;dpk;inc"));
    // Both new values differ from what the options hold, so the checks after loading can't pass on
    // leftovers.
    r.WriteString(Q("FixEvents"), Q("False"));
    r.WriteString(Q("LanguageMode"), Q("dlmDelphi7Win32"));
  }
  TRegistry r;
  ASSERT_TRUE(r.OpenKeyReadOnly(Q("Software/KyxTest/DelphiOptions")));
  LoadInstanceFromRegistry(options.get(), r);
  EXPECT_FALSE(options->GetFixEvents());
  // The mode is the language's: loading it switches the tokenizers too.
  EXPECT_EQ(PascalLanguage->LanguageMode(), dlmDelphi7Win32);
  EXPECT_FALSE(DefaultUseIdentEscape.load());
}

// --- the synchronizer --------------------------------------------------------------------------------

TEST_F(DelphiExplorerOptionsTest, TheLanguageModeSetsTheTokenizerSwitchesAndTheValidator) {
  struct Case {
    TDelphiLanguageMode Mode;
    bool IdentEscape;
    bool Generics;
  };
  // The rows cover three states: neither switch in Delphi 7 mode, the identifier escape alone in
  // Delphi 10 mode, and both from the 2009 mode on. Delphi 7 comes again after Delphi 12 so that
  // switching off is tested as well as switching on.
  const Case cases[] = {
      {dlmDelphi7Win32, false, false},  {dlmDelphi10Win32, true, false}, {dlmD2009Win32, true, true},
      {dlmDelphi12Win32, true, true},   {dlmDelphi7Win32, false, false}, {dlmDelphiXEWin32, true, true},
  };
  auto options = TDelphiExplorerOptions::Create();
  for (const Case& c : cases) {
    options->SetLanguageMode(c.Mode);
    EXPECT_EQ(options->GetLanguageMode(), c.Mode);
    EXPECT_EQ(DefaultUseIdentEscape.load(), c.IdentEscape) << c.Mode;
    EXPECT_EQ(DelphiLanguageSupportsGenerics.load(), c.Generics) << c.Mode;
    // Fetched after the mode was set, since the validator of the previous row belongs to the
    // previous mode. With generics off it is still a TPascalIdentValidator, but "TList<T>" is then
    // no valid type name while "TList" stays one.
    const auto validator = Validator();
    EXPECT_NE(dynamic_cast<TPascalIdentValidator*>(validator.get()), nullptr) << c.Mode;
    EXPECT_EQ(dynamic_cast<TPascalGenericsIdentValidator*>(validator.get()) != nullptr, c.Generics) << c.Mode;
    EXPECT_EQ(validator->IsValidTypeName(ckClass, Q("TList<T>")), c.Generics) << c.Mode;
    EXPECT_TRUE(validator->IsValidTypeName(ckClass, Q("TList"))) << c.Mode;
  }
}

TEST_F(DelphiExplorerOptionsTest, Delphi7ModeMakesTheIdentEscapeTwoTokensInNewTokenizers) {
  // A tokenizer is built inside the lambda at each call, so it starts under the switches in force
  // at that moment. The same text "&begin" gives one token with the escape on and the two tokens
  // "&" and "begin" with it off.
  auto countTokens = [] {
    auto tokenizer = TPascalTokenizer::Create(Q("&begin"));
    QStringList tokens;
    while (tokenizer->ReadToken() != tkNone) tokens << tokenizer->Token();
    return tokens;
  };
  EXPECT_EQ(countTokens(), QStringList{Q("&begin")});
  PascalLanguage->SetLanguageMode(dlmDelphi7Win32);
  EXPECT_EQ(countTokens(), (QStringList{Q("&"), Q("begin")}));
}

TEST_F(DelphiExplorerOptionsTest, AValidatorTakenBeforeAModeChangeStaysUsable) {
  // The shared pointer keeps the old validator alive after the language has moved on to a new one.
  // Code that is in the middle of a check when the mode changes relies on this.
  const auto before = Validator();
  PascalLanguage->SetLanguageMode(dlmDelphi7Win32);
  EXPECT_NE(Validator(), before);
  EXPECT_TRUE(before->IsValidTypeRefName(Q("System.TObject")));
  EXPECT_FALSE(before->IsValidTypeRefName(Q("System TObject")));
}

TEST_F(DelphiExplorerOptionsTest, StartUpIsOnceAndShutdownStopsFollowingTheMode) {
  TTokenizerSynchronizer* first = TokenizerSynchronizer;
  ASSERT_NE(first, nullptr);
  // A second start-up must change nothing: the synchronizer stays the same object and the reserved
  // words still number 69, so they aren't added twice.
  InitializeDelphiExplorers();
  EXPECT_EQ(TokenizerSynchronizer, first);
  EXPECT_EQ(PascalLanguage->ReservedWords().Count(), 69);
  FinalizeDelphiExplorers();
  EXPECT_EQ(TokenizerSynchronizer, nullptr);
  // With the synchronizer gone the language has no observers left, so the mode change on the next
  // line has nobody to notify.
  EXPECT_EQ(PascalLanguage->ObserverCount(), 0);
  PascalLanguage->SetLanguageMode(dlmDelphi7Win32);
  EXPECT_TRUE(DefaultUseIdentEscape.load());  // nobody follows the mode any more
  // A start-up in Delphi 7 mode brings the switches in step at once.
  InitializeDelphiExplorers();
  EXPECT_FALSE(DefaultUseIdentEscape.load());
  EXPECT_FALSE(DelphiLanguageSupportsGenerics.load());
}

// --- reserved words ------------------------------------------------------------------------------------

TEST_F(DelphiExplorerOptionsTest, TheStartUpFillsThePascalReservedWords) {
  EXPECT_EQ(PascalLanguage->ReservedWords().Count(), 69);
  // "BEGIN" is found although the words are usually written in lower case, so the lookup ignores
  // case.
  for (const char* word : {"and", "BEGIN", "dispinterface", "resourcestring", "threadvar", "unsafe", "xor"})
    EXPECT_TRUE(PascalLanguage->IsReservedWord(Q(word))) << word;
  // Directives such as "private" and "override" aren't reserved words, and the escaped "&begin"
  // isn't the word "begin". The validator turns some directives down as member names by a rule of
  // its own, which MemberNamesOfMethodsAndResolutionClauses checks.
  for (const char* word : {"private", "operator", "override", "Integer", "&begin"})
    EXPECT_FALSE(PascalLanguage->IsReservedWord(Q(word))) << word;
  EXPECT_FALSE(Validator()->IsValidSimpleIdent(Q("begin")));
}

// --- the generics validator ----------------------------------------------------------------------------

TEST_F(DelphiExplorerOptionsTest, SplitGenericTypeParamsReadsTheLastPartsParameters) {
  struct Case {
    const char* Value;
    const char* BaseName;
    int ParamCount;
    const char* TypeParams;
  };
  // Only the parameters of the last part are split off: "TOuter<T>.TInner<U>" keeps "<T>" in the
  // base name and gives a count of 1. Commas don't settle the count either, since "T: class,
  // constructor" is one parameter with two constraints.
  const Case cases[] = {
      {"A.TPair<K, V>", "A.TPair", 2, "<K, V>"},
      {"A.B", "A.B", 0, ""},
      {"TList<T>", "TList", 1, "<T>"},
      {"TOuter<T>.TInner<U>", "TOuter<T>.TInner", 1, "<U>"},
      {"TFoo<T: class, constructor>", "TFoo", 1, "<T: class, constructor>"},
      // Not a declared type path: the input unchanged.
      {"A.B;", "A.B;", 0, ""},
      {"TList<T", "TList<T", 0, ""},
      {"", "", 0, ""},
  };
  for (const Case& c : cases) {
    // The outputs start with values that no row expects, so a call that leaves one of them
    // unwritten fails. This matters for the malformed rows, where the base name must be the whole
    // input, the count 0 and the parameters empty.
    QString base = Q("x");
    QString params = Q("x");
    int count = -1;
    Validator()->SplitGenericTypeParams(Q(c.Value), base, count, params);
    EXPECT_EQ(base, Q(c.BaseName)) << c.Value;
    EXPECT_EQ(count, c.ParamCount) << c.Value;
    EXPECT_EQ(params, Q(c.TypeParams)) << c.Value;
  }
  EXPECT_EQ(Validator()->StripGenericTypeParams(Q("TDictionary<K, V>")), Q("TDictionary"));
}

TEST_F(DelphiExplorerOptionsTest, SplitQualifierAndNameKeepsGenericQualifiers) {
  struct Case {
    const char* Value;
    bool Result;
    const char* Qualifier;
    const char* Name;
  };
  // The split is at the last dot, and type parameters stay with their part: "A.B<T>.C" gives
  // "A.B<T>" and "C". A plain "Foo" succeeds with an empty qualifier. On failure the qualifier is
  // empty too and the name holds the whole input, so only the result tells the two apart.
  const Case cases[] = {
      {"A.B<T>.C", true, "A.B<T>", "C"},
      {"System.Generics.TList<T>", true, "System.Generics", "TList<T>"},
      {"Foo", true, "", "Foo"},
      {"A..B", false, "", "A..B"},
      {"A.B C", false, "", "A.B C"},
      {".C", false, "", ".C"},
  };
  for (const Case& c : cases) {
    QString name;
    QString qualifier = Q("x");
    EXPECT_EQ(Validator()->SplitQualifierAndName(Q(c.Value), true, name, qualifier), c.Result) << c.Value;
    EXPECT_EQ(qualifier, Q(c.Qualifier)) << c.Value;
    EXPECT_EQ(name, Q(c.Name)) << c.Value;
  }
}

TEST_F(DelphiExplorerOptionsTest, ExtractRefTypeNameGivesTheArityFormOfTheLastPart) {
  struct Case {
    const char* TypeName;
    const char* Result;
  };
  // The arity form keeps the commas between the parameters and drops their names, so two arguments
  // become "<,>". The nested "TList<Integer>" counts as one argument. A last part without
  // parameters gets no brackets, even if an earlier part has some.
  const Case cases[] = {
      {"System.Generics.Collections.TPair<string, TList<Integer>>", "TPair<,>"},
      {"TList<T>.TEnumerator", "TEnumerator"},
      {"TObject", "TObject"},
      {"A.type", "type"},  // reserved words are no obstacle here
      {"", ""},
      {"A.<", "A.<"},  // unreadable: unchanged
  };
  for (const Case& c : cases) EXPECT_EQ(Validator()->ExtractRefTypeName(Q(c.TypeName), true), Q(c.Result)) << c.TypeName;
  EXPECT_EQ(PascalLanguage->ResolveRefTypeName(Q("IUnknown")), Q("IInterface"));
}

TEST_F(DelphiExplorerOptionsTest, MemberNamesOfMethodsAndResolutionClauses) {
  struct Case {
    TCodeItemKind Kind;
    const char* Name;
    bool Valid;
  };
  // A method may carry type parameters with constraints but no qualifier, while a resolution
  // clause needs the qualifier. In "IFoo.type" the reserved word is accepted after the dot,
  // whereas "begin.Bar" fails on its first part. Fields take no type parameters.
  const Case cases[] = {
      {ckMethod, "Foo", true},          {ckMethod, "Foo<T>", true},          {ckMethod, "Foo<K, V: class>", true},
      {ckMethod, "Foo.Bar", false},     {ckMethod, "begin", false},          {ckMethod, "private", false},
      {ckMethod, "Foo Bar", false},     {ckMethod, "", false},               {ckMethod, "Foo<begin>", false},
      {ckResClause, "IFoo.Bar", true},  {ckResClause, "IFoo<T>.Bar", true},  {ckResClause, "IFoo.type", true},
      {ckResClause, "Bar", false},      {ckResClause, "begin.Bar", false},   {ckResClause, "IFoo.Bar Baz", false},
      {ckField, "FValue", true},        {ckField, "FValue<T>", false},       {ckField, "strict", false},
      {ckProperty, "end", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Validator()->IsValidMemberName(c.Kind, Q(c.Name)), c.Valid) << c.Kind << " " << c.Name;
  EXPECT_TRUE(Validator()->IsValidOperatorName(Q("Implicit")));
}

TEST_F(DelphiExplorerOptionsTest, TypeNamesAndTypeReferences) {
  struct Case {
    TCodeItemKind Kind;
    const char* Name;
    bool Valid;
  };
  // These are names being declared, so a qualified "A.TList<T>" is refused although it would do as
  // a reference. Type parameters are accepted for classes, interfaces and records but not for
  // enumerations.
  const Case typeNames[] = {
      {ckClass, "TList<T>", true},      {ckClass, "A.TList<T>", false},     {ckClass, "TList<T", false},
      {ckInterface, "IFoo<T>", true},   {ckRecord, "TPair<K, V>", true},    {ckDelegate, "TMyEvent", true},
      {ckDelegate, "My Event", false},  {ckDelegate, "begin", false},       {ckDelegate, "", false},
      {ckEnum, "TColors<T>", false},    {ckEnum, "TColors", true},
  };
  for (const Case& c : typeNames)
    EXPECT_EQ(Validator()->IsValidTypeName(c.Kind, Q(c.Name)), c.Valid) << c.Kind << " " << c.Name;

  struct RefCase {
    const char* Name;
    bool Valid;
  };
  // References carry type arguments, which may be nested or qualified. "string" is accepted as an
  // argument, as in "TFoo<string>", but not as a reference on its own.
  const RefCase refs[] = {
      {"A.TList<Integer>", true},  {"TDictionary<string, TList<Integer>>", true},
      {"TFoo<string>", true},      {"TList<begin>", false},
      {"A.", false},               {"IA, IB", false},
      {"string", false},           {"TArray<TFoo<T>.TBar>", true},
  };
  for (const RefCase& c : refs) EXPECT_EQ(Validator()->IsValidTypeRefName(Q(c.Name)), c.Valid) << c.Name;
}

TEST_F(DelphiExplorerOptionsTest, SplitTypeRefNameListReadsCommaSeparatedReferences) {
  TStringList names;
  EXPECT_TRUE(Validator()->SplitTypeRefNameList(Q("IA, IB<Integer>"), names));
  EXPECT_EQ(names.ToStringList(), (QStringList{Q("IA"), Q("IB<Integer>")}));

  // Nested arguments keep their commas inside the name.
  names.Clear();
  EXPECT_TRUE(Validator()->SplitTypeRefNameList(Q("TBase<K, V>, System.IFoo"), names));
  EXPECT_EQ(names.ToStringList(), (QStringList{Q("TBase<K, V>"), Q("System.IFoo")}));

  names.Clear();
  // A list of nothing but white space is valid and empty, unlike an empty place between or after
  // commas, which fails below.
  EXPECT_TRUE(Validator()->SplitTypeRefNameList(Q(" \t\r\n"), names));
  EXPECT_EQ(names.Count(), 0);

  for (const char* bad : {"IA; IB", "IA,, IB", "IA,", "IA IB"}) {
    names.Clear();
    // The entry added beforehand shows that a failure empties the list completely: callers get
    // neither their earlier names nor the part read before the error, such as "IA" from "IA,, IB".
    names.Add(Q("kept before"));
    EXPECT_FALSE(Validator()->SplitTypeRefNameList(Q(bad), names)) << bad;
    EXPECT_EQ(names.Count(), 0) << bad;
  }
}

TEST_F(DelphiExplorerOptionsTest, MalformedTextNeverRaises) {
  const char* texts[] = {"'open string", "#", "{ open comment", "(* open", "A<", "<>", "\x01", "A.B<C<D>",
                         "{$IFDEF X} A", "$", "TList<T>>", "1.5", ">"};
  // The results are ignored on purpose, because some of these texts may be valid for one call and
  // not for another. What counts is that no call lets an exception out.
  for (const char* text : texts) {
    const QString t = Q(text);
    QString a;
    QString b;
    int n = 0;
    TStringList names;
    EXPECT_NO_THROW({
      Validator()->ExtractRefTypeName(t, true);
      Validator()->ExtractRefTypeName(t, false);
      Validator()->IsValidMemberName(ckMethod, t);
      Validator()->IsValidMemberName(ckResClause, t);
      Validator()->IsValidTypeName(ckClass, t);
      Validator()->IsValidTypeRefName(t);
      Validator()->SplitGenericTypeParams(t, a, n, b);
      Validator()->SplitQualifierAndName(t, true, a, b);
      Validator()->SplitTypeRefNameList(t, names);
    }) << text;
    // A failed check leaves the validator sound for the next one.
    EXPECT_TRUE(Validator()->IsValidTypeRefName(Q("TList<Integer>"))) << text;
  }
}

TEST_F(DelphiExplorerOptionsTest, TheSharedValidatorAnswersTwoThreadsAtOnce) {
  const auto validator = Validator();
  std::atomic<int> wrong{0};
  std::atomic<int> ready{0};
  // The spin loop waits for the number 3, which must equal the number of threads started below;
  // with fewer threads it would wait for ever.
  auto work = [&](int Seed) {
    // Start together, so the checks overlap.
    ++ready;
    while (ready.load() < 3) std::this_thread::yield();
    // Each round pairs a check that succeeds with one that fails. The thread's seed is part of the
    // text, so a name that leaked over from another thread, say "C2" where "C0" is due, is counted
    // as wrong.
    for (int i = 0; i < 2000; ++i) {
      QString name;
      QString qualifier;
      if (!validator->SplitQualifierAndName(Q("A.B<T>.C%1").arg(Seed), true, name, qualifier) ||
          name != Q("C%1").arg(Seed) || qualifier != Q("A.B<T>"))
        ++wrong;
      if (validator->IsValidTypeRefName(Q("A B%1").arg(Seed))) ++wrong;
    }
  };
  std::vector<std::thread> threads;
  for (int seed = 0; seed < 3; ++seed) threads.emplace_back(work, seed);
  // The threads use the local counters and the validator by reference, so they have to end before
  // the result is read and the test returns.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

// --- global delegates ----------------------------------------------------------------------------------

TEST_F(DelphiExplorerOptionsTest, AFreshInstallationGetsTheBuiltInFile) {
  const QString fileName = GlobalDelegatesFileName();
  EXPECT_TRUE(fileName.endsWith(Q("/GlobalDelegates.txt")));
  EXPECT_FALSE(QFile::exists(fileName));
  // With no file present, loading first writes the built-in one and then reads the names from it,
  // so both the file and the list are checked after this single call.
  LoadGlobalDelegates();
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("TNotifyEvent = procedure (Sender: TObject) of object;"));
  EXPECT_EQ(GlobalDelegateNames(), QStringList{Q("TNotifyEvent")});
  // Lookup ignores case but compares the whole name, so the beginning "TNotify" isn't enough.
  EXPECT_TRUE(IsGlobalDelegate(Q("tnotifyevent")));
  EXPECT_FALSE(IsGlobalDelegate(Q("TNotify")));
}

TEST_F(DelphiExplorerOptionsTest, OnlyValidDelegateNamesAreKept) {
  QFile file(GlobalDelegatesFileName());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The name is what stands before the first "=", trimmed, so the "a = b" in the trailing comment
  // does no harm and a line without "=" is a name as a whole. The byte order mark mustn't stick to
  // "TMyEvent". "My Event" and "begin" are dropped by the validator, and the blank line adds
  // nothing.
  file.write("\xEF\xBB\xBF"
             "TMyEvent=procedure of object;\r\n"
             "  TOther  \r\n"
             "My Event = x\r\n"
             "\r\n"
             "TGeneric<T> = procedure (Value: T) of object; // a = b\r\n"
             "begin = procedure of object;\r\n"
             "TÄrger = procedure of object;\r\n");
  file.close();
  LoadGlobalDelegates();
  EXPECT_EQ(GlobalDelegateNames(), (QStringList{Q("TMyEvent"), Q("TOther"), Q("TGeneric<T>"), Q("TÄrger")}));
  EXPECT_TRUE(IsGlobalDelegate(Q("TOTHER")));
  EXPECT_FALSE(IsGlobalDelegate(Q("My Event")));
  EXPECT_FALSE(IsGlobalDelegate(QString()));
}

TEST_F(DelphiExplorerOptionsTest, InitGlobalDelegatesReplacesTheUsersFile) {
  QFile file(GlobalDelegatesFileName());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The old text is longer than the built-in line, so a write that didn't truncate the file would
  // leave a tail behind and fail the comparison below.
  file.write("TMine = procedure of object; with a much longer text than the built-in line has\r\n");
  file.close();
  InitGlobalDelegates();
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("TNotifyEvent = procedure (Sender: TObject) of object;"));
}

TEST_F(DelphiExplorerOptionsTest, AFileThatCannotBeReadIsReportedAndLeavesNoNames) {
  // Load the built-in names first, then make the file unreadable: a folder in its place.
  LoadGlobalDelegates();
  // The list has to be filled at this point; otherwise the empty list at the end wouldn't show
  // that a failed load discards the earlier names.
  ASSERT_TRUE(IsGlobalDelegate(Q("TNotifyEvent")));
  ASSERT_TRUE(QFile::remove(GlobalDelegatesFileName()));
  ASSERT_TRUE(QDir().mkpath(GlobalDelegatesFileName()));
  {
    TExceptionCatcher catcher;
    // No file there: making it fails, then reading it; both are reported.
    EXPECT_NO_THROW(LoadGlobalDelegates());
    EXPECT_EQ(catcher.Messages.size(), 2) << catcher.Messages.join(u'|').toStdString();
    EXPECT_NO_THROW(InitGlobalDelegates());
    EXPECT_EQ(catcher.Messages.size(), 3);
  }
  EXPECT_TRUE(GlobalDelegateNames().isEmpty());
  EXPECT_FALSE(IsGlobalDelegate(Q("TNotifyEvent")));
  // The folder has to go here, since the QFile::remove in TearDown deletes files and not folders,
  // and the next test needs the path free.
  ASSERT_TRUE(QDir().rmdir(GlobalDelegatesFileName()));
}

TEST_F(DelphiExplorerOptionsTest, LoadingOutsideTheUnitsLifetimeIsReportedNotACrash) {
  TExceptionCatcher catcher;
  // Takes the language away while the delegate list still exists, then the list as well, so that
  // each missing piece is met by a load of its own and gives one message.
  FinalizeSourceLanguages();  // no language to check the names with
  EXPECT_NO_THROW(LoadGlobalDelegates());
  EXPECT_EQ(catcher.Messages.size(), 1);
  FinalizeDelphiExplorers();  // no list to load into
  EXPECT_NO_THROW(LoadGlobalDelegates());
  EXPECT_EQ(catcher.Messages.size(), 2);
  EXPECT_FALSE(IsGlobalDelegate(Q("TNotifyEvent")));
  EXPECT_TRUE(GlobalDelegateNames().isEmpty());
}

TEST_F(DelphiExplorerOptionsTest, EditingOpensTheFileOrSaysItIsMissing) {
  TShellOpenRecorder shell;
  const QString fileName = GlobalDelegatesFileName();
  try {
    EditGlobalDelegates();
    // Reached only if the call returns normally, which would otherwise let the test pass without
    // an exception.
    ADD_FAILURE() << "a missing file must raise";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), Q("Global Delegate Definition file not found:\r\n") + fileName);
  }
  // The missing file is noticed before the shell is asked, so the recorder has seen no target.
  EXPECT_TRUE(shell.Targets().isEmpty());

  InitGlobalDelegates();
  EXPECT_NO_THROW(EditGlobalDelegates());
  EXPECT_EQ(shell.Targets(), QStringList{fileName});

  // From here the recorder answers as the shell does when no program is registered for the
  // extension. The file exists, so the exception can only come from that answer.
  shell.SetAnswer(SE_ERR_NOASSOC);
  try {
    EditGlobalDelegates();
    ADD_FAILURE() << "a file nothing opens must raise";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), Q("There is no application associated with the given filename extension."));
  }
}

}  // namespace
}  // namespace kyx::test
