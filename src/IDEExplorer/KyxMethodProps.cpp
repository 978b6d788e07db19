/*
 * Puts the add-in's own editor in place of the form designer's plain event editor, so that
 * handlers are written and renamed through the Pascal module editor. Start-up makes the options
 * and registers a mapper. For a property the designer offers, the mapper checks the options and
 * asks the searcher, which remembers per class which events have a special editor. An accepted
 * property gets a TKyxMethodProperty, whose DoSetValue renames, creates or assigns the handler.
 * The options, the searcher and the mapper's index are globals that live until the shut-down.
 */
#include "IDEExplorer/KyxMethodProps.h"

#include "Editing/JarnexEditors.h"
#include "IDEExplorer/DelphiIDE/DelphiModLinks.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Rtl/TypInfo.h"
#include "ToolsApi/Kyx.ToolsApiHelper.h"
#include "World/AppExceptions.h"
#include "World/DebugLog.h"

#include <QScopeGuard>

#include <type_traits>

namespace kyx {

const QString SCannotCreateName = QStringLiteral("Cannot create a method for an unnamed component");

namespace {

TMethodPropertyOptions* GMethodPropertyOptions = nullptr;
TPropertySearcher* GPropertySearcher = nullptr;
// The index the designer API gave the mapper; -1 while none is registered.
std::int32_t GMapperIndex = -1;

void MethodLog(QStringView Msg, std::initializer_list<TVarRec> Args) { OutputDebugStrFmt(Msg, Args, 0); }

// Only ASCII letters count, so a name with an accented letter is refused.
bool IsAsciiIdentStart(QChar C) { return C == u'_' || (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); }

// A Pascal identifier: a letter or underscore, then letters, digits and underscores.
bool IsValidIdentText(QStringView Text) {
  if (Text.isEmpty() || !IsAsciiIdentStart(Text[0])) return false;
  for (const QChar C : Text.mid(1))
    if (!IsAsciiIdentStart(C) && !(C >= u'0' && C <= u'9')) return false;
  return true;
}

// The current module's form designer, or null.
std::shared_ptr<ota::IOTADesigner> CurrentFormDesigner() {
  const auto Modules = IDEService<ota::IOTAModuleServices>();
  const auto Module = Modules ? Modules->CurrentModule() : nullptr;
  if (!Module) return nullptr;
  const std::int32_t Count = Module->ModuleFileCount();
  // The first file of the module with a form editor decides, even if that editor has no designer
  // to give.
  for (std::int32_t I = 0; I < Count; ++I)
    if (const auto Form = ota::Supports<ota::IOTAFormEditor>(Module->ModuleFileEditors(I))) return Form->FormDesigner();
  return nullptr;
}

// The method type the Pascal module editor writes a handler of.
TDesignerMethodType DesignerMethodType(const ota::TOTAEventTypeData& Type) {
  TDesignerMethodType Result;
  Result.Kind = Type.Kind;
  for (const ota::TOTAMethodParam& P : Type.Params) Result.Params.push_back({P.Flags, P.Name, P.TypeName});
  Result.ResultType = Type.ResultType;
  return Result;
}

// Runs Call on the Pascal module editor of a background link on the module's implementation
// file; what it raises goes to the application's exception handler (an unsynchronised module
// ends silently).
template <class F>
void WithBackgroundEditor(ota::IOTADesigner& Designer, F&& Call) {
  try {
    QString ImplFileName;
    QString IntfFileName;
    QString FormFileName;
    Designer.ModuleFileNames(ImplFileName, IntfFileName, FormFileName);
    TDelphiBackGroundModuleLink Link(ImplFileName);
    // Declared after Link, so Destroying() runs before Link's own destructor, also when Call
    // raises. The editor handed to Call is therefore for use during the call only.
    const auto Release = qScopeGuard([&Link] { Link.Destroying(); });
    Call(*Link.PascalEditor());
  } catch (...) {
    HandleCurrentException();
  }
}

// The designer API's view of the mapper function.
class TMethodPropertyMapperObject final : public ota::IKyxPropertyMapper {
public:
  void* QueryInterface(const char* Id) override {
    // Both identifiers yield the same pointer; the cast fixes which base the untyped result points
    // to.
    if (ota::SameInterfaceId(Id, ota::IKyxPropertyMapper::IID) || ota::SameInterfaceId(Id, ota::IInterface::IID))
      return static_cast<ota::IKyxPropertyMapper*>(this);
    return nullptr;
  }
  std::shared_ptr<ota::IKyxMethodPropertyEditor> MapProperty(const ota::TOTAComponentInfo& Component,
                                                             const ota::TOTAMappedProperty& Property) override {
    // No exception passes into the designer from here: it is handled on the spot, and the null
    // result leaves the property to the IDE's own editor.
    try {
      return MethodPropertyMapper(Component, Property);
    } catch (...) {
      HandleCurrentException();
      return nullptr;
    }
  }
};

}  // namespace

// --- options ----------------------------------------------------------------------------------

TMethodPropertyOptions::TMethodPropertyOptions() { SetWin32MethodPropertyOptions(this); }

TMethodPropertyOptions::~TMethodPropertyOptions() {
  // Another options object published in the meantime stays in place.
  if (Win32MethodPropertyOptions() == this) SetWin32MethodPropertyOptions(nullptr);
}

const TPublishedClass& TMethodPropertyOptions::PublishedTable() {
  // Built once, on the first call, on top of the base class's table, and shared by all callers
  // afterwards.
  static const std::unique_ptr<TPublishedClass> table = [] {
    using O = TMethodPropertyOptions;
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TMethodPropertyOptions"), QStringLiteral("KyxMethodProps"),
                                               &TWin32MethodPropertyOptions::PublishedTable());
    t->Add(PublishedProperty(QStringLiteral("ReplaceEnabled"), &O::ReplaceEnabled, &O::SetReplaceEnabled));
    t->Add(PublishedProperty(QStringLiteral("ConcatStr"), &O::ConcatStr, &O::SetConcatStr));
    t->Add(PublishedProperty(QStringLiteral("OnCreateAsCtor"), &O::OnCreateAsCtor, &O::SetOnCreateAsCtor));
    t->Add(PublishedProperty(QStringLiteral("RedivedErivivo"), &O::RedivedErivivo, &O::SetRedivedErivivo));
    t->Add(PublishedProperty(QStringLiteral("InterfaceSorted"), &O::InterfaceSorted, &O::SetInterfaceSorted));
    t->Add(PublishedProperty(QStringLiteral("ImplementationSorted"), &O::ImplementationSorted,
                             &O::SetImplementationSorted));
    t->Add(PublishedProperty(QStringLiteral("AddToDoItem"), &O::AddToDoItem, &O::SetAddToDoItem));
    t->Add(PublishedProperty(QStringLiteral("ExcludedClasses"), &O::ExcludedClasses, &O::SetExcludedClasses));
    return t;
  }();
  return *table;
}

