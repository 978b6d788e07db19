/*
 * Puts the wizards' documentation frame into the entity dialogs as their documentation page, and
 * installs the factory that makes it. Loading, saving and the memo are passed on to the inner
 * frame, and its macro resolver asks the dialog's OnResolveMacro first.
 */
#include "IDEExplorer/Editors/Kyx.EditorDoc.Frame.h"

#include "Engine/CodeItems.h"
#include "Controls/RichEditEx.h"
#include "WizardForms/KyxDocFrames.h"
#include "Wizards/DocTools.h"

#include <QVBoxLayout>

namespace kyx {

TEntityDocFrame::TEntityDocFrame(QWidget* AParent)
    : TEditorDocFrame(AParent), FDocFrame(TBaseFrame::Create<TKyxDocFrame>(this)) {
  setObjectName(QStringLiteral("EntityDocFrame"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FDocFrame);
  // The dialog's entity data first; the resolver's own macros when it answers false.
  FDocFrame->MacroResolver()->SetOnResolveMacro(
      [this](const QString& Macro, QString& Value) { return OnResolveMacro && OnResolveMacro(Macro, Value); });
}

TEntityDocFrame::~TEntityDocFrame() = default;

// An item that is no TCodeItem reaches the inner frame as null.
void TEntityDocFrame::LoadDocumentation(TEditable* Item) { FDocFrame->LoadDocumentation(dynamic_cast<TCodeItem*>(Item)); }

void TEntityDocFrame::SaveDocumentation(TEditable* Item) { FDocFrame->SaveDocumentation(dynamic_cast<TCodeItem*>(Item)); }

QWidget* TEntityDocFrame::DocMemo() { return FDocFrame->DocMemo(); }

namespace {
TEditorDocFrameFactory GPreviousFactory;
bool GInstalled = false;
}  // namespace

void InitializeEntityDocFrames() {
  // A second installation would save this module's own factory as the previous one and lose the
  // one to be restored.
  if (GInstalled) return;
  GPreviousFactory =
      SetEditorDocFrameFactory([](QWidget* Parent) -> TEditorDocFrame* { return TBaseFrame::Create<TEntityDocFrame>(Parent); });
  GInstalled = true;
}

void FinalizeEntityDocFrames() {
  if (!GInstalled) return;
  SetEditorDocFrameFactory(std::move(GPreviousFactory));
  // The moved-from factory is cleared explicitly, so a later installation starts from an empty
  // one.
  GPreviousFactory = {};
  GInstalled = false;
}

}  // namespace kyx
