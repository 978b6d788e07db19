// The command menus on the stand-in host: the command menu built from the commands' tags, the
// placement of the explorer item and the command menu in the host's main menu, the IDE
// integration options, and choosing a command item.
#include "CommandMenuTestSupport.h"
#include "IDEExplorer/DelphiIDE/JarnexDM.h"
#include "OptionsModel/JarnexOpts.h"
#include "Editing/EditorInterfaces.h"
#include "Platform/Rtl/TypInfo.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/ToolsAPI/NTAServices.h"
#include "Common/Kyx.ImagesConst.h"
#include "ToolsApi/KyxMenuServices.h"
#include "ToolsApi/KyxServices.h"
#include "ToolsApi/KyxToolsAPI.h"
#include "ToolsApi/OTAUtilsTestSupport.h"
#include "support/gui/GuiTestSupport.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace kyx::test {
namespace jarnexmenus {

// Checks how the add-in's commands become menu items: sorted into sub-menus by their tags, placed
// in the host's main menu and kept in step with their actions. Menus are turned into text or lists
// of item names, so one comparison covers order, nesting and captions. StartModule builds the data
// module, hands it an options object and places its items; from then on, changing an option moves
// or renames them at once. Recomputes() reads a counter in the host that shows when the module's
// lock holds work back. The later tests look at the proxies in the IDE's action list and at the
// menus built from that list.
QString MenuText(QMenu* Menu) { return CommandMenuText(Menu); }

// The names of the items of a menu or bar; the add-in's items as "Name(Caption)".
QString ItemNames(QWidget* Menu) {
  QStringList Names;
  for (QAction* Item : Menu->actions()) {
    // The class of the item tells the add-in's entries from the host's. Only the former show a
    // caption, as in "KyxActionsItem(Ky&x)", so the captions of the host's own entries play no
    // part in the comparisons.
    if (qobject_cast<TKyxMenuItem*>(Item))
      Names << QStringLiteral("%1(%2)").arg(Item->objectName(), Item->text());
    else
      Names << Item->objectName();
  }
  return Names.join(QStringLiteral(", "));
}

// Fixture that starts the menu and tool services on the host and keeps a list of test commands.
// Owner holds that list, while Module and its options exist only in tests that create them.
class JarnexMenusTest : public OTAUtilsTest {
 protected:
  void SetUp() override {
    OTAUtilsTest::SetUp();
    KyxMenuServicesStartUp();
    KyxServicesStartUp();
    KyxToolServices()->AddService(std::make_shared<TKyxMenuCaptionServices>());
    Owner = std::make_unique<QObject>();
    Actions = new TActionList(Owner.get());
  }
  void TearDown() override {
    // The module goes first, while the options, the actions and the services still exist.
    Module.reset();
    // Destroys the installed options, and from here OptionsPtr no longer points to a live object.
    SetIDEIntegrationOptions(nullptr);
    // Frees the action list and the actions in it; Actions is a plain pointer and owns nothing.
    Owner.reset();
    KyxServicesShutDown();
    KyxToolsAPIShutDown();
    KyxMenuServicesShutDown();
    OTAUtilsTest::TearDown();
  }