void TMethodPropertyOptions::SetReplaceEnabled(bool Value) {
  // Setting the same value again must not cost the user the selection in the designer.
  if (FReplaceEnabled == Value) return;
  FReplaceEnabled = Value;
  // The Object Inspector shows the selection's editors again.
  ClearCurrentSelection();
}

void TMethodPropertyOptions::SetConcatStr(const QString& Value) {
  // The leading "A" lets the text start with a digit, as it is used in the middle of a name: "2"
  // is tested as "A2" and kept, while "-x" is tested as "A-x" and emptied. An empty text passes as
  // "A" and stays empty.
  FConcatStr = IsValidIdentText(QString(QStringLiteral("A") + Value)) ? Value : QString();
}

bool TMethodPropertyOptions::IsClassExcluded(const QString& ClassName) const {
  // Whole names are compared, so excluding a class does not exclude its descendants.
  for (int I = 0; I < FExcludedClasses.Count(); ++I)
    if (SameText(FExcludedClasses.Get(I), ClassName)) return true;
  return false;
}

void TMethodPropertyOptions::ClearCurrentSelection() {
  if (const auto Designer = CurrentFormDesigner()) Designer->ClearSelection();
}

TMethodPropertyOptions* MethodPropertyOptions() { return GMethodPropertyOptions; }

// --- the property searcher ----------------------------------------------------------------------

TPropertySearcher::TPropertySearcher() = default;

TPropertySearcher::~TPropertySearcher() = default;

