// The try-finally wizard: the statement found for the line above the selection, whole-word
// matching, the rules file made, extended and kept, the snippets with their indentation, and the
// surround command through the headless host.
#include "Wizards/TryFinallyWizards.h"

#include "Editing/EditingOptions.h"
#include "Editing/GoldenTextRunner.h"
#include "Editing/PascalEditorsTestSupport.h"
#include "Editing/ModuleEditors.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Engine/CodeSnippets.h"
#include "Engine/Surrounds.h"
#include "Platform/Rtl/IniFiles.h"
#include "World/ConfigStore.h"
#include "World/KvStrUtils.h"
#include "World/Kyx.Exceptions.h"
#include "support/ScopedEnv.h"
#include "support/ShellOpenRecorder.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kyx::test {
namespace {

const QByteArray BuiltInPairs =
    "[Object Pascal.TryWizard]\r\n"
    "BeginUpdate=EndUpdate\r\n"
    "Inc=Dec\r\n"
    "Dec=Inc\r\n"
    "Lock=Unlock\r\n"
    "True=False\r\n"
    "False=True\r\n"
    "Open=Close\r\n"
    "crHourGlass=crDefault\r\n"
    "\r\n";
const QByteArray BuiltInDestruction = "[Object Pascal.TryWizard.Destruction]\r\nCode=__instance__.Free;\r\n\r\n";
const QByteArray Bom = "\xEF\xBB\xBF\r\n";

// Every test gets an empty shared data folder of its own.
class TryFinallyWizardTest : public PascalEditorTest {
protected:
  TryFinallyWizardTest()
      : FHome("HOME", FDir.Path().toUtf8()), FData("XDG_DATA_HOME", FDir.File(QStringLiteral("data")).toUtf8()) {}
  void TearDown() override {
    FinalizeTryFinallyWizards();
    PascalEditorTest::TearDown();
  }

