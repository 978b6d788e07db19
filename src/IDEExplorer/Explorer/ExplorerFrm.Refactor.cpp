// The explorer frame's commands that restructure code: converting members into other member
// kinds, copying or moving members to another container, extracting members into a new class,
// interface or record, the method refactorings, sorting and rearranging, and the two rearrange
// modes with their move commands.
//
// As everywhere in the explorer, the module editor of the current link makes each change; the
// frame decides what to hand it. Items reach it only from the tree the views show while that
// tree is still the link's (a stale pin rebuilds and ends the command).
#include "IDEExplorer/Explorer/ExplorerFrm.h"

#include "Controls/Kyx.AutoCompleteEdit.h"
#include "Controls/Kyx.Base.Form.h"
#include "Editing/DisplCache.h"
#include "Editing/EditSynchronizers.h"
#include "Editing/ModuleEditors.Items.h"
#include "Editing/ModuleEditors.h"
#include "Editing/PascalEditors.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/CodeItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/SortingOpts.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/Explorer/RearrangeFrm.h"
#include "IDEExplorer/Explorer/SelTgtFrm.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "ToolsApi/UsageLogger.h"
#include "World/AppExceptions.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace kyx {

namespace {

// Binds the explorer's refactoring actions to handlers that share one course: end the command if
// the tree is stale, read the selection or focus, fetch the editor interface the command needs,
// and hand it the items. CreateRefactorHandlers does the binding, so the actions must already be
// in FActions when it runs. The states of the conversion menu are computed afresh each time it
// opens, from the selection, the editor's options and the current content. FRearrangeMode is
// shared state: the mode toggles change it, the move commands read it to choose what they move,
// and turning a mode on empties the search text.
TList ToList(const std::vector<TCodeItem*>& Items) {
  TList List;
  for (TCodeItem* Item : Items) List.Add(Item);
  return List;
}

// Counts a use of Operation in the usage log when the log knows it.
void CountOperation(const QString& Operation, const TSourceLanguage* Language) {
  // Without a logger nothing is counted; a null Language is logged as kind 0.
  if (TUsageLogger* Logger = UsageLogger(); Logger && Logger->FindOperation(Operation) >= 0)
    Logger->LogOperation(Operation, Language ? int(Language->LanguageKind()) : 0);
}

// The "Convert to" items: their object names, captions and the kinds their tags hold.
struct TConvertItemDef {
  // Becomes the action's object name, by which ConvertItemClick finds the item again.
  const char* Name;
  // Must equal the text of the menu action exactly, because CreateRefactorHandlers matches on it;
  // a caption changed on one side alone trips the assertion there.
  const char* Caption;
  // The target handed to ConvertMember. ckNone marks the one command that has no target kind and
  // gets its own handler.
  TCodeItemKind Kind;
};
// The row order must agree with the cmi indexes of TConvertMenuStates: ConvertItemClick applies
// States[I] to the item named in row I, so a row moved here alone would give items each other's
// states.
constexpr TConvertItemDef ConvertItems[] = {{"ConvertToFieldItem", "Field", ckField},
                                            {"ConvertToMethodItem", "Method", ckMethod},
                                            {"ConvertToPropertyItem", "Property", ckProperty},
                                            {"ConvertToProcItem", "Module Procedure", ckProcedure},
                                            {"BreakupPropertyItem", "Break up Property", ckNone}};

}  // namespace

// --- the "Convert to" matrix ----------------------------------------------------------------

