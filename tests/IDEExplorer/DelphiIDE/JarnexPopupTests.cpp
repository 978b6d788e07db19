// The command sub-menu of the editor context menu on the stand-in host: one sub-menu however
// often the menu opens, the keymap's shortcuts beside the items, a window without a context
// menu, and the removal of the handlers.
#include "KeymapTestSupport.h"

#include "IDEExplorer/DelphiIDE/JarnexDM.h"
#include "IDEExplorer/DelphiIDE/KyxKeyBindings.h"
#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/ToolsAPI/KeyboardServices.h"
#include "Platform/ToolsAPI/NTAServices.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/Menus.h"
#include "ToolsApi/KyxMenuServices.h"
#include "ToolsApi/KyxServices.h"
#include "ToolsApi/KyxToolsAPI.h"
#include "ToolsApi/OTAUtils.h"
#include "support/gui/GuiTestSupport.h"

#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace kyx::test {
namespace jarnexpopup {

// The add-in's visible items of a menu: their captions ("" for a separator).
QStringList KyxItems(QMenu* Menu) {
  // Host items fail the cast and are left out, as are hidden add-in items, so an exact comparison
  // with the result also catches a duplicate.
  QStringList Captions;
  for (QAction* Item : Menu->actions())
    if (qobject_cast<TKyxMenuItem*>(Item) && Item->isVisible()) Captions << Item->text();
  return Captions;
}

// The command item for the proxy named Name anywhere below Menu.
TKyxMenuItem* CommandItem(QMenu* Menu, const QString& Name) {
  // Depth-first in menu order: an item's own action is tested before its sub-menu is entered, and
  // the first match ends the search. Host items are skipped together with anything below them.
  for (QAction* Item : Menu->actions()) {
    auto* Kyx = qobject_cast<TKyxMenuItem*>(Item);
    if (!Kyx) continue;
    if (Kyx->ActionRef() && Kyx->ActionRef()->objectName() == Name) return Kyx;
    if (Kyx->HasSubMenu())
      if (TKyxMenuItem* Found = CommandItem(Kyx->SubMenu(), Name)) return Found;
  }
  return nullptr;
}

// The four proxies differ in their tags: the one with 0 is expected directly in the command
// sub-menu, the others (300, 300, 400) one level down, under the captions Add and Clipboard.
class JarnexPopupTest : public KeymapTest {
 protected:
  void SetUp() override {
    KeymapTest::SetUp();
    OTAUtilsStartUp();
    KyxMenuServicesStartUp();
    KyxServicesStartUp();
    // Needs the service registry started just before it.
    KyxToolServices()->AddService(std::make_shared<TKyxMenuCaptionServices>());
    Proxies = new TActionList(&ProxyOwner);
    AddProxy(QStringLiteral("KyxEditEntityAction"), QStringLiteral("Edit Entity..."), 0);
    AddProxy(QStringLiteral("KyxAddClassAction"), QStringLiteral("Add Class"), 300);
    AddProxy(QStringLiteral("KyxAddMethodAction"), QStringLiteral("Add Method"), 300);
    AddProxy(QStringLiteral("KyxCutEntityAction"), QStringLiteral("Cut Entity"), 400);
    Host.OpenBuffer(QStringLiteral("Main.pas"), "unit Main;\ninterface\nimplementation\nend.\n");
    Window = Host.Ui().EditWindow();
    Menu = Window->LocalMenu();
    // The counting handler goes in before a test calls CheckHandler, so the add-in finds it
    // already installed and has something to chain to.
    ota::IKyxPopupMenu* Popup = qobject_cast<ota::IKyxPopupMenu*>(Menu);
    ASSERT_NE(Popup, nullptr);
    // The IDE's own handler, which the add-in's must keep calling.
    Popup->SetOnPopup([this](QObject*) { ++IDEPopups; });
  }
  void TearDown() override {
    // Handlers go first, while the window, its menu and the services are still there. The proxies
    // then leave the IDE's action list before the list they were created in is deleted, so the
    // host keeps no pointer to a deleted action.
    TEditorPopupMenuHandler::RemoveHandlers();
    for (QAction* Proxy : ProxyList) TToolsAPIUtils::GetNTAServices()->ActionList()->RemoveAction(Proxy);
    delete Proxies;
    KyxServicesShutDown();
    KyxToolsAPIShutDown();
    KyxMenuServicesShutDown();
    OTAUtilsShutDown();
    KeymapTest::TearDown();
  }

