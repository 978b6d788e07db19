/*
 * Implements the options page that edits the Pascal naming and code-generation preferences, on top
 * of a base page with the prefix checks. The constructor makes the controls, and each published
 * property translates between a control and a typed value. CopyProperties moves the values by
 * property name, from the preferences to the page in LoadSettings and back in ApplySettings.
 * Initialize must come before LoadSettings, since it fills combos in which loading then selects a
 * value. Validate belongs before ApplySettings, which checks nothing itself, and it also tidies
 * the write parameter that is then stored.
 */
#include "IDEExplorer/Options/Kyx.Prefs.Options.Form.h"

#include "Controls/CodeSnippetCombos.h"
#include "Controls/VisibilitySelectors.h"
#include "Engine/CodeModelTypeInfo.h"
#include "Engine/CodePreferences.h"
#include "Engine/CodeSnippets.h"
#include "Engine/IdentValidators.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/Options/OptionPageControls.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/AppExceptions.h"
#include "World/DataTyp.h"
#include "World/Kyx.Exceptions.h"
#include "World/PropInfo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <mutex>

namespace kyx {

namespace {

// Registers the enum types of the page's published properties, once per process however many pages
// are made. A new property with another enum type needs its own line here.
void RegisterPrefsPageTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterEnumType<TVisibility>(&VisibilityTypeInfo());
    RegisterEnumType<TRWAccess>(&RWAccessTypeInfo());
    RegisterEnumType<TBindingKind>(&BindingKindTypeInfo());
    RegisterEnumType<TInterfaceRoot>(&InterfaceRootTypeInfo());
    RegisterEnumType<TCallConvention>(&CallConventionTypeInfo());
  });
}

// Lets the options dialog describe and create the page without having an instance of it. With the
// parent "Pascal", the inherited OptionsID yields "PascalPreferences".
class TPascalPrefsClass : public TPreferencesOptionsClassRef {
public:
  QString ClassName() const override { return QStringLiteral("TKyxPascalPrefsForm"); }
  QString OptionsParent() const override { return QStringLiteral("Pascal"); }
  TOptionsFrame* Create(QWidget* AOwner) const override { return TBaseFrame::Create<TKyxPascalPrefsForm>(AOwner); }
};

// The combo is made without items; its value is read and set through a TVisibilityEnhancer, not by
// index.
QComboBox* NewVisibilityCombo(QWidget* Parent, const char* Name) { return NewOptionCombo(Parent, Name, {}); }

// The positions serve as TRWAccess ordinals, because the default access properties cast the combo
// index to that enum. Reordering the items would change the meaning of a choice.
const QStringList& AccessItems() {
  static const QStringList items{QStringLiteral("None"), QStringLiteral("Field"), QStringLiteral("Method")};
  return items;
}

// The snippet combos read their choice only once bound to a store; an unbound combo (no store
// in this process) keeps the name it was given as its text.
QString SnippetName(const QComboBox* Combo) {
  return Combo->count() > 0 ? GetComboSnippetName(Combo) : Combo->property("snippetName").toString();
}

// A name given while the combo is still empty goes into the dynamic property, which SnippetName
// ignores once the combo has items. The combo must therefore be filled before the name is set, as
// Initialize does ahead of LoadSettings.
void SetSnippetName(QComboBox* Combo, const QString& Name) {
  if (CodeSnippetStoresExist() && Combo->count() > 0) {
    SetComboSnippetName(Combo, Name);
    return;
  }
  Combo->setProperty("snippetName", Name);
}

// Without a store, or when the Pascal store lacks the snippet type, the combo stays as it is. An
// empty one then works through the name kept in its dynamic property.
void MakePascalSnippetCombo(const QString& TypeName, QComboBox* Combo) {
  if (!CodeSnippetStoresExist()) return;
  TCodeSnippetStore& store = CodeSnippetStores().SnippetStore(lanPascal);
  if (store.ContainsSnippetType(TypeName)) MakeSnippetCombo(store, TypeName, Combo);
}

}  // namespace

// --- the language-neutral page ----------------------------------------------------------------

