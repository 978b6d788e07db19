/*
 * Runs the Pascal tokenizer helper over short texts and checks what it reads, on which token it
 * stops and what state it leaves; a second group covers parsing and printing of generic parameter
 * lists. HelperTest joins a helper to a recording context that filters tokens, counts format
 * errors and collects warnings. Load sets the text and reads the first token, and the helper goes
 * on from there: that token is either a list's opening character or a filler "x" for methods that
 * advance before they read. Both fixtures switch the shared generics setting on and restore it
 * afterwards.
 */
#include "Engine/PascalTokenizerHelpers.h"

#include "Engine/Kyx.ProjectStorage.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace kyx;

namespace {

// A type of its own lets a test tell an error raised by the context's BadFormat from the EAbort
// that the helper raises itself.
KYX_EXCEPTION_CLASS(ETestBadFormat, Exception)

// A parser's side of the helper: records warnings, raises on bad format, compresses white
// space in lists and treats "begin" and "end" as reserved words.
class TRecordingContext : public TDefaultTokenizerContext {
public:
  explicit TRecordingContext(TKvBaseTokenizer* ATokenizer) : TDefaultTokenizerContext(ATokenizer) {}
  void BadFormat() override {
    // Counted before the throw, so the number is right whether or not the call returns.
    ++BadFormats;
    if (RaiseOnBadFormat) throw ETestBadFormat(QStringLiteral("bad format at ") + FTokenizer->Token());
  }
  void EmitWarning(const QString& Msg) override { Warnings << Msg; }
  // simplified() trims both ends and turns a run of white space, line breaks included, into one
  // space: "Integer;" and "B" on the next line become "Integer; B".
  QString CompressParams(const QString& Value) override {
    return Value.simplified();
  }
  bool IsReservedWord() override {
    return FTokenizer->TokenView().compare(u"begin", Qt::CaseInsensitive) == 0 ||
           FTokenizer->TokenView().compare(u"end", Qt::CaseInsensitive) == 0;
  }
  void CheckReservedWord() override {
    // Goes through BadFormat, so a reserved word is counted like other bad syntax and raises only
    // while RaiseOnBadFormat is set.
    if (IsReservedWord()) BadFormat();
  }
  // The context filters, as a parser does: the tokenizer itself passes everything, so that
  // its preprocessor sees every directive.
  TTokens GetTokenFilter() override { return Filter; }
  void SetTokenFilter(TTokens Value) override { Filter = Value; }
  TTokenKind ReadToken() override {
    TTokenKind kind;
    // Moves on at least once and then past the filtered kinds. tkNone ends the loop even if the
    // filter should contain it, since no further token would come to end it.
    do kind = FTokenizer->ReadToken();
    while (Filter.Contains(kind) && kind != tkNone);
    return kind;
  }

  // Comments and directives are hidden at the start. A list reader may change this through
  // SetTokenFilter while it works, and the tests check that both kinds are back afterwards.
  TTokens Filter{tkComment, tkDirective};

  QStringList Warnings;
  int BadFormats = 0;
  // When false, BadFormat counts and returns, which leaves it to the helper to stop reading.
  bool RaiseOnBadFormat = true;
};

// Helper with a recording context over a text; generics on for the test's time.
class HelperTest : public ::testing::Test {
protected:
  void SetUp() override {
    // exchange switches generics on and hands back the former value, which TearDown stores again.
    FSavedGenerics = DelphiLanguageSupportsGenerics.exchange(true);
    Helper = std::make_unique<TPascalTokenizerHelper>(nullptr);
    // The helper comes first because the context works on the helper's tokenizer; only then can
    // the helper be given its context.
    Context = std::make_unique<TRecordingContext>(Helper->Tokenizer());
    Helper->SetContext(Context.get());
  }
  void TearDown() override {
    // The helper has only a plain pointer to the context, so it goes first, while the context is
    // still alive.
    Helper.reset();
    DelphiLanguageSupportsGenerics.store(FSavedGenerics);
    // A test may have registered a storage class of its own; this takes it back, so later tests do
    // not read its defines.
    TProjectStorage::RegisterClass(nullptr);
  }
  // Loads Code and reads its first token.
  void Load(const QString& Code) {
    Tok()->LoadCode(Code);
    // Read through the context, so a leading directive is skipped: after "{$IFDEF KYXTEST} yes"
    // the current token is already a word from the chosen branch.
    Context->ReadToken();
  }
  TPreprocessedPascalTokenizer* Tok() { return Helper->Tokenizer(); }

