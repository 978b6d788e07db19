#include "Controls/IDEThemingServices.h"

#include "Common/Kyx.StyleSupport.h"
#include "Platform/Vcl/Themes.h"

#include <QApplication>
#include <QColor>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace kyx {

namespace {

// The application's style with outlines that show on a dark palette: the base style draws
// the outlines of indicators and frames a shade darker than the window, which on a dark window
// leaves an unchecked box, a radio button or a list's edge invisible.
class TDarkOutlineStyle : public QProxyStyle {
public:
  explicit TDarkOutlineStyle(QStyle* Base) : QProxyStyle(Base) {}

  void drawPrimitive(PrimitiveElement Element, const QStyleOption* Option, QPainter* Painter,
                     const QWidget* Widget) const override {
    QProxyStyle::drawPrimitive(Element, Option, Painter, Widget);
    if (!Option || !Painter || Option->palette.color(QPalette::Window).lightness() >= 128) return;
    int alpha = 0;
    switch (Element) {
      case PE_IndicatorCheckBox:
      case PE_IndicatorRadioButton: alpha = 120; break;
      case PE_Frame:
      case PE_FrameLineEdit: alpha = 90; break;
      default: return;
    }
    QColor outline = Option->palette.color(QPalette::WindowText);
    outline.setAlpha(alpha);
    Painter->save();
    Painter->setPen(outline);
    Painter->setBrush(Qt::NoBrush);
    if (Element == PE_IndicatorRadioButton) {
      Painter->setRenderHint(QPainter::Antialiasing, true);
      Painter->drawEllipse(QRectF(Option->rect).adjusted(1.5, 1.5, -1.5, -1.5));
    } else {
      Painter->drawRect(Option->rect.adjusted(0, 0, -1, -1));
    }
    Painter->restore();
  }
};

// The link colours of the application's palette before the IDE style changed them.
struct TSystemLinks {
  bool Saved = false;
  QColor Link;
  QColor Visited;
};
TSystemLinks& SystemLinks() {
  static TSystemLinks links;
  return links;
}

// Rich text takes the colour of its links from the application's palette when it is parsed:
// the application gets the style's link colour (the system's again when the style is off).
// The outline style is installed once and stays, as it changes nothing on a light palette.
void FollowStyleInApplication(bool ThemingEnabled) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  static QPointer<QStyle> installed;
  if (ThemingEnabled && (!installed || QApplication::style() != installed)) {
    auto* style = new TDarkOutlineStyle(QStyleFactory::create(QApplication::style()->name()));
    QApplication::setStyle(style);
    installed = style;
  }
  QPalette palette = QApplication::palette();
  TSystemLinks& system = SystemLinks();
  if (!system.Saved) {
    system = {true, palette.color(QPalette::Link), palette.color(QPalette::LinkVisited)};
  }
  const QColor link = ThemingEnabled ? IDEStyleServices()->Palette().color(QPalette::Link) : system.Link;
  const QColor visited = ThemingEnabled ? IDEStyleServices()->Palette().color(QPalette::LinkVisited) : system.Visited;
  if (palette.color(QPalette::Link) == link && palette.color(QPalette::LinkVisited) == visited) return;
  palette.setColor(QPalette::Link, link);
  palette.setColor(QPalette::LinkVisited, visited);
  QApplication::setPalette(palette);
}

}  // namespace

TIDEThemingServices::TIDEThemingServices(QObject* AOwner) : QObject(AOwner) {
  TMessageManager& manager = TMessageManager::DefaultManager();
  FApplyId = manager.SubscribeToMessage(typeid(TApplyThemeMessage),
                                        [this](TObject* Sender, TMessageBase& M) { ApplyThemeMessage(Sender, M); });
  FRegisterId = manager.SubscribeToMessage(
      typeid(TRegisterFormMessage), [this](TObject* Sender, TMessageBase& M) { RegisterFormMessage(Sender, M); });
}

TIDEThemingServices::~TIDEThemingServices() {
  TMessageManager& manager = TMessageManager::DefaultManager();
  manager.Unsubscribe(typeid(TApplyThemeMessage), FApplyId);
  manager.Unsubscribe(typeid(TRegisterFormMessage), FRegisterId);
}

void TIDEThemingServices::UpdateCurrentStyle(bool ThemingEnabled) {
  TKyxStyle::SetCurrentStyle(ThemingEnabled ? IDEStyleServices() : StyleServices());
  FollowStyleInApplication(ThemingEnabled);
}

void TIDEThemingServices::ApplyThemeMessage(TObject*, TMessageBase& M) {
  ++FApplyThemeCount;
  QObject* component = static_cast<TApplyThemeMessage&>(M).Value();
  FLastThemed = component;
  auto* widget = qobject_cast<QWidget*>(component);
  if (!widget) return;
  // The palette reaches every child that sets none of its own.
  widget->setPalette(TKyxStyle::GetCurrentStyle()->Palette());
  widget->setAutoFillBackground(true);
}

void TIDEThemingServices::RegisterFormMessage(TObject*, TMessageBase& M) {
  ++FRegisterFormCount;
  const TCustomFormClass formClass = static_cast<TRegisterFormMessage&>(M).Value();
  if (!FRegisteredFormClasses.contains(formClass)) FRegisteredFormClasses.append(formClass);
}

}  // namespace kyx
