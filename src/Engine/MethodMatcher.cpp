/*
 * Pairs member keys of two sides in stages that go from certain to guessed. The key builders turn
 * items into keys, the matcher owns them per side, and a run groups both sides by name and works
 * off one group at a time. Within a group each stage takes the keys it pairs out of the group
 * lists, so the next stage sees only what is left. The group lists, the result list and the
 * current name are shared through members that are set for one group.
 */
#include "Engine/MethodMatcher.h"

#include "Engine/MemberItems.h"
#include "Engine/ParamLists.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"

namespace kyx {

namespace {

const QString SOverloadedMethodsWithIdenticalSignatures =
    QStringLiteral("Cannot match overloaded methods with identical parameter signatures");
const QString SAmbiguousOverloadedMethods = QStringLiteral("Cannot unambiguously match overloaded methods");

// The plus sign stays when there is no result type, so the sign of a routine differs from the
// empty one a property key has.
QString TypeSignOf(TMethodKind MK, const QString& ResultType) { return MethodKindStr(MK) + u'+' + ResultType; }

}  // namespace

// --- lists ---

void TMethodMatchList::AddMatch(TCodeItem* Left, TCodeItem* Right) {
  // The smart pointer lets go only after Add has returned, so a throwing Add does not leak the
  // pair.
  auto match = std::make_unique<TMethodMatch>();
  match->Left = Left;
  match->Right = Right;
  Add(match.get());
  match.release();
}

TNamedLists::TNamedLists(bool ACaseSensitive) {
  FNames.SetCaseSensitive(ACaseSensitive);
  FNames.SetDuplicates(TDuplicates::dupAccept);
  FNames.SetSorted(true);
}

TNamedLists::~TNamedLists() = default;

// The returned index holds only until the next insertion or deletion, because the names are kept
// sorted. Without case sensitivity, "getItem" joins the list of "GetItem" under whichever spelling
// came first.
int TNamedLists::AddObject(const QString& Name, void* Obj) {
  int index;
  if (!Find(Name, index)) index = FNames.AddObject(Name, new TNamedList);
  List(index)->Items.push_back(Obj);
  return index;
}

bool TNamedLists::Find(const QString& Name, int& Index) const { return FNames.Find(Name, Index); }

void TNamedLists::Delete(int Index) { FNames.Delete(Index); }

TNamedList* TNamedLists::List(int Index) const { return static_cast<TNamedList*>(FNames.Objects(Index)); }

// --- key builders ---

std::unique_ptr<TMethodKeyData> CreateProcKey(TProcItem* M) {
  auto key = std::make_unique<TMethodKeyData>();
  key->Name = M->Name();
  key->Params = M->Parameters();
  // The sign is built from the unflattened kind, so it still tells a procedure from a function,
  // which the flattened MethodKind below no longer does.
  key->TypeSign = TypeSignOf(M->MethodKind(), M->HasReturnType() ? M->DataName() : QString());
  key->Data = M;
  key->MethodKind = FlattenMethodKind(M->MethodKind());
  key->IsStatic = M->Directive(pdStatic);
  return key;
}

std::unique_ptr<TMethodKeyData> CreatePropertyItemKey(TPropertyItem* P) {
  auto key = std::make_unique<TMethodKeyData>();
  key->Name = P->Name();
  // Index parameters count only for an indexer; other properties keep empty Params and are told
  // apart by name alone.
  if (P->IsIndexer()) key->Params = P->ArrayStr();
  key->Data = P;
  key->MethodKind = mkMethod;
  key->IsStatic = P->IsStatic();
  return key;
}

// The key has no Params, as none are taken from the clause, so its signature is computed from an
// empty parameter text.
std::unique_ptr<TMethodKeyData> CreateResClauseItemKey(TResClauseItem* R) {
  auto key = std::make_unique<TMethodKeyData>();
  key->Name = R->ImplMethod();
  key->TypeSign = TypeSignOf(R->MethodKind(), ReturnTypeMethodKinds.Contains(R->MethodKind()) ? R->DataName() : QString());
  key->Data = R;
  key->MethodKind = FlattenMethodKind(R->MethodKind());
  return key;
}

// --- matcher ---

TMethodMatcher::TMethodMatcher() = default;

TMethodMatcher::~TMethodMatcher() = default;

void TMethodMatcher::SetLanguage(TSourceLanguageKind Value) { FLanguage = ResolveUndefinedLanguage(Value); }

void TMethodMatcher::AddKeyLeft(std::unique_ptr<TMethodKeyData> Key) {
  if (!Key) return;
  FKeysLeft.Add(Key.get());
  Key.release();
}

void TMethodMatcher::AddKeyRight(std::unique_ptr<TMethodKeyData> Key) {
  if (!Key) return;
  FKeysRight.Add(Key.get());
  Key.release();
}

// Pairs from earlier runs stay usable, since they hold the items' Data pointers and not the keys.
void TMethodMatcher::Clear() {
  FKeysLeft.Clear();
  FKeysRight.Clear();
}

void TMethodMatcher::MatchError(const QString& Msg, const QString& Name) {
  if (OnError) OnError(Msg, Name);
}

bool TMethodMatcher::SameText(const QString& S1, const QString& S2) const {
  if (const TSourceLanguage* language = TSourceLanguage::Instance(FLanguage)) return language->SameText(S1, S2);
  // The qualifier is needed: an unqualified call would find this member again and recurse without
  // end.
  return kyx::SameText(S1, S2);
}

void TMethodMatcher::GroupKeys(const TMethodKeyList& Keys, TNamedLists& Groups) const {
  for (int i = 0; i < Keys.Count(); ++i) Groups.AddObject(Keys.Keys(i)->Name, Keys.Keys(i));
}

void TMethodMatcher::MatchMethods(TMethodMatchList& Matches) {
  const TSourceLanguage* language = TSourceLanguage::Instance(FLanguage);
  const bool caseSensitive = language && language->CaseSensitive();
  TNamedLists left(caseSensitive);
  TNamedLists right(caseSensitive);
  GroupKeys(FKeysLeft, left);
  GroupKeys(FKeysRight, right);

  // The groups do not own their items, so dropping a key from a group leaves it in the matcher's
  // own list.
  auto groupOf = [](const TNamedLists& Lists, int Index, TMethodKeyList& Group) {
    for (int i = 0; i < Lists.ObjectCount(Index); ++i) Group.Add(Lists.Objects(Index, i));
  };
  for (int l = left.Count() - 1; l >= 0; --l) {
    const QString name = left.Names(l);
    TMethodKeyList leftGroup;
    TMethodKeyList rightGroup;
    groupOf(left, l, leftGroup);
    int r;
    if (right.Find(name, r)) {
      // The keys are copied out before Delete discards the name's list. Deleting the name also
      // leaves only names without a left partner for the loop after this one.
      groupOf(right, r, rightGroup);
      right.Delete(r);
    }
    MatchMethodsWithName(name, &leftGroup, &Matches, &rightGroup);
  }
  for (int r = 0; r < right.Count(); ++r) {
    TMethodKeyList leftGroup;
    TMethodKeyList rightGroup;
    groupOf(right, r, rightGroup);
    MatchMethodsWithName(right.Names(r), &leftGroup, &Matches, &rightGroup);
  }
}

void TMethodMatcher::MatchMethodsWithName(const QString& Name, TMethodKeyList* Left, TMethodMatchList* Matches,
                                          TMethodKeyList* Right) {
  KYX_ASSERT(Left && Matches && Right, "MatchMethodsWithName needs both groups and a result list");
  FCurName = Name;
  FLeft = Left;
  FMatches = Matches;
  FRight = Right;
  // Clears the pointers on every way out, including an exception from OnError, because the lists
  // belong to the caller and may be gone afterwards.
  struct TReset {
    TMethodMatcher* M;
    ~TReset() {
      M->FLeft = nullptr;
      M->FMatches = nullptr;
      M->FRight = nullptr;
    }
  } reset{this};

  if (NumericMatch()) return;
  if (SignatureMatch()) return;
  // The signature stage may have left a plain case. With Integer and String overloads on the left
  // and Integer and Double on the right, the Integer ones are paired by signature, and String and
  // Double then pair here without an error.
  if (NumericMatch()) return;
  TypeSignMatch();
  FinalMatch();
}

void TMethodMatcher::Match(TMethodKeyData* Left, TMethodKeyData* Right) {
  FMatches->AddMatch(Left ? Left->Data : nullptr, Right ? Right->Data : nullptr);
}

// Settles a group that leaves no choice: one key against at most one, or one side empty, where
// each remaining key gets a nullptr partner. One key against two returns false and changes
// nothing.
bool TMethodMatcher::NumericMatch() {
  const int nl = FLeft->Count();
  const int nr = FRight->Count();
  if (nl == 1 && nr <= 1) {
    Match(FLeft->Keys(0), nr == 1 ? FRight->Keys(0) : nullptr);
    FLeft->Remove(0);
    if (nr == 1) FRight->Remove(0);
    return true;
  }
  if (nl == 0) {
    for (int i = nr - 1; i >= 0; --i) {
      Match(nullptr, FRight->Keys(i));
      FRight->Remove(i);
    }
    return true;
  }
  if (nr == 0) {
    for (int i = nl - 1; i >= 0; --i) {
      Match(FLeft->Keys(i), nullptr);
      FLeft->Remove(i);
    }
    return true;
  }
  return false;
}

bool TMethodMatcher::SignatureMatch() {
  auto computeSigns = [this](TMethodKeyList& Keys) {
    bool shared = false;
    for (int i = 0; i < Keys.Count(); ++i) {
      TMethodKeyData* key = Keys.Keys(i);
      // A computed signature is kept in the key for later runs, so language and exactness have to
      // be set before the first run.
      if (key->ParamSign.isEmpty()) {
        key->ParamSign = FExactSignatures ? ExactParamSignatureL(key->Params, FLanguage)
                                          : ParamSignatureL(key->Params, FLanguage);
        // Operators may differ in the result alone, such as two conversions from one type, so the
        // type sign becomes part of their signature.
        if (key->MethodKind == mkOperator) key->ParamSign += u'+' + key->TypeSign;
      }
      for (int j = 0; j < i && !shared; ++j)
        if (SameText(Keys.Keys(j)->ParamSign, key->ParamSign)) shared = true;
    }
    return shared;
  };
  // Both calls stand on their own lines because a short-circuited "or" would skip the right side
  // and leave its signatures uncomputed.
  const bool sharedLeft = computeSigns(*FLeft);
  const bool sharedRight = computeSigns(*FRight);
  if (sharedLeft || sharedRight) MatchError(SOverloadedMethodsWithIdenticalSignatures, FCurName);

  // A shared signature is reported but does not stop the pairing. Both loops run from the end, so
  // two equal overloads on each side pair last with last, then first with first.
  for (int l = FLeft->Count() - 1; l >= 0; --l) {
    TMethodKeyData* key = FLeft->Keys(l);
    for (int r = FRight->Count() - 1; r >= 0; --r) {
      if (SameText(FRight->Keys(r)->ParamSign, key->ParamSign)) {
        Match(key, FRight->Keys(r));
        FRight->Remove(r);
        FLeft->Remove(l);
        break;
      }
    }
  }
  return FLeft->Count() == 0 && FRight->Count() == 0;
}

// Pairs a left key only if its type sign is unique among the remaining left keys and occurs
// exactly once among the remaining right ones. Two left keys with "function+Integer" are both
// passed over and stay for the positional stage.
void TMethodMatcher::TypeSignMatch() {
  for (int l = FLeft->Count() - 1; l >= 0; --l) {
    if (l >= FLeft->Count()) continue;
    TMethodKeyData* key = FLeft->Keys(l);
    bool shared = false;
    for (int i = 0; i < FLeft->Count() && !shared; ++i)
      if (i != l && SameText(FLeft->Keys(i)->TypeSign, key->TypeSign)) shared = true;
    if (shared) continue;
    int found = -1;
    int count = 0;
    for (int r = 0; r < FRight->Count(); ++r) {
      if (SameText(FRight->Keys(r)->TypeSign, key->TypeSign)) {
        ++count;
        found = r;
      }
    }
    if (count == 1) {
      Match(key, FRight->Keys(found));
      FRight->Remove(found);
      FLeft->Remove(l);
    }
  }
}

// Pairs by position whatever is left: three left and two right keys give two pairs and a third
// with nullptr on the right. The error is raised once for the name, after all the pairs are added.
void TMethodMatcher::FinalMatch() {
  bool matched = false;
  while (FLeft->Count() > 0 || FRight->Count() > 0) {
    TMethodKeyData* left = FLeft->Count() > 0 ? FLeft->Keys(0) : nullptr;
    TMethodKeyData* right = FRight->Count() > 0 ? FRight->Keys(0) : nullptr;
    Match(left, right);
    if (left) FLeft->Remove(0);
    if (right) FRight->Remove(0);
    matched = true;
  }
  if (matched) MatchError(SAmbiguousOverloadedMethods, FCurName);
}

}  // namespace kyx
