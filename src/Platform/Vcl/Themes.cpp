#include "Platform/Vcl/Themes.h"

#include "Platform/Vcl/ThemeImages.h"

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPolygonF>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

namespace kyx {

namespace {

// The Windows colour index of a system colour.
int SystemIndex(TColor Color) { return static_cast<int>(uint32_t(Color) & 0xFF); }

constexpr TColor Rgb(uint32_t WebRgb) {  // #RRGGBB as written in Themes.h
  return RGB(int(WebRgb >> 16 & 0xFF), int(WebRgb >> 8 & 0xFF), int(WebRgb & 0xFF));
}

// The system colours of a desktop without a GUI application (Windows' default scheme),
// by Windows colour index; index 25 is not used.
constexpr std::array<uint32_t, 31> KDefaultSystemColors = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000,
    0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000,
    0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, 0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF,
    0xF0F0F0};

// The IDE style's system colours, by Windows colour index.
constexpr std::array<uint32_t, 31> KIDESystemColors = {
    0x3B3E44,  // scroll bar
    0x17181A,  // desktop
    0x2F5D8C,  // active caption
    0x3B3E44,  // inactive caption
    0x2B2D31,  // menu
    0x1F2023,  // window
    0x4A4E56,  // window frame
    0xE3E3E6,  // menu text
    0xE3E3E6,  // window text
    0xFFFFFF,  // caption text
    0x4A4E56,  // active border
    0x2B2D31,  // inactive border
    0x17181A,  // application work space
    0x2F5D8C,  // highlight
    0xFFFFFF,  // highlight text
    0x2B2D31,  // button face
    0x1A1B1E,  // button shadow
    0x80838A,  // grey text
    0xE3E3E6,  // button text
    0xB0B3B8,  // inactive caption text
    0x4A4E56,  // button highlight
    0x101114,  // 3-D dark shadow
    0x3B3E44,  // 3-D light
    0xF0F0F2,  // info text
    0x3A3D43,  // info background
    0x000000,  // (not used)
    0x6CB0F5,  // hot light
    0x3D6A99,  // gradient of the active caption
    0x4A4E56,  // gradient of the inactive caption
    0x2F5D8C,  // menu highlight
    0x2B2D31,  // menu bar
};

// The light IDE theme's system colours, by Windows colour index.
constexpr std::array<uint32_t, 31> KIDELightSystemColors = {
    0xE1E3E6,  // scroll bar
    0xC9CCD1,  // desktop
    0x2F6FB0,  // active caption
    0xE1E3E6,  // inactive caption
    0xF0F1F3,  // menu
    0xFFFFFF,  // window
    0xA9ADB4,  // window frame
    0x1E1F22,  // menu text
    0x1E1F22,  // window text
    0xFFFFFF,  // caption text
    0xA9ADB4,  // active border
    0xE1E3E6,  // inactive border
    0xC9CCD1,  // application work space
    0x2F6FB0,  // highlight
    0xFFFFFF,  // highlight text
    0xF0F1F3,  // button face
    0xA9ADB4,  // button shadow
    0x6B6E75,  // grey text
    0x1E1F22,  // button text
    0x4A4D53,  // inactive caption text
    0xFFFFFF,  // button highlight
    0x6B6E75,  // 3-D dark shadow
    0xE1E3E6,  // 3-D light
    0x1E1F22,  // info text
    0xFFFFE8,  // info background
    0x000000,  // (not used)
    0x0B5CAD,  // hot light
    0x4D88C4,  // gradient of the active caption
    0xD5D8DC,  // gradient of the inactive caption
    0x2F6FB0,  // menu highlight
    0xF0F1F3,  // menu bar
};

TColor FromQColor(const QColor& C) { return RGB(C.red(), C.green(), C.blue()); }

// The system colour that stands for an element colour in the system style, and the text
// colour kind of a font element: what both styles share.
TColor SystemColorOfStyleColor(TStyleColor Color) {
  switch (Color) {
    case scBorder: return clWindowFrame;
    case scComboBox:
    case scEdit:
    case scGrid:
    case scListBox:
    case scListView:
    case scTreeView:
    case scWindow: return clWindow;
    case scHintGradientBase:
    case scHintGradientEnd: return clInfoBk;
    case scButtonHot: return cl3DLight;
    default: return clBtnFace;
  }
}

enum TFontKind { fkNormal, fkWindow, fkDisabled, fkSelected, fkHot, fkCaption, fkCaptionInactive };

TFontKind FontKindOf(TStyleFont Font) {
  switch (Font) {
    case sfButtonTextDisabled: case sfCheckBoxTextDisabled: case sfComboBoxItemDisabled:
    case sfEditBoxTextDisabled: case sfGroupBoxTextDisabled: case sfHeaderSectionTextDisabled:
    case sfListItemTextDisabled: case sfMenuItemTextDisabled: case sfPanelTextDisabled:
    case sfPopupMenuItemTextDisabled: case sfRadioButtonTextDisabled: case sfStatusPanelTextDisabled:
    case sfTabTextActiveDisabled: case sfTabTextInactiveDisabled: case sfTextLabelDisabled:
    case sfToolItemTextDisabled: case sfTreeItemTextDisabled: case sfWindowTextDisabled:
      return fkDisabled;
    case sfCategoryButtonsCategorySelected: case sfCategoryButtonsSelected: case sfComboBoxItemSelected:
    case sfEditBoxTextSelected: case sfGridItemSelected: case sfListItemTextSelected:
    case sfMenuItemTextSelected: case sfPopupMenuItemTextSelected: case sfToolItemTextSelected:
    case sfTreeItemTextSelected: case sfMenuItemTextHot: case sfPopupMenuItemTextHot:
      return fkSelected;
    case sfCategoryPanelGroupHeaderHot: case sfCategoryButtonsHot: case sfHeaderSectionTextHot:
    case sfTabTextActiveHot: case sfTabTextInactiveHot: case sfTextLabelHot: case sfToolItemTextHot:
      return fkHot;
    case sfCaptionTextNormal: case sfSmCaptionTextNormal: return fkCaption;
    case sfCaptionTextInactive: case sfSmCaptionTextInactive: return fkCaptionInactive;
    case sfComboBoxItemNormal: case sfComboBoxItemFocused: case sfComboBoxItemHot:
    case sfEditBoxTextNormal: case sfEditBoxTextFocused: case sfEditBoxTextHot: case sfGridItemNormal:
    case sfListItemTextNormal: case sfListItemTextFocused: case sfListItemTextHot:
    case sfTreeItemTextNormal: case sfTreeItemTextFocused: case sfTreeItemTextHot:
    case sfWindowTextNormal:
      return fkWindow;
    default: return fkNormal;
  }
}

TColor SystemColorOfFont(TStyleFont Font) {
  switch (FontKindOf(Font)) {
    case fkWindow: return clWindowText;
    case fkDisabled: return clGrayText;
    case fkSelected: return clHighlightText;
    case fkCaption: return clCaptionText;
    case fkCaptionInactive: return clInactiveCaptionText;
    default: return clBtnText;
  }
}

// Sets a colour role in every colour group of a palette.
void SetRole(QPalette& P, QPalette::ColorRole Role, const QColor& C) {
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) P.setColor(g, Role, C);
}

