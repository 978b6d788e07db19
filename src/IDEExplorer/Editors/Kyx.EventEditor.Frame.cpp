/*
 * Edits one event item on a dialog page: loads its values into the controls, checks the input and
 * writes it back. SetEvent first finds the event's class, because the language, the visibilities
 * offered and the dispatch options all depend on it. Validate trims and checks the controls;
 * ApplySettings copies them to the item without checking again, so it belongs after a Validate
 * that did not throw. A new dispatch method is only described here, as settings stored on the
 * event item. The same getters feed the checks, the writing and the documentation macros, so all
 * three see the current control contents.
 */
#include "IDEExplorer/Editors/Kyx.EventEditor.Frame.h"

#include "Controls/ExtButtonedEdit.h"
#include "Controls/KvHintImages.h"
#include "Controls/VisibilitySelectors.h"
#include "Editing/EventInfos.h"
#include "Engine/ClassItems.h"
#include "Engine/CodePreferences.h"
#include "Engine/MemberItems.h"
#include "Engine/PropLinks.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Dialogs.h"
#include "World/DataTyp.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"
#include "World/KvStrUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QVBoxLayout>

namespace kyx {

namespace event_editor {

// Returning normally lets the name check go on, and leaving by exception stops it. Nothing is
// marked overload here; OK is only the user's consent. Proc and OldName matter just for the
// statuses passed to the base class.
void TEditorMethodDuplicateHandler::HandleDuplicate(const TProcItem* Proc, const QString& OldName,
                                                    TProcNameStatus Status, const QString& NewName) {
  if (Status != prnDuplicateNonOverload && Status != prnDuplicateSignature) {
    TMethodDuplicateHandler::HandleDuplicate(Proc, OldName, Status, NewName);
    return;
  }
  TQuestion question;
  question.DlgType = mtConfirmation;
  question.Buttons = TMsgDlgButtons{mbOK, mbCancel};
  question.DefaultButton = mbOK;
  const QString text =
      QStringLiteral("A procedure named %1 already exists.\r\nMark (existing) methods as overload?").arg(NewName);
  // Abort raises an exception instead of returning, so the rest of CheckSettings and Validate is
  // skipped without an error text. Closing the question in any way other than OK ends here too.
  if (TQuestionDialogMessage::Execute(nullptr, text, question).ModalResult != mrOk) Abort();
}

}  // namespace event_editor

namespace {

constexpr char SDispatchMethodState[] = "DispatchMethod";

}  // namespace

// Builds the controls and their layout only. The two visibility boxes stay without their enhancers
// until Initialize runs.
TEventEditorFrame::TEventEditorFrame(QWidget* AParent) : TBaseEditorFrame(AParent) {
  setObjectName(QStringLiteral("TEventEditorFrame"));
  FEventGroup = new QGroupBox(QStringLiteral("Event Declaration"), this);
  FEventGroup->setObjectName(QStringLiteral("EventGroup"));
  FNameLabel = new QLabel(QStringLiteral("&Name"), FEventGroup);
  FNameEdit = new QLineEdit(FEventGroup);
  FNameEdit->setObjectName(QStringLiteral("NameEdit"));
  FNameLabel->setBuddy(FNameEdit);
  auto* visibilityLabel = new QLabel(QStringLiteral("&Visibility"), FEventGroup);
  FVisibilitySelector = new QComboBox(FEventGroup);
  FVisibilitySelector->setObjectName(QStringLiteral("VisibilitySelector"));
  visibilityLabel->setBuddy(FVisibilitySelector);
  auto* typeLabel = new QLabel(QStringLiteral("Delegate &type name"), FEventGroup);
  FDataNameCombo = new QComboBox(FEventGroup);
  FDataNameCombo->setObjectName(QStringLiteral("DataNameCombo"));
  // The list offers suggestions, so any delegate type name can be typed. NoInsert keeps typed
  // names from being added to the list.
  FDataNameCombo->setEditable(true);
  FDataNameCombo->setInsertPolicy(QComboBox::NoInsert);
  FDataNameCombo->setMaxVisibleItems(16);
  typeLabel->setBuddy(FDataNameCombo);
  FStaticBox = new QCheckBox(QStringLiteral("&Class Property (Static)"), FEventGroup);
  FStaticBox->setObjectName(QStringLiteral("StaticBox"));
  FMulticastBox = new QCheckBox(QStringLiteral("&Multicast Event"), FEventGroup);
  FMulticastBox->setObjectName(QStringLiteral("MulticastBox"));
  auto* eventLayout = new QGridLayout(FEventGroup);
  eventLayout->addWidget(FNameLabel, 0, 0);
  eventLayout->addWidget(FNameEdit, 0, 1);
  eventLayout->addWidget(visibilityLabel, 1, 0);
  eventLayout->addWidget(FVisibilitySelector, 1, 1);
  eventLayout->addWidget(typeLabel, 2, 0);
  eventLayout->addWidget(FDataNameCombo, 2, 1);
  eventLayout->addWidget(FStaticBox, 3, 1);
  eventLayout->addWidget(FMulticastBox, 4, 1);
  eventLayout->setColumnStretch(1, 1);

  FDispatchGroup = new QGroupBox(QStringLiteral("&Dispatch Method"), this);
  FDispatchGroup->setObjectName(QStringLiteral("DispatchGroup"));
  FHasDispatchBox = new QCheckBox(QStringLiteral("&Create new Dispatch Method"), FDispatchGroup);
  FHasDispatchBox->setObjectName(QStringLiteral("HasDispatchBox"));
  FHasDispatchBox->setToolTip(QStringLiteral(
      "Add a Dispatch Method, even if one already exists. This option does not modify an existing dispatch method"));
  FHintImage = new TKvHintImage(FDispatchGroup);
  FHintImage->setObjectName(QStringLiteral("KvHintImage1"));
  FHintImage->setToolTip(QStringLiteral(
      "@Create new Dispatch Method|Enabling this option inserts a new Event Dispatch Method.\\N\\LEvent Dispatch Methods "
      "are commonly used to fire events,\\N\\LFor example:\\N\\L\\N\\Lprocedure Click;\\N\\Lbegin\\N\\L  if "
      "Assigned(FOnClick) then FOnClick(Self);\\N\\Lend;"));
  auto* dispatchNameLabel = new QLabel(QStringLiteral("N&ame"), FDispatchGroup);
  FDispatchNameEdit = new TExtButtonedEdit(FDispatchGroup);
  FDispatchNameEdit->setObjectName(QStringLiteral("DispatchNameEdit"));
  dispatchNameLabel->setBuddy(FDispatchNameEdit);
  FDispatchNameEdit->RightButton().SetVisible(true);
  FDispatchNameEdit->RightButton().SetHint(QStringLiteral("Copy event name"));
  FDispatchNameEdit->RightButton().SetImageIndex(KCopyEventNameImage);
  auto* dispatchVisibilityLabel = new QLabel(QStringLiteral("Vi&sibility"), FDispatchGroup);
  FDispatchVisibilitySelector = new QComboBox(FDispatchGroup);
  FDispatchVisibilitySelector->setObjectName(QStringLiteral("DispatchVisibilitySelector"));
  dispatchVisibilityLabel->setBuddy(FDispatchVisibilitySelector);
  auto* bindingLabel = new QLabel(QStringLiteral("&Binding"), FDispatchGroup);
  FDispatchBindingBox = new QComboBox(FDispatchGroup);
  FDispatchBindingBox->setObjectName(QStringLiteral("DispatchBindingBox"));
  // The order of these entries is fixed: LoadSettings selects by index and EventDispatchBinding
  // reads the index back, with 0 for static, 1 for virtual and 2 for dynamic. A new or moved entry
  // needs a change in both places.
  FDispatchBindingBox->addItems({QStringLiteral("Non Virtual"), QStringLiteral("Virtual"), QStringLiteral("Dynamic")});
  bindingLabel->setBuddy(FDispatchBindingBox);
  auto* dispatchLayout = new QGridLayout(FDispatchGroup);
  dispatchLayout->addWidget(FHasDispatchBox, 0, 0, 1, 2);
  dispatchLayout->addWidget(FHintImage, 0, 2, Qt::AlignRight);
  dispatchLayout->addWidget(dispatchNameLabel, 1, 0);
  dispatchLayout->addWidget(FDispatchNameEdit, 1, 1, 1, 2);
  dispatchLayout->addWidget(dispatchVisibilityLabel, 2, 0);
  dispatchLayout->addWidget(FDispatchVisibilitySelector, 2, 1, 1, 2);
  dispatchLayout->addWidget(bindingLabel, 3, 0);
  dispatchLayout->addWidget(FDispatchBindingBox, 3, 1, 1, 2);
  dispatchLayout->setColumnStretch(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(FEventGroup);
  layout->addWidget(FDispatchGroup);
  layout->addStretch(1);
  resize(400, 360);

  // The toggled signal also comes when code changes the box, not only on a click, which is why
  // LoadSettings blocks it while resetting the box.
  QObject::connect(FHasDispatchBox, &QCheckBox::toggled, this, [this] { HasDispatchBoxClick(); });
  FDispatchNameEdit->OnRightButtonClick = [this](TObject*) { CopyEventName(); };
}

TEventEditorFrame::~TEventEditorFrame() = default;

QWidget* TEventEditorFrame::GetActiveControl() { return FNameEdit; }

void TEventEditorFrame::InitImages() {
  if (IKyxImageProvider* provider = ImageProvider()) FDispatchNameEdit->SetImages(provider->GetImageList(16, this));
}

// Must run before SetEvent is given an event, because LoadSettings and the visibility getters use
// both enhancers.
void TEventEditorFrame::Initialize() {
  FCaption = QStringLiteral("Event");
  FVisibilityEnhancer = new TVisibilityEnhancer(FVisibilitySelector);
  FDispatchVisibilityEnhancer = new TVisibilityEnhancer(FDispatchVisibilitySelector);
}

// While no event is loaded the rules of a plain class apply, so callers get a classifier even
// without a class.
TPascalClassifierKind* TEventEditorFrame::Classifier() const {
  return PascalLanguage->PascalClassifier(FBaseClassRef ? FBaseClassRef->ClassKind() : clClass);
}

// The class kind must accept both fields and methods. One that takes methods but no fields gives
// false, and the box that asks for a dispatch method is then disabled.
bool TEventEditorFrame::DispatchAllowed() const {
  const TCodeItems children = Classifier()->AcceptedChildren();
  return children.Contains(ckField) && children.Contains(ckMethod);
}

// Null detaches the page: both pointers are cleared and the controls keep their last contents. An
// event must have a class item as its parent, since the language and the name checks are taken
// from it; otherwise the call throws before any control is changed.
void TEventEditorFrame::SetEvent(TEventInfoItem* Value) {
  FEvent = Value;
  FBaseClassRef = nullptr;
  if (!Value) return;
  FBaseClassRef = dynamic_cast<TClassItem*>(Value->ParentRef());
  if (!FBaseClassRef) throw EInvalidOperation(QStringLiteral("The event has no class"));
  FTitle = QStringLiteral("Edit %1 Event").arg(FBaseClassRef->Name());
  LoadSettings();
}

// Fills the controls from the event. The order matters in places: the enhancers get their language
// and permitted visibilities before a visibility is selected, and the dispatch box gets its
// enabled state before HasDispatchBoxClick reads it.
void TEventEditorFrame::LoadSettings() {
  const TLoadingScope loading(*this);
  TPascalClassifierKind* k = Classifier();
  TSourceLanguage* language = FBaseClassRef->Language();
  FVisibilityEnhancer->SetLanguage(language);
  FVisibilityEnhancer->SetEnabledVisibilities(k->SupportedVisibilities());
  FVisibilitySelector->setEnabled(k->SupportsVisibility());
  FDispatchVisibilityEnhancer->SetLanguage(language);
  FDispatchVisibilityEnhancer->SetEnabledVisibilities(k->SupportedVisibilities());
  FNameEdit->setText(FEvent->Name());
  FMulticastBox->setChecked(FEvent->IsMulticastEvent());
  TStringList delegates;
  TDelegateItem::LoadDelegates(delegates, LanguageKindOf(FBaseClassRef));
  QStringList names;
  // Names that differ only in case count as one, and the spelling met first is kept: TClickEvent
  // followed by tclickevent gives a single entry. TNotifyEvent is added below if the delegates
  // found do not include it, so the list is never empty.
  for (int i = 0; i < delegates.Count(); ++i)
    if (!names.contains(delegates.Strings(i), Qt::CaseInsensitive)) names << delegates.Strings(i);
  if (!names.contains(QStringLiteral("TNotifyEvent"), Qt::CaseInsensitive)) names << QStringLiteral("TNotifyEvent");
  names.sort(Qt::CaseInsensitive);
  FDataNameCombo->clear();
  FDataNameCombo->addItems(names);
  // Set after the list is filled, because clearing and filling an editable combo box changes its
  // text. A type that is not in the list is shown as it stands.
  FDataNameCombo->setEditText(FEvent->DataName());
  FVisibilityEnhancer->SetVisibility(FEvent->Visibility());
  FDispatchVisibilityEnhancer->SetVisibility(FEvent->DispatchVisibility());
  // Left empty on purpose: HasDispatchBoxClick proposes a name only when this field is empty, so
  // the first tick of the box fills it from the event name current at that time.
  FDispatchNameEdit->setText(QString());
  const TBindingKind binding = FEvent->DispatchBinding();
  // A binding other than virtual or dynamic selects the first entry, Non Virtual.
  FDispatchBindingBox->setCurrentIndex(binding == bkVirtual ? 1 : binding == bkDynamic ? 2 : 0);
  FHasDispatchBox->setEnabled(DispatchAllowed());
  {
    // The box starts clear for each event loaded. With the signal blocked, the handler does not
    // run from inside setChecked; it is called explicitly below, which is needed anyway, since a
    // box that was already clear would send no signal and the dependent controls would keep old
    // enabled states.
    const QSignalBlocker blocker(FHasDispatchBox);
    FHasDispatchBox->setChecked(false);
  }
  HasDispatchBoxClick();
  FStaticBox->setChecked(FEvent->IsStatic());
  FStaticBox->setEnabled(k->AllowsClassProperties());
  FMulticastBox->setEnabled(k->AllowsMulticastEvents());
  FMulticastBox->setChecked(FEvent->IsMulticastEvent());
  FMulticastBox->setVisible(true);
  DetectDefaultName(FBaseClassRef, FEvent, FNameLabel);
}

// Brings the dispatch controls in line with the box. A name is proposed only into an empty field,
// so a name the user typed survives clearing and ticking the box again. The name field and its
// button follow the tick alone, while visibility and binding also need the box to be enabled and
// the class kind to support them.
void TEventEditorFrame::HasDispatchBoxClick() {
  const bool checked = FHasDispatchBox->isChecked();
  FDispatchNameEdit->setEnabled(checked);
  if (checked && FDispatchNameEdit->text().isEmpty()) CopyEventName();
  FDispatchNameEdit->RightButton().SetEnabled(checked);
  const bool boxEnabled = FHasDispatchBox->isEnabled();
  TPascalClassifierKind* k = Classifier();
  FDispatchVisibilitySelector->setEnabled(checked && boxEnabled && k->SupportsVisibility());
  FDispatchBindingBox->setEnabled(checked && boxEnabled && k->SupportedMethodBindings().Contains(bkVirtual));
}

// Derives the name from the text in the name field, not from the stored event, so it follows
// unsaved edits. With Do as the preferred prefix, OnClick loses its first two letters and Click
// becomes DoClick. The leading ON is matched in any case, and a name without it is kept whole:
// Changed gives DoChanged. A qualifier is split off and does not appear in the result.
QString TEventEditorFrame::ProposedDispatchName() const {
  TSourceLanguage* language = FBaseClassRef ? FBaseClassRef->Language() : PascalLanguage;
  const std::shared_ptr<TIdentifierValidator> validator = language->IdentValidator();
  const QString eventName = FNameEdit->text().trimmed();
  QString base;
  QString qualifier;
  validator->SplitQualifierAndName(eventName, false, base, qualifier);
  if (base.startsWith(QStringLiteral("ON"), Qt::CaseInsensitive)) base = base.mid(2);
  QString name = Preferences(language->LanguageKind())->EventDispatchPrefix() + base;
  // With an empty prefix, the event Click would yield Click again and so becomes _Click, while On2
  // would yield 2, which is no identifier, and becomes _2.
  if (name == eventName || !validator->IsValidSimpleIdent(name)) name.prepend(u'_');
  return name;
}

// Replaces whatever the field holds. The button can therefore be used to renew the proposal after
// the event was renamed, whereas ticking the box leaves an existing name alone.
void TEventEditorFrame::CopyEventName() { FDispatchNameEdit->setText(ProposedDispatchName()); }

// The trimmed texts go back into the controls, so ApplySettings later reads exactly the texts that
// were checked here. Does nothing without an event; a failed check leaves by exception.
void TEventEditorFrame::Validate() {
  if (!FEvent) return;
  FNameEdit->setText(FNameEdit->text().trimmed());
  FDispatchNameEdit->setText(FDispatchNameEdit->text().trimmed());
  FDataNameCombo->setEditText(FDataNameCombo->currentText().trimmed());
  CheckSettings();
}

// Checks the event first and the dispatch method after it; the first failure throws and the rest
// is not looked at. The array parts are removed from the item beforehand, so the name check sees
// the event without them. This means the item is changed even when a later check fails.
void TEventEditorFrame::CheckSettings() {
  FEvent->SetDirective(prArray, false);
  FEvent->SetDirective(prDefaultArray, false);
  FEvent->SetArrayStr(QString());
  FEvent->CheckNewName(FEvent->Name(), EventName());
  const TSourceLanguageKind language = LanguageKindOf(FBaseClassRef);
  // Refuses a type name that the class's language reads as void. Whether the type really is a
  // delegate is not checked.
  if (StrToDataTypeL(language, DelegateName()) == dtVoid) throw EKvToolsException(QString::fromLatin1(SVoidEventsNotAllowed));
  if (HasDispatch()) {
    TSourceLanguage* lang = FBaseClassRef->Language();
    // The language's own comparison is used, so where case does not count, Click and click are the
    // same name and are refused.
    if (lang->SameText(DispatchName(), EventName())) throw EKvToolsException(QString::fromLatin1(SDispatchSameNameAsEvent));
    lang->IdentValidator()->CheckValidMemberName(ckMethod, DispatchName());
    // A temporary method item with the event's class as its parent lets the ordinary name check
    // run for a method that does not exist yet. The handler turns the two duplicate findings into
    // a question and leaves the others to its base class.
    TMethodItem method;
    method.SetParentRef(FBaseClassRef);
    event_editor::TEditorMethodDuplicateHandler handler;
    method.CheckNewMethodName(QString(), DispatchName(), &handler);
  }
}

// Writes the controls to the item and resets what an event does not use, such as index, stored,
// default, implements and the dispatch ID, so that no earlier value of these stays on the item.
void TEventEditorFrame::ApplySettings() {
  if (!FEvent) return;
  FEvent->SetName(EventName());
  FEvent->SetDirective(prOverride, false);
  FEvent->SetDataName(DelegateName());
  FEvent->SetIsMulticastEvent(IsMulticastEvent());
  for (TPropertyDirective d : {prArray, prDefaultArray, prIndex, prStored}) FEvent->SetDirective(d, false);
  FEvent->SetArrayStr(QString());
  FEvent->SetIndexStr(QString());
  FEvent->SetStorageStr(QString());
  FEvent->SetDefaultSpec(dsUnspecified);
  FEvent->SetDefaultStr(QString());
  FEvent->SetImplementsStr(QString());
  FEvent->SetDispID(QString());
  // The name, visibility and binding of the dispatch method are stored even when the box is clear;
  // this flag alone tells whether the method is wanted.
  FEvent->SetHasDispatch(HasDispatch());
  FEvent->SetDispatchName(DispatchName());
  FEvent->SetDispatchVisibility(DispatchVisibility());
  FEvent->SetDispatchBinding(EventDispatchBinding());
  FEvent->SetIsStatic(IsStaticProperty());
  FEvent->SetVisibility(Visibility());
  TPropLinksData* links = FEvent->Links();
  // Links of another type, or none, leave the read and write specifiers as they are. Otherwise
  // each side is chosen on its own: read access by field with write access by method gives the
  // default field name for reading and the default write method for writing. This runs after
  // SetName, so the item is asked for its default names under its new name.
  const auto* propertyLinks = dynamic_cast<TPropertyLinks*>(links);
  if (propertyLinks) {
    FEvent->SetReadSpec(propertyLinks->ReadAccess() == rwField ? FEvent->DefaultStateFieldName() : FEvent->DefaultReadMethodName());
    FEvent->SetWriteSpec(propertyLinks->WriteAccess() == rwField ? FEvent->DefaultStateFieldName()
                                                                  : FEvent->DefaultWriteMethodName());
  }
}

// Answers from the controls where it can, so documentation shows edits that are not applied yet;
// the class and module names come from the code model. Macro names match in any case. An unknown
// macro, or a page without an event, returns false and leaves Value untouched, while parameters
// counts as known and gives an empty text.
bool TEventEditorFrame::ResolveDocMacro(const QString& Macro, QString& Value) {
  if (!FEvent) return false;
  const auto is = [&Macro](const char* Name) { return Macro.compare(QLatin1String(Name), Qt::CaseInsensitive) == 0; };
  if (is("classname"))
    Value = FBaseClassRef ? FBaseClassRef->Name() : QString();
  else if (is("membername"))
    Value = EventName();
  else if (is("typename"))
    Value = DelegateName();
  else if (is("parameters"))
    Value = QString();
  else if (is("visibility"))
    Value = VisibilityStr(Visibility());
  else if (is("modulename"))
    Value = FEvent->ModuleFileName();
  else
    return false;
  return true;
}

QString TEventEditorFrame::GetCustomFormState() const {
  return QString::fromLatin1(SDispatchMethodState) + u'=' + BoolToStr(true);
}

void TEventEditorFrame::SetCustomFormState(const QString&) {}

// The text getters return the controls' contents as they are; blanks at the ends are gone only
// once Validate has run.
QString TEventEditorFrame::EventName() const { return FNameEdit->text(); }
QString TEventEditorFrame::DelegateName() const { return FDataNameCombo->currentText(); }
TVisibility TEventEditorFrame::Visibility() const { return FVisibilityEnhancer->Visibility(); }
bool TEventEditorFrame::IsMulticastEvent() const { return FMulticastBox->isChecked(); }
bool TEventEditorFrame::IsStaticProperty() const { return FStaticBox->isChecked(); }
bool TEventEditorFrame::HasDispatch() const { return FHasDispatchBox->isChecked(); }
QString TEventEditorFrame::DispatchName() const { return FDispatchNameEdit->text(); }
TVisibility TEventEditorFrame::DispatchVisibility() const { return FDispatchVisibilityEnhancer->Visibility(); }

// The reverse of the selection in LoadSettings. No selection (index -1) also counts as static.
TBindingKind TEventEditorFrame::EventDispatchBinding() const {
  switch (FDispatchBindingBox->currentIndex()) {
    case 1:
      return bkVirtual;
    case 2:
      return bkDynamic;
    default:
      return bkStatic;
  }
}

}  // namespace kyx
