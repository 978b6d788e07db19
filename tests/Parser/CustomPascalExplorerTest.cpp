// The Pascal parser core's driver: the module header, the token pump with comment and
// attribute association, reserved-word tests, bracketed-list checks, messages, the refresh
// sequence with its hooks, and the local refresh of one routine body.
#include "Parser/ParserTestExplorer.h"

#include "Engine/SourceLanguages.h"
#include "support/TestStrings.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace kyx::test {
namespace {

// Process-wide state surrounds these tests: the language mode, the source language tables and two
// hook variables that the parser reads. SetUp prepares the first two before the explorer is
// created, and TearDown undoes things with the explorer gone first, so no explorer lives on while
// the tables are finalized.
class CustomPascalExplorerTest : public ::testing::Test {
protected:
  void SetUp() override {
    DelphiLanguageMode.store(dlmDelphi12Win32);
    InitializeSourceLanguages();
    FExplorer = TTestPascalExplorer::Create();
  }
  // Some tests below install their own metrics factory or extractor, so both hooks go back to
  // their neutral values here. A recording factory left installed would crash the next test that
  // parses, because its handler writes through MetricsRecord, which is null again by then.
  void TearDown() override {
    FExplorer.reset();
    FinalizeSourceLanguages();
    PascalMetricsHandlerClass.store(&CreateNullMetricsHandler);
    PascalDesignInfoExtractor.store(nullptr);
  }
  void Parse(const char* Text) { FExplorer->Refresh(Q(Text)); }
  TModuleItem* Module() const { return FExplorer->Module(); }

