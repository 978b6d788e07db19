// The explorer frame's action enabling, in-place editing, language and module access.
#include "IDEExplorer/Explorer/ExplorerFrm.h"

#include "Controls/ASListView.h"
#include "Controls/ASTreeView.h"
#include "Controls/ActionStates.h"
#include "Editing/KyxHistories.h"
#include "Editing/ModuleEditors.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParseMessages.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/Explorer/VisibilityFilters.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "World/DebugLog.h"

namespace kyx {

// Turns the frame's state into plain inputs for the rule functions, applies their answers to the
// actions, and handles in-place editing, language changes and access to the module link. The two
// input methods only read state; the two update methods apply the answers and do nothing during
// destruction. SetLanguage passes through LanguageChange, which empties the content before it
// rebuilds the views for the new language. The getters for the module, class, refactoring and
// Pascal editors run CheckLanguage first, so the frame must have taken over the link's language
// before a command asks for one of them.
TContentsRuleInput TKvExplorerForm::ContentsRuleInput() const {
  TContentsRuleInput In;
  TTreeNode* Node = FContentsTree->Selected();
  auto* Item = Node ? static_cast<TCodeItem*>(Node->Data()) : nullptr;
  In.Kind = Item ? Item->Kind() : ckNone;
  In.CustomKind = GetCustomItemKind(Item);
  In.ContentKind = FCurContent;
  if (TMessagesItem* Messages = GetSelectedMessages()) In.MessagesCategory = Messages->Category();
  // The test for ckNone comes first, so the module is not asked for its type while no content is
  // shown.
  In.ModulePresent = FCurContent != ckNone && GetModule()->ModuleType() != mtNone;
  In.DesignerClass = IsDesignerClass();
  if (TDesignerInterface* Designer = GetDsgnInterface()) In.Capabilities = Designer->Capabilities();
  TSourceLanguage* L = FLanguage ? FLanguage : DefaultLanguage;
  if (L) {
    TClassifierKind* Classifier = L->ClassifierKind(In.Kind);
    In.KindSupportsInheritance = Classifier && Classifier->SupportsInheritance();
    In.LanguageSupportsAttributes = L->SupportsAttributes();
    for (const char* Wizard : {"TModuleResStrWizard", "TMultiFileStringWizard"}) {
      const TModuleEditorWizardClassRef* Ref = TModuleEditor::WizardClass(QLatin1StringView(Wizard));
      if (Ref && Ref->SupportedLanguages().Contains(L->LanguageKind())) In.RegisteredWizards << QLatin1StringView(Wizard);
    }
  }
  // The order of the tests matters: the manager is asked for its position only once it exists, and
  // the position for its file only once it is not null.
  In.LastEditPositionValid = KyxHistoryManagerExists() && KyxHistoryManager().LastEditPosition() &&
                             KyxHistoryManager().LastEditPosition()->ValidFileRef();
  return In;
}

void TKvExplorerForm::UpdateContentsActions() {
  if (FDestroying) {
    OutputDebugStr(QStringLiteral("UpdateContentsActions Entered while destroying"), 0);
    return;
  }
  OutputDebugStr(QStringLiteral("UpdateContentsActions Enter"), 0);
  const TActionRuleResults Results = ContentsActionRules(ContentsRuleInput());
  ApplyActionRules(Results, [this](const QString& Name) { return FindAction(Name); });
  // The one menu item the rules name.
  if (const TActionRuleResult* Item = FindRuleResult(Results, QStringLiteral("ModuleStringWizardItem"));
      Item != nullptr && Item->Visible && FModuleStringWizardItem != nullptr)
    FModuleStringWizardItem->setVisible(*Item->Visible);
}

TDetailsRuleInput TKvExplorerForm::DetailsRuleInput() const {
  TDetailsRuleInput In;
  In.ContentKind = FCurContent;
  In.CustomKind = FCurCustomKind;
  TSourceLanguage* L = FLanguage ? FLanguage : DefaultLanguage;
  if (L) {
    if (TClassifierKind* Classifier = L->ClassifierKind(FCurContent)) {
      In.Accepted = Classifier->AcceptedChildren();
      In.HasImplementation = Classifier->HasImplementation();
      In.SupportsInheritance = Classifier->SupportsInheritance();
    }
    In.LanguageSupportsAttributes = L->SupportsAttributes();
  }
  // Whatever the classifier of ckNone accepts is dropped, so that without content the rules see no
  // child kind that could be added.
  if (FCurContent == ckNone) In.Accepted = {};
  In.RefactoringEditorAvailable = FModuleLink && FModuleLink->AsRefactoringEditor() != NullRefactoringEditor();
  In.Focused = FocusedMemberFacts(GetFocusedMember());
  In.SelectedCount = FDetailsList->SelCount();
  In.RowCount = FDetailsList->Items().Count();
  In.RearrangeOn = FRearrangeMode != xrmDisabled;
  return In;
}

void TKvExplorerForm::UpdateDetailsActions() {
  if (FDestroying || !FDetailsList) return;
  ApplyActionRules(DetailsActionRules(DetailsRuleInput()), [this](const QString& Name) { return FindAction(Name); });
}

void TKvExplorerForm::SetInplaceEditing(bool Value) {
  // Setting the same value again returns here, so saving and restoring the shortcuts strictly
  // alternate.
  if (Value == FInplaceEditing) return;
  FInplaceEditing = Value;
  // The status objects are made at the first change, one for each action list known by then, and
  // are reused afterwards.
  if (FListStates.empty())
    for (const auto& [List, Actions] : FActionLists) {
      FListStates.push_back(std::make_unique<TActionListStatus>());
      FListStates.back()->SetActionList(Actions);
    }
  for (const std::unique_ptr<TActionListStatus>& State : FListStates) {
    if (Value)
      State->SaveShortcuts(true);
    else
      State->RestoreShortcuts();
  }
}

// --- language -------------------------------------------------------------------------------

void TKvExplorerForm::SetLanguage(TSourceLanguage* Value) {
  // A null value passes this test even when the default language is already set, so
  // SetLanguage(nullptr) forces a full LanguageChange.
  if (Value == FLanguage && Value) return;
  FLanguage = Value ? Value : DefaultLanguage;
  OutputDebugStr(QStringLiteral("EXPLORER: switching to %1").arg(QLatin1StringView(FLanguage->ClassName())), 0);
  LanguageChange(this);
}

void TKvExplorerForm::CheckLanguage() const {
  if (!FModuleLink) return;
  TSourceLanguage* L = FModuleLink->GetLanguage();
  // A link without a language counts as the default language, the same mapping SetLanguage uses;
  // otherwise such a module would abort each command. Abort raises, so the getters do not return
  // an editor for a language the frame does not show.
  if ((L ? L : DefaultLanguage) != FLanguage) Abort();
}

void TKvExplorerForm::LanguageChange(TObject*) {
  // The content shown so far was of the old language.
  SetCurContent(ckNone, xckNone);
  TExplorerReferenceHost::SetLanguage(FLanguage);
  // The filter runs once, when the lock drops.
  LockFilter();
  try {
    if (FVisibilityController && FLanguage) FVisibilityController->SetLanguage(FLanguage->LanguageKind());
    if (FDetails && FLanguage) FDetails->SetLanguage(FLanguage->LanguageKind());
    if (FTreeState) RebuildContents();
    RebuildVisibilityMenu();
    // Rebuilding the tree may already have selected something; the default container is chosen
    // only while the content is still empty.
    if (FTreeState && FCurContent == ckNone) SelectDefaultContainer();
    ApplyLanguageCommands();
  } catch (...) {
    // The lock must also be released when a rebuild raises, or the filter would stay off for good.
    UnLockFilter();
    throw;
  }
  UnLockFilter();
}

TModuleEditor* TKvExplorerForm::GetModuleEditor() const {
  CheckLanguage();
  return FModuleLink ? FModuleLink->GetModuleEditor() : nullptr;
}

IClassModuleEditor* TKvExplorerForm::GetClassEditor() const {
  CheckLanguage();
  return FModuleLink ? FModuleLink->AsClassEditor() : nullptr;
}

IRefactoringModuleEditor* TKvExplorerForm::GetRefactoringEditor() const {
  CheckLanguage();
  return FModuleLink ? FModuleLink->AsRefactoringEditor() : nullptr;
}

IPascalModuleEditor* TKvExplorerForm::GetAsPascalEditor() const {
  CheckLanguage();
  return FModuleLink ? FModuleLink->AsPascalEditor() : nullptr;
}

// Unlike the module editor getters this one does not check the language, so it also answers while
// frame and link disagree. It returns null without a link.
TEditorInterface* TKvExplorerForm::GetEditorInterface() const {
  return FModuleLink ? FModuleLink->EditorInterface() : nullptr;
}

TDesignerInterface* TKvExplorerForm::GetDsgnInterface() const { return FModuleLink ? FModuleLink->Designer() : nullptr; }

}  // namespace kyx
