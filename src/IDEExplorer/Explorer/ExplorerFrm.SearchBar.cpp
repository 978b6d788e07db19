// The explorer frame's member search bar: the keys of its edit and how it hands over to the
// member list and the editor, its completion history, the automatic clearing (by the views,
// by the editor through the clear timer), the switch to the module search node, and the
// shared search bar options the member list is matched with.
#include "IDEExplorer/Explorer/ExplorerFrm.h"

#include "Controls/ASListView.h"
#include "Controls/ASTreeView.h"
#include "Controls/Kyx.AutoCompleteEdit.h"
#include "Controls/Kyx.SearchBars.h"
#include "Controls/StdPopups.h"
#include "Editing/EditorInterfaces.h"
#include "IDEExplorer/Explorer/MembersViewBuilders.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.h"
#include "Platform/Vcl/ComCtrls.TreeView.h"
#include "World/AppExceptions.h"
#include "World/Kyx.HistoryManager.h"
#include "World/Timers.h"

#include <QAbstractItemView>
#include <QListView>
#include <QTreeView>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace kyx {

namespace {

// The keys the bar handles itself: no window shortcut (the contents' Enter, for one) takes
// them first.
bool IsSearchBarKey(const QKeyEvent& Event) {
  switch (Event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down:
      return true;
    case Qt::Key_End:
      return Event.modifiers().testFlag(Qt::ControlModifier);
    default:
      return false;
  }
}

// A pop-up menu that opens over the bar (its own, for one) neither leaves nor enters it.
bool IsControlFocusChange(const QFocusEvent& Event) { return Event.reason() != Qt::PopupFocusReason; }

TShiftState ShiftOf(Qt::KeyboardModifiers Modifiers) {
  TShiftState Shift;
  if (Modifiers.testFlag(Qt::ShiftModifier)) Shift += ssShift;
  if (Modifiers.testFlag(Qt::AltModifier)) Shift += ssAlt;
  if (Modifiers.testFlag(Qt::ControlModifier)) Shift += ssCtrl;
  return Shift;
}

// Carries the events of the search edit and the mouse-ups of the views' viewports to the
// frame's handlers. No exception leaves a handler.
class TSearchBarEvents : public QObject {
public:
  TSearchBarEvents(TKvExplorerForm* Frame, QWidget* Edit) : QObject(Frame), FFrame(Frame), FEdit(Edit) {}

  // Mouse-ups over Viewport count as mouse-ups of View.
  void AddView(QObject* View, QWidget* Viewport) {
    if (!Viewport) return;
    FViews.push_back({View, Viewport});
    Viewport->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched == FEdit) return EditEvent(Event);
    if (Event->type() == QEvent::MouseButtonRelease) {
      for (const auto& [View, Viewport] : FViews) {
        if (Viewport != Watched) continue;
        const auto* Mouse = static_cast<QMouseEvent*>(Event);
        GuardedCall([&] { FFrame->AutoClearMouseUpHandler(View, Mouse->button(), ShiftOf(Mouse->modifiers())); });
        break;
      }
    }
    return QObject::eventFilter(Watched, Event);
  }

private:
  bool EditEvent(QEvent* Event) {
    switch (Event->type()) {
      case QEvent::ShortcutOverride:
        if (IsSearchBarKey(*static_cast<QKeyEvent*>(Event))) Event->accept();
        return false;
      case QEvent::KeyPress: {
        auto* KeyEvent = static_cast<QKeyEvent*>(Event);
        uint16_t Key = 0;
        TShiftState Shift;
        KeyEventToKey(*KeyEvent, Key, Shift);
        const uint16_t Original = Key;
        GuardedCall([&] { FFrame->MemberSearchEditKeyDown(Key, Shift); });
        bool Swallowed = Original != 0 && Key == 0;
        const QString Typed = KeyEvent->text();
        if (!Swallowed && Typed.size() == 1) {
          QChar Char = Typed.at(0);
          FFrame->MemberSearchEditKeyPress(Char);
          Swallowed = Char.isNull();
        }
        if (Swallowed) {
          Event->accept();
          return true;
        }
        return false;
      }
      case QEvent::FocusIn:
        if (IsControlFocusChange(*static_cast<QFocusEvent*>(Event)))
          GuardedCall([&] { FFrame->MemberSearchEditEnter(); });
        return false;
      case QEvent::FocusOut:
        if (IsControlFocusChange(*static_cast<QFocusEvent*>(Event)))
          GuardedCall([&] { FFrame->MemberSearchEditExit(); });
        return false;
      default:
        return false;
    }
  }

  TKvExplorerForm* FFrame;
  QWidget* FEdit;
  std::vector<std::pair<QObject*, QWidget*>> FViews;
};

}  // namespace

// --- wiring ---------------------------------------------------------------------------------

