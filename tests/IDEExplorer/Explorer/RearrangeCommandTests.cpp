// The editor command "Rearrange Members..." on the stand-in IDE with the explorer subsystem
// installed: it opens the "Rearrange Code" dialog for the class at the cursor, OK rewrites
// the class in the orders chosen as one undo step, and Cancel leaves the buffer alone.
#include "IDEExplorer/DelphiIDE/CommandModuleTestSupport.h"

#include "Editing/EditSynchronizers.h"
#include "Engine/SortingOpts.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/EditorToolsDM.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "IDEExplorer/Explorer/KyxExplorerSubsystem.h"
#include "IDEExplorer/Explorer/RearrangeFrm.h"
#include "Platform/Vcl/ActnList.h"
#include "Wizards/KyxSorters.h"
#include "support/gui/GuiTestSupport.h"

#include <QFile>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace kyx::test {
namespace {

// Line (1-based) of the class TShapes in tests/data/explorer/Rearrange.pas.
constexpr int ShapesLine = 9;

// A failed open is reported but does not stop the caller, which then gets empty data; ASSERT is
// not possible here because it needs a function returning void.
QByteArray ReadData(const QString& Name) {
  QFile file(TestDataDir() + QStringLiteral("/explorer/") + Name);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << Name.toStdString();
  return file.readAll();
}

using TFramedToolsModule = TFramedCommandModule<TEditorToolsDataModule>;

class RearrangeCommand : public CommandModuleTestBase<TFramedToolsModule> {
protected:
  void SetUp() override {
    CommandModuleTestBase::SetUp();
    Images = std::make_unique<TJarnexImagesDM>();
    // The sorting options, the sorters and the explorer subsystem start in this order, and
    // TearDown ends them in reverse.
    InitializeSortingOptions();
    InitializeKyxSorters();
    KyxExplorerSubsystemStartUp();
    // Lets the edits of one rewrite be taken back with a single Undo, which the OK test relies on.
    Host.SetUndoGrouping(true);
    Original = ReadData(QStringLiteral("Rearrange.pas"));
    Buffer = Host.OpenBuffer(Dir.File(QStringLiteral("Rearrange.pas")), Original.toStdString());
    TModuleInfo* info = Cache()->ReferToModuleInfo(Buffer->FileName());
    ASSERT_TRUE(info && info->ForceSynchronization());
    Host.SwitchTo(Buffer);
    // Gives the module tracker time to take up the buffer just switched to; the link is fetched
    // only afterwards.
    Advance(1000);
    Link = TopModuleTracker()->ModuleLink();
    ASSERT_TRUE(Link && Link->IsSynchronized());
    // Two lines below the class heading, 9 + 2 = 11, so the command finds the cursor within the
    // class.
    MoveCursor(Buffer, ShapesLine + 2);
  }
  void TearDown() override {
    KyxExplorerSubsystemShutDown();
    FinalizeKyxSorters();
    FinalizeSortingOptions();
    Images.reset();
    CommandModuleTestBase::TearDown();
  }
  // Reads the buffer afresh on each call, so it also shows the state after an Undo.
  QString Text() const { return QString::fromStdString(Host.BufferBytes(Buffer)); }

  std::unique_ptr<TJarnexImagesDM> Images;
  std::shared_ptr<ota::IOTAEditBuffer> Buffer;
  QByteArray Original;
};

TEST_F(RearrangeCommand, OKRewritesTheClassInTheChosenOrdersAsOneUndoStep) {
  EXPECT_EQ(Module->KyxRearrangeMembersAction->Caption(), QStringLiteral("Rearrange Members..."));
  QStringList intf, impl;
  // The first function opens the dialog, the second works on it while it is open. Names are copied
  // out there and compared after the dialog has closed.
  ASSERT_TRUE(RunModal([&] { Module->KyxRearrangeMembersAction->Execute(); },
                       [&](QWidget* D) {
                         auto* form = qobject_cast<TKvRearrangeForm*>(D);
                         ASSERT_NE(form, nullptr);
                         EXPECT_EQ(form->windowTitle(), QStringLiteral("Rearrange Code"));
                         EXPECT_EQ(form->ParentKind(), ckClass);
                         EXPECT_TRUE(form->SupportsVisibility());
                         // Both lists are taken before any action runs, since the actions below
                         // reorder them.
                         for (TCodeItem* item : form->IntfModel()->Items()) intf << item->Name();
                         for (TCodeItem* item : form->ImplModel()->Items()) impl << item->Name();
                         // The declarations are ordered first because the implementations then
                         // take their order from them.
                         form->Action(QStringLiteral("IntfDefClassAction"))->Execute();
                         form->Action(QStringLiteral("ImplFromIntfAction"))->Execute();
                         QTest::mouseClick(form->OKBtn(), Qt::LeftButton);
                       }));
  // What the module editor handed in: declarations in declaration order, implementations by line.
  EXPECT_EQ(intf, (QStringList{"FCount", "FName", "SetName", "Area", "Create", "Draw", "Draw", "Name", "Count"}));
  // Of the nine declarations, the two fields and two properties have no body, which leaves five.
  EXPECT_EQ(impl, (QStringList{"Draw", "Area", "SetName", "Create", "Draw"}));
  EXPECT_FALSE(Link->Synchronizer()->Editing());
  const QString expected = QString::fromUtf8(ReadData(QStringLiteral("golden/Rearrange.dialog.pas")));
  EXPECT_EQ(Text(), expected);
  // On a mismatch the actual text is saved, so that it can be compared with the golden file.
  if (Text() != expected) {
    QFile actual(ScreenshotDir() + QStringLiteral("/Rearrange.dialog.pas.actual"));
    if (actual.open(QIODevice::WriteOnly)) actual.write(Text().toUtf8());
  }
  // One Undo must bring back the whole original, however many edits the rewrite made.
  ASSERT_TRUE(Buffer->Undo());
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
}

TEST_F(RearrangeCommand, CancelAndOKWithoutAChangeLeaveTheBuffer) {
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "Cancel" : "OK");
    ASSERT_TRUE(RunModal([&] { Module->KyxRearrangeMembersAction->Execute(); },
                         [&](QWidget* D) {
                           auto* form = qobject_cast<TKvRearrangeForm*>(D);
                           ASSERT_NE(form, nullptr);
                           // Makes a pending change for Cancel to discard; the OK round leaves the
                           // order as it was opened.
                           if (cancel) form->Action(QStringLiteral("IntfAlphaAction"))->Execute();
                           QTest::mouseClick(cancel ? form->CancelBtn() : form->OKBtn(), Qt::LeftButton);
                         }));
    EXPECT_FALSE(Link->Synchronizer()->Editing());
    // Checked in each round, because the second one starts from the buffer the first has left.
    EXPECT_EQ(Text(), QString::fromUtf8(Original));
  }
}

}  // namespace
}  // namespace kyx::test
