// The options dialog of the started add-in: the tree of the pages that the library's main block
// registers, in the dialog's order, each page reached by its identifier with the add-in's own
// option objects loaded into it, and the field-to-property dialog as the module editors' hook.
#include "KyxInitialize.h"
#include "KyxLibrary.h"

#include "PlatformToolsAPI/HostTestSupport.h"

#include "Common/Kyx.DelphiVersions.h"
#include "Controls/ComCtrlsEx.TreeView.h"
#include "Editing/ModuleEditors.Items.h"
#include "IDEExplorer/Options/FieldToPropertyOptionsFrm.h"
#include "Options/Kyx.Options.Form.h"
#include "ToolsApi/Kyx.ToolsApiHelper.h"
#include "World/Timers.h"
#include "support/gui/GuiTestSupport.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace kyx::test {
namespace addinoptions {

// Walks the subtree depth first, a parent before its children, and writes one line per node with
// two spaces of indent per level. "Parsing", a child of the top-level "Pascal", comes out at depth
// 1 as "  Parsing" plus a newline, so one string comparison covers captions, nesting and order
// alike.
QString TreeText(const TTreeNode* Node, int Depth) {
  QString text = QString(Depth * 2, QLatin1Char(' ')) + Node->Text() + QLatin1Char('\n');
  for (int i = 0; i < Node->Count(); ++i) text += TreeText(Node->Item(i), Depth + 1);
  return text;
}

// Brings the add-in's library up on the test host without the wizard entry point, so that the
// tests can query EnvOptionsRegistry() directly. TearDown undoes the steps in reverse, with the
// base class last because Host supplies the services.
class AddinOptionsDialog : public THostTest {
protected:
  void SetUp() override {
    THostTest::SetUp();
    // The global services have to be in place before the library starts and the pages are
    // registered.
    BorlandIDEServices = Host.Services();
    FinalizeTimers();
    KyxLibraryStartUp(ideBDS23);
    // Finalized here and again in TearDown, so that Initialize registers the pages anew for every
    // test; the exact count expected below depends on that.
    FinalizeEnvOptionsRegistry();
    TKyxInitialize::Initialize();
  }
  void TearDown() override {
    FinalizeEnvOptionsRegistry();
    KyxLibraryShutDown();
    BorlandIDEServices.reset();
    THostTest::TearDown();
  }
};

TEST_F(AddinOptionsDialog, TheTreeOfTheRegisteredPages) {
  // The count and the text are separate checks: the registry counts 25 forms while the expected
  // tree has 26 rows, so a new page may need both changed.
  EXPECT_EQ(EnvOptionsRegistry().Count(), 25);
  // The dialog is built but not run modally; the test owns it, and the view below is valid only
  // while it lives.
  std::unique_ptr<TOptionsShellForm> dialog = EnvOptionsRegistry().BuildDialog(QStringLiteral("General"));
  QString tree;
  TTreeViewEx* view = dialog->TreeView();
  // The cast is unchecked and relies on the view holding TTreeNode items only.
  for (int i = 0; i < view->topLevelItemCount(); ++i) tree += TreeText(static_cast<TTreeNode*>(view->topLevelItem(i)), 0);
  EXPECT_EQ(tree, QStringLiteral("About\n"
                                 "Project options\n"
                                 "General\n"
                                 "  Display\n"
                                 "  Searching\n"
                                 "  Documentation\n"
                                 "  Ruvi Zizozez\n"
                                 "  Delphi Editor\n"
                                 "Pascal\n"
                                 "  Parsing\n"
                                 "  Editing\n"
                                 "  RedivedErivivo\n"
                                 "  New Entities\n"
                                 "  Sorting\n"
                                 "  Code Snippets\n"
                                 "  Win32 Eventhandlers\n"
                                 "Key bindings\n"
                                 "  Indexer Shortcuts\n"
                                 "  Explorer Shortcuts\n"
                                 "History\n"
                                 "Excluded\n"
                                 "String conversion\n"
                                 "  String scanner\n"
                                 "Usage report\n"
                                 "IDE Integration\n"
                                 "Kyx Debugging\n"));
}

// Identifier, class and caption are independent of each other: "LiveMetrics", for example, selects
// the row "Ruvi Zizozez".
TEST_F(AddinOptionsDialog, ExecuteOpensEachLaterPageByItsIdentifier) {
  const struct {
    const char* ID;
    const char* Class;
    const char* Caption;
  } cases[] = {
      {"Searching", "kyx::TKyxSearchOptionsForm", "Searching"},
      {"LiveMetrics", "kyx::TKyxMetricsOptionsForm", "Ruvi Zizozez"},
      {"IDEEditor", "kyx::TKyxCursorIndicatorOptionsForm", "Delphi Editor"},
      {"PascalPreferences", "kyx::TKyxPascalPrefsForm", "New Entities"},
      {"PascalCode Snippets", "kyx::TPascalCodeSnippetsForm", "Code Snippets"},
      {"MethodProperty", "kyx::TKyxMethodPropertyOptionsForm", "Win32 Eventhandlers"},
      {"ResourceStringWizard", "kyx::TResStrOptionsForm", "String conversion"},
      {"StringScanFilterOptions", "kyx::TKvStringScanOptionsForm", "String scanner"},
      {"ProjectOptions", "kyx::TKyxProjectOptionsFrame", "Project options"},
      // The identifiers the live documentation window and the explorer open the dialog with.
      {"Documentation", "kyx::TKyxDocOptionsForm", "Documentation"},
      {"Display", "kyx::TKyxDisplayOptionsForm", "Display"},
      {"PascalLanguage", "kyx::TKyxPascalOptionsForm", "Parsing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ID);
    // Starts as true so that the final check proves Execute itself returned false after the
    // rejection.
    bool ok = true;
    EXPECT_TRUE(RunModal([&] { ok = EnvOptionsRegistry().Execute(QString::fromLatin1(c.ID)); },
                         [&](QWidget* Dialog) {
                           // A failed ASSERT returns from this lambda only, not from the test, and
                           // requires the lambda to return void.
                           auto* shell = qobject_cast<TOptionsShellForm*>(Dialog);
                           ASSERT_NE(shell, nullptr);
                           ASSERT_NE(shell->CurrentOptionsForm(), nullptr);
                           // The meta-object gives the namespace-qualified name of the most
                           // derived class that has Q_OBJECT.
                           EXPECT_STREQ(shell->CurrentOptionsForm()->metaObject()->className(), c.Class);
                           EXPECT_EQ(shell->TreeView()->Selected()->Text(), QString::fromLatin1(c.Caption));
                           // Ends the modal loop, letting Execute return.
                           shell->reject();
                         }));
    EXPECT_FALSE(ok);
  }
}

TEST_F(AddinOptionsDialog, TheFieldToPropertyDialogIsTheModuleEditorsHook) {
  using THookProc = bool (*)(TFieldToPropertyOptions&);
  // target() yields null unless the stored callable has exactly this type, so a lambda wrapping
  // the same function would fail here too.
  const THookProc* hook = FieldToPropertyOptionsHook.target<THookProc>();
  ASSERT_NE(hook, nullptr);
  EXPECT_EQ(*hook, &GetFieldToPropertyOptions);
}

}  // namespace addinoptions
}  // namespace kyx::test