TConvertMenuStates ConvertMenuStates(TCodeItemKind Source, const TMemberConversionOptions& Options, TCodeItems Accepted,
                                     bool ClassKindContent) {
  // An unsupported source is treated like no source at all: SourceIn then answers false for every
  // set, which disables all five items.
  if (!Options.SupportedSources.Contains(Source)) Source = ckNone;
  // The set product is an intersection: a target must be both offered by the editor and accepted
  // as a child by the current content.
  const TCodeItems Targets = Accepted * Options.SupportedTargets;
  const auto SourceIn = [Source](TCodeItems Kinds) { return Source != ckNone && Kinds.Contains(Source); };
  // Visible follows from the editor's options alone, while Enabled also depends on the source. For
  // a ckField source, with field, method and property supported and accepted, all three items are
  // visible, but only Method and Property are enabled: ckField is missing from the Field item's
  // own source set, so nothing converts to what it already is.
  TConvertMenuStates S;
  S[cmiField].Visible = Options.SupportedTargets.Contains(ckField);
  S[cmiField].Enabled = Targets.Contains(ckField) && SourceIn({ckMethod, ckProperty, ckEvent});
  S[cmiMethod].Visible = Options.SupportedTargets.Contains(ckMethod);
  S[cmiMethod].Enabled = Targets.Contains(ckMethod) && SourceIn({ckProcedure, ckField, ckProperty, ckEvent});
  S[cmiProperty].Visible = Options.SupportedTargets.Contains(ckProperty);
  S[cmiProperty].Enabled = Targets.Contains(ckProperty) && SourceIn({ckField, ckMethod});
  // A class does not accept module procedures as children: the targets are not asked here.
  S[cmiProcedure].Visible = Options.SupportedTargets.Contains(ckProcedure);
  // ClassKindContent takes the place of the Accepted test used for the other targets. The source
  // set also holds ckProcedure itself, unlike the sets above, which leave out their own target.
  S[cmiProcedure].Enabled =
      Options.SupportedTargets.Contains(ckProcedure) && ClassKindContent && SourceIn({ckProcedure, ckMethod});
  // Breaking up has no target kind to test, so only the source counts; Visible keeps its initial
  // value.
  S[cmiBreakupProperty].Enabled = SourceIn({ckProperty, ckEvent});
  return S;
}

// A conversion needs one source kind for the whole selection. Two fields give ckField; a field and
// a method give ckNone, as does an empty selection, and ConvertMenuStates then disables every
// conversion.
TCodeItemKind CommonConversionSource(const std::vector<TCodeItemKind>& Kinds) {
  if (Kinds.empty()) return ckNone;
  const TCodeItemKind First = Kinds.front();
  return std::all_of(Kinds.begin(), Kinds.end(), [First](TCodeItemKind K) { return K == First; }) ? First : ckNone;
}

// --- wiring ---------------------------------------------------------------------------------

