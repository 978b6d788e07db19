// The explorer frame's everyday commands: add, edit, rename, delete and the clipboard on
// containers and members, names to the clipboard, visibility changes, class templates, the
// attribute wizard, the tool windows, the IDE and indexer searches, the module commands; the
// three pop-up menus; the history menus and the favorites.
//
// A command never edits source text itself: it decides what to hand the module editor of the
// current link, which makes the change as one undoable batch. Items reach the module editor
// only from the tree the views show while that tree is still the link's: a command that finds
// the pin stale rebuilds and ends (or, like Insert Attributes, finds its items again).
#include "IDEExplorer/Explorer/ExplorerFrm.h"

#include "Caches/FileModuleCaches.h"
#include "Common/Kyx.ImagesConst.h"
#include "Controls/ASListView.h"
#include "Controls/ASTreeView.h"
#include "Controls/CondMsgDlg.h"
#include "Editing/EditSynchronizers.h"
#include "Editing/EditingHooks.h"
#include "Editing/KyxHistories.h"
#include "Editing/ModuleEditors.h"
#include "Editing/PascalEditors.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParseMessages.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Engine/Surrounds.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/DelphiIDE/EditorToolbarBuilders.h"
#include "IDEExplorer/DelphiIDE/KyxIDEServices.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/Explorer/ExplorerStates.h"
#include "Options/Kyx.Options.Form.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/Clipbrd.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/Menus.h"
#include "ToolsApi/SourceIndexerServices.h"
#include "ToolsApi/UsageLogger.h"
#include "World/DebugLog.h"
#include "World/Kyx.Exceptions.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>

#include <set>

