// The drop-down edit over a plain string list.
#pragma once

#include "Controls/DropDownEdits.h"

namespace kyx {

class TStringList;
class TSimpleDropDownForm;

class TSimpleDropDownEdit : public TDropDownEdit {
  Q_OBJECT
public:
  explicit TSimpleDropDownEdit(QWidget* Parent = nullptr);
  ~TSimpleDropDownEdit() override;

  // The entries; while they hold none, the drop-down button is hidden.
  TStringList& Items() { return *FItems; }
  const TStringList& Items() const { return *FItems; }

  // Sorted Items: the sorted search, else the entry at the insertion position when it starts
  // with AnItem; unsorted: the first entry in list order that starts with AnItem.
  bool LookupItem(const QString& AnItem, QString& FullItemText) override;

protected:
  TSearchDropDownForm* CreateSeachForm() override;

private:
  std::unique_ptr<TStringList> FItems;
};

class TSimpleDropDownForm : public TSearchDropDownForm {
  Q_OBJECT
public:
  explicit TSimpleDropDownForm(QWidget* AOwner = nullptr);
  ~TSimpleDropDownForm() override;

  TSimpleDropDownEdit* DropDownEdit() const { return qobject_cast<TSimpleDropDownEdit*>(SearchEdit()); }
  const TStringList& Matches() const { return *FMatches; }

  void ClearMatches() override;
  void LocateText(const QString& Text) override;

protected:
  void InternalListViewData(TObject* Sender, TListItem* Item) override;
  void InternalUpdateSearchMatches() override;

private:
  std::unique_ptr<TStringList> FMatches;
};

// Whether S starts with Prefix, letter case compared as CaseSensitive says.
bool EntryStartsWith(const QString& S, const QString& Prefix, bool CaseSensitive);

}  // namespace kyx
