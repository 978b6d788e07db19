// The headless module link: one text buffer with everything the IDE adapter keeps for a
// tracked buffer. It owns the buffer, its synchroniser, the editor view over it, a fake form
// designer, the parses and one module editor made by the module editor factory. The editor's
// OnGetModule always answers the newest parse. When an outermost batch opens the link clears
// the editor's edit result; when it closes or is cancelled the synchroniser re-parses the
// buffer, so the edit result is read against the new model; each moment is reported through
// OnMoment.
#pragma once

#include "World/DataTyp.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

namespace kyx {

class TEditSynchronizer;
class TFakeDesignerInterface;
class TModuleEditor;
class TMessagesItem;
class TModuleItem;
class TStringList;
class TStrings;
class TTextBufferSynchronizer;
class TTextEditorInterface;

// Makes the module editor of a link: each layer of the editor chain installs its newest
// class, so that commands run on the class the IDE would create.
using TModuleEditorFactory = std::function<std::unique_ptr<TModuleEditor>(TModuleItem* Module,
                                                                          TEditSynchronizer* Synchronizer)>;
// The factory new links use; by default a plain TModuleEditor.
TModuleEditorFactory& ModuleEditorFactory();
void ResetModuleEditorFactory();

enum TModuleLinkMoment : uint8_t { lmBatchOpened, lmBatchClosed, lmBatchCancelled };

class TTextModuleLink {
public:
  // An empty buffer for a module of FileName (its extension picks the language's parser);
  // made through the current ModuleEditorFactory and parsed once.
  explicit TTextModuleLink(const QString& FileName, const TModuleEditorFactory& Factory = ModuleEditorFactory());
  ~TTextModuleLink();
  TTextModuleLink(const TTextModuleLink&) = delete;
  TTextModuleLink& operator=(const TTextModuleLink&) = delete;

  // Replaces the buffer's lines (outside a batch) and re-parses.
  void LoadLines(const QStringList& Lines);
  // Parses the buffer now; the previous parse is kept until the next one. Inside an edit batch
  // the tree stays: the parse waits for the batch's close.
  void Reparse();

  const QString& FileName() const { return FFileName; }
  TStringList* Buffer() const { return FBuffer.get(); }
  TTextBufferSynchronizer* Synchronizer() const { return FSynchronizer.get(); }
  TTextEditorInterface* EditorInterface() const { return FEditorInterface.get(); }
  TFakeDesignerInterface* Designer() const { return FDesigner.get(); }
  TModuleEditor* Editor() const { return FEditor.get(); }
  // The newest parse; held through shared ownership, so that whoever reads it keeps it.
  std::shared_ptr<TModuleItem> Module() const { return FModule; }
  // How many parses the link made.
  int ParseCount() const { return FParseCount; }
  // The messages of the newest parse.
  TMessagesItem* ParseMessages() const { return FMessages; }

  std::function<void(TModuleLinkMoment Moment)> OnMoment;

private:
  // Parses the buffer; Messages receives the parse's messages (they live as long as the tree).
  std::shared_ptr<TModuleItem> Parse(TMessagesItem*& Messages) const;

  QString FFileName;
  std::unique_ptr<TStringList> FBuffer;
  std::unique_ptr<TTextBufferSynchronizer> FSynchronizer;
  std::unique_ptr<TTextEditorInterface> FEditorInterface;
  std::unique_ptr<TFakeDesignerInterface> FDesigner;
  std::shared_ptr<TModuleItem> FModule;
  std::shared_ptr<TModuleItem> FPreviousModule;
  TMessagesItem* FMessages = nullptr;
  std::unique_ptr<TModuleEditor> FEditor;
  int FParseCount = 0;
  // A parse was asked for inside a batch: closing the batch makes it.
  bool FReparsePending = false;
};

}  // namespace kyx
