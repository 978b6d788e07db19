// The class member editor's renames and their ripple: golden texts for every scope rule on
// renames.pas, the rename-scope question, the designer's refusals and records, the options
// and the temporary switch of the unhandled-type rename.
#include "Editing/EditResults.h"
#include "Editing/EditingOptions.h"
#include "Editing/JarnexEditors.h"
#include "Editing/JarnexTestSupport.h"
#include "Editing/TextHost/FakeDesignerInterfaces.h"
#include "Editing/TextHost/TextBufferSynchronizers.h"
#include "Engine/ClassItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/PropLinks.h"
#include "Platform/Windows/Registry.h"
#include "World/PropInfo.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace kyx::test {
namespace renames {

// The checks on result lines further down (13 for the Count property, 23 for the generic class)
// and the golden texts depend on this file's content. Adding a row to it means updating them.
const QString RenamesFixture = QStringLiteral("renames/renames.pas");
const QString FormFixture = QStringLiteral("designer/form1.pas");

// What the rename-scope dialog was shown.
struct TScopeQuestion {
  // The defaults differ from what the tests expect for the kind, the scope and the two flags, so a
  // dialog that did not run cannot pass for one that showed the right values.
  TCodeItemKind MemberKind = ckNone;
  QString BaseClass;
  QString FormerName;
  QString NewName;
  // The scope the dialog opened with, taken before the scripted answer overwrites it.
  TPascalMemberRenameScope Proposed = mrsNone;
  bool PlainText = false;
  bool IncludeProlog = false;
};

// A rename is run against a golden text or an inline expected list, with the answers to its
// dialogs queued beforehand. What was asked matters as much as the resulting text, so the helpers
// both script the dialog and count how often it ran.
class JarnexRenameTest : public JarnexMemberEditorTest {
protected:


  // The next rename-scope dialog: records what it was shown, then answers Accept with Scope.
  static void AnswerScope(bool Accept, TPascalMemberRenameScope Scope, TScopeQuestion* Shown = nullptr) {
    // The script runs later, during the rename, so it captures its values by copy. Shown is copied
    // as a pointer, and the record it points to must therefore outlive the command.
    TEditorScripts::Add(etRenameScopeData, [=](TEditable& Part) {
      // The cast is to a reference, so a part of another type raises std::bad_cast instead of
      // being recorded as an empty question.
      auto& data = dynamic_cast<TRenameScopeData&>(Part);
      if (Shown)
        *Shown = TScopeQuestion{data.MemberKind(), data.BaseClass(), data.FormerName(), data.NewName(),
                                data.RenameScope(), data.PlainText(), data.IncludeProlog()};
      // This comes after the copy into Shown; in the other order the record would hold the answer
      // in place of the proposal. The scope is set even when Accept is false, and the returned
      // false then declines the dialog.
      data.SetRenameScope(Scope);
      return Accept;
    });
  }

  static int ScopeQuestions() {
    // The run log is shared by the dialog kinds, so just the entries for the rename-scope dialog
    // are counted.
    const std::vector<uint16_t>& runs = TEditorScripts::Runs();
    return static_cast<int>(std::count(runs.begin(), runs.end(), etRenameScopeData));
  }

