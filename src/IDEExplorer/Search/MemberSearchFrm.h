// The member search bar of the editor tool bar: typing a (partial) name lists the matching
// members and types of the unit in the active editor, grouped under their classes, plus the
// unit's TODO items; selecting a row moves the editor to that declaration or line.
//
// The rows point into one parsed tree of the unit. The window keeps that tree alive with its
// rows (the module cache entry's shared tree), so a key or a selection between a background
// re-parse and the tracker's report of it reads the old tree, never freed memory; the report
// rebuilds the rows on the new tree.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Controls/Kyx.SearchBars.h"
#include "Platform/Vcl/ActnList.h"

#include <QString>
#include <memory>
#include <vector>

class QWidget;

namespace kyx {

class TCodeItem;
class TDisplayCache;
struct TCacheItem;
class TMessagesItem;
class TModuleItem;
class TToolBar;
class TTopModuleObserver;

// The member search edit's hint.
inline constexpr QStringView SMemberSearchHint = u"@Member Search bar|Enter (partial) name to search entity in module.";

class TMemberSearchEdit : public TCustomSearchEdit {
  Q_OBJECT
public:
  explicit TMemberSearchEdit(QWidget* Parent = nullptr);
  ~TMemberSearchEdit() override;

  // Focuses the editor of the top module link.
  void FocusEditorView() override;

protected:
  TCustomSearchForm* CreateSearchForm() override;
  // Entering the bar and every key re-parse the active unit first when it is out of date, so
  // the list reflects the current text.
  void DoEnter() override;
  void keyPressEvent(QKeyEvent* Event) override;
};

// The containers of one parsed tree as the member search lists them, made once per tree so
// that a keystroke only compares: the class-like types in the unit's order and, for a Pascal
// unit, the unit itself last; each with its direct children of every kind a filter can hold,
// sorted by name, without the implementation twins of declared routines; every name also
// folded. Holds the tree.
class TMemberSearchIndex {
public:
  struct TEntry {
    TCodeItem* Item;
    QString Folded;
  };
  struct TContainer {
    TEntry Self;
    std::vector<TEntry> Children;
  };

  explicit TMemberSearchIndex(std::shared_ptr<TModuleItem> AModule);
  const std::shared_ptr<TModuleItem>& Module() const { return FModule; }
  const std::vector<TContainer>& Containers() const { return FContainers; }
  // The kinds of every filter action.
  static TCodeItems AllMemberKinds();

private:
  std::shared_ptr<TModuleItem> FModule;
  std::vector<TContainer> FContainers;
};

// The code rows of the member search, appended to Rows: each container when its name matches
// or before its first listed child (nesting 0), then its children of the Filter's kinds whose
// names match (nesting 1). AnyText lists everything; otherwise names match MatchText (folded
// unless CaseSensitive). The rows hold their item and nesting only (FillMemberSearchRow fills
// the rest).
void BuildMemberSearchRows(const TMemberSearchIndex& Index, TCodeItems Filter, const QString& MatchText, bool AnyText,
                           bool CaseSensitive, bool SubStrings, TDisplayCache& Rows);

// Fills a row of BuildMemberSearchRows (text, images) the first time the list shows it; a
// procedure shows the procedure image.
void FillMemberSearchRow(TCacheItem& Row);

// The top module link re-parses the active unit when it is out of date; nothing without a
// tracker.
void ForceTopModuleSynchronization();

class TKyxMemberSearchForm : public TCustomSearchForm {
  Q_OBJECT
  Q_PROPERTY(QString CustomFormState READ CustomFormStateText WRITE SetCustomFormStateText)
public:
  explicit TKyxMemberSearchForm(QWidget* AOwner = nullptr);
  ~TKyxMemberSearchForm() override;

  TToolBar* FilterBar() const { return FFilterBar; }
  TAction* FieldFilter() const { return FFieldFilter; }
  TAction* MethodFilter() const { return FMethodFilter; }
  TAction* PropertyFilter() const { return FPropertyFilter; }
  TAction* EventFilter() const { return FEventFilter; }
  TAction* ResClauseFilter() const { return FResClauseFilter; }
  TAction* ProcedureFilter() const { return FProcedureFilter; }
  TAction* DelegateFilter() const { return FDelegateFilter; }
  TAction* TypeFilter() const { return FTypeFilter; }
  TAction* TodoFilter() const { return FTodoFilter; }

  // The kinds of the checked actions; setting checks the actions whose kinds are in the set
  // and refilters once.
  TCodeItems MemberFilter() const;
  void SetMemberFilter(TCodeItems Value);
  static TCodeItems DefaultMemberFilter();

  // The custom window state: "members" (the filter as a set text of kind names) and
  // "todo-items" (Boolean), as name=value lines.
  QString CustomFormStateText() const;
  void SetCustomFormStateText(const QString& Value);

  // The rows: the display rows of the code items, then the TODO messages.
  TDisplayCache* SearchMatches() const { return FSearchMatches.get(); }
  TMessagesItem* TodoItems() const { return FTodoItems.get(); }
  // The tree the rows point into (held for as long as they do).
  const std::shared_ptr<TModuleItem>& RowsModule() const { return FRowsModule; }
  // Whether the tracker's observer listens (only while the window is shown).
  bool ObservingModule() const;

  void ListViewData(TObject* Sender, TListItem* Item) override;
  void AdjustItemBackGndColor(TListItem* Item, TColor& BkColor) override;
  void ClearMatches() override;
  bool IsFirstItemIgnored() override;
  void NavigateToItem(TListItem* Item) override;
  void UpdateSearchMatches() override;
  void RestorePlacement() override;
  void SavePlacement() override;

protected:
  void InitImages() override;
  void RecalcToolbarSizes() override;
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;
  bool event(QEvent* Event) override;

private:
  TAction* NewFilterAction(const char* Name, const QString& Caption, int ImageIndex);
  void FilterExecute();
  void StartModuleObserver();
  void StopModuleObserver();
  // Builds the rows into the caches (the list count is set by the caller).
  void BuildRows();
  void ResizeFilterBar();

  TActionList* FActions = nullptr;
  TToolBar* FFilterBar = nullptr;
  TAction* FFieldFilter = nullptr;
  TAction* FMethodFilter = nullptr;
  TAction* FPropertyFilter = nullptr;
  TAction* FEventFilter = nullptr;
  TAction* FResClauseFilter = nullptr;
  TAction* FProcedureFilter = nullptr;
  TAction* FDelegateFilter = nullptr;
  TAction* FTypeFilter = nullptr;
  TAction* FTodoFilter = nullptr;
  int32_t FFilterLock = 0;
  std::unique_ptr<TTopModuleObserver> FModuleObserver;
  std::unique_ptr<TDisplayCache> FSearchMatches;
  std::unique_ptr<TMessagesItem> FTodoItems;
  std::shared_ptr<TModuleItem> FRowsModule;
  std::unique_ptr<TMemberSearchIndex> FIndex;
  TCustomImageList* FImages = nullptr;
};

// The factory of the editor tool bar builder's member search edit: installed at start-up,
// removed at shut-down; the form class is registered with the unchecked form classes.
void InitializeMemberSearchBar();
void FinalizeMemberSearchBar();

}  // namespace kyx
