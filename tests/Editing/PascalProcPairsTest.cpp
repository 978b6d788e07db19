// Editing and renaming a routine's declaration and implementation pair, and replacing
// identifiers in a routine.
#include "Editing/PascalEditorsTestSupport.h"
#include "Editing/EditingOptions.h"
#include "Editing/EventInfos.h"
#include "Editing/TextHost/TextEditorInterfaces.h"

#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "World/Dictionaries.h"
#include "World/Editable.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

// The set is copied, changed and written back whole, so the directives the routine already has
// survive. Switching on pdForward for a routine that is also external, for example, leaves
// pdExternal in place.
void SetDirective(TProcData& P, TMethodDirective D, bool On) {
  TMethodDirectives directives = P.Directives();
  if (On)
    directives.Include(D);
  else
    directives.Exclude(D);
  P.SetDirectives(directives);
}

class PascalEditProcTest : public PascalEditorTest {
protected:
  // A case that edits the routine Name of "edit.pas" with the dialog changed by Change.
  TGoldenCase EditCase(const QString& CaseName, const QString& Name, std::function<void(TProcData&)> Change) {
    // Nothing runs while the case is built. Script and Command are stored and run later by
    // RunGolden, so Change and Name are captured by value; a reference capture would dangle once
    // this method has returned.
    TGoldenCase golden;
    golden.Name = CaseName;
    // One answer is queued for the routine dialog. Returning true stands for OK and lets the edit
    // go on; ACancelledDialogChangesNothing shows the effect of false.
    golden.Script = [Change](TScriptedAnswerer&) {
      TEditorScripts::Add(etProcData, [Change](TEditable& P) {
        Change(dynamic_cast<TProcData&>(P));
        return true;
      });
    };
    // The routine is looked up here and not in EditCase because the unit is linked only when the
    // case runs. A wrong Name ends the lambda at the ASSERT, before EditProc gets a null item.
    golden.Command = [this, Name](TTextModuleLink& L) {
      auto* item = dynamic_cast<TProcData*>(FindItem(Name));
      ASSERT_NE(item, nullptr) << Name.toStdString();
      dynamic_cast<TPascalModuleEditor&>(*L.Editor()).EditProc(item);
    };
    return golden;
  }
  // The note belongs to a declaration that is removed while its prolog stays behind. Tests look
  // for it when that happens and for its absence when the prolog moves along or there is none.
  const QString InfoLeft = QStringLiteral("Info: Declaration(s) removed. Left Comments or Attributes in interface");
};

// Private alone would drop the declaration, as the next test shows. With pdForward set as well the
// routine still needs a declaration, so it moves out of the interface and takes the comment above
// it along.
TEST_F(PascalEditProcTest, APublicRoutineMadePrivateAndForwardMovesItsDeclarationWithItsProlog) {
  TGoldenCase golden = EditCase(QStringLiteral("private"), QStringLiteral("Total"), [](TProcData& P) {
    // These checks run inside the dialog callback, on the data as the editor filled it in, and so
    // have to come before the setters below.
    EXPECT_TRUE(P.ShowPublic()) << "the dialog offers the choice";
    EXPECT_EQ(P.Visibility(), scPublic);
    P.SetVisibility(scPrivate);
    SetDirective(P, pdForward, true);
  });
  golden.Verify = [this](TTextModuleLink& L) {
    // Member lines count from zero like the indexes into Lines(). The result points to the forward
    // declaration at its new place, not to the body.
    EXPECT_EQ(L.Editor()->EditResult()->GetFirstMemberLine(), 10) << "the member is the moved declaration";
    EXPECT_FALSE(Answerer().Messages().contains(InfoLeft));
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("procs/edit.pas"), golden));
}

// The only difference from the case above is the missing pdForward. No declaration is left to
// carry the prolog, so the comment stays in the interface and the user is told about it.
TEST_F(PascalEditProcTest, ARoutineNeitherPublicNorForwardLosesItsDeclarationButNotItsProlog) {
  TGoldenCase golden =
      EditCase(QStringLiteral("neither"), QStringLiteral("Total"), [](TProcData& P) { P.SetVisibility(scPrivate); });
  golden.Verify = [this](TTextModuleLink&) { EXPECT_TRUE(Answerer().Messages().contains(InfoLeft)); };
  EXPECT_TRUE(RunGolden(QStringLiteral("procs/edit.pas"), golden));
}