  static QByteArray FileBytes() {
    QFile f(TTryFinallyWizard::IniFileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static void WriteRules(const QByteArray& Bytes) {
    const QString name = TTryFinallyWizard::IniFileName();
    QDir().mkpath(QFileInfo(name).path());
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Bytes);
  }

  // Runs the wizard with the selection on the line after Above (0-based lines of Code) and
  // gives the finally statement: the Postfix line between "finally" and "end;".
  static QString StatementAfter(const QStringList& Code, int SelectedLine, TSurroundTemplateData* Out = nullptr) {
    TStringList lines;
    lines.AddStrings(Code);
    TPascalTryFinallyWizard wizard(&lines, TRect{0, SelectedLine, 0, SelectedLine + 1});
    TSurroundTemplateData data;
    InitSurroundTemplateData(data);
    wizard.Run(data);
    if (Out) *Out = data;
    TStringList postfix;
    postfix.SetText(data.Postfix);
    if (postfix.Count() != 3 || postfix.Get(0) != u"finally" || postfix.Get(2) != u"end;")
      return QStringLiteral("<unexpected postfix: ") + data.Postfix + u'>';
    return postfix.Get(1).trimmed();
  }
  // A unit whose routine declares the locals the cases assign and whose body is Body.
  static QStringList InRoutine(const QStringList& Body) {
    QStringList lines{QStringLiteral("unit t;"),         QStringLiteral("interface"),
                      QStringLiteral("implementation"),  QStringLiteral("procedure Run;"),
                      QStringLiteral("var"),             QStringLiteral("  List, Items, F, X, Y, N: TObject;"),
                      QStringLiteral("begin")};
    for (const QString& line : Body) lines << QStringLiteral("  ") + line;
    lines << QStringLiteral("end;") << QStringLiteral("end.");
    return lines;
  }
  // The index of the first body line of InRoutine.
  static constexpr int FirstBodyLine = 7;
  static QString StatementFor(const QString& Above) {
    return StatementAfter(InRoutine({Above, QStringLiteral("Work;")}), FirstBodyLine + 1);
  }

  TempDir FDir;

private:
  ScopedEnv FHome;
  ScopedEnv FData;
};

// --- the statement ---------------------------------------------------------------------------------

TEST_F(TryFinallyWizardTest, TheStatementUndoesTheLineAbove) {
  struct TCase {
    const char* Above;
    const char* Statement;
  };
  const TCase cases[] = {
      // A new instance is freed; the pairs are not tried (True would become False).
      {"List := TStringList.Create;", "List.Free;"},
      {"Items := TObjectList.Create(True);", "Items.Free;"},
      {"F := TFileStream.Create(Name, fmOpenRead);", "F.Free;"},
      // Inline declarations in any letter case, typed ones freeing the name only.
      {"var X := TFoo.Create;", "X.Free;"},
      {"VAR X := TFoo.Create;", "X.Free;"},
      {"Var X := TFoo.Create;", "X.Free;"},
      {"var L: TStringList := TStringList.Create;", "L.Free;"},
      {"const C: TFoo = nil;", ">|<"},
      // Only a local of the routine is released: not a name it does not declare, a field
      // through Self, or the result.
      {"Other := TFoo.Create;", ">|<"},
      {"Self.X := TFoo.Create;", ">|<"},
      {"Result := TFoo.Create;", ">|<"},
      {"GetMem(N, 8);", "FreeMem(N);"},
      {"GetMem(Buffer, 8);", ">|<"},
      {"GetMem(N^.Data, 8);", ">|<"},
      // Word pairs, whole words only, the first that matches.
      {"List.BeginUpdate;", "List.EndUpdate;"},
      {"Inc(Count);", "Dec(Count);"},
      {"Dec(Count, 2);", "Inc(Count, 2);"},
      {"Screen.Cursor := crHourGlass;", "Screen.Cursor := crDefault;"},
      {"Busy := True;", "Busy := False;"},
      {"CS.Lock; // guard", "CS.Unlock; // guard"},
      {"Table.Open;", "Table.Close;"},
      // An assignment that constructs nothing frees nothing (Inc only starts Incoming).
      {"Incoming := Value;", ">|<"},
      {"N := Size div 32;", ">|<"},
      {"Owner := Self.Owner;", ">|<"},
      // Neither ":=" nor a pair word: the caret alone.
      {"Beep;", ">|<"},
      {"OpenFile(Name);", ">|<"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Above);
    EXPECT_EQ(StatementFor(QString::fromUtf8(c.Above)), QString::fromUtf8(c.Statement));
  }
}

TEST_F(TryFinallyWizardTest, ThePrecedingLineSkipsBlankLinesAndIsEmptyOnTheFirstLine) {
  // Blank and white-space lines above are skipped.
  EXPECT_EQ(StatementAfter({QStringLiteral("  Inc(N);"), QString(), QStringLiteral(" \t "), QStringLiteral("  Work;")}, 3),
            QStringLiteral("Dec(N);"));
  // Only blank lines above: the module's first line, blank, gives the caret.
  EXPECT_EQ(StatementAfter({QString(), QStringLiteral("   "), QStringLiteral("  Work;")}, 2), QStringLiteral(">|<"));
  // A selection on the first line has nothing above it.
  TSurroundTemplateData data;
  EXPECT_EQ(StatementAfter({QStringLiteral("Work;"), QStringLiteral("Inc(N);")}, 0, &data), QStringLiteral(">|<"));
  // The cursor goes to the caret when the user must type the statement, else to the selection.
  EXPECT_FALSE(data.CursorInSelection);
  EXPECT_EQ(data.IndentLevel, 1);
  EXPECT_EQ(data.Prefix, QStringLiteral("try"));
  StatementAfter(InRoutine({QStringLiteral("X := TFoo.Create;"), QStringLiteral("Work;")}), FirstBodyLine + 1, &data);
  EXPECT_TRUE(data.CursorInSelection);
  EXPECT_EQ(data.IndentLevel, 1);
}

TEST_F(TryFinallyWizardTest, InstanceConstructionNeedsCreateAfterADotBehindTheAssignment) {
  struct TCase {
    const char* Line;
    bool Constructs;
  };
  const TCase cases[] = {
      {"X := TFoo.Create;", true},
      {"X := TFoo.create(nil);", true},
      {"X := TFoo.Create as TBar;", true},
      {"X := Create;", false},
      {"X := TFoo.CreateNew(nil);", false},
      {"TFoo.Create;", false},
      {"X := 'Create';", false},
      {"X := Y; // TFoo.Create", false},
      {"", false},
  };
  const TPascalTryFinallyWizard wizard(nullptr, TRect{});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    EXPECT_EQ(wizard.IsInstanceConstruction(QString::fromUtf8(c.Line)), c.Constructs);
  }
}

TEST_F(TryFinallyWizardTest, ContainsWordFindsWholeWordsOnly) {
  struct TCase {
    const char* Word;
    const char* Line;
    int Index;  // 0: not found
  };
  const TCase cases[] = {
      {"Inc", "Inc(Count);", 1},
      {"inc", "INC(Count);", 1},            // letters without regard to case
      {"Inc", "Incoming := Inc;", 13},      // after a longer occurrence that does not count
      {"Inc", "Incoming := 1;", 0},
      {"Inc", "DoInc;", 0},
      {"Inc", "X.Inc", 3},                  // at the line's end
      {"Lock", "_Lock;", 0},                // "_" is an identifier character
      {"Lock", "Lock2;", 0},                // so are digits
      {"Lock", "\u00C4Lock;", 0},           // and letters beyond ASCII
      {"Open", "(Open)", 2},
      {"", "anything", 0},                  // an empty word is never found
      {"Inc", "", 0},
      {"(X", "F(X)", 2},                    // a word starting with a symbol after a letter
  };
  const TPascalTryFinallyWizard wizard(nullptr, TRect{});
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Word) + " in " + c.Line);
    int index = -1;
    EXPECT_EQ(wizard.ContainsWord(QString::fromUtf8(c.Word), QString::fromUtf8(c.Line), index), c.Index > 0);
    EXPECT_EQ(index, c.Index);
  }
}

