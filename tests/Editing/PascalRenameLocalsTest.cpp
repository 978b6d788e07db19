// Renaming an identifier in a chosen scope (selected text, routine, enclosing routine, class
// with its method implementations, module), parameters renamed through it, and the entry
// points of local-variable normalisation.
#include "Editing/EditingHooks.h"
#include "Editing/PascalEditorsTestSupport.h"
#include "Editing/TextHost/TextEditorInterfaces.h"

#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "Engine/ParamLists.h"
#include "Engine/ProcItems.h"
#include "Engine/RenameLocalFrm.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

// Drives the rename command of the Pascal editor with a scripted answer in place of the rename
// form, then compares the resulting text. AnswerRename installs the answer in the shared
// EditingHooks, so it has to run before the command; when the command opens the form, the hook
// copies what it was given into FSeen and then picks a scope through a TScopeChoice. Golden cases
// compare the whole text with a stored result, while the other tests link a text themselves, call
// the editor and check lines, FSeen or the exception raised.
const QString RenameFixture = QStringLiteral("locals/rename_scope.pas");

// What the rename form was given.
struct TRenameSeen {
  // Stays false when the command fails before it reaches the form, which is how a test tells a
  // refusal from a cancelled form.
  bool Shown = false;
  QString Input;
  // Holds the item's name, not a pointer, so it can still be checked after the command has changed
  // the text. An empty string means the form got no reference item.
  QString RefItem;
  TCodeItemKind DefaultScopeKind = ckNone;
  bool HasSelection = false;
  QStringList Identifiers;
  TRect Selection;
  bool PlainText = false;
  bool IncludeProlog = false;
};

// Chooses the scope the user picks in the form.
using TScopeChoice = std::function<TCodeItem*(TKyxRenameLocalData& Data)>;