TKyxPreferencesForm::TKyxPreferencesForm(QWidget* AParent) : TOptionsFrame(AParent) {}

TKyxPreferencesForm::~TKyxPreferencesForm() = default;

// Goes through the virtual Language, so a page for another language needs to override only that to
// load and apply its own preferences.
TPreferences* TKyxPreferencesForm::LanguagePreferences() const { return Preferences(Language()); }

void TKyxPreferencesForm::CheckPrefix(const QString& Prefix, bool AllowEmpty) const {
  if (Prefix.isEmpty()) {
    if (AllowEmpty) return;
    throw EKvToolsException(QStringLiteral("Empty identifier prefix not allowed"));
  }
  // Tests a sample name rather than the bare prefix, because the prefix only has to be a valid
  // start. "F" is tested as "Fabc", while "2x" gives "2xabc", which starts with a digit and is no
  // Pascal identifier.
  if (!TSourceLanguage::Instance(Language())->IdentValidator()->IsValidSimpleIdent(Prefix + QStringLiteral("abc")))
    throw EKvToolsException(Format(QStringLiteral("\"%s\" is not a valid member name prefix"), {Prefix}));
}

// Case is ignored because Pascal identifiers do not differ by case: with "Get" and "get" as the
// read and write prefixes, GetWidth and getWidth would be the same method.
void TKyxPreferencesForm::CheckUniquePrefix(const QString& First, const QString& Second) {
  if (First.compare(Second, Qt::CaseInsensitive) == 0)
    throw EKvToolsException(Format(QStringLiteral("Property Access member prefixes must have unique values (%s)"), {First}));
}

// --- the Pascal page --------------------------------------------------------------------------

