// The commands of the class, delegate and procedure dialogs through the real dialogs in the
// headless text host: each case registers the real editor for its number, drives the dialog
// and compares the buffer with the expected text.
#include "Controls/TypeSelFrm.h"
#include "EntityDialogTestSupport.h"
#include "Editing/PascalEditors.h"
#include "IDEExplorer/Editors/Kyx.ClassEditor.Form.h"
#include "IDEExplorer/Editors/Kyx.ClassEditor.Frame.h"
#include "IDEExplorer/Editors/Kyx.DelegateEditor.Form.h"
#include "IDEExplorer/Editors/Kyx.DelegateEditor.Frame.h"
#include "IDEExplorer/Editors/Kyx.Parameter.Frame.h"
#include "IDEExplorer/Editors/Kyx.ProcedureEditor.Form.h"
#include "IDEExplorer/Editors/Kyx.ProcedureEditor.Frame.h"
#include "Controls/Kyx.SimpleDropDownEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace kyx::test {
namespace {

class EntityDialogGolden : public EntityDialogTest {
protected:
  // A case of Name whose command opens the dialog TForm of the editor TEditor; Drive works it
  // before OK is pressed.
  template <typename TForm, typename TEditor>
  TGoldenCase RealCase(const QString& Name, std::function<void(TTextModuleLink&)> Command,
                       std::function<void(TForm*)> Drive = {}) {
    TGoldenCase golden;
    golden.Name = Name;
    golden.Options = [](TModuleEditorOptions& Options) { Options.SetAutoCompleteUsedUnits(false); };
    golden.RealEditor = EditorClassOf<TEditor>();
    golden.Command = std::move(Command);
    golden.RunCommand = [this, Drive](const std::function<void()>& Run) {
      EXPECT_TRUE(RunDialog<TForm>(Run, [&](TForm* Form) {
        if (Drive) Drive(Form);
        PressOk(Form);
      }));
    };
    return golden;
  }

  static void AddClass(TTextModuleLink& L) { ClassModuleEditor(L.Editor())->AddClassAtCurLine(clClass); }
  static void AddProc(TTextModuleLink& L) { PascalModuleEditor(L.Editor())->AddProcedureAtCurLine(); }
  static void AddDelegate(TTextModuleLink& L) { ClassModuleEditor(L.Editor())->AddDelegateAtCurLine(); }
};

TEST_F(EntityDialogGolden, AddClassAcceptedAsItOpens) {
  EXPECT_TRUE(RunGolden(QStringLiteral("types/types.pas"),
                        RealCase<TClassEditorForm, TClassEditor>(QStringLiteral("addclass"), &AddClass, [](TClassEditorForm* Form) {
                          EXPECT_EQ(Form->Frame()->NameEdit()->text(), QStringLiteral("TWidget"));
                          EXPECT_EQ(Form->Frame()->AncestorBox()->text(), QStringLiteral("TObject"));
                        })));
}

TEST_F(EntityDialogGolden, AddClassWithAnAncestorAndAnInterfaceTyped) {
  EXPECT_TRUE(RunGolden(QStringLiteral("types/types.pas"),
                        RealCase<TClassEditorForm, TClassEditor>(QStringLiteral("addclass_intf"), &AddClass,
                                                                 [](TClassEditorForm* Form) {
                                                                   Form->Frame()->AncestorBox()->setText(QStringLiteral("TBase"));
                                                                   Form->Frame()->InfoEdit()->setText(QStringLiteral("IRunner"));
                                                                 })));
}

TEST_F(EntityDialogGolden, AddProcedureAcceptedAsItOpens) {
  EXPECT_TRUE(RunGolden(QStringLiteral("procs/unit_types.pas"),
                        RealCase<TProcedureEditorForm, TProcedureEditor>(QStringLiteral("addproc"), &AddProc)));
}

TEST_F(EntityDialogGolden, AddAnExternalProcedure) {
  EXPECT_TRUE(RunGolden(QStringLiteral("procs/unit_types.pas"),
                        RealCase<TProcedureEditorForm, TProcedureEditor>(
                            QStringLiteral("addproc_external"), &AddProc, [](TProcedureEditorForm* Form) {
                              TProcedureEditorFrame* frame = Form->Frame();
                              frame->NameEdit()->setText(QStringLiteral("MessageBeep"));
                              frame->ParamWizard()->SetShowWizard(false);
                              frame->ParamWizard()->SetParameters(QStringLiteral("uType: Cardinal"));
                              frame->TypeSelector()->setText(QStringLiteral("LongBool"));
                              frame->CallConvBox()->setCurrentIndex(frame->CallConvBox()->findText(QStringLiteral("stdcall")));
                              frame->ExternalBox()->click();
                              frame->ExternalEdit()->setEditText(QStringLiteral("'user32.dll'"));
                            })));
}

TEST_F(EntityDialogGolden, AddAFunctionDelegateWithStdcall) {
  EXPECT_TRUE(RunGolden(QStringLiteral("types/delegates.pas"),
                        RealCase<TDelegateEditorForm, TDelegateEditor>(
                            QStringLiteral("stdcall"), &AddDelegate, [](TDelegateEditorForm* Form) {
                              TDelegateEditorFrame* frame = Form->Frame();
                              frame->EventNameEdit()->setText(QStringLiteral("TCompare"));
                              frame->FunctionButton()->click();
                              frame->ParamWizard()->SetShowWizard(false);
                              frame->ParamWizard()->SetParameters(QStringLiteral("const A, B: string"));
                              frame->SetCallConvention(ccStdCall);
                              frame->SetDelegateKind(ckFunctionPointer);
                            })));
}

}  // namespace
}  // namespace kyx::test
