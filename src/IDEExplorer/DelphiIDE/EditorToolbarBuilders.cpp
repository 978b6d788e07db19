/*
 * Turns the command action list into toolbar buttons and group menus, and fills the class-template
 * and history menus on demand. BuildTools walks the actions once, in list order, and puts the
 * results into the button pool; the menu items it makes stay linked to their actions afterwards.
 * The class-template button goes through one shared handler, which synchronizes the module, lets
 * an installed builder fill the menu and later applies the chosen file. The builder, the search
 * edit factory and the popup function are file-wide hooks that other code swaps in, and the search
 * bar and template menu stay empty or absent until theirs is set.
 */
#include "IDEExplorer/DelphiIDE/EditorToolbarBuilders.h"

#include "Common/KvEngineDefs.h"
#include "Controls/ComCtrlsEx.Buttons.h"
#include "Controls/Kyx.ToolbarHelper.h"
#include "Controls/SizingPanels.h"
#include "Editing/ModuleEditors.h"
#include "Engine/CodeItems.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Vcl/Forms.h"
#include "Platform/Vcl/ImgList.h"
#include "ToolsApi/KyxToolsAPI.h"

#include <QMenu>
#include <QMetaObject>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace kyx {

namespace {

const QString ClassTemplateActionName = QStringLiteral("KyxApplyClassTemplateAction");

std::unique_ptr<TClassTemplateHandler> GClassTemplateHandler;
TClassTemplateMenuBuilder GClassTemplateMenuBuilder;
TDropDownPopupProc GDropDownPopupProc;
TMemberSearchEditFactory GMemberSearchEditFactory;
// Set while DropDown pops a menu up that it has filled: the menu's own opening fills nothing.
bool GDroppingDown = false;

void PopupMenu(QMenu* Menu, const QPoint& Pos) {
  // The hook replaces the popup call entirely; with none installed, QMenu::popup shows the menu
  // and returns without waiting for a choice.
  if (GDropDownPopupProc)
    GDropDownPopupProc(Menu, Pos);
  else
    Menu->popup(Pos);
}

// A menu item that stands for Action: it shows the action's caption, hint, image, enabled and
// visible state as they change, and a click executes the action.
void LinkMenuItem(QAction* Item, TCustomAction* Action) {
  Item->setObjectName(Action->objectName());
  auto follow = [Item, Action] {
    Item->setText(Action->text());
    Item->setToolTip(Action->Hint());
    Item->setIcon(Action->icon());
    Item->setEnabled(Action->isEnabled());
    Item->setVisible(Action->isVisible());
  };
  // The changed signal reports later changes only, so the item takes its first state here.
  follow();
  // The item is the context object of this connection, so Qt drops it when the item is deleted and
  // the captured pointer is not used afterwards. The click connection below has the action as its
  // context for the same reason.
  QObject::connect(Action, &QAction::changed, Item, follow);
  QObject::connect(Item, &QAction::triggered, Action, [Action] { Action->Execute(); });
}

// The class-template command's button: a click drops its menu down (filled by the handler)
// instead of executing the action, which only lends the button its caption, hint and image.
class TClassTemplateButton : public TKyxToolButton {
public:
  using TKyxToolButton::TKyxToolButton;

protected:
  // Qt calls this while it handles a click. The override does not call the inherited version,
  // which is what keeps the click from running the action.
  void nextCheckState() override { ClassTemplateHandler()->DropDown(this); }
};

}  // namespace

// --- TEditorToolbarBuilder ------------------------------------------------------------------

TEditorToolbarBuilder::TEditorToolbarBuilder(TToolButtonList* APool)
    : TBaseToolbarBuilder(APool->ToolBar()), FPool(APool) {}

TEditorToolbarBuilder::~TEditorToolbarBuilder() = default;

int TEditorToolbarBuilder::GroupRootImage(int Group) {
  static constexpr int Images[] = {0, 59, 6, 28, 52, 68, 44, 71, 27, 110};
  // Groups count from 1 and the table from 0: group 4 reads Images[3], which is 28, and group 0
  // gives -1.
  return Group >= 1 && Group <= 10 ? Images[Group - 1] : -1;
}

