// The explorer frame as provider: the entity insight bars get its selected members, a drag out
// of it carries its containers, and its commands follow the frame's language.
#include "IDEExplorer/Explorer/ExplorerFrm.h"

#include "Controls/ASListView.h"
#include "Controls/ASTreeView.h"
#include "Editing/ModuleEditors.h"
#include "Engine/CodeItems.h"
#include "Engine/CodeModelTypeInfo.h"
#include "Engine/ModuleItems.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/EntityInsight/Kyx.EntityInsight.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "World/DebugLog.h"
#include "World/Kyx.Exceptions.h"

#include <QMenu>
#include <algorithm>
#include <map>

namespace kyx {

namespace {

// The signature is what identifies an entity across two parses, where the item pointers differ.
// Item is read here, so it must belong to a tree that is still held.
QString SignatureOf(TCodeItem* Item) {
  TCurrentEntityInfo Info;
  DescribeCurrentEntity(Item, Info);
  return Info.Signature;
}

bool IsDraggableEntity(const TCodeItem* Item) {
  return Item && ContainerKinds.Contains(Item->Kind());
}

// The names from the outermost container below the module down to Item, joined by "::"; empty
// for the module.
QString EntityPathOf(const TCodeItem* Item) {
  // The walk runs from the inside out, hence the prepend. Containers Outer and Inner around a
  // plain member give "Outer::Inner"; items of other kinds on the way up add no part of their own.
  QStringList Names;
  for (const TCodeItem* P = Item; P && P->Kind() != ckModule; P = P->ParentRef())
    if (ContainerKinds.Contains(P->Kind())) Names.prepend(P->Name());
  return Names.join(QStringLiteral("::"));
}

// Looks at the direct children only. List receives bare pointers, valid as long as Parent's tree
// is held.
void AddChildrenOfKinds(TCodeItem* Parent, TCodeItems Kinds, TList* List) {
  for (int I = 0; I < Parent->ChildCount(); ++I)
    if (TCodeItem* Child = Parent->Children(I); Kinds.Contains(Child->Kind())) List->Add(Child);
}

}  // namespace

// --- language -------------------------------------------------------------------------------

void TKvExplorerForm::ApplyLanguageCommands() {
  // Without a language, or with one other than Pascal, no action is touched here.
  const bool Pascal = FLanguage && FLanguage->LanguageKind() == lanPascal;
  if (!Pascal) return;
  for (const auto& [Name, Caption] : {std::pair{"AddRecordAction", "Add Record"}, {"ExtractRecordAction", "Extract Record"}})
    if (TCustomAction* A = FindAction(QLatin1StringView(Name))) {
      A->SetCaption(QLatin1StringView(Caption));
      A->SetHint(QLatin1StringView(Caption));
    }
  // An action that FindAction does not find is skipped, so the names may run ahead of the action
  // lists.
  for (const char* Name : {"PastePrototypeAction", "LocalProcFilterAction", "AddLocalProcAction", "LocateImplAction",
                           "GotoReadMemberAction", "GotoWriteMemberAction", "DepgrafAction", "ModuleAnalyzerAction",
                           "RearrangeImplModeAction", "ImplementationLikeInterfaceAction", "NormalizeLocalsAction",
                           "NormalizeUsesClauseAction"})
    if (TCustomAction* A = FindAction(QLatin1StringView(Name))) A->SetVisible(true);
  for (const char* Name : {"GotoReadMemberAction", "GotoWriteMemberAction", "RearrangeImplModeAction"})
    if (TCustomAction* A = FindAction(QLatin1StringView(Name))) A->SetEnabled(true);
  if (FVisibilityMenu)
    FVisibilityMenu->menuAction()->setStatusTip(
        QStringLiteral("@Change visibility|Changes the visibility for the selected members") + QLatin1Char('\r') +
        QStringLiteral("Pascal: visibility for (nested) types cannot be changed."));
}

// --- the entity insight host ----------------------------------------------------------------

void TKvExplorerForm::CreateEntityInsightHost() {
  // Not owning: the frame outlives every holder, since it withdraws at the controller and from
  // its own host when it goes.
  FInsightProviderRef = TEntityInsightProviderPtr(TEntityInsightProviderPtr(), static_cast<IEntityInsightProvider*>(this));
  FEntityInsightHost = new TEntityInsightHost(this);
  FEntityInsightHost->setObjectName(QStringLiteral("EntityInsightHost"));
  // Auto sizing stays off while the host gets its provider and toolbar and is initialised, so the
  // bar need not follow each step; it comes back on once Initialize has run.
  FEntityInsightBar->SetAutoSize(false);
  FEntityInsightHost->SetCompactMode(true);
  FEntityInsightHost->SetProvider(FInsightProviderRef);
  FEntityInsightHost->SetToolbar(FEntityInsightBar);
  FEntityInsightHost->Initialize();
  FEntityInsightBar->SetAutoSize(true);
  FEntityInsightBar->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FEntityInsightBar, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Pos) { PopupCustomizeMenu(FEntityInsightBar, FEntityInsightBar->mapToGlobal(Pos)); });
}

