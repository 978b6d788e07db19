/*
 * Edits the comment conventions of one language and checks them against that language's comment
 * openings. LoadFromProfile fixes the language, refills the suggestions and copies the profile's
 * values in by property name; SaveToProfile copies them back. In between, signals from the combos
 * run small rule methods that only enable or disable dependent controls and leave their values
 * alone. Validate trims the texts in the combos themselves, so it has to run before SaveToProfile
 * if the trimmed signatures are to be stored.
 */
#include "IDEExplorer/Options/Kyx.Doc.Profile.Frame.h"

#include "IDEExplorer/Options/OptionPageControls.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/Kyx.Exceptions.h"
#include "World/PropInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include <mutex>

namespace kyx {

namespace {

// Must run before the first copy by name that involves OneLinerMode, hence the call at the start
// of the constructor. Further frames find the work done.
void RegisterProfileFrameTypes() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterEnumType<TOneLinerMode>(&OneLinerModeTypeInfo()); });
}

// The comment openings a signature may begin with, by language.
QStringList ValidCommentOpenings(TSourceLanguageKind Language) {
  // The split yields "//", "{" and "(*". Another language gets an empty list, which makes
  // CheckSignature reject whatever text it is given.
  if (Language == lanPascal) return QStringLiteral("//,{,(*").split(QChar(u','));
  return {};
}
// Suggestions only, since the combo accepts free text. Each one begins with an opening from
// ValidCommentOpenings, so picking it passes CheckSignature.
QStringList DocSignatures(TSourceLanguageKind Language) {
  if (Language == lanPascal) return {QStringLiteral("///"), QStringLiteral("{{"), QStringLiteral("{:")};
  return {};
}
// Neither entry is the beginning of a suggested documentation signature, so any pair picked from
// the two lists passes the prefix test in Validate.
QStringList OneLinerSignatures(TSourceLanguageKind Language) {
  if (Language == lanPascal) return {QStringLiteral("//1"), QStringLiteral("{1")};
  return {};
}

// One matching opening is enough: "///" passes through "//". An empty signature begins with none
// of them and therefore throws.
void CheckSignature(TSourceLanguageKind Language, const QString& Signature) {
  for (const QString& opening : ValidCommentOpenings(Language))
    if (Signature.startsWith(opening, Qt::CaseInsensitive)) return;
  throw EKvToolsException(Format(u"Invalid (documentation) comment signature \"%s\"", {Signature}));
}

QComboBox* NewSignatureCombo(QWidget* Parent, const char* Name) {
  QComboBox* combo = NewOptionCombo(Parent, Name, {});
  combo->setEditable(true);
  // Keeps typed text out of the drop-down list when Enter is pressed, so the list holds just the
  // language's suggestions.
  combo->setInsertPolicy(QComboBox::NoInsert);
  return combo;
}

}  // namespace

TKyxDocProfileFrame::TKyxDocProfileFrame(QWidget* AParent) : TBaseFrame(AParent) {
  RegisterProfileFrameTypes();
  FDocSignature = NewSignatureCombo(this, "DocSignature");
  FCompactDocumentation = NewOptionCheck(this, "CompactDocumentation", QStringLiteral("Generate compact comment"));
  // The order has to match TOneLinerMode, as the item index is cast to the enum and back.
  FOneLinerMode = NewOptionCombo(this, "OneLinerMode",
                                 {QStringLiteral("Disabled"), QStringLiteral("One Liner before Documentation"),
                                  QStringLiteral("One Liner after Documentation")});
  FOneLinerSignature = NewSignatureCombo(this, "OneLinerSignature");
  FCompactOneLiner = NewOptionCheck(this, "CompactOneLiner", QStringLiteral("Generate compact comment"));
  FPickupAnyComment =
      NewOptionCheck(this, "PickupAnyComment", QStringLiteral("Pick up any style comments as documentation"));

  connect(FDocSignature, &QComboBox::currentTextChanged, this, [this] { DocSignatureRule(); });
  connect(FOneLinerMode, &QComboBox::currentIndexChanged, this, [this] { OneLinerModeRule(); });
  connect(FOneLinerSignature, &QComboBox::currentTextChanged, this, [this] { OneLinerSignatureRule(); });

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  auto label = [this](const QString& Caption, QWidget* Buddy) {
    auto* l = new QLabel(Caption, this);
    l->setBuddy(Buddy);
    return l;
  };
  grid->addWidget(label(QStringLiteral("&Documentation signature"), FDocSignature), 0, 0);
  grid->addWidget(FDocSignature, 0, 1);
  grid->addWidget(FCompactDocumentation, 0, 2);
  grid->addWidget(label(QStringLiteral("One Liner mode"), FOneLinerMode), 1, 0);
  grid->addWidget(FOneLinerMode, 1, 1, 1, 2);
  grid->addWidget(label(QStringLiteral("&One Liner signature"), FOneLinerSignature), 2, 0);
  grid->addWidget(FOneLinerSignature, 2, 1);
  grid->addWidget(FCompactOneLiner, 2, 2);
  grid->addWidget(FPickupAnyComment, 3, 0, 1, 3);
  grid->setColumnStretch(1, 1);
}