void TEditorToolbarBuilder::InsertDefaultVisibleActions() {
  TBaseToolbarBuilder::InsertDefaultVisibleActions();
  static const char* const Names[] = {
      "KyxSourceIndexerAction",      "KyxAddFieldAction",        "KyxAddMethodAction",
      "KyxAddPropertyAction",        "KyxAddIndexerAction",      "KyxAddEventAction",
      "KyxDelegateFromMethodAction", "KyxEditEntityAction",      "KyxDeleteEntityAction",
      "KyxUndoLastAction",           "KyxHistoryBackAction",     "KyxTryFinallyWizardAction",
      "KyxSyncDeclImplAction",       "KyxExtractMethodAction",   "KyxConvertToPropertyAction",
      "KyxConvertConstAction",       "KyxCreationalWizardAction", "KyxShowEventHandlersAction",
      "KyxRelatedClassesAction",     "KyxLocateTypeAction"};
  // These are object names of actions, the same key BuildTools passes to IsVisibleAction. Renaming
  // an action without changing its entry here would lose the match.
  for (const char* name : Names) VisibleActions().Add(QString::fromLatin1(name));
}

void TEditorToolbarBuilder::BuildTools(TActionList* ActionList, TCustomImageList* TemplateImages) {
  const auto captions = GetKyxService<IKyxMenuCaptionServices>();
  KYX_ASSERT(captions, "Menu caption services are not registered");
  const int groupCount = captions->GetMenuGroupCount();
  TToolBar* bar = FPool->ToolBar();
  // One slot more than there are groups, so a group number indexes directly; slot 0 stays null and
  // stands for commands without a group.
  std::vector<TToolButton*> roots(size_t(groupCount) + 1, nullptr);
  // Both start at 0, so leading commands with group 0 and level 0 get no separator in front of
  // them.
  int curGroup = 0;
  int curLevel = 0;

  for (int i = 0; i < ActionList->ActionCount(); ++i) {
    TCustomAction* action = ActionList->Actions(i);
    if (!SameText(action->Category(), u"Kyx")) continue;
    const QString name = action->objectName();

    // This test comes before the Tag is read, so the command joins no group and leaves the current
    // group and level as they were for the next action.
    if (SameText(name, ClassTemplateActionName)) {
      auto* button = new TClassTemplateButton(bar);
      button->SetOwner(bar);
      button->SetStyle(tbsDropDown);
      auto* menu = new TPopupActionBar(bar);
      menu->SetImages(TemplateImages);
      button->SetDropdownMenu(menu);
      // Opened by its arrow: filled by the handler; on an error it closes again empty.
      QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
        // DropDown has filled the menu already when it raises this flag. Filling again here would
        // clear the entries while the menu is opening.
        if (GDroppingDown) return;
        CallGuarded([menu] {
          try {
            ClassTemplateHandler()->FillMenu(menu);
          } catch (...) {
            // The menu is not on screen yet while aboutToShow runs, so the close is queued and
            // takes effect once the opening has finished.
            QMetaObject::invokeMethod(menu, &QMenu::close, Qt::QueuedConnection);
            // Passed on so that CallGuarded deals with the error; the inner handler only arranges
            // the closing.
            throw;
          }
        });
      });
      button->SetAction(action);
      button->SetName(name);
      FPool->Add(button);
      FPool->AddDefault(button);
      continue;
    }

    // A Tag of 312 means group 3, level 12.
    int group = int(action->Tag() / 100);
    const int level = int(action->Tag() % 100);
    if (group < 0 || group > groupCount) {
      // A tag outside the groups is a fault of the command table; without assertions the
      // command joins group 0.
      group = 0;
      KYX_ASSERT(false, "Invalid menu group of an action");
    }

    // A root is made when the first command of its group turns up, so a group without commands
    // gets no button.
    if (group > 0 && !roots[size_t(group)]) {
      TKyxToolButton* root = FPool->AddDropDown();
      const QString caption = captions->GetMenuGroupCaption(group);
      root->SetCaption(caption);
      // Both places take the caption: Edit becomes "@Edit|Edit commands".
      root->SetHint(QStringLiteral("@%1|%1 commands").arg(caption));
      root->SetImageIndex(GroupRootImage(group));
      root->SetName(QStringLiteral("TB%1Root").arg(group));
      const bool visible = group == 3 || group == 4;
      root->setVisible(visible);
      if (visible) {
        FPool->AddSeparator();
        FPool->AddDefault(root);
        FPool->AddSeparator();
      }
      roots[size_t(group)] = root;
    }
    TToolButton* root = group > 0 ? roots[size_t(group)] : nullptr;

    // Within a group only a rise in level separates. Levels 0, 0, 1, 0, 1 give one separator,
    // before the first 1, because a fall does not lower curLevel. A change of group always
    // separates and takes over the new level, so the order of the action list shapes the result.
    if (group != curGroup || level > curLevel) {
      if (root)
        TToolButtonHelper::AddSeparator(root);
      else
        FPool->AddSeparator();
      curGroup = group;
      curLevel = level;
    }

    const bool hasImage = action->ImageIndex() >= 0;
    // An action with neither a group nor an image has nowhere to appear. One with a group but no
    // image gets its menu item and no button, and one with both gets the two.
    if (!root && !hasImage) continue;
    if (root) LinkMenuItem(TToolButtonHelper::AddItem(root), action);
    if (!hasImage) continue;

    TKyxToolButton* button = FPool->AddButton();
    button->SetAction(action);
    // The prefix keeps the button's name apart from the menu item's, which LinkMenuItem sets to
    // the plain action name.
    button->SetName(root ? QStringLiteral("TB_") + name : name);
    const bool visible = IsVisibleAction(name);
    button->setVisible(visible);
    if (visible) FPool->AddDefault(button);
  }
}

