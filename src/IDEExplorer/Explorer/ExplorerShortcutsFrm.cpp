/*
 * Edits the explorer's shortcuts on an options page, one action list at a time. LoadSettings
 * copies the action lists into snapshots, SetCurActions moves bindings between the current
 * snapshot and the bindings list, and ApplySettings writes the snapshots back and has the explorer
 * save them. The combo index, the snapshot index and FCurActions all mean the same list.
 * Initialize has to run before LoadSettings, because it creates the bindings list that the
 * snapshots are shown in.
 */
#include "IDEExplorer/Explorer/ExplorerShortcutsFrm.h"

#include "Controls/KeyBindFrames.h"
#include "IDEExplorer/Explorer/ExplorerFrm.h"
#include "Platform/Vcl/ActnList.h"
#include "World/FormStates.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kyx {

namespace {

class TExplorerShortcutsFormClass : public TOptionsFrameClassOf<TKyxExplorerShortcutsForm> {
public:
  TExplorerShortcutsFormClass()
      : TOptionsFrameClassOf(QStringLiteral("TKyxExplorerShortcutsForm"), QStringLiteral("Explorer Shortcuts"),
                             QStringLiteral("ExplorerShortcuts")) {}
  QString OptionsParent() const override { return QStringLiteral("KeyBindings"); }
};

// Reading and writing the form state share this list, so a property added here is both restored
// and stored.
const QStringList& StoredProperties() {
  static const QStringList names{QStringLiteral("SortOnCommand")};
  return names;
}

// The order must match the order in which LoadSettings adds the snapshots, because the combo index
// picks the snapshot.
const QStringList& ListCaptions() {
  static const QStringList captions{QStringLiteral("Contents (classes) commands"),
                                    QStringLiteral("Details (members) commands"), QStringLiteral("General commands"),
                                    QStringLiteral("Documentation commands")};
  return captions;
}

}  // namespace

