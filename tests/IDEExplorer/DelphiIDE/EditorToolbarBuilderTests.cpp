// The editor toolbar built from a command list: the pool's default order, the group roots and
// their menus, hidden buttons; the class-template drop-down on the stand-in host; the history
// menus and their class-history entry.
#include "TopModuleTrackerTestSupport.h"

#include "Common/Kyx.ImagesConst.h"
#include "Controls/ComCtrlsEx.Buttons.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "Controls/Kyx.ToolbarHelper.h"
#include "Editing/EditingHooks.h"
#include "Editing/KyxHistories.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/DelphiIDE/EditorToolbarBuilders.h"
#include "IDEExplorer/DelphiIDE/EditorToolsDM.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Vcl/Forms.h"
#include "Platform/Vcl/ImgList.h"
#include "ToolsApi/KyxMenuServices.h"
#include "ToolsApi/KyxServices.h"
#include "ToolsApi/UsageLogger.h"
#include "support/gui/GuiTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

namespace kyx::test {
namespace toolbar_builder_tests {

// One command as the builder sees it. The hundreds of Tag pick the group, so 310 belongs to group
// 3 and its root button TB3Root, while 0 and 95 both fall in group 0, which has no root. The rest
// of the tag is a level inside the group that decides where separators go. An Image of -1 means
// the command has no picture and so gets no button of its own.
struct TbCommandRow {
  const char* Name;
  int Tag;
  int Image;
};

// The commands of the toolbar listing, in list order.
const TbCommandRow TbGoldenRows[] = {
    {"KyxSourceIndexerAction", 200, 59}, {"KyxNextIndexerMatchAction", 210, -1}, {"KyxAddClassAction", 300, 2},
    {"KyxAddFieldAction", 310, 7},       {"KyxAddMethodAction", 300, 8},         {"KyxEditEntityAction", 0, 21},
    {"KyxPopupmenuAction", 95, -1},      {"KyxApplyClassTemplateAction", 0, 49},
};

// The pool's default order as one line; "-" for a separator.
QString TbOrderText(const TToolButtonList& Pool) {
  // The default order holds names only, and a separator is stored as an empty name. Writing it as
  // "-" keeps it visible in the joined text, so one string comparison checks the buttons, their
  // order and every separator at once.
  QStringList names;
  for (int i = 0; i < Pool.DefaultOrder().Count(); ++i) {
    const QString name = Pool.DefaultOrder().Get(i);
    names << (name.isEmpty() ? QStringLiteral("-") : name);
  }
  return names.join(QStringLiteral(", "));
}

// A drop-down menu's items as one line: their names, "-" for a separator.
QString TbMenuText(const QMenu* Menu) {
  // Items are listed by object name and not by caption, because the names equal those of the
  // commands behind them. A separator at the very start shows up as a leading "-".
  QStringList names;
  for (const QAction* item : Menu->actions()) names << (item->isSeparator() ? QStringLiteral("-") : item->objectName());
  return names.join(QStringLiteral(", "));
}

// Finds a button in the pool by its exact name, or returns nullptr when there is none. The pool
// also holds the buttons that are not shown, so finding one here says nothing about whether it is
// visible.
TToolButton* TbPoolButton(const TToolButtonList& Pool, const QString& Name) {
  // Empty slots of the pool are passed over before the name is read.
  for (int i = 0; i < Pool.Count(); ++i)
    if (Pool[i] && Pool[i]->Name() == Name) return Pool[i];
  return nullptr;
}

// The bar of the golden rows: the default order, the two group menus, the hidden root of group
// 2 and the hidden Add Class button in the pool.
void TbExpectGoldenBar(const TToolButtonList& Pool) {
  // The ASSERT checks in this helper leave only the helper itself. A caller that goes on to use
  // the buttons wraps the call in ASSERT_NO_FATAL_FAILURE, or it would carry on with a null root.
  EXPECT_EQ(TbOrderText(Pool),
            QStringLiteral("TB_KyxSourceIndexerAction, -, TB3Root, -, TB_KyxAddFieldAction, TB_KyxAddMethodAction, "
                           "-, KyxEditEntityAction, -, KyxApplyClassTemplateAction"));
  // Group 2 has a root with a full menu although the root stays out of the default order. Its
  // first command, KyxSourceIndexerAction, appears there directly as TB_KyxSourceIndexerAction
  // instead.
  TToolButton* root2 = TbPoolButton(Pool, QStringLiteral("TB2Root"));
  ASSERT_NE(root2, nullptr);
  EXPECT_FALSE(root2->Visible());
  // The tags 200 and 210 give two levels, so a separator stands before each command.
  // KyxNextIndexerMatchAction has image -1 and therefore lives only in this menu.
  EXPECT_EQ(TbMenuText(root2->DropdownMenu()), QStringLiteral("-, KyxSourceIndexerAction, -, KyxNextIndexerMatchAction"));
  TToolButton* root3 = TbPoolButton(Pool, QStringLiteral("TB3Root"));
  ASSERT_NE(root3, nullptr);
  EXPECT_TRUE(root3->Visible());
  // The tags run 300, 310, 300. The step up to 310 adds a separator and the step back to 300 adds
  // none, so KyxAddMethodAction follows KyxAddFieldAction directly.
  EXPECT_EQ(TbMenuText(root3->DropdownMenu()),
            QStringLiteral("-, KyxAddClassAction, -, KyxAddFieldAction, KyxAddMethodAction"));
  TToolButton* addClass = TbPoolButton(Pool, QStringLiteral("TB_KyxAddClassAction"));
  ASSERT_NE(addClass, nullptr) << "a hidden button stays in the pool";
  EXPECT_FALSE(addClass->Visible());
}

// A command list, a bar on a window, its pool, and the menu caption services registered.
class EditorToolbarBuilderTest : public ::testing::Test {
 protected:
  // The services come up before the bar, and the menu caption service is added to them here
  // because BuildTools asserts when it cannot get one. The pool is made last, since it is built
  // over the finished bar.
  void SetUp() override {
    KyxMenuServicesStartUp();
    KyxServicesStartUp();
    KyxToolServices()->AddService(std::make_shared<TKyxMenuCaptionServices>());
    Window = std::make_unique<QWidget>();
    Window->resize(420, 30);
    // Bar and the action list below are plain pointers to objects that have Window as their
    // parent. Window frees them, so neither may be deleted by a test.
    Bar = new TToolBar(Window.get());
    Bar->SetName(QStringLiteral("EditorToolBar"));
    Bar->SetImages(Images.KyxImages);
    Bar->resize(420, 26);
    Actions = new TActionList(Window.get());
    Actions->SetImages(Images.KyxImages);
    Pool = std::make_unique<TToolButtonList>(Bar);
  }
  // The pool goes before the window because it was built over a bar that the window deletes. The
  // services go last, in the reverse order of their start.
  void TearDown() override {
    Pool.reset();
    Window.reset();
    KyxServicesShutDown();
    KyxToolsAPIShutDown();
    KyxMenuServicesShutDown();
  }

