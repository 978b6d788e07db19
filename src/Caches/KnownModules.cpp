/*
 * Holds, per language, the modules seen so far with the classes and interfaces each one declares,
 * and moves that content to and from an XML file. Parsed trees enter through AddModule, which
 * finds or appends the module entry and rebuilds its type list; stored content enters through
 * LoadFromFile and ReadModules. A lookup on the cache picks the list of one language with
 * ModuleList, and that list scans its modules in insertion order. SaveToFile writes both lists and
 * the excluded package names. InitializeKnownModules has to run before the global pointer can be
 * used, and FinalizeKnownModules ends its use.
 */
#include "Caches/KnownModules.h"

#include "Caches/ModuleTypeRefs.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/SourceLanguages.h"
#include "World/AppExceptions.h"
#include "World/DebugLog.h"
#include "World/FileUtil.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.StringList.Helper.h"
#include "World/KvPaths.h"
#include "XML/KvXMLDOM.h"
#include "XML/XMLFilers.h"

namespace kyx {

uint32_t KnownModulesTraceCat = 0x100000;
TKnownModulesCache* KnownModulesCache = nullptr;

namespace {

// StrToLanguage and SaveToFile both walk this table, so a language that is not listed here is
// neither recognised by its name nor saved.
constexpr TSourceLanguageKind AllLanguageKinds[] = {lanUndefined, lanPascal};

// When Instance gives no language object, names are compared without regard to case.
bool LanguageIsCaseSensitive(TSourceLanguageKind Language) {
  const TSourceLanguage* language = TSourceLanguage::Instance(Language);
  return language && language->CaseSensitive();
}

// GetClassLocations passes the case rule of the type list here, so ancestor and interface matches
// follow the same rule as that list.
bool SameName(const QString& S1, const QString& S2, bool CaseSensitive) {
  return CaseSensitive ? S1 == S2 : SameText(S1, S2);
}

QString AsString(QStringView S) { return S.toString(); }

// The first element child named Name (ignoring case); nullptr when there is none.
const TXMLElement* FindChildElement(const TXMLElement& Parent, QStringView Name) {
  for (int i = 0; i < Parent.ChildCount(); ++i) {
    const TXMLElement* child = Parent.Children(i);
    if (child->IsNamedElement(AsString(Name))) return child;
  }
  return nullptr;
}

// The element name of a cached type: the class-kind keyword of its kind. Empty when the kind
// has no keyword that can stand as a tag name (a keyword of two words cannot be read back).
QString TypeTagName(TCodeItemKind Kind, TSourceLanguageKind Language) {
  const TClassKind classKind = CodeItemKindToClassKind(Kind);
  if (classKind == clUndefined) return {};
  const QString keyword = ClassKindStr(classKind, Language);
  // Codes 0 to 32 cover the control characters and the blank. One of them anywhere rejects the
  // whole keyword, and SaveToFile then leaves the type out.
  for (const QChar c : keyword)
    if (c.unicode() <= 32) return {};
  return keyword;
}

// Keeps letters, digits, "_", "-" and "." of an identifier that becomes part of a file name.
QString FileNamePart(const QString& Value) {
  // For example, "ide 7/b" becomes "ide7b". A value made up of other characters alone gives an
  // empty string.
  QString result;
  result.reserve(Value.size());
  for (const QChar c : Value)
    if (c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.') result += c;
  return result;
}

// The unique_ptr lets go only after Add has reported an index; a negative result means that the
// list did not take the location, which is then freed here.
void AddLocation(TTypeLocationList& Locations, const TCachedTypeItem& Type, const QString& ModuleName) {
  auto location = std::make_unique<TTypeLocationItem>(Type, ModuleName);
  if (Locations.Add(location.get()) >= 0) location.release();
}

}  // namespace

// SLanguageNames is indexed by the enum value, so its entries must stay in enum order. "PASCAL"
// gives lanPascal, while an unknown text gives lanUndefined, and ReadModules then files the module
// in that language's list.
TSourceLanguageKind StrToLanguage(const QString& Value) {
  for (TSourceLanguageKind language : AllLanguageKinds)
    if (language != lanUndefined && SameText(SLanguageNames[language], Value)) return language;
  return lanUndefined;
}

// --- TKnownModule -------------------------------------------------------------------------------

TKnownModule::TKnownModule(TSourceLanguageKind ALanguage, const QString& AName)
    : FClasses(std::make_unique<TCachedTypeList>(LanguageIsCaseSensitive(ALanguage))),
      FLanguage(ALanguage),
      FName(AName) {}

TKnownModule::~TKnownModule() = default;

void TKnownModule::SetDisabled(bool Value) {
  // Setting the value it already has changes nothing. Enabling a disabled module does not bring
  // its types back: the list stays empty until RefreshContainedClasses fills it from a tree.
  if (Value == FDisabled) return;
  FDisabled = Value;
  if (FDisabled) FClasses->Clear();
}

// --- TKnownModulesList --------------------------------------------------------------------------

TKnownModulesList::TKnownModulesList() {
  // The list frees its modules, which is why AssureKnownModule and ReadModules release their
  // unique_ptr after Add. Add is set to accept duplicates, so AssureKnownModule searches for the
  // name before it appends.
  SetOwnesItems(true);
  SetDuplicates(dupAccept);
}

// Index is written only when the result is true.
bool TKnownModulesList::FindModule(const QString& Module, int& Index) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(GetModules(i)->Name(), Module)) {
      Index = i;
      return true;
    }
  return false;
}