  // Giving the list as the parent both hands over ownership and enters the action in the list, so
  // no separate add call is needed. The default category is the one that marks an action as a
  // command for the menu builder.
  TAction* AddAction(const QString& Name, const QString& Caption, int Tag, const QString& Category = QStringLiteral("Kyx")) {
    auto* Action = new TAction(Actions);
    Action->setObjectName(Name);
    Action->SetCaption(Caption);
    Action->SetCategory(Category);
    Action->SetTag(Tag);
    return Action;
  }
  // The commands of the command menu golden, in list order.
  void AddGoldenCommands() {
    // The tags are picked to meet several rules at once: 0 puts a command in the root, 100, 300
    // and 400 each open a group, and 310 between two commands with 300 tests the separator inside
    // a group.
    AddAction(QStringLiteral("KyxEditEntityAction"), QStringLiteral("Edit Entity..."), 0);
    AddAction(QStringLiteral("ShowJarnexExplorerAction"), QStringLiteral("Corvane Quillion"), 100);
    AddAction(QStringLiteral("SyncJarnexExplorerAction"), QStringLiteral("Locate Editor Position"), 100);
    AddAction(QStringLiteral("KyxAddClassAction"), QStringLiteral("Add Class"), 300);
    AddAction(QStringLiteral("KyxAddFieldAction"), QStringLiteral("Add Field"), 310);
    AddAction(QStringLiteral("KyxAddMethodAction"), QStringLiteral("Add Method"), 300);
    AddAction(QStringLiteral("KyxCutEntityAction"), QStringLiteral("Cut Entity"), 400);
    AddAction(QStringLiteral("KyxPropertiesAction"), QStringLiteral("Properties..."), 0);
  }
  // Keeps the order of the list, which matters because the menu builder stores each action's index
  // as the tag of its item.
  QList<QAction*> ActionItems() const {
    QList<QAction*> List;
    for (int i = 0; i < Actions->ActionCount(); ++i) List << Actions->Actions(i);
    return List;
  }
  // The module with options installed and owned by it, its items placed as at start-up.
  void StartModule() {
    Module = std::make_unique<TJarnexDataModule>();
    auto Options = std::make_unique<TDelphiIDEIntegrationOptions>(Module.get());
    // The plain pointer is taken before ownership moves to the installed options in the next
    // statement; afterwards the unique_ptr is empty.
    OptionsPtr = Options.get();
    SetIDEIntegrationOptions(std::move(Options));
    // The explorer item has no caption of its own at this point. Tests that skip this line see
    // "KyxShowExplorerItem()".
    Module->KyxShowExplorerItem->setText(QStringLiteral("Corvane Quillion"));
    // Insertion has to come first: it puts both items into the View menu, and MoveActionsMenu then
    // takes the command menu to the place the options ask for.
    Module->InsertMainMenuItems();
    Module->MoveActionsMenu();
  }
  QMenuBar* Bar() const { return Host.Ui().MenuBar(); }
  // Gives null when the bar has no entry of that name. ItemNames does not check for null, so
  // callers pass only names that the host's bar was built with.
  QMenu* TopMenu(const QString& Name) const {
    for (QAction* Item : Bar()->actions())
      if (Item->objectName() == Name) return Item->menu();
    return nullptr;
  }
  // The counter only serves for differences; tests take its value before an action and compare
  // afterwards.
  int Recomputes() const { return Host.Counter(QStringLiteral("accelerator recomputes")); }

