// The "Edit Procedure" dialog: "Dela&yed" and "&Inline" by language mode and external, what
// toggling "&External" does, the refusals, what OK writes (an empty external specification
// when external is off, the renamed parameters), the "ParamWizard" state, the documentation
// macros and the screenshot.
#include "IDEExplorer/Editors/Kyx.ProcedureEditor.Form.h"

#include "Controls/TypeSelFrm.h"
#include "Editing/EventInfos.h"
#include "EntityDialogTestSupport.h"
#include "ParamWizardTestSupport.h"
#include "Engine/ProcItems.h"
#include "IDEExplorer/Editors/Kyx.ParamWizard.Frame.h"
#include "IDEExplorer/Editors/Kyx.Parameter.Frame.h"
#include "IDEExplorer/Editors/Kyx.ProcedureEditor.Frame.h"
#include "World/Dictionaries.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

namespace kyx::test {
namespace {

class ProcedureEditorTest : public EntityDialogTest {
protected:
  static std::unique_ptr<TProcedureInfoItem> NewProc(const QString& Name, const QString& Params,
                                                      const QString& External = {}, bool ShowPublic = true) {
    auto item = std::make_unique<TProcedureInfoItem>();
    item->SetName(Name);
    item->SetParameters(Params);
    item->SetExternalSpec(External);
    if (!External.isEmpty()) item->SetDirective(pdExternal, true);
    item->SetShowPublic(ShowPublic);
    item->SetVisibility(scPrivate);
    return item;
  }