// When two modules declare the name, the one added earlier wins. ModuleName keeps its old value
// when false is returned.
bool TKnownModulesList::FindClass(const QString& RefTypeName, TCodeItems Kinds, QString& ModuleName) const {
  for (int i = 0; i < Count(); ++i) {
    const TKnownModule* module = GetModules(i);
    if (module->Classes().ContainsClass(RefTypeName, Kinds)) {
      ModuleName = module->Name();
      return true;
    }
  }
  return false;
}

void TKnownModulesList::GetClassLocations(const QString& RefTypeName, TCodeItems Kinds, TClassAspect Aspect,
                                          TTypeLocationList& Locations) const {
  for (int i = 0; i < Count(); ++i) {
    const TKnownModule* module = GetModules(i);
    // A module that Locations already names is skipped whole, so remembered types do not add to
    // what an earlier search found there. The test runs once per module, before its types are
    // walked, so several matches within one module are all offered.
    if (Locations.ContainsModule(module->Name())) continue;
    const TCachedTypeList& classes = module->Classes();
    const bool caseSensitive = classes.CaseSensitive();
    switch (Aspect) {
      case caTypeName: {
        int32_t index = 0;
        if (classes.FindClass(RefTypeName, Kinds, index))
          AddLocation(Locations, *classes.GetClasses(index), module->Name());
        break;
      }
      // Only the direct ancestor of a type is stored. With TC derived from TB and TB from TA, a
      // search for TA gives TB but not TC.
      case caAncestor:
        for (int t = 0; t < classes.Count(); ++t) {
          const TCachedTypeItem* type = classes.GetClasses(t);
          if (SameName(type->Ancestor(), RefTypeName, caseSensitive))
            AddLocation(Locations, *type, module->Name());
        }
        break;
      case caInterfaces:
        for (int t = 0; t < classes.Count(); ++t) {
          const TCachedTypeItem* type = classes.GetClasses(t);
          const TStringList& interfaces = type->Interfaces();
          for (int n = 0; n < interfaces.Count(); ++n)
            if (SameName(interfaces.Strings(n), RefTypeName, caseSensitive))
              AddLocation(Locations, *type, module->Name());
        }
        break;
    }
  }
}

// Strings is added to and not cleared. Whether a name declared in two modules shows once or twice
// is up to the list that the caller passes.
void TKnownModulesList::LoadClasses(TCodeItems Kinds, TStrings& Strings) const {
  for (int i = 0; i < Count(); ++i) {
    const TCachedTypeList& classes = GetModules(i)->Classes();
    for (int t = 0; t < classes.Count(); ++t) {
      const TCachedTypeItem* type = classes.GetClasses(t);
      if (Kinds.Contains(type->Kind())) Strings.AddObject(type->RefTypeName(), CodeItemKindAsObject(type->Kind()));
    }
  }
}

void TKnownModulesList::LoadTypeRefs(TCodeItems Kinds, TModuleTypeRefs& Refs) const {
  for (int i = 0; i < Count(); ++i) {
    const TKnownModule* module = GetModules(i);
    const TCachedTypeList& classes = module->Classes();
    for (int t = 0; t < classes.Count(); ++t) {
      const TCachedTypeItem* type = classes.GetClasses(t);
      if (Kinds.Contains(type->Kind())) Refs.AddType(type->RefTypeName(), type->Kind(), module->Name());
    }
  }
}

