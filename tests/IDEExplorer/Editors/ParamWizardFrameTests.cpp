// The parameter wizard frame: rows and their data, the commands (add, insert, duplicate,
// delete, move, drag, cut, copy, paste, the list's keys), the editor of the focused row and
// multi-row edits, the type suggestion (an empty name suggests nothing), rename detection with
// the refusal of a cyclic rename, the validation messages and the histories.
#include "ParamWizardTestSupport.h"

#include "Controls/TypeSelFrm.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "Platform/Vcl/ActnList.h"
#include "World/Dictionaries.h"
#include "World/Kyx.Exceptions.h"
#include "support/gui/GuiTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

namespace kyx::test {
namespace {

// Drives a TKvParamWizardFrame in a real, active window and compares its rows as text. A test
// loads a list or adds rows, acts through the frame's actions, keys or setters, and reads the
// outcome back with Rows, RowIndexes and Focused. SetUp starts the shared environment before it
// builds the frame, and TearDown destroys the window before that environment goes, so the frame
// does not outlive the lookups and histories it works with. Run and FocusList also handle queued
// events, so that rows and focus are settled before the assertions. The ValidateParamList test
// works on a bare list without a window.
class ParamWizardFrameTest : public ParamWizardEnvironment {
protected:
  void SetUp() override {
    ParamWizardEnvironment::SetUp();
    Window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(Window.get());
    Frame = TBaseFrame::Create<TKvParamWizardFrame>(Window.get());
    layout->addWidget(Frame);
    Window->resize(549, 219);
    Window->show();
    Window->activateWindow();
    // Qt gives keyboard focus only within an active window, and several tests check hasFocus or
    // send keys. A fatal failure here keeps the test body from running.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
  }
  void TearDown() override {
    Window.reset();
    QApplication::processEvents();
    ParamWizardEnvironment::TearDown();
  }
  void Run(TAction* Action) {
    Action->Execute();
    QApplication::processEvents();
  }
  // The focus goes to the inner view, not to the list control itself; copy and paste are enabled
  // by it.
  void FocusList() {
    Frame->ParameterList()->View()->setFocus();
    QApplication::processEvents();
  }
  QString Focused() const {
    TListItem* item = Frame->ParameterList()->ItemFocused();
    return item ? item->Caption() : QString();
  }
  // Refusal text of the close check; empty when it passes.
  QString CloseQueryError() {
    // CloseQuery refuses by throwing. Exception and its descendants become text; anything else
    // leaves the helper and fails the test.
    try {
      Frame->CloseQuery();
    } catch (const Exception& E) {
      return E.Message();
    }
    return QString();
  }

