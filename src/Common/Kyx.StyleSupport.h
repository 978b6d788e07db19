// Following the IDE's theme: the class-only facade TKyxStyle over the current style services,
// the three messages that carry theming requests and style changes over the process's message
// manager, and the listener that turns a style-change message into a call.
//
// Outside the IDE the facade answers with the system style (StyleServices()) and the theming
// messages have no receiver. The IDE side hands its style to SetCurrentStyle and receives
// TApplyThemeMessage and TRegisterFormMessage.
#pragma once

#include "Platform/Rtl/Messaging.h"
#include "Platform/Vcl/Forms.h"
#include "Platform/Vcl/Themes.h"

#include <functional>
#include <memory>

class QObject;
class QWidget;

namespace kyx {

using TProc = std::function<void()>;

// The current style changed. No payload.
class TStyleChangeMessage : public TMessageBase {};

// Asks the IDE's theming services to give the controls of a form or frame the IDE theme.
class TApplyThemeMessage : public TMessage<QObject*> {
public:
  using TMessage<QObject*>::TMessage;
};

// Asks the IDE's theming services to register a form class.
class TRegisterFormMessage : public TMessage<TCustomFormClass> {
public:
  using TMessage<TCustomFormClass>::TMessage;
};

// Calls a procedure on every TStyleChangeMessage for as long as it lives; its destruction
// unsubscribes. Handed out shared (TKyxStyle::Subscribe): the last reference ends it.
class TStyleMessageListener {
public:
  explicit TStyleMessageListener(TProc AProc);
  ~TStyleMessageListener();
  TStyleMessageListener(const TStyleMessageListener&) = delete;
  TStyleMessageListener& operator=(const TStyleMessageListener&) = delete;

private:
  void StyleChangeMessage(TObject* Sender, TMessageBase& M);

  TProc FProc;
  int FId = 0;
};

// A style-change subscription: holding it keeps the subscription.
using TStyleSubscription = std::shared_ptr<TStyleMessageListener>;

class TKyxStyle {
public:
  TKyxStyle() = delete;

  // The style services in use; on first use (or after SetCurrentStyle(nullptr)) the system
  // style.
  static const TCustomStyleServices* GetCurrentStyle();
  // When Value differs from the current style: stores it and calls StyleChanged. nullptr
  // puts the facade back into its first state (no style set).
  static void SetCurrentStyle(const TCustomStyleServices* Value);
  // Sends a TStyleChangeMessage.
  static void StyleChanged();

  // True only when a style is set and it is not the system style.
  static bool IsIDEStyle();
  // Whether the current style is enabled (themed painting follows it).
  static bool IsStyled();
  // IsIDEStyle; the system style is never a custom style here.
  static bool IsCustomStyleActive();
  static TColor GetStyleColor(TStyleColor Color);
  static TColor GetStyleFontColor(TStyleFont Font);
  // The style's value of a system colour when the current style is enabled; else AColor.
  static TColor MapSystemColor(TColor AColor);

  // Sends a TApplyThemeMessage carrying AComponent.
  static void ApplyTheme(QObject* AComponent);
  // Sends a TRegisterFormMessage carrying the class.
  static void RegisterFormClass(TCustomFormClass AFormClass);
  // Calls AProc on every style change while the returned subscription is held.
  [[nodiscard]] static TStyleSubscription Subscribe(TProc AProc);

private:
  static const TCustomStyleServices* FCurrentStyle;
};

// The style services of a control: the current style, whatever the control.
const TCustomStyleServices* KyxStyleServices(QWidget* AControl);

}  // namespace kyx