  // A case renaming member Name of ClassName (the class itself for an empty Name) through
  // the editor's rename dispatch, as the explorer does.
  static TGoldenCase RenameCase(const QString& CaseName, const QString& ClassName, const QString& Name,
                                const QString& NewName) {
    TGoldenCase golden;
    golden.Name = CaseName;
    // Captured by copy because the case is returned and its command runs after the arguments here
    // are gone.
    golden.Command = [=](TTextModuleLink& L) {
      TCodeItem* item = Member(L, ClassName, Name);
      // ASSERT returns from the lambda alone, which is enough to keep a missing member from being
      // dereferenced on the next line.
      ASSERT_NE(item, nullptr);
      L.Editor()->RenameItem(item, item->Name(), NewName);
    };
    return golden;
  }
};

// --- properties -----------------------------------------------------------------------------------

TEST_F(JarnexRenameTest, PropertyRenameCarriesItsFieldAccessMethodsAndUsesInTheClass) {
  // Declared before the case because Script and Verify both hold a reference to it: the first
  // fills it during the rename, the second reads it afterwards.
  TScopeQuestion shown;
  TGoldenCase golden = RenameCase(QStringLiteral("property"), QStringLiteral("TFoo"), QStringLiteral("Count"),
                                  QStringLiteral("Size"));
  // One answer is queued although the rename also touches a field and access methods. A second
  // question would find no answer and would show up in the count below.
  golden.Script = [&shown](TScriptedAnswerer&) { AnswerScope(true, mrsClass, &shown); };
  golden.Verify = [&shown](TTextModuleLink& L) {
    // Only the property asks: the old access names occur nowhere any more, the field asks never.
    EXPECT_EQ(ScopeQuestions(), 1);
    EXPECT_EQ(shown.MemberKind, ckProperty);
    EXPECT_EQ(shown.BaseClass, QStringLiteral("TFoo"));
    EXPECT_EQ(shown.FormerName, QStringLiteral("Count"));
    EXPECT_EQ(shown.NewName, QStringLiteral("Size"));
    // mrsClass is the default of PropertyRenameScope, which this test leaves unchanged, so the
    // dialog proposes the configured scope.
    EXPECT_EQ(shown.Proposed, mrsClass);
    EXPECT_TRUE(shown.PlainText);
    EXPECT_TRUE(shown.IncludeProlog);
    EXPECT_EQ(L.Editor()->EditResult()->GetFirstMemberLine(), 13) << "the property's line";
  };
  EXPECT_TRUE(RunGolden(RenamesFixture, golden));
}

TEST_F(JarnexRenameTest, PropertyRenameAtModuleScopeReachesTheUnitRoutine) {
  TGoldenCase golden = RenameCase(QStringLiteral("property_module"), QStringLiteral("TFoo"), QStringLiteral("Count"),
                                  QStringLiteral("Size"));
  // The same rename as above with a wider answer, so the difference between the two golden texts
  // is the effect of the module scope.
  golden.Script = [](TScriptedAnswerer&) { AnswerScope(true, mrsModule); };
  EXPECT_TRUE(RunGolden(RenamesFixture, golden));
}

// Here the property has no access methods: read and write name the field itself. The field follows
// the property by its stem, so Value to Amount turns FValue into FAmount with the F kept.
TEST_F(JarnexRenameTest, APropertyReadingItsFieldDirectlyTakesTheNewFieldName) {
  const QStringList source = {
      QStringLiteral("unit direct;"),
      QStringLiteral("interface"),
      QStringLiteral("type"),
      QStringLiteral("  TGauge = class"),
      QStringLiteral("  private"),
      QStringLiteral("    FValue: Integer;"),
      QStringLiteral("  public"),
      QStringLiteral("    procedure Reset;"),
      QStringLiteral("    property Value: Integer read FValue write FValue;"),
      QStringLiteral("  end;"),
      QStringLiteral("implementation"),
      QStringLiteral("procedure TGauge.Reset;"),
      QStringLiteral("begin"),
      QStringLiteral("  FValue := 0;"),
      QStringLiteral("  Value := Value + 1;"),
      QStringLiteral("end;"),
      QStringLiteral("end."),
  };
  LinkText(source);
  // One answer covers the rename. It is asked for the property, while the field is carried along
  // without a question.
  AnswerScope(true, mrsClass);
  TCodeItem* value = Member(*CurrentLink(), QStringLiteral("TGauge"), QStringLiteral("Value"));
  ASSERT_NE(value, nullptr);
  CurrentLink()->Editor()->RenameItem(value, value->Name(), QStringLiteral("Amount"));
  QStringList expected = source;
  expected[5] = QStringLiteral("    FAmount: Integer;");
  // The property's row needs three replacements: its own name and the field name after both "read"
  // and "write". If one were missed, the class would refer to a field that no longer exists.
  expected[8] = QStringLiteral("    property Amount: Integer read FAmount write FAmount;");
  expected[13] = QStringLiteral("  FAmount := 0;");
  // Both uses of Value on row 14 change. Row 13 above uses the field and row 14 the property, so
  // the two replacements are checked separately.
  expected[14] = QStringLiteral("  Amount := Amount + 1;");
  EXPECT_TRUE(SameLines(expected, *CurrentLink()->Buffer()));
}

TEST_F(JarnexRenameTest, FieldRenamedOnlyInTheAccessMethodsWhenMethodsAreOff) {
  TGoldenCase golden = RenameCase(QStringLiteral("property_access"), QStringLiteral("TFoo"), QStringLiteral("Count"),
                                  QStringLiteral("Size"));
  // With this option off, RenameFieldInPropAccess is still on, so the access methods follow the
  // new field name and the other methods keep the old one.
  golden.Options = [](TModuleEditorOptions&) { KyxRedivedErivivoOptions()->SetRenameFieldInMethods(false); };
  // Declining the question keeps the property's own references as they were, so the golden text
  // shows the field's replacements without the property's mixed in.
  golden.Script = [](TScriptedAnswerer&) { AnswerScope(false, mrsClass); };
  EXPECT_TRUE(RunGolden(RenamesFixture, golden));
}

TEST_F(JarnexRenameTest, FieldRenamedNowhereElseWhenBothFieldOptionsAreOff) {
  TGoldenCase golden = RenameCase(QStringLiteral("property_nofield"), QStringLiteral("TFoo"),
                                  QStringLiteral("Count"), QStringLiteral("Size"));
  golden.Options = [](TModuleEditorOptions&) {
    KyxRedivedErivivoOptions()->SetRenameFieldInMethods(false);
    KyxRedivedErivivoOptions()->SetRenameFieldInPropAccess(false);
    // With mrsNone no question is put, so no answer is queued. That also leaves the property's
    // uses elsewhere unchanged, which keeps the result down to the declarations.
    KyxRedivedErivivoOptions()->SetPropertyRenameScope(mrsNone);
  };
  golden.Verify = [](TTextModuleLink&) { EXPECT_EQ(ScopeQuestions(), 0) << "scope mrsNone asks nothing"; };
  EXPECT_TRUE(RunGolden(RenamesFixture, golden));
}

// --- methods --------------------------------------------------------------------------------------

TEST_F(JarnexRenameTest, DefaultMethodNameWithoutRenameDefaultNamesChangesOnlyTheHeadings) {
  TGoldenCase golden = RenameCase(QStringLiteral("method_headings"), QStringLiteral("TFoo"), QStringLiteral("Method1"),
                                  QStringLiteral("Reset"));
  // Method1 ends in a number and so counts as a default name. With the option off such a rename
  // stops at the declaration and the implementation heading, without asking about references.
  golden.Options = [](TModuleEditorOptions&) { KyxRedivedErivivoOptions()->SetRenameDefaultNames(false); };
  golden.Verify = [](TTextModuleLink&) { EXPECT_EQ(ScopeQuestions(), 0); };
  EXPECT_TRUE(RunGolden(RenamesFixture, golden));
}

TEST_F(JarnexRenameTest, DefaultMethodNameAsksByDefaultAndNoKeepsTheReferences) {
  // Answering No: the declaration and implementation stay renamed, the call keeps the old name.
  TScopeQuestion shown;
  // The golden text is shared with the test above: declining the question and not being asked must
  // end in the same unit.
  TGoldenCase golden = RenameCase(QStringLiteral("method_headings"), QStringLiteral("TFoo"), QStringLiteral("Method1"),
                                  QStringLiteral("Reset"));
  golden.Script = [&shown](TScriptedAnswerer&) { AnswerScope(false, mrsClass, &shown); };
  golden.Verify = [&shown](TTextModuleLink&) {
    EXPECT_EQ(ScopeQuestions(), 1);
    EXPECT_EQ(shown.MemberKind, ckMethod);
    EXPECT_EQ(shown.Proposed, mrsClass);
  };
  EXPECT_TRUE(RunGolden(RenamesFixture, golden));
}

// The rename starts from the body's heading in the implementation section. It must reach the
// declaration too, so the golden text is the one used when starting from the declaration.
TEST_F(JarnexRenameTest, AnImplementationIsRenamedThroughItsDeclaration) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("method_headings");
  golden.Options = [](TModuleEditorOptions&) { KyxRedivedErivivoOptions()->SetRenameDefaultNames(false); };
  golden.Command = [](TTextModuleLink& L) {
    TModuleItem* module = L.Module().get();
    TCodeItem* impl = nullptr;
    // The search is by kind as well as name, because the rename has to be given the ckMethodImpl
    // item and not the declaration. There is no early stop, so the last match would be taken if
    // there were several.
    for (int i = 0; i < module->ChildCount(); ++i)
      if (module->Children(i)->Kind() == ckMethodImpl && module->Children(i)->Name() == QStringLiteral("Method1"))
        impl = module->Children(i);
    ASSERT_NE(impl, nullptr);
    L.Editor()->RenameItem(impl, QStringLiteral("Method1"), QStringLiteral("Reset"));
  };
  EXPECT_TRUE(RunGolden(RenamesFixture, golden));
}