// A choice is a function, not an item, because the items are looked up when the form opens. By
// then the command has the text linked, and an item fetched earlier could belong to a previous
// state of the module.
class PascalRenameLocalsTest : public PascalEditorTest {
protected:
  // Selects from the start of First to the end of Last (both texts on lines of their own).
  void Select(const QString& First, const QString& Last) {
    // One pass finds both ends: the first line containing First fixes the top, and the first line
    // from there on containing Last fixes the bottom, so a match for Last above the top is
    // ignored. Both may fall on the same line, since the second check runs in the same iteration.
    const QStringList lines = Lines();
    TRect r{-1, -1, -1, -1};
    for (int i = 0; i < lines.size(); ++i) {
      if (r.Top < 0 && lines[i].contains(First)) {
        r.Top = i;
        r.Left = static_cast<int>(lines[i].indexOf(First));
      }
      if (r.Top >= 0 && lines[i].contains(Last)) {
        r.Bottom = i;
        // The right edge is exclusive: the column where Last begins plus its length.
        r.Right = static_cast<int>(lines[i].indexOf(Last) + Last.size());
        break;
      }
    }
    // Bottom stays at -1 if either text is missing, so this one check covers both. A fatal
    // assertion here leaves only this helper; the calling test carries on, though it is already
    // marked as failed.
    ASSERT_GE(r.Bottom, 0) << "selection not found";
    ASSERT_TRUE(CurrentLink()->EditorInterface()->SetSelRect(r));
  }
  // The form answers with the new name in the chosen scope (cancels when Choose gives
  // nothing); the options as the form presets them unless given.
  void AnswerRename(const QString& NewName, TScopeChoice Choose, std::optional<bool> PlainText = std::nullopt,
                    std::optional<bool> IncludeProlog = std::nullopt, const QString& Input = QString()) {
    // The arguments are captured by value because the hook runs long after this call returns. The
    // fixture is captured by pointer, so the hook may only be called while the test object lives.
    EditingHooks().RenameLocalForm = [this, NewName, Choose, PlainText, IncludeProlog,
                                      Input](TKyxRenameLocalData& Data) {
      // Everything is recorded before the answer is applied, so FSeen shows the presets of the
      // form and is filled for a cancelled form too.
      FSeen.Shown = true;
      FSeen.Input = Data.Input();
      FSeen.RefItem = Data.RefItem() ? Data.RefItem()->Name() : QString();
      FSeen.DefaultScopeKind = Data.DefaultScope() ? Data.DefaultScope()->Kind() : ckNone;
      FSeen.HasSelection = Data.HasSelection();
      // Without a selection there is no selection item to ask, so the identifiers and the
      // rectangle are read only under this check.
      if (Data.HasSelection()) {
        FSeen.Identifiers = Data.Selection()->Identifiers()->ToStringList();
        FSeen.Selection = Data.Selection()->Selection();
      }
      FSeen.PlainText = Data.PlainText();
      FSeen.IncludeProlog = Data.IncludeProlog();
      TCodeItem* scope = Choose ? Choose(Data) : nullptr;
      // Returning false is how the form reports a cancel. A missing Choose and a Choose that finds
      // no item both end here, so a wrong item name shows up as unchanged text.
      if (!scope) return false;
      Data.SetSelectedScope(scope);
      Data.SetReplace(NewName);
      // An empty Input keeps the identifier that the command itself found, and the two options
      // below likewise keep their presets when they hold no value.
      if (!Input.isEmpty()) Data.SetInput(Input);
      if (PlainText) Data.SetPlainText(*PlainText);
      if (IncludeProlog) Data.SetIncludeProlog(*IncludeProlog);
      return true;
    };
  }
  TScopeChoice Named(const QString& Name) {
    return [this, Name](TKyxRenameLocalData&) { return FindItem(Name); };
  }
  static TScopeChoice Reference() {
    return [](TKyxRenameLocalData& Data) { return Data.RefItem(); };
  }
  // The routine at the cursor as the form lists an implementation: through its declaration.
  static TScopeChoice ThroughDeclaration() {
    return [](TKyxRenameLocalData& Data) -> TCodeItem* {
      // The cast yields null for a missing reference item as well as for one that is not a
      // routine, and either way the form is cancelled.
      auto* proc = dynamic_cast<TProcItem*>(Data.RefItem());
      return proc ? proc->GetProcDecl() : nullptr;
    };
  }
  TGoldenCase RenameCase(const QString& Name, std::function<void()> Prepare) {
    TGoldenCase golden;
    golden.Name = Name;
    golden.Command = [this, Prepare](TTextModuleLink& Link) {
      // Prepare places the cursor or the selection and installs the answer, and it needs the
      // linked text for that. It therefore runs inside the command, not when the case is built.
      Prepare();
      dynamic_cast<TPascalModuleEditor&>(*Link.Editor()).RenameLocalAtCurLine();
    };
    return golden;
  }

  // GoogleTest creates a new fixture object for each test, so the record starts empty there.
  // Within one test it is not reset, and a later form overwrites it.
  TRenameSeen FSeen;
};

// --- scopes ----------------------------------------------------------------------------------------

TEST_F(PascalRenameLocalsTest, ALocalRenamedInItsRoutineLeavesTheOtherRoutinesAlone) {
  EXPECT_TRUE(RunGolden(RenameFixture, RenameCase(QStringLiteral("method"), [this] {
                          // Without an offset the cursor stands on Value, the local variable. An
                          // offset of 9 skips "Value := " and lands on Step, the parameter, which
                          // is how the parameter tests below use the same line.
                          CursorAt(QStringLiteral("Value := Step"));
                          AnswerRename(QStringLiteral("Sum"), ThroughDeclaration());
                        })));
  EXPECT_EQ(FSeen.Input, QStringLiteral("Value"));
  EXPECT_EQ(FSeen.RefItem, QStringLiteral("Add"));
  EXPECT_FALSE(FSeen.HasSelection);
  EXPECT_TRUE(FSeen.PlainText) << "preset from the rename options";
  EXPECT_TRUE(FSeen.IncludeProlog);
}

