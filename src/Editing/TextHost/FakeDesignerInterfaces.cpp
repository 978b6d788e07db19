#include "Editing/TextHost/FakeDesignerInterfaces.h"

#include "Engine/CodeItems.h"

#include <algorithm>

namespace kyx {

namespace {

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
  if (!X || X->Kind() != ckField || !IsRootClass(X->ParentName())) return mctNoComponent;
  const TDesignerComponent* component = FindComponent(X->Name());
  if (!component) return mctNoComponent;
  return component->IsControl ? mctTControl : mctNonVisual;
}

bool TFakeDesignerInterface::GetEventHandlerInfo(const QString& BaseClass, const QString& Name, TEventInfoList& List) {
  Record(Args({QStringLiteral("GetEventHandlerInfo"), BaseClass, Name}));
  if (!IsRootClass(BaseClass)) return false;
  for (const TWiring& wiring : FWirings)
    if (SameText(wiring.BaseClass, BaseClass) && (Name.isEmpty() || SameText(wiring.Info.Handler, Name)))
      List.AddEventInfo(wiring.Info.Comp, wiring.Info.Event, wiring.Info.Handler);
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
    for (TWiring& wiring : FWirings)
      if (SameText(wiring.BaseClass, OldName)) wiring.BaseClass = NewName;
    FRoot.ClassName = NewName;
  }
  return true;
}

bool TFakeDesignerInterface::RenameComponent(const QString& BaseClass, const QString& OldName, const QString& NewName) {
  Record(Args({QStringLiteral("RenameComponent"), BaseClass, OldName, NewName}));
  if (TDesignerComponent* component = FindComponent(OldName)) component->Name = NewName;
  for (TWiring& wiring : FWirings)
    if (SameText(wiring.Info.Comp, OldName)) wiring.Info.Comp = NewName;
  for (QString& name : FSelection)
    if (SameText(name, OldName)) name = NewName;
  return true;
}

bool TFakeDesignerInterface::RenameMethod(const QString& BaseClass, const QString& OldName, const QString& NewName) {
  Record(Args({QStringLiteral("RenameMethod"), BaseClass, OldName, NewName}));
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

}  // namespace kyx