void TPropertySearcher::CheckCacheState(const ota::TOTAComponentInfo& Obj) {
  // The class name is the cache's key: inspecting two components of one class in turn loads once,
  // and a component of another class discards the list and loads again.
  if (FLocked || Obj.ClassName.isEmpty() || Obj.ClassName == FCachedClass) return;
  FCachedClass.clear();
  FCachedDisabledEvents.Clear();
  // Must be set before loading, because the enumeration can make the designer call the mapper
  // again. Unlocked, that call would come back here and start another load.
  FLocked = true;
  // The class is recorded even when loading raised or found nothing, so a failed load is not
  // repeated until a different class has been inspected.
  const auto Unlock = qScopeGuard([this, &Obj] {
    FCachedClass = Obj.ClassName;
    FLocked = false;
  });
  LoadMethodProperties(Obj);
}

bool TPropertySearcher::IsDefaultMethodProperty(const ota::TOTAComponentInfo& Obj,
                                                const ota::TOTAMappedProperty& PropInfo) {
  // A false answer makes the mapper decline, which is what lets the load see the IDE's own
  // editors.
  if (FLocked) return false;
  CheckCacheState(Obj);
  // The list holds the exceptions, so an event missing from it counts as plain. After a load that
  // found no designer the list is empty and every event passes.
  return FCachedDisabledEvents.IndexOf(PropInfo.Name) < 0;
}

void TDefaultPropertySearcher::LoadMethodProperties(const ota::TOTAComponentInfo& Obj) {
  // The mapper declines while the searcher is locked: the IDE's own choice is seen here.
  try {
    const auto Designer = CurrentFormDesigner();
    if (!Designer) return;
    for (const ota::TOTAPropertyEditorInfo& Info : Designer->GetComponentProperties(Obj.Name, true)) {
      if (!Info.HasPropInfo) continue;
      // Anything but the IDE's plain event editor marks the event as not to be taken over; the
      // second test keeps each name in the list once.
      if (Info.EditorClass != QStringLiteral("TMethodProperty") && FCachedDisabledEvents.IndexOf(Info.Name) < 0)
        FCachedDisabledEvents.Add(Info.Name);
    }
  } catch (...) {
    // Errors of the enumeration leave the cache as far as it got.
  }
}

TPropertySearcher* PropertySearcher() {
  // The global owns the searcher through a bare pointer, so it has to be released with
  // SetPropertySearcher.
  if (!GPropertySearcher) GPropertySearcher = new TDefaultPropertySearcher;
  return GPropertySearcher;
}

void SetPropertySearcher(std::unique_ptr<TPropertySearcher> Value) {
  // Pointers obtained earlier from PropertySearcher() are invalid from here on. After a null Value
  // the next call of PropertySearcher() makes a default one.
  delete GPropertySearcher;
  GPropertySearcher = Value.release();
}

// --- the mapper ------------------------------------------------------------------------------------

std::shared_ptr<ota::IKyxMethodPropertyEditor> MethodPropertyMapper(const ota::TOTAComponentInfo& Obj,
                                                                    const ota::TOTAMappedProperty& PropInfo) {
  const TMethodPropertyOptions* Options = MethodPropertyOptions();
  if (!Options || !Options->ReplaceEnabled()) return nullptr;
  // Tested ahead of the searcher's question below, which comes last because it may enumerate all
  // the component's properties.
  if (PropertySearcher()->Locked()) return nullptr;
  if (Options->IsClassExcluded(Obj.ClassName)) return nullptr;
  if (!PropInfo.IsMethod) return nullptr;
  if (!PropertySearcher()->IsDefaultMethodProperty(Obj, PropInfo)) return nullptr;
  return std::make_shared<TKyxMethodProperty>();
}

// --- the editor ------------------------------------------------------------------------------------

void* TKyxMethodProperty::QueryInterface(const char* Id) {
  if (ota::SameInterfaceId(Id, ota::IKyxMethodPropertyEditor::IID) || ota::SameInterfaceId(Id, ota::IInterface::IID))
    return static_cast<ota::IKyxMethodPropertyEditor*>(this);
  return nullptr;
}

namespace {

// Runs Body; what it raises becomes the property's error in the Object Inspector.
template <class F>
auto ReportingErrors(ota::IKyxMethodPropertyContext& Context, F&& Body) -> decltype(Body()) {
  // The silent abort is caught ahead of the general Exception, as the first matching handler wins.
  try {
    return Body();
  } catch (const EAbort&) {
  } catch (const Exception& E) {
    Context.PropertyError(E.Message());
  } catch (...) {
    Context.PropertyError(CurrentExceptionText());
  }
  // Reached only after an exception: a Body with a result then yields an empty value, such as an
  // empty method name, and a void one needs nothing.
  if constexpr (!std::is_void_v<decltype(Body())>) return {};
}

}  // namespace

