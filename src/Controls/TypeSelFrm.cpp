/*
 * Completes a typed type name and fills the drop-down below it, both from the list that a shared
 * store keeps for one language. The edit reaches that list through Types, which validates it
 * first. The search form sorts a copy, cuts out the run of names that match the search text, puts
 * it in a buffer and sets the row count; the rows then fetch their captions from the buffer by
 * index. List, copy and buffer must therefore agree: a new copy or a clearing voids the buffered
 * run.
 */
#include "Controls/TypeSelFrm.h"

#include "Controls/ComCtrlsEx.h"
#include "Controls/Kyx.SimpleDropDownEdit.h"
#include "Engine/Classifiers.h"
#include "Engine/SourceLanguages.h"
#include "Engine/TypePresets.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/DebugLog.h"

#include <algorithm>

namespace kyx {

namespace {

const QString SWizardHint =
    QStringLiteral("@type name wizard|Suggests type based on entity name,\\N\\Ltype history and Hungarian prefix.");

// The list of a language while the type name stores are started, else nullptr.
TTypeNames* LanguageTypeNames(TSourceLanguageKind Language) {
  if (!TypeNamesStore) return nullptr;
  return &TypeNamesStore->TypeNames(Language);
}

// Stands in for a missing store. One static list serves all callers and is cleared on each call,
// so names added through an earlier reference are gone.
TStringList& NoTypeNames() {
  static TStringList empty;
  empty.Clear();
  return empty;
}

// Sorting, removal of duplicates and the prefix search must all use this one comparison; with
// differing orders the binary search would look in the wrong place.
int CompareNames(const QString& S1, const QString& S2, bool CaseSensitive) {
  return CaseSensitive ? CompareStr(S1, S2) : CompareText(S1, S2);
}

}  // namespace

bool TypeNamesCaseSensitive(TSourceLanguageKind Language) {
  const TSourceLanguage* language = TSourceLanguage::Instance(Language);
  return language && language->CaseSensitive();
}

// --- TTypeNameEdit -----------------------------------------------------------------------------

TTypeNameEdit::TTypeNameEdit(QWidget* Parent)
    : TDropDownEdit(Parent), FLanguage(DefaultLanguage ? DefaultLanguage->LanguageKind() : DefaultLanguageKind) {
  if (FLanguage == lanUndefined) FLanguage = DefaultLanguageKind;
  setPlaceholderText(QStringLiteral("void"));
  WizardBtn().SetHint(SWizardHint);
}

TTypeNameEdit::~TTypeNameEdit() = default;

TDataType TTypeNameEdit::DataType() const { return StrToDataTypeL(FLanguage, text()); }

void TTypeNameEdit::SetDataType(TDataType Value) { setText(DataTypeStrL(FLanguage, Value)); }

TStringList& TTypeNameEdit::Types() const {
  TTypeNames* names = LanguageTypeNames(FLanguage);
  if (!names) return NoTypeNames();
  names->ValidateTypes();
  return names->TypeNames();
}

void TTypeNameEdit::AddTypeToHistory() { AddToTypeNameHistory(text(), FLanguage); }

void TTypeNameEdit::BeforeShowing() { MarkTypesDirty(); }

void TTypeNameEdit::MarkTypesDirty() {
  if (TTypeNames* names = LanguageTypeNames(FLanguage)) names->MarkTypesDirty();
}

QString TTypeNameEdit::GetUserTypeName() {
  QString name;
  if (OnGetUserTypeName) {
    OnGetUserTypeName(name);
    return name;
  }
  // With no handler, an unknown language or one without a "class" kind leaves the name empty, and
  // the wizard click then clears the text.
  if (const TSourceLanguage* language = TSourceLanguage::Instance(FLanguage))
    if (const TClassifierKind* classes = language->ClassifierKind(QStringLiteral("class")))
      name = classes->DefaultAncestor();
  return name;
}

// Tries whole matches before prefixes. With "TStringList" ahead of "TString" in an unsorted list,
// typing "tstring" in a case-insensitive language yields "TString". Local type names match as a
// whole only and are not offered as completions of a prefix.
bool TTypeNameEdit::LookupItem(const QString& AnItem, QString& FullItemText) {
  FullItemText.clear();
  const bool caseSensitive = TypeNamesCaseSensitive(FLanguage);
  const Qt::CaseSensitivity sensitivity = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  for (const QString& name : FLocalTypeNames)
    if (!AnItem.isEmpty() && name.compare(AnItem, sensitivity) == 0) {
      FullItemText = name;
      return true;
    }
  TStringList& types = Types();
  if (!AnItem.isEmpty() && !types.Sorted())
    for (int i = 0; i < types.Count(); ++i)
      if (types.Get(i).compare(AnItem, sensitivity) == 0) {
        FullItemText = types.Get(i);
        return true;
      }
  if (types.Sorted()) {
    int index = 0;
    // Find sets index to the place of AnItem or, on a miss, to where it would be inserted. Names
    // that begin with AnItem sort directly behind that place, so testing the one entry there is
    // enough.
    if (types.Find(AnItem, index)) {
      FullItemText = types.Get(index);
      return true;
    }
    if (index < types.Count() && EntryStartsWith(types.Get(index), AnItem, caseSensitive)) {
      FullItemText = types.Get(index);
      return true;
    }
    return false;
  }
  const int count = types.Count();
  for (int i = 0; i < count; ++i) {
    const QString& name = types.Get(i);
    if (name.size() >= AnItem.size() && EntryStartsWith(name, AnItem, caseSensitive)) {
      FullItemText = name;
      return true;
    }
  }
  return false;
}

TSearchDropDownForm* TTypeNameEdit::CreateSeachForm() { return TBaseForm::Create<TTypeSearchForm>(this); }

void TTypeNameEdit::ValidateLookup() {
  TDropDownEdit::ValidateLookup();
  if (TTypeNames* names = LanguageTypeNames(FLanguage)) names->ValidateTypes();
}

void TTypeNameEdit::DoWizardClick() {
  setText(GetUserTypeName());
  TDropDownEdit::DoWizardClick();
}

// --- TTypeMatchBuffer --------------------------------------------------------------------------

void TTypeMatchBuffer::AppendSortedRun(const std::vector<QString>& Names, size_t First, size_t Last) {
  if (First >= Last) return;
  SetCapacity(Count() + int(Last - First));
  BeginUpdate();
  // Inserting at Count() appends without a search. Nothing here checks order or duplicates, and a
  // later Find relies on both, so the caller must pass names sorted by the buffer's own letter
  // case rule.
  for (size_t i = First; i < Last; ++i) InsertItem(Count(), Names[i], nullptr);
  EndUpdate();
}

// --- TTypeSearchForm ---------------------------------------------------------------------------

TTypeSearchForm::TTypeSearchForm(QWidget* AOwner)
    : TSearchDropDownForm(AOwner), FBuffer(std::make_unique<TTypeMatchBuffer>(false)) {
  setWindowTitle(QStringLiteral(" "));
}

TTypeSearchForm::~TTypeSearchForm() = default;

void TTypeSearchForm::ClearMatches() {
  // Without this reset, the next update with the same bounds would take the emptied buffer for a
  // filled one and show no names.
  FBufferHoldsRun = false;
  if (FBuffer) FBuffer->Clear();
  TSearchDropDownForm::ClearMatches();
}

void TTypeSearchForm::ValidateSortedTypes(TStringList& Types, int Generation, bool CaseSensitive) {
  // The copy is reused while all four keys match. The address tells languages apart that happen to
  // share a generation and a count.
  if (FSortedList == &Types && FSortedGeneration == Generation && FSortedCount == Types.Count() &&
      FSortedCaseSensitive == CaseSensitive)
    return;
  std::vector<QString> names;
  names.reserve(size_t(Types.Count()));
  for (int i = 0; i < Types.Count(); ++i) names.push_back(Types.Get(i));
  // Stable, so that of names equal by the letter case rule the first in store order stays, as
  // the sorted list without duplicates would keep it.
  std::stable_sort(names.begin(), names.end(), [CaseSensitive](const QString& A, const QString& B) {
    return CompareNames(A, B, CaseSensitive) < 0;
  });
  // unique drops neighbours only, hence the sort before it. Without case sensitivity, "integer",
  // "Byte", "Integer" sort to "Byte", "integer", "Integer" and end as "Byte", "integer".
  names.erase(std::unique(names.begin(), names.end(),
                          [CaseSensitive](const QString& A, const QString& B) {
                            return CompareNames(A, B, CaseSensitive) == 0;
                          }),
              names.end());
  FSortedTypes = std::move(names);
  FBufferHoldsRun = false;
  FSortedList = &Types;
  FSortedGeneration = Generation;
  // The count of the source list, not of the copy: after dropped duplicates the copy is shorter,
  // and storing its size would force a new sort on each update.
  FSortedCount = Types.Count();
  FSortedCaseSensitive = CaseSensitive;
}

void TTypeSearchForm::InternalUpdateSearchMatches() {
  TTypeNameEdit* edit = TypeEdit();
  if (!edit) {
    FBufferHoldsRun = false;
    FBuffer->Clear();
    ListView()->Items().SetCount(0);
    return;
  }
  const bool caseSensitive = TypeNamesCaseSensitive(edit->Language());
  TStringList& types = edit->Types();
  const TTypeNames* names = LanguageTypeNames(edit->Language());
  // The generation is read after Types, which may have reloaded the list, so it belongs to the
  // names being copied.
  ValidateSortedTypes(types, names ? names->Generation() : -1, caseSensitive);
  const QString search = SearchText();
  size_t first = 0;
  size_t last = FSortedTypes.size();
  if (!search.isEmpty()) {
    // The names that start with the search text follow one another in the sorted copy,
    // beginning where the search text itself would go.
    const auto from = std::lower_bound(FSortedTypes.begin(), FSortedTypes.end(), search,
                                       [caseSensitive](const QString& Name, const QString& Text) {
                                         return CompareNames(Name, Text, caseSensitive) < 0;
                                       });
    // In "Byte", "TList", "TObject", "Word" the search text "T" gives first 1 and last 3, so two
    // rows. With no match both ends are equal and the run is empty.
    auto to = from;
    while (to != FSortedTypes.end() && EntryStartsWith(*to, search, caseSensitive)) ++to;
    first = size_t(from - FSortedTypes.begin());
    last = size_t(to - FSortedTypes.begin());
  }
  // A text that matches the same names as the last one (the first letter every name starts
  // with) leaves the buffer as it is.
  if (!(FBufferHoldsRun && first == FBufferFirst && last == FBufferLast)) {
    FBuffer->Clear();
    FBuffer->SetCaseSensitive(caseSensitive);
    FBuffer->AppendSortedRun(FSortedTypes, first, last);
    FBufferHoldsRun = true;
    FBufferFirst = first;
    FBufferLast = last;
  }
  ListView()->Items().SetCount(FBuffer->Count());
}

void TTypeSearchForm::InternalListViewData(TObject* Sender, TListItem* Item) {
  Q_UNUSED(Sender);
  const int index = Item->Index();
  if (index >= 0 && index < FBuffer->Count()) {
    Item->SetCaption(FBuffer->Get(index));
  } else {
    OutputDebugStr(QStringLiteral("TTypeSearchForm: a row outside the matches"), 0);
    Item->SetCaption(QStringLiteral("Matches out of sync"));
  }
}

void TTypeSearchForm::LocateText(const QString& Text) {
  int index = 0;
  // On a miss Find leaves the insertion place: with "TList", "TObject", "TPoint" the text "TMap"
  // would go to 1, so row 0 is selected.
  if (!FBuffer->Find(Text, index) && index > 0) --index;
  SelectListItem(index);
}

void InitializeTypeSelFrm() { TFormEx::RegisterUncheckedFormClass(&TTypeSearchForm::staticMetaObject); }

void FinalizeTypeSelFrm() { TFormEx::UnregisterUncheckedFormClass(&TTypeSearchForm::staticMetaObject); }

}  // namespace kyx
