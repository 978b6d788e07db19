// The explorer's go-to commands in the test host over the stand-in IDE, with the units of
// tests/data/explorer/goto/: Goto Ancestor (also from Backspace in the tree), Go to inherited
// method, the property accessors, the deferred reference navigation, the not-found message,
// opening modules and dropped files.
#include "ExplorerTestHost.h"

#include "IDEExplorer/DelphiIDE/TopModuleTrackerTestSupport.h"

#include "Caches/FileModuleCaches.h"
#include "Caches/ModuleCaches.h"
#include "Controls/ASListView.h"
#include "Controls/ASTreeView.h"
#include "Editing/KyxHistories.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/PropLinks.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "Parser/KyxMetrics.h"
#include "Platform/Vcl/ActnList.h"
#include "ToolsApi/OTAUtils.h"
#include "World/Kyx.Exceptions.h"
#include "support/gui/GuiTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

// A unit that cannot be opened is reported as a non-fatal failure and yields an empty array,
// because the ASSERT macros return without a value and so cannot be used in a function that
// returns one.
QByteArray GotoFixture(const QString& Unit) {
  QFile F(TestDataDir() + QStringLiteral("/explorer/goto/") + Unit + QStringLiteral(".pas"));
  EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Unit.toStdString();
  return F.readAll();
}

// Holds the process-wide state these tests share: the metrics and explorer options, the history
// filter, the entity tracker and one explorer host. A test puts units in place with Cached or
// OpenUnit, picks a starting point with Select, fires a command through Run or Refusal, and reads
// the outcome back with ShownModule, SelectedContents and FocusedMember.
class ExplorerGotoTest : public TopModuleTrackerTestBase {
protected:
  void SetUp() override {
    TopModuleTrackerTestBase::SetUp();
    InitializeKyxMetrics();
    InitializePropLinks();
    // The options outlive a single test, so their values are saved before they are overwritten and
    // TearDown puts them back. They are read after the metrics have been initialised.
    FSavedForce = KyxMetricsOptions()->ForceVisible();
    FSavedMode = JarnexOptions()->ContentsDisplayMode();
    FSavedDefaultClass = JarnexOptions()->SelectDefaultClass();
    KyxMetricsOptions()->SetForceVisible(false);
    JarnexOptions()->SetContentsDisplayMode(dmCode);
    JarnexOptions()->SetSelectDefaultClass(false);
    FSavedHistoryFilter = KyxHistoryOptions().Filter();
    // The jumps whose history growth is checked land on a class and one of its methods, such as
    // TGotoBase with Paint, and both kinds are in this filter.
    KyxHistoryOptions().SetFilter(TCodeItems{ckClass, ckMethod});
    CurrentEntityTrackerStartUp();
    // Created last, so the explorer starts with the options already set and the tracker already
    // running.
    Explorer = std::make_unique<TExplorerTestHost>();
  }
  void TearDown() override {
    // The host must go first and explicitly. Left to the destructor of the fixture, it would
    // outlive the tracker, the prop links and the metrics, which are shut down below.
    Explorer.reset();
    CurrentEntityTrackerShutDown();
    KyxHistoryOptions().SetFilter(FSavedHistoryFilter);
    KyxMetricsOptions()->SetForceVisible(FSavedForce);
    JarnexOptions()->SetContentsDisplayMode(FSavedMode);
    JarnexOptions()->SetSelectDefaultClass(FSavedDefaultClass);
    FinalizePropLinks();
    FinalizeKyxMetrics();
    TopModuleTrackerTestBase::TearDown();
  }