// This is the counterpart of the case above: Drop has no comment above its declaration, so
// removing the declaration leaves nothing behind that would need a note.
TEST_F(PascalEditProcTest, ADeclarationWithoutPrologGoesWithoutANote) {
  Open(QStringLiteral("edit.pas"));
  TEditorScripts::Add(etProcData, [](TEditable& P) {
    dynamic_cast<TProcData&>(P).SetVisibility(scPrivate);
    return true;
  });
  // The cast result goes in unchecked. If the routine were missing, EditProc would get null and
  // throw, as OnlyDeclarationsAndImplementationsCanBeEdited shows, so the test would still fail
  // with a message.
  Editor().EditProc(dynamic_cast<TProcData*>(FindItem(QStringLiteral("Drop"))));
  const QStringList lines = Lines();
  // Both headings read the same, so the count alone can't tell which of them was removed. The
  // index check that follows proves that the remaining one is the heading of the body.
  EXPECT_EQ(lines.count(QStringLiteral("procedure Drop(A: Integer);")), 1) << lines.join(u'|').toStdString();
  EXPECT_EQ(lines.indexOf(QStringLiteral("procedure Drop(A: Integer);")), 19) << "the implementation stays";
  EXPECT_FALSE(Answerer().Messages().contains(InfoLeft));
}

// Helper starts without an interface declaration. Changing the visibility is enough to have one
// written; the script sets no heading text, so the declaration has to be derived from the routine
// itself.
TEST_F(PascalEditProcTest, ARoutineMadePublicGetsADeclarationAtTheEndOfTheInterface) {
  EXPECT_TRUE(RunGolden(QStringLiteral("procs/edit.pas"),
                        EditCase(QStringLiteral("public"), QStringLiteral("Helper"),
                                 [](TProcData& P) { P.SetVisibility(scPublic); })));
}

// The directive and the library name have to show up in the dialog although they stand at the
// implementation. Changing the parameters forces the headings to be rewritten, which is when the
// directive could be lost or copied to the declaration.
TEST_F(PascalEditProcTest, AnExternalRoutineKeepsItsDirectiveOnTheImplementationOnly) {
  EXPECT_TRUE(RunGolden(QStringLiteral("procs/edit.pas"),
                        EditCase(QStringLiteral("external"), QStringLiteral("Lib"), [](TProcData& P) {
                          EXPECT_TRUE(P.Directive(pdExternal)) << "the dialog shows the implementation's directive";
                          EXPECT_EQ(P.ExternalSpec(), QStringLiteral("'lib.dll'"));
                          P.SetParameters(QStringLiteral("A, B: Integer"));
                        })));
}

// An external routine has no body of its own. Once the directive and its specification are both
// cleared, the routine needs one, and a default body is written.
TEST_F(PascalEditProcTest, ARoutineNoLongerExternalGetsADefaultBody) {
  EXPECT_TRUE(RunGolden(QStringLiteral("procs/edit.pas"),
                        EditCase(QStringLiteral("internal"), QStringLiteral("Lib"), [](TProcData& P) {
                          SetDirective(P, pdExternal, false);
                          P.SetExternalSpec(QString());
                        })));
}

// An external routine must not have a body. Drop's holds no code, so it can be deleted without
// asking; the next test covers a body that does hold some.
TEST_F(PascalEditProcTest, AnEmptyBodyGoesWhenTheRoutineBecomesExternal) {
  EXPECT_TRUE(RunGolden(QStringLiteral("procs/edit.pas"),
                        EditCase(QStringLiteral("bodyless"), QStringLiteral("Drop"), [](TProcData& P) {
                          SetDirective(P, pdExternal, true);
                          P.SetExternalSpec(QStringLiteral("'x.dll'"));
                        })));
}