void TKvExplorerForm::CreateRefactorHandlers() {
  // Binds Handler to the action called Name. A later call with the same name would replace the
  // earlier handler, since OnExecute holds a single function.
  const auto On = [this](const char* Name, std::function<void()> Handler) {
    // The lookup yields null for a name that is not in FActions, so a misspelt name is caught here
    // at start-up and not when the user triggers the command.
    TCustomAction* A = FActions.value(QLatin1StringView(Name));
    KYX_ASSERT_MSG(A, QLatin1StringView(Name) + QStringLiteral(" is no explorer action"));
    A->OnExecute = [Handler = std::move(Handler)](TObject*) { Handler(); };
  };
  On("CopyMembersToAction", [this] { DoCopyTo(false); });
  On("MoveMembersToAction", [this] { DoCopyTo(true); });
  On("ExtractClassAction", [this] { DoExtractClass(clClass); });
  On("ExtractInterfaceAction", [this] { DoExtractClass(clInterface); });
  On("ExtractRecordAction", [this] { DoExtractClass(clRecord); });
  On("FactoryMethodAction", [this] {
    if (RefreshWhenStale()) return;
    auto* C = dynamic_cast<TClassItem*>(GetSelectedClass());
    // Both conditions must hold: the module's editor offers refactorings and the selected
    // container is a class. Otherwise the command does nothing.
    if (IRefactoringModuleEditor* E = GetRefactoringEditor(); E && C) E->AddFactoryMethod(C);
  });
  On("ParamObjectAction", [this] {
    if (RefreshWhenStale()) return;
    TCodeItem* Focused = GetFocusedMember();
    if (IRefactoringModuleEditor* E = GetRefactoringEditor(); E && Focused) E->IntroduceParamObject(Focused);
  });
  On("MethodObjectAction", [this] {
    if (RefreshWhenStale()) return;
    // Narrower than the parameter commands, which pass on any focused member: here the cast drops
    // whatever is not a TMethodItem.
    auto* M = dynamic_cast<TMethodItem*>(GetFocusedMember());
    if (IRefactoringModuleEditor* E = GetRefactoringEditor(); E && M) E->ReplaceMethodWithMethodObject(M);
  });
  On("RenameParamAction", [this] {
    if (RefreshWhenStale()) return;
    TCodeItem* Focused = GetFocusedMember();
    if (IRefactoringModuleEditor* E = GetRefactoringEditor(); E && Focused) E->RenameParam(Focused);
  });
  On("RearrangeAction", [this] { RearrangeActionExecute(); });
  // The two direct sorts pass false and so run without an edit batch opened by the frame;
  // RearrangeActionExecute passes true.
  On("SortCurrentAction", [this] { RearrangeSelected(TRearrangeSortProc(KyxDefaultSortProc), false); });
  On("ImplementationLikeInterfaceAction",
     [this] { RearrangeSelected(TRearrangeSortProc(SortImplementationLikeInterfaceProc), false); });
  On("SortAllClassesAction", [this] {
    if (RefreshWhenStale()) return;
    // The flag is the only difference between this command and SortClassesAndModuleAction, which
    // passes true.
    if (TModuleEditor* E = GetModuleEditor()) E->DefaultSortAllClasses(false);
  });
  On("SortClassesAndModuleAction", [this] {
    if (RefreshWhenStale()) return;
    if (TModuleEditor* E = GetModuleEditor()) E->DefaultSortAllClasses(true);
  });
  On("CheckSortingAction", [this] { CheckSortingActionExecute(); });
  On("NormalizeLocalsAction", [this] { NormalizeLocalsActionExecute(); });
  On("NormalizeUsesClauseAction", [this] { NormalizeUsesClauseActionExecute(); });
  On("RearrangeModeAction", [this] { RearrangeModeActionExecute(); });
  On("RearrangeImplModeAction", [this] { RearrangeImplModeActionExecute(); });
  On("MoveUpAction", [this] { MoveEntity(false); });
  On("MoveDownAction", [this] { MoveEntity(true); });

  const struct {
    const char* Name;
    const char* Hint;
  } Hints[] = {
      {"RearrangeModeAction",
       "@Toggle Rearrange Mode|In rearrange mode you can use drag & drop\\N\\Lin the explorer window to rearrange "
       "(move) \\N\\Lmembers.\\N\\L\\N\\LComments and attributes are moved with the entity."},
      {"RearrangeImplModeAction",
       "@Toggle Rearrange Implementation Mode|Pascal: the Implementation Rearrange mode \\N\\Lallows rearranging "
       "(moving) method implementations."},
      {"CopyMembersToAction", "@Copy to...|Copy selected members to a \\N\\Lclass in this module."},
      {"MoveMembersToAction", "@Move to...|Move selected members to a \\N\\Ldifferent class in this module."},
      {"ExtractClassAction", "@Extract Class|Create a new class in this module \\N\\Lcontaining the selected members."},
      {"ExtractInterfaceAction",
       "@Extract Interface|Create a new interface in this module \\N\\Lcontaining the selected "
       "members.\\N\\L\\N\\LClass members are automatically converted\\N\\Lto interface members and method "
       "\\N\\Limplementations are automatically cleared."},
      {"ParamObjectAction",
       "@Introduce Parameter Object|Creates a new class containing a property for each \\N\\Lparameter in the "
       "selected method's parameter list.\\N\\LAdds a new parameter to the method of this \\N\\Lparameter class "
       "type.\\N\\L\\N\\LUsed to wrap up long parameter lists in a class."},
      {"MethodObjectAction",
       "@Replace Method with Method Object|Used to replace a large method with a class. \\N\\LThis class then allows "
       "further refactoring.\\N\\LMethod local vars are converted to class fields."},
  };
  // The result is used without a null test, which holds because On has already looked up each of
  // these names above. A hint for an action not bound there needs its own check.
  for (const auto& H : Hints) FActions.value(QLatin1StringView(H.Name))->SetHint(QLatin1StringView(H.Hint));

  // The move commands show only while a rearrange mode is on.
  for (const char* Name : {"RearrangeModeAction", "RearrangeImplModeAction"})
    FActions.value(QLatin1StringView(Name))->setCheckable(true);
  // Matches the initial state without a rearrange mode; SetRearrangeMode shows both actions once a
  // mode is turned on.
  for (const char* Name : {"MoveUpAction", "MoveDownAction"}) FActions.value(QLatin1StringView(Name))->SetVisible(false);

  // The "Convert to" items get their names and tags (the target kinds) and their handlers.
  if (FConvertToMenu) {
    // Counts the matched captions so that the assertion after the loop can tell whether the menu
    // and the table still agree.
    int Named = 0;
    for (QAction* Item : FConvertToMenu->actions()) {
      for (const TConvertItemDef& Def : ConvertItems) {
        if (Item->isSeparator() || Item->text() != QLatin1StringView(Def.Caption)) continue;
        ++Named;
        Item->setObjectName(QLatin1StringView(Def.Name));
        // A copy, so that the handler below captures the plain value and not the loop's reference.
        const TCodeItemKind Kind = Def.Kind;
        if (Kind == ckNone) {
          connect(Item, &QAction::triggered, this, GuardedSlot([this] { BreakupPropertyItemClick(); }));
        } else {
          Item->setData(int(Kind));
          connect(Item, &QAction::triggered, this, GuardedSlot([this, Kind] { ConvertMember(Kind); }));
        }
      }
    }
    // Five rows need exactly five matches. A missing caption gives four and a caption occurring
    // twice gives six; both trip the assertion.
    KYX_ASSERT_MSG(Named == int(std::size(ConvertItems)), QStringLiteral("\"Convert to\" lacks an item"));
    // The states are set on each opening, because selection, content and editor may have changed
    // since the last one.
    connect(FConvertToMenu, &QMenu::aboutToShow, this, GuardedSlot([this] { ConvertItemClick(); }));
  }
  if (QMenu* OrderBy = FindSubMenu(QStringLiteral("MembersOrderByItem")))
    connect(OrderBy, &QMenu::aboutToShow, this, GuardedSlot([this] { MembersOrderByPopupPopup(); }));
}

