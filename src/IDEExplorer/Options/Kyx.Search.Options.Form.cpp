/*
 * Edits the settings of the search bar and of the next/previous identifier search, with a live
 * sample of the feedback window. Values come from up to three places: the global options and the
 * identifier search options are copied as published properties, while two search bar switches are
 * moved by hand. The last two sources are used only when they are available. UpdateFeedback is the
 * centre of the page: a change of style, auto positioning or highlight colour leads there, and it
 * derives the enabled controls and the sample's look from the current state. The two highlight
 * colours are kept in fields, since no control holds them.
 */
#include "IDEExplorer/Options/Kyx.Search.Options.Form.h"

#include "Common/Kyx.StyleSupport.h"
#include "Controls/Kyx.Controls.Helper.h"
#include "Controls/Kyx.SearchBars.h"
#include "Controls/Kyx.Spin.h"
#include "IDEExplorer/Options/OptionPageControls.h"
#include "Platform/Vcl/Graphics.h"
#include "World/AppExceptions.h"
#include "World/PropInfo.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <mutex>

namespace kyx {

namespace {

// Registers the set and enum types of the published properties. Both the constructor and Class
// call it, and the once flag turns the later calls into no-ops.
void RegisterSearchPageTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterSetType<TSearchBarSource, 8>(&SearchBarSourceTypeInfo());
    RegisterEnumType<TWindowAnchorPos>(&WindowAnchorPosInfo());
    RegisterEnumType<TSearchFeedbackStyle>(&SearchFeedbackStyleInfo());
  });
}

// The class object of the page; it overrides OptionsParent to place the page below "General".
class TSearchOptionsClass : public TOptionsFrameClassOf<TKyxSearchOptionsForm> {
public:
  TSearchOptionsClass()
      : TOptionsFrameClassOf(QStringLiteral("TKyxSearchOptionsForm"), QStringLiteral("Searching"),
                             QStringLiteral("Searching")) {}
  QString OptionsParent() const override { return QStringLiteral("General"); }
};

}  // namespace

TKyxSearchOptionsForm::TKyxSearchOptionsForm(QWidget* AParent) : TOptionsFrame(AParent) {
  RegisterSearchPageTypes();
  // The array is indexed by TSearchBarSource, and together the three boxes form the one set
  // property AutoClearSearchBar.
  FAutoClear[sbsContents] = NewOptionCheck(this, "AutoClearContents", QStringLiteral("When activating contents view"));
  FAutoClear[sbsDetails] = NewOptionCheck(this, "AutoClearDetails", QStringLiteral("When activating members view"));
  FAutoClear[sbsEditor] = NewOptionCheck(this, "AutoClearEditor", QStringLiteral("When activating source editor"));
  FAutoHideTime = NewOptionSpin(this, "AutoHideTime", 500, 100000, 500, 5000);
  FAutoModuleSearch = NewOptionCheck(this, "AutoModuleSearch", QStringLiteral("Automatic Invoke Module Search"));
  FAutoPositionWindow =
      NewOptionCheck(this, "AutoPositionWindow", QStringLiteral("Auto position context feedback &window"));
  FCaseSensitive = NewOptionCheck(this, "CaseSensitive", QStringLiteral("Cas&e sensitive search"));
  FContextSize = NewOptionSpin(this, "ContextSize", 0, 5, 1, 2);
  // The rows must keep the order of TWindowAnchorPos, because the getter casts the row index to
  // that enum and the setter uses the value as the index.
  FFeedbackAnchor = NewOptionCombo(this, "FeedbackAnchor",
                                   {QStringLiteral("Top-Left anchor window"), QStringLiteral("Top-Right anchor window"),
                                    QStringLiteral("Bottom-Left anchor window"),
                                    QStringLiteral("Bottom-Right anchor window")});
  FInitialBookmark = NewBookmarkCombo(this, "InitialBookmark");
  FPlainText = NewOptionCheck(this, "PlainText", QStringLiteral("&Plain text search"));
  FFeedbackOpacity = NewOptionSpin(this, "FeedbackOpacity", 0, 255, 5, 225);
  // The same rule holds here for TSearchFeedbackStyle: context, hint, none.
  FFeedbackStyle = NewOptionCombo(this, "FeedbackStyle",
                                  {QStringLiteral("Use Context window feedback"), QStringLiteral("Use Hint window feedback"),
                                   QStringLiteral("No feedback window")});
  FHighlightColorBtn = new QPushButton(QStringLiteral("&Highlight color"), this);
  FHighlightColorBtn->setObjectName(QStringLiteral("HighlightColorBtn"));
  FSample = new QLabel(QStringLiteral("No further matches found"), this);
  FSample->setObjectName(QStringLiteral("SamplePanel"));
  FSample->setAlignment(Qt::AlignCenter);
  // A label does not fill its background by default; without this the Window colour that
  // UpdateFeedback puts into the palette would not show.
  FSample->setAutoFillBackground(true);
  FSample->setFrameShape(QFrame::Box);
  FSample->setMinimumHeight(40);
  // Not to be confused with FCaseSensitive, which belongs to the identifier search and backs the
  // published CaseSensitive. This one is loaded and applied by hand, as the search bar options
  // call their value CaseSensitive too.
  FSBCaseSensitive = NewOptionCheck(this, "SBCaseSensitive", QStringLiteral("&Case sensitive"));
  FSubStrings = NewOptionCheck(this, "SubStrings", QStringLiteral("&Sub string search"));
  // Selected before the signals are connected, so it triggers no update; the constructor ends with
  // one explicit call instead.
  FFeedbackStyle->setCurrentIndex(sfsContext);

  connect(FFeedbackStyle, &QComboBox::currentIndexChanged, this, [this] { UpdateFeedback(); });
  connect(FAutoPositionWindow, &QCheckBox::toggled, this, [this] { UpdateFeedback(); });
  connect(FHighlightColorBtn, &QPushButton::clicked, this, GuardedSlot([this] { HighlightColorClick(); }));
  BuildLayout();
  // No signal has reported the initial state, so this call brings the enabled controls and the
  // sample in line with it.
  UpdateFeedback();
}

