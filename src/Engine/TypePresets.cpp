/*
 * Keeps the preset type names of each source language and, beside them, a merged list of known
 * type names per language. A change to a preset list fires its OnChange, which refreshes the
 * Pascal spelling lookup and then tells the registered observers. The names store owns one such
 * observer and answers by marking that language's merged list dirty; the list is rebuilt at the
 * next ValidateTypes. The spelling lookup is read through PascalTypeCheckHook. The preset store
 * must exist before the names store, because an observer registers itself through the global
 * TypePresetStore.
 */
#include "Engine/TypePresets.h"

#include "Common/KvEngineDefs.h"
#include "Engine/CodeItemModels.h"
#include "Engine/CodeItems.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Windows/Registry.h"
#include "World/ClassEx.h"
#include "World/DebugLog.h"
#include "World/Kyx.Messaging.h"

#include <algorithm>

namespace kyx {

TTypePresetStore* TypePresetStore = nullptr;
TTypeNamesStore* TypeNamesStore = nullptr;

namespace {

const QStringView DefaultPresets[] = {u"Integer", u"LongInt", u"LongWord", u"Boolean", u"Extended",
                                      u"Double",  u"Char",    u"Variant",  u"string",  u"WideString",
                                      u"TRect",   u"TList",   u"TStrings", u"TStringList"};

// A language without an instance counts as case-insensitive.
bool LanguageCaseSensitive(TSourceLanguageKind Language) {
  const TSourceLanguage* language = TSourceLanguage::Instance(Language);
  return language && language->CaseSensitive();
}

}  // namespace

// --- TTypePresetStore ---

TTypePresetStore::TTypePresetStore() {
  FTypePresetsRegKey = KyxRegSharedKey(JarnexVersion) + QStringLiteral("\\PredefinedTypes");
  for (int l = 0; l < SourceLanguageKindCount; ++l) {
    const auto language = static_cast<TSourceLanguageKind>(l);
    auto list = std::make_unique<TStringList>();
    // Set before any name goes in, since it decides which spellings IndexOf treats as the same
    // name.
    list->SetCaseSensitive(LanguageCaseSensitive(language));
    FPresets[l] = std::move(list);
    // The defaults go in before OnChange is attached. Otherwise the handler would run while lists
    // of later languages may not exist yet.
    if (language == lanPascal) GetDefaultPresets(language, *FPresets[l]);
    FPresets[l]->OnChange = [this](TObject* Sender) { PresetListChange(Sender); };
  }
  // The fill above ran without a handler, so the lookup has to be built by hand once.
  UpdatePascalLookup();
  TypePresetStore = this;
  // The hook captures this store, so it must not outlive it; the destructor takes it out first.
  PascalTypeCheckHook = [this](TDataType DataType, const QString& DefaultName) {
    return CheckPascalTypeName(DataType, DefaultName);
  };
}

TTypePresetStore::~TTypePresetStore() {
  PascalTypeCheckHook = nullptr;
  // With the global cleared, an observer that lives longer than the store skips UnregisterObserver
  // instead of calling into a deleted object.
  if (TypePresetStore == this) TypePresetStore = nullptr;
  FObservers.clear();
  for (auto& list : FPresets) list->OnChange = nullptr;
}

// Callers get the list itself, not a copy, so what they change in it reaches the observers through
// OnChange.
TStringList& TTypePresetStore::GetPresets(TSourceLanguageKind Language) {
  return *FPresets[ResolveUndefinedLanguage(Language)];
}

void TTypePresetStore::GetDefaultPresets(TSourceLanguageKind /*Language*/, TStrings& Strings) {
  // The bracket groups the clearing and the adds into one change. It is closed on the error path
  // too, or the list would stay in its updating state.
  Strings.BeginUpdate();
  try {
    Strings.Clear();
    for (QStringView name : DefaultPresets) Strings.Add(name.toString());
  } catch (...) {
    Strings.EndUpdate();
    throw;
  }
  Strings.EndUpdate();
}

void TTypePresetStore::InitPresets(TSourceLanguageKind Language) {
  // Unlike GetPresets, this does not redirect lanUndefined to another language.
  if (Language == lanUndefined) return;
  GetDefaultPresets(Language, *FPresets[Language]);
}

// The order matters: trimming first lets " Integer" and "Integer" meet as duplicates, and with the
// duplicates gone a single Delete is enough for each unwanted name.
void TTypePresetStore::CheckPresets(TStrings& Strings, TSourceLanguageKind Language) {
  TrimAndRemoveEmptyLines(Strings);
  RemoveDuplicates(Strings);
  int index = Strings.IndexOf(QStringLiteral("other..."));
  if (index >= 0) Strings.Delete(index);
  const QString voidName = DataTypeStrL(ResolveUndefinedLanguage(Language), dtVoid);
  index = voidName.isEmpty() ? -1 : Strings.IndexOf(voidName);
  // Reached with -1 when the language has no void name or the list does not hold it. At most one
  // of the two names is deleted.
  if (index < 0) index = Strings.IndexOf(QStringLiteral("void"));
  if (index >= 0) Strings.Delete(index);
}

void TTypePresetStore::LoadPresets() {
  TRegistry reg;
  try {
    if (!reg.OpenKeyReadOnly(FTypePresetsRegKey)) return;
  } catch (const std::exception&) {
    return;  // the key cannot be opened: the presets stay as they are
  }
  const QString valueName = SourceLanguageName(lanPascal);
  TStringList& list = *FPresets[lanPascal];
  list.BeginUpdate();
  // The inner handler reports a bad value and restores the defaults. The outer one catches
  // whatever is left, including a failure while reporting or restoring, so that EndUpdate runs on
  // every path.
  try {
    try {
      if (reg.ValueExists(valueName)) {
        list.SetCommaText(reg.ReadString(valueName));
        CheckPresets(list, lanPascal);
      }
    } catch (const std::exception& E) {
      const QString message = E.what() ? QString::fromUtf8(E.what()) : QString();
      const auto* error = dynamic_cast<const Exception*>(&E);
      TErrorDialogMessage::Execute(
          this, Format(u"Error loading %s Type Presets: ", {valueName}) + u'\n' +
                    (error ? error->Message() : message) + u'\n' + QStringLiteral("Restored default presets."));
      // The failed read may have left the list partly filled, so it is replaced as a whole. This
      // bracket nests inside the one opened above.
      GetDefaultPresets(lanPascal, list);
    }
  } catch (...) {
    list.EndUpdate();
    throw;
  }
  list.EndUpdate();
}

void TTypePresetStore::SavePresets() {
  TRegistry reg;
  // The second argument asks for the key to be created when it is missing. The comma text written
  // below is the form LoadPresets reads back.
  if (!reg.OpenKey(FTypePresetsRegKey, true)) return;
  reg.WriteString(SourceLanguageName(lanPascal), FPresets[lanPascal]->CommaText());
}

void TTypePresetStore::RegisterObserver(TTypePresetObserver* Observer) {
  if (!Observer) return;
  // A second registration is ignored, so an observer hears of each change once.
  if (std::find(FObservers.begin(), FObservers.end(), Observer) == FObservers.end()) FObservers.push_back(Observer);
}

void TTypePresetStore::UnregisterObserver(TTypePresetObserver* Observer) {
  FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), Observer), FObservers.end());
}