// Total's body calls Helper, so deleting it would lose work. The code stays, and the user is
// warned that an external routine still has a body.
TEST_F(PascalEditProcTest, ABodyWithCodeStaysWithAWarningWhenTheRoutineBecomesExternal) {
  TGoldenCase golden = EditCase(QStringLiteral("keepcode"), QStringLiteral("Total"), [](TProcData& P) {
    SetDirective(P, pdExternal, true);
    P.SetExternalSpec(QStringLiteral("'x.dll'"));
  });
  // The first script is copied out before golden.Script is overwritten, because the new lambda has
  // to call it: without that call the dialog answer queued by EditCase would be lost and just the
  // warning would be answered.
  const auto script = golden.Script;
  golden.Script = [script](TScriptedAnswerer& A) {
    script(A);
    TScriptedAnswer warning;
    // The answer is tied to the text and the message kind, so a differently worded message or one
    // that is not a warning would not be matched by it.
    warning.TextPart = QStringLiteral("Left code in external declared procedure Total");
    warning.Kind = mtWarning;
    A.Answer(warning);
  };
  golden.Verify = [](TTextModuleLink& L) {
    // Here the result points to the interface heading. Index 5 is the same line that the parameter
    // rename test further down reads with lines.at(5).
    EXPECT_EQ(L.Editor()->EditResult()->GetFirstMemberLine(), 5) << "the declaration";
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("procs/edit.pas"), golden));
}

// Runs records the dialogs in the order they came up. The scope question has to follow the routine
// dialog, since the new name is known only after that one has been accepted.
TEST_F(PascalEditProcTest, ARenamedRoutineOffersToRenameItsCalls) {
  TGoldenCase golden = EditCase(QStringLiteral("renamed"), QStringLiteral("Helper"),
                                [](TProcData& P) { P.SetName(QStringLiteral("Assist")); });
  golden.Verify = [](TTextModuleLink&) {
    EXPECT_EQ(TEditorScripts::Runs(), (std::vector<uint16_t>{etProcData, etRenameScopeData}));
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("procs/edit.pas"), golden));
}

// The script changes the data before it cancels. That proves the editor writes to the text from
// accepted data only and does not take over what a cancelled dialog leaves in the object.
TEST_F(PascalEditProcTest, ACancelledDialogChangesNothing) {
  Open(QStringLiteral("edit.pas"));
  const QStringList before = Lines();
  TEditorScripts::Add(etProcData, [](TEditable& P) {
    dynamic_cast<TProcData&>(P).SetVisibility(scPrivate);
    return false;
  });
  Editor().EditProc(dynamic_cast<TProcData*>(FindItem(QStringLiteral("Total"))));
  EXPECT_EQ(Lines(), before);
}

// The new body goes between the implementation keyword and the final end, with a blank line on
// both sides. The interface heading at index 4 stays as it is and is repeated at index 8, followed
// by the default body of a function.
TEST_F(PascalEditProcTest, ADeclarationWithoutImplementationGetsOne) {
  LinkText({QStringLiteral("unit Orphans;"), QString(), QStringLiteral("interface"), QString(),
            QStringLiteral("function Orphan: Integer;"), QString(), QStringLiteral("implementation"), QString(),
            QStringLiteral("end.")});
  Editor().EditProc(dynamic_cast<TProcData*>(FindItem(QStringLiteral("Orphan"))));
  EXPECT_EQ(Lines().join(u'|').toStdString(),
            QStringList({QStringLiteral("unit Orphans;"), QString(), QStringLiteral("interface"), QString(),
                         QStringLiteral("function Orphan: Integer;"), QString(), QStringLiteral("implementation"),
                         QString(), QStringLiteral("function Orphan: Integer;"), QStringLiteral("begin"),
                         QStringLiteral("  // TODO -cKv: Orphan default body inserted"),
                         QStringLiteral("  Result := ;"), QStringLiteral("end;"), QString(), QStringLiteral("end.")})
                .join(u'|')
                .toStdString());
}

// An edit needs a place for the body. The check has to come before the dialog, or the user would
// fill it in for nothing; the empty list of runs proves that order.
TEST_F(PascalEditProcTest, AUnitWithoutImplementationRefusesTheEditBeforeTheDialog) {
  Open(QStringLiteral("no_impl.pas"));
  auto* item = dynamic_cast<TProcData*>(FindItem(QStringLiteral("A")));
  ASSERT_NE(item, nullptr);
  const QStringList before = Lines();
  try {
    Editor().EditProc(item);
    // ADD_FAILURE records the failure and goes on, so the checks on the text and the dialogs below
    // still run. FAIL would leave the test here.
    ADD_FAILURE() << "no refusal";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("The unit has no implementation section"));
  }
  EXPECT_EQ(Lines(), before);
  EXPECT_TRUE(TEditorScripts::Runs().empty());
}