class TSystemStyleServices final : public TCustomStyleServices {
public:
  QString Name() const override { return QStringLiteral("Windows"); }
  bool Enabled() const override { return false; }
  bool IsSystemStyle() const override { return true; }
  // Element colours are the system colours that stand for them, left for painting to resolve.
  TColor GetStyleColor(TStyleColor Color) const override { return SystemColorOfStyleColor(Color); }
  TColor GetStyleFontColor(TStyleFont Font) const override { return SystemColorOfFont(Font); }
  TColor GetSystemColor(TColor Color) const override {
    if (!IsSystemColor(Color)) return Color;
    const int index = SystemIndex(Color);
    if (index >= int(KDefaultSystemColors.size())) return clBlack;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return Rgb(KDefaultSystemColors[index]);
    const QPalette p = QGuiApplication::palette();
    const auto role = [&p](QPalette::ColorRole Role) { return FromQColor(p.color(QPalette::Active, Role)); };
    switch (index) {
      case 0: return role(QPalette::Button);                                   // scroll bar
      case 1: case 12: return role(QPalette::Dark);                            // desktop, work space
      case 2: case 13: case 27: case 29: return role(QPalette::Highlight);    // captions, selection
      case 3: case 28: return FromQColor(p.color(QPalette::Inactive, QPalette::Highlight));
      case 4: case 30: return role(QPalette::Window);                         // menu, menu bar
      case 5: return role(QPalette::Base);
      case 6: return role(QPalette::Shadow);
      case 7: return role(QPalette::WindowText);
      case 8: return role(QPalette::Text);
      case 9: case 14: return role(QPalette::HighlightedText);
      case 10: case 11: case 15: return role(QPalette::Button);
      case 16: return role(QPalette::Dark);
      case 17: return FromQColor(p.color(QPalette::Disabled, QPalette::Text));
      case 18: return role(QPalette::ButtonText);
      case 19: return FromQColor(p.color(QPalette::Inactive, QPalette::HighlightedText));
      case 20: return role(QPalette::Light);
      case 21: return role(QPalette::Shadow);
      case 22: return role(QPalette::Midlight);
      case 23: return role(QPalette::ToolTipText);
      case 24: return role(QPalette::ToolTipBase);
      case 26: return role(QPalette::Link);
      default: return clBlack;
    }
  }
  bool GetElementColor(TThemedElement, TElementColor, TColor&) const override { return false; }
  QPalette Palette() const override {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QGuiApplication::palette();
    QPalette p;
    const auto color = [this](TColor C) { return ColorToQColor(C, this); };
    SetRole(p, QPalette::Window, color(clBtnFace));
    SetRole(p, QPalette::WindowText, color(clWindowText));
    SetRole(p, QPalette::Base, color(clWindow));
    SetRole(p, QPalette::Text, color(clWindowText));
    SetRole(p, QPalette::Button, color(clBtnFace));
    SetRole(p, QPalette::ButtonText, color(clBtnText));
    SetRole(p, QPalette::Highlight, color(clHighlight));
    SetRole(p, QPalette::HighlightedText, color(clHighlightText));
    return p;
  }
};

