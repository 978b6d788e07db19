// Escape closes each of the add-in's small dialogs with its cancelling answer (Cancel, or No
// for a question), wherever the focus is.
#include "Controls/HintDirFrm.h"
#include "IDEExplorer/Editors/Kyx.ParamWizard.Form.h"
#include "IDEExplorer/Options/KvTypePresetsFrm.h"
#include "IDEExplorer/Options/Kyx.PascalIRScope.Form.h"
#include "IDEExplorer/Search/SearchTypeFrm.h"
#include "Platform/Vcl/Dialogs.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <functional>
#include <memory>

namespace kyx {
namespace {

// Opens one dialog after another, sends Escape to it and checks that it closes with the expected
// result. Each case holds a factory instead of a dialog, so a dialog is created when its turn
// comes and deleted before the next one.
struct EscapeCase {
  const char* Name;
  std::function<QDialog*()> Create;
  TModalResult Expected = mrCancel;
};

// Only the form type varies between the cases; the answer is mrCancel unless a case names another.
template <typename T>
EscapeCase Dialog(const char* Name, TModalResult Expected = mrCancel) {
  return {Name, [] { return static_cast<QDialog*>(TBaseForm::Create<T>()); }, Expected};
}

TEST(AddinDialogsEscape, EscapeClosesEachDialogWithItsCancellingAnswer) {
  const EscapeCase cases[] = {
      Dialog<TKyxPascalIRScopeForm>("rename scope", mrNo),
      Dialog<TKvTypePresetsForm>("predefined types"),
      Dialog<TKvHintDirsForm>("hint directives"),
      Dialog<TKvParamWizardForm>("parameter wizard"),
      Dialog<TSearchTypeForm>("search type"),
  };
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<QDialog> dialog(c.Create());
    ASSERT_NE(dialog, nullptr);
    // open() returns at once, where exec() would block before the key could be sent.
    dialog->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    // The focus may be missing or in another window; then the dialog itself gets the key.
    QTest::keyClick(focus && focus->window() == dialog.get() ? focus : dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), c.Expected);
  }
}

}  // namespace
}  // namespace kyx
