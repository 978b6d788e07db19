#include "Editing/CodeSnippetStores.h"

#include "Platform/Rtl/SysUtils.h"
#include "World/Kyx.Exceptions.h"

#include <array>

namespace kyx {

TCodeSnippetStore::TCodeSnippetStore() { Reset(); }

bool TCodeSnippetStore::TKeyLess::operator()(const TKey& A, const TKey& B) const {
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

void TCodeSnippetStore::AddSnippet(const QString& SnippetType, const QString& SnippetName, const QString& Code) {
  FSnippets.insert_or_assign(TKey{SnippetType, SnippetName}, Code);
}

void TCodeSnippetStore::Reset() {
  FSnippets.clear();
  AddMethodImplementationSnippets(*this);
}

void AddMethodImplementationSnippets(TCodeSnippetStore& Store) {
  const QString type = QStringLiteral("method-implementation");
  Store.AddSnippet(type, QStringLiteral("Default method body"), QStringLiteral("<!DefaultMethodBody!>"));
  Store.AddSnippet(type, QStringLiteral("Call inherited / base method"), QStringLiteral("<!CallInheritedMethod!>"));
}

namespace {

std::array<TCodeSnippetStore, 2>& Stores() {
  static std::array<TCodeSnippetStore, 2> stores;
  return stores;
}

}  // namespace

TCodeSnippetStore& GetSnippetStore(TSourceLanguageKind Language) {
  return Stores()[ResolveUndefinedLanguage(Language)];
}

void ResetSnippetStores() {
  for (auto& store : Stores()) store.Reset();
}

}  // namespace kyx