// The colours of one of the IDE's themes: its system colours and the element colours that
// differ from the system colour standing for them.
struct TIDEThemeColours {
  const char* Name;
  const std::array<uint32_t, 31>* SystemColours;
  uint32_t Border, ButtonHot, ButtonPressed, ButtonNormal, ButtonDisabled, Splitter, HintBase, HintEnd,
      GradientBase, GradientEnd, HotText;
};

constexpr TIDEThemeColours KIDEDarkTheme = {"Kyx Dark", &KIDESystemColors, 0x4A4E56, 0x3D6A99, 0x2A4E75, 0x383B41,
                                            0x2B2D31, 0x3B3E44, 0x3A3D43, 0x33363B, 0x34373C, 0x2B2D31, 0xFFFFFF};
constexpr TIDEThemeColours KIDELightTheme = {"Kyx Light", &KIDELightSystemColors, 0xA9ADB4, 0xCCE4F7, 0xA8CDEB, 0xE1E3E6,
                                             0xF0F1F3, 0xC9CCD1, 0xFFFFE8, 0xF7F7DC, 0xF7F8FA, 0xE9EBEE, 0x003E7A};

class TIDEStyleServices final : public TCustomStyleServices {
public:
  explicit constexpr TIDEStyleServices(const TIDEThemeColours& Theme) : FTheme(Theme) {}
  QString Name() const override { return QLatin1String(FTheme.Name); }
  bool Enabled() const override { return true; }
  bool IsSystemStyle() const override { return false; }
  TColor GetStyleColor(TStyleColor Color) const override {
    switch (Color) {
      case scBorder: return Rgb(FTheme.Border);
      case scButtonHot: return Rgb(FTheme.ButtonHot);
      case scButtonPressed: return Rgb(FTheme.ButtonPressed);
      case scButtonNormal:
      case scButtonFocused: return Rgb(FTheme.ButtonNormal);
      case scButtonDisabled: return Rgb(FTheme.ButtonDisabled);
      case scSplitter: return Rgb(FTheme.Splitter);
      case scHintGradientBase: return Rgb(FTheme.HintBase);
      case scHintGradientEnd: return Rgb(FTheme.HintEnd);
      case scCategoryButtonsGradientBase:
      case scGenericGradientBase:
      case scToolBarGradientBase: return Rgb(FTheme.GradientBase);
      case scCategoryButtonsGradientEnd:
      case scGenericGradientEnd:
      case scToolBarGradientEnd: return Rgb(FTheme.GradientEnd);
      default: return GetSystemColor(SystemColorOfStyleColor(Color));
    }
  }
  TColor GetStyleFontColor(TStyleFont Font) const override {
    if (FontKindOf(Font) == fkHot) return Rgb(FTheme.HotText);
    return GetSystemColor(SystemColorOfFont(Font));
  }
  TColor GetSystemColor(TColor Color) const override {
    if (!IsSystemColor(Color)) return Color;
    const int index = SystemIndex(Color);
    return index < int(FTheme.SystemColours->size()) ? Rgb((*FTheme.SystemColours)[index]) : clBlack;
  }
  bool GetElementColor(TThemedElement Element, TElementColor Which, TColor& Color) const override {
    TColor c = clNone;
    switch (Element) {
      case tePanelBackground:
        if (Which == ecFillColor) c = GetStyleColor(scPanel);
        else if (Which == ecTextColor) c = GetStyleFontColor(sfPanelTextNormal);
        else if (Which == ecBorderColor) c = GetStyleColor(scBorder);
        break;
      case tePanelBevel:
        if (Which == ecEdgeHighLightColor || Which == ecEdgeLightColor) c = GetSystemColor(clBtnHighlight);
        else if (Which == ecEdgeShadowColor) c = GetSystemColor(clBtnShadow);
        else if (Which == ecEdgeDkShadowColor) c = GetSystemColor(cl3DDkShadow);
        else if (Which == ecEdgeFillColor) c = GetStyleColor(scPanel);
        break;
      case teHintNormal:
        if (Which == ecGradientColor1) c = GetStyleColor(scHintGradientBase);
        else if (Which == ecGradientColor2) c = GetStyleColor(scHintGradientEnd);
        else if (Which == ecTextColor) c = GetSystemColor(clInfoText);
        else if (Which == ecBorderColor) c = GetStyleColor(scBorder);
        break;
      case teCategoryPanelGroup:
        if (Which == ecGradientColor1) c = GetStyleColor(scCategoryButtonsGradientBase);
        else if (Which == ecGradientColor2) c = GetStyleColor(scCategoryButtonsGradientEnd);
        else if (Which == ecFillColor) c = GetStyleColor(scCategoryPanelGroup);
        else if (Which == ecTextColor) c = GetStyleFontColor(sfCategoryPanelGroupHeaderNormal);
        break;
      case tePushButtonNormal:
      case tePushButtonHot:
      case tePushButtonPressed:
      case tePushButtonDisabled: {
        static constexpr TStyleColor fills[] = {scButtonNormal, scButtonHot, scButtonPressed, scButtonDisabled};
        static constexpr TStyleFont texts[] = {sfButtonTextNormal, sfButtonTextHot, sfButtonTextPressed,
                                               sfButtonTextDisabled};
        const int state = Element - tePushButtonNormal;
        if (Which == ecFillColor) c = GetStyleColor(fills[state]);
        else if (Which == ecTextColor) c = GetStyleFontColor(texts[state]);
        else if (Which == ecBorderColor) c = GetStyleColor(scBorder);
        break;
      }
    }
    if (c == clNone) return false;
    Color = c;
    return true;
  }
  QPalette Palette() const override {
    QPalette p;
    const auto color = [this](TColor C) { return ColorToQColor(C, this); };
    SetRole(p, QPalette::Window, color(clBtnFace));
    SetRole(p, QPalette::WindowText, color(clWindowText));
    SetRole(p, QPalette::Base, color(clWindow));
    SetRole(p, QPalette::AlternateBase, color(clBtnFace));
    SetRole(p, QPalette::Text, color(clWindowText));
    SetRole(p, QPalette::Button, color(clBtnFace));
    SetRole(p, QPalette::ButtonText, color(clBtnText));
    SetRole(p, QPalette::BrightText, color(clHighlightText));
    SetRole(p, QPalette::Light, color(clBtnHighlight));
    SetRole(p, QPalette::Midlight, color(cl3DLight));
    SetRole(p, QPalette::Mid, color(GetStyleColor(scSplitter)));
    SetRole(p, QPalette::Dark, color(clBtnShadow));
    SetRole(p, QPalette::Shadow, color(cl3DDkShadow));
    SetRole(p, QPalette::Highlight, color(clHighlight));
    SetRole(p, QPalette::HighlightedText, color(clHighlightText));
    SetRole(p, QPalette::ToolTipBase, color(clInfoBk));
    SetRole(p, QPalette::ToolTipText, color(clInfoText));
    SetRole(p, QPalette::Link, color(clHotLight));
    SetRole(p, QPalette::LinkVisited, color(clHotLight));
    SetRole(p, QPalette::PlaceholderText, color(clGrayText));
    MakeHintTextReadable(p);
    const QColor grey = color(clGrayText);
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      p.setColor(QPalette::Disabled, r, grey);
    p.setColor(QPalette::Disabled, QPalette::Base, color(clBtnFace));
    p.setColor(QPalette::Inactive, QPalette::Highlight, color(clInactiveCaption));
    return p;
  }

private:
  const TIDEThemeColours& FTheme;
};

