// The local variable dialog: the name list check and its question, the refusals, the replace
// box by expression count, the scope by language mode with the stored scope, the initializer
// from the creational rules, the focus, the type proposal (the mend for an empty name), the
// kept state, and the golden texts of Add Local Var and Add Explaining Var through the real
// dialog.
#include "IDEExplorer/Editors/Kyx.LocalVarEditor.Form.h"

#include "Controls/TypeSelFrm.h"
#include "Editing/KyxCreationalWizards.h"
#include "Editing/PascalEditors.h"
#include "EntityDialogTestSupport.h"
#include "Engine/CodePreferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace kyx::test {
namespace {

class LocalVarEditorTest : public EntityDialogTest {
protected:
  void TearDown() override {
    FinalizeLocalVarEditorForm();
    EntityDialogTest::TearDown();
  }

  static TLocalVarData NewData(const QString& Name, const QString& Type, TLocalVarEditMode Mode,
                               TLocalVarEditOptions Options = {}) {
    TLocalVarData data;
    InitLocalVarData(Name, data, lanPascal, Mode);
    data.DataName = Type;
    data.Options = Options;
    return data;
  }

  // Runs the hook on Data; Drive works the form.
  bool Edit(TLocalVarData& Data, const std::function<void(TKvLocalVarEditorForm*)>& Drive, const QString& Screenshot = {}) {
    bool result = false;
    EXPECT_TRUE(RunDialog<TKvLocalVarEditorForm>([&] { result = _EditLocalVarData(Data); }, Drive, Screenshot));
    return result;
  }

  static void Ok(TKvLocalVarEditorForm* Form) {
    Form->OKBtn()->click();
    QApplication::processEvents();
  }
};

TEST_F(LocalVarEditorTest, TheNameListIsCheckedAndAQuestionableOneAskedAbout) {
  struct TCase {
    const char* Name;
    // The answer to "Accept anyway?" (none: not asked).
    std::optional<TModalResult> Answer;
    bool Accepted;
  };
  const TCase cases[] = {
      {"a, b", std::nullopt, true},
      {"a,,b", mrCancel, false},
      {"a,,b", mrOk, true},
      {"begin", mrOk, true},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    if (tc.Answer) Answerer().Answer(QStringLiteral("Accept anyway?"), *tc.Answer);
    TLocalVarData data = NewData(QStringLiteral("X"), QStringLiteral("Integer"), lemAddVar);
    const bool accepted = Edit(data, [&](TKvLocalVarEditorForm* Form) {
      Form->NameEdit()->setEditText(QString::fromLatin1(tc.Name));
      Ok(Form);
      EXPECT_EQ(Form->isVisible(), !tc.Accepted);
      if (Form->isVisible()) Form->CancelBtn()->click();
    });
    EXPECT_EQ(accepted, tc.Accepted);
    EXPECT_EQ(data.Name, tc.Accepted ? QString::fromLatin1(tc.Name) : QStringLiteral("X"));
  }
  EXPECT_TRUE(Errors().isEmpty());
}

TEST_F(LocalVarEditorTest, RefusalsKeepTheDialogOpen) {
  struct TCase {
    const char* Name;
    const char* Type;
    bool Initialize;
    const char* Error;
  };
  const TCase cases[] = {
      {"Count", "  ", false, "Identifier name and type name must be defined"},
      {" ", "Integer", false, "Identifier name and type name must be defined"},
      {"Count", "Integer", true, "Initializer cannot be empty"},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Error);
    TLocalVarData data = NewData(QStringLiteral("X"), QStringLiteral("Integer"), lemAddVar, {lvoInitializer});
    const int before = int(Errors().size());
    EXPECT_FALSE(Edit(data, [&](TKvLocalVarEditorForm* Form) {
      Form->NameEdit()->setEditText(QString::fromLatin1(tc.Name));
      Form->TypeSelector()->setText(QString::fromLatin1(tc.Type));
      if (tc.Initialize) {
        Form->InitializerBox()->click();
        Form->InitializerEdit()->setText(QStringLiteral("   "));
      }
      Ok(Form);
      EXPECT_TRUE(Form->isVisible());
      EXPECT_EQ(Errors().mid(before), QStringList{QString::fromLatin1(tc.Error)});
      Form->CancelBtn()->click();
    }));
    EXPECT_EQ(data.Name, QStringLiteral("X"));
  }
}

