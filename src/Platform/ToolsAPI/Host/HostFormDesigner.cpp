/*
 * Plays a form designer and an Object Inspector over an in-memory form model, and logs what is
 * asked of them. The form editor answers queries from FModel and applies renames, deletions and
 * event bindings to it, matching names without regard to case. The inspector driver takes an
 * event's new text, lets EditorOf choose between an add-in's editor and the plain one, and hands
 * the add-in's editor a TContext through which it reaches the form. Methods are created in the
 * model and the log; the unit's text is read but not written here.
 */
#include "Platform/ToolsAPI/Host/HostFormDesigner.h"

#include "Platform/ToolsAPI/Host/HostBuffer.h"
#include "Platform/ToolsAPI/Host/HostCore.h"
#include "Platform/ToolsAPI/Host/HostModule.h"

#include <QRegularExpression>

namespace kyx::ota::host {

namespace {

// Pascal identifiers ignore case, so Button1 and BUTTON1 are the same component.
bool SameName(const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

// The entry of Name in a map keyed by names compared without regard to case, or null.
template <class TMap>
auto FindNamed(TMap& Map, const QString& Name) -> decltype(&Map.begin()->second) {
  // Walks the whole map, so the result does not depend on how the map orders its keys. The pointer
  // leads into the map itself: writes through it change the model, and it dies with the entry.
  for (auto& [Key, Value] : Map)
    if (SameName(Key, Name)) return &Value;
  return nullptr;
}

// Writes the signature as Pascal would: a notify event gives "(Sender: TObject)", and a function
// returning Boolean with the same parameter gives "(Sender: TObject): Boolean".
QString TypeText(const TOTAEventTypeData& Type) {
  QStringList Params;
  for (const TOTAMethodParam& P : Type.Params) Params << P.Name + QStringLiteral(": ") + P.TypeName;
  QString Result = QStringLiteral("(%1)").arg(Params.join(QStringLiteral("; ")));
  if (Type.Kind == oekFunction) Result += QStringLiteral(": ") + Type.ResultType;
  return Result;
}

}  // namespace

// The type EventType falls back on when the model records none for an event.
TOTAEventTypeData NotifyEventType() {
  TOTAEventTypeData Type;
  Type.TypeName = QStringLiteral("TNotifyEvent");
  Type.Params = {{0, QStringLiteral("Sender"), QStringLiteral("TObject")}};
  return Type;
}

// The casts select the base before the type is lost in void*. The caller casts back to the
// interface it asked for, so each Id must yield the address of that very base.
void* THostFormEditor::QueryInterface(const char* Id) {
  if (SameInterfaceId(Id, IOTAFormEditor::IID) || SameInterfaceId(Id, IOTAEditor::IID) || SameInterfaceId(Id, IInterface::IID))
    return static_cast<IOTAFormEditor*>(this);
  if (SameInterfaceId(Id, IOTADesigner::IID)) return static_cast<IOTADesigner*>(this);
  return nullptr;
}

// Reports the call as a failure and returns -1, which is no index; with the core gone nothing is
// recorded.
std::int32_t THostFormEditor::AddNotifier(const std::shared_ptr<IOTAEditorNotifier>&) {
  // The form editor delivers no editor notifications here.
  if (const auto Core = FCore.lock()) Core->Fail(QStringLiteral("AddNotifier on the form editor %1").arg(ShortName(FFileName)));
  return -1;
}

void THostFormEditor::RemoveNotifier(std::int32_t Index) {
  if (const auto Core = FCore.lock()) Core->Fail(QStringLiteral("RemoveNotifier(%1) on the form editor").arg(Index));
}

// The form editor must already be held by a shared_ptr, because shared_from_this throws otherwise.
// The returned pointer keeps the whole form editor alive.
std::shared_ptr<IOTADesigner> THostFormEditor::FormDesigner() {
  // Shares the form editor's ownership.
  return std::shared_ptr<IOTADesigner>(shared_from_this(), static_cast<IOTADesigner*>(this));
}

// Looks through the components but not the root; Component covers both. The pointer leads into
// FModel.Components, so do not keep it across a change to that list.
TOTAComponentInfo* THostFormEditor::Find(const QString& Name) {
  for (TOTAComponentInfo& Component : FModel.Components)
    if (SameName(Component.Name, Name)) return &Component;
  return nullptr;
}

// Returns a copy, which lets GetComponentProperties walk it while add-in code runs.
QList<TOTAMethodProperty> THostFormEditor::MethodProperties(const QString& ComponentName) {
  for (const auto& [Name, Properties] : FModel.MethodProperties)
    if (SameName(Name, ComponentName)) return Properties;
  return {};
}

bool THostFormEditor::SelectComponent(const QString& Name) {
  if (!SameName(Name, FModel.Root.Name) && Find(Name) == nullptr) return false;
  // Replaces the selection with the model's own spelling of the name, whatever case the caller
  // used.
  FSelection = {SameName(Name, FModel.Root.Name) ? FModel.Root.Name : Find(Name)->Name};
  return true;
}

// Renames a component and everything in the model that refers to it by name. The root is not found
// here and goes through RenameRoot.
bool THostFormEditor::RenameComponent(const QString& OldName, const QString& NewName) {
  TOTAComponentInfo* Component = Find(OldName);
  // The new name may match an existing component only when it is the old name in another case:
  // Button1 to BUTTON1 passes, Button1 to an existing Button2 does not.
  if (Component == nullptr || NewName.isEmpty() || (Find(NewName) != nullptr && !SameName(OldName, NewName))) return false;
  // A copy, since the name is overwritten next and the steps below still search for the old one.
  const QString Old = Component->Name;
  Component->Name = NewName;
  for (TOTAComponentInfo& Other : FModel.Components)
    if (SameName(Other.OwnerName, Old)) Other.OwnerName = NewName;
  if (const auto Found = FModel.MethodProperties.find(Old); Found != FModel.MethodProperties.end()) {
    // Copied out before the erase, which invalidates Found.
    auto Properties = Found->second;
    FModel.MethodProperties.erase(Found);
    FModel.MethodProperties[NewName] = Properties;
  }
  for (QString& Selected : FSelection)
    if (SameName(Selected, Old)) Selected = NewName;
  // The form tree follows the new name.
  if (const auto Found = FModel.Facts.find(Old); Found != FModel.Facts.end()) {
    auto Facts = Found->second;
    FModel.Facts.erase(Found);
    FModel.Facts[NewName] = Facts;
  }
  // Other components name this one as their parent, action list or action; without this step those
  // links would lead to a name that no longer exists.
  for (auto& [Name, Facts] : FModel.Facts) {
    if (SameName(Facts.Parent, Old)) Facts.Parent = NewName;
    if (SameName(Facts.ActionList, Old)) Facts.ActionList = NewName;
    if (SameName(Facts.Action, Old)) Facts.Action = NewName;
  }
  Modified();
  return true;
}

// Renames a method of the form and keeps its events bound. Only properties of kind mvRootMethod
// follow, because an mvOtherObject property names a method of another object that may merely be
// spelled alike.
bool THostFormEditor::RenameMethod(const QString& OldName, const QString& NewName) {
  qsizetype At = -1;
  for (qsizetype I = 0; I < FModel.Methods.size() && At < 0; ++I)
    if (SameName(FModel.Methods[I], OldName)) At = I;
  // As with components, a taken name is refused unless just the case changes.
  if (At < 0 || NewName.isEmpty() || (MethodExists(NewName) && !SameName(OldName, NewName))) return false;
  const QString Old = FModel.Methods[At];
  FModel.Methods[At] = NewName;
  // The properties that point at the method follow it.
  for (auto& [Name, Properties] : FModel.MethodProperties)
    for (TOTAMethodProperty& Property : Properties)
      if (Property.Kind == mvRootMethod && SameName(Property.Method, Old)) Property.Method = NewName;
  Modified();
  return true;
}

// Takes the name as given, without RenameComponent's checks for an empty or taken one, so the
// caller has to pass a usable name.
void THostFormEditor::RenameRoot(const QString& NewName) {
  const QString Old = FModel.Root.Name;
  FModel.Root.Name = NewName;
  if (const auto Found = FModel.MethodProperties.find(Old); Found != FModel.MethodProperties.end()) {
    auto Properties = Found->second;
    FModel.MethodProperties.erase(Found);
    FModel.MethodProperties[NewName] = Properties;
  }
  for (TOTAComponentInfo& Other : FModel.Components)
    if (SameName(Other.OwnerName, Old)) Other.OwnerName = NewName;
  for (QString& Selected : FSelection)
    if (SameName(Selected, Old)) Selected = NewName;
  Modified();
}

bool THostFormEditor::DeleteComponent(const QString& Name) {
  const TOTAComponentInfo* Component = Find(Name);
  if (Component == nullptr) return false;
  // A copy, because Component points into the list that is about to shrink and Name may itself
  // refer to a string in the model.
  const QString Deleted = Component->Name;
  std::erase_if(FModel.Components, [&](const TOTAComponentInfo& Item) { return SameName(Item.Name, Deleted); });
  FModel.MethodProperties.erase(Deleted);
  FModel.Facts.erase(Deleted);
  FSelection.removeIf([&](const QString& Selected) { return SameName(Selected, Deleted); });
  Modified();
  return true;
}

// Called once by each edit after its changes are done, so one rename counts as one modification.
// The count rises even when the core is gone; the journal line is then left out.
void THostFormEditor::Modified() {
  ++FModifiedCount;
  if (const auto Core = FCore.lock()) Core->Journal << QStringLiteral("Designer Modified %1").arg(ShortName(FFileName));
}

void THostFormEditor::ShowChildWindows(const QString& ClassName, bool Visible) {
  // Logs one entry for each matching window, so a class listed twice gives two entries and an
  // unknown class gives none.
  for (const QString& Window : FModel.ChildWindows)
    if (SameName(Window, ClassName)) FChildWindowLog << (Visible ? QStringLiteral("show ") : QStringLiteral("hide ")) + Window;
}

// --- the form tree ---------------------------------------------------------------------------

TOTAComponentFacts THostFormEditor::ComponentFacts(const QString& Name) {
  if (const TOTAComponentFacts* Facts = FindNamed(FModel.Facts, Name)) return *Facts;
  // Without recorded facts the answer is the defaults, except that the root takes IsWindowed from
  // the model.
  TOTAComponentFacts Facts;
  if (SameName(Name, FModel.Root.Name)) Facts.IsWindowed = FModel.IsWindowed;
  return Facts;
}

bool THostFormEditor::SetComponentText(const QString& Name, const QString& Text) {
  const TOTAComponentInfo* Found = Component(Name);
  if (Found == nullptr) return false;
  const QString Key = Found->Name;
  // Creates the facts entry when the component has none yet; Key is the model's spelling, so the
  // entry does not depend on the caller's case.
  FModel.Facts[Key].Text = Text;
  FDesignerLog << QStringLiteral("SetComponentText %1 %2").arg(Key, Text);
  Modified();
  return true;
}

bool THostFormEditor::SetActionShortCut(const QString& Name, std::uint16_t ShortCut) {
  TOTAComponentFacts* Facts = FindNamed(FModel.Facts, Name);
  const TOTAComponentInfo* Found = Find(Name);
  // A component counts as an action when its facts name an action list; anything else, the root
  // included, is refused.
  if (Facts == nullptr || Found == nullptr || Facts->ActionList.isEmpty()) return false;
  Facts->ShortCut = ShortCut;
  FDesignerLog << QStringLiteral("SetActionShortCut %1 %2").arg(Found->Name).arg(ShortCut);
  Modified();
  return true;
}

// --- the Object Inspector's side ---------------------------------------------------------------

const TOTAComponentInfo* THostFormEditor::Component(const QString& Name) {
  if (SameName(Name, FModel.Root.Name)) return &FModel.Root;
  return Find(Name);
}

// The result points into the model, and SetMethodValue writes the binding through it. Null means
// that either the component or the event is unknown.
TOTAMethodProperty* THostFormEditor::Event(const QString& ComponentName, const QString& EventName) {
  auto* Properties = FindNamed(FModel.MethodProperties, ComponentName);
  if (Properties == nullptr) return nullptr;
  for (TOTAMethodProperty& Property : *Properties)
    if (SameName(Property.Name, EventName)) return &Property;
  return nullptr;
}

TOTAEventTypeData THostFormEditor::EventType(const QString& ComponentName, const QString& EventName) const {
  if (const auto* Types = FindNamed(FModel.EventTypes, ComponentName))
    if (const auto* Type = FindNamed(*Types, EventName)) return *Type;
  return NotifyEventType();
}

void THostFormEditor::ClearSelection() {
  FSelection.clear();
  FDesignerLog << QStringLiteral("ClearSelection");
}

// The name shown may differ from the component's own: an entry in ObjectNames wins, and default
// handler names are built from it.
QString THostFormEditor::GetObjectName(const QString& ComponentName) {
  const TOTAComponentInfo* Found = Component(ComponentName);
  if (Found == nullptr) return {};
  if (const QString* Shown = FindNamed(FModel.ObjectNames, Found->Name)) return *Shown;
  return Found->Name;
}

// Describes what an event is bound to. An unknown event gives the default value, just as an
// unbound one does.
TOTAMethodValue THostFormEditor::GetMethodValue(const QString& ComponentName, const QString& EventName) {
  TOTAMethodValue Value;
  const TOTAMethodProperty* Property = Event(ComponentName, EventName);
  if (Property == nullptr) return Value;
  switch (Property->Kind) {
    case mvRootMethod:
      // A binding to a method that no longer exists keeps the root as its object but has no Name,
      // so GetValue returns empty and a double-click proposes a new handler.
      Value.Valid = MethodExists(Property->Method);
      if (Value.Valid) Value.Name = Property->Method;
      Value.ObjectName = FModel.Root.Name;
      Value.ObjectIsRoot = true;
      Value.ObjectMethodName = Value.Name;
      break;
    case mvRootNoCode:
      Value.ObjectName = FModel.Root.Name;
      Value.ObjectIsRoot = true;
      break;
    // Name stays unset because the method is not the form's; it is reported through
    // ObjectMethodName, with the holder's name when the model has one.
    case mvOtherObject:
      Value.Valid = true;
      if (const auto* Events = FindNamed(FModel.HandlerObjects, ComponentName))
        if (const QString* Holder = FindNamed(*Events, EventName)) Value.ObjectName = *Holder;
      Value.ObjectMethodName = Property->Method;
      break;
    case mvNone:
      break;
  }
  return Value;
}

// An inherited method is not the form's to rename: DefaultSetValue goes on to CreateMethod instead
// of RenameMethod, and a double-click creates a method of the same name in this form.
bool THostFormEditor::MethodFromAncestor(const QString& MethodName) {
  return !MethodName.isEmpty() && FModel.InheritedMethods.contains(MethodName, Qt::CaseInsensitive);
}

// Finds the module whose form editor is this object and returns its buffer's text. It is empty
// when there is no such module, and CreateMethod then takes the method as not written.
std::string THostFormEditor::ModuleText() const {
  const auto Core = FCore.lock();
  if (!Core) return {};
  for (const auto& Module : Core->Modules)
    if (Module->FormEditor.get() == static_cast<const IOTAEditor*>(this)) return Module->Buffer()->Bytes();
  return {};
}

QString THostFormEditor::CreateMethod(const QString& Name, const TOTAEventTypeData& TypeData) {
  // Clearing an event's text arrives here: the empty result goes on to SetMethodValue, which
  // unbinds the event.
  if (Name.isEmpty()) {
    FDesignerLog << QStringLiteral("CreateMethod: no name");
    return {};
  }
  // The inherited method is the ancestor's: a method of the unit is new even when the model
  // knows the name.
  const QRegularExpression Implemented(
      QStringLiteral("\\b(procedure|function|constructor|destructor)\\s+%1\\s*\\.\\s*%2\\b")
          .arg(QRegularExpression::escape(FModel.Root.ClassName), QRegularExpression::escape(Name)),
      QRegularExpression::CaseInsensitiveOption);
  // For class TForm1 and name Button1Click this finds "procedure TForm1.Button1Click", in any case
  // and with blanks around the dot, but not "TForm1.Button1Click2", because the name must end at a
  // word boundary.
  const bool Written = Implemented.match(QString::fromStdString(ModuleText())).hasMatch();
  QString Bound = Name;
  bool Known = false;
  for (const QString& Method : FModel.Methods)
    if (SameName(Method, Name)) {
      Bound = Method;
      Known = true;
    }
  QString How;
  // The unit's text is asked first, so an inherited method that the unit already implements is
  // bound. One that is known but inherited and not written counts as added, like a new name.
  if (Written)
    How = QStringLiteral("bound to the unit's method");
  else if (Known && !MethodFromAncestor(Name))
    How = QStringLiteral("bound");
  else
    How = QStringLiteral("added %1").arg(TypeText(TypeData));
  // An inherited name may be in the list already; adding it again would leave a duplicate that
  // RenameMethod, which changes the first match, would miss.
  if (!Known) FModel.Methods << Name;
  FDesignerLog << QStringLiteral("CreateMethod %1: %2").arg(Bound, How);
  Modified();
  return Bound;
}

// An empty Name unbinds the event. Whether the method exists is not checked here but when
// GetMethodValue reads the binding.
bool THostFormEditor::SetMethodValue(const QString& ComponentName, const QString& EventName, const QString& Name) {
  TOTAMethodProperty* Property = Event(ComponentName, EventName);
  if (Property == nullptr) return false;
  Property->Kind = Name.isEmpty() ? mvNone : mvRootMethod;
  Property->Method = Name;
  FDesignerLog << QStringLiteral("SetMethodValue %1.%2 = %3").arg(ComponentName, Property->Name, Name);
  return true;
}

void THostFormEditor::ChainCall(const QString& MethodName, const QString& InstanceName, const QString& InstanceMethod,
                                const TOTAEventTypeData& TypeData) {
  FDesignerLog << QStringLiteral("ChainCall %1 -> %2.%3%4").arg(MethodName, InstanceName, InstanceMethod, TypeText(TypeData));
}

void THostFormEditor::ShowMethod(const QString& Name) { FDesignerLog << QStringLiteral("ShowMethod %1").arg(Name); }

// The outputs are cleared first, so a form without a module reports no unit. IntfFileName stays
// empty because a Pascal unit keeps interface and implementation in one file.
void THostFormEditor::ModuleFileNames(QString& ImplFileName, QString& IntfFileName, QString& FormFileName) {
  ImplFileName.clear();
  if (const auto Core = FCore.lock())
    for (const auto& Module : Core->Modules)
      if (Module->FormEditor.get() == static_cast<IOTAEditor*>(this)) ImplFileName = Module->Buffer()->Name();
  IntfFileName.clear();
  FormFileName = FFileName;
}

QString THostFormEditor::EditorOf(const TOTAComponentInfo& Component, const TOTAMappedProperty& Property,
                                  std::shared_ptr<IKyxMethodPropertyEditor>* AddinEditor) {
  // Reset at the start so that a null editor tells the caller to use the plain behaviour.
  if (AddinEditor) AddinEditor->reset();
  if (const auto Core = FCore.lock()) {
    // A mapper may register or unregister while it is asked: ask a copy, the last first.
    const auto Mappers = Core->PropertyMappers;
    for (auto It = Mappers.rbegin(); It != Mappers.rend(); ++It) {
      // The first mapper to return an editor wins; null entries and mappers that decline are
      // passed over.
      if (!*It) continue;
      std::shared_ptr<IKyxMethodPropertyEditor> Editor;
      Core->Deliver(QStringLiteral("MapProperty"), [&] { Editor = (*It)->MapProperty(Component, Property); });
      if (!Editor) continue;
      QString Class;
      Core->Deliver(QStringLiteral("EditorClassName"), [&] { Class = Editor->EditorClassName(); });
      if (AddinEditor) *AddinEditor = Editor;
      return Class;
    }
  }
  // No mapper answered. A value property gets the general editor; an event gets the one its
  // component class has registered for it, or else TMethodProperty.
  if (!Property.IsMethod) return QStringLiteral("TPropertyEditor");
  if (const auto* Own = FindNamed(FModel.OwnEventEditors, Component.ClassName))
    if (const QString* Editor = FindNamed(*Own, Property.Name)) return *Editor;
  return QStringLiteral("TMethodProperty");
}

QList<TOTAPropertyEditorInfo> THostFormEditor::GetComponentProperties(const QString& ComponentName, bool MethodsOnly) {
  QList<TOTAPropertyEditorInfo> Result;
  const TOTAComponentInfo* Found = Component(ComponentName);
  if (Found == nullptr) return Result;
  // A copy, because EditorOf runs add-in code that may change the component list Found points
  // into.
  const TOTAComponentInfo Info = *Found;
  if (!MethodsOnly)
    if (const QStringList* Values = FindNamed(FModel.ValueProperties, ComponentName))
      for (const QString& Name : *Values) Result.push_back({Name, false, EditorOf(Info, {Name, false, {}}), true});
  for (const TOTAMethodProperty& Property : MethodProperties(ComponentName)) {
    const TOTAMappedProperty Mapped{Property.Name, true, EventType(ComponentName, Property.Name)};
    Result.push_back({Property.Name, true, EditorOf(Info, Mapped), true});
  }
  return Result;
}

// --- the Object Inspector's driver --------------------------------------------------------------

// What the add-in's editor is handed for one call: the selection, the event and the plain
// event editor's behaviour.
class THostObjectInspector::TContext final : public IKyxMethodPropertyContext {
 public:
  // Lives on the stack for one call and refers to the inspector and its form, so an editor must
  // not keep it. The component and the selection are copies and do not follow a rename made during
  // the call.
  TContext(THostObjectInspector& Inspector, const TOTAComponentInfo& Component, QString EventName,
           QList<TOTAComponentInfo> Selection)
      : FInspector(Inspector), FForm(*Inspector.FForm), FComponent(Component), FEventName(std::move(EventName)),
        FSelection(std::move(Selection)) {}

