/*
 * Builds the controls of the page, arranges them in three groups and moves their values to and
 * from two option objects. Loading and applying copy properties by name, so the getters and
 * setters at the end are the path the data takes between controls and options. The two filter
 * panels together form the single Filter value, in which three delegate kinds share one button.
 * The sampling box decides whether the threshold edit is enabled; that rule runs when the page is
 * built, when the box toggles and when a threshold is set.
 */
#include "IDEExplorer/Options/Kyx.History.Options.Form.h"

#include "Controls/CodeItemFltr.h"
#include "Controls/ImgButtons.h"
#include "Controls/Kyx.Controls.Helper.h"
#include "Controls/Kyx.Spin.h"
#include "Editing/KyxHistories.h"
#include "Engine/CodeModelTypeInfo.h"
#include "IDEExplorer/Options/OptionPageControls.h"
#include "OptionsModel/JarnexOpts.h"
#include "World/PropInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include <mutex>

namespace kyx {

namespace {

// Registers the set type over the code item kinds once per process, however many pages are
// created. The constructor calls it first, so the registration is in place before any Filter value
// can be copied through the page.
void RegisterHistoryPageTypes() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterSetType<TCodeItemKind, 32>(&CodeItemKindTypeInfo()); });
}

// The same kinds are made visible and enabled, so a panel shows no button that cannot be pressed.
// The parent owns the new panel.
TCodeItemFilter* NewHistoryFilter(QWidget* Parent, const char* Name, TCodeItems Kinds) {
  auto* filter = new TCodeItemFilter(Parent);
  filter->setObjectName(QString::fromLatin1(Name));
  filter->SetStyle(cifsHorizontal);
  filter->SetVisibleItems(Kinds);
  filter->SetEnabledItems(Kinds);
  return filter;
}

// Hints that begin with "Show " (without regard to case) lose those five characters.
void TrimShowHints(TCodeItemFilter* Filter) {
  static const QString prefix = QStringLiteral("Show ");
  // The search is recursive, so nested buttons are found too. Only buttons that exist at this
  // moment are trimmed; a hint set later keeps its prefix.
  for (TImageSpeedButton* button : Filter->findChildren<TImageSpeedButton*>()) {
    const QString hint = button->toolTip();
    if (hint.startsWith(prefix, Qt::CaseInsensitive)) button->setToolTip(hint.mid(prefix.size()));
  }
}

}  // namespace

// Serves both as the list of buttons and as the mask in Filter and SetFilter. It shares no kind
// with MemberFilterKinds, so a combined set can be split between the panels again without
// ambiguity. Of the delegate kinds only ckDelegate is listed, because its button stands for all
// three.
const TCodeItems& TKyxHistoryOptionsForm::ClassFilterKinds() {
  static const TCodeItems kinds{ckDelegate, ckEnum,          ckClass,  ckInterface,   ckRecord,
                                ckObject,   ckDispInterface, ckHelper, ckRecordHelper};
  return kinds;
}

const TCodeItems& TKyxHistoryOptionsForm::MemberFilterKinds() {
  static const TCodeItems kinds{ckProcedure, ckField, ckMethod, ckProperty, ckEvent, ckResClause};
  return kinds;
}

const TCodeItems& TKyxHistoryOptionsForm::DelegateKinds() {
  static const TCodeItems kinds{ckDelegate, ckFunctionPointer, ckMethodReference};
  return kinds;
}

TKyxHistoryOptionsForm::TKyxHistoryOptionsForm(QWidget* AParent) : TOptionsFrame(AParent) {
  RegisterHistoryPageTypes();
  FClassFilter = NewHistoryFilter(this, "ClassFilter", ClassFilterKinds());
  FMemberFilter = NewHistoryFilter(this, "MemberFilter", MemberFilterKinds());
  FAutoValidate = NewOptionCheck(this, "AutoValidate", QStringLiteral("Auto &Validate History"));
  FDropDownCount = NewOptionSpin(this, "DropDownCount", 1, 40, 2, 16);
  FExpirationDays = NewOptionSpin(this, "ExpirationDays", 0, 180, 5, 30);
  FHistoryLimit = NewOptionSpin(this, "HistoryLimit", 10, 1000, 50, 200);
  FOriginalPositionBookmark = NewBookmarkCombo(this, "OriginalPositionBookmark");
  FResultPositionBookmark = NewBookmarkCombo(this, "ResultPositionBookmark");
  FExtractMethodBookmark = NewBookmarkCombo(this, "ExtractMethodBookmark");
  FAddMethodBookmark = NewBookmarkCombo(this, "AddMethodBookmark");
  FAddSampledMethods =
      NewOptionCheck(this, "AddSampledMethods", QStringLiteral("Add method at cursor position to history."));
  FSamplingThreshold = NewOptionSpin(this, "SamplingThreshold", 1, 60, 1, 5);

  // The signal is emitted only when the state changes, so the constructor also applies the rule
  // once itself to give the threshold edit its initial state.
  connect(FAddSampledMethods, &QCheckBox::toggled, this, [this] { SamplingRule(); });
  BuildLayout();
  SamplingRule();
}

