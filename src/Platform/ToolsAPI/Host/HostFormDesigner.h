// The stand-in IDE's form editor: the designer as a data model (no form is drawn). Renames keep
// the method properties pointing at a renamed method; deleting a component drops it from the
// selection; each change counts as a modification. Showing or hiding child windows is recorded.
//
// The Object Inspector is a data model too, with a driver (THostObjectInspector) in place of its
// window. Decisions of this host:
// - A property's editor: the registered property mappers are asked, the last registered first;
//   the first editor answered wins. Otherwise a method property gets the plain event editor
//   ("TMethodProperty") unless the component's class has an editor of its own for that event
//   (the model's OwnEventEditors), and a value property gets "TPropertyEditor".
// - The designer's CreateMethod binds the unit's method when the module's text implements
//   "<root class>.<name>" (the add-in wrote it), else adds the method as the designer would
//   write it; the journal of the designer says which. ChainCall, ShowMethod, RenameMethod,
//   SetMethodValue and ClearSelection are journalled there too.
// - The root's method value of a handler is valid; a handler of another object has no name.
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
  // The form inherits from another designed form; the root's methods inherited from it.
  bool HasAncestor = false;
  QStringList InheritedMethods;
  // Event types by component name and event name (a procedure (Sender: TObject) when missing).
  std::map<QString, std::map<QString, TOTAEventTypeData>> EventTypes;
  // The designer's names of components whose name it shows otherwise ("Frame1.Button1"), and
  // the component holding the method of a handler of another object (mvOtherObject), by
  // component name and event name.
  std::map<QString, QString> ObjectNames;
  std::map<QString, std::map<QString, QString>> HandlerObjects;
  // The plain value properties the Object Inspector shows, by component name.
  std::map<QString, QStringList> ValueProperties;
  // The editors a component class brings for its events: class name -> event -> editor class.
  std::map<QString, std::map<QString, QString>> OwnEventEditors;
  // The form tree by component name (the root's under its name): parents, texts, windowed
  // controls, action lists and their actions.
  std::map<QString, TOTAComponentFacts> Facts;
};

// The method type of a TNotifyEvent.
TOTAEventTypeData NotifyEventType();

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
  void ClearSelection() override;
  QString GetObjectName(const QString& ComponentName) override;
  TOTAMethodValue GetMethodValue(const QString& ComponentName, const QString& EventName) override;
  bool HasAncestorDesigner() override { return FModel.HasAncestor; }
  bool MethodFromAncestor(const QString& MethodName) override;
  QString CreateMethod(const QString& Name, const TOTAEventTypeData& TypeData) override;
  bool SetMethodValue(const QString& ComponentName, const QString& EventName, const QString& Name) override;
  void ChainCall(const QString& MethodName, const QString& InstanceName, const QString& InstanceMethod,
                 const TOTAEventTypeData& TypeData) override;
  void ShowMethod(const QString& Name) override;
  void ModuleFileNames(QString& ImplFileName, QString& IntfFileName, QString& FormFileName) override;
  QList<TOTAPropertyEditorInfo> GetComponentProperties(const QString& ComponentName, bool MethodsOnly) override;
  TOTAComponentFacts ComponentFacts(const QString& Name) override;
  // Journalled as "SetComponentText Button1 &OK" and "SetActionShortCut actSave 16467"; each
  // write counts as a modification.
  bool SetComponentText(const QString& Name, const QString& Text) override;
  bool SetActionShortCut(const QString& Name, std::uint16_t ShortCut) override;

  // Host side.
  std::shared_ptr<THostCore> Core() const { return FCore.lock(); }
  std::int32_t ModifiedCount() const { return FModifiedCount; }
  // "show TContainer", "hide TContainer", one line per child window.
  QStringList ChildWindowLog() const { return FChildWindowLog; }
  // The Object Inspector's calls of the designer, one line each ("CreateMethod Button1Click:
  // bound", "ShowMethod Button1Click", ...).
  QStringList DesignerLog() const { return FDesignerLog; }
  void ClearDesignerLog() { FDesignerLog.clear(); }
  // The component (the root by its name) and its event, or null.
  const TOTAComponentInfo* Component(const QString& Name);
  TOTAMethodProperty* Event(const QString& ComponentName, const QString& EventName);
  TOTAEventTypeData EventType(const QString& ComponentName, const QString& EventName) const;
  // The editor the Object Inspector gives a property (the mappers asked) and, when it is the
  // add-in's, that editor.
  QString EditorOf(const TOTAComponentInfo& Component, const TOTAMappedProperty& Property,
                   std::shared_ptr<IKyxMethodPropertyEditor>* AddinEditor = nullptr);

 private:
  TOTAComponentInfo* Find(const QString& Name);
  // The text of the module whose form this is ("" when it is not open).
  std::string ModuleText() const;

  std::weak_ptr<THostCore> FCore;
  QString FFileName;
  THostFormModel FModel;
  QStringList FSelection;
  std::int32_t FModifiedCount = 0;
  QStringList FChildWindowLog;
  QStringList FDesignerLog;
};

// Stands in for the Object Inspector on one form: shows a component's properties with their
// editors, sets an event's text, double-clicks an event. Every call is recorded in Log(), with
// the error an editor reported ("error: <message>").
class THostObjectInspector {
 public:
  explicit THostObjectInspector(std::shared_ptr<THostFormEditor> Form) : FForm(std::move(Form)) {}

  // "<property>: <editor>" per property the Object Inspector shows for the component.
  QStringList ShowProperties(const QString& ComponentName);
  // Types Text into the event of the selection (the component alone when empty); false when
  // the editor reported an error.
  bool SetEventText(const QString& ComponentName, const QString& EventName, const QString& Text,
                    const QStringList& Selection = {});
  // A double-click on the event: an empty one (or an inherited handler) gets the editor's
  // proposed handler; then the handler is shown.
  bool DoubleClickEvent(const QString& ComponentName, const QString& EventName);
  QStringList Log() const { return FLog; }
  void ClearLog() { FLog.clear(); }

 private:
  class TContext;
  std::shared_ptr<THostFormEditor> FForm;
  QStringList FLog;
};

}  // namespace kyx::ota::host
