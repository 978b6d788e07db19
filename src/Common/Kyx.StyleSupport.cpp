/*
 * Keeps one process-wide pointer to the style services in use and answers colour and state queries
 * through it. A style change and both theming requests go out as messages with a null sender
 * through the default message manager. A listener subscribes in its constructor and unsubscribes
 * by id in its destructor.
 */
#include "Common/Kyx.StyleSupport.h"

namespace kyx {

const TCustomStyleServices* TKyxStyle::FCurrentStyle = nullptr;

TStyleMessageListener::TStyleMessageListener(TProc AProc) : FProc(std::move(AProc)) {
  // The lambda captures this, so the subscription must end before the object does; the destructor
  // sees to that.
  FId = TMessageManager::DefaultManager().SubscribeToMessage(
      typeid(TStyleChangeMessage), [this](TObject* Sender, TMessageBase& M) { StyleChangeMessage(Sender, M); });
}

TStyleMessageListener::~TStyleMessageListener() {
  if (FId != 0) TMessageManager::DefaultManager().Unsubscribe(typeid(TStyleChangeMessage), FId);
  FId = 0;
}

void TStyleMessageListener::StyleChangeMessage(TObject*, TMessageBase&) {
  if (FProc) FProc();
}

const TCustomStyleServices* TKyxStyle::GetCurrentStyle() {
  // Binding the system style here sends no style-change message.
  if (!FCurrentStyle) FCurrentStyle = StyleServices();
  return FCurrentStyle;
}

void TKyxStyle::SetCurrentStyle(const TCustomStyleServices* Value) {
  if (Value == FCurrentStyle) return;
  // Stored before the message goes out, so that a listener asking GetCurrentStyle already gets the
  // new style.
  FCurrentStyle = Value;
  StyleChanged();
}

void TKyxStyle::StyleChanged() {
  TMessageManager::DefaultManager().SendMessage(nullptr, std::make_unique<TStyleChangeMessage>());
}

// Reads the field directly: asking must not bind the system style, as GetCurrentStyle would.
bool TKyxStyle::IsIDEStyle() { return FCurrentStyle && FCurrentStyle != StyleServices(); }

bool TKyxStyle::IsStyled() { return GetCurrentStyle()->Enabled(); }

bool TKyxStyle::IsCustomStyleActive() { return IsIDEStyle(); }

TColor TKyxStyle::GetStyleColor(TStyleColor Color) { return GetCurrentStyle()->GetStyleColor(Color); }

TColor TKyxStyle::GetStyleFontColor(TStyleFont Font) { return GetCurrentStyle()->GetStyleFontColor(Font); }

TColor TKyxStyle::MapSystemColor(TColor AColor) {
  const TCustomStyleServices* style = GetCurrentStyle();
  return style->Enabled() ? style->GetSystemColor(AColor) : AColor;
}

void TKyxStyle::ApplyTheme(QObject* AComponent) {
  TMessageManager::DefaultManager().SendMessage(nullptr, std::make_unique<TApplyThemeMessage>(AComponent));
}

void TKyxStyle::RegisterFormClass(TCustomFormClass AFormClass) {
  TMessageManager::DefaultManager().SendMessage(nullptr, std::make_unique<TRegisterFormMessage>(AFormClass));
}

TStyleSubscription TKyxStyle::Subscribe(TProc AProc) {
  return std::make_shared<TStyleMessageListener>(std::move(AProc));
}

const TCustomStyleServices* KyxStyleServices(QWidget*) { return TKyxStyle::GetCurrentStyle(); }

}  // namespace kyx
