// The standard context menu of the add-in's edit fields: Undo, Cut, Copy, Paste and Select
// all, each enabled from the control's state when the menu opens. TDefaultEditPopupMenu serves
// a line edit, TDefaultComboBoxPopupMenu the line edit of an editable combo box (without Undo).
// The control does each command itself.
#pragma once

#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Vcl/Menus.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <functional>

class QAction;

namespace kyx {

class TDefaultEditPopupMenu : public TPopupActionBar {
  Q_OBJECT
public:
  // The menu of AEditControl, owned by it; the creator makes it the control's menu
  // (SetControlPopupMenu).
  explicit TDefaultEditPopupMenu(QLineEdit* AEditControl);
  ~TDefaultEditPopupMenu() override;

  // The edit the commands go to; nullptr once it is gone.
  QLineEdit* Control() const { return FControl.data(); }
  QAction* UndoItem() const { return FUndoItem; }
  QAction* CutItem() const { return FCutItem; }
  QAction* CopyItem() const { return FCopyItem; }
  QAction* PasteItem() const { return FPasteItem; }
  QAction* SelectAllItem() const { return FSelectAllItem; }

  // Runs OnPopup and sets the items' enabled states. False, and the menu is not shown, when
  // the control is gone, being destroyed or has never been shown.
  virtual bool DoPopup();
  // DoPopup, then the menu at the screen point Pos; false when it was not shown.
  bool Popup(QPoint Pos);

  // Runs when the menu is about to open, before the items are enabled.
  std::function<void()> OnPopup;

protected:
  // Adds an item with a caption, an optional shortcut (a label only: the control handles the
  // keys itself) and its click; a "-" caption adds a separator.
  QAction* NewItem(const QString& Caption, std::function<void()> OnClick);
  QAction* NewItem(const QString& Caption, TShortCut ShortCut, std::function<void()> OnClick);
  QAction* NewLine();
  // Run after the items are built; nothing here.
  virtual void CheckShortcuts() {}
  // Selects the whole text.
  virtual void SelectAllItemClick();
  // Builds the items (the constructor calls it).
  void BuildItems();

  QPointer<QLineEdit> FControl;
  QAction* FUndoItem = nullptr;
  QAction* FCutItem = nullptr;
  QAction* FCopyItem = nullptr;
  QAction* FPasteItem = nullptr;
  QAction* FSelectAllItem = nullptr;
};

class TDefaultComboBoxPopupMenu : public TDefaultEditPopupMenu {
  Q_OBJECT
public:
  // The menu of an editable combo box (its line edit), owned by the combo box; Undo hidden.
  explicit TDefaultComboBoxPopupMenu(QComboBox* AComboBox);
  ~TDefaultComboBoxPopupMenu() override;

  QComboBox* ComboBox() const { return FComboBox.data(); }

protected:
  void SelectAllItemClick() override;

private:
  QPointer<QComboBox> FComboBox;
};

// Makes Menu the context menu of Control: a right click (or the menu key) opens it there.
void SetControlPopupMenu(QWidget* Control, TDefaultEditPopupMenu* Menu);

}  // namespace kyx