TEST_F(JarnexRenameTest, TheConfiguredMethodScopeIsProposed) {
  // Accepting the proposed unit scope replaces the call as the class scope would here.
  TPascalMemberRenameScope proposed = mrsNone;
  TGoldenCase golden = RenameCase(QStringLiteral("method_yes"), QStringLiteral("TFoo"), QStringLiteral("Method1"),
                                  QStringLiteral("Reset"));
  // Set to a value other than the default mrsClass, so a dialog that ignored the option would be
  // noticed.
  golden.Options = [](TModuleEditorOptions&) { KyxRedivedErivivoOptions()->SetMethodRenameScope(mrsModule); };
  golden.Script = [&proposed](TScriptedAnswerer&) {
    // Written out instead of using AnswerScope, which would overwrite the scope. This script reads
    // the proposal and accepts it as it stands.
    TEditorScripts::Add(etRenameScopeData, [&proposed](TEditable& Part) {
      proposed = dynamic_cast<TRenameScopeData&>(Part).RenameScope();
      return true;
    });
  };
  golden.Verify = [&proposed](TTextModuleLink&) { EXPECT_EQ(proposed, mrsModule); };
  EXPECT_TRUE(RunGolden(RenamesFixture, golden));
}

TEST_F(JarnexRenameTest, AUnitRoutineGoesToThePascalRename) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("routine");
  golden.Command = [](TTextModuleLink& L) {
    TModuleItem* module = L.Module().get();
    TCodeItem* show = nullptr;
    // Kind is tested along with the name so that a method called Show cannot be picked; the point
    // is a routine that belongs to no class.
    for (int i = 0; i < module->ChildCount() && !show; ++i)
      if (module->Children(i)->Kind() == ckProcedure && module->Children(i)->Name() == QStringLiteral("Show"))
        show = module->Children(i);
    ASSERT_NE(show, nullptr);
    L.Editor()->RenameItem(show, QStringLiteral("Show"), QStringLiteral("Display"));
  };
  // A routine is renamed together with its uses, so by the time references would be looked for,
  // the old name is gone from the unit.
  golden.Verify = [](TTextModuleLink&) { EXPECT_EQ(ScopeQuestions(), 0) << "no reference left to ask about"; };
  EXPECT_TRUE(RunGolden(RenamesFixture, golden));
}

TEST_F(JarnexRenameTest, MethodRenameAnsweredYesRenamesTheCallsInTheClass) {
  TGoldenCase golden = RenameCase(QStringLiteral("method_yes"), QStringLiteral("TFoo"), QStringLiteral("Method1"),
                                  QStringLiteral("Reset"));
  // The counterpart of the headings tests: the same rename with a Yes, where the call in the class
  // has to follow as well.
  golden.Script = [](TScriptedAnswerer&) { AnswerScope(true, mrsClass); };
  EXPECT_TRUE(RunGolden(RenamesFixture, golden));
}

TEST_F(JarnexRenameTest, ACaseOnlyRenameStillRipples) {
  // Exact comparison: Clear and CLEAR differ, so the calls in TFoo's methods follow, and so
  // does the call in the method of its descendant TBar.
  TGoldenCase golden =
      RenameCase(QStringLiteral("case"), QStringLiteral("TFoo"), QStringLiteral("Clear"), QStringLiteral("CLEAR"));
  // The answer sets the class scope, and yet the call in TBar's method follows, because the class
  // scope takes in descendants.
  golden.Script = [](TScriptedAnswerer&) { AnswerScope(true, mrsClass); };
  EXPECT_TRUE(RunGolden(RenamesFixture, golden));
}