// A null item stands for anything that is not a usable routine, for instance a failed cast from
// another kind of item. It is refused with a message before a dialog opens.
TEST_F(PascalEditProcTest, OnlyDeclarationsAndImplementationsCanBeEdited) {
  Open(QStringLiteral("edit.pas"));
  try {
    Editor().EditProc(nullptr);
    ADD_FAILURE() << "no refusal";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Cannot edit bad formatted procedure"));
  }
  EXPECT_TRUE(TEditorScripts::Runs().empty());
}

// --- renaming ---------------------------------------------------------------------------------------

struct TRenameCase {
  const char* Routine;
  const char* NewName;
  bool AsksForScope;  // the rename-scope dialog runs
  const char* Call;   // the line of the call in Run afterwards
};

class PascalRenameProc : public PascalEditorTest, public ::testing::WithParamInterface<TRenameCase> {};

// Both headings change in each row. The scope question depends on the old name: it must not look
// like a default name, and it must still occur in the module after the headings have been
// rewritten.
TEST_P(PascalRenameProc, RenamesBothHeadingsAndAsksOnlyForNamesThatCanBeFound) {
  const TRenameCase& c = GetParam();
  Open(QStringLiteral("rename.pas"));
  const QString oldName = QString::fromUtf8(c.Routine);
  const QString newName = QString::fromUtf8(c.NewName);
  auto* proc = dynamic_cast<TProcData*>(FindItem(oldName));
  ASSERT_NE(proc, nullptr);
  Editor().RenameProc(proc, oldName, newName);
  const QStringList lines = Lines();
  // Lines are compared whole. Two matches mean the declaration and the heading of the body, and
  // the next check makes sure that neither of them kept the old name.
  EXPECT_EQ(lines.count(QStringLiteral("procedure %1;").arg(newName)), 2) << lines.join(u'|').toStdString();
  EXPECT_FALSE(lines.contains(QStringLiteral("procedure %1;").arg(oldName)));
  // An empty list is a real expectation here: a scope dialog that came up for Step1 or Lonely
  // would make the comparison fail.
  const std::vector<uint16_t> dialogs =
      c.AsksForScope ? std::vector<uint16_t>{etRenameScopeData} : std::vector<uint16_t>{};
  EXPECT_EQ(TEditorScripts::Runs(), dialogs);
  EXPECT_TRUE(lines.contains(QString::fromUtf8(c.Call))) << lines.join(u'|').toStdString();
}

// The routine names double as test names, so they have to stay unique and free of characters that
// GoogleTest does not accept in a name.
INSTANTIATE_TEST_SUITE_P(
    Names, PascalRenameProc,
    ::testing::Values(
        // An old name that ends in a digit is taken for a default name: its calls stay.
        TRenameCase{"Step1", "Step2", false, "  Step1;"},
        // Found in the module: the calls (and, as plain text, the comment) follow.
        TRenameCase{"Start", "Launch", true, "  Launch; // Launch again"},
        // No longer in the module once the headings changed: nothing to ask.
        TRenameCase{"Lonely", "Alone", false, "  Start; // Start again"}),
    [](const ::testing::TestParamInfo<TRenameCase>& Info) { return std::string(Info.param.Routine); });

// The scope dialog is accepted, but with mrsClass in place of the module. The call and its comment
// keep the old name, so accepting the dialog is not enough: the scope decides whether the calls
// are replaced.
TEST_F(PascalEditorTest, ARenameScopeOtherThanTheModuleReplacesNothing) {
  Open(QStringLiteral("rename.pas"));
  TEditorScripts::Add(etRenameScopeData, [](TEditable& D) {
    auto& data = dynamic_cast<TRenameScopeData&>(D);
    EXPECT_EQ(data.RenameScope(), mrsModule) << "the default scope";
    EXPECT_EQ(data.FormerName(), QStringLiteral("Start"));
    EXPECT_EQ(data.NewName(), QStringLiteral("Launch"));
    EXPECT_TRUE(data.PlainText());
    EXPECT_FALSE(data.IncludeProlog());
    // The defaults are checked first because this call overwrites one of them.
    data.SetRenameScope(mrsClass);
    return true;
  });
  Editor().RenameProc(dynamic_cast<TProcData*>(FindItem(QStringLiteral("Start"))), QStringLiteral("Start"),
                      QStringLiteral("Launch"));
  EXPECT_TRUE(Lines().contains(QStringLiteral("  Start; // Start again")));
}