TEST_F(TryFinallyWizardTest, ReplaceWordAndWordBoundaries) {
  const TPascalTryFinallyWizard wizard(nullptr, TRect{});
  QString line = QStringLiteral("Incoming := Inc(Inc);");
  EXPECT_TRUE(wizard.ReplaceWord(QStringLiteral("Inc"), QStringLiteral("Decrement"), line));
  EXPECT_EQ(line, QStringLiteral("Incoming := Decrement(Inc);"));
  EXPECT_FALSE(wizard.ReplaceWord(QStringLiteral("Open"), QStringLiteral("Close"), line));
  EXPECT_EQ(line, QStringLiteral("Incoming := Decrement(Inc);"));

  EXPECT_TRUE(TTryFinallyWizard::IsWordBoundery(QStringLiteral("a.b"), 1, 2));
  EXPECT_FALSE(TTryFinallyWizard::IsWordBoundery(QStringLiteral("a_b"), 1, 2));
  EXPECT_FALSE(TTryFinallyWizard::IsWordBoundery(QStringLiteral("a9"), 1, 2));
  EXPECT_FALSE(TTryFinallyWizard::IsWordBoundery(QStringLiteral("(."), 1, 2));
  EXPECT_TRUE(TTryFinallyWizard::IsWordBoundery(QStringLiteral("ab"), 2, 3));  // past the end

  TStringList code;
  code.AddStrings(QStringList{QStringLiteral("one"), QStringLiteral("two")});
  const TPascalTryFinallyWizard over(&code, TRect{});
  EXPECT_EQ(over.GetCodeLine(1), QStringLiteral("two"));
  EXPECT_EQ(over.GetCodeLine(2), QString());
  EXPECT_EQ(over.GetCodeLine(-1), QString());
}

// --- the rules file --------------------------------------------------------------------------------

TEST_F(TryFinallyWizardTest, EditWizardWordListWritesTheBuiltInPairsAndOpensTheFile) {
  const QString name = TTryFinallyWizard::IniFileName();
  EXPECT_TRUE(name.startsWith(FDir.Path())) << name.toStdString();
  EXPECT_TRUE(name.endsWith(QStringLiteral("/Torvel Software/Kyx Quillion/15.0/TryFinallyWizard.txt"))) << name.toStdString();
  ASSERT_FALSE(QFileInfo::exists(name));
  TShellOpenRecorder shell;
  TTryFinallyWizard::EditWizardWordList();
  EXPECT_EQ(FileBytes(), Bom + BuiltInPairs);
  EXPECT_EQ(shell.Targets(), QStringList{name});
  // Nothing opens it: the error names the file.
  shell.SetAnswer(SE_ERR_NOASSOC);
  try {
    TTryFinallyWizard::EditWizardWordList();
    ADD_FAILURE() << "no error";
  } catch (const EKvToolsException& E) {
    EXPECT_TRUE(E.Message().startsWith(name)) << E.Message().toStdString();
  }
  EXPECT_EQ(FileBytes(), Bom + BuiltInPairs);
}