std::atomic<const TCustomStyleServices*>& CurrentStyle() {
  static std::atomic<const TCustomStyleServices*> current{nullptr};
  return current;
}

}  // namespace

const TCustomStyleServices* StyleServices() {
  static const TSystemStyleServices style;
  return &style;
}

const TCustomStyleServices* IDEStyleServices() {
  static const TIDEStyleServices style(KIDEDarkTheme);
  return &style;
}

const TCustomStyleServices* IDELightStyleServices() {
  static const TIDEStyleServices style(KIDELightTheme);
  return &style;
}

const TCustomStyleServices* IDEStyleServicesOfTheme(const QString& ThemeName) {
  const TCustomStyleServices* light = IDELightStyleServices();
  return ThemeName.compare(light->Name(), Qt::CaseInsensitive) == 0 ? light : IDEStyleServices();
}

const TCustomStyleServices* CurrentStyleServices() {
  const TCustomStyleServices* style = CurrentStyle().load();
  return style ? style : StyleServices();
}

const TCustomStyleServices* SetCurrentStyleServices(const TCustomStyleServices* Style) {
  const TCustomStyleServices* previous = CurrentStyle().exchange(Style);
  return previous ? previous : StyleServices();
}

namespace {

// Draws the chevrons of a tool bar's extension button into Rect in Colour.
void PaintChevrons(QPainter* Painter, const QRect& Rect, bool Vertical, const QColor& Colour) {
  Painter->save();
  Painter->setRenderHint(QPainter::Antialiasing, true);
  const int side = std::min(Rect.width(), Rect.height());
  QPen pen(Colour, std::max(1.0, side / 10.0));
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  Painter->setPen(pen);
  const QRectF box(QPointF(Rect.center()) - QPointF(side * 0.3, side * 0.3), QSizeF(side * 0.6, side * 0.6));
  for (int i = 0; i < 2; ++i) {
    const qreal step = (Vertical ? box.height() : box.width()) * 0.45 * i;
    QPolygonF chevron;
    if (Vertical)
      chevron << QPointF(box.left(), box.top() + step) << QPointF(box.center().x(), box.top() + step + box.height() * 0.4)
              << QPointF(box.right(), box.top() + step);
    else
      chevron << QPointF(box.left() + step, box.top()) << QPointF(box.left() + step + box.width() * 0.4, box.center().y())
              << QPointF(box.left() + step, box.bottom());
    Painter->drawPolyline(chevron);
  }
  Painter->restore();
}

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
  // Each control's one-colour theme symbols take its own text colour, so that they read on
  // its background whatever palette it has (a dark tool bar, the host's light menus).
  void drawControl(ControlElement Element, const QStyleOption* Option, QPainter* Painter,
                   const QWidget* Widget) const override {
    const bool item = Element == CE_ItemViewItem;
    TIconForegroundScope foreground(SymbolColour(item ? QPalette::Text : QPalette::ButtonText, Option, Widget),
                                    SymbolColour(item ? QPalette::Base : QPalette::Button, Option, Widget));
    QProxyStyle::drawControl(Element, Option, Painter, Widget);
  }
  void drawComplexControl(ComplexControl Control, const QStyleOptionComplex* Option, QPainter* Painter,
                          const QWidget* Widget) const override {
    // The extension button of a tool bar too narrow for its buttons: chevrons in the button's
    // text colour (the base style's are a fixed dark grey, lost on a dark tool bar). Drawn here
    // rather than as an icon of this style's making, which the button would keep after the
    // style is gone.
    if (Control == CC_ToolButton && Widget && Option && Widget->objectName() == QLatin1String("qt_toolbar_ext_button"))
      if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(Option)) {
        QStyleOptionToolButton plain(*button);
        plain.icon = QIcon();
        plain.text.clear();
        QProxyStyle::drawComplexControl(Control, &plain, Painter, Widget);
        QColor colour = plain.palette.color(QPalette::Active, QPalette::ButtonText);
        if (!(plain.state & State_Enabled)) colour.setAlphaF(float(KDisabledOpacity));
        const bool vertical = Widget->width() > Widget->height() * 3 / 2;
        PaintChevrons(Painter, plain.rect, vertical, colour);
        return;
      }
    TIconForegroundScope foreground(SymbolColour(QPalette::ButtonText, Option, Widget),
                                    SymbolColour(QPalette::Button, Option, Widget));
    QProxyStyle::drawComplexControl(Control, Option, Painter, Widget);
  }
  // A disabled picture that is not one of the theme images: faded, so that it differs from the
  // enabled one also where greying leaves a grey symbol as it was.
  QPixmap generatedIconPixmap(QIcon::Mode Mode, const QPixmap& Pixmap, const QStyleOption* Option) const override {
    if (Mode != QIcon::Disabled) return QProxyStyle::generatedIconPixmap(Mode, Pixmap, Option);
    QPixmap faded(Pixmap.size());
    faded.setDevicePixelRatio(Pixmap.devicePixelRatio());
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(KDisabledOpacity);
    painter.drawPixmap(0, 0, Pixmap);
    return faded;
  }