// The frame owns the observer, and the callback captures the frame, so the observer must not
// outlive it.
void TKvExplorerForm::CreateSortOptionsObserver() {
  FSortOptionsObserver = std::make_unique<TSortingOptionsObserver>();
  FSortOptionsObserver->OnChange = [this](TSourceLanguageKind Language) { SortOptionsChange(Language); };
}

// Changes to another language's options leave the tree alone, as do changes that arrive while the
// frame is being destroyed or has no language.
void TKvExplorerForm::SortOptionsChange(TSourceLanguageKind Language) {
  if (FDestroying || !FLanguage || FLanguage->LanguageKind() != Language) return;
  RebuildContents();
}

// --- conversion -----------------------------------------------------------------------------

TCodeItemKind TKvExplorerForm::GetConversionSource() const {
  TModuleEditor* E = FModuleLink ? FModuleLink->GetModuleEditor() : nullptr;
  // Editors that convert several members at once need the common kind of the whole selection; the
  // others, and a link without an editor, go by the focused member. ConvertMember makes the same
  // distinction, so the menu state describes the members that will really be handed over.
  if (E && E->ConversionOptions().MultipleSelection) {
    std::vector<TCodeItemKind> Kinds;
    for (const TCodeItem* Item : GetSelectedMembers(msmDefault, false)) Kinds.push_back(Item->Kind());
    return CommonConversionSource(Kinds);
  }
  const TCodeItem* Focused = GetFocusedMember();
  return Focused ? Focused->Kind() : ckNone;
}