TKyxHistoryOptionsForm::~TKyxHistoryOptionsForm() = default;

void TKyxHistoryOptionsForm::BuildLayout() {
  auto group = [this](const QString& Title, std::initializer_list<QWidget*> Items) {
    return NewOptionGroup(this, Title, Items);
  };
  auto row = [this](const QString& Caption, QWidget* Control) { return NewCaptionedRow(this, Caption, Control); };
  // Puts the caption above the panel instead of beside it. The box becomes the parent of the panel
  // through its layout, and the left alignment keeps the panel from being stretched over the full
  // column width.
  auto filterRow = [this](const QString& Caption, TCodeItemFilter* Filter) {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(Caption, box));
    column->addWidget(Filter, 0, Qt::AlignLeft);
    return box;
  };
  auto* grid = new QGridLayout(this);
  // This group spans both columns; the two groups below it share the next row.
  grid->addWidget(group(QStringLiteral("Entities automatically added to History"),
                        {filterRow(QStringLiteral("Types - selected in explorer"), FClassFilter),
                         filterRow(QStringLiteral("Members - selected in explorer"), FMemberFilter),
                         FAddSampledMethods, row(QStringLiteral("&Sampling Threshold (sec.)"), FSamplingThreshold)}),
                  0, 0, 1, 2);
  grid->addWidget(group(QStringLiteral("History"),
                        {row(QStringLiteral("&Max. number of Entities in History"), FHistoryLimit),
                         row(QStringLiteral("&History Drop Down Count"), FDropDownCount),
                         row(QStringLiteral("&Days to keep unused Favorites"), FExpirationDays), FAutoValidate}),
                  1, 0);
  // Two of these captions are easily confused: FExtractMethodBookmark marks the place the code was
  // extracted from, FResultPositionBookmark the extracted method.
  grid->addWidget(group(QStringLiteral("Bookmarks"),
                        {row(QStringLiteral("&Before modifying source drop bookmark on cursor position"),
                             FOriginalPositionBookmark),
                         row(QStringLiteral("Drop bookmark on &Extract Method original position"), FExtractMethodBookmark),
                         row(QStringLiteral("After E&xtract Method drop bookmark on extracted method"),
                             FResultPositionBookmark),
                         row(QStringLiteral("&After Add Method drop bookmark on method implementation"),
                             FAddMethodBookmark)}),
                  1, 1);
  // Row 2 is empty and takes the surplus height, which keeps the groups at the top.
  grid->setRowStretch(2, 1);
}

// The static instance lives until the program ends, so the returned pointer stays valid and is the
// same on each call.
TOptionsFrameClass TKyxHistoryOptionsForm::Class() {
  static const TOptionsFrameClassOf<TKyxHistoryOptionsForm> instance(QStringLiteral("TKyxHistoryOptionsForm"),
                                                                      QStringLiteral("History"), QStringLiteral("History"));
  return &instance;
}

void TKyxHistoryOptionsForm::Initialize() {
  TrimShowHints(FClassFilter);
  TrimShowHints(FMemberFilter);
}

// Each copy goes through the setters of this page, so the sampling rule follows the loaded values
// without a call here. Should both sources carry a property of the same name, the general options,
// copied second, would win.
void TKyxHistoryOptionsForm::LoadSettings() {
  CopyProperties(&KyxHistoryOptions(), this, StandardPropFilter);
  CopyProperties(JarnexOptions(), this, StandardPropFilter);
}

void TKyxHistoryOptionsForm::ApplySettings() {
  CopyProperties(this, &KyxHistoryOptions(), StandardPropFilter);
  CopyProperties(this, JarnexOptions(), StandardPropFilter);
}

