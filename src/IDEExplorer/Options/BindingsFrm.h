// The option page "Key bindings": every command of the add-in's keymap with its shortcut, the
// command run by Alt+double-click in the editor, the keymap's on/off switch, the default
// shortcuts as suggestions and a printable list. Edits live in the list until the page is
// applied; then they reach the keymap in one batch.
#pragma once

#include "Options/Kyx.Options.Frame.h"
#include "Platform/Vcl/Menus.h"

#include <QString>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace kyx {

class THotKeyEx;
class TKeyBindingsListView;
class TListItem;
class TTextOutDialog;
class TTextStream;

class TKyxBindingsForm : public TOptionsFrame {
  Q_OBJECT
  Q_PROPERTY(bool SortOnCommand READ SortOnCommand WRITE SetSortOnCommand)
  Q_PROPERTY(bool KeyBindingsEnabled READ KeyBindingsEnabled WRITE SetKeyBindingsEnabled)
public:
  explicit TKyxBindingsForm(QWidget* AParent = nullptr);
  ~TKyxBindingsForm() override;

  // The class object of the page ("Key bindings", "KeyBindings", no parent).
  static TOptionsFrameClass Class();

  // The object of the "<no action>" item of the double-click combo.
  static constexpr int NoActionObject = -3;

  // Restores SortOnCommand from the window state store.
  void Initialize() override;
  // One row per keymap command (caption, shortcut text, decimal value, keymap index) and the
  // double-click combo; the keymap's double-click command and on/off switch.
  void LoadSettings() override;
  // Every row's shortcut, the double-click command and the on/off switch into the keymap in
  // one batch; then SortOnCommand into the window state store.
  void ApplySettings() override;

  // The buttons.
  void ClearAllClick();
  void SuggestAllClick();
  void SuggestUndefinedClick();
  // Runs the destination dialog; on OK writes the report to the chosen stream.
  void ReportClick();
  // One line per row in list order: the shortcut text padded to the longest one, "  =>  ",
  // the command's caption.
  void WriteReport(TTextStream& Stream) const;

  bool SortOnCommand() const;
  void SetSortOnCommand(bool Value);
  bool KeyBindingsEnabled() const;
  void SetKeyBindingsEnabled(bool Value);

  // The shortcut value a row holds (its decimal sub-item; 0 when that is no number).
  static TShortCut RowShortCut(const TListItem* Item);
  // Gives the row the shortcut's text and value.
  static void SetRowShortCut(TListItem* Item, TShortCut Value);

  TKeyBindingsListView* ListView() const { return FListView; }
  QCheckBox* SortOnCommandBox() const { return FSortOnCommandBox; }
  QPushButton* ClearAllBtn() const { return FClearAllBtn; }
  QPushButton* ReportBtn() const { return FReportBtn; }
  QPushButton* SuggestAllBtn() const { return FSuggestAllBtn; }
  QPushButton* SuggestUndefinedBtn() const { return FSuggestUndefinedBtn; }
  QLabel* DuplicatesLbl() const { return FDuplicatesLbl; }
  THotKeyEx* HotKeyEdit() const { return FHotKeyEdit; }
  QComboBox* DblClickCombo() const { return FDblClickCombo; }
  QCheckBox* EnabledBox() const { return FEnabledBox; }
  TTextOutDialog& TextOutDialog() const { return *FTextOutDialog; }

protected:
  void InitImages() override;
  void AfterChangeScale() override;

private:
  TKeyBindingsListView* FListView = nullptr;
  QCheckBox* FSortOnCommandBox = nullptr;
  QPushButton* FClearAllBtn = nullptr;
  QPushButton* FReportBtn = nullptr;
  QPushButton* FSuggestAllBtn = nullptr;
  QPushButton* FSuggestUndefinedBtn = nullptr;
  QLabel* FDuplicatesLbl = nullptr;
  QLabel* FHotKeyLbl = nullptr;
  THotKeyEx* FHotKeyEdit = nullptr;
  QLabel* FDblClickLbl = nullptr;
  QComboBox* FDblClickCombo = nullptr;
  QCheckBox* FEnabledBox = nullptr;
  std::unique_ptr<TTextOutDialog> FTextOutDialog;
};

// Adds the page to the add-in's options registry.
void RegisterBindingsFrm();
void UnregisterBindingsFrm();

}  // namespace kyx