TKyxSearchOptionsForm::~TKyxSearchOptionsForm() = default;

void TKyxSearchOptionsForm::BuildLayout() {
  auto row = [this](const QString& Caption, QWidget* Control) { return NewCaptionedRow(this, Caption, Control); };
  QGroupBox* searchBar = NewOptionGroup(this, QStringLiteral("Search bar options"),
                                        {FSBCaseSensitive, FSubStrings, FAutoModuleSearch});
  QGroupBox* autoClear = NewOptionGroup(this, QStringLiteral("Auto clear Explorer Search bar"),
                                        {FAutoClear[sbsContents], FAutoClear[sbsDetails], FAutoClear[sbsEditor]});
  QGroupBox* identifier = NewOptionGroup(
      this, QStringLiteral("Search next/previous identifier"),
      {FCaseSensitive, FPlainText, row(QStringLiteral("Drop &Bookmark on search start position"), FInitialBookmark),
       row(QStringLiteral("&Feedback window style"), FFeedbackStyle),
       row(QStringLiteral("Context si&ze, 0 disables context."), FContextSize), FAutoPositionWindow, FFeedbackAnchor,
       row(QStringLiteral("Feedback window &auto hide delay"), FAutoHideTime),
       row(QStringLiteral("Feedback window &opacity"), FFeedbackOpacity), FHighlightColorBtn, FSample});
  auto* left = new QVBoxLayout;
  left->addWidget(searchBar);
  left->addWidget(autoClear);
  // Takes up the height by which the two groups on the left fall short of the identifier group on
  // the right.
  left->addStretch(1);
  auto* layout = new QGridLayout(this);
  layout->addLayout(left, 0, 0);
  layout->addWidget(identifier, 0, 1);
  // Row 1 is empty and absorbs spare height, which keeps the groups at the top; the equal column
  // stretches share out the spare width evenly.
  layout->setRowStretch(1, 1);
  layout->setColumnStretch(0, 1);
  layout->setColumnStretch(1, 1);
}

// May run before a page has been constructed, so it cannot rely on the constructor for the type
// registration.
TOptionsFrameClass TKyxSearchOptionsForm::Class() {
  // The page's published properties are listed with their types known.
  RegisterSearchPageTypes();
  static const TSearchOptionsClass instance;
  return &instance;
}

// Resets the bookmark combo alone; the other controls keep what the constructor gave them.
void TKyxSearchOptionsForm::Initialize() { SetBookmarkComboValue(FInitialBookmark, -1); }

