// The rename scope question, reached through the editor factory by the data's editor type:
// the scope a unit-level rename opens with, what "&Yes" and "&No" write back, the read-only
// names, the caption, and the editor's registration.
#include "IDEExplorer/Options/Kyx.PascalIRScope.Form.h"
#include "Controls/KindBtns.h"
#include "Engine/CodeItems.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <functional>

namespace kyx {
namespace {

// Claims the rename scope editor type without being a TRenameScopeData. The factory picks an
// editor by this number alone, so the object gets as far as the editor's own type check.
class TScopeTestOtherEditable : public TEditable {
public:
  uint16_t EditorType() const override { return etRenameScopeData; }
};

// The form's editor registers itself with the global factory, so the factory has to exist before
// InitializeKyxPascalIRScopeForm runs and must outlast the matching finalizer. EditScope then
// takes the same route as the program: EditPart finds the editor by the data's type, and the
// editor opens the form.
class RenameScopeDialog : public ::testing::Test {
protected:
  void SetUp() override {
    if (!EditorFactory) InitializeEditable();
    InitializeKyxPascalIRScopeForm();
  }
  void TearDown() override {
    FinalizeKyxPascalIRScopeForm();
    FinalizeEditable();
  }
  // Edits Data through the factory; Drive works the dialog and closes it.
  bool EditScope(TRenameScopeData& Data, const std::function<void(TKyxPascalIRScopeForm*)>& Drive,
                 const QString& Screenshot = {}) {
    // Starts as true, so a test that expects "No" can pass only if EditPart really returned false.
    bool result = true;
    const bool shown = test::RunModal([&] { result = EditorFactory->EditPart(&Data); },
                                      [&](QWidget* Dialog) {
                                        auto* form = qobject_cast<TKyxPascalIRScopeForm*>(Dialog);
                                        // Leaves only this function when the dialog is of another
                                        // class, so Drive is never handed a null form.
                                        ASSERT_NE(form, nullptr);
                                        Drive(form);
                                      },
                                      Screenshot);
    EXPECT_TRUE(shown);
    return result;
  }
};

TEST_F(RenameScopeDialog, TheFactoryRunsTheDialogForType901) {
  EXPECT_EQ(EditorFactory->GetEditorDef(etRenameScopeData)->ClassName(), "TRenameScopeEditor");
  FinalizeKyxPascalIRScopeForm();
  // After the form's editor is taken away, the type falls back to the general editor and not to
  // null.
  EXPECT_EQ(EditorFactory->GetEditorDef(etRenameScopeData)->ClassName(), "TKvEditor");
  // Registers again for the check below and so that TearDown finds the state it expects to undo.
  InitializeKyxPascalIRScopeForm();
  // The lookup by number succeeds for this object; it is the cast to the expected data class that
  // throws.
  TScopeTestOtherEditable other;
  EXPECT_THROW(EditorFactory->CreateEditor(&other), EInvalidCast);
}

TEST_F(RenameScopeDialog, WithoutABaseClassTheModuleScopeIsChosenAndNoWritesNone) {
  // The data asks for mrsClass but has an empty base class name, so the form cannot offer that
  // scope and has to open on the module instead.
  TRenameScopeData data(ckProcedure, QStringLiteral("OldProc"), QStringLiteral("NewProc"), QString(), mrsClass);
  data.SetPlainText(false);
  data.SetIncludeProlog(true);
  const bool yes = EditScope(
      data,
      [](TKyxPascalIRScopeForm* Form) {
        EXPECT_EQ(Form->windowTitle(),
                  QStringLiteral("RedivedErivivo renamed ") + CodeItemDisplayName(ckProcedure, lanPascal));
        EXPECT_TRUE(Form->ModuleRadio()->isChecked());
        EXPECT_FALSE(Form->ClassRadio()->isEnabled());
        EXPECT_FALSE(Form->IncludePrologBox()->isEnabled());
        // The box is disabled but keeps the stored value, which is why IncludeProlog is still true
        // after the dialog closes.
        EXPECT_TRUE(Form->IncludePrologBox()->isChecked());
        EXPECT_EQ(Form->FormerNameEdit()->text(), "OldProc");
        EXPECT_EQ(Form->NewNameEdit()->text(), "NewProc");
        EXPECT_TRUE(Form->FormerNameEdit()->isReadOnly());
        EXPECT_TRUE(Form->NewNameEdit()->isReadOnly());
        // Changed before "No" on purpose: that answer sets the scope to mrsNone but still writes
        // the plain text choice back, as the checks after the dialog show.
        Form->PlainTextBox()->click();
        Form->NoBtn()->click();
      },
      QStringLiteral("TKyxPascalIRScopeForm-noBaseClass"));
  EXPECT_FALSE(yes);
  EXPECT_EQ(data.RenameScope(), mrsNone);
  EXPECT_TRUE(data.PlainText());
  EXPECT_TRUE(data.IncludeProlog());
}

TEST_F(RenameScopeDialog, YesWritesTheChosenScope) {
  struct TScopeCase {
    TPascalMemberRenameScope Opened;
    bool ChooseModule;
    TPascalMemberRenameScope Stored;
  };
  // The last case is the special one: the form reports mrsNone until it is answered, yet "Yes"
  // without a choice stores mrsClass. The second case opens on the class, clicks the module and
  // stores mrsModule.
  const TScopeCase cases[] = {
      {mrsClass, false, mrsClass}, {mrsClass, true, mrsModule}, {mrsModule, false, mrsModule}, {mrsNone, false, mrsClass}};
  // Only the first case saves a screenshot; the later ones pass an empty name.
  bool shot = false;
  for (const TScopeCase& c : cases) {
    TRenameScopeData data(ckField, QStringLiteral("FCount"), QStringLiteral("FTotal"), QStringLiteral("TCounter"),
                          c.Opened);
    const bool yes = EditScope(
        data,
        [&c](TKyxPascalIRScopeForm* Form) {
          EXPECT_EQ(Form->ClassRadio()->text(), "In methods for &class: TCounter");
          EXPECT_TRUE(Form->ClassRadio()->isEnabled());
          EXPECT_TRUE(Form->IncludePrologBox()->isEnabled());
          EXPECT_EQ(Form->RenameScope(), c.Opened);
          if (c.ChooseModule) Form->ModuleRadio()->click();
          Form->YesBtn()->click();
        },
        shot ? QString() : QStringLiteral("TKyxPascalIRScopeForm-classScope"));
    shot = true;
    EXPECT_TRUE(yes);
    EXPECT_EQ(data.RenameScope(), c.Stored) << int(c.Opened);
  }
}

}  // namespace
}  // namespace kyx