void TTypePresetStore::PresetListChange(TObject* Sender) {
  // The sender is matched by address, as the lists do not know their language.
  for (int l = 0; l < SourceLanguageKindCount; ++l) {
    if (FPresets[l].get() == Sender) {
      PresetsChange(static_cast<TSourceLanguageKind>(l));
      return;
    }
  }
  KYX_ASSERT(false, "The changed preset list belongs to no language");
}

void TTypePresetStore::PresetsChange(TSourceLanguageKind Language) {
  // Comes before the observers are told, so that one asking for a type name in its handler already
  // gets the new spelling.
  if (Language == lanPascal) UpdatePascalLookup();
  // An observer may leave (or bring others) while it is told: walk a copy.
  const std::vector<TTypePresetObserver*> snapshot = FObservers;
  // Each observer is looked up again in the live list just before its call. With A and B in the
  // copy, A's handler may destroy B; B is then no longer found and its dead pointer is not used.
  // An observer that joins during the walk first hears of the next change.
  for (TTypePresetObserver* observer : snapshot)
    if (std::find(FObservers.begin(), FObservers.end(), observer) != FObservers.end())
      observer->PresetsChange(Language);
}

void TTypePresetStore::UpdatePascalLookup() {
  // Starting from empty entries makes a type whose preset was removed fall back to its default
  // name.
  for (QString& entry : FPascalLookup) entry.clear();
  const TStringList& presets = *FPresets[lanPascal];
  for (int t = 0; t < DataTypeCount; ++t) {
    if (t == dtUser || t == dtVoid) continue;
    const QString builtIn = PascalDataTypeStrs[t].toString();
    if (builtIn.isEmpty()) continue;
    const int index = presets.IndexOf(builtIn);
    if (index < 0) continue;
    const QString written = presets.Get(index);
    // An entry is stored just for a differing spelling. If the list ignores case and holds
    // "integer" where the built-in name is "Integer", the entry becomes "integer"; with equal
    // spellings it stays empty, which CheckPascalTypeName reads as no override.
    if (written != builtIn) FPascalLookup[static_cast<size_t>(t)] = written;
  }
}

