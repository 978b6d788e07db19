/*
 * Shows the documentation options in widgets and writes them back to the shared object returned by
 * KyxDocOptions(). Loading and applying run the same name-based property copy in opposite
 * directions, so the getters and setters at the end are the bridge between widgets and options.
 * Font name and size bypass that copy and go through FFont, and the Pascal comment profile is
 * handed to an embedded frame that loads, checks and saves itself. Validate works on the widgets
 * in place, so a later ApplySettings stores the texts as validation left them.
 */
#include "IDEExplorer/Options/Kyx.Doc.Options.Form.h"

#include "IDEExplorer/Options/Kyx.Doc.Profile.Frame.h"
#include "IDEExplorer/Options/OptionPageControls.h"
#include "World/PropInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <mutex>

namespace kyx {

namespace {

// Runs once per process however many pages are built. The constructor calls it first, so the enum
// is registered before a property copy can meet DocPaneOneLinerMode.
void RegisterDocPageTypes() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterEnumType<TDocPaneOneLinerMode>(&DocPaneOneLinerModeTypeInfo()); });
}

class TDocOptionsClass : public TOptionsFrameClassOf<TKyxDocOptionsForm> {
public:
  TDocOptionsClass()
      : TOptionsFrameClassOf(QStringLiteral("TKyxDocOptionsForm"), QStringLiteral("Documentation"),
                             QStringLiteral("Documentation")) {}
  QString OptionsParent() const override { return QStringLiteral("General"); }
};

}  // namespace

// FFont is built in the initializer list because the connection and the layout below use its
// controls. The raw widget pointers are owned by their Qt parent; only FFont is owned by a smart
// pointer.
TKyxDocOptionsForm::TKyxDocOptionsForm(QWidget* AParent)
    : TOptionsFrame(AParent), FFont(std::make_unique<TOptionFontControls>(this, QStringLiteral("Use Custom &Font"))) {
  RegisterDocPageTypes();
  FApplyWrapped = NewOptionCheck(this, "ApplyWrapped", QStringLiteral("&Generate word wrapped"));
  // The items must keep the order of TDocPaneOneLinerMode, because getter and setter cast between
  // item index and enum value.
  FDocPaneOneLinerMode = NewOptionCombo(this, "DocPaneOneLinerMode",
                                        {QStringLiteral("Auto visibility"), QStringLiteral("Force Invisible"),
                                         QStringLiteral("Force Visible")});
  FShowDocPane = NewOptionCheck(this, "ShowDocPane", QStringLiteral("&Show Documentation Pane"));
  FUnwrap = NewOptionCheck(this, "Unwrap", QStringLiteral("&Load documentation fully unwrapped"));
  FWordWrap = NewOptionCheck(this, "WordWrap", QStringLiteral("Wo&rd Wrap Documention Editors"));
  FWrapWidth = new QSpinBox(this);
  FWrapWidth->setObjectName(QStringLiteral("WrapWidth"));
  // The spin box clamps what it is given: a stored width of 10 loads as 20, and the next
  // ApplySettings writes 20.
  FWrapWidth->setRange(20, 1024);
  FWrapWidth->setSingleStep(4);
  FWrapWidth->setMaximumWidth(FWrapWidth->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 40);
  FPascalProfile = TBaseFrame::Create<TKyxDocProfileFrame>(this);
  FPascalProfile->setObjectName(QStringLiteral("PascalProfile"));

  connect(FFont->CustomFont, &QCheckBox::toggled, this, [this] { CustomFontRule(); });

  auto group = [this](const QString& Title, std::initializer_list<QWidget*> Items) {
    return NewOptionGroup(this, Title, Items);
  };
  auto row = [this](const QString& Caption, QWidget* Control) { return NewCaptionedRow(this, Caption, Control); };
  auto* grid = new QGridLayout(this);
  grid->addWidget(group(QStringLiteral("Explorer Documentation Pane"),
                        {FShowDocPane, row(QStringLiteral("Doc &Pane One Liner"), FDocPaneOneLinerMode)}),
                  0, 0);
  grid->addWidget(group(QStringLiteral("Font"), {FFont->CustomFont, FFont->Name, FFont->Size}), 0, 1);
  grid->addWidget(group(QStringLiteral("Formatting Options"),
                        {new QLabel(QStringLiteral("Editing documentation"), this), FUnwrap, FWordWrap,
                         new QLabel(QStringLiteral("Generating documentation to source"), this), FApplyWrapped,
                         row(QStringLiteral("Net &Wrap Width"), FWrapWidth)}),
                  1, 0, 1, 2);
  grid->addWidget(group(QStringLiteral("Pascal Profile"), {FPascalProfile}), 2, 0, 1, 2);
  // The empty row 3 takes the spare height, which keeps the groups together at the top.
  grid->setRowStretch(3, 1);
}