TEST_F(LocalVarEditorTest, TheReplaceBoxFollowsTheExpressionCount) {
  struct TCase {
    int Count;
    bool Enabled;
    bool Written;
  };
  for (const TCase& tc : {TCase{1, false, false}, TCase{3, true, true}}) {
    SCOPED_TRACE(tc.Count);
    TLocalVarData data = NewData(QStringLiteral("Item"), QStringLiteral("string"), lemExplainingVar, {lvoReplaceExpressions});
    data.ExpressionCount = tc.Count;
    data.ReplaceAllExpressions = true;
    EXPECT_TRUE(Edit(data, [&](TKvLocalVarEditorForm* Form) {
      EXPECT_EQ(Form->windowTitle(), QStringLiteral("Add Explaining variable"));
      EXPECT_TRUE(Form->ReplaceAllExpressionsBox()->isVisible());
      EXPECT_FALSE(Form->InitializerBox()->isVisible());
      EXPECT_EQ(Form->ReplaceAllExpressionsBox()->isEnabled(), tc.Enabled);
      EXPECT_EQ(Form->ReplaceAllExpressionsBox()->text(),
                QStringLiteral("&Replace all occurences (%1) of the selected expression with the local variable.").arg(tc.Count));
      Ok(Form);
    }));
    EXPECT_EQ(data.ReplaceAllExpressions, tc.Written);
  }
}

TEST_F(LocalVarEditorTest, TheScopeFollowsTheLanguageModeAndIsKept) {
  TLocalVarData data = NewData(QStringLiteral("N"), QStringLiteral("Integer"), lemAddVar);
  EXPECT_TRUE(Edit(data, [](TKvLocalVarEditorForm* Form) {
    EXPECT_TRUE(Form->InlineVarButton()->isEnabled());
    EXPECT_TRUE(Form->LocalVarButton()->isChecked());
    Form->InlineConstButton()->click();
    EXPECT_TRUE(Form->InlineConstButton()->isChecked());
    EXPECT_FALSE(Form->LocalVarButton()->isChecked());
    Ok(Form);
  }));
  EXPECT_EQ(data.Scope, TLocalVarEditScope::InlineConst);
  // A new form reads the stored scope; before 10.3 the result is Local all the same.
  FinalizeLocalVarEditorForm();
  DelphiLanguageMode.store(dlmDelphi10_2Win32);
  data = NewData(QStringLiteral("N"), QStringLiteral("Integer"), lemAddVar);
  data.Scope = TLocalVarEditScope::InlineVar;
  EXPECT_TRUE(Edit(data, [](TKvLocalVarEditorForm* Form) {
    EXPECT_EQ(Form->VariableScope(), TLocalVarEditScope::InlineConst) << "the stored choice";
    EXPECT_FALSE(Form->InlineVarButton()->isEnabled());
    EXPECT_FALSE(Form->InlineConstButton()->isEnabled());
    EXPECT_TRUE(Form->LocalVarButton()->isChecked());
    Ok(Form);
  }));
  EXPECT_EQ(data.Scope, TLocalVarEditScope::Local);
}