  // Adds one command to the end of Actions. The order of the calls is thus the list order, on
  // which both the bar's layout and lookups such as Actions->Actions(2) depend.
  TAction* AddAction(const QString& Name, int Tag, int Image, const QString& Category = QStringLiteral("Kyx")) {
    auto* action = new TAction(Actions);
    action->setObjectName(Name);
    // Cuts three characters from the front and six from the end, so KyxAddFieldAction becomes
    // "AddField". The name must have at least nine characters, because chopped() may not remove
    // more than there is.
    action->SetCaption(Name.mid(3).chopped(6));
    action->SetCategory(Category);
    action->SetTag(Tag);
    action->SetImageIndex(Image);
    return action;
  }
  // The rows of tests/data/delphiide/EditorToolbar.commands.txt; WithImage receives the names
  // of the commands with an image.
  void AddCommandRows(QStringList& WithImage) {
    // Each row has four fields parted by tabs: name, tag, image and caption. Lines that start with
    // # and empty lines are skipped. Failed checks leave only this method, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    QFile file(TestDataDir() + QStringLiteral("/delphiide/EditorToolbar.commands.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
      if (line.startsWith(u'#')) continue;
      const QStringList fields = line.split(u'\t');
      ASSERT_EQ(fields.size(), 4) << line.toStdString();
      TAction* action = AddAction(fields[0], fields[1].toInt(), fields[2].toInt());
      // Replaces the caption that AddAction derived from the name with the one in the file.
      action->SetCaption(fields[3]);
      // Image 0 is a real image, so the test is for zero or more. The names are gathered in file
      // order, which later serves as the expected order of the buttons.
      if (fields[2].toInt() >= 0) WithImage << fields[0];
    }
  }
  void AddGoldenRows() {
    for (const TbCommandRow& row : TbGoldenRows) AddAction(QString::fromLatin1(row.Name), row.Tag, row.Image);
  }
  // Builds the bar from Actions into Pool and hands back the builder. The buttons belong to the
  // pool's side, so a test that only looks at the result may drop the builder at once.
  std::unique_ptr<TEditorToolbarBuilder> Build() {
    auto builder = TBaseToolbarBuilder::Create<TEditorToolbarBuilder>(Pool.get());
    builder->BuildTools(Actions, TemplateImageList);
    return builder;
  }