TEST_F(JarnexRenameTest, WithoutRenameDefaultNamesOnlyNumberedNamesStaySilent) {
  // A default name ends in digits that read as an Integer.
  const std::pair<const char*, bool> table[] = {
      {"Method12", true}, {"Button1", true}, {"Button1Click", false}, {"Button", false},
      {"Method99999999999", false}, {"M0", true}};
  // Button1Click has its digit in the middle and Button has none, so both are asked about.
  // Method99999999999 ends in digits, but 99999999999 is above 2147483647 and does not read as an
  // Integer. M0 shows that zero and a single leading letter are enough.
  for (const auto& [name, silent] : table) {
    SCOPED_TRACE(name);
    const QString method = QString::fromUtf8(name);
    LinkText({QStringLiteral("unit numbered;"), QStringLiteral("interface"), QStringLiteral("type"),
              QStringLiteral("  TFoo = class"), QStringLiteral("    procedure ") + method + u';',
              QStringLiteral("    procedure Run;"), QStringLiteral("  end;"), QStringLiteral("implementation"),
              QStringLiteral("procedure TFoo.") + method + u';', QStringLiteral("begin"), QStringLiteral("end;"),
              QStringLiteral("procedure TFoo.Run;"), QStringLiteral("begin"), QStringLiteral("  ") + method + u';',
              QStringLiteral("end;"), QStringLiteral("end.")});
    KyxRedivedErivivoOptions()->SetRenameDefaultNames(false);
    // Both the queued answers and the run log must start empty for each row; otherwise a question
    // from an earlier row would be counted again below.
    TEditorScripts::Clear();
    // An answer is queued just where a question is expected, so a silent row that asked after all
    // would not find one waiting.
    if (!silent) AnswerScope(true, mrsClass);
    TCodeItem* item = Member(*CurrentLink(), QStringLiteral("TFoo"), method);
    ASSERT_NE(item, nullptr);
    CurrentLink()->Editor()->RenameItem(item, method, QStringLiteral("Renamed"));
    EXPECT_EQ(ScopeQuestions(), silent ? 0 : 1);
    // Row 13 is the call inside Run. For Method12 it still reads "Method12;" because nothing was
    // asked; for Button it becomes "Renamed;" after the accepted question.
    EXPECT_EQ(Lines()[13], silent ? QStringLiteral("  ") + method + u';' : QStringLiteral("  Renamed;"));
    // The implementation heading changes in both groups: the option governs references, not the
    // method's own headings.
    EXPECT_EQ(Lines()[8], QStringLiteral("procedure TFoo.Renamed;"));
  }
}

TEST_F(JarnexRenameTest, TheSameNameRenamesNothingAndAsksNothing) {
  Link(RenamesFixture);
  const QStringList before = Lines();
  TCodeItem* clear = Member(*CurrentLink(), QStringLiteral("TFoo"), QStringLiteral("Clear"));
  ASSERT_NE(clear, nullptr);
  // The names are equal in case too. Clear to CLEAR is a real rename, as the case test shows, so
  // the shortcut has to compare exactly.
  CurrentLink()->Editor()->RenameItem(clear, QStringLiteral("Clear"), QStringLiteral("Clear"));
  EXPECT_EQ(Lines(), before);
  EXPECT_EQ(ScopeQuestions(), 0);
}

// --- classes and types ----------------------------------------------------------------------------

TEST_F(JarnexRenameTest, GenericClassRenameRewritesItsImplementationHeadings) {
  TGoldenCase golden =
      RenameCase(QStringLiteral("generic"), QStringLiteral("TList<T>"), QString(), QStringLiteral("TVec<T>"));
  golden.Verify = [](TTextModuleLink& L) {
    // After a class rename the edit result points to the class's own line, whereas the property
    // rename above is checked by its first member line.
    EXPECT_EQ(L.Editor()->EditResult()->ContentsLine(), 23) << "the class's line";
  };
  EXPECT_TRUE(RunGolden(RenamesFixture, golden));
}

TEST_F(JarnexRenameTest, ClassRenameWithoutTheUnitChangesImplementationsAndDescendantsOnly) {
  TGoldenCase golden =
      RenameCase(QStringLiteral("class_local"), QStringLiteral("TFoo"), QString(), QStringLiteral("TThing"));
  // With the replacement through the unit off, what still changes is what the class needs to stay
  // whole: its implementation headings and the heritage of the classes that descend from it.
  golden.Options = [](TModuleEditorOptions&) { KyxRedivedErivivoOptions()->SetRenameClassInUnit(false); };
  EXPECT_TRUE(RunGolden(RenamesFixture, golden));
}

TEST_F(JarnexRenameTest, ClassRenameInTheUnitChangesEveryReference) {
  // No option is set and no answer queued: RenameClassInUnit is on by default, and a class rename
  // does not open the member scope dialog.
  EXPECT_TRUE(RunGolden(RenamesFixture, RenameCase(QStringLiteral("class_unit"), QStringLiteral("TFoo"), QString(),
                                                   QStringLiteral("TThing"))));
}

