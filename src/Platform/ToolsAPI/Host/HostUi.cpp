/*
 * Runs the user interface of an in-process IDE host: main window and menus, action and image
 * lists, dockable forms, edit windows, desktop files and the message view. Add-ins call
 * THostNTAServices, which enters through the root services and forwards to the THostUi held by the
 * core. THostUi keeps its state in lists of entries, calls a form's methods through Core->Deliver
 * and reports misuse through Core->Fail. Windows are made on first use. Leftovers compares the
 * current state with what the host made itself, so it is useful only before ShutDown clears the
 * dock entries.
 */
#include "Platform/ToolsAPI/Host/HostUi.h"

#include "Platform/Rtl/IniFiles.h"
#include "Platform/ToolsAPI/Host/HostDockForms.h"
#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostKeyboard.h"
#include "Platform/ToolsAPI/Host/HostModule.h"
#include "Platform/ToolsAPI/Host/HostServices.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QTreeWidget>

namespace kyx::ota::host {

namespace {

// The main menu: each top-level menu's name, caption and items (name, caption).
struct TMenuItemDef {
  // Becomes the object name of the menu or item, which is what TopMenu and FindItem search by.
  const char* Name;
  // An ampersand marks the mnemonic, so "E&xit" is reached with X.
  const char* Caption;
};
struct TMenuDef {
  const char* Name;
  const char* Caption;
  std::vector<TMenuItemDef> Items;
};

// The table is built on the first call and shared afterwards; its order is the order of the menus
// on the bar.
const std::vector<TMenuDef>& MenuDefs() {
  static const std::vector<TMenuDef> Defs = {
      {"FileMenu", "&File", {{"FileNewItem", "&New"}, {"FileOpenItem", "&Open..."}, {"FileSaveItem", "&Save"}, {"FileExitItem", "E&xit"}}},
      {"EditMenu", "&Edit", {{"EditUndoItem", "&Undo"}, {"EditCutItem", "Cu&t"}, {"EditCopyItem", "&Copy"}, {"EditPasteItem", "&Paste"}}},
      {"SearchMenu", "&Search", {{"SearchFindItem", "&Find..."}, {"SearchFileFindItem", "Fin&d in Files..."}}},
      {"ViewsMenu", "&View", {{"ViewPrjMgrItem", "Projects"}, {"ViewObjInspItem", "Object Inspector"}}},
      {"ProjectMenu", "&Project", {{"ProjectCompileItem", "&Compile"}}},
      {"RunMenu", "&Run", {{"RunRunItem", "&Run"}}},
      {"ToolsMenu", "&Tools", {{"ToolsOptionsItem", "&Options..."}}},
      {"HelpMenu", "&Help", {{"HelpAboutItem", "&About..."}}},
  };
  return Defs;
}

// Every action of Menu and of its sub-menus, depth first.
void CollectItems(const QWidget* Menu, QList<QAction*>& Items) {
  for (QAction* Item : Menu->actions()) {
    // An item comes before the contents of its sub-menu, and separators or unnamed items are
    // collected too.
    Items << Item;
    if (Item->menu() != nullptr) CollectItems(Item->menu(), Items);
  }
}

// The container (menu bar or menu) holding the item named Name, and the item; null when none.
QAction* FindItem(QWidget* Container, const QString& Name, QWidget*& Holder) {
  // The search goes down into each sub-menu before the next sibling, so with duplicate names the
  // first in that order wins. Holder is written only on a match; callers must not use it after a
  // null result.
  for (QAction* Item : Container->actions()) {
    if (Item->objectName().compare(Name, Qt::CaseInsensitive) == 0) {
      Holder = Container;
      return Item;
    }
    if (Item->menu() != nullptr)
      if (QAction* Found = FindItem(Item->menu(), Name, Holder)) return Found;
  }
  return nullptr;
}

// The desktop file over an ini file of the run-time library.
class THostDesktopFile final : public IKyxDesktopFile {
 public:
  // The ini file is held by reference and must outlive this object. WalkDesktop declares the ini
  // first, so the two locals are destroyed in the right order.
  explicit THostDesktopFile(TMemIniFile& Ini) : FIni(Ini) {}
  void* QueryInterface(const char* Id) override {
    return SameInterfaceId(Id, IKyxDesktopFile::IID) || SameInterfaceId(Id, IInterface::IID) ? static_cast<IKyxDesktopFile*>(this) : nullptr;
  }
  QString ReadString(const QString& Section, const QString& Ident, const QString& Default) override {
    return FIni.ReadString(Section, Ident, Default);
  }
  void WriteString(const QString& Section, const QString& Ident, const QString& Value) override { FIni.WriteString(Section, Ident, Value); }
  std::int32_t ReadInteger(const QString& Section, const QString& Ident, std::int32_t Default) override {
    return FIni.ReadInteger(Section, Ident, Default);
  }
  void WriteInteger(const QString& Section, const QString& Ident, std::int32_t Value) override { FIni.WriteInteger(Section, Ident, Value); }
  bool ReadBool(const QString& Section, const QString& Ident, bool Default) override { return FIni.ReadBool(Section, Ident, Default); }
  void WriteBool(const QString& Section, const QString& Ident, bool Value) override { FIni.WriteBool(Section, Ident, Value); }

