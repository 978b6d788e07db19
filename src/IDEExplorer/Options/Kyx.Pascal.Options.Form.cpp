/*
 * Shows the Pascal parsing options and writes them back to the explorer options of that language.
 * Initialize completes a caption and fills the language combo, so it has to come before
 * LoadSettings, which selects in that combo. LoadSettings and ApplySettings copy the published
 * properties by name through the accessors at the end, and Validate refuses a signature rule
 * without a signature. Two small rules keep the page consistent while the user edits: one enables
 * the signature combo according to the chosen radio button, the other rewrites the sample label
 * below it.
 */
#include "IDEExplorer/Options/Kyx.Pascal.Options.Form.h"

#include "IDEExplorer/Options/OptionPageControls.h"
#include "Parser/DelphiExplorerOptions.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/AppExceptions.h"
#include "World/Kyx.Exceptions.h"
#include "World/PropInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <mutex>

namespace kyx {

namespace {

// The two enum types are made known before a page exists, since published properties of these
// types are copied by name. The once flag makes repeated construction harmless.
void RegisterParsingPageTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterEnumType<TCommentAssociationMode>(&CommentAssociationModeTypeInfo());
    RegisterEnumType<TDelphiLanguageMode>(&DelphiLanguageModeTypeInfo());
  });
}

// A combo whose items are mere suggestions. NoInsert keeps typed text out of the list when Enter
// is pressed, and removing the completer stops Qt from completing the text while typing: a lone
// "-" would otherwise grow into the listed "--".
QComboBox* NewEditableCombo(QWidget* Parent, const char* Name, const QStringList& Items) {
  QComboBox* combo = NewOptionCombo(Parent, Name, Items);
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setCompleter(nullptr);
  return combo;
}

}  // namespace

TKyxPascalOptionsForm::TKyxPascalOptionsForm(QWidget* AParent) : TOptionsFrame(AParent) {
  RegisterParsingPageTypes();
  // Each radio button sits at the index of its enum value; CommentAssociationMode turns the index
  // straight back into the mode.
  FAssociation[camEnabled] =
      NewOptionRadio(this, "AssociateAll", QStringLiteral("&Associate all preceding comments with entities"));
  FAssociation[camDisabled] =
      NewOptionRadio(this, "AssociateNone", QStringLiteral("Do &not associate comments with entities"));
  FAssociation[camSignOnly] = NewOptionRadio(
      this, "AssociateSignOnly", QStringLiteral("&Associate preceding comments with defined signature &only"));
  FAssociation[camSignUnassociate] = NewOptionRadio(
      this, "AssociateSignExcept", QStringLiteral("&Associate preceding comments e&xcept with defined signature"));
  FSignature = NewEditableCombo(this, "CommentSignature", {QStringLiteral("--"), QStringLiteral("=="), QStringLiteral("/")});
  FSignatureLabel = new QLabel(this);
  FSignatureLabel->setObjectName(QStringLiteral("SignatureLabel"));
  FCompressParams = NewOptionCheck(this, "CompressParams",
                                   QStringLiteral("&Compress Parameter lists (remove duplicate spaces)"));
  FDetailedMetaDataHints = NewOptionCheck(this, "DetailedMetaDataHints",
                                          QStringLiteral("&Emit detailed Hints for irregular comments and attributes"));
  FEmptyLineUnassociates =
      NewOptionCheck(this, "EmptyLineUnassociatesComment", QStringLiteral("Empty &Lines unassociate comments"));
  FFileExtensions = NewEditableCombo(this, "FileExtensions", {QStringLiteral("pas;dpr;dpk;inc")});
  // The placeholder stays in the text until Initialize replaces it with the language name.
  FFileExtensionsLabel = new QLabel(QStringLiteral("%s Source Module t&ypes"), this);
  FFixEvents = NewOptionCheck(this, "FixEvents",
                              QStringLiteral("&Recognize Event properties when name starts with 'On' "));
  // Created empty; Initialize supplies the items.
  FLanguageMode = NewOptionCombo(this, "LanguageMode", {});
  FLanguageMode->setMaxVisibleItems(16);
  FLanguageModeLabel = new QLabel(QStringLiteral("&Delphi Language"), this);
  FParserEvaluatesConditions =
      NewOptionCheck(this, "ParserEvaluatesConditions", QStringLiteral("Parser evaluates conditions"));
  FEditDelegatesBtn = new QPushButton(QStringLiteral("Edit..."), this);
  FEditDelegatesBtn->setObjectName(QStringLiteral("EditDelegatesBtn"));

  // A change of choice toggles two buttons, the old one off and the new one on, so the rule runs
  // twice. That does no harm, as it derives the state afresh from the buttons each time.
  for (QRadioButton* radio : FAssociation) connect(radio, &QRadioButton::toggled, this, [this] { AssociationRule(); });
  connect(FSignature, &QComboBox::editTextChanged, this, [this] { UpdateSignatureLabel(); });
  connect(FEditDelegatesBtn, &QPushButton::clicked, this, GuardedSlot([this] { EditDelegates(); }));
  BuildLayout();
  // No signal has been handled yet, so the label text and the enabled state are set once by hand.
  // The signature combo stays disabled until one of the two signature modes is chosen.
  UpdateSignatureLabel();
  AssociationRule();
}