TEST_F(JarnexRenameTest, UnhandledTypeRenamesThroughoutTheUnitAndRestoresTheOption) {
  TGoldenCase golden = RenameCase(QStringLiteral("unhandled"), QStringLiteral("TFooClass"), QString(),
                                  QStringLiteral("TThingClass"));
  // Turned off so that the temporary switch has something to do. The type has no members or bodies
  // to follow, so its references change just because the rename turns the option on for its own
  // duration.
  golden.Options = [](TModuleEditorOptions&) { KyxRedivedErivivoOptions()->SetRenameClassInUnit(false); };
  // The option belongs to the user; leaving it on would change how the next class rename behaves.
  golden.Verify = [](TTextModuleLink&) { EXPECT_FALSE(KyxRedivedErivivoOptions()->RenameClassInUnit()); };
  EXPECT_TRUE(RunGolden(RenamesFixture, golden));
}

// The same restore on the exception path. The option is switched before the edit begins, so an
// edit that fails must still put it back on its way out.
TEST_F(JarnexRenameTest, UnhandledTypeRenameRestoresTheOptionWhenTheEditFails) {
  Link(RenamesFixture);
  KyxRedivedErivivoOptions()->SetRenameClassInUnit(false);
  const QStringList before = Lines();
  // A read-only buffer whose question is declined: the batch ends the rename with the silent abort.
  CurrentLink()->Synchronizer()->SetReadOnly(true);
  // The answer is matched by part of the question's text. Cancelling leaves the buffer read-only,
  // and the rename ends in EAbort, an exception that carries no message to the user.
  Answerer().Answer(QStringLiteral("read only"), mrCancel);
  TCodeItem* type = Member(*CurrentLink(), QStringLiteral("TFooClass"), QString());
  ASSERT_NE(type, nullptr);
  // The method is called directly on the editor instead of through RenameItem, so the exception
  // seen here comes straight from the code that switches the option.
  EXPECT_THROW(Jarnex(*CurrentLink()).RenameUnhandledType(type, QStringLiteral("TFooClass"), QStringLiteral("TThingClass")),
               EAbort);
  EXPECT_FALSE(KyxRedivedErivivoOptions()->RenameClassInUnit());
  EXPECT_EQ(Lines(), before);
}

// --- nested types, interface lists, prologs -------------------------------------------------------

struct TNestedRenameCase {
  // Names the golden text and also the test instance, so it must be unique in the table and hold
  // no characters a test name cannot have.
  const char* Name;
  const char* ClassName;
  // An empty string renames the class itself.
  const char* Member;
  const char* NewName;
  // May be left empty, as in the field_prolog case, which runs on the default options.
  std::function<void(TKyxRedivedErivivoOptions& Options)> Options;
};

class JarnexNestedRename : public JarnexRenameTest, public ::testing::WithParamInterface<TNestedRenameCase> {};

TEST_P(JarnexNestedRename, Golden) {
  const TNestedRenameCase& c = GetParam();
  TGoldenCase golden = RenameCase(QString::fromUtf8(c.Name), QString::fromUtf8(c.ClassName),
                                  QString::fromUtf8(c.Member), QString::fromUtf8(c.NewName));
  const auto options = c.Options;
  golden.Options = [options](TModuleEditorOptions&) {
    // Calling an empty std::function throws std::bad_function_call, so the case without options
    // has to be skipped here.
    if (options) options(*KyxRedivedErivivoOptions());
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("renames/nested.pas"), golden));
}

// The outer and interface cases turn RenameClassInUnit off on purpose: a replacement through the
// whole unit would change those places too and hide whether the specific step did its work. The
// three field cases start from the same rename and switch off one option at a time, so a
// difference between their golden texts can be traced to IncludeProlog or PlainText.
INSTANTIATE_TEST_SUITE_P(
    Table, JarnexNestedRename,
    ::testing::Values(
        // The nested type's implementation path follows the renamed outer class.
        TNestedRenameCase{"outer", "TOuter", "", "TShell",
                          [](TKyxRedivedErivivoOptions& O) { O.SetRenameClassInUnit(false); }},
        // An interface renamed in the lists of the classes that implement it.
        TNestedRenameCase{"interface", "IFoo", "", "IBar",
                          [](TKyxRedivedErivivoOptions& O) { O.SetRenameClassInUnit(false); }},
        // A field is renamed in the class's prolog, declaration and methods, comments included.
        TNestedRenameCase{"field_prolog", "TOuter", "FState", "FValue", {}},
        TNestedRenameCase{"field_noprolog", "TOuter", "FState", "FValue",
                          [](TKyxRedivedErivivoOptions& O) { O.SetIncludeProlog(false); }},
        TNestedRenameCase{"field_code", "TOuter", "FState", "FValue",
                          [](TKyxRedivedErivivoOptions& O) { O.SetPlainText(false); }}),
    [](const ::testing::TestParamInfo<TNestedRenameCase>& Info) { return std::string(Info.param.Name); });

// --- delegates and resolution clauses -------------------------------------------------------------