void TKvExplorerForm::ConvertItemClick() {
  if (!FConvertToMenu) return;
  TModuleEditor* E = FModuleLink ? FModuleLink->GetModuleEditor() : nullptr;
  // Without an editor the default options apply, so the menu can still be filled in without a
  // special case.
  const TMemberConversionOptions Options = E ? E->ConversionOptions() : TMemberConversionOptions{};
  TSourceLanguage* L = FLanguage ? FLanguage : DefaultLanguage;
  const TClassifierKind* Classifier = L ? L->ClassifierKind(FCurContent) : nullptr;
  // No classifier for the current content means an empty set, which disables the Field, Method and
  // Property items whatever the source is.
  const TCodeItems Accepted = Classifier ? Classifier->AcceptedChildren() : TCodeItems{};
  const TConvertMenuStates States =
      ConvertMenuStates(GetConversionSource(), Options, Accepted, IsClassKindKind(FCurContent));
  // Actions whose object name is not in the table, such as separators, keep their state.
  for (QAction* Item : FConvertToMenu->actions())
    for (size_t I = 0; I < std::size(ConvertItems); ++I)
      if (Item->objectName() == QLatin1StringView(ConvertItems[I].Name)) {
        Item->setVisible(States[I].Visible);
        Item->setEnabled(States[I].Enabled);
      }
}

void TKvExplorerForm::ConvertMember(TCodeItemKind TargetKind) {
  if (RefreshWhenStale()) return;
  auto* C = dynamic_cast<TClassItem*>(GetSelectedClass());
  if (!C) return;
  TModuleEditor* E = GetModuleEditor();
  IRefactoringModuleEditor* R = GetRefactoringEditor();
  // Both interfaces are needed: the module editor tells whether several members may be converted,
  // the refactoring editor does the conversion.
  if (!E || !R) return;
  if (E->ConversionOptions().MultipleSelection) {
    // The editor gets a pointer to this local list, so it is valid only for the duration of the
    // call.
    TList Members = ToList(GetSelectedMembers(msmDefault, false));
    // Counted before the conversion starts, so an attempt that raises is counted too.
    CountOperation(QStringLiteral("Convert Member"), FLanguage);
    R->ConvertMembers(C, &Members, TargetKind);
  } else if (TCodeItem* Focused = GetFocusedMember()) {
    CountOperation(QStringLiteral("Convert Member"), FLanguage);
    R->ConvertMember(C, Focused, TargetKind);
  }
}

// Works on the focused member alone, even when the menu state came from a multiple selection.
// Anything that is not a TPropertyItem is ignored.
void TKvExplorerForm::BreakupPropertyItemClick() {
  if (RefreshWhenStale()) return;
  auto* Prop = dynamic_cast<TPropertyItem*>(GetFocusedMember());
  if (!Prop) return;
  if (TModuleEditor* E = GetModuleEditor()) E->BreakupProperty(Prop);
}

// --- copy, move, extract --------------------------------------------------------------------

void TKvExplorerForm::DoCopyTo(bool DoMove) {
  if (RefreshWhenStale()) return;
  TModuleEditor* E = GetModuleEditor();
  TEditSynchronizer* Sync = FModuleLink ? FModuleLink->Synchronizer() : nullptr;
  // Checked before the batch is opened, since the batch is built on the synchronizer by reference.
  if (!E || !Sync) return;
  // One edit for the whole command; it closes also when the operation raises.
  const TEditBatch Batch(*Sync, false, false);
  TCodeItem* Parent = nullptr;
  std::vector<TCodeItem*> Members;
  // Fills Parent and Members from the current selection. Parent may stay null or be something
  // other than a container, and the next test ends the command in both cases.
  GetImplicitParentAndMembers(Parent, Members, true);
  if (!Parent || !IsContainerKind(Parent->Kind())) return;
  std::unique_ptr<TKvSelectTargetForm> Dialog(TBaseForm::Create<TKvSelectTargetForm>());
  Dialog->setWindowTitle(DoMove ? QStringLiteral("Move To") : QStringLiteral("Copy To"));
  Dialog->SetDsgnInterface(GetDsgnInterface());
  Dialog->SetModule(GetModule());
  Dialog->SetBlockSource(DoMove);
  Dialog->SetSource(Parent);
  KvSelectTargetForm = Dialog.get();
  // Cancelling returns from here; the batch then closes with no change made by this command.
  if (!Dialog->Execute()) return;
  // Must be read before the reset below destroys the dialog.
  TCodeItem* Target = Dialog->GetTarget();
  // The dialog is gone before the editor starts changing the module.
  Dialog.reset();
  if (!Target) return;
  TList List = ToList(Members);
  E->CopyItemsToTarget(Parent, Target, &List, DoMove, true, nullptr);
}