  // The unit written to the test folder and parsed into the cache, not opened in the editor.
  QString Cached(const QString& Unit) {
    const QString Path = Dir.Write(Unit + QStringLiteral(".pas"), GotoFixture(Unit));
    TModuleInfo* Info = Cache()->ReferToModuleInfo(Path);
    // The null check comes first, so a path without module info fails the expectation instead of
    // crashing. The path is returned either way, for later lookups of the editor.
    EXPECT_TRUE(Info && Info->ForceSynchronization()) << Unit.toStdString();
    return Path;
  }
  // The unit opened in the editor from its file, the tracker settled on it, the window shown.
  void OpenUnit(const QString& Unit) {
    const QString Path = Dir.Write(Unit + QStringLiteral(".pas"), GotoFixture(Unit));
    // The buffer gets the same bytes as the file on disk, so positions computed from the fixture
    // text also hold in the editor.
    const auto B = Host.OpenBuffer(Path, GotoFixture(Unit).toStdString());
    // The lookup uses the name the buffer reports, so that the parsed module belongs to the buffer
    // that is activated next. Parsing is forced before the switch, so the tracker moves to a unit
    // that is already synchronised.
    TModuleInfo* Info = Cache()->ReferToModuleInfo(B->FileName());
    EXPECT_TRUE(Info && Info->ForceSynchronization());
    Host.SwitchTo(B);
    Advance(1000);
    if (!Explorer->Window()->isVisible()) Explorer->Show();
  }
  TKvExplorerForm* Frame() const { return Explorer->Frame(); }
  QString ShownModule() const { return QFileInfo(Frame()->GetModuleLink()->GetModuleID()).fileName(); }
  // An empty name stands for no selection, so a comparison with an expected class fails cleanly
  // instead of dereferencing null.
  QString SelectedContents() const {
    TCodeItem* Item = Frame()->GetSelectedContents();
    return Item ? Item->Name() : QString();
  }
  QString FocusedMember() const {
    TCodeItem* Item = Frame()->GetFocusedMember();
    return Item ? Item->Name() : QString();
  }
  // Selects the container, then focuses its member row Member (when given).
  void Select(const QString& Container, const QString& Member = QString()) {
    // A failed assertion leaves this helper but not the calling test, which runs on with the old
    // selection. Later failures in such a test may just follow from this one.
    ASSERT_TRUE(Frame()->SelectContainerOnName(Container, ClassKinds)) << Container.toStdString();
    if (Member.isEmpty()) return;
      // The index in Details() is also used as the row index in the list, so both must be in the
      // same order. With members of equal name, the first one wins.
      for (int I = 0; I < Frame()->Details().Count(); ++I) {
      if (Frame()->Details().CodeItems(I)->Name() != Member) continue;
      // A row object of the list is only good until the next call of the list.
      Frame()->DetailsList()->ClearSelection();
      // The old focus is dropped along with the old selection, so that the requested row ends up
      // as the one focused and selected row. The row is fetched after these calls for the reason
      // given above.
      Frame()->DetailsList()->SetItemFocused(nullptr);
      TListItem* Row = Frame()->DetailsList()->Items().Item(I);
      Row->SetFocused(true);
      // Focus and selection are separate states: FocusedMember reads the first, GetSelectedMembers
      // the second, so both are set as a click would set them.
      Row->SetSelected(true);
      return;
    }
    FAIL() << "no row " << Member.toStdString();
  }
  // Goes through the named action, as a menu or shortcut would, while the Refusal checks call the
  // handlers directly. The name must exist on the frame, since the result is used at once.
  void Run(const char* Action) { Frame()->FindAction(QLatin1StringView(Action))->Execute(); }
  // The message Action raises; empty when it raises none.
  QString Refusal(const std::function<void()>& Action) {
    // Just EKvToolsException is turned into text. Another exception type passes through and fails
    // the test, so it cannot be mistaken for a refusal.
    try {
      Action();
    } catch (const EKvToolsException& E) {
      return E.Message();
    }
    return QString();
  }
  // The value -1 means there is no history manager yet. It lies below every real count, so a
  // growth check also works when the manager first appears during a jump, for example from -1 to
  // 1.
  int HistoryCount() const { return KyxHistoryManagerExists() ? KyxHistoryManager().Count() : -1; }