namespace kyx {

namespace {

// Connects the explorer's actions to their handlers, builds its pop-up menus and carries out the
// commands on the selected container or members. A typical command first calls RefreshWhenStale
// and ends if that rebuilt the views, then reads the selection, and last hands the items to the
// module editor of the link. CreateCommandHandlers and CreatePopupMenus both look up the actions
// in FActions, so these must exist before either runs. Other handlers refresh the menus when they
// open, switch actions on or off, and keep the favorites in step between the store, the model and
// the tree.
TList ToList(const std::vector<TCodeItem*>& Items) {
  TList List;
  for (TCodeItem* Item : Items) List.Add(Item);
  return List;
}

// Adds the null test, so that callers can pass the focused member without checking it first.
bool IsRoutine(const TCodeItem* Item) { return Item && IsRoutineItem(Item); }

// The signature of every item of the tree below Item, and the item.
void CollectSignatures(TCodeItem* Item, std::map<QString, TCodeItem*>& Result) {
  // Walks the tree depth first, each child before its own children. Item itself gets no entry. As
  // emplace keeps an existing key, the first of two items with the same signature stays in the
  // map.
  for (int I = 0; I < Item->ChildCount(); ++I) {
    TCodeItem* Child = Item->Children(I);
    TCurrentEntityInfo Info;
    DescribeCurrentEntity(Child, Info);
    Result.emplace(Info.Signature, Child);
    CollectSignatures(Child, Result);
  }
}

}  // namespace

// Gives the implementation of a routine when it has one. Anything else, a routine without an
// implementation included, comes back unchanged, and null gives null because the cast of a null
// pointer is null.
TCodeItem* ImplementationOf(TCodeItem* Item) {
  if (auto* Proc = dynamic_cast<TProcItem*>(Item))
    if (TCodeItem* Impl = Proc->Impl()) return Impl;
  return Item;
}

// --- wiring ---------------------------------------------------------------------------------

void TKvExplorerForm::CreateCommandHandlers() {
  // A name missing from FActions yields null, which the assertion reports together with the name,
  // so a misspelt entry shows up while the frame is being wired and not when the user runs the
  // command. A second call for the same name replaces the first handler.
  const auto On = [this](const char* Name, std::function<void()> Handler) {
    TCustomAction* A = FActions.value(QLatin1StringView(Name));
    KYX_ASSERT_MSG(A, QLatin1StringView(Name) + QStringLiteral(" is no explorer action"));
    A->OnExecute = [Handler = std::move(Handler)](TObject*) { Handler(); };
  };
  // Adding.
  const struct {
    const char* Name;
    TCodeItemKind Kind;
  } MemberKinds[] = {{"AddFieldAction", ckField},
                     {"AddMethodAction", ckMethod},
                     {"AddPropertyAction", ckProperty},
                     {"AddEventAction", ckEvent},
                     {"AddResClauseAction", ckResClause}};
  for (const auto& M : MemberKinds) {
    // The kind is copied because the handler outlives this loop: a captured reference to M would
    // point into a local array that is gone when the command runs.
    const TCodeItemKind Kind = M.Kind;
    On(M.Name, [this, Kind] { AddMemberToSelectedClass(Kind); });
  }
  On("AddIndexerAction", [this] {
    // The test stands before the selection is read, because a rebuild replaces the items the views
    // show. When it returns true the command ends, and the user repeats it on the new tree.
    if (RefreshWhenStale()) return;
    if (auto* C = dynamic_cast<TClassItem*>(GetSelectedClass())) GetClassEditor()->AddIndexer(C);
  });
  On("AddOperatorsAction", [this] {
    if (RefreshWhenStale()) return;
    if (auto* C = dynamic_cast<TClassItem*>(GetSelectedClass()))
      if (TModuleEditor* E = GetModuleEditor()) E->AddOperators(C);
  });
  On("AddProcAction", [this] {
    if (RefreshWhenStale()) return;
    GetAsPascalEditor()->AddProc(nullptr, nullptr);
  });
  On("AddLocalProcAction", [this] {
    if (RefreshWhenStale()) return;
    // A local procedure needs a routine to hold it, which is passed as the first argument; with
    // any other focused row the command does nothing. AddProcAction passes null there instead.
    if (TCodeItem* Focused = GetFocusedMember(); IsRoutine(Focused)) GetAsPascalEditor()->AddProc(Focused, nullptr);
  });
  On("AddDelegateAction", [this] {
    if (RefreshWhenStale()) return;
    GetClassEditor()->AddDelegate(GetSelectedContents());
  });
  On("AddDelegateFromMethodAction", [this] { AddDelegateFromMethodActionExecute(); });
  On("AddDescendantAction", [this] { AddDescendantActionExecute(); });
  // The flag asks for the language's default ancestor. Classes and interfaces get it, records and
  // objects start with an empty ancestor.
  On("AddClassAction", [this] { AddClassOfKind(clClass, true); });
  On("AddInterfaceAction", [this] { AddClassOfKind(clInterface, true); });
  On("AddRecordAction", [this] { AddClassOfKind(clRecord, false); });
  On("AddObjectAction", [this] { AddClassOfKind(clObject, false); });
  // Edit, rename, delete.
  On("EditMemberAction", [this] { EditMemberActionExecute(); });
  On("EditClassAction", [this] { EditClassActionExecute(); });
  On("RenameMemberAction", [this] { RenameMemberActionExecute(); });
  On("RenameClassAction", [this] { RenameClassActionExecute(); });
  On("DeleteMembersAction", [this] { DeleteMembersActionExecute(); });
  On("DeleteClassAction", [this] { DeleteClassActionExecute(); });
  // The clipboard.
  On("CutMembersAction", [this] { DoCutCopyMembers(true); });
  On("CopyMembersAction", [this] { DoCutCopyMembers(false); });
  On("CopyClassAction", [this] { CopyClassActionExecute(); });
  On("CutClassAction", [this] { CutClassActionExecute(); });
  On("PasteMembersAction", [this] { PasteMembersActionExecute(); });
  On("PasteClassAction", [this] { PasteClassActionExecute(); });
  On("PastePrototypeAction", [this] { PastePrototypeActionExecute(); });
  On("CopyMemberNameAction", [this] { CopyMemberName(false); });
  On("CopyFullMemberNameAction", [this] { CopyMemberName(true); });
  On("CopyClassNameAction", [this] {
    if (TTreeNode* Node = FContentsTree->Selected(); Node && !Node->Text().isEmpty()) Clipboard().SetText(Node->Text());
  });
  // Class templates.
  On("CreateClassTemplateAction", [this] { CreateClassTemplateActionExecute(); });
  On("RegisterClassTemplateAction", [this] {
    AddinSubsystems().Wizards()->RegisterClassTemplate(FLanguage ? FLanguage->LanguageKind() : lanUndefined);
  });
  // Tools and wizards.
  On("CommentMembersAction", [this] {
    if (RefreshWhenStale()) return;
    TList List = ToList(GetSelectedMembers(msmAllEntities, false));
    if (TModuleEditor* E = GetModuleEditor(); E && List.Count() > 0) E->CommentEntities(List);
  });
  On("AttributeWizardAction", [this] { AttributeWizardActionExecute(); });
  On("ClassAttributeWizardAction", [this] {
    if (RefreshWhenStale()) return;
    std::vector<TCodeItem*> List;
    if (TCodeItem* C = GetSelectedClass()) List.push_back(C);
    RunAttributeWizard(List);
  });
  On("CreationalWizardAction", [this] {
    if (RefreshWhenStale()) return;
    auto* C = dynamic_cast<TClassItem*>(GetSelectedClass());
    // Here the selection helper is told to raise on an error, in contrast to the comment command
    // above, which passes false and simply does nothing with an empty list.
    TList Selection = ToList(GetSelectedMembers(msmSingleParentMembers, true));
    if (TModuleEditor* E = GetModuleEditor(); E && C) E->InvokeCreationalWizard(C, &Selection);
  });
  On("ModuleResStrWizardAction", [this] {
    if (TModuleEditor* E = GetModuleEditor()) E->RunWizard(QStringLiteral("TModuleResStrWizard"));
  });
  On("MultiFileStringWizardAction", [this] {
    if (TModuleEditor* E = GetModuleEditor()) E->RunWizard(QStringLiteral("TMultiFileStringWizard"));
  });
  On("ShowEventInfoAction", [] { AddinSubsystems().Decorations()->ShowEventHandlerWindow(); });
  On("ModuleAnalyzerAction",
     [] { AddinSubsystems().Decorations()->ShowDockableForm(QStringLiteral("TKyxModuleAnalyzerIDE")); });
  On("DepgrafAction", [] { AddinSubsystems().Decorations()->ShowDockableForm(QStringLiteral("TKyxUnitDeps")); });
  // Selecting code, exploring.
  On("SelectCodeAction", [this] { SelectCodeActionExecute(); });
  On("SelectClassCodeAction", [this] { SelectClassCodeActionExecute(); });
  On("ExploreContainerAction", [this] { ExploreContainerActionExecute(); });
  // The module.
  On("RefreshAction", [this] { RefreshActionExecute(); });
  On("UndoLastAction", [this] { UndoLastActionExecute(); });
  On("CloseModuleAction", [this] {
    if (TEditorInterface* E = GetEditorInterface()) E->CloseCurModule();
  });
  On("ExcludeModuleAction", [this] { ExcludeModuleActionExecute(); });
  On("PropertiesAction", [this] { PropertiesActionExecute(); });
  // Whether undo is possible depends on the synchronizer, not on the selection, so the action asks
  // for it at each update. Without a link or synchronizer it is disabled. UndoLastActionExecute
  // repeats the test, as the state can change between update and click.
  FActions.value(QStringLiteral("UndoLastAction"))->OnUpdate = [this](TObject*) {
    TEditSynchronizer* S = FModuleLink ? FModuleLink->Synchronizer() : nullptr;
    FActions.value(QStringLiteral("UndoLastAction"))->SetEnabled(S && S->CanUndoLastOperation());
  };
  // The IDE and the source indexer.
  const struct {
    const char* Name;
    // The five IDE services share one signature, so a member pointer in each row lets a single
    // handler serve them all. A new service of this form needs just another row here, besides its
    // rows in the lists that show and enable the commands.
    void (TKyxIDEServices::*Run)(TCodeItem*, TEditorInterface*);
  } IDECommands[] = {{"IDEFindAction", &TKyxIDEServices::Find},
                     {"IDEFindInFilesAction", &TKyxIDEServices::FindInFiles},
                     {"IDEFindReferencesAction", &TKyxIDEServices::FindReferences},
                     {"IDEFindLocalRefsAction", &TKyxIDEServices::FindLocalReferences},
                     {"IDERenameAction", &TKyxIDEServices::Rename}};
  for (const auto& C : IDECommands) {
    // Copied for the same reason as the kind above: the handler runs long after the table has left
    // the stack.
    const auto Run = C.Run;
    On(C.Name, [this, Run] {
      if (RefreshWhenStale()) return;
      (KyxIDEServices().*Run)(IDEActionContext(), GetEditorInterface());
    });
  }
  On("IndexerSearchAction", [this] { SourceIndexerInterface()->SearchIdentifier(IndexerSearchText()); });
  On("IndexerSearchInFileAction", [this] { SourceIndexerInterface()->SearchIdentifierInCurFile(IndexerSearchText()); });
  // History and favorites.
  On("AddToHistoryAction", [this] { AddToHistory(GetFocusedMember()); });
  On("AddClassToHistoryAction", [this] { AddToHistory(GetSelectedContents()); });
  On("LastEditPositionAction", [] {
    if (KyxHistoryManagerExists()) KyxHistoryManager().GotoLastEditPosition();
  });
  On("ToggleFavoriteAction", [this] { ToggleFavoriteActionExecute(); });
  On("EraseAllFavoritesAction", [this] { EraseFavorites(true); });
  On("EraseModuleFavoritesAction", [this] { EraseFavorites(false); });
  // They exist for their captions, images and usage entries; their buttons open the menus.
  On("GlobalHistoryAction", [] {});
  On("ClassHistoryAction", [] {});
  FActions.value(QStringLiteral("ClassHistoryAction"))
      ->SetHint(QStringLiteral("@Class History|Display the global navigation history \\N\\Lfiltered for the current "
                               "selected class.\\N\\L\\N\\LThe global navigation history is also \\N\\Lavailable in "
                               "the IDE editor."));
}

// --- the pop-up menus -----------------------------------------------------------------------

void TKvExplorerForm::CreatePopupMenus() {
  // Entries: an action name, "-" for a separator, or a sub-menu made by a function.
  const auto Act = [this](const char* Name) {
    TCustomAction* A = FActions.value(QLatin1StringView(Name));
    KYX_ASSERT_MSG(A, QLatin1StringView(Name) + QStringLiteral(" is no explorer action"));
    // The menus hold the actions themselves, not copies. An action placed in several menus thus
    // has one enabled, visible and text state, and a rule applied to it shows in all of them.
    return static_cast<QAction*>(A);
  };
  // Without Before the entries are appended. With it each is inserted directly in front of that
  // action, so the entries of one call, and of successive calls, keep their written order.
  const auto Fill = [&](QMenu* Menu, std::initializer_list<const char*> Names, QAction* Before = nullptr) {
    for (const char* Name : Names) {
      if (QLatin1StringView(Name) == QLatin1StringView("-")) {
        if (Before)
          Menu->insertSeparator(Before);
        else
          Menu->addSeparator();
      } else if (Before) {
        Menu->insertAction(Before, Act(Name));
      } else {
        Menu->addAction(Act(Name));
      }
    }
  };
  const auto Sub = [this](QMenu* Parent, const QString& Caption, const QString& Name, QAction* Before = nullptr) {
    // The parent menu owns the sub-menu and deletes it with itself. The object name is the key by
    // which FindSubMenu finds it later, so it must be unique within the frame.
    auto* M = new QMenu(Caption, Parent);
    M->setObjectName(Name);
    if (Before)
      Parent->insertMenu(Before, M);
    else
      Parent->addMenu(M);
    return M;
  };
  const auto Plain = [](QMenu* Menu, const QString& Caption) { return Menu->addAction(Caption); };

  // The tree.
  QMenu* C = FContentsPopup;
  Fill(C, {"SortUnsortedClassesAction", "-"});
  Fill(Sub(C, QStringLiteral("Add"), QStringLiteral("ContentsAddItem")),
       {"AddDescendantAction", "AddClassAction", "AddInterfaceAction", "AddRecordAction"});
  Fill(C, {"RenameClassAction", "EditClassAction", "DeleteClassAction", "-", "CutClassAction", "CopyClassAction",
           "PasteClassAction", "CopyClassNameAction", "-"});
  Fill(Sub(C, QStringLiteral("Sorting"), QStringLiteral("ContentsSortingItem")),
       {"SortUnsortedClassesAction", "-", "SortCurrentAction", "SortAllClassesAction", "SortClassesAndModuleAction",
        "CheckSortingAction", "-", "RearrangeAction", "ImplementationLikeInterfaceAction"});
  Fill(Sub(C, QStringLiteral("Tools"), QStringLiteral("ContentsToolsItem")),
       {"ShowEventInfoAction", "CreationalWizardAction", "ModuleResStrWizardAction", "MultiFileStringWizardAction",
        "ClassAttributeWizardAction", "DepgrafAction", "ModuleAnalyzerAction"});
  QMenu* ContentsIndexer = Sub(C, QStringLiteral("Source Indexer"), QStringLiteral("ContentsIndexerItem"));
  Fill(ContentsIndexer, {"IndexerSearchAction", "IndexerSearchInFileAction"});
  QMenu* ContentsIDE = Sub(C, QStringLiteral("IDE"), QStringLiteral("ContentsIDEItem"));
  Fill(ContentsIDE, {"IDEFindAction", "IDEFindInFilesAction", "IDEFindReferencesAction", "IDEFindLocalRefsAction",
                     "IDERenameAction"});
  Fill(C, {"-"});
  Fill(Sub(C, QStringLiteral("Navigate and Move"), QStringLiteral("ContentsNavigateItem")),
       {"LocateClassAction", "SelectClassCodeAction", "RelatedClassesAction", "GotoAncestorAction", "-",
        "AddClassToHistoryAction"});
  Fill(Sub(C, QStringLiteral("Order by"), QStringLiteral("ContentsOrderByItem")),
       {"actOrderByCode", "actOrderByName", "actOrderByHierarchy", "-", "ShowAncestorRefsAction",
        "ShowInterfaceRefsAction", "ShowContainedRegionsAction"});
  Fill(C, {"-"});
  Fill(Sub(C, QStringLiteral("Module"), QStringLiteral("ContentsModuleItem")),
       {"RefreshAction", "CloseModuleAction", "ExcludeModuleAction"});
  Fill(C, {"LayoutAction", "PropertiesAction"});

  // The member list: everything up to the filter menus goes before them.
  QMenu* D = FDetailsPopup;
  // The filter menu must already be in the member list's popup when this runs. Qt appends an entry
  // whose reference action is not in the menu, so the whole first part would otherwise end up
  // behind the filter menus.
  QAction* Filters = FMemberTypeFilterMenu->menuAction();
  // Its head: the menu item of the module string wizard, shown only with the hard coded strings
  // of the messages (the action itself is in the Tools menu for every module).
  {
    QAction* Wizard = Act("ModuleResStrWizardAction");
    // A separate menu item is needed because visibility belongs to the action: hiding the wizard
    // action itself would remove it from the Tools menus as well.
    FModuleStringWizardItem = new QAction(Wizard->icon(), Wizard->text(), D);
    FModuleStringWizardItem->setObjectName(QStringLiteral("ModuleStringWizardItem"));
    FModuleStringWizardItem->setVisible(false);
    FModuleStringWizardItem->setEnabled(Wizard->isEnabled());
    connect(FModuleStringWizardItem, &QAction::triggered, Wizard, [Wizard] {
      if (Wizard->isEnabled()) Wizard->trigger();
    });
    QAction* Item = FModuleStringWizardItem;
    // Copies enabled state, text and icon whenever the wizard action changes. Visibility is left
    // out on purpose, because UpdateContentsActions sets it on this item from the rule's own
    // answer.
    connect(Wizard, &QAction::changed, Item, [Item, Wizard] {
      Item->setEnabled(Wizard->isEnabled());
      Item->setText(Wizard->text());
      Item->setIcon(Wizard->icon());
    });
    D->insertAction(Filters, Item);
  }
  Fill(D,
       {"ResourceStringAction", "StringToConstAction", "MarkUnlocalizedAction",
        "ClassInterfaceHintsAction", "UnwrapDeclarationAction", "SortingHintsAction", "UnwiredEventhandlersAction",
        "RepairLineBreaksAction", "ConvertWithAction", "-", "ExploreContainerAction"},
       Filters);
  Fill(Sub(D, QStringLiteral("Add"), QStringLiteral("DetailsAddItem"), Filters),
       {"AddFieldAction", "AddMethodAction", "AddPropertyAction", "AddIndexerAction", "AddEventAction",
        "AddResClauseAction", "AddProcAction", "AddLocalProcAction", "AddOperatorsAction", "-", "AddDelegateAction",
        "AddDelegateFromMethodAction"});
  Fill(D, {"-", "EditMemberAction", "RenameMemberAction", "DeleteMembersAction"}, Filters);
  FVisibilityMenu = Sub(D, QStringLiteral("Change &visibility"), QStringLiteral("ChangeVisibilityItem"), Filters);
  // This entry carries no data. It is the placeholder RebuildVisibilityMenu starts from, and
  // DetailsPopupPopup leaves entries without data alone.
  Plain(FVisibilityMenu, QStringLiteral("Default"));
  FConvertToMenu = Sub(D, QStringLiteral("Convert to"), QStringLiteral("ConvertToItem"), Filters);
  for (const char* Caption : {"Field", "Method", "Property", "Module Procedure"})
    Plain(FConvertToMenu, QLatin1StringView(Caption));
  FConvertToMenu->addSeparator();
  Plain(FConvertToMenu, QStringLiteral("Break up Property"));
  Fill(D, {"-"}, Filters);
  Fill(Sub(D, QStringLiteral("Clipboard"), QStringLiteral("ClipboardItem"), Filters),
       {"CutMembersAction", "CopyMembersAction", "PasteMembersAction", "PastePrototypeAction", "-",
        "CopyMemberNameAction", "CopyFullMemberNameAction"});
  Fill(D, {"SelectAllAction", "-"}, Filters);
  QMenu* Navigate = Sub(D, QStringLiteral("Navigate and Move"), QStringLiteral("DetailsNavigateItem"), Filters);
  Fill(Navigate, {"MoveUpAction", "MoveDownAction", "-", "AddToHistoryAction", "ToggleFavoriteAction"});
  Fill(Sub(Navigate, QStringLiteral("Clear favorites"), QStringLiteral("ClearFavoritesItem")),
       {"EraseModuleFavoritesAction", "EraseAllFavoritesAction"});
  Fill(Navigate, {"-", "FocusSearchBarAction"});
  Fill(Sub(D, QStringLiteral("Refactorings"), QStringLiteral("RefactoringsItem"), Filters),
       {"ExtractClassAction", "ExtractInterfaceAction", "ExtractRecordAction", "-", "CopyMembersToAction",
        "MoveMembersToAction", "-", "RenameParamAction", "MethodObjectAction", "ParamObjectAction",
        "FactoryMethodAction"});
  Fill(Sub(D, QStringLiteral("Sorting"), QStringLiteral("DetailsSortingItem"), Filters),
       {"SortCurrentAction", "RearrangeAction", "NormalizeLocalsAction", "NormalizeUsesClauseAction",
        "ImplementationLikeInterfaceAction"});
  Fill(Sub(D, QStringLiteral("Tools"), QStringLiteral("DetailsToolsItem"), Filters),
       {"ShowEventInfoAction", "ModuleResStrWizardAction", "MultiFileStringWizardAction", "CreationalWizardAction",
        "AttributeWizardAction", "CommentMembersAction", "-", "DepgrafAction", "ModuleAnalyzerAction"});
  QMenu* Templates = Sub(D, QStringLiteral("Class Templates.."), QStringLiteral("ClassTemplatesItem"), Filters);
  FApplyTemplateMenu = Sub(Templates, QStringLiteral("Apply Class template"), QStringLiteral("ApplyClassTemplateItem"));
  Fill(Templates, {"CreateClassTemplateAction", "-"});
  FOpenTemplateMenu = Sub(Templates, QStringLiteral("Open Class Template file"), QStringLiteral("OpenClassTemplateItem"));
  Fill(Templates, {"RegisterClassTemplateAction"});
  FUnregisterTemplateMenu =
      Sub(Templates, QStringLiteral("Unregister Class Template"), QStringLiteral("UnregisterClassTemplateItem"));
  QMenu* DetailsIndexer = Sub(D, QStringLiteral("Source Indexer"), QStringLiteral("DetailsIndexerItem"), Filters);
  Fill(DetailsIndexer, {"IndexerSearchAction", "IndexerSearchInFileAction"});
  QMenu* DetailsIDE = Sub(D, QStringLiteral("IDE"), QStringLiteral("DetailsIDEItem"), Filters);
  Fill(DetailsIDE, {"IDEFindAction", "IDEFindInFilesAction", "IDEFindReferencesAction", "IDEFindLocalRefsAction",
                    "IDERenameAction"});
  Fill(D, {"-"}, Filters);
  Fill(Sub(D, QStringLiteral("Go to"), QStringLiteral("GotoItem"), Filters),
       {"LocateImplAction", "LocateDeclAction", "SelectCodeAction", "-", "GotoAncestorAction",
        "GotoInheritedMethodAction", "GotoReadMemberAction", "GotoWriteMemberAction"});
  QMenu* OrderBy = Sub(D, QStringLiteral("Order Members View by"), QStringLiteral("MembersOrderByItem"), Filters);
  const QString Orders[] = {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Visibility Name"),
                            QStringLiteral("Kind Name"), QStringLiteral("Visibility Kind Name"),
                            QStringLiteral("Kind Visibility Name")};
  for (int I = 0; I < 6; ++I) {
    // The position in Orders is stored as the entry's data and compared with the sort mode when
    // the menu opens. "Kind Name", for instance, stands for the mode with value 3, so the captions
    // must follow the order of the sort mode's values.
    QAction* Item = OrderBy->addAction(Orders[I]);
    Item->setData(I);
    Item->setCheckable(true);
    connect(Item, &QAction::triggered, this, [this, Item] { SortOrderItemClicked(Item); });
  }
  Fill(OrderBy, {"-", "RearrangeModeAction", "RearrangeImplModeAction"});
  connect(OrderBy, &QMenu::aboutToShow, this, [this, OrderBy] {
    // The check marks are set each time the menu opens, since the sort mode is kept in the
    // options. The separator and the two rearrange commands have no data and are passed over.
    for (QAction* Item : OrderBy->actions())
      if (Item->data().isValid()) Item->setChecked(Item->data().toInt() == static_cast<int>(JarnexOptions()->DetailsSortMode()));
  });
  // After the filter menus.
  Fill(D, {"-", "RefreshAction", "CloseModuleAction", "LayoutAction", "PropertiesAction"});

  // The frame's background.
  Fill(FMainPopup, {"SelectModuleAction", "RefreshAction", "CloseModuleAction", "FocusSearchBarAction",
                    "TipWindowAction", "LayoutAction", "PropertiesAction"});

  // InitializeIDEServicesActions and InitializeSourceIndexerActions show or hide the menus in
  // these two lists, so the menus must be created before those methods run.
  FIDEMenus = {ContentsIDE, DetailsIDE};
  FIndexerMenus = {ContentsIndexer, DetailsIndexer};
  connect(FDetailsPopup, &QMenu::aboutToShow, this, [this] { DetailsPopupPopup(); });
  connect(FHistoryPopup, &QMenu::aboutToShow, this, [this] { HistoryPopupPopup(); });
  connect(FClassHistoryPopup, &QMenu::aboutToShow, this, [this] { ClassHistoryPopupPopup(); });
  connect(FContentsTree, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& P) { FContentsPopup->popup(FContentsTree->mapToGlobal(P)); });
  // The custom policy makes Qt emit a signal with a position relative to the widget instead of
  // handling the menu itself; mapToGlobal turns that into the screen position popup expects.
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& P) { FMainPopup->popup(mapToGlobal(P)); });
}

