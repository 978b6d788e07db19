// The one process-wide store of the layouts of the add-in's configurable tool bars: per bar
// the built-in default layout and the user's custom layout, applied to a bar when it is made
// and when the user finishes the configuration dialog, and kept under one registry key.
//
// A layout is a list of entries "name=flag": the Name of a control of the bar, or
// "#separator", and "1" (shown) or "0" (hidden). A bar is known by its signature: the one
// registered for it by InitializeToolbar, else the names of its owners down to it
// ("Form1.Frame1.ToolBar1"). A registration ends when its bar is destroyed, so a bar made
// later at the same address never inherits it.
#pragma once

#include "Platform/Rtl/Classes.h"

#include <QString>
#include <map>
#include <memory>
#include <vector>

class QObject;
class QWidget;

namespace kyx {

class TRegistry;
class TToolBar;
class TToolButtonList;

// The flags of a layout entry: "0" for hidden, "1" for shown.
const QString& cBool(bool Value);

// The layout state of one tool bar.
class TState : public TObject {
public:
  explicit TState(QString AKey);
  ~TState() override;

  // The user's layout entries; empty: not customised.
  TStringList& CustomBtns() const { return *FCustomBtns; }
  // The built-in layout entries.
  TStringList& DefaultBtns() const { return *FDefaultBtns; }
  bool IsCustomized() const { return FCustomBtns->Count() > 0; }
  // The bar's signature, the registry value name.
  const QString& Key() const { return FKey; }
  // The layout version the custom layout belongs to.
  int Version() const { return FVersion; }
  void SetVersion(int Value) { FVersion = Value; }

private:
  std::unique_ptr<TStringList> FCustomBtns;
  std::unique_ptr<TStringList> FDefaultBtns;
  QString FKey;
  int FVersion = 0;
};

class IToolbarStorage {
public:
  virtual ~IToolbarStorage() = default;
  // Clears List and fills it with the names of the shown entries of the bar's default layout
  // ("" for a separator); false when the bar has no state.
  virtual bool GetDefaultButtons(TToolBar* TB, TStrings& List) = 0;
  // Initialises a bar whose buttons all sit on it: its default layout is the bar as built.
  // Signature "" : the bar's own signature.
  virtual void InitializeToolbar(TToolBar* TB, int AVersion, const QString& Signature) = 0;
  // Initialises the pool's bar: the buttons live in the pool, the default layout is the
  // pool's DefaultOrder.
  virtual void InitializeToolbar(TToolButtonList* Pool, int AVersion, const QString& Signature) = 0;
  // Applies CustomOrder (names, "" a separator; cleaned in place) to the bar and stores the
  // result as its custom layout; false (an internal error) when the bar has no state.
  virtual bool ToolbarCustomized(TToolBar* TB, TStrings& CustomOrder, TToolButtonList* Pool) = 0;
  // The states from and to the registry key Path below HKEY_CURRENT_USER.
  virtual void LoadFromRegPath(const QString& Path) = 0;
  virtual void SaveToRegPath(const QString& Path) = 0;
};

class TToolbarStorage : public TPersistent, public IToolbarStorage {
public:
  TToolbarStorage();
  ~TToolbarStorage() override;
  TToolbarStorage(const TToolbarStorage&) = delete;
  TToolbarStorage& operator=(const TToolbarStorage&) = delete;

  bool GetDefaultButtons(TToolBar* TB, TStrings& List) override;
  void InitializeToolbar(TToolBar* TB, int AVersion, const QString& Signature) override;
  void InitializeToolbar(TToolButtonList* Pool, int AVersion, const QString& Signature) override;
  bool ToolbarCustomized(TToolBar* TB, TStrings& CustomOrder, TToolButtonList* Pool) override;
  void LoadFromRegPath(const QString& Path) override;
  void SaveToRegPath(const QString& Path) override;

  // The states in order of creation.
  int StateCount() const { return int(FStates.size()); }
  TState* States(int Index) const { return FStates.at(std::size_t(Index)).get(); }
  // The state of a signature (compared without regard to case); nullptr when none.
  TState* FindState(const QString& Key) const;
  // The state of the bar's signature; nullptr when none.
  TState* FindToolbarState(TToolBar* TB) const;
  // The bar's signature: the registered one, else its owners' names and its own; a nil bar
  // or one without a name is an internal error and gives "#unassigned".
  QString GetToolbarSignature(TToolBar* TB) const;
  // Whether a signature is registered for the bar.
  bool HasRegisteredSignature(const TToolBar* TB) const { return FSignatures.count(TB) > 0; }

  // The registry key is open: read and write the states.
  void LoadFromRegistry(TRegistry& R);
  void SaveToRegistry(TRegistry& R);

private:
  void DoInitializeToolbar(TToolBar* TB, TToolButtonList* Pool, int AVersion, const QString& Signature);
  void RegisterSignature(TToolBar* TB, const QString& Signature);
  TState* AddState(const QString& Key);

  std::map<const TToolBar*, QString> FSignatures;
  std::vector<std::unique_ptr<TState>> FStates;
  // The context of the connections that drop a signature when its bar goes.
  std::unique_ptr<QObject> FSignatureGuard;
};

// The conversions between the three forms of a layout.
// Entries of the bar's items in their order: "#separator" for a tool button of style
// tbsSeparator, else the item's Name; "=" and the item's custom visibility.
void ToolbarItemsToEntries(TToolBar* TB, TStrings& Entries);
// The names of the entries whose flag, read as an integer (1 when it is none), is above 0;
// "#separator" gives "".
void ToolbarEntriesToNames(const TStrings& Entries, TStrings& Names);
// Every name with "=1"; "" gives "#separator".
void ToolbarNamesToEntries(const TStrings& Names, TStrings& Entries);
// Whether the item of a bar shows by the customisation: a tool button's CustomVisible, any
// other control's own visibility.
bool ToolbarItemCustomVisible(const QWidget* Item);

// The one store, made on first use.
IToolbarStorage& ToolbarStorage();
// The store itself (made on first use), for the dialog and tests.
TToolbarStorage& ToolbarStorageObject();
// The add-in's shut-down frees the store (the next use makes a new one).
void FinalizeToolbarStorage();

}  // namespace kyx