  std::unique_ptr<QObject> Owner;
  TActionList* Actions = nullptr;
  std::unique_ptr<TJarnexDataModule> Module;
  TDelphiIDEIntegrationOptions* OptionsPtr = nullptr;
};

TEST_F(JarnexMenusTest, CommandMenuGroupsTheCommandsByTag) {
  AddGoldenCommands();
  // Has the tag of the Add group but another category, so it must not appear in the menu.
  AddAction(QStringLiteral("HostOwnAction"), QStringLiteral("Not a command"), 300, QStringLiteral("Edit"));
  QMenu Root;
  TEditorPopupMenuHandler::InsertKyxRefactoringMenu(Owner.get(), ActionItems(), &Root);
  // Within Add, going from 300 to 310 draws a separator, while going back from 310 to 300 draws
  // none. In the root, separators stand where plain commands and groups meet, but not between
  // neighbouring groups.
  EXPECT_EQ(MenuText(&Root), QStringLiteral("Edit Entity...\n"
                                            "-\n"
                                            "Quillion >\n"
                                            "  Corvane Quillion\n"
                                            "  Locate Editor Position\n"
                                            "Add >\n"
                                            "  Add Class\n"
                                            "  -\n"
                                            "  Add Field\n"
                                            "  Add Method\n"
                                            "Clipboard >\n"
                                            "  Cut Entity\n"
                                            "-\n"
                                            "Properties..."));
  // Command items carry their action's index in the list, group items -1, separators -2.
  const QList<QAction*> Items = Root.actions();
  const auto* First = qobject_cast<TKyxMenuItem*>(Items.first());
  ASSERT_NE(First, nullptr);
  EXPECT_EQ(First->Tag(), 0);
  EXPECT_EQ(First->ActionRef(), Actions->Actions(0));
  const auto* Last = qobject_cast<TKyxMenuItem*>(Items.last());
  ASSERT_NE(Last, nullptr);
  // "Properties..." is the eighth action added, so its index is 7. An item's tag leads back to its
  // action in the list that was passed in, whatever position the item has in the menu.
  EXPECT_EQ(Last->Tag(), 7);
  for (QAction* Item : Items) {
    const auto* Kyx = qobject_cast<TKyxMenuItem*>(Item);
    // Separators must be of the add-in's item class too, or they could not carry a tag of their
    // own.
    ASSERT_NE(Kyx, nullptr);
    if (Item->isSeparator()) {
      EXPECT_EQ(Kyx->Tag(), KyxSeparatorItemTag);
    }
    if (Item->menu()) {
      EXPECT_EQ(Kyx->Tag(), KyxGroupItemTag);
    }
  }
}

TEST_F(JarnexMenusTest, CommandMenuEdgeCases) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<const char*, int>> Commands;  // caption, tag
    const char* Expected;
  };
  // Each row gives the commands in list order and the menu text they must produce. In the row with
  // 310, 300 and 320, the fall from 310 to 300 adds nothing and the rise from 300 to 320 adds a
  // separator. Tags of 1500 and -300 match no group, so their commands stay in the root with no
  // separator.
  const TCase Cases[] = {
      {"a group first, then root commands", {{"Cut Entity", 400}, {"Edit Entity", 0}}, "Clipboard >\n  Cut Entity\n-\nEdit Entity"},
      {"a tag outside the groups stays in the root", {{"Edit Entity", 0}, {"Odd", 1500}, {"Negative", -300}},
       "Edit Entity\nOdd\nNegative"},
      {"a lower level in the same group adds no separator", {{"A", 310}, {"B", 300}, {"C", 320}},
       "Add >\n  A\n  B\n  -\n  C"},
      {"three adjacent groups", {{"Q", 100}, {"I", 200}, {"T", 1000}},
       "Quillion >\n  Q\nSource Indexer >\n  I\nText Tools >\n  T"},
      {"no commands", {}, ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    while (Actions->ActionCount() > 0) delete Actions->Actions(0);
    for (const auto& [Caption, Tag] : Case.Commands) AddAction(QString::fromLatin1(Caption), QString::fromLatin1(Caption), Tag);
    QMenu Root;
    // Passes the action list itself, whereas the grouping test above passes a QList of actions;
    // both forms must build the same kind of menu.
    TEditorPopupMenuHandler::InsertKyxRefactoringMenu(Owner.get(), Actions, &Root);
    EXPECT_EQ(MenuText(&Root), QString::fromLatin1(Case.Expected));
  }
}

TEST_F(JarnexMenusTest, ChoosingACommandItemExecutesItsActionWithTheItemAsComponent) {
  TAction* Action = AddAction(QStringLiteral("KyxAddClassAction"), QStringLiteral("Add Class"), 300);
  int Runs = 0;
  QObject* SeenComponent = nullptr;
  // The component has to be noted while the handler runs, because it is null again once the run is
  // over.
  Action->OnExecute = [&](TObject*) {
    ++Runs;
    SeenComponent = Action->ActionComponent();
  };
  QMenu Root;
  TKyxMenuItem* Item = TEditorPopupMenuHandler::InsertKyxMenuItem(Owner.get(), &Root, Action);
  ASSERT_NE(Item, nullptr);
  EXPECT_EQ(Item->text(), QStringLiteral("Add Class"));
  Item->trigger();
  EXPECT_EQ(Runs, 1);
  EXPECT_EQ(SeenComponent, Item);
  EXPECT_EQ(Action->ActionComponent(), nullptr);
  // The item follows the action's changes.
  Action->SetCaption(QStringLiteral("Add Record"));
  Action->SetEnabled(false);
  EXPECT_EQ(Item->text(), QStringLiteral("Add Record"));
  EXPECT_FALSE(Item->isEnabled());
  // Qt ignores a trigger on a disabled action, so the run count stays at 1.
  Item->trigger();
  EXPECT_EQ(Runs, 1);
  // A missing action adds nothing.
  EXPECT_EQ(TEditorPopupMenuHandler::InsertKyxMenuItem(Owner.get(), &Root, nullptr), nullptr);
  // The null action returned null and left the menu with the single item made earlier.
  EXPECT_EQ(Root.actions().size(), 1);
}