  // Constructed with the fixture, so it exists before SetUp builds the frame; being declared
  // before Window, it is also destroyed after it.
  TJarnexImagesDM Images;
  std::unique_ptr<QWidget> Window;
  // Owned by Window through the layout, so it is not deleted here and dangles once TearDown has
  // reset Window.
  TKvParamWizardFrame* Frame = nullptr;
};

TEST_F(ParamWizardFrameTest, LoadingMakesOneRowPerParameterWithItsIndex) {
  Frame->SetParameters(QStringLiteral("A, B: Integer; const S: string = ''"));
  EXPECT_EQ(Rows(*Frame), (QStringList{"A: Integer", "B: Integer", "const S: string = ''"}));
  EXPECT_EQ(RowIndexes(*Frame), (QList<int>{0, 1, 2}));
  EXPECT_EQ(Focused(), QStringLiteral("A: Integer")) << "the first row is selected";
  EXPECT_EQ(Frame->ParamName(), QStringLiteral("A"));
  EXPECT_EQ(Frame->DataName(), QStringLiteral("Integer"));
  EXPECT_TRUE(Frame->ParamDropDownEdit()->isEnabled());
  EXPECT_TRUE(Frame->RenameBox()->isEnabled());
  // The two Integer rows are joined again, so an unedited list reads back exactly as it was
  // loaded.
  EXPECT_EQ(Frame->Parameters(), QStringLiteral("A, B: Integer; const S: string = ''"));
  Frame->SetParameters(QString());
  EXPECT_TRUE(Rows(*Frame).isEmpty());
  EXPECT_FALSE(Frame->ParamDropDownEdit()->isEnabled()) << "no rows: the editor is off";
  EXPECT_FALSE(Frame->RenameBox()->isEnabled()) << "nothing loaded: nothing to propagate";
}

TEST_F(ParamWizardFrameTest, AListThatCannotBeLoadedRaisesAndLeavesNothingToPropagate) {
  struct TBadCase {
    const char* Text;
    QStringList RowsLeft;
  };
  const TBadCase cases[] = {
      {"A: Integer; (", {}},
      {"[Ref] const A: Integer", {"const A: Integer"}},  // attributes: refused after the rows were made
  };
  // Each case starts from a loaded row X, so the rows left over show whether the failed load
  // dropped the old list.
  for (const TBadCase& c : cases) {
    SCOPED_TRACE(c.Text);
    Frame->SetParameters(QStringLiteral("X: Integer"));
    EXPECT_THROW(Frame->SetParameters(QString::fromLatin1(c.Text)), EParamListError);
    EXPECT_TRUE(Frame->OriginalParams().isEmpty());
    EXPECT_FALSE(Frame->RenameParams());
    EXPECT_EQ(Rows(*Frame), c.RowsLeft);
  }
}

TEST_F(ParamWizardFrameTest, AddThreeTimesGivesUniqueNewParams) {
  for (int i = 0; i < 3; ++i) Run(Frame->AddAction());
  EXPECT_EQ(Rows(*Frame), (QStringList{"NewParam: Integer", "NewParam1: Integer", "NewParam2: Integer"}));
  EXPECT_EQ(RowIndexes(*Frame), (QList<int>{-1, -1, -1}));
  EXPECT_EQ(Focused(), QStringLiteral("NewParam2: Integer"));
  EXPECT_TRUE(Frame->ParamDropDownEdit()->hasFocus());
  // Insert goes before the focused row.
  SelectRows(*Frame, {1});
  // Row 1 is focused and NewParam to NewParam2 are taken, so NewParam3 lands at index 1 and the
  // old row 1 moves down.
  Run(Frame->InsertAction());
  EXPECT_EQ(Rows(*Frame).at(1), QStringLiteral("NewParam3: Integer"));
}

TEST_F(ParamWizardFrameTest, DuplicatingMakesTheNameUniqueBelowTheRow) {
  Frame->SetParameters(QStringLiteral("const AName: string"));
  Run(Frame->DuplicateAction());
  EXPECT_EQ(Rows(*Frame), (QStringList{"const AName: string", "const AName1: string"}));
  EXPECT_EQ(Focused(), QStringLiteral("const AName1: string"));
  // The number is appended to the whole name of the source row: AName1 becomes AName11, not
  // AName2.
  Run(Frame->DuplicateAction());  // from AName1
  EXPECT_EQ(Rows(*Frame).at(2), QStringLiteral("const AName11: string"));
  SelectRows(*Frame, {0});
  // AName1 is taken by now, so counting on from 1 gives AName2, placed directly below row 0 and
  // above the older copies.
  Run(Frame->DuplicateAction());  // AName again
  EXPECT_EQ(Rows(*Frame), (QStringList{"const AName: string", "const AName2: string", "const AName1: string",
                                       "const AName11: string"}));
  EXPECT_EQ(RowIndexes(*Frame), (QList<int>{0, -1, -1, -1}));
}

struct TTypedNameCase {
  const char* Typed;
  const char* LookupLine;  // name=type in the local-variable lookup; "" none
  const char* Row;         // the row afterwards
  const char* TypeName;
  TParamSpecifier Modifier;
};

TEST_F(ParamWizardFrameTest, AColonAfterTheNameSuggestsTheType) {
  // These settings drive the fallback: with no lookup entry and no Hungarian prefix, customer is
  // camel-cased to Customer and given the prefix T, hence TCustomer.
  Preferences(lanPascal)->SetStateFieldCase(sfcCamelCase);
  Preferences(lanPascal)->SetClassPrefix(QStringLiteral("T"));
  HungarianLookups(lanPascal).Add(QStringLiteral("sz=PChar"));
  const TTypedNameCase cases[] = {
      {"customer:", "", "customer: TCustomer", "TCustomer", psValue},
      {"Caption:", "Caption=string", "const Caption: string", "string", psConst},
      {"szText :", "", "szText: PChar", "PChar", psValue},  // the Hungarian prefix
      {"Count", "", "Count: Integer", "Integer", psValue},  // no colon: no suggestion
  };
  for (const TTypedNameCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    // Emptied for each case, so the Caption entry of the second case cannot answer for a later
    // one.
    LocalVarLookUp(lanPascal).Clear();
    if (*c.LookupLine) LocalVarLookUp(lanPascal).Add(QString::fromLatin1(c.LookupLine));
    Frame->SetParameters(QString());
    Run(Frame->AddAction());
    ASSERT_EQ(Window->focusWidget(), Frame->ParamDropDownEdit()) << "Add focuses the name";
    Frame->ParamDropDownEdit()->selectAll();
    QTest::keyClicks(Frame->ParamDropDownEdit(), QString::fromLatin1(c.Typed));
    Frame->ParamDropDownEdit()->CloseUp();
    QApplication::processEvents();
    EXPECT_EQ(Rows(*Frame), QStringList{QString::fromLatin1(c.Row)});
    EXPECT_EQ(Frame->DataName(), QString::fromLatin1(c.TypeName));
    // A suggestion of string also sets const, while TCustomer and PChar leave the modifier at
    // psValue.
    EXPECT_EQ(Frame->ParamSpec(), c.Modifier);
    // The colon only triggers the suggestion; it must not end up in the name, even with a blank
    // before it as in the szText case.
    EXPECT_FALSE(Frame->ParamName().endsWith(u':'));
  }
}

TEST_F(ParamWizardFrameTest, AnEmptyNameSuggestsNothingAndTheRowStays) {
  Run(Frame->AddAction());
  Frame->ParamDropDownEdit()->setFocus();
  Frame->ParamDropDownEdit()->clear();
  QApplication::processEvents();
  EXPECT_EQ(Rows(*Frame), QStringList{"NewParam: Integer"}) << "an empty name is not taken";
  // Ctrl+Alt+H and the type selector's wizard are two ways to ask for a suggestion; with the name
  // edit empty, both must leave the row and its type alone.
  QTest::keyClick(Frame->ParamDropDownEdit(), Qt::Key_H, Qt::ControlModifier | Qt::AltModifier);
  QApplication::processEvents();
  Frame->TypeSelector()->InvokeWizard();
  QApplication::processEvents();
  EXPECT_EQ(Rows(*Frame), QStringList{"NewParam: Integer"});
  EXPECT_EQ(Frame->DataName(), QStringLiteral("Integer"));
  EXPECT_TRUE(Frame->GetUserTypeName().isEmpty());
  // With a name the same key suggests.
  Frame->SetParamName(QStringLiteral("Caption"));
  // Added only now, so that the suggestion has an entry for Caption to find. The type is TCaption
  // and not string, and the row gets no const.
  LocalVarLookUp(lanPascal).Add(QStringLiteral("Caption=TCaption"));
  QTest::keyClick(Frame->ParamDropDownEdit(), Qt::Key_H, Qt::ControlModifier | Qt::AltModifier);
  QApplication::processEvents();
  EXPECT_EQ(Rows(*Frame), QStringList{"Caption: TCaption"});
}

TEST_F(ParamWizardFrameTest, RenamesFollowTheRowsThroughMoves) {
  Frame->SetParameters(QStringLiteral("A: Integer; B: Integer; C: string"));
  EXPECT_EQ(RowIndexes(*Frame), (QList<int>{0, 1, 2}));
  SelectRows(*Frame, {2});
  Run(Frame->MoveUpAction());
  Run(Frame->MoveUpAction());
  EXPECT_EQ(Rows(*Frame), (QStringList{"C: string", "A: Integer", "B: Integer"}));
  // The index travels with the row, so C still carries 2 at the top. Renames are found by this
  // index, not by position.
  EXPECT_EQ(RowIndexes(*Frame), (QList<int>{2, 0, 1}));
  SelectRows(*Frame, {2});
  Frame->SetParamName(QStringLiteral("D"));
  TDictionary renamed;
  Frame->GetRenamedParams(&renamed);
  EXPECT_EQ(renamed.Count(), 1);
  // Row 2 holds index 1, the original B, so the entry reads old name to new name: B to D.
  EXPECT_EQ(renamed.Values(QStringLiteral("B")), QStringLiteral("D"));
  EXPECT_TRUE(CloseQueryError().isEmpty());
  // A change of letter case only is a rename too.
  SelectRows(*Frame, {1});
  // Row 1 holds index 0, the original A; the comparison with the old name is therefore
  // case-sensitive.
  Frame->SetParamName(QStringLiteral("a"));
  renamed.Clear();
  Frame->GetRenamedParams(&renamed);
  EXPECT_EQ(renamed.Values(QStringLiteral("A")), QStringLiteral("a"));
  // Without propagation nothing is reported.
  Frame->SetParamRenameEnabled(false);
  renamed.Clear();
  Frame->GetRenamedParams(&renamed);
  EXPECT_EQ(renamed.Count(), 0);
  EXPECT_FALSE(Frame->RenameBox()->isEnabled());
}

TEST_F(ParamWizardFrameTest, ACyclicRenameIsRefusedAndPropagationSwitchedOff) {
  Frame->SetParameters(QStringLiteral("A: Integer; B: Integer"));
  SelectRows(*Frame, {0});
  // B now exists twice until the second row is renamed, and the duplicate check is the one that
  // answers.
  Frame->SetParamName(QStringLiteral("B"));
  EXPECT_EQ(CloseQueryError(), QStringLiteral("Duplicate parameter name B not allowed")) << "A to B alone";
  SelectRows(*Frame, {1});
  // The names are distinct now, but the renames overlap: replacing A by B and then B by C in code
  // would turn A into C.
  Frame->SetParamName(QStringLiteral("C"));
  EXPECT_EQ(Rows(*Frame), (QStringList{"B: Integer", "C: Integer"}));
  TDictionary renamed;
  // A leftover entry shows that the dictionary is emptied even when the call ends in an exception.
  renamed.AddNameValue(QStringLiteral("stale"), QStringLiteral("entry"));
  EXPECT_THROW(Frame->GetRenamedParams(&renamed), EKyxException);
  EXPECT_EQ(renamed.Count(), 0) << "the dictionary is cleared";
  EXPECT_FALSE(Frame->RenameBox()->isChecked()) << "the refusal switches propagation off";
  // Switched on again, the close check refuses the same way.
  Frame->SetRenameParams(true);
  EXPECT_EQ(CloseQueryError(),
            QStringLiteral("Cannot handle cyclic renamed parameter names\r\nDisabled Propagating Renamed Parameter in Code"));
  EXPECT_FALSE(Frame->RenameBox()->isChecked());
  EXPECT_FALSE(Frame->RenameParams());
  EXPECT_TRUE(CloseQueryError().isEmpty()) << "the second attempt passes without propagation";
  renamed.Clear();
  Frame->GetRenamedParams(&renamed);
  EXPECT_EQ(renamed.Count(), 0);
}

TEST_F(ParamWizardFrameTest, TheCloseCheckReportsTheFirstViolation) {
  struct TTextCase {
    const char* Params;
    const char* Error;  // "" passes
  };
  const TTextCase cases[] = {
      {"a: Integer = 0; b: Integer", "Optional parameters must be last"},
      {"x: Integer; X: string", "Duplicate parameter name X not allowed"},
      {"a: Integer; b: Integer = 0; c: Integer = 1", ""},
      {"x, y: Integer; X: Integer = 0", "Duplicate parameter name X not allowed"},  // duplicates first
      {"", ""},
  };
  // Names are compared without regard to case, and the message quotes the later spelling, X.
  // Defaults may start anywhere as long as each parameter after them has one too, as b and c do in
  // the third case.
  for (const TTextCase& c : cases) {
    SCOPED_TRACE(c.Params);
    Frame->SetParameters(QString::fromLatin1(c.Params));
    EXPECT_EQ(CloseQueryError(), QString::fromLatin1(c.Error));
  }
}

// Checks ValidateParamList on its own. The list is a lanPascal one yet holds psParams and psThis,
// so the rules go by the specifier and not by the list's language.
TEST(ValidateParamList, ModifiersOfOtherLanguagesAreCheckedToo) {
  struct TModifierCase {
    std::vector<TParamSpecifier> Specifiers;
    const char* Error;
  };
  const TModifierCase cases[] = {
      {{psParams, psValue}, "Single parameters variable must be last in list"},
      {{psValue, psParams}, ""},
      {{psValue, psThis}, "\"this\" modifier only allowed for first parameter"},
      {{psThis, psValue, psOut}, "\"out\" parameters not allowed in extension methods"},
      {{psThis, psVar}, ""},
      {{psOut, psValue}, ""},
  };
  // An out parameter is refused only behind a leading psThis: psThis, psValue, psOut fails, while
  // psOut, psValue passes. A psVar behind psThis is accepted.
  for (const TModifierCase& c : cases) {
    TParamList list(lanPascal);
    // P0, P1 and so on are distinct and have no defaults, so only the modifiers can break a rule.
    for (size_t i = 0; i < c.Specifiers.size(); ++i)
      list.AddParam(c.Specifiers[i], QStringLiteral("P%1").arg(i), QStringLiteral("Integer"));
    QString error;
    try {
      ValidateParamList(list);
    } catch (const EKvToolsException& E) {
      error = E.Message();
    }
    EXPECT_EQ(error, QString::fromLatin1(c.Error)) << list.Text().toStdString();
  }
}

TEST_F(ParamWizardFrameTest, DeletingSelectsTheRowAtTheLowestDeletedPlace) {
  Frame->SetParameters(QStringLiteral("A: Integer; B: Integer; C: Integer; D: Integer; E: Integer"));
  SelectRows(*Frame, {3, 4});
  // The lowest deleted place is 3, but three rows remain, so the selection falls back to the last
  // one, index 2.
  Run(Frame->DeleteAction());
  EXPECT_EQ(Rows(*Frame), (QStringList{"A: Integer", "B: Integer", "C: Integer"}));
  EXPECT_EQ(Focused(), QStringLiteral("C: Integer")) << "the new last row";
  EXPECT_EQ(Frame->ParameterList()->SelCount(), 1);
  SelectRows(*Frame, {0, 1});
  Run(Frame->DeleteAction());
  EXPECT_EQ(Focused(), QStringLiteral("C: Integer"));
  SelectRows(*Frame, {0});
  Run(Frame->DeleteAction());
  EXPECT_TRUE(Rows(*Frame).isEmpty());
  EXPECT_EQ(Frame->ParameterList()->ItemFocused(), nullptr);
  EXPECT_FALSE(Frame->ParamDropDownEdit()->isEnabled());
  EXPECT_FALSE(Frame->TypeSelector()->isEnabled());
  EXPECT_FALSE(Frame->SuggestAction()->isEnabled());
}

TEST_F(ParamWizardFrameTest, ModifierTypeAndDefaultGoToEverySelectedRowTheNameOnlyToTheFocusedOne) {
  Frame->SetParameters(QStringLiteral("A: Integer; B: string; C: Double; D: Integer"));
  SelectRows(*Frame, {0, 1, 2});
  const int var = Frame->ModifierCombo()->findText(QStringLiteral("var"));
  ASSERT_GE(var, 0);
  Frame->ModifierCombo()->setCurrentIndex(var);
  // Setting the index in code does not emit activated, which Qt keeps for a user's choice, so the
  // test emits it itself.
  Q_EMIT Frame->ModifierCombo()->activated(var);
  EXPECT_EQ(Rows(*Frame), (QStringList{"var A: Integer", "var B: string", "var C: Double", "D: Integer"}));
  Frame->TypeSelector()->SetTypeName(QStringLiteral("Int64"));
  EXPECT_EQ(Rows(*Frame), (QStringList{"var A: Int64", "var B: Int64", "var C: Int64", "D: Integer"}));
  // Row 2 is the focused one, being last in SelectRows. Writing Z to all three selected rows would
  // produce duplicate names.
  Frame->SetParamName(QStringLiteral("Z"));
  EXPECT_EQ(Rows(*Frame), (QStringList{"var A: Int64", "var B: Int64", "var Z: Int64", "D: Integer"}));
  // An invalid default value is not written.
  SelectRows(*Frame, {3});
  Frame->SetDefaultValue(QStringLiteral("'open"));
  EXPECT_EQ(Rows(*Frame).at(3), QStringLiteral("D: Integer"));
  Frame->SetDefaultValue(QStringLiteral("42"));
  EXPECT_EQ(Rows(*Frame).at(3), QStringLiteral("D: Integer = 42"));
  // A name that is no identifier is not taken either.
  Frame->SetParamName(QStringLiteral("4x"));
  EXPECT_EQ(Rows(*Frame).at(3), QStringLiteral("D: Integer = 42"));
  // Nor a type that would make a second parameter.
  Frame->TypeSelector()->SetTypeName(QStringLiteral("Integer; E"));
  EXPECT_EQ(Rows(*Frame).at(3), QStringLiteral("D: Integer = 42"));
  EXPECT_EQ(Frame->Parameters(), QStringLiteral("var A, B, Z: Int64; D: Integer = 42"));
}

TEST_F(ParamWizardFrameTest, CopyThenPasteAppendsUniqueNamesAndPasteNeedsTheList) {
  Frame->SetParameters(QStringLiteral("A: Integer; const B: string"));
  FocusList();
  SelectRows(*Frame, {0, 1});
  // The test asks for fresh enabled states itself, here and after each later change of clipboard
  // or focus that it checks.
  Frame->UpdateActionStates();
  ASSERT_TRUE(Frame->CopyAction()->isEnabled());
  Run(Frame->CopyAction());
  Frame->UpdateActionStates();
  EXPECT_TRUE(Frame->PasteAction()->isEnabled());
  Frame->ParamDropDownEdit()->setFocus();
  QApplication::processEvents();
  Frame->UpdateActionStates();
  EXPECT_FALSE(Frame->PasteAction()->isEnabled()) << "the focus is in the name edit";
  EXPECT_FALSE(Frame->CopyAction()->isEnabled());
  FocusList();
  // A and B are still in the list, so the pasted names get a number. The new rows go to the end
  // and the last of them takes the focus.
  Run(Frame->PasteAction());
  EXPECT_EQ(Rows(*Frame), (QStringList{"A: Integer", "const B: string", "A1: Integer", "const B1: string"}));
  EXPECT_EQ(RowIndexes(*Frame), (QList<int>{0, 1, -1, -1}));
  EXPECT_EQ(Focused(), QStringLiteral("const B1: string"));
  // Cut takes the selected rows away.
  FocusList();
  SelectRows(*Frame, {0});
  Run(Frame->CutAction());
  EXPECT_EQ(Rows(*Frame), (QStringList{"const B: string", "A1: Integer", "const B1: string"}));
  FocusList();
  // The cut row has left the list, so its name comes back without a number, at the end rather than
  // in its old place.
  Run(Frame->PasteAction());
  EXPECT_EQ(Rows(*Frame).last(), QStringLiteral("A: Integer")) << "A is free again";
}

TEST_F(ParamWizardFrameTest, InsertAndDeleteKeysInTheList) {
  Frame->SetParameters(QStringLiteral("A: Integer"));
  FocusList();
  // The key works like Add and not like InsertAction: the new row follows A instead of going
  // before it.
  QTest::keyClick(Frame->ParameterList()->View(), Qt::Key_Insert);
  QApplication::processEvents();
  EXPECT_EQ(Rows(*Frame), (QStringList{"A: Integer", "NewParam: Integer"}));
  // Adding a row moves the focus to the name edit, so the list must get it back before the next
  // key.
  FocusList();
  SelectRows(*Frame, {0});
  QTest::keyClick(Frame->ParameterList()->View(), Qt::Key_Delete);
  QApplication::processEvents();
  EXPECT_EQ(Rows(*Frame), QStringList{"NewParam: Integer"});
  // Shift+Delete is no command of the list.
  FocusList();
  QTest::keyClick(Frame->ParameterList()->View(), Qt::Key_Delete, Qt::ShiftModifier);
  QApplication::processEvents();
  EXPECT_EQ(Rows(*Frame), QStringList{"NewParam: Integer"});
}

TEST_F(ParamWizardFrameTest, DroppingARowPutsItInTheTargetRowsPlace) {
  Frame->SetParameters(QStringLiteral("A: Integer; B: Integer; C: Integer"));
  SelectRows(*Frame, {0});
  EXPECT_FALSE(Frame->CanDropOnRow(0)) << "not on itself";
  EXPECT_FALSE(Frame->CanDropOnRow(3));
  // A leaves index 0, B and C move up, and A takes index 2.
  Frame->DropOnRow(2);  // downwards: below the target
  EXPECT_EQ(Rows(*Frame), (QStringList{"B: Integer", "C: Integer", "A: Integer"}));
  EXPECT_EQ(Focused(), QStringLiteral("A: Integer"));
  Frame->DropOnRow(1);  // upwards: above the target
  EXPECT_EQ(Rows(*Frame), (QStringList{"B: Integer", "A: Integer", "C: Integer"}));
  EXPECT_EQ(RowIndexes(*Frame), (QList<int>{1, 0, 2}));
}

TEST_F(ParamWizardFrameTest, ActionsAreEnabledByTheRows) {
  Frame->UpdateActionStates();
  EXPECT_TRUE(Frame->AddAction()->isEnabled());
  EXPECT_FALSE(Frame->DeleteAction()->isEnabled());
  EXPECT_FALSE(Frame->RenameAction()->isEnabled());
  Frame->SetParameters(QStringLiteral("A: Integer; B: Integer"));
  Frame->UpdateActionStates();
  EXPECT_FALSE(Frame->MoveUpAction()->isEnabled()) << "the first row";
  EXPECT_TRUE(Frame->MoveDownAction()->isEnabled());
  SelectRows(*Frame, {1});
  Frame->UpdateActionStates();
  EXPECT_TRUE(Frame->MoveUpAction()->isEnabled());
  EXPECT_FALSE(Frame->MoveDownAction()->isEnabled()) << "the last row";
  Frame->setEnabled(false);
  // A disabled frame switches off even Add, which needs no rows.
  Frame->UpdateActionStates();
  EXPECT_FALSE(Frame->AddAction()->isEnabled());
  EXPECT_FALSE(Frame->RenameBox()->isEnabled());
  Frame->setEnabled(true);
  EXPECT_EQ(Frame->AddAction()->shortcutContext(), Qt::WidgetWithChildrenShortcut);
  EXPECT_EQ(Frame->SuggestAction()->Hint(),
            QStringLiteral("@type name wizard|Suggests parameter type based on\\N\\LHistory and Hungarian prefix."));
}

TEST_F(ParamWizardFrameTest, AChosenHistoryEntryFillsTheFocusedRow) {
  Frame->SetParameters(QStringLiteral("A: Integer; B: Integer"));
  SelectRows(*Frame, {1});
  // The entry replaces the whole focused row, with modifier, name, type and default, not just its
  // name.
  Frame->ParamDropDownEdit()->SelectParameter(QStringLiteral("const AName: string = 'x'"));
  EXPECT_EQ(Rows(*Frame), (QStringList{"A: Integer", "const AName: string = 'x'"}));
  Frame->ParamDropDownEdit()->SelectParameter(QStringLiteral("(broken"));
  EXPECT_EQ(Rows(*Frame).at(1), QStringLiteral("const AName: string = 'x'"));
}

TEST_F(ParamWizardFrameTest, SaveStateRecordsEveryParameterInTheHistories) {
  Frame->SetParameters(QStringLiteral("A: Integer; const S: string"));
  // Parameters are recorded in list order with each new entry put first, so S, the last one, ends
  // up at 0 and A at 1.
  Frame->SaveState();
  EXPECT_EQ(LocalVarLookUp(lanPascal).Values(QStringLiteral("S")), QStringLiteral("string"));
  EXPECT_EQ(LocalVarLookUp(lanPascal).Values(QStringLiteral("A")), QStringLiteral("Integer"));
  EXPECT_EQ(TypeNameHistory(lanPascal).Get(0), QStringLiteral("string"));
  const TStrings& params = ParamsHistory(lanPascal);
  ASSERT_EQ(params.Count(), 2);
  EXPECT_EQ(params.Get(0), QStringLiteral("const S: string"));
  EXPECT_EQ(params.Get(1), QStringLiteral("A: Integer"));
  // A hidden wizard records nothing.
  ClearParamWizardHistories();
  Frame->hide();
  Frame->SaveState();
  EXPECT_EQ(ParamsHistory(lanPascal).Count(), 0);
}

TEST_F(ParamWizardFrameTest, Screenshots) {
  Frame->SetParameters(QStringLiteral("const AName: string; var Count: Integer; Flag: Boolean = False"));
  SaveScreenshot(Window.get(), QStringLiteral("TKvParamWizardFrame-three-rows"));
  FocusList();
  Frame->UpdateActionStates();
  // popup returns at once, where exec would block the test until the menu closes.
  Frame->Popup()->popup(Frame->ParameterList()->mapToGlobal(QPoint(20, 20)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame->Popup()));
  SaveScreenshot(Frame->Popup(), QStringLiteral("TKvParamWizardFrame-popup"));
  QStringList texts;
  // Separators become a dash, so the comparison covers the grouping as well as the order.
  for (QAction* a : Frame->Popup()->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(texts, (QStringList{"Add", "Insert", "Rename", "Duplicate", "Delete", "-", "Cut", "Copy", "Paste", "-", "Up",
                                "Down", "-", "Focus List"}));
  Frame->Popup()->close();
}

}  // namespace
}  // namespace kyx::test
