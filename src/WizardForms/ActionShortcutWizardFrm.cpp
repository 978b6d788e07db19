/*
 * Lets the user edit the shortcuts of a designer's action lists on private copies and writes them
 * back only when the dialog ends with OK. Execute copies the designed lists into temporary action
 * lists, and FData keeps a set of shortcut strings for each. One key bindings frame serves
 * whichever list the combo box selects, so its content has to be stored before another list is
 * loaded or the results are collected. FCurrent tells which list the frame holds at the moment,
 * with -1 for none.
 */
#include "WizardForms/ActionShortcutWizardFrm.h"

#include "Controls/KeyBindFrames.h"
#include "Editing/EditorInterfaces.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/ActnList.h"
#include "World/AppExceptions.h"
#include "World/FormStates.h"

#include <QComboBox>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

namespace kyx {

namespace {

const QStringList& StoredProperties() {
  static const QStringList names{QStringLiteral("SortOnCommand")};
  return names;
}

}  // namespace

TActionShortcutWizardForm::TActionShortcutWizardForm(QWidget* AOwner)
    : TWizardDialog(AOwner), FData(std::make_unique<TActionListDataList>()) {
  setObjectName(QStringLiteral("ActionShortcutWizardForm"));
  setWindowTitle(QStringLiteral("Kyx ActionList Shortcut wizard"));
  setSizeGripEnabled(true);

  auto* layout = new QVBoxLayout(this);
  FListCombo = new QComboBox(this);
  FListCombo->setObjectName(QStringLiteral("ListCombo"));
  auto* listLbl = new QLabel(QStringLiteral("&ActionLists found in current designer"), this);
  listLbl->setBuddy(FListCombo);
  layout->addWidget(listLbl);
  layout->addWidget(FListCombo);
  FKeyBindingsFrame = TBaseFrame::Create<TKvKeyBindingsFrame>(this);
  FKeyBindingsFrame->setObjectName(QStringLiteral("KeyBindingsFrame"));
  layout->addWidget(FKeyBindingsFrame, 1);
  AddButtonRow(layout);

  connect(FListCombo, &QComboBox::currentIndexChanged, this, GuardedSlot([this](int Index) { ListChanged(Index); }));
  // Has to follow the creation of FKeyBindingsFrame, because SetSortOnCommand passes the value
  // straight to that frame.
  GuardedCall([this] { FormStateStore().ReadCustomProperties(this, StoredProperties()); });
  RestorePlacement(460, 420);
}

TActionShortcutWizardForm::~TActionShortcutWizardForm() {
  // The snapshots hold the lists by guarded pointers; the lists go first.
  FData.reset();
  FActionLists.clear();
}

// On cancel it returns before StoreLists, so the caller's Lists and the designer keep their old
// shortcuts.
bool TActionShortcutWizardForm::Execute(TDesignerInterface& Designer, TDesignedActionLists& Lists) {
  std::unique_ptr<TActionShortcutWizardForm> form(TBaseForm::Create<TActionShortcutWizardForm>());
  form->LoadLists(Lists);
  if (form->exec() != mrOk) return false;
  form->StoreLists(Lists);
  ApplyDesignedShortcuts(Designer, Lists);
  return true;
}

void TActionShortcutWizardForm::LoadLists(const TDesignedActionLists& Lists) {
  // With -1 the StoreFrame call inside ListChanged(0) below does nothing; an old index would write
  // the frame's previous content into a new list.
  FCurrent = -1;
  FData->Clear();
  FActionLists.clear();
  // Filling the combo box changes its current index; the blocker keeps ListChanged from running on
  // half-loaded data, so it is called by hand at the end.
  const QSignalBlocker blocker(FListCombo);
  FListCombo->clear();
  for (const TDesignedActionList& designed : Lists) {
    // Without an owner the actions are bound to no window: a shortcut typed here runs nothing.
    auto list = std::make_unique<TActionList>(nullptr);
    list->setObjectName(designed.Name);
    for (const TDesignerAction& designedAction : designed.Actions) {
      auto* action = new TAction(list.get());
      action->setObjectName(designedAction.Name);
      action->SetCaption(designedAction.Caption);
      action->SetCategory(designedAction.Category);
      action->SetShortCut(designedAction.ShortCut);
    }
    FData->AddActionList(list.get());
    FActionLists.push_back(std::move(list));
    FListCombo->addItem(designed.Title);
  }
  if (Lists.isEmpty()) {
    FListCombo->addItem(QStringLiteral("No TCustomActionList found"));
    FListCombo->setEnabled(false);
    FKeyBindingsFrame->setEnabled(false);
    FKeyBindingsFrame->LoadFromStrings(TStringList());
    return;
  }
  FListCombo->setEnabled(true);
  FKeyBindingsFrame->setEnabled(true);
  FListCombo->setCurrentIndex(0);
  ListChanged(0);
}

void TActionShortcutWizardForm::StoreFrame() {
  if (FCurrent < 0 || FCurrent >= FData->Count()) return;
  FKeyBindingsFrame->ApplyToStrings(FData->Items(FCurrent)->Shortcuts());
}

// Going from list 0 to list 2 stores the frame into 0, sets FCurrent to 2, then loads 2. An index
// of -1, or the placeholder entry while FData is empty, is ignored.
void TActionShortcutWizardForm::ListChanged(int Index) {
  if (Index < 0 || Index >= FData->Count()) return;
  StoreFrame();
  FCurrent = Index;
  FKeyBindingsFrame->LoadFromStrings(FData->Items(Index)->Shortcuts());
}

// Stores the frame first, as edits to the list on display have not reached FData yet. Results are
// matched by position, not by name, so LoadLists must have filled the form from the same Lists in
// the same order.
void TActionShortcutWizardForm::StoreLists(TDesignedActionLists& Lists) {
  StoreFrame();
  bool modified = false;
  FData->ApplyShortcuts(modified);
  for (qsizetype l = 0; l < Lists.size() && l < qsizetype(FActionLists.size()); ++l) {
    const TActionList& list = *FActionLists[size_t(l)];
    for (qsizetype a = 0; a < Lists[l].Actions.size() && a < list.ActionCount(); ++a)
      Lists[l].Actions[a].ShortCut = list.Actions(int(a))->ShortCut();
  }
}

bool TActionShortcutWizardForm::SortOnCommand() const { return FKeyBindingsFrame->SortOnCommand(); }

void TActionShortcutWizardForm::SetSortOnCommand(bool Value) { FKeyBindingsFrame->SetSortOnCommand(Value); }

// Accepting and rejecting both end here, so the sort setting is kept even after a cancel.
void TActionShortcutWizardForm::done(int Result) {
  GuardedCall([this] { FormStateStore().WriteCustomProperties(this, StoredProperties()); });
  TWizardDialog::done(Result);
}

void InitializeActionShortcutWizardFrm() {
  ActionShortcutDialogProc() = [](TDesignerInterface& Designer, TDesignedActionLists& Lists) {
    return TActionShortcutWizardForm::Execute(Designer, Lists);
  };
}

void FinalizeActionShortcutWizardFrm() { ActionShortcutDialogProc() = nullptr; }

}  // namespace kyx