  // Declared before Window, so it is destroyed after it. The bar and the action list are given its
  // image list and must not outlive it.
  TJarnexImagesDM Images;
  std::unique_ptr<QWidget> Window;
  TToolBar* Bar = nullptr;
  TActionList* Actions = nullptr;
  std::unique_ptr<TToolButtonList> Pool;
};

TEST_F(EditorToolbarBuilderTest, TheGoldenRowsGiveTheDefaultOrderTheGroupMenusAndHiddenButtons) {
  AddGoldenRows();
  // This command has an image and tag 0, just like a command that would get a button. Its category
  // is the only thing that can keep it out.
  AddAction(QStringLiteral("OtherCategoryAction"), 0, 3, QStringLiteral("Explorer"));
  Build();
  ASSERT_NO_FATAL_FAILURE(TbExpectGoldenBar(*Pool));

  TToolButton* root2 = TbPoolButton(*Pool, QStringLiteral("TB2Root"));
  EXPECT_EQ(root2->Style(), tbsDropDown);
  EXPECT_EQ(root2->Caption(), QStringLiteral("Source Indexer"));
  // The hint has a title after the @ and a longer text after the bar.
  EXPECT_EQ(root2->Hint(), QStringLiteral("@Source Indexer|Source Indexer commands"));
  EXPECT_EQ(root2->ImageIndex(), 59);

  // A root's picture need not be that of its first command. KyxAddClassAction has image 2 while
  // the root of its group shows 6, whereas in group 2 both happen to be 59.
  EXPECT_EQ(TbPoolButton(*Pool, QStringLiteral("TB3Root"))->ImageIndex(), 6);
  // Index 2 is the third golden row, KyxAddClassAction. The hidden button is still tied to its
  // command.
  EXPECT_EQ(TbPoolButton(*Pool, QStringLiteral("TB_KyxAddClassAction"))->Action(), Actions->Actions(2));
  EXPECT_TRUE(TbPoolButton(*Pool, QStringLiteral("TB_KyxAddFieldAction"))->Visible());

  // Neither a button nor an item: an image-less command of group 0, or one of another category.
  EXPECT_EQ(TbPoolButton(*Pool, QStringLiteral("KyxPopupmenuAction")), nullptr);
  EXPECT_EQ(TbPoolButton(*Pool, QStringLiteral("OtherCategoryAction")), nullptr);
  // Searched with the prefix, since a command of a numbered group would get its button under TB_
  // plus its name. The missing image is what leaves it without one, though it still has its menu
  // item.
  EXPECT_EQ(TbPoolButton(*Pool, QStringLiteral("TB_KyxNextIndexerMatchAction")), nullptr);

  TToolButton* templates = TbPoolButton(*Pool, QStringLiteral("KyxApplyClassTemplateAction"));
  ASSERT_NE(templates, nullptr);
  EXPECT_EQ(templates->Style(), tbsDropDown);
  // Index 7 is the last golden row. The button opens a menu and carries the command as well.
  EXPECT_EQ(templates->Action(), Actions->Actions(7));
  // Compares the list itself, not its contents: the drop-down must use the very template image
  // list that was passed to BuildTools.
  EXPECT_EQ(static_cast<TPopupActionBar*>(templates->DropdownMenu())->Images(), TemplateImageList);
}

TEST_F(EditorToolbarBuilderTest, AMenuItemFollowsItsCommandAndRunsIt) {
  AddGoldenRows();
  Build();
  TAction* addField = static_cast<TAction*>(Actions->Actions(3));
  int runs = 0;
  // The handler is set after the bar was built. The menu item must therefore go through the
  // command when it is triggered and cannot have kept an earlier copy of the handler.
  addField->OnExecute = [&](TObject*) { ++runs; };
  QMenu* menu = TbPoolButton(*Pool, QStringLiteral("TB3Root"))->DropdownMenu();
  // The menu reads separator, KyxAddClassAction, separator, KyxAddFieldAction, so the wanted item
  // has index 3. The name check below guards that count.
  QAction* item = menu->actions().at(3);
  ASSERT_EQ(item->objectName(), QStringLiteral("KyxAddFieldAction"));
  EXPECT_EQ(item->text(), addField->Caption());
  item->trigger();
  EXPECT_EQ(runs, 1);
  // No second build takes place. The item has to follow the command's state by itself.
  addField->SetEnabled(false);
  EXPECT_FALSE(item->isEnabled());
}

// The levels go 0, 20, 10, 30. A separator comes before the first item and before each rise, to 20
// and to 30, while the fall from 20 to 10 adds none.
TEST_F(EditorToolbarBuilderTest, ARootIsMadeByAnImagelessFirstCommandAndLevelsAddSeparatorsOnlyWhenRising) {
  AddAction(QStringLiteral("KyxFirstAction"), 500, -1);
  AddAction(QStringLiteral("KyxSecondAction"), 520, 4);
  AddAction(QStringLiteral("KyxThirdAction"), 510, 5, QStringLiteral("KYX"));  // the category ignores case
  AddAction(QStringLiteral("KyxFourthAction"), 530, 6);
  Build();
  TToolButton* root = TbPoolButton(*Pool, QStringLiteral("TB5Root"));
  ASSERT_NE(root, nullptr);
  EXPECT_FALSE(root->Visible()) << "only the roots of groups 3 and 4 show by default";
  EXPECT_EQ(TbMenuText(root->DropdownMenu()),
            QStringLiteral("-, KyxFirstAction, -, KyxSecondAction, KyxThirdAction, -, KyxFourthAction"));
  // Having no image costs the first command its own button, but it still opens the group: the root
  // exists and lists it as the first item.
  EXPECT_EQ(TbPoolButton(*Pool, QStringLiteral("TB_KyxFirstAction")), nullptr);
  EXPECT_NE(TbPoolButton(*Pool, QStringLiteral("TB_KyxSecondAction")), nullptr);
  // With the root and all the buttons hidden, the order must be wholly empty. Separators for the
  // level changes would show up here as "-".
  EXPECT_EQ(TbOrderText(*Pool), QString()) << "nothing of group 5 is visible by default";
}

TEST_F(EditorToolbarBuilderTest, FaultsOfTheSetUpAreAssertions) {
  struct Case {
    const char* What;
    bool Services;
    int Tag;
  };
  // Tag 1100 gives group 11 and tag -100 gives group -1, both outside the groups 1 to 10 that have
  // roots. The case without services stays last because the services are not started again, and
  // TearDown then shuts them down a second time.
  const Case cases[] = {{"a group beyond the last", true, 1100}, {"a negative group", true, -100},
                        {"no menu caption services", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    while (Actions->ActionCount() > 0) delete Actions->Actions(0);
    // Each case needs a fresh pool, so that a button left by a build that stopped halfway cannot
    // affect the next. The new pool is made before the old one is released, so two of them briefly
    // share the bar.
    Pool = std::make_unique<TToolButtonList>(Bar);
    if (!c.Services) KyxServicesShutDown();
    AddAction(QStringLiteral("KyxBadAction"), c.Tag, 1);
    EXPECT_THROW(Build(), EAssertionFailed);
  }
}

TEST_F(EditorToolbarBuilderTest, TheDebugItemJoinsTheDefaultOrderAndCallsItsMethod) {
  // Actions is empty here, so the build adds nothing and the default order below can hold the
  // debug button alone.
  auto builder = Build();
  TObject* sender = nullptr;
  TToolButton* button = builder->InsertDebugItem([&](TObject* Sender) { sender = Sender; });
  EXPECT_EQ(button->Name(), QStringLiteral("DEBUGBtn"));
  EXPECT_EQ(button->Caption(), QStringLiteral("Debug"));
  EXPECT_EQ(button->ImageIndex(), 189);
  EXPECT_EQ(TbOrderText(*Pool), QStringLiteral("DEBUGBtn"));
  button->click();
  // The button reports itself as the sender. The cast to TObject makes both sides the same pointer
  // type before they are compared.
  EXPECT_EQ(sender, static_cast<TObject*>(button));
  // An empty handler is refused by an assertion, not accepted as a button that does nothing.
  EXPECT_THROW(builder->InsertDebugItem(TNotifyEvent()), EAssertionFailed);
}

TEST_F(EditorToolbarBuilderTest, TheMemberSearchBarHoldsTheInstalledEditAndJoinsTheDefaultOrder) {
  AddGoldenRows();
  auto builder = Build();
  const QString before = TbOrderText(*Pool);
  // Without a factory for the edit the call returns null and must leave no trace, neither a name
  // in the order nor a panel on the bar. The next two checks cover both.
  EXPECT_EQ(builder->InsertMemberSearchBar(), nullptr) << "no member search edit installed: no bar";
  EXPECT_EQ(TbOrderText(*Pool), before);
  EXPECT_EQ(Bar->findChild<QWidget*>(QStringLiteral("SearchBar")), nullptr);

  SetMemberSearchEditFactory([](QWidget* Parent) { return new QLineEdit(Parent); });
  QWidget* edit = builder->InsertMemberSearchBar();
  // The factory is shared by the whole program, so it is taken away as soon as it has been used.
  // Doing this before the ASSERT below keeps a failure here from leaking it into later tests.
  SetMemberSearchEditFactory({});
  ASSERT_NE(edit, nullptr);
  // The returned widget is the edit itself. The bar's item is its parent, the panel named
  // SearchBar.
  QWidget* panel = edit->parentWidget();
  EXPECT_EQ(panel->objectName(), QStringLiteral("SearchBar"));
  EXPECT_EQ(panel->width(), 201);
  EXPECT_EQ(panel->maximumWidth(), 201);
  EXPECT_EQ(panel->height(), Bar->ButtonHeight());
  EXPECT_EQ(panel->toolTip(), QStringLiteral("@Resize|Drag handle to resize"));
  EXPECT_EQ(TbOrderText(*Pool), before + QStringLiteral(", SearchBar, -"));
  TToolBarHelper::ApplyButtonOrder(Bar, Pool.get(), Pool->DefaultOrder());
  // The default order ends with a separator after SearchBar, yet the last entry in the bar's
  // Buttons is the panel.
  EXPECT_EQ(Bar->Buttons(Bar->ButtonCount() - 1), panel) << "the bar takes the panel in the default order";
}

// The whole command list (tests/data/delphiide/EditorToolbar.commands.txt): every default
// visible command with an image shows, in list order, and every other one waits in the pool.
TEST_F(EditorToolbarBuilderTest, TheWholeCommandListShowsTheDefaultVisibleCommands) {
  // Filled by AddCommandRows with the names of the commands that have an image. Both the expected
  // order and the pool check further down are derived from it.
  QStringList withImage;
  ASSERT_NO_FATAL_FAILURE(AddCommandRows(withImage));
  ASSERT_EQ(Actions->ActionCount(), 98);
  auto builder = Build();

  QStringList shown;
  for (int i = 0; i < Pool->DefaultOrder().Count(); ++i) {
    QString name = Pool->DefaultOrder().Get(i);
    // Takes the default order back to plain command names: TB_ is cut off, and separators, roots
    // and the class-template button are left out, because IsVisibleAction is compared for ordinary
    // commands only.
    if (name.startsWith(QStringLiteral("TB_"))) name = name.mid(3);
    if (!name.isEmpty() && !name.endsWith(QStringLiteral("Root")) && name != QStringLiteral("KyxApplyClassTemplateAction"))
      shown << name;
  }
  QStringList expected;
  for (const QString& name : withImage)
    if (builder->IsVisibleAction(name)) expected << name;
  // Compares whole lists, so a button in the wrong place fails as surely as a missing one.
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(expected.size(), 20) << "every default-visible command has an image";
  for (const QString& name : withImage) {
    SCOPED_TRACE(name.toStdString());
    // A command of group 0 gives its button its own name, one of a numbered group adds TB_ in
    // front. Both forms are tried, as the list here no longer carries the tag.
    TToolButton* button = TbPoolButton(*Pool, name);
    if (!button) button = TbPoolButton(*Pool, QStringLiteral("TB_") + name);
    ASSERT_NE(button, nullptr) << "a command with an image has a button in the pool";
    // The class-template button is expected to show whatever IsVisibleAction says about it.
    EXPECT_EQ(button->Visible(), builder->IsVisibleAction(name) || name == QStringLiteral("KyxApplyClassTemplateAction"));
  }
  // The whole list has commands in each of the ten groups, so no root may be absent, hidden or
  // not.
  for (int group = 1; group <= 10; ++group) {
    SCOPED_TRACE(group);
    TToolButton* root = TbPoolButton(*Pool, QStringLiteral("TB%1Root").arg(group));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Visible(), group == 3 || group == 4);
    EXPECT_EQ(root->ImageIndex(), TEditorToolbarBuilder::GroupRootImage(group));
  }

  TToolBarHelper::ApplyButtonOrder(Bar, Pool.get(), Pool->DefaultOrder());
  // The bar is given its full preferred width, with a small margin in the window, so that no
  // button is cut off in the picture. The events are then processed to let the window paint before
  // it is saved.
  Window->resize(Bar->sizeHint().width() + 8, 30);
  Bar->resize(Bar->sizeHint().width(), 26);
  Window->show();
  QApplication::processEvents();
  EXPECT_FALSE(SaveScreenshot(Window.get(), QStringLiteral("TEditorToolbarBuilder-tools")).isEmpty());
}

// --- the real command list of the editor tool module ---

class EditorToolbarFromToolsModuleTest : public EditorToolbarBuilderTest {
 protected:
  // The tool module is made last, after the host, the usage logger and the entity tracker have
  // started. TearDown undoes these steps in the opposite order, with the toolbar's own fixture at
  // the end.
  void SetUp() override {
    EditorToolbarBuilderTest::SetUp();
    Ide.SetUp();
    UsageLoggerStartUp();
    CurrentEntityTrackerStartUp();
    Module = std::make_unique<TEditorToolsDataModule>();
    Module->Init();
  }
  void TearDown() override {
    Module.reset();
    CurrentEntityTrackerShutDown();
    UsageLoggerShutDown();
    Ide.TearDown();
    EditorToolbarBuilderTest::TearDown();
  }