TKyxExplorerShortcutsForm::TKyxExplorerShortcutsForm(QWidget* AParent) : TOptionsFrame(AParent) {
  setObjectName(QStringLiteral("KyxExplorerShortcutsForm"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FActionsCombo = new QComboBox(this);
  FActionsCombo->setObjectName(QStringLiteral("ActionsCombo"));
  FActionsCombo->addItems(ListCaptions());
  layout->addWidget(FActionsCombo);
  FFramePnl = new QWidget(this);
  FFramePnl->setObjectName(QStringLiteral("FramePnl"));
  auto* frameLayout = new QVBoxLayout(FFramePnl);
  frameLayout->setContentsMargins(0, 4, 0, 0);
  layout->addWidget(FFramePnl, 1);
  // Qt emits activated only for a choice by the user, so setting the index from code does not come
  // back here.
  connect(FActionsCombo, &QComboBox::activated, this, [this] { ActionsComboChange(); });
}

// Defined here because the header only forward-declares TActionListDataList, and unique_ptr needs
// the complete type to delete it.
TKyxExplorerShortcutsForm::~TKyxExplorerShortcutsForm() = default;

TOptionsFrameClass TKyxExplorerShortcutsForm::Class() {
  // Created on the first call and kept until the program ends, so the returned pointer stays valid
  // and is the same each time.
  static const TExplorerShortcutsFormClass instance;
  return &instance;
}

TActionListDataList& TKyxExplorerShortcutsForm::GetActionListData() {
  if (!FActionListData) FActionListData = std::make_unique<TActionListDataList>();
  return *FActionListData;
}

void TKyxExplorerShortcutsForm::SetComboItems(const QStringList& Items) {
  QStringList current;
  for (int i = 0; i < FActionsCombo->count(); ++i) current << FActionsCombo->itemText(i);
  // An unchanged list is left alone, which keeps the combo's current choice.
  if (current == Items) return;
  const QSignalBlocker blocker(FActionsCombo);
  FActionsCombo->clear();
  FActionsCombo->addItems(Items);
}

void TKyxExplorerShortcutsForm::Initialize() {
  TOptionsFrame::Initialize();
  FKeyBindingsFrame = TBaseFrame::Create<TKvKeyBindingsFrame>(FFramePnl);
  FKeyBindingsFrame->setObjectName(QStringLiteral("KeyBindingsFrame"));
  FFramePnl->layout()->addWidget(FKeyBindingsFrame);
  FKeyBindingsFrame->setVisible(KvExplorerForm != nullptr);
  FCurActions = -1;
  // Comes after the bindings list is created, so that a stored SortOnCommand reaches it through
  // SetSortOnCommand.
  FormStateStore().ReadCustomProperties(this, StoredProperties());
}

void TKyxExplorerShortcutsForm::LoadSettings() {
  TActionListDataList& data = GetActionListData();
  data.Clear();
  // With no list current, SetCurActions(0) below neither returns early nor commits the bindings
  // still on display, which belong to the old snapshots, into the new ones.
  FCurActions = -1;
  FExplorer = KvExplorerForm;
  if (FKeyBindingsFrame) FKeyBindingsFrame->setVisible(FExplorer != nullptr);
  if (FExplorer) {
    SetComboItems(ListCaptions());
    for (TActionList* list : {FExplorer->ActionListOf(xalContents), FExplorer->ActionListOf(xalDetails),
                              FExplorer->ActionListOf(xalMain), FExplorer->GetDocEditorActions()}) {
      // Every combo item has its snapshot, an empty one for a list that is not there.
      if (!list || !data.AddActionList(list)) data.Add(new TActionListData(nullptr));
    }
  } else {
    SetComboItems({QStringLiteral("Explorer must be visible to modify shortcuts.")});
  }
  // Without an explorer there are no snapshots: index 0 becomes current, but nothing is loaded and
  // CommitCurrent returns at its range check.
  SetCurActions(0);
}

void TKyxExplorerShortcutsForm::SetCurActions(int Value) {
  if (Value == FCurActions) return;
  // Must run before FCurActions changes, or the edits of the list being left would land in the
  // snapshot of the list being opened.
  CommitCurrent();
  FCurActions = Value;
  TActionListDataList& data = GetActionListData();
  if (FKeyBindingsFrame && Value >= 0 && Value < data.Count()) FKeyBindingsFrame->LoadFromStrings(data.Items(Value)->Shortcuts());
  if (Value >= 0 && Value < FActionsCombo->count()) {
    const QSignalBlocker blocker(FActionsCombo);
    FActionsCombo->setCurrentIndex(Value);
  }
}

void TKyxExplorerShortcutsForm::CommitCurrent() {
  if (!FKeyBindingsFrame || !FActionListData || FCurActions < 0 || FCurActions >= FActionListData->Count()) return;
  FKeyBindingsFrame->ApplyToStrings(FActionListData->Items(FCurActions)->Shortcuts());
}

void TKyxExplorerShortcutsForm::ActionsComboChange() { SetCurActions(FActionsCombo->currentIndex()); }

void TKyxExplorerShortcutsForm::ApplySettings() {
  // Edits in the bindings list reach their snapshot only on a commit, so the list on display needs
  // one before the snapshots are written out.
  CommitCurrent();
  // The snapshots belong to the explorer of LoadSettings: once it is gone they write nothing.
  if (FExplorer && FActionListData) {
    bool modified = false;
    FActionListData->ApplyShortcuts(modified);
  }
  FormStateStore().WriteCustomProperties(this, StoredProperties());
  // Follows ApplyShortcuts, so that the explorer saves the actions with their new shortcuts.
  if (FExplorer) FExplorer->SaveShortcuts();
}

bool TKyxExplorerShortcutsForm::SortOnCommand() const {
  // Once the bindings list exists its own setting counts; the field serves only until then.
  return FKeyBindingsFrame ? FKeyBindingsFrame->SortOnCommand() : FSortOnCommand;
}

void TKyxExplorerShortcutsForm::SetSortOnCommand(bool Value) {
  FSortOnCommand = Value;
  if (FKeyBindingsFrame) FKeyBindingsFrame->SetSortOnCommand(Value);
}

}  // namespace kyx