  std::shared_ptr<IOTADesigner> Designer() override { return FForm.FormDesigner(); }
  TOTAComponentInfo Component() override { return FComponent; }
  QString PropertyName() override { return FEventName; }
  TOTAEventTypeData TypeData() override { return FForm.EventType(FComponent.Name, FEventName); }
  QList<TOTAComponentInfo> Selection() override { return FSelection; }
  QString GetValue() override { return FForm.GetMethodValue(FComponent.Name, FEventName).Name; }
  TOTAMethodValue GetMethodValue() override { return FForm.GetMethodValue(FComponent.Name, FEventName); }
  // OnClick becomes Click; a name without the prefix is returned whole.
  QString TrimmedEventName() override {
    return FEventName.startsWith(QStringLiteral("On"), Qt::CaseInsensitive) ? FEventName.mid(2) : FEventName;
  }
  // Proposes a handler name: OnCreate of a root of class TForm1 gives Form1Create, from the class
  // and not the instance name, and OnClick of Button1 gives Button1Click.
  QString DefaultFormMethodName() override {
    if (SameName(FComponent.Name, FForm.Root().Name)) {
      QString Name = FForm.Root().ClassName;
      if (Name.startsWith(u'T', Qt::CaseInsensitive)) Name.remove(0, 1);
      return Name + TrimmedEventName();
    }
    return FForm.GetObjectName(FComponent.Name) + TrimmedEventName();
  }
  // With Button1Click bound, typing the unused name SaveClick renames the method, and all events
  // that share it follow. Typing the name of another existing method rebinds the event instead,
  // and empty text unbinds it.
  void DefaultSetValue(const QString& Value) override {
    const QString Current = GetValue();
    if (!Current.isEmpty() && !Value.isEmpty() && (SameName(Current, Value) || !FForm.MethodExists(Value)) &&
        !FForm.MethodFromAncestor(Current)) {
      FForm.RenameMethod(Current, Value);
      FInspector.FLog << QStringLiteral("plain editor: RenameMethod %1 -> %2").arg(Current, Value);
      return;
    }
    // Asked before CreateMethod, which adds the name to the model's methods.
    const bool NewMethod = !Value.isEmpty() && !FForm.MethodExists(Value);
    SetMethod(FForm.CreateMethod(Value, TypeData()));
    if (NewMethod) FForm.ShowMethod(Value);
  }
  // Binds the event in the whole selection; a selected component without such an event is left
  // alone.
  void SetMethod(const QString& MethodName) override {
    for (const TOTAComponentInfo& Selected : FSelection) FForm.SetMethodValue(Selected.Name, FEventName, MethodName);
  }
  // Does not throw, so the editor runs on after it. The flag stays set and makes SetEventText and
  // DoubleClickEvent return false.
  void PropertyError(const QString& Message) override {
    FError = true;
    FInspector.FLog << QStringLiteral("error: ") + Message;
  }
  bool Failed() const { return FError; }

