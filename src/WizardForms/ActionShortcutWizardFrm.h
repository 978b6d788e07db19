// The action list shortcut wizard's dialog ("Kyx ActionList Shortcut wizard"): the action lists
// found from the designer's root, named by their owner chains ("No TCustomActionList found"
// when there is none), and the key-bindings frame over snapshots of their actions. Switching
// lists keeps the frame's edits; OK writes every changed shortcut back to the designer, Cancel
// nothing. The frame's sort on the command name and the window's placement are kept in the
// form state store.
#pragma once

#include "WizardForms/WizardDialogs.h"
#include "Wizards/ShortcutWizards.h"

#include <memory>
#include <vector>

class QComboBox;

namespace kyx {

class TActionList;
class TActionListDataList;
class TDesignerInterface;
class TKvKeyBindingsFrame;

class TActionShortcutWizardForm : public TWizardDialog {
  Q_OBJECT
  Q_PROPERTY(bool SortOnCommand READ SortOnCommand WRITE SetSortOnCommand)
public:
  explicit TActionShortcutWizardForm(QWidget* AOwner = nullptr);
  ~TActionShortcutWizardForm() override;

  // Runs the dialog over the lists found in the designer; on OK the edited shortcuts go into
  // Lists, the changed ones are written to the designer and the answer is True.
  static bool Execute(TDesignerInterface& Designer, TDesignedActionLists& Lists);

  // Shows the lists (the first one chosen).
  void LoadLists(const TDesignedActionLists& Lists);
  // The frame's edits into the chosen snapshot, then every snapshot's shortcuts into Lists.
  void StoreLists(TDesignedActionLists& Lists);

  bool SortOnCommand() const;
  void SetSortOnCommand(bool Value);

  QComboBox* ListCombo() const { return FListCombo; }
  TKvKeyBindingsFrame* KeyBindingsFrame() const { return FKeyBindingsFrame; }

  void done(int Result) override;

private:
  void ListChanged(int Index);
  void StoreFrame();

  QComboBox* FListCombo;
  TKvKeyBindingsFrame* FKeyBindingsFrame;
  std::unique_ptr<TActionListDataList> FData;
  std::vector<std::unique_ptr<TActionList>> FActionLists;
  int FCurrent = -1;
};

// Start-up: the dialog answers the action shortcut wizard's dialog slot. Shutdown: the slot's
// default again.
void InitializeActionShortcutWizardFrm();
void FinalizeActionShortcutWizardFrm();

}  // namespace kyx