// Searches all levels below the frame by object name and returns null when no menu has it.
QMenu* TKvExplorerForm::FindSubMenu(const QString& Name) const { return findChild<QMenu*>(Name); }

// Writes a menu as text, one line per entry and two spaces of indent per level: an entry of a
// first-level sub-menu starts with two spaces, one in a menu below that with four. Hidden entries
// are listed too, as visibility is not asked for. A null menu gives an empty string.
QString TKvExplorerForm::MenuOutline(const QMenu* Menu) {
  QStringList Lines;
  const std::function<void(const QMenu*, int)> Walk = [&](const QMenu* M, int Depth) {
    for (QAction* A : M->actions()) {
      const QString Indent(2 * Depth, u' ');
      if (A->isSeparator()) {
        Lines << Indent + QStringLiteral("-");
        continue;
      }
      Lines << Indent + A->text();
      if (A->menu()) Walk(A->menu(), Depth + 1);
    }
  };
  if (Menu) Walk(Menu, 0);
  return Lines.join(u'\n');
}

// --- selection helpers ----------------------------------------------------------------------

void TKvExplorerForm::GetImplicitParentAndMembers(TCodeItem*& Parent, std::vector<TCodeItem*>& Members,
                                                  bool ExceptOnError) const {
  // With ExceptOnError an invalid selection is reported as an exception, which suits a command the
  // user has just run. DetailsPopupPopup passes false, because opening a menu must not fail over
  // an empty selection.
  Members = GetSelectedMembers(msmSingleParentMembers, ExceptOnError);
  Parent = nullptr;
  if (!IsSearchResults()) {
    Parent = GetSelectedContents();
  } else if (!Members.empty()) {
    // In search results the selected tree node is not the members' parent, so the parent comes
    // from the members. The first one is enough, because the selection was read in the
    // single-parent mode. Without members and without ExceptOnError, Parent stays null, and
    // callers must test for it.
    Parent = Members.front()->Parent();
  } else if (ExceptOnError) {
    Members.clear();
    throw EKvToolsException(QStringLiteral("No (valid) members selected for this operation"));
  }
}

