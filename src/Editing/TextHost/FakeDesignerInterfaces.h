// A form designer without a form: a test or the text host scripts what the designer holds
// (root class, components, event handlers and their wirings, selection, capabilities) and
// reads back what the engine asked it to do. Renames and deletions are applied to the
// script, recorded and answered True.
#pragma once

#include "Editing/EditorInterfaces.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

namespace kyx {

class TFakeDesignerInterface : public TDesignerInterface {
public:
  // One wiring of a handler of class BaseClass.
  struct TWiring {
    QString BaseClass;
    TEventHandlerInfo Info;
  };

  TFakeDesignerInterface();
  ~TFakeDesignerInterface() override;

  // --- the script ---
  // The designed root: its name, its class name and whether it is a windowed control (a form
  // or frame) rather than a data module. An empty class name: no designer.
  void SetRoot(const QString& AName, const QString& AClassName, bool IsControl);
  // A component of the root (a field of the root class); the record stays owned here.
  TDesignerComponent* AddComponent(const QString& AName, const QString& AClassName, bool IsControl);
  // A method of the root class the designer knows as an event handler.
  void AddEventHandler(const QString& Handler);
  // Component Comp's event Event handled by Handler of the root class.
  void AddWiring(const QString& Comp, const QString& Event, const QString& Handler);
  void SetDesignerConstructor(const QString& Value) { FConstructor = Value; }
  void SetDesignerDestructor(const QString& Value) { FDestructor = Value; }
  void SetCapabilities(TDesignerCapabilities Value) { FCapabilities = Value; }
  void SetAllowChangeVisibility(bool Value) { FAllowChangeVisibility = Value; }
  void SetVCLComponentBased(bool Value) { FVCLComponentBased = Value; }
  void SetDesignerActive(bool Value) { FDesignerActive = Value; }
  // Names of the selected components, in order.
  void SetSelection(const QStringList& Names) { FSelection = Names; }
  TDesignerComponent* FindComponent(const QString& AName) const;
  // The form tree. A control with its parent (the root's name for the form itself), text and
  // whether it is windowed; owned by the root.
  TDesignerComponent* AddControl(const QString& AName, const QString& AClassName, const QString& Parent,
                                 const QString& Text, bool Windowed = false);
  // Component AName owned by Owner instead of the root (a frame's components).
  void SetOwner(const QString& AName, const QString& Owner);
  // An action list owned by the root, and its actions.
  TDesignerComponent* AddActionList(const QString& AName, const QString& AClassName = QStringLiteral("TActionList"));
  void AddAction(const QString& List, const QString& AName, const QString& Caption, uint16_t ShortCut,
                 const QString& Category = QString(), bool IsCustomAction = true);
  // A control's Action property.
  void SetControlAction(const QString& Control, const QString& Action);
  // Every call that changes or asks the designer to act, one line each
  // ("RenameComponent TForm1 Button1 OkButton", "SelectRoot TForm1", ...).
  const QStringList& Calls() const { return FCalls; }
  int AquireCount() const { return FAquireCount; }

  // --- the designer ---
  TDesignerComponent* GetRootComponent() override;
  bool AllowChangeVisibility() override { return FAllowChangeVisibility; }
  void AquireDesigner() override { ++FAquireCount; }
  void ReleaseDesigner() override { --FAquireCount; }
  TDesignerCapabilities Capabilities() override { return FCapabilities; }
  TKvComponentType DesignerClassType(const QString& Name) override;
  // The scripted event handlers.
  void GetAvailableEventHandlers(TClassItem* C, TStrings& HandlerNames) override;
  // A field of the root class named after a component.
  TKvComponentType GetComponentType(TCodeItem* X) override;
  QString GetDesignerConstructor() override { return FConstructor; }
  QString GetDesignerDestructor() override { return FDestructor; }
  // The wirings of the handler (of every handler for an empty Name); False for a class other
  // than the root's.
  bool GetEventHandlerInfo(const QString& BaseClass, const QString& Name, TEventInfoList& List) override;
  void GetSelectedComponents(TList& List) override;
  // A method of the root class among the scripted handlers.
  bool IsEventHandler(TCodeItem* X) override;
  bool IsResourceModule() override { return !FRoot.ClassName.isEmpty(); }
  bool RenameClass(const QString& OldName, const QString& NewName) override;
  bool RenameComponent(const QString& BaseClass, const QString& OldName, const QString& NewName) override;
  bool RenameMethod(const QString& BaseClass, const QString& OldName, const QString& NewName) override;
  QString ResourceClassName() override { return FRoot.ClassName; }
  bool DeleteComponent(const QString& BaseClass, const QString& Name) override;
  bool IsDesignerActive() override { return FDesignerActive; }
  bool IsVCLComponentBased() override { return FVCLComponentBased; }
  void SelectComponent(const QString& BaseClass, const QString& Name) override;
  void SelectRoot(const QString& Name) override;
  QStringList GetOwnedComponents(const QString& Owner) override;
  QString GetComponentClassName(const QString& Name) override;
  QString GetComponentText(const QString& Name) override;
  bool IsWindowedControl(const QString& Name) override;
  QStringList GetChildControls(const QString& Name) override;
  bool IsActionList(const QString& Name) override;
  QList<TDesignerAction> GetActionListActions(const QString& ActionList) override;
  bool GetControlAction(const QString& Control, TDesignerAction& Action) override;
  // Recorded as "SetComponentText Button1 &OK" and "SetActionShortCut actSave 16467".
  bool SetComponentText(const QString& Name, const QString& Text) override;
  bool SetActionShortCut(const QString& Action, uint16_t ShortCut) override;

private:
  // What the form tree knows of a component besides its record.
  struct TFacts {
    QString Owner;
    QString Parent;
    QString Text;
    bool Windowed = false;
    bool IsActionList = false;
    QString ActionName;
    TDesignerAction Action;  // for an action
    bool IsAction = false;
  };
  TFacts* Facts(const QString& AName);
  const TFacts* FindFacts(const QString& AName) const;
  bool IsRootName(const QString& AName) const;

  void Record(const QString& Call) { FCalls << Call; }
  bool IsRootClass(const QString& Name) const;

  int FAquireCount = 0;
  bool FAllowChangeVisibility = false;
  QStringList FCalls;
  TDesignerCapabilities FCapabilities;
  std::vector<std::unique_ptr<TDesignerComponent>> FComponents;
  QString FConstructor;
  bool FDesignerActive = false;
  QString FDestructor;
  QStringList FHandlers;
  TDesignerComponent FRoot;
  QStringList FSelection;
  bool FVCLComponentBased = false;
  std::vector<TWiring> FWirings;
  std::vector<std::pair<QString, TFacts>> FFacts;
};

}  // namespace kyx