  // A failed ASSERT here returns from this helper only: SetUp goes on, and the proxy is missing
  // from ProxyList, which also shifts the positions of later ones.
  void AddProxy(const QString& Name, const QString& Caption, int Tag) {
    auto* Proxy = new TAction(Proxies);
    Proxy->setObjectName(Name);
    Proxy->SetCaption(Caption);
    Proxy->SetCategory(QStringLiteral("Kyx"));
    Proxy->SetTag(Tag);
    ASSERT_TRUE(TToolsAPIUtils::GetNTAServices()->AddActionMenu(QString(), Proxy, nullptr));
    ProxyList << Proxy;
  }
  // Emits the signal a real opening would send, so the connected handlers run without a menu
  // appearing on screen.
  void OpenMenu() { Q_EMIT Menu->aboutToShow(); }

  QObject ProxyOwner;
  TActionList* Proxies = nullptr;
  // In order of registration, which tests rely on: position 2 is KyxAddMethodAction.
  QList<QAction*> ProxyList;
  ota::host::THostEditWindow* Window = nullptr;
  QMenu* Menu = nullptr;
  int IDEPopups = 0;
};

TEST_F(JarnexPopupTest, OpeningTheContextMenuTwiceLeavesOneCommandSubMenu) {
  TEditorPopupMenuHandler* Handler = TEditorPopupMenuHandler::CheckHandler(Window);
  ASSERT_NE(Handler, nullptr);
  EXPECT_EQ(TEditorPopupMenuHandler::CheckHandler(Window), Handler);
  EXPECT_EQ(TEditorPopupMenuHandler::GetHandler(Window), Handler);
  // Counted before the first opening, so the sum below allows exactly one added action after two
  // openings.
  const int HostItems = int(Menu->actions().size());
  OpenMenu();
  OpenMenu();
  EXPECT_EQ(KyxItems(Menu), QStringList{QStringLiteral("Kyx Commands")});
  EXPECT_EQ(Menu->actions().size(), HostItems + 1);
  // One call per opening: the add-in's handler passes each one on, and a second CheckHandler did
  // not chain it twice.
  EXPECT_EQ(IDEPopups, 2);
  ASSERT_NE(Handler->RefactoringMenu(), nullptr);
  QMenu* Sub = Handler->RefactoringMenu()->menu();
  ASSERT_NE(Sub, nullptr);
  EXPECT_EQ(KyxItems(Sub), QStringList({QStringLiteral("Edit Entity..."), QStringLiteral(""), QStringLiteral("Add"),
                                        QStringLiteral("Clipboard")}));
  // A command item carries its proxy's index in the IDE's action list.
  const QList<QAction*> IDEList = TEditorPopupMenuHandler::IDEActionList();
  TKyxMenuItem* AddMethod = CommandItem(Sub, QStringLiteral("KyxAddMethodAction"));
  ASSERT_NE(AddMethod, nullptr);
  EXPECT_EQ(AddMethod->Tag(), IDEList.indexOf(ProxyList.at(2)));
}

TEST_F(JarnexPopupTest, EachItemShowsItsOwnCommandsShortcutAndNoneWhileTheKeymapIsDisabled) {
  const TShortCut CtrlAltM = ShortCut('M', TShiftState{ssCtrl, ssAlt});
  const TShortCut CtrlAltX = ShortCut('X', TShiftState{ssCtrl, ssAlt});
  TKyxKeyBindings* Keymap = KyxKeyBindings();
  Keymap->SetActionShortCut(IndexOf(QStringLiteral("KyxAddMethodAction")), CtrlAltM);
  Keymap->SetActionShortCut(IndexOf(QStringLiteral("KyxCutEntityAction")), CtrlAltX);
  TEditorPopupMenuHandler* Handler = TEditorPopupMenuHandler::CheckHandler(Window);
  OpenMenu();
  QMenu* Sub = Handler->RefactoringMenu()->menu();
  // Opening the outer menu does not open the nested one, so its signal is sent separately.
  Q_EMIT Sub->aboutToShow();
  // Two commands have a key and two have none; a shortcut placed on a neighbouring item would fail
  // at least one row.
  const struct {
    const char* Name;
    QKeySequence Keys;
  } Expected[] = {{"KyxAddMethodAction", ShortCutToKeySequence(CtrlAltM)},
                  {"KyxCutEntityAction", ShortCutToKeySequence(CtrlAltX)},
                  {"KyxAddClassAction", QKeySequence()},
                  {"KyxEditEntityAction", QKeySequence()}};
  for (const auto& Row : Expected) {
    SCOPED_TRACE(Row.Name);
    TKyxMenuItem* Item = CommandItem(Sub, QString::fromLatin1(Row.Name));
    ASSERT_NE(Item, nullptr);
    EXPECT_EQ(Item->shortcut(), Row.Keys);
  }
  Keymap->SetEnabled(false);
  OpenMenu();
  // Fetched again after the reopening instead of relying on the earlier pointer, since the
  // sub-menu may have been rebuilt.
  Sub = Handler->RefactoringMenu()->menu();
  Q_EMIT Sub->aboutToShow();
  // All four rows must now be empty, including the two whose keys are still assigned in the
  // keymap.
  for (const auto& Row : Expected) {
    SCOPED_TRACE(Row.Name);
    EXPECT_EQ(CommandItem(Sub, QString::fromLatin1(Row.Name))->shortcut(), QKeySequence());
  }
}

TEST_F(JarnexPopupTest, AWindowWithoutTheContextMenuGetsAHandlerThatDoesNothing) {
  // A bare widget has no context menu to attach to. The handler is its child, so it is destroyed
  // with the widget at the end of the test, before TearDown runs.
  QWidget Plain;
  TEditorPopupMenuHandler* Handler = TEditorPopupMenuHandler::CheckHandler(&Plain);
  ASSERT_NE(Handler, nullptr);
  EXPECT_EQ(Handler->parent(), &Plain);
  EXPECT_EQ(Handler->objectName(), QStringLiteral("TEditorPopupMenuHandler"));
  EXPECT_EQ(Handler->PopupMenu(), nullptr);
  EXPECT_EQ(TEditorPopupMenuHandler::CheckHandler(&Plain), Handler);
  // The edit window's menu is not touched by it.
  OpenMenu();
  // CheckHandler was not called for Window in this test, so its menu has only the counting
  // handler: one opening, no add-in item.
  EXPECT_TRUE(KyxItems(Menu).isEmpty());
  EXPECT_EQ(IDEPopups, 1);
  EXPECT_EQ(TEditorPopupMenuHandler::CheckHandler(nullptr), nullptr);
}

TEST_F(JarnexPopupTest, RemovedHandlersLeaveNoItemAndRunNoAddinCode) {
  TEditorPopupMenuHandler::CheckHandler(Window);
  OpenMenu();
  ASSERT_EQ(KyxItems(Menu).size(), 1);
  TEditorPopupMenuHandler::RemoveHandlers();
  EXPECT_EQ(TEditorPopupMenuHandler::GetHandler(Window), nullptr);
  // Checked before the menu opens again: the removal itself must take the item out.
  EXPECT_TRUE(KyxItems(Menu).isEmpty());
  // The IDE's own handler is back in place: it runs, nothing of the add-in does.
  OpenMenu();
  EXPECT_TRUE(KyxItems(Menu).isEmpty());
  // One opening through the add-in's handler and one directly make 2; a handler lost on removal
  // would leave 1.
  EXPECT_EQ(IDEPopups, 2);
  // The data module's destruction removes the handlers too.
  TEditorPopupMenuHandler::CheckHandler(Window);
  {
    // Constructed and destroyed without Init, so the removal may not depend on a completed
    // start-up.
    TJarnexDataModule Module;
  }
  EXPECT_EQ(TEditorPopupMenuHandler::GetHandler(Window), nullptr);
  OpenMenu();
  EXPECT_TRUE(KyxItems(Menu).isEmpty());
  EXPECT_EQ(IDEPopups, 3);
}

TEST_F(JarnexPopupTest, ContextMenuScreenshot) {
  KyxKeyBindings()->SetActionShortCut(IndexOf(QStringLiteral("KyxAddMethodAction")), ShortCut('M', TShiftState{ssCtrl, ssAlt}));
  TEditorPopupMenuHandler* Handler = TEditorPopupMenuHandler::CheckHandler(Window);
  Window->resize(640, 400);
  Window->show();
  QApplication::processEvents();
  // Unlike exec, popup returns at once; it also sends aboutToShow, which is what creates the
  // sub-menu asserted below.
  Menu->popup(Window->mapToGlobal(QPoint(40, 40)));
  QApplication::processEvents();
  ASSERT_NE(Handler->RefactoringMenu(), nullptr);
  QMenu* Sub = Handler->RefactoringMenu()->menu();
  Menu->setActiveAction(Handler->RefactoringMenu());
  // Placed by hand at the item's row, overlapping the menu's right edge by 4 pixels.
  Sub->popup(Menu->pos() + QPoint(Menu->width() - 4, Menu->actionGeometry(Handler->RefactoringMenu()).top()));
  QApplication::processEvents();
  // Grabbing the window leaves out the menus, which are top-level windows of their own, so each is
  // grabbed and painted at its place relative to the window.
  QPixmap Picture = Window->grab();
  {
    // The inner scope ends the painter before the picture is saved.
    QPainter Painter(&Picture);
    Painter.drawPixmap(Window->mapFromGlobal(Menu->pos()), Menu->grab());
    Painter.drawPixmap(Window->mapFromGlobal(Sub->pos()), Sub->grab());
  }
  EXPECT_FALSE(SaveScreenshot(Picture, QStringLiteral("TEditorPopupMenuHandler-popup")).isEmpty());
  Sub->hide();
  Menu->hide();
  Window->hide();
}

}  // namespace jarnexpopup
}  // namespace kyx::test