// The search ignores case and compares whole words: "quoted" is found in the string 'Quoted',
// while "Long" is not found although Longer begins with it. Words in comments and strings count,
// since a rename can replace those too.
TEST_F(PascalEditorTest, TheModuleContainsWholeIdentifiersAndWordsOfCommentsAndStrings) {
  LinkText({QStringLiteral("unit Words;"), QStringLiteral("interface"), QStringLiteral("implementation"),
            QStringLiteral("// mentions Noted"), QStringLiteral("const S = 'Quoted';"), QStringLiteral("  Longer := 1;"),
            QStringLiteral("end.")});
  TModuleEditBatch batch(Editor());
  const std::vector<std::pair<const char*, bool>> cases{
      {"Noted", true}, {"quoted", true}, {"LONGER", true}, {"Long", false}, {"Absent", false}};
  for (const auto& [name, found] : cases)
    EXPECT_EQ(Editor().ModuleContainsIdentifier(QString::fromUtf8(name)), found) << name;
}

// --- identifiers in a routine ---------------------------------------------------------------------

TEST_F(PascalEditorTest, IdentifiersAreReplacedInTheBodyAndTheProlog) {
  // Both routines use A, and P has a comment above each of its headings. That gives every
  // replacement a place it must reach and a place it must leave alone.
  LinkText({QStringLiteral("unit Ident;"), QStringLiteral("interface"), QStringLiteral("// Uses A twice."),
            QStringLiteral("procedure P(A: Integer);"), QStringLiteral("implementation"), QStringLiteral("// A again"),
            QStringLiteral("procedure P(A: Integer);"), QStringLiteral("begin"), QStringLiteral("  A := A + 1;"),
            QStringLiteral("end;"), QStringLiteral("procedure Q;"), QStringLiteral("begin"),
            QStringLiteral("  A := 0;"), QStringLiteral("end;"), QStringLiteral("end.")});
  auto* decl = dynamic_cast<TProcItem*>(FindItem(QStringLiteral("P")));
  ASSERT_NE(decl, nullptr);
  {
    // The inner block closes the batch before the text is read back, so the checks below see the
    // finished edit.
    TModuleEditBatch batch(Editor());
    // One item is enough for both parts of P: the body at index 8 and the prologs at 2 and 5 are
    // all changed through decl. Q at index 12 shows that the replacement ends with the routine.
    Editor().ReplaceIdentInProcCode(decl, QStringLiteral("A"), QStringLiteral("B"), false);
    Editor().ReplaceIdentInPrologDef(decl, QStringLiteral("A"), QStringLiteral("B"));
  }
  const QStringList lines = Lines();
  EXPECT_EQ(lines.at(8), QStringLiteral("  B := B + 1;")) << "the implementation's body";
  EXPECT_EQ(lines.at(12), QStringLiteral("  A := 0;")) << "another routine";
  EXPECT_EQ(lines.at(2), QStringLiteral("// Uses B twice.")) << "the declaration's prolog";
  EXPECT_EQ(lines.at(5), QStringLiteral("// B again")) << "the implementation's prolog";
  // The parameter in the heading keeps its old name, so a caller that renames a parameter has to
  // rewrite the headings separately.
  EXPECT_EQ(lines.at(3), QStringLiteral("procedure P(A: Integer);")) << "headings are no code";
}

// This overload works on a plain string. A becomes Count and B becomes Limit, while AB stays,
// because whole identifiers are compared and not letters.
TEST_F(PascalEditorTest, RenamedParametersAreReplacedInAText) {
  Open(QStringLiteral("edit.pas"));
  TDictionary renamed;
  renamed.AddNameValue(QStringLiteral("A"), QStringLiteral("Count"));
  renamed.AddNameValue(QStringLiteral("B"), QStringLiteral("Limit"));
  QString text = QStringLiteral("Result := A + B + AB;");
  Editor().HandleRenamedParameters(&renamed, text);
  EXPECT_EQ(text, QStringLiteral("Result := Count + Limit + AB;"));
}