void TKvExplorerForm::DoExtractClass(TClassKind Kind) {
  if (RefreshWhenStale()) return;
  TCodeItem* Parent = nullptr;
  std::vector<TCodeItem*> Members;
  GetImplicitParentAndMembers(Parent, Members, true);
  if (!Parent || !IsContainerKind(Parent->Kind())) return;
  TModuleEditor* E = GetModuleEditor();
  IClassModuleEditor* C = GetClassEditor();
  if (!E || !C) return;
  // An enumeration's members are refused by the module editor (not implemented).
  const TCodeItemMask Mask =
      Parent->Kind() == ckModule || Parent->Kind() == ckNameSpace ? cimNameSpaceMembers : cimClassMembers;
  TList List = ToList(Members);
  TStringList Text;
  // The members are carried over as source text. The mask follows the parent: members of a module
  // or namespace are gathered as namespace members, those of other containers as class members.
  E->CopyItemsToStrings(Mask, Parent, &List, Text);
  QString Ancestor;
  // The ancestor comes from the classifier of the new kind, not from the source container:
  // extracting an interface from a class asks for the default ancestor of interfaces. Without a
  // language or classifier the ancestor stays empty.
  if (FLanguage)
    if (const TClassifierKind* Classifier = FLanguage->ClassifierKind(Kind)) Ancestor = Classifier->DefaultAncestor();
  // Only adds the new type built from Text; this method does not remove the source members.
  C->AddClass(GetModule(), Kind, Ancestor, &Text);
}

// --- sorting and rearranging ----------------------------------------------------------------

void TKvExplorerForm::RearrangeSelected(const TRearrangeSortProc& SortProc, bool InOneEdit) {
  if (RefreshWhenStale()) return;
  TCodeItem* Item = GetSelectedContents();
  if (!Item) return;
  IPascalModuleEditor* P = GetAsPascalEditor();
  if (!P) return;
  // Without a batch no synchronizer is needed, so this path also works when the link has none; the
  // path below gives up in that case.
  if (!InOneEdit) {
    P->Rearrange(Item, SortProc);
    return;
  }
  TEditSynchronizer* Sync = FModuleLink ? FModuleLink->Synchronizer() : nullptr;
  if (!Sync) return;
  // The batch closes also when the operation raises.
  const TEditBatch Batch(*Sync, false, false);
  P->Rearrange(Item, SortProc);
}

// Hands the ordering to RearrangeFormSortItems in place of a fixed sort procedure, and asks for
// one edit around the whole operation.
void TKvExplorerForm::RearrangeActionExecute() { RearrangeSelected(TRearrangeSortProc(RearrangeFormSortItems), true); }

void TKvExplorerForm::CheckSortingActionExecute() {
  if (RefreshWhenStale()) return;
  TModuleItem* Module = GetModule();
  // GetModule may answer with the NullModule placeholder as well as with null; in both cases there
  // is nothing to check.
  if (!Module || Module == NullModule()) return;
  TSortingHintsExtractor::ShowSortedStatus(Module, GetDsgnInterface());
}

void TKvExplorerForm::NormalizeLocalsActionExecute() {
  if (RefreshWhenStale()) return;
  std::vector<TCodeItem*> Routines = GetSelectedMembers(msmDefault, false);
  // A selection may mix kinds, so items that are not routines are dropped and the rest still go
  // through. If nothing is left, the editor is not called.
  std::erase_if(Routines, [](const TCodeItem* Item) { return !IsRoutineItem(Item); });
  if (Routines.empty()) return;
  TList List = ToList(Routines);
  if (IPascalModuleEditor* P = GetAsPascalEditor()) P->NormalizeLocalVars(&List);
}