TEST_F(JarnexRenameTest, DelegateAndResolutionClauseRenames) {
  const QStringList source = {
      QStringLiteral("unit types;"),
      QStringLiteral(""),
      QStringLiteral("interface"),
      QStringLiteral(""),
      QStringLiteral("type"),
      QStringLiteral("  TChangeEvent = procedure(Sender: TObject) of object;"),
      QStringLiteral(""),
      QStringLiteral("  IRun = interface"),
      QStringLiteral("    procedure Run;"),
      QStringLiteral("  end;"),
      QStringLiteral(""),
      QStringLiteral("  TRunner = class(TInterfacedObject, IRun)"),
      QStringLiteral("  public"),
      QStringLiteral("    procedure IRun.Run = DoRun;"),
      QStringLiteral("    procedure DoRun;"),
      QStringLiteral("    OnChange: TChangeEvent;"),
      QStringLiteral("  end;"),
      QStringLiteral(""),
      QStringLiteral("implementation"),
      QStringLiteral(""),
      QStringLiteral("procedure TRunner.DoRun;"),
      QStringLiteral("begin"),
      QStringLiteral("end;"),
      QStringLiteral(""),
      QStringLiteral("end."),
  };
  // The delegate ripples through the unit; the resolution clause changes only itself.
  LinkText(source);
  // The empty member name gives the delegate type itself and not something declared inside it.
  TCodeItem* delegate = Member(*CurrentLink(), QStringLiteral("TChangeEvent"), QString());
  ASSERT_NE(delegate, nullptr);
  CurrentLink()->Editor()->RenameItem(delegate, QStringLiteral("TChangeEvent"), QStringLiteral("TNotify"));
  // Looked up after the first rename has finished, so the item comes from the current tree and not
  // from the one that rename started with.
  TCodeItem* clause = Member(*CurrentLink(), QStringLiteral("TRunner"), QStringLiteral("IRun.Run"));
  ASSERT_NE(clause, nullptr);
  // The name of a resolution clause includes the interface, so both the old and the new name are
  // passed with their "IRun." prefix.
  CurrentLink()->Editor()->RenameItem(clause, QStringLiteral("IRun.Run"), QStringLiteral("IRun.Go"));
  QStringList expected = source;
  expected[5] = QStringLiteral("  TNotify = procedure(Sender: TObject) of object;");
  // Row 13 is the sole row that mentions Go. The interface's own Run at row 8 and DoRun at rows 13
  // and 20 stay, since the clause rename does not ripple.
  expected[13] = QStringLiteral("    procedure IRun.Go = DoRun;");
  expected[15] = QStringLiteral("    OnChange: TNotify;");
  EXPECT_TRUE(SameLines(expected, *CurrentLink()->Buffer()));
}

TEST_F(JarnexRenameTest, AnAncestorOfTheOldNameIsWrittenBackAfterTheUnitWideReplacement) {
  // The generic class descends from the plain class of its base name: the replacement
  // throughout the unit catches the ancestor too, and the heading is written again.
  const QStringList source = {
      QStringLiteral("unit lists;"),
      QStringLiteral(""),
      QStringLiteral("interface"),
      QStringLiteral(""),
      QStringLiteral("uses"),
      QStringLiteral("  Contnrs;"),
      QStringLiteral(""),
      QStringLiteral("type"),
      QStringLiteral("  TList<T> = class(TList)"),
      QStringLiteral("  public"),
      QStringLiteral("    procedure Add(const Item: T);"),
      QStringLiteral("  end;"),
      QStringLiteral(""),
      QStringLiteral("implementation"),
      QStringLiteral(""),
      QStringLiteral("procedure TList<T>.Add(const Item: T);"),
      QStringLiteral("begin"),
      QStringLiteral("end;"),
      QStringLiteral(""),
      QStringLiteral("end."),
  };
  LinkText(source);
  TCodeItem* c = Member(*CurrentLink(), QStringLiteral("TList<T>"), QString());
  ASSERT_NE(c, nullptr);
  CurrentLink()->Editor()->RenameItem(c, c->Name(), QStringLiteral("TVec<T>"));
  QStringList expected = source;
  // Replacing the base name TList by TVec alone would give "TVec<T> = class(TVec)", a different
  // ancestor. The heading written afterwards restores TList between the brackets.
  expected[8] = QStringLiteral("  TVec<T> = class(TList)");
  expected[15] = QStringLiteral("procedure TVec<T>.Add(const Item: T);");
  EXPECT_TRUE(SameLines(expected, *CurrentLink()->Buffer()));
}

// --- the options ----------------------------------------------------------------------------------

TEST_F(JarnexRenameTest, DefaultProcRenameScopeFollowsMethodRenameScope) {
  // The class scope and the module scope both map to rsModule; just mrsNone keeps the rename
  // within the method.
  const std::pair<TPascalMemberRenameScope, TDefaultRenameScope> table[] = {
      {mrsNone, rsMethod}, {mrsClass, rsModule}, {mrsModule, rsModule}};
  Link(RenamesFixture);
  for (const auto& [scope, expected] : table) {
    SCOPED_TRACE(static_cast<int>(scope));
    // The option is changed between calls on the same link, so the answer has to be worked out
    // from the current value and not kept from an earlier call.
    KyxRedivedErivivoOptions()->SetMethodRenameScope(scope);
    EXPECT_EQ(Jarnex(*CurrentLink()).DefaultProcRenameScope(), expected);
  }
}

