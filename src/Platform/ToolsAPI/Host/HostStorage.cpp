/*
 * Keeps one element of an in-memory tree: its name, text, attributes and children. The interface
 * calls, apart from QueryInterface, first go through Enter; when it refuses, they change nothing
 * and give back an empty value. A node holds the core weakly and its children strongly, so the
 * tree does not keep the core alive. Dump walks the tree without Enter.
 */
#include "Platform/ToolsAPI/Host/HostStorage.h"

namespace kyx::ota::host {

void* THostStorageNode::QueryInterface(const char* Id) {
  return SameInterfaceId(Id, IOTAStorageNode::IID) || SameInterfaceId(Id, IInterface::IID) ? static_cast<IOTAStorageNode*>(this) : nullptr;
}

std::shared_ptr<THostCore> THostStorageNode::Enter(const char* Entry) {
  auto Core = FCore.lock();
  // A node that outlives the core is refused here as well, so callers have a single null result to
  // test for.
  if (!Core || !Core->OnMainThread(Entry)) return nullptr;
  return Core;
}

std::shared_ptr<IOTAStorageNode> THostStorageNode::Child(std::int32_t Index) {
  const auto Core = Enter("Child");
  if (!Core || !Core->InRange("Child", Index, FChildren.size())) return nullptr;
  return FChildren[static_cast<std::size_t>(Index)];
}

std::shared_ptr<IOTAStorageNode> THostStorageNode::FindChild(const QString& Name) {
  if (!Enter("FindChild")) return nullptr;
  // Siblings may share a name, since AddChild does not look for duplicates; the one appended first
  // wins.
  for (const auto& Node : FChildren)
    if (Node->FName == Name) return Node;
  return nullptr;
}

std::shared_ptr<IOTAStorageNode> THostStorageNode::AddChild(const QString& Name) {
  const auto Core = Enter("AddChild");
  if (!Core) return nullptr;
  if (Name.isEmpty()) {
    Core->Fail(QStringLiteral("AddChild without a name below %1").arg(FName));
    return nullptr;
  }
  FChildren.push_back(std::make_shared<THostStorageNode>(Core, Name));
  return FChildren.back();
}

void THostStorageNode::SetText(const QString& Value) {
  if (Enter("SetText")) FText = Value;
}

std::vector<std::pair<QString, QString>>::iterator THostStorageNode::Find(const QString& Name) {
  return std::find_if(FAttributes.begin(), FAttributes.end(), [&](const auto& Item) { return Item.first == Name; });
}

bool THostStorageNode::HasAttribute(const QString& Name) { return Enter("HasAttribute") && Find(Name) != FAttributes.end(); }

QString THostStorageNode::Attribute(const QString& Name) {
  if (!Enter("Attribute")) return QString();
  const auto Found = Find(Name);
  return Found == FAttributes.end() ? QString() : Found->second;
}

void THostStorageNode::SetAttribute(const QString& Name, const QString& Value) {
  const auto Core = Enter("SetAttribute");
  if (!Core) return;
  if (Name.isEmpty()) {
    Core->Fail(QStringLiteral("SetAttribute without a name on %1").arg(FName));
    return;
  }
  // Attribute names stay unique: setting an existing one replaces its value and keeps its place in
  // the order.
  const auto Found = Find(Name);
  if (Found == FAttributes.end()) FAttributes.emplace_back(Name, Value);
  else Found->second = Value;
}

void THostStorageNode::Dump(QStringList& Lines, int Depth) const {
  // At Depth 2 the line starts with four spaces.
  QString Line = QString(Depth * 2, QLatin1Char(' ')) + FName;
  for (const auto& [Name, Value] : FAttributes) Line += QStringLiteral(" %1=\"%2\"").arg(Name, Value);
  if (!FText.isEmpty()) Line += QStringLiteral(": ") + FText;
  Lines << Line;
  for (const auto& Node : FChildren) Node->Dump(Lines, Depth + 1);
}

}  // namespace kyx::ota::host
