#include "Editing/TextHost/TextModuleLinks.h"

#include "Editing/ModuleEditors.h"
#include "Editing/TextHost/FakeDesignerInterfaces.h"
#include "Editing/TextHost/TextBufferSynchronizers.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Engine/ModuleExplorers.h"
#include "Engine/ModuleItems.h"
#include "Platform/Rtl/SysUtils.h"

namespace kyx {

namespace {

TModuleEditorFactory DefaultModuleEditorFactory() {
  return [](TModuleItem* Module, TEditSynchronizer* Synchronizer) {
    return std::make_unique<TModuleEditor>(Module, Synchronizer);
  };
}

}  // namespace

TModuleEditorFactory& ModuleEditorFactory() {
  static TModuleEditorFactory factory = DefaultModuleEditorFactory();
  return factory;
}

void ResetModuleEditorFactory() { ModuleEditorFactory() = DefaultModuleEditorFactory(); }

TTextModuleLink::TTextModuleLink(const QString& FileName, const TModuleEditorFactory& Factory)
    : FFileName(FileName),
      FBuffer(std::make_unique<TStringList>()),
      FSynchronizer(std::make_unique<TTextBufferSynchronizer>(FBuffer.get())),
      FEditorInterface(std::make_unique<TTextEditorInterface>(FBuffer.get())),
      FDesigner(std::make_unique<TFakeDesignerInterface>()) {
  KYX_ASSERT(Factory, "Module link without an editor factory");
  FEditorInterface->SetModuleName(FileName);
  FModule = Parse(FMessages);
  ++FParseCount;
  FEditor = Factory(FModule.get(), nullptr);
  KYX_ASSERT(FEditor, "The editor factory made no editor");
  FEditor->SetSynchronizer(FSynchronizer.get());
  FEditor->SetEditorInterface(FEditorInterface.get());
  FEditor->SetDesigner(FDesigner.get());
  FEditor->OnGetModule = [this] { return FModule.get(); };

  FSynchronizer->OnReparse = [this] { Reparse(); };
  FSynchronizer->OnBatchOpened = [this] {
    FEditor->EditResult()->Clear();
    if (OnMoment) OnMoment(lmBatchOpened);
  };
  FSynchronizer->OnBatchClosed = [this](bool Cancelled) {
    if (FReparsePending) Reparse();
    if (OnMoment) OnMoment(Cancelled ? lmBatchCancelled : lmBatchClosed);
  };
  FSynchronizer->OnLinesInserted = [this](int InsPos, int Count) { FEditorInterface->LinesInserted(InsPos, Count); };
  FSynchronizer->OnLinesDeleted = [this](int StartPos, int Count) { FEditorInterface->LinesDeleted(StartPos, Count); };
}

TTextModuleLink::~TTextModuleLink() {
  // The editor goes first: it points at everything else.
  FEditor.reset();
  FSynchronizer->OnReparse = nullptr;
  FSynchronizer->OnBatchOpened = nullptr;
  FSynchronizer->OnBatchClosed = nullptr;
  FSynchronizer->OnLinesInserted = nullptr;
  FSynchronizer->OnLinesDeleted = nullptr;
}

std::shared_ptr<TModuleItem> TTextModuleLink::Parse(TMessagesItem*& Messages) const {
  KYX_ASSERT(ExplorerRegistry, "No explorer registry");
  // As the module cache reads a buffer the IDE opened: an extension no language claims (a
  // ".pp" unit) is read as Pascal.
  std::unique_ptr<TModuleExplorer> explorer =
      ExplorerRegistry->CreateExplorer(ResolveUndefinedLanguage(ExplorerRegistry->ModuleLanguage(FFileName)));
  explorer->Module()->SetFileName(FFileName);
  explorer->Refresh(FBuffer.get());
  Messages = explorer->Errors();
  // The explorer owns the tree; the shared pointer keeps the explorer as long as the tree is
  // read by anyone.
  TModuleItem* module = explorer->Module();
  return std::shared_ptr<TModuleItem>(module, [owner = explorer.release()](TModuleItem*) { delete owner; });
}

void TTextModuleLink::Reparse() {
  // A batch holds the module's tree locked: a parse asked for meanwhile (from a dialog's event
  // loop) waits for the re-parse that closing the batch makes.
  if (FSynchronizer->Editing()) {
    FReparsePending = true;
    return;
  }
  FReparsePending = false;
  TMessagesItem* messages = nullptr;
  std::shared_ptr<TModuleItem> parsed = Parse(messages);
  FMessages = messages;
  FPreviousModule = std::move(FModule);
  FModule = std::move(parsed);
  ++FParseCount;
}

void TTextModuleLink::LoadLines(const QStringList& Lines) {
  KYX_ASSERT(!FSynchronizer->Editing(), "LoadLines inside an edit batch");
  FBuffer->Clear();
  FBuffer->AddStrings(Lines);
  FSynchronizer->ClearUndoState();
  FSynchronizer->MarkDirty();
  FSynchronizer->ForceSynchronization();
}

}  // namespace kyx