TEST_F(TryFinallyWizardTest, AFirstFreeStatementAppendsTheDestructionSection) {
  TShellOpenRecorder shell;
  TTryFinallyWizard::EditWizardWordList();
  EXPECT_EQ(StatementFor(QStringLiteral("X := TFoo.Create;")), QStringLiteral("X.Free;"));
  EXPECT_EQ(FileBytes(), Bom + BuiltInPairs + BuiltInDestruction);
  // Written once: a second run leaves the file as it is.
  EXPECT_EQ(StatementFor(QStringLiteral("Y := TFoo.Create;")), QStringLiteral("Y.Free;"));
  EXPECT_EQ(FileBytes(), Bom + BuiltInPairs + BuiltInDestruction);
}

TEST_F(TryFinallyWizardTest, AConstructionTouchesOnlyTheDestructionSection) {
  // The pairs are not tried, so their section is not made.
  EXPECT_EQ(StatementFor(QStringLiteral("X := TFoo.Create;")), QStringLiteral("X.Free;"));
  EXPECT_EQ(FileBytes(), Bom + BuiltInDestruction);
}

TEST_F(TryFinallyWizardTest, TheUsersSectionsAreUsedAsTheyStand) {
  const QByteArray user = Bom +
                          "[Object Pascal.TryWizard]\r\nAcquire=Release\r\n\r\n"
                          "[Object Pascal.TryWizard.Destruction]\r\nCode=__INSTANCE__.Free; __instance__ := nil;\r\n\r\n";
  WriteRules(user);
  EXPECT_EQ(StatementFor(QStringLiteral("Pool.Acquire;")), QStringLiteral("Pool.Release;"));
  // The built-in pairs are not there.
  EXPECT_EQ(StatementFor(QStringLiteral("List.BeginUpdate;")), QStringLiteral(">|<"));
  // The placeholder in every place, in any letter case.
  EXPECT_EQ(StatementFor(QStringLiteral("X := TFoo.Create;")), QStringLiteral("X.Free; X := nil;"));
  EXPECT_EQ(FileBytes(), user);
}

TEST_F(TryFinallyWizardTest, AnEmptySectionOrCodeIsFilledWithTheBuiltInLines) {
  WriteRules(Bom + "[Object Pascal.TryWizard]\r\n\r\n[Object Pascal.TryWizard.Destruction]\r\nCode=\r\n\r\n");
  EXPECT_EQ(StatementFor(QStringLiteral("Inc(N);")), QStringLiteral("Dec(N);"));
  EXPECT_EQ(StatementFor(QStringLiteral("X := TFoo.Create;")), QStringLiteral("X.Free;"));
  TStringList pairs;
  TPascalTryFinallyWizard(nullptr, TRect{}).LoadTryWizardWordList(pairs);
  EXPECT_EQ(pairs.Count(), 8);
  EXPECT_EQ(pairs.Get(7), QStringLiteral("crHourGlass=crDefault"));
  TUtf8IniFile ini(TTryFinallyWizard::IniFileName());
  EXPECT_EQ(ini.ReadString(QStringLiteral("Object Pascal.TryWizard.Destruction"), QStringLiteral("Code"), QString()),
            QStringLiteral("__instance__.Free;"));
}

TEST_F(TryFinallyWizardTest, ARulesFileThatCannotBeWrittenFailsTheCommandAndChangesNothing) {
  // A folder where the file should be: nothing can be written there.
  ASSERT_TRUE(QDir().mkpath(TTryFinallyWizard::IniFileName()));
  TTextModuleLink& link = Link(QStringLiteral("../wizards/tryfinally/create.pas"));
  const QStringList before = link.Buffer()->ToStringList();
  InitializeTryFinallyWizards();
  EXPECT_THROW(link.Editor()->SurroundWith(nullptr, QStringLiteral("TryFinallyWizard")), EIniFileException);
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
}

// --- the snippets ----------------------------------------------------------------------------------

