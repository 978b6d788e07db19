// The select target dialog of the explorer's "Copy To..." and "Move To...": a tree of the
// containers of one module, in code order, from which the user picks the container the
// selected members go to. For a move the source container cannot be chosen.
//
// The tree is built by the contents tree builder into the dialog's tree view, without
// reference nodes and without messages, so every node but the module node holds a container
// of the module. OK checks the choice in done(): without a selected node, or with the source
// chosen while BlockSource is set, the message is shown and the dialog stays open.
#pragma once

#include "Controls/FormEx.h"

class QPushButton;

namespace kyx {

class TCodeItem;
class TCustomImageList;
class TDesignerInterface;
class TModuleItem;
class TTreeViewEx;

class TKvSelectTargetForm : public TFormEx {
  Q_OBJECT
public:
  explicit TKvSelectTargetForm(QWidget* AOwner = nullptr);
  // Clears KvSelectTargetForm when it refers to this dialog.
  ~TKvSelectTargetForm() override;

  // The module whose containers are offered (not owned). Setting it rebuilds the tree: with a
  // module, its containers in code order and the module node, the first node expanded with
  // everything below it, nothing selected; without one, an empty tree.
  TModuleItem* Module() const { return FModule; }
  void SetModule(TModuleItem* Value);
  // The module's form designer (not owned; may be nil), held while the tree is built. Set it
  // before the module.
  TDesignerInterface* DsgnInterface() const { return FDsgnInterface; }
  void SetDsgnInterface(TDesignerInterface* Value) { FDsgnInterface = Value; }
  // The container the members come from.
  TCodeItem* Source() const { return FSource; }
  void SetSource(TCodeItem* Value) { FSource = Value; }
  // When set (moving), the source container cannot be the target.
  bool BlockSource() const { return FBlockSource; }
  void SetBlockSource(bool Value) { FBlockSource = Value; }

  // Shows the dialog modally; true when it was closed with OK.
  bool Execute();
  // The code item of the selected node; nullptr when none is selected.
  TCodeItem* GetTarget() const;

  // The choice OK closes with: EKvToolsException "No target selected" without a selected
  // node, "Target should be different from source for this operation" when BlockSource is
  // set and the source is selected.
  void CheckTarget() const;

  TTreeViewEx* TreeView() const { return FTreeView; }
  QPushButton* OKBtn() const { return FOKBtn; }
  QPushButton* CancelBtn() const { return FCancelBtn; }

  // Closing with OK first checks the choice (a refusal is shown and keeps the dialog open);
  // every close stores the window's state.
  void done(int Result) override;

protected:
  // The tree shows a 16 pixel copy of the add-in's images.
  void InitImages() override;
  // The tree takes the focus when it can, else the OK button.
  void DoShow() override;
  // The tree takes the style's window colour, as the explorer's trees do.
  void KyxStyleChanged() override;

private:
  TTreeViewEx* FTreeView = nullptr;
  QPushButton* FOKBtn = nullptr;
  QPushButton* FCancelBtn = nullptr;
  TCustomImageList* FImages = nullptr;
  TModuleItem* FModule = nullptr;
  TDesignerInterface* FDsgnInterface = nullptr;
  TCodeItem* FSource = nullptr;
  bool FBlockSource = false;
};

// The select target dialog in use, set by whoever makes it; nullptr when there is none. A
// dialog clears it when it is destroyed while the global refers to it.
extern TKvSelectTargetForm* KvSelectTargetForm;

}  // namespace kyx