TToolButton* TEditorToolbarBuilder::InsertDebugItem(const TNotifyEvent& Click) {
  KYX_ASSERT(bool(Click), "Debug item without a click handler");
  TKyxToolButton* button = FPool->AddButton();
  button->SetName(QStringLiteral("DEBUGBtn"));
  button->SetCaption(QStringLiteral("Debug"));
  button->SetImageIndex(189);
  // The handler is captured by value, so it outlives the caller's reference, and it receives the
  // button as its sender.
  QObject::connect(button, &QToolButton::clicked, button, [button, Click] { CallGuarded([&] { Click(button); }); });
  FPool->AddDefault(button);
  return button;
}

QWidget* TEditorToolbarBuilder::InsertMemberSearchBar() {
  if (!GMemberSearchEditFactory) return nullptr;
  TToolBar* bar = FPool->ToolBar();
  auto* panel = new TSizingPanel(bar);
  panel->setObjectName(QStringLiteral("SearchBar"));
  panel->setAccessibleName(QStringLiteral("Member search bar"));
  panel->setAutoFillBackground(false);
  panel->setToolTip(QStringLiteral("@Resize|Drag handle to resize"));
  // Caps the width at the starting value, so the panel can be dragged narrower than 201 but not
  // wider.
  panel->setMaximumWidth(201);
  panel->SetWidth(201);
  panel->setFixedHeight(bar->ButtonHeight());
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 5);
  QWidget* edit = GMemberSearchEditFactory(panel);
  layout->addWidget(edit);
  // The panel goes to the front of the bar itself, while AddDefault below places it at the end of
  // the pool's default order. The two positions are independent.
  bar->InsertControl(panel, 0);
  FPool->AddDefault(panel);
  FPool->AddSeparator();
  return edit;
}

// --- TClassTemplateHandler ------------------------------------------------------------------

void TClassTemplateHandler::Prepare() {
  // Every missing piece ends in Abort, which leaves by exception, so the code after each test can
  // use its pointer. FillMenu relies on this too.
  TTopModuleTracker* tracker = TopModuleTracker();
  TKyxModuleLink* link = tracker ? tracker->ModuleLink() : nullptr;
  if (!link) Abort();
  link->ForceSynchronization();
  TModuleEditor* editor = link->ModuleEditor();
  if (!editor) Abort();
  // The result is dropped on purpose: the call matters for its error when the cursor is in no
  // class.
  editor->GetClassAtCursor(TCodeItems::Range(ckClass, ckRecordHelper));
}

void TClassTemplateHandler::FillMenu(QMenu* Menu) {
  // Emptied before Prepare, because Prepare can throw and old entries would then remain and could
  // be chosen.
  Menu->clear();
  Prepare();
  if (!GClassTemplateMenuBuilder) return;
  // The tracker needs no null test here, since Prepare has aborted if there was none.
  GClassTemplateMenuBuilder(Menu, TopModuleTracker()->ResolvedLanguage(),
                            [this](const QString& FileName) { ApplyTemplate(FileName); });
}

void TClassTemplateHandler::ApplyTemplate(const QString& FileName) {
  // The tracker, link and editor are looked up again instead of being kept from Prepare, because
  // the choice comes later and another module may be on top by then.
  TTopModuleTracker* tracker = TopModuleTracker();
  TKyxModuleLink* link = tracker ? tracker->ModuleLink() : nullptr;
  TModuleEditor* editor = link ? link->ModuleEditor() : nullptr;
  if (!editor) Abort();
  editor->ApplyCodeTemplateAtCurLine(FileName);
}

void TClassTemplateHandler::DropDown(TToolButton* Button) {
  QMenu* menu = Button->DropdownMenu();
  if (!menu) return;
  CallGuarded([this, menu, Button] {
    FillMenu(menu);
    // Raised only after the filling succeeded. An error in FillMenu leaves the guarded block
    // before this point, so no menu is shown.
    GDroppingDown = true;
    try {
      PopupMenu(menu, Button->mapToGlobal(QPoint(0, Button->height())));
    } catch (...) {
      // Without this reset a failed popup would leave the flag set, and opening the menu by its
      // arrow would never fill it again.
      GDroppingDown = false;
      throw;
    }
    GDroppingDown = false;
  });
}

