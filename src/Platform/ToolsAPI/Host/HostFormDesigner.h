// The stand-in IDE's form editor: the designer as a data model (no form is drawn). Renames keep
// the method properties pointing at a renamed method; deleting a component drops it from the
// selection; each change counts as a modification. Showing or hiding child windows is recorded.
#pragma once

#include "Platform/ToolsAPI/FormDesigner.h"

#include <map>
#include <memory>
#include <vector>

namespace kyx::ota::host {

struct THostCore;

// The form a test gives a module.
struct THostFormModel {
  TOTAComponentInfo Root;
  bool IsForm = true;
  bool IsWindowed = true;
  std::vector<TOTAComponentInfo> Components;
  // Method properties by component name (the root's under its name).
  std::map<QString, QList<TOTAMethodProperty>> MethodProperties;
  QStringList Methods;
  // The root window's child windows by class name ("TContainer" for non-visual components).
  QStringList ChildWindows;
};

class THostFormEditor final : public IOTAFormEditor, public IOTADesigner, public std::enable_shared_from_this<THostFormEditor> {
 public:
  THostFormEditor(const std::shared_ptr<THostCore>& Core, QString FileName, THostFormModel Model)
      : FCore(Core), FFileName(std::move(FileName)), FModel(std::move(Model)) {}
  void* QueryInterface(const char* Id) override;

  QString FileName() override { return FFileName; }
  bool IsModified() override { return FModifiedCount > 0; }
  void MarkModified() override { Modified(); }
  std::int32_t AddNotifier(const std::shared_ptr<IOTAEditorNotifier>& Notifier) override;
  void RemoveNotifier(std::int32_t Index) override;
  std::shared_ptr<IOTADesigner> FormDesigner() override;

  TOTAComponentInfo Root() override { return FModel.Root; }
  bool RootIsForm() override { return FModel.IsForm; }
  bool RootIsWindowed() override { return FModel.IsWindowed; }
  QList<TOTAComponentInfo> Components() override { return {FModel.Components.begin(), FModel.Components.end()}; }
  QList<TOTAMethodProperty> MethodProperties(const QString& ComponentName) override;
  QStringList MethodNames() override { return FModel.Methods; }
  bool MethodExists(const QString& Name) override { return FModel.Methods.contains(Name, Qt::CaseInsensitive); }
  QStringList Selection() override { return FSelection; }
  bool SelectComponent(const QString& Name) override;
  bool RenameComponent(const QString& OldName, const QString& NewName) override;
  bool RenameMethod(const QString& OldName, const QString& NewName) override;
  void RenameRoot(const QString& NewName) override;
  bool DeleteComponent(const QString& Name) override;
  void Modified() override;
  QStringList ChildWindowClasses() override { return FModel.ChildWindows; }
  void ShowChildWindows(const QString& ClassName, bool Visible) override;

  // Host side.
  std::int32_t ModifiedCount() const { return FModifiedCount; }
  // "show TContainer", "hide TContainer", one line per child window.
  QStringList ChildWindowLog() const { return FChildWindowLog; }

 private:
  TOTAComponentInfo* Find(const QString& Name);

  std::weak_ptr<THostCore> FCore;
  QString FFileName;
  THostFormModel FModel;
  QStringList FSelection;
  std::int32_t FModifiedCount = 0;
  QStringList FChildWindowLog;
};

}  // namespace kyx::ota::host
