// Type name presets: the user's short list of favourite type names (kept in the registry),
// which also decides how built-in type names are spelled in generated code, and the merged
// per-language lists of known type names the type name boxes of the editors offer.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "World/DataTyp.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace kyx {

class TMessageBase;
class TTypePresetObserver;

inline constexpr int SourceLanguageKindCount = lanPascal + 1;

class TTypePresetStore : public TObject {
public:
  // Builds the registry key, fills the Pascal list with the default presets, publishes itself
  // as TypePresetStore and installs the type name hook of the data type unit.
  TTypePresetStore();
  // Removes the hook and the published reference.
  ~TTypePresetStore() override;
  TTypePresetStore(const TTypePresetStore&) = delete;
  TTypePresetStore& operator=(const TTypePresetStore&) = delete;

  // The live preset list of the language (lanUndefined: lanPascal).
  TStringList& GetPresets(TSourceLanguageKind Language);
  TStringList& Presets(TSourceLanguageKind Language) { return GetPresets(Language); }
  // Replaces the lines of Strings with the 14 default type names.
  void GetDefaultPresets(TSourceLanguageKind Language, TStrings& Strings);
  // Fills the language's list with the defaults (not for lanUndefined).
  void InitPresets(TSourceLanguageKind Language);
  // Trims lines, removes empty lines, case-insensitive duplicates, "other..." and the
  // language's void type name (or "void").
  void CheckPresets(TStrings& Strings, TSourceLanguageKind Language);
  // Reads the Pascal presets from the registry; a missing key or value keeps the list. A value
  // that cannot be read is reported through the message bus and the defaults are restored.
  void LoadPresets();
  // Writes the Pascal presets; raises what the registry raises (the settings store reports it
  // with the other parts' failures).
  void SavePresets();

  void RegisterObserver(TTypePresetObserver* Observer);
  void UnregisterObserver(TTypePresetObserver* Observer);
  // Updates the spelling lookup (Pascal) and tells every observer, in registration order.
  void PresetsChange(TSourceLanguageKind Language);
  // The hook: the preset spelling of the data type when the presets write it differently,
  // else DefaultName.
  QString CheckPascalTypeName(TDataType DataType, const QString& DefaultName) const;

  const QString& TypePresetsRegKey() const { return FTypePresetsRegKey; }

private:
  void PresetListChange(TObject* Sender);
  void UpdatePascalLookup();

  std::vector<TTypePresetObserver*> FObservers;
  std::array<QString, DataTypeCount> FPascalLookup;
  std::array<std::unique_ptr<TStringList>, SourceLanguageKindCount> FPresets;
  QString FTypePresetsRegKey;
};

// Hears of preset changes while it lives.
class TTypePresetObserver : public TObject {
public:
  // Registers with TypePresetStore when it exists.
  TTypePresetObserver();
  // Unregisters when the store still exists.
  ~TTypePresetObserver() override;
  TTypePresetObserver(const TTypePresetObserver&) = delete;
  TTypePresetObserver& operator=(const TTypePresetObserver&) = delete;

  // Fires OnPresetsChange(Language) when assigned.
  void PresetsChange(TSourceLanguageKind Language);
  std::function<void(TSourceLanguageKind Language)> OnPresetsChange;
};

// The merged type names of one language, rebuilt lazily.
class TTypeNames : public TObject {
public:
  // Empty and dirty; listens for the class list changed message, which marks it dirty.
  explicit TTypeNames(TSourceLanguageKind ALanguage);
  ~TTypeNames() override;
  TTypeNames(const TTypeNames&) = delete;
  TTypeNames& operator=(const TTypeNames&) = delete;

  void MarkTypesDirty() { FTypesDirty = true; }
  // ReloadTypes when dirty.
  void ValidateTypes();
  // Presets, type name history, known class-like types, known delegates; unsorted.
  void ReloadTypes();

  TSourceLanguageKind Language() const { return FLanguage; }
  TStringList& TypeNames() { return *FTypeNames; }
  bool TypesDirty() const { return FTypesDirty; }
  // Counts the reloads, so that a copy of the list made by a reader can tell whether it is
  // still the list's.
  int Generation() const { return FGeneration; }

private:
  void ClassListChanged(TObject* Sender, TMessageBase& M);

  TSourceLanguageKind FLanguage;
  std::unique_ptr<TStringList> FTypeNames;
  bool FTypesDirty = true;
  int FGeneration = 0;
  int FSubscription = -1;
};

class TTypeNamesStore : public TObject {
public:
  TTypeNamesStore();
  ~TTypeNamesStore() override;
  TTypeNamesStore(const TTypeNamesStore&) = delete;
  TTypeNamesStore& operator=(const TTypeNamesStore&) = delete;

  TTypeNames& TypeNames(TSourceLanguageKind L) { return *FTypeNames[L]; }
  TStringList& GetTypeNames(TSourceLanguageKind L) { return FTypeNames[L]->TypeNames(); }
  void MarkTypesDirty(TSourceLanguageKind L) { FTypeNames[L]->MarkTypesDirty(); }
  void ValidateTypes(TSourceLanguageKind L) { FTypeNames[L]->ValidateTypes(); }

private:
  std::unique_ptr<TTypePresetObserver> FPresetObserver;
  std::array<std::unique_ptr<TTypeNames>, SourceLanguageKindCount> FTypeNames;
};

// The process-wide stores; nullptr outside the start-up/shutdown bracket.
extern TTypePresetStore* TypePresetStore;
extern TTypeNamesStore* TypeNamesStore;
// Creates the preset store, then the names store.
void InitializeTypePresets();
// Frees the preset store first (clearing its global), then the names store.
void FinalizeTypePresets();

}  // namespace kyx