// An item's action updates as its menu opens: the item shows what the action's update decided
// since (not what it was when the item was made), and an update that frees the action is
// survived.
TEST_F(JarnexMenusTest, OpeningASubMenuUpdatesTheActionsOfItsItems) {
  TAction* Action = AddAction(QStringLiteral("KyxAddLocalVarAction"), QStringLiteral("Add Local Var..."), 300);
  TAction* Freed = AddAction(QStringLiteral("KyxAddParamAction"), QStringLiteral("Add Parameter..."), 300);
  bool CanRun = false;
  int Updates = 0;
  // The handler takes its answer from CanRun, so the test can change what the next update decides
  // without touching the action.
  Action->OnUpdate = [&](TObject*) {
    ++Updates;
    Action->SetEnabled(CanRun);
  };
  // The action deletes itself inside its own update, while the menu is going through its items.
  // Code that touched the action after its update would use freed memory.
  Freed->OnUpdate = [&](TObject*) { delete Freed; };
  // Disabled before the item is made, so the item starts disabled and a later change can only come
  // from an update.
  Action->SetEnabled(false);
  // A local item with Owner as its parent. It is destroyed at the end of the test, ahead of Owner,
  // and Qt then takes it off the parent's list, so it is not deleted twice.
  TKyxMenuItem Parent(Owner.get());
  QMenu* Sub = Parent.SubMenu();
  TKyxMenuItem* Item = TEditorPopupMenuHandler::InsertKyxMenuItem(Owner.get(), Sub, Action);
  TKyxMenuItem* Gone = TEditorPopupMenuHandler::InsertKyxMenuItem(Owner.get(), Sub, Freed);
  ASSERT_NE(Item, nullptr);
  ASSERT_NE(Gone, nullptr);
  EXPECT_FALSE(Item->isEnabled());
  CanRun = true;
  // Nothing updates the action while its menu stays closed.
  QApplication::processEvents();
  EXPECT_FALSE(Item->isEnabled());
  Sub->popup(QPoint(10, 10));
  // One opening gives exactly one update, and the item already shows the result when popup
  // returns.
  EXPECT_EQ(Updates, 1);
  EXPECT_TRUE(Item->isEnabled());
  Sub->hide();
  CanRun = false;
  // The second opening works in the other direction, from enabled to disabled, and has to pass
  // over the item whose action was freed during the first.
  Sub->popup(QPoint(10, 10));
  EXPECT_EQ(Updates, 2);
  EXPECT_FALSE(Item->isEnabled());
  Sub->hide();
}

TEST_F(JarnexMenusTest, StartUpPlacesTheCommandMenuOnTheMenuBar) {
  const int Before = Recomputes();
  StartModule();
  EXPECT_EQ(ItemNames(TopMenu(QStringLiteral("ViewsMenu"))),
            QStringLiteral("ViewPrjMgrItem, ViewObjInspItem, KyxShowExplorerItem(Corvane Quillion), ViewDesktopsMenu, "
                           "ViewMessagesItem"));
  EXPECT_EQ(ItemNames(Bar()), QStringLiteral("FileMenu, EditMenu, SearchMenu, ViewsMenu, ProjectMenu, RunMenu, "
                                             "KyxActionsItem(Ky&x), ToolsMenu, HelpMenu"));
  EXPECT_TRUE(Module->GetUseMainMenu());
  // Insertion and move together cost a single recompute, not one each.
  EXPECT_EQ(Recomputes(), Before + 1);
}

