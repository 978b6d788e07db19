// The entity editors in the started add-in: which editor-type numbers have a dialog (each
// dialog adds its row, so none falls back to the factory's box unnoticed), and a cached dialog
// that the shut-down takes away with the registry.
#include "KyxLibrary.h"

#include "PlatformToolsAPI/HostTestSupport.h"

#include "Common/Kyx.DelphiVersions.h"
#include "Controls/KindBtns.h"
#include "IDEExplorer/Editors/Kyx.BaseEditor.Form.h"
#include "IDEExplorer/Editors/Kyx.LocalVarEditor.Form.h"
#include "ToolsApi/Kyx.ToolsApiHelper.h"
#include "Wizards/ResStrWizards.h"
#include "World/Editable.h"
#include "World/Timers.h"
#include "support/gui/GuiTestSupport.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <map>

namespace kyx::test {
namespace addineditors {

inline constexpr uint16_t etAddinTestEntity = 7002;

class TAddinTestEntity : public TEditable {
public:
  uint16_t EditorType() const override { return etAddinTestEntity; }
};

class TAddinTestForm : public TBaseEditorForm {
public:
  using TBaseEditorForm::TBaseEditorForm;
  static inline int Constructions = 0;

protected:
  TBaseEditorFrame* CreateEditorFrame(QWidget* Parent) override {
    ++Constructions;
    return TBaseFrame::Create<TBaseEditorFrame>(Parent);
  }
};

class TAddinTestEditor : public TBaseEditor<TAddinTestForm> {
public:
  explicit TAddinTestEditor(TEditable* Part) : TBaseEditor(Part) { Instance()->SetCodeItem(PartAs<TAddinTestEntity>(Part)); }
  static uint16_t EditorType() { return etAddinTestEntity; }
};

// The editor classes the factory holds, by number.
std::map<int, QString> RegisteredEditors() {
  std::map<int, QString> editors;
  if (!EditorFactory) return editors;
  for (int type = 0; type <= 0xFFFF; ++type) {
    int index = -1;
    if (TKvEditorClass editor = EditorFactory->GetEditor(uint16_t(type), index)) editors[type] = editor->ClassName();
  }
  return editors;
}

class AddinEntityEditors : public THostTest {
protected:
  void SetUp() override {
    THostTest::SetUp();
    BorlandIDEServices = Host.Services();
    FinalizeTimers();
  }
  void TearDown() override {
    KyxLibraryShutDown();
    BorlandIDEServices.reset();
    THostTest::TearDown();
  }
};

TEST_F(AddinEntityEditors, TheStartedAddinHasTheseDialogs) {
  KyxLibraryStartUp(ideBDS23);
  // Each dialog of the entity editors and the wizards adds its row here when it registers.
  const std::map<int, QString> expected = {
      {20, QStringLiteral("TProcedureEditor")},
      {21, QStringLiteral("TClassEditor")},
      {22, QStringLiteral("TFieldEditor")},
      {23, QStringLiteral("TMethodEditor")},
      {24, QStringLiteral("TPropertyEditor")},
      {25, QStringLiteral("TResClauseEditor")},
      {27, QStringLiteral("TDelegateEditor")},
      {33, QStringLiteral("TEventEditor")},
      {35, QStringLiteral("TIndexerEditor")},
      {127, QStringLiteral("TStringIdentTypesWrapperEditor")},
      {327, QStringLiteral("TCodeSnippetEditor")},
      {328, QStringLiteral("TCodeSnippetTypeEditor")},
      {412, QStringLiteral("TResWordOptionsEditor")},
      {900, QStringLiteral("TParameterWizardEditor")},
      {901, QStringLiteral("TRenameScopeEditor")},
      {902, QStringLiteral("TCreationalWizardEditor")},
      {903, QStringLiteral("TPastePrototypeEditor")},
      {904, QStringLiteral("TInterfaceWizardOptionsEditor")},
  };
  EXPECT_EQ(RegisteredEditors(), expected);
  EXPECT_TRUE(EditorFormRegistryStarted());
  // The local variable dialog is no editor of the factory: it sits in the module editors' hook.
  using THookProc = bool (*)(TLocalVarData&);
  const THookProc* hook = EditLocalVarDataHook.target<THookProc>();
  ASSERT_NE(hook, nullptr);
  EXPECT_EQ(*hook, &_EditLocalVarData);
  // The single-string wizards ask in the scope dialog, not in the accepting default.
  using TAcceptProc = bool (*)(TResStrScopeData&);
  EXPECT_EQ(ResStrScopeDialogProc.target<TAcceptProc>(), nullptr);
}

TEST_F(AddinEntityEditors, ADialogIsCachedOnceAndTheShutDownLeavesNothing) {
  const int topLevelsBefore = int(QApplication::topLevelWidgets().size());
  KyxLibraryStartUp(ideBDS23);
  ASSERT_TRUE(EditorFormRegistryStarted());
  EditorFactory->RegisterEditor(EditorClassOf<TAddinTestEditor>());
  const int made = TAddinTestForm::Constructions;
  QPointer<QWidget> shown;
  for (int run = 0; run < 2; ++run) {
    TAddinTestEntity entity;
    bool ok = false;
    RunModal([&] { ok = entity.Edit(); },
             [&](QWidget* Dialog) {
               auto* form = dynamic_cast<TAddinTestForm*>(Dialog);
               ASSERT_NE(form, nullptr);
               if (shown) {
                 EXPECT_EQ(Dialog, shown.data()) << "the cached form";
               }
               shown = Dialog;
               form->OKBtn()->click();
             });
    EXPECT_TRUE(ok);
  }
  EXPECT_EQ(TAddinTestForm::Constructions, made + 1) << "one form, one page";
  EXPECT_EQ(EditorFormRegistry().Count(), 1);
  // The dialog's unit takes its editor back at its own shut-down.
  EditorFactory->UnregisterEditor(EditorClassOf<TAddinTestEditor>());

  KyxLibraryShutDown();
  EXPECT_TRUE(shown.isNull()) << "the shut-down frees the cached form";
  EXPECT_FALSE(EditorFormRegistryStarted());
  EXPECT_EQ(EditorFactory, nullptr) << "no editor left registered";
  EXPECT_FALSE(bool(EditLocalVarDataHook)) << "the hook is emptied";
  using TAcceptProc = bool (*)(TResStrScopeData&);
  const TAcceptProc* scopeProc = ResStrScopeDialogProc.target<TAcceptProc>();
  ASSERT_NE(scopeProc, nullptr) << "the scope slot is back to its default";
  EXPECT_EQ(*scopeProc, &AcceptResStrScope);
  EXPECT_EQ(int(QApplication::topLevelWidgets().size()), topLevelsBefore) << "no window left behind";
}

}  // namespace addineditors
}  // namespace kyx::test
