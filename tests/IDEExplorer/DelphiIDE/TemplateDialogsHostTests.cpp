// The template dialogs reached from the add-in's commands on the stand-in host: "Multi line
// surround wizard..." decorates each selected line with the texts of its dialog, and the
// template menus' "Edit ..." items of "Surround With Template" and "Insert Attributes..." open
// the template editor for their store.
#include "CommandModuleTestSupport.h"
#include "TopModuleTrackerTestSupport.h"

#include "Controls/KindBtns.h"
#include "Engine/Surrounds.h"
#include "Platform/Rtl/SysUtils.h"
#include "IDEExplorer/DelphiIDE/EditorToolsDM.h"
#include "WizardForms/MultiLineSurroundFrm.h"
#include "WizardForms/SnippetEdtFrm.h"
#include "Wizards/SurroundHandler.h"
#include "World/Kyx.HistoryManager.h"
#include "World/Kyx.Messaging.Dialogs.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <string>

namespace kyx::test {
namespace {

// Line (1-based) of the first of the two "  Other;" lines of TOuter.DoIt in
// tests/data/delphiide/EntitySignatures.pas.
constexpr int DoItFirstLine = 49;

using TTemplateToolsModule = TFramedCommandModule<TEditorToolsDataModule>;

// Services and forms that the template commands need are started around each test, and the helpers
// act as the user. The commands block while a menu or dialog is open, so a callback has to drive
// the window from inside that call.
class TemplateDialogsHostTest : public CommandModuleTestBase<TTemplateToolsModule> {
protected:
  // The variable is set while the fixture is constructed, before SetUp starts the forms and
  // handlers, so a later lookup of the user data folder finds the temporary one.
  TemplateDialogsHostTest()
      : FData("XDG_DATA_HOME", FDir.File(QStringLiteral("data")).toUtf8()) {}
  void SetUp() override {
    CommandModuleTestBase::SetUp();
    ResetEmbraceSnippetsFolder();
    FinalizeHistoryManager();
    InitializeSurroundHandler();
    InitializeMultiLineSurroundForm();
    InitializeSnippetEditorForm();
    InitializeDialogMessagingHandler(nullptr, {}, {}, ExecMenuChoice);
  }
  // Undoes SetUp in the opposite order and ends with the base class, so nothing is finalized while
  // something started after it is still up.
  void TearDown() override {
    FinalizeDialogMessagingHandler();
    FinalizeSnippetEditorForm();
    FinalizeMultiLineSurroundForm();
    FinalizeSurroundHandler();
    FinalizeHistoryManager();
    ResetEmbraceSnippetsFolder();
    CommandModuleTestBase::TearDown();
  }
  // Selects the whole lines First to Last (1-based).
  static void SelectLines(const std::shared_ptr<ota::IOTAEditBuffer>& Buffer, int First, int Last) {
    const auto Block = Buffer->TopView()->Block();
    Block->SetStyle(ota::btNonInclusive);
    MoveCursor(Buffer, First, 1);
    Block->BeginBlock();
    MoveCursor(Buffer, Last + 1, 1);
    Block->EndBlock();
    Block->SetVisible(true);
  }
  // Runs Command; once its menu shows, chooses the item captioned Caption, then hands the
  // template editor that opens to Drive. True when both were driven.
  bool ChooseEditItem(const std::function<void()>& Command, const QString& Caption,
                      const std::function<void(TKvSnippetEditorForm*)>& Drive) {
    bool chosen = false;
    bool driven = false;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(10);
    // Command does not return while its menu or the editor is open. The timer fires inside their
    // event loops, so the choosing and the driving have to happen in this callback.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      // One limit of five seconds covers the menu and the editor together. Closing what is open
      // ends the waiting event loop, without which Command would not return.
      if (clock.elapsed() > 5000) {
        poll.stop();
        ADD_FAILURE() << "nothing appeared";
        if (QWidget* open = QApplication::activePopupWidget()) open->close();
        if (QWidget* open = QApplication::activeModalWidget()) open->close();
        return;
      }
      // The flag keeps a later tick from picking the item again while the menu is still the active
      // popup.
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); menu && !chosen) {
        for (QAction* action : menu->actions())
          if (action->text() == Caption) {
            chosen = true;
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
            return;
          }
        ADD_FAILURE() << "no item " << Caption.toStdString();
        menu->close();
        poll.stop();
        return;
      }
      // The cast gives null for a missing modal widget or another kind of dialog, and the poll
      // then looks again 10 ms later.
      if (auto* form = qobject_cast<TKvSnippetEditorForm*>(QApplication::activeModalWidget())) {
        // Stopped before Drive runs, so that an event loop inside Drive cannot enter this callback
        // a second time.
        poll.stop();
        driven = true;
        Drive(form);
        // Drive may do no more than read the form, so one still open is rejected here to let
        // Command return.
        if (form->isVisible()) form->reject();
      }
    });
    poll.start();
    Command();
    poll.stop();
    return chosen && driven;
  }

  // Declared before FData, whose initializer takes its path from FDir: members are constructed in
  // declaration order and destroyed in reverse.
  TempDir FDir;
  ScopedEnv FData;
};