TEST_F(JarnexMenusTest, InsertingBeforeTheDesktopsPutsBothItemsThere) {
  // The module is made without options and without StartModule, so the command menu can be seen
  // where insertion alone puts it: beside the explorer item in the View menu, not yet on the bar.
  Module = std::make_unique<TJarnexDataModule>();
  Module->InsertMainMenuItems();
  EXPECT_EQ(ItemNames(TopMenu(QStringLiteral("ViewsMenu"))),
            QStringLiteral("ViewPrjMgrItem, ViewObjInspItem, KyxShowExplorerItem(), KyxActionsItem(Ky&x), "
                           "ViewDesktopsMenu, ViewMessagesItem"));
  // A second insertion moves them, never doubles them.
  Module->InsertMainMenuItems();
  // Four entries of the host plus the two of the add-in; a doubled insertion would give eight.
  EXPECT_EQ(TopMenu(QStringLiteral("ViewsMenu"))->actions().size(), 6);
}

TEST_F(JarnexMenusTest, UseMainMenuMovesTheCommandMenuBothWays) {
  StartModule();
  OptionsPtr->SetMainMenuCaption(QStringLiteral("  &Tools of Kyx "));
  // Outer blanks are cut off, and the new caption shows at once because the menu stands on the
  // bar.
  EXPECT_EQ(Module->KyxActionsItem->text(), QStringLiteral("&Tools of Kyx"));
  OptionsPtr->SetUseMainMenu(false);
  EXPECT_FALSE(Module->GetUseMainMenu());
  // In the View menu the item has the fixed caption "Kyx Commands" in place of the one from the
  // options.
  EXPECT_EQ(ItemNames(TopMenu(QStringLiteral("ViewsMenu"))),
            QStringLiteral("ViewPrjMgrItem, ViewObjInspItem, KyxShowExplorerItem(Corvane Quillion), "
                           "KyxActionsItem(Kyx Commands), ViewDesktopsMenu, ViewMessagesItem"));
  EXPECT_EQ(ItemNames(Bar()), QStringLiteral("FileMenu, EditMenu, SearchMenu, ViewsMenu, ProjectMenu, RunMenu, "
                                             "ToolsMenu, HelpMenu"));
  // The caption of the menu bar entry waits while the menu stands in the View menu.
  OptionsPtr->SetMainMenuCaption(QStringLiteral("K&yx"));
  EXPECT_EQ(Module->KyxActionsItem->text(), QStringLiteral("Kyx Commands"));
  OptionsPtr->SetUseMainMenu(true);
  EXPECT_TRUE(Module->GetUseMainMenu());
  // The caption set while the menu was away from the bar was stored, and is applied now that the
  // menu is back.
  EXPECT_EQ(ItemNames(Bar()), QStringLiteral("FileMenu, EditMenu, SearchMenu, ViewsMenu, ProjectMenu, RunMenu, "
                                             "KyxActionsItem(K&yx), ToolsMenu, HelpMenu"));
  // Four entries of the host and the explorer item: the command menu was moved out, not copied.
  EXPECT_EQ(TopMenu(QStringLiteral("ViewsMenu"))->actions().size(), 5);
  // Blanks restore the default caption.
  OptionsPtr->SetMainMenuCaption(QStringLiteral("   "));
  EXPECT_EQ(OptionsPtr->MainMenuCaption(), QStringLiteral("Ky&x"));
  EXPECT_EQ(Module->KyxActionsItem->text(), QStringLiteral("Ky&x"));
}

TEST_F(JarnexMenusTest, WithoutToolsMenuTheCommandMenuGoesBeforeTheLastTwo) {
  // The bar is rebuilt before the module starts, because the module places its items into whatever
  // bar it finds then.
  Host.Ui().BuildMainMenu(true, false);
  StartModule();
  // Without a Tools menu the bar has seven entries, and the place is two before the end: 7 - 2 =
  // 5, which is the position of RunMenu.
  EXPECT_EQ(ItemNames(Bar()), QStringLiteral("FileMenu, EditMenu, SearchMenu, ViewsMenu, ProjectMenu, "
                                             "KyxActionsItem(Ky&x), RunMenu, HelpMenu"));
  // With fewer than three top-level items it goes first.
  OptionsPtr->SetUseMainMenu(false);
  // A copy of the entries, so that the bar can lose actions while the loop runs. ViewsMenu is
  // spared because it holds the command menu at this moment.
  const QList<QAction*> Top = Bar()->actions();
  for (QAction* Item : Top)
    if (Item->objectName() != QLatin1String("ViewsMenu")) Bar()->removeAction(Item);
  OptionsPtr->SetUseMainMenu(true);
  // One entry is left on the bar, too few to count two back from the end, so the command menu
  // takes the first place.
  EXPECT_EQ(ItemNames(Bar()), QStringLiteral("KyxActionsItem(Ky&x), ViewsMenu"));
}