  std::unique_ptr<TPascalTokenizerHelper> Helper;
  std::unique_ptr<TRecordingContext> Context;

private:
  bool FSavedGenerics = false;
};

// One list with its delimiters and what reading it must give back.
struct TListCase {
  const char* Name;
  const char16_t* Code;  // starts with the opening character
  char16_t Start, End;
  const char16_t* Expected;
  // In the rows below this is the number of commas at the list's own level plus one. "A: Integer;
  // B, C: string; D: Byte" has one such comma and gives 2; semicolons do not count, nor do commas
  // in nested brackets, so "[x, y]" as a default value adds nothing.
  int Count;
  // Each directive inside the list gives one warning, so {$IFDEF X} with its {$ENDIF} makes 2,
  // while a brace comment gives none.
  int Warnings;
  const char16_t* After;  // the token that follows the closing one
};

TEST_F(HelperTest, ReadParamListCountReturnsCompressedTextCountAndStopsOnTheClosingToken) {
  const TListCase cases[] = {
      {"three lines", u"(A: Integer;\r\n   B,   C: string;\r\n  D: Byte) X", u'(', u')',
       u"A: Integer; B, C: string; D: Byte", 2, 0, u"X"},
      {"brace comment adds no warning", u"(A: Integer { note }; B: Byte) X", u'(', u')',
       u"A: Integer { note }; B: Byte", 1, 0, u"X"},
      {"directive adds one warning", u"(A: Integer {$IFDEF X}; B: Byte{$ENDIF}) X", u'(', u')',
       u"A: Integer {$IFDEF X}; B: Byte{$ENDIF}", 1, 2, u"X"},
      {"default set value", u"(A: TSet = [x, y]; B: Integer = 1) X", u'(', u')',
       u"A: TSet = [x, y]; B: Integer = 1", 1, 0, u"X"},
      {"index list with attribute", u"[const [Ref] Index: Integer] X", u'[', u']',
       u"const [Ref] Index: Integer", 1, 0, u"X"},
      {"nested generic arguments", u"<string, TList<Integer>> X", u'<', u'>',
       u"string, TList<Integer>", 2, 0, u"X"},
      {"comparison inside generic", u"<A, B >= C> X", u'<', u'>', u"A, B >= C", 2, 0, u"X"},
      {"nested parentheses", u"(A: array of (x, y); B: T) X", u'(', u')',
       u"A: array of (x, y); B: T", 1, 0, u"X"},
  };
  for (const TListCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The context serves all rows, so the warnings of the row before have to go.
    Context->Warnings.clear();
    Load(QString::fromUtf16(c.Code));
    QString result;
    int count = 0;
    Helper->ReadParamListCount(QChar(c.Start), QChar(c.End), result, false, count);
    EXPECT_EQ(result, QString::fromUtf16(c.Expected));
    EXPECT_EQ(count, c.Count);
    EXPECT_EQ(Context->Warnings.size(), c.Warnings) << Context->Warnings.join(u'|').toStdString();
    // The closing character stays the current token, and reading on is left to the caller. In
    // "TList<Integer>> X" this is the second ">", as the X read next shows.
    EXPECT_EQ(Tok()->Token(), QString(QChar(c.End)));
    EXPECT_EQ(Tok()->TokenKind(), tkSymbol);
    Context->ReadToken();
    EXPECT_EQ(Tok()->Token(), QString::fromUtf16(c.After));
    EXPECT_FALSE(Tok()->Marking());
  }
}

TEST_F(HelperTest, SlashCommentInMultiLineListWarnsAndKeepsTheParametersAfterIt) {
  // A // comment runs to the end of its line, so once the lines are joined it would swallow the
  // parameters behind it. It is therefore cut out, unlike a brace comment, which stays in the
  // text, and each of the two gives a warning.
  Load(QStringLiteral("(A: Integer; // first\r\n  B: string; // second\r\n  C: Byte) X"));
  QString result;
  Helper->ReadParamList(u'(', u')', result, false);
  EXPECT_EQ(result, QStringLiteral("A: Integer; B: string; C: Byte"));
  ASSERT_EQ(Context->Warnings.size(), 2);
  EXPECT_EQ(Context->Warnings[0], QStringLiteral("// style comment in parameter list can cause import problems"));
  // The filter is back as it was: comments are skipped again.
  EXPECT_TRUE(Context->GetTokenFilter().Contains(tkComment));
  EXPECT_TRUE(Context->GetTokenFilter().Contains(tkDirective));
}

TEST_F(HelperTest, JustSkipLeavesResultEmptyAndMarksNothing) {
  Load(QStringLiteral("(A, B: Integer) X"));
  // Starts with a text, to show that skipping clears the result instead of leaving it as it was.
  QString result = QStringLiteral("old");
  Helper->ReadParamList(u'(', u')', result, true);
  EXPECT_TRUE(result.isEmpty());
  EXPECT_FALSE(Tok()->Marking());
  EXPECT_EQ(Tok()->Token(), QStringLiteral(")"));
}

TEST_F(HelperTest, UnterminatedListIsBadFormatAndRestoresFilterAndMark) {
  // The texts end within a parameter, within type arguments, after a nested bracket has closed but
  // the outer one has not, and behind a // comment.
  const char16_t* codes[] = {u"(A: Integer; B", u"<T, U", u"[A, [B]", u"(A: Integer; // c\r\n B"};
  for (const char16_t* code : codes) {
    SCOPED_TRACE(QString::fromUtf16(code).toStdString());
    Load(QString::fromUtf16(code));
    QString result;
    // Load has made the opening character the current token; the closing one follows from it, with
    // "]" for the remaining case.
    const QChar start = Tok()->TokenView()[0];
    const QChar end = start == u'(' ? u')' : start == u'<' ? u'>' : u']';
    // The exception leaves the helper in the middle of a list, so filter and mark must be restored
    // on this way out too, or the next read would start with the wrong filter.
    EXPECT_THROW(Helper->ReadParamList(start, end, result, false), ETestBadFormat);
    EXPECT_TRUE(Context->GetTokenFilter().Contains(tkComment));
    EXPECT_FALSE(Tok()->Marking());
  }
}

TEST_F(HelperTest, ContextWhoseBadFormatReturnsCannotMakeTheHelperLoop) {
  // BadFormat now returns as if reading could go on, but the closing character will not come after
  // the end of the text. The helper has to raise EAbort itself, and a count of 1 shows that it
  // reported the error once and did not go round again.
  Context->RaiseOnBadFormat = false;
  Load(QStringLiteral("(A: Integer; B"));
  QString result;
  EXPECT_THROW(Helper->ReadParamList(u'(', u')', result, false), EAbort);
  EXPECT_EQ(Context->BadFormats, 1);

  Load(QStringLiteral("[Weak"));
  EXPECT_THROW(Helper->SkipAttribute(1), EAbort);
  Load(QStringLiteral("<T; U"));
  EXPECT_THROW(Helper->ReadFormalTypeParameterList(nullptr), EAbort);
  // The reader moves on from X and meets the end of the text where a name is due; the last
  // argument, false, does not allow an empty path.
  Load(QStringLiteral("X"));
  TGenericIdentPath path;
  EXPECT_THROW(Helper->ReadTypeIdentPath(path, true, false), EAbort);
}

TEST_F(HelperTest, QualifiedNames) {
  // The x is only there to be the current token: the name readers advance first, and then stop on
  // the token behind the name, here the semicolon.
  Load(QStringLiteral("x System.Classes.TList ;"));
  EXPECT_EQ(Helper->ReadSimpleQualifiedName(), QStringLiteral("System.Classes.TList"));
  EXPECT_EQ(Tok()->Token(), QStringLiteral(";"));

  Load(QStringLiteral("x TDictionary<string, TList<Integer>>.TPairEnumerator ;"));
  EXPECT_EQ(Helper->ReadTypeRefName(), QStringLiteral("TDictionary<string, TList<Integer>>.TPairEnumerator"));
  EXPECT_EQ(Tok()->Token(), QStringLiteral(";"));

  // Without generics a "<" ends the name.
  DelphiLanguageSupportsGenerics.store(false);
  Load(QStringLiteral("x TList<Integer>"));
  EXPECT_EQ(Helper->ReadTypeRefName(), QStringLiteral("TList"));
  EXPECT_EQ(Tok()->Token(), QStringLiteral("<"));

  // ReadIdentToken needs an identifier as the next token; a symbol and a reserved word are both
  // refused.
  Load(QStringLiteral("x ;"));
  EXPECT_THROW(Helper->ReadIdentToken(), ETestBadFormat);
  Load(QStringLiteral("x begin"));
  EXPECT_THROW(Helper->ReadIdentToken(), ETestBadFormat);
}

TEST_F(HelperTest, TypeIdentPathOfDeclarationAndReference) {
  Load(QStringLiteral("x TList<T>.Add ("));
  TGenericIdentPath path;
  // The second argument is false for the path of a declaration and true for a reference; the third
  // says whether the path may be empty.
  Helper->ReadTypeIdentPath(path, false, false);
  ASSERT_EQ(path.size(), 2u);
  EXPECT_EQ(path[0].Name, QStringLiteral("TList"));
  EXPECT_EQ(path[0].Params, QStringLiteral("<T>"));
  EXPECT_EQ(path[0].ParamCount, 1);
  EXPECT_EQ(path[1].Name, QStringLiteral("Add"));
  EXPECT_EQ(path[1].ParamCount, 0);
  EXPECT_EQ(Tok()->Token(), QStringLiteral("("));
  EXPECT_EQ(BuildGenericNamePath(path, 2), QStringLiteral("TList<T>.Add"));

  Load(QStringLiteral("x TDictionary<K, TList<V>>.TPairEnumerator.Current;"));
  path.clear();
  Helper->ReadTypeIdentPath(path, true, false);
  ASSERT_EQ(path.size(), 3u);
  EXPECT_EQ(path[0].Params, QStringLiteral("<K, TList<V>>"));
  // Only the comma at the outer level separates arguments: K and TList<V> make 2, and V belongs to
  // the nested type.
  EXPECT_EQ(path[0].ParamCount, 2);
  // The number says how many parts to join from the start, so 2 leaves out Current and 1 keeps the
  // first part alone. Argument names are dropped and the commas stay, so two arguments read "<,>".
  EXPECT_EQ(BuildGenericRefNamePath(path, 2), QStringLiteral("TDictionary<,>.TPairEnumerator"));
  EXPECT_EQ(BuildGenericRefNamePath(path, 1), QStringLiteral("TDictionary<,>"));

  Load(QStringLiteral("x TFoo<>.Bar;"));
  path.clear();
  Helper->ReadTypeIdentPath(path, true, false);
  ASSERT_EQ(path.size(), 2u);
  EXPECT_EQ(path[0].Params, QStringLiteral("<>"));
  // A count of 0 also goes with a part without brackets, such as Add above; here it is Params that
  // shows the brackets were written.
  EXPECT_EQ(path[0].ParamCount, 0);
}

TEST_F(HelperTest, TypeIdentPathMayBeEmptyOnlyAtItsStart) {
  TGenericIdentPath path;
  Load(QStringLiteral("x begin"));
  // With the last argument true, a reserved word or a symbol in place of the first name gives an
  // empty path instead of an error.
  Helper->ReadTypeIdentPath(path, true, true);
  EXPECT_TRUE(path.empty());
  Load(QStringLiteral("x ;"));
  Helper->ReadTypeIdentPath(path, true, true);
  EXPECT_TRUE(path.empty());
  Load(QStringLiteral("x A.;"));
  // After the dot a name is due, so leave to be empty no longer helps.
  EXPECT_THROW(Helper->ReadTypeIdentPath(path, true, true), ETestBadFormat);
}

TEST_F(HelperTest, FormalParameterListWithAttributesAndConstraints) {
  Load(QStringLiteral("<[Weak] T: class, constructor; U> ="));
  TGenericParamList list;
  // Reading starts on "<" and stops on ">", leaving the "=" unread. The comma behind "class"
  // separates constraints of T and starts no new parameter, so the result is 2.
  EXPECT_EQ(Helper->ReadFormalTypeParameterList(&list), 2);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Params(0)->Name(), QStringLiteral("T"));
  EXPECT_EQ(list.Params(0)->Attributes(), QStringLiteral("[Weak]"));
  EXPECT_EQ(list.Params(0)->Constraints(), QStringLiteral("class, constructor"));
  EXPECT_EQ(list.Params(1)->Name(), QStringLiteral("U"));
  EXPECT_FALSE(list.Params(1)->HasAttributes());
  EXPECT_TRUE(list.Params(1)->Constraints().isEmpty());
  EXPECT_EQ(list.Text(), QStringLiteral("<[Weak] T: class, constructor; U>"));
  // The call text has the names only, without attributes and constraints, and puts commas between
  // them.
  EXPECT_EQ(list.CallText(), QStringLiteral("<T, U>"));
  EXPECT_EQ(Tok()->Token(), QStringLiteral(">"));
}

