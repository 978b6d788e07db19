/*
 * Default behaviour of an editor page, plus the marking of a name label whose name is a duplicate
 * default name.
 */
#include "IDEExplorer/Editors/Kyx.BaseEditor.Frame.h"

#include "Editing/ModuleEditors.h"

#include <QLabel>

namespace kyx {

TBaseEditorFrame::TBaseEditorFrame(QWidget* AParent) : TBaseFrame(AParent) {}

TBaseEditorFrame::~TBaseEditorFrame() = default;

bool TBaseEditorFrame::ResolveDocMacro(const QString& /*Macro*/, QString& /*Value*/) { return false; }

void DetectDefaultName(const TCodeItem* Parent, const TCodeItem* Item, QLabel* ALabel) {
  if (!ALabel) return;
  const bool duplicate = Item && TModuleEditor::IsDefaultName(Parent, Item);
  QFont font = ALabel->font();
  // Written in both cases, because the label is reused and a mark left by the previous object must
  // go.
  font.setBold(duplicate);
  ALabel->setFont(font);
  ALabel->setToolTip(duplicate ? QString::fromLatin1(SDuplicateDefaultName) : QString());
}

}  // namespace kyx
