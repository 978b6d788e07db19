/*
 * Edits the heading of a class-like type: name, ancestors, interfaces, visibility, directives and
 * hints. SetClassItem stores the item and LoadSettings fills the controls from it; Validate trims
 * and checks them, and ApplySettings writes them back, relying on those checks. The item's kind
 * steers much of this, since one field, FInfoEdit, holds interfaces, a GUID or a helper's target
 * in turn. InfoRepresentsInterfaces tells whether it holds interfaces, and the drop-down list, the
 * checks and the history depend on that. Initialize must run before the first item is loaded,
 * because it makes the visibility and hint helpers that loading uses.
 */
#include "IDEExplorer/Editors/Kyx.ClassEditor.Frame.h"

#include "Controls/HintDirBtns.h"
#include "Controls/Kyx.SimpleDropDownEdit.h"
#include "Controls/VisibilitySelectors.h"
#include "Engine/ClassItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Vcl/ImgList.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.HistoryManager.h"
#include "World/Kyx.Messaging.h"
#include "World/Kyx.StringList.Helper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QUuid>

namespace kyx {

namespace {

constexpr char SInterfaceSupportHistory[] = "InterfaceSupport";
constexpr int KInterfaceSupportEntries = 30;

}  // namespace

TClassEditorFrame::TClassEditorFrame(QWidget* AParent) : TBaseEditorFrame(AParent) {
  setObjectName(QStringLiteral("TClassEditorFrame"));
  FNameLabel = new QLabel(QStringLiteral("&Name"), this);
  FNameEdit = new QLineEdit(this);
  FNameEdit->setObjectName(QStringLiteral("NameEdit"));
  FNameEdit->setToolTip(QStringLiteral("Enter class name"));
  FNameLabel->setBuddy(FNameEdit);
  FAncestorLbl = new QLabel(QStringLiteral("&Ancestor"), this);
  FAncestorBox = new TSimpleDropDownEdit(this);
  FAncestorBox->setObjectName(QStringLiteral("FAncestorBox"));
  FAncestorLbl->setBuddy(FAncestorBox);
  FInfoLabel = new QLabel(QStringLiteral("&Interfaces"), this);
  FInfoEdit = new TSimpleDropDownEdit(this);
  FInfoEdit->setObjectName(QStringLiteral("FInfoEdit"));
  FInfoLabel->setBuddy(FInfoEdit);
  FGUIDBtn = new QToolButton(this);
  FGUIDBtn->setObjectName(QStringLiteral("GUIDBtn"));
  FGUIDBtn->setToolTip(QStringLiteral("Assign GUID"));
  FGUIDBtn->setText(QStringLiteral("{}"));
  FLblVisibility = new QLabel(QStringLiteral("&Visibility"), this);
  FVisibilityCombo = new QComboBox(this);
  FVisibilityCombo->setObjectName(QStringLiteral("VisibilityCombo"));
  FLblVisibility->setBuddy(FVisibilityCombo);
  FLblStyle = new QLabel(QStringLiteral("&Style"), this);
  FDirectiveCombo = new QComboBox(this);
  FDirectiveCombo->setObjectName(QStringLiteral("DirectiveCombo"));
  FLblStyle->setBuddy(FDirectiveCombo);
  FPackedBox = new QCheckBox(QStringLiteral("&Declare as Packed"), this);
  FPackedBox->setObjectName(QStringLiteral("PackedBox"));
  FForwardBox = new QCheckBox(QStringLiteral("Add new &forward declaration"), this);
  FForwardBox->setObjectName(QStringLiteral("ForwardBox"));
  FForwardBox->setToolTip(QStringLiteral("Add a forward declaration to the code - even if there is already one."));
  FHintDirsBtn = new QToolButton(this);
  FHintDirsBtn->setObjectName(QStringLiteral("HintDirsBtn"));
  FHintDirsBtn->setText(QStringLiteral("Hint Directives..."));

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(8, 8, 8, 8);
  grid->addWidget(FNameLabel, 0, 0);
  grid->addWidget(FNameEdit, 0, 1, 1, 3);
  grid->addWidget(FAncestorLbl, 1, 0);
  grid->addWidget(FAncestorBox, 1, 1, 1, 3);
  grid->addWidget(FInfoLabel, 2, 0);
  grid->addWidget(FInfoEdit, 2, 1, 1, 2);
  grid->addWidget(FGUIDBtn, 2, 3);
  grid->addWidget(FLblVisibility, 3, 0);
  grid->addWidget(FVisibilityCombo, 3, 1);
  grid->addWidget(FLblStyle, 4, 0);
  grid->addWidget(FDirectiveCombo, 4, 1);
  grid->addWidget(FPackedBox, 5, 1, 1, 3);
  grid->addWidget(FForwardBox, 6, 1, 1, 3);
  grid->addWidget(FHintDirsBtn, 7, 1, Qt::AlignLeft);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(8, 1);
  resize(364, 236);

  QObject::connect(FGUIDBtn, &QToolButton::clicked, this, [this] { AssignGUID(); });
}

TClassEditorFrame::~TClassEditorFrame() {
  // The subscribed handler captures this page, so it must not outlive it. The id is set in
  // Initialize; a negative one is taken as no subscription.
  if (FClassListChangedId >= 0) TClassListChanged::Unsubscribe(FClassListChangedId, true);
}

QWidget* TClassEditorFrame::GetActiveControl() { return FNameEdit; }

void TClassEditorFrame::InitImages() {
  if (IKyxImageProvider* provider = ImageProvider()) {
    if (TCustomImageList* images = provider->GetImageList(16, this)) {
      const int index = provider->LoadImage(images, QStringLiteral("GUID"));
      // The button keeps its text {} unless an icon was really loaded, so that it does not end up
      // blank when the provider has no such image.
      if (index >= 0) {
        FGUIDBtn->setIcon(images->Icon(index));
        FGUIDBtn->setText(QString());
      }
    }
  }
}

void TClassEditorFrame::Initialize() {
  FCaption = QStringLiteral("Class");
  FDirectiveCombo->clear();
  // The order matters: GetDirectives and SetDirectives use the positions, 1 for abstract and 2 for
  // sealed.
  FDirectiveCombo->addItems({QStringLiteral("Normal"), QStringLiteral("Abstract"), QStringLiteral("Sealed")});
  FDirectiveCombo->setCurrentIndex(0);
  FVisibilityEnhancer = new TVisibilityEnhancer(FVisibilityCombo);
  FVisibilityEnhancer->SetLanguage(PascalLanguage);
  FVisibilityEnhancer->SetEnabledVisibilities(TVisibilities{scPrivate, scPublic});
  FHintDirs = new THintDirs(this);
  FHintDirs->SetTarget(FHintDirsBtn);
  // Belongs in the one-time set-up: a second call would overwrite the id, and the destructor could
  // then end only the later subscription.
  FClassListChangedId = TClassListChanged::Subscribe([this](TObject*, TMessageBase&) { ClassListChanged(); });
}

void TClassEditorFrame::ClassListChanged() {
  if (!FClassItem) return;
  LoadAncestorList();
  if (InfoRepresentsInterfaces()) LoadInterfaceList();
}

// Follows FClassKind, not the item, so SetItemClassType must have run for the current item before
// the answer counts.
TPascalClassifierKind* TClassEditorFrame::Classifier() const { return PascalLanguage->PascalClassifier(FClassKind); }

bool TClassEditorFrame::InfoRepresentsInterfaces() const {
  // Helpers are excluded even where their classifier supports interfaces, because the field then
  // holds the target type.
  return FClassItem && Classifier()->SupportsInterfaces() && !IsHelperKind();
}

bool TClassEditorFrame::IsTopLevel() const {
  TCodeItem* parent = FClassItem ? FClassItem->ParentRef() : nullptr;
  return !parent || dynamic_cast<TModuleItem*>(parent) != nullptr;
}

void TClassEditorFrame::SetClassItem(TClassItem* Value) {
  FClassItem = Value;
  // With nullptr the controls keep their old contents; the null item makes Validate, ApplySettings
  // and SaveState return at once.
  if (Value) LoadSettings();
}

void TClassEditorFrame::SetItemClassType(TClassKind Kind) {
  FClassKind = Kind;
  FGUIDBtn->setVisible(IsInterfaceKind());
  switch (Kind) {
    case clInterface:
    case clDispInterface:
      FInfoLabel->setText(QStringLiteral("&GUID"));
      break;
    case clHelper:
      FInfoLabel->setText(QStringLiteral("&Target class"));
      break;
    case clRecordHelper:
      FInfoLabel->setText(QStringLiteral("&Target record"));
      break;
    default:
      FInfoLabel->setText(QStringLiteral("&Interfaces"));
  }
  TPascalClassifierKind* k = Classifier();
  FInfoEdit->setEnabled(k->SupportsInterfaces() || IsInterfaceKind() || IsHelperKind());
  FPackedBox->setEnabled(k->AllowsPackedDirective());
  FDirectiveCombo->setEnabled(k->AllowsDirective());
  FHintDirsBtn->setEnabled(true);
}

void TClassEditorFrame::LoadAncestorList() {
  const TSourceLanguageKind language = LanguageKindOf(FClassItem);
  TUniqueStringList names(TSourceLanguage::Instance(language)->CaseSensitive());
  // For a kind without inheritance the list stays empty, and assigning it still replaces the names
  // left by the previous item. Otherwise the candidates are types of the item's own kind, so a
  // class is offered classes.
  if (Classifier()->SupportsInheritance())
    TCodeItem::LoadClassesBuffered(names, TCodeItems{ClassKindToCodeItemKind(FClassKind)}, language);
  names.Sort();
  FAncestorBox->Items().Assign(&names);
}

void TClassEditorFrame::LoadInterfaceList() {
  const TSourceLanguageKind language = LanguageKindOf(FClassItem);
  TUniqueStringList names(TSourceLanguage::Instance(language)->CaseSensitive());
  if (InfoRepresentsInterfaces()) {
    TCodeItem::LoadClassesBuffered(names, TCodeItems{ckInterface}, language);
    TStrings& history = HistoryManager().GetHistory(QString::fromLatin1(SInterfaceSupportHistory));
    // A history entry is a whole field text as SaveState stored it, so "IFoo, IBar" can appear as
    // one line beside the single interface names.
    for (int i = 0; i < history.Count(); ++i) names.Add(history.Strings(i));
  }
  names.Sort();
  FInfoEdit->Items().Assign(&names);
}

void TClassEditorFrame::LoadSettings() {
  const TLoadingScope loading(*this);
  // Must come first: the classifier, the captions and both lists below depend on the kind it
  // stores.
  SetItemClassType(FClassItem->ClassKind());
  FNameEdit->setText(FClassItem->Name());
  const QString keyword = ClassKindStr(FClassKind, LanguageKindOf(FClassItem));
  FCaption = keyword;
  FTitle = QStringLiteral("Edit %1").arg(keyword);
  TPascalClassifierKind* k = Classifier();
  LoadAncestorList();
  FAncestorBox->setEnabled(k->SupportsInheritance());
  QString ancestor = FClassItem->Ancestor();
  // The first ancestor and the rest are shown as one list: TBase with the additional "TMixin,
  // TOther" reads "TBase, TMixin, TOther". ApplySettings splits it again the same way.
  if (!ancestor.isEmpty() && !FClassItem->AdditionalAncestors().isEmpty() && k->SupportsMultipleInheritance())
    ancestor += QStringLiteral(", ") + FClassItem->AdditionalAncestors();
  FAncestorBox->setText(ancestor);
  LoadInterfaceList();
  FInfoEdit->setText(IsInterfaceKind() ? QString() : FClassItem->Interfaces());
  FVisibilityEnhancer->SetVisibility(FClassItem->Visibility());
  SetDirectives(FClassItem->Directives());
  DetectDefaultName(FClassItem->ParentRef(), FClassItem, FNameLabel);
  // Starts unticked for each item, so that a tick left by the previous one does not add a
  // declaration unasked.
  FForwardBox->setChecked(false);
  const bool topLevel = IsTopLevel();
  FForwardBox->setEnabled(topLevel);
  FVisibilityCombo->setEnabled(topLevel);
  FHintDirs->SetHintDirectives(FClassItem->HintDirectives());
  FHintDirs->SetDeprecatedInfo(FClassItem->DeprecatedInfo());
  if (IsInterfaceKind()) {
    FInfoEdit->setText(FClassItem->GUID());
  } else if (IsHelperKind()) {
    FInfoEdit->setText(FClassItem->HelperTarget());
    // The field shows the target, so a helper's interfaces are not visible here. The message is
    // given when there are some, and ApplySettings keeps them.
    if (!FClassItem->Interfaces().isEmpty()) TInfoDialogMessage::Execute(nullptr, QString::fromLatin1(SHelperInterfacesInfo));
  }
}

TClassDirectives TClassEditorFrame::GetDirectives() const {
  TClassDirectives result;
  if (FDirectiveCombo->currentIndex() == 1) result.Include(cldAbstract);
  if (FDirectiveCombo->currentIndex() == 2) result.Include(cldSealed);
  if (FPackedBox->isChecked()) result.Include(cldPacked);
  return result;
}

void TClassEditorFrame::SetDirectives(TClassDirectives Value) {
  // Selecting an index in an empty combo would leave it at -1, and the directive would be lost
  // when read back.
  if (FDirectiveCombo->count() == 0)
    FDirectiveCombo->addItems({QStringLiteral("Normal"), QStringLiteral("Abstract"), QStringLiteral("Sealed")});
  // Abstract wins if both flags are set, as the combo can hold just one of them. Packed is
  // separate and may go with either.
  FDirectiveCombo->setCurrentIndex(Value.Contains(cldAbstract) ? 1 : Value.Contains(cldSealed) ? 2 : 0);
  FPackedBox->setChecked(Value.Contains(cldPacked));
}

void TClassEditorFrame::AssignGUID() {
  // Replaces the whole field with a quoted GUID in upper case, 40 characters: 36 of digits and
  // hyphens, two braces and two quotes.
  FInfoEdit->setText(u'\'' + QUuid::createUuid().toString(QUuid::WithBraces).toUpper() + u'\'');
}

QStringList TClassEditorFrame::SplitTypeNames(const QString& Text, bool& Ok) const {
  TStringList names;
  Ok = FClassItem->Language()->IdentValidator()->SplitTypeRefNameList(Text, names);
  QStringList result;
  for (int i = 0; i < names.Count(); ++i) result << names.Strings(i);
  return result;
}

void TClassEditorFrame::Validate() {
  if (!FClassItem) return;
  // Trimmed in the controls themselves, since ApplySettings reads them again and should get the
  // text that was checked.
  FNameEdit->setText(FNameEdit->text().trimmed());
  FAncestorBox->setText(FAncestorBox->text().trimmed());
  FInfoEdit->setText(FInfoEdit->text().trimmed());
  FClassItem->CheckNewName(FClassItem->Name(), FNameEdit->text());
  TSourceLanguage* language = FClassItem->Language();
  const std::shared_ptr<TIdentifierValidator> validator = language->IdentValidator();
  TPascalClassifierKind* k = Classifier();
  const auto checkList = [&](const QString& Text, const char* Invalid, const char* Duplicate, bool Single) {
    bool ok = false;
    const QStringList names = SplitTypeNames(Text, ok);
    if (!ok || (Single && names.size() > 1)) throw EKvToolsException(QString::fromLatin1(Invalid));
    for (int i = 0; i < names.size(); ++i) {
      validator->CheckValidTypeRefName(names[i]);
      // Each name is compared with the ones before it, so a pair is tested once: for "A, B, A" the
      // third name meets the first and the duplicate message is raised.
      for (int j = 0; j < i; ++j)
        if (language->SameText(names[i], names[j])) throw EKvToolsException(QString::fromLatin1(Duplicate));
    }
  };
  if (!FAncestorBox->text().isEmpty())
    checkList(FAncestorBox->text(), SInvalidAncestorSpec, SDuplicateAncestor, !k->SupportsMultipleInheritance());
  if (FClassItem->SupportsInterfaces() && InfoRepresentsInterfaces() && !FInfoEdit->text().isEmpty())
    checkList(FInfoEdit->text(), SInvalidInterfaceSpec, SDuplicateInterface, false);
  // In a Pascal class heading the ancestor stands before the interfaces, so interfaces without one
  // are refused.
  if (FClassKind == clClass && FAncestorBox->text().isEmpty() && !FInfoEdit->text().isEmpty())
    throw EKvToolsException(QString::fromLatin1(SAncestorForInterfaces));
  if (FClassKind == clHelper && FAncestorBox->text().isEmpty() && !FClassItem->Interfaces().isEmpty())
    throw EKvToolsException(QString::fromLatin1(SAncestorForHelperInterfaces));
  if (IsHelperKind()) validator->CheckValidTypeRefName(FInfoEdit->text());
}

void TClassEditorFrame::ApplySettings() {
  if (!FClassItem) return;
  // Saved because the general writes below overwrite both: interfaces are emptied for a helper,
  // and visibility is taken from the combo. The old values are put back for helpers and nested
  // types.
  const QString oldInterfaces = FClassItem->Interfaces();
  const TVisibility oldVisibility = FClassItem->Visibility();
  FClassItem->SetName(FNameEdit->text());
  bool ok = false;
  const QStringList ancestors = FAncestorBox->text().isEmpty() ? QStringList() : SplitTypeNames(FAncestorBox->text(), ok);
  // With "A, B, C" in the field, A becomes the ancestor and "B, C" the additional ones, if the
  // kind supports several.
  FClassItem->SetAncestor(ancestors.isEmpty() ? QString() : ancestors.first());
  FClassItem->SetAdditionalAncestors(ancestors.size() >= 2 && Classifier()->SupportsMultipleInheritance()
                                         ? ancestors.mid(1).join(QStringLiteral(", "))
                                         : QString());
  FClassItem->SetInterfaces(FClassItem->SupportsInterfaces() && InfoRepresentsInterfaces() ? FInfoEdit->text() : QString());
  FClassItem->SetVisibility(FVisibilityEnhancer->Visibility());
  FClassItem->SetDirectives(GetDirectives());
  FClassItem->SetForwardDecl(FForwardBox->isChecked());
  if (!IsTopLevel()) FClassItem->SetVisibility(oldVisibility);
  FClassItem->SetHintDirectives(FHintDirs->HintDirectives());
  FClassItem->SetDeprecatedInfo(FHintDirs->DeprecatedInfo());
  if (IsInterfaceKind()) {
    FClassItem->SetGUID(FInfoEdit->text());
  } else if (IsHelperKind()) {
    FClassItem->SetHelperTarget(FInfoEdit->text());
    FClassItem->SetInterfaces(oldInterfaces);
  }
}

void TClassEditorFrame::SaveState() {
  // Skips GUIDs and helper targets, which would otherwise turn up later as interface suggestions.
  if (!InfoRepresentsInterfaces()) return;
  const QString text = FInfoEdit->text().trimmed();
  if (text.isEmpty()) return;
  AddToHistory(text, HistoryManager().GetHistory(QString::fromLatin1(SInterfaceSupportHistory)), KInterfaceSupportEntries);
}

// Answers from the controls, so documentation viewed before OK reflects edits not yet applied;
// only the module name comes from the item. Macro names match in any letter case.
bool TClassEditorFrame::ResolveDocMacro(const QString& Macro, QString& Value) {
  const auto is = [&Macro](const char* Name) { return Macro.compare(QLatin1String(Name), Qt::CaseInsensitive) == 0; };
  Value.clear();
  if (is("classname"))
    Value = FNameEdit->text();
  else if (is("visibility"))
    Value = VisibilityStr(FVisibilityEnhancer ? FVisibilityEnhancer->Visibility() : scDefault);
  else if (is("parameters") || is("typename") || is("membername"))
    Value = QString();
  else if (is("modulename"))
    Value = FClassItem ? FClassItem->ModuleFileName() : QString();
  else
    return false;
  // True also for the macros answered with an empty value, such as parameters: false would send
  // them on to the documentation page's own macros.
  return true;
}

}  // namespace kyx
