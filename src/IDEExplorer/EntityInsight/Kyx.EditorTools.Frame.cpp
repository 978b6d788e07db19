/*
 * Builds the strip above the editor's code: a frame with one panel, on which the entity insight
 * bar is stacked over the standard tools bar. The constructor makes the widgets and clones the
 * image lists, and Initialize then hands the images to the bars. Nothing here watches the bars, so
 * RecalcSize has to be called after one of them is shown or hidden.
 */
#include "IDEExplorer/EntityInsight/Kyx.EditorTools.Frame.h"

#include "Common/Kyx.ImagesConst.h"
#include "Common/Kyx.StyleSupport.h"
#include "Controls/Kyx.ToolbarHelper.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Vcl/Graphics.h"
#include "Platform/Vcl/ImgList.h"

#include <QPalette>
#include <QVBoxLayout>

namespace kyx {

namespace {

void SetBarMargins(TToolBar* Bar) {
  // Margins 1, 2, 1, 2 (left, top, right, bottom); not transparent.
  Bar->setContentsMargins(1, 2, 1, 2);
  // The bar fills itself with the Window colour of its palette, which KyxStyleChanged sets.
  Bar->setAutoFillBackground(true);
}

}  // namespace

TEditorToolsFrame::TEditorToolsFrame(QWidget* AParent) : TBaseFrame(AParent) {
  setObjectName(QStringLiteral("EditorToolsFrame"));
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  pnlMain = new QFrame(this);
  pnlMain->setObjectName(QStringLiteral("pnlMain"));
  pnlMain->setFrameShape(QFrame::NoFrame);
  pnlMain->setAutoFillBackground(true);
  Layout->addWidget(pnlMain);
  auto* PanelLayout = new QVBoxLayout(pnlMain);
  PanelLayout->setContentsMargins(0, 0, 0, 0);
  PanelLayout->setSpacing(0);
  tlbEntityInsight = new TToolBar(pnlMain);
  tlbEntityInsight->SetName(QStringLiteral("tlbEntityInsight"));
  tlbEntityInsight->SetButtonHeight(23);
  SetBarMargins(tlbEntityInsight);
  PanelLayout->addWidget(tlbEntityInsight);
  tlbStandardTools = new TToolBar(pnlMain);
  tlbStandardTools->SetName(QStringLiteral("tlbStandardTools"));
  tlbStandardTools->SetIndent(5);
  SetBarMargins(tlbStandardTools);
  PanelLayout->addWidget(tlbStandardTools);
  FKyxImages = CloneImageList(16, kyx::KyxImages, this);
  FTemplateImages = CloneImageList(16, kyx::TemplateImageList, this);
}

// The buttons are freed while the bar still exists, because the bar must let go of each one first.
// Qt deletes the child widgets only after this body, in the base class destructor.
TEditorToolsFrame::~TEditorToolsFrame() {
  if (!FPool) return;
  for (int i = 0; i < FPool->Count(); ++i) {
    TToolButton* Button = FPool->Items(i);
    if (Button == nullptr) continue;
    if (TToolBar* Bar = FPool->ToolBar()) Bar->RemoveControl(Button);
    delete Button;
  }
  FPool.reset();
}

void TEditorToolsFrame::Initialize() {
  tlbEntityInsight->SetImages(FKyxImages);
  tlbStandardTools->SetImages(FKyxImages);
}

void TEditorToolsFrame::RecalcSize() {
  // isHidden tells whether a bar itself was hidden. isVisible would also be false while the frame
  // is hidden, and the frame could then never come back.
  const bool Any = !tlbEntityInsight->isHidden() || !tlbStandardTools->isHidden();
  if (!Any) {
    hide();
    return;
  }
  show();
  // The layouts are worked out from the inside to the outside, panel before frame, so that
  // sizeHint below reflects the bars that show now.
  pnlMain->layout()->activate();
  pnlMain->adjustSize();
  layout()->activate();
  setFixedHeight(sizeHint().height());
}

TToolButtonList* TEditorToolsFrame::Pool() {
  if (!FPool) FPool = std::make_unique<TToolButtonList>(tlbStandardTools);
  return FPool.get();
}

void TEditorToolsFrame::KyxStyleChanged() {
  TBaseFrame::KyxStyleChanged();
  QPalette Palette = pnlMain->palette();
  Palette.setColor(QPalette::Window, ColorToQColor(TKyxStyle::MapSystemColor(clBtnFace)));
  pnlMain->setPalette(Palette);
  // Both bars take the palette of the panel, which gives the strip a single background colour.
  for (QWidget* Bar : {static_cast<QWidget*>(tlbEntityInsight), static_cast<QWidget*>(tlbStandardTools)})
    Bar->setPalette(Palette);
  TKyxStyle::ApplyTheme(this);
}

void TEditorToolsFrame::AfterChangeScale() { TBaseFrame::AfterChangeScale(); }

}  // namespace kyx