TEST_F(PascalRenameLocalsTest, TheClassScopeCoversEveryMethodImplementation) {
  EXPECT_TRUE(RunGolden(RenameFixture, RenameCase(QStringLiteral("class"), [this] {
                          CursorAt(QStringLiteral("Value := Step"));
                          AnswerRename(QStringLiteral("Sum"), Named(QStringLiteral("TCounter")));
                        })));
}

// In the class scope the method implementations are searched from their prologs only when
// prologs are included.
TEST_F(PascalRenameLocalsTest, TheClassScopeTakesTheImplementationsPrologsWithTheOption) {
  for (const bool includeProlog : {true, false}) {
    // Linking again on each pass restores the original text; otherwise the second pass would look
    // for Step in text already renamed to Amount.
    Link(RenameFixture);
    const QStringList before = Lines();
    // Looks for a whole line, not a part of one, and takes the last match because the
    // implementations follow the class. The heading of TCounter.Add is expected on the very next
    // line, which the check on implProlog + 1 confirms.
    const int implProlog = static_cast<int>(before.lastIndexOf(QStringLiteral("{ Adds Step to the count }")));
    ASSERT_GT(implProlog, 0);
    CursorAt(QStringLiteral("Value := Step"), 9);
    AnswerRename(QStringLiteral("Amount"), Named(QStringLiteral("TCounter")), true, includeProlog);
    Editor().RenameLocalAtCurLine();
    const QStringList after = Lines();
    EXPECT_EQ(after.value(implProlog), includeProlog ? QStringLiteral("{ Adds Amount to the count }")
                                                     : QStringLiteral("{ Adds Step to the count }"));
    EXPECT_EQ(after.value(implProlog + 1), QStringLiteral("procedure TCounter.Add(Amount: Integer);"));
    // The heading in the class is checked on both passes: the prolog option affects comments,
    // while both headings get the new parameter name regardless.
    EXPECT_TRUE(after.contains(QStringLiteral("    procedure Add(Amount: Integer);")));
  }
}

// The reference item is the class, not the field under the cursor, so answering with the reference
// item amounts to a rename in class scope.
TEST_F(PascalRenameLocalsTest, AFieldAtTheCursorStartsFromItsClass) {
  EXPECT_TRUE(RunGolden(RenameFixture, RenameCase(QStringLiteral("field"), [this] {
                          CursorAt(QStringLiteral("FCount: Integer"), 1);
                          AnswerRename(QStringLiteral("FTotal"), Reference());
                        })));
  EXPECT_EQ(FSeen.RefItem, QStringLiteral("TCounter"));
  EXPECT_EQ(FSeen.Input, QStringLiteral("FCount"));
}

TEST_F(PascalRenameLocalsTest, TheModuleScopeReplacesInEveryLine) {
  TGoldenCase golden = RenameCase(QStringLiteral("module"), [this] {
    CursorAt(QStringLiteral("Value := FCount"));
    AnswerRename(QStringLiteral("Sum"), [](TKyxRenameLocalData& Data) { return Data.DefaultScope(); });
  });
  // The option decides which scope the form is offered as default, and the answer simply takes
  // that default. The reference item is still the routine at the cursor, Total.
  golden.Options = [](TModuleEditorOptions& Options) { Options.SetDefaultRenameScope(rsModule); };
  EXPECT_TRUE(RunGolden(RenameFixture, golden));
  EXPECT_EQ(FSeen.DefaultScopeKind, ckModule) << "the default scope follows the option";
  EXPECT_EQ(FSeen.RefItem, QStringLiteral("Total"));
}