// --- TKnownModulesCache -------------------------------------------------------------------------

TKnownModulesCache::TKnownModulesCache() : FExcludedPackageModules(std::make_unique<TUniqueStringList>(false)) {
  // Each slot gets a list here, so ModuleList can dereference it without a null test.
  for (auto& list : FModules) list = std::make_unique<TKnownModulesList>();
}

TKnownModulesCache::~TKnownModulesCache() = default;

// The cast to size_t turns a negative value into a very large one, so a single comparison catches
// both ends of the range; 0 and 1 are valid. The method is const but hands out a list that can be
// changed, which lets the const lookups and the filling methods share it.
TKnownModulesList& TKnownModulesCache::ModuleList(TSourceLanguageKind L) const {
  KYX_ASSERT(static_cast<size_t>(L) < FModules.size(), "Source language out of range");
  return *FModules[L];
}

// The name starts with the filtered IDE_ID, so SetIDE_ID has to be called before Load or Save for
// them to reach the file of that IDE.
QString TKnownModulesCache::CacheFileName() const {
  return IncludeTrailingPathDelimiter(KvProductLocalAppDataPath()) + FileNamePart(FIDE_ID) +
         QStringLiteral("_known_modules.xml");
}

// When there is no file, the current content stays; it is LoadFromFile that clears.
void TKnownModulesCache::Load() {
  const QString fileName = CacheFileName();
  if (FileExistsEx(fileName)) LoadFromFile(fileName);
}

void TKnownModulesCache::Save() {
  // HasModules looks at the module lists alone, so excluded package names by themselves cause no
  // write. An existing file then stays as it is.
  if (HasModules()) SaveToFile(CacheFileName());
}

void TKnownModulesCache::Clear() {
  for (auto& list : FModules) list->Clear();
  FExcludedPackageModules->Clear();
}

bool TKnownModulesCache::HasModules() const {
  for (const auto& list : FModules)
    if (list->Count() > 0) return true;
  return false;
}

TStrings& TKnownModulesCache::ExcludedPackageModules() const { return *FExcludedPackageModules; }

void TKnownModulesCache::SetExcludedPackageModules(const TStrings& Value) {
  if (&Value != FExcludedPackageModules.get()) FExcludedPackageModules->Assign(&Value);
}

bool TKnownModulesCache::IsPackageModuleExcluded(const QString& ModuleName) const {
  // The member is declared as TStrings, but the constructor makes a TUniqueStringList. The cast is
  // valid only as long as that holds.
  return static_cast<const TUniqueStringList&>(*FExcludedPackageModules).Contains(ModuleName);
}

// --- filling from parsed trees --------------------------------------------------------------------

void TKnownModulesCache::AddModule(const QString& ModuleName, const TModuleItem& M) {
  OutputDebugStrFmt(u"Adding known module %s", {ModuleName}, KnownModulesTraceCat);
  RefreshContainedClasses(AssureKnownModule(M.LanguageKind(), ModuleName), M);
}

TKnownModule& TKnownModulesCache::AssureKnownModule(TSourceLanguageKind Language, const QString& ModuleName) {
  TKnownModulesList& list = ModuleList(Language);
  int index = 0;
  if (list.FindModule(ModuleName, index)) return *list.GetModules(index);
  auto module = std::make_unique<TKnownModule>(Language, ModuleName);
  // The pointer is released after Add, so a module is still freed if Add throws.
  list.Add(module.get());
  return *module.release();
}

void TKnownModulesCache::RefreshContainedClasses(TKnownModule& Module, const TModuleItem& M) {
  TCachedTypeList& classes = Module.Classes();
  // The old types go first, for a disabled module too, so a type that has left the source does not
  // linger.
  classes.Clear();
  if (!Module.Disabled())
    for (int i = 0; i < M.TypeCount(); ++i) {
      const TCodeItem* item = M.TypeItems(i);
      if (item->Kind() != ckClass && item->Kind() != ckInterface) continue;
      // Nested types are not remembered.
      const TCodeItem* parent = item->Parent();
      if (parent && ClassKinds.Contains(parent->Kind())) continue;
      TCachedTypeItem* type = classes.AddClass(item->RefTypeName(), item->Kind());
      // Without an entry from AddClass the type is skipped, so an entry that is already there
      // keeps its ancestor and interfaces.
      if (!type) continue;
      // An item of another type that reports a matching kind is still remembered by name, just
      // without ancestor and interfaces.
      if (const auto* classItem = dynamic_cast<const TClassItem*>(item)) {
        type->SetAncestor(classItem->Ancestor());
        classItem->GetInterfaces(type->Interfaces());
      }
    }
  OutputDebugStrFmt(u"Known Module %s contains %d classifiers", {Module.Name(), classes.Count()},
                    KnownModulesTraceCat);
}

