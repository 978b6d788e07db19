/*
 * Saves and gives back two kinds of keyboard state: action shortcuts, kept by position in the
 * list, and button flags, kept with a guarded pointer to each button. Each save replaces the one
 * before, so a second save after clearing would record the cleared state; restore first. A restore
 * uses up its snapshot.
 */
#include "Controls/ActionStates.h"

#include "Controls/KindBtns.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Rtl/SysUtils.h"

#include <QPushButton>
#include <QWidget>

namespace kyx {

// --- TActionListStatus -------------------------------------------------------------------------

void TActionListStatus::SetActionList(TActionList* List) {
  if (List == FActionList) return;
  FActionList = List;
  // Positions in the old list mean nothing in the new one.
  FShortcuts.clear();
  FSaved = false;
}

void TActionListStatus::SaveShortcuts(bool ClearCurrent) {
  FShortcuts.clear();
  FSaved = false;
  if (!FActionList) return;
  const int count = FActionList->ActionCount();
  FShortcuts.reserve(size_t(count));
  for (int i = 0; i < count; ++i) FShortcuts.push_back(FActionList->Actions(i)->ShortCut());
  // Set only after the list was read, so a save without a list leaves nothing to restore.
  FSaved = true;
  if (ClearCurrent)
    for (int i = 0; i < count; ++i) FActionList->Actions(i)->SetShortCut(0);
}

void TActionListStatus::RestoreShortcuts() {
  if (!FSaved) return;
  FSaved = false;
  if (!FActionList) return;
  // Shortcuts saved for other actions must not land on the wrong ones.
  KYX_ASSERT(FActionList->ActionCount() == int(FShortcuts.size()), "The action list changed while its shortcuts were saved");
  for (int i = 0; i < FActionList->ActionCount(); ++i) FActionList->Actions(i)->SetShortCut(FShortcuts[size_t(i)]);
}

// --- TModalFormState ---------------------------------------------------------------------------

TModalFormState::TModalFormState(QWidget* Owner) : FRefControl(Owner) {}

void TModalFormState::SaveState(bool ClearCurrent) {
  FButtons.clear();
  FSaved = false;
  if (!FRefControl) return;
  // The search starts at the top-level window and goes through all levels below it, so buttons
  // outside the reference control's own branch are found too.
  QWidget* form = FRefControl->window();
  for (QPushButton* button : form->findChildren<QPushButton*>()) {
    auto* kind = qobject_cast<TKindButton*>(button);
    // A plain push button has no cancel role: kind is null and Cancel stays false.
    TButtonState state{button, button->isDefault(), kind && kind->Cancel()};
    if (!state.Default && !state.Cancel) continue;
    FButtons.push_back(state);
    if (ClearCurrent) {
      button->setDefault(false);
      if (kind) kind->SetCancel(false);
    }
  }
  FSaved = true;
}

void TModalFormState::RestoreState() {
  if (!FSaved) return;
  FSaved = false;
  // Works from the saved buttons and not from FRefControl, so naming another control in between
  // does not redirect the restore. Buttons deleted meanwhile are skipped.
  for (const TButtonState& state : FButtons) {
    if (!state.Button) continue;
    if (state.Default) state.Button->setDefault(true);
    if (state.Cancel)
      if (auto* kind = qobject_cast<TKindButton*>(state.Button.data())) kind->SetCancel(true);
  }
  FButtons.clear();
}

}  // namespace kyx