TEST_F(PascalRenameLocalsTest, TheEnclosingRoutineCoversItsNestedRoutines) {
  EXPECT_TRUE(RunGolden(RenameFixture, RenameCase(QStringLiteral("nested"), [this] {
                          CursorAt(QStringLiteral("Value := Items"));
                          AnswerRename(QStringLiteral("Acc"), [this](TKyxRenameLocalData& Data) -> TCodeItem* {
                            // The implementation of Run, as the form lists it through the declaration.
                            auto* run = dynamic_cast<TProcItem*>(FindItem(QStringLiteral("Run")));
                            // FindItem supplies the routine and GetProcImpl its implementation,
                            // whose code contains the nested routine. If either item is missing
                            // the form is cancelled, and the golden comparison then fails.
                            return Data.RefItem() && run ? run->GetProcImpl() : nullptr;
                          });
                        })));
}

// A rename that starts in a nested routine (as the parsed local code holds it).
struct TNestedCase {
  const char* Scope;   // "Run": the enclosing routine; "Inner": the nested one itself
  const char* Golden;  // the expected text; empty: only the nested routine's line changes
};

class PascalRenameFromNestedRoutine : public PascalRenameLocalsTest,
                                      public ::testing::WithParamInterface<TNestedCase> {};

TEST_P(PascalRenameFromNestedRoutine, ReplacesInTheChosenRoutinesCode) {
  const TNestedCase& c = GetParam();
  Link(RenameFixture);
  const QStringList before = Lines();
  auto* run = dynamic_cast<TProcItem*>(FindItem(QStringLiteral("Run")));
  ASSERT_NE(run, nullptr);
  {
    // The block sets lifetimes. Inner belongs to the local stub, so the rename has to finish while
    // the stub exists; at the closing brace the stub goes first and the batch ends after it. The
    // text is compared only then.
    TModuleEditBatch batch(Editor());
    const std::unique_ptr<TProcItem> local = Editor().CreateLocalRefreshedStub(run->GetProcImpl());
    TProcItem* inner = nullptr;
    for (int i = 0; i < local->ChildCount() && !inner; ++i)
      if (local->Children(i)->Name() == QStringLiteral("Inner")) inner = dynamic_cast<TProcItem*>(local->Children(i));
    ASSERT_NE(inner, nullptr) << "the nested routine is parsed as a routine";
    // The two scopes come from different trees: Run is the implementation item of the module
    // itself, while Inner exists here as a child of the freshly parsed stub.
    TProcItem* scope = QByteArray(c.Scope) == "Run" ? run->GetProcImpl() : inner;
    AnswerRename(QStringLiteral("Acc"), [scope](TKyxRenameLocalData&) { return scope; });
    // Calls the rename with the item and the identifier given directly, so the nested routine is
    // the reference item without any lookup at the cursor.
    Editor().RenameLocal(inner, QStringLiteral("Value"));
  }
  if (*c.Golden) {
    EXPECT_EQ(Lines(), ReadFixture(QString::fromUtf8(c.Golden)).Lines);
  } else {
    QStringList expected = before;
    // The search takes the full line with its four-space indent. Every other line must stay as it
    // was, including the uses of Value in the enclosing routine.
    expected[before.indexOf(QStringLiteral("    Value := Items;"))] = QStringLiteral("    Acc := Items;");
    EXPECT_EQ(Lines(), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Scopes, PascalRenameFromNestedRoutine,
                         ::testing::Values(TNestedCase{"Run", "locals/rename_scope.nested.pas"},
                                           TNestedCase{"Inner", ""}));

TEST_F(PascalRenameLocalsTest, TheSelectedTextScopeReplacesOnlyInsideTheSelection) {
  EXPECT_TRUE(RunGolden(RenameFixture, RenameCase(QStringLiteral("selection"), [this] {
                          Select(QStringLiteral("Value := FCount"), QStringLiteral("Result := Value;"));
                          // The selection is itself a code item, of kind ckCustom, so it can be
                          // returned as a scope like a routine or a class.
                          AnswerRename(QStringLiteral("Sum"),
                                       [](TKyxRenameLocalData& Data) { return Data.Selection(); });
                        })));
  EXPECT_TRUE(FSeen.HasSelection);
  EXPECT_EQ(FSeen.Input, QStringLiteral("Value")) << "the identifier the selection starts with";
  // Each identifier is listed once, in order of first appearance: Value occurs on both selected
  // lines but has a single entry.
  EXPECT_EQ(FSeen.Identifiers,
            (QStringList{QStringLiteral("Value"), QStringLiteral("FCount"), QStringLiteral("Result")}));
  EXPECT_EQ(FSeen.Selection.Bottom - FSeen.Selection.Top, 2) << "the bottom line extended by one";
}

TEST_F(PascalRenameLocalsTest, TheSelectedTextScopeReplacesTheIdentifierChosenInTheForm) {
  Link(RenameFixture);
  const QStringList before = Lines();
  Select(QStringLiteral("Value := FCount"), QStringLiteral("Result := Value;"));
  // The two empty options keep the presets and are passed only to reach the last argument, which
  // replaces the Value found by the command with FCount.
  AnswerRename(
      QStringLiteral("Amount"), [](TKyxRenameLocalData& Data) { return Data.Selection(); }, std::nullopt,
      std::nullopt, QStringLiteral("FCount"));
  Editor().RenameLocalAtCurLine();
  const QStringList after = Lines();
  // Equal line counts are required first because the loop below indexes both lists with the same
  // number.
  ASSERT_EQ(after.size(), before.size());
  int changed = 0;
  for (int i = 0; i < after.size(); ++i)
    if (after[i] != before[i]) {
      ++changed;
      EXPECT_EQ(after[i], QStringLiteral("  Value := Amount;"));
    }
  EXPECT_EQ(changed, 1) << "FCount stays in the class and in Add";
}

TEST(RenameLocalData, FreeingTheSelectionScopeForgetsItAsTheChosenScope) {
  TKyxRenameLocalData data(nullptr, QStringLiteral("Value"), nullptr);
  EXPECT_FALSE(data.HasSelection());
  EXPECT_TRUE(data.PrologEnabled());
  data.SetHasSelection(true);
  ASSERT_NE(data.Selection(), nullptr);
  EXPECT_EQ(data.Selection()->Kind(), ckCustom);
  // The data object frees its selection item when HasSelection is switched off. Choosing that item
  // as the scope first shows that the second pointer is cleared along with it and does not dangle.
  data.SetSelectedScope(data.Selection());
  data.SetHasSelection(false);
  EXPECT_EQ(data.Selection(), nullptr);
  EXPECT_EQ(data.SelectedScope(), nullptr);
}

// --- the selection as a scope ------------------------------------------------------------------

struct TSelectionCase {
  const char* Text;   // selected on the line "  Value := Step; // keep Step"
  int Length;         // characters from the start of Text; -1: to the end of the line
  // The expected HasSelection in the form. The form opens in either case; only the selection as a
  // scope is withheld.
  bool Offered;
};

class PascalRenameSelectionScope : public PascalRenameLocalsTest,
                                   public ::testing::WithParamInterface<TSelectionCase> {};

TEST_P(PascalRenameSelectionScope, IsOfferedUnlessItIsOneTokenOrStartsWithASymbol) {
  const TSelectionCase& c = GetParam();
  Link(RenameFixture);
  const QString text = QString::fromUtf8(c.Text);
  const QStringList lines = Lines();
  const int line = static_cast<int>(lines.indexOf(QStringLiteral("  Value := Step; // keep Step")));
  ASSERT_GE(line, 0);
  // Columns count from zero and the right one is exclusive. For "Value" the range is 2 to 7; for
  // "Value :" it is 2 to 9, which cuts ":=" in half; for the comment it runs from 17 to the line
  // end at 29.
  const int left = static_cast<int>(lines[line].indexOf(text));
  const int right = c.Length < 0 ? static_cast<int>(lines[line].size()) : left + c.Length;
  ASSERT_TRUE(CurrentLink()->EditorInterface()->SetSelRect(TRect{left, line, right, line}));
  // With no Choose the hook still fills FSeen before it cancels, so the offer can be checked while
  // the text stays untouched. The new name is never used.
  AnswerRename(QStringLiteral("X"), nullptr);  // cancelled
  Editor().RenameLocalAtCurLine();
  EXPECT_TRUE(FSeen.Shown);
  EXPECT_EQ(FSeen.HasSelection, c.Offered) << c.Text;
  EXPECT_EQ(Lines(), lines) << "a cancelled form changes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Selections, PascalRenameSelectionScope,
    ::testing::Values(TSelectionCase{"Value", 5, false},           // one identifier
                      TSelectionCase{"Value :", 7, false},         // an identifier and one token
                      TSelectionCase{"Value := Step", 13, true},   // an identifier and two tokens
                      TSelectionCase{":= Step", 7, false},         // starts with a symbol
                      TSelectionCase{"// keep Step", -1, true}));  // starts with a comment

TEST_F(PascalRenameLocalsTest, ACancelledFormChangesNothing) {
  Link(RenameFixture);
  const QStringList before = Lines();
  CursorAt(QStringLiteral("Value := Step"));
  Editor().RenameLocalAtCurLine();  // the default form cancels
  EXPECT_EQ(Lines(), before);
}

TEST_F(PascalRenameLocalsTest, AWordThatIsNoIdentifierIsRefused) {
  struct TCase {
    const char* Line;  // text the cursor goes to
    int Offset;
    const char* Message;
  };
  const TCase cases[] = {
      {"Value := 0;", 9, "\"0\" is not a valid identifier"},         // a number
      {"private", 2, "\"private\" is not a valid identifier"},     // a visibility word
  };
  Link(RenameFixture);
  // An accepting answer is installed although the form should not open: if the command did get
  // that far, Shown would become true and the last check would fail.
  AnswerRename(QStringLiteral("X"), Reference());
  for (const TCase& c : cases) {
    // Offset 9 lands on the 0 after "Value := ", and offset 2 falls inside the word private, so
    // the whole word around the cursor has to be picked up for the message.
    CursorAt(QString::fromUtf8(c.Line), c.Offset);
    try {
      Editor().RenameLocalAtCurLine();
      ADD_FAILURE() << c.Line << ": accepted";
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(), QString::fromUtf8(c.Message));
    }
  }
  EXPECT_FALSE(FSeen.Shown);
}

TEST_F(PascalRenameLocalsTest, AnEmptyReplacementDeletesNothing) {
  Link(RenameFixture);
  const QStringList before = Lines();
  CursorAt(QStringLiteral("Value := Step"));
  // The form is accepted here, with a valid scope and an empty name, so the command itself has to
  // treat the empty name as nothing to do.
  AnswerRename(QString(), Reference());
  Editor().RenameLocalAtCurLine();
  EXPECT_EQ(Lines(), before);
}

// --- parameters --------------------------------------------------------------------------------

TEST_F(PascalRenameLocalsTest, AParameterIsRenamedInBothHeadingsTheCodeAndThePrologs) {
  EXPECT_TRUE(RunGolden(RenameFixture, RenameCase(QStringLiteral("param"), [this] {
                          CursorAt(QStringLiteral("Value := Step"), 9);
                          AnswerRename(QStringLiteral("Amount"), ThroughDeclaration());
                        })));
}

// The implementation chosen itself: the parameter is still renamed in both headings.
TEST_F(PascalRenameLocalsTest, AParameterRenameFollowsTheFormsOptions) {
  EXPECT_TRUE(RunGolden(RenameFixture, RenameCase(QStringLiteral("param_code"), [this] {
                          // Differs from the previous test in both respects: the answer is the
                          // reference item, not its declaration, and plain text and prologs are
                          // switched off explicitly.
                          CursorAt(QStringLiteral("Value := Step"), 9);
                          AnswerRename(QStringLiteral("Amount"), Reference(), false, false);
                        })));
}

TEST_F(PascalRenameLocalsTest, AParameterListWithAttributesIsNotReformatted) {
  LinkText({QStringLiteral("unit A;"), QStringLiteral("interface"), QStringLiteral("implementation"),
            QStringLiteral("procedure P([Ref] const Data: Integer);"), QStringLiteral("begin"),
            QStringLiteral("  Data := 1;"), QStringLiteral("end;"), QStringLiteral("end.")});
  const QStringList before = Lines();
  auto* proc = dynamic_cast<TProcItem*>(FindItem(QStringLiteral("P")));
  ASSERT_NE(proc, nullptr);
  try {
    // Index 0 is the only parameter, Data. The call goes straight to the parameter rename without
    // the form, and the exception has to come before any edit, as the unchanged lines confirm.
    Editor().RenameParameter(proc, 0, QStringLiteral("Data"), QStringLiteral("Value"), false, false);
    ADD_FAILURE() << "accepted";
  } catch (const EParamListError& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Cannot reformat parameter list containing Attributes"));
  }
  EXPECT_EQ(Lines(), before);
}

TEST_F(PascalRenameLocalsTest, ARoutineOfBadFormatIsRefused) {
  Link(RenameFixture);
  const QStringList before = Lines();
  CursorAt(QStringLiteral("Value := Step"));
  auto* add = dynamic_cast<TProcItem*>(FindItem(QStringLiteral("Add")));
  ASSERT_NE(add, nullptr);
  // The flag is set on the parsed item by hand, so the test does not depend on which source the
  // parser regards as badly formatted. It comes after linking, since linking is what creates the
  // items.
  add->SetBadFormat(true);
  AnswerRename(QStringLiteral("Sum"), Reference());
  try {
    Editor().RenameLocalAtCurLine();
    ADD_FAILURE() << "accepted";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Cannot refactor bad formatted method"));
  }
  EXPECT_EQ(Lines(), before);
}

// --- normalising local variables -----------------------------------------------------------------

TEST_F(PascalRenameLocalsTest, NormalizingIsLeftToTheClassMemberEditor) {
  Link(RenameFixture);
  struct TCase {
    const char* Cursor;  // text the cursor goes to
    std::function<void(TPascalModuleEditor&)> Command;
    const char* Message;
  };
  // The first call passes no routine and the module call takes none. The command at the cursor
  // first looks for a routine: inside one it ends in the same message as the direct call, while on
  // the class heading it stops earlier with a message of its own.
  const TCase cases[] = {
      {"Value := Step", [](TPascalModuleEditor& E) { E.NormalizeLocalVars(nullptr); },
       "Normalizing local vars is not implemented"},
      {"Value := Step", [](TPascalModuleEditor& E) { E.NormalizeLocalVarsInModule(); },
       "Normalize Local Vars In Module is not implemented"},
      {"Value := Step", [](TPascalModuleEditor& E) { E.NormalizeLocalVarsAtCursor(); },
       "Normalizing local vars is not implemented"},
      {"TCounter = class", [](TPascalModuleEditor& E) { E.NormalizeLocalVarsAtCursor(); },
       "No method or procedure at cursor position"},
  };
  for (const TCase& c : cases) {
    // Offset 2 puts the cursor inside the first word of either text, Value or TCounter.
    CursorAt(QString::fromUtf8(c.Cursor), 2);
    try {
      c.Command(Editor());
      ADD_FAILURE() << c.Message << ": accepted";
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(), QString::fromUtf8(c.Message));
    }
  }
}

}  // namespace
}  // namespace kyx::test
