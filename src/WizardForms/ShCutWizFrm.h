// The accelerator key wizard's window: the roots of the form ("&Root": the form and its
// container controls that pass the parent filter), the accelerator keys below the chosen root
// sorted by key with duplicates and undefined keys carrying the "Errors" image, the free keys
// ("&Free"), and the actions Modify (also a double click on a row), Refresh and Change Parent
// filter. A resizable tool window that Escape closes; its placement is kept in the form state
// store.
#pragma once

#include "Controls/FormEx.h"
#include "Wizards/ShortcutWizards.h"

#include <QList>
#include <QString>
#include <functional>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;

namespace kyx {

class TDesignerInterface;
class TListViewEx;

class TShortCutWizardForm : public TFormEx {
  Q_OBJECT
public:
  explicit TShortCutWizardForm(QWidget* AOwner = nullptr);
  ~TShortCutWizardForm() override;

  // Shows the window modally on the designer's root Root.
  static void Execute(TDesignerInterface& Designer, const QString& Root);

  // The designer and the root chosen first; the roots and the list are built.
  void SetRoot(TDesignerInterface* Designer, const QString& Root);
  // The root list again (after a filter change), keeping the chosen root when it is still one.
  void RefreshRoots();
  // The key list of the chosen root and the free keys again.
  void RefreshList();
  // Modify on the focused row: the proposed caption in the input box; OK writes it.
  void ModifyRow();
  // The input box of the parent filter; OK sets the filter and rebuilds the roots.
  void ChangeParentFilter();

  // The input box: title, prompt and the value it starts with and gives back; False on Cancel.
  // The default asks with a QInputDialog.
  using TInputQuery = std::function<bool(QWidget* Parent, const QString& Title, const QString& Prompt, QString& Value)>;
  static TInputQuery& InputQueryHook();

  QComboBox* RootCombo() const { return FRootCombo; }
  TListViewEx* ListView() const { return FListView; }
  QLineEdit* FreeEdit() const { return FFreeEdit; }
  QPushButton* ModifyBtn() const { return FModifyBtn; }
  QPushButton* RefreshBtn() const { return FRefreshBtn; }
  QAction* ModifyAction() const { return FModifyAction; }
  QAction* RefreshAction() const { return FRefreshAction; }
  QAction* ParentFilterAction() const { return FParentFilterAction; }
  QMenu* PopupMenu() const { return FPopupMenu; }
  const QList<TAcceleratorRow>& Rows() const { return FRows; }
  QString CurrentRoot() const;
  int ErrorImage() const { return FImgError; }

  void done(int Result) override;

protected:
  void InitImages() override;

private:
  void RootChanged();
  void UpdateActions();
  static bool AskInput(QWidget* Parent, const QString& Title, const QString& Prompt, QString& Value);

  TDesignerInterface* FDesigner = nullptr;
  QList<TAcceleratorRoot> FRoots;
  QList<TAcceleratorRow> FRows;
  QComboBox* FRootCombo;
  TListViewEx* FListView;
  QLineEdit* FFreeEdit;
  QPushButton* FModifyBtn;
  QPushButton* FRefreshBtn;
  QAction* FModifyAction;
  QAction* FRefreshAction;
  QAction* FParentFilterAction;
  QMenu* FPopupMenu;
  int FImgError = -1;
  bool FFilling = false;
};

// Start-up: the window answers the accelerator wizard's dialog slot. Shutdown: the slot's
// default again.
void InitializeShCutWizFrm();
void FinalizeShCutWizFrm();

}  // namespace kyx