  // Lets one fixture hold another as a member. TestBody is pure virtual in the test class and
  // needs a body before an object can exist, and the two overrides make SetUp and TearDown
  // callable from outside.
  struct TbToolsIde : TopModuleTrackerTestBase {
    void TestBody() override {}
    void SetUp() override { TopModuleTrackerTestBase::SetUp(); }
    void TearDown() override { TopModuleTrackerTestBase::TearDown(); }
  } Ide;
  std::unique_ptr<TEditorToolsDataModule> Module;
};

// The golden rows, in the golden's order, with the tags, images and categories the module's
// own actions carry after Init.
TEST_F(EditorToolbarFromToolsModuleTest, TheModulesTagsAndImagesOfTheGoldenRowsGiveTheGoldenBar) {
  for (const TbCommandRow& row : TbGoldenRows) {
    SCOPED_TRACE(row.Name);
    // Tag and image are checked against the golden row first, so a changed command is reported by
    // name and not only as a different bar.
    TAction* real = Module->FindAction(QString::fromLatin1(row.Name));
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->Tag(), row.Tag);
    EXPECT_EQ(real->ImageIndex(), row.Image);
    // Copies the module's values into Actions in the order of the golden rows. The module's own
    // list has a different order, which the next test covers. Passing the category on puts that
    // value to the test too.
    AddAction(real->objectName(), int(real->Tag()), real->ImageIndex(), real->Category());
  }
  Build();
  TbExpectGoldenBar(*Pool);
}