// Only the enabled state changes. The getter still reads the threshold while the edit is disabled,
// so ApplySettings stores it even with sampling off.
void TKyxHistoryOptionsForm::SamplingRule() { EnableWinControl(FSamplingThreshold, FAddSampledMethods->isChecked()); }

// --- published properties ---------------------------------------------------------------------

bool TKyxHistoryOptionsForm::AutoValidate() const { return FAutoValidate->isChecked(); }
void TKyxHistoryOptionsForm::SetAutoValidate(bool Value) { FAutoValidate->setChecked(Value); }
int TKyxHistoryOptionsForm::DropDownCount() const { return FDropDownCount->Value(); }
void TKyxHistoryOptionsForm::SetDropDownCount(int Value) { FDropDownCount->SetValue(Value); }
int TKyxHistoryOptionsForm::ExpirationDays() const { return FExpirationDays->Value(); }
void TKyxHistoryOptionsForm::SetExpirationDays(int Value) { FExpirationDays->SetValue(Value); }

TCodeItems TKyxHistoryOptionsForm::Filter() const {
  // Each panel is masked with the kinds it offers, so nothing else it may report gets into the
  // result.
  TCodeItems result = (FClassFilter->Items() * ClassFilterKinds()) + (FMemberFilter->Items() * MemberFilterKinds());
  // The panel can report only ckDelegate, so the other two kinds are added here: {ckDelegate,
  // ckClass} becomes {ckDelegate, ckFunctionPointer, ckMethodReference, ckClass}.
  if (result.Contains(ckDelegate)) result += DelegateKinds();
  return result;
}

void TKyxHistoryOptionsForm::SetFilter(TCodeItems Value) {
  // Any one delegate kind is enough to check the button. A value of {ckMethodReference} gains
  // ckDelegate here, which the class panel can show, and Filter then returns all three kinds.
  // Without this step the mask below would drop ckMethodReference and the button would stay off.
  if (!(Value * DelegateKinds()).IsEmpty()) Value += DelegateKinds();
  // Kinds that neither panel offers are lost here, apart from the delegate kinds, so they are
  // missing from the value that Filter returns afterwards.
  FClassFilter->SetItems(Value * ClassFilterKinds());
  FMemberFilter->SetItems(Value * MemberFilterKinds());
}

int TKyxHistoryOptionsForm::HistoryLimit() const { return FHistoryLimit->Value(); }
void TKyxHistoryOptionsForm::SetHistoryLimit(int Value) { FHistoryLimit->SetValue(Value); }
// The bookmark properties read and write through one pair of helpers, so the meaning of a combo
// entry is kept out of this page.
int TKyxHistoryOptionsForm::OriginalPositionBookmark() const { return BookmarkComboValue(FOriginalPositionBookmark); }
void TKyxHistoryOptionsForm::SetOriginalPositionBookmark(int Value) {
  SetBookmarkComboValue(FOriginalPositionBookmark, Value);
}
int TKyxHistoryOptionsForm::ResultPositionBookmark() const { return BookmarkComboValue(FResultPositionBookmark); }
void TKyxHistoryOptionsForm::SetResultPositionBookmark(int Value) { SetBookmarkComboValue(FResultPositionBookmark, Value); }
int TKyxHistoryOptionsForm::ExtractMethodBookmark() const { return BookmarkComboValue(FExtractMethodBookmark); }
void TKyxHistoryOptionsForm::SetExtractMethodBookmark(int Value) { SetBookmarkComboValue(FExtractMethodBookmark, Value); }
int TKyxHistoryOptionsForm::AddMethodBookmark() const { return BookmarkComboValue(FAddMethodBookmark); }
void TKyxHistoryOptionsForm::SetAddMethodBookmark(int Value) { SetBookmarkComboValue(FAddMethodBookmark, Value); }
bool TKyxHistoryOptionsForm::AddSampledMethods() const { return FAddSampledMethods->isChecked(); }
void TKyxHistoryOptionsForm::SetAddSampledMethods(bool Value) { FAddSampledMethods->setChecked(Value); }
int TKyxHistoryOptionsForm::SamplingThreshold() const { return FSamplingThreshold->Value(); }
void TKyxHistoryOptionsForm::SetSamplingThreshold(int Value) {
  // Only negative values are replaced: -1 becomes 5, while 0 is handed to the edit as it is. The
  // rule is then applied again, so the enabled state matches the box whichever of the two
  // properties is copied first.
  FSamplingThreshold->SetValue(Value < 0 ? 5 : Value);
  SamplingRule();
}

}  // namespace kyx
