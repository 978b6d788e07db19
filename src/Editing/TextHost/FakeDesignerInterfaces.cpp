/*
 * Plays a form designer from data held in memory. The setup calls fill the root record, the
 * component list, the handler names, the wirings and a separate table of form tree facts; the
 * designer calls then answer from these by name, without regard to case. Renames and deletions add
 * a line to the call log and edit the same data. An empty root class name stands for no designer.
 * The root has to be set before wirings are added, because a wiring copies the root's class name
 * of that moment.
 */
#include "Editing/TextHost/FakeDesignerInterfaces.h"

#include "Engine/CodeItems.h"

#include <algorithm>

namespace kyx {

namespace {

// Joins with single blanks and quotes nothing, so an empty argument still leaves its blank: a
// query for all handlers of TForm1 is logged as GetEventHandlerInfo TForm1 with a blank at the
// end.
QString Args(std::initializer_list<QString> Parts) { return QStringList(Parts).join(u' '); }

}  // namespace

TFakeDesignerInterface::TFakeDesignerInterface() = default;

TFakeDesignerInterface::~TFakeDesignerInterface() = default;

void TFakeDesignerInterface::SetRoot(const QString& AName, const QString& AClassName, bool IsControl) {
  FRoot.Name = AName;
  FRoot.ClassName = AClassName;
  FRoot.IsControl = IsControl;
}

TDesignerComponent* TFakeDesignerInterface::AddComponent(const QString& AName, const QString& AClassName, bool IsControl) {
  // The list holds pointers rather than records, so the address given out stays valid when the
  // list grows; it ends with DeleteComponent. Duplicate names are not refused, and FindComponent
  // then gives the first.
  FComponents.push_back(std::make_unique<TDesignerComponent>(TDesignerComponent{AName, AClassName, IsControl}));
  return FComponents.back().get();
}

void TFakeDesignerInterface::AddEventHandler(const QString& Handler) { FHandlers << Handler; }

void TFakeDesignerInterface::AddWiring(const QString& Comp, const QString& Event, const QString& Handler) {
  FWirings.push_back(TWiring{FRoot.ClassName, TEventHandlerInfo{Comp, Event, Handler}});
}

TDesignerComponent* TFakeDesignerInterface::FindComponent(const QString& AName) const {
  for (const auto& component : FComponents)
    if (SameText(component->Name, AName)) return component.get();
  return nullptr;
}

bool TFakeDesignerInterface::IsRootClass(const QString& Name) const {
  // The empty test matters: without it an empty Name would count as the root class when no
  // designer is scripted.
  return !FRoot.ClassName.isEmpty() && SameText(Name, FRoot.ClassName);
}

TDesignerComponent* TFakeDesignerInterface::GetRootComponent() { return FRoot.ClassName.isEmpty() ? nullptr : &FRoot; }

TKvComponentType TFakeDesignerInterface::DesignerClassType(const QString& Name) {
  if (!IsRootClass(Name)) return mctNoComponent;
  return FRoot.IsControl ? mctTControl : mctNonVisual;
}

void TFakeDesignerInterface::GetAvailableEventHandlers(TClassItem*, TStrings& HandlerNames) {
  for (const QString& handler : FHandlers) HandlerNames.Add(handler);
}

TKvComponentType TFakeDesignerInterface::GetComponentType(TCodeItem* X) {
  // Both the kind and the parent count: a field of another class is no component even when it
  // shares a component's name.
  if (!X || X->Kind() != ckField || !IsRootClass(X->ParentName())) return mctNoComponent;
  const TDesignerComponent* component = FindComponent(X->Name());
  if (!component) return mctNoComponent;
  return component->IsControl ? mctTControl : mctNonVisual;
}

bool TFakeDesignerInterface::GetEventHandlerInfo(const QString& BaseClass, const QString& Name, TEventInfoList& List) {
  // Logged before the class check, so a query for a foreign class appears in the log although it
  // is answered False.
  Record(Args({QStringLiteral("GetEventHandlerInfo"), BaseClass, Name}));
  if (!IsRootClass(BaseClass)) return false;
  for (const TWiring& wiring : FWirings)
    if (SameText(wiring.BaseClass, BaseClass) && (Name.isEmpty() || SameText(wiring.Info.Handler, Name)))
      List.AddEventInfo(wiring.Info.Comp, wiring.Info.Event, wiring.Info.Handler);
  // True says only that the class is the root's; the list may have gained nothing.
  return true;
}

void TFakeDesignerInterface::GetSelectedComponents(TList& List) {
  for (const QString& name : FSelection)
    if (TDesignerComponent* component = FindComponent(name)) List.Add(component);
}

bool TFakeDesignerInterface::IsEventHandler(TCodeItem* X) {
  if (!X || !IsRootClass(X->ParentName())) return false;
  return std::any_of(FHandlers.cbegin(), FHandlers.cend(), [X](const QString& h) { return SameText(h, X->Name()); });
}

bool TFakeDesignerInterface::RenameClass(const QString& OldName, const QString& NewName) {
  Record(Args({QStringLiteral("RenameClass"), OldName, NewName}));
  if (IsRootClass(OldName)) {
    // The wirings go first and the root last, so OldName still compares correctly here even if the
    // caller passed a reference to the root record's own ClassName.
    for (TWiring& wiring : FWirings)
      if (SameText(wiring.BaseClass, OldName)) wiring.BaseClass = NewName;
    FRoot.ClassName = NewName;
  }
  return true;
}

bool TFakeDesignerInterface::RenameComponent(const QString& BaseClass, const QString& OldName, const QString& NewName) {
  Record(Args({QStringLiteral("RenameComponent"), BaseClass, OldName, NewName}));
  // BaseClass goes into the log only; the component is looked up by name alone, and an unknown one
  // is still answered True.
  if (TDesignerComponent* component = FindComponent(OldName)) component->Name = NewName;
  for (TWiring& wiring : FWirings)
    if (SameText(wiring.Info.Comp, OldName)) wiring.Info.Comp = NewName;
  for (QString& name : FSelection)
    if (SameText(name, OldName)) name = NewName;
  return true;
}

bool TFakeDesignerInterface::RenameMethod(const QString& BaseClass, const QString& OldName, const QString& NewName) {
  Record(Args({QStringLiteral("RenameMethod"), BaseClass, OldName, NewName}));
  // A handler's name may stand in the handler list, in wirings and as the designer's constructor
  // or destructor. These change together, so that IsEventHandler and GetEventHandlerInfo go on
  // agreeing.
  for (QString& handler : FHandlers)
    if (SameText(handler, OldName)) handler = NewName;
  for (TWiring& wiring : FWirings)
    if (SameText(wiring.BaseClass, BaseClass) && SameText(wiring.Info.Handler, OldName)) wiring.Info.Handler = NewName;
  if (SameText(FConstructor, OldName)) FConstructor = NewName;
  if (SameText(FDestructor, OldName)) FDestructor = NewName;
  return true;
}

bool TFakeDesignerInterface::DeleteComponent(const QString& BaseClass, const QString& Name) {
  Record(Args({QStringLiteral("DeleteComponent"), BaseClass, Name}));
  std::erase_if(FWirings, [&Name](const TWiring& w) { return SameText(w.Info.Comp, Name); });
  FSelection.removeIf([&Name](const QString& s) { return SameText(s, Name); });
  // Frees the record, so pointers to it from AddComponent or FindComponent must not be used
  // afterwards. Components that share the name all go.
  std::erase_if(FComponents, [&Name](const std::unique_ptr<TDesignerComponent>& c) { return SameText(c->Name, Name); });
  return true;
}

void TFakeDesignerInterface::SelectComponent(const QString& BaseClass, const QString& Name) {
  Record(Args({QStringLiteral("SelectComponent"), BaseClass, Name}));
  FSelection = QStringList{Name};
}

void TFakeDesignerInterface::SelectRoot(const QString& Name) {
  Record(Args({QStringLiteral("SelectRoot"), Name}));
  FSelection.clear();
}

// --- the form tree -------------------------------------------------------------------------

TFakeDesignerInterface::TFacts* TFakeDesignerInterface::Facts(const QString& AName) {
  // Finds or creates the entry, also for names without a component. The pointer holds only until
  // the next call that adds an entry, as the vector may then move its contents.
  for (auto& [name, facts] : FFacts)
    if (SameText(name, AName)) return &facts;
  FFacts.emplace_back(AName, TFacts{});
  return &FFacts.back().second;
}

const TFakeDesignerInterface::TFacts* TFakeDesignerInterface::FindFacts(const QString& AName) const {
  for (const auto& [name, facts] : FFacts)
    if (SameText(name, AName)) return &facts;
  return nullptr;
}

bool TFakeDesignerInterface::IsRootName(const QString& AName) const {
  return !FRoot.ClassName.isEmpty() && SameText(AName, FRoot.Name);
}

TDesignerComponent* TFakeDesignerInterface::AddControl(const QString& AName, const QString& AClassName,
                                                       const QString& Parent, const QString& Text, bool Windowed) {
  TDesignerComponent* component = AddComponent(AName, AClassName, true);
  TFacts* facts = Facts(AName);
  facts->Parent = Parent;
  facts->Text = Text;
  facts->Windowed = Windowed;
  return component;
}

void TFakeDesignerInterface::SetOwner(const QString& AName, const QString& Owner) { Facts(AName)->Owner = Owner; }

TDesignerComponent* TFakeDesignerInterface::AddActionList(const QString& AName, const QString& AClassName) {
  TDesignerComponent* component = AddComponent(AName, AClassName, false);
  Facts(AName)->IsActionList = true;
  return component;
}

void TFakeDesignerInterface::AddAction(const QString& List, const QString& AName, const QString& Caption,
                                       uint16_t ShortCut, const QString& Category, bool IsCustomAction) {
  AddComponent(AName, IsCustomAction ? QStringLiteral("TAction") : QStringLiteral("TBasicAction"), false);
  TFacts* facts = Facts(AName);
  facts->IsAction = true;
  facts->Action = TDesignerAction{AName, Caption, ShortCut, Category, List, IsCustomAction};
}

void TFakeDesignerInterface::SetControlAction(const QString& Control, const QString& Action) {
  // Only the name is kept; GetControlAction resolves it, so the action may be added later.
  Facts(Control)->ActionName = Action;
}

QStringList TFakeDesignerInterface::GetOwnedComponents(const QString& Owner) {
  QStringList result;
  if (FRoot.ClassName.isEmpty()) return result;
  for (const auto& component : FComponents) {
    const TFacts* facts = FindFacts(component->Name);
    // A component without an owner of its own counts as the root's. With root Form1 and Label1
    // given to Frame1, Label1 is listed for Frame1 and no longer for Form1.
    const QString owner = facts && !facts->Owner.isEmpty() ? facts->Owner : FRoot.Name;
    if (SameText(owner, Owner)) result << component->Name;
  }
  return result;
}

QString TFakeDesignerInterface::GetComponentClassName(const QString& Name) {
  if (IsRootName(Name)) return FRoot.ClassName;
  const TDesignerComponent* component = FindComponent(Name);
  return component ? component->ClassName : QString();
}

QString TFakeDesignerInterface::GetComponentText(const QString& Name) {
  const TFacts* facts = FindFacts(Name);
  return facts ? facts->Text : QString();
}

bool TFakeDesignerInterface::IsWindowedControl(const QString& Name) {
  if (IsRootName(Name)) return FRoot.IsControl;
  const TFacts* facts = FindFacts(Name);
  return facts && facts->Windowed;
}

QStringList TFakeDesignerInterface::GetChildControls(const QString& Name) {
  QStringList result;
  for (const auto& component : FComponents) {
    const TFacts* facts = FindFacts(component->Name);
    // The empty test keeps an empty Name from matching controls whose facts exist but name no
    // parent, as after SetControlAction.
    if (component->IsControl && facts && !facts->Parent.isEmpty() && SameText(facts->Parent, Name))
      result << component->Name;
  }
  return result;
}

bool TFakeDesignerInterface::IsActionList(const QString& Name) {
  const TFacts* facts = FindFacts(Name);
  return facts && facts->IsActionList;
}

QList<TDesignerAction> TFakeDesignerInterface::GetActionListActions(const QString& ActionList) {
  QList<TDesignerAction> result;
  // The order is that in which the names first got facts, which is the order of AddAction unless
  // another setter named an action before.
  for (const auto& [name, facts] : FFacts)
    if (facts.IsAction && SameText(facts.Action.ActionList, ActionList)) result << facts.Action;
  return result;
}

bool TFakeDesignerInterface::GetControlAction(const QString& Control, TDesignerAction& Action) {
  const TFacts* facts = FindFacts(Control);
  if (!facts || facts->ActionName.isEmpty()) return false;
  // Two steps: the control's facts give the action's name, the action's facts its data. Action
  // stays untouched when either fails.
  const TFacts* action = FindFacts(facts->ActionName);
  if (!action || !action->IsAction) return false;
  Action = action->Action;
  return true;
}

bool TFakeDesignerInterface::SetComponentText(const QString& Name, const QString& Text) {
  // A refused change leaves no line in the log, unlike the rename calls, which log first.
  if (!FindComponent(Name)) return false;
  Facts(Name)->Text = Text;
  Record(Args({QStringLiteral("SetComponentText"), Name, Text}));
  return true;
}

bool TFakeDesignerInterface::SetActionShortCut(const QString& Action, uint16_t ShortCut) {
  const TFacts* found = FindFacts(Action);
  if (!found || !found->IsAction) return false;
  Facts(Action)->Action.ShortCut = ShortCut;
  Record(Args({QStringLiteral("SetActionShortCut"), Action, QString::number(ShortCut)}));
  return true;
}

}  // namespace kyx
