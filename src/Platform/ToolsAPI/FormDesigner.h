// The IDE's form editor and form designer as the add-in sees them: a data model of the form's
// root, its components, their method (event) properties, the root's methods, the selection,
// renames and deletions, and the root window's child windows. The Object Inspector's side: the
// event types, method values, handlers the designer creates, chains and shows, and the property
// mappers through which an add-in gives event properties an editor of its own.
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

// A parameter of an event type: its flags (any combination), name and type name.
inline constexpr std::uint8_t ompfVar = 1;
inline constexpr std::uint8_t ompfConst = 2;
inline constexpr std::uint8_t ompfArray = 4;
inline constexpr std::uint8_t ompfOut = 32;
struct TOTAMethodParam {
  std::uint8_t Flags = 0;
  QString Name;
  QString TypeName;
};

// An event type's data: procedure or function, its parameters and a function's result type.
enum TOTAEventKind : std::int32_t { oekProcedure = 0, oekFunction = 1 };
struct TOTAEventTypeData {
  QString TypeName;  // "TNotifyEvent"
  TOTAEventKind Kind = oekProcedure;
  QList<TOTAMethodParam> Params;
  QString ResultType;
};

struct TOTAMethodProperty {
  QString Name;  // "OnClick"
  TOTAMethodValueKind Kind = mvNone;
  QString Method;  // the root's method name for mvRootMethod, the other object's for mvOtherObject
};

// A method value as the Object Inspector reads it: the handler's name (empty for none or an
// unknown method), whether code and data are set, and the object holding the method.
struct TOTAMethodValue {
  QString Name;
  bool Valid = false;
  QString ObjectName;  // the component, or the root's name
  bool ObjectIsRoot = false;
  QString ObjectMethodName;  // the method's name in the holding object, "" when unknown
};

// A component of the form (or its root).
struct TOTAComponentInfo {
  QString Name;
  QString ClassName;
  bool IsControl = false;  // a control, else a non-visual component
  QString OwnerName;       // "" for an object without owner
};

// What the form tree holds of a component besides its name and class: the control it sits on
// (its parent; "" for none), its text (Caption), whether it is a windowed control, whether it
// is an action list; for an action its list, shortcut (a TShortCut value), category and
// whether it is a custom action; for a control the name of its action ("" for none).
struct TOTAComponentFacts {
  QString Parent;
  QString Text;
  bool IsWindowed = false;
  bool IsActionList = false;
  QString ActionList;
  std::uint16_t ShortCut = 0;
  QString Category;
  bool IsCustomAction = false;
  QString Action;
};

// A property of a component as the Object Inspector shows it.
struct TOTAPropertyEditorInfo {
  QString Name;
  bool IsMethod = false;        // a method (event) property, else a plain value
  QString EditorClass;          // "TMethodProperty" (the plain event editor), a component's own, ...
  bool HasPropInfo = true;      // false for a property without property information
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
  // The form tree: a component's facts (the root's by its name; empty for an unknown one), and
  // writing a component's text and an action's shortcut (false for an unknown component, or
  // one that is no action).
  virtual TOTAComponentFacts ComponentFacts(const QString& Name) = 0;
  virtual bool SetComponentText(const QString& Name, const QString& Text) = 0;
  virtual bool SetActionShortCut(const QString& Name, std::uint16_t ShortCut) = 0;