TEST_F(JarnexMenusTest, WithoutViewsMenuBothItemsGoToTheFirstMenuAndTheBarIsStillReached) {
  Host.Ui().BuildMainMenu(false, true);
  // Takes the steps of StartModule one by one, so that the state between insertion and move can be
  // checked. The explorer item gets no caption here, hence the empty brackets.
  Module = std::make_unique<TJarnexDataModule>();
  auto Options = std::make_unique<TDelphiIDEIntegrationOptions>(Module.get());
  OptionsPtr = Options.get();
  SetIDEIntegrationOptions(std::move(Options));
  Module->InsertMainMenuItems();
  const QString FileItems = ItemNames(TopMenu(QStringLiteral("FileMenu")));
  // With no View menu to go to, both items are appended to the end of the first menu on the bar.
  EXPECT_TRUE(FileItems.endsWith(QStringLiteral("KyxShowExplorerItem(), KyxActionsItem(Ky&x)"))) << FileItems.toStdString();
  Module->MoveActionsMenu();
  EXPECT_TRUE(Module->GetUseMainMenu());
  EXPECT_TRUE(ItemNames(Bar()).contains(QStringLiteral("KyxActionsItem(Ky&x), ToolsMenu")));
  OptionsPtr->SetUseMainMenu(false);
  // Moving off the bar leads back to the same substitute menu, directly behind the explorer item.
  EXPECT_TRUE(ItemNames(TopMenu(QStringLiteral("FileMenu"))).endsWith(QStringLiteral("KyxShowExplorerItem(), KyxActionsItem(Kyx Commands)")));
  OptionsPtr->SetUseMainMenu(true);
  EXPECT_TRUE(ItemNames(Bar()).contains(QStringLiteral("KyxActionsItem(Ky&x), ToolsMenu")));
}

TEST_F(JarnexMenusTest, OneAcceleratorRecomputeFollowsTheLastUnlock) {
  StartModule();
  const int Before = Recomputes();
  // Locks nest: two of them need two unlocks before anything is recomputed.
  Module->LockRethinkHotkeys();
  Module->LockRethinkHotkeys();
  OptionsPtr->SetUseMainMenu(false);
  OptionsPtr->SetUseMainMenu(true);
  OptionsPtr->SetMainMenuCaption(QStringLiteral("&Kyx"));
  Module->UnlockRethinkHotkeys();
  // The first unlock leaves one lock in force, so the three option changes are still held back.
  EXPECT_EQ(Recomputes(), Before);
  Module->UnlockRethinkHotkeys();
  // The last unlock settles all three changes with one recompute.
  EXPECT_EQ(Recomputes(), Before + 1);
  Module->UnlockRethinkHotkeys();  // unbalanced: no further recompute
  EXPECT_EQ(Recomputes(), Before + 1);
}

TEST_F(JarnexMenusTest, IntegrationOptionsAfterConstructionAndTheirPublishedOrder) {
  // The setter tested below writes through to this global, so its value is saved and put back
  // before the test goes on.
  const bool SavedScroll = ScrollEditorViewsToCenter;
  TDelphiIDEIntegrationOptions Options;
  EXPECT_EQ(Options.MainMenuCaption(), QStringLiteral("Ky&x"));
  EXPECT_TRUE(Options.RegisterAsDeskTop());
  EXPECT_EQ(Options.GetUnElideMode(), aueCursor);
  EXPECT_TRUE(Options.UseMainMenu());
  // The opposite of the present value is used, so the change is visible whatever the global held
  // before.
  Options.SetScrollViewsToCenter(!SavedScroll);
  EXPECT_EQ(ScrollEditorViewsToCenter, !SavedScroll);
  ScrollEditorViewsToCenter = SavedScroll;
  QStringList Names;
  const TPublishedClass& Table = TDelphiIDEIntegrationOptions::PublishedTable();
  for (const TPropInfo* Prop : Table.Properties()) Names << Prop->Name();
  // The names are compared in the order of the table, so a property that is added, renamed or
  // moved fails here.
  EXPECT_EQ(Names, QStringList({"MainMenuCaption", "RegisterAsDeskTop", "ScrollViewsToCenter", "UnElideMode", "UseMainMenu"}));
  // Without an owner the setters only store.
  Options.SetUseMainMenu(false);
  EXPECT_FALSE(Options.UseMainMenu());
}