QString TKvExplorerForm::CurrentModuleFileName() const {
  // Without an editor the name is empty. The history and favorites methods below pass it on as the
  // key of the current module.
  TEditorInterface* E = GetEditorInterface();
  return E ? E->ModuleName() : QString();
}

// --- adding ---------------------------------------------------------------------------------

void TKvExplorerForm::AddMemberToSelectedClass(TCodeItemKind Kind) {
  if (RefreshWhenStale()) return;
  auto* C = dynamic_cast<TClassItem*>(GetSelectedClass());
  // A selection that is not a class item, such as the module, ends the command without a message.
  if (!C) return;
  if (TModuleEditor* E = GetModuleEditor()) E->AddMember(C, Kind, QString());
}

void TKvExplorerForm::AddClassOfKind(TClassKind Kind, bool WithDefaultAncestor) {
  if (RefreshWhenStale()) return;
  QString Ancestor;
  if (WithDefaultAncestor && FLanguage)
    if (TClassifierKind* Classifier = FLanguage->ClassifierKind(Kind)) Ancestor = Classifier->DefaultAncestor();
  GetClassEditor()->AddClass(GetSelectedContainer(), Kind, Ancestor, nullptr);
}

void TKvExplorerForm::AddDescendantActionExecute() {
  if (RefreshWhenStale()) return;
  TTreeNode* Node = FContentsTree->Selected();
  auto* Item = Node ? static_cast<TCodeItem*>(Node->Data()) : nullptr;
  if (GetCustomItemKind(Item) == xckAncestorRef) {
    // The reference names the ancestor; its first child class gives the kind.
    TClassKind Kind = clClass;
    // The kind stays clClass when no node under the reference holds a class item. If the first one
    // found is an interface, the new type becomes an interface too.
    for (int I = 0; I < Node->Count(); ++I)
      if (auto* Child = dynamic_cast<TClassItem*>(GetClassAtNode(Node->Item(I)))) {
        Kind = Child->ClassKind();
        break;
      }
    GetClassEditor()->AddClass(GetSelectedContainer(), Kind, Item->Name(), nullptr);
    return;
  }
  auto* C = dynamic_cast<TClassItem*>(GetSelectedClass());
  if (!C) return;
  // The new type becomes a sibling of the selected class: same parent, same kind, with the
  // selected class named as its ancestor.
  GetClassEditor()->AddClass(C->Parent(), C->ClassKind(), C->Name(), nullptr);
}

void TKvExplorerForm::AddDelegateFromMethodActionExecute() {
  if (RefreshWhenStale()) return;
  auto* Proc = dynamic_cast<TProcItem*>(GetFocusedMember());
  if (!Proc || !IsRoutine(Proc))
    throw EKvToolsException(QStringLiteral("Only methods and procedures can be converted to event types"));
  GetClassEditor()->AddDelegateFromProc(GetSelectedContents(), Proc);
}

// --- edit and rename ------------------------------------------------------------------------

void TKvExplorerForm::OpenIncludeFile(TCodeItem* Item) { HandleIncludeFile(Item); }

void TKvExplorerForm::StartMemberRename() {
  // Works on the focused row, not on the selected ones, so with several rows selected just one
  // caption is opened for editing.
  TListItem* Row = FDetailsList->ItemFocused();
  if (Row) Row->EditCaption();
}

void TKvExplorerForm::StartContainerRename() {
  TTreeNode* Node = FContentsTree->Selected();
  if (!Node) return;
  // The command renames even where the tree's own setting forbids label edits.
  const bool ReadOnly = FContentsTree->ReadOnly();
  FContentsTree->SetReadOnly(false);
  Node->EditText();
  FContentsTree->SetReadOnly(ReadOnly);
}