// This overload works on the routine's text and depends on the editor's options. Without rename
// options it returns with the text unchanged; TRenamingPascalOptions below supplies them for the
// opposite case.
TEST_F(PascalEditorTest, ParameterRenamesOfAnEditAreNotAppliedWithoutRenameOptions) {
  Open(QStringLiteral("edit.pas"));
  TDictionary renamed;
  renamed.AddNameValue(QStringLiteral("A"), QStringLiteral("Count"));
  const QStringList before = Lines();
  {
    TModuleEditBatch batch(Editor());
    auto* total = dynamic_cast<TProcItem*>(FindItem(QStringLiteral("Total")));
    Editor().HandleRenamedParameters(&renamed, total, total);
  }
  EXPECT_EQ(Lines(), before) << "the Pascal options have no rename options, so nothing confirms the renames";
}

// --- headings and names -----------------------------------------------------------------------------

TEST_F(PascalEditorTest, AGenericRoutineGetsAnImplementationHeadingWithTheParameterNamesOnly) {
  Open(QStringLiteral("unit_types.pas"));
  // The routine's type parameter is no type to look up: the uses completion asks no module
  // cache (this test has none) and leaves the clauses alone.
  Editor().Options()->SetAutoCompleteUsedUnits(true);
  TEditorScripts::Add(etProcData, [](TEditable& P) {
    auto& proc = dynamic_cast<TProcData&>(P);
    // The type parameter and its constraint are part of the name, so the headings have to be taken
    // apart from this string.
    proc.SetName(QStringLiteral("Swap<T: record>"));
    proc.SetParameters(QStringLiteral("var A, B: T"));
    return true;
  });
  Editor().AddProcedureAtCurLine();
  const QStringList lines = Lines();
  // The declaration keeps the constraint, Swap<T: record>, and the implementation heading repeats
  // just the parameter name, Swap<T>.
  EXPECT_EQ(lines.at(9), QStringLiteral("procedure Swap<T: record>(var A, B: T);")) << lines.join(u'|').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("procedure Swap<T>(var A, B: T);"))) << lines.join(u'|').toStdString();
}

