// Check boxes and radio buttons of the editor pages driven by actions: the button shows the
// action's caption, enabled and checked state, and a click executes the action.
#pragma once

class QAbstractButton;

namespace kyx {

class TCustomAction;

// Links Button to Action for the button's life: the caption, hint, enabled and checked
// state follow the action; a click executes it (the button's own check state is then put back
// to the action's, so that the action decides).
void LinkButtonToAction(QAbstractButton* Button, TCustomAction* Action);

}  // namespace kyx
