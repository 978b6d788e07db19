/*
 * Builds the add-in's menus inside the IDE and keeps them matched to its commands. Commands get
 * proxy actions, which are moved into the IDE's action list; from that list the same grouping
 * routine fills the main menu entry, the editor's context menu and free popup menus. A menu item
 * mirrors its action's text, state and key through the action's change signal and passes a choice
 * back to it. The data module places two entries in the IDE's main menu, guided by the integration
 * options, which call back into the module when they change. Proxies must be created and moved
 * before the menus are filled.
 */
#include "IDEExplorer/DelphiIDE/JarnexDM.h"

#include "Common/JarnexLog.h"
#include "Common/Kyx.ImagesConst.h"
#include "Editing/EditorInterfaces.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/DelphiIDE/KyxKeyBindings.h"
#include "Platform/ToolsAPI/KeyboardServices.h"
#include "Platform/Vcl/Menus.h"
#include "Platform/Rtl/TypInfo.h"
#include "Platform/ToolsAPI/NTAServices.h"
#include "ToolsApi/KyxMenuServices.h"
#include "ToolsApi/KyxToolsAPI.h"
#include "ToolsApi/OTAUtils.h"
#include "World/DebugLog.h"

#include <QMenuBar>

#include <memory>
#include <vector>

namespace kyx {

// ---- menu items --------------------------------------------------------------------------------

QKeySequence MenuShortcut(const QAction* Action) {
  if (!Action) return {};
  // A command of the keymap shows the key the keymap binds (none while it is disabled); the
  // design-time shortcut of its action is not the key that runs it.
  if (KyxKeyBindingsExists()) {
    const TKyxKeyBindings* Keymap = KyxKeyBindings();
    const int Index = Keymap->FindAction(Action->objectName());
    if (Index >= 0) {
      const TShortCut Key = Keymap->ActiveMenuShortcut(Index);
      return Key ? ShortCutToKeySequence(Key) : QKeySequence();
    }
  }
  // Reached when no keymap exists or when the keymap does not know the action's object name.
  return Action->shortcut();
}

TKyxMenuItem::TKyxMenuItem(QObject* AOwner) : QAction(AOwner) {
  connect(this, &QAction::triggered, this, &TKyxMenuItem::Chosen);
}

// The submenu is created without a parent, so the item has to free it.
TKyxMenuItem::~TKyxMenuItem() { delete FSubMenu.data(); }

void TKyxMenuItem::SetActionRef(QAction* Value) {
  if (FActionRef == Value) return;
  // Cuts the signals of the former action; otherwise its later changes would still overwrite the
  // item.
  if (FActionRef) disconnect(FActionRef, nullptr, this, nullptr);
  FActionRef = Value;
  if (Value) {
    connect(Value, &QAction::changed, this, &TKyxMenuItem::ActionChanged);
    // The signal reports later changes only, so the present state is copied at once.
    ActionChanged();
  }
}

void TKyxMenuItem::ActionChanged() {
  if (!FActionRef) return;
  setText(FActionRef->text());
  setIcon(FActionRef->icon());
  setToolTip(FActionRef->toolTip());
  setEnabled(FActionRef->isEnabled());
  setVisible(FActionRef->isVisible());
  setCheckable(FActionRef->isCheckable());
  setChecked(FActionRef->isChecked());
  // Shown beside the item only: the action itself (or the keymap's binding) answers the key.
  setShortcutContext(Qt::WidgetShortcut);
  setShortcut(MenuShortcut(FActionRef));
}

void TKyxMenuItem::Chosen() {
  // Running the command may free the action, so it is held by a guarded pointer and tested again
  // afterwards.
  const QPointer<QAction> Action = FActionRef;
  if (!Action) return;
  if (auto* Custom = qobject_cast<TCustomAction*>(Action.data())) {
    // The action sees this item as its component only while it executes; the reference is cleared
    // below if the action survived.
    Custom->SetActionComponent(this);
    Custom->Execute();
    if (Action) Custom->SetActionComponent(nullptr);
  } else {
    Action->trigger();
  }
}

// Creates the submenu on the first call, so asking for it turns a plain item into one with a
// submenu. The title is copied just once here; callers that change the item's text set the title
// again themselves.
QMenu* TKyxMenuItem::SubMenu() {
  if (!FSubMenu) {
    FSubMenu = new QMenu();
    FSubMenu->setTitle(text());
    setMenu(FSubMenu.data());
    // Refreshes the commands' state each time the submenu is about to show.
    connect(FSubMenu.data(), &QMenu::aboutToShow, this, [this] { InitiateActions(FSubMenu); });
  }
  return FSubMenu;
}

void TKyxMenuItem::InitiateActions(QMenu* Menu) {
  // As a menu does when it opens: each item's action updates first, so that the items show
  // whether their commands can run now (an update may free an action or the menu).
  if (Menu == nullptr) return;
  const QPointer<QMenu> Guard(Menu);
  QList<QPointer<QAction>> Items;
  // Guarded copies are collected first because an update may delete items further down the list.
  for (QAction* Item : Menu->actions()) Items << Item;
  for (const QPointer<QAction>& Item : Items) {
    if (!Guard) return;
    auto* Kyx = qobject_cast<TKyxMenuItem*>(Item.data());
    if (Kyx == nullptr) continue;
    if (auto* Action = qobject_cast<TCustomAction*>(Kyx->ActionRef())) Action->Update();
  }
}

// Finds the menu or bar that holds the item at present, or null when it is detached. Only a widget
// whose own action list contains the item counts.
QWidget* MenuItemParent(const QAction* Item) {
  if (!Item) return nullptr;
  for (QObject* Holder : Item->associatedObjects()) {
    auto* Widget = qobject_cast<QWidget*>(Holder);
    if (Widget && Widget->actions().contains(const_cast<QAction*>(Item))) return Widget;
  }
  return nullptr;
}

// Shows one separator between visible items and hides leading, trailing and repeated ones. For
// separator, A, separator, separator, B, separator only the second one stays visible: the first
// has no item before it, the third finds one already pending, and the last never meets an item
// behind it.
void RethinkMenuSeparators(QMenu* Menu) {
  if (!Menu) return;
  QAction* Pending = nullptr;  // a separator waiting for a visible item behind it
  bool SeenItem = false;
  for (QAction* Item : Menu->actions()) {
    if (Item->isSeparator()) {
      // Hidden to begin with; it is shown again only once a visible item turns up behind it.
      Item->setVisible(false);
      if (SeenItem && !Pending) Pending = Item;
      continue;
    }
    if (!Item->isVisible()) continue;
    if (Pending) Pending->setVisible(true);
    Pending = nullptr;
    SeenItem = true;
  }
}

namespace {

// Falls back to the built-in captions when no caption service is registered, so callers need no
// null test.
std::shared_ptr<IKyxMenuCaptionServices> MenuCaptions() {
  if (auto Service = GetKyxService<IKyxMenuCaptionServices>()) return Service;
  return std::make_shared<TKyxMenuCaptionServices>();
}

void AppendSeparator(QObject* Owner, QMenu* Root) {
  auto* Separator = new TKyxMenuItem(Owner);
  Separator->setSeparator(true);
  Separator->SetTag(KyxSeparatorItemTag);
  Root->addAction(Separator);
}

bool IsGroupItem(const QAction* Item) {
  const auto* Kyx = qobject_cast<const TKyxMenuItem*>(Item);
  return Kyx && Kyx->Tag() == KyxGroupItemTag;
}

}  // namespace

// Group 0 is the root of the command menu, so its caption names the menu as a whole.
QString GetKyxCommandMenuCaption() { return MenuCaptions()->GetMenuGroupCaption(0); }

// ---- the command menu -----------------------------------------------------------------------

namespace {

// The live handlers, for their removal before the add-in goes.
QList<QPointer<TEditorPopupMenuHandler>>& PopupHandlers() {
  static QList<QPointer<TEditorPopupMenuHandler>> Handlers;
  return Handlers;
}

// Gives null for a missing menu and for one without the popup interface; a handler then leaves
// that menu unhooked.
ota::IKyxPopupMenu* PopupInterface(QMenu* Menu) { return Menu ? qobject_cast<ota::IKyxPopupMenu*>(Menu) : nullptr; }

}  // namespace

void RefreshShortcuts(QMenu* Menu, const TKyxKeyBindings* Keymap) {
  if (!Menu) return;
  for (QAction* Item : Menu->actions()) {
    auto* Kyx = qobject_cast<TKyxMenuItem*>(Item);
    if (!Kyx) continue;
    // Zero stands for no key: without a keymap, or for a command it does not bind, the shown
    // shortcut is cleared rather than left stale.
    TShortCut Key = 0;
    if (Keymap && Kyx->ActionRef()) {
      const int Index = Keymap->FindAction(Kyx->ActionRef()->objectName());
      if (Index >= 0) Key = Keymap->ActiveMenuShortcut(Index);
    }
    Kyx->setShortcutContext(Qt::WidgetShortcut);
    Kyx->setShortcut(Key ? ShortCutToKeySequence(Key) : QKeySequence());
    // HasSubMenu is asked first because SubMenu would create an empty submenu on a plain item.
    if (Kyx->HasSubMenu()) RefreshShortcuts(Kyx->SubMenu(), Keymap);
  }
}

// The edit window owns the handler as its QObject parent, so the handler goes when the window
// does.
TEditorPopupMenuHandler::TEditorPopupMenuHandler(QWidget* AOwner) : QObject(AOwner) {
  setObjectName(QStringLiteral("TEditorPopupMenuHandler"));
  PopupHandlers() << QPointer<TEditorPopupMenuHandler>(this);
  FPopupMenu = TToolsAPIUtils::GetEditorPopupMenu(AOwner);
  if (ota::IKyxPopupMenu* Popup = PopupInterface(FPopupMenu)) {
    // The menu's former handler is kept so that it can be called on each popup and put back in the
    // destructor.
    FSaveEditorPopupMenuPopup = Popup->OnPopup();
    // The menu may hold the callback longer than this handler lives; the guarded pointer then
    // turns it into a no-op.
    const QPointer<TEditorPopupMenuHandler> Self(this);
    Popup->SetOnPopup([Self](QObject* Sender) {
      if (Self) Self->EditorPopupMenuPopup(Sender);
    });
    FHooked = true;
  }
}

TEditorPopupMenuHandler::~TEditorPopupMenuHandler() {
  PopupHandlers().removeAll(QPointer<TEditorPopupMenuHandler>(this));
  RemoveRefactoringMenu();
  if (FHooked)
    if (ota::IKyxPopupMenu* Popup = PopupInterface(FPopupMenu)) Popup->SetOnPopup(FSaveEditorPopupMenuPopup);
}

TEditorPopupMenuHandler* TEditorPopupMenuHandler::GetHandler(QWidget* EditWindow) {
  if (!EditWindow) return nullptr;
  // Relies on the object name set in the constructor, and looks at direct children only so that a
  // nested window's handler is not taken for this one's.
  return EditWindow->findChild<TEditorPopupMenuHandler*>(QStringLiteral("TEditorPopupMenuHandler"),
                                                         Qt::FindDirectChildrenOnly);
}

// Reuses the handler a window already has; a second one would hook the same menu again and add the
// command menu twice.
TEditorPopupMenuHandler* TEditorPopupMenuHandler::CheckHandler(QWidget* EditWindow) {
  if (!EditWindow) return nullptr;
  if (TEditorPopupMenuHandler* Handler = GetHandler(EditWindow)) return Handler;
  return new TEditorPopupMenuHandler(EditWindow);
}

void TEditorPopupMenuHandler::RemoveHandlers() {
  // Newest first: two handlers on one context menu (edit windows that share it) each saved the
  // handler before it, so only this order puts the menu's own handler back last.
  const QList<QPointer<TEditorPopupMenuHandler>> Handlers = PopupHandlers();
  // Each destructor takes its own entry out of the shared list, which is why the loop runs over a
  // copy. Entries already freed read as null, and deleting null does nothing.
  for (auto It = Handlers.crbegin(); It != Handlers.crend(); ++It) delete It->data();
  PopupHandlers().clear();
}

QList<QAction*> TEditorPopupMenuHandler::IDEActionList() {
  QList<QAction*> List;
  const auto Services = TToolsAPIUtils::GetNTAServices();
  const auto Actions = Services ? Services->ActionList() : nullptr;
  // Without the IDE's services or its action list the result is empty, and the menus built from it
  // get no commands.
  if (Actions)
    for (std::int32_t i = 0; i < Actions->ActionCount(); ++i) List << Actions->Actions(i);
  return List;
}

void TEditorPopupMenuHandler::EditorPopupMenuPopup(QObject* Sender) {
  // The order matters: the entry of the previous popup goes first, then the menu's own handler
  // runs on a menu without it, and only then is a fresh entry appended at the end.
  RemoveRefactoringMenu();
  if (FSaveEditorPopupMenuPopup) {
    const auto Saved = FSaveEditorPopupMenuPopup;
    Saved(Sender);
  }
  if (auto* Popup = qobject_cast<QMenu*>(Sender)) InsertRefactoringMenu(Popup);
}

void TEditorPopupMenuHandler::InsertRefactoringMenu(QMenu* Popup) {
  if (!Popup) return;
  auto* Item = new TKyxMenuItem(this);
  Item->setObjectName(QStringLiteral("KyxRefactoringMenu"));
  Item->setText(GetKyxCommandMenuCaption());
  QMenu* Sub = Item->SubMenu();
  Sub->setTitle(Item->text());
  connect(Sub, &QMenu::aboutToShow, this, &TEditorPopupMenuHandler::RefactoringsPopupItemClick);
  Popup->addAction(Item);
  FRefactoringMenu = Item;
  // Item owns the entries created here, so deleting it in RemoveRefactoringMenu frees the whole
  // tree.
  InsertKyxRefactoringMenu(Item, IDEActionList(), Sub);
}

void TEditorPopupMenuHandler::RemoveRefactoringMenu() {
  delete FRefactoringMenu.data();
  FRefactoringMenu = nullptr;
}

void TEditorPopupMenuHandler::RefactoringsPopupItemClick() {
  // Keys are read anew on each opening, so a keymap changed since the menu was built is shown
  // correctly.
  if (FRefactoringMenu) RefreshShortcuts(FRefactoringMenu->SubMenu(), KyxKeyBindings());
}

TKyxMenuItem* TEditorPopupMenuHandler::InsertKyxMenuItem(QObject* Owner, QMenu* Root, QAction* Action) {
  if (!Action || !Root) return nullptr;
  auto* Item = new TKyxMenuItem(Owner);
  // The item takes over the action's object name, so it can be found in a menu by the command's
  // name.
  Item->setObjectName(Action->objectName());
  Item->SetActionRef(Action);
  Root->addAction(Item);
  return Item;
}

// Sorts the add-in's actions into Root and its group submenus by their tags. The hundreds choose
// the group and the remainder the level within it: tag 203 goes to group 2 at level 3. Group
// submenus are created when their first action arrives, so a group without commands does not
// appear.
void TEditorPopupMenuHandler::InsertKyxRefactoringMenu(QObject* Owner, const QList<QAction*>& Actions, QMenu* Root) {
  if (!Root) return;
  const auto Captions = MenuCaptions();
  const int GroupCount = Captions->GetMenuGroupCount();
  // One slot more than there are groups, since slot 0 is the root; with 5 groups the valid indices
  // are 0 to 5.
  std::vector<QMenu*> Groups(size_t(GroupCount) + 1, nullptr);
  Groups[0] = Root;
  QMenu* CurRoot = Root;
  intptr_t CurLevel = 0;
  for (int Index = 0; Index < Actions.size(); ++Index) {
    auto* Action = qobject_cast<TAction*>(Actions.at(Index));
    // The list may be the IDE's own and hold foreign actions; the category set by
    // CreateActionProxies picks out ours.
    if (!Action || Action->Category() != QLatin1String("Kyx")) continue;
    intptr_t Group = Action->Tag() / 100;
    if (Group < 0 || Group > GroupCount) Group = 0;  // a tag outside the groups: an internal error
    if (!Groups[size_t(Group)]) {
      // A group item gets a separator on both sides; surplus ones are removed or hidden at the
      // end.
      AppendSeparator(Owner, Root);
      auto* GroupItem = new TKyxMenuItem(Owner);
      GroupItem->setText(Captions->GetMenuGroupCaption(std::int32_t(Group)));
      GroupItem->SetTag(KyxGroupItemTag);
      Groups[size_t(Group)] = GroupItem->SubMenu();
      Groups[size_t(Group)]->setTitle(GroupItem->text());
      Root->addAction(GroupItem);
      AppendSeparator(Owner, Root);
    }
    QMenu* GroupRoot = Groups[size_t(Group)];
    const intptr_t Level = Action->Tag() % 100;
    // A separator starts a new section when the target menu changes or the level rises. Levels 1,
    // 1, 2 in the root give a separator before the first and the third item. A lower level in the
    // same menu starts no section and leaves CurLevel as it is.
    if (GroupRoot != CurRoot || Level > CurLevel) {
      AppendSeparator(Owner, GroupRoot);
      CurLevel = Level;
      CurRoot = GroupRoot;
    }
    // The tag is the action's position in the passed list, counting the foreign actions skipped
    // above.
    if (TKyxMenuItem* Item = InsertKyxMenuItem(Owner, GroupRoot, Action)) Item->SetTag(Index);
  }
  // Adjacent groups follow each other without separators.
  int Pos = int(Root->actions().size()) - 1;
  // Walks backwards looking for group, separator, separator, group, which takes four items and
  // hence a position of at least 3. With groups at 4 and 7, items 6 and 5 are deleted and the walk
  // goes on at 4, the earlier group, so a chain of groups closes up too.
  while (Pos >= 3) {
    // Read again on each pass, because the deletions shift the positions.
    const QList<QAction*> Items = Root->actions();
    if (IsGroupItem(Items.at(Pos)) && IsGroupItem(Items.at(Pos - 3)) && Items.at(Pos - 1)->isSeparator() &&
        Items.at(Pos - 2)->isSeparator()) {
      delete Items.at(Pos - 1);
      delete Items.at(Pos - 2);
      Pos -= 3;
    } else {
      --Pos;
    }
  }
  // Slots of groups that were never created are null and are skipped by the callee.
  for (QMenu* Group : Groups) RethinkMenuSeparators(Group);
}

void TEditorPopupMenuHandler::InsertKyxRefactoringMenu(QObject* Owner, TActionList* Actions, QMenu* Root) {
  QList<QAction*> List;
  if (Actions)
    for (int i = 0; i < Actions->ActionCount(); ++i) List << Actions->Actions(i);
  InsertKyxRefactoringMenu(Owner, List, Root);
}

// ---- integration options --------------------------------------------------------------------

QString DefaultMainMenuCaption() { return QStringLiteral("Ky&x"); }

TDelphiIDEIntegrationOptions::TDelphiIDEIntegrationOptions(TJarnexDataModule* AOwner)
    : FMainMenuCaption(DefaultMainMenuCaption()), FOwner(AOwner) {}

const TPublishedClass& TDelphiIDEIntegrationOptions::PublishedTable() {
  // Built once on the first call and then shared by all instances.
  static const std::unique_ptr<TPublishedClass> table = [] {
    using T = TDelphiIDEIntegrationOptions;
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TDelphiIDEIntegrationOptions"), QStringLiteral("JarnexDM"));
    t->Add(PublishedProperty(QStringLiteral("MainMenuCaption"), &T::MainMenuCaption, &T::SetMainMenuCaption));
    t->Add(PublishedProperty(QStringLiteral("RegisterAsDeskTop"), &T::RegisterAsDeskTop, &T::SetRegisterAsDeskTop));
    t->Add(PublishedProperty(QStringLiteral("ScrollViewsToCenter"), &T::ScrollViewsToCenter, &T::SetScrollViewsToCenter));
    t->Add(PublishedProperty(QStringLiteral("UnElideMode"), &T::GetUnElideMode, &T::SetUnElideMode,
                             &AutoUnElideModeTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("UseMainMenu"), &T::UseMainMenu, &T::SetUseMainMenu));
    return t;
  }();
  return *table;
}

void TDelphiIDEIntegrationOptions::SetMainMenuCaption(const QString& Value) {
  if (Value == FMainMenuCaption) return;
  // Blank input restores the default, so the stored caption is never empty: spaces alone become
  // "Ky&x", and " Tools " becomes "Tools".
  FMainMenuCaption = Value.trimmed();
  if (FMainMenuCaption.isEmpty()) FMainMenuCaption = DefaultMainMenuCaption();
  if (FOwner) FOwner->SetMainMenuCaption();
}

// The value lives in a variable outside this object, so every options instance reads and writes
// the same setting.
bool TDelphiIDEIntegrationOptions::ScrollViewsToCenter() const { return ScrollEditorViewsToCenter; }

void TDelphiIDEIntegrationOptions::SetScrollViewsToCenter(bool Value) { ScrollEditorViewsToCenter = Value; }

void TDelphiIDEIntegrationOptions::SetUseMainMenu(bool Value) {
  // Stored before the owner is told, because the owner's MoveActionsMenu reads the option back
  // instead of taking the value as an argument.
  FUseMainMenu = Value;
  if (FOwner) FOwner->SetUseMainMenu(Value);
}

// ---- the main menu entries ------------------------------------------------------------------

TJarnexDataModule::TJarnexDataModule(QObject* AOwner) : TEditorToolsDataModule(AOwner) {
  KyxShowExplorerItem = new TKyxMenuItem(this);
  KyxShowExplorerItem->setObjectName(QStringLiteral("KyxShowExplorerItem"));
  KyxActionsItem = new TKyxMenuItem(this);
  KyxActionsItem->setObjectName(QStringLiteral("KyxActionsItem"));
  KyxActionsItem->setText(DefaultMainMenuCaption());
  KyxActionsItem->SubMenu()->setObjectName(QStringLiteral("KyxActionsItem"));
}

// ---- proxy actions --------------------------------------------------------------------------

void TIDEActionProxy::InitLinkedProps() { LinkedProps = AllActionProps - TActionPropSet{apImageIndex}; }

void TIDEActionProxy::ActionUpdate(TCustomAction* ProxyAction) {
  TActionProxy::ActionUpdate(ProxyAction);
  if (!ProxyAction || !TargetAction()) return;
  const auto* Module = qobject_cast<const TJarnexDataModule*>(parent());
  const int Offset = Module ? Module->KyxImagesOffset() : 0;
  const int Image = TargetAction()->ImageIndex();
  // The command's index counts within the add-in's own images, which start at the offset in the
  // IDE's list: 4 with offset 120 becomes 124. A negative index means no image and stays -1.
  const int Wanted = Image < 0 ? -1 : Image + Offset;
  // Writes only on a difference, so repeated updates leave an unchanged proxy alone.
  if (Wanted != ProxyAction->ImageIndex()) {
    ProxyAction->SetImageName(QString());
    ProxyAction->SetImageIndex(Wanted);
  }
}

// Creates the list on first use. It has no parent, so it lives until FreeIDEActions deletes it.
TActionList* TJarnexDataModule::GetIDEActions() {
  if (!FIDEActions) {
    FIDEActions = new TActionList(nullptr);
    FIDEActions->setObjectName(QStringLiteral("IDEActions"));
  }
  return FIDEActions;
}

void TJarnexDataModule::FreeIDEActions() {
  delete FIDEActions;
  // Reset so that a later GetIDEActions makes a new list instead of returning the freed one.
  FIDEActions = nullptr;
}

void TJarnexDataModule::CreateActionProxies() {
  if (!KyxActions) return;
  TActionList* List = GetIDEActions();
  for (int i = 0; i < KyxActions->ActionCount(); ++i) {
    TCustomAction* Command = KyxActions->Actions(i);
    auto* Proxy = new TAction(nullptr);
    // Name, category and tag are what the menus go by: the name finds the key in the keymap, the
    // category marks the action as ours, and the tag gives group and level.
    Proxy->setObjectName(Command->objectName());
    Proxy->SetCategory(QStringLiteral("Kyx"));
    Proxy->SetTag(Command->Tag());
    Proxy->SetImageIndex(Command->ImageIndex());
    const int Image = Command->ImageIndex();
    // Only an index inside the name table is looked up; otherwise the command keeps the image name
    // it has.
    if (Image >= 0 && Image < int(KYXIMG_NamesCount)) Command->SetImageName(KYXIMG_Names[size_t(Image)].toString());
    if (!Command->ImageName().isEmpty()) Proxy->SetImageName(Command->ImageName());
    Proxy->SetActionList(List);
    TActionProxy::Create<TIDEActionProxy>(this, Command, Proxy);
  }
}

void TJarnexDataModule::MoveProxiesToIDE() {
  TActionList* List = GetIDEActions();
  if (KyxActions) List->SetImages(KyxActions->Images());
  // The offset is stored before the update below, since ActionUpdate adds it to the image indices.
  FKyxImagesOffset = ToolsAPIUtils().MoveActionsToIDE(List);
  List->UpdateActions();
}

std::unique_ptr<TJarnexDataModule> TJarnexDataModule::Create(QObject* AOwner) {
  auto Module = std::make_unique<TJarnexDataModule>(AOwner);
  Module->DataModuleCreate();
  return Module;
}

TDelphiIDEIntegrationOptions* TJarnexDataModule::IntegrationOptions() {
  // Null when no options exist or when they are of another class; callers then use their defaults.
  return dynamic_cast<TDelphiIDEIntegrationOptions*>(IDEIntegrationOptionsIfExists());
}

QMenuBar* TJarnexDataModule::MainMenu() const {
  const auto Services = TToolsAPIUtils::GetNTAServices();
  return Services ? Services->MainMenu() : nullptr;
}

namespace {

// Searches the direct items only, ignoring case, and returns the first match.
QAction* FindItemByName(QWidget* Menu, const QString& Name) {
  if (!Menu) return nullptr;
  for (QAction* Item : Menu->actions())
    if (Item->objectName().compare(Name, Qt::CaseInsensitive) == 0) return Item;
  return nullptr;
}

// One line: every top-level item of Bar and every item of its "ViewsMenu", with index, name
// and caption.
void TraceMainMenu(QMenuBar* Bar) {
  QStringList Parts;
  const QList<QAction*> Top = Bar->actions();
  for (int i = 0; i < Top.size(); ++i) {
    Parts << QStringLiteral("%1:%2=%3").arg(i).arg(Top.at(i)->objectName(), Top.at(i)->text());
    if (Top.at(i)->objectName().compare(QLatin1String("ViewsMenu"), Qt::CaseInsensitive) == 0 && Top.at(i)->menu()) {
      const QList<QAction*> Items = Top.at(i)->menu()->actions();
      for (int j = 0; j < Items.size(); ++j)
        Parts << QStringLiteral("  %1:%2=%3").arg(j).arg(Items.at(j)->objectName(), Items.at(j)->text());
    }
  }
  OutputDebugStr(QStringLiteral("Main menu: ") + Parts.join(QStringLiteral("; ")), JarnexDMTrace);
}

// Takes the item out of each menu or bar that holds it, one per pass, without deleting it.
void DetachItem(QAction* Item) {
  while (QWidget* Parent = MenuItemParent(Item)) Parent->removeAction(Item);
}

}  // namespace

void TJarnexDataModule::InsertMainMenuItems() {
  // Detaching first makes the call repeatable: the two entries move instead of appearing twice.
  DetachItem(KyxShowExplorerItem);
  DetachItem(KyxActionsItem);
  QMenuBar* Bar = MainMenu();
  if (!Bar) return;
  TraceMainMenu(Bar);
  bool Inserted = false;
  if (QAction* Views = FindItemByName(Bar, QStringLiteral("ViewsMenu")); Views && Views->menu()) {
    if (QAction* Desktops = FindItemByName(Views->menu(), QStringLiteral("ViewDesktopsMenu"))) {
      // Both go directly before the same item, so the explorer entry ends up first and the command
      // menu second.
      Views->menu()->insertAction(Desktops, KyxShowExplorerItem);
      Views->menu()->insertAction(Desktops, KyxActionsItem);
      Inserted = true;
    }
  }
  // Without the expected view items the entries go to the end of the first top-level menu; if
  // there is none either, they stay detached.
  if (!Inserted) {
    const QList<QAction*> Top = Bar->actions();
    if (!Top.isEmpty() && Top.first()->menu()) {
      Top.first()->menu()->addAction(KyxShowExplorerItem);
      Top.first()->menu()->addAction(KyxActionsItem);
    }
  }
}

void TJarnexDataModule::MoveActionsMenu() {
  const TDelphiIDEIntegrationOptions* Options = IntegrationOptions();
  // Without options the command menu goes to the menu bar.
  const bool ToMenuBar = Options ? Options->UseMainMenu() : true;
  QMenuBar* Bar = MainMenu();
  DetachItem(KyxActionsItem);
  if (ToMenuBar && Bar) {
    QAction* Before = FindItemByName(Bar, QStringLiteral("ToolsMenu"));
    if (!Before) {
      const QList<QAction*> Top = Bar->actions();
      // Without a tools menu the entry goes before the last two: of 8 entries, before index 6.
      // With fewer than 3 it goes to the front, and on an empty bar Before is null, which appends.
      const int Pos = Top.size() < 3 ? 0 : int(Top.size()) - 2;
      Before = Pos < Top.size() ? Top.at(Pos) : nullptr;
    }
    KyxActionsItem->setText(Options ? Options->MainMenuCaption() : DefaultMainMenuCaption());
    Bar->insertAction(Before, KyxActionsItem);
  } else if (QWidget* Parent = MenuItemParent(KyxShowExplorerItem)) {
    const QList<QAction*> Items = Parent->actions();
    const int Pos = int(Items.indexOf(KyxShowExplorerItem));
    // Placed right behind the explorer entry; a null successor means that one is last, and the
    // item is appended.
    Parent->insertAction(Pos + 1 < Items.size() ? Items.at(Pos + 1) : nullptr, KyxActionsItem);
    KyxActionsItem->setText(GetKyxCommandMenuCaption());
  }
  KyxActionsItem->SubMenu()->setTitle(KyxActionsItem->text());
  RethinkHotkeys();
}

bool TJarnexDataModule::GetUseMainMenu() const {
  // Judged by where the items really are, not by the option. While both share a menu, or both are
  // detached, the answer is false.
  return MenuItemParent(KyxActionsItem) != MenuItemParent(KyxShowExplorerItem);
}

void TJarnexDataModule::SetUseMainMenu(bool Value) {
  if (Value != GetUseMainMenu()) MoveActionsMenu();
}

void TJarnexDataModule::SetMainMenuCaption() {
  QWidget* Parent = MenuItemParent(KyxActionsItem);
  // The configurable caption applies on the menu bar only; beside the explorer entry the item
  // bears the command menu's caption. The null test comes first, as a detached item and a missing
  // bar would otherwise compare equal.
  if (!Parent || Parent != MainMenu()) return;
  const TDelphiIDEIntegrationOptions* Options = IntegrationOptions();
  KyxActionsItem->setText(Options ? Options->MainMenuCaption() : DefaultMainMenuCaption());
  KyxActionsItem->SubMenu()->setTitle(KyxActionsItem->text());
  RethinkHotkeys();
}

void TJarnexDataModule::LockRethinkHotkeys() { ++FRethinkLock; }

void TJarnexDataModule::UnlockRethinkHotkeys() {
  // Locks nest, and only the last unlock assigns the hotkeys: after two locks the first unlock
  // leaves 1 and does nothing, the second reaches 0. An unlock without a lock is ignored.
  if (FRethinkLock > 0 && --FRethinkLock == 0) RethinkHotkeys();
}

void TJarnexDataModule::RethinkHotkeys() {
  if (FRethinkLock > 0 || !MenuItemParent(KyxActionsItem)) return;
  if (const auto Services = TToolsAPIUtils::GetNTAServices()) Services->RethinkHotkeys();
}

void TJarnexDataModule::InstallMenuCommands(const QList<QAction*>& Actions) {
  QMenu* Root = KyxActionsItem->SubMenu();
  // The loop runs over the list actions() returned, so deleting items while walking it is sound.
  // Clearing first keeps a repeated install from doubling the commands.
  for (QAction* Item : Root->actions()) delete Item;
  TEditorPopupMenuHandler::InsertKyxRefactoringMenu(this, Actions, Root);
}

void TJarnexDataModule::InstallMenuCommands() { InstallMenuCommands(TEditorPopupMenuHandler::IDEActionList()); }

QMenu* TJarnexDataModule::CreateKyxPopupMenu() {
  // The menu has no parent and belongs to the caller. It owns its items, so deleting it frees them
  // as well.
  auto* Menu = new QMenu();
  TEditorPopupMenuHandler::InsertKyxRefactoringMenu(Menu, TEditorPopupMenuHandler::IDEActionList(), Menu);
  return Menu;
}

}  // namespace kyx