  bool Edit(TProcData& Item, const std::function<void(TProcedureEditorForm*, TProcedureEditorFrame*)>& Drive,
            const QString& Screenshot = {}) {
    bool result = false;
    EXPECT_TRUE(RunDialog<TProcedureEditorForm>(
        [&] {
          TProcedureEditor editor(&Item);
          result = editor.Execute();
        },
        [&](TProcedureEditorForm* Form) { Drive(Form, Form->Frame()); }, Screenshot));
    return result;
  }
};

TEST_F(ProcedureEditorTest, DelayedAndInlineFollowTheLanguageModeAndExternal) {
  struct TCase {
    TDelphiLanguageMode Mode;
    const char* External;
    bool Delayed;  // the item's delayed directive
    bool DelayedEnabled;
    bool DelayedChecked;
    bool InlineEnabled;
  };
  const TCase cases[] = {
      {dlmDelphi12Win32, "", true, false, false, true},
      {dlmDelphi12Win32, "'kernel32.dll'", true, true, true, true},
      {dlmDelphi12Win32, "'kernel32.dll'", false, true, false, true},
      {dlmD2009Win32, "'kernel32.dll'", true, false, false, true},
      {dlmDelphi7Win32, "", false, false, false, false},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE((QString::number(tc.Mode) + u' ' + QString::fromLatin1(tc.External)).toStdString());
    DelphiLanguageMode.store(tc.Mode);
    auto item = NewProc(QStringLiteral("Beep"), QString(), QString::fromLatin1(tc.External));
    item->SetDirective(pdDelayed, tc.Delayed);
    EXPECT_FALSE(Edit(*item, [&](TProcedureEditorForm* Form, TProcedureEditorFrame* Frame) {
      EXPECT_EQ(Form->windowTitle(), QStringLiteral("Edit Procedure"));
      EXPECT_EQ(Frame->IsDelayedBox()->isEnabled(), tc.DelayedEnabled);
      EXPECT_EQ(Frame->IsDelayedBox()->isChecked(), tc.DelayedChecked);
      EXPECT_EQ(Frame->GetDirective(pdDelayed), tc.DelayedChecked);
      EXPECT_EQ(Frame->InlineBox()->isEnabled(), tc.InlineEnabled);
      EXPECT_EQ(Frame->ExternalBox()->isChecked(), *tc.External != 0);
      Form->CancelBtn()->click();
    }));
  }
}

TEST_F(ProcedureEditorTest, TogglingExternalProposesAndClearsAtOnce) {
  auto item = NewProc(QStringLiteral("Beep"), QString());
  EXPECT_TRUE(Edit(*item, [](TProcedureEditorForm* Form, TProcedureEditorFrame* Frame) {
    EXPECT_FALSE(Frame->ExternalEdit()->isEnabled());
    Frame->ExternalBox()->click();
    EXPECT_TRUE(Frame->ExternalBox()->isChecked());
    EXPECT_EQ(Frame->ExternalEdit()->currentText(), QStringLiteral("dllname"));
    EXPECT_TRUE(Frame->IsDelayedBox()->isEnabled());
    Frame->IsDelayedBox()->click();
    EXPECT_TRUE(Frame->GetDirective(pdDelayed));
    // Clearing empties the text, clears delayed and disables it.
    Frame->ExternalBox()->click();
    EXPECT_EQ(Frame->ExternalEdit()->currentText(), QString());
    EXPECT_FALSE(Frame->GetDirective(pdDelayed));
    EXPECT_FALSE(Frame->IsDelayedBox()->isEnabled());
    EXPECT_FALSE(Frame->IsDelayedBox()->isChecked());
    // A text typed before setting it is kept.
    Frame->ExternalEdit()->setEditText(QStringLiteral("'user32.dll' name 'MessageBeep'"));
    Frame->ExternalBox()->click();
    EXPECT_EQ(Frame->ExternalEdit()->currentText(), QStringLiteral("'user32.dll' name 'MessageBeep'"));
    PressOk(Form);
  }));
  EXPECT_TRUE(item->Directive(pdExternal));
  EXPECT_EQ(item->ExternalSpec(), QStringLiteral("'user32.dll' name 'MessageBeep'"));
  EXPECT_EQ(HistoryManager().GetHistory(QStringLiteral("ExternalSpec")).Count(), 1);
}

TEST_F(ProcedureEditorTest, UncheckingExternalWritesAnEmptySpecification) {
  auto item = NewProc(QStringLiteral("Beep"), QString(), QStringLiteral("'kernel32.dll'"));
  EXPECT_TRUE(Edit(*item, [](TProcedureEditorForm* Form, TProcedureEditorFrame* Frame) {
    Frame->ExternalBox()->click();
    // Whatever the edit shows, nothing external is written.
    Frame->ExternalEdit()->setEditText(QStringLiteral("'left.dll'"));
    PressOk(Form);
  }));
  EXPECT_FALSE(item->Directive(pdExternal));
  EXPECT_EQ(item->ExternalSpec(), QString());
}

TEST_F(ProcedureEditorTest, RefusalsKeepTheDialogOpenAndTheItemUnchanged) {
  struct TCase {
    const char* Name;
    std::function<void(TProcedureEditorFrame*)> Input;
    const char* Error;
  };
  const TCase cases[] = {
      {"forward in the interface",
       [](TProcedureEditorFrame* F) {
         F->PublicButton()->click();
         F->ForwardBox()->click();
       },
       "Forward declarations in interface not supported"},
      // Delayed without external cannot be clicked; set from code it is refused.
      {"delayed without external", [](TProcedureEditorFrame* F) { F->SetDirective(pdDelayed, true); },
       "delayed loaded procedure must be external"},
      {"a bad name", [](TProcedureEditorFrame* F) { F->NameEdit()->setText(QStringLiteral("Be ep")); },
       "\"Be ep\" is not a valid identifier"},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    auto item = NewProc(QStringLiteral("Beep"), QStringLiteral("A: Integer"));
    const int before = int(Errors().size());
    EXPECT_FALSE(Edit(*item, [&](TProcedureEditorForm* Form, TProcedureEditorFrame* Frame) {
      tc.Input(Frame);
      PressOk(Form);
      EXPECT_TRUE(Form->isVisible());
      EXPECT_EQ(Errors().mid(before), QStringList{QString::fromLatin1(tc.Error)});
      Form->CancelBtn()->click();
    }));
    EXPECT_EQ(item->Name(), QStringLiteral("Beep"));
    EXPECT_EQ(item->Visibility(), scPrivate);
    EXPECT_FALSE(item->Directive(pdDelayed));
    EXPECT_FALSE(item->Directive(pdForward));
    EXPECT_EQ(item->Parameters(), QStringLiteral("A: Integer"));
  }
}

TEST_F(ProcedureEditorTest, WithoutThePublicChoiceTheGroupIsHiddenAndForwardIsAllowed) {
  auto item = NewProc(QStringLiteral("Inner"), QString(), QString(), false);
  item->SetVisibility(scPublic);
  EXPECT_TRUE(Edit(*item, [](TProcedureEditorForm* Form, TProcedureEditorFrame* Frame) {
    EXPECT_FALSE(Frame->VisibilityGroup()->isVisible());
    Frame->ForwardBox()->click();
    PressOk(Form);
  }));
  EXPECT_TRUE(item->Directive(pdForward));
  EXPECT_EQ(item->Visibility(), scPublic) << "not offered, not changed";
}

TEST_F(ProcedureEditorTest, OkWritesTheRoutineAndTheRenamedParameters) {
  auto item = NewProc(QStringLiteral("Scale"), QStringLiteral("A: Integer; B: Integer"));
  EXPECT_TRUE(Edit(*item, [](TProcedureEditorForm* Form, TProcedureEditorFrame* Frame) {
    ASSERT_TRUE(Frame->ParamWizard()->ShowWizard());
    TKvParamWizardFrame* wizard = Frame->ParamWizard()->WizardFrame();
    SelectRows(*wizard, {0});
    wizard->SetParamName(QStringLiteral("Factor"));
    QApplication::processEvents();
    Frame->TypeSelector()->setText(QStringLiteral("Double"));
    Frame->PublicButton()->click();
    Frame->OverloadBox()->click();
    PressOk(Form);
  }));
  EXPECT_EQ(item->MethodKind(), mkFunction);
  EXPECT_EQ(item->DataName(), QStringLiteral("Double"));
  EXPECT_EQ(item->Visibility(), scPublic);
  EXPECT_TRUE(item->Directive(pdOverload));
  EXPECT_EQ(item->Parameters(), QStringLiteral("Factor, B: Integer"));
  EXPECT_EQ(item->RenamedParams()->Values(QStringLiteral("A")), QStringLiteral("Factor"));
}

TEST_F(ProcedureEditorTest, TheParamWizardStateIsABooleanAndAnythingElseShowsTheWizard) {
  TProcedureEditorFrame* frame = TProcedureEditor::Instance()->Frame();
  struct TCase {
    const char* State;
    bool Shown;
  };
  const TCase cases[] = {{"ParamWizard=False", false}, {"ParamWizard=True", true}, {"ParamWizard=False", false},
                         {"ParamWizard=", true},       {"ParamWizard=often", true}, {"", true}};
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.State);
    frame->SetCustomFormState(QString::fromLatin1(tc.State));
    EXPECT_EQ(frame->ParamWizard()->ShowWizard(), tc.Shown);
    EXPECT_EQ(frame->GetCustomFormState(), tc.Shown ? QStringLiteral("ParamWizard=True") : QStringLiteral("ParamWizard=False"));
  }
}

