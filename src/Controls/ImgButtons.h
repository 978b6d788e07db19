// Small buttons that show one image of an image list: the image speed button of the dialogs,
// the filter button of the filter bars (buttons of one group switched on and off together)
// with its action link, and a plain image of an image list.
//
// Buttons "of one group" are the buttons with the same non-zero GroupIndex among the children
// of the same parent widget.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace kyx {

class TCustomAction;
class TCustomImageList;
class TFilterActionLink;

// The visual state of a button.
enum TButtonState : uint8_t { bsUp, bsDisabled, bsDown, bsExclusive };

class TImageSpeedButton : public QWidget, public TObject {
  Q_OBJECT
public:
  // 23 wide, 22 high, flat, no image.
  explicit TImageSpeedButton(QWidget* Parent = nullptr);
  ~TImageSpeedButton() override;

  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value);
  bool Down() const { return FDown; }
  // Without a group Value counts as False; a down button of a group without AllowAllUp stays down.
  void SetDown(bool Value);
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool Value);
  bool AllowEmbedded() const { return FAllowEmbedded; }
  void SetAllowEmbedded(bool Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  bool IsThemed() const { return FIsThemed; }
  void SetIsThemed(bool Value);
  bool MouseInControl() const { return FMouseInControl; }
  TButtonState State() const { return FState; }

  // The caption is never drawn: its "&" character only makes the accelerator.
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& Value);
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& Value) { setToolTip(Value); }
  intptr_t Tag() const { return FTag; }
  void SetTag(intptr_t Value) { FTag = Value; }

  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  QString ImageName() const { return FImageName; }
  void SetImageName(const QString& Value);

  // The action the button shows and executes (not owned); nullptr: none.
  TCustomAction* Action() const { return FAction; }
  void SetAction(TCustomAction* Value);

  // Every TImageSpeedButton of the parent gets ButtonPressed(GroupIndex, this).
  void UnselectSiblings();
  // For another button of the own group: releases this one when both are down, and takes over
  // the pressing button's AllowAllUp.
  void ButtonPressed(int Group, TImageSpeedButton* Button);

  // Fires OnClick, else executes the action.
  virtual void Click();

  // The keyboard modifiers of the click being delivered; outside a click the application's.
  static Qt::KeyboardModifiers ClickModifiers();

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;

protected:
  virtual void HandleButtonGroup();
  virtual void UpdateExclusive();
  // Takes the action's values; CheckDefaults keeps what the button already has of its own.
  virtual void ActionChange(TCustomAction* Sender, bool CheckDefaults);
  // Binds the newly assigned action: follows its changes and takes its values.
  virtual void LinkAction();

  bool UserAction() const { return FUserAction; }
  // Sets Down directly, bypassing the group rules (state bsExclusive or bsUp), and repaints.
  void SetDownDirect(bool Value);

  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void enterEvent(QEnterEvent* Event) override;
  void leaveEvent(QEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  bool event(QEvent* Event) override;

private:
  void UpdateHot(bool Hot);
  void UpdateTracking();
  void ClearAction();

  int FGroupIndex = 0;
  bool FDown = false;
  bool FDragging = false;
  bool FAllowAllUp = false;
  bool FAllowEmbedded = false;
  bool FFlat = true;
  bool FMouseInControl = false;
  QPointer<TCustomImageList> FImages;
  int FImageIndex = -1;
  QString FImageName;
  bool FIsThemed = true;
  bool FUserAction = false;
  TButtonState FState = bsUp;
  QString FCaption;
  intptr_t FTag = 0;
  int FShortcutId = 0;
  QPointer<TCustomAction> FAction;
  QMetaObject::Connection FActionChanged;
};

// A button of a filter bar: its group is not exclusive; Ctrl+click keeps only the clicked
// button down, Ctrl+Shift+click puts the whole group down.
class TFilterButton : public TImageSpeedButton {
  Q_OBJECT
public:
  explicit TFilterButton(QWidget* Parent = nullptr);
  ~TFilterButton() override;