// The frame withdraws from its own host first and then at the controller, because the provider
// reference does not own the frame and must not be used once it is gone. The handed-over pointers
// are cleared before the tree that keeps their items alive is let go.
void TKvExplorerForm::ReleaseEntityInsightProvider() {
  if (FEntityInsightHost) FEntityInsightHost->SetProvider(nullptr);
  if (FInsightProviderRef) EntityInsightController()->ReleaseInsightProvider(FInsightProviderRef);
  FInsightHanded.clear();
  FInsightTree.reset();
}

// The controller is asked only when the explorer is linked to the insight bars.
bool TKvExplorerForm::IsEntityInsightChild() const {
  return JarnexOptions()->IsExplorerInsightLinked() && EntityInsightController()->IsActiveControlEntityInsight();
}

// Makes this frame the controller's provider, but only while the member list has the focus, so
// that an explorer in the background does not take the bars away from another provider. A frame
// that is the provider already is not set again.
void TKvExplorerForm::CheckEditorInsightProvider() {
  if (!JarnexOptions()->IsExplorerInsightLinked() || !WidgetHasFocus(FDetailsList)) return;
  const TEntityInsightControllerPtr Controller = EntityInsightController();
  if (Controller->GetInsightProvider() != FInsightProviderRef) Controller->SetInsightProvider(FInsightProviderRef);
}

void TKvExplorerForm::EntityInsightTimerTick() {
  if (FDestroying || DetailsLocked()) return;
  ++FEntityInsightTicks;
  // The selection goes out from the tree the link holds now; the rebuild restarts the timer.
  if (RefreshWhenStale()) return;
  CheckEditorInsightProvider();
  // The focused member goes to the front and the others keep their order: with A, B, C selected
  // and C focused, the list becomes C, A, B. A focused member outside the selection changes
  // nothing.
  std::vector<TCodeItem*> Members = GetSelectedMembers(msmSingleParentMembers, false);
  if (TCodeItem* Focused = GetFocusedMember()) {
    const auto It = std::find(Members.begin(), Members.end(), Focused);
    if (It != Members.end()) std::rotate(Members.begin(), It, It + 1);
  }
  // What is handed over is kept with its signatures: the bars may come back with these items
  // after a re-parse replaced the tree.
  FInsightHanded.clear();
  // Sharing ownership of the pinned tree keeps the items in FInsightHanded alive when a rebuild
  // moves FPin to a newer tree. ValidateSelection relies on this.
  FInsightTree = FPin;
  TList List;
  for (TCodeItem* Item : Members) {
    List.Add(Item);
    FInsightHanded.emplace_back(Item, SignatureOf(Item));
    // The linked declaration is remembered as well, so that a selection coming back with the
    // declaration in place of the listed item is still recognised.
    if (TCodeItem* Decl = Item->LinkedDeclaration(); Decl && Decl != Item)
      FInsightHanded.emplace_back(Decl, SignatureOf(Decl));
  }
  // Linked, the members go to the shared controller, along with a read-only flag that is set when
  // there is no module link or it is out of step with its source. Otherwise they go to the frame's
  // own host.
  if (JarnexOptions()->IsExplorerInsightLinked()) {
    const bool ReadOnly = !FModuleLink || !FModuleLink->IsSynchronized();
    EntityInsightController()->UpdateEntityInsight(FInsightProviderRef, &List, ReadOnly);
  } else if (FEntityInsightHost) {
    FEntityInsightHost->SelectEntities(&List);
  }
}

// --- the provider ---------------------------------------------------------------------------

void TKvExplorerForm::BeforeEdit() {
  if (FModuleLink) FModuleLink->ForceSynchronization();
}

IEntityInsightEditor* TKvExplorerForm::GetEditor() {
  return FModuleLink ? FModuleLink->AsEntityInsightEditor() : NullEntityInsightEditor();
}

void TKvExplorerForm::GetNavigationContext(TList* List) {
  if (!List || FDestroying) return;
  // Refreshing first means the pointers put into List come from the current tree. For the module
  // these are its procedures and classes, for any other container its methods; with no container
  // selected List stays as it was.
  RefreshWhenStale();
  TCodeItem* Container = GetSelectedContainer();
  if (!Container) return;
  if (Container->Kind() == ckModule)
    AddChildrenOfKinds(Container, TCodeItems{ckProcedure} + ClassKinds, List);
  else
    AddChildrenOfKinds(Container, TCodeItems{ckMethod}, List);
}