 private:
  TMemIniFile& FIni;
};

}  // namespace

// The host's actions.

THostAction::THostAction(const std::shared_ptr<THostCore>& Core, const QString& Name, QObject* Parent) : QAction(Name, Parent), FCore(Core) {
  setObjectName(Name);
  SetIDEClass(this, QStringLiteral("TAction TCustomAction"));
  // With the action itself as context object, the connection ends when the action is destroyed.
  // Without a handler, or once the core is gone, a trigger does nothing.
  connect(this, &QAction::triggered, this, [this] {
    if (!FOnExecute) return;
    const TOTANotifyEvent Call = FOnExecute;  // a copy: the handler may replace itself
    if (const auto Core = FCore.lock()) Core->Deliver(QStringLiteral("OnExecute"), [&] { Call(this); });
  });
}

// The main window.

THostMainWindow::THostMainWindow() {
  SetIDEClass(this, QStringLiteral("TAppBuilder"), QStringLiteral("AppMain.TAppBuilder"));
  setObjectName(QStringLiteral("AppBuilder"));
  setWindowTitle(QStringLiteral("Kyx IDE host"));
  // The main window takes ownership of the panel as its central widget, so the plain pointer needs
  // no delete.
  FEditorDockPanel = new THostEditorDockPanel(this);
  setCentralWidget(FEditorDockPanel);
  resize(640, 360);
}

QMenu* THostMainWindow::TopMenu(const QString& Name) const {
  // Looks at the bar's own items only, not at sub-menus; an item that has no menu is passed over
  // even when its name matches.
  for (QAction* Item : menuBar()->actions())
    if (Item->menu() != nullptr && Item->objectName().compare(Name, Qt::CaseInsensitive) == 0) return Item->menu();
  return nullptr;
}

// The user interface.

THostUi::THostUi(const std::shared_ptr<THostCore>& Core)
    : FCore(Core),
      FActionOwner(std::make_unique<QObject>()),
      FKeyboard(std::make_unique<THostKeyboard>(Core)),
      FIDE(std::make_unique<THostIDEState>(Core)) {
  // The keyboard is told the folder of the running program, which ExecutableFolder of the services
  // later asks it for.
  FKeyboard->SetExecutableFolder(QCoreApplication::applicationDirPath());
  // The IDE's actions the add-in runs by name.
  AddHostAction(QStringLiteral("SearchFindCommand"), QStringLiteral("Search"));
  AddHostAction(QStringLiteral("SearchFileFindCommand"), QStringLiteral("Search"));
  AddHostAction(QStringLiteral("actnKvFindRefs"), QStringLiteral("Search"));
  AddHostAction(QStringLiteral("actnKvFindLocalRefs"), QStringLiteral("Search"));
  // Goes through its own method because this action needs a caption and has an effect when run,
  // beyond being counted.
  AddToggleFormAction();
  // A few images of the IDE's own.
  for (const QColor Colour : {QColor(0x2F, 0x5D, 0x8C), QColor(0x6C, 0xB0, 0xF5), QColor(0x80, 0x83, 0x8A)}) {
    // The three tiles take the indexes 0 to 2, so the first image an add-in adds gets index 3.
    QImage Tile(16, 16, QImage::Format_ARGB32);
    Tile.fill(Colour);
    FImages.push_back(Tile);
    // An empty name is added for each tile because FImages and FImageNames are read with the same
    // index and must grow together.
    FImageNames << QString();
  }
}

// The teardown runs in the destructor's body, while the members it works on still exist.
THostUi::~THostUi() { ShutDown(); }

void THostUi::Fail(const QString& Text) const {
  // Once the core is gone there is nowhere to report to, and the text is dropped.
  if (const auto Core = FCore.lock()) Core->Fail(Text);
}

THostMainWindow* THostUi::MainWindow() {
  // FMainWindow must be set before BuildMainMenu runs: that method calls MainWindow again, and
  // would recurse without end if the pointer were still null.
  if (!FMainWindow) {
    FMainWindow = std::make_unique<THostMainWindow>();
    BuildMainMenu();
  }
  return FMainWindow.get();
}

QMenuBar* THostUi::MenuBar() { return MainWindow()->menuBar(); }

// Can be called again to rebuild the bar, with the View or Tools menu left out. Everything on the
// bar goes, including items that add-ins put there, so pointers to earlier menus and items are
// dead afterwards.
void THostUi::BuildMainMenu(bool WithViewsMenu, bool WithToolsMenu) {
  QMenuBar* Bar = MainWindow()->menuBar();
  Bar->clear();
  for (QAction* Item : Bar->actions()) Bar->removeAction(Item);
  // Clearing the bar removes the actions but does not delete menus made with addMenu, which are
  // children of the bar. Direct children are enough, since a sub-menu made the same way is deleted
  // with its parent menu.
  for (QMenu* Old : Bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) delete Old;
  // The set holds plain pointers to items just deleted. If they stayed, a new add-in item
  // allocated at an old address could pass for one of the host's.
  FHostItems.clear();
  for (const TMenuDef& Def : MenuDefs()) {
    const QString Name = QLatin1String(Def.Name);
    if ((!WithViewsMenu && Name == QLatin1String("ViewsMenu")) || (!WithToolsMenu && Name == QLatin1String("ToolsMenu"))) continue;
    QMenu* Menu = Bar->addMenu(QLatin1String(Def.Caption));
    Menu->setObjectName(Name);
    // The name goes on the menu's action as well as on the menu, because TopMenu and FindItem walk
    // actions and compare their names.
    Menu->menuAction()->setObjectName(Name);
    SetIDEClass(Menu->menuAction(), QStringLiteral("TMenuItem"));
    for (const TMenuItemDef& Item : Def.Items) {
      QAction* Action = Menu->addAction(QLatin1String(Item.Caption));
      Action->setObjectName(QLatin1String(Item.Name));
      SetIDEClass(Action, QStringLiteral("TMenuItem"));
    }
    // The View menu gets two more entries after those of the table, one of them a nested sub-menu,
    // which the flat table cannot express.
    if (Name == QLatin1String("ViewsMenu")) {
      QMenu* Desktops = Menu->addMenu(QStringLiteral("Desktops"));
      Desktops->setObjectName(QStringLiteral("ViewDesktopsMenu"));
      Desktops->menuAction()->setObjectName(QStringLiteral("ViewDesktopsMenu"));
      SetIDEClass(Desktops->menuAction(), QStringLiteral("TMenuItem"));
      Desktops->addAction(QStringLiteral("Save Desktop..."))->setObjectName(QStringLiteral("ViewSaveDesktopItem"));
      Menu->addAction(QStringLiteral("Message View"))->setObjectName(QStringLiteral("ViewMessagesItem"));
    }
    // Marking has to wait until the menu is filled, since it records the items present at this
    // moment.
    MarkHostItems(Menu);
    // A menu's own action sits on the bar and not among the menu's items, so MarkHostItems does
    // not reach it.
    FHostItems.insert(Menu->menuAction());
  }
  if (const auto Core = FCore.lock()) Core->Count(QStringLiteral("menu builds"));
}

// Declares a menu and its present contents to be the host's, so that Leftovers does not report
// them. Items added later are not covered.
void THostUi::MarkHostMenu(QMenu* Menu) {
  if (Menu == nullptr) return;
  MarkHostItems(Menu);
  FHostItems.insert(Menu->menuAction());
}

void THostUi::MarkHostItems(QMenu* Menu) {
  QList<QAction*> Items;
  CollectItems(Menu, Items);
  for (const QAction* Item : Items) FHostItems.insert(Item);
}

// Makes an action owned by FActionOwner and lists it as the host's own, with AddIn false. That
// flag shields it from RemoveAction and lets RemoveHostAction find it. Null comes back only when
// the core is gone.
QAction* THostUi::AddHostAction(const QString& Name, const QString& Category, bool Custom, bool Enabled) {
  const auto Core = FCore.lock();
  if (!Core) return nullptr;
  auto* Action = new THostAction(Core, Name, FActionOwner.get());
  Action->setEnabled(Enabled);
  FActions.push_back({Action, Category, Custom, false, 0});
  // The entry is searched for on each run instead of being captured, because FActions can move or
  // drop its entries as actions come and go.
  Action->SetOnExecute(THostHandler{[this, Action](QObject*) {
    for (TActionEntry& Entry : FActions)
      if (Entry.Action == Action) ++Entry.Executions;
    if (const auto Core = FCore.lock()) Core->Journal << QStringLiteral("Action executed %1").arg(Action->objectName());
    // The toggle action is told apart by its object name, so renaming the action would turn its
    // effect off.
    if (Action->objectName() == QLatin1String("ViewToggleFormCommand")) ToggleFormUnit();
  }});
  return Action;
}

QAction* THostUi::AddToggleFormAction() {
  // Calling this twice is harmless: an action already listed under the name is returned and no
  // second one is made.
  if (QAction* Existing = FindAction(QStringLiteral("ViewToggleFormCommand"))) return Existing;
  QAction* Action = AddHostAction(QStringLiteral("ViewToggleFormCommand"), QStringLiteral("View"));
  if (Action != nullptr) Action->setText(QStringLiteral("Toggle Form/Unit"));
  return Action;
}

void THostUi::RemoveHostAction(const QString& Name) {
  for (auto Entry = FActions.begin(); Entry != FActions.end(); ++Entry)
    if (!Entry->AddIn && Entry->Action && Entry->Action->objectName().compare(Name, Qt::CaseInsensitive) == 0) {
      // The pointer is copied out first, because erasing the entry destroys the one it holds.
      const QPointer<QAction> Action = Entry->Action;
      // The entry leaves the list before the action is deleted, and the return is needed because
      // the erase invalidates the loop's iterator.
      FActions.erase(Entry);
      delete Action.data();
      return;
    }
}

void THostUi::ToggleFormUnit() {
  const auto Core = FCore.lock();
  THostEditWindow* Window = CurrentEditWindow();
  if (!Core || Window == nullptr) return;
  // From the designer the way back to the editor is always open and needs no look at the module.
  if (Window->Page() == TEditorPage::FormDesigner) {
    Window->ShowPage(TEditorPage::Editor);
    return;
  }
  // Only a unit with a form has a designer to switch to.
  const auto Buffer = Window->EditControl()->Shown();
  // The module is found through the buffer shown in the window, so an editor without a buffer
  // leaves the page as it is.
  const auto Module = Buffer ? HostModuleOf(*Core, Buffer.get()) : nullptr;
  if (Module && Module->FormEditor) Window->ShowPage(TEditorPage::FormDesigner);
}

// Searches host and add-in actions alike, without regard to case, and skips entries whose action
// was freed. The earliest entry wins when names repeat.
QAction* THostUi::FindAction(const QString& Name) const {
  for (const TActionEntry& Entry : FActions)
    if (Entry.Action && Entry.Action->objectName().compare(Name, Qt::CaseInsensitive) == 0) return Entry.Action;
  return nullptr;
}

std::int32_t THostUi::ActionExecutions(const QString& Name) const {
  // Add-in entries are skipped: runs are counted by the handler AddHostAction installs, so their
  // counter would stay at 0.
  for (const TActionEntry& Entry : FActions)
    if (!Entry.AddIn && Entry.Action && Entry.Action->objectName().compare(Name, Qt::CaseInsensitive) == 0) return Entry.Executions;
  return 0;
}

// The test for a live action comes first, so Index is decremented only for live entries. With the
// entries live, freed, live, Index 1 drops to 0 at the first, passes the freed one unchanged and
// matches the third. A negative Index matches nothing.
QAction* THostUi::Action(std::int32_t Index) const {
  // Freed add-in actions drop out: the index counts the live ones.
  for (const TActionEntry& Entry : FActions)
    if (Entry.Action && Index-- == 0) return Entry.Action;
  return nullptr;
}

QString THostUi::ActionCategory(const QAction* Action) const {
  for (const TActionEntry& Entry : FActions)
    if (Entry.Action == Action) return Entry.Category;
  // An action that is not listed has an empty category, the same answer as for a listed one
  // without a category.
  return QString();
}

bool THostUi::IsCustomAction(const QAction* Action) const {
  for (const TActionEntry& Entry : FActions)
    if (Entry.Action == Action) return Entry.Custom;
  return false;
}

void THostUi::RemoveAction(QAction* Action) {
  // Host actions stay even when they are passed in. Only the list entry goes; the action itself is
  // not deleted, nor are menu items made for it.
  std::erase_if(FActions, [&](const TActionEntry& Entry) { return Entry.AddIn && Entry.Action == Action; });
}

// Does two separate things: it lists the action, and it places MenuItem beside the menu item
// called Name. The listing comes first and remains when the placing fails, so false does not mean
// that nothing changed.
bool THostUi::AddActionMenu(const QString& Name, QAction* Action, QAction* MenuItem, bool InsertAfter) {
  if (Action == nullptr) {
    Fail(QStringLiteral("AddActionMenu without an action"));
    return false;
  }
  // Entries of add-in actions freed in the meantime are dropped before the new one is looked up
  // and added.
  std::erase_if(FActions, [](const TActionEntry& Entry) { return Entry.AddIn && !Entry.Action; });
  // The same action may be passed again, for example to place another menu item; it must not be
  // listed twice.
  const bool Known = std::any_of(FActions.begin(), FActions.end(), [&](const TActionEntry& Entry) { return Entry.Action == Action; });
  // The category is read from the action's "Category" property once, at this moment, and a later
  // change of the property is not seen. The entry is marked both custom and add-in.
  if (!Known) FActions.push_back({Action, Action->property("Category").toString(), true, true, 0});
  const auto Core = FCore.lock();
  if (Core) Core->Count(QStringLiteral("actions added"));
  // Without a menu item the call only registers the action, and Name is not looked at.
  if (MenuItem == nullptr) return true;
  QWidget* Holder = nullptr;
  // An empty name is not searched for, since it would match the first item that has no object
  // name; it ends in the failure below.
  QAction* Anchor = Name.isEmpty() ? nullptr : FindItem(MenuBar(), Name, Holder);
  if (Anchor == nullptr) {
    Fail(QStringLiteral("AddActionMenu: no menu item named \"%1\"").arg(Name));
    return false;
  }
  // insertAction places the item before another one, so inserting after the anchor means inserting
  // before its next sibling.
  QAction* Before = Anchor;
  if (InsertAfter) {
    const QList<QAction*> Siblings = Holder->actions();
    const auto At = Siblings.indexOf(Anchor);
    // With two siblings and the second as anchor, At is 1 and 2 < 2 is false, so Before is null
    // and Qt appends the item. With the first as anchor, Before is the second.
    Before = At + 1 < Siblings.size() ? Siblings[At + 1] : nullptr;
  }
  Holder->insertAction(Before, MenuItem);
  if (Core) Core->Count(QStringLiteral("menu changes"));
  return true;
}

std::int32_t THostUi::AddImages(const QList<QImage>& Images, const QString& Name) {
  if (Images.isEmpty()) return -1;
  // The images of one call get consecutive indexes from here on. With three images held and two
  // added, the result is 3 and the new ones are 3 and 4.
  const auto First = static_cast<std::int32_t>(FImages.size());
  for (const QImage& Source : Images) {
    // A deep copy in the host's own format: nothing of the caller's pixels stays shared.
    QImage Copy = Source.convertToFormat(QImage::Format_ARGB32);
    Copy.detach();
    FImages.push_back(Copy.copy());
    // All images of a call share the one name, repeated so that the names stay in step with the
    // images.
    FImageNames << Name;
  }
  if (const auto Core = FCore.lock()) Core->Count(QStringLiteral("images added"));
  return First;
}

QImage THostUi::Image(std::int32_t Index) const {
  // An index out of range gives a null image and is not reported as a failure.
  if (Index < 0 || Index >= ImageCount()) return QImage();
  return FImages[static_cast<std::size_t>(Index)];
}

QString THostUi::ImageName(std::int32_t Index) const {
  return Index < 0 || Index >= ImageCount() ? QString() : FImageNames[Index];
}

THostUi::TDockEntry* THostUi::EntryOf(const INTACustomDockableForm* Form) {
  // Compares addresses, and also finds entries of forms that were created without being
  // registered. The result points into FDocks, so do not keep it across changes to the list.
  for (TDockEntry& Entry : FDocks)
    if (Entry.Form == Form) return &Entry;
  return nullptr;
}

void THostUi::RegisterDockableForm(const std::shared_ptr<INTACustomDockableForm>& Form) {
  const auto Core = FCore.lock();
  if (!Core) return;
  if (!Form) {
    Core->Fail(QStringLiteral("RegisterDockableForm without a form"));
    return;
  }
  TDockEntry* Entry = EntryOf(Form.get());
  // An entry alone does not mean the form is registered: CreateDockableForm adds one for an
  // unregistered form too.
  if (Entry != nullptr && Entry->Registered) {
    Core->Fail(QStringLiteral("RegisterDockableForm of a form registered already"));
    return;
  }
  QString Identifier;
  Core->Deliver(QStringLiteral("GetIdentifier"), [&] { Identifier = Form->GetIdentifier(); });
  if (Entry == nullptr) {
    // The first field is the shared pointer that keeps the form alive while it is registered; the
    // second is its bare address, used only for comparing.
    FDocks.push_back({Form, Form.get(), Identifier, nullptr});
  } else {
    // The form was created before it was registered. Its entry now takes on the registration and
    // keeps the dock form it already has.
    Entry->Registered = Form;
    Entry->Identifier = Identifier;
  }
  Core->Count(QStringLiteral("registrations"));
  Core->Journal << QStringLiteral("Dock registered %1").arg(Identifier);
}

void THostUi::UnregisterDockableForm(const std::shared_ptr<INTACustomDockableForm>& Form) {
  const auto Core = FCore.lock();
  TDockEntry* Entry = EntryOf(Form.get());
  if (Entry == nullptr || !Entry->Registered) {
    Fail(QStringLiteral("UnregisterDockableForm of a form not registered"));
    return;
  }
  // The dock and the identifier are copied out because both are needed after the entry has been
  // erased.
  const QPointer<THostDockForm> Dock = Entry->Dock;
  const QString Identifier = Entry->Identifier;
  // The entry goes first: the dock form's hide handlers may call back into the services.
  std::erase_if(FDocks, [&](const TDockEntry& Item) { return Item.Form == Form.get(); });
  // The guarded pointer is null if the dock form was already destroyed, and deleting null does
  // nothing.
  delete Dock.data();
  if (Core) Core->Journal << QStringLiteral("Dock unregistered %1").arg(Identifier);
}

// Builds the dock form and its frame by asking the form in a fixed order: caption, identifier,
// frame class, then, with the frame in place, FrameCreated and the menu and tool bar calls. The
// form need not be registered.
QWidget* THostUi::CreateDockableForm(const std::shared_ptr<INTACustomDockableForm>& Form) {
  const auto Core = FCore.lock();
  if (!Core) return nullptr;
  if (!Form) {
    Core->Fail(QStringLiteral("CreateDockableForm without a form"));
    return nullptr;
  }
  // A form that already has a dock form is just shown again. None of the callbacks below run a
  // second time, so a form gets one frame per dock form.
  if (TDockEntry* Existing = EntryOf(Form.get()); Existing != nullptr && Existing->Dock) {
    Existing->Dock->ShowForm();
    return Existing->Dock;
  }
  QString Caption;
  QString Identifier;
  TOTAFrameClass FrameClass;
  // These answers are collected before the dock form exists, since its constructor needs the
  // caption and the identifier.
  Core->Deliver(QStringLiteral("GetCaption"), [&] { Caption = Form->GetCaption(); });
  Core->Deliver(QStringLiteral("GetIdentifier"), [&] { Identifier = Form->GetIdentifier(); });
  Core->Journal << QStringLiteral("Dock GetFrameClass %1").arg(Identifier);
  Core->Deliver(QStringLiteral("GetFrameClass"), [&] { FrameClass = Form->GetFrameClass(); });
  // A form that gives no caption is titled with its identifier.
  auto* Dock = new THostDockForm(Core, Identifier, Caption.isEmpty() ? Identifier : Caption);
  // The entry is looked up only now, because the callbacks above may have registered or
  // unregistered forms and so changed FDocks.
  TDockEntry* Entry = EntryOf(Form.get());
  if (Entry == nullptr) {
    // The null first field marks the form as not registered. The host then holds only its address
    // and does not keep it alive.
    FDocks.push_back({nullptr, Form.get(), Identifier, Dock});
  } else {
    Entry->Dock = Dock;
  }
  QWidget* Frame = nullptr;
  // A missing frame class is reported but does not stop the creation: the dock form stays empty
  // and FrameCreated receives null.
  if (!FrameClass) Core->Fail(QStringLiteral("CreateDockableForm: %1 gave no frame class").arg(Identifier));
  else Core->Deliver(QStringLiteral("frame creation"), [&] { Frame = FrameClass(Dock); });
  if (Frame != nullptr) {
    // A frame without an object name is named after the form, so the identifier "Notes" gives
    // "NotesFrame"; a name the add-in set is kept.
    Frame->setObjectName(Frame->objectName().isEmpty() ? Identifier + QStringLiteral("Frame") : Frame->objectName());
    Dock->SetFrame(Frame);
  }
  Core->Journal << QStringLiteral("Dock FrameCreated %1%2").arg(Identifier, Frame != nullptr ? QString() : QStringLiteral(" without frame"));
  // Called after SetFrame, so the form finds its frame already placed in the dock form.
  Core->Deliver(QStringLiteral("FrameCreated"), [&] { Form->FrameCreated(Frame); });
  // The menus and the tool bar: the lists are only asked (the host draws no add-in images).
  Core->Deliver(QStringLiteral("GetMenuActionList"), [&] { Form->GetMenuActionList(); });
  Core->Deliver(QStringLiteral("GetMenuImageList"), [&] { Form->GetMenuImageList(); });
  Core->Deliver(QStringLiteral("CustomizePopupMenu"), [&] { Form->CustomizePopupMenu(Dock->PopupMenu()); });
  Core->Deliver(QStringLiteral("GetToolBarActionList"), [&] { Form->GetToolBarActionList(); });
  Core->Deliver(QStringLiteral("GetToolBarImageList"), [&] { Form->GetToolBarImageList(); });
  Core->Deliver(QStringLiteral("CustomizeToolBar"), [&] { Form->CustomizeToolBar(Dock->ToolBar()); });

  Core->Count(QStringLiteral("dock forms made"));
  // A newly made dock form is returned without a call to ShowForm; callers that want it on screen
  // make that call themselves.
  return Dock;
}

QStringList THostUi::DockableFormIdentifiers() const {
  QStringList Result;
  // Forms that were created but are not registered hold an entry as well and are left out here.
  for (const TDockEntry& Entry : FDocks)
    if (Entry.Registered) Result << Entry.Identifier;
  return Result;
}

THostDockForm* THostUi::DockForm(const QString& Identifier) const {
  // Finds forms whether registered or not, and passes over entries whose dock form does not exist
  // or is gone.
  for (const TDockEntry& Entry : FDocks)
    if (Entry.Identifier == Identifier && Entry.Dock) return Entry.Dock;
  return nullptr;
}

QString THostUi::DockableFormCaption(const QString& Identifier) {
  const auto Core = FCore.lock();
  for (const TDockEntry& Entry : FDocks)
    if (Entry.Identifier == Identifier && Entry.Registered) {
      // The title of an existing dock form is preferred; the form is asked only while there is
      // none.
      if (Entry.Dock) return Entry.Dock->windowTitle();
      // This copy keeps the form alive during the callback even if it unregisters itself there.
      const auto Form = Entry.Registered;
      QString Caption;
      if (Core) Core->Deliver(QStringLiteral("GetCaption"), [&] { Caption = Form->GetCaption(); });
      return Caption;
    }
  return QString();
}

bool THostUi::ShowDockableForm(const QString& Identifier) {
  for (const TDockEntry& Entry : FDocks)
    if (Entry.Identifier == Identifier && Entry.Registered) {
      if (Entry.Dock) {
        Entry.Dock->ShowForm();
        return true;
      }
      const auto Registered = Entry.Registered;  // CreateDockableForm changes the entries
      if (auto* Dock = qobject_cast<THostDockForm*>(CreateDockableForm(Registered))) Dock->ShowForm();
      // True says that a registered form has this identifier; the result of the creation is not
      // part of the answer.
      return true;
    }
  return false;
}

THostTabDockHost* THostUi::NewTabDockHost(const QString& Name) {
  // The hosts live until ShutDown. Each is held by its own pointer, so those handed out earlier
  // stay valid when the list grows.
  FTabHosts.push_back(std::make_unique<THostTabDockHost>(Name));
  return FTabHosts.back().get();
}

// The entry stays in the list, so a registered form can be shown again and then gets a new dock
// form. An unknown identifier deletes null, which does nothing.
void THostUi::DestroyDockForm(const QString& Identifier) { delete DockForm(Identifier); }

bool THostUi::DockFormEditAction(const QString& Identifier, std::int32_t Action) {
  const auto Core = FCore.lock();
  // Action is used as a bit number in a signed 32-bit value, and 30 is the highest bit below the
  // sign.
  if (!Core || Action < 0 || Action > 30) return false;
  for (const TDockEntry& Entry : FDocks) {
    if (Entry.Identifier != Identifier || !Entry.Registered) continue;
    const auto Form = Entry.Registered;
    std::int32_t State = 0;
    bool Done = false;
    Core->Deliver(QStringLiteral("GetEditState"), [&] { State = Form->GetEditState(); });
    // The form is asked to act only when its state has the action's bit. With State 5, Action 2
    // tests 5 & 4 and is passed on, while Action 1 tests 5 & 2, gives 0 and returns false.
    if ((State & (1 << Action)) != 0) Core->Deliver(QStringLiteral("EditAction"), [&] { Done = Form->EditAction(Action); });
    // Returning here also ends the walk over FDocks, which the callbacks may have changed.
    return Done;
  }
  return false;
}

bool THostUi::SaveDesktop(const QString& FileName, bool IsProject) {
  // Each form's section is named by its identifier, which is why DockForm can be asked with
  // Section.
  return WalkDesktop(FileName, true, [&](INTACustomDockableForm& Form, IKyxDesktopFile& Desktop, const QString& Section) {
    // A form docked as a tab of a shown tab dock host counts as shown, in front or not.
    const THostDockForm* Dock = DockForm(Section);
    const auto* TabHost = Dock != nullptr ? qobject_cast<const QWidget*>(FindIDEParent(Dock, QStringLiteral("TTabDockHostForm"))) : nullptr;
    // LoadDesktop reads this key back to decide whether the form is made anew or hidden. It is
    // written before the form saves its own values into the same section.
    Desktop.WriteBool(Section, QStringLiteral("Visible"), Dock != nullptr && (Dock->isVisible() || (TabHost != nullptr && TabHost->isVisible())));
    Form.SaveWindowState(Desktop, Section, IsProject);
  });
}

bool THostUi::LoadDesktop(const QString& FileName) {
  // Checked up front so that a missing file is reported, instead of being read as a desktop in
  // which no form is visible.
  if (!QFileInfo(FileName).isFile()) {
    Fail(QStringLiteral("the desktop %1 does not exist").arg(FileName));
    return false;
  }
  return WalkDesktop(FileName, false, [this](INTACustomDockableForm& Form, IKyxDesktopFile& Desktop, const QString& Section) {
    // A form without a section in the file counts as hidden, so loading an older desktop hides
    // forms it does not know.
    const bool Shown = Desktop.ReadBool(Section, QStringLiteral("Visible"), false);
    if (Shown) {
      // As the IDE restoring a desktop: the form and its frame are made anew.
      delete DockForm(Section);
      for (const TDockEntry& Entry : FDocks)
        if (Entry.Form == &Form && Entry.Registered) {
          const auto Registered = Entry.Registered;  // CreateDockableForm may change the entries
          if (auto* Dock = qobject_cast<THostDockForm*>(CreateDockableForm(Registered))) Dock->ShowForm();
          // The loop must end here, because creating the form may have changed the list being
          // walked.
          break;
        }
    } else if (THostDockForm* Dock = DockForm(Section)) {
      // A hidden form keeps its dock form and frame, and a form that was never created is not
      // created for this.
      Dock->hide();
    }
    // Called for shown and hidden forms alike, and last, so that a shown form restores its state
    // into the new frame.
    Form.LoadWindowState(Desktop, Section);
  });
}

// Shared walk for saving and loading: it opens the ini file and hands each registered form to
// Call. False means that the core is gone or an exception ended the walk; forms handled before
// that keep what was done.
bool THostUi::WalkDesktop(const QString& FileName, bool Save,
                          const std::function<void(INTACustomDockableForm&, IKyxDesktopFile&, const QString&)>& Call) {
  const auto Core = FCore.lock();
  if (!Core) return false;
  const QString What = Save ? QStringLiteral("SaveWindowState") : QStringLiteral("LoadWindowState");
  try {
    TMemIniFile Ini(FileName);
    THostDesktopFile Desktop(Ini);
    // A copy: a form's callback may unregister forms.
    const auto Docks = FDocks;
    // The copied entries share ownership of the forms, so a form unregistered during the walk
    // stays alive and still gets its turn.
    for (const TDockEntry& Entry : Docks)
      if (Entry.Registered) {
        Core->Journal << QStringLiteral("Dock %1 %2").arg(What, Entry.Identifier);
        Core->Deliver(What, [&] { Call(*Entry.Registered, Desktop, Entry.Identifier); });
      }
    // Stays inside the try block so that a failed write is reported like the other errors. Loading
    // does not write the file back.
    if (Save) Ini.UpdateFile();
  } catch (const std::exception&) {
    Core->Fail(QStringLiteral("the desktop %1 could not be %2").arg(FileName, Save ? QStringLiteral("written") : QStringLiteral("read")));
    return false;
  }
  return true;
}

// Lists what add-ins have left behind, one line of text for each find; an empty list means nothing
// was found. It must run before ShutDown, which empties the dock entries it looks at.
QStringList THostUi::Leftovers() const {
  QStringList Result;
  // Tests the member instead of calling MainWindow, which would build the window just to inspect
  // it.
  if (FMainWindow) {
    QList<QAction*> Items;
    CollectItems(FMainWindow->menuBar(), Items);
    for (const QAction* Item : Items)
      if (!FHostItems.contains(Item))
        Result << QStringLiteral("menu item %1").arg(Item->objectName().isEmpty() ? Item->text() : Item->objectName());
  }
  // A freed action leaves a null pointer and is not reported, even while its entry is still in the
  // list.
  for (const TActionEntry& Entry : FActions)
    if (Entry.AddIn && Entry.Action) Result << QStringLiteral("action %1 in the action list").arg(Entry.Action->objectName());
  for (const TDockEntry& Entry : FDocks) {
    if (Entry.Registered) Result << QStringLiteral("dockable form %1").arg(Entry.Identifier);
    // Handlers are reported for unregistered forms too, as long as their dock form exists.
    if (Entry.Dock && Entry.Dock->OnShow()) Result << QStringLiteral("handler OnShow of %1").arg(Entry.Identifier);
    if (Entry.Dock && Entry.Dock->OnHide()) Result << QStringLiteral("handler OnHide of %1").arg(Entry.Identifier);
    if (Entry.Dock && Entry.Dock->OnActivate()) Result << QStringLiteral("handler OnActivate of %1").arg(Entry.Identifier);
    if (Entry.Dock && Entry.Dock->OnDestroy()) Result << QStringLiteral("handler OnDestroy of %1").arg(Entry.Identifier);
  }
  for (const auto& Window : FEditWindows) {
    // Closed windows leave an empty slot in the list.
    if (!Window) continue;
    // The search covers all descendants and not just direct children, so a widget put deep inside
    // the window is found as well.
    for (const QObject* Child : Window->findChildren<QObject*>())
      if (!Window->HostMade(Child))
        Result << QStringLiteral("edit window child %1 (%2)").arg(Child->objectName(), QLatin1String(Child->metaObject()->className()));
    if (Window->LocalMenu()->OnPopup()) Result << QStringLiteral("handler OnPopup of EditorLocalMenu");
    const THostSearchBox* Box = Window->SearchBox();
    if (Box->OnDropDown()) Result << QStringLiteral("handler OnDropDown of SearchTextBox");
    if (Box->OnCloseUp()) Result << QStringLiteral("handler OnCloseUp of SearchTextBox");
    if (Box->OnEnter()) Result << QStringLiteral("handler OnEnter of SearchTextBox");
  }
  // Looks at the host's own actions: one for which HostHandler() is false counts as having a
  // foreign handler still in place.
  for (const TActionEntry& Entry : FActions)
    if (const auto* Own = qobject_cast<const THostAction*>(Entry.Action.data()); Own != nullptr && !Own->HostHandler())
      Result << QStringLiteral("handler OnExecute of %1").arg(Own->objectName());
  Result << FKeyboard->Leftovers() << FIDE->Leftovers();
  return Result;
}

void THostUi::ShutDown() {
  // The dock forms go while their forms are still registered; then the registrations.
  std::vector<QPointer<THostDockForm>> Docks;
  // The dock forms are gathered first because their handlers may change FDocks while they are
  // deleted. A dock form destroyed along with another turns null here and is not deleted twice.
  for (const TDockEntry& Entry : FDocks) Docks.push_back(Entry.Dock);
  for (const auto& Dock : Docks) delete Dock.data();
  FDocks.clear();
  // The tab hosts go after the dock forms, which may be sitting in them as tabs.
  FTabHosts.clear();
  FKeyboard->ShutDown();
  FIDE->ShutDown();
}

// The main edit window is number 0 and is made on first demand; without a core there is none until
// one exists.
THostEditWindow* THostUi::EditWindow() {
  if (FEditWindows.empty()) {
    const auto Core = FCore.lock();
    if (!Core) return nullptr;
    FEditWindows.push_back(std::make_unique<THostEditWindow>(Core, *FKeyboard, 0));
  }
  return FEditWindows.front().get();
}

THostEditWindow* THostUi::OpenEditWindow(const std::shared_ptr<IOTAEditBuffer>& Buffer) {
  const auto Core = FCore.lock();
  // Only a buffer that belongs to an open module is accepted; a null buffer or a lost core ends in
  // the same failure.
  const auto Module = Core && Buffer ? HostModuleOf(*Core, Buffer.get()) : nullptr;
  if (!Module) {
    Fail(QStringLiteral("OpenEditWindow of a buffer that is not open"));
    return nullptr;
  }
  // Makes sure that the main window holds slot 0, so that an additional window gets number 1 or
  // higher.
  EditWindow();
  // A window's number is its index in FEditWindows. CurrentEditWindow and EditWindowOf rely on
  // this.
  const auto Number = static_cast<std::int32_t>(FEditWindows.size());
  FEditWindows.push_back(std::make_unique<THostEditWindow>(Core, *FKeyboard, Number));
  Core->Journal << QStringLiteral("Edit window opened %1").arg(Number);
  // The view carries the number of the window, and this is how a view is later traced back to its
  // window.
  Module->Buffer()->AddView(*Core, Number);
  ActivateModule(*Core, Module);
  Core->Count(QStringLiteral("edit windows opened"));
  return FEditWindows.back().get();
}

bool THostUi::CloseEditWindow(THostEditWindow* Window) {
  const auto Core = FCore.lock();
  // Null has to be refused before the search below, which would otherwise match the empty slot of
  // a closed window.
  if (!Core || Window == nullptr) return false;
  const auto Found = std::find_if(FEditWindows.begin(), FEditWindows.end(), [&](const auto& Each) { return Each.get() == Window; });
  // The main window cannot be closed: views that lose their window fall back to it.
  if (Found == FEditWindows.end() || Found == FEditWindows.begin()) {
    Fail(QStringLiteral("CloseEditWindow of the main edit window or of one not open"));
    return false;
  }
  const std::int32_t Number = Window->Number();
  // The top view is remembered to find out at the end whether closing the window changed it.
  const auto OldTop = Core->Modules.empty() ? nullptr : Core->Modules.back()->Buffer()->View();
  // Works on a copy, so that changes to the core's list during the loop do not disturb it.
  const auto Modules = Core->Modules;
  for (const auto& Module : Modules) {
    const auto& Buffer = Module->Buffer();
    // The views are copied because RemoveView changes the list being walked.
    for (const auto& View : std::vector<std::shared_ptr<THostView>>(Buffer->Views()))
      if (View->EditWindow == Number) Buffer->RemoveView(*Core, View);
    // A buffer must not be left without a view, since CurrentEditWindow uses the view without
    // testing it. A buffer seen only in the closed window moves to the main one.
    if (Buffer->Views().empty()) Buffer->AddView(*Core, 0);
  }
  // The slot is emptied and not erased, because numbers are indexes. With windows 0, 1 and 2,
  // closing 1 leaves 2 where it is, and the next window opened becomes 3.
  Found->reset();
  Core->Journal << QStringLiteral("Edit window closed %1").arg(Number);
  // The module is activated again only if its top view was replaced; closing a window in the
  // background changes nothing there.
  if (!Core->Modules.empty() && Core->Modules.back()->Buffer()->View() != OldTop) ActivateModule(*Core, Core->Modules.back());
  return true;
}

QList<THostEditWindow*> THostUi::EditWindows() const {
  QList<THostEditWindow*> Result;
  for (const auto& Each : FEditWindows)
    if (Each) Result << Each.get();
  return Result;
}

THostEditWindow* THostUi::CurrentEditWindow() {
  const auto Core = FCore.lock();
  THostEditWindow* Main = EditWindow();
  if (!Core || Core->Modules.empty()) return Main;
  // The last module in the core's list is taken as the current one, and its view names the window.
  const std::int32_t Number = Core->Modules.back()->Buffer()->View()->EditWindow;
  // A number out of range, or one whose window was closed, falls back to the main window.
  return Number >= 0 && static_cast<std::size_t>(Number) < FEditWindows.size() && FEditWindows[static_cast<std::size_t>(Number)]
             ? FEditWindows[static_cast<std::size_t>(Number)].get()
             : Main;
}

QWidget* THostUi::EditWindowOf(const IOTAEditView* View) {
  const auto Core = FCore.lock();
  if (!Core || View == nullptr) return nullptr;
  for (const auto& Module : Core->Modules)
    for (const auto& Each : Module->Buffer()->Views())
      if (static_cast<const IOTAEditView*>(Each.get()) == View) {
        // A negative number becomes a very large index here and so fails the range test below.
        const auto Number = static_cast<std::size_t>(Each->EditWindow);
        // Goes through EditWindow because the main window may not have been made yet.
        if (Number == 0) return EditWindow();
        return Number < FEditWindows.size() ? FEditWindows[Number].get() : nullptr;
      }
  return nullptr;
}

void THostUi::FocusEditor(THostEditWindow* Window) {
  // Null stands for the current window, so callers can focus the editor without knowing which
  // window that is.
  if (Window == nullptr) Window = CurrentEditWindow();
  if (Window == nullptr) return;
  Window->show();
  Window->activateWindow();
  Window->raise();
  // Asking the window system for activation may take effect late or not at all. This call makes Qt
  // treat the window as active at once, so that the focus set next takes hold.
  QApplication::setActiveWindow(Window);
  Window->EditControl()->setFocus(Qt::OtherFocusReason);
  Window->EditControl()->MakeTop();
  if (const auto Core = FCore.lock()) Core->Count(QStringLiteral("editor focus"));
}

std::shared_ptr<THostFormEditor> THostUi::AttachForm(const std::shared_ptr<IOTAEditBuffer>& Buffer, THostFormModel Model) {
  const auto Core = FCore.lock();
  // Buffer is dereferenced by get() alone, so a buffer without an open module simply yields null
  // here, with no failure reported.
  const auto Module = Core ? HostModuleOf(*Core, Buffer.get()) : nullptr;
  if (!Module) return nullptr;
  QString FormFile = Module->Buffer()->Name();
  // For "Unit1.pas" the last dot is at 5, so left(5) gives "Unit1" and the result is "Unit1.dfm".
  // Without a dot the index is -1, for which left returns the whole name.
  FormFile = FormFile.left(FormFile.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".dfm");
  auto Editor = std::make_shared<THostFormEditor>(Core, FormFile, std::move(Model));
  // Replaces any form editor attached earlier. From now on ToggleFormUnit can switch this module
  // to the designer.
  Module->FormEditor = Editor;
  return Editor;
}

THostMessageView* THostUi::MessageView() {
  if (!FMessageView) {
    const auto Core = FCore.lock();
    if (!Core) return nullptr;
    FMessageView = std::make_unique<THostMessageView>(Core);
  }
  // Refreshed on each call, so the view returned shows the present messages even if it was made
  // long ago.
  FMessageView->Refresh();
  return FMessageView.get();
}

THostMessageView* THostUi::FocusToolWindow() {
  THostMessageView* View = MessageView();
  if (View == nullptr) return nullptr;
  View->show();
  View->activateWindow();
  QApplication::setActiveWindow(View);
  // The focus goes to the tree inside the view, which moves it away from the editor, the
  // counterpart of FocusEditor.
  View->Tree()->setFocus(Qt::OtherFocusReason);
  return View;
}

// The services.

void* THostNTAServices::QueryInterface(const char* Id) {
  // Each answer is cast to the interface asked for before it becomes a void pointer, because the
  // bases of this object lie at different addresses. Other ids, IInterface among them, are
  // answered by the root object.
  if (SameInterfaceId(Id, INTAServices::IID)) return static_cast<INTAServices*>(this);
  if (SameInterfaceId(Id, INTAActionList::IID)) return static_cast<INTAActionList*>(this);
  if (SameInterfaceId(Id, INTAImageList::IID)) return static_cast<INTAImageList*>(this);
  if (SameInterfaceId(Id, IOTAKeyboardServices::IID)) return static_cast<IOTAKeyboardServices*>(this);
  if (SameInterfaceId(Id, INTAEditWindowServices::IID)) return static_cast<INTAEditWindowServices*>(this);
  if (SameInterfaceId(Id, IKyxHostPlatform::IID)) return static_cast<IKyxHostPlatform*>(this);
  return FRoot.QueryInterface(Id);
}

void* THostNTAServices::QueryUiService(const char* Id) {
  // The action and image lists are not in this list: they are reached through ActionList and
  // ImageList or by QueryInterface. Ids not named here go on to the IDE services.
  for (const char* Own : {INTAServices::IID, IOTAKeyboardServices::IID, INTAEditWindowServices::IID, IKyxHostPlatform::IID})
    if (SameInterfaceId(Id, Own)) return QueryInterface(Id);
  return FIDEServices.QueryService(Id);
}

// Gate for the calls below: null means that the root refused the call or the core has no user
// interface, and each caller then returns its neutral value.
THostUi* THostNTAServices::Enter(const char* Entry) {
  const auto Core = FRoot.Enter(Entry);
  return Core ? Core->Ui.get() : nullptr;
}

QMenuBar* THostNTAServices::MainMenu() {
  THostUi* Ui = Enter("MainMenu");
  return Ui ? Ui->MenuBar() : nullptr;
}

void THostNTAServices::RethinkHotkeys() {
  // The host computes no accelerators; it only counts the request.
  if (const auto Core = FRoot.Enter("RethinkHotkeys")) Core->Count(QStringLiteral("accelerator recomputes"));
}

std::shared_ptr<INTAActionList> THostNTAServices::ActionList() {
  // The list is this same object under another interface, so no second object has to be kept in
  // step.
  return Enter("ActionList") ? FRoot.Share<INTAActionList>(this) : nullptr;
}

std::shared_ptr<INTAImageList> THostNTAServices::ImageList() {
  return Enter("ImageList") ? FRoot.Share<INTAImageList>(this) : nullptr;
}

// The last parameter has no name because the host does not use it.
bool THostNTAServices::AddActionMenu(const QString& Name, QAction* Action, QAction* MenuItem, bool InsertAfter, bool) {
  THostUi* Ui = Enter("AddActionMenu");
  return Ui && Ui->AddActionMenu(Name, Action, MenuItem, InsertAfter);
}

std::int32_t THostNTAServices::AddImages(const QList<QImage>& Images, const QString& Name) {
  THostUi* Ui = Enter("AddImages");
  // -1 is also what an empty list of images gives, so a caller has one value to test for.
  return Ui ? Ui->AddImages(Images, Name) : -1;
}

void THostNTAServices::RegisterDockableForm(const std::shared_ptr<INTACustomDockableForm>& Form) {
  if (THostUi* Ui = Enter("RegisterDockableForm")) Ui->RegisterDockableForm(Form);
}

void THostNTAServices::UnregisterDockableForm(const std::shared_ptr<INTACustomDockableForm>& Form) {
  if (THostUi* Ui = Enter("UnregisterDockableForm")) Ui->UnregisterDockableForm(Form);
}

QWidget* THostNTAServices::CreateDockableForm(const std::shared_ptr<INTACustomDockableForm>& Form) {
  THostUi* Ui = Enter("CreateDockableForm");
  return Ui ? Ui->CreateDockableForm(Form) : nullptr;
}

std::int32_t THostNTAServices::ActionCount() {
  THostUi* Ui = Enter("ActionCount");
  if (!Ui) return 0;
  // Counts by asking for each index in turn, so the result always agrees with Actions: freed
  // actions are left out, and the valid indexes run from 0 to Count - 1.
  std::int32_t Count = 0;
  while (Ui->Action(Count) != nullptr) ++Count;
  return Count;
}

QAction* THostNTAServices::Actions(std::int32_t Index) {
  THostUi* Ui = Enter("Actions");
  if (!Ui) return nullptr;
  QAction* Found = Ui->Action(Index);
  // ActionCount probes THostUi directly, so reaching the end there is not reported; only a
  // caller's bad index is.
  if (Found == nullptr)
    if (const auto Core = FRoot.Enter("Actions")) Core->Fail(QStringLiteral("Actions(%1) out of range").arg(Index));
  return Found;
}

QAction* THostNTAServices::FindAction(const QString& Name) {
  THostUi* Ui = Enter("FindAction");
  return Ui ? Ui->FindAction(Name) : nullptr;
}

QString THostNTAServices::ActionCategory(QAction* Action) {
  THostUi* Ui = Enter("ActionCategory");
  return Ui ? Ui->ActionCategory(Action) : QString();
}

bool THostNTAServices::IsCustomAction(QAction* Action) {
  THostUi* Ui = Enter("IsCustomAction");
  return Ui && Ui->IsCustomAction(Action);
}

TActionListState THostNTAServices::State() {
  THostUi* Ui = Enter("State");
  // Without a user interface the list reports the normal state.
  return Ui ? Ui->ActionListState() : asNormal;
}

void THostNTAServices::RemoveAction(QAction* Action) {
  if (THostUi* Ui = Enter("RemoveAction")) Ui->RemoveAction(Action);
}

std::int32_t THostNTAServices::AddKeyboardBinding(const std::shared_ptr<IOTAKeyboardBinding>& Binding) {
  THostUi* Ui = Enter("AddKeyboardBinding");
  // -1 stands for no binding.
  return Ui ? Ui->Keyboard().AddKeyboardBinding(Binding) : -1;
}

void THostNTAServices::RemoveKeyboardBinding(std::int32_t Index) {
  if (THostUi* Ui = Enter("RemoveKeyboardBinding")) Ui->Keyboard().RemoveKeyboardBinding(Index);
}

QWidget* THostNTAServices::EditWindowOf(const std::shared_ptr<IOTAEditView>& View) {
  THostUi* Ui = Enter("EditWindowOf");
  return Ui ? Ui->EditWindowOf(View.get()) : nullptr;
}

Qt::KeyboardModifiers THostNTAServices::KeysDown() {
  THostUi* Ui = Enter("KeysDown");
  return Ui ? Ui->Keyboard().KeysDown() : Qt::NoModifier;
}

bool THostNTAServices::IsKeyDown(std::int32_t Key) {
  THostUi* Ui = Enter("IsKeyDown");
  return Ui && Ui->Keyboard().IsKeyDown(Key);
}

bool THostNTAServices::DesignerKeyDown(std::int32_t Key, std::int32_t KeyData) {
  THostUi* Ui = Enter("DesignerKeyDown");
  return Ui && Ui->Keyboard().DesignerKeyDown(Key, KeyData);
}

void THostNTAServices::SendKey(TOTAShortCut Key) {
  if (THostUi* Ui = Enter("SendKey")) Ui->Keyboard().SendKey(Key);
}

QString THostNTAServices::ExecutableFolder() {
  THostUi* Ui = Enter("ExecutableFolder");
  return Ui ? Ui->Keyboard().ExecutableFolder() : QString();
}

bool THostNTAServices::Interactive() {
  THostUi* Ui = Enter("Interactive");
  return Ui && Ui->Keyboard().Interactive();
}

std::int32_t THostNTAServices::ImageCount() {
  THostUi* Ui = Enter("ImageCount");
  return Ui ? Ui->ImageCount() : 0;
}

QImage THostNTAServices::Image(std::int32_t Index) {
  THostUi* Ui = Enter("Image");
  return Ui ? Ui->Image(Index) : QImage();
}

}  // namespace kyx::ota::host