void TKvExplorerForm::WireSearchBar() {
  auto* Events = new TSearchBarEvents(this, FMemberSearchEdit);
  FSearchBarEvents = Events;
  FMemberSearchEdit->installEventFilter(Events);
  Events->AddView(FContentsTree, FContentsTree->viewport());
  if (QAbstractItemView* View = FDetailsList->ReportView()) Events->AddView(FDetailsList, View->viewport());
  if (QAbstractItemView* View = FDetailsList->ListFlowView()) Events->AddView(FDetailsList, View->viewport());
  connect(FMemberSearchEdit, &QLineEdit::textChanged, this,
          [this] { GuardedCall([this] { MemberSearchEditChange(); }); });
  SetControlPopupMenu(FMemberSearchEdit, new TSearchEditPopupMenu(FMemberSearchEdit));
  FClearMemberSearchTimer->OnTimer = [this](TTimerPoolComponent*) { ClearMemberSearchTimerTimer(); };
  if (TCustomAction* A = FindAction(QStringLiteral("FocusSearchBarAction")))
    A->OnExecute = [this](TObject*) { FocusSearchBarActionExecute(); };
  FSearchBarObserver = new TSearchBarOptionsObserver(this);
  // The other observers hear of the change even when this one's re-filter fails.
  FSearchBarObserver->OnChange = [this](TObject*) { GuardedCall([this] { SearchBarOptionsChanged(); }); };
}

void TKvExplorerForm::ReleaseSearchBar() {
  delete FSearchBarObserver;
  FSearchBarObserver = nullptr;
  // The edit and the views may still send events while they go: nobody hears them now.
  delete FSearchBarEvents;
  FSearchBarEvents = nullptr;
}

TSearchBarMatchOptions TKvExplorerForm::MemberSearchOptions() const {
  TSearchBarMatchOptions Result;
  if (const TSearchBarOptions* Options = SearchBarOptions()) {
    Result.CaseSensitive = Options->CaseSensitive();
    Result.SubStrings = Options->SubStrings();
  }
  return Result;
}

void TKvExplorerForm::SearchBarOptionsChanged() { FilterChange(this); }

// --- typing and keys ------------------------------------------------------------------------

QString TKvExplorerForm::GetMemberSearchText() const {
  return FMemberSearchEdit ? FMemberSearchEdit->text() : QString();
}

void TKvExplorerForm::MemberSearchEditChange() {
  if (FDestroying) return;
  // Searching and rearranging exclude each other.
  if (!GetMemberSearchText().isEmpty() && FRearrangeMode != xrmDisabled)
    SearchSwitchesRearrangeOff();
  else
    FilterChange(this);
  UpdateClearMemberSearchTimer();
}

void TKvExplorerForm::SearchSwitchesRearrangeOff() {
  FRearrangeMode = xrmDisabled;
  for (const char* Name : {"RearrangeModeAction", "RearrangeImplModeAction"})
    if (TCustomAction* A = FindAction(QLatin1StringView(Name))) A->SetChecked(false);
  for (const char* Name : {"MoveUpAction", "MoveDownAction"})
    if (TCustomAction* A = FindAction(QLatin1StringView(Name))) A->SetVisible(false);
  FilterChange(this);
}

void TKvExplorerForm::MemberSearchEditKeyPress(QChar& Key) {
  // Neither a beep nor an inserted character.
  if (Key.unicode() == 13 || Key.unicode() == 27) Key = QChar();
}

bool TKvExplorerForm::IsFirstItemIgnored() const {
  if (FDetails->Count() < 2) return false;
  // The row's own name: message rows have no item.
  return !FDetails->Rows(0)->Name.toUpper().contains(GetMemberSearchText().toUpper());
}

void TKvExplorerForm::SelectListItem(int Index) {
  if (Index < 0 || Index >= FDetailsList->Items().Count()) return;
  // Selected and focused alone; the owner-data row is fetched afresh for each use.
  FDetailsList->SetItemIndex(Index);
  FDetailsList->SetItemFocused(FDetailsList->Items().Item(Index));
  FDetailsList->Items().Item(Index)->MakeVisible();
}

void TKvExplorerForm::MemberSearchEditKeyDown(uint16_t& Key, TShiftState Shift) {
  const auto FocusList = [this] {
    if (FDetailsList->isEnabled() && FDetailsList->isVisible()) FDetailsList->setFocus();
  };
  switch (Key) {
    case VK_RETURN: {
      Key = 0;
      PushSearchHistory();
      int IgnoreFirst = IsFirstItemIgnored() ? 1 : 0;
      if (FDetailsList->Selected())
        IgnoreFirst = 0;
      else
        SelectListItem(IgnoreFirst);
      const int Count = FDetailsList->Items().Count();
      if (Count >= 1 && Count <= 1 + IgnoreFirst) {
        // A single candidate: straight to it.
        if (Shift.Contains(ssShift) || Shift.Contains(ssAlt))
          LocateDeclActionExecute();
        else
          LocateImplActionExecute();
      } else if (Count > 1 + IgnoreFirst) {
        FocusList();
      }
      break;
    }
    case VK_ESCAPE:
      if (!Shift.IsEmpty()) break;
      Key = 0;
      if (!GetMemberSearchText().isEmpty()) {
        // The change handler runs with the cleared text.
        FMemberSearchEdit->clear();
      } else {
        LocateEditorPos(true, nullptr, false);
        FocusList();
      }
      break;
    case VK_END:
      if (!Shift.Contains(ssCtrl)) break;
      Key = 0;
      PushSearchHistory();
      if (!FDetailsList->Selected()) SelectListItem(FDetailsList->Items().Count() - 1);
      FocusList();
      break;
    case VK_UP:
    case VK_DOWN:
      Key = 0;
      PushSearchHistory();
      if (!FDetailsList->Selected()) SelectListItem(IsFirstItemIgnored() ? 1 : 0);
      FocusList();
      break;
    default:
      break;
  }
}