TEST_F(HelperTest, ConditionalDefinesComeFromTheProjectStorage) {
  // Answers a single key, the parser's defines, and hands the caller's default back for the rest.
  class TDefinesStorage : public TProjectStorage {
  public:
    static std::unique_ptr<TProjectStorage> Make() { return std::make_unique<TDefinesStorage>(); }
    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) override {
      if (Section == SParser && Ident == SDefines) return QStringLiteral("KYXTEST");
      return Default;
    }
  };
  Helper->SetParserEvaluatesConditions(true);
  Load(QStringLiteral("{$IFDEF KYXTEST} yes {$ELSE} no {$ENDIF}"));
  // KYXTEST is not defined yet, so the first token comes from the $ELSE branch.
  EXPECT_EQ(Tok()->Token(), QStringLiteral("no"));
  TProjectStorage::RegisterClass(&TDefinesStorage::Make);
  // Makes the helper take up the defines of the newly registered storage. The text is then loaded
  // again, because its tokens were already chosen by the old defines.
  Helper->RefreshCompilerContext();
  Load(QStringLiteral("{$IFDEF KYXTEST} yes {$ELSE} no {$ENDIF}"));
  EXPECT_EQ(Tok()->Token(), QStringLiteral("yes"));
}

TEST_F(HelperTest, ConditionErrorsBecomeWarnings) {
  Helper->SetParserEvaluatesConditions(true);
  // An $ELSE without an $IFDEF does not stop the reading: B still follows A, and the problem
  // reaches the context through EmitWarning.
  Load(QStringLiteral("A {$ELSE} B"));
  Context->ReadToken();
  EXPECT_EQ(Tok()->Token(), QStringLiteral("B"));
  EXPECT_FALSE(Context->Warnings.isEmpty());
}

