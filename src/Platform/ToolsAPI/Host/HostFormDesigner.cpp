#include "Platform/ToolsAPI/Host/HostFormDesigner.h"

#include "Platform/ToolsAPI/Host/HostCore.h"

namespace kyx::ota::host {

namespace {

bool SameName(const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

}  // namespace

void* THostFormEditor::QueryInterface(const char* Id) {
  if (SameInterfaceId(Id, IOTAFormEditor::IID) || SameInterfaceId(Id, IOTAEditor::IID) || SameInterfaceId(Id, IInterface::IID))
    return static_cast<IOTAFormEditor*>(this);
  if (SameInterfaceId(Id, IOTADesigner::IID)) return static_cast<IOTADesigner*>(this);
  return nullptr;
}

std::int32_t THostFormEditor::AddNotifier(const std::shared_ptr<IOTAEditorNotifier>&) {
  // The form editor delivers no editor notifications here.
  if (const auto Core = FCore.lock()) Core->Fail(QStringLiteral("AddNotifier on the form editor %1").arg(ShortName(FFileName)));
  return -1;
}

void THostFormEditor::RemoveNotifier(std::int32_t Index) {
  if (const auto Core = FCore.lock()) Core->Fail(QStringLiteral("RemoveNotifier(%1) on the form editor").arg(Index));
}

std::shared_ptr<IOTADesigner> THostFormEditor::FormDesigner() {
  // Shares the form editor's ownership.
  return std::shared_ptr<IOTADesigner>(shared_from_this(), static_cast<IOTADesigner*>(this));
}

TOTAComponentInfo* THostFormEditor::Find(const QString& Name) {
  for (TOTAComponentInfo& Component : FModel.Components)
    if (SameName(Component.Name, Name)) return &Component;
  return nullptr;
}

QList<TOTAMethodProperty> THostFormEditor::MethodProperties(const QString& ComponentName) {
  for (const auto& [Name, Properties] : FModel.MethodProperties)
    if (SameName(Name, ComponentName)) return Properties;
  return {};
}

bool THostFormEditor::SelectComponent(const QString& Name) {
  if (!SameName(Name, FModel.Root.Name) && Find(Name) == nullptr) return false;
  FSelection = {SameName(Name, FModel.Root.Name) ? FModel.Root.Name : Find(Name)->Name};
  return true;
}

bool THostFormEditor::RenameComponent(const QString& OldName, const QString& NewName) {
  TOTAComponentInfo* Component = Find(OldName);
  if (Component == nullptr || NewName.isEmpty() || (Find(NewName) != nullptr && !SameName(OldName, NewName))) return false;
  const QString Old = Component->Name;
  Component->Name = NewName;
  for (TOTAComponentInfo& Other : FModel.Components)
    if (SameName(Other.OwnerName, Old)) Other.OwnerName = NewName;
  if (const auto Found = FModel.MethodProperties.find(Old); Found != FModel.MethodProperties.end()) {
    auto Properties = Found->second;
    FModel.MethodProperties.erase(Found);
    FModel.MethodProperties[NewName] = Properties;
  }
  for (QString& Selected : FSelection)
    if (SameName(Selected, Old)) Selected = NewName;
  Modified();
  return true;
}

bool THostFormEditor::RenameMethod(const QString& OldName, const QString& NewName) {
  qsizetype At = -1;
  for (qsizetype I = 0; I < FModel.Methods.size() && At < 0; ++I)
    if (SameName(FModel.Methods[I], OldName)) At = I;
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
  const QString Deleted = Component->Name;
  std::erase_if(FModel.Components, [&](const TOTAComponentInfo& Item) { return SameName(Item.Name, Deleted); });
  FModel.MethodProperties.erase(Deleted);
  FSelection.removeIf([&](const QString& Selected) { return SameName(Selected, Deleted); });
  Modified();
  return true;
}

void THostFormEditor::Modified() {
  ++FModifiedCount;
  if (const auto Core = FCore.lock()) Core->Journal << QStringLiteral("Designer Modified %1").arg(ShortName(FFileName));
}

void THostFormEditor::ShowChildWindows(const QString& ClassName, bool Visible) {
  for (const QString& Window : FModel.ChildWindows)
    if (SameName(Window, ClassName)) FChildWindowLog << (Visible ? QStringLiteral("show ") : QStringLiteral("hide ")) + Window;
}

}  // namespace kyx::ota::host