TEST_F(JarnexMenusTest, ProxiesStandForTheCommandsInTheIDEsActionList) {
  Module = std::make_unique<TJarnexDataModule>();
  // Replaces the module's action list with one filled by the test, so the number of commands and
  // their images are known.
  Module->KyxActions = new TActionList(Module.get());
  auto* Images = new TCustomImageList(Module.get());
  for (int i = 0; i < 3; ++i) {
    QPixmap Picture(16, 16);
    // Hues of 0, 90 and 180 make the three pictures differ from one another.
    Picture.fill(QColor::fromHsv(i * 90, 200, 200));
    Images->Add(QIcon(Picture));
  }
  Module->KyxActions->SetImages(Images);
  struct TCommand {
    const char* Name;
    int Tag;
    int Image;
  };
  // The cases are an image at the end of the list, no image at all (-1) and an image at index 0,
  // which must not be mistaken for none.
  const TCommand Commands[] = {{"KyxAddClassAction", 300, 2}, {"KyxEditEntityAction", 0, -1}, {"ShowJarnexExplorerAction", 100, 0}};
  std::vector<TAction*> Targets;
  std::vector<int> Runs(std::size(Commands), 0);
  for (size_t i = 0; i < std::size(Commands); ++i) {
    auto* Command = new TAction(Module->KyxActions);
    Command->setObjectName(QString::fromLatin1(Commands[i].Name));
    Command->SetCaption(QString::fromLatin1(Commands[i].Name));
    Command->SetCategory(QStringLiteral("Kyx"));
    Command->SetTag(Commands[i].Tag);
    Command->SetImageIndex(Commands[i].Image);
    // The index is captured by value, as the loop changes it, and the counters by reference. Runs
    // has its full size from the start, so its elements stay where they are.
    Command->OnExecute = [&Runs, i](TObject*) { ++Runs[i]; };
    Targets.push_back(Command);
  }
  const auto IDEList = TToolsAPIUtils::GetNTAServices()->ActionList();
  // Both host counts are taken before any proxy exists; the offset and the clean-up are measured
  // against them.
  const int HostActions = IDEList->ActionCount();
  const int HostImages = TToolsAPIUtils::GetNTAServices()->ImageList()->ImageCount();
  // The proxies have to be created before they can be moved into the IDE's list.
  Module->CreateActionProxies();
  Module->MoveProxiesToIDE();
  EXPECT_EQ(Module->KyxImagesOffset(), HostImages);
  EXPECT_EQ(IDEList->ActionCount(), HostActions + int(std::size(Commands)));
  for (size_t i = 0; i < std::size(Commands); ++i) {
    SCOPED_TRACE(Commands[i].Name);
    auto* Proxy = qobject_cast<TAction*>(IDEList->FindAction(QString::fromLatin1(Commands[i].Name)));
    ASSERT_NE(Proxy, nullptr);
    // The entry found under the command's name is a separate object. The command itself stays in
    // the module's own list.
    EXPECT_NE(Proxy, Targets[i]);
    EXPECT_EQ(IDEList->ActionCategory(Proxy), QStringLiteral("Kyx"));
    EXPECT_EQ(Proxy->Tag(), Commands[i].Tag);
    EXPECT_EQ(Proxy->Caption(), Targets[i]->Caption());
    // The add-in's pictures follow the host's in the shared list, so an index is shifted by the
    // host's count: with 10 host images, index 2 becomes 12. The value -1 means no image and must
    // stay unshifted.
    EXPECT_EQ(Proxy->ImageIndex(), Commands[i].Image < 0 ? -1 : Commands[i].Image + HostImages);
    if (Commands[i].Image >= 0) {
      // The name is looked up with the command's own index, without the shift used for the proxy.
      EXPECT_EQ(Targets[i]->ImageName(), KYXIMG_Names[size_t(Commands[i].Image)].toString());
    }
    Proxy->Execute();
    // Running the proxy runs its command, and exactly once.
    EXPECT_EQ(Runs[i], 1);
  }
  // A disabled command disables its proxy at the next update.
  Targets[0]->SetEnabled(false);
  // The state is passed on during an update of the list, so without this call the proxy need not
  // have followed yet.
  Module->GetIDEActions()->UpdateActions();
  EXPECT_FALSE(IDEList->FindAction(QStringLiteral("KyxAddClassAction"))->isEnabled());
  Module->FreeIDEActions();
  // Freeing takes every proxy out again, and the host's list is back to the count it started with.
  EXPECT_EQ(IDEList->ActionCount(), HostActions);
  EXPECT_EQ(IDEList->FindAction(QStringLiteral("KyxAddClassAction")), nullptr);
}