TEST_F(TemplateDialogsHostTest, TheMultiLineWizardDecoratesEachSelectedLine) {
  const auto Buffer = OpenSettled();
  SelectLines(Buffer, DoItFirstLine, DoItFirstLine + 1);
  const std::string Before = Host.BufferBytes(Buffer);
  const bool shown = RunModal([&] { Module->KyxMultiLineSurroundActionExecute(nullptr); },
                              [](QWidget* Dialog) {
                                auto* form = qobject_cast<TKvMultiLineSurroundTemplateForm*>(Dialog);
                                ASSERT_NE(form, nullptr);
                                form->PrefixCombo()->setCurrentText(QStringLiteral("Log('"));
                                form->SuffixCombo()->setCurrentText(QStringLiteral("');"));
                                form->ConvertBox()->setChecked(true);
                                form->OKBtn()->click();
                              });
  ASSERT_TRUE(shown);
  std::string Expected = Before;
  const std::string Lines = "  Other;\r\n  Other;\r\n";
  // The search starts at the method's heading, so an equal pair of lines earlier in the unit is
  // not taken. A missing heading gives npos, and a search from npos gives npos again, so the
  // assertion below covers both cases.
  const std::size_t At = Expected.find(Lines, Expected.find("procedure TOuter.DoIt"));
  ASSERT_NE(At, std::string::npos);
  // The prefix goes between the indent and the text: two spaces and "Other;" become two spaces and
  // "Log('Other;');".
  Expected.replace(At, Lines.size(), "  Log('Other;');\r\n  Log('Other;');\r\n");
  EXPECT_EQ(Host.BufferBytes(Buffer), Expected);
  EXPECT_EQ(HistoryManager().GetHistory(QStringLiteral("MultiLinePrefix")).Get(0), QStringLiteral("Log('"));
  // Cancel changes nothing.
  SelectLines(Buffer, DoItFirstLine, DoItFirstLine + 1);
  // The action method is called directly, so the EAbort of the cancelled dialog arrives here and
  // has to be caught.
  bool aborted = false;
  RunModal(
      [&] {
        try {
          Module->KyxMultiLineSurroundActionExecute(nullptr);
        } catch (const EAbort&) {
          aborted = true;  // the silent end the action's guard drops
        }
      },
      [](QWidget* Dialog) { static_cast<QDialog*>(Dialog)->reject(); });
  EXPECT_TRUE(aborted);
  EXPECT_EQ(Host.BufferBytes(Buffer), Expected);
}

TEST_F(TemplateDialogsHostTest, TheTemplateMenusOpenTheTemplateEditorForTheirStore) {
  const auto Buffer = OpenSettled();
  MoveCursor(Buffer, DoItFirstLine);
  const std::string Before = Host.BufferBytes(Buffer);
  QString caption;
  EXPECT_TRUE(ChooseEditItem([&] { Module->KyxEmbraceWithTemplateActionExecute(nullptr); },
                             QStringLiteral("Edit Surround templates"),
                             [&](TKvSnippetEditorForm* Form) { caption = Form->windowTitle(); }));
  EXPECT_EQ(caption, QStringLiteral("Edit Surround templates"));
  // The variable still holds the first title, so the comparison below fails unless the second form
  // overwrites it.
  EXPECT_TRUE(ChooseEditItem([&] { Module->KyxAttributesWizardActionExecute(nullptr); },
                             QStringLiteral("Edit Attribute presets"),
                             [&](TKvSnippetEditorForm* Form) { caption = Form->windowTitle(); }));
  EXPECT_EQ(caption, QStringLiteral("Edit Attribute presets"));
  EXPECT_EQ(Host.BufferBytes(Buffer), Before);
}

}  // namespace
}  // namespace kyx::test
