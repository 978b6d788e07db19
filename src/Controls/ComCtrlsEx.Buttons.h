// The explorer's tool-bar button, whose visibility combines its action's with the user's
// tool-bar customisation, and the key-binding editors' hot-key control.
#pragma once

#include "Common/Kyx.StyleSupport.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/Menus.h"

#include <QLineEdit>
#include <memory>

namespace kyx {

class TCustomAction;

// Binds a tool button to its action; Visible is never linked: the link sets the button's
// visibility from the action's and the customisation mark.
class TKyxToolButtonActionLink : public TToolButtonActionLink {
public:
  using TToolButtonActionLink::TToolButtonActionLink;
  bool IsVisibleLinked() const override { return false; }
  // The button is Visible exactly while Value and its CustomVisible hold.
  void SetVisible(bool Value) override;
};

class TKyxToolButton : public TToolButton {
  Q_OBJECT
public:
  explicit TKyxToolButton(QWidget* Parent = nullptr);
  ~TKyxToolButton() override;

  // With an action: whether the customisation shows it (its StatusAction is saNone); without
  // one: the button's own Visible.
  bool CustomVisible() const;

protected:
  std::unique_ptr<TToolButtonActionLink> CreateActionLink(TCustomAction* AAction) override;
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
