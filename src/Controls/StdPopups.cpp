#include "Controls/StdPopups.h"

#include "Platform/Vcl/Clipbrd.h"
#include "World/AppExceptions.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

namespace kyx {

TDefaultEditPopupMenu::TDefaultEditPopupMenu(QLineEdit* AEditControl) : TPopupActionBar(AEditControl), FControl(AEditControl) {
  BuildItems();
}

TDefaultEditPopupMenu::~TDefaultEditPopupMenu() = default;

void TDefaultEditPopupMenu::BuildItems() {
  // As a Windows edit box: cutting and pasting leave a read-only field as it is.
  FUndoItem = NewItem(QStringLiteral("Undo"), ShortCut('Z', {ssCtrl}), [this] {
    if (FControl && !FControl->isReadOnly()) FControl->undo();
  });
  NewLine();
  FCutItem = NewItem(QStringLiteral("Cut"), ShortCut('X', {ssCtrl}), [this] {
    if (FControl && !FControl->isReadOnly()) FControl->cut();
  });
  FCopyItem = NewItem(QStringLiteral("Copy"), ShortCut('C', {ssCtrl}), [this] {
    if (FControl) FControl->copy();
  });
  FPasteItem = NewItem(QStringLiteral("Paste"), ShortCut('V', {ssCtrl}), [this] {
    if (FControl && !FControl->isReadOnly()) FControl->paste();
  });
  NewLine();
  FSelectAllItem = NewItem(QStringLiteral("Select all"), ShortCut('A', {ssCtrl}), [this] { SelectAllItemClick(); });
  CheckShortcuts();
}

QAction* TDefaultEditPopupMenu::NewItem(const QString& Caption, std::function<void()> OnClick) {
  if (Caption == QStringLiteral("-")) return NewLine();
  QAction* item = addAction(Caption);
  if (OnClick) connect(item, &QAction::triggered, this, GuardedSlot([OnClick] { OnClick(); }));
  return item;
}

QAction* TDefaultEditPopupMenu::NewItem(const QString& Caption, TShortCut AShortCut, std::function<void()> OnClick) {
  QAction* item = NewItem(Caption, std::move(OnClick));
  // Shown only: the shortcut works inside the open menu, never in the control's window.
  item->setShortcut(ShortCutToKeySequence(AShortCut));
  item->setShortcutContext(Qt::WidgetShortcut);
  return item;
}

QAction* TDefaultEditPopupMenu::NewLine() { return addSeparator(); }

void TDefaultEditPopupMenu::SelectAllItemClick() {
  if (FControl) FControl->selectAll();
}

bool TDefaultEditPopupMenu::DoPopup() {
  if (OnPopup) OnPopup();
  QLineEdit* control = FControl.data();
  // Nothing to serve: no control, one on its way out, or one that never had a window.
  if (!control || !control->testAttribute(Qt::WA_WState_Created)) return false;
  FUndoItem->setEnabled(control->isUndoAvailable());
  FCutItem->setEnabled(control->hasSelectedText());
  FCopyItem->setEnabled(FCutItem->isEnabled());
  FPasteItem->setEnabled(Clipboard().HasText());
  FSelectAllItem->setEnabled(true);
  return true;
}

bool TDefaultEditPopupMenu::Popup(QPoint Pos) {
  if (!DoPopup()) return false;
  popup(Pos);
  return true;
}

TDefaultComboBoxPopupMenu::TDefaultComboBoxPopupMenu(QComboBox* AComboBox)
    : TDefaultEditPopupMenu(AComboBox ? AComboBox->lineEdit() : nullptr), FComboBox(AComboBox) {
  // The menu belongs to the combo box, not to its line edit (which a combo box may replace).
  setParent(AComboBox, windowFlags());
  FUndoItem->setVisible(false);
}

TDefaultComboBoxPopupMenu::~TDefaultComboBoxPopupMenu() = default;

void TDefaultComboBoxPopupMenu::SelectAllItemClick() {
  if (FComboBox && FComboBox->lineEdit()) FComboBox->lineEdit()->selectAll();
}

void SetControlPopupMenu(QWidget* Control, TDefaultEditPopupMenu* Menu) {
  // The right click of an editable combo box reaches its line edit.
  if (auto* combo = qobject_cast<QComboBox*>(Control); combo && combo->lineEdit()) Control = combo->lineEdit();
  Control->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(Control, &QWidget::customContextMenuRequested, Menu, GuardedSlot([Control, Menu](const QPoint& Pos) {
                     Menu->Popup(Control->mapToGlobal(Pos));
                   }));
}

}  // namespace kyx