// Chooses what editing means for the focused member. Include files are opened, namespaces and
// classes are selected in the tree, and the remaining kinds are either renamed in place or passed
// to the module editor. The tests run from the special to the general, so a new special case
// belongs before the final EditItem.
void TKvExplorerForm::EditMemberActionExecute() {
  if (RefreshWhenStale()) return;
  TCodeItem* Item = GetFocusedMember();
  if (!Item) return;
  if (dynamic_cast<TIncludeFileItem*>(Item)) {
    OpenIncludeFile(Item);
    return;
  }
  // These three kinds have no editor of their own here. Leaving early also keeps them from
  // reaching EditInvokesRename and EditItem.
  if (Item->Kind() == ckModule || Item->Kind() == ckModuleSection || Item->Kind() == ckUses) return;
  if (Item->Kind() == ckNameSpace || ClassKinds.Contains(Item->Kind())) {
    SelectContainer(Item);
    return;
  }
  TModuleEditor* E = GetModuleEditor();
  if (!E) return;
  if (E->EditInvokesRename(Item)) {
    StartMemberRename();
    return;
  }
  // What the form designer manages is renamed instead of edited. A component needs just the
  // designer's capability, while an event handler also needs the drEditMethod restriction in the
  // options; without that restriction it goes on to the normal editor.
  if (TDesignerInterface* Designer = GetDsgnInterface()) {
    const TDesignerCapabilities Caps = Designer->Capabilities();
    if (Caps.Contains(dsgnRenameComponent) && Designer->IsComponent(Item)) {
      StartMemberRename();
      return;
    }
    if (Caps.Contains(dsgnRenameEventHandler) && JarnexOptions()->DesignerRestrictions().Contains(drEditMethod) &&
        Designer->IsEventHandler(Item)) {
      StartMemberRename();
      return;
    }
  }
  E->EditItem(Item);
}

void TKvExplorerForm::EditClassActionExecute() {
  if (RefreshWhenStale()) return;
  TCodeItem* Item = GetSelectedContents();
  if (!Item) return;
  if (dynamic_cast<TIncludeFileItem*>(Item)) {
    OpenIncludeFile(Item);
    return;
  }
  // For these kinds the command goes to the place in the code instead of editing. The kinds
  // missing from the set, such as classes, enumerations and namespaces, reach the module editor
  // below.
  static constexpr TCodeItems Locating{ckNone,        ckError, ckCustom, ckModule,     ckModuleSection,
                                       ckUses,        ckKvTag, ckVar,    ckVisibility, ckVariantSection};
  if (Locating.Contains(Item->Kind())) {
    // A reference node thus goes to its referenced type.
    LocateSelectedContents();
    return;
  }
  TModuleEditor* E = GetModuleEditor();
  if (!E) return;
  // The module editor decides whether editing this item amounts to a rename. If so the tree label
  // is edited in place, just as Rename does it.
  if (E->EditInvokesRename(Item))
    StartContainerRename();
  else
    E->EditItem(Item);
}

void TKvExplorerForm::RenameMemberActionExecute() { StartMemberRename(); }

void TKvExplorerForm::RenameClassActionExecute() { StartContainerRename(); }

// --- delete ---------------------------------------------------------------------------------

void TKvExplorerForm::DeleteMembersActionExecute() {
  if (RefreshWhenStale()) return;
  TModuleEditor* E = GetModuleEditor();
  if (!E) return;
  // With two or more selected rows the selection counts. With one or none the focused row is
  // deleted instead, so a row that has the focus but is not selected is still the one that goes.
  if (FDetailsList->SelCount() > 1) {
    TList List = ToList(GetSelectedMembers(msmAllEntities, false));
    if (List.Count() > 0) E->DeleteMultipleMembers(List);
  } else if (TCodeItem* Focused = GetFocusedMember()) {
    E->DeleteItem(Focused);
  }
}

void TKvExplorerForm::DeleteClassActionExecute() {
  if (RefreshWhenStale()) return;
  TCodeItem* Item = GetSelectedContents();
  // The editor is asked for first, but an empty selection still ends the command without a
  // deletion.
  if (TModuleEditor* E = GetModuleEditor(); E && Item) E->DeleteItem(Item);
}

// --- the clipboard --------------------------------------------------------------------------

void TKvExplorerForm::CopyErrorsToClipboard(bool SelectedOnly) {
  TMessagesItem* Messages = GetSelectedMessages();
  if (!Messages || Messages->MsgCount() == 0) return;
  QString Text;
  for (int I = 0; I < Messages->MsgCount(); ++I) {
    if (SelectedOnly) {
      TListItem* Row = I < FDetailsList->Items().Count() ? FDetailsList->Items().Item(I) : nullptr;
      if (!Row || !Row->Selected()) continue;
    }
    const TMessageDetails* M = Messages->Messages(I);
    // Each message becomes one line made of its type in brackets and its text, closed by a
    // carriage return and line feed, the last one included.
    Text += Format(u"[%s]: %s", {ErrorTypeStr(M->MessageType()), M->Message()}) + QStringLiteral("\r\n");
  }
  Clipboard().SetText(Text);
}

void TKvExplorerForm::DoCutCopyMembers(bool DoCut) {
  TCodeItem* Parent = nullptr;
  std::vector<TCodeItem*> Members;
  // The parent and members are read before the stale test further down. That works because the
  // method returns as soon as the test reports a rebuild, so these pointers are not used
  // afterwards.
  GetImplicitParentAndMembers(Parent, Members, true);
  if (!Parent) return;
  // Messages are not source items: cut and copy alike put the selected ones on the clipboard as
  // text and take nothing away. This happens before the stale test, since no item goes to the
  // module editor.
  if (Parent->Kind() == ckError) {
    CopyErrorsToClipboard(true);
    return;
  }
  if (Parent->Kind() == ckCustom) return;
  if (RefreshWhenStale()) return;
  // The mask tells the module editor what kind of members the list holds. Modules and namespaces
  // hold namespace members, class items hold class members, and a parent that is neither ends the
  // command.
  TCodeItemMask Mask = cimClassMembers;
  if (Parent->Kind() == ckModule || Parent->Kind() == ckNameSpace)
    Mask = cimNameSpaceMembers;
  else if (!dynamic_cast<TClassItem*>(Parent))
    return;
  TModuleEditor* E = GetModuleEditor();
  if (!E) return;
  TList List = ToList(Members);
  if (DoCut)
    E->CutItemsToClipboard(Mask, Parent, &List);
  else
    E->CopyItemsToClipboard(Mask, Parent, &List);
}

void TKvExplorerForm::CopyClassActionExecute() {
  TCodeItem* Item = GetSelectedContents();
  if (!Item) return;
  if (Item->Kind() == ckError) {
    // With a messages node selected in the tree the whole list is copied, while the member command
    // copies just the selected rows.
    CopyErrorsToClipboard(false);
    return;
  }
  if (Item->Kind() == ckCustom) return;
  if (RefreshWhenStale()) return;
  if (TModuleEditor* E = GetModuleEditor())
    E->CopyItemsToClipboard(Item->Kind() == ckModule ? cimNameSpaceMembers : cimClass, Item, nullptr);
}

void TKvExplorerForm::CutClassActionExecute() {
  TCodeItem* Item = GetSelectedContents();
  // The module itself is no type container, so it can be copied but not cut. Enumerations,
  // namespaces and the class kinds pass.
  if (!Item || !IsTypeContainerKind(Item->Kind())) return;
  if (RefreshWhenStale()) return;
  if (TModuleEditor* E = GetModuleEditor()) E->CutItemsToClipboard(cimClass, Item, nullptr);
}

void TKvExplorerForm::PasteMembersActionExecute() {
  if (RefreshWhenStale()) return;
  TCodeItem* Container = GetSelectedContents();
  if (!Container || !IsContainerKind(Container->Kind())) return;
  // The focused member goes along with the container. PasteClassActionExecute uses the same call
  // one level up: there the selected node takes the member's place and the module takes the
  // container's.
  if (TModuleEditor* E = GetModuleEditor()) E->PasteItemsFromClipboard(GetFocusedMember(), Container, nullptr);
}

void TKvExplorerForm::PasteClassActionExecute() {
  if (RefreshWhenStale()) return;
  TCodeItem* Item = GetSelectedContents();
  if (!Item || !IsContainerKind(Item->Kind())) return;
  if (TModuleEditor* E = GetModuleEditor()) E->PasteItemsFromClipboard(Item, E->Module(), nullptr);
}

void TKvExplorerForm::PastePrototypeActionExecute() {
  if (RefreshWhenStale()) return;
  TCodeItem* Container = GetSelectedContents();
  if (!Container || !IsContainerKind(Container->Kind())) return;
  TModuleEditor* E = GetModuleEditor();
  if (!E) return;
  // The batch lives until the method returns, so it spans the settings dialog and the paste. Its
  // destructor closes it on each way out, cancelling the dialog included.
  TModuleEditBatch Batch(*E);
  TPastePrototypeSettings Settings(FLanguage ? FLanguage->LanguageKind() : lanUndefined);
  if (!Settings.Edit()) return;
  E->PasteItemsFromClipboard(GetFocusedMember(), Container, &Settings);
}