  bool Checked() const { return Down(); }
  void SetChecked(bool Value) { SetDown(Value); }
  int FilterInfo() const { return FFilterInfo; }
  void SetFilterInfo(int Value) { FFilterInfo = Value; }
  TCustomImageList* ImageList() const { return Images(); }
  void SetImageList(TCustomImageList* Value) { SetImages(Value); }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);

  // Every TFilterButton of the parent and group (this one and hidden ones included) down or up;
  // then FilterChange.
  void SetGroupDown(bool AllDown);
  // The same, each button inverted.
  void ToggleGroup();
  // Every visible TFilterButton of the parent and group is down (True without a parent).
  bool IsGroupDown() const;
  // No other TFilterButton of the parent has the same group.
  bool IsSingleInGroup() const;
  // Fires OnFilterChange.
  void FilterChange();

  // After the form was read: warns about a button whose OnClick is set but OnFilterChange not.
  void Loaded();

  TNotifyEvent OnFilterChange;
  // Assigns OnFilterChange as the form's own handler (the action's handler no longer links).
  void SetOnFilterChange(TNotifyEvent Value);

  TFilterActionLink* ActionLink() const { return FActionLink.get(); }

protected:
  void HandleButtonGroup() override;
  void UpdateExclusive() override {}
  void ActionChange(TCustomAction* Sender, bool CheckDefaults) override;
  void LinkAction() override;

private:
  friend class TFilterActionLink;
  template <typename F> void ForEachInGroup(F&& Fn) const;

  int FFilterInfo = 0;
  bool FTransparent = false;
  bool FOnFilterChangeFromAction = false;  // OnFilterChange is the linked action's OnExecute
  std::unique_ptr<TFilterActionLink> FActionLink;
};

// Binds a filter button to its action: caption and shortcut are never linked; Checked,
// GroupIndex and ImageIndex follow the action only while the action's value equals the
// button's, OnExecute only while the button's OnFilterChange is the action's.
class TFilterActionLink {
public:
  TFilterActionLink(TFilterButton* AClient, TCustomAction* AAction);
  ~TFilterActionLink();
  TFilterActionLink(const TFilterActionLink&) = delete;
  TFilterActionLink& operator=(const TFilterActionLink&) = delete;

  bool IsCaptionLinked() const { return false; }
  bool IsShortCutLinked() const { return false; }
  bool IsCheckedLinked() const;
  bool IsGroupIndexLinked() const;
  bool IsImageIndexLinked() const;
  bool IsOnExecuteLinked() const;

  void SetChecked(bool Value);
  void SetGroupIndex(int Value);
  void SetImageIndex(int Value);
  void SetOnExecute(const TNotifyEvent& Value);

  TCustomAction* Action() const { return FAction; }

private:
  friend class TFilterButton;
  // The action changed: passes each changed value on while it was linked.
  void ActionChanged();
  void Remember();

  TFilterButton* FClient;
  QPointer<TCustomAction> FAction;
  QMetaObject::Connection FConnection;
  // The action's values as the link last saw them (the VCL's "old" values during a change).
  bool FChecked = false;
  int FGroupIndex = 0;
  int FImageIndex = -1;
};

// Click handler of a show-all button: nothing for nullptr; with Shift or Ctrl held the group of
// Ref is inverted, else it goes down unless it is all down already (then up).
void FilterToggleClick(TFilterButton* Ref);

// A non-interactive image of an image list: 16 by 16, greyed when disabled.
class TImageListImage : public QWidget, public TObject {
  Q_OBJECT
public:
  explicit TImageListImage(QWidget* Parent = nullptr);
  ~TImageListImage() override;
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  TButtonState State() const { return FState; }
  TNotifyEvent OnClick;

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

private:
  QPointer<TCustomImageList> FImages;
  int FImageIndex = -1;
  TButtonState FState = bsUp;
};

}  // namespace kyx
