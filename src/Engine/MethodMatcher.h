// The method matcher: pairs a left and a right list of member keys one to one although names
// repeat because of overloading (the members an interface declares against those a class
// provides, or the members of two versions of a class). Overloads are resolved by count,
// then by parameter signature, then by result type and as a last resort by position; guesses
// are reported through OnError.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Platform/Rtl/Classes.h"
#include "World/Containr.h"
#include "World/DataTyp.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace kyx {

class TCodeItem;
class TProcItem;
class TPropertyItem;
class TResClauseItem;

// One member as the matcher sees it.
struct TMethodKeyData {
  QString Name;
  // The parameter list text as written.
  QString Params;
  // The method kind word, "+" and the result type ("function+Integer"); empty for properties.
  QString TypeSign;
  // The normalised parameter signature; computed by the matcher, empty until then.
  QString ParamSign;
  // The member the key stands for; not owned.
  TCodeItem* Data = nullptr;
  // Flattened: procedures, functions and methods are all mkMethod.
  TMethodKind MethodKind = mkMethod;
  bool IsStatic = false;
};

// A pair of the Data of two matched keys; nullptr for a side without partner.
struct TMethodMatch {
  TCodeItem* Left = nullptr;
  TCodeItem* Right = nullptr;
};

// A collection of keys; when it owns its items it frees each key.
class TMethodKeyList : public TKyxCollection {
public:
  explicit TMethodKeyList(bool AOwnesItems = false) { SetOwnesItems(AOwnesItems); }
  ~TMethodKeyList() override { Clear(); }
  const char* ClassName() const override { return "TMethodKeyList"; }
  void FreeItem(void* Item) override { delete static_cast<TMethodKeyData*>(Item); }
  TMethodKeyData* Keys(int Index) const { return static_cast<TMethodKeyData*>(Items(Index)); }
};

// The pairs of a run, owned.
class TMethodMatchList : public TKyxCollection {
public:
  TMethodMatchList() { SetOwnesItems(true); }
  ~TMethodMatchList() override { Clear(); }
  const char* ClassName() const override { return "TMethodMatchList"; }
  void FreeItem(void* Item) override { delete static_cast<TMethodMatch*>(Item); }
  const TMethodMatch& Matches(int Index) const { return *static_cast<TMethodMatch*>(Items(Index)); }
  // Appends a new pair.
  void AddMatch(TCodeItem* Left, TCodeItem* Right);
};

// The objects that share one name.
class TNamedList : public TObject {
public:
  std::vector<void*> Items;
};

// Names in sorted order (duplicates accepted), each with the objects added under it in
// insertion order.
class TNamedLists : public TObject {
public:
  explicit TNamedLists(bool ACaseSensitive);
  ~TNamedLists() override;
  TNamedLists(const TNamedLists&) = delete;
  TNamedLists& operator=(const TNamedLists&) = delete;

  // Appends Obj to the list of Name, creating the name when missing; the name's index.
  int AddObject(const QString& Name, void* Obj);
  bool Find(const QString& Name, int& Index) const;
  // Removes the name with its list.
  void Delete(int Index);
  int Count() const { return FNames.Count(); }
  QString Names(int Index) const { return FNames.Get(Index); }
  int ObjectCount(int Index) const { return static_cast<int>(List(Index)->Items.size()); }
  void* Objects(int Index, int I) const { return List(Index)->Items.at(static_cast<size_t>(I)); }
  TNamedList* List(int Index) const;

private:
  TStringList FNames{true};
};

using TMethodMatchErrorEvent = std::function<void(const QString& Msg, const QString& Name)>;

class TMethodMatcher : public TObject {
public:
  TMethodMatcher();
  ~TMethodMatcher() override;
  TMethodMatcher(const TMethodMatcher&) = delete;
  TMethodMatcher& operator=(const TMethodMatcher&) = delete;

  // The matcher owns the keys from here on.
  void AddKeyLeft(std::unique_ptr<TMethodKeyData> Key);
  void AddKeyRight(std::unique_ptr<TMethodKeyData> Key);
  // Frees all keys of both sides.
  void Clear();
  int GetRightKeyCount() const { return FKeysRight.Count(); }
  // Appends the pairs to Matches: every key of both sides occurs exactly once. The keys stay
  // in the matcher; the pairs refer to their Data.
  void MatchMethods(TMethodMatchList& Matches);
  // Matches the keys of one name group (removing the ones it pairs from Left and Right).
  // A nil list is a consistency assertion.
  void MatchMethodsWithName(const QString& Name, TMethodKeyList* Left, TMethodMatchList* Matches,
                            TMethodKeyList* Right);
  // Fires OnError(Msg, Name) when assigned.
  void MatchError(const QString& Msg, const QString& Name);

  bool ExactSignatures() const { return FExactSignatures; }
  void SetExactSignatures(bool Value) { FExactSignatures = Value; }
  TSourceLanguageKind Language() const { return FLanguage; }
  // lanUndefined becomes lanPascal.
  void SetLanguage(TSourceLanguageKind Value);
  TMethodMatchErrorEvent OnError;

private:
  void Match(TMethodKeyData* Left, TMethodKeyData* Right);
  bool NumericMatch();
  bool SignatureMatch();
  void TypeSignMatch();
  void FinalMatch();
  bool SameText(const QString& S1, const QString& S2) const;
  void GroupKeys(const TMethodKeyList& Keys, TNamedLists& Groups) const;

  QString FCurName;
  bool FExactSignatures = false;
  TMethodKeyList FKeysLeft{true};
  TMethodKeyList FKeysRight{true};
  TSourceLanguageKind FLanguage = lanPascal;
  TMethodKeyList* FLeft = nullptr;
  TMethodMatchList* FMatches = nullptr;
  TMethodKeyList* FRight = nullptr;
};

// Keys of a routine, a property and a method resolution clause (the clause's key carries its
// implementing method's name).
std::unique_ptr<TMethodKeyData> CreateProcKey(TProcItem* M);
std::unique_ptr<TMethodKeyData> CreatePropertyItemKey(TPropertyItem* P);
std::unique_ptr<TMethodKeyData> CreateResClauseItemKey(TResClauseItem* R);

}  // namespace kyx