TEST_F(JarnexRenameTest, OptionsArePublishedInOrderWithTheirDefaultsAndSavedWithTheEditorOptions) {
  QStringList names;
  for (const TPropInfo* prop : TKyxRedivedErivivoOptions::PublishedTable().Properties()) names << prop->Name();
  // The order is compared as well as the names, so publishing a new option means adding it here at
  // its proper position.
  EXPECT_EQ(names, (QStringList{"IncludeProlog", "ParamRenameMode", "PlainText", "RenameDefaultNames",
                                "MethodRenameScope", "PropertyRenameScope", "RenameClassInUnit",
                                "RenameFieldInMethods", "RenameFieldInPropAccess"}));
  TKyxRedivedErivivoOptions* options = KyxRedivedErivivoOptions();
  EXPECT_EQ(options->MethodRenameScope(), mrsClass);
  EXPECT_EQ(options->PropertyRenameScope(), mrsClass);
  EXPECT_TRUE(options->RenameClassInUnit());
  EXPECT_TRUE(options->RenameFieldInMethods());
  EXPECT_TRUE(options->RenameFieldInPropAccess());
  // The Pascal editor options hand out the global object, so they are saved together.
  EXPECT_EQ(TModuleEditorOptions::Instance(lanPascal)->RedivedErivivoOptions(), options);

  // One enumeration and one Boolean are moved off their defaults, so both kinds of value are taken
  // through the registry and back.
  options->SetPropertyRenameScope(mrsModule);
  options->SetRenameFieldInPropAccess(false);
  TRegistry registry;
  const QString key = QStringLiteral("\\Software\\KyxTests\\RedivedErivivo");
  // Removes what an interrupted earlier run may have left, so that the values read below can come
  // from this save alone.
  registry.DeleteKey(key);
  ASSERT_TRUE(registry.OpenKey(key, true));
  SaveInstanceToRegistry(options, registry);
  // The enumeration is stored under its name and not its number, so renaming an enumerator would
  // make saved settings unreadable while reordering them would not.
  EXPECT_EQ(registry.ReadString(QStringLiteral("PropertyRenameScope")), QStringLiteral("mrsModule"));
  // Without the reset the changed values would still be in memory, and the load could do nothing
  // and pass.
  ResetEditingOptions();
  // The options are asked for again after the reset, because the pointer taken before it may not
  // be the object in use now.
  TKyxRedivedErivivoOptions* loaded = KyxRedivedErivivoOptions();
  EXPECT_EQ(loaded->PropertyRenameScope(), mrsClass) << "reset to the defaults";
  LoadInstanceFromRegistry(loaded, registry);
  EXPECT_EQ(loaded->PropertyRenameScope(), mrsModule);
  EXPECT_FALSE(loaded->RenameFieldInPropAccess());
  registry.CloseKey();
  registry.DeleteKey(key);
}

TEST_F(JarnexRenameTest, ScopeDialogChoicesAreNotWrittenBack) {
  TGoldenCase golden = RenameCase(QStringLiteral("property_module"), QStringLiteral("TFoo"), QStringLiteral("Count"),
                                  QStringLiteral("Size"));
  golden.Script = [](TScriptedAnswerer&) {
    // Written out because AnswerScope sets the scope and nothing else, and this test has to change
    // two choices away from the options.
    TEditorScripts::Add(etRenameScopeData, [](TEditable& Part) {
      auto& data = dynamic_cast<TRenameScopeData&>(Part);
      data.SetRenameScope(mrsModule);
      data.SetIncludeProlog(false);
      return true;
    });
  };
  golden.Verify = [](TTextModuleLink&) {
    // The dialog works on its own data: its choices hold for this rename, and the next one starts
    // again from the configured class scope with the prolog included.
    EXPECT_EQ(KyxRedivedErivivoOptions()->PropertyRenameScope(), mrsClass);
    EXPECT_TRUE(KyxRedivedErivivoOptions()->IncludeProlog());
  };
  EXPECT_TRUE(RunGolden(RenamesFixture, golden));
}

// --- the batch around the question ----------------------------------------------------------------

TEST_F(JarnexRenameTest, TheScopeQuestionRunsInsideTheBatchWithTheTreeHeld) {
  TGoldenCase golden = RenameCase(QStringLiteral("property"), QStringLiteral("TFoo"), QStringLiteral("Count"),
                                  QStringLiteral("Size"));
  golden.Script = [this](TScriptedAnswerer&) {
    // The checks run inside the dialog's script because that is the moment of interest: the edit
    // has begun, the question is open, and the ripple still holds items of the tree.
    TEditorScripts::Add(etRenameScopeData, [this](TEditable& Part) {
      TTextModuleLink& link = *CurrentLink();
      EXPECT_TRUE(link.Synchronizer()->Editing()) << "asked inside the batch";
      // Kept as a bare pointer purely for comparison. If the tree were replaced during the
      // question, the items held by the ripple would belong to the old one.
      TModuleItem* tree = link.Module().get();
      const int parses = link.ParseCount();
      // A parse is requested and then pending events are delivered, so both an immediate parse and
      // one put off to the event loop would have happened by the next line.
      link.Reparse();
      QCoreApplication::processEvents();
      EXPECT_EQ(link.Module().get(), tree) << "the tree swapped under the ripple";
      // The pointer alone would miss a parse whose result was put aside, so the number of parses
      // is compared too.
      EXPECT_EQ(link.ParseCount(), parses);
      // The answer is the one given in the plain property test, and so is the golden text: a parse
      // request in the middle of the question must not change the outcome.
      dynamic_cast<TRenameScopeData&>(Part).SetRenameScope(mrsClass);
      return true;
    });
  };
  EXPECT_TRUE(RunGolden(RenamesFixture, golden));
}

// --- the form designer ----------------------------------------------------------------------------

struct TDesignerRenameCase {
  const char* Name;
  const char* ClassName;
  const char* Member;  // empty: the class
  const char* NewName;
  // What the fake designer claims it can do. The table pairs an empty or a different set with the
  // refusal and the matching one with the rename.
  TDesignerCapabilities Capabilities;
  const char* Error;  // empty: the designer is asked
  // The entry looked for in the fake designer's call log. It is filled in for refused cases as
  // well, where it must be absent.
  const char* Call;
};

class JarnexDesignerRename : public JarnexRenameTest, public ::testing::WithParamInterface<TDesignerRenameCase> {};

