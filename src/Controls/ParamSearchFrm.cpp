/*
 * Offers remembered parameters in a drop-down list filtered by name. Each refresh parses the
 * language's history entries and fills two parallel lists, the matching names and their history
 * indexes; the list view then asks for its rows one by one, and a row's index leads back to the
 * full history text. Committing a row passes that text through the edit to its OnSelectParameter
 * handler. The two lists have to change together, or rows would show the wrong entries.
 */
#include "Controls/ParamSearchFrm.h"

#include "Controls/ComCtrlsEx.h"
#include "Controls/Kyx.SimpleDropDownEdit.h"
#include "Controls/TypeSelFrm.h"
#include "Engine/ParamLists.h"
#include "Platform/Rtl/Classes.h"
#include "World/DebugLog.h"
#include "World/Kyx.HistoryManager.h"

namespace kyx {

QString ParamsHistoryKey(TSourceLanguageKind Language) {
  return SourceLanguageName(Language) + QStringLiteral("Parameters");
}

TStrings& ParamsHistory(TSourceLanguageKind Language) { return HistoryManager().GetHistory(ParamsHistoryKey(Language)); }

// --- TParamDropDownEdit ------------------------------------------------------------------------

TParamDropDownEdit::TParamDropDownEdit(QWidget* Parent) : TDropDownEdit(Parent) { SetWizardVisible(false); }

TParamDropDownEdit::~TParamDropDownEdit() = default;

// Reports no match and clears FullItemText, whatever was typed.
bool TParamDropDownEdit::LookupItem(const QString& AnItem, QString& FullItemText) {
  Q_UNUSED(AnItem);
  FullItemText.clear();
  return false;
}

void TParamDropDownEdit::SelectParameter(const QString& Text) {
  if (OnSelectParameter) OnSelectParameter(Text);
}

TSearchDropDownForm* TParamDropDownEdit::CreateSeachForm() { return TBaseForm::Create<TParamDropDownForm>(this); }

// --- TParamDropDownForm ------------------------------------------------------------------------

TParamDropDownForm::TParamDropDownForm(QWidget* AOwner)
    : TSearchDropDownForm(AOwner), FMatches(std::make_unique<TStringList>()) {
  setWindowTitle(QStringLiteral("ParamDropDownForm"));
}

TParamDropDownForm::~TParamDropDownForm() = default;

TSourceLanguageKind TParamDropDownForm::Language() const {
  const TParamDropDownEdit* edit = ParamEdit();
  return edit ? edit->Language() : lanPascal;
}

bool TParamDropDownForm::IsCaseSensitive() const { return TypeNamesCaseSensitive(Language()); }

int TParamDropDownForm::MatchHistoryIndex(int Row) const {
  return Row >= 0 && Row < int(FHistoryIndexes.size()) ? FHistoryIndexes[size_t(Row)] : -1;
}

void TParamDropDownForm::ClearMatches() {
  if (FMatches) FMatches->Clear();
  FHistoryIndexes.clear();
  TSearchDropDownForm::ClearMatches();
}

void TParamDropDownForm::InternalUpdateSearchMatches() {
  // Both lists start empty and grow in step. If entries 0 and 2 match and entry 1 does not parse,
  // FHistoryIndexes is {0, 2} and row 1 shows history entry 2.
  FMatches->Clear();
  FHistoryIndexes.clear();
  const bool caseSensitive = IsCaseSensitive();
  FMatches->SetCaseSensitive(caseSensitive);
  const TSourceLanguageKind language = Language();
  const TStrings& history = ParamsHistory(language);
  const QString search = SearchText();
  for (int i = 0; i < history.Count(); ++i) {
    QString name;
    try {
      const std::unique_ptr<TParamList> params = CreateParamListL(history.Get(i), language);
      // An entry that parses to an empty list has no First() to take a name from.
      if (params->Count() == 0) continue;
      name = params->First()->Name();
    } catch (const Exception&) {
      continue;  // an entry that is no parameter is never offered
    }
    if (!search.isEmpty() && !EntryStartsWith(name, search, caseSensitive)) continue;
    FMatches->Add(name);
    FHistoryIndexes.push_back(i);
  }
  // Only the number of rows is set; InternalListViewData supplies the captions on demand.
  ListView()->Items().SetCount(FMatches->Count());
}

void TParamDropDownForm::InternalListViewData(TObject* Sender, TListItem* Item) {
  Q_UNUSED(Sender);
  const TStrings& history = ParamsHistory(Language());
  const int index = MatchHistoryIndex(Item->Index());
  // The history is read anew for each row and may have become shorter since the matches were
  // collected, so the index is checked against its present count.
  if (index >= 0 && index < history.Count()) {
    Item->SetCaption(history.Get(index));
  } else {
    OutputDebugStr(QStringLiteral("TParamDropDownForm: a row outside the matches"), 0);
    Item->SetCaption(QStringLiteral("matches out of sync"));
  }
}

void TParamDropDownForm::LocateText(const QString& Text) {
  if (Text.isEmpty()) return;
  const bool caseSensitive = IsCaseSensitive();
  int found = -1;
  // An exact match wins over an earlier one that merely starts with Text: for the matches "AB" and
  // "A", the text "A" selects row 1. The second loop runs only if this one finds nothing.
  for (int i = 0; i < FMatches->Count() && found < 0; ++i)
    if (FMatches->Get(i).compare(Text, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0) found = i;
  for (int i = 0; i < FMatches->Count() && found < 0; ++i)
    if (EntryStartsWith(FMatches->Get(i), Text, caseSensitive)) found = i;
  if (found >= 0) SelectListItem(found);
}

void TParamDropDownForm::CommitItem(TListItem* Item) {
  // The caption is the whole history entry, not just the name that was matched.
  if (TParamDropDownEdit* edit = ParamEdit()) edit->SelectParameter(Item->Caption());
}

}  // namespace kyx
