// The font options as the frame and the explorer's window apply them.
#include "IDEExplorer/Explorer/ExplorerFrm.h"

#include <QFont>

namespace kyx {

void TKvExplorerForm::ApplyFontOptions(QWidget* Frame, const TJarnexOptions& Options) {
  if (Frame == nullptr) return;
  if (Options.DefaultFont()) {
    // A font that sets no property: every one comes from the parent, now and after changes.
    Frame->setFont(QFont());
    return;
  }
  QFont F = Frame->font();
  if (!Options.FontName().isEmpty()) F.setFamily(Options.FontName());
  if (Options.FontSize() > 0) F.setPointSize(Options.FontSize());
  // Every property is the frame's own: a later change of the parent's font is not followed.
  F.setResolveMask(QFont::AllPropertiesResolved);
  Frame->setFont(F);
}

}  // namespace kyx