TEST_F(TryFinallyWizardTest, TheStartUpDefinesTheSnippetTypeOnce) {
  InitializeTryFinallyWizards();
  InitializeTryFinallyWizards();
  const TCodeSnippetStore& store = CodeSnippetStores().SnippetStore(lanPascal);
  const TCodeSnippetType* type = store.SnippetTypeByName(QStringLiteral("try-finally-wizard"));
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->Macros(), QStringLiteral("FinallyCode"));
  ASSERT_EQ(type->Count(), 2);
  EXPECT_EQ(type->Snippets(0)->Name(), QStringLiteral("try"));
  EXPECT_EQ(type->Snippets(0)->Code(), QStringLiteral("try"));
  EXPECT_EQ(type->Snippets(1)->Name(), QStringLiteral("finally"));
  EXPECT_EQ(type->Snippets(1)->Code(), QStringLiteral("finally\r\n\t<!FinallyCode!>\r\nend;"));
  EXPECT_EQ(type->Snippets(1)->State(), cssPredefined);
}

TEST_F(TryFinallyWizardTest, TheFinallyTabIsOneBlockIndent) {
  struct TCase {
    int BlockIndention;
    bool UseTabs;
    const char* Statement;
  };
  const TCase cases[] = {{2, false, "  X.Free;"}, {4, false, "    X.Free;"}, {2, true, "\tX.Free;"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Statement);
    TModuleEditorOptions* options = TModuleEditorOptions::Instance(lanPascal);
    options->SetBlockIndention(c.BlockIndention);
    options->SetUseTabs(c.UseTabs);
    TSurroundTemplateData data;
    StatementAfter(InRoutine({QStringLiteral("X := TFoo.Create;"), QStringLiteral("Work;")}), FirstBodyLine + 1, &data);
    EXPECT_EQ(data.Postfix, QStringLiteral("finally\r\n") + QString::fromUtf8(c.Statement) + QStringLiteral("\r\nend;"));
  }
  ResetEditingOptions();
}

// --- the command through the headless host ---------------------------------------------------------

TEST_F(TryFinallyWizardTest, SurroundingTheSelectionBelowTheNamedLine) {
  struct TCase {
    const char* Fixture;
    const char* Name;
    std::function<void(TModuleEditorOptions&)> Options;
  };
  const TCase cases[] = {
      {"create", "free", {}},
      {"inline", "free", {}},
      {"update", "end", {}},
      {"caret", "typed", {}},
      {"tabs", "tabbed", [](TModuleEditorOptions& O) { O.SetUseTabs(true); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fixture);
    TGoldenCase golden;
    golden.Name = QString::fromUtf8(c.Name);
    golden.Options = c.Options;
    golden.Command = [](TTextModuleLink& L) {
      InitializeTryFinallyWizards();
      L.Editor()->SurroundWith(nullptr, QStringLiteral("TryFinallyWizard"));
    };
    EXPECT_TRUE(RunGolden(QStringLiteral("../wizards/tryfinally/") + QString::fromUtf8(c.Fixture) + QStringLiteral(".pas"),
                          golden));
  }
}

TEST_F(TryFinallyWizardTest, AConstructionIsFreedEvenWhenAPairHoldsItsWords) {
  WriteRules(Bom + "[Object Pascal.TryWizard]\r\nCreate=Destroy\r\nTStringList=TList\r\n\r\n");
  TGoldenCase golden;
  golden.Name = QStringLiteral("free");
  golden.Command = [](TTextModuleLink& L) {
    InitializeTryFinallyWizards();
    L.Editor()->SurroundWith(nullptr, QStringLiteral("TryFinallyWizard"));
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("../wizards/tryfinally/create.pas"), golden));
}

TEST_F(TryFinallyWizardTest, TheUsersFinallySnippetShapesTheFinallyPart) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("custom");
  golden.Command = [](TTextModuleLink& L) {
    InitializeTryFinallyWizards();
    TCodeSnippet* snippet = CodeSnippetStores().SnippetStore(lanPascal).GetSnippet(QStringLiteral("try-finally-wizard"),
                                                                                  QStringLiteral("finally"));
    ASSERT_NE(snippet, nullptr);
    snippet->SetCode(QStringLiteral("finally\r\n\t<!FinallyCode!>\r\n\t// released\r\nend;"));
    snippet->SetIsOverride(true);
    L.Editor()->SurroundWith(nullptr, QStringLiteral("TryFinallyWizard"));
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("../wizards/tryfinally/override.pas"), golden));
}

