#include "Controls/IntfCursor.h"

#include "Controls/KvShutters.h"

#include <QCursor>
#include <QGuiApplication>

namespace kyx {

void RegisterIntfCursors() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  Screen().SetCursors(crAddIntf, LoadCursorResource(QStringLiteral("CURSOR_ADDINTF")));
  Screen().SetCursors(crAddIntfWizard, LoadCursorResource(QStringLiteral("CURSOR_ADDINTFWIZARD")));
  Screen().SetCursors(crDragCopy, LoadCursorResource(QStringLiteral("CURSOR_DRAGCOPY")));
}

}  // namespace kyx
