/*
 * Lets the user pick one node from a tree of a module's containers and returns the code item
 * stored in that node. The caller sets the designer, source and blocking flag, then the module,
 * which fills the tree, and runs Execute(). Both buttons end in done(), which checks the selection
 * for OK before the modal loop may end, so GetTarget() has an item to read after Execute()
 * returned true.
 */
#include "IDEExplorer/Explorer/SelTgtFrm.h"

#include "Common/Kyx.ImagesConst.h"
#include "Controls/ComCtrlsEx.TreeView.h"
#include "Editing/EditorInterfaces.h"
#include "Engine/ModuleItems.h"
#include "IDEExplorer/Explorer/ClassTreeBuilders.h"
#include "World/AppExceptions.h"
#include "World/FormStates.h"
#include "World/Kyx.Exceptions.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace kyx {

TKvSelectTargetForm* KvSelectTargetForm = nullptr;

TKvSelectTargetForm::TKvSelectTargetForm(QWidget* AOwner) : TFormEx(AOwner) {
  setObjectName(QStringLiteral("KvSelectTargetForm"));
  setWindowTitle(QStringLiteral("Copy To"));
  FTreeView = new TTreeViewEx(this);
  FTreeView->setObjectName(QStringLiteral("TreeView"));
  FTreeView->SetReadOnly(true);
  FTreeView->SetHideSelection(false);
  FOKBtn = new QPushButton(QStringLiteral("OK"), this);
  FOKBtn->setObjectName(QStringLiteral("OKBtn"));
  FOKBtn->setDefault(true);
  FCancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  FCancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  SetCancelButton(FCancelBtn);
  connect(FOKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(FCancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(FOKBtn);
  buttons->addWidget(FCancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FTreeView, 1);
  layout->addLayout(buttons);
  setFocusProxy(FTreeView);

  // The default size comes first, so that a stored state can still replace it.
  resize(300, 360);
  // A stored state puts the window where it was; without one it opens centred.
  FormStateStore().GetFormState(this);
}

void TKvSelectTargetForm::KyxStyleChanged() { FTreeView->SetColor(MapSystemColor(clWindow)); }

TKvSelectTargetForm::~TKvSelectTargetForm() {
  if (KvSelectTargetForm == this) KvSelectTargetForm = nullptr;
}

void TKvSelectTargetForm::InitImages() {
  if (!KyxImages) return;
  FImages = CloneImageList(16, KyxImages, this);
  FTreeView->SetImages(FImages);
}

void TKvSelectTargetForm::SetModule(TModuleItem* Value) {
  FModule = Value;
  TTreeNodes& nodes = FTreeView->Items();
  nodes.BeginUpdate();
  TDesignerInterface* designer = nullptr;
  // The guard also covers the early return without a module and an exception from the builder. It
  // releases the designer only when one was taken, since the local pointer stays null until then,
  // and it always pairs BeginUpdate with EndUpdate.
  const auto release = qScopeGuard([&] {
    if (designer) designer->ReleaseDesigner();
    nodes.EndUpdate();
  });
  nodes.Clear();
  if (!FModule) return;
  designer = FDsgnInterface;
  if (designer) designer->AquireDesigner();
  TTreeViewNodeSink sink(FTreeView);
  TClassTreeBuilder builder(sink, nullptr, FModule, designer);
  builder.RebuildTree(dmCode);
  if (FTreeView->topLevelItemCount() > 0) static_cast<TTreeNode*>(FTreeView->topLevelItem(0))->Expand(true);
  // Starting without a selection makes the user choose, because CheckTarget() refuses OK until a
  // node is selected.
  FTreeView->SetSelected(nullptr);
}

bool TKvSelectTargetForm::Execute() { return exec() == mrOk; }

TCodeItem* TKvSelectTargetForm::GetTarget() const {
  const TTreeNode* node = FTreeView->Selected();
  // The cast is unchecked, so whatever fills the tree must store TCodeItem pointers as node data.
  return node ? static_cast<TCodeItem*>(node->Data()) : nullptr;
}

void TKvSelectTargetForm::CheckTarget() const {
  const TTreeNode* node = FTreeView->Selected();
  if (!node) throw EKvToolsException(QStringLiteral("No target selected"));
  if (FBlockSource && GetTarget() == FSource)
    throw EKvToolsException(QStringLiteral("Target should be different from source for this operation"));
}

void TKvSelectTargetForm::done(int Result) {
  if (Result == mrOk) {
    // This turns true only after CheckTarget() returned. A throw leaves it false, and the return
    // below then skips TFormEx::done(), which would end the modal loop.
    bool accepted = false;
    GuardedCall([&] {
      CheckTarget();
      accepted = true;
    });
    if (!accepted) return;
  }
  // Only a normal window is stored, so a maximised or minimised one leaves the earlier state
  // alone.
  if (windowState() == Qt::WindowNoState) GuardedCall([this] { FormStateStore().SaveFormState(this); });
  TFormEx::done(Result);
}

void TKvSelectTargetForm::DoShow() {
  TFormEx::DoShow();
  if (FTreeView->isVisible() && FTreeView->isEnabled()) FTreeView->setFocus(Qt::OtherFocusReason);
  else FOKBtn->setFocus(Qt::OtherFocusReason);
}

}  // namespace kyx
