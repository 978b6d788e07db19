// The options page "Indexer Shortcuts" below "Key bindings": the shortcuts of the source
// indexer's tool bar and menu commands, edited in the bindings list and kept by the data
// module. Without the data module (no indexer window yet) only a hint shows.
#pragma once

#include "Options/Kyx.Options.Frame.h"

#include <memory>

class QLabel;

namespace kyx {

class TActionListDataList;
class TKvKeyBindingsFrame;

class TKyxIndexerShortcutsForm : public TOptionsFrame {
  Q_OBJECT
  Q_PROPERTY(bool SortOnCommand READ SortOnCommand WRITE SetSortOnCommand)
public:
  explicit TKyxIndexerShortcutsForm(QWidget* AParent = nullptr);
  ~TKyxIndexerShortcutsForm() override;

  // The class object of the page ("Indexer Shortcuts", "IndexerShortcuts", below
  // "KeyBindings").
  static TOptionsFrameClass Class();

  // The bindings list (shown only with the data module); SortOnCommand from the form state
  // store.
  void Initialize() override;
  // The shortcuts of the data module's tool bar and visible actions, in that order.
  void LoadSettings() override;
  // The edited shortcuts onto the actions; SortOnCommand into the form state store; the data
  // module saves its shortcuts.
  void ApplySettings() override;

  bool SortOnCommand() const;
  void SetSortOnCommand(bool Value);

  TKvKeyBindingsFrame* KeyBindingsFrame() const { return FKeyBindingsFrame; }
  QLabel* HintPanel() const { return FHintPanel; }

private:
  TActionListDataList& ActionListData();

  TKvKeyBindingsFrame* FKeyBindingsFrame = nullptr;
  QLabel* FHintPanel = nullptr;
  std::unique_ptr<TActionListDataList> FActionListData;
  bool FSortOnCommand = false;
};

}  // namespace kyx
