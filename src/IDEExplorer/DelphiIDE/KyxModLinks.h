// The module link: ties one module-cache entry to the module editor that edits it and to the
// three adapters that connect that editor to a host (edit synchroniser, editor interface,
// designer interface). The link outlives module switches: it is re-pointed to another entry
// and keeps its editor. Host-neutral; the IDE version is in DelphiModLinks.
#pragma once

#include "Caches/ModuleCaches.h"
#include "World/DataTyp.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace kyx {

class IClassModuleEditor;
class IEntityInsightEditor;
class IPascalModuleEditor;
class IRefactoringModuleEditor;
class TDesignerInterface;
class TEditSynchronizer;
class TEditorInterface;
class TJarnexEditor;
class TMessagesItem;
class TModuleEditor;
class TModuleItem;
class TSourceLanguage;

// Trace category of module links.
inline constexpr uint32_t ModuleLinkTrace = 2;

// The shared empty module and message list (made on first use, freed by
// FinalizeKyxModLinks): what an unlinked link answers instead of nil.
TModuleItem* NullModule();
TMessagesItem* NullErrors();
void FinalizeKyxModLinks();

class TKyxModuleLink;
// Makes the module editor of a new link (tests hand in a recording editor).
using TModLinkEditorFactory = std::function<std::unique_ptr<TJarnexEditor>(TKyxModuleLink* Link)>;
TModLinkEditorFactory& ModLinkEditorFactory();
void ResetModLinkEditorFactory();

using TModuleOpenedEvent = std::function<void(TObject* Sender, const QString& FileName)>;
using TModuleStateEvent = std::function<void(TObject* Sender, TModuleInfoState State)>;

class TKyxModuleLink : public TObject {
public:
  TKyxModuleLink();
  ~TKyxModuleLink() override;

  // --- queries ---
  TModuleInfo* ModuleInfo() const { return FModuleInfo; }
  TModuleItem* GetModule() const;
  // The current tree, shared: it stays alive for the holder when the cache swaps a new one in.
  // For the null module a holder that owns nothing.
  std::shared_ptr<TModuleItem> GetModulePtr() const;
  TMessagesItem* GetErrors() const;
  TMessagesItem* GetMetricsHints() const;
  int GetInfoID() const;
  int InfoID() const { return GetInfoID(); }
  QString GetModuleID() const;
  TSourceLanguage* GetLanguage() const;
  TModuleEditor* GetModuleEditor() const;
  TModuleEditor* ModuleEditor() const { return GetModuleEditor(); }
  TJarnexEditor* PascalEditor() const { return FPascalEditor.get(); }
  // The module editor as one of its capabilities, or that capability's null editor when the
  // editor lacks it (never nil).
  IClassModuleEditor* AsClassEditor() const;
  IPascalModuleEditor* AsPascalEditor() const;
  IRefactoringModuleEditor* AsRefactoringEditor() const;
  IEntityInsightEditor* AsEntityInsightEditor() const;
  bool GetChangingModule() const { return FChangingModule > 0; }
  bool ChangingModule() const { return GetChangingModule(); }
  bool IsSynchronized() const;
  bool IsModuleDirty() const;
  TEditSynchronizer* Synchronizer() const { return FSynchronizer.get(); }
  TEditorInterface* EditorInterface() const { return FEditorInterface.get(); }
  TDesignerInterface* Designer() const { return FDesigner.get(); }

  // --- switching ---
  // Re-points the link to the entry of FileName (unlinks when there is none); nothing while a
  // batch is open.
  void SwitchToModule(const QString& FileName);
  void SetInfoID(int ID);
  void DropModule();
  // The owner calls it before freeing the link.
  void Destroying();

  virtual void Change();
  virtual bool ForceSynchronization();
  void ManualSynchronize();

  // --- batch hooks (called by the link's synchroniser) ---
  void BeginEdit();
  void EndEdit();
  void CancelEdit();

  TNotifyEvent OnChange;
  TNotifyEvent OnBeginEdit;
  TNotifyEvent OnEndEdit;
  TNotifyEvent OnCancelEdit;
  TNotifyEvent OnModuleChanging;
  TNotifyEvent OnModuleChanged;
  TModuleOpenedEvent OnModuleOpened;
  TModuleStateEvent OnModuleStateChange;

protected:
  // Second construction step: the adapters through the factories below, the module editor
  // and the cache observer. The most derived constructor calls it.
  void Init();
  virtual std::unique_ptr<TDesignerInterface> CreateDesigner();
  virtual std::unique_ptr<TEditorInterface> CreateEditorInterface() = 0;
  virtual std::unique_ptr<TEditSynchronizer> CreateSynchronizer() = 0;
  // Re-choose whatever depends on the module before OnChange (nothing here).
  void FireModuleStateChange(TModuleInfoState State);

private:
  void ReleaseEntry();
  void ModuleStateChanged(TModuleInfo* Info);
  void ModulesChanged(TOperation Operation, int ModuleID);

  TModuleInfo* FModuleInfo = nullptr;
  int FChangingModule = 0;
  std::unique_ptr<TDesignerInterface> FDesigner;
  std::unique_ptr<TEditorInterface> FEditorInterface;
  std::unique_ptr<TEditSynchronizer> FSynchronizer;
  std::unique_ptr<TJarnexEditor> FPascalEditor;
  std::unique_ptr<TModuleObserver> FObserver;
  TSourceLanguage* FLastLanguage = nullptr;
};

}  // namespace kyx