void TKvExplorerForm::CopyMemberName(bool FullName) {
  // Builds the qualifier for one item. For Foo directly in a Pascal module Unit1 the full name is
  // "Unit1.Foo", in another language plain "Foo"; below any other parent the parent's full path
  // and a dot come first. An item without a parent gets no qualifier.
  const auto Prefix = [this, FullName](const TCodeItem* Item) -> QString {
    if (!FullName) return QString();
    const TCodeItem* Parent = Item->Parent();
    if (!Parent) return QString();
    if (Parent->Kind() == ckModule) {
      const bool Pascal = FLanguage && FLanguage->LanguageKind() == lanPascal;
      return Pascal ? Parent->Name() + u'.' : QString();
    }
    return Parent->FullNamePath() + u'.';
  };
  QString Text;
  // Selected rows take precedence, giving one name per line; without a selection the focused row
  // is used.
  if (FDetailsList->SelCount() > 0) {
    for (TCodeItem* Item : GetSelectedMembers(msmAllEntities, false))
      Text += Prefix(Item) + Item->Name() + QStringLiteral("\r\n");
    // Removes the line break after the last name, so that a single name can be pasted in the
    // middle of a line.
    Text = TrimRight(Text);
  } else if (TCodeItem* Focused = GetFocusedMember()) {
    Text = Prefix(Focused) + Focused->Name();
  }
  // With nothing to copy the clipboard keeps its previous content.
  if (!Text.isEmpty()) Clipboard().SetText(Text);
}

// --- visibility -----------------------------------------------------------------------------

void TKvExplorerForm::RebuildVisibilityMenu() {
  if (!FVisibilityMenu) return;
  const QList<QAction*> Old = FVisibilityMenu->actions();
  // The placeholder keeps the menu from ever being empty while it is rebuilt.
  QAction* Placeholder = Old.isEmpty() ? FVisibilityMenu->addAction(QStringLiteral("Default")) : Old.front();
  // Takes each old entry except the placeholder out of the menu before deleting it. The
  // connections made below end with the action that sent the signal, so no handler of an old entry
  // remains.
  for (QAction* A : Old)
    if (A != Placeholder) {
      FVisibilityMenu->removeAction(A);
      delete A;
    }
  Trace(QStringLiteral("ExplorerFrm.BuildVis Pos 2"));
  TSourceLanguage* L = FLanguage ? FLanguage : DefaultLanguage;
  // Without any language the set is empty and the loop skips each value, so L is not dereferenced
  // below when it is null.
  const TVisibilities Supported = L ? L->SupportedVisibilities() : TVisibilities{};
  for (int V = scDefault; V <= scAutomated; ++V) {
    const auto Vis = static_cast<TVisibility>(V);
    if (!Supported.Contains(Vis)) continue;
    QAction* Item = FVisibilityMenu->addAction(L->VisibilityStr(Vis));
    // ChangeVisibility and DetailsPopupPopup read the visibility back from this number, so it must
    // stay the plain value of the enumeration.
    Item->setData(V);
    // The image is found by offset: the value 0 takes image 128, the value 2 takes image 130. The
    // images must therefore lie in the order of the visibilities. The frame's own image list wins
    // over the common one.
    if (TCustomImageList* Images = FLocalImages ? FLocalImages : KyxImages) Item->setIcon(Images->Icon(128 + V));
    connect(Item, &QAction::triggered, this, [this, Item] { ChangeVisibility(Item); });
  }
  FVisibilityMenu->removeAction(Placeholder);
  delete Placeholder;
  Trace(QStringLiteral("ExplorerFrm.BuildVis Pos 3"));
  FVisibilityMenu->menuAction()->setStatusTip(QStringLiteral(
      "@Change visibility|Changes the visibility for the selected members\rPascal: visibility for (nested) types "
      "cannot be changed."));
}

void TKvExplorerForm::ChangeVisibility(QAction* Sender) {
  if (!Sender) return;
  // The value is read before anything else happens, so Sender is not needed later on; its entries
  // are deleted whenever RebuildVisibilityMenu runs.
  const auto Visibility = static_cast<TVisibility>(Sender->data().toInt());
  if (RefreshWhenStale()) return;
  TCodeItem* Parent = nullptr;
  std::vector<TCodeItem*> Members;
  GetImplicitParentAndMembers(Parent, Members, true);
  if (!Parent || !IsContainerKind(Parent->Kind())) return;
  // The use is logged only if the logger knows an operation of that name, a negative result
  // meaning that it does not. Without a language, 0 is logged in its place.
  if (TUsageLogger* Logger = UsageLogger(); Logger && Logger->FindOperation(QStringLiteral("Change Visibility")) >= 0)
    Logger->LogOperation(QStringLiteral("Change Visibility"), FLanguage ? int(FLanguage->LanguageKind()) : 0);
  TList List = ToList(Members);
  if (TModuleEditor* E = GetModuleEditor()) E->ChangeVisibility(Parent, &List, Visibility);
}

void TKvExplorerForm::DetailsPopupPopup() {
  TCodeItem* Parent = nullptr;
  std::vector<TCodeItem*> Members;
  GetImplicitParentAndMembers(Parent, Members, false);
  TSourceLanguage* L = FLanguage ? FLanguage : DefaultLanguage;
  TClassifierKind* Classifier = L ? L->ClassifierKind(Parent ? Parent->Kind() : ckNone) : nullptr;
  // Without a parent, as with search results and no selected member, the classifier for
  // clUndefined takes the place of the one looked up for ckNone.
  if (!Parent && L) Classifier = L->ClassifierKind(clUndefined);
  // The menu needs a container that supports visibilities, a unit as module and at least one
  // selected member. An enabled result also implies that L is not null, since the classifier came
  // from it; the next test relies on that.
  bool Enable = Classifier && Classifier->SupportsVisibility() && GetModule()->ModuleType() == mtUnit && !Members.empty();
  // In Pascal one suitable member is enough: a mixed selection of methods and nested types enables
  // the menu, a selection of nested types alone does not.
  if (Enable && L->LanguageKind() == lanPascal)
    Enable = std::any_of(Members.begin(), Members.end(),
                         [](const TCodeItem* M) { return M->Kind() == ckProcedure || MemberKinds.Contains(M->Kind()); });
  if (FVisibilityMenu) {
    FVisibilityMenu->menuAction()->setEnabled(Enable);
    // The entries were made for all visibilities of the language, while a single container kind
    // may support fewer. Those it does not support are disabled here rather than removed, so the
    // menu keeps its shape.
    const TVisibilities Supported = Classifier ? Classifier->SupportedVisibilities() : TVisibilities{};
    for (QAction* Item : FVisibilityMenu->actions())
      if (Item->data().isValid()) Item->setEnabled(Supported.Contains(static_cast<TVisibility>(Item->data().toInt())));
  }
  // These menus depend on what the member list shows, not on the selected members, so they are
  // also enabled for an empty class.
  const bool Container = IsContainerKind(FCurContent);
  if (FConvertToMenu) FConvertToMenu->menuAction()->setEnabled(Container);
  if (FApplyTemplateMenu) FApplyTemplateMenu->menuAction()->setEnabled(Container);
  PrepareClassTemplateSubMenus();
}

// --- class templates ------------------------------------------------------------------------

void TKvExplorerForm::PrepareClassTemplateSubMenus() {
  TWizardSubsystem* W = AddinSubsystems().Wizards();
  const TSourceLanguageKind Language = FLanguage ? FLanguage->LanguageKind() : lanUndefined;
  W->FillClassTemplateMenu(FApplyTemplateMenu, TClassTemplateMenuMode::ctmApply, Language);
  W->FillClassTemplateMenu(FUnregisterTemplateMenu, TClassTemplateMenuMode::ctmUnregister, Language);
  W->FillClassTemplateMenu(FOpenTemplateMenu, TClassTemplateMenuMode::ctmOpen, Language);
  // The hooks stay with the wizard subsystem after the menu has closed and can outlive the frame.
  // The guarded pointer becomes null when the frame is destroyed, and the hooks then do nothing.
  QPointer<TKvExplorerForm> Self(this);
  FTemplateHooksSet = true;
  W->SetClassTemplateHooks(
      [Self](const QString& FileName) {
        if (Self) Self->ApplyTemplateHook(FileName);
      },
      [Self](const QString& FileName) {
        if (Self) Self->OpenTemplateHook(FileName);
      });
}

void TKvExplorerForm::ApplyTemplateHook(const QString& FileName) {
  // Time may pass between opening the menu and choosing a template, so the tree is tested again
  // here and not just when the menu was filled.
  if (RefreshWhenStale()) return;
  auto* C = dynamic_cast<TClassItem*>(GetSelectedClass());
  if (TModuleEditor* E = GetModuleEditor(); E && C) E->ApplyCodeTemplate(C, FileName, nullptr);
}