// The constraint is dropped from the type name, so TList<T: class> gives TList<T>.Add, as a call
// would write it. A global routine yields its bare name and a null item an empty string.
TEST_F(PascalEditorTest, FullNamePathsListTheEnclosingTypesInCallForm) {
  LinkText({QStringLiteral("unit Paths;"), QStringLiteral("interface"), QStringLiteral("type"),
            QStringLiteral("  TList<T: class> = class"), QStringLiteral("    procedure Add(Item: T);"),
            QStringLiteral("  end;"), QStringLiteral("implementation"), QStringLiteral("procedure Free;"),
            QStringLiteral("begin"), QStringLiteral("end;"), QStringLiteral("end.")});
  TCodeItem* add = FindItem(QStringLiteral("Add"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(GetNormalizedFullNamePath(add), QStringLiteral("TList<T>.Add"));
  EXPECT_EQ(GetNormalizedFullNamePath(FindItem(QStringLiteral("Free"))), QStringLiteral("Free"))
      << "the module is no enclosing type";
  EXPECT_EQ(GetNormalizedFullNamePath(nullptr), QString());
}

// Pascal options with rename options, as the class member editor's options have them.
class TRenamingPascalOptions : public TPascalEditorOptions {
public:
  // The pointer refers to a member of this object, so it stays valid as long as the options do,
  // and the caller must not delete it.
  TRedivedErivivoOptions* GetRedivedErivivoOptions() override { return &FRenameOptions; }

private:
  TRedivedErivivoOptions FRenameOptions;
};

TEST_F(PascalEditProcTest, ParametersRenamedInTheDialogAreRenamedInTheBodyOnceConfirmed) {
  // The class is registered and the options are reset before the unit is opened, so that the edit
  // runs with options that have rename options. With the plain Pascal options the renames would be
  // ignored.
  RegisterModuleEditorOptions(ModuleEditorOptionsClassOf<TRenamingPascalOptions>());
  ResetEditingOptions();
  Open(QStringLiteral("edit.pas"));
  TEditorScripts::Add(etProcData, [](TEditable& P) {
    auto& proc = dynamic_cast<TProcedureInfoItem&>(P);
    proc.SetParameters(QStringLiteral("Count: Integer"));
    // The new parameter list and the old-to-new pair are two separate inputs: the first changes
    // the headings, the second the uses of A in the body. Without the pair the body would still
    // say A.
    proc.RenamedParams()->AddNameValue(QStringLiteral("A"), QStringLiteral("Count"));
    return true;
  });
  // The renames wait for this confirmation. The headings don't depend on it, since the new
  // parameters come from the accepted dialog.
  Answerer().Answer(QStringLiteral("Rename Parameters:"), mrYes);
  Editor().EditProc(dynamic_cast<TProcData*>(FindItem(QStringLiteral("Total"))));
  const QStringList lines = Lines();
  EXPECT_EQ(lines.at(5), QStringLiteral("procedure Total(Count: Integer);")) << lines.join(u'|').toStdString();
  EXPECT_EQ(lines.at(15), QStringLiteral("procedure Total(Count: Integer);"));
  EXPECT_EQ(lines.at(17), QStringLiteral("  Helper(Count);"));
  EXPECT_EQ(lines.at(4), QStringLiteral("// Computes the total.")) << "a prolog without the name stays";
}

// The method's declaration and its body are separate items with their own parameters, so both are
// changed in the model before a single call writes the two headings to the text.
TEST_F(PascalEditorTest, MethodHeadersAreRewrittenOnBothParts) {
  LinkText({QStringLiteral("unit Methods;"), QStringLiteral("interface"), QStringLiteral("type"),
            QStringLiteral("  TFoo = class"), QStringLiteral("    procedure Bar(A: Integer); // api"),
            QStringLiteral("  end;"), QStringLiteral("implementation"), QStringLiteral("procedure TFoo.Bar(A: Integer);"),
            QStringLiteral("begin"), QStringLiteral("end;"), QStringLiteral("end.")});
  auto* method = dynamic_cast<TMethodItem*>(FindItem(QStringLiteral("Bar")));
  ASSERT_NE(method, nullptr);
  // The body's item is dereferenced two lines below, so the test has to stop here if the parser
  // did not link it.
  ASSERT_NE(method->Impl(), nullptr) << "the parser links the implementation";
  method->SetParameters(QStringLiteral("A, B: Integer"));
  method->Impl()->SetParameters(QStringLiteral("A, B: Integer"));
  {
    TModuleEditBatch batch(Editor());
    Editor().ReplaceMethodHeaders(method);
  }
  const QStringList lines = Lines();
  // Only the heading is replaced: the indentation and the trailing comment stay. The second
  // heading keeps its TFoo qualifier, which the declaration doesn't have.
  EXPECT_EQ(lines.at(4), QStringLiteral("    procedure Bar(A, B: Integer); // api")) << lines.join(u'|').toStdString();
  EXPECT_EQ(lines.at(7), QStringLiteral("procedure TFoo.Bar(A, B: Integer);"));
}

// The routine has no interface declaration, so its one heading loses the external clause and is
// followed by the default body. Comparing the whole text also covers the indentation of the two
// lines between begin and end.
TEST_F(PascalEditProcTest, AFunctionNoLongerExternalGetsEveryBodyLineIndented) {
  LinkText({QStringLiteral("unit Ext;"), QStringLiteral("interface"), QStringLiteral("implementation"),
            QStringLiteral("function Count: Integer; external 'lib.dll';"), QStringLiteral("end.")});
  TEditorScripts::Add(etProcData, [](TEditable& P) {
    auto& proc = dynamic_cast<TProcData&>(P);
    SetDirective(proc, pdExternal, false);
    proc.SetExternalSpec(QString());
    return true;
  });
  Editor().EditProc(dynamic_cast<TProcData*>(FindItem(QStringLiteral("Count"))));
  EXPECT_EQ(Lines().join(u'|').toStdString(),
            QStringList({QStringLiteral("unit Ext;"), QStringLiteral("interface"), QStringLiteral("implementation"),
                         QStringLiteral("function Count: Integer;"), QStringLiteral("begin"),
                         QStringLiteral("  // TODO -cKv: Count default body inserted"), QStringLiteral("  Result := ;"),
                         QStringLiteral("end;"), QStringLiteral("end.")})
                .join(u'|')
                .toStdString());
}

}  // namespace
}  // namespace kyx::test