private:
  static QColor SymbolColour(QPalette::ColorRole Role, const QStyleOption* Option, const QWidget* Widget) {
    if (Option) return Option->palette.color(QPalette::Active, Role);
    if (Widget) return Widget->palette().color(QPalette::Active, Role);
    return {};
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

}  // namespace

namespace {

struct TInstalledStyle {
  QPointer<QStyle> Style;
  QString BaseName;  // the name of the style it was made over
};
TInstalledStyle& InstalledStyle() {
  static TInstalledStyle installed;
  return installed;
}

}  // namespace

// Rich text takes the colour of its links from the application's palette when it is parsed:
// the application gets the style's link colour (the system's again when the style is off).
// The outline style is installed once and stays until StopFollowingIDEStyle, as it changes
// nothing on a light palette.
void FollowIDEStyleInApplication(bool ThemingEnabled, const TCustomStyleServices* Style) {
  if (Style == nullptr) Style = IDEStyleServices();
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  TInstalledStyle& installed = InstalledStyle();
  if (ThemingEnabled && (!installed.Style || QApplication::style() != installed.Style)) {
    const QString base = QApplication::style()->name();
    auto* style = new TDarkOutlineStyle(QStyleFactory::create(base));
    QApplication::setStyle(style);
    installed = {style, base};
  }
  QPalette palette = QApplication::palette();
  TSystemLinks& system = SystemLinks();
  if (!system.Saved) {
    system = {true, palette.color(QPalette::Link), palette.color(QPalette::LinkVisited)};
  }
  const QColor link = ThemingEnabled ? Style->Palette().color(QPalette::Link) : system.Link;
  const QColor visited = ThemingEnabled ? Style->Palette().color(QPalette::LinkVisited) : system.Visited;
  if (palette.color(QPalette::Link) == link && palette.color(QPalette::LinkVisited) == visited) return;
  palette.setColor(QPalette::Link, link);
  palette.setColor(QPalette::LinkVisited, visited);
  QApplication::setPalette(palette);
}

