// The type name edit of the editor dialogs: a drop-down edit over the known type names of one
// language (the type name presets, the type name history, the classes the module caches know
// and the delegate types, in that order), with completion of the typed prefix, a per-language
// history of the type names used, and a wizard button that suggests a type.
//
// Completion follows the store's order (a preset wins over a class that starts the same way);
// the drop-down lists the matches sorted and without duplicates. The drop-down keeps a sorted
// copy of the language's list, made again after each reload of the list, so that a key press
// costs a search in that copy and not a sort of every known type name.
#pragma once

#include "Controls/DropDownEdits.h"
#include "World/DataTyp.h"
#include "World/Kyx.StringList.Helper.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace kyx {

class TStringList;
class TTypeSearchForm;

// Supplies the suggested type name: the handler sets TypeName.
using TGetUserTypeNameEvent = std::function<void(QString& TypeName)>;

class TTypeNameEdit : public TDropDownEdit {
  Q_OBJECT
public:
  // The text hint "void", the wizard button's two-part hint, the default language.
  explicit TTypeNameEdit(QWidget* Parent = nullptr);
  ~TTypeNameEdit() override;

  TSourceLanguageKind Language() const { return FLanguage; }
  void SetLanguage(TSourceLanguageKind Value) { FLanguage = Value; }
  QString TypeName() const { return text(); }
  void SetTypeName(const QString& Value) { setText(Value); }
  // The language's data type of the text (an empty text is dtVoid); setting writes the
  // language's spelling of the type.
  TDataType DataType() const;
  void SetDataType(TDataType Value);
  // The language's type name list, made current first (an empty list while the type name
  // stores are not started).
  TStringList& Types() const;
  // Kept for the dialogs that set it; nothing reads it.
  bool VoidEnabled() const { return FVoidEnabled; }
  void SetVoidEnabled(bool Value) { FVoidEnabled = Value; }

  // The text at the top of the language's type name history (at most 128 names).
  void AddTypeToHistory();
  // Marks the language's list stale, so that the next completion or drop-down rebuilds it.
  // Dialogs call it each time they load an item.
  void BeforeShowing();
  void MarkTypesDirty();
  // What OnGetUserTypeName supplies; without a handler the default ancestor of the
  // language's classes.
  QString GetUserTypeName();

  // Type names valid where the edited item stands besides the known types (the generic type
  // parameters of its class and of the item itself).
  const QStringList& LocalTypeNames() const { return FLocalTypeNames; }
  void SetLocalTypeNames(const QStringList& Value) { FLocalTypeNames = Value; }

  // A typed name that is a type name as it stands (a local one or one of the list) is its own
  // answer: it is kept, not completed to a longer name. Otherwise the answer is the first type
  // name in store order that starts with AnItem (the language's letter case rule); a sorted
  // list is searched instead.
  bool LookupItem(const QString& AnItem, QString& FullItemText) override;

  TGetUserTypeNameEvent OnGetUserTypeName;

protected:
  TSearchDropDownForm* CreateSeachForm() override;
  // Makes the language's list current: the drop-down edit asks before every typed character.
  void ValidateLookup() override;
  // The text becomes GetUserTypeName, then OnWizardClick fires.
  void DoWizardClick() override;

private:
  TSourceLanguageKind FLanguage;
  bool FVoidEnabled = true;
  QStringList FLocalTypeNames;
};

// The matches of the drop-down: a sorted list without duplicates that also takes a run of
// names that is sorted and unique already, without searching for each.
class TTypeMatchBuffer : public TUniqueStringList {
public:
  using TUniqueStringList::TUniqueStringList;
  const char* ClassName() const override { return "TTypeMatchBuffer"; }
  // Appends Names[First .. Last) in order; they must follow the list's last name in its own
  // order, each after the one before.
  void AppendSortedRun(const std::vector<QString>& Names, size_t First, size_t Last);
};

class TTypeSearchForm : public TSearchDropDownForm {
  Q_OBJECT
public:
  explicit TTypeSearchForm(QWidget* AOwner = nullptr);
  ~TTypeSearchForm() override;

  TTypeNameEdit* TypeEdit() const { return qobject_cast<TTypeNameEdit*>(SearchEdit()); }
  // The current matches, sorted, each name once.
  const TStringList& Buffer() const { return *FBuffer; }

  void ClearMatches() override;
  // Selects the row of Text, else the row before the place Text would take (the first row
  // when that place is the start).
  void LocateText(const QString& Text) override;

protected:
  // A row outside the matches reads "Matches out of sync".
  void InternalListViewData(TObject* Sender, TListItem* Item) override;
  // Every known type name that starts with the search text (all of them for an empty text).
  void InternalUpdateSearchMatches() override;

private:
  // The sorted copy of the list, made again when the list was reloaded or the letter case
  // rule changed.
  void ValidateSortedTypes(TStringList& Types, int Generation, bool CaseSensitive);

  std::unique_ptr<TTypeMatchBuffer> FBuffer;
  std::vector<QString> FSortedTypes;
  const TStringList* FSortedList = nullptr;
  int FSortedGeneration = -1;
  int FSortedCount = -1;
  bool FSortedCaseSensitive = false;
  // The run of the sorted copy the buffer holds; none after a clearing or a new copy.
  bool FBufferHoldsRun = false;
  size_t FBufferFirst = 0;
  size_t FBufferLast = 0;
};

// Whether names of the language compare with regard to letter case (not for Pascal).
bool TypeNamesCaseSensitive(TSourceLanguageKind Language);

// Start-up: the search form is exempt from the form design checks. Shutdown: no longer.
void InitializeTypeSelFrm();
void FinalizeTypeSelFrm();

}  // namespace kyx