  std::unique_ptr<TExplorerTestHost> Explorer;

private:
  bool FSavedForce = true;
  TContentsDisplayMode FSavedMode = dmCode;
  bool FSavedDefaultClass = false;
  TCodeItems FSavedHistoryFilter;
};

TEST_F(ExplorerGotoTest, GotoAncestorOpensTheBaseUnitWithTheFocusedMember) {
  const QString Base = Cached(QStringLiteral("GotoBase"));
  OpenUnit(QStringLiteral("GotoDerived"));
  Select(QStringLiteral("TGotoDerived"), QStringLiteral("Paint"));
  // Taken after Select, so the growth checked at the end comes from the command and not from
  // preparing the selection.
  const int History = HistoryCount();
  Run("GotoAncestorAction");
  // The editor opened the base unit, the tracker followed and the explorer shows it.
  EXPECT_NE(ToolsAPIUtils().GetSourceEditor(Base), nullptr);
  EXPECT_EQ(ShownModule(), QStringLiteral("GotoBase.pas"));
  EXPECT_EQ(SelectedContents(), QStringLiteral("TGotoBase"));
  EXPECT_EQ(FocusedMember(), QStringLiteral("Paint"));
  EXPECT_GT(HistoryCount(), History);
}

TEST_F(ExplorerGotoTest, GotoAncestorWithoutANamesakeSelectsOnlyTheClass) {
  Cached(QStringLiteral("GotoBase"));
  OpenUnit(QStringLiteral("GotoDerived"));
  Select(QStringLiteral("TGotoDerived"), QStringLiteral("Layout"));
  Run("GotoAncestorAction");
  EXPECT_EQ(SelectedContents(), QStringLiteral("TGotoBase"));
  EXPECT_NE(FocusedMember(), QStringLiteral("Layout"));
  // The name check above also passes when nothing is focused. The empty selection adds that no
  // other member was picked in place of the missing namesake.
  EXPECT_TRUE(Frame()->GetSelectedMembers(msmAllEntities, false).empty());
}

TEST_F(ExplorerGotoTest, GotoAncestorInTheSameUnitStaysThere) {
  OpenUnit(QStringLiteral("GotoDerived"));
  // Read once the unit is open, so the comparison at the end covers just the selection and the
  // jump, neither of which may count as a module change.
  const int Changes = Explorer->Changes();
  Select(QStringLiteral("TGotoLeaf"), QStringLiteral("Layout"));
  Run("GotoAncestorAction");
  EXPECT_EQ(ShownModule(), QStringLiteral("GotoDerived.pas"));
  EXPECT_EQ(SelectedContents(), QStringLiteral("TGotoDerived"));
  EXPECT_EQ(FocusedMember(), QStringLiteral("Layout"));
  EXPECT_EQ(Explorer->Changes(), Changes);
}

TEST_F(ExplorerGotoTest, GotoAncestorWithoutAncestorGoesToTheRootClass) {
  // TGotoPlain names no ancestor, so the command falls back to TObject. That class is declared in
  // GotoRoot, which therefore has to be in the cache.
  Cached(QStringLiteral("GotoRoot"));
  OpenUnit(QStringLiteral("GotoDerived"));
  Select(QStringLiteral("TGotoPlain"));
  Run("GotoAncestorAction");
  EXPECT_EQ(ShownModule(), QStringLiteral("GotoRoot.pas"));
  EXPECT_EQ(SelectedContents(), QStringLiteral("TObject"));
}