// --- lookups --------------------------------------------------------------------------------------

void TKnownModulesCache::LoadClasses(TSourceLanguageKind Language, TCodeItems Kinds, TStrings& Strings) const {
  ModuleList(Language).LoadClasses(Kinds, Strings);
}

void TKnownModulesCache::LoadTypeRefs(TSourceLanguageKind Language, TCodeItems Kinds, TModuleTypeRefs& Refs) const {
  ModuleList(Language).LoadTypeRefs(Kinds, Refs);
}

bool TKnownModulesCache::LocateModuleContainingClass(TSourceLanguageKind Language, const QString& RefTypeName,
                                                     TCodeItems Kinds, QString& ModuleName) const {
  return ModuleList(Language).FindClass(RefTypeName, Kinds, ModuleName);
}

void TKnownModulesCache::GetClassLocations(TSourceLanguageKind Language, const QString& RefTypeName, TCodeItems Kinds,
                                           TClassAspect Aspect, TTypeLocationList& Locations) const {
  ModuleList(Language).GetClassLocations(RefTypeName, Kinds, Aspect, Locations);
}

// --- the file -------------------------------------------------------------------------------------

void TKnownModulesCache::LoadFromFile(const QString& FileName) {
  try {
    TXMLDocument doc;
    TXMLFiler::LoadFromFile(FileName, doc);
    const TXMLElement* modules = FindChildElement(doc, STagModules);
    if (!modules || !SameText(doc.Name(), STagModulecache))
      throw EKvToolsException(Format(u"File %s is not a valid module cache file", {FileName}));
    // Parsing and both checks work on a local document and can throw, so the old content must not
    // be dropped before this point.
    Clear();
    // A file without a usable revision counts as 0; ReadModules then takes its modules but not
    // their types.
    ReadModules(*modules, modules->Attributes().AsIntegerDef(AsString(SPropRevision), 0));
  } catch (...) {
    HandleCurrentException();
  }
}

void TKnownModulesCache::ReadModules(const TXMLElement& Modules, int Revision) {
  const QString propName = AsString(SPropName);
  const QString propDisabled = AsString(SPropDisabled);
  for (int i = 0; i < Modules.ChildCount(); ++i) {
    const TXMLElement& node = *Modules.Children(i);
    if (node.IsNamedElement(AsString(STagModule))) {
      const QString name = node.Attributes().Values(propName);
      const bool disabled = node.Attributes().AsBooleanDef(propDisabled, false);
      if (name.isEmpty()) continue;
      // Modules whose file went away drop out; a disabled one stays so that it stays disabled.
      if (!disabled && !FileExistsEx(name)) continue;
      const TSourceLanguageKind language = StrToLanguage(node.Attributes().Values(AsString(SPropLanguage)));
      auto owned = std::make_unique<TKnownModule>(language, name);
      // The reference outlives the unique_ptr, because the list owns the same object after the
      // release below.
      TKnownModule& module = *owned;
      module.SetDisabled(disabled);
      ModuleList(language).Add(owned.get());
      owned.release();
      // A disabled module must stay without types. For revision 0 or less the enabled ones also
      // stay empty until a parsed tree refreshes them.
      if (disabled || Revision <= 0) continue;
      const TXMLElement* types = FindChildElement(node, SPropTypes);
      if (!types) continue;
      for (int t = 0; t < types->ChildCount(); ++t) {
        const TXMLElement& typeNode = *types->Children(t);
        if (typeNode.ElementType() != xtElement) continue;
        // The tag is the class-kind keyword that SaveToFile got from TypeTagName, so it is decoded
        // with the module's own language. An unknown tag is skipped without an error.
        const TClassKind classKind = StrToClassKind(typeNode.Name(), language);
        if (classKind == clUndefined) continue;
        const QString typeName = typeNode.Attributes().Values(propName);
        if (typeName.isEmpty()) continue;
        TCachedTypeItem* type = module.Classes().AddClass(typeName, ClassKindToCodeItemKind(classKind));
        if (!type) continue;
        // A text such as "IA,IB" becomes two entries, the reverse of the CommaText written by
        // SaveToFile.
        type->Interfaces().SetCommaText(typeNode.Attributes().Values(AsString(SPropInterfaces)));
        type->SetAncestor(typeNode.Attributes().Values(AsString(SPropAncestor)));
      }
    } else if (node.IsNamedElement(AsString(STagPkgModule))) {
      const QString name = node.Attributes().Values(propName);
      // The name counts as excluded only with the disabled attribute set; a pkgmodule entry
      // without it has no effect.
      if (!name.isEmpty() && node.Attributes().AsBooleanDef(propDisabled, false)) FExcludedPackageModules->Add(name);
    }
  }
}

