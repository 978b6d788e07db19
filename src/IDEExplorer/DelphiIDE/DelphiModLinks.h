// The IDE's module link: the edit synchroniser, editor interface and designer interface of a
// link over the IDE's buffers, views and form designer, and the short-lived background link
// bound to a named module.
#pragma once

#include "IDEExplorer/DelphiIDE/IDEEdtSyncs.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"

namespace kyx {

class TTextDesignerInterface;
class TDelphiModuleLink;

class TModLinkSynchronizer : public TIDEEditSynchronizer {
public:
  explicit TModLinkSynchronizer(TDelphiModuleLink* AModLink);

  TStrings* BeginEdit(bool AllowReadOnly, bool Generic) override;
  void EndEdit() override;
  void CancelEdit() override;
  void DoModifyingBuffer() override;
  std::shared_ptr<ota::IOTAEditBuffer> LookupEditor() override;
  bool IsEditorDirty() override;
  bool ForceSynchronization() override;

private:
  TDelphiModuleLink* FModLink;
};

class TModLinkEditorInterface : public TIDEEditorInterface {
public:
  explicit TModLinkEditorInterface(TDelphiModuleLink* AModLink) : FModLink(AModLink) {}

  std::shared_ptr<ota::IOTAEditView> GetView() override;
  bool OpenModule(const QString& FileName) override;
  bool AutoUnElideModule() override;
  bool AutoUnElideCursor() override;

private:
  TDelphiModuleLink* FModLink;
};

class TModLinkDesignerInterface : public TIDEDesignerInterface {
public:
  explicit TModLinkDesignerInterface(TDelphiModuleLink* AModLink) : FModLink(AModLink) {}
  std::shared_ptr<ota::IOTAFormEditor> GetFormEditor() override;

private:
  TDelphiModuleLink* FModLink;
};

// Forwards to the IDE's form designer while the module's form is open in it, else to the
// designer over the module's text.
class TDualDesignerInterface : public TDesignerInterface {
public:
  explicit TDualDesignerInterface(TDelphiModuleLink* AModLink);
  ~TDualDesignerInterface() override;

  void RethinkDesigner();
  TDesignerInterface* ActiveDesigner() const { return FDesigner; }
  TTextDesignerInterface* TextDesigner() const { return FTextDesigner.get(); }
  TModLinkDesignerInterface* VCLDesigner() const { return FVCLDesigner.get(); }

  TDesignerComponent* GetRootComponent() override;
  void AquireDesigner() override;
  TDesignerCapabilities Capabilities() override;
  TKvComponentType DesignerClassType(const QString& Name) override;
  void GetAvailableEventHandlers(TClassItem* C, TStrings& HandlerNames) override;
  TKvComponentType GetComponentType(TCodeItem* X) override;
  QString GetDesignerConstructor() override;
  QString GetDesignerDestructor() override;
  bool GetEventHandlerInfo(const QString& BaseClass, const QString& Name, TEventInfoList& List) override;
  void GetSelectedComponents(TList& List) override;
  bool IsComponent(TCodeItem* X) override;
  bool IsEventHandler(TCodeItem* X) override;
  bool IsResourceModule() override;
  bool IsWiredEventHandler(TCodeItem* X) override;
  void ReleaseDesigner() override;
  bool RenameClass(const QString& OldName, const QString& NewName) override;
  bool RenameComponent(const QString& BaseClass, const QString& OldName, const QString& NewName) override;
  bool RenameMethod(const QString& BaseClass, const QString& OldName, const QString& NewName) override;
  QString ResourceClassName() override;
  bool DeleteComponent(const QString& BaseClass, const QString& Name) override;
  bool IsDesignerActive() override;
  bool IsVCLComponentBased() override;
  void SelectComponent(const QString& BaseClass, const QString& Name) override;
  void SelectRoot(const QString& Name) override;
  void ShowNonVisualComponents(bool IsVisible) override;
  QStringList GetOwnedComponents(const QString& Owner) override;
  QString GetComponentClassName(const QString& Name) override;
  QString GetComponentText(const QString& Name) override;
  bool IsWindowedControl(const QString& Name) override;
  QStringList GetChildControls(const QString& Name) override;
  bool IsActionList(const QString& Name) override;
  QList<TDesignerAction> GetActionListActions(const QString& ActionList) override;
  bool GetControlAction(const QString& Control, TDesignerAction& Action) override;
  bool SetComponentText(const QString& Name, const QString& Text) override;
  bool SetActionShortCut(const QString& Action, uint16_t ShortCut) override;

private:
  std::unique_ptr<TTextDesignerInterface> FTextDesigner;
  std::unique_ptr<TModLinkDesignerInterface> FVCLDesigner;
  TDesignerInterface* FDesigner = nullptr;
};

class TDelphiModuleLink : public TKyxModuleLink {
public:
  TDelphiModuleLink();
  ~TDelphiModuleLink() override;

  void Change() override;
  // The open IDE buffer of the linked module; without a linked module the IDE's current one.
  std::shared_ptr<ota::IOTAEditBuffer> LookupEditBuffer() const;
  // Before the first write of a batch: drops the original-position bookmark at the cursor.
  void ModifyingBuffer();

protected:
  std::unique_ptr<TDesignerInterface> CreateDesigner() override;
  std::unique_ptr<TEditorInterface> CreateEditorInterface() override;
  std::unique_ptr<TEditSynchronizer> CreateSynchronizer() override;
};

// A link for one designer operation on a module that need not be the top one. Construction
// ends silently (EAbort) when the module is not cached or cannot be synchronised.
class TDelphiBackGroundModuleLink : public TDelphiModuleLink {
public:
  explicit TDelphiBackGroundModuleLink(const QString& ModuleName);
};

// Start-up and shutdown of the unit: install and clear the parser's design-info extractor.
void InitializeDelphiModLinks();
void FinalizeDelphiModLinks();

}  // namespace kyx