void TKyxSearchOptionsForm::LoadSettings() {
  // The order matters for a property found in both sources: the identifier search options are
  // copied second, so their value is the one shown.
  CopyProperties(JarnexOptions(), this, StandardPropFilter);
  if (IdentifierSearcherStarted()) CopyProperties(&IdentifierSearchOptions(), this, StandardPropFilter);
  // A null result means there are no search bar options to read, and both boxes keep their state.
  // ApplySettings makes the same test before writing.
  if (TSearchBarOptions* options = SearchBarOptions()) {
    FSBCaseSensitive->setChecked(options->CaseSensitive());
    FSubStrings->setChecked(options->SubStrings());
  }
}

void TKyxSearchOptionsForm::ApplySettings() {
  // Mirrors LoadSettings with source and target swapped and under the same conditions. A published
  // value whose name occurs in both targets is written to both.
  CopyProperties(this, JarnexOptions(), StandardPropFilter);
  if (IdentifierSearcherStarted()) CopyProperties(this, &IdentifierSearchOptions(), StandardPropFilter);
  if (TSearchBarOptions* options = SearchBarOptions()) {
    options->SetCaseSensitive(FSBCaseSensitive->isChecked());
    options->SetSubStrings(FSubStrings->isChecked());
  }
}

// Recomputes everything from the current style, the auto position box and the two colour fields.
// It changes no setting, so it can be called again at any time with the same result.
void TKyxSearchOptionsForm::UpdateFeedback() {
  const TSearchFeedbackStyle style = FeedbackStyle();
  const bool context = style == sfsContext;
  EnableWinControl(FContextSize, context);
  EnableWinControl(FAutoPositionWindow, context);
  // The anchor matters only when the context window is not placed automatically. Context style
  // with the box ticked gives true && !true, so the combo is disabled; with the hint style it is
  // disabled whatever the box says.
  EnableWinControl(FFeedbackAnchor, context && !FAutoPositionWindow->isChecked());
  // Colour, hide delay and opacity apply to both kinds of window: the hint style disables the
  // context size above but leaves these three enabled.
  const bool feedback = style != sfsNone;
  EnableWinControl(FHighlightColorBtn, feedback);
  EnableWinControl(FAutoHideTime, feedback);
  EnableWinControl(FFeedbackOpacity, feedback);

  const bool styled = TKyxStyle::IsStyled();
  // These starting values are the look for sfsNone, grey on the button face and not bold, which is
  // why that case below just breaks.
  TColor background = clBtnFace;
  TColor text = clGray;
  bool bold = false;
  switch (style) {
    case sfsContext:
      background = clInfoBk;
      // In the context style the chosen colour is the text colour, while in the hint style it is
      // the background. When a visual style is active, the system info colours replace the chosen
      // one in the sample.
      text = styled ? clInfoText : FWindowEOFColor;
      bold = true;
      break;
    case sfsHint:
      background = styled ? clInfoBk : FHintEOFColor;
      text = clInfoText;
      break;
    case sfsNone: break;
  }
  QPalette palette = FSample->palette();
  // The colours may be system colour constants rather than RGB values, so they are mapped through
  // the style before becoming a QColor for the palette.
  palette.setColor(QPalette::Window, ColorToQColor(TKyxStyle::MapSystemColor(background)));
  palette.setColor(QPalette::WindowText, ColorToQColor(TKyxStyle::MapSystemColor(text)));
  FSample->setPalette(palette);
  QFont font = FSample->font();
  font.setBold(bold);
  FSample->setFont(font);
}

// One button serves two colours: the current feedback style decides whether the window or the hint
// colour is edited.
void TKyxSearchOptionsForm::HighlightColorClick() {
  const TSearchFeedbackStyle style = FeedbackStyle();
  // Without a feedback window there is no colour to edit; without this test the choice below would
  // fall through to the hint colour.
  if (style == sfsNone) return;
  const int current = style == sfsContext ? FWindowEOFColor : FHintEOFColor;
  QColorDialog dialog(ColorToQColor(current), this);
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted) return;
  const TColor chosen = QColorToColor(dialog.selectedColor());
  // Going through the setters makes the sample follow the new colour at once.
  if (style == sfsContext) SetWindowEOFColor(chosen);
  else SetHintEOFColor(chosen);
}

// --- published properties ---------------------------------------------------------------------