void TKvExplorerForm::MemberSearchEditEnter() {
  Trace(QStringLiteral("MemberSearchEditEnter"));
  if (GetMemberSearchText().isEmpty() && JarnexOptions()->AutoModuleSearch()) SelectSearchResults();
}

void TKvExplorerForm::MemberSearchEditExit() {
  PushSearchHistory();
  Trace(QStringLiteral("MemberSearchEditExit"));
}

void TKvExplorerForm::PushSearchHistory() {
  if (!FMemberSearchEdit) return;
  kyx::AddToHistory(FMemberSearchEdit->text(), FMemberSearchEdit->Lookup(), defHistorySize);
}

// --- automatic clearing ---------------------------------------------------------------------

void TKvExplorerForm::AutoClearMemberSearchBar(QObject* Source) {
  if (!FMemberSearchEdit || FDestroying || GetMemberSearchText().isEmpty()) return;
  const TSearchBarSources Sources = JarnexOptions()->AutoClearSearchBar();
  const bool Clear = Source == this || (Source == FDetailsList && Sources.Contains(sbsDetails)) ||
                     (Source == FContentsTree && Sources.Contains(sbsContents) && !IsSearchResultsSelected());
  if (Clear) FMemberSearchEdit->clear();
}

void TKvExplorerForm::AutoClearMouseUpHandler(QObject* Sender, Qt::MouseButton Button, TShiftState Shift) {
  if (Button == Qt::LeftButton && Shift.IsEmpty()) AutoClearMemberSearchBar(Sender);
}

void TKvExplorerForm::UpdateClearMemberSearchTimer() {
  if (!FClearMemberSearchTimer) return;
  const bool Wanted = JarnexOptions()->AutoClearSearchBar().Contains(sbsEditor) && !GetMemberSearchText().isEmpty();
  if (Wanted == FClearMemberSearchTimer->Enabled()) return;
  FClearMemberSearchTimer->SetEnabled(Wanted);
  Trace(QStringLiteral("ClearMemberSearchTimer.Enabled = %1")
            .arg(Wanted ? QStringLiteral("True") : QStringLiteral("False")));
}

void TKvExplorerForm::ClearMemberSearchTimerTimer() {
  if (FDestroying) return;
  GuardedCall([this] {
    // Going back to the editor ends the search.
    if (JarnexOptions()->AutoClearSearchBar().Contains(sbsEditor))
      if (TEditorInterface* Editor = GetEditorInterface(); Editor && Editor->IsEditorFocused())
        AutoClearMemberSearchBar(this);
    // The option may have gone meanwhile: the timer stops when nothing is pending.
    UpdateClearMemberSearchTimer();
  });
}

// --- module search and focus ----------------------------------------------------------------

bool TKvExplorerForm::SelectSearchResults() {
  for (int I = 0; I < FContentsTree->topLevelItemCount(); ++I) {
    auto* Node = static_cast<TTreeNode*>(FContentsTree->topLevelItem(I));
    const auto* Item = static_cast<const TCodeItem*>(Node->Data());
    if (!Item) break;
    if (GetCustomItemKind(Item) != xckSearchResults) continue;
    if (FContentsTree->Selected() == Node) return false;
    FContentsTree->SetSelected(Node);
    MakeNodeVisible(Node);
    return true;
  }
  return false;
}

bool TKvExplorerForm::IsSearchResultsSelected() const {
  TTreeNode* Node = FContentsTree->Selected();
  return Node && GetCustomItemKind(static_cast<const TCodeItem*>(Node->Data())) == xckSearchResults;
}

void TKvExplorerForm::FocusSearchBar() {
  if (FMemberSearchEdit && FMemberSearchEdit->isEnabled() && FMemberSearchEdit->isVisible())
    FMemberSearchEdit->setFocus();
}

void TKvExplorerForm::FocusSearchBarActionExecute() { FocusSearchBar(); }

void TKvExplorerForm::StartModuleSearch() {
  SelectSearchResults();
  FocusSearchBar();
}

}  // namespace kyx