TEST_F(JarnexMenusTest, TheCommandPopupAndTheMenuBarEntryHoldTheIDEsKyxActions) {
  AddGoldenCommands();
  const auto Services = TToolsAPIUtils::GetNTAServices();
  // Enters the commands in the IDE's action list, which is where the menus built below get them
  // from; the fixture's list is not passed to the module.
  for (QAction* Action : ActionItems()) ASSERT_TRUE(Services->AddActionMenu(QString(), Action, nullptr));
  StartModule();
  Module->InstallMenuCommands();
  const QString Expected = QStringLiteral("Edit Entity...\n-\nQuillion >\n  Corvane Quillion\n  Locate Editor Position\n"
                                          "Add >\n  Add Class\n  -\n  Add Field\n  Add Method\nClipboard >\n  Cut Entity\n"
                                          "-\nProperties...");
  EXPECT_EQ(MenuText(Module->KyxActionsItem->menu()), Expected);
  // Built again, the menu does not grow.
  Module->InstallMenuCommands();
  // A rebuild replaces the former items, so the text is the same as after the first installation.
  EXPECT_EQ(MenuText(Module->KyxActionsItem->menu()), Expected);
  QMenu* Popup = Module->GetKyxPopupMenu();
  ASSERT_NE(Popup, nullptr);
  EXPECT_EQ(MenuText(Popup), Expected);
  // The actions belong to the fixture's list, so they are taken out of the IDE's list before
  // TearDown frees them.
  for (QAction* Action : ActionItems()) Services->ActionList()->RemoveAction(Action);
}

TEST_F(JarnexMenusTest, MenuBarScreenshot) {
  AddGoldenCommands();
  StartModule();
  // This form takes the commands directly, so nothing has to be entered in the IDE's action list
  // first.
  Module->InstallMenuCommands(ActionItems());
  QMainWindow* Window = Host.Ui().MainWindow();
  Window->resize(640, 360);
  Window->show();
  // Lets the window finish showing and laying out, since the position of the bar entry is read
  // next to place the pop-up.
  QApplication::processEvents();
  QMenu* Menu = Module->KyxActionsItem->menu();
  ASSERT_NE(Menu, nullptr);
  Menu->popup(Window->mapToGlobal(Bar()->actionGeometry(Module->KyxActionsItem).bottomLeft()));
  QApplication::processEvents();
  QPixmap Picture = Window->grab();
  {
    // The pop-up is a window of its own: draw it onto the main window's picture.
    QPainter Painter(&Picture);
    // The pop-up's position is in screen coordinates and has to be mapped into the window's own.
    // The surrounding block ends the painter before the picture is saved.
    Painter.drawPixmap(Window->mapFromGlobal(Menu->pos()), Menu->grab());
  }
  // Only the saving is checked; the picture is not compared with a stored one.
  EXPECT_FALSE(SaveScreenshot(Picture, QStringLiteral("KyxActionsItem-menubar")).isEmpty());
  Menu->hide();
  Window->hide();
}

}  // namespace jarnexmenus
}  // namespace kyx::test
