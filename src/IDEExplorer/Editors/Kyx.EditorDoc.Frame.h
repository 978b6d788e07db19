// The documentation tab of the entity editor dialogs: the documentation frame of the wizards'
// forms as the dialogs' documentation page. The add-in's start-up installs its factory, so
// every dialog makes one on first use of its documentation tab.
//
// The page forwards the dialog's entity macros (OnResolveMacro) to the frame's resolver, loads
// and saves the documentation of code items; other editable objects leave it empty.
#pragma once

#include "IDEExplorer/Editors/Kyx.BaseEditor.Form.h"

namespace kyx {

class TKyxDocFrame;

class TEntityDocFrame : public TEditorDocFrame {
  Q_OBJECT
public:
  explicit TEntityDocFrame(QWidget* AParent = nullptr);
  ~TEntityDocFrame() override;

  void LoadDocumentation(TEditable* Item) override;
  void SaveDocumentation(TEditable* Item) override;
  QWidget* DocMemo() override;

  // The frame that shows and edits the documentation.
  TKyxDocFrame* DocFrame() const { return FDocFrame; }

private:
  TKyxDocFrame* FDocFrame;
};

// Start-up: the entity editors make a TEntityDocFrame for their documentation tab. Shutdown: the
// factory that was there before again.
void InitializeEntityDocFrames();
void FinalizeEntityDocFrames();

}  // namespace kyx