TEST_P(JarnexDesignerRename, RefusesWithoutTheCapabilityAndAsksTheDesignerWithIt) {
  const TDesignerRenameCase& c = GetParam();
  Link(FormFixture);
  TFakeDesignerInterface* designer = CurrentLink()->Designer();
  // The designer has to know the form, the button and the handler before the rename, since these
  // records are what make the names in the text designer names.
  designer->SetRoot(QStringLiteral("Form1"), QStringLiteral("TForm1"), true);
  designer->AddComponent(QStringLiteral("Button1"), QStringLiteral("TButton"), true);
  designer->AddEventHandler(QStringLiteral("Button1Click"));
  designer->SetCapabilities(c.Capabilities);
  // The designer leaves the text alone; the ripple asks about the handler still named in it.
  if (!*c.Error && *c.Member && QString::fromUtf8(c.Member) == QStringLiteral("Button1Click"))
    AnswerScope(false, mrsClass);
  // The text is compared in the refused cases alone. In the others the outcome under test is the
  // call to the designer.
  const QStringList before = Lines();
  TCodeItem* item = Member(*CurrentLink(), QString::fromUtf8(c.ClassName), QString::fromUtf8(c.Member));
  ASSERT_NE(item, nullptr);
  // Taken as a copy before the rename, so nothing below depends on the item once the editor has
  // started to change the unit.
  const QString oldName = item->Name();
  // The first character decides: an empty string begins with the terminating zero, which reads as
  // false and means the designer is expected to be asked.
  if (*c.Error) {
    try {
      CurrentLink()->Editor()->RenameItem(item, oldName, QString::fromUtf8(c.NewName));
      ADD_FAILURE() << "no refusal";
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(), QString::fromUtf8(c.Error));
    }
    EXPECT_EQ(Lines(), before) << "nothing changed";
    // The refusal must come before the designer is called; otherwise the form would already hold a
    // new name that the unit does not.
    EXPECT_FALSE(designer->Calls().contains(QString::fromUtf8(c.Call)));
  } else {
    CurrentLink()->Editor()->RenameItem(item, oldName, QString::fromUtf8(c.NewName));
    EXPECT_TRUE(designer->Calls().contains(QString::fromUtf8(c.Call))) << designer->Calls().join(u'\n').toStdString();
  }
}

// The refused cases also show that one capability does not stand in for another: HandlerRefused
// may rename components, and ClassRefused may rename components and handlers, yet both are turned
// down. The call text lists the class first, then the old and new names; for a class rename it is
// just the two class names.
INSTANTIATE_TEST_SUITE_P(
    Table, JarnexDesignerRename,
    ::testing::Values(
        TDesignerRenameCase{"ComponentRefused", "TForm1", "Button1", "OkButton", {}, "Cannot rename components",
                            "RenameComponent TForm1 Button1 OkButton"},
        TDesignerRenameCase{"ComponentRenamed", "TForm1", "Button1", "OkButton", {dsgnRenameComponent}, "",
                            "RenameComponent TForm1 Button1 OkButton"},
        TDesignerRenameCase{"HandlerRefused", "TForm1", "Button1Click", "OkClick", {dsgnRenameComponent},
                            "Cannot rename Event Handler methods", "RenameMethod TForm1 Button1Click OkClick"},
        TDesignerRenameCase{"HandlerRenamed", "TForm1", "Button1Click", "OkClick", {dsgnRenameEventHandler}, "",
                            "RenameMethod TForm1 Button1Click OkClick"},
        TDesignerRenameCase{"ClassRefused", "TForm1", "", "TMainForm", {dsgnRenameComponent, dsgnRenameEventHandler},
                            "Cannot rename designer class TForm1.", "RenameClass TForm1 TMainForm"},
        TDesignerRenameCase{"ClassRenamed", "TForm1", "", "TMainForm", {dsgnRenameClass}, "",
                            "RenameClass TForm1 TMainForm"}),
    [](const ::testing::TestParamInfo<TDesignerRenameCase>& Info) { return std::string(Info.param.Name); });

TEST_F(JarnexRenameTest, ARenamedComponentIsRenamedInTheFormClassAndItsMethods) {
  TGoldenCase golden = RenameCase(QStringLiteral("component"), QStringLiteral("TForm1"), QStringLiteral("Button1"),
                                  QStringLiteral("OkButton"));
  // Replaces the command made by RenameCase, because the designer must be set up on the link
  // before the rename starts. What remains of the prepared case is its name, which selects the
  // golden text.
  golden.Command = [](TTextModuleLink& L) {
    TFakeDesignerInterface* designer = L.Designer();
    designer->SetRoot(QStringLiteral("Form1"), QStringLiteral("TForm1"), true);
    designer->AddComponent(QStringLiteral("Button1"), QStringLiteral("TButton"), true);
    designer->AddEventHandler(QStringLiteral("Button1Click"));
    // The component capability is enough here. Button1Click is registered as a handler but is not
    // renamed through the designer, so no handler capability is needed.
    designer->SetCapabilities({dsgnRenameComponent});
    TCodeItem* item = Member(L, QStringLiteral("TForm1"), QStringLiteral("Button1"));
    ASSERT_NE(item, nullptr);
    L.Editor()->RenameItem(item, QStringLiteral("Button1"), QStringLiteral("OkButton"));
  };
  // No answer is queued, so the references to the button in the form's methods are expected to
  // follow without the scope question.
  EXPECT_TRUE(RunGolden(FormFixture, golden));
}

}  // namespace renames
}  // namespace kyx::test