void TKvExplorerForm::NormalizeUsesClauseActionExecute() {
  if (RefreshWhenStale()) return;
  // Asks for msmAllEntities, where the other commands here use msmDefault, and then keeps only the
  // uses clauses.
  std::vector<TCodeItem*> Clauses = GetSelectedMembers(msmAllEntities, false);
  std::erase_if(Clauses, [](const TCodeItem* Item) { return Item->Kind() != ckUses; });
  if (Clauses.empty()) return;
  TList List = ToList(Clauses);
  if (IPascalModuleEditor* P = GetAsPascalEditor()) P->NormalizeUsesClauses(&List, false);
}

// --- the rearrange modes --------------------------------------------------------------------

void TKvExplorerForm::SetRearrangeMode(TExplorerRearrangeMode Value) {
  // Setting the mode that is already on must not clear the search text or filter the list again.
  if (Value == FRearrangeMode) return;
  // Searching and rearranging exclude each other: the search text goes first, so that the
  // search bar's own reaction to its text sees the mode still unchanged.
  if (Value != xrmDisabled && FMemberSearchEdit && !FMemberSearchEdit->text().isEmpty()) FMemberSearchEdit->clear();
  // Must be set before FilterChange below, so that the filtering runs under the new mode.
  FRearrangeMode = Value;
  // Both toggles are set from the one value, so at most one is checked. Going from xrmInterface
  // straight to xrmImplementation unchecks the first, checks the second and leaves the move
  // commands visible.
  FActions.value(QStringLiteral("RearrangeModeAction"))->SetChecked(Value == xrmInterface);
  FActions.value(QStringLiteral("RearrangeImplModeAction"))->SetChecked(Value == xrmImplementation);
  for (const char* Name : {"MoveUpAction", "MoveDownAction"})
    FActions.value(QLatin1StringView(Name))->SetVisible(Value != xrmDisabled);
  FilterChange(this);
}

void TKvExplorerForm::RearrangeModeActionExecute() {
  // Choosing the mode that is on turns it off; choosing it while the implementation mode is on
  // switches over directly.
  SetRearrangeMode(FRearrangeMode == xrmInterface ? xrmDisabled : xrmInterface);
  // A checkable action toggles itself when triggered; its state follows the mode.
  FActions.value(QStringLiteral("RearrangeModeAction"))->SetChecked(FRearrangeMode == xrmInterface);
}

void TKvExplorerForm::RearrangeImplModeActionExecute() {
  // For other languages, or with no language, the request is dropped and the mode stays as it was.
  if (FLanguage && FLanguage->LanguageKind() == lanPascal)
    SetRearrangeMode(FRearrangeMode == xrmImplementation ? xrmDisabled : xrmImplementation);
  // Stands outside the language test on purpose: the click has already toggled the action, so the
  // check mark must be put back even when the mode was refused.
  FActions.value(QStringLiteral("RearrangeImplModeAction"))->SetChecked(FRearrangeMode == xrmImplementation);
}

void TKvExplorerForm::MoveEntity(bool Down) {
  if (RefreshWhenStale()) return;
  TCodeItem* Item = GetFocusedMember();
  if (!Item) return;
  // In the implementation mode the focused declaration stands for its implementation, which is
  // moved in its place. An item without one is moved itself.
  if (FRearrangeMode == xrmImplementation)
    if (auto* Proc = dynamic_cast<TProcItem*>(Item); Proc && Proc->Impl()) Item = Proc->Impl();
  TModuleEditor* E = GetModuleEditor();
  if (!E) return;
  if (Down)
    E->MoveItemDown(Item);
  else
    E->MoveItemUp(Item);
}

void TKvExplorerForm::MembersOrderByPopupPopup() {
  // The menu items carry their sort mode as an integer, hence the cast for the comparison.
  const int Current = int(JarnexOptions()->DetailsSortMode());
  // The same choices appear in a pop-up and in a submenu, and both are brought up to date
  // whichever is opening. Either may be missing.
  for (QMenu* Menu : {FMembersOrderByPopup, FindSubMenu(QStringLiteral("MembersOrderByItem"))}) {
    if (!Menu) continue;
    // Items without data carry no sort mode, so their check state is left alone; without this test
    // an invalid value would read as 0 and could match a mode.
    for (QAction* Item : Menu->actions())
      if (Item->data().isValid()) Item->setChecked(Item->data().toInt() == Current);
  }
}

}  // namespace kyx