TKyxPascalPrefsForm::TKyxPascalPrefsForm(QWidget* AParent) : TKyxPreferencesForm(AParent) {
  // Done first, so the enum types are registered before LoadSettings or ApplySettings copies
  // properties.
  RegisterPrefsPageTypes();
  FAccessVisibility = NewVisibilityCombo(this, "AccessVisibility");
  FClassPrefix = NewOptionEdit(this, "ClassPrefix");
  FDefaultReadAccess = NewOptionCombo(this, "DefaultReadAccess", AccessItems());
  FDefaultWriteAccess = NewOptionCombo(this, "DefaultWriteAccess", AccessItems());
  // EventDispatchBinding and its setter map these three positions by number, so the item order
  // must match their cases.
  FEventDispatchBinding = NewOptionCombo(
      this, "EventDispatchBinding", {QStringLiteral("Static"), QStringLiteral("Virtual"), QStringLiteral("Dynamic")});
  FEventDispatchPrefix = NewOptionEdit(this, "EventDispatchPrefix");
  FEventDispatchVisibility = NewVisibilityCombo(this, "EventDispatchVisibility");
  FInterfacePrefix = NewOptionEdit(this, "InterfacePrefix");
  // Positions are TInterfaceRoot ordinals, and the last item stands for irUnspecified, the upper
  // bound used by the InterfaceRoot property.
  FInterfaceRoot = NewOptionCombo(this, "InterfaceRoot",
                                  {QStringLiteral("IInterface"), QStringLiteral("IUnknown"),
                                   QStringLiteral("<none, unspecified>")});
  // Stays empty until Initialize adds the conventions.
  FCallConvention = NewOptionCombo(this, "IntfCallConvention", {});
  FMulticastAddPrefix = NewOptionEdit(this, "MulticastAddPrefix");
  FMCMethodVisibility = NewVisibilityCombo(this, "MulticastMethodVisibility");
  FMulticastRemovePrefix = NewOptionEdit(this, "MulticastRemovePrefix");
  FMCUsesEventVisibility = NewOptionRadio(this, "MulticastUsesEventVisibility", QStringLiteral("Methods use &event visibility"));
  FMCUsesDefinedVisibility =
      NewOptionRadio(this, "MulticastUsesDefinedVisibility", QStringLiteral("&Methods use defined visibility"));
  FPropConstWriteParam =
      NewOptionCheck(this, "PropConstWriteParam", QStringLiteral("Defa&ult \"const\" Write Parameter"));
  FReadSnippet = NewOptionCombo(this, "PropReadSnippet", {});
  FPropStateField = NewOptionCheck(this, "PropStateField", QStringLiteral("Default State &Field"));
  // "Value" is only a suggestion, as the user may type another parameter name.
  FWriteParam = NewOptionCombo(this, "PropWriteParam", {QStringLiteral("Value")});
  FWriteParam->setEditable(true);
  // Keeps Enter from adding the typed text to the list.
  FWriteParam->setInsertPolicy(QComboBox::NoInsert);
  // An editable combo gets a completer that would extend typed text to a matching item, such as
  // "Va" to "Value", and so get in the way of a shorter name. It exists only once the combo is
  // editable, so this has to follow setEditable.
  FWriteParam->setCompleter(nullptr);
  FWriteSnippet = NewOptionCombo(this, "PropWriteSnippet", {});
  FReadMethodPrefix = NewOptionEdit(this, "ReadMethodPrefix");
  // Position 1 means true for ShowEmptyParamLists and any other position false, so the order of
  // these two items matters.
  FShowEmptyParamLists = NewOptionCombo(
      this, "ShowEmptyParamLists", {QStringLiteral("Suppress - pascal"), QStringLiteral("Emit ( ) - c-style")});
  FStateFieldPrefix = NewOptionEdit(this, "StateFieldPrefix");
  FStateFieldVisibility = NewVisibilityCombo(this, "StateFieldVisibility");
  FStructPrefix = NewOptionEdit(this, "StructPrefix");
  FUseGenericInherited = NewOptionCheck(this, "UseGenericInherited", QStringLiteral("use generic inherited"));
  FWriteMethodPrefix = NewOptionEdit(this, "WriteMethodPrefix");
  FHungarianBtn = new QPushButton(QStringLiteral("&Hungarian Type name prefixes..."), this);
  FHungarianBtn->setObjectName(QStringLiteral("HungarianBtn"));

  // clicked fires for the user's clicks but not for setChecked, which is why
  // SetMulticastUsesEventVisibility calls MulticastRule itself.
  for (QRadioButton* radio : {FMCUsesEventVisibility, FMCUsesDefinedVisibility})
    connect(radio, &QRadioButton::clicked, this, [this] { MulticastRule(); });
  connect(FHungarianBtn, &QPushButton::clicked, this, GuardedSlot([this] { EditHungarianPrefixes(); }));
  // Places the controls held in the member fields, so all of them must have been made by now.
  BuildLayout();
  // Brings the visibility combo in line with the radios before any settings are loaded.
  MulticastRule();
}

TKyxPascalPrefsForm::~TKyxPascalPrefsForm() = default;

