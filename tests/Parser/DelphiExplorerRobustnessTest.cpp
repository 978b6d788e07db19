// The Delphi grammar on whole units and on broken text: a unit with every declaration form
// parses without a message, and no input - truncated, garbage or a reader that hands its token
// back without reading - keeps the loop going for ever or ends the parse early.
#include "DelphiExplorerTestSupport.h"

#include "support/TempDir.h"

#include <QFile>
#include <QRandomGenerator>

using namespace kyx;
using namespace kyx::test;

namespace {

// Gives an empty string if the file can't be opened. The callers assert that the text isn't empty,
// because an empty unit would satisfy the round limit without testing anything.
QString ReadRobustnessFixture(const QString& Name) {
  QFile file(TestDataDir() + QStringLiteral("/parser/delphi/") + Name);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

// Adds a round counter to the common fixture. A parser that stops advancing would otherwise show
// up only as a hang, whereas a count of rounds can be compared with a limit worked out from the
// text.
class DelphiExplorerRobustnessTest : public DelphiExplorerTest {
protected:
  // Parses Code and returns the number of rounds the grammar's loop ran.
  int ParseCountingRounds(const QString& Code) {
    // The new explorer replaces the fixture's own, so Find and Module afterwards look at this
    // parse.
    Explorer = TDelphiModuleExplorer::Create();
    int rounds = 0;
    // The callback refers to the local counter, so it is good only for the Refresh in this call.
    // It counts rounds on the understanding that the loop reports progress once in each.
    Explorer->OnProgress = [&rounds](TModuleExplorer*, int, bool&) { ++rounds; };
    Explorer->Refresh(Code);
    return rounds;
  }
  // Each round reads a token or takes back the one handed back, once: the rounds are bounded
  // by twice the number of tokens, and a text has fewer tokens than characters plus lines.
  static int RoundLimit(const QString& Code) { return 2 * (static_cast<int>(Code.size()) + Code.count(u'\n') + 2); }
};

TEST_F(DelphiExplorerRobustnessTest, EveryDeclarationFormParsesWithoutMessages) {
  const QString code = ReadRobustnessFixture(QStringLiteral("AllForms.pas"));
  ASSERT_FALSE(code.isEmpty());
  TModuleItem* m = Parse(code);
  EXPECT_EQ(AllMessages(), "");
  EXPECT_EQ(m->ModuleType(), mtUnit);
  EXPECT_EQ(m->Name(), QStringLiteral("AllForms"));

  TClassItem* foo = Find<TClassItem>(QStringLiteral("TFoo"));
  ASSERT_NE(foo, nullptr);
  EXPECT_TRUE(foo->Directive(cldAbstract));
  EXPECT_EQ(foo->Interfaces(), QStringLiteral("IBar"));
  EXPECT_NE(Find<TEventItem>(foo, QStringLiteral("OnChange")), nullptr);
  EXPECT_NE(Find<TResClauseItem>(foo, QStringLiteral("IBar.GetValue")), nullptr);
  EXPECT_NE(Find<TClassItem>(foo, QStringLiteral("TInner")), nullptr);
  // The GUID is kept as the source writes it, with the quotes of the string literal.
  EXPECT_EQ(Find<TClassItem>(QStringLiteral("IBar"))->GUID(), QStringLiteral("'{6C3F2A10-0000-4000-8000-000000000001}'"));
  EXPECT_EQ(Find<TClassItem>(QStringLiteral("TFooHelper"))->ClassKind(), clHelper);
  EXPECT_EQ(Find<TClassItem>(QStringLiteral("TIntHelper"))->ClassKind(), clRecordHelper);
  EXPECT_TRUE(Find<TClassItem>(QStringLiteral("TRec"))->IsVariantRecord());
  // A generic type is looked up with its parameters, since they are part of the item's name.
  EXPECT_EQ(Find<TDelegateItem>(QStringLiteral("TFunc<T>"))->DelegateKind(), ckMethodReference);
  EXPECT_EQ(Find<TUnhandledTypeItem>(QStringLiteral("TFooClass"))->UnhandledTypeKind(), utkMetaClass);

  // Every method declaration of the classes found its implementation (no stubs, no warnings).
  for (TMethodImplItem* impl : All<TMethodImplItem>(m)) {
    // Names the routine in the failure output. The ASSERT below then stops before a missing
    // declaration would be followed through a null pointer.
    SCOPED_TRACE(impl->NamePath().toStdString());
    ASSERT_NE(impl->Decl(), nullptr);
    EXPECT_FALSE(static_cast<TMethodItem*>(impl->Decl())->Stub());
  }
  // The number guards the loop above, which would pass without checking anything if no
  // implementations were found. It has to be changed together with the fixture unit.
  EXPECT_EQ(All<TMethodImplItem>(m).size(), 15u);
  EXPECT_EQ(m->AnonymousMethods().Count(), 1);
  // The last routine ends before the initialization section, which ends with the module.
  EXPECT_EQ(m->EndLine(), static_cast<int>(code.trimmed().count(u'\n')));
}

TEST_F(DelphiExplorerRobustnessTest, EveryLanguageModeParsesTheUnitToItsEnd) {
  const QString code = ReadRobustnessFixture(QStringLiteral("AllForms.pas"));
  ASSERT_FALSE(code.isEmpty());
  // Steps through the modes as integers, which relies on the enumerators between these two being
  // consecutive. A mode added after dlmDelphi12Win32 isn't covered until the upper end is moved.
  for (int mode = dlmDelphi7Win32; mode <= dlmDelphi12Win32; ++mode) {
    SCOPED_TRACE(mode);
    SetMode(static_cast<TDelphiLanguageMode>(mode));
    const int rounds = ParseCountingRounds(code);
    // Messages aren't checked here, because the unit is one text for all the modes. What must hold
    // in each mode is that the loop ends within its limit and that TFoo is still found.
    EXPECT_LE(rounds, RoundLimit(code));
    EXPECT_NE(Find<TClassItem>(QStringLiteral("TFoo")), nullptr);
  }
}

TEST_F(DelphiExplorerRobustnessTest, Delphi7UnitParsesWithoutMessages) {
  // Has to come before Parse, as the mode decides how the text is split into tokens and which
  // rules the grammar applies.
  SetMode(dlmDelphi7Win32);
  Parse(QStringLiteral("unit Old;\n"
                       "interface\n"
                       "type\n"
                       "  TRec = packed record\n"
                       "    A: Integer;\n"
                       "  end;\n"
                       "  TFoo = class(TObject)\n"
                       "  private\n"
                       "    FX: Integer;\n"
                       "  public\n"
                       "    procedure Run; virtual;\n"
                       "    property X: Integer read FX;\n"
                       "  end;\n"
                       "  TBar = class(TFoo);\n"
                       "  TKind = (kA, kB);\n"
                       "  TProc = procedure(Sender: TObject) of object;\n"
                       "implementation\n"
                       "procedure TFoo.Run;\n"
                       "begin\n"
                       "end;\n"
                       "end.\n"));
  EXPECT_EQ(AllMessages(), "");
  TClassItem* foo = Find<TClassItem>(QStringLiteral("TFoo"));
  ASSERT_NE(foo, nullptr);
  EXPECT_NE(Find<TPropertyItem>(foo, QStringLiteral("X")), nullptr);
  // The declaration in the class and the body in the implementation section are separate items. A
  // filled Impl shows that "TFoo.Run" was matched to its class.
  EXPECT_NE(Find<TMethodItem>(foo, QStringLiteral("Run"))->Impl(), nullptr);
  // After a class without a body the type section goes on.
  EXPECT_NE(Find<TUnhandledTypeItem>(QStringLiteral("TKind")), nullptr);
  EXPECT_NE(Find<TDelegateItem>(QStringLiteral("TProc")), nullptr);
}

TEST_F(DelphiExplorerRobustnessTest, EveryPrefixOfAUnitParsesToItsEnd) {
  const QString code = ReadRobustnessFixture(QStringLiteral("AllForms.pas"));
  ASSERT_FALSE(code.isEmpty());
  // Cuts the unit after 0, 7, 14 and so on characters, which lands inside words, strings and
  // comments as well as between them. The step saves time, as each prefix is a full parse; a
  // smaller one would be more thorough but slower.
  for (qsizetype length = 0; length <= code.size(); length += 7) {
    const QString prefix = code.left(length);
    const int rounds = ParseCountingRounds(prefix);
    // The limit is worked out from the prefix and not from the whole unit. For the empty prefix it
    // is 2 * (0 + 0 + 2) = 4 rounds, so even a short cut leaves little room for a loop that
    // stalls.
    ASSERT_LE(rounds, RoundLimit(prefix)) << "prefix of " << length << " characters";
    ASSERT_NE(Module(), nullptr);
  }
}

TEST_F(DelphiExplorerRobustnessTest, BrokenTextParsesToItsEnd) {
  // The entries break off inside a construct, repeat one token where something else is due, leave
  // a comment or string open, or close more than was opened. A text that once stalled the parser
  // belongs in this list.
  const char* const inputs[] = {
      "",
      ";;;;",
      "unit",
      "unit U",
      "unit U; interface type",
      "unit U; interface type T",
      "unit U; interface type T =",
      "unit U; interface type T = class",
      "unit U; interface type T = class(",
      "unit U; interface type T = class(TBase,",
      "unit U; interface type T = class procedure",
      "unit U; interface type T = class property P[",
      "unit U; interface type T = class property P: Integer read",
      "unit U; interface type T = interface [",
      "unit U; interface type T = interface ['{x}'",
      "unit U; interface type T<",
      "unit U; interface type T<A, B: class",
      "unit U; interface type T = record case",
      "unit U; interface type T = record case K: Integer of 0: (",
      "unit U; interface type T = procedure(",
      "unit U; interface type T = reference to",
      "unit U; interface type T = packed",
      "unit U; interface uses",
      "unit U; interface uses A in",
      "unit U; interface uses A in 'x",
      "unit U; interface uses A,",
      "unit U; interface var X: record",
      "unit U; interface const C = (1, 2",
      "unit U; interface procedure P(A: Integer",
      "unit U; interface function F: ",
      "unit U; implementation procedure T.",
      "unit U; implementation procedure P; begin",
      "unit U; implementation procedure P; asm mov",
      "unit U; implementation initialization begin begin",
      "end end end end end.",
      "type type type = = = class class class",
      "class class class of of of",
      "[[[[[[[[",
      "]]]]]]]]",
      "((((((((",
      "<<<<<<<<",
      "procedure procedure procedure",
      "property property property",
      "strict strict strict",
      "private public protected published",
      "{ unterminated comment",
      "(* unterminated",
      "'unterminated string",
      "unit U; interface type T = class private strict property X; default; default; end;",
      "unit U; interface type T = class F: procedure of; G: function: of object; end;",
      "unit U; interface type T = class case X of end;",
      "program P; begin procedure begin end; end.",
      "unit U; interface type I = dispinterface(IX) end; T = record(IX) end;",
      "unit U; interface type T = class(TBase) {IOMETADATA unterminated",
      "\x01\x02\x03 \x7f $$$ ### @@@",
  };
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    // Latin-1 turns each byte into exactly one character, so the control characters in the last
    // entry reach the tokenizer unchanged.
    const QString code = QString::fromLatin1(input);
    const int rounds = ParseCountingRounds(code);
    // For "unit U" the limit is 2 * (6 + 0 + 2) = 16 rounds. Going past it means that the loop
    // took the same token back more than once.
    EXPECT_LE(rounds, RoundLimit(code));
    EXPECT_NE(Module(), nullptr);
  }
}

TEST_F(DelphiExplorerRobustnessTest, RandomTokenSoupParsesToItsEnd) {
  // Mixes section words, declaration words, punctuation and whole comments, directives and
  // literals, so that a random row often starts a construct and then breaks its rules.
  const char* const words[] = {
      "unit",     "interface", "implementation", "type",    "var",      "const",     "class",    "record",
      "object",   "packed",    "procedure",      "function", "property", "begin",     "end",      "case",
      "of",       "strict",    "private",        "public",  "read",     "write",     "default",  "uses",
      "in",       "reference", "to",             "helper",  "for",      "abstract",  "operator", "initialization",
      "asm",      "try",       "label",          "X",       "TFoo",     "Integer",   "=",        ":",
      ";",        ",",         "(",              ")",       "[",        "]",         "<",        ">",
      ".",        "^",         "'s'",            "42",      "{c}",      "{$IFDEF A}", "{$ENDIF}", "deprecated",
  };
  constexpr int wordCount = sizeof(words) / sizeof(words[0]);
  // The fixed seed makes the runs repeat the same texts, so a failure can be reproduced. Changing
  // the word list or the order of the random calls changes all the texts after that point.
  QRandomGenerator random(20240611);
  for (int run = 0; run < 200; ++run) {
    QString code;
    // The upper end is exclusive, so a text has 1 to 119 words.
    const int length = random.bounded(1, 120);
    for (int i = 0; i < length; ++i) {
      code += QString::fromLatin1(words[random.bounded(wordCount)]);
      // A separator after each word keeps neighbours from fusing into one token, and about one in
      // eight is a line break, which spreads the text over several lines.
      code += random.bounded(8) == 0 ? u'\n' : u' ';
    }
    const int rounds = ParseCountingRounds(code);
    // Prints the whole text on failure, since it exists nowhere else.
    ASSERT_LE(rounds, RoundLimit(code)) << code.toStdString();
  }
}

// --- nesting depth -------------------------------------------------------------------------------

// The number of levels of the tree below Root (a lone root is 1).
int TreeDepth(const TCodeItem* Root) {
  // Stays 0 for an item without children, which then counts as 1. A root with one child that
  // itself has one child gives 3.
  int deepest = 0;
  for (int i = 0; i < Root->ChildCount(); ++i) deepest = std::max(deepest, TreeDepth(Root->Children(i)));
  return deepest + 1;
}

// Describes one way of nesting. In each row either Interface or Implementation is filled, and that
// text opens the outermost declaration; the test adds the matching end itself, so Close belongs to
// the repeated levels only.
struct TNestingCase {
  const char* Name;
  const char* Interface;       // Open and Close repeated Levels times, then Tail, in the interface
  const char* Implementation;  // the same in the implementation
  const char* Open;
  const char* Inner;  // what the innermost level holds
  const char* Close;
};

// Declarations nested far deeper than any real code: one "Unexpected token", a tree that stays
// shallow, and the declaration after them still read. Within the bound, nesting is kept as
// written.
TEST_F(DelphiExplorerRobustnessTest, DeclarationsNestedTooDeeplyEndInOneMessage) {
  const TNestingCase cases[] = {
      {"classes", "type\n  TOuter = class\n", "", "type TInner = class\n", "var F: Integer;\n", "end;\n"},
      {"records", "type\n  TOuter = record\n", "", "type TInner = record\n", "var F: Integer;\n", "end;\n"},
      {"anonymous records", "type\n  TOuter = record\n  A: ", "", "record B: ", "Integer;\n", "end;\n"},
      {"routines", "", "procedure Outer;\n", "procedure Inner;\n", "", "begin end;\n"},
  };
  const int bound = TCustomPascalModuleExplorer::MaxNestingDepth;
  for (const TNestingCase& c : cases) {
    // The smaller number must stay below the bound and the larger one above it, as the branch at
    // the end of the loop decides by that which result to expect.
    for (const int levels : {5, 3 * bound}) {
      SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(levels));
      const QString open = QString::fromLatin1(c.Open).repeated(levels);
      const QString close = QString::fromLatin1(c.Close).repeated(levels);
      // An empty Interface text marks a row that nests routines, which go in the implementation
      // section and are closed with a body instead of a plain "end;".
      const bool inInterface = *c.Interface != 0;
      // For "records" with 5 levels this gives TOuter, five times "type TInner = record", the
      // field F, five times "end;" and a last "end;" for TOuter. The text is balanced, so errors
      // can come only from the depth.
      const QString nested = QString::fromLatin1(inInterface ? c.Interface : c.Implementation) + open +
                             QString::fromLatin1(c.Inner) + close +
                             (inInterface ? QStringLiteral("end;\n") : QStringLiteral("begin end;\n"));
      const QString code = QStringLiteral("unit Deep;\ninterface\n") + (inInterface ? nested : QString()) +
                           QStringLiteral("type\n  TAfter = class\n  end;\nimplementation\n") +
                           (inInterface ? QString() : nested) + QStringLiteral("procedure After;\nbegin end;\nend.\n");
      Parse(code);
      ASSERT_NE(Module(), nullptr);
      // At three times the bound the written levels can't fit in bound + 3, so this shows that the
      // surplus was left out of the tree. Such a limit also keeps recursive walks like TreeDepth
      // from running out of stack.
      EXPECT_LE(TreeDepth(Module()), bound + 3);
      // TAfter stands in the interface and After in the implementation, so the parser must find
      // its way back to both sections whichever of them holds the nested part.
      EXPECT_NE(Find<TClassItem>(QStringLiteral("TAfter")), nullptr);
      EXPECT_NE(Find<TProcItem>(QStringLiteral("After")), nullptr);
      const QStringList errors = Messages(smtError);
      if (levels < bound) {
        EXPECT_EQ(errors.size(), 0) << AllMessages();
      } else {
        ASSERT_GE(errors.size(), 1);
        // Only the first error is compared. The text is checked by its beginning, so whatever
        // follows those words may change.
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Unexpected token"))) << AllMessages();
      }
    }
  }
}

