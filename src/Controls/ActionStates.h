// Snapshots that let an in-place edit take the keys it needs for a while: the shortcuts of an
// action list's actions, and the default and cancel flags of a form's buttons. Both give back
// exactly what they saved.
#pragma once

#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/Menus.h"

#include <QPointer>
#include <vector>

class QPushButton;
class QWidget;

namespace kyx {

class TActionListStatus {
public:
  TActionListStatus() = default;
  TActionListStatus(const TActionListStatus&) = delete;
  TActionListStatus& operator=(const TActionListStatus&) = delete;

  TActionList* ActionList() const { return FActionList; }
  // The list whose actions are handled (not owned); a new list drops what was saved.
  void SetActionList(TActionList* List);
  // Remembers the shortcut of every action; with ClearCurrent the actions lose them.
  void SaveShortcuts(bool ClearCurrent);
  // Gives every action its saved shortcut back: only after a save; nothing without one. A list
  // that holds another number of actions than then is an assertion failure and gets nothing
  // back. The saved shortcuts are used up.
  void RestoreShortcuts();
  bool Saved() const { return FSaved; }

private:
  QPointer<TActionList> FActionList;
  std::vector<TShortCut> FShortcuts;
  bool FSaved = false;
};

class TModalFormState {
public:
  // Handles the form of Owner (until RefControl names another control).
  explicit TModalFormState(QWidget* Owner);
  TModalFormState(const TModalFormState&) = delete;
  TModalFormState& operator=(const TModalFormState&) = delete;

  // The control whose window (its form) is handled; the owner by default.
  QWidget* RefControl() const { return FRefControl; }
  void SetRefControl(QWidget* Value) { FRefControl = Value; }
  // Remembers every push button of the form that is a default or a cancel button (the cancel
  // role of the dialogs' kind buttons); with ClearCurrent those flags are cleared.
  void SaveState(bool ClearCurrent);
  // Sets the saved flags back (only after a save); the saved state is used up.
  void RestoreState();
  bool Saved() const { return FSaved; }

private:
  struct TButtonState {
    QPointer<QPushButton> Button;
    bool Default = false;
    bool Cancel = false;
  };
  QPointer<QWidget> FRefControl;
  std::vector<TButtonState> FButtons;
  bool FSaved = false;
};

}  // namespace kyx