void TKvExplorerForm::OpenTemplateHook(const QString& FileName) {
  if (TEditorInterface* E = GetEditorInterface()) E->OpenModule(FileName);
}

void TKvExplorerForm::CreateClassTemplateActionExecute() {
  // The template is copied from the source text by way of the items, so the command does nothing
  // while the module is not synchronized.
  if (!FModuleLink || !FModuleLink->IsSynchronized()) return;
  if (RefreshWhenStale()) return;
  TCodeItem* Parent = nullptr;
  std::vector<TCodeItem*> Members;
  GetImplicitParentAndMembers(Parent, Members, true);
  auto* C = dynamic_cast<TClassItem*>(Parent);
  if (!C) return;
  TClassTemplateDialogData Data;
  TWizardSubsystem* W = AddinSubsystems().Wizards();
  if (!W->CreateClassTemplateDialog(FLanguage ? FLanguage->LanguageKind() : lanUndefined, Data)) return;
  TList List = ToList(Members);
  // The file is written before the template is registered below, as the registration refers to it
  // by name.
  if (TModuleEditor* E = GetModuleEditor()) E->CopyItemsToFile(cimClassMembers, C, &List, Data.FileName);
  if (Data.Install) W->RegisterCodeTemplate(Data.FileName, Data.TemplateName, Data.PalettePage);
}

// --- the attribute wizard -------------------------------------------------------------------

void TKvExplorerForm::RunAttributeWizard(const std::vector<TCodeItem*>& List) {
  if (List.empty()) return;
  TModuleEditor* E = GetModuleEditor();
  if (!E) return;
  // Keeps the batch open from the dialog to the insertion, so both belong to one operation.
  // Leaving early through a cancelled dialog closes it as well.
  TModuleEditBatch Batch(*E);
  TSurroundTemplateContext Context(sskAttributes, GetModule()->LanguageKind());
  // Gives the templates the name of the selected class as a macro: for a class TFoo the entry
  // reads "classname=TFoo".
  if (TCodeItem* C = GetSelectedClass()) Context.Macros()->Add(QStringLiteral("classname=") + C->Name());
  // The mouse position needs a GUI application. Under a plain core application, as in a test
  // without windows, the dialog keeps its default position.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    const QPoint Mouse = QCursor::pos();
    Context.SetPopupPosition({Mouse.x(), Mouse.y()});
  }
  TSurroundTemplateData Data;
  InitSurroundTemplateData(Data);
  // The dialog is reached through a hook. When none is installed, or when it returns false,
  // nothing is inserted.
  if (!EditingHooks().SurroundWithHandler || !EditingHooks().SurroundWithHandler(Context, Data)) return;
  TList Items = ToList(List);
  // Only the prefix of the chosen template is used, because attributes stand before an item and
  // need no closing text.
  E->InsertAttribute(Items, Data.Prefix);
}

void TKvExplorerForm::AttributeWizardActionExecute() {
  // The members are taken as signatures before the synchronisation: a re-parse frees the tree
  // the list shows, and they are found again in the new one.
  QStringList Signatures;
  for (TCodeItem* Item : GetSelectedMembers(msmDefault, false)) {
    TCurrentEntityInfo Info;
    DescribeCurrentEntity(Item, Info);
    Signatures << Info.Signature;
  }
  // After this call the items read above may be gone; from here on only their signatures are used.
  if (FModuleLink) FModuleLink->ForceSynchronization();
  // The result is ignored on purpose. Other commands end after a rebuild, but this one can go on,
  // since it looks its members up again in the current tree.
  RefreshWhenStale();
  if (Signatures.isEmpty()) return;
  std::map<QString, TCodeItem*> Found;
  CollectSignatures(GetModule(), Found);
  std::vector<TCodeItem*> Members;
  // Going through the signatures, and not through the map, keeps the order of the selection. A
  // member that no longer exists after the synchronisation is left out, and if none remains
  // RunAttributeWizard returns at once.
  for (const QString& Signature : Signatures)
    if (const auto It = Found.find(Signature); It != Found.end()) Members.push_back(It->second);
  RunAttributeWizard(Members);
}

// --- selecting code, exploring --------------------------------------------------------------

void TKvExplorerForm::SelectItemLines(TCodeItem* Item) {
  TEditorInterface* E = GetEditorInterface();
  // A negative line means that the item has no place in the source, so there is nothing to select.
  if (!E || !Item || Item->LineNr() < 0) return;
  // The selection starts at the item's documentation comment, not at its declaration, so that
  // copying the selected code takes the comment along.
  E->SelectLines(FindDocStartPos(Item), Item->EndLine());
}

void TKvExplorerForm::SelectCodeActionExecute() {
  if (DetailsLocked() || FCurContent == ckError || FCurContent == ckCustom) return;
  if (RefreshWhenStale()) return;
  TCodeItem* Item = GetFocusedMember();
  if (!Item) return;
  // For a routine the body is selected rather than the declaration in the class; a routine without
  // an implementation falls back to its own lines.
  if (IsRoutine(Item)) Item = ImplementationOf(Item);
  SelectItemLines(Item);
}

void TKvExplorerForm::SelectClassCodeActionExecute() {
  if (ContentsLocked()) return;
  if (RefreshWhenStale()) return;
  TTreeNode* Node = FContentsTree->Selected();
  auto* Item = Node ? static_cast<TCodeItem*>(Node->Data()) : nullptr;
  if (!Item || Item->LineNr() < 0) return;
  // The item is taken from the node as it is, so reference nodes arrive here as such. Of those a
  // region reference is accepted by its custom kind; modules and sections are turned down.
  const bool Selectable = Item->Kind() == ckNameSpace || Item->Kind() == ckEnum || ClassKinds.Contains(Item->Kind()) ||
                          GetCustomItemKind(Item) == xckRegionRef;
  if (Selectable) SelectItemLines(Item);
}

void TKvExplorerForm::ExploreContainerActionExecute() {
  TCodeItem* Item = GetFocusedMember();
  if (!Item) return;
  // Members that are no containers are ignored, and so are enumerations, which this test does not
  // list.
  if (Item->Kind() == ckModule || Item->Kind() == ckNameSpace || ClassKinds.Contains(Item->Kind())) SelectContainer(Item);
}

// --- the module -----------------------------------------------------------------------------

void TKvExplorerForm::RefreshActionExecute() {
  if (!FModuleLink) return;
  // A module that is already in step gets a manual synchronisation, otherwise the pending one is
  // forced. Undo relies on the first case, as it calls this method no matter whether the Refresh
  // action is enabled.
  if (FModuleLink->IsSynchronized())
    FModuleLink->ManualSynchronize();
  else
    FModuleLink->ForceSynchronization();
}

void TKvExplorerForm::UndoLastActionExecute() {
  TEditSynchronizer* S = FModuleLink ? FModuleLink->Synchronizer() : nullptr;
  if (!S || !S->CanUndoLastOperation()) return;
  if (TModuleEditor* E = GetModuleEditor()) E->UndoLastOperation();
  // The undo changes the source behind the views, so they are brought up to date right away.
  RefreshActionExecute();
}

void TKvExplorerForm::ExcludeModuleActionExecute() {
  if (!FModuleLink) return;
  const QString ModuleID = FModuleLink->GetModuleID();
  if (ModuleID.isEmpty()) return;
  if (FWarnExcludeModule) {
    bool DontAsk = false;
    const TModalResult Answer = CondMsgDlgFmt(
        QStringLiteral("Exclude module \"%s\" from exploring?\nTypically used to improve navigation for (very) large "
                       "modules.\nDefine excluded modules on the Properties|Excluded tab.\nUse the full path or just "
                       "the module name identifier to exclude a module."),
        {ModuleID}, mtConfirmation, {mbOK, mbCancel}, DontAsk);
    if (Answer != mrOk) return;
    // The choice not to ask again counts only together with OK. Cancelling returns before this
    // line, so the question comes back next time even if the box was ticked.
    FWarnExcludeModule = !DontAsk;
  }
  if (TFileModuleCache* Cache = FileModuleCache()) Cache->ExcludeModule(ModuleID);
}

