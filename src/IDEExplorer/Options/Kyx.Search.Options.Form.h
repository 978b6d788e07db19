// The "Searching" page: the explorer's search bar (automatic clearing, the module search, case
// sensitivity and sub-string matching) and the search of the next or previous occurrence of the
// identifier at the cursor with its feedback window (style, colours, context size, anchor,
// opacity, auto hide delay, the bookmark dropped where the search starts), previewed in a
// sample panel. Its published properties carry the names of the global and the identifier
// search options and are copied by name; the two search bar boxes are copied by hand.
#pragma once

#include "Editing/IdentifierSearcher.h"
#include "OptionsModel/JarnexOpts.h"
#include "Options/Kyx.Options.Frame.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace kyx {

class TKyxSpinEdit;

class TKyxSearchOptionsForm : public TOptionsFrame {
  Q_OBJECT
  Q_PROPERTY(kyx::TSearchBarSources AutoClearSearchBar READ AutoClearSearchBar WRITE SetAutoClearSearchBar)
  Q_PROPERTY(int AutoHideTime READ AutoHideTime WRITE SetAutoHideTime)
  Q_PROPERTY(bool AutoModuleSearch READ AutoModuleSearch WRITE SetAutoModuleSearch)
  Q_PROPERTY(bool AutoPositionWindow READ AutoPositionWindow WRITE SetAutoPositionWindow)
  Q_PROPERTY(bool CaseSensitive READ CaseSensitive WRITE SetCaseSensitive)
  Q_PROPERTY(int ContextSize READ ContextSize WRITE SetContextSize)
  Q_PROPERTY(kyx::TWindowAnchorPos FeedbackAnchor READ FeedbackAnchor WRITE SetFeedbackAnchor)
  Q_PROPERTY(int HintEOFColor READ HintEOFColor WRITE SetHintEOFColor)
  Q_PROPERTY(int WindowEOFColor READ WindowEOFColor WRITE SetWindowEOFColor)
  Q_PROPERTY(int InitialBookmark READ InitialBookmark WRITE SetInitialBookmark)
  Q_PROPERTY(bool PlainText READ PlainText WRITE SetPlainText)
  Q_PROPERTY(int FeedbackOpacity READ FeedbackOpacity WRITE SetFeedbackOpacity)
  Q_PROPERTY(kyx::TSearchFeedbackStyle FeedbackStyle READ FeedbackStyle WRITE SetFeedbackStyle)

public:
  explicit TKyxSearchOptionsForm(QWidget* AParent = nullptr);
  ~TKyxSearchOptionsForm() override;

  // The class object of the page ("Searching", "Searching" below "General").
  static TOptionsFrameClass Class();

  // The bookmark combo at "none".
  void Initialize() override;
  // The global options, then the identifier search options, then the two search bar boxes.
  void LoadSettings() override;
  // The same way back; the search bar options tell their observers only of a change.
  void ApplySettings() override;

  // The enabling of the feedback controls and the sample's colours for the chosen style.
  void UpdateFeedback();
  // The colour dialog on the highlight colour of the chosen style; OK sets it.
  void HighlightColorClick();

  TSearchBarSources AutoClearSearchBar() const;
  void SetAutoClearSearchBar(TSearchBarSources Value);
  int AutoHideTime() const;
  void SetAutoHideTime(int Value);
  bool AutoModuleSearch() const;
  void SetAutoModuleSearch(bool Value);
  bool AutoPositionWindow() const;
  void SetAutoPositionWindow(bool Value);
  bool CaseSensitive() const;
  void SetCaseSensitive(bool Value);
  int ContextSize() const;
  void SetContextSize(int Value);
  TWindowAnchorPos FeedbackAnchor() const;
  void SetFeedbackAnchor(TWindowAnchorPos Value);
  int HintEOFColor() const { return FHintEOFColor; }
  void SetHintEOFColor(int Value);
  int WindowEOFColor() const { return FWindowEOFColor; }
  void SetWindowEOFColor(int Value);
  int InitialBookmark() const;
  void SetInitialBookmark(int Value);
  bool PlainText() const;
  void SetPlainText(bool Value);
  int FeedbackOpacity() const;
  void SetFeedbackOpacity(int Value);
  TSearchFeedbackStyle FeedbackStyle() const;
  void SetFeedbackStyle(TSearchFeedbackStyle Value);

  QCheckBox* AutoClearBox(TSearchBarSource Source) const { return FAutoClear[Source]; }
  QComboBox* FeedbackStyleCombo() const { return FFeedbackStyle; }
  QComboBox* FeedbackAnchorCombo() const { return FFeedbackAnchor; }
  QComboBox* InitialBookmarkCombo() const { return FInitialBookmark; }
  QCheckBox* AutoPositionBox() const { return FAutoPositionWindow; }
  TKyxSpinEdit* ContextSizeEdit() const { return FContextSize; }
  TKyxSpinEdit* AutoHideTimeEdit() const { return FAutoHideTime; }
  TKyxSpinEdit* OpacityEdit() const { return FFeedbackOpacity; }
  QPushButton* HighlightColorButton() const { return FHighlightColorBtn; }
  QLabel* SamplePanel() const { return FSample; }
  QCheckBox* SBCaseSensitiveBox() const { return FSBCaseSensitive; }
  QCheckBox* SubStringsBox() const { return FSubStrings; }

protected:
  void AfterChangeScale() override { UpdateFeedback(); }

private:
  void BuildLayout();

  int FHintEOFColor = TIdentifierSearchOptions::DefaultHintEOFColor;
  int FWindowEOFColor = TIdentifierSearchOptions::DefaultWindowEOFColor;
  QCheckBox* FAutoClear[3] = {};
  TKyxSpinEdit* FAutoHideTime = nullptr;
  QCheckBox* FAutoModuleSearch = nullptr;
  QCheckBox* FAutoPositionWindow = nullptr;
  QCheckBox* FCaseSensitive = nullptr;
  TKyxSpinEdit* FContextSize = nullptr;
  QComboBox* FFeedbackAnchor = nullptr;
  QComboBox* FInitialBookmark = nullptr;
  QCheckBox* FPlainText = nullptr;
  TKyxSpinEdit* FFeedbackOpacity = nullptr;
  QComboBox* FFeedbackStyle = nullptr;
  QPushButton* FHighlightColorBtn = nullptr;
  QLabel* FSample = nullptr;
  QCheckBox* FSBCaseSensitive = nullptr;
  QCheckBox* FSubStrings = nullptr;
};

}  // namespace kyx
