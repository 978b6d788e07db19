// The bookmark an operation leaves in its edit result: the item at the cursor before a
// rewrite, so that the explorer can find it again in the new parse.
#include "Editing/ModuleEditors.h"

#include "Editing/EditResults.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/KyxHistories.h"
#include "Engine/ModuleItems.h"
#include "World/DebugLog.h"

namespace kyx {

void TModuleEditor::CaptureEditResultBookmark() {
  OutputDebugStr(QStringLiteral("CaptureEditResultBookmark"), 0);
  if (EditResult()->Bookmark()) return;
  TCodeItem* item = nullptr;
  // Without an editor cursor (a command of the explorer on a closed view) there is nothing to
  // keep, and the operation goes on.
  int line = 0;
  int column = 0;
  if (EditorInterface() && EditorInterface()->GetCursorPos(line, column)) item = GetItemAtCursor(false);
  std::unique_ptr<TKyxHistoryItem> bookmark =
      CreateEditResultBookmark(Module() ? Module()->FileName() : QString(), item);
  if (!bookmark) {
    OutputDebugStr(QStringLiteral("NIL bookmark captured"), 0);
    return;
  }
  OutputDebugStr(QStringLiteral("Bookmark captured: ") + bookmark->Caption(), 0);
  EditResult()->SetBookmark(std::move(bookmark));
}

}  // namespace kyx