TEST_F(TryFinallyWizardTest, WithoutTheStartUpTheCommandIsCancelled) {
  TGoldenCase golden;
  golden.ExpectAbort = true;
  golden.Command = [](TTextModuleLink& L) { L.Editor()->SurroundWith(nullptr, QStringLiteral("TryFinallyWizard")); };
  EXPECT_TRUE(RunGolden(QStringLiteral("../wizards/tryfinally/create.pas"), golden));
}

// Whether a line between the routine heading above Line and Line declares Name in a var
// section of the routine or of a local routine before it ("Name:" or "A, Name, B:" opening the line).
bool DeclaredAbove(const QStringList& Text, int Line, const QString& Name) {
  // A routine at the unit's level starts in the first column (a local one is indented).
  static const QRegularExpression heading(QStringLiteral("^(class\\s+)?(procedure|function|constructor|destructor)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
  const QRegularExpression declaration(
      QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*\\s*,\\s*)*") + QRegularExpression::escape(Name) +
          QStringLiteral("\\s*(,[^:]*)?:[^=]"),
      QRegularExpression::CaseInsensitiveOption);
  for (int k = Line - 1; k >= 0; --k) {
    if (declaration.match(Text[k]).hasMatch()) return true;
    if (heading.match(Text[k]).hasMatch()) return false;
  }
  return false;
}

// On Free Pascal units (one with include files, one with conditional blocks): a selected
// statement below a construction line is wrapped exactly, and nothing else changes.
TEST_F(TryFinallyWizardTest, RealUnitsGetExactlyTheTryFinallyBlock) {
  const char* const units[] = {
      "/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/fpexprpars.pp",
      "/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/eventlog.pp",
      "/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/inifiles.pp",
  };
  const QRegularExpression construction(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*:=\\s*T[A-Za-z0-9_]+\\.Create\\b"));
  const QRegularExpression statement(QStringLiteral("^\\s*(?!(end|else|until|try|finally|except|begin)\\b)[A-Za-z_].*;\\s*$"),
                                     QRegularExpression::CaseInsensitiveOption);
  int cases = 0;
  int freesLocal = 0;
  int freesNothing = 0;
  for (const char* path : units) {
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) continue;
    SCOPED_TRACE(path);
    TStringList read;
    read.SetText(QString::fromUtf8(file.readAll()));
    const QStringList text = read.ToStringList();
    const QString name = QFileInfo(file.fileName()).fileName();
    int inUnit = 0;
    for (int i = 0; i + 1 < text.size() && inUnit < 6; ++i) {
      const QRegularExpressionMatch match = construction.match(text[i]);
      if (!match.hasMatch() || !statement.match(text[i + 1]).hasMatch()) continue;
      ++inUnit;
      SCOPED_TRACE(i + 2);
      TTextModuleLink& link = LinkText(text, name);
      link.EditorInterface()->SetSelRect(TRect{0, i + 1, 0, i + 2});
      InitializeTryFinallyWizards();
      link.Editor()->SurroundWith(nullptr, QStringLiteral("TryFinallyWizard"));

      const QString selected = ExpandLeadingTabs(text[i + 1], 2);
      const qsizetype width = selected.size() - TrimLeft(selected).size();
      const QString indent(width, u' ');
      // Only a variable the routine declares in a var section is freed; a field is not.
      const QString released = DeclaredAbove(text, i, match.captured(1))
                                   ? indent + QStringLiteral("  ") + match.captured(1) + QStringLiteral(".Free;")
                                   : QString();
      QStringList expected = text;
      expected.removeAt(i + 1);
      const QStringList block{indent + QStringLiteral("try"), QStringLiteral("  ") + selected,
                              indent + QStringLiteral("finally"), released, indent + QStringLiteral("end;")};
      for (int k = 0; k < block.size(); ++k) expected.insert(i + 1 + k, block[k]);
      // The empty finally line holds the caret's indent alone.
      QStringList actual = link.Buffer()->ToStringList();
      if (released.isEmpty() && i + 4 < actual.size()) actual[i + 4] = actual[i + 4].trimmed();
      ++(released.isEmpty() ? freesNothing : freesLocal);
      EXPECT_TRUE(SameLines(expected, actual));
      ++cases;
      continue;
    }
  }
  if (cases == 0) GTEST_SKIP() << "no Free Pascal sources installed";
  // Both kinds of line were met: locals freed, fields left alone.
  EXPECT_GT(freesLocal, 0);
  EXPECT_GT(freesNothing, 0);
}

}  // namespace
}  // namespace kyx::test