TEST_F(LocalVarEditorTest, InitializeFillsInTheCreationalRulesAndUncheckingEmptiesIt) {
  TLocalVarData data = NewData(QStringLiteral("List"), QStringLiteral("TStringList"), lemAddVar, {lvoInitializer});
  const QString expected = TKyxCreationalWizard::MemberConstructionCode(lanPascal, QStringLiteral("List"), QStringLiteral("TStringList"));
  ASSERT_FALSE(expected.isEmpty());
  EXPECT_FALSE(Edit(data, [&](TKvLocalVarEditorForm* Form) {
    EXPECT_TRUE(Form->InitializerBox()->isEnabled());
    EXPECT_FALSE(Form->InitializerBox()->isChecked());
    EXPECT_FALSE(Form->InitializerEdit()->isEnabled());
    Form->InitializerBox()->click();
    EXPECT_TRUE(Form->InitializerEdit()->isEnabled());
    EXPECT_EQ(Form->InitializerEdit()->text(), expected);
    Form->InitializerBox()->click();
    EXPECT_EQ(Form->InitializerEdit()->text(), QString());
    EXPECT_FALSE(Form->InitializerEdit()->isEnabled());
    Form->CancelBtn()->click();
  }));
  // Without lvoInitializer the box is disabled.
  data.Options = {};
  EXPECT_FALSE(Edit(data, [](TKvLocalVarEditorForm* Form) {
    EXPECT_FALSE(Form->InitializerBox()->isEnabled());
    Form->CancelBtn()->click();
  }));
}

TEST_F(LocalVarEditorTest, SelectTypeWithANameFocusesTheType) {
  struct TCase {
    const char* Name;
    TLocalVarEditOptions Options;
    bool TypeFocused;
  };
  const TCase cases[] = {{"N", {lvoSelectType}, true}, {"", {lvoSelectType}, false}, {"N", {}, false}};
  for (const TCase& tc : cases) {
    TLocalVarData data = NewData(QString::fromLatin1(tc.Name), QStringLiteral("Integer"), lemAddVar, tc.Options);
    EXPECT_FALSE(Edit(data, [&](TKvLocalVarEditorForm* Form) {
      QApplication::processEvents();
      QWidget* focus = QApplication::focusWidget();
      const bool typeFocused = focus == Form->TypeSelector();
      EXPECT_EQ(typeFocused, tc.TypeFocused) << (focus ? focus->objectName().toStdString() : "none");
      Form->CancelBtn()->click();
    }));
  }
}

TEST_F(LocalVarEditorTest, TheTypeProposalAndAnEmptyName) {
  AddToLocalVarLookup(QStringLiteral("Buffer"), QStringLiteral("TBytes"), lanPascal);
  TLocalVarData data = NewData(QString(), QString(), lemAddVar);
  EXPECT_FALSE(Edit(data, [](TKvLocalVarEditorForm* Form) {
    EXPECT_EQ(Form->NameEdit()->count(), 1) << "the names used before";
    Form->NameEdit()->setEditText(QStringLiteral("Buffer"));
    Form->TypeSelector()->InvokeWizard();
    EXPECT_EQ(Form->TypeSelector()->text(), QStringLiteral("TBytes"));
    // The mend: an empty name proposes the class prefix and does not crash.
    Form->NameEdit()->setEditText(QString());
    Form->TypeSelector()->InvokeWizard();
    EXPECT_EQ(Form->TypeSelector()->text(), Preferences(lanPascal)->ClassPrefix());
    Preferences(lanPascal)->SetStateFieldCase(sfcCamelCase);
    Form->NameEdit()->setEditText(QStringLiteral("widget"));
    Form->TypeSelector()->InvokeWizard();
    EXPECT_EQ(Form->TypeSelector()->text(), Preferences(lanPascal)->ClassPrefix() + QStringLiteral("Widget"));
    Form->CancelBtn()->click();
  }));
  EXPECT_EQ(data.DataName, QString()) << "Cancel leaves the record";
}

TEST_F(LocalVarEditorTest, OkRecordsTheNameAndTypeAndTheHookIsSetByTheStartUp) {
  InitializeLocalVarEditorForm();
  EXPECT_TRUE(bool(EditLocalVarDataHook));
  TLocalVarData data = NewData(QStringLiteral("Total"), QStringLiteral("Int64"), lemAddVar);
  bool result = false;
  EXPECT_TRUE(RunDialog<TKvLocalVarEditorForm>([&] { result = EditLocalVarData(data); },
                                               [](TKvLocalVarEditorForm* Form) {
                                                 EXPECT_EQ(Form->windowTitle(), QStringLiteral("Add local variable"));
                                                 Ok(Form);
                                               }));
  EXPECT_TRUE(result);
  EXPECT_EQ(LocalVarLookUp(lanPascal).Values(QStringLiteral("Total")), QStringLiteral("Int64"));
  FinalizeLocalVarEditorForm();
  EXPECT_FALSE(bool(EditLocalVarDataHook));
}

