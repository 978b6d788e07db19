// The explorer's in-place rename as a user runs it in the stand-in IDE with its undo grouping:
// F2 on a member row, the new name typed, Enter, the rename scope dialog answered with its
// own button; then one undo of the host's buffer gives back the text as it was, declaration,
// heading and calls alike.
#include "ExplorerTestHost.h"

#include "IDEExplorer/DelphiIDE/TopModuleTrackerTestSupport.h"

#include "Caches/ModuleCaches.h"
#include "Controls/ASListView.h"
#include "Controls/ASTreeView.h"
#include "Controls/KindBtns.h"
#include "Editing/EditingOptions.h"
#include "Editing/JarnexEditors.h"
#include "Editing/ModuleEditors.h"
#include "Engine/PropLinks.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/Options/Kyx.PascalIRScope.Form.h"
#include "OptionsModel/JarnexOpts.h"
#include "ToolsApi/UsageLogger.h"
#include "World/Editable.h"
#include "support/gui/GuiTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

// Bump is called in the class's methods, the property's accessors in its code: each rename
// asks for the scope of its ripple.
const char* const RenameUndoUnit =
    "unit RenameUndo;\r\n"
    "\r\n"
    "interface\r\n"
    "\r\n"
    "type\r\n"
    "  TCounter = class\r\n"
    "  private\r\n"
    "    FCount: Integer;\r\n"
    "    function GetTotal: Integer;\r\n"
    "    procedure SetTotal(Value: Integer);\r\n"
    "  public\r\n"
    "    procedure Bump;\r\n"
    "    procedure BumpTwice;\r\n"
    "    property Total: Integer read GetTotal write SetTotal;\r\n"
    "  end;\r\n"
    "\r\n"
    "implementation\r\n"
    "\r\n"
    "function TCounter.GetTotal: Integer;\r\n"
    "begin\r\n"
    "  Result := FCount;\r\n"
    "end;\r\n"
    "\r\n"
    "procedure TCounter.SetTotal(Value: Integer);\r\n"
    "begin\r\n"
    "  FCount := Value;\r\n"
    "end;\r\n"
    "\r\n"
    "procedure TCounter.Bump;\r\n"
    "begin\r\n"
    "  SetTotal(GetTotal + 1);\r\n"
    "end;\r\n"
    "\r\n"
    "procedure TCounter.BumpTwice;\r\n"
    "begin\r\n"
    "  Bump;\r\n"
    "  Bump;\r\n"
    "  Total := Total + 0;\r\n"
    "end;\r\n"
    "\r\n"
    "end.\r\n";

class ExplorerRenameUndoTest : public TopModuleTrackerTestBase {
protected:
  void SetUp() override {
    TopModuleTrackerTestBase::SetUp();
    InitializePropLinks();
    InitializeEditable();
    // The rename scope question is the real dialog, as kyx-host shows it.
    InitializeKyxPascalIRScopeForm();
    FSavedMode = JarnexOptions()->ContentsDisplayMode();
    FSavedLayout = JarnexOptions()->Layout();
    FSavedDefaultClass = JarnexOptions()->SelectDefaultClass();
    Host.SetUndoGrouping(true);
    JarnexOptions()->SetContentsDisplayMode(dmCode);
    JarnexOptions()->SetLayout(0);
    JarnexOptions()->SetSelectDefaultClass(false);
    ResetEditingOptions();
    CurrentEntityTrackerStartUp();
    UsageLoggerStartUp();
    Explorer = std::make_unique<TExplorerTestHost>();
  }
  void TearDown() override {
    Explorer.reset();
    UsageLoggerShutDown();
    CurrentEntityTrackerShutDown();
    JarnexOptions()->SetContentsDisplayMode(FSavedMode);
    JarnexOptions()->SetLayout(FSavedLayout);
    JarnexOptions()->SetSelectDefaultClass(FSavedDefaultClass);
    ResetEditingOptions();
    ResetAddinSubsystems();
    FinalizeKyxPascalIRScopeForm();
    FinalizeEditable();
    FinalizePropLinks();
    TopModuleTrackerTestBase::TearDown();
  }

  void Open() {
    Buffer = Host.OpenBuffer(Dir.File(QStringLiteral("RenameUndo.pas")), RenameUndoUnit);
    TModuleInfo* Info = Cache()->ReferToModuleInfo(Buffer->FileName());
    ASSERT_TRUE(Info && Info->ForceSynchronization());
    Host.SwitchTo(Buffer);
    Advance(1000);
    if (!Explorer->Window()->isVisible()) Explorer->Show();
    Frame()->ContentsTree()->FullExpand();
  }
  // The parse and the explorer caught up with the buffer, as after a typing pause.
  void Settle() {
    if (TModuleInfo* Info = Cache()->ReferToModuleInfo(Buffer->FileName())) Info->ForceSynchronization();
    Advance(1000);
    Frame()->RefreshWhenStale();
    Frame()->ContentsTree()->FullExpand();
  }
  TKvExplorerForm* Frame() const { return Explorer->Frame(); }
  QString Text() const { return QString::fromStdString(Host.BufferBytes(Buffer)); }

