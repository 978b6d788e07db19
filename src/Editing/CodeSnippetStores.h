// The code snippet store as the editing engine sees it: named pieces of code, grouped by
// snippet type, one store per source language. This is the stand-in the engine reads until the
// templates subsystem installs its own store: it defines the snippet types the engine asks for
// ("method-implementation" with its predefined snippets, "property-getter" and
// "property-setter"), and a program or a test adds its own snippets. Temporary snippets
// (TBackgroundSnippet) live in a store only as long as their objects. Main thread only.
#pragma once

#include "World/DataTyp.h"

#include <QString>
#include <map>
#include <memory>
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
  // Adds the snippet, or replaces the code of an existing one; the type becomes defined.
  void AddSnippet(const QString& SnippetType, const QString& SnippetName, const QString& Code);
  // Removes the snippet; nothing when there is none.
  void RemoveSnippet(const QString& SnippetType, const QString& SnippetName);
  // Snippet types, compared without regard to case.
  void DefineSnippetType(const QString& SnippetType);
  bool HasSnippetType(const QString& SnippetType) const;
  // Name when the type has no snippet of that name, else the name followed by 1, 2, ... until
  // it has none.
  QString UniqueSnippetName(const QString& SnippetType, const QString& Name) const;
  // Back to the predefined types and snippets only.
  void Reset();

private:
  using TKey = std::pair<QString, QString>;
  // Type, then name, without regard to case.
  struct TKeyLess {
    bool operator()(const TKey& A, const TKey& B) const;
  };
  struct TTypeLess {
    bool operator()(const QString& A, const QString& B) const;
  };

  std::map<TKey, QString, TKeyLess> FSnippets;
  std::map<QString, bool, TTypeLess> FTypes;
};

// A temporary snippet: registered in the language's store, in its snippet type (defined when
// missing), under the default name made unique, for as long as the object exists.
class TBackgroundSnippet {
public:
  TBackgroundSnippet(TSourceLanguageKind Language, const QString& Code, const QString& DefaultSnippetName,
                     const QString& SnippetType);
  ~TBackgroundSnippet();
  TBackgroundSnippet(const TBackgroundSnippet&) = delete;
  TBackgroundSnippet& operator=(const TBackgroundSnippet&) = delete;

  // The name the snippet is registered under.
  const QString& SnippetName() const { return FSnippetName; }
  const QString& SnippetType() const { return FSnippetType; }
  // Replaces the code of the registered snippet.
  void UpdateCode(const QString& Code);

private:
  TSourceLanguageKind FLanguage;
  QString FSnippetType;
  QString FSnippetName;
};

// The shared handle of a temporary snippet: the snippet goes when the last handle is released.
using TIBackGroundSnippet = std::shared_ptr<TBackgroundSnippet>;
TIBackGroundSnippet CreateBackgroundSnippet(TSourceLanguageKind Language, const QString& Code,
                                           const QString& DefaultSnippetName, const QString& SnippetType);

// The snippet types of property accessors' bodies.
inline QString PropertyGetterSnippetType() { return QStringLiteral("property-getter"); }
inline QString PropertySetterSnippetType() { return QStringLiteral("property-setter"); }

// Defines the snippet type "method-implementation" with "Default method body" =
// "<!DefaultMethodBody!>" and "Call inherited / base method" = "<!CallInheritedMethod!>", and
// the types "property-getter" and "property-setter" (without snippets).
void AddMethodImplementationSnippets(TCodeSnippetStore& Store);

// The store of a language (lanUndefined shares the store of the default language).
TCodeSnippetStore& GetSnippetStore(TSourceLanguageKind Language);
// Every language's store back to the predefined snippets.
void ResetSnippetStores();

}  // namespace kyx