TEST_F(ExplorerGotoTest, GotoAncestorRefusals) {
  OpenUnit(QStringLiteral("GotoDerived"));
  Select(QStringLiteral("TGotoPoint"));
  EXPECT_EQ(Refusal([this] { Frame()->GotoAncestorActionExecute(); }),
            QStringLiteral("This classifier type does not support inheritance"));
  // An ancestor no module declares: the not-found message, and the explorer stays.
  Select(QStringLiteral("TGotoLost"));
  const QString Message = Refusal([this] { Frame()->GotoAncestorActionExecute(); });
  // Just the first line is compared, because the length of the message depends on the persistent
  // information setting, which has its own test below.
  EXPECT_TRUE(Message.startsWith(QStringLiteral("TGotoMissing not found in parsed modules\n"))) << Message.toStdString();
  EXPECT_EQ(ShownModule(), QStringLiteral("GotoDerived.pas"));
  EXPECT_EQ(SelectedContents(), QStringLiteral("TGotoLost"));
}

TEST_F(ExplorerGotoTest, BackspaceOnATopLevelClassNodeRunsGotoAncestorAfterTheKeyEvent) {
  Cached(QStringLiteral("GotoBase"));
  OpenUnit(QStringLiteral("GotoDerived"));
  Select(QStringLiteral("TGotoDerived"));
  TTreeNode* Node = Frame()->ContentsTree()->Selected();
  ASSERT_NE(Node, nullptr);
  // The test needs a node without a parent, since Backspace stands for Goto Ancestor on a
  // top-level class node.
  ASSERT_EQ(Node->Parent(), nullptr);
  // 8 is the key code of Backspace. The handler takes the key by reference and reports that it
  // consumed it by setting it to 0.
  uint16_t Key = 8;
  Frame()->ContentsTreeKeyDown(Key, TShiftState());
  EXPECT_EQ(Key, 0);  // swallowed
  // Nothing has happened yet: the command is queued.
  EXPECT_EQ(Frame()->GotoAncestorMessages(), 0);
  EXPECT_EQ(SelectedContents(), QStringLiteral("TGotoDerived"));
  // Delivers the queued command, which moves the counter from 0 to 1 and the explorer to the base
  // class.
  QApplication::processEvents();
  EXPECT_EQ(Frame()->GotoAncestorMessages(), 1);
  EXPECT_EQ(ShownModule(), QStringLiteral("GotoBase.pas"));
  EXPECT_EQ(SelectedContents(), QStringLiteral("TGotoBase"));
  // With a modifier the key is the tree's own.
  Key = 8;
  Frame()->ContentsTreeKeyDown(Key, TShiftState{ssCtrl});
  EXPECT_EQ(Key, 8);
  // The queue is run again before the counter is read. Otherwise a command wrongly queued by
  // Ctrl+Backspace would still be waiting and go unnoticed.
  QApplication::processEvents();
  EXPECT_EQ(Frame()->GotoAncestorMessages(), 1);
}

TEST_F(ExplorerGotoTest, GotoInheritedMethod) {
  Cached(QStringLiteral("GotoBase"));
  OpenUnit(QStringLiteral("GotoDerived"));
  // FWidth is a field, so the command refuses before it looks at any ancestor.
  Select(QStringLiteral("TGotoDerived"), QStringLiteral("FWidth"));
  EXPECT_EQ(Refusal([this] { Frame()->GotoInheritedMethodActionExecute(); }), QStringLiteral("No method selected"));
  // GotoRoot is not cached in this test. The search for an inherited Reset climbs from
  // TGotoDerived past TGotoBase and stops at TObject, which no parsed module declares.
  Select(QStringLiteral("TGotoDerived"), QStringLiteral("Reset"));
  EXPECT_EQ(Refusal([this] { Frame()->GotoInheritedMethodActionExecute(); }), QStringLiteral("Cannot locate ancestor \"TObject\""));
  // The refusal leaves the command by an exception, so this checks that the cache locks are
  // released on that path too.
  EXPECT_EQ(Cache()->LockCount(), 0);
  // In the same unit: no module change.
  Select(QStringLiteral("TGotoLeaf"), QStringLiteral("Layout"));
  Run("GotoInheritedMethodAction");
  EXPECT_EQ(SelectedContents(), QStringLiteral("TGotoDerived"));
  EXPECT_EQ(FocusedMember(), QStringLiteral("Layout"));
  // In the base unit.
  const int History = HistoryCount();
  // The previous jump stayed inside GotoDerived, so TGotoDerived can still be selected here
  // without opening the unit again.
  Select(QStringLiteral("TGotoDerived"), QStringLiteral("Draw"));
  Run("GotoInheritedMethodAction");
  EXPECT_EQ(ShownModule(), QStringLiteral("GotoBase.pas"));
  EXPECT_EQ(SelectedContents(), QStringLiteral("TGotoBase"));
  EXPECT_EQ(FocusedMember(), QStringLiteral("Draw"));
  EXPECT_GT(HistoryCount(), History);
}