QString TKvExplorerForm::PropertiesPageID() const {
  TTreeNode* Node = FContentsTree->Selected();
  auto* Item = Node ? static_cast<TCodeItem*>(Node->Data()) : nullptr;
  if (!Item) return QString();
  if (dynamic_cast<TMessagesItem*>(Item)) {
    const QString Metrics = LiveMetricsCategory();
    TTreeNode* Parent = Node->Parent();
    // The metrics are recognised by the caption of the node or of its direct parent. The metrics
    // node and the entries right below it open "LiveMetrics", any other messages node
    // "PascalLanguage".
    if (Node->Text() == Metrics || (Parent && Parent->Text() == Metrics)) return QStringLiteral("LiveMetrics");
    return QStringLiteral("PascalLanguage");
  }
  if (GetCustomItemKind(Item) == xckSearchResults) return QStringLiteral("Searching");
  if (Item->Kind() == ckModuleSection) return QStringLiteral("Display");
  // An empty page name stands for no particular page; it is also the answer when nothing is
  // selected.
  return QString();
}

void TKvExplorerForm::PropertiesActionExecute() { EnvOptionsRegistry().Execute(PropertiesPageID()); }

// --- the IDE and the source indexer ---------------------------------------------------------

TCodeItem* TKvExplorerForm::IDEActionContext() const {
  // The view with the keyboard focus decides what a command means: the selected container while
  // the tree has it, otherwise the focused member, even if the focus is in neither view.
  return WidgetHasFocus(FContentsTree) ? GetSelectedContainer() : GetFocusedMember();
}

QString TKvExplorerForm::IndexerSearchText() const {
  TCodeItem* Item = WidgetHasFocus(FContentsTree) ? GetSelectedContents() : GetFocusedMember();
  return Item ? Item->Name() : QString();
}

void TKvExplorerForm::InitializeIDEServicesActions() {
  const TIDEEditorServices Services = KyxIDEServices().AvailableServices();
  const struct {
    const char* Name;
    TIDEEditorService Service;
  } Commands[] = {{"IDEFindAction", iesFind},
                  {"IDEFindInFilesAction", iesFindInFiles},
                  {"IDEFindReferencesAction", iesFindReferences},
                  {"IDEFindLocalRefsAction", iesFindLocalRefs},
                  {"IDERenameAction", iesRename}};
  // Each command is shown only if the IDE offers its service, and the sub-menus disappear when it
  // offers none. UpdateMainActions later enables just the visible ones, so visibility has to be
  // settled first.
  for (const auto& C : Commands) FActions.value(QLatin1StringView(C.Name))->SetVisible(Services.Contains(C.Service));
  for (QMenu* M : FIDEMenus) M->menuAction()->setVisible(!Services.IsEmpty());
}

void TKvExplorerForm::InitializeSourceIndexerActions() {
  // The indexer is represented by a null object when it is not installed, so the question is
  // IsNull and not a pointer test.
  const bool Installed = !SourceIndexerInterface()->IsNull();
  for (const char* Name : {"IndexerSearchAction", "IndexerSearchInFileAction"})
    FActions.value(QLatin1StringView(Name))->SetVisible(Installed);
  for (QMenu* M : FIndexerMenus) M->menuAction()->setVisible(Installed);
}

void TKvExplorerForm::UpdateMainActions() {
  // Search results count as content even though their kind may be ckCustom, because their members
  // come from real modules.
  const bool Shows = (FCurContent != ckNone && FCurContent != ckCustom) || IsSearchResults();
  for (const char* Name : {"SelectModuleAction", "LocateEditorPosAction", "CloseModuleAction"})
    FActions.value(QLatin1StringView(Name))->SetEnabled(Shows);
  for (const char* Name :
       {"IDEFindAction", "IDEFindInFilesAction", "IDEFindReferencesAction", "IDEFindLocalRefsAction", "IDERenameAction"})
    if (TCustomAction* A = FActions.value(QLatin1StringView(Name)); A->Visible()) A->SetEnabled(Shows);
}

void TKvExplorerForm::SetSynchronized(bool Value) {
  FSynchronized = Value;
  // Refresh is offered only while the views lag behind the source.
  FActions.value(QStringLiteral("RefreshAction"))->SetEnabled(!Value);
}

// --- history --------------------------------------------------------------------------------

void TKvExplorerForm::HistoryPopupPopup() {
  if (!KyxHistoryManagerExists()) return;
  // The global history is shown unfiltered, with no item and the flag off. The class history
  // passes the selected contents and sets the flag.
  TKyxHistoryManagerHelper::RebuildMenu(FHistoryPopup, nullptr, CurrentModuleFileName(), false);
}

void TKvExplorerForm::ClassHistoryPopupPopup() {
  if (!KyxHistoryManagerExists()) return;
  TKyxHistoryManagerHelper::RebuildMenu(FClassHistoryPopup, GetSelectedContents(), CurrentModuleFileName(), true);
}

void TKvExplorerForm::AddToHistory(TCodeItem* Item) {
  if (!KyxHistoryManagerExists() || !Item) return;
  // The callers read Item before this test, which is fine because a rebuild ends the method before
  // the item is used.
  if (RefreshWhenStale()) return;
  KyxHistoryManager().AddManualItem(InitCurrentItemCaptureData(CurrentModuleFileName(), Item));
}

// --- favorites ------------------------------------------------------------------------------

void TKvExplorerForm::ToggleFavoriteActionExecute() {
  if (RefreshWhenStale()) return;
  TList List = ToList(GetSelectedMembers(msmAllEntities, false));
  TModuleEditor* E = GetModuleEditor();
  if (!E || List.Count() == 0) return;
  // The store's marks into the model first, as the editor's own toggle at the cursor does.
  if (E->OnFavoritesChanging) E->OnFavoritesChanging(E);
  E->ToggleFavorite(List);
}

void TKvExplorerForm::EraseFavorites(bool AllModules) {
  if (!KyxHistoryManagerExists()) return;
  // The store first, so that a capture that follows cannot bring the marks back.
  if (AllModules)
    KyxFavoritesStore().ClearAllFavorites();
  else
    KyxFavoritesStore().ClearModuleFavorites(CurrentModuleFileName());
  // Clears the marks in the loaded module too, and only then rebuilds the tree, which would
  // otherwise show the old marks again. This is done for both variants, since the current module
  // is affected either way.
  ResetCurrentFavorites();
  RebuildContents();
}

void TKvExplorerForm::ResetCurrentFavorites() {
  const std::function<void(TCodeItem*)> Reset = [&](TCodeItem* Item) {
    TKyxFavoritesStore::MakeItemFavorite(Item, false);
    for (int I = 0; I < Item->ChildCount(); ++I) Reset(Item->Children(I));
  };
  // The module is the root of the walk, so its own mark is cleared along with those of its
  // children at each level. The null module stands for no module and is left alone.
  if (TModuleItem* Module = GetModule(); Module && Module != NullModule()) Reset(Module);
}

void TKvExplorerForm::WireModuleEditor(TModuleEditor* Editor) {
  if (!Editor) return;
  FWiredEditor = Editor;
  // The handlers hold a plain pointer to the frame, so UnwireModuleEditor must be called before
  // the frame goes away while the editor lives on. Assigning them replaces any handlers set
  // earlier.
  Editor->OnFavoritesChanging = [this](TObject*) { EditorFavoritesChanging(); };
  Editor->OnFavoritesChange = [this](TObject*) { EditorFavoritesChange(); };
}

void TKvExplorerForm::UnwireModuleEditor(TModuleEditor* Editor) {
  if (!Editor) return;
  Editor->OnFavoritesChanging = nullptr;
  Editor->OnFavoritesChange = nullptr;
  // The remembered editor is cleared only if it is the one being released, so unwiring an old
  // editor after a new one was wired keeps the new one on record.
  if (FWiredEditor == Editor) FWiredEditor = nullptr;
}

void TKvExplorerForm::EditorFavoritesChanging() {
  if (!KyxHistoryManagerExists() || !FModuleLink) return;
  TModuleItem* Module = FModuleLink->GetModule();
  // Runs before the editor changes a mark. The later capture takes the marks from the model, so
  // marks that exist only in the store must be brought into the model first, or they would be
  // missing from what is captured.
  KyxFavoritesStore().RestoreModuleFavorites(CurrentModuleFileName(), Module);
}

void TKvExplorerForm::EditorFavoritesChange() {
  if (!KyxHistoryManagerExists() || !FModuleLink) return;
  // The counterpart of EditorFavoritesChanging: after the change the store takes over the model's
  // marks under the same module name.
  KyxFavoritesStore().CaptureModuleFavorites(CurrentModuleFileName(), FModuleLink->GetModule());
  // The re-filter runs after the module editor's operation, not inside it: queued work
  // (timers, rebuilds, swaps) must not run in the middle of a batch.
  QTimer::singleShot(0, this, [this] {
    // Qt drops the call once the frame, its context object, is gone. The flag covers the time in
    // which the frame is already being taken down but still exists.
    if (!FDestroying) FilterChange(this);
  });
}

}  // namespace kyx