TEST_F(LocalVarEditorTest, EscapeCancelsAndLeavesTheRecord) {
  TLocalVarData data = NewData(QStringLiteral("N"), QStringLiteral("Integer"), lemAddVar);
  EXPECT_FALSE(Edit(data, [](TKvLocalVarEditorForm* Form) {
    Form->NameEdit()->setEditText(QStringLiteral("Other"));
    QTest::keyClick(Form->NameEdit(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(Form->isVisible());
  }));
  EXPECT_EQ(data.Name, QStringLiteral("N"));
}

TEST_F(LocalVarEditorTest, Screenshot) {
  TLocalVarData data = NewData(QStringLiteral("Item"), QStringLiteral("string"), lemExplainingVar, {lvoReplaceExpressions});
  data.ExpressionCount = 2;
  EXPECT_TRUE(Edit(data, [](TKvLocalVarEditorForm* Form) { Ok(Form); }, QStringLiteral("TKvLocalVarEditorForm-explaining")));
}

// --- the commands through the real dialog --------------------------------------------------

class LocalVarGoldenTest : public LocalVarEditorTest {
protected:
  TGoldenCase RealCase(const QString& Name, bool Explain, std::function<void(TKvLocalVarEditorForm*)> Drive) {
    TGoldenCase golden;
    golden.Name = Name;
    golden.Options = [](TModuleEditorOptions& Options) { Options.SetAutoCompleteUsedUnits(false); };
    golden.Command = [Explain](TTextModuleLink& Link) {
      if (Explain)
        Link.Editor()->AddExplainingVar();
      else
        dynamic_cast<TPascalModuleEditor&>(*Link.Editor()).AddLocalVar();
    };
    golden.RealLocalVarHook = &_EditLocalVarData;
    golden.RunCommand = [this, Drive](const std::function<void()>& Command) {
      EXPECT_TRUE(RunDialog<TKvLocalVarEditorForm>(Command, [&](TKvLocalVarEditorForm* Form) {
        Drive(Form);
        Ok(Form);
      }));
    };
    return golden;
  }
};

TEST_F(LocalVarGoldenTest, AddLocalVarAcceptedAsItOpens) {
  EXPECT_TRUE(RunGolden(QStringLiteral("locals/no_var.pas"), RealCase(QStringLiteral("addvar"), false, [](TKvLocalVarEditorForm* Form) {
                          EXPECT_EQ(Form->LocalVarName(), QStringLiteral("N"));
                          EXPECT_EQ(Form->DataName(), QStringLiteral("TStrings"));
                        })));
}

TEST_F(LocalVarGoldenTest, AnInlineVarWithItsInitializerInThe103Mode) {
  DelphiLanguageMode.store(dlmDelphi10_3Win32);
  EXPECT_TRUE(RunGolden(QStringLiteral("locals/no_var.pas"), RealCase(QStringLiteral("inline"), false, [](TKvLocalVarEditorForm* Form) {
                          Form->InlineVarButton()->click();
                          Form->InitializerBox()->click();
                          Form->InitializerEdit()->setText(QStringLiteral("N := Items;"));
                        })));
}

TEST_F(LocalVarGoldenTest, AnExplainingVarReplacingAll) {
  EXPECT_TRUE(RunGolden(QStringLiteral("locals/explain_all.pas"),
                        RealCase(QStringLiteral("replaceall"), true, [](TKvLocalVarEditorForm* Form) {
                          Form->NameEdit()->setEditText(QStringLiteral("Item"));
                          EXPECT_TRUE(Form->ReplaceAllExpressionsBox()->isEnabled());
                          Form->ReplaceAllExpressionsBox()->setChecked(true);
                        })));
}

}  // namespace
}  // namespace kyx::test