// --- the generic parameter list and its parser ---------------------------------------------

class GenericParamListTest : public ::testing::Test {
protected:
  // These tests need neither helper nor context, but they too change the shared generics setting
  // and so must save it.
  void SetUp() override { FSavedGenerics = DelphiLanguageSupportsGenerics.exchange(true); }
  void TearDown() override { DelphiLanguageSupportsGenerics.store(FSavedGenerics); }

private:
  bool FSavedGenerics = false;
};

TEST_F(GenericParamListTest, TextRoundTripsAndGroupsEqualTypes) {
  // In and Out differ where Text writes the list anew: neighbours with equal constraints are
  // joined, so "<T: class; U: class>" becomes "<T, U: class>". Attributes belong to one parameter
  // alone, so "[A] [B(1)] T, U" is split by a semicolon to keep them off U.
  const struct {
    const char* In;
    const char* Out;
    int Count;
  } cases[] = {
      {"<T>", "<T>", 1},
      {"<T, U: class; V>", "<T, U: class; V>", 3},
      {"<T: class; U: class>", "<T, U: class>", 2},
      {"< T : record ; U >", "<T: record; U>", 2},
      {"<K; V: TComparer<K>, constructor>", "<K; V: TComparer<K>, constructor>", 2},
      {"<[Weak] T: class, constructor; U>", "<[Weak] T: class, constructor; U>", 2},
      {"<[A] [B(1)] T, U>", "<[A] [B(1)] T; U>", 2},
      {"  <T>  ", "<T>", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.In);
    TGenericParamList list;
    list.SetText(QString::fromUtf8(c.In));
    EXPECT_EQ(list.Text(), QString::fromUtf8(c.Out));
    EXPECT_EQ(list.Count(), c.Count);
  }
}