// The same rows built from the module's own list: there the image-less pop-up command (Tag 95)
// comes last, so its separator follows the class-template button instead of preceding it.
TEST_F(EditorToolbarFromToolsModuleTest, TheGoldenRowsInTheModulesListOrderEndWithThePopupCommandsSeparator) {
  TActionList* list = Module->KyxActions;
  QStringList golden;
  // Collects the names to keep. All other commands of the module are moved out of the category
  // before the build and so add neither buttons nor separators.
  for (const TbCommandRow& row : TbGoldenRows) golden << QString::fromLatin1(row.Name);
  // Only the golden rows stay in the toolbar's category; the builder passes the others by.
  for (int i = 0; i < list->ActionCount(); ++i)
    if (!golden.contains(list->Actions(i)->objectName())) list->Actions(i)->SetCategory(QStringLiteral("Other"));
  // Made by hand because Build() reads Actions, while this test needs the module's own list.
  auto builder = TBaseToolbarBuilder::Create<TEditorToolbarBuilder>(Pool.get());
  builder->BuildTools(list, TemplateImageList);
  EXPECT_EQ(TbOrderText(*Pool),
            QStringLiteral("TB_KyxSourceIndexerAction, -, TB3Root, -, TB_KyxAddFieldAction, TB_KyxAddMethodAction, "
                           "-, KyxEditEntityAction, KyxApplyClassTemplateAction, -"));
  TToolButton* addClass = TbPoolButton(*Pool, QStringLiteral("TB_KyxAddClassAction"));
  ASSERT_NE(addClass, nullptr);
  EXPECT_FALSE(addClass->Visible());
  // The pool's button must be tied to the module's command object itself, not to another one of
  // the same name.
  EXPECT_EQ(addClass->Action(), Module->KyxAddClassAction);
  TToolButton* templates = TbPoolButton(*Pool, QStringLiteral("KyxApplyClassTemplateAction"));
  ASSERT_NE(templates, nullptr);
  EXPECT_EQ(templates->Action(), Module->KyxApplyClassTemplateAction);
}

