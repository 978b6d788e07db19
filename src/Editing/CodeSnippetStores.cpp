/*
 * Keeps named pieces of code in two sorted maps per store, one for the snippets and one for the
 * defined types, so a type can exist with no snippets. Lookups and changes go through the same
 * case-blind comparers, which decide what counts as a duplicate. The stores sit in one
 * function-local static array, and temporary snippets reach theirs by language on each call
 * instead of keeping a reference.
 */
#include "Editing/CodeSnippetStores.h"

#include "Platform/Rtl/SysUtils.h"
#include "World/Kyx.Exceptions.h"

#include <array>

namespace kyx {

TCodeSnippetStore::TCodeSnippetStore() { Reset(); }

bool TCodeSnippetStore::TKeyLess::operator()(const TKey& A, const TKey& B) const {
  // The type decides first and the name only breaks ties: ("a", "Z") sorts before ("B", "a"). Keys
  // that differ only in case are equivalent, so the map holds one entry for them.
  const int byType = CompareText(A.first, B.first);
  return byType != 0 ? byType < 0 : CompareText(A.second, B.second) < 0;
}

QString TCodeSnippetStore::GetSnippetCode(const QString& SnippetType, const QString& SnippetName) const {
  const auto found = FSnippets.find({SnippetType, SnippetName});
  if (found == FSnippets.end())
    throw EKvToolsException(Format(u"Code snippet %s :: %s not found", {SnippetType, SnippetName}));
  return found->second;
}

bool TCodeSnippetStore::HasSnippet(const QString& SnippetType, const QString& SnippetName) const {
  return FSnippets.count({SnippetType, SnippetName}) > 0;
}

bool TCodeSnippetStore::TTypeLess::operator()(const QString& A, const QString& B) const {
  return CompareText(A, B) < 0;
}

void TCodeSnippetStore::AddSnippet(const QString& SnippetType, const QString& SnippetName, const QString& Code) {
  DefineSnippetType(SnippetType);
  // On an existing key only the code is replaced; the key keeps the spelling it was first added
  // with.
  FSnippets.insert_or_assign(TKey{SnippetType, SnippetName}, Code);
}

void TCodeSnippetStore::RemoveSnippet(const QString& SnippetType, const QString& SnippetName) {
  // The type stays defined even when its last snippet goes.
  FSnippets.erase(TKey{SnippetType, SnippetName});
}

void TCodeSnippetStore::DefineSnippetType(const QString& SnippetType) { FTypes.insert_or_assign(SnippetType, true); }

bool TCodeSnippetStore::HasSnippetType(const QString& SnippetType) const { return FTypes.count(SnippetType) > 0; }

QString TCodeSnippetStore::UniqueSnippetName(const QString& SnippetType, const QString& Name) const {
  QString result = Name;
  // The number is appended to Name, not to the previous try: with "Body" and "body1" taken, the
  // result is "Body2".
  for (int n = 1; HasSnippet(SnippetType, result); ++n) result = Name + QString::number(n);
  return result;
}

// Entries of live temporary snippets are dropped too; a later UpdateCode registers them again.
void TCodeSnippetStore::Reset() {
  FSnippets.clear();
  FTypes.clear();
  AddMethodImplementationSnippets(*this);
}

void AddMethodImplementationSnippets(TCodeSnippetStore& Store) {
  const QString type = QStringLiteral("method-implementation");
  Store.AddSnippet(type, QStringLiteral("Default method body"), QStringLiteral("<!DefaultMethodBody!>"));
  Store.AddSnippet(type, QStringLiteral("Call inherited / base method"), QStringLiteral("<!CallInheritedMethod!>"));
  // AddSnippet defines its type itself, but these two have no snippets and must be defined
  // explicitly for HasSnippetType to find them.
  Store.DefineSnippetType(PropertyGetterSnippetType());
  Store.DefineSnippetType(PropertySetterSnippetType());
}

namespace {

std::array<TCodeSnippetStore, 2>& Stores() {
  static std::array<TCodeSnippetStore, 2> stores;
  return stores;
}

}  // namespace

TCodeSnippetStore& GetSnippetStore(TSourceLanguageKind Language) {
  // The index is not checked, so the resolved language must be 0 or 1.
  return Stores()[ResolveUndefinedLanguage(Language)];
}

void ResetSnippetStores() {
  for (auto& store : Stores()) store.Reset();
}

// --- temporary snippets ---------------------------------------------------------------------------

TBackgroundSnippet::TBackgroundSnippet(TSourceLanguageKind Language, const QString& Code,
                                       const QString& DefaultSnippetName, const QString& SnippetType)
    : FLanguage(Language), FSnippetType(SnippetType) {
  TCodeSnippetStore& store = GetSnippetStore(FLanguage);
  store.DefineSnippetType(FSnippetType);
  // The name must be chosen before adding, since AddSnippet would overwrite a snippet of the same
  // name.
  FSnippetName = store.UniqueSnippetName(FSnippetType, DefaultSnippetName);
  store.AddSnippet(FSnippetType, FSnippetName, Code);
}

TBackgroundSnippet::~TBackgroundSnippet() { GetSnippetStore(FLanguage).RemoveSnippet(FSnippetType, FSnippetName); }

void TBackgroundSnippet::UpdateCode(const QString& Code) {
  GetSnippetStore(FLanguage).AddSnippet(FSnippetType, FSnippetName, Code);
}

TIBackGroundSnippet CreateBackgroundSnippet(TSourceLanguageKind Language, const QString& Code,
                                           const QString& DefaultSnippetName, const QString& SnippetType) {
  return std::make_shared<TBackgroundSnippet>(Language, Code, DefaultSnippetName, SnippetType);
}

}  // namespace kyx