TEST_F(GenericParamListTest, BlankTextLeavesTheListUnchanged) {
  TGenericParamList list;
  // The list needs an entry beforehand, or leaving it unchanged could not be told from clearing
  // it.
  list.AddParam(QString(), QStringLiteral("T"), QString());
  list.SetText(QString());
  list.SetText(QStringLiteral("   "));
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.CallText(), QStringLiteral("<T>"));
}

TEST_F(GenericParamListTest, MalformedTextRaisesIllegalGenericParameterList) {
  // The texts lack the brackets or the closing one, a name behind a separator, a constraint behind
  // the colon, or a separator between two words.
  for (const char* text : {"T, U", "<T", "<T,>", "<;>", "<T: ;>", "<T U>", "<T; >", "<T: class U>"}) {
    SCOPED_TRACE(text);
    TGenericParamList list;
    try {
      list.SetText(QString::fromUtf8(text));
      // Reached only when SetText accepts the text; it records the failure and the loop goes on to
      // the next one.
      ADD_FAILURE() << "no error";
    } catch (const EGenericParamListError& e) {
      // The message repeats the whole text as it was given, on a line below the heading.
      EXPECT_EQ(e.Message(), QStringLiteral("Illegal generic parameter list:\r\n") + QString::fromUtf8(text));
    }
  }
}

TEST_F(GenericParamListTest, ListOperations) {
  TGenericParamList list;
  EXPECT_TRUE(list.Text().isEmpty());
  EXPECT_TRUE(list.CallText().isEmpty());
  list.AddParam(QString(), QStringLiteral("B"), QString());
  list.InsertParam(0, QString(), QStringLiteral("A"), QStringLiteral("class"));
  // Index 2 equals the count at this point, so inserting there appends. Below, index 5 in a list
  // of three lies beyond that limit and raises.
  list.Insert(2, std::make_unique<TGenericParam>(QString(), QStringLiteral("C"), QString()));
  EXPECT_EQ(list.CallText(), QStringLiteral("<A, B, C>"));
  // The end index is not included: 1 to 3 gives the entries 1 and 2, without the angle brackets
  // that CallText adds.
  EXPECT_EQ(list.BuildCallList(1, 3), QStringLiteral("B, C"));
  // The constraint of A is not shared by B, hence the semicolon; B and C are alike and joined by a
  // comma.
  EXPECT_EQ(list.Text(), QStringLiteral("<A: class; B, C>"));
  EXPECT_THROW(list.Params(3), EListError);
  EXPECT_THROW(list.InsertParam(5, QString(), QStringLiteral("X"), QString()), EListError);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
