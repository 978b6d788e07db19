// The code snippet store as the editing engine sees it: named pieces of code, grouped by
// snippet type, one store per source language. This is the stand-in the engine reads until the
// templates subsystem installs its own store: it holds the predefined method-implementation
// snippets, and a program or a test adds its own. Main thread only.
#pragma once

#include "World/DataTyp.h"

#include <QString>
#include <map>
#include <utility>

namespace kyx {

class TCodeSnippetStore {
public:
  // A store holding the predefined snippets (AddMethodImplementationSnippets).
  TCodeSnippetStore();

  // The code of the snippet; raises EKvToolsException "Code snippet %s :: %s not found" with
  // type and name when there is no such snippet. Types and names compare without regard to
  // case.
  QString GetSnippetCode(const QString& SnippetType, const QString& SnippetName) const;
  bool HasSnippet(const QString& SnippetType, const QString& SnippetName) const;
  // Adds the snippet, or replaces the code of an existing one.
  void AddSnippet(const QString& SnippetType, const QString& SnippetName, const QString& Code);
  // Back to the predefined snippets only.
  void Reset();

private:
  using TKey = std::pair<QString, QString>;
  // Type, then name, without regard to case.
  struct TKeyLess {
    bool operator()(const TKey& A, const TKey& B) const;
  };

  std::map<TKey, QString, TKeyLess> FSnippets;
};

// Defines the snippet type "method-implementation" with "Default method body" =
// "<!DefaultMethodBody!>" and "Call inherited / base method" = "<!CallInheritedMethod!>".
void AddMethodImplementationSnippets(TCodeSnippetStore& Store);

// The store of a language (lanUndefined shares the store of the default language).
TCodeSnippetStore& GetSnippetStore(TSourceLanguageKind Language);
// Every language's store back to the predefined snippets.
void ResetSnippetStores();

}  // namespace kyx