double ColorContrast(const QColor& A, const QColor& B) {
  const auto luminance = [](const QColor& C) {
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(C.redF()) + 0.7152 * channel(C.greenF()) + 0.0722 * channel(C.blueF());
  };
  const double a = luminance(A), b = luminance(B);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor ReadableGrey(const QColor& Grey, const QColor& Back, const QColor& Toward) {
  // A see-through grey is drawn over the background.
  const double alpha = Grey.alphaF();
  const auto mix = [](double A, double B, double Part) { return A + (B - A) * Part; };
  const QColor solid = QColor::fromRgbF(float(mix(Back.redF(), Grey.redF(), alpha)), float(mix(Back.greenF(), Grey.greenF(), alpha)),
                                        float(mix(Back.blueF(), Grey.blueF(), alpha)));
  for (int step = 0; step <= 20; ++step) {
    const double part = step / 20.0;
    const QColor c = QColor::fromRgbF(float(mix(solid.redF(), Toward.redF(), part)), float(mix(solid.greenF(), Toward.greenF(), part)),
                                      float(mix(solid.blueF(), Toward.blueF(), part)));
    if (ColorContrast(c, Back) >= 4.5) return c;
  }
  return Toward;
}

void MakeHintTextReadable(QPalette& Palette) {
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    const QColor hint = ReadableGrey(Palette.color(group, QPalette::PlaceholderText), Palette.color(group, QPalette::Base),
                                     Palette.color(group, QPalette::Text));
    Palette.setColor(group, QPalette::PlaceholderText, hint);
  }
}

void MakeApplicationHintTextReadable() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  QPalette palette = QGuiApplication::palette();
  MakeHintTextReadable(palette);
  if (palette.color(QPalette::PlaceholderText) != QGuiApplication::palette().color(QPalette::PlaceholderText))
    QGuiApplication::setPalette(palette);
}

void StopFollowingIDEStyle() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  TInstalledStyle& installed = InstalledStyle();
  // A style made here must not outlive this code (an add-in's library is unloaded): the
  // application gets a style of Qt's own again.
  if (installed.Style && QApplication::style() == installed.Style)
    QApplication::setStyle(QStyleFactory::create(installed.BaseName));
  installed = {};
}


}  // namespace kyx
