/*
 * Enters three cursor resources under fixed numbers at start-up and resets the same numbers at
 * shutdown.
 */
#include "Controls/IntfCursor.h"

#include "Controls/KvShutters.h"

namespace kyx {

void RegisterIntfCursors() {
  RegisterCursorResources(
      {{crAddIntf, "CURSOR_ADDINTF"}, {crAddIntfWizard, "CURSOR_ADDINTFWIZARD"}, {crDragCopy, "CURSOR_DRAGCOPY"}});
}

void FinalizeIntfCursors() { ResetCursorResources({crAddIntf, crAddIntfWizard, crDragCopy}); }

}  // namespace kyx
