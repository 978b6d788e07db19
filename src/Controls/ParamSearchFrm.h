// The parameter name edit of the parameter wizard: a drop-down edit whose list offers the
// parameters used before, from the language's parameter history. Typing filters the list by the
// beginning of the first parameter's name and never completes the typed text; choosing an
// entry hands the whole remembered parameter to OnSelectParameter.
#pragma once

#include "Controls/DropDownEdits.h"
#include "World/DataTyp.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace kyx {

class TStringList;
class TStrings;

// The name of the language's parameter history: its display name followed by "Parameters"
// ("Object PascalParameters"). Each entry is one parameter's text, the most recent first.
QString ParamsHistoryKey(TSourceLanguageKind Language);
// That history of the history manager.
TStrings& ParamsHistory(TSourceLanguageKind Language);

using TSelectParameterEvent = std::function<void(const QString& ParamText)>;

class TParamDropDownEdit : public TDropDownEdit {
  Q_OBJECT
public:
  // Without a wizard button; Pascal.
  explicit TParamDropDownEdit(QWidget* Parent = nullptr);
  ~TParamDropDownEdit() override;

  TSourceLanguageKind Language() const { return FLanguage; }
  void SetLanguage(TSourceLanguageKind Value) { FLanguage = Value; }

  // Never resolves typed text, so typing never replaces the edit's text.
  bool LookupItem(const QString& AnItem, QString& FullItemText) override;
  // Fires OnSelectParameter.
  void SelectParameter(const QString& Text);

  TSelectParameterEvent OnSelectParameter;

protected:
  TSearchDropDownForm* CreateSeachForm() override;

private:
  TSourceLanguageKind FLanguage = lanPascal;
};

class TParamDropDownForm : public TSearchDropDownForm {
  Q_OBJECT
public:
  explicit TParamDropDownForm(QWidget* AOwner = nullptr);
  ~TParamDropDownForm() override;

  TParamDropDownEdit* ParamEdit() const { return qobject_cast<TParamDropDownEdit*>(SearchEdit()); }
  // The edit's language; Pascal without an edit.
  TSourceLanguageKind Language() const;
  bool IsCaseSensitive() const;
  // The matches: the first parameter's name of each listed entry, and the entry's index in
  // the history.
  const TStringList& Matches() const { return *FMatches; }
  int MatchHistoryIndex(int Row) const;

  void ClearMatches() override;
  // The chosen entry goes to the edit's SelectParameter; the edit's text stays.
  void CommitItem(TListItem* Item) override;
  // Only for a non-empty text: the match named Text, else the first whose name starts with it.
  void LocateText(const QString& Text) override;

protected:
  // Row k shows the whole history entry of match k; "matches out of sync" for a row outside
  // the matches or an entry no longer in the history.
  void InternalListViewData(TObject* Sender, TListItem* Item) override;
  // The history entries that parse to at least one parameter and whose first parameter's
  // name starts with the search text (every such entry for an empty text), in history order.
  void InternalUpdateSearchMatches() override;

private:
  std::unique_ptr<TStringList> FMatches;
  std::vector<int> FHistoryIndexes;
};

}  // namespace kyx
