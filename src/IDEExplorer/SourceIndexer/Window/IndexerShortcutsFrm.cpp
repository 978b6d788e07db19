/*
 * Carries shortcuts between the indexer's actions and an editable list. LoadSettings takes
 * snapshots of two action lists, joins their lines and hands them to the bindings frame;
 * ApplySettings takes the edited lines back by position and lets the snapshots write them to the
 * actions. The snapshots stay in FActionListData between the two calls, so applying without an
 * earlier load does nothing. Initialize must come first, as it makes the frame both calls test
 * for.
 */
#include "IDEExplorer/SourceIndexer/Window/IndexerShortcutsFrm.h"

#include "Controls/KeyBindFrames.h"
#include "IDEExplorer/SourceIndexer/Window/SourceIndexerDM.h"
#include "Platform/Vcl/ActnList.h"
#include "World/FormStates.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kyx {

namespace {

class TIndexerShortcutsFormClass : public TOptionsFrameClassOf<TKyxIndexerShortcutsForm> {
public:
  TIndexerShortcutsFormClass()
      : TOptionsFrameClassOf(QStringLiteral("TKyxIndexerShortcutsForm"), QStringLiteral("Indexer Shortcuts"),
                             QStringLiteral("IndexerShortcuts")) {}
  QString OptionsParent() const override { return QStringLiteral("KeyBindings"); }
};

const QStringList& StoredProperties() {
  static const QStringList names{QStringLiteral("SortOnCommand")};
  return names;
}

// The shortcut lists of the snapshots one after the other.
void JoinShortcuts(TActionListDataList& Data, TStringList& Joined) {
  Joined.Clear();
  for (int i = 0; i < Data.Count(); ++i) {
    TStringList& part = Data.Items(i)->Shortcuts();
    // The object has to travel with its text, because ApplySettings copies back the objects and
    // not the texts.
    for (int j = 0; j < part.Count(); ++j) Joined.AddObject(part.Strings(j), part.Objects(j));
  }
}

}  // namespace

TKyxIndexerShortcutsForm::TKyxIndexerShortcutsForm(QWidget* AParent) : TOptionsFrame(AParent) {
  setObjectName(QStringLiteral("KyxIndexerShortcutsForm"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FHintPanel = new QLabel(QStringLiteral("Source Indexer window must be visible to assign shortcuts."), this);
  FHintPanel->setObjectName(QStringLiteral("HintPanel"));
  FHintPanel->setAlignment(Qt::AlignCenter);
  FHintPanel->setWordWrap(true);
  layout->addWidget(FHintPanel);
}

TKyxIndexerShortcutsForm::~TKyxIndexerShortcutsForm() = default;

TOptionsFrameClass TKyxIndexerShortcutsForm::Class() {
  // Made on the first call and kept until the process ends, so the returned pointer may be stored.
  static const TIndexerShortcutsFormClass instance;
  return &instance;
}

TActionListDataList& TKyxIndexerShortcutsForm::ActionListData() {
  if (!FActionListData) FActionListData = std::make_unique<TActionListDataList>();
  return *FActionListData;
}

void TKyxIndexerShortcutsForm::Initialize() {
  FKeyBindingsFrame = TBaseFrame::Create<TKvKeyBindingsFrame>(this);
  FKeyBindingsFrame->setObjectName(QStringLiteral("KeyBindingsFrame"));
  layout()->addWidget(FKeyBindingsFrame);
  FKeyBindingsFrame->setVisible(dmSourceIndexer() != nullptr);
  FHintPanel->setVisible(dmSourceIndexer() == nullptr);
  // Read after the frame exists, so that a stored value set through SetSortOnCommand also reaches
  // the frame.
  FormStateStore().ReadCustomProperties(this, StoredProperties());
}

void TKyxIndexerShortcutsForm::LoadSettings() {
  TdmSourceIndexer* dm = dmSourceIndexer();
  if (FKeyBindingsFrame) FKeyBindingsFrame->setVisible(dm != nullptr);
  FHintPanel->setVisible(dm == nullptr);
  if (!dm || !FKeyBindingsFrame) return;
  TActionListDataList& data = ActionListData();
  // Without this a second load would append the same two lists again.
  data.Clear();
  data.AddActionList(dm->ToolbarActions());
  data.AddActionList(dm->VisibleActions());
  TStringList joined;
  JoinShortcuts(data, joined);
  FKeyBindingsFrame->LoadFromStrings(joined);
}

void TKyxIndexerShortcutsForm::ApplySettings() {
  TdmSourceIndexer* dm = dmSourceIndexer();
  if (!dm || !FKeyBindingsFrame || !FActionListData) return;
  TActionListDataList& data = *FActionListData;
  TStringList joined;
  JoinShortcuts(data, joined);
  FKeyBindingsFrame->ApplyToStrings(joined);
  int line = 0;
  for (int i = 0; i < data.Count(); ++i) {
    TStringList& part = data.Items(i)->Shortcuts();
    for (int j = 0; j < part.Count() && line < joined.Count(); ++j, ++line) part.SetObjects(j, joined.Objects(line));
  }
  bool modified = false;
  data.ApplyShortcuts(modified);
  FormStateStore().WriteCustomProperties(this, StoredProperties());
  dm->SaveSettings();
}

bool TKyxIndexerShortcutsForm::SortOnCommand() const {
  // The frame's value counts once there is a frame; before that the field holds what was set.
  return FKeyBindingsFrame ? FKeyBindingsFrame->SortOnCommand() : FSortOnCommand;
}

void TKyxIndexerShortcutsForm::SetSortOnCommand(bool Value) {
  FSortOnCommand = Value;
  if (FKeyBindingsFrame) FKeyBindingsFrame->SetSortOnCommand(Value);
}

}  // namespace kyx