TEST_F(ExplorerGotoTest, PropertyAccessMembers) {
  OpenUnit(QStringLiteral("GotoDerived"));
  // Height names FHeight as its accessor, but no such member is found. The argument true asks for
  // the read accessor, false for the write accessor.
  Select(QStringLiteral("TGotoDerived"), QStringLiteral("Height"));
  EXPECT_EQ(Refusal([this] { Frame()->LocateFocusedPropAccess(true); }),
            QStringLiteral("Access member \"FHeight\" for property Height not found"));
  Select(QStringLiteral("TGotoDerived"), QStringLiteral("Width"));
  Run("GotoReadMemberAction");
  // The reader is located at its implementation.
  const auto View = ToolsAPIUtils().GetSourceEditor(Dir.File(QStringLiteral("GotoDerived.pas")))->TopView();
  ASSERT_NE(View, nullptr);
  const QStringList Lines = QString::fromUtf8(GotoFixture(QStringLiteral("GotoDerived"))).split(u'\n');
  // The expected position is searched in the fixture, so the unit can gain or lose lines without
  // breaking the test. The match is on the whole line, and a missing header gives -1, which the
  // assertion below catches.
  const int Impl = static_cast<int>(Lines.indexOf(QStringLiteral("function TGotoDerived.GetWidth: Integer;")));
  ASSERT_GE(Impl, 0);
  const int CursorLine = View->CursorPos().Line - 1;
  EXPECT_GT(CursorLine, Impl - 1);
  EXPECT_LE(CursorLine, Impl + 3);
  // No write clause: nothing to go to.
  EXPECT_EQ(Refusal([this] { Frame()->LocateFocusedPropAccess(false); }),
            QStringLiteral("Access member \"\" for property Width not found"));
}

TEST_F(ExplorerGotoTest, TheNotFoundMessageMentionsPersistentInformationOnlyWhileItIsOff) {
  TFileModuleCache* C = FileModuleCache();
  // The cache is shared by the whole process, so the setting is saved here and restored after the
  // loop. The checks in the loop are non-fatal, so the restoring line is reached even when one
  // fails.
  const bool Saved = C->PersistentModuleInfo();
  for (const bool On : {false, true}) {
    C->SetPersistentModuleInfo(On);
    const QStringList Lines =
        Refusal([] { TKvExplorerForm::CannotNavigateToReference(QStringLiteral("TFoo")); }).split(u'\n');
    // Three lines are always present, and two more advise enabling the option while it is off.
    // value() returns an empty string past the end, so a shorter message fails the checks without
    // an index error.
    EXPECT_EQ(Lines.size(), On ? 3 : 5);
    EXPECT_EQ(Lines.value(0), QStringLiteral("TFoo not found in parsed modules"));
    EXPECT_EQ(Lines.value(1), QStringLiteral("If you open the module containing TFoo, next time"));
    EXPECT_EQ(Lines.value(2), QStringLiteral("Kyx Quillion will be able to locate it for you."));
    if (!On) {
      EXPECT_EQ(Lines.value(3), QStringLiteral("If you enable Persistent Module Information (General Options tab)"));
      EXPECT_EQ(Lines.value(4), QStringLiteral("this information will be available in the next session again."));
    }
  }
  C->SetPersistentModuleInfo(Saved);
}