// Arranges the page as two columns of groups above a button row. It also makes FMulticastGroup,
// the one control field that the constructor does not set itself.
void TKyxPascalPrefsForm::BuildLayout() {
  auto group = [this](const QString& Title, std::initializer_list<QWidget*> Items) {
    return NewOptionGroup(this, Title, Items);
  };
  auto row = [this](const QString& Caption, QWidget* Control) { return NewCaptionedRow(this, Caption, Control); };
  auto column = [this](const QString& Caption, QWidget* Control) { return NewCaptionedColumn(this, Caption, Control); };

  auto* accessorLabel = new QLabel(QStringLiteral("Default property accessor code"), this);
  auto* left = new QVBoxLayout;
  left->addWidget(group(QStringLiteral("Properties"),
                        {row(QStringLiteral("Default read access"), FDefaultReadAccess),
                         row(QStringLiteral("Default write access"), FDefaultWriteAccess),
                         row(QStringLiteral("Default write parameter"), FWriteParam), FPropConstWriteParam,
                         FPropStateField, row(QStringLiteral("Property &state field prefix"), FStateFieldPrefix),
                         row(QStringLiteral("State field visibilit&y"), FStateFieldVisibility), accessorLabel,
                         row(QStringLiteral("&getter code"), FReadSnippet),
                         row(QStringLiteral("se&tter code"), FWriteSnippet)}));
  left->addWidget(group(QStringLiteral("Methods"),
                        {row(QStringLiteral("&Read method prefix"), FReadMethodPrefix),
                         row(QStringLiteral("&Write method prefix"), FWriteMethodPrefix),
                         row(QStringLiteral("&Access method visibility"), FAccessVisibility),
                         row(QStringLiteral("Empty parameter lists"), FShowEmptyParamLists), FUseGenericInherited}));
  // The stretch takes up spare height, so the groups stay at the top when the columns differ in
  // height.
  left->addStretch(1);

  auto* right = new QVBoxLayout;
  right->addWidget(group(QStringLiteral("New classes and interfaces"),
                         {row(QStringLiteral("&Class prefix"), FClassPrefix),
                          row(QStringLiteral("&Interface prefix"), FInterfacePrefix),
                          row(QStringLiteral("Record prefix"), FStructPrefix),
                          column(QStringLiteral("&Default Interface ancestor"), FInterfaceRoot),
                          column(QStringLiteral("Interface method ca&lling convention"), FCallConvention)}));
  FMulticastGroup = group(QStringLiteral("Multicast Events"),
                          {row(QStringLiteral("Add method prefi&x"), FMulticastAddPrefix),
                           row(QStringLiteral("Rem&ove method prefix"), FMulticastRemovePrefix),
                           FMCUsesEventVisibility, FMCUsesDefinedVisibility, FMCMethodVisibility});
  // Loaded, stored and validated, but not shown.
  FMulticastGroup->setVisible(false);
  // Qt gives a hidden widget no room in a layout, so the group leaves no gap. Its controls still
  // exist, and the property accessors keep working on them.
  right->addWidget(FMulticastGroup);
  right->addWidget(group(QStringLiteral("Event dispatch methods"),
                         {row(QStringLiteral("&Prefix"), FEventDispatchPrefix),
                          row(QStringLiteral("&Visibility"), FEventDispatchVisibility),
                          row(QStringLiteral("&Binding"), FEventDispatchBinding)}));
  right->addStretch(1);

  auto* grid = new QGridLayout(this);
  grid->addLayout(left, 0, 0);
  grid->addLayout(right, 0, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(FHungarianBtn);
  buttons->addStretch(1);
  // The button row spans both columns; the equal stretch factors below share spare width evenly
  // between them.
  grid->addLayout(buttons, 1, 0, 1, 2);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
}

// Returns the same pointer on every call. The static object lives until the process ends, so
// callers may keep the pointer and must not delete it.
TOptionsFrameClass TKyxPascalPrefsForm::Class() {
  static const TPascalPrefsClass instance;
  return &instance;
}

// Takes the pointer field by reference, so the enhancer made on the first call is kept and each
// later call for that field returns it. The fields are mutable because const getters may be the
// first to need one. Each field must be passed with its own combo, since the combo is ignored once
// the enhancer exists.
TVisibilityEnhancer* TKyxPascalPrefsForm::Enhancer(TVisibilityEnhancer*& Enhancer, QComboBox* Combo) const {
  if (!Enhancer) Enhancer = new TVisibilityEnhancer(Combo);
  return Enhancer;
}

void TKyxPascalPrefsForm::Initialize() {
  // Clearing first keeps a second Initialize from listing every convention twice.
  FCallConvention->clear();
  // IntfCallConvention casts the combo's ordinal to TCallConvention, so these items must keep the
  // order of that enum.
  FCallConvention->addItems({QStringLiteral("default"), QStringLiteral("register"), QStringLiteral("pascal"),
                             QStringLiteral("cdecl"), QStringLiteral("stdcall"), QStringLiteral("export"),
                             QStringLiteral("safecall"), QStringLiteral("far"), QStringLiteral("varargs")});
  // Needs to happen before LoadSettings, whose setters can select a snippet only in a filled
  // combo.
  MakePascalSnippetCombo(PropertyGetterSnippetType(), FReadSnippet);
  MakePascalSnippetCombo(PropertySetterSnippetType(), FWriteSnippet);
}

void TKyxPascalPrefsForm::LoadSettings() {
  // Each value arrives through its property setter, so side effects such as MulticastRule happen
  // during the load.
  CopyProperties(LanguagePreferences(), this, StandardPropFilter);
  FCallConvention->setEnabled(true);
  TOptionsFrame::LoadSettings();
}

// Stops at the first failure, because each check raises instead of returning false; a normal
// return is therefore true.
bool TKyxPascalPrefsForm::Validate() {
  // Class, interface and record prefixes may be empty, and they are not compared with one another.
  CheckPrefix(ClassPrefix(), true);
  CheckPrefix(InterfacePrefix(), true);
  CheckPrefix(StructPrefix(), true);
  // These five must not be empty: each sets a generated member's name apart from the name it is
  // built on.
  for (const QString& prefix :
       {StateFieldPrefix(), ReadMethodPrefix(), WriteMethodPrefix(), MulticastAddPrefix(), MulticastRemovePrefix()})
    CheckPrefix(prefix, false);
  // The state field, read and write prefixes are compared in all three pairings, since all can
  // apply to one property. "F", "Get" and "Set" pass; "F", "Get" and "get" fail at the third
  // comparison. The multicast pair is compared only with each other.
  CheckUniquePrefix(StateFieldPrefix(), ReadMethodPrefix());
  CheckUniquePrefix(StateFieldPrefix(), WriteMethodPrefix());
  CheckUniquePrefix(ReadMethodPrefix(), WriteMethodPrefix());
  CheckUniquePrefix(MulticastAddPrefix(), MulticastRemovePrefix());
  const QString writeParam = FWriteParam->currentText().trimmed();
  // Writes the trimmed text back so that ApplySettings, which reads the combo again, stores what
  // was checked: " Value " is stored as "Value". The trimmed text stays in the box even if the
  // check below fails.
  FWriteParam->setEditText(writeParam);
  // Checks the complete name as a variable name, with no "abc" added, because it is used as it
  // stands and not as a prefix.
  if (!TSourceLanguage::Instance(lanPascal)->IdentValidator()->IsValidMemberName(ckVar, writeParam))
    throw EKvToolsException(Format(QStringLiteral("\"%s\" is not a valid Property write parameter"), {writeParam}));
  // May be empty, and is not compared with the other prefixes.
  CheckPrefix(EventDispatchPrefix(), true);
  return true;
}

// The reverse of LoadSettings, reading the page through its getters. Nothing is checked here, so
// invalid text would be stored if Validate had not run first.
void TKyxPascalPrefsForm::ApplySettings() { CopyProperties(this, LanguagePreferences(), StandardPropFilter); }

void TKyxPascalPrefsForm::EditHungarianPrefixes() { EditHungarianTypeLookup(); }

// The visibility combo matters only when the methods use a visibility of their own, so it is
// enabled just for that radio. With neither radio checked it is disabled.
void TKyxPascalPrefsForm::MulticastRule() {
  FMCMethodVisibility->setEnabled(FMCUsesDefinedVisibility->isChecked());
}

// --- published properties ---------------------------------------------------------------------

TVisibility TKyxPascalPrefsForm::AccessVisibility() const {
  // Even this getter may create the enhancer, when the value is read before it was ever set.
  return Enhancer(FAccessVisibilityEnhancer, FAccessVisibility)->Visibility();
}
void TKyxPascalPrefsForm::SetAccessVisibility(TVisibility Value) {
  Enhancer(FAccessVisibilityEnhancer, FAccessVisibility)->SetVisibility(Value);
}
QString TKyxPascalPrefsForm::ClassPrefix() const { return FClassPrefix->text(); }
void TKyxPascalPrefsForm::SetClassPrefix(const QString& Value) { FClassPrefix->setText(Value); }
TRWAccess TKyxPascalPrefsForm::DefaultReadAccess() const {
  // A combo without a selection has index -1, which the bound turns into 0, the first item. The
  // cast thus gets a value from 0 to rwMethod.
  return static_cast<TRWAccess>(qBound(0, FDefaultReadAccess->currentIndex(), int(rwMethod)));
}
void TKyxPascalPrefsForm::SetDefaultReadAccess(TRWAccess Value) {
  // An ordinal outside the list is moved to the nearest end instead of clearing the selection.
  FDefaultReadAccess->setCurrentIndex(qBound(0, int(Value), int(rwMethod)));
}
TRWAccess TKyxPascalPrefsForm::DefaultWriteAccess() const {
  return static_cast<TRWAccess>(qBound(0, FDefaultWriteAccess->currentIndex(), int(rwMethod)));
}
void TKyxPascalPrefsForm::SetDefaultWriteAccess(TRWAccess Value) {
  FDefaultWriteAccess->setCurrentIndex(qBound(0, int(Value), int(rwMethod)));
}
TBindingKind TKyxPascalPrefsForm::EventDispatchBinding() const {
  // Uses a mapping instead of a cast, so the combo positions do not depend on the ordinals of
  // TBindingKind. No selection, index -1, gives bkStatic.
  switch (FEventDispatchBinding->currentIndex()) {
    case 1: return bkVirtual;
    case 2: return bkDynamic;
    default: return bkStatic;
  }
}
void TKyxPascalPrefsForm::SetEventDispatchBinding(TBindingKind Value) {
  // A binding other than virtual or dynamic selects position 0, so it is stored as bkStatic when
  // the page is applied.
  FEventDispatchBinding->setCurrentIndex(Value == bkVirtual ? 1 : Value == bkDynamic ? 2 : 0);
}
QString TKyxPascalPrefsForm::EventDispatchPrefix() const { return FEventDispatchPrefix->text(); }
void TKyxPascalPrefsForm::SetEventDispatchPrefix(const QString& Value) { FEventDispatchPrefix->setText(Value); }
TVisibility TKyxPascalPrefsForm::EventDispatchVisibility() const {
  return Enhancer(FEventDispatchVisibilityEnhancer, FEventDispatchVisibility)->Visibility();
}
void TKyxPascalPrefsForm::SetEventDispatchVisibility(TVisibility Value) {
  Enhancer(FEventDispatchVisibilityEnhancer, FEventDispatchVisibility)->SetVisibility(Value);
}
QString TKyxPascalPrefsForm::InterfacePrefix() const { return FInterfacePrefix->text(); }
void TKyxPascalPrefsForm::SetInterfacePrefix(const QString& Value) { FInterfacePrefix->setText(Value); }
TInterfaceRoot TKyxPascalPrefsForm::InterfaceRoot() const {
  // Bounded like the access combos: no selection reads as the first item, and irUnspecified is the
  // highest value.
  return static_cast<TInterfaceRoot>(qBound(0, FInterfaceRoot->currentIndex(), int(irUnspecified)));
}
void TKyxPascalPrefsForm::SetInterfaceRoot(TInterfaceRoot Value) {
  FInterfaceRoot->setCurrentIndex(qBound(0, int(Value), int(irUnspecified)));
}
TCallConvention TKyxPascalPrefsForm::IntfCallConvention() const {
  // Depends on Initialize having filled the combo in the order of the enum.
  return static_cast<TCallConvention>(ComboOrdinal(FCallConvention));
}
void TKyxPascalPrefsForm::SetIntfCallConvention(TCallConvention Value) { SetComboOrdinal(FCallConvention, int(Value)); }
QString TKyxPascalPrefsForm::MulticastAddPrefix() const { return FMulticastAddPrefix->text(); }
void TKyxPascalPrefsForm::SetMulticastAddPrefix(const QString& Value) { FMulticastAddPrefix->setText(Value); }
TVisibility TKyxPascalPrefsForm::MulticastMethodVisibility() const {
  // The combo may be disabled by MulticastRule, but its value is still read and stored, so it
  // survives a switch to the event visibility.
  return Enhancer(FMCMethodVisibilityEnhancer, FMCMethodVisibility)->Visibility();
}
void TKyxPascalPrefsForm::SetMulticastMethodVisibility(TVisibility Value) {
  Enhancer(FMCMethodVisibilityEnhancer, FMCMethodVisibility)->SetVisibility(Value);
}
QString TKyxPascalPrefsForm::MulticastRemovePrefix() const { return FMulticastRemovePrefix->text(); }
void TKyxPascalPrefsForm::SetMulticastRemovePrefix(const QString& Value) { FMulticastRemovePrefix->setText(Value); }
// Reads just one radio of the pair, so neither being checked counts as false.
bool TKyxPascalPrefsForm::MulticastUsesEventVisibility() const { return FMCUsesEventVisibility->isChecked(); }
// Checks the wanted radio instead of unchecking the other, because Qt does not let the checked
// button of an exclusive pair be cleared directly.
void TKyxPascalPrefsForm::SetMulticastUsesEventVisibility(bool Value) {
  (Value ? FMCUsesEventVisibility : FMCUsesDefinedVisibility)->setChecked(true);
  MulticastRule();
}
bool TKyxPascalPrefsForm::PropConstWriteParam() const { return FPropConstWriteParam->isChecked(); }
void TKyxPascalPrefsForm::SetPropConstWriteParam(bool Value) { FPropConstWriteParam->setChecked(Value); }
// Gives the combo's choice once it has items, and before that the name last set.
QString TKyxPascalPrefsForm::PropReadSnippet() const { return SnippetName(FReadSnippet); }
void TKyxPascalPrefsForm::SetPropReadSnippet(const QString& Value) { SetSnippetName(FReadSnippet, Value); }
bool TKyxPascalPrefsForm::PropStateField() const { return FPropStateField->isChecked(); }
void TKyxPascalPrefsForm::SetPropStateField(bool Value) { FPropStateField->setChecked(Value); }
// Returns the text as typed; only Validate trims it.
QString TKyxPascalPrefsForm::PropWriteParam() const { return FWriteParam->currentText(); }
// Sets the edit text instead of choosing an item, so a stored name that is not in the list is
// shown too.
void TKyxPascalPrefsForm::SetPropWriteParam(const QString& Value) { FWriteParam->setEditText(Value); }
QString TKyxPascalPrefsForm::PropWriteSnippet() const { return SnippetName(FWriteSnippet); }
void TKyxPascalPrefsForm::SetPropWriteSnippet(const QString& Value) { SetSnippetName(FWriteSnippet, Value); }
QString TKyxPascalPrefsForm::ReadMethodPrefix() const { return FReadMethodPrefix->text(); }
void TKyxPascalPrefsForm::SetReadMethodPrefix(const QString& Value) { FReadMethodPrefix->setText(Value); }
bool TKyxPascalPrefsForm::ShowEmptyParamLists() const { return FShowEmptyParamLists->currentIndex() == 1; }
void TKyxPascalPrefsForm::SetShowEmptyParamLists(bool Value) { FShowEmptyParamLists->setCurrentIndex(Value ? 1 : 0); }
QString TKyxPascalPrefsForm::StateFieldPrefix() const { return FStateFieldPrefix->text(); }
void TKyxPascalPrefsForm::SetStateFieldPrefix(const QString& Value) { FStateFieldPrefix->setText(Value); }
TVisibility TKyxPascalPrefsForm::StateFieldVisibility() const {
  // Shares one enhancer with the setter below, so both work on the same combo through the same
  // object.
  return Enhancer(FStateFieldVisibilityEnhancer, FStateFieldVisibility)->Visibility();
}
void TKyxPascalPrefsForm::SetStateFieldVisibility(TVisibility Value) {
  Enhancer(FStateFieldVisibilityEnhancer, FStateFieldVisibility)->SetVisibility(Value);
}
QString TKyxPascalPrefsForm::StructPrefix() const { return FStructPrefix->text(); }
void TKyxPascalPrefsForm::SetStructPrefix(const QString& Value) { FStructPrefix->setText(Value); }
bool TKyxPascalPrefsForm::UseGenericInherited() const { return FUseGenericInherited->isChecked(); }
void TKyxPascalPrefsForm::SetUseGenericInherited(bool Value) { FUseGenericInherited->setChecked(Value); }
QString TKyxPascalPrefsForm::WriteMethodPrefix() const { return FWriteMethodPrefix->text(); }
void TKyxPascalPrefsForm::SetWriteMethodPrefix(const QString& Value) { FWriteMethodPrefix->setText(Value); }

}  // namespace kyx