TSearchBarSources TKyxSearchOptionsForm::AutoClearSearchBar() const {
  // Starts empty and adds the source of each ticked box: with contents and editor ticked the
  // result is those two. The loop relies on consecutive ordinals from sbsContents to sbsEditor.
  TSearchBarSources result;
  for (int source = sbsContents; source <= sbsEditor; ++source)
    if (FAutoClear[source]->isChecked()) result.Include(static_cast<TSearchBarSource>(source));
  return result;
}
void TKyxSearchOptionsForm::SetAutoClearSearchBar(TSearchBarSources Value) {
  // Writes each box both ways, so a source missing from Value is unticked rather than left alone.
  for (int source = sbsContents; source <= sbsEditor; ++source)
    FAutoClear[source]->setChecked(Value.Contains(static_cast<TSearchBarSource>(source)));
}
int TKyxSearchOptionsForm::AutoHideTime() const { return FAutoHideTime->Value(); }
void TKyxSearchOptionsForm::SetAutoHideTime(int Value) { FAutoHideTime->SetValue(Value); }
bool TKyxSearchOptionsForm::AutoModuleSearch() const { return FAutoModuleSearch->isChecked(); }
void TKyxSearchOptionsForm::SetAutoModuleSearch(bool Value) { FAutoModuleSearch->setChecked(Value); }
bool TKyxSearchOptionsForm::AutoPositionWindow() const { return FAutoPositionWindow->isChecked(); }
void TKyxSearchOptionsForm::SetAutoPositionWindow(bool Value) { FAutoPositionWindow->setChecked(Value); }
bool TKyxSearchOptionsForm::CaseSensitive() const { return FCaseSensitive->isChecked(); }
void TKyxSearchOptionsForm::SetCaseSensitive(bool Value) { FCaseSensitive->setChecked(Value); }
int TKyxSearchOptionsForm::ContextSize() const { return FContextSize->Value(); }
void TKyxSearchOptionsForm::SetContextSize(int Value) { FContextSize->SetValue(Value); }
TWindowAnchorPos TKyxSearchOptionsForm::FeedbackAnchor() const {
  // A combo without a selection has index -1, which fails the range test and gives wapTopLeft
  // instead of an invalid enum value.
  const int index = FFeedbackAnchor->currentIndex();
  return index >= wapTopLeft && index <= wapBottomRight ? static_cast<TWindowAnchorPos>(index) : wapTopLeft;
}
void TKyxSearchOptionsForm::SetFeedbackAnchor(TWindowAnchorPos Value) { FFeedbackAnchor->setCurrentIndex(Value); }

// An unchanged colour returns early, so the sample is restyled only for a real change.
void TKyxSearchOptionsForm::SetHintEOFColor(int Value) {
  if (Value == FHintEOFColor) return;
  FHintEOFColor = Value;
  UpdateFeedback();
}

void TKyxSearchOptionsForm::SetWindowEOFColor(int Value) {
  if (Value == FWindowEOFColor) return;
  FWindowEOFColor = Value;
  UpdateFeedback();
}

int TKyxSearchOptionsForm::InitialBookmark() const { return BookmarkComboValue(FInitialBookmark); }
void TKyxSearchOptionsForm::SetInitialBookmark(int Value) { SetBookmarkComboValue(FInitialBookmark, Value); }
bool TKyxSearchOptionsForm::PlainText() const { return FPlainText->isChecked(); }
void TKyxSearchOptionsForm::SetPlainText(bool Value) { FPlainText->setChecked(Value); }
int TKyxSearchOptionsForm::FeedbackOpacity() const { return FFeedbackOpacity->Value(); }
void TKyxSearchOptionsForm::SetFeedbackOpacity(int Value) { FFeedbackOpacity->SetValue(Value); }

TSearchFeedbackStyle TKyxSearchOptionsForm::FeedbackStyle() const {
  // The same guard as for the anchor: an index of -1 reads as sfsContext, so callers get one of
  // the three styles.
  const int index = FFeedbackStyle->currentIndex();
  return index >= sfsContext && index <= sfsNone ? static_cast<TSearchFeedbackStyle>(index) : sfsContext;
}
void TKyxSearchOptionsForm::SetFeedbackStyle(TSearchFeedbackStyle Value) {
  FFeedbackStyle->setCurrentIndex(Value);
  // The combo signals only when its index changes, so this call covers setting the style it
  // already has. After a real change the update runs twice, the second time with the same outcome.
  UpdateFeedback();
}

}  // namespace kyx