// Translates the entries, in place, into items of the tree shown now. It works in three steps:
// note each entry's signature, refresh the view, then look the signatures up among the rows. The
// signatures must come first, since the refresh may release the tree that the entries point into.
void TKvExplorerForm::ValidateSelection(TList* Selection) {
  if (!Selection || Selection->Count() == 0) Abort();
  // The entries' signatures, from what was handed over (those items are still held) or, for an
  // entry the list shows, from the row's item; an entry known to neither is not read at all.
  std::vector<QString> Signatures(static_cast<size_t>(Selection->Count()));
  for (int I = 0; I < Selection->Count(); ++I) {
    auto* Entry = static_cast<TCodeItem*>(Selection->Get(I));
    // Only the addresses are compared here, so an entry whose item is gone does no harm.
    const auto Handed = std::find_if(FInsightHanded.begin(), FInsightHanded.end(),
                                     [Entry](const auto& H) { return H.first == Entry; });
    if (Handed != FInsightHanded.end()) {
      Signatures[I] = Handed->second;
      continue;
    }
    for (int Row = 0; Row < FDetails->Count(); ++Row)
      if (FDetails->CodeItems(Row) == Entry) {
        Signatures[I] = SignatureOf(Entry);
        break;
      }
  }
  // A replaced tree is shown anew before anything is compared.
  RefreshWhenStale();
  // Emplace keeps the first item for a signature, so when two rows share one, the upper row wins.
  // Linked declarations are entered too, matching what EntityInsightTimerTick hands over.
  std::map<QString, TCodeItem*> Shown;
  for (int Row = 0; Row < FDetails->Count(); ++Row) {
    TCodeItem* Item = FDetails->CodeItems(Row);
    if (!Item) continue;
    Shown.emplace(SignatureOf(Item), Item);
    if (TCodeItem* Decl = Item->LinkedDeclaration(); Decl && Decl != Item) Shown.emplace(SignatureOf(Decl), Decl);
  }
  // Runs from the end because Delete shifts the entries behind it: removing entry 1 of three moves
  // entry 2 down, which has been dealt with already, and Signatures[I] still fits the entries left
  // to do. An empty signature counts as not found.
  for (int I = Selection->Count() - 1; I >= 0; --I) {
    const auto It = Signatures[I].isEmpty() ? Shown.end() : Shown.find(Signatures[I]);
    if (It == Shown.end())
      Selection->Delete(I);
    else
      Selection->Put(I, It->second);
  }
  // When no entry could be matched, the exception stops the caller from going on with an empty
  // selection.
  if (Selection->Count() == 0) throw EKvToolsException(QStringLiteral("Trapped invalid Vadudo Zadiruv selection"));
}

// --- the drag source ------------------------------------------------------------------------

int TKvExplorerForm::GetDraggedEntityCount() {
  // The focused view decides what is dragged: the tree gives at most one container, the member
  // list each selected item of a container kind. With the focus elsewhere the count is zero.
  int Result = 0;
  if (WidgetHasFocus(FContentsTree)) {
    Result = IsDraggableEntity(NormalizeContentsItem(FContentsTree->Selected())) ? 1 : 0;
  } else if (WidgetHasFocus(FDetailsList)) {
    for (TCodeItem* Item : GetSelectedMembers(msmAllEntities, false))
      if (IsDraggableEntity(Item)) ++Result;
  }
  Trace(QStringLiteral("GetDraggedEntityCount = %1").arg(Result));
  return Result;
}

// Index counts the same items in the same order as GetDraggedEntityCount. On false the three
// output strings are left untouched.
bool TKvExplorerForm::GetDraggedEntity(int Index, QString& ModuleName, QString& Kind, QString& EntityPath) {
  if (Index < 0) return false;
  TCodeItem* Entity = nullptr;
  if (WidgetHasFocus(FContentsTree)) {
    if (Index == 0) Entity = NormalizeContentsItem(FContentsTree->Selected());
  } else if (WidgetHasFocus(FDetailsList)) {
    // Seen advances only for draggable items, since the test before it cuts the expression short.
    // With a plain field, then containers A and B selected, index 1 gives B.
    int Seen = 0;
    for (TCodeItem* Item : GetSelectedMembers(msmAllEntities, false))
      if (IsDraggableEntity(Item) && Seen++ == Index) {
        Entity = Item;
        break;
      }
  }
  if (!IsDraggableEntity(Entity)) return false;
  // Without a module link the module name is empty, but the entity is still reported.
  ModuleName = FModuleLink ? FModuleLink->GetModuleID() : QString();
  Kind = CodeItemKindTypeInfo().NameOf(Entity->Kind());
  EntityPath = EntityPathOf(Entity);
  return true;
}

}  // namespace kyx