// A grammar whose variant-part reader fails without reading anything and hands "case" back:
// the loop must not take the same token back for ever.
class THandingBackExplorer : public TDelphiModuleExplorer {
public:
  static std::unique_ptr<THandingBackExplorer> Create() {
    // Uses new because the constructor is protected: std::make_unique couldn't reach it, while a
    // static member can.
    return CreateExplorer(std::unique_ptr<THandingBackExplorer>(new THandingBackExplorer()));
  }
  void ReadRecordVariantSection(TClassItem*) override {
    ++Calls;
    // Asks the loop to take the current token again. As nothing has been read in here, that token
    // is still "case", the very one that led to this call.
    FReuseToken = true;
    BadFormat();
  }
  // Counts the calls, which is how the test sees whether "case" was given to the reader a second
  // time.
  int Calls = 0;

protected:
  THandingBackExplorer() = default;
};

TEST_F(DelphiExplorerRobustnessTest, TokenHandedBackWithoutProgressIsPassedOver) {
  auto explorer = THandingBackExplorer::Create();
  explorer->Refresh(UnitWith(QStringLiteral("type\n  TRec = record\n    case Integer of 0: (A: Integer);\n  end;\n  TNext = class\n  end;")));
  // Exactly one call means that the loop accepted the token back once, saw no progress and went
  // past it. A loop without that check would come back here with the same token and not return
  // from Refresh.
  EXPECT_EQ(explorer->Calls, 1);
  ASSERT_NE(explorer->Module(), nullptr);
}

