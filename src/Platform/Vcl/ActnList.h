// Actions and action lists.
//
// A TCustomAction is a QAction plus what the VCL's action carries: ImageIndex and ImageName,
// Hint (the tool tip; "@header|details" for a two-part hint), Tag, GroupIndex, StatusAction,
// ShortCut (the VCL number) and its secondary shortcuts, Category, the help context, keyword
// and type, and the events OnExecute, OnHint and OnUpdate. A TActionList owns its actions (they are its QObject
// children) and adds each to its widget, the first widget among the list's owner and the
// owner's parents, with a window shortcut context: the shortcut of an action in a frame's list
// works while the focus is anywhere in the frame's window, never while another window is
// active.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/Menus.h"

#include <QAction>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace kyx {

class TActionList;
class TChangeLink;
class TCustomImageList;

// Whether an action's help is found by keyword or by context number.
enum THelpType : uint8_t { htKeyword, htContext };

// An action's hint handler: may change the hint text and clear CanShow to hide the hint.
using THintEvent = std::function<void(QString& HintStr, bool& CanShow)>;

// How a customisable tool bar treats the action (saUnused: its button is hidden).
enum TStatusAction : uint8_t {
  saNone, saTrivial, saDefault, saRequiredEmpty, saRequired, saValid, saInvalid, saWaiting, saWarning, saUnused
};

class TCustomAction : public QAction, public TObject {
  Q_OBJECT
public:
  // An action of ActionList (nullptr: an action without a list, child of nothing).
  explicit TCustomAction(TActionList* ActionList = nullptr);
  ~TCustomAction() override;

  TActionList* ActionList() const { return FActionList; }
  // Moves the action to another list (nullptr: none); the list becomes its QObject parent.
  void SetActionList(TActionList* Value);

  QString Caption() const { return text(); }
  void SetCaption(const QString& Value) { setText(Value); }
  // The VCL hint, shown as the tool tip.
  QString Hint() const { return FHint; }
  void SetHint(const QString& Value);
  int ImageIndex() const { return FImageIndex; }
  // Takes the icon of image Value from the list's images (none for -1 or without images).
  void SetImageIndex(int Value);
  bool Checked() const { return isChecked(); }
  // Checking an action of a group (GroupIndex above 0) unchecks the others of its list's group.
  void SetChecked(bool Value);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value) { FGroupIndex = Value; }
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value);
  TStatusAction StatusAction() const { return FStatusAction; }
  // A change is announced (changed()), so that the buttons that follow it update.
  void SetStatusAction(TStatusAction Value);
  intptr_t Tag() const { return FTag; }
  void SetTag(intptr_t Value) { FTag = Value; }
  QString Category() const { return FCategory; }
  void SetCategory(const QString& Value) { FCategory = Value; }
  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool Value) { setEnabled(Value); }
  bool Visible() const { return isVisible(); }
  void SetVisible(bool Value) { setVisible(Value); }
  // The name of the action's image in an image collection; empty when it has none.
  QString ImageName() const { return FImageName; }
  void SetImageName(const QString& Value) { FImageName = Value; }
  // Further shortcuts that run the action besides ShortCut (kept, not bound to keys).
  const std::vector<TShortCut>& SecondaryShortCuts() const { return FSecondaryShortCuts; }
  void SetSecondaryShortCuts(const std::vector<TShortCut>& Value) { FSecondaryShortCuts = Value; }
  int HelpContext() const { return FHelpContext; }
  void SetHelpContext(int Value) { FHelpContext = Value; }
  QString HelpKeyword() const { return FHelpKeyword; }
  void SetHelpKeyword(const QString& Value) { FHelpKeyword = Value; }
  THelpType HelpType() const { return FHelpType; }
  void SetHelpType(THelpType Value) { FHelpType = Value; }

  // Runs Update first and then acts only while enabled, as the VCL's action: the list's
  // OnExecute first (Handled stops there), then OnExecute with the action as sender
  // (exceptions go to the application's handler). False when disabled by that update, or
  // when the list did not handle it and the action has no handler.
  virtual bool Execute();
  TNotifyEvent OnExecute;
  // Runs the list's OnUpdate for the action; unless that handled it, runs OnUpdate with the
  // action as sender. False when neither handled it.
  virtual bool Update();
  TNotifyEvent OnUpdate;
  // Lets OnHint change HintStr; answers whether the hint is to be shown (True without a
  // handler).
  virtual bool DoHint(QString& HintStr);
  THintEvent OnHint;

  // Takes the icon of its image again (after the list's images changed).
  void UpdateImage();

  // The component (a menu item, a button) that runs the action; set by that component before
  // it executes the action, nullptr otherwise or once that component is gone.
  QObject* ActionComponent() const { return FActionComponent; }
  void SetActionComponent(QObject* Value) { FActionComponent = Value; }

private:
  friend class TActionList;
  QPointer<TActionList> FActionList;
  QPointer<QObject> FActionComponent;
  QString FHint;
  QString FCategory;
  QString FImageName;
  QString FHelpKeyword;
  std::vector<TShortCut> FSecondaryShortCuts;
  int FHelpContext = 0;
  THelpType FHelpType = htKeyword;
  int FImageIndex = -1;
  int FGroupIndex = 0;
  TShortCut FShortCut = 0;
  TStatusAction FStatusAction = saNone;
  intptr_t FTag = 0;
};

// The VCL's action class.
class TAction : public TCustomAction {
  Q_OBJECT
public:
  using TCustomAction::TCustomAction;
};

class TActionList : public QObject, public TObject {
  Q_OBJECT
public:
  // A list owned by AOwner (a form, frame or other component).
  explicit TActionList(QObject* AOwner);
  ~TActionList() override;

  int ActionCount() const { return int(FActions.size()); }
  TCustomAction* Actions(int Index) const { return FActions.at(size_t(Index)); }

  // The images of the actions (not owned); the actions take their icons from it.
  TCustomImageList* Images() const;
  void SetImages(TCustomImageList* Value);

  // The widget the actions are added to; nullptr when the owner has none.
  QWidget* Widget() const { return FWidget; }

  // Runs the first enabled action whose shortcut is ShortCut; False when there is none.
  bool IsShortCut(TShortCut ShortCut);

  // The update of every action of the list (Handled set True skips the action's own
  // OnUpdate). While set, it also runs for each action whenever the event loop goes idle.
  std::function<void(TCustomAction* Action, bool& Handled)> OnUpdate;
  // Runs for every enabled action of the list that executes, before the action's own
  // OnExecute; Handled set True stops the execution there.
  std::function<void(TCustomAction* Action, bool& Handled)> OnExecute;
  // Runs the update of each action.
  void UpdateActions();

private:
  friend class TCustomAction;
  void AddAction(TCustomAction* Action);
  void RemoveAction(TCustomAction* Action);
  void ImagesChanged();

  std::vector<TCustomAction*> FActions;
  QPointer<QWidget> FWidget;
  QPointer<TCustomImageList> FImages;
  std::unique_ptr<TChangeLink> FImageChangeLink;
};

}  // namespace kyx