void TKnownModulesCache::SaveToFile(const QString& FileName) {
  try {
    const QString propName = AsString(SPropName);
    const QString propDisabled = AsString(SPropDisabled);
    const QString trueText = QStringLiteral("True");
    TXMLDocument doc;
    doc.SetName(AsString(STagModulecache));
    auto* modules = new TXMLElement(&doc, AsString(STagModules));
    // ReadModules ignores the types of a file whose revision is 0 or less, so this value is needed
    // for them to be read back.
    modules->Attributes().AddInteger(AsString(SPropRevision), 1);
    for (TSourceLanguageKind language : AllLanguageKinds) {
      const TKnownModulesList& list = ModuleList(language);
      for (int i = 0; i < list.Count(); ++i) {
        const TKnownModule& module = *list.GetModules(i);
        const TCachedTypeList& classes = module.Classes();
        // An enabled module without types, or whose file is gone, is not worth an entry. A
        // disabled one is written in either case, since its flag would otherwise be lost.
        if (!module.Disabled() && (classes.Count() == 0 || !FileExistsEx(module.Name()))) continue;
        auto* node = new TXMLElement(modules, AsString(STagModule));
        node->Attributes().AddValue(propName, module.Name());
        node->Attributes().AddValue(AsString(SPropLanguage), SLanguageNames[module.Language()].toString());
        if (module.Disabled()) {
          node->Attributes().AddNameValue(propDisabled, trueText);
          continue;
        }
        auto* types = new TXMLElement(node, AsString(SPropTypes));
        for (int t = 0; t < classes.Count(); ++t) {
          const TCachedTypeItem& type = *classes.GetClasses(t);
          const QString tag = TypeTagName(type.Kind(), module.Language());
          // Without a usable tag the reader could not tell the kind, so the type is left out.
          if (tag.isEmpty()) continue;
          auto* typeNode = new TXMLElement(types, tag);
          typeNode->Attributes().AddValue(propName, type.RefTypeName());
          if (type.Interfaces().Count() > 0)
            typeNode->Attributes().AddValue(AsString(SPropInterfaces), type.Interfaces().CommaText());
          typeNode->Attributes().AddValue(AsString(SPropAncestor), type.Ancestor());
        }
      }
    }
    for (int i = 0; i < FExcludedPackageModules->Count(); ++i) {
      auto* node = new TXMLElement(modules, AsString(STagPkgModule));
      node->Attributes().AddValue(propName, FExcludedPackageModules->Strings(i));
      node->Attributes().AddNameValue(propDisabled, trueText);
    }
    TXMLFiler::SaveToFile(FileName, doc);
  } catch (...) {
    HandleCurrentException();
  }
}

// --- start-up -------------------------------------------------------------------------------------

namespace {

// The static is made on the first call, so its use does not depend on the order in which source
// files initialise their globals.
std::unique_ptr<TKnownModulesCache>& KnownModulesCacheOwner() {
  static std::unique_ptr<TKnownModulesCache> owner;
  return owner;
}

}  // namespace

void InitializeKnownModules() {
  // A second call keeps the existing cache with its content and only sets the global pointer
  // again.
  if (!KnownModulesCacheOwner()) KnownModulesCacheOwner() = std::make_unique<TKnownModulesCache>();
  KnownModulesCache = KnownModulesCacheOwner().get();
}

void FinalizeKnownModules() {
  // The pointer is cleared before the cache is freed, so code that runs during the destruction
  // finds no cache instead of a half-destroyed one.
  KnownModulesCache = nullptr;
  KnownModulesCacheOwner().reset();
}

}  // namespace kyx