 private:
  THostObjectInspector& FInspector;
  THostFormEditor& FForm;
  TOTAComponentInfo FComponent;
  QString FEventName;
  QList<TOTAComponentInfo> FSelection;
  bool FError = false;
};

// Gives lines such as "OnClick: TMethodProperty", value properties before events.
QStringList THostObjectInspector::ShowProperties(const QString& ComponentName) {
  FLog << QStringLiteral("show %1").arg(ComponentName);
  QStringList Result;
  for (const TOTAPropertyEditorInfo& Info : FForm->GetComponentProperties(ComponentName, false))
    Result << QStringLiteral("%1: %2").arg(Info.Name, Info.EditorClass);
  return Result;
}

bool THostObjectInspector::SetEventText(const QString& ComponentName, const QString& EventName, const QString& Text,
                                        const QStringList& Selection) {
  const TOTAComponentInfo* Found = FForm->Component(ComponentName);
  if (Found == nullptr || FForm->Event(ComponentName, EventName) == nullptr) {
    FLog << QStringLiteral("set %1.%2: no such event").arg(ComponentName, EventName);
    return false;
  }
  // A copy, because the editor may rename or delete components while it works.
  const TOTAComponentInfo Component = *Found;
  QList<TOTAComponentInfo> Selected;
  // An empty selection means the component alone. A given one is used as it is, without adding
  // ComponentName, and names the form does not know are dropped.
  for (const QString& Name : Selection.isEmpty() ? QStringList{ComponentName} : Selection)
    if (const TOTAComponentInfo* Item = FForm->Component(Name)) Selected << *Item;
  std::shared_ptr<IKyxMethodPropertyEditor> Editor;
  const QString Class = FForm->EditorOf(Component, {EventName, true, FForm->EventType(ComponentName, EventName)}, &Editor);
  FLog << QStringLiteral("set %1.%2 to '%3' (%4)").arg(ComponentName, EventName, Text, Class);
  TContext Context(*this, Component, EventName, Selected);
  if (Editor) {
    const auto Core = FForm->Core();
    // An exception from the add-in ends here and is recorded as a failure; changes the editor made
    // to the model before it remain.
    try {
      Editor->SetValue(Context, Text);
    } catch (...) {
      if (Core) Core->Fail(QStringLiteral("the editor %1 raised in SetValue").arg(Class));
      return false;
    }
  } else {
    Context.DefaultSetValue(Text);
  }
  return !Context.Failed();
}

// An event with a handler of the form's own is just shown. For an unbound Button1.OnClick the
// plain editor proposes Button1Click, SetEventText creates and binds it, and then it is shown.
bool THostObjectInspector::DoubleClickEvent(const QString& ComponentName, const QString& EventName) {
  const TOTAComponentInfo* Found = FForm->Component(ComponentName);
  if (Found == nullptr || FForm->Event(ComponentName, EventName) == nullptr) {
    FLog << QStringLiteral("double-click %1.%2: no such event").arg(ComponentName, EventName);
    return false;
  }
  const TOTAComponentInfo Component = *Found;
  std::shared_ptr<IKyxMethodPropertyEditor> Editor;
  const QString Class = FForm->EditorOf(Component, {EventName, true, FForm->EventType(ComponentName, EventName)}, &Editor);
  FLog << QStringLiteral("double-click %1.%2 (%3)").arg(ComponentName, EventName, Class);
  TContext Context(*this, Component, EventName, {Component});
  QString Name = Context.GetValue();
  // An inherited handler keeps its name, so the form gets a method named like the ancestor's; a
  // name is proposed just for an unbound event.
  if (Name.isEmpty() || FForm->MethodFromAncestor(Name)) {
    if (Name.isEmpty()) {
      try {
        Name = Editor ? Editor->GetFormMethodName(Context) : Context.DefaultFormMethodName();
      } catch (...) {
        if (const auto Core = FForm->Core()) Core->Fail(QStringLiteral("the editor %1 raised in GetFormMethodName").arg(Class));
        return false;
      }
      if (Context.Failed()) return false;
    }
    if (Name.isEmpty()) {
      Context.PropertyError(QStringLiteral("Cannot create a method for an unnamed component"));
      return false;
    }
    FLog << QStringLiteral("proposed %1").arg(Name);
    // Goes through SetEventText so that an add-in's SetValue sees the name as if it had been
    // typed. No selection is passed, so this one component is bound.
    if (!SetEventText(ComponentName, EventName, Name)) return false;
  }
  FForm->ShowMethod(Name);
  return true;
}

}  // namespace kyx::ota::host