  void SelectClass(const QString& Name) {
    TTreeNode* Found = nullptr;
    const std::function<void(TTreeNode*)> Walk = [&](TTreeNode* Node) {
      if (!Found && Node->Text() == Name) Found = Node;
      for (int I = 0; I < Node->Count() && !Found; ++I) Walk(Node->Item(I));
    };
    TTreeViewEx* Tree = Frame()->ContentsTree();
    for (int I = 0; I < Tree->topLevelItemCount() && !Found; ++I) Walk(static_cast<TTreeNode*>(Tree->topLevelItem(I)));
    ASSERT_NE(Found, nullptr) << Frame()->ContentsOutline().toStdString();
    Tree->SetSelected(Found);
    Frame()->ContentsTreeChange(Found);
  }
  int RowOf(const QString& Name) const {
    TDisplayCache& D = Frame()->Details();
    for (int I = 0; I < D.Count(); ++I)
      if (D.CodeItems(I) && D.CodeItems(I)->Name() == Name) return I;
    return -1;
  }

  // F2 on the member's row, the new name typed, Enter; every scope question answered with
  // "Yes" (class scope) by a click, as a user does. Returns the number of questions.
  int RenameRow(const QString& Member, const QString& NewName) {
    SelectClass(QStringLiteral("TCounter"));
    const int Row = RowOf(Member);
    EXPECT_GE(Row, 0) << Member.toStdString() << " in " << Frame()->DetailsRows().join(u'|').toStdString();
    if (Row < 0) return 0;
    TListView* List = Frame()->DetailsList();
    List->ClearSelection();
    List->Items().Item(Row)->SetSelected(true);
    List->SetItemFocused(List->Items().Item(Row));
    // F2: the member list's rename action.
    Frame()->RenameMemberActionExecute();
    QApplication::processEvents();
    QLineEdit* Editor = List->EditorWidget();
    EXPECT_NE(Editor, nullptr) << "F2 opened no edit box";
    if (!Editor) return 0;
    Editor->setText(NewName);
    int Questions = 0;
    QTimer Answer;
    Answer.setInterval(10);
    QObject::connect(&Answer, &QTimer::timeout, [&] {
      auto* Form = qobject_cast<TKyxPascalIRScopeForm*>(QApplication::activeModalWidget());
      if (!Form || !Form->isVisible()) return;
      ++Questions;
      if (Questions == 1) SaveScreenshot(Form, QStringLiteral("TKyxPascalIRScopeForm-explorer-rename"));
      Form->ClassRadio()->setChecked(true);
      QTest::mouseClick(Form->YesBtn(), Qt::LeftButton);
    });
    Answer.start();
    QTest::keyClick(Editor, Qt::Key_Return);
    for (int I = 0; I < 50 && Frame()->InplaceEditing(); ++I) QApplication::processEvents();
    Answer.stop();
    EXPECT_FALSE(Frame()->InplaceEditing());
    return Questions;
  }

  // Renames Member to NewName through the list, answering Questions scope questions; the
  // result holds the lines Renamed and no Member; one undo restores the text, and it was the
  // only undo step.
  void ExpectOneUndoStep(const QString& Member, const QString& NewName, int Questions,
                         const std::vector<const char*>& Renamed) {
    const QString Original = Text();
    EXPECT_EQ(RenameRow(Member, NewName), Questions);
    const QStringList Lines = Text().split(QStringLiteral("\r\n"));
    for (const char* Line : Renamed) EXPECT_TRUE(Lines.contains(QString::fromUtf8(Line))) << Line << "\n" << Text().toStdString();
    EXPECT_FALSE(Text().contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(Member)))) << Text().toStdString();
    // One Ctrl+Z: everything the rename wrote.
    ASSERT_TRUE(Buffer->Undo());
    EXPECT_EQ(Text(), Original);
    EXPECT_FALSE(Buffer->Undo()) << "the rename was more than one undo step";
    EXPECT_EQ(Text(), Original);
  }

  std::unique_ptr<TExplorerTestHost> Explorer;
  std::shared_ptr<ota::IOTAEditBuffer> Buffer;

private:
  TContentsDisplayMode FSavedMode = dmCode;
  int FSavedLayout = 0;
  bool FSavedDefaultClass = false;
};

TEST_F(ExplorerRenameUndoTest, OneUndoTakesBackTheWholeRenameOfAMethod) {
  Open();
  ExpectOneUndoStep(QStringLiteral("Bump"), QStringLiteral("Step"), 1,
                    {"    procedure Step;", "procedure TCounter.Step;", "  Step;"});
}

TEST_F(ExplorerRenameUndoTest, OneUndoTakesBackThePropertyRenameWithItsAccessors) {
  // The accessors are renamed with the property, each with its question.
  Open();
  ExpectOneUndoStep(QStringLiteral("Total"), QStringLiteral("Amount"), 3,
                    {"    property Amount: Integer read GetAmount write SetAmount;", "function TCounter.GetAmount: Integer;",
                     "  SetAmount(GetAmount + 1);", "  Amount := Amount + 0;"});
}

}  // namespace
}  // namespace kyx::test