// The whole real list builds the same bar as the typed command rows (tested above in detail).
TEST_F(EditorToolbarFromToolsModuleTest, TheWholeRealCommandListBuildsTheBarOfTheCommandRows) {
  auto builder = TBaseToolbarBuilder::Create<TEditorToolbarBuilder>(Pool.get());
  builder->BuildTools(Module->KyxActions, TemplateImageList);
  // Taken as text now, since the pool it comes from is replaced before the second build.
  const QString real = TbOrderText(*Pool);

  // The second build gets its own bar, so that nothing of the first can mix with it. The new bar
  // has Window as its parent and is freed with it.
  Pool = std::make_unique<TToolButtonList>(new TToolBar(Window.get()));
  QStringList withImage;
  ASSERT_NO_FATAL_FAILURE(AddCommandRows(withImage));
  auto typed = TBaseToolbarBuilder::Create<TEditorToolbarBuilder>(Pool.get());
  typed->BuildTools(Actions, TemplateImageList);
  EXPECT_EQ(real, TbOrderText(*Pool));
  EXPECT_TRUE(real.startsWith(QStringLiteral("TB_KyxSourceIndexerAction"))) << real.toStdString();
}

// --- the class-template drop-down on the stand-in host ---

class ClassTemplateDropDownTest : public EditorToolbarBuilderTest {
 protected:
  // Puts recorders in three places: the exception hook, the call that shows a drop-down, and the
  // builder of the template menu. No real menu opens, so a click returns at once and the test can
  // check what would have been shown.
  void SetUp() override {
    EditorToolbarBuilderTest::SetUp();
    Ide.SetUp();
    SavedHook = SetHandleExceptionHook(&RecordException);
    // The list is static and outlives a single test, so it is emptied at the start of each one.
    Errors().clear();
    SetDropDownPopupProc([this](QMenu* Menu, const QPoint& Pos) {
      Popups++;
      PopupPos = Pos;
      // The items are counted at the moment of showing, which proves the menu was filled before it
      // popped up.
      PopupItems = Menu->actions().size();
    });
    SetClassTemplateMenuBuilder([this](QMenu* Root, TSourceLanguageKind Language, const TApplyTemplateEvent& OnApply) {
      BuiltFor = Language;
      // Keeps the callback that choosing a template would call. The test can then apply a template
      // later without going through a menu item.
      Apply = OnApply;
      Root->addAction(QStringLiteral("Singleton"));
    });
  }
  // The recorders capture this fixture, so they are removed before it goes away. The editing hooks
  // are reset as well, as a test may have put a lambda over its local variables there.
  void TearDown() override {
    SetClassTemplateMenuBuilder({});
    SetDropDownPopupProc({});
    ResetEditingHooks();
    SetHandleExceptionHook(SavedHook);
    FinalizeEditorToolbarBuilders();
    Ide.TearDown();
    EditorToolbarBuilderTest::TearDown();
  }

  // Static because the exception hook is a plain function and has no fixture object to write to.
  static QStringList& Errors() {
    static QStringList errors;
    return errors;
  }
  static void RecordException() noexcept {
    try {
      // Throws the exception now being handled once more, so that its type can be told apart
      // below. That works only while one is being handled; called at any other time it would end
      // the program.
      throw;
    } catch (const Exception& e) {
      Errors() << e.Message();
    } catch (...) {
      Errors() << QStringLiteral("?");
    }
  }