  // Tests that change a hook or need default settings assign a new explorer here, which destroys
  // the previous one together with its module. Item pointers taken from the old module must not be
  // used after that.
  std::unique_ptr<TTestPascalExplorer> FExplorer;
};

// --- the module header ------------------------------------------------------------------------

TEST_F(CustomPascalExplorerTest, ModuleHeaderGivesTypeNameAndSectionLines) {
  struct Case {
    const char* Text;
    TModuleType Type;
    const char* Name;
    // Both section lines count from 0, and -1 means that the module has no such section.
    int IntfLine;
    int ImplLine;
  };
  const Case cases[] = {
      {"unit Foo.Bar;\ninterface\nimplementation\nend.", mtUnit, "Foo.Bar", 1, 2},
      {"program P;\nbegin\nend.", mtProgram, "P", -1, 0},
      {"library L;\nbegin\nend.", mtLibrary, "L", -1, 0},
      {"procedure X;\n", mtUnknown, "", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    Parse(c.Text);
    EXPECT_EQ(Module()->ModuleType(), c.Type);
    EXPECT_EQ(Module()->Name(), Q(c.Name));
    EXPECT_EQ(Module()->IntfLineNr(), c.IntfLine);
    EXPECT_EQ(Module()->ImplLineNr(), c.ImplLine);
    EXPECT_FALSE(Module()->BadFormat());
  }
}

// The parser has to read one word to find out whether there is a module header. When that word is
// "procedure", it must be handed on to the declaration grammar; if it were consumed, the routine X
// would be missing from the module.
TEST_F(CustomPascalExplorerTest, FirstWordThatIsNoModuleWordIsReadAgainByTheGrammar) {
  Parse("procedure X;\n");
  ASSERT_EQ(Module()->ChildCount(), 1);
  EXPECT_EQ(Module()->Children(0)->Name(), Q("X"));
}

TEST_F(CustomPascalExplorerTest, ModuleHeaderWithoutNameMarksModuleBadlyFormatted) {
  Parse("unit ;\ninterface\nend.");
  EXPECT_EQ(Module()->ModuleType(), mtUnit);
  EXPECT_TRUE(Module()->BadFormat());
  EXPECT_EQ(Module()->IntfLineNr(), 1);
}

TEST_F(CustomPascalExplorerTest, ProgramEndsOnTheLineOfItsFinalEnd) {
  Parse("program P;\nbegin\n  X;\nend.\n");
  EXPECT_EQ(Module()->EndLineValue(), 3);
  EXPECT_EQ(FExplorer->Errors()->MsgCount(), 0);
}

// TA is declared the same way in both texts. In the unit's interface it is public, while in the
// program it is private, since a program has no interface section to export it from.
TEST_F(CustomPascalExplorerTest, VisibilityOfModuleLevelItemsFollowsSectionAndModuleType) {
  Parse("unit U;\ninterface\ntype\n  TA = class\n  end;\nimplementation\ntype\n  TB = class\n  end;\nend.");
  ASSERT_EQ(Module()->ChildCount(), 2);
  EXPECT_EQ(Module()->Children(0)->Visibility(), scPublic);
  EXPECT_EQ(Module()->Children(1)->Visibility(), scPrivate);

  Parse("program P;\ntype\n  TA = class\n  end;\nbegin\nend.");
  ASSERT_EQ(Module()->ChildCount(), 1);
  EXPECT_EQ(Module()->Children(0)->Visibility(), scPrivate);
}

TEST_F(CustomPascalExplorerTest, ClassEndLinesAndSectionAfterClass) {
  Parse("unit U;\ninterface\ntype\n  TA = class\n    procedure Run;\n  end;\nimplementation\nend.");
  ASSERT_EQ(Module()->ChildCount(), 1);
  TCodeItem* cls = Module()->Children(0);
  EXPECT_EQ(cls->LineNr(), 3);
  EXPECT_EQ(cls->EndLineValue(), 5);
  ASSERT_EQ(cls->ChildCount(), 1);
  EXPECT_EQ(cls->Children(0)->Name(), Q("Run"));
  EXPECT_FALSE(FExplorer->InClass());
}

// --- comment and attribute association ----------------------------------------------------------

TEST_F(CustomPascalExplorerTest, CommentAssociationModes) {
  struct Case {
    TCommentAssociationMode Mode;
    const char* Signature;
    bool EmptyLineUnassociates;
    const char* Text;
    // The value is the line, counted from 0, where the associated comment or attribute begins, or
    // -1 if nothing is associated. With two comments in a row it is the line of the first, so "(*
    // doc *)" followed by "// more" gives 0.
    int Prolog;  // of the identifier Foo
  };
  // The signature works in opposite directions: camSignOnly accepts only comments that begin with
  // "*", while camSignUnassociate rejects those. In the latter mode a signed comment also drops
  // what came before it, so "{ doc }" followed by "{* cancel }" leaves Foo with -1 rather than 0.
  const Case cases[] = {
      {camEnabled, "", false, "{ doc }\nFoo;", 0},
      {camEnabled, "", false, "(* doc *)\n// more\nFoo;", 0},
      {camDisabled, "", false, "{ doc }\nFoo;", -1},
      {camSignOnly, "*", false, "{* doc }\nFoo;", 0},
      {camSignOnly, "*", false, "//* doc\nFoo;", 0},
      {camSignOnly, "*", false, "{ doc }\nFoo;", -1},
      {camSignUnassociate, "*", false, "{* hidden }\nFoo;", -1},
      {camSignUnassociate, "*", false, "{ doc }\nFoo;", 0},
      {camSignUnassociate, "*", false, "{ doc }\n{* cancel }\nFoo;", -1},
      // A comment behind code documents nothing.
      {camEnabled, "", false, "Bar; { trailing }\nFoo;", -1},
      // An empty line between comment and declaration.
      {camEnabled, "", true, "{ doc }\n\nFoo;", -1},
      {camEnabled, "", false, "{ doc }\n\nFoo;", 0},
      {camEnabled, "", true, "{ doc }\nFoo;", 0},
      // A mode that needs a signature but has none associates every comment.
      {camSignOnly, "", false, "{ doc }\nFoo;", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // A new explorer per row keeps the settings and association state of one row out of the next.
    // The settings must be in place before Parse, because comments are associated while the tokens
    // are read.
    FExplorer = TTestPascalExplorer::Create();
    FExplorer->SetCommentAssociationMode(c.Mode);
    FExplorer->SetCommentSignature(Q(c.Signature));
    FExplorer->SetEmptyLineUnassociatesComment(c.EmptyLineUnassociates);
    Parse(c.Text);
    EXPECT_EQ(FExplorer->PrologOf(QStringLiteral("Foo")), c.Prolog);
  }
}

// The fallback is visible in the property itself: after the refresh the mode reads camEnabled, not
// the value that was set. Code that sets a mode and reads it back later has to expect this.
TEST_F(CustomPascalExplorerTest, SignatureModeWithoutSignatureBecomesEnabled) {
  FExplorer->SetCommentAssociationMode(camSignUnassociate);
  FExplorer->SetCommentSignature(QString());
  Parse("{ doc }\nFoo;");
  EXPECT_EQ(FExplorer->CommentAssociationMode(), camEnabled);
}

TEST_F(CustomPascalExplorerTest, AttributeStaysPrologAcrossEmptyLine) {
  FExplorer->SetAcceptsAttributes(true);
  FExplorer->SetEmptyLineUnassociatesComment(true);
  Parse("[Attr]\n\nFoo;");
  EXPECT_EQ(FExplorer->PrologOf(QStringLiteral("Foo")), 0);

  // The same text on the same explorer now gives -1, so the bracketed line counts as a prolog only
  // while attributes are accepted.
  FExplorer->SetAcceptsAttributes(false);
  Parse("[Attr]\n\nFoo;");
  EXPECT_EQ(FExplorer->PrologOf(QStringLiteral("Foo")), -1);
}

TEST_F(CustomPascalExplorerTest, EarlierOfAttributeAndCommentIsTheProlog) {
  FExplorer->SetAcceptsAttributes(true);
  Parse("{ doc }\n[Attr]\nFoo;");
  EXPECT_EQ(FExplorer->PrologOf(QStringLiteral("Foo")), 0);
  Parse("[Attr]\n{ doc }\nFoo;");
  EXPECT_EQ(FExplorer->PrologOf(QStringLiteral("Foo")), 0);
}

TEST_F(CustomPascalExplorerTest, PlainCommentInClassIsIrregularInSignOnlyMode) {
  FExplorer->SetCommentAssociationMode(camSignOnly);
  FExplorer->SetCommentSignature(QStringLiteral("*"));
  FExplorer->SetDetailedMetaDataHints(true);
  Parse("unit U;\ninterface\ntype\n  TFoo = class\n  { plain }\n    X: Integer;\n  end;\nimplementation\nend.");
  ASSERT_EQ(Module()->ChildCount(), 1);
  auto* cls = dynamic_cast<TClassItem*>(Module()->Children(0));
  ASSERT_NE(cls, nullptr);
  EXPECT_TRUE(cls->IrregularMetaData());
  const auto hints = FExplorer->MessagesStartingWith(QStringLiteral("Irregular Comment or Attribute in TFoo in line 5"));
  ASSERT_EQ(hints.size(), 1u);
  EXPECT_EQ(hints[0]->MessageType(), smtInfo);
  EXPECT_EQ(hints[0]->LineNumber(), 5);
  EXPECT_EQ(hints[0]->Column(), 1);
}

TEST_F(CustomPascalExplorerTest, SignedCommentInClassIsRegular) {
  FExplorer->SetCommentAssociationMode(camSignOnly);
  FExplorer->SetCommentSignature(QStringLiteral("*"));
  Parse("unit U;\ninterface\ntype\n  TFoo = class\n  {* doc }\n    X: Integer;\n  end;\nimplementation\nend.");
  auto* cls = dynamic_cast<TClassItem*>(Module()->Children(0));
  ASSERT_NE(cls, nullptr);
  EXPECT_FALSE(cls->IrregularMetaData());
  // PrologOf counts from 0, so the comment on the same source line that the previous test sees
  // reported as 5 is 4 here.
  EXPECT_EQ(FExplorer->PrologOf(QStringLiteral("X")), 4);
}

// --- reserved words and bracketed lists --------------------------------------------------------------

// Loads Text and reads tokens until the Index-th one (from 1) is current.
void ReadTo(TTestPascalExplorer& E, const char* Text, int Index) {
  E.Tokenizer()->LoadCode(Q(Text));
  for (int i = 0; i < Index; ++i) E.ReadToken();
}

TEST_F(CustomPascalExplorerTest, ReservedWordTests) {
  struct Case {
    const char* Text;
    int Index;
    bool Qualified;
    bool Reserved;
    bool Main;
  };
  // "operator" is reserved only directly after "class", whatever the case of that word. After a
  // dot "type" is an ordinary name if qualified keywords are on, and a main reserved word if they
  // are off. "read" shows the middle level: reserved, but not a main word.
  const Case cases[] = {
      {"class operator", 2, false, true, true},
      {"Class operator", 2, false, true, true},
      {"X operator", 2, false, false, false},
      {"X.type", 3, true, false, false},
      {"X.type", 3, false, true, true},
      {"begin", 1, false, true, true},
      {"read", 1, false, true, false},
      {"Foo", 1, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    FExplorer->SetQualifiedKeywords(c.Qualified);
    ReadTo(*FExplorer, c.Text, c.Index);
    TReservedWord rw;
    EXPECT_EQ(FExplorer->InternalIsReservedWord(rw), c.Reserved);
    EXPECT_EQ(FExplorer->InternalIsMainResWord(rw), c.Main);
    // The test without a parameter follows the stricter column: for "read" it is false although
    // InternalIsReservedWord is true.
    EXPECT_EQ(FExplorer->IsReservedWord(), c.Main);
  }
}

TEST_F(CustomPascalExplorerTest, BracketedListRejectsMisplacedReservedWords) {
  struct Case {
    const char* Text;
    QChar Start;
    QChar End;
    bool Bad;
  };
  // Words such as "begin" and "type" cannot occur inside a list and usually mean that its closing
  // bracket is missing. Weaker words pass, so "Strict" and "Name" work as parameter names and
  // "read" as a property specifier. Between angle brackets "class", "record" and "constructor" are
  // valid constraints.
  const Case cases[] = {
      {"(const A: Integer; var B; out C)", u'(', u')', false},
      {"(A: begin)", u'(', u')', true},
      {"(A: type)", u'(', u')', true},
      {"(Strict: Boolean; const Name: string)", u'(', u')', false},
      {"[index, read, default]", u'[', u']', false},
      {"<T: class, record, constructor>", u'<', u'>', false},
      {"<T: begin>", u'<', u'>', true},
      {"<T: read>", u'<', u'>', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // ReadParamList expects the opening bracket to be the current token, hence index 1.
    ReadTo(*FExplorer, c.Text, 1);
    QString result;
    if (c.Bad) {
      EXPECT_THROW(FExplorer->TokenizerHelper()->ReadParamList(c.Start, c.End, result, false), EBadFormat);
      EXPECT_FALSE(FExplorer->MessagesStartingWith(QStringLiteral("Unexpected token")).empty());
    } else {
      EXPECT_NO_THROW(FExplorer->TokenizerHelper()->ReadParamList(c.Start, c.End, result, false));
    }
  }
}

// The list is joined into one string. If the text of the line comment were copied into it, "//"
// would turn B and C into comment text for whoever reads the result.
TEST_F(CustomPascalExplorerTest, LineCommentInSplitParameterListKeepsFollowingParameters) {
  ReadTo(*FExplorer, "(A: Integer; // the first\n   B: string;\n   C: Byte)", 1);
  // Token kinds in the filter are skipped by the pump. It is set after ReadTo, with the bracket
  // already current, so it governs the tokens that ReadParamList goes on to read.
  FExplorer->SetTokenFilter(TTokens{tkComment, tkDirective});
  QString result;
  FExplorer->TokenizerHelper()->ReadParamList(u'(', u')', result, false);
  EXPECT_TRUE(result.contains(QStringLiteral("A: Integer;"))) << result.toStdString();
  EXPECT_TRUE(result.contains(QStringLiteral("B: string;"))) << result.toStdString();
  EXPECT_TRUE(result.contains(QStringLiteral("C: Byte"))) << result.toStdString();
  EXPECT_FALSE(result.contains(QStringLiteral("first"))) << result.toStdString();
}

// --- messages and the token pump ------------------------------------------------------------------

TEST_F(CustomPascalExplorerTest, BadFormatAddsMessageAtCurrentTokenAndRaises) {
  ReadTo(*FExplorer, "x :=\n  foo", 3);
  EXPECT_THROW(FExplorer->BadFormat(), EBadFormat);
  ASSERT_EQ(FExplorer->Errors()->MsgCount(), 1);
  const TMessageDetails* msg = FExplorer->Errors()->Messages(0);
  EXPECT_EQ(msg->Message(), QStringLiteral("Unexpected token \"foo\" in line 2 col 3"));
  EXPECT_EQ(msg->MessageType(), smtError);
}

// The quote that opens the unterminated string is the 11th character of the third line. The error
// ends with that line, so the class below is still parsed and is the module's one child.
TEST_F(CustomPascalExplorerTest, ErrorTokenIsReportedAndParseGoesOn) {
  Parse("unit U;\ninterface\nconst S = 'open\ntype\n  TA = class\n  end;\nimplementation\nend.");
  const auto invalid = FExplorer->MessagesStartingWith(QStringLiteral("Invalid token"));
  ASSERT_EQ(invalid.size(), 1u);
  EXPECT_EQ(invalid[0]->LineNumber(), 3);
  EXPECT_EQ(invalid[0]->Column(), 11);
  EXPECT_EQ(Module()->ChildCount(), 1);
}

// In a full parse an invalid token is only reported, but with the second argument of DoRefresh set
// it raises ETokenError. The exception must still release the change lock and clear the current
// parent, or the next refresh would start from a half-finished state.
TEST_F(CustomPascalExplorerTest, MethodDeclarationModeRaisesOnInvalidCharacterAndExplorerStaysUsable) {
  int changes = 0;
  FExplorer->OnChange = [&](TObject*) { ++changes; };
  TStringList lines;
  lines.SetText(QStringLiteral("procedure Run(const S: string = 'open);"));
  EXPECT_THROW(FExplorer->DoRefresh(&lines, true), ETokenError);
  EXPECT_FALSE(FExplorer->ChangeLocked());
  EXPECT_EQ(FExplorer->CurParent(), nullptr);

  lines.SetText(QStringLiteral("procedure Run;"));
  FExplorer->DoRefresh(&lines, true);
  ASSERT_EQ(Module()->ChildCount(), 1);
  EXPECT_EQ(Module()->Children(0)->Kind(), ckMethod);
  EXPECT_EQ(Module()->Children(0)->Name(), QStringLiteral("Run"));
  // The total of 2 covers both refreshes, so the one that raised also notified its listener.
  EXPECT_EQ(changes, 2);
}

// The filter holds even tkNone, the kind that marks the end of the text. A pump that simply looped
// while the kind is in the filter would never return; it has to stop at the end, and reading again
// must give tkNone again.
TEST_F(CustomPascalExplorerTest, TokenPumpStopsAtEndWhateverTheFilterHolds) {
  FExplorer->Tokenizer()->LoadCode(QStringLiteral("a 1 'x' ; { c }"));
  FExplorer->SetTokenFilter(TTokens{tkNone, tkIdent, tkComment, tkDirective, tkString, tkSymbol, tkNumber, tkKvTag});
  EXPECT_EQ(FExplorer->ReadToken(), tkNone);
  EXPECT_EQ(FExplorer->ReadToken(), tkNone);
}

// Entry 0 is the most recent identifier. "Third" is the current token and not on the stack yet,
// and the semicolon does not disturb the stack.
TEST_F(CustomPascalExplorerTest, IdentifierStackKeepsLastTwoIdentifiers) {
  ReadTo(*FExplorer, "First Second ; Third", 4);
  const TIdentStack& stack = FExplorer->IdentStack();
  EXPECT_EQ(stack[0].Ident, QStringLiteral("Second"));
  EXPECT_EQ(stack[1].Ident, QStringLiteral("First"));
  // Column is the position just behind the identifier, counted from 1: "Second" starts at 7 and
  // has 6 letters, which gives 13. GetPrevIdentPos returns the start, 7.
  EXPECT_EQ(stack[0].Column, 13);
  EXPECT_EQ(FExplorer->GetPrevIdentPos(0), 7);
  EXPECT_EQ(FExplorer->PrevToken(), QStringLiteral(";"));
}

// The open string makes each run produce a message. If the second refresh did not clear the first
// one's results, the message and child counts would grow, and leftover entries would raise the
// match stack above 1.
TEST_F(CustomPascalExplorerTest, RepeatedRefreshStartsFromAClearState) {
  const char* text = "unit U;\ninterface\ntype\n  TA = class\n  end;\nimplementation\nconst S = 'open\nend.";
  // With no analysis tools installed the parser runs the null metrics handler.
  EXPECT_TRUE(FExplorer->MetricsHandler()->IsNull());
  Parse(text);
  const int messages = FExplorer->Errors()->MsgCount();
  const int children = Module()->ChildCount();
  Parse(text);
  EXPECT_EQ(FExplorer->Errors()->MsgCount(), messages);
  EXPECT_EQ(Module()->ChildCount(), children);
  EXPECT_EQ(FExplorer->MatchStackCount(), 1);
}

// --- hooks ------------------------------------------------------------------------------------------

struct TMetricsRecord {
  int Prepared = 0;
  int Reparsed = 0;
  int Comments = 0;
  QStringList Idents, Numbers, Strings;
};
// The explorer creates its handler through a factory, so a test cannot hand its record over
// directly and publishes it here instead. The pointer must be set before a parse with
// TRecordingMetrics and may be cleared only when no further parse follows.
TMetricsRecord* MetricsRecord = nullptr;

class TRecordingMetrics : public TExplorerMetricsHandler {
public:
  using TExplorerMetricsHandler::TExplorerMetricsHandler;
  bool IsNull() override { return false; }
  void PrepareReparse(TKvBaseTokenizer*) override { ++MetricsRecord->Prepared; }
  void ModuleReparsed(TKvBaseTokenizer*) override { ++MetricsRecord->Reparsed; }
  void CommentToken(TKvBaseTokenizer*) override { ++MetricsRecord->Comments; }
  void MethodIdentToken(TCodeItem*, TKvBaseTokenizer* T) override { MetricsRecord->Idents << T->Token(); }
  void MethodNumberToken(TCodeItem*, TKvBaseTokenizer* T) override { MetricsRecord->Numbers << T->Token(); }
  void MethodStringToken(TCodeItem*, TKvBaseTokenizer* T) override { MetricsRecord->Strings << T->Token(); }
};

// Global for the same reason as MetricsRecord: the extractor is made by a factory and the test
// never holds the object. Tests reset the counter before each run.
int ExtractCalls = 0;
class TCountingExtractor : public TDesignInfoExtractorBase {
public:
  void ExtractDesignInfo(TModuleItem*) override { ++ExtractCalls; }
};

TEST_F(CustomPascalExplorerTest, MetricsHandlerSeesTokensOfRoutineBodiesOnly) {
  TMetricsRecord record;
  MetricsRecord = &record;
  PascalMetricsHandlerClass.store([](TModuleExplorer* E) -> std::unique_ptr<TExplorerMetricsHandler> {
    return std::make_unique<TRecordingMetrics>(E);
  });
  // The explorer from SetUp was created while the null factory was installed, so a new one is
  // needed after the store to get the recording handler.
  FExplorer = TTestPascalExplorer::Create();
  Parse("unit U;\ninterface\nconst A = 1;\nimplementation\n{ note }\nprocedure P;\nbegin\n  const K = 7;\n"
        "  X := 2 + Y;\n  S := 'a';\nend;\nend.");
  EXPECT_FALSE(FExplorer->MetricsHandler()->IsNull());
  EXPECT_EQ(record.Prepared, 1);
  EXPECT_EQ(record.Reparsed, 1);
  // The counted comment, "{ note }", stands before P and not in its body, so comments are not
  // limited to bodies as the other token kinds are.
  EXPECT_EQ(record.Comments, 1);
  // The list includes the keywords "const" and "end" but not the opening "begin". Among the
  // numbers, 1 is missing because it belongs to the interface and 7 because it is the value of the
  // constant K; only the 2 from the statement arrives.
  EXPECT_EQ(record.Idents, (QStringList{"const", "K", "X", "Y", "S", "end"}));
  EXPECT_EQ(record.Numbers, QStringList{"2"});
  EXPECT_EQ(record.Strings, QStringList{"'a'"});
  MetricsRecord = nullptr;
}

TEST_F(CustomPascalExplorerTest, DesignInfoAndModuleReparsedRunOnlyAfterACompleteModuleParse) {
  TMetricsRecord record;
  MetricsRecord = &record;
  PascalMetricsHandlerClass.store([](TModuleExplorer* E) -> std::unique_ptr<TExplorerMetricsHandler> {
    return std::make_unique<TRecordingMetrics>(E);
  });
  PascalDesignInfoExtractor.store([]() -> std::unique_ptr<TDesignInfoExtractorBase> {
    return std::make_unique<TCountingExtractor>();
  });
  enum TRun { runFull, runMethodDecl, runSkipImplementation, runAborted };
  struct Case {
    TRun Run;
    int Calls;
  };
  // The same text runs four times, and only the full run counts as complete. A parse in method
  // declaration mode, one that skips the implementation and one that is stopped have not seen the
  // whole module, so neither hook may run.
  const Case cases[] = {{runFull, 1}, {runMethodDecl, 0}, {runSkipImplementation, 0}, {runAborted, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Run));
    ExtractCalls = 0;
    // The record is overwritten in place, so MetricsRecord stays valid.
    record = TMetricsRecord{};
    FExplorer = TTestPascalExplorer::Create();
    FExplorer->SetSkipImplementation(c.Run == runSkipImplementation);
    if (c.Run == runAborted) FExplorer->OnProgress = [](TModuleExplorer*, int, bool& Stop) { Stop = true; };
    TStringList lines;
    lines.SetText(QStringLiteral("unit U;\ninterface\nimplementation\n{$R *.dfm}\nend."));
    FExplorer->DoRefresh(&lines, c.Run == runMethodDecl);
    EXPECT_EQ(ExtractCalls, c.Calls);
    EXPECT_EQ(record.Reparsed, c.Calls);
  }
  MetricsRecord = nullptr;
}

TEST_F(CustomPascalExplorerTest, AbortedParseEmitsNoClassWarnings) {
  // A plain comment in a class is irregular with camSignOnly; without detailed hints it is
  // reported once after the parse, by the class warnings.
  const char* text =
      "unit U;\ninterface\ntype\n  TFoo = class\n  { plain }\n    X: Integer;\n  end;\nimplementation\nend.";
  // Both runs read the whole class, so both set IrregularMetaData. They differ only in the step
  // after the parse, which must be left out when the parse was stopped.
  for (bool abort : {false, true}) {
    SCOPED_TRACE(abort);
    FExplorer = TTestPascalExplorer::Create();
    FExplorer->SetCommentAssociationMode(camSignOnly);
    FExplorer->SetCommentSignature(QStringLiteral("*"));
    FExplorer->SetDetailedMetaDataHints(false);
    if (abort)
      FExplorer->OnProgress = [](TModuleExplorer*, int LineNr, bool& Stop) { Stop = LineNr >= 8; };
    Parse(text);
    auto* cls = dynamic_cast<TClassItem*>(Module()->Children(0));
    ASSERT_NE(cls, nullptr);
    EXPECT_TRUE(cls->IrregularMetaData());
    EXPECT_EQ(FExplorer->MessagesStartingWith(QStringLiteral("Irregular Comment or Attribute in TFoo")).size(),
              abort ? 0u : 1u);
  }
}

// --- the local refresh ------------------------------------------------------------------------------

TEST_F(CustomPascalExplorerTest, LocalRefreshRebuildsTheBodyOfOneRoutine) {
  Parse("unit U;\ninterface\nimplementation\nprocedure P;\n  procedure Inner;\n  begin\n  end;\nbegin\nend;\nend.");
  ASSERT_EQ(Module()->ChildCount(), 1);
  auto* p = dynamic_cast<TProcItem*>(Module()->Children(0));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->ChildCount(), 1);
  EXPECT_EQ(p->Children(0)->Name(), QStringLiteral("Inner"));
  EXPECT_EQ(p->EndLineValue(), 8);

  // A second explorer works on an item that belongs to the first one's module. It borrows that
  // module and must not delete it, which is why OwnsModule is false and Module() is the same
  // pointer in both.
  auto local = TTestPascalExplorer::Create();
  TStringList lines;
  lines.SetText(QStringLiteral(
      "unit U;\ninterface\nimplementation\nprocedure P;\n  procedure Renamed;\n  begin\n  end;\nbegin\n  X;\nend;\nend."));
  local->RefreshLocalCode(p, &lines);
  EXPECT_FALSE(local->OwnsModule());
  EXPECT_EQ(local->Module(), Module());
  ASSERT_EQ(p->ChildCount(), 1);
  EXPECT_EQ(p->Children(0)->Name(), QStringLiteral("Renamed"));
  EXPECT_EQ(p->BeginLineValue(), 7);
  EXPECT_EQ(p->EndLineValue(), 9);
  EXPECT_EQ(local->CurParent(), nullptr);
  local.reset();
  EXPECT_EQ(Module()->ChildCount(), 1);  // the borrowed module outlives the local explorer
}

// Here the item lies in the module that the explorer already owns. Ownership must stay with it,
// and P must remain the same object, so pointers to the routine held elsewhere survive; only its
// contents are rebuilt.
TEST_F(CustomPascalExplorerTest, LocalRefreshOfARoutineInTheOwnModuleKeepsTheModule) {
  const char* text = "unit U;\ninterface\nimplementation\nprocedure P;\n  procedure Inner;\n  begin\n  end;\nbegin\nend;\nend.";
  Parse(text);
  auto* p = dynamic_cast<TProcItem*>(Module()->Children(0));
  ASSERT_NE(p, nullptr);
  TStringList lines;
  lines.SetText(Q(text));
  FExplorer->RefreshLocalCode(p, &lines);
  EXPECT_TRUE(FExplorer->OwnsModule());
  ASSERT_EQ(Module()->ChildCount(), 1);
  EXPECT_EQ(Module()->Children(0), p);
  ASSERT_EQ(p->ChildCount(), 1);
  EXPECT_EQ(p->Children(0)->Name(), QStringLiteral("Inner"));
}

TEST_F(CustomPascalExplorerTest, LocalRefreshLeavesDeclarationsAndItemsWithoutLineAlone) {
  Parse("unit U;\ninterface\nimplementation\nprocedure P;\n  procedure Inner;\n  begin\n  end;\nbegin\nend;\nend.");
  auto* p = dynamic_cast<TProcItem*>(Module()->Children(0));
  ASSERT_NE(p, nullptr);
  TStringList lines;
  // This text has no Inner, so a child count still at 1 shows that nothing was rebuilt. OwnsModule
  // still being true shows that the local explorer did not switch to the borrowed module either.
  lines.SetText(QStringLiteral("unit U;\nimplementation\nprocedure P;\nbegin\nend;\nend."));

  auto* impl = TCodeItem::NewChild<TProcData>(Module());
  p->SetImpl(impl);  // p now counts as a declaration with an implementation
  auto local = TTestPascalExplorer::Create();
  local->RefreshLocalCode(p, &lines);
  EXPECT_EQ(p->ChildCount(), 1);
  EXPECT_TRUE(local->OwnsModule());
  // The link is removed so that the next call is turned away by the line number alone.
  p->SetImpl(nullptr);

  p->SetLineNr(-1);
  local->RefreshLocalCode(p, &lines);
  EXPECT_EQ(p->ChildCount(), 1);
  local->RefreshLocalCode(nullptr, &lines);
  EXPECT_TRUE(local->OwnsModule());
}

}  // namespace
}  // namespace kyx::test