  // --- the Object Inspector's side ---
  virtual void ClearSelection() = 0;
  // The designer's name of a component ("" for an unnamed or unknown one).
  virtual QString GetObjectName(const QString& ComponentName) = 0;
  // The value of a component's method property.
  virtual TOTAMethodValue GetMethodValue(const QString& ComponentName, const QString& EventName) = 0;
  // Whether the form inherits from another designed form, and whether a method of the root comes
  // from that ancestor.
  virtual bool HasAncestorDesigner() = 0;
  virtual bool MethodFromAncestor(const QString& MethodName) = 0;
  // Binds the method Name of the module (one the add-in wrote) or adds one; answers the method's
  // name ("" when none can be made).
  virtual QString CreateMethod(const QString& Name, const TOTAEventTypeData& TypeData) = 0;
  // Sets a component's method property to the root's method Name.
  virtual bool SetMethodValue(const QString& ComponentName, const QString& EventName, const QString& Name) = 0;
  // Makes the new handler MethodName call InstanceName's method InstanceMethod.
  virtual void ChainCall(const QString& MethodName, const QString& InstanceName, const QString& InstanceMethod,
                         const TOTAEventTypeData& TypeData) = 0;
  // Shows the method in the code editor.
  virtual void ShowMethod(const QString& Name) = 0;
  // The module's implementation, interface and form file names.
  virtual void ModuleFileNames(QString& ImplFileName, QString& IntfFileName, QString& FormFileName) = 0;
  // The properties the Object Inspector shows for a component, with the editor each gets (the
  // registered mappers asked); only the method properties with MethodsOnly.
  virtual QList<TOTAPropertyEditorInfo> GetComponentProperties(const QString& ComponentName, bool MethodsOnly) = 0;
};

// What the Object Inspector hands the add-in's event editor: the plain event editor's behaviour,
// the designer, the selection, the current value and the event's name without "On".
class IKyxMethodPropertyContext {
 public:
  virtual std::shared_ptr<IOTADesigner> Designer() = 0;
  virtual TOTAComponentInfo Component() = 0;
  virtual QString PropertyName() = 0;
  virtual TOTAEventTypeData TypeData() = 0;
  // The selected components (the one edited first).
  virtual QList<TOTAComponentInfo> Selection() = 0;
  // The current handler's name ("" for none) and method value.
  virtual QString GetValue() = 0;
  virtual TOTAMethodValue GetMethodValue() = 0;
  virtual QString TrimmedEventName() = 0;
  // The plain event editor: its proposed name and its SetValue.
  virtual QString DefaultFormMethodName() = 0;
  virtual void DefaultSetValue(const QString& Value) = 0;
  // Sets the property of every selected component to the method (the designer's result).
  virtual void SetMethod(const QString& MethodName) = 0;
  // The editor's failure: the Object Inspector shows Message (the call is refused).
  virtual void PropertyError(const QString& Message) = 0;

 protected:
  ~IKyxMethodPropertyContext() = default;
};

// The add-in's editor of one event property. No exception may leave these calls.
class IKyxMethodPropertyEditor : public IInterface {
 public:
  static constexpr const char* IID = "IKyxMethodPropertyEditor";
  virtual QString EditorClassName() = 0;
  virtual void SetValue(IKyxMethodPropertyContext& Context, const QString& Value) = 0;
  virtual QString GetFormMethodName(IKyxMethodPropertyContext& Context) = 0;
};

// The property of a component the Object Inspector is about to show, as a mapper sees it.
struct TOTAMappedProperty {
  QString Name;
  bool IsMethod = false;
  TOTAEventTypeData TypeData;
};

// Chooses an editor per property: null lets the IDE choose as usual.
class IKyxPropertyMapper : public IInterface {
 public:
  static constexpr const char* IID = "IKyxPropertyMapper";
  virtual std::shared_ptr<IKyxMethodPropertyEditor> MapProperty(const TOTAComponentInfo& Component,
                                                                const TOTAMappedProperty& Property) = 0;
};

// The designer API's registration of property mappers (a root service).
class IKyxPropertyEditorServices : public IInterface {
 public:
  static constexpr const char* IID = "IKyxPropertyEditorServices";
  // Answers the registration's index (from 0), -1 when refused.
  virtual std::int32_t RegisterPropertyMapper(const std::shared_ptr<IKyxPropertyMapper>& Mapper) = 0;
  virtual void UnregisterPropertyMapper(std::int32_t Index) = 0;
};

// The form editor of a module (one of its file editors).
class IOTAFormEditor : public IOTAEditor {
 public:
  static constexpr const char* IID = "IOTAFormEditor";
  virtual std::shared_ptr<IOTADesigner> FormDesigner() = 0;
};

}  // namespace kyx::ota