TEST_F(ProcedureEditorTest, TheDocumentationMacros) {
  auto item = NewProc(QStringLiteral("Scale"), QStringLiteral("A: Integer"));
  item->SetMethodKind(mkFunction);
  item->SetDataName(QStringLiteral("Double"));
  TProcedureEditorForm* form = TProcedureEditor::Instance();
  form->SetProc(item.get());
  struct TCase {
    const char* Macro;
    const char* Value;
  };
  const TCase cases[] = {{"ClassName", ""},        {"membername", "Scale"},  {"Parameters", "A: Integer"},
                         {"typename", "Double"}, {"VISIBILITY", "private"}, {"modulename", ""}};
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Macro);
    QString value = QStringLiteral("?");
    EXPECT_TRUE(form->Frame()->ResolveDocMacro(QString::fromLatin1(tc.Macro), value));
    EXPECT_EQ(value, QString::fromLatin1(tc.Value));
  }
  QString value;
  EXPECT_FALSE(form->Frame()->ResolveDocMacro(QStringLiteral("date"), value));
  form->SetProc(nullptr);
}

TEST_F(ProcedureEditorTest, Screenshot) {
  auto item = NewProc(QStringLiteral("MessageBeep"), QStringLiteral("uType: Cardinal"), QStringLiteral("user32"));
  item->SetMethodKind(mkFunction);
  item->SetDataName(QStringLiteral("LongBool"));
  item->SetCallConvention(ccStdCall);
  EXPECT_TRUE(Edit(
      *item, [](TProcedureEditorForm* Form, TProcedureEditorFrame*) { PressOk(Form); },
      QStringLiteral("TProcedureEditorForm-external")));
  EXPECT_EQ(item->ExternalSpec(), QStringLiteral("user32"));
  EXPECT_EQ(item->DataName(), QStringLiteral("LongBool"));
}

}  // namespace
}  // namespace kyx::test