TKyxPascalOptionsForm::~TKyxPascalOptionsForm() = default;

void TKyxPascalOptionsForm::BuildLayout() {
  auto group = [this](const QString& Title, std::initializer_list<QWidget*> Items) {
    return NewOptionGroup(this, Title, Items);
  };
  auto row = [this](const QString& Caption, QWidget* Control) { return NewCaptionedRow(this, Caption, Control); };
  auto labelled = [this](QLabel* Label, QWidget* Control) { return NewCaptionedColumn(this, Label, Control); };
  auto* delegatesText =
      new QLabel(QStringLiteral("Define Global Delegate types (Event types) Changes are effective after restart."), this);
  delegatesText->setWordWrap(true);
  // Kept in a field because LoadSettings shows the whole group.
  FEventsGroup = group(QStringLiteral("Events"), {FFixEvents, delegatesText, FEditDelegatesBtn});
  // Keeps the button at its natural size instead of letting it stretch across the group.
  FEditDelegatesBtn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

  auto* grid = new QGridLayout(this);
  auto* left = new QVBoxLayout;
  left->addWidget(group(QStringLiteral("Parsing"),
                        {labelled(FLanguageModeLabel, FLanguageMode), labelled(FFileExtensionsLabel, FFileExtensions),
                         FParserEvaluatesConditions}));
  left->addWidget(FEventsGroup);
  left->addWidget(group(QStringLiteral("Miscellaneous"), {FCompressParams, FDetailedMetaDataHints}));
  left->addStretch(1);
  auto* right = new QVBoxLayout;
  right->addWidget(group(QStringLiteral("Associate Comments"),
                         {FAssociation[camEnabled], FAssociation[camDisabled], FAssociation[camSignOnly],
                          FAssociation[camSignUnassociate], row(QStringLiteral("&Signature"), FSignature),
                          FSignatureLabel, FEmptyLineUnassociates}));
  right->addStretch(1);
  grid->addLayout(left, 0, 0);
  grid->addLayout(right, 0, 1);
}

TOptionsFrameClass TKyxPascalOptionsForm::Class() {
  static const TOptionsFrameChildClassOf<TKyxPascalOptionsForm> instance(
      QStringLiteral("TKyxPascalOptionsForm"), QStringLiteral("Parsing"), QStringLiteral("Pascal"), QStringLiteral("Language"));
  return &instance;
}

TModuleExplorerOptions* TKyxPascalOptionsForm::ExplorerOptions() {
  // Loading and applying both pass through here, so a page used before the registry exists fails
  // with a clear assertion and not with a null pointer access.
  if (!ExplorerRegistry) throw EAssertionFailed(QStringLiteral("No module explorer registry"), __FILE__, __LINE__);
  return ExplorerRegistry->Options(lanPascal);
}

void TKyxPascalOptionsForm::Initialize() {
  // The first call uses up the placeholder, so a later call finds nothing to replace.
  FFileExtensionsLabel->setText(Format(FFileExtensionsLabel->text(), {SourceLanguageName(Language())}));
  TStringList modes;
  LoadDelphiLanguageModes(modes);
  // Clearing first prevents doubled items on a second call. The modes have to arrive in enum order
  // starting with FirstOfferedLanguageMode, because LanguageMode computes the value from the item
  // index alone.
  FLanguageMode->clear();
  for (int i = 0; i < modes.Count(); ++i) FLanguageMode->addItem(modes[i]);
}

void TKyxPascalOptionsForm::LoadSettings() {
  // The casts give the list one element type, as the controls are of different classes.
  for (QWidget* control : {static_cast<QWidget*>(FLanguageMode), static_cast<QWidget*>(FLanguageModeLabel),
                           static_cast<QWidget*>(FEventsGroup)})
    control->setVisible(true);
  // The copy goes through the setters, which also refresh the signature label and the enabled
  // state of its combo.
  CopyProperties(ExplorerOptions(), this, StandardPropFilter);
  TOptionsFrame::LoadSettings();
}

bool TKyxPascalOptionsForm::Validate() {
  // Raises by itself when no radio button is checked. CommentSignature is already trimmed, so a
  // signature of three blanks counts as empty: with camSignOnly it is refused, while camEnabled
  // passes with no signature at all. A failure is reported by the exception; the method does not
  // return false.
  const TCommentAssociationMode mode = CommentAssociationMode();
  if ((mode == camSignOnly || mode == camSignUnassociate) && CommentSignature().isEmpty())
    throw EKvToolsException(QStringLiteral("Comment Signature cannot be empty string or white space only"));
  return true;
}

