// Style services: the colours that themed painting uses.
//
// Three styles exist. The system style (StyleServices()) reads the application's QPalette and
// answers Enabled False, so themed code takes its classic paths and the Qt style draws. The
// IDE style stand-in stands in for the style the IDE hands to a themed add-in, one per theme
// the IDE offers: "Kyx Dark" (IDEStyleServices()) and "Kyx Light" (IDELightStyleServices()),
// both Enabled True.
//
// The dark IDE style's colours ($RRGGBB as written on the web, not TColor order):
//   window, edit, list and tree background  #1F2023   text                     #E3E3E6
//   button face, panel, menu, dialog        #2B2D31   button text              #E3E3E6
//   3-D light                               #3B3E44   button highlight         #4A4E56
//   button shadow                           #1A1B1E   3-D dark shadow          #101114
//   selection (highlight)                   #2F5D8C   selected text            #FFFFFF
//   disabled text                           #80838A   link (hot light)         #6CB0F5
//   hint background                         #3A3D43   hint text                #F0F0F2
//   active caption                          #2F5D8C   inactive caption         #3B3E44
//   caption text                            #FFFFFF   inactive caption text    #B0B3B8
//   scroll bar                              #3B3E44   desktop, app work space  #17181A
//   window frame, active border             #4A4E56   inactive border          #2B2D31
//   splitter                                #3B3E44   hot button               #3D6A99
//   pressed button                          #2A4E75   normal button            #383B41
//   border                                  #4A4E56   disabled controls        #2B2D31
#pragma once

#include "Platform/Vcl/Graphics.h"

#include <QString>
#include <cstdint>

class QPalette;

