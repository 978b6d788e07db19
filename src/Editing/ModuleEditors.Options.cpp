// The editing options of a language kind, their class registry and instance table, and the
// rename options.
#include "Editing/ModuleEditors.h"

#include "Engine/CodeModelTypeInfo.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/DebugLog.h"

#include <algorithm>
#include <array>

namespace kyx {

namespace {

// Keeps one set of editing options for each language kind and describes the options as property
// tables that can be read and written by name. Two arrays share one index, taken from the language
// kind: one holds the registered options class, the other the instance made from it. Registration
// fills the first; the first request for a kind creates the instance, which later requests get
// back until it is freed. Registering or unregistering a class therefore doesn't touch an instance
// that already exists. Setters bring numbers into range, and the tables are given these same
// setters.
constexpr int LanguageSlots = 2;  // lanUndefined, lanPascal

// A null entry means that no class is registered for that kind. As a function-local static, the
// array is ready on the first call, even when that call comes from another file's static
// initialization.
std::array<TModuleEditorOptionsClass, LanguageSlots>& OptionsClasses() {
  static std::array<TModuleEditorOptionsClass, LanguageSlots> classes{};
  return classes;
}

// The instances, owned through these slots.
std::array<TModuleEditorOptions*, LanguageSlots>& OptionsInstances() {
  // The elements are raw pointers, so the array's own destruction deletes nothing; the instances
  // go away through FreeModuleEditorOptions or an explicit delete.
  static std::array<TModuleEditorOptions*, LanguageSlots> instances{};
  return instances;
}

// The enumeration value itself is the index, so with two slots 0 and 1 pass and 2 fails the
// assertion. A new language kind needs a larger LanguageSlots.
int SlotOf(TSourceLanguageKind L) {
  const int slot = static_cast<int>(L);
  KYX_ASSERT(slot >= 0 && slot < LanguageSlots, "Language kind out of range");
  return slot;
}

}  // namespace

// --- enumeration type information ----------------------------------------------------------------

const TEnumInfo& AccessMethodDelModeTypeInfo() {
  // Built on the first call and kept from then on, so the property tables can hold the address of
  // the returned object. The other type information functions below work the same way.
  static const TEnumInfo info(QStringLiteral("TAccessMethodDelMode"), {QStringLiteral("dmAsk"), QStringLiteral("dmLeave"), QStringLiteral("dmDelete")});
  return info;
}
const TEnumInfo& MemberInsertionModeTypeInfo() {
  static const TEnumInfo info(QStringLiteral("TMemberInsertionMode"),
                              {QStringLiteral("mimSorted"), QStringLiteral("mimAppend"), QStringLiteral("mimAfterCurrent"), QStringLiteral("mimBeforeCurrent")});
  return info;
}
const TEnumInfo& InterfaceWizardDialogStyleTypeInfo() {
  static const TEnumInfo info(QStringLiteral("TInterfaceWizardDialogStyle"),
                              {QStringLiteral("idsShowAlways"), QStringLiteral("idsShowNonTrivials"), QStringLiteral("idsShowNever")});
  return info;
}
const TEnumInfo& ExtractMethodModeTypeInfo() {
  static const TEnumInfo info(QStringLiteral("TExtractMethodMode"),
                              {QStringLiteral("exmLeave"), QStringLiteral("exmComment"), QStringLiteral("exmTODOComment"), QStringLiteral("exmRemove")});
  return info;
}
const TEnumInfo& DefaultRenameScopeTypeInfo() {
  static const TEnumInfo info(QStringLiteral("TDefaultRenameScope"), {QStringLiteral("rsMethod"), QStringLiteral("rsClass"), QStringLiteral("rsModule")});
  return info;
}
const TEnumInfo& PropertyCompletionModeTypeInfo() {
  static const TEnumInfo info(QStringLiteral("TPropertyCompletionMode"),
                              {QStringLiteral("pcmConfirmation"), QStringLiteral("pcmEnabled"), QStringLiteral("pcmDisabled")});
  return info;
}
const TEnumInfo& ParamRenameModeTypeInfo() {
  static const TEnumInfo info(QStringLiteral("TParamRenameMode"), {QStringLiteral("prmAsk"), QStringLiteral("prmDisabled"), QStringLiteral("prmEnabled")});
  return info;
}
const TEnumInfo& PascalMemberRenameScopeTypeInfo() {
  static const TEnumInfo info(QStringLiteral("TPascalMemberRenameScope"), {QStringLiteral("mrsNone"), QStringLiteral("mrsClass"), QStringLiteral("mrsModule")});
  return info;
}
const TEnumInfo& FeatureConfirmationModeTypeInfo() {
  static const TEnumInfo info(QStringLiteral("TFeatureConfirmationMode"),
                              {QStringLiteral("afmConfirm"), QStringLiteral("afmEnabled"), QStringLiteral("afmDisabled")});
  return info;
}

// --- rename options ------------------------------------------------------------------------------

const TPublishedClass& TRedivedErivivoOptions::PublishedTable() {
  // The lambda runs once, when the table is first asked for; the static pointer then owns the
  // table, so the returned reference stays valid between calls.
  static const std::unique_ptr<TPublishedClass> table = [] {
    using R = TRedivedErivivoOptions;
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TRedivedErivivoOptions"), QStringLiteral("ModuleEditors"));
    t->Add(PublishedProperty(QStringLiteral("IncludeProlog"), &R::IncludeProlog, &R::SetIncludeProlog));
    // An enumeration property also passes its type information; the plain flags around it do
    // without.
    t->Add(PublishedProperty(QStringLiteral("ParamRenameMode"), &R::ParamRenameMode, &R::SetParamRenameMode,
                             &ParamRenameModeTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("PlainText"), &R::PlainText, &R::SetPlainText));
    t->Add(PublishedProperty(QStringLiteral("RenameDefaultNames"), &R::RenameDefaultNames, &R::SetRenameDefaultNames));
    return t;
  }();
  return *table;
}

// --- module editor options -----------------------------------------------------------------------

TModuleEditorOptions::TModuleEditorOptions()
    : FCommentEntityText(QStringLiteral("// TODO: <!Location!>")), FToDoText(DefaultTODOText()) {}

// The slot number is tested first, so a negative one never indexes the array. The slot is cleared
// only if it still holds this object: deleting the shared instance directly leaves no dangling
// pointer, and deleting another object leaves the slot alone.
TModuleEditorOptions::~TModuleEditorOptions() {
  if (FInstanceSlot >= 0 && OptionsInstances()[FInstanceSlot] == this) OptionsInstances()[FInstanceSlot] = nullptr;
}

QString TModuleEditorOptions::DefaultTODOText() {
  return Format(u"// TODO -cKv: <!%s!> %s", {QStringLiteral("Location"), QStringLiteral("default body inserted")});
}

// The permission has to be set before the setter is called, because SetAutoIDESync would otherwise
// turn the request into false.
void TModuleEditorOptions::ThisIDECanSyncOptions() {
  FCanAutoIDESync = true;
  SetAutoIDESync(true);
}

// Without the permission a request for true is stored as false and not remembered, so granting the
// permission later through SetCanAutoIDESync alone doesn't bring it back.
void TModuleEditorOptions::SetAutoIDESync(bool Value) { FAutoIDESync = Value && FCanAutoIDESync; }

// Out-of-range values are moved to the nearest limit, not rejected: 0 becomes 1 and 20 becomes 12.
void TModuleEditorOptions::SetBlockIndention(int Value) { FBlockIndention = std::clamp(Value, 1, 12); }

// Unlike the block indention, 0 is allowed here; -3 becomes 0 and 25 becomes 20.
void TModuleEditorOptions::SetWrapIndention(int Value) { FWrapIndention = std::clamp(Value, 0, 20); }

// A margin of 10 becomes 40, and 2000 becomes 1024.
void TModuleEditorOptions::SetWrapMargin(int Value) { FWrapMargin = std::clamp(Value, 40, 1024); }

const TPublishedClass& TModuleEditorOptions::PublishedTable() {
  static const std::unique_ptr<TPublishedClass> table = [] {
    using O = TModuleEditorOptions;
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TModuleEditorOptions"), QStringLiteral("ModuleEditors"));
    auto add = [&](std::unique_ptr<TPropInfo> Prop) { t->Add(std::move(Prop)); };
    // Shared by the three visibility properties, for added methods, added properties and
    // implemented interfaces.
    const TEnumInfo* visibility = &VisibilityTypeInfo();
    add(PublishedProperty(QStringLiteral("AccessMethodDelMode"), &O::AccessMethodDelMode, &O::SetAccessMethodDelMode,
                          &AccessMethodDelModeTypeInfo()));
    add(PublishedProperty(QStringLiteral("AddMethodVisibility"), &O::AddMethodVisibility, &O::SetAddMethodVisibility,
                          visibility));
    add(PublishedProperty(QStringLiteral("AddPropertyVisibility"), &O::AddPropertyVisibility,
                          &O::SetAddPropertyVisibility, visibility));
    add(PublishedProperty(QStringLiteral("AddToDoItem"), &O::AddToDoItem, &O::SetAddToDoItem));
    add(PublishedProperty(QStringLiteral("AutoCompleteUsedUnits"), &O::AutoCompleteUsedUnits,
                          &O::SetAutoCompleteUsedUnits));
    // The null holds the place of the enumeration type information, which a flag lacks, so that
    // the stored predicate can follow it.
    add(PublishedProperty(QStringLiteral("AutoIDESync"), &O::AutoIDESync, &O::SetAutoIDESync, nullptr,
                          &O::IsAutoIDESyncStored));
    add(PublishedProperty(QStringLiteral("BlockIndention"), &O::BlockIndention, &O::SetBlockIndention));
    add(PublishedProperty(QStringLiteral("CanAutoIDESync"), &O::CanAutoIDESync, &O::SetCanAutoIDESync, nullptr,
                          &O::IsNeverStored));
    add(PublishedProperty(QStringLiteral("CommentEntityText"), &O::CommentEntityText, &O::SetCommentEntityText));
    add(PublishedProperty(QStringLiteral("CommentText"), &O::CommentText, &O::SetCommentText));
    add(PublishedProperty(QStringLiteral("DefaultRenameScope"), &O::DefaultRenameScope, &O::SetDefaultRenameScope,
                          &DefaultRenameScopeTypeInfo()));
    add(PublishedProperty(QStringLiteral("DeleteAccessMembers"), &O::DeleteAccessMembers, &O::SetDeleteAccessMembers));
    add(PublishedProperty(QStringLiteral("ExplicitlyImplementInterfaces"), &O::ExplicitlyImplementInterfaces,
                          &O::SetExplicitlyImplementInterfaces, nullptr, &O::IsNeverStored));
    add(PublishedProperty(QStringLiteral("ExtractMethodMode"), &O::ExtractMethodMode, &O::SetExtractMethodMode,
                          &ExtractMethodModeTypeInfo()));
    add(PublishedProperty(QStringLiteral("ImplementInterfaceVisibility"), &O::ImplementInterfaceVisibility,
                          &O::SetImplementInterfaceVisibility, visibility));
    add(PublishedProperty(QStringLiteral("InsertMembersSorted"), &O::InsertMembersSorted, &O::SetInsertMembersSorted));
    add(PublishedProperty(QStringLiteral("InterfaceWizardStyle"), &O::InterfaceWizardStyle,
                          &O::SetInterfaceWizardStyle, &InterfaceWizardDialogStyleTypeInfo()));
    add(PublishedProperty(QStringLiteral("PropertyCompletionMode"), &O::PropertyCompletionMode,
                          &O::SetPropertyCompletionMode, &PropertyCompletionModeTypeInfo()));
    add(PublishedProperty(QStringLiteral("ReplaceAllExpressions"), &O::ReplaceAllExpressions,
                          &O::SetReplaceAllExpressions));
    add(PublishedProperty(QStringLiteral("SelectLanguageToken"), &O::SelectLanguageToken, &O::SetSelectLanguageToken));
    add(PublishedProperty(QStringLiteral("ToDoText"), &O::ToDoText, &O::SetToDoText));
    add(PublishedProperty(QStringLiteral("UseTabs"), &O::UseTabs, &O::SetUseTabs));
    add(PublishedProperty(QStringLiteral("WarnClearEventHandler"), &O::WarnClearEventHandler,
                          &O::SetWarnClearEventHandler));
    add(PublishedProperty(QStringLiteral("WrapIndention"), &O::WrapIndention, &O::SetWrapIndention));
    add(PublishedProperty(QStringLiteral("WrapMargin"), &O::WrapMargin, &O::SetWrapMargin));
    add(PublishedProperty(QStringLiteral("WrapSyntaxSensitive"), &O::WrapSyntaxSensitive, &O::SetWrapSyntaxSensitive));
    return t;
  }();
  return *table;
}

TModuleEditorOptions* TModuleEditorOptions::Instance(TSourceLanguageKind L) {
  const int slot = SlotOf(L);
  // A reference to the array element, so the assignment at the end fills the slot itself.
  TModuleEditorOptions*& instance = OptionsInstances()[slot];
  if (instance) return instance;
  std::unique_ptr<TModuleEditorOptions> made;
  if (TModuleEditorOptionsClass cls = OptionsClasses()[slot]) {
    made = cls->Create();
  } else {
    // A failed assertion that the code goes on from: logged, then the plain options.
    try {
      // AssertFailed reports by throwing, so the handler below keeps the missing class from
      // reaching the caller. For slot 1 the text ends in "language 1". The fallback instance is
      // then kept in the slot, so later requests don't log again.
      AssertFailed(Format(u"No module editor options class registered for language %d", {slot}), __FILE__, __LINE__);
    } catch (const EAssertionFailed& E) {
      OutputDebugStr(E.Message(), 0);
    }
    made = std::make_unique<TModuleEditorOptions>();
  }
  // Lets the destructor find the slot it has to clear.
  made->FInstanceSlot = slot;
  // Ownership passes to the slot only here; if creation throws earlier, the slot stays null and
  // the next request tries again.
  instance = made.release();
  return instance;
}

// The class names its own language kind, and a second registration for the same kind replaces the
// first. Null is ignored.
void RegisterModuleEditorOptions(TModuleEditorOptionsClass AClass) {
  if (AClass) OptionsClasses()[SlotOf(AClass->LanguageKind())] = AClass;
}

// An instance already made stays in use; once it is freed, the next request falls back to the
// plain options unless a class has been registered again.
void UnregisterModuleEditorOptions(TModuleEditorOptionsClass AClass) {
  if (AClass) OptionsClasses()[SlotOf(AClass->LanguageKind())] = nullptr;
}

void FreeModuleEditorOptions() {
  for (TModuleEditorOptions*& instance : OptionsInstances()) {
    TModuleEditorOptions* doomed = instance;
    // The slot is emptied before the delete, so nothing that runs during destruction can find the
    // dying object there. Empty slots pass through harmlessly, and a later Instance call creates a
    // fresh object.
    instance = nullptr;
    delete doomed;
  }
}

}  // namespace kyx