// Values are read through the getters, so the signature arrives in the options without surrounding
// blanks.
void TKyxPascalOptionsForm::ApplySettings() { CopyProperties(this, ExplorerOptions(), StandardPropFilter); }

void TKyxPascalOptionsForm::EditDelegates() { EditGlobalDelegates(); }

void TKyxPascalOptionsForm::AssociationRule() {
  // Only the enabled state changes. The signature text stays, so switching to another mode and
  // back does not lose it.
  const bool signature = FAssociation[camSignOnly]->isChecked() || FAssociation[camSignUnassociate]->isChecked();
  FSignature->setEnabled(signature);
}

void TKyxPascalOptionsForm::UpdateSignatureLabel() {
  // "%s" takes the first argument and "%0:s" names that same argument by index, so one value fills
  // all the places. The signature "--" gives "{--   (*--   //--" after the caption. It is trimmed
  // like the stored value, so the sample shows what will be saved.
  const QString format = Language() == lanPascal ? QStringLiteral("Defines comments:  {%s   (*%0:s   //%0:s")
                                                 : QStringLiteral("Defines comments:  //%s   /*%0:s");
  FSignatureLabel->setText(Format(format, {FSignature->currentText().trimmed()}));
}

// --- published properties ---------------------------------------------------------------------

TCommentAssociationMode TKyxPascalOptionsForm::CommentAssociationMode() const {
  // Relies on the four modes being consecutive, from camEnabled to camSignUnassociate. The first
  // checked button decides.
  for (int mode = camEnabled; mode <= camSignUnassociate; ++mode)
    if (FAssociation[mode]->isChecked()) return static_cast<TCommentAssociationMode>(mode);
  throw EAssertionFailed(QStringLiteral("No comment association mode is chosen"), __FILE__, __LINE__);
}
void TKyxPascalOptionsForm::SetCommentAssociationMode(TCommentAssociationMode Value) {
  // The range check protects the array index; a value outside the four modes leaves the choice as
  // it is.
  if (Value >= camEnabled && Value <= camSignUnassociate) FAssociation[Value]->setChecked(true);
  // Needed because Qt sends no toggled signal when the button was already checked.
  AssociationRule();
}
QString TKyxPascalOptionsForm::CommentSignature() const { return FSignature->currentText().trimmed(); }
void TKyxPascalOptionsForm::SetCommentSignature(const QString& Value) {
  // Setting the text it already has sends no change signal, hence the direct update of the label
  // that follows.
  FSignature->setEditText(Value);
  UpdateSignatureLabel();
}
bool TKyxPascalOptionsForm::CompressParams() const { return FCompressParams->isChecked(); }
void TKyxPascalOptionsForm::SetCompressParams(bool Value) { FCompressParams->setChecked(Value); }
bool TKyxPascalOptionsForm::DetailedMetaDataHints() const { return FDetailedMetaDataHints->isChecked(); }
void TKyxPascalOptionsForm::SetDetailedMetaDataHints(bool Value) { FDetailedMetaDataHints->setChecked(Value); }
bool TKyxPascalOptionsForm::EmptyLineUnassociatesComment() const { return FEmptyLineUnassociates->isChecked(); }
void TKyxPascalOptionsForm::SetEmptyLineUnassociatesComment(bool Value) { FEmptyLineUnassociates->setChecked(Value); }
// Returned exactly as typed, unlike the signature, which is trimmed.
QString TKyxPascalOptionsForm::FileExtensions() const { return FFileExtensions->currentText(); }
void TKyxPascalOptionsForm::SetFileExtensions(const QString& Value) { FFileExtensions->setEditText(Value); }
bool TKyxPascalOptionsForm::FixEvents() const { return FFixEvents->isChecked(); }
void TKyxPascalOptionsForm::SetFixEvents(bool Value) { FFixEvents->setChecked(Value); }

TDelphiLanguageMode TKyxPascalOptionsForm::LanguageMode() const {
  // Item 0 stands for FirstOfferedLanguageMode and item 2 for the mode two ordinals after it.
  return static_cast<TDelphiLanguageMode>(ComboOrdinal(FLanguageMode) + FirstOfferedLanguageMode);
}
void TKyxPascalOptionsForm::SetLanguageMode(TDelphiLanguageMode Value) {
  // The inverse of the getter. A mode before the first offered one gives a negative number, for
  // example -1 for its direct predecessor, and reading returns the same mode as long as the combo
  // helper gives that number back.
  SetComboOrdinal(FLanguageMode, int(Value) - FirstOfferedLanguageMode);
}
bool TKyxPascalOptionsForm::ParserEvaluatesConditions() const { return FParserEvaluatesConditions->isChecked(); }
void TKyxPascalOptionsForm::SetParserEvaluatesConditions(bool Value) { FParserEvaluatesConditions->setChecked(Value); }

}  // namespace kyx
