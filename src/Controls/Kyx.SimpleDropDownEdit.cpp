/*
 * Completes typed text from a string list and shows the entries that start with it in a drop-down
 * list. The edit owns the full list; the form copies the matching entries into its own list and
 * sets the view's row count from it, and the view then asks for captions by row index. Inline
 * completion and the drop-down share one prefix test and the list's case setting.
 */
#include "Controls/Kyx.SimpleDropDownEdit.h"

#include "Controls/ComCtrlsEx.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/DebugLog.h"

namespace kyx {

bool EntryStartsWith(const QString& S, const QString& Prefix, bool CaseSensitive) {
  return S.startsWith(Prefix, CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

TSimpleDropDownEdit::TSimpleDropDownEdit(QWidget* Parent)
    : TDropDownEdit(Parent), FItems(std::make_unique<TStringList>()) {
  SetWizardVisible(false);
  FItems->OnChange = [this](TObject*) { LeftButton().SetVisible(FItems->Count() > 0); };
}

// The handler reads FItems through this, so it is detached before the list is destroyed.
TSimpleDropDownEdit::~TSimpleDropDownEdit() { FItems->OnChange = nullptr; }

bool TSimpleDropDownEdit::LookupItem(const QString& AnItem, QString& FullItemText) {
  FullItemText.clear();
  const bool caseSensitive = FItems->CaseSensitive();
  if (FItems->Sorted()) {
    int index = 0;
    if (FItems->Find(AnItem, index)) {
      FullItemText = FItems->Get(index);
      return true;
    }
    // A failed Find leaves the insertion point in index, where the first longer entry would stand:
    // for "Be" in Alpha, Beta, Gamma it is 1, giving Beta.
    if (index < FItems->Count() && EntryStartsWith(FItems->Get(index), AnItem, caseSensitive)) {
      FullItemText = FItems->Get(index);
      return true;
    }
    return false;
  }
  // Unsorted, the first prefix match in list order wins, even over a later exact one: "Be" in
  // Beta, Be gives Beta.
  for (int i = 0; i < FItems->Count(); ++i)
    if (EntryStartsWith(FItems->Get(i), AnItem, caseSensitive)) {
      FullItemText = FItems->Get(i);
      return true;
    }
  return false;
}

TSearchDropDownForm* TSimpleDropDownEdit::CreateSeachForm() {
  auto* form = TBaseForm::Create<TSimpleDropDownForm>(this);
  return form;
}

TSimpleDropDownForm::TSimpleDropDownForm(QWidget* AOwner)
    : TSearchDropDownForm(AOwner), FMatches(std::make_unique<TStringList>()) {
  setWindowTitle(QStringLiteral("SimpleDropDownForm"));
}

TSimpleDropDownForm::~TSimpleDropDownForm() = default;

void TSimpleDropDownForm::ClearMatches() {
  TSearchDropDownForm::ClearMatches();
  if (FMatches) FMatches->Clear();
}

void TSimpleDropDownForm::InternalUpdateSearchMatches() {
  FMatches->Clear();
  TSimpleDropDownEdit* edit = DropDownEdit();
  if (!edit) {
    ListView()->Items().SetCount(0);
    return;
  }
  const TStringList& items = edit->Items();
  // These settings must precede the Add calls, which order entries and treat duplicates by them.
  FMatches->SetDuplicates(items.Duplicates());
  FMatches->SetSorted(items.Sorted());
  FMatches->SetCaseSensitive(items.CaseSensitive());
  const QString search = SearchText();
  for (int i = 0; i < items.Count(); ++i)
    if (search.isEmpty() || EntryStartsWith(items.Get(i), search, items.CaseSensitive())) FMatches->Add(items.Get(i));
  ListView()->Items().SetCount(FMatches->Count());
}

void TSimpleDropDownForm::InternalListViewData(TObject* Sender, TListItem* Item) {
  Q_UNUSED(Sender);
  const int index = Item->Index();
  if (index >= 0 && index < FMatches->Count()) {
    Item->SetCaption(FMatches->Get(index));
  } else {
    OutputDebugStr(QStringLiteral("TSimpleDropDownForm: a row outside the matches"), 0);
    Item->SetCaption(QStringLiteral("Matches out of sync"));
  }
}

void TSimpleDropDownForm::LocateText(const QString& Text) {
  int index = 0;
  // Without an exact hit, the row before the insertion point is taken: in sorted Alpha, Gamma,
  // "Beta" gives 1, then 0.
  if (!FMatches->Find(Text, index) && index > 0) --index;
  SelectListItem(index);
}

}  // namespace kyx