  // The fixture unit open in the host with the tracker settled on it and the cursor on Line.
  void OpenAt(int Line) {
    QFile file(TestDataDir() + QStringLiteral("/delphiide/EntitySignatures.pas"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The buffer gets the text of the fixture unit under a path in the test directory, so edits
    // never reach the data file.
    Buffer = Ide.Host.OpenBuffer(Ide.Dir.File(QStringLiteral("EntitySignatures.pas")),
                                            file.readAll().toStdString());
    Ide.Host.SwitchTo(Buffer);
    // The tracker has to settle on the new buffer before the cursor is moved, so that the commands
    // find its module.
    Ide.Settle();
    ota::TOTAEditPos pos;
    pos.Line = Line;
    pos.Col = 5;
    Buffer->TopView()->SetCursorPos(pos);
  }

  // The tracker's test base, driven from here.
  struct TbIde : TopModuleTrackerTestBase {
    void TestBody() override {}
    void SetUp() override { TopModuleTrackerTestBase::SetUp(); }
    void TearDown() override { TopModuleTrackerTestBase::TearDown(); }
    void Settle() { Advance(1000); }
    using TopModuleTrackerTestBase::Dir;
    using TopModuleTrackerTestBase::Host;
  } Ide;

  THandleExceptionHook SavedHook = nullptr;
  int Popups = 0;
  QPoint PopupPos;
  qsizetype PopupItems = 0;
  // Starts as lanUndefined, which no call for a real unit is expected to leave behind. An
  // unchanged value thus shows that the menu builder was not called.
  TSourceLanguageKind BuiltFor = lanUndefined;
  TApplyTemplateEvent Apply;
  std::shared_ptr<ota::IOTAEditBuffer> Buffer;
};

TEST_F(ClassTemplateDropDownTest, OutsideAClassTheModuleEditorsErrorShowsAndNoMenu) {
  AddGoldenRows();
  Build();
  OpenAt(36);  // "implementation"
  TToolButton* button = TbPoolButton(*Pool, QStringLiteral("KyxApplyClassTemplateAction"));
  ASSERT_NE(button, nullptr);
  button->click();
  EXPECT_EQ(Errors(), QStringList{QStringLiteral("Operation not allowed on this classifier type")});
  EXPECT_EQ(Popups, 0);
  // The check for a class comes before the menu is filled, so a refused click neither builds a
  // menu nor shows one.
  EXPECT_EQ(BuiltFor, lanUndefined) << "the repository was not asked for a menu";
  EXPECT_TRUE(button->DropdownMenu()->actions().isEmpty());

  // Opened by its arrow, the menu reports the same error and stays empty.
  Q_EMIT button->DropdownMenu()->aboutToShow();
  EXPECT_EQ(Errors().size(), 2);
  EXPECT_TRUE(button->DropdownMenu()->actions().isEmpty());
  EXPECT_EQ(BuiltFor, lanUndefined);
}

TEST_F(ClassTemplateDropDownTest, InsideAClassTheTemplatesDropDownBelowTheButton) {
  AddGoldenRows();
  Build();
  // The button must really stand on a visible bar, because the expected position further down is
  // worked out from its place on the screen.
  TToolBarHelper::ApplyButtonOrder(Bar, Pool.get(), Pool->DefaultOrder());
  Window->show();
  OpenAt(20);  // a method of TOuter
  TToolButton* button = TbPoolButton(*Pool, QStringLiteral("KyxApplyClassTemplateAction"));
  button->click();
  button->click();  // a second drop-down shows the menu afresh, not twice filled
  EXPECT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
  EXPECT_EQ(Popups, 2);
  // The recording builder adds one item per call. Two clicks without clearing in between would
  // make it 2.
  EXPECT_EQ(PopupItems, 1);
  // The menu's corner belongs at the button's lower left: x 0 and y equal to its height, turned
  // into screen coordinates.
  EXPECT_EQ(PopupPos, button->mapToGlobal(QPoint(0, button->height())));
  EXPECT_EQ(BuiltFor, lanPascal);

  // Choosing a template applies it to the class at the cursor.
  QStringList imports;
  // Takes the place of reading a template file. It notes which file and class were asked for and
  // supplies a small class with one field, whose line must turn up in the buffer.
  EditingHooks().PrepareTemplateImport = [&](const QString& FileName, const QString& ClassName, TStrings& Lines) {
    imports << FileName + QStringLiteral(" for ") + ClassName;
    for (const char* line : {"type", "  TTemplate = class", "    FSingleton: Integer;", "  end;"})
      Lines.Add(QString::fromLatin1(line));
  };
  ASSERT_TRUE(bool(Apply));
  Apply(QStringLiteral("Singleton.template"));
  EXPECT_EQ(imports, QStringList{QStringLiteral("Singleton.template for TOuter")});
  EXPECT_TRUE(QString::fromStdString(Ide.Host.BufferBytes(Buffer)).contains(QStringLiteral("FSingleton: Integer;")));
}

// --- history menus ---

std::unique_ptr<TKyxHistoryItem> TbHistoryItem(const QString& FileName, const QString& Name, const QString& Container) {
  // Each item is a method with the parameter text "( )", so a menu shows it as container, "::",
  // name and "( )", as in TShape::Paint( ).
  auto item = std::make_unique<TKyxHistoryItem>();
  item->SetFileName(FileName);
  item->SetName(Name);
  item->SetContainer(Container);
  item->SetKind(ckMethod);
  item->SetCallParams(QStringLiteral("( )"));
  return item;
}

// Validation is switched off while a test runs, because the items name paths such as
// /src/shapes.pas that no test creates. The old setting is put back before the histories are
// closed down.
class MenuHistoryBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeKyxHistories();
    SavedAutoValidate = KyxHistoryOptions().AutoValidate();
    KyxHistoryOptions().SetAutoValidate(false);
  }
  void TearDown() override {
    KyxHistoryOptions().SetAutoValidate(SavedAutoValidate);
    FinalizeKyxHistories();
  }
  // Lists the history by index, which is the order of adding. The menus show it the other way
  // round, newest first.
  QStringList Names() const {
    QStringList names;
    for (int i = 0; i < KyxHistoryManager().Count(); ++i) names << KyxHistoryManager().Items(i)->Name();
    return names;
  }
  bool SavedAutoValidate = true;
  const QString File = QStringLiteral("/src/shapes.pas");
};

