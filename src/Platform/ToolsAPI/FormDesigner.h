// The IDE's form editor and form designer as the add-in sees them: a data model of the form's
// root, its components, their method (event) properties, the root's methods, the selection,
// renames and deletions, and the root window's child windows.
#pragma once

#include "Platform/ToolsAPI/ToolsAPI.h"

#include <QList>
#include <QStringList>

namespace kyx::ota {

// What a method property holds.
enum TOTAMethodValueKind : std::int32_t {
  mvNone = 0,         // nothing assigned
  mvRootMethod = 1,   // a method of the root (Method names it)
  mvRootNoCode = 2,   // the root without code
  mvOtherObject = 3,  // another object's method
};

struct TOTAMethodProperty {
  QString Name;  // "OnClick"
  TOTAMethodValueKind Kind = mvNone;
  QString Method;  // the root's method name for mvRootMethod
};

// A component of the form (or its root).
struct TOTAComponentInfo {
  QString Name;
  QString ClassName;
  bool IsControl = false;  // a control, else a non-visual component
  QString OwnerName;       // "" for an object without owner
};

class IOTADesigner : public IInterface {
 public:
  static constexpr const char* IID = "IOTADesigner";
  // The root: name, class name, whether it is a form and a windowed control; its owner has no
  // owner itself.
  virtual TOTAComponentInfo Root() = 0;
  virtual bool RootIsForm() = 0;
  virtual bool RootIsWindowed() = 0;
  // The components the root owns, in creation order.
  virtual QList<TOTAComponentInfo> Components() = 0;
  // The method properties of the component Name (the root for its own name), in declaration
  // order; empty for an unknown component.
  virtual QList<TOTAMethodProperty> MethodProperties(const QString& ComponentName) = 0;
  // The root's methods.
  virtual QStringList MethodNames() = 0;
  virtual bool MethodExists(const QString& Name) = 0;
  // The selected components' names; selecting replaces the selection (the root by its name).
  virtual QStringList Selection() = 0;
  virtual bool SelectComponent(const QString& Name) = 0;
  // Renames (false when the old name is unknown or the new one is taken).
  virtual bool RenameComponent(const QString& OldName, const QString& NewName) = 0;
  virtual bool RenameMethod(const QString& OldName, const QString& NewName) = 0;
  virtual void RenameRoot(const QString& NewName) = 0;
  virtual bool DeleteComponent(const QString& Name) = 0;
  virtual void Modified() = 0;
  // The class names of the root window's child windows, and showing or hiding those of a class.
  virtual QStringList ChildWindowClasses() = 0;
  virtual void ShowChildWindows(const QString& ClassName, bool Visible) = 0;
};

// The form editor of a module (one of its file editors).
class IOTAFormEditor : public IOTAEditor {
 public:
  static constexpr const char* IID = "IOTAFormEditor";
  virtual std::shared_ptr<IOTADesigner> FormDesigner() = 0;
};

}  // namespace kyx::ota
