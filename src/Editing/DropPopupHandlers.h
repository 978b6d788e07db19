// The choice a paste or drop offers when it can be carried out in more than one way: a small
// menu of the ways at the mouse cursor. The menu goes out as the option-choice question of the
// message bus: in programs with windows the dialog handler shows it at the mouse position;
// without a listener the first enabled choice is taken, and tests script the answer.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "World/Kyx.Messaging.h"

#include <QString>
#include <vector>

namespace kyx {

// One way of carrying out the drop: the value returned when it is chosen, its caption, and
// whether it can be chosen.
struct TDropHandlerOption {
  int Option = 0;
  QString Caption;
  bool Enabled = true;
};
// The choices in menu order.
using TDropHandlerOptions = std::vector<TDropHandlerOption>;

// Appends a choice (enabled in the first form).
void AddDropOption(const QString& Caption, int Option, TDropHandlerOptions& Options);
void AddDropOption(const QString& Caption, int Option, bool Enabled, TDropHandlerOptions& Options);

class TDropPopupHandler : public TObject {
public:
  // No choice: False, Option untouched. One choice: its option (enabled or not), True, and no
  // menu. Several: the menu; Option becomes the chosen entry's option (0 when none was chosen)
  // and the result says whether one was chosen.
  static bool SelectOption(const TDropHandlerOptions& Options, int& Option);

  // One menu entry per choice, in order, with its caption, option and enabled state.
  void BuildPopup(const TDropHandlerOptions& Options);
  // The entry carrying Tag was clicked.
  void ItemClick(int Tag);

  bool Accepted() const { return FAccepted; }
  int Option() const { return FOption; }
  const TDialogChoices& Popup() const { return FPopup; }

private:
  // Shows the menu and waits until it is closed.
  void PopupAtCursor();

  bool FAccepted = false;
  TDialogChoices FPopup;
  int FOption = 0;
};

}  // namespace kyx