TEST_F(MenuHistoryBuilderTest, AClassHistoryItemClearsOnlyItsContainerInItsFile) {
  // Of the four items A and D must go: D shows that the container "tshape" matches TShape without
  // regard to case. B has the right container in another file and C another container in the right
  // file, so both stay.
  KyxHistoryManager().AddHistoryItem(TbHistoryItem(File, QStringLiteral("A"), QStringLiteral("TShape")));
  KyxHistoryManager().AddHistoryItem(TbHistoryItem(QStringLiteral("/src/other.pas"), QStringLiteral("B"),
                                                   QStringLiteral("TShape")));
  KyxHistoryManager().AddHistoryItem(TbHistoryItem(File, QStringLiteral("C"), QStringLiteral("TOwner")));
  KyxHistoryManager().AddHistoryItem(TbHistoryItem(File, QStringLiteral("D"), QStringLiteral("tshape")));

  QWidget owner;
  auto* root = new QMenu(&owner);
  TMenuHistoryBuilder builder(root);
  EXPECT_EQ(builder.Owner(), &owner);
  // Naming a container and a file makes this a TClassHistoryItem, which does the clearing itself
  // and needs no handler.
  builder.AddItem(QStringLiteral("Clear class history"), QStringLiteral("TShape"), DefaultLanguage, File);
  auto* item = qobject_cast<TClassHistoryItem*>(root->actions().value(0));
  ASSERT_NE(item, nullptr);
  // The entry belongs to the root menu's parent, not to the menu that shows it.
  EXPECT_EQ(item->parent(), &owner);
  item->trigger();
  EXPECT_EQ(Names(), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
}

TEST_F(MenuHistoryBuilderTest, EntriesCarryTheirTagAndClearEmptiesTheRoot) {
  QMenu root;
  TMenuHistoryBuilder builder(&root);
  EXPECT_EQ(builder.Owner(), &root) << "a root without parent owns its entries";
  int tag = -1;
  // The arguments after the text are the tag, which the handler reads back from its sender, and
  // the image index; the entry further down passes -1 to have no image.
  builder.AddItem(QStringLiteral("&0 TShape.Draw"), 7, 3, [&](TObject* Sender) {
    tag = dynamic_cast<THistoryMenuEntry*>(Sender)->Tag;
  });
  builder.AddSeparator();
  builder.AddItem(QStringLiteral("no history available yet"), 0, -1, TNotifyEvent());
  ASSERT_EQ(root.actions().size(), 3);
  EXPECT_TRUE(root.actions().at(1)->isSeparator());
  root.actions().at(0)->trigger();
  EXPECT_EQ(tag, 7);
  root.actions().at(2)->trigger();  // no handler: nothing happens
  // A QPointer turns null when its object is deleted. As no events are processed between Clear and
  // the check, the entry must be deleted at once and not merely queued for deletion.
  QPointer<QAction> first = root.actions().at(0);
  builder.Clear();
  EXPECT_TRUE(root.actions().isEmpty());
  EXPECT_TRUE(first.isNull()) << "cleared entries are freed";
}

TEST_F(MenuHistoryBuilderTest, TheHelperFillsAPopUpFromTheHistory) {
  // Added in the order Draw, Resize, Paint, so Paint must become entry 0 of the menu.
  for (const char* name : {"Draw", "Resize", "Paint"})
    KyxHistoryManager().AddHistoryItem(TbHistoryItem(File, QString::fromLatin1(name), QStringLiteral("TShape")));
  TJarnexImagesDM images;
  TPopupActionBar menu;
  menu.SetImages(images.KyxImages);
  // An entry from an earlier showing, which the rebuild has to remove.
  menu.addAction(QStringLiteral("stale"));
  TKyxHistoryManagerHelper::RebuildMenu(&menu, nullptr, File, false);
  QStringList texts;
  for (const QAction* item : menu.actions()) texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
  // All the items lie in the file passed to RebuildMenu, so no file name follows the entry's text.
  EXPECT_EQ(texts.first(), QStringLiteral("&0 TShape::Paint( )"));
  EXPECT_FALSE(texts.contains(QStringLiteral("stale")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Clear history")));
  EXPECT_FALSE(menu.actions().first()->icon().isNull());
  menu.popup(QPoint(10, 10));
  QApplication::processEvents();
  EXPECT_FALSE(SaveScreenshot(&menu, QStringLiteral("TMenuHistoryBuilder-history")).isEmpty());
  menu.hide();
}

}  // namespace toolbar_builder_tests
}  // namespace kyx::test
