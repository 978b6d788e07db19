// The basic "Difference" options page: the line engine's windows and flags of the viewer's
// window and the colours and styles of the five kinds of lines, edited on copies until Apply.
#pragma once

#include "Options/Kyx.Options.Frame.h"

#include <memory>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace kyx {

class TKvColorSelectorButton;
class TKvHintImage;
class TKyxSpinEdit;
class TStringsDifference;
class TSynHighlighterAttributes;
class TVirtualImageList;

// Runs Body between Object's BeginUpdate and EndUpdate; EndUpdate also when Body raises.
template <typename T, typename F>
void WithinUpdate(T& Object, F&& Body) {
  Object.BeginUpdate();
  try {
    Body();
  } catch (...) {
    Object.EndUpdate();
    throw;
  }
  Object.EndUpdate();
}

// The viewer's line engine: the first TStringsDifference among the QObject descendants of the
// application's top-level windows, windows in the order the application lists them and
// descendants depth-first in their order (each child before its own children). None:
// EAssertionFailed.
TStringsDifference* FindStringsDifference();

class TDiffOptionsForm : public TOptionsFrame {
  Q_OBJECT
public:
  explicit TDiffOptionsForm(QWidget* AOwner = nullptr);
  ~TDiffOptionsForm() override;

  static TOptionsFrameClass ClassRef();

  // Five copies of the pane attributes, the two colour buttons in place of their labels, the
  // images; the first element selected and shown.
  void Initialize() override;
  // The engine's values from the viewer's window.
  void LoadSettings() override;
  // The engine's values, then the attributes (one notification of the panes).
  void ApplySettings() override;

  // The page's copy of an attribute (0..4).
  TSynHighlighterAttributes* Attribute(int Index) const;
  int AttributeCount() const { return int(FAttributes.size()); }
  // The selected element; nullptr when none.
  TSynHighlighterAttributes* CurrentAttribute() const;
  // Selects an element and shows it in the buttons and boxes.
  void SelectElement(int Index);
  // "Restore Defaults": the copies take the preset colours and styles.
  void DefaultsBtnClick();

  QListWidget* ColorBox() const { return FColorBox; }
  QLabel* ForeGndLbl() const { return FForeGndLbl; }
  QLabel* BackGndLbl() const { return FBackGndLbl; }
  TKvColorSelectorButton* ForegroundButton() const { return FForegroundButton; }
  TKvColorSelectorButton* BackgroundButton() const { return FBackgroundButton; }
  QCheckBox* BoldBox() const { return FBoldBox; }
  QCheckBox* ItalicBox() const { return FItalicBox; }
  QCheckBox* UnderlineBox() const { return FUnderlineBox; }
  QPushButton* DefaultsBtn() const { return FDefaultsBtn; }
  TKyxSpinEdit* EqualWindowEdit() const { return FEqualWindowEdit; }
  TKyxSpinEdit* ResyncWindowEdit() const { return FResyncWindowEdit; }
  QCheckBox* IgnoreCaseBox() const { return FIgnoreCaseBox; }
  QCheckBox* IgnoreLeadingBlanksBox() const { return FIgnoreLeadingBlanksBox; }
  QCheckBox* IgnoreTrailingBlanksBox() const { return FIgnoreTrailingBlanksBox; }
  TKvHintImage* KvHintImage1() const { return FKvHintImage1; }
  TKvHintImage* KvHintImage2() const { return FKvHintImage2; }
  // The page's images: 0 "Expand Right", 1 "Hint".
  TVirtualImageList* Images() const { return FImages; }

protected:
  // Makes a colour button in place of Label: same parent, place, caption and tab order; the
  // label is hidden.
  TKvColorSelectorButton* CreateColorButton(QLabel* Label);
  // The page's images into the list and the hint images.
  virtual void SetupImages();
  void KyxStyleChanged() override;
  // Where descendants add their groups, below the page's own.
  QBoxLayout* PageLayout() const { return FPageLayout; }
  // A hint image with a hint written as "@title|text".
  TKvHintImage* MakeHintImage(const QString& Hint);

private:
  void ShowCurrentElement();
  void StyleBoxClick();
  void ForegroundChange();
  void BackgroundChange();

  std::vector<std::unique_ptr<TSynHighlighterAttributes>> FAttributes;
  TKvColorSelectorButton* FForegroundButton = nullptr;
  TKvColorSelectorButton* FBackgroundButton = nullptr;
  bool FUpdating = false;

  QBoxLayout* FPageLayout = nullptr;
  QListWidget* FColorBox = nullptr;
  QLabel* FForeGndLbl = nullptr;
  QLabel* FBackGndLbl = nullptr;
  QCheckBox* FBoldBox = nullptr;
  QCheckBox* FItalicBox = nullptr;
  QCheckBox* FUnderlineBox = nullptr;
  QPushButton* FDefaultsBtn = nullptr;
  TKyxSpinEdit* FEqualWindowEdit = nullptr;
  TKyxSpinEdit* FResyncWindowEdit = nullptr;
  QCheckBox* FIgnoreCaseBox = nullptr;
  QCheckBox* FIgnoreLeadingBlanksBox = nullptr;
  QCheckBox* FIgnoreTrailingBlanksBox = nullptr;
  TKvHintImage* FKvHintImage1 = nullptr;
  TKvHintImage* FKvHintImage2 = nullptr;
  TVirtualImageList* FImages = nullptr;
};

// Registers the page class with the options dialog's registry.
void RegisterDiffOpFrm();

}  // namespace kyx