namespace kyx {

// Colours of the style's elements.
enum TStyleColor : uint8_t {
  scBorder, scButtonDisabled, scButtonFocused, scButtonHot, scButtonNormal, scButtonPressed,
  scCategoryButtons, scCategoryButtonsGradientBase, scCategoryButtonsGradientEnd,
  scCategoryPanelGroup, scComboBox, scComboBoxDisabled, scEdit, scEditDisabled, scGrid,
  scGenericBackground, scGenericGradientBase, scGenericGradientEnd, scHintGradientBase,
  scHintGradientEnd, scListBox, scListBoxDisabled, scListView, scPanel, scPanelDisabled,
  scSplitter, scToolBarGradientBase, scToolBarGradientEnd, scTreeView, scWindow
};

// Text colours of the style's elements.
enum TStyleFont : uint8_t {
  sfButtonTextDisabled, sfButtonTextFocused, sfButtonTextHot, sfButtonTextNormal, sfButtonTextPressed,
  sfCaptionTextInactive, sfCaptionTextNormal, sfCategoryPanelGroupHeaderHot,
  sfCategoryPanelGroupHeaderNormal, sfCategoryButtonsCategoryNormal, sfCategoryButtonsCategorySelected,
  sfCategoryButtonsHot, sfCategoryButtonsNormal, sfCategoryButtonsSelected, sfCheckBoxTextDisabled,
  sfCheckBoxTextFocused, sfCheckBoxTextHot, sfCheckBoxTextNormal, sfCheckBoxTextPressed,
  sfComboBoxItemDisabled, sfComboBoxItemFocused, sfComboBoxItemHot, sfComboBoxItemNormal,
  sfComboBoxItemSelected, sfEditBoxTextDisabled, sfEditBoxTextFocused, sfEditBoxTextHot,
  sfEditBoxTextNormal, sfEditBoxTextSelected, sfGridItemFixedHot, sfGridItemFixedNormal,
  sfGridItemFixedPressed, sfGridItemNormal, sfGridItemSelected, sfGroupBoxTextDisabled,
  sfGroupBoxTextNormal, sfHeaderSectionTextDisabled, sfHeaderSectionTextHot, sfHeaderSectionTextNormal,
  sfHeaderSectionTextPressed, sfListItemTextDisabled, sfListItemTextFocused, sfListItemTextHot,
  sfListItemTextNormal, sfListItemTextSelected, sfMenuItemTextDisabled, sfMenuItemTextHot,
  sfMenuItemTextNormal, sfMenuItemTextSelected, sfPanelTextDisabled, sfPanelTextNormal,
  sfPopupMenuItemTextDisabled, sfPopupMenuItemTextHot, sfPopupMenuItemTextNormal,
  sfPopupMenuItemTextSelected, sfRadioButtonTextDisabled, sfRadioButtonTextFocused,
  sfRadioButtonTextHot, sfRadioButtonTextNormal, sfRadioButtonTextPressed, sfSmCaptionTextInactive,
  sfSmCaptionTextNormal, sfStatusPanelTextDisabled, sfStatusPanelTextNormal, sfTabTextActiveDisabled,
  sfTabTextActiveHot, sfTabTextActiveNormal, sfTabTextInactiveDisabled, sfTabTextInactiveHot,
  sfTabTextInactiveNormal, sfTextLabelDisabled, sfTextLabelFocused, sfTextLabelHot, sfTextLabelNormal,
  sfToolItemTextDisabled, sfToolItemTextHot, sfToolItemTextNormal, sfToolItemTextSelected,
  sfTreeItemTextDisabled, sfTreeItemTextFocused, sfTreeItemTextHot, sfTreeItemTextNormal,
  sfTreeItemTextSelected, sfWindowTextDisabled, sfWindowTextNormal
};

// The themed elements whose colours painting code asks for.
enum TThemedElement : uint8_t {
  tePanelBackground,        // a panel's client area
  tePanelBevel,             // a panel's bevel
  teHintNormal,             // the hint window's body
  teCategoryPanelGroup,     // a category panel group and its panels
  tePushButtonNormal, tePushButtonHot, tePushButtonPressed, tePushButtonDisabled
};

// Which colour of an element.
enum TElementColor : uint8_t {
  ecBorderColor, ecFillColor, ecTextColor, ecEdgeLightColor, ecEdgeHighLightColor, ecEdgeShadowColor,
  ecEdgeDkShadowColor, ecEdgeFillColor, ecTransparentColor, ecGradientColor1, ecGradientColor2,
  ecGlyphColor
};

class TCustomStyleServices {
public:
  virtual ~TCustomStyleServices() = default;
  // The style's name: "Windows" for the system style, as the VCL calls it.
  virtual QString Name() const = 0;
  // Whether themed painting follows this style (False for the system style).
  virtual bool Enabled() const = 0;
  virtual bool IsSystemStyle() const = 0;
  // The colour of an element ($00BBGGRR).
  virtual TColor GetStyleColor(TStyleColor Color) const = 0;
  // The text colour of an element ($00BBGGRR).
  virtual TColor GetStyleFontColor(TStyleFont Font) const = 0;
  // The style's value of a system colour ($00BBGGRR); any other value comes back unchanged.
  virtual TColor GetSystemColor(TColor Color) const = 0;
  // The colour Which of Element; False (Color untouched) when the style defines none.
  virtual bool GetElementColor(TThemedElement Element, TElementColor Which, TColor& Color) const = 0;
  // The widget palette that draws in this style.
  virtual QPalette Palette() const = 0;
};

// The system style: the application's palette, Enabled False. One object per process.
const TCustomStyleServices* StyleServices();
// The IDE style stand-in: the dark theme listed above, Enabled True. One object per process.
const TCustomStyleServices* IDEStyleServices();
// The IDE style stand-in of the light theme ("Kyx Light": dark text on white and light grey,
// selection #2F6FB0), Enabled True. One object per process.
const TCustomStyleServices* IDELightStyleServices();
// The IDE style of the theme named ThemeName (without regard to case): the light one for
// "Kyx Light", else the dark one.
const TCustomStyleServices* IDEStyleServicesOfTheme(const QString& ThemeName);

// The style services that resolve system colours (ColorToRGB, ColorToQColor): the system
// style until the program installs another. SetCurrentStyleServices(nullptr) goes back to
// the system style; the previous one is returned.
const TCustomStyleServices* CurrentStyleServices();
const TCustomStyleServices* SetCurrentStyleServices(const TCustomStyleServices* Style);

// The application follows the IDE style: with ThemingEnabled rich text takes its links' colour
// from Style (the system's again when off), and the application's style draws the
// outlines of check boxes, radio buttons and framed lists light on a dark palette (installed
// once; it changes nothing on a light palette). Without a QApplication: nothing.
void FollowIDEStyleInApplication(bool ThemingEnabled, const TCustomStyleServices* Style = IDEStyleServices());
// The contrast of two colours (1 to 21), as the accessibility guidelines of the web define it.
double ColorContrast(const QColor& A, const QColor& B);
// Grey as near as it is, moved a step at a time toward Toward until it has a contrast of at
// least 4.5:1 against Back: the colour of a hint text that must still be read.
QColor ReadableGrey(const QColor& Grey, const QColor& Back, const QColor& Toward);
// The palette's hint text (an empty edit's grey placeholder) readable against its base colour.
void MakeHintTextReadable(QPalette& Palette);
// The same for the application's palette (a program calls it at start).
void MakeApplicationHintTextReadable();
// Gives the application a style of Qt's own again when it still has the one
// FollowIDEStyleInApplication installed (a library that installed it calls this before it is
// unloaded).
void StopFollowingIDEStyle();

}  // namespace kyx
