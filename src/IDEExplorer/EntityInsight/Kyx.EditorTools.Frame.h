// The strip an IDE editor window shows above its code: one frame holding the entity insight
// bar (tlbEntityInsight) and the standard tools bar (tlbStandardTools) on one panel. The
// frame shows while either bar is visible and takes the height of the bars that show.
#pragma once

#include "Controls/Kyx.Base.Frame.h"

#include <QFrame>
#include <QPointer>

#include <memory>

namespace kyx {

class TCustomImageList;
class TToolBar;
class TToolButtonList;

class TEditorToolsFrame : public TBaseFrame {
  Q_OBJECT
public:
  explicit TEditorToolsFrame(QWidget* AParent = nullptr);
  // Detaches and frees every button of the pool, then the pool.
  ~TEditorToolsFrame() override;

  QFrame* pnlMain = nullptr;
  TToolBar* tlbEntityInsight = nullptr;
  TToolBar* tlbStandardTools = nullptr;

  // Gives both bars the cloned image list.
  void Initialize();
  // Visible, and sized to the bars, while either bar is visible; hidden otherwise.
  void RecalcSize();
  // The button pool of tlbStandardTools, made on first use.
  TToolButtonList* Pool();
  bool HasPool() const { return FPool != nullptr; }
  // The add-in's images and the class templates' images, cloned at 16 pixels.
  TCustomImageList* KyxImages() const { return FKyxImages; }
  TCustomImageList* TemplateImages() const { return FTemplateImages; }

  // The panel takes the themed button face colour; the theme goes to every component.
  void KyxStyleChanged() override;

protected:
  void AfterChangeScale() override;

private:
  TCustomImageList* FKyxImages = nullptr;
  std::unique_ptr<TToolButtonList> FPool;
  TCustomImageList* FTemplateImages = nullptr;
};

}  // namespace kyx
