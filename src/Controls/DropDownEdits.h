// An edit that completes the typed text inline and shows the matching entries in a drop-down
// list, with an optional wizard button at its right end; and the drop-down window. Both are
// abstract: descendants supply the lookup, the entries and the list form.
//
// The drop-down is a frameless top-level tool window that stays on top and shows without
// activation, so the edit keeps the keyboard while the user types; only asking for the list
// (Down, Up, F4, the drop-down button) moves the focus into it.
#pragma once

#include "Controls/ExtButtonedEdit.h"
#include "Controls/FormEx.h"
#include "Platform/Vcl/ComCtrls.h"

#include <QPointer>

namespace kyx {

class TListItem;
class TListViewEx;
class TSearchDropDownForm;

// The drop-down's top-left corner for an edit whose bottom-left corner is at P on a screen
// with the work area WorkArea: at P, but never lower than 201 pixels above the work area's
// bottom edge, and never above its top.
QPoint DropDownPlacement(QPoint P, const QRect& WorkArea);

class TDropDownEdit : public TExtButtonedEdit {
  Q_OBJECT
public:
  explicit TDropDownEdit(QWidget* Parent = nullptr);
  ~TDropDownEdit() override;

  // Shows the drop-down; FocusList moves the focus into its list.
  void DropDown(bool FocusList);
  // Hides the drop-down (stopping its defocus tracking).
  void CloseUp();
  // Dropped down: focuses the list (selecting the first row when none is); else opens with the
  // list focused. Answers DroppedDown.
  bool AssureDroppedDown();
  // Takes S over (caret at the end), closes the drop-down, fires OnCommitText.
  void CommitText(const QString& S);
  // Dropped down and the text finds an entry: the text becomes that entry.
  virtual void CommitCurrent();
  void InvokeWizard();
  // The text; when a selection ends at the end of the text, only the part before it.
  QString GetFilterText() const;
  void SyncSearchForm();
  // Whether an entry starts with AnItem; FullItemText the entry.
  virtual bool LookupItem(const QString& AnItem, QString& FullItemText);

  bool AutoDropDown() const { return FAutoDropDown; }
  void SetAutoDropDown(bool Value) { FAutoDropDown = Value; }
  int DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int Value) { FDropDownCount = Value; }
  bool DroppedDown() const;
  // The drop-down, created on first use.
  TSearchDropDownForm* SearchForm();
  TExtEditButton& WizardBtn() { return RightButton(); }
  int WizardImageIndex() const { return FWizardImageIndex; }
  void SetWizardImageIndex(int Value);
  bool WizardVisible() const { return RightButton().Visible(); }
  void SetWizardVisible(bool Value) { RightButton().SetVisible(Value); }
  bool EatReturnEscape() const { return FEatReturnEscape; }

  // Camel-case steps of the caret (Alt+Right, Alt+Left); whether it moved.
  bool GotoNextWordBoundary();
  bool GotoPreviousWordBoundary();

  // The character handler (what a typed character does); whether it took the character.
  bool KeyPress(const QString& C);
  // The text changed (from typing or from code).
  virtual void Change();

  TNotifyEvent OnChange;
  TNotifyEvent OnCommitText;
  TNotifyEvent OnWizardClick;

protected:
  virtual TSearchDropDownForm* CreateSeachForm() = 0;
  // Called before each typed character is processed. Empty.
  virtual void ValidateLookup() {}
  virtual void DoWizardClick();
  // Links the button images (the image provider among the parents, else the action images).
  void LinkImages();

  void keyPressEvent(QKeyEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  bool event(QEvent* Event) override;

private:
  friend class TSearchDropDownForm;
  bool KeyDown(QKeyEvent* Event);
  bool DoSelectItem(const QString& Candidate);
  void DropDownButtonClick();
  void WizardButtonClick();
  // After the focus left: closes the drop-down unless the focus is on the edit or the list.
  void DoExit();
  void TextChanged();

  bool FAutoDropDown = true;
  int FDropDownCount = 12;
  bool FEatReturnEscape = false;
  int FWizardImageIndex = 113;
  QPointer<TSearchDropDownForm> FSearchForm;
  TCustomImageList* FLinkedImages = nullptr;
  bool FDestroying = false;
  bool FUpdatingText = false;
};

class TSearchDropDownForm : public TFormEx {
  Q_OBJECT
public:
  explicit TSearchDropDownForm(QWidget* AOwner = nullptr);
  ~TSearchDropDownForm() override;

  TListViewEx* ListView() const { return FListView; }
  TDropDownEdit* SearchEdit() const { return FSearchEdit; }
  void SetSearchEdit(TDropDownEdit* Value) { FSearchEdit = Value; }
  int DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int Value) { FDropDownCount = Value; }
  QString SearchText() const { return FSearchText; }
  // A new value is stored and the matches refilled.
  void SetSearchText(const QString& Value);

  // Places the form under its edit and shows it without activating it.
  void MakeVisible();
  // Refills the entries and fits the height to them.
  void UpdateSearchMatches();
  virtual void ClearMatches();
  // Row Index becomes focused, selected and scrolled into view; other indexes are ignored.
  void SelectListItem(int Index);
  void SelectLastMatch();
  // Moves the focus into the list when it has rows.
  void FocusListview();
  // Commits the focused row when SelectText, then closes.
  void EndSearch(bool SelectText);
  virtual void CommitItem(TListItem* Item);
  virtual void LocateText(const QString& Text) = 0;
  // Whether the keyboard focus is in the list.
  bool ListHasFocus() const;

protected:
  virtual void InternalListViewData(TObject* Sender, TListItem* Item) = 0;
  virtual void InternalUpdateSearchMatches() {}

  bool event(QEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

private:
  bool FormKeyDown(QKeyEvent* Event);
  void ListViewKeyPress(const QString& C);
  void ListViewExit();
  void PaintItem(TListItem* Item, TCustomDrawState State, TListItemCanvas& Canvas, bool& DefaultDraw);
  int ListFrameExtra() const;
  // The keyboard goes back to the edit.
  void FocusSearchEdit();

  TListViewEx* FListView = nullptr;
  int FDropDownCount = 12;
  bool FFocusingListview = false;
  QString FSearchText;
  QPointer<TDropDownEdit> FSearchEdit;
  bool FHiding = false;
  bool FListFocusWanted = false;  // the list was asked for the keyboard
};

// The unchecked form class registration of the drop-down (start-up).
void RegisterDropDownEdits();
// Shutdown: the drop-down's class is no unchecked form class any more.
void FinalizeDropDownEdits();

}  // namespace kyx