TEST_F(ExplorerGotoTest, AReferenceNavigatesOnlyWhenTheTimerFires) {
  Cached(QStringLiteral("GotoBase"));
  OpenUnit(QStringLiteral("GotoDerived"));
  Select(QStringLiteral("TGotoDerived"));
  // What a reference node's Edit calls, while the click is handled.
  static_cast<TExplorerReferenceHost*>(Frame())->NavigateToType(QStringLiteral("TGotoBase"), clClass);
  // The explorer must still show the old unit here, because changing it at once would rebuild the
  // tree while the clicked node is still handling the click.
  EXPECT_EQ(ShownModule(), QStringLiteral("GotoDerived.pas"));
  EXPECT_TRUE(Frame()->NavigateTimer()->Enabled());
  // Moves the test clock far enough for the timer to fire. It must then be disabled again, so one
  // click leads to one navigation.
  Advance(60);
  EXPECT_FALSE(Frame()->NavigateTimer()->Enabled());
  EXPECT_EQ(ShownModule(), QStringLiteral("GotoBase.pas"));
  EXPECT_EQ(SelectedContents(), QStringLiteral("TGotoBase"));
}

TEST_F(ExplorerGotoTest, OpenModuleRefusesAnEmptyOrMissingFile) {
  OpenUnit(QStringLiteral("GotoDerived"));
  const int Changes = Explorer->Changes();
  // Both refusals come back as false rather than as an exception, and the module shown stays as it
  // was.
  EXPECT_FALSE(Frame()->OpenModule(QString()));
  EXPECT_FALSE(Frame()->OpenModule(Dir.File(QStringLiteral("Nowhere.pas"))));
  EXPECT_EQ(Explorer->Changes(), Changes);
  EXPECT_EQ(ShownModule(), QStringLiteral("GotoDerived.pas"));
}

TEST_F(ExplorerGotoTest, DroppedFilesAllOpenAndALongPathIsNotCut) {
  OpenUnit(QStringLiteral("GotoDerived"));
  QStringList Files;
  for (const char* Name : {"DropOne", "DropTwo", "DropThree"})
    Files << Dir.Write(QLatin1StringView(Name) + QStringLiteral(".pas"),
                       QStringLiteral("unit %1;\ninterface\nimplementation\nend.\n").arg(QLatin1StringView(Name)).toUtf8());
  // A path of 300 characters.
  QString Folder = Dir.File(QString());
  while (Folder.size() < 280) Folder += QStringLiteral("/deep_folder_name");
  ASSERT_TRUE(QDir().mkpath(Folder));
  QString Long = Folder + QStringLiteral("/");
  // Pads the name so that the full path has exactly 300 characters. With a folder of 285, the
  // slash makes 286, ten letters make 296 and the extension fills the rest. That exceeds the 260
  // characters of MAX_PATH on Windows, so a buffer of that size would cut the path.
  Long += QString(300 - Long.size() - 4, u'L') + QStringLiteral(".pas");
  ASSERT_EQ(Long.size(), 300);
  {
    // The inner scope closes the file, so its text is on disk before the drop opens it.
    QFile F(Long);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("unit LLL;\ninterface\nimplementation\nend.\n");
  }
  Files << Long;
  QMimeData Data;
  QList<QUrl> Urls;
  for (const QString& F : Files) Urls << QUrl::fromLocalFile(F);
  Data.setUrls(Urls);
  EXPECT_TRUE(Frame()->acceptDrops());
  // Calls the drop routine directly, without drag events; those have their own test below.
  EXPECT_TRUE(Frame()->DropFiles(&Data, QPoint(10, 10)));
  // Each editor is looked up by the full original path, so a shortened name would not be found.
  for (const QString& F : Files) EXPECT_NE(ToolsAPIUtils().GetSourceEditor(F), nullptr) << F.toStdString();
}


