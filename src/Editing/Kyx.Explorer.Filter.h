// The explorer's member filter settings: before every rebuild of the member list the explorer
// copies the state of its filter commands into one of these, which the member list reads.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Editing/Kyx.Explorer.CustomItems.h"
#include "Engine/CodeItems.h"

#include <QString>
#include <cstdint>

namespace kyx {

class TDesignerInterface;
class TModuleItem;

// Its values are those of the designer interface (EditorInterfaces.h); mctNoComponent is 0.
enum TKvComponentType : uint8_t;

// How members can be moved in the member list: not at all, their declarations, or (Pascal)
// the routine implementations.
enum TExplorerRearrangeMode : uint8_t { xrmDisabled, xrmInterface, xrmImplementation };

class TMembersFilter : public TObject {
public:

  // True when the designer class type is set to anything but mctNoComponent.
  bool IsDesignerClass() const;

  // The member kinds shown.
  TCodeItems ClassMemFilter() const { return FClassMemFilter; }
  void SetClassMemFilter(TCodeItems Value) { FClassMemFilter = Value; }
  // The kind of the item whose members are shown, with its custom kind for explorer nodes.
  TCodeItemKind CurContent() const { return FCurContent; }
  void SetCurContent(TCodeItemKind Value) { FCurContent = Value; }
  TKyxCustomItemKind CurCustomKind() const { return FCurCustomKind; }
  void SetCurCustomKind(TKyxCustomItemKind Value) { FCurCustomKind = Value; }
  TKvComponentType DesignerClassType() const { return FDesignerClassType; }
  void SetDesignerClassType(TKvComponentType Value) { FDesignerClassType = Value; }
  // The module's form designer, not owned.
  TDesignerInterface* DsgnInterface() const { return FDsgnInterface; }
  void SetDsgnInterface(TDesignerInterface* Value) { FDsgnInterface = Value; }
  bool HideComponents() const { return FHideComponents; }
  void SetHideComponents(bool Value) { FHideComponents = Value; }
  bool HideControls() const { return FHideControls; }
  void SetHideControls(bool Value) { FHideControls = Value; }
  bool HideEventHandlers() const { return FHideEventHandlers; }
  void SetHideEventHandlers(bool Value) { FHideEventHandlers = Value; }
  bool HideRegions() const { return FHideRegions; }
  void SetHideRegions(bool Value) { FHideRegions = Value; }
  const QString& MemberSearchText() const { return FMemberSearchText; }
  void SetMemberSearchText(const QString& Value) { FMemberSearchText = Value; }
  // The module shown, not owned; nil once that module is freed.
  TModuleItem* Module() const { return FModule.Get(); }
  void SetModule(TModuleItem* Value);
  TExplorerRearrangeMode RearrangeMode() const { return FRearrangeMode; }
  void SetRearrangeMode(TExplorerRearrangeMode Value) { FRearrangeMode = Value; }
  bool ShowAccessors() const { return FShowAccessors; }
  void SetShowAccessors(bool Value) { FShowAccessors = Value; }
  bool ShowContainers() const { return FShowContainers; }
  void SetShowContainers(bool Value) { FShowContainers = Value; }
  bool ShowLocalProcs() const { return FShowLocalProcs; }
  void SetShowLocalProcs(bool Value) { FShowLocalProcs = Value; }
  bool ShowTypes() const { return FShowTypes; }
  void SetShowTypes(bool Value) { FShowTypes = Value; }
  bool ShowUnhandledTypes() const { return FShowUnhandledTypes; }
  void SetShowUnhandledTypes(bool Value) { FShowUnhandledTypes = Value; }
  TCodeItems UnmovableItems() const { return FUnmovableItems; }
  void SetUnmovableItems(TCodeItems Value) { FUnmovableItems = Value; }
  // The visibilities shown (the name is spelled so throughout the explorer).
  TVisibilities Visiblities() const { return FVisiblities; }
  void SetVisiblities(TVisibilities Value) { FVisiblities = Value; }

private:
  TCodeItems FClassMemFilter;
  TCodeItemKind FCurContent = ckNone;
  TKyxCustomItemKind FCurCustomKind = xckNone;
  TKvComponentType FDesignerClassType{};
  TDesignerInterface* FDsgnInterface = nullptr;
  bool FHideComponents = false;
  bool FHideControls = false;
  bool FHideEventHandlers = false;
  bool FHideRegions = false;
  QString FMemberSearchText;
  TItemLink<TModuleItem> FModule;
  TExplorerRearrangeMode FRearrangeMode = xrmDisabled;
  bool FShowAccessors = false;
  bool FShowContainers = false;
  bool FShowLocalProcs = false;
  bool FShowTypes = false;
  bool FShowUnhandledTypes = false;
  TCodeItems FUnmovableItems;
  TVisibilities FVisiblities;
};

}  // namespace kyx