TKyxDocProfileFrame::~TKyxDocProfileFrame() = default;

void TKyxDocProfileFrame::SetLanguage(TSourceLanguageKind Value) {
  FLanguage = Value;
  // Both texts are saved before the refill, because clear() empties the edit field and adding
  // items to an empty combo selects the first one. Without the restore, a user's own signature
  // would be replaced by the first suggestion.
  const QString doc = FDocSignature->currentText();
  const QString oneLiner = FOneLinerSignature->currentText();
  FDocSignature->clear();
  FDocSignature->addItems(DocSignatures(Value));
  FDocSignature->setEditText(doc);
  FOneLinerSignature->clear();
  FOneLinerSignature->addItems(OneLinerSignatures(Value));
  FOneLinerSignature->setEditText(oneLiner);
}

void TKyxDocProfileFrame::LoadFromProfile(TKyxDocProfile& Profile) {
  SetLanguage(Profile.Language());
  CopyProperties(&Profile, this, StandardPropFilter);
  // The rules are run explicitly because the combos signal only changes; a profile equal to what
  // the frame already shows would trigger nothing. OneLinerModeRule also covers the one-liner
  // signature.
  DocSignatureRule();
  OneLinerModeRule();
}

// The getters read disabled controls as well, so a greyed compact box keeps its tick and hands it
// to the copy.
void TKyxDocProfileFrame::SaveToProfile(TKyxDocProfile& Profile) { CopyProperties(this, &Profile, StandardPropFilter); }

void TKyxDocProfileFrame::DocSignatureRule() {
  // The compact choice is open only for signatures that do not start with "//": "{{" enables the
  // box, "///" disables it.
  FCompactDocumentation->setEnabled(!FDocSignature->currentText().startsWith(QLatin1String("//")));
}

void TKyxDocProfileFrame::OneLinerModeRule() {
  // Has to come before the next call, which reads the enabled state set here.
  FOneLinerSignature->setEnabled(OneLinerMode() != olmDisabled);
  OneLinerSignatureRule();
}

void TKyxDocProfileFrame::OneLinerSignatureRule() {
  FCompactOneLiner->setEnabled(FOneLinerSignature->isEnabled() &&
                               !FOneLinerSignature->currentText().startsWith(QLatin1String("//")));
}

bool TKyxDocProfileFrame::Validate() {
  // Trimming comes first, since a leading space would hide a valid opening. A changed text also
  // signals, so the compact boxes are brought up to date with it.
  FDocSignature->setEditText(FDocSignature->currentText().trimmed());
  FOneLinerSignature->setEditText(FOneLinerSignature->currentText().trimmed());
  const QString doc = FDocSignature->currentText();
  CheckSignature(FLanguage, doc);
  // A disabled one-liner signature is not checked, so an unfinished text there does not block the
  // page.
  if (OneLinerMode() == olmDisabled) return true;
  const QString oneLiner = FOneLinerSignature->currentText();
  CheckSignature(FLanguage, oneLiner);
  // Only one direction is refused. With "{" for one-liners and "{{" for documentation, each
  // documentation comment would also look like a one-liner; "//1" beside "//" passes. Equal
  // signatures fail as well.
  if (doc.startsWith(oneLiner))
    throw EKvToolsException(QStringLiteral("One Liner signature cannot be (partly) identical to documentation signature"));
  return true;
}

bool TKyxDocProfileFrame::CompactDocumentation() const { return FCompactDocumentation->isChecked(); }
void TKyxDocProfileFrame::SetCompactDocumentation(bool Value) { FCompactDocumentation->setChecked(Value); }
bool TKyxDocProfileFrame::CompactOneLiner() const { return FCompactOneLiner->isChecked(); }
void TKyxDocProfileFrame::SetCompactOneLiner(bool Value) { FCompactOneLiner->setChecked(Value); }
QString TKyxDocProfileFrame::DocSignature() const { return FDocSignature->currentText(); }
void TKyxDocProfileFrame::SetDocSignature(const QString& Value) { FDocSignature->setEditText(Value); }
TOneLinerMode TKyxDocProfileFrame::OneLinerMode() const {
  // An index of -1, meaning no selection, becomes 0, the first mode.
  return static_cast<TOneLinerMode>(qBound(0, FOneLinerMode->currentIndex(), int(olmAfterDoc)));
}
void TKyxDocProfileFrame::SetOneLinerMode(TOneLinerMode Value) { FOneLinerMode->setCurrentIndex(int(Value)); }
QString TKyxDocProfileFrame::OneLinerSignature() const { return FOneLinerSignature->currentText(); }
void TKyxDocProfileFrame::SetOneLinerSignature(const QString& Value) { FOneLinerSignature->setEditText(Value); }
bool TKyxDocProfileFrame::PickupAnyComment() const { return FPickupAnyComment->isChecked(); }
void TKyxDocProfileFrame::SetPickupAnyComment(bool Value) { FPickupAnyComment->setChecked(Value); }

}  // namespace kyx
