// The stand-in IDE's project file storage: the XML nodes of a project's sections.
#pragma once

#include "Platform/ToolsAPI/Host/HostCore.h"

namespace kyx::ota::host {

// An element: its name, text, attributes in the order set, children in the order appended.
class THostStorageNode final : public IOTAStorageNode, public std::enable_shared_from_this<THostStorageNode> {
 public:
  THostStorageNode(const std::shared_ptr<THostCore>& Core, QString Name) : FCore(Core), FName(std::move(Name)) {}

  void* QueryInterface(const char* Id) override;
  QString NodeName() override { return Enter("NodeName") ? FName : QString(); }
  std::int32_t ChildCount() override { return Enter("ChildCount") ? static_cast<std::int32_t>(FChildren.size()) : 0; }
  std::shared_ptr<IOTAStorageNode> Child(std::int32_t Index) override;
  std::shared_ptr<IOTAStorageNode> FindChild(const QString& Name) override;
  std::shared_ptr<IOTAStorageNode> AddChild(const QString& Name) override;
  QString Text() override { return Enter("Text") ? FText : QString(); }
  void SetText(const QString& Value) override;
  bool HasAttribute(const QString& Name) override;
  QString Attribute(const QString& Name) override;
  void SetAttribute(const QString& Name, const QString& Value) override;

  // Host side: the node and its children, one line each, indented by two spaces per level:
  // the name, the attributes as Name="Value", and the text after ": " when there is one.
  void Dump(QStringList& Lines, int Depth = 0) const;
  const QString& Name() const { return FName; }

 private:
  std::shared_ptr<THostCore> Enter(const char* Entry);
  // The attribute named Name, or end.
  std::vector<std::pair<QString, QString>>::iterator Find(const QString& Name);

  std::weak_ptr<THostCore> FCore;
  QString FName;
  QString FText;
  std::vector<std::pair<QString, QString>> FAttributes;
  std::vector<std::shared_ptr<THostStorageNode>> FChildren;
};

}  // namespace kyx::ota::host
