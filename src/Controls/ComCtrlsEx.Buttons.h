// The explorer's tool-bar button, whose visibility combines its action's with the user's
// tool-bar customisation, and the key-binding editors' hot-key control.
#pragma once

#include "Common/Kyx.StyleSupport.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/Menus.h"

#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QToolButton>
#include <memory>

namespace kyx {

class TCustomAction;
class TKyxToolButton;

// Binds a tool button to its action; Visible is never linked: the link sets the button's
// visibility from the action's and the customisation mark.
class TKyxToolButtonActionLink {
public:
  TKyxToolButtonActionLink(TKyxToolButton* AClient, TCustomAction* AAction);
  ~TKyxToolButtonActionLink();
  TKyxToolButtonActionLink(const TKyxToolButtonActionLink&) = delete;
  TKyxToolButtonActionLink& operator=(const TKyxToolButtonActionLink&) = delete;
  bool IsVisibleLinked() const { return false; }
  // The button is shown exactly while Value and its CustomVisible hold.
  void SetVisible(bool Value);
  TCustomAction* Action() const { return FAction; }

private:
  TKyxToolButton* FClient;
  QPointer<TCustomAction> FAction;
  QMetaObject::Connection FConnection;
};

class TKyxToolButton : public QToolButton, public TObject {
  Q_OBJECT
public:
  explicit TKyxToolButton(QWidget* Parent = nullptr);
  ~TKyxToolButton() override;

  // The button's action (not owned): it shows, checks and executes it; nullptr: none.
  TCustomAction* Action() const;
  void SetAction(TCustomAction* Value);
  // With an action: whether the customisation shows it (its StatusAction is saNone); without
  // one: the button's own visibility.
  bool CustomVisible() const;
  TKyxToolButtonActionLink* ActionLink() const { return FActionLink.get(); }

private:
  std::unique_ptr<TKyxToolButtonActionLink> FActionLink;
};

// An edit that captures one key combination and shows it as ShortCutToText writes it.
// Delete with Shift, Alt or Ctrl is taken as that combination (not as "clear").
class THotKeyEx : public QLineEdit, public TObject {
  Q_OBJECT
public:
  explicit THotKeyEx(QWidget* Parent = nullptr);
  ~THotKeyEx() override;

  TShortCut HotKey() const { return FHotKey; }
  void SetHotKey(TShortCut Value);

  TNotifyEvent OnChange;

protected:
  void keyPressEvent(QKeyEvent* Event) override;
  bool event(QEvent* Event) override;

private:
  void ApplyStyleColor();
  // The combination the user pressed: stored and announced.
  void UserHotKey(TShortCut Value);

  TShortCut FHotKey = 0;
  TStyleSubscription FStyleIntf;
};

}  // namespace kyx