// Defined here because the header only forward-declares TOptionFontControls, and unique_ptr needs
// the complete type to delete it.
TKyxDocOptionsForm::~TKyxDocOptionsForm() = default;

TOptionsFrameClass TKyxDocOptionsForm::Class() {
  static const TDocOptionsClass instance;
  return &instance;
}

void TKyxDocOptionsForm::Initialize() { FFont->LoadFontNames(); }

// Writing DefaultFont during the copy also runs CustomFontRule, which is how the stored font name
// and size reach the font controls.
void TKyxDocOptionsForm::LoadSettings() {
  CopyProperties(KyxDocOptions(), this, StandardPropFilter);
  FPascalProfile->LoadFromProfile(KyxDocOptions()->Profiles(lanPascal));
}

// Passes the stored font, not the one now in the combos, whenever the box is toggled or
// DefaultFont is set.
void TKyxDocOptionsForm::CustomFontRule() {
  FFont->ShowFont(KyxDocOptions()->FontName(), KyxDocOptions()->FontSize());
}

// The font size step can refuse only by throwing, since just the profile's answer is returned.
bool TKyxDocOptionsForm::Validate() {
  FFont->ValidateSize();
  return FPascalProfile->Validate();
}

void TKyxDocOptionsForm::ApplySettings() {
  TKyxDocumentationOptions* options = KyxDocOptions();
  options->Lock();
  try {
    CopyProperties(this, options, StandardPropFilter);
    options->SetFontName(FFont->FontName());
    options->SetFontSize(FFont->FontSize());
    FPascalProfile->SaveToProfile(options->Profiles(lanPascal));
  } catch (...) {
    // The lock must be released on the failing path too; without this, an exception from a copy
    // would leave the options locked.
    options->UnLock();
    throw;
  }
  options->UnLock();
}

QCheckBox* TKyxDocOptionsForm::CustomFontBox() const { return FFont->CustomFont; }
QComboBox* TKyxDocOptionsForm::FontSizeCombo() const { return FFont->Size; }

bool TKyxDocOptionsForm::ApplyWrapped() const { return FApplyWrapped->isChecked(); }
void TKyxDocOptionsForm::SetApplyWrapped(bool Value) { FApplyWrapped->setChecked(Value); }
bool TKyxDocOptionsForm::DefaultFont() const { return !FFont->CustomFont->isChecked(); }
// The box means the opposite of the property, so true unticks it. The rule is called directly
// because toggled is emitted only on a change: setting true on an unticked box would otherwise not
// refresh the font controls.
void TKyxDocOptionsForm::SetDefaultFont(bool Value) {
  FFont->CustomFont->setChecked(!Value);
  CustomFontRule();
}
TDocPaneOneLinerMode TKyxDocOptionsForm::DocPaneOneLinerMode() const {
  // With nothing selected the index is -1, which qBound turns into 0, the first mode.
  return static_cast<TDocPaneOneLinerMode>(qBound(0, FDocPaneOneLinerMode->currentIndex(), int(dolEnabled)));
}
void TKyxDocOptionsForm::SetDocPaneOneLinerMode(TDocPaneOneLinerMode Value) {
  FDocPaneOneLinerMode->setCurrentIndex(int(Value));
}
bool TKyxDocOptionsForm::ShowDocPane() const { return FShowDocPane->isChecked(); }
void TKyxDocOptionsForm::SetShowDocPane(bool Value) { FShowDocPane->setChecked(Value); }
bool TKyxDocOptionsForm::Unwrap() const { return FUnwrap->isChecked(); }
void TKyxDocOptionsForm::SetUnwrap(bool Value) { FUnwrap->setChecked(Value); }
bool TKyxDocOptionsForm::WordWrap() const { return FWordWrap->isChecked(); }
void TKyxDocOptionsForm::SetWordWrap(bool Value) { FWordWrap->setChecked(Value); }
int TKyxDocOptionsForm::WrapWidth() const { return FWrapWidth->value(); }
void TKyxDocOptionsForm::SetWrapWidth(int Value) { FWrapWidth->setValue(Value); }

}  // namespace kyx