QString TTypePresetStore::CheckPascalTypeName(TDataType DataType, const QString& DefaultName) const {
  if (DataType < DataTypeCount && !FPascalLookup[DataType].isEmpty()) return FPascalLookup[DataType];
  return DefaultName;
}

// --- TTypePresetObserver ---

TTypePresetObserver::TTypePresetObserver() {
  // An observer created before the store is not registered later on; it stays silent.
  if (TypePresetStore) TypePresetStore->RegisterObserver(this);
}

TTypePresetObserver::~TTypePresetObserver() {
  if (TypePresetStore) TypePresetStore->UnregisterObserver(this);
}

void TTypePresetObserver::PresetsChange(TSourceLanguageKind Language) {
  if (OnPresetsChange) OnPresetsChange(Language);
}

// --- TTypeNames ---

TTypeNames::TTypeNames(TSourceLanguageKind ALanguage) : FLanguage(ALanguage), FTypeNames(std::make_unique<TStringList>()) {
  FTypeNames->SetCaseSensitive(LanguageCaseSensitive(ALanguage));
  // The subscription refers to this object, so its number is kept for the destructor to cancel it.
  FSubscription = TClassListChanged::Subscribe(this, &TTypeNames::ClassListChanged);
}

TTypeNames::~TTypeNames() { TClassListChanged::Unsubscribe(FSubscription, true); }

// Reloading is left to ValidateTypes, so a burst of messages costs one rebuild.
void TTypeNames::ClassListChanged(TObject* /*Sender*/, TMessageBase& /*M*/) { MarkTypesDirty(); }

// TypeNames() hands out the list as it stands, so readers must call this first to see current
// names.
void TTypeNames::ValidateTypes() {
  if (FTypesDirty) ReloadTypes();
}

void TTypeNames::ReloadTypes() {
  // Cleared before the loading, so that a mark set while the names are being gathered survives and
  // leads to another reload.
  FTypesDirty = false;
  ++FGeneration;
  TStringList& names = *FTypeNames;
  names.BeginUpdate();
  try {
    names.Clear();
    // The presets go in first and so head the list. Names that occur in several sources are not
    // merged here.
    if (TypePresetStore) names.AddStrings(TypePresetStore->GetPresets(FLanguage));
    names.AddStrings(TypeNameHistory(FLanguage));
    // LoadClassesBuffered replaces the lines of its list, and so does the module cache's model
    // with the delegates (it hands over its sorted list whole): each loads into a list of our
    // own, which is then appended.
    TStringList classes;
    TCodeItem::LoadClassesBuffered(classes, TCodeItems::Range(ckClass, ckRecordHelper), FLanguage);
    names.AddStrings(classes);
    TStringList delegates;
    ActiveCodeItemModel().LoadDelegates(delegates, FLanguage);
    names.AddStrings(delegates);
  } catch (...) {
    names.EndUpdate();
    throw;
  }
  names.EndUpdate();
  OutputDebugStrFmt(u"Loaded %d type names for %s", {names.Count(), SourceLanguageName(FLanguage)}, 0);
}

// --- TTypeNamesStore ---

TTypeNamesStore::TTypeNamesStore() {
  for (int l = 0; l < SourceLanguageKindCount; ++l)
    FTypeNames[l] = std::make_unique<TTypeNames>(static_cast<TSourceLanguageKind>(l));
  FPresetObserver = std::make_unique<TTypePresetObserver>();
  FPresetObserver->OnPresetsChange = [this](TSourceLanguageKind Language) { MarkTypesDirty(Language); };
}

TTypeNamesStore::~TTypeNamesStore() {
  // The observer goes first, because its handler reaches into the name lists released next.
  FPresetObserver.reset();
  for (auto& names : FTypeNames) names.reset();
}

// The preset store comes first so that the observer inside the names store finds it and registers.
// A repeated call leaves existing stores alone.
void InitializeTypePresets() {
  if (!TypePresetStore) new TTypePresetStore;  // publishes itself
  if (!TypeNamesStore) TypeNamesStore = new TTypeNamesStore;
}

// Deleting the preset store clears its global, so the observer in the names store does not try to
// unregister afterwards. Both pointers end as null, which makes a second call harmless.
void FinalizeTypePresets() {
  delete TypePresetStore;  // clears the global itself
  TypePresetStore = nullptr;
  delete TypeNamesStore;
  TypeNamesStore = nullptr;
}

}  // namespace kyx