TClassTemplateHandler* ClassTemplateHandler() {
  // A call after FinalizeEditorToolbarBuilders makes a new handler, so finalizing should come
  // after the last use.
  if (!GClassTemplateHandler) GClassTemplateHandler = std::make_unique<TClassTemplateHandler>();
  return GClassTemplateHandler.get();
}

void FinalizeEditorToolbarBuilders() { GClassTemplateHandler.reset(); }

TClassTemplateMenuBuilder SetClassTemplateMenuBuilder(TClassTemplateMenuBuilder Builder) {
  // After the swap the parameter holds the former builder, which goes back to the caller so that
  // it can be restored. The two setters below work the same way.
  std::swap(GClassTemplateMenuBuilder, Builder);
  return Builder;
}

TMemberSearchEditFactory SetMemberSearchEditFactory(TMemberSearchEditFactory Factory) {
  std::swap(GMemberSearchEditFactory, Factory);
  return Factory;
}

TDropDownPopupProc SetDropDownPopupProc(TDropDownPopupProc Proc) {
  std::swap(GDropDownPopupProc, Proc);
  return Proc;
}

// --- TClassHistoryItem ----------------------------------------------------------------------

TClassHistoryItem::TClassHistoryItem(QObject* AOwner) : QAction(AOwner) {
  connect(this, &QAction::triggered, this, [this] { CallGuarded([this] { Click(); }); });
}

TClassHistoryItem::~TClassHistoryItem() = default;

void TClassHistoryItem::Click() { KyxHistoryManager().ClearClassHistory(Container, FileName, Language); }

// --- TMenuHistoryBuilder --------------------------------------------------------------------

TMenuHistoryBuilder::TMenuHistoryBuilder(QMenu* ARoot)
    : FOwner(ARoot->parent() ? ARoot->parent() : static_cast<QObject*>(ARoot)), FRoot(ARoot) {}

TMenuHistoryBuilder::~TMenuHistoryBuilder() = default;

void TMenuHistoryBuilder::AddItem(const QString& Caption, int Tag, int ImageIndex, TNotifyEvent OnClick) {
  auto* item = new QAction(Caption, FOwner);
  // Only a TPopupActionBar brings an image list. On a plain QMenu, or with a negative index, the
  // entry is made without an icon.
  if (auto* bar = qobject_cast<TPopupActionBar*>(FRoot.data()); bar && bar->Images() && ImageIndex >= 0)
    item->setIcon(bar->Images()->Icon(ImageIndex));
  if (OnClick)
    QObject::connect(item, &QAction::triggered, item, [Tag, OnClick] {
      CallGuarded([&] {
        // The entry exists only for the duration of the call and carries the tag to the handler as
        // its sender, so a handler must not keep the pointer.
        THistoryMenuEntry entry(Tag);
        OnClick(&entry);
      });
    });
  FRoot->addAction(item);
}

void TMenuHistoryBuilder::AddItem(const QString& Caption, const QString& ContainerName, TSourceLanguage* Language,
                                  const QString& FileName) {
  // The item connects its own click in its constructor, so only the data that Click passes on is
  // filled in here.
  auto* item = new TClassHistoryItem(FOwner);
  item->setText(Caption);
  item->Container = ContainerName;
  item->FileName = FileName;
  item->Language = Language;
  FRoot->addAction(item);
}

void TMenuHistoryBuilder::AddSeparator() { FRoot->addSeparator(); }

void TMenuHistoryBuilder::Clear() {
  // Works on a copy of the list, since removing actions changes the menu's own one. Actions with
  // another parent are taken out of the menu but not deleted.
  const QList<QAction*> items = FRoot->actions();
  for (QAction* item : items) {
    FRoot->removeAction(item);
    // Items the builder made (owned by the owner or the root) go with their entries.
    if (item->parent() == FOwner || item->parent() == FRoot) delete item;
  }
}

// --- TKyxHistoryManagerHelper ---------------------------------------------------------------

void TKyxHistoryManagerHelper::RebuildMenu(QMenu* Root, TCodeItem* Container, const QString& FileName,
                                           bool ContainerFilter) {
  // The builder lives for this call only; the entries it makes outlive it because they belong to
  // the menu's parent or the menu.
  TMenuHistoryBuilder builder(Root);
  KyxHistoryManager().RebuildMenu(builder, Container, FileName, ContainerFilter);
}

}  // namespace kyx