void TKyxMethodProperty::SetValue(ota::IKyxMethodPropertyContext& Context, const QString& AValue) {
  ReportingErrors(Context, [&] { DoSetValue(Context, AValue); });
}

QString TKyxMethodProperty::GetFormMethodName(ota::IKyxMethodPropertyContext& Context) {
  return ReportingErrors(Context, [&] { return DoGetFormMethodName(Context); });
}

QString TKyxMethodProperty::DoGetFormMethodName(ota::IKyxMethodPropertyContext& Context) {
  const auto Designer = Context.Designer();
  if (!Designer) throw EPropertyError(SCannotCreateName);
  const ota::TOTAComponentInfo Component = Context.Component();
  const ota::TOTAComponentInfo Root = Designer->Root();
  QString Result;
  // A component gives its own name and the root gives its class name. With "_" as ConcatStr and a
  // trimmed event name of "Click", Button1 gives "Button1_Click", and a root of class TForm1 gives
  // "Form1_Click".
  if (!SameText(Component.Name, Root.Name)) {
    Result = Designer->GetObjectName(Component.Name);
    // A designer's object name can be a path, whose punctuation is not allowed in an identifier:
    // "Panel[0].Edit" becomes "Panel0Edit".
    for (const QChar C : {u'-', u'.', u'>', u'[', u']'}) Result.remove(C);
  } else {
    Result = Root.ClassName;
    if (Result.startsWith(u'T', Qt::CaseInsensitive)) Result.remove(0, 1);
  }
  // Also catches a root class named just "T", of which nothing is left.
  if (Result.isEmpty()) throw EPropertyError(SCannotCreateName);
  const TMethodPropertyOptions* Options = MethodPropertyOptions();
  return Result + (Options ? Options->ConcatStr() : QString()) + Context.TrimmedEventName();
}

void TKyxMethodProperty::DoSetValue(ota::IKyxMethodPropertyContext& Context, const QString& AValue) {
  const auto Designer = Context.Designer();
  if (!Designer) throw EPropertyError(SCannotCreateName);
  const QList<ota::TOTAComponentInfo> Selection = Context.Selection();
  // Checked for the whole selection before anything changes, so one unnamed component refuses the
  // edit for all.
  for (const ota::TOTAComponentInfo& Selected : Selection)
    if (Selected.Name.isEmpty()) throw EPropertyError(SCannotCreateName);
  const TMethodPropertyOptions* Options = MethodPropertyOptions();
  const QString CurValue = Context.GetValue();

  // A handler renamed: the designer renames it, the module follows.
  if (!CurValue.isEmpty() && !AValue.isEmpty() && (SameText(CurValue, AValue) || !Designer->MethodExists(AValue)) &&
      !Designer->MethodFromAncestor(CurValue)) {
    // Renaming needs a handler of the form's own and a new name that is free or differs only in
    // case. Changing Button1Click to OkClick renames when no OkClick exists; when one exists, the
    // code below assigns it and leaves Button1Click alone.
    Designer->RenameMethod(CurValue, AValue);
    // The comparison is case-sensitive, so a change of case alone is propagated too, while
    // entering the identical name is not.
    if (CurValue != AValue && Options && Options->RedivedErivivo()) RedivedErivivoMethod(Context, CurValue, AValue);
    return;
  }

  // A handler created or assigned.
  const bool Exists = !AValue.isEmpty() && Designer->MethodExists(AValue);
  // Differs from Created below: overriding an inherited handler sets Created although the method
  // already exists.
  const bool NewMethod = !AValue.isEmpty() && !Exists;
  // Read before SetMethod replaces it, since the chained call further down needs the former
  // handler.
  const ota::TOTAMethodValue OldMethod = Context.GetMethodValue();
  bool Created = false;
  if (AValue.isEmpty()) {
    // No source is written for an empty name, but the assignment below still runs with it.
    MethodLog(u"CreateMethod: Empty methodname", {});
  } else if (!Exists || (OldMethod.Valid && SameText(CurValue, AValue) && Designer->MethodFromAncestor(OldMethod.Name))) {
    // Entering an inherited handler's name again overrides it.
    MethodLog(u"Creating new method: %s", {AValue});
    MethodLog(u"HasAncestor = %s", {Designer->HasAncestorDesigner() ? QStringLiteral("True") : QStringLiteral("False")});
    // Writes the source before the designer is asked for the method. A failure inside is handled
    // there, so the assignment below still takes place.
    CreateMethod(Context, AValue);
    Created = true;
  } else {
    MethodLog(u"MethodExists: %s", {AValue});
  }
  MethodLog(u"Invoking Designer.CreateMethod: %s", {AValue});
  Context.SetMethod(Designer->CreateMethod(AValue, Context.TypeData()));
  // Nothing is chained with several components selected, with no former handler, or when an
  // existing handler is merely assigned.
  if (NewMethod && Selection.size() == 1 && OldMethod.Valid) {
    // The new handler calls the other component's handler it replaces.
    if (!Selection.first().Name.isEmpty() && !OldMethod.ObjectIsRoot && !OldMethod.ObjectName.isEmpty() &&
        !OldMethod.ObjectMethodName.isEmpty())
      Designer->ChainCall(AValue, OldMethod.ObjectName, OldMethod.ObjectMethodName, Context.TypeData());
  }
  // Assigning a handler that already exists leaves the user where they are.
  if (NewMethod || Created) Designer->ShowMethod(AValue);
}