// --- multi-line strings in the grammar ------------------------------------------------------------

TEST_F(DelphiExplorerRobustnessTest, MultiLineStringsParseInTheNewestMode) {
  // The string holds words that would open and close declarations if they were read as tokens. An
  // empty message list and a found TAfter together show that it was taken as one literal up to its
  // closing quotes.
  const QString code = UnitWith(QStringLiteral("const\n"
                                               "  cText = '''\n"
                                               "    begin end; type class\n"
                                               "    ''';\n"
                                               "type\n"
                                               "  TAfter = class\n"
                                               "  end;"));
  Parse(code);
  EXPECT_EQ(AllMessages(), "");
  EXPECT_NE(Find<TClassItem>(QStringLiteral("TAfter")), nullptr);

  // Before the newest mode the classic rules apply and the text is not valid.
  SetMode(dlmDelphi11Win32);
  // Parses the same text again, so the mode is the only difference between the run without
  // messages and the one with errors.
  Parse(code);
  EXPECT_NE(AllMessages(smtError), "");
}

TEST_F(DelphiExplorerRobustnessTest, MultiLineStringInAClassConstant) {
  SetMode(dlmDelphi12Win32);
  Parse(UnitWith(QStringLiteral("type\n"
                                "  TFoo = class\n"
                                "  const\n"
                                "    cSql = '''\n"
                                "      select *\n"
                                "      from t\n"
                                "      ''';\n"
                                "    procedure Run;\n"
                                "  end;")));
  EXPECT_EQ(AllMessages(), "");
  TFieldItem* sql = Find<TFieldItem>(QStringLiteral("cSql"));
  ASSERT_NE(sql, nullptr);
  // The initializer is kept on one line: the line breaks and the indentation around "select *" and
  // "from t" each shrink to a single space, and the triple quotes stay.
  EXPECT_EQ(sql->Initializer(), QStringLiteral("''' select * from t '''"));
  // The method follows the constant in the class, so finding it shows that the string ended where
  // it should and the member list went on.
  EXPECT_NE(Find<TMethodItem>(QStringLiteral("Run")), nullptr);
}

}  // namespace