// The frame's own drag events: a drag of files is taken on entering and moving, and its drop
// opens every file; a drag of anything else is left to the frame's base, which takes nothing.
TEST_F(ExplorerGotoTest, TheFramesDragEventsTakeFilesOnly) {
  OpenUnit(QStringLiteral("GotoDerived"));
  QStringList Files;
  for (const char* Name : {"DragOne", "DragTwo"})
    Files << Dir.Write(QLatin1StringView(Name) + QStringLiteral(".pas"),
                       QStringLiteral("unit %1;\ninterface\nimplementation\nend.\n").arg(QLatin1StringView(Name)).toUtf8());
  QMimeData WithFiles;
  // The web link stands between the two local files, so a drop that stopped at the first unusable
  // entry would leave DragTwo closed.
  WithFiles.setUrls({QUrl::fromLocalFile(Files[0]), QUrl(QStringLiteral("https://example.org/x.pas")),
                     QUrl::fromLocalFile(Files[1])});
  QMimeData WithText;
  WithText.setText(QStringLiteral("TGotoBase"));
  QMimeData WithWebLinks;
  WithWebLinks.setUrls({QUrl(QStringLiteral("https://example.org/x.pas"))});
  const QPoint At(20, 20);
  for (QMimeData* Data : {&WithText, &WithWebLinks}) {
    QDragEnterEvent Enter(At, Qt::CopyAction, Data, Qt::LeftButton, Qt::NoModifier);
    // The flag is cleared first, so an accepted event can only be the result of handling it. This
    // holds for each event below.
    Enter.setAccepted(false);
    // sendEvent delivers at once, so the result can be read on the next line. The events merely
    // point to the mime data, which stays owned by this test and must outlive them.
    QApplication::sendEvent(Frame(), &Enter);
    EXPECT_FALSE(Enter.isAccepted());
    QDragMoveEvent Move(At, Qt::CopyAction, Data, Qt::LeftButton, Qt::NoModifier);
    Move.setAccepted(false);
    QApplication::sendEvent(Frame(), &Move);
    EXPECT_FALSE(Move.isAccepted());
    QDropEvent Drop(QPointF(At), Qt::CopyAction, Data, Qt::LeftButton, Qt::NoModifier);
    Drop.setAccepted(false);
    QApplication::sendEvent(Frame(), &Drop);
    EXPECT_FALSE(Drop.isAccepted());
  }
  // Confirms the starting point: neither file is open before the real drag begins, so the editors
  // found at the end come from its drop.
  for (const QString& F : Files) EXPECT_EQ(ToolsAPIUtils().GetSourceEditor(F), nullptr) << F.toStdString();
  QDragEnterEvent Enter(At, Qt::CopyAction, &WithFiles, Qt::LeftButton, Qt::NoModifier);
  Enter.setAccepted(false);
  QApplication::sendEvent(Frame(), &Enter);
  EXPECT_TRUE(Enter.isAccepted());
  QDragMoveEvent Move(At, Qt::CopyAction, &WithFiles, Qt::LeftButton, Qt::NoModifier);
  Move.setAccepted(false);
  QApplication::sendEvent(Frame(), &Move);
  EXPECT_TRUE(Move.isAccepted());
  // Entering opens nothing yet; the drop opens the local files and skips the web link.
  for (const QString& F : Files) EXPECT_EQ(ToolsAPIUtils().GetSourceEditor(F), nullptr) << F.toStdString();
  QDropEvent Drop(QPointF(At), Qt::CopyAction, &WithFiles, Qt::LeftButton, Qt::NoModifier);
  Drop.setAccepted(false);
  QApplication::sendEvent(Frame(), &Drop);
  EXPECT_TRUE(Drop.isAccepted());
  // The drop has to be reported as a copy. A move would tell the drag source that it may remove
  // the original files.
  EXPECT_EQ(Drop.dropAction(), Qt::CopyAction);
  for (const QString& F : Files) EXPECT_NE(ToolsAPIUtils().GetSourceEditor(F), nullptr) << F.toStdString();
}

}  // namespace
}  // namespace kyx::test
