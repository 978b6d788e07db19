// The forms layer's answers to the questions of the message bus. A program with windows calls
// InitializeFormsDialogs at start-up; console programs and engine tests do not, so their
// questions keep their default answers and no window opens.
#pragma once

#include "World/Kyx.Messaging.h"

namespace kyx {

// Creates the process's dialog messaging handler with MessageDlg, CondMessageDlg,
// PopupChoiceMenu and ExecMenuChoice (replacing one created before).
void InitializeFormsDialogs();
// Frees that handler.
void FinalizeFormsDialogs();

// Pops up a menu of the choices, in order (disabled ones greyed), at the mouse position; answers
// whether an entry was chosen and sets Option to its value (0 when the menu was dismissed).
bool PopupChoiceMenu(const TDialogChoices& Choices, int& Option);

}  // namespace kyx
