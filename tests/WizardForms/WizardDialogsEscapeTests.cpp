// Escape closes each of the wizards' dialogs with Cancel, wherever the focus is.
#include "Engine/ResStrUtils.h"
#include "WizardForms/ActionShortcutWizardFrm.h"
#include "WizardForms/DelphiOperatorsFrm.h"
#include "WizardForms/Kyx.StringWizard.Form.h"
#include "WizardForms/KvSpellDialogs.h"
#include "WizardForms/PastePrototypeFrm.h"
#include "WizardForms/RenameLocalFrm.h"
#include "WizardForms/ResClauseEdt.h"
#include "WizardForms/ResStrScopeFrm.h"
#include "WizardForms/ShCutWizFrm.h"
#include "Platform/Vcl/Dialogs.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <functional>
#include <memory>

namespace kyx {
namespace {

// Pairs a trace label with a factory. Create runs inside the loop, so the dialogs exist one at a
// time; it returns an owning raw pointer that the caller must take over.
struct EscapeCase {
  const char* Name;
  std::function<QDialog*()> Create;
};

// Serves forms that TBaseForm::Create can build without arguments; a dialog with constructor
// arguments needs its own lambda.
template <typename T>
EscapeCase Dialog(const char* Name) {
  return {Name, [] { return static_cast<QDialog*>(TBaseForm::Create<T>()); }};
}

TEST(WizardDialogsEscape, EscapeClosesEachDialogWithCancel) {
  // The string identifiers form reads the resource-string options.
  InitializeResStrUtils();
  // The destructor also runs when an ASSERT leaves the test early, and after the loop's dialogs
  // are gone.
  struct TFinalize {
    ~TFinalize() { FinalizeResStrUtils(); }
  } finalize;
  const EscapeCase cases[] = {
      Dialog<TDelphiOperatorsForm>("operators"),
      {"spelling options",
       [] {
         return static_cast<QDialog*>(new TKvSpellOptionsDialog({}, QStringLiteral("Check as you type"),
                                                                {QStringLiteral("Kyx")}, QStringLiteral("en_GB")));
       }},
      Dialog<TKyxPastePrototypeForm>("paste prototype"), Dialog<TKyxRenameLocalForm>("rename local"),
      Dialog<TKvResClauseEditorForm>("resource clause"), Dialog<TKvResStrScopeForm>("resource string scope"),
      Dialog<TKvIdentEditForm>("string identifiers"), Dialog<TKvSpellCheckDialog>("spell check"),
      Dialog<TShortCutWizardForm>("accelerator keys"), Dialog<TActionShortcutWizardForm>("action shortcuts"),
  };
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<QDialog> dialog(c.Create());
    ASSERT_NE(dialog, nullptr);
    // open() returns at once, whereas exec() would block before the key could be sent.
    dialog->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    // The key goes to the focused child, which could swallow Escape before the dialog sees it.
    // Without focus inside this dialog, the dialog itself gets the key.
    QTest::keyClick(focus && focus->window() == dialog.get() ? focus : dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    // Being hidden is not enough, as a dialog closed with another result would be hidden too.
    EXPECT_EQ(dialog->result(), mrCancel);
  }
}

}  // namespace
}  // namespace kyx
