// The commands of the class, delegate and procedure dialogs through the real dialogs in the
// headless text host: each case registers the real editor for its number, drives the dialog
// and compares the buffer with the expected text.
#include "Controls/TypeSelFrm.h"
#include "EntityDialogTestSupport.h"
#include "Editing/PascalEditors.h"
#include "IDEExplorer/Editors/Kyx.ClassEditor.Form.h"
#include "IDEExplorer/Editors/Kyx.ClassEditor.Frame.h"
#include "IDEExplorer/Editors/Kyx.DelegateEditor.Form.h"
#include "IDEExplorer/Editors/Kyx.EditorDoc.Frame.h"
#include "IDEExplorer/Editors/Kyx.DelegateEditor.Frame.h"
#include "IDEExplorer/Editors/Kyx.Parameter.Frame.h"
#include "IDEExplorer/Editors/Kyx.ProcedureEditor.Form.h"
#include "IDEExplorer/Editors/Kyx.ProcedureEditor.Frame.h"
#include "Controls/Kyx.SimpleDropDownEdit.h"
#include "WizardForms/KyxRefFrm.h"
#include "Wizards/KyxDocHandlers.h"
#include "support/gui/GuiTestSupport.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace kyx::test {
namespace {

// Runs the add commands through the real dialogs. RealCase packs a command, the real editor class
// and the steps to take in the dialog into a golden case; RunGolden runs it on a fixture unit, and
// RunDialog catches the modal dialog, lets Drive work it and presses OK. The last test has no
// expected text: it swaps the editors itself through TRealEditors and checks with IsPureInsertion
// that a unit gained lines and lost none.
class EntityDialogGolden : public EntityDialogTest {
protected:
  // A case of Name whose command opens the dialog TForm of the editor TEditor; Drive works it
  // before OK is pressed.
  template <typename TForm, typename TEditor>
  TGoldenCase RealCase(const QString& Name, std::function<void(TTextModuleLink&)> Command,
                       std::function<void(TForm*)> Drive = {}) {
    TGoldenCase golden;
    golden.Name = Name;
    // Off here and in the test on real units, so that completing the used units does not add to
    // the text being compared.
    golden.Options = [](TModuleEditorOptions& Options) { Options.SetAutoCompleteUsedUnits(false); };
    golden.RealEditor = EditorClassOf<TEditor>();
    golden.Command = std::move(Command);
    // Drive is captured by value because this function runs after RealCase has returned. The inner
    // one may use references, as it is called while RunDialog is still running.
    golden.RunCommand = [this, Drive](const std::function<void()>& Run) {
      EXPECT_TRUE(RunDialog<TForm>(Run, [&](TForm* Form) {
        // An empty Drive means that the dialog is accepted as it opens.
        if (Drive) Drive(Form);
        // Pressed here and not in Drive: an ASSERT that fails in Drive leaves only Drive, so the
        // dialog is still closed and the modal run can end.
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
                          // Checks what the dialog proposes before OK. Drive changes nothing, so
                          // these values go into the text.
                          EXPECT_EQ(Form->Frame()->NameEdit()->text(), QStringLiteral("TWidget"));
                          EXPECT_EQ(Form->Frame()->AncestorBox()->text(), QStringLiteral("TObject"));
                        })));
}

// With the documentation frames installed, the class dialog has its Documentation tab, and OK
// from it writes the same class.
class EntityDialogDocumentation : public EntityDialogGolden {
protected:
  void SetUp() override {
    // The base comes first here and last in TearDown, so the documentation frames are installed
    // and removed while the rest of the fixture is up.
    EntityDialogGolden::SetUp();
    InitializeEntityDocFrames();
    InitializeKyxRefFrm();
  }
  void TearDown() override {
    FinalizeKyxDocHandlers();
    FinalizeKyxRefFrm();
    FinalizeEntityDocFrames();
    EntityDialogGolden::TearDown();
  }
};

TEST_F(EntityDialogDocumentation, TheClassDialogShowsItsDocumentationTab) {
  // Uses the same case name, "addclass", as the test without documentation frames, so both have to
  // give the same text.
  EXPECT_TRUE(RunGolden(QStringLiteral("types/types.pas"),
                        RealCase<TClassEditorForm, TClassEditor>(QStringLiteral("addclass"), &AddClass, [](TClassEditorForm* Form) {
                          ASSERT_NE(dynamic_cast<TEntityDocFrame*>(Form->ExistingDocFrame()), nullptr);
                          // The tab stays selected when RealCase presses OK, so the class is
                          // written while its own page is not in front.
                          Form->SetSelectedTabIndex(1);
                          SaveScreenshot(Form, QStringLiteral("TClassEditorForm-documentation"));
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
                              // Switched off before SetParameters in both tests that set
                              // parameters, which give the list as one piece of text.
                              frame->ParamWizard()->SetShowWizard(false);
                              frame->ParamWizard()->SetParameters(QStringLiteral("uType: Cardinal"));
                              frame->TypeSelector()->setText(QStringLiteral("LongBool"));
                              // findText gives -1 for an unknown name, which would leave the box
                              // without a selection; the difference would then show in the written
                              // text.
                              frame->CallConvBox()->setCurrentIndex(frame->CallConvBox()->findText(QStringLiteral("stdcall")));
                              // A click toggles the box, so this relies on it being off when the
                              // dialog opens. It comes before the library name is entered.
                              frame->ExternalBox()->click();
                              // The inner quotes belong to the value: it is written as a Pascal
                              // string literal.
                              frame->ExternalEdit()->setEditText(QStringLiteral("'user32.dll'"));
                            })));
}

TEST_F(EntityDialogGolden, AddAFunctionDelegateWithStdcall) {
  EXPECT_TRUE(RunGolden(QStringLiteral("types/delegates.pas"),
                        RealCase<TDelegateEditorForm, TDelegateEditor>(
                            QStringLiteral("stdcall"), &AddDelegate, [](TDelegateEditorForm* Form) {
                              TDelegateEditorFrame* frame = Form->Frame();
                              frame->EventNameEdit()->setText(QStringLiteral("TCompare"));
                              // Clicked rather than set, so that whatever is connected to the
                              // button's click runs as well.
                              frame->FunctionButton()->click();
                              frame->ParamWizard()->SetShowWizard(false);
                              frame->ParamWizard()->SetParameters(QStringLiteral("const A, B: string"));
                              frame->SetCallConvention(ccStdCall);
                              frame->SetDelegateKind(ckFunctionPointer);
                            })));
}

// The real editors in place of the scripted ones of their numbers while it lives.
class TRealEditors {
public:
  explicit TRealEditors(std::initializer_list<TKvEditorClass> Editors) {
    for (TKvEditorClass editor : Editors) {
      int index = 0;
      // Looks up the editor that now holds the number; null means that the number was free. The
      // index is only needed for the call.
      TKvEditorClass scripted = EditorFactory->GetEditor(editor->EditorType(), index);
      // Taken out before the real one goes in, so the two are not registered for one number at the
      // same time.
      if (scripted) EditorFactory->UnregisterEditor(scripted);
      EditorFactory->RegisterEditor(editor);
      // Stored even when scripted is null, since the real editor has to be unregistered in that
      // case too.
      FSwapped.emplace_back(editor, scripted);
    }
  }
  ~TRealEditors() {
    for (const auto& [real, scripted] : FSwapped) {
      // Undoes the swap in the same order: first the number is freed, then the earlier editor, if
      // there was one, gets it back.
      EditorFactory->UnregisterEditor(real);
      if (scripted) EditorFactory->RegisterEditor(scripted);
    }
  }
  // A copy would swap the same editors back a second time.
  TRealEditors(const TRealEditors&) = delete;
  TRealEditors& operator=(const TRealEditors&) = delete;

private:
  std::vector<std::pair<TKvEditorClass, TKvEditorClass>> FSwapped;
};

// Whether Result is Original with whole lines inserted and nothing else changed; Inserted gets
// the inserted lines.
bool IsPureInsertion(const QStringList& Original, const QStringList& Result, QStringList& Inserted) {
  // Counts the original lines found so far, in order. For the original a, b and the result a, x, b
  // it goes 1, 1, 2 with x as inserted, so the answer is true. If b was changed to c, c is taken
  // as inserted, the count stays at 1 and the answer is false. An inserted line equal to the next
  // original one may be matched in its place, which does not alter the answer.
  qsizetype i = 0;
  for (const QString& line : Result) {
    if (i < Original.size() && line == Original[i])
      ++i;
    else
      Inserted << line;
  }
  // A line that was removed, changed or moved leaves the count short of the end.
  return i == Original.size();
}

// Add Class and Add Procedure through the real dialogs on units of the Free Pascal and
// Lazarus sources, with their conditional blocks and include directives: accepted as they
// open, each only inserts its declaration and body.
TEST_F(EntityDialogGolden, OnRealUnitsTheDialogsOnlyInsert) {
  const QString units[] = {QStringLiteral("/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/avl_tree.pp"),
                           QStringLiteral("/usr/lib/lazarus/2.2.6/lcl/lclintf.pas")};
  for (const QString& path : units) {
    SCOPED_TRACE(path.toStdString());
    QFile file(path);
    // Skipping returns from the whole test, so one missing source also leaves out the units after
    // it.
    if (!file.open(QIODevice::ReadOnly)) GTEST_SKIP() << "not installed: " << path.toStdString();
    // Carriage returns are dropped so that a line from the file equals the same line read from the
    // buffer.
    const QStringList original = QString::fromUtf8(file.readAll()).remove(u'\r').split(u'\n');
    struct TStep {
      const char* Name;
      std::function<void()> Run;
      const char* Expected;
    };
    const TStep steps[] = {
        {"class",
         [&] {
           // CurrentLink() is asked when the step runs; the text it refers to is linked only
           // later, in the loop below.
           EXPECT_TRUE(RunDialog<TClassEditorForm>([&] { AddClass(*CurrentLink()); }, [](TClassEditorForm* F) { PressOk(F); }));
         },
         " = class("},
        {"procedure",
         [&] {
           EXPECT_TRUE(RunDialog<TProcedureEditorForm>([&] { AddProc(*CurrentLink()); },
                                                       [](TProcedureEditorForm* F) { PressOk(F); }));
         },
         "default body inserted"},
    };
    for (const TStep& step : steps) {
      SCOPED_TRACE(step.Name);
      // Each step starts from the untouched original, so the procedure step does not see the class
      // added before it.
      TTextModuleLink& link = LinkText(original, QFileInfo(path).fileName());
      link.Editor()->Options()->SetAutoCompleteUsedUnits(false);
      // The word boundary keeps out lines that merely begin with those letters, such as "typed".
      int typeLine = int(original.indexOf(QRegularExpression(QStringLiteral("^type\\b"), QRegularExpression::CaseInsensitiveOption)));
      // A unit without a line starting with "type" uses its interface line instead.
      if (typeLine < 0) typeLine = int(original.indexOf(QRegularExpression(QStringLiteral("^interface"), QRegularExpression::CaseInsensitiveOption)));
      link.EditorInterface()->SetCursor(typeLine + 1, 0);
      {
        // The block limits the swap to the dialog run: the scripted editors are back before the
        // result is compared.
        const TRealEditors real({EditorClassOf<TClassEditor>(), EditorClassOf<TProcedureEditor>()});
        step.Run();
      }
      QStringList inserted;
      const QStringList result = link.Buffer()->ToStringList();
      EXPECT_TRUE(IsPureInsertion(original, result, inserted)) << inserted.join(u'\n').toStdString();
      // A dialog that wrote nothing would pass the insertion check, so the declaration or body
      // itself has to be among the new lines.
      EXPECT_FALSE(inserted.filter(QString::fromLatin1(step.Expected)).isEmpty()) << inserted.join(u'\n').toStdString();
    }
  }
}

}  // namespace
}  // namespace kyx::test