void TKyxMethodProperty::CreateMethod(ota::IKyxMethodPropertyContext& Context, const QString& MethodName) {
  const auto Designer = Context.Designer();
  if (!Designer) return;
  const TMethodPropertyOptions* Options = MethodPropertyOptions();
  TWin32AddMethodData Data;
  Data.MethodName = MethodName;
  Data.TypeData = DesignerMethodType(Context.TypeData());
  Data.MethodKind = mkProcedure;
  if (Options && Options->OnCreateAsCtor()) {
    // The names must match exactly, including case; any other event stays a procedure.
    const QString Event = Context.PropertyName();
    if (Event == QStringLiteral("OnCreate"))
      Data.MethodKind = mkConstructor;
    else if (Event == QStringLiteral("OnDestroy"))
      Data.MethodKind = mkDestructor;
  }
  // Asked of the designer rather than of the handler: a form with an ancestor gets this set for a
  // wholly new handler as well.
  Data.CallInherited = Designer->HasAncestorDesigner();
  // Without the options the defaults of Data remain.
  if (Options) {
    Data.AddToDoItem = Options->AddToDoItem();
    Data.InterfaceSorted = Options->InterfaceSorted();
    Data.ImplementationSorted = Options->ImplementationSorted();
  }
  WithBackgroundEditor(*Designer, [&Data](TJarnexEditor& Editor) { Editor.Win32DesignerAddMethod(Data); });
}

void TKyxMethodProperty::RedivedErivivoMethod(ota::IKyxMethodPropertyContext& Context, const QString& OldName,
                                              const QString& NewName) {
  const auto Designer = Context.Designer();
  if (!Designer) return;
  WithBackgroundEditor(*Designer,
                       [&](TJarnexEditor& Editor) { Editor.Win32DesignerMethodRenamed(OldName, NewName); });
}

// --- start-up ----------------------------------------------------------------------------------

void InitializeKyxMethodProps() {
  if (!GMethodPropertyOptions) GMethodPropertyOptions = new TMethodPropertyOptions;
  // The two steps are guarded separately: a repeated call never registers a second mapper, yet it
  // can still register one if the service was absent the first time.
  if (GMapperIndex >= 0) return;
  if (const auto Services = IDEService<ota::IKyxPropertyEditorServices>())
    GMapperIndex = Services->RegisterPropertyMapper(std::make_shared<TMethodPropertyMapperObject>());
}

void FinalizeKyxMethodProps() {
  // The mapper goes first, so the designer cannot call it while the options and the searcher it
  // reads are being freed.
  if (GMapperIndex >= 0)
    if (const auto Services = IDEService<ota::IKyxPropertyEditorServices>()) Services->UnregisterPropertyMapper(GMapperIndex);
  // Reset even when the service is already gone, so a later start-up registers again.
  GMapperIndex = -1;
  // The destructor also takes the object out of Win32MethodPropertyOptions().
  delete GMethodPropertyOptions;
  GMethodPropertyOptions = nullptr;
  SetPropertySearcher(nullptr);
}

}  // namespace kyx
