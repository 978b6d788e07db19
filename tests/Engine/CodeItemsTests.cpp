/*
 * Exercises the code item base: a tree whose parents own their children, with links, names, source
 * lines and columns, copies and documentation on top, and then the free routines that turn kinds
 * into texts and back. The fixtures build small trees of TTestItem in SetUp and free them in
 * TearDown, and the tests reach inner items through raw pointers that the tree owns. Where the
 * base asks a virtual method, such as the subtree notifications or the module and routine queries,
 * a small subclass here supplies the answer. Refused operations are checked twice, for the
 * exception and for an unchanged tree.
 */
#include "Engine/CodeItems.h"

#include "CodeModelTestSupport.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItemModels.h"
#include "Engine/MemberItems.h"
#include "Engine/ProcItems.h"
#include "Engine/IdentValidators.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/Dictionaries.h"
#include "World/Kyx.Exceptions.h"
#include "support/TestStrings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace kyx;
using kyx::test::CodeModelTest;
using kyx::test::TTestItem;

namespace {

using kyx::test::Q;

// A small tree:
//   Unit (module)
//     TFoo (class)
//       FCount (field)
//       TInner (class)
//         Run (method)
//     Helper (procedure)
class CodeItemTree : public CodeModelTest {
protected:
  // Root is the one owner here. NewChild appends to the given parent and returns a plain pointer,
  // so the order of these calls fixes the order of the children that the tests expect.
  void SetUp() override {
    CodeModelTest::SetUp();
    Root = TCodeItem::NewItem<TTestItem>(ckModule, Q("Unit"));
    Foo = TCodeItem::NewChild<TTestItem>(Root.get(), ckClass, Q("TFoo"));
    Count = TCodeItem::NewChild<TTestItem>(Foo, ckField, Q("FCount"));
    Inner = TCodeItem::NewChild<TTestItem>(Foo, ckClass, Q("TInner"));
    Run = TCodeItem::NewChild<TTestItem>(Inner, ckMethod, Q("Run"));
    Helper = TCodeItem::NewChild<TTestItem>(Root.get(), ckProcedure, Q("Helper"));
  }
  // The tree goes first, so no item outlives what the base fixture set up.
  void TearDown() override {
    Root.reset();
    CodeModelTest::TearDown();
  }
  static QStringList Names(const TCodeItem* Parent) {
    QStringList names;
    for (int i = 0; i < Parent->ChildCount(); ++i) names.append(Parent->Children(i)->Name());
    return names;
  }
  static QStringList Names(const TCodeItemList& List) {
    QStringList names;
    for (const TCodeItem* i : List) names.append(i->Name());
    return names;
  }

  std::unique_ptr<TTestItem> Root;
  // These pointers own nothing. Once a test deletes Foo, the pointers Count, Inner and Run dangle
  // as well, since they lie in its subtree.
  TCodeItem* Foo = nullptr;
  TCodeItem* Count = nullptr;
  TCodeItem* Inner = nullptr;
  TCodeItem* Run = nullptr;
  TCodeItem* Helper = nullptr;
};

// --- tree and ownership -------------------------------------------------------------------------

TEST_F(CodeModelTest, AnItemWithoutParentIsARoot) {
  auto item = TCodeItem::NewItem<TTestItem>();
  EXPECT_EQ(item->Parent(), nullptr);
  EXPECT_EQ(item->Index(), -1);
  EXPECT_EQ(item->Next(), nullptr);
  EXPECT_EQ(item->Previous(), nullptr);
  EXPECT_EQ(item->ParentName(), QString());
  EXPECT_EQ(item->ParentRefName(), QString());
  EXPECT_EQ(item->Language(), DefaultLanguage);
  EXPECT_EQ(item->LineNr(), -1);
  EXPECT_EQ(item->PrologLine(), -1);
  EXPECT_EQ(item->ChildCount(), 0);
  EXPECT_EQ(item->First(), nullptr);
  EXPECT_EQ(item->Last(), nullptr);
}

TEST_F(CodeItemTree, ChildrenKeepTheirOrderAndKnowTheirNeighbours) {
  EXPECT_EQ(Names(Root.get()), (QStringList{"TFoo", "Helper"}));
  EXPECT_EQ(Foo->Parent(), Root.get());
  EXPECT_EQ(Root->First(), Foo);
  EXPECT_EQ(Root->Last(), Helper);
  EXPECT_EQ(Foo->Next(), Helper);
  EXPECT_EQ(Helper->Previous(), Foo);
  EXPECT_EQ(Foo->Previous(), nullptr);
  EXPECT_EQ(Helper->Next(), nullptr);
  EXPECT_EQ(Helper->Index(), 1);
  // IndexOfItem looks at direct children, and Run is two levels further down, so it answers -1.
  // Contains, used below, searches the whole subtree and counts the item itself.
  EXPECT_EQ(Root->IndexOfItem(Run), -1);
  EXPECT_EQ(Count->ParentName(), "TFoo");
  EXPECT_TRUE(Root->Contains(Run));
  EXPECT_TRUE(Run->Contains(Run));
  EXPECT_FALSE(Run->Contains(Foo));
  EXPECT_THROW(Root->Children(2), EListError);
}

TEST_F(CodeItemTree, ANewChildTakesItsParentsOwnLanguage) {
  auto other = TPascalLanguage::Create();
  Foo->SetLanguage(other.get());
  // The parent's own language is copied when the child is made. Count was made before Foo had one,
  // so it holds none and has to ask upwards.
  TCodeItem* made = TCodeItem::NewChild<TTestItem>(Foo);
  EXPECT_EQ(made->OwnLanguage(), other.get());
  // Items without a language of their own use the language of their logical parent.
  EXPECT_EQ(Count->OwnLanguage(), nullptr);
  EXPECT_EQ(Count->Language(), other.get());
  EXPECT_EQ(Helper->Language(), DefaultLanguage);
  Foo->SetLanguage(nullptr);
}

TEST_F(CodeItemTree, InsertingAnAncestorOrTheItemItselfIsRefusedAndChangesNothing) {
  // The three cases are the grandparent, the parent and the item itself. Accepting one of them
  // would cut a loop out of the tree that no owner could free.
  for (TCodeItem* ancestor : {static_cast<TCodeItem*>(Foo), Inner, Run}) {
    SCOPED_TRACE(ancestor->Name().toStdString());
    try {
      Run->InsertChild(ancestor);
      FAIL() << "no exception";
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(), "Recursion detected");
    }
    EXPECT_EQ(Names(Root.get()), (QStringList{"TFoo", "Helper"}));
    EXPECT_EQ(Names(Foo), (QStringList{"FCount", "TInner"}));
    EXPECT_EQ(Run->Parent(), Inner);
    EXPECT_EQ(Run->ChildCount(), 0);
  }
}

TEST_F(CodeItemTree, InsertingARootBelowItsOwnDescendantLeavesItWithItsOwner) {
  // std::move is only a cast, so Root still owns the tree if InsertChild throws before taking it.
  // The check for a cycle therefore has to come first; otherwise the whole tree would be freed
  // while the exception unwinds.
  EXPECT_THROW(Run->InsertChild(std::move(Root)), EKvToolsException);
  ASSERT_NE(Root, nullptr);
  EXPECT_EQ(Run->ChildCount(), 0);
  EXPECT_EQ(Root->Parent(), nullptr);
}

TEST_F(CodeItemTree, SetParentToADescendantKeepsTheItemInItsFormerParent) {
  // Deviation from the letter of the model: a refused move does not leave the item without an
  // owner.
  EXPECT_THROW(Foo->SetParent(Run), EKvToolsException);
  EXPECT_EQ(Foo->Parent(), Root.get());
  // Foo is still at index 0, so it was not taken out and appended again on the way to the
  // exception.
  EXPECT_EQ(Names(Root.get()), (QStringList{"TFoo", "Helper"}));
}

TEST_F(CodeItemTree, MovingAnItemTakesItOutOfItsFormerParentFirst) {
  auto other = TCodeItem::NewItem<TTestItem>(ckModule, Q("Other"));
  // This form takes a plain pointer and moves an item that already has a parent; ownership passes
  // from one parent to the other without the caller holding it.
  other->InsertChild(Foo);
  EXPECT_EQ(Names(Root.get()), (QStringList{"Helper"}));
  EXPECT_EQ(Names(other.get()), (QStringList{"TFoo"}));
  EXPECT_EQ(Foo->Parent(), other.get());
  EXPECT_EQ(Run->Parent(), Inner);  // the subtree goes along

  // SetParent returns an owner only when the item ends up without a parent. Here the new parent
  // holds it, so the result is null.
  EXPECT_EQ(Helper->SetParent(Foo), nullptr);
  EXPECT_EQ(Names(Foo), (QStringList{"FCount", "TInner", "Helper"}));
  EXPECT_EQ(Root->ChildCount(), 0);
  // Both trees are freed at the end of the test: an item with two owners would be freed twice.
}

TEST_F(CodeItemTree, InsertingIntoTheCurrentParentChangesNothing) {
  // Foo is the first of two children, so taking it out and appending it would show as Helper,
  // TFoo.
  Root->InsertChild(Foo);
  EXPECT_EQ(Names(Root.get()), (QStringList{"TFoo", "Helper"}));
  EXPECT_EQ(Foo->SetParent(Root.get()), nullptr);
  EXPECT_EQ(Names(Root.get()), (QStringList{"TFoo", "Helper"}));
}

TEST_F(CodeItemTree, RemovingTheLastChildFreesTheListAndHandsOverTheItem) {
  // The returned pointer is now the owner. Run stays usable as long as the local variable run
  // lives.
  std::unique_ptr<TCodeItem> run = Inner->RemoveChild(Run);
  ASSERT_EQ(run.get(), Run);
  EXPECT_EQ(Run->Parent(), nullptr);
  EXPECT_EQ(Inner->ChildCount(), 0);
  EXPECT_EQ(Inner->First(), nullptr);
  EXPECT_EQ(Inner->Last(), nullptr);

  // A null parent means detaching, and the item comes back to the caller as with RemoveChild.
  // Dropping the result would free Helper.
  std::unique_ptr<TCodeItem> helper = Helper->SetParent(nullptr);
  ASSERT_EQ(helper.get(), Helper);
  EXPECT_EQ(Names(Root.get()), (QStringList{"TFoo"}));

  // A detached item goes back through its owner.
  Foo->InsertChild(std::move(helper));
  EXPECT_EQ(Names(Foo), (QStringList{"FCount", "TInner", "Helper"}));
}

TEST_F(CodeItemTree, ItemsWithoutParentOrNotChildrenAreRefusedAsBrokenInvariants) {
  auto loose = TCodeItem::NewItem<TTestItem>();
  // An item without a parent is owned by some unique_ptr that a plain pointer says nothing about.
  // Taking it over this way would give it two owners, so it must be handed over by moving that
  // unique_ptr.
  EXPECT_THROW(Root->InsertChild(loose.get()), EAssertionFailed);
  EXPECT_THROW(loose->SetParent(Root.get()), EAssertionFailed);
  // Run is below Foo but is a child of Inner, and RemoveChild accepts direct children only.
  EXPECT_THROW(Foo->RemoveChild(Run), EAssertionFailed);
  EXPECT_THROW(TCodeItem::NewChild<TTestItem>(nullptr), EAssertionFailed);
  EXPECT_EQ(loose->Parent(), nullptr);
  EXPECT_EQ(Inner->ChildCount(), 1);
}

TEST_F(CodeItemTree, DeleteChildAndClearFreeSubtrees) {
  // This frees Count, Inner and Run along with Foo, so from here on the test may use Root and
  // Helper only.
  Root->DeleteChild(Foo);
  EXPECT_EQ(Names(Root.get()), (QStringList{"Helper"}));
  Root->Clear();
  EXPECT_EQ(Root->ChildCount(), 0);
  EXPECT_EQ(Root->Name(), "Unit");  // Clear keeps the other fields
}

TEST_F(CodeItemTree, MoveLastAndSortChildren) {
  Foo->MoveLast();
  EXPECT_EQ(Names(Root.get()), (QStringList{"Helper", "TFoo"}));
  TCodeItem::NewChild<TTestItem>(Root.get(), ckField, Q("b"));
  TCodeItem::NewChild<TTestItem>(Root.get(), ckField, Q("A"));
  // The comparison ignores case, which puts A before b and b before Helper. By character code b
  // would come last.
  Root->SortChildren([](TCodeItem* A, TCodeItem* B) { return A->CompareName(B); });
  EXPECT_EQ(Names(Root.get()), (QStringList{"A", "b", "Helper", "TFoo"}));
  // Lookup by index follows the new order, and the items themselves were neither copied nor given
  // another parent.
  EXPECT_EQ(Root->Children(2), Helper);
  EXPECT_EQ(Helper->Parent(), Root.get());
}

TEST_F(CodeItemTree, ACompareRoutineThatRaisesLeavesTheChildrenAsTheyWere) {
  TCodeItem::NewChild<TTestItem>(Root.get(), ckField, Q("A"));
  // With three children at least one comparison is made, so the exception does come. The children
  // must then stand in the order in which they were added, not in a half-sorted one.
  EXPECT_THROW(Root->SortChildren([](TCodeItem*, TCodeItem*) -> int { throw EAbort(); }), EAbort);
  EXPECT_EQ(Names(Root.get()), (QStringList{"TFoo", "Helper", "A"}));
}

// --- links --------------------------------------------------------------------------------------

TEST_F(CodeItemTree, ParentRefIsClearedWhenItsTargetIsFreed) {
  auto loose = TCodeItem::NewItem<TTestItem>(ckMethod, Q("Copy"));
  // A parent reference is a logical parent for an item that lies outside the tree. It owns nothing
  // and does not make the item a child of Inner.
  loose->SetParentRef(Inner);
  EXPECT_EQ(loose->ParentRef(), Inner);
  EXPECT_EQ(loose->ParentRefName(), "TInner");
  EXPECT_EQ(loose->ContainingClass(), Inner);
  // Inner is freed as part of Foo's subtree, not by a call of its own, and the reference still has
  // to become null.
  Root->DeleteChild(Foo);
  EXPECT_EQ(loose->ParentRef(), nullptr);
  EXPECT_EQ(loose->ContainingClass(), nullptr);
}

TEST_F(CodeItemTree, ALinkOutlivesItsTargetAndATargetOutlivesItsLink) {
  TItemLink<TCodeItem> first;
  first = Run;
  TItemLink<TCodeItem> copy = first;
  {
    // This third link goes away at the end of the block. It must take only itself off the target's
    // record, or the deletion below would miss the other two.
    TItemLink<TCodeItem> shortLived(first);
    EXPECT_EQ(shortLived.Get(), Run);
  }
  EXPECT_TRUE(Run->HasLinks());
  // Both remaining links have to read null afterwards, since a link left alone would point to
  // freed memory.
  Inner->DeleteChild(Run);
  EXPECT_EQ(first.Get(), nullptr);
  EXPECT_EQ(copy.Get(), nullptr);
  EXPECT_FALSE(static_cast<bool>(first));
  copy = Helper;
  copy.Clear();
  // Only the copy was pointed at Helper, so clearing it leaves Helper without links. Setting a
  // link again after its target died is allowed.
  EXPECT_FALSE(Helper->HasLinks());
}

TEST_F(CodeItemTree, DocumentationReferencesAreClearedWhenTheBlockIsFreed) {
  auto doc = std::make_unique<TDocItem>();
  // Two items refer to one block that the test owns. The references are held per kind, so the slot
  // for dkDocumentation stays empty.
  Foo->SetDocRefs(dkOneLiner, doc.get());
  Count->SetDocRefs(dkOneLiner, doc.get());
  EXPECT_EQ(Foo->DocRefs(dkOneLiner), doc.get());
  EXPECT_EQ(Foo->DocRefs(dkDocumentation), nullptr);
  doc.reset();
  EXPECT_EQ(Foo->DocRefs(dkOneLiner), nullptr);
  EXPECT_EQ(Count->DocRefs(dkOneLiner), nullptr);
}

TEST_F(CodeItemTree, AParentRefThatLeadsBackToTheItemIsRefused) {
  // Going up from Run leads over Inner to Foo, so this reference would make every walk up from Foo
  // run in a circle.
  EXPECT_THROW(Foo->SetParentRef(Run), EAssertionFailed);
  EXPECT_THROW(Foo->SetParentRef(Foo), EAssertionFailed);
  // An item without a reference of its own answers with its parent in the tree, so after the two
  // refusals this is Root again.
  EXPECT_EQ(Foo->ParentRef(), Root.get());
  // A cycle made by moving items afterwards ends a walk with an assertion, not a hang.
  Foo->SetParentRef(Helper);
  // The reference from Foo to Helper was fine while Helper lay below Root. Moving Helper below Foo
  // closes the loop Helper, Foo, Helper, which the check in SetParentRef could not foresee.
  Helper->SetParent(Foo);
  EXPECT_THROW(Helper->GetParentModule(), EAssertionFailed);
  EXPECT_THROW(Helper->Language(), EAssertionFailed);
  // Opens the loop again, so that nothing walking upwards during the teardown can run into it.
  Foo->SetParentRef(nullptr);
}

// A root that keeps an index of the class items below it, the way the module item keeps its
// type index, through the base's subtree notifications.
class TIndexingRoot : public TCodeItem {
public:
  TIndexingRoot() { SetKind(ckModule); }
  // Holds plain pointers in the order in which the items were announced. An entry must go before
  // its item is freed, or it dangles.
  std::vector<TCodeItem*> Types;
  int Notifications = 0;

protected:
  // The call names the top of the added subtree only, so the items below it have to be found by
  // walking.
  void SubtreeInserted(TCodeItem* Subtree) override {
    ++Notifications;
    Walk(Subtree, [this](TCodeItem* I) { Types.push_back(I); });
  }
  // The walk needs the children, so this has to run while the subtree is still whole. An item that
  // is not in the index is passed over without harm.
  void SubtreeRemoving(TCodeItem* Subtree) override {
    ++Notifications;
    Walk(Subtree, [this](TCodeItem* I) { Types.erase(std::remove(Types.begin(), Types.end(), I), Types.end()); });
  }

private:
  // Visits an item before its children, which is why an outer class stands ahead of its nested
  // ones in Types. Unlike GetItemsOnKind it goes into every item, container or not.
  template <class F>
  static void Walk(TCodeItem* Item, F&& Fn) {
    if (ClassKinds.Contains(Item->Kind())) Fn(Item);
    for (int i = 0; i < Item->ChildCount(); ++i) Walk(Item->Children(i), Fn);
  }
};

TEST_F(CodeModelTest, AnIndexKeptThroughSubtreeNotificationsStaysInStepWithTheTree) {
  auto module = TCodeItem::NewItem<TIndexingRoot>();
  // The section is no class kind and is left out of the index, but the notifications for items
  // below it must climb through it to the module.
  TCodeItem* section = TCodeItem::NewChild<TTestItem>(module.get(), ckModuleSection, Q("interface"));
  TCodeItem* a = TCodeItem::NewChild<TTestItem>(section, ckClass, Q("TA"));
  TCodeItem* nested = TCodeItem::NewChild<TTestItem>(a, ckRecord, Q("TNested"));
  EXPECT_EQ(module->Types, (std::vector<TCodeItem*>{a, nested}));

  // A subtree built without a module and added later is found.
  auto loose = TCodeItem::NewItem<TTestItem>(ckClass, Q("TB"));
  TCodeItem* b = loose.get();
  TCodeItem* bInner = TCodeItem::NewChild<TTestItem>(b, ckClass, Q("TBInner"));
  // One insertion brings in two classes, and TBInner is found although only TB is handed over.
  section->InsertChild(std::move(loose));
  EXPECT_EQ(module->Types, (std::vector<TCodeItem*>{a, nested, b, bInner}));

  // Moved out to another module: gone from this index, found in the other.
  auto other = TCodeItem::NewItem<TIndexingRoot>();
  // The item changes module in one call: the old root has to be told before it leaves and the new
  // one once it has arrived.
  other->InsertChild(b);
  EXPECT_EQ(module->Types, (std::vector<TCodeItem*>{a, nested}));
  EXPECT_EQ(other->Types, (std::vector<TCodeItem*>{b, bInner}));

  // Freed: gone.
  a->DeleteChild(nested);
  section->DeleteChild(a);
  EXPECT_TRUE(module->Types.empty());

  // Freeing a whole module frees its subtree without telling the half-destroyed module (the
  // sanitizers watch this).
  other.reset();
  module.reset();
}

// --- names and lookup ---------------------------------------------------------------------------

TEST_F(CodeItemTree, NamesCompareWithoutRegardToCaseInPascal) {
  EXPECT_TRUE(Foo->SameName(Q("tfoo")));
  EXPECT_FALSE(Foo->SameName(Q("TFoo2")));
  EXPECT_EQ(Foo->CompareName(Helper), 1);  // "TFoo" after "Helper"
  int index = -1;
  // The kinds narrow the search: Helper is found as a procedure, but the same name is not found
  // below when a method is asked for.
  EXPECT_TRUE(Root->FindChild(Q("HELPER"), {ckProcedure}, index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(Root->FindChild(Q("Helper"), {ckMethod}, index));
  EXPECT_TRUE(Foo->FindChildOnName(Q("tinner"), index));
  EXPECT_EQ(index, 1);
  // The search covers the children, not the item itself, and Run has none.
  EXPECT_FALSE(Run->FindChildOnName(Q("Run"), index));
}

TEST_F(CodeItemTree, ItemsAreCollectedInTreeOrderDescendingIntoContainersOnly) {
  // A method with a local class below it: a routine is no container, so it is not entered.
  TCodeItem::NewChild<TTestItem>(Helper, ckClass, Q("TLocal"));
  TCodeItemList list;
  Root->GetItemsOnKind(list, ClassKinds, true);
  EXPECT_EQ(Names(list), (QStringList{"TFoo", "TInner"}));
  list.clear();
  Root->GetItemsOnKind(list, ClassKinds, false);
  EXPECT_EQ(Names(list), (QStringList{"TFoo"}));
  list.clear();
  // TFoo and TInner are entered although their kind is not asked for; the set decides what is
  // collected, not where the search goes.
  Root->GetItemsOnKind(list, {ckMethod, ckField}, true);
  EXPECT_EQ(Names(list), (QStringList{"FCount", "Run"}));
  list.clear();
  Root->GetItemsOnName(Q("run"), list, AllCodeItems, true);
  EXPECT_EQ(list, TCodeItemList{Run});
  list.clear();
  Root->GetContainers(list, ClassKinds);
  EXPECT_EQ(Names(list), (QStringList{"TFoo", "TInner"}));
}

TEST_F(CodeItemTree, NamePathsWalkTheLogicalParents) {
  // The module's name is no part of either path, so the result starts with TFoo and not with Unit.
  EXPECT_EQ(Run->ClassNamePath(), "TFoo.TInner.Run");
  EXPECT_EQ(Run->FullNamePath(), "TFoo.TInner.Run");
  EXPECT_EQ(Helper->ClassNamePath(), "Helper");
  // Two type parameters give one comma between the brackets. FullRefTypeNamePath, checked below,
  // uses this text for TFoo and the plain name for the items that have none set.
  Foo->SetRefTypeName(TCodeItem::BuildRefTypeName(Q("TFoo"), 2));
  EXPECT_EQ(Foo->RefTypeName(), "TFoo<,>");
  EXPECT_EQ(Inner->RefTypeName(), "TInner");
  EXPECT_EQ(Run->FullRefTypeNamePath(), "TFoo<,>.TInner.Run");
  // A namespace counts for the full path only.
  TCodeItem* space = TCodeItem::NewChild<TTestItem>(Root.get(), ckNameSpace, Q("Space"));
  TCodeItem* cls = TCodeItem::NewChild<TTestItem>(space, ckClass, Q("TSpaced"));
  EXPECT_EQ(cls->ClassNamePath(), "TSpaced");
  EXPECT_EQ(cls->FullNamePath(), "Space.TSpaced");
  // An item kept outside the tree names its logical parent's path.
  auto copy = TCodeItem::NewItem<TTestItem>(ckMethod, Q("Run2"));
  copy->SetParentRef(Inner);
  EXPECT_EQ(copy->ClassNamePath(), "TFoo.TInner.Run2");
}

TEST(CodeItemNames, BuildRefTypeName) {
  // The number counts type parameters, so the text gets one comma less than that: 2 gives one
  // comma, 1 gives empty brackets and 0 gives no brackets at all.
  EXPECT_EQ(TCodeItem::BuildRefTypeName(Q("TPair"), 2), "TPair<,>");
  EXPECT_EQ(TCodeItem::BuildRefTypeName(Q("TPair"), 0), "TPair");
  EXPECT_EQ(TCodeItem::BuildRefTypeName(Q("TList"), 1), "TList<>");
  TTestItem item(ckClass, Q("TDict"));
  item.AssignRefTypeName(Q("TDict"), 3);
  EXPECT_EQ(item.RefTypeName(), "TDict<,,>");
}

// The reference type name is what was last set, or the name when none is; a rename keeps a
// reference type name that was set, even one that was the name's text. Items of every class
// (some keep the text in a field of their own) answer alike, and a copy between classes takes it.
TEST(CodeItemNames, TheReferenceTypeNameStaysWhatWasSetWhenTheNameChanges) {
  // The third row is the delicate one: the reference name is set to the same text as the name, and
  // after the rename to TBar it must still read TFoo. Being equal to the name is therefore not the
  // same as never having been set.
  const struct {
    const char* Name;
    const char* Ref;  // nullptr: never set
    const char* Rename;
    const char* Expected;
    const char* ExpectedAfterRename;
  } cases[] = {
      {"TFoo", nullptr, "TBar", "TFoo", "TBar"},
      {"TFoo", "", "TBar", "TFoo", "TBar"},
      {"TFoo", "TFoo", "TBar", "TFoo", "TFoo"},
      {"TFoo", "TFoo<,>", "TBar", "TFoo<,>", "TFoo<,>"},
      {"TFoo", "TFoo", "TFoo", "TFoo", "TFoo"},
      {"TFoo", "tfoo", "TBar", "tfoo", "tfoo"},
      {"", "TFoo", "TBar", "TFoo", "TFoo"},
  };
  using TMake = std::unique_ptr<TCodeItem> (*)();
  const struct {
    const char* Class;
    TMake Make;
  } classes[] = {
      {"TTestItem", [] { return std::unique_ptr<TCodeItem>(TCodeItem::NewItem<TTestItem>(ckClass)); }},
      {"TMethodItem", [] { return std::unique_ptr<TCodeItem>(TCodeItem::NewItem<TMethodItem>()); }},
      {"TClassItem", [] { return std::unique_ptr<TCodeItem>(TCodeItem::NewItem<TClassItem>()); }},
      {"TFieldItem", [] { return std::unique_ptr<TCodeItem>(TCodeItem::NewItem<TFieldItem>()); }},
  };
  // Each of the four classes is copied into each of the four, with seven rows for each pair, which
  // makes 112 runs.
  for (const auto& from : classes) {
    for (const auto& to : classes) {
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(from.Class) + " to " + to.Class + ": " + c.Name + " / " + (c.Ref ? c.Ref : "(none)"));
        std::unique_ptr<TCodeItem> item = from.Make();
        item->SetName(Q(c.Name));
        if (c.Ref) item->SetRefTypeName(Q(c.Ref));
        EXPECT_EQ(item->RefTypeName(), c.Expected);
        std::unique_ptr<TCodeItem> copy = to.Make();
        // The target starts with texts of its own, so anything left over from before the copy
        // would show up.
        copy->SetName(Q("TOther"));
        copy->SetRefTypeName(Q("TOther<>"));
        // The copy has to take over whether a reference name was set, not only its text. When none
        // was, the copy follows its own renames afterwards, as the checks below require.
        copy->AssignDeclaration(item.get());
        EXPECT_EQ(copy->RefTypeName(), c.Expected);

        item->SetName(Q(c.Rename));
        EXPECT_EQ(item->RefTypeName(), c.ExpectedAfterRename);
        copy->SetName(Q(c.Rename));
        EXPECT_EQ(copy->RefTypeName(), c.ExpectedAfterRename);
        // Set again after the rename: the new name, then nothing.
        item->SetRefTypeName(Q(c.Rename));
        item->SetName(Q("TThird"));
        EXPECT_EQ(item->RefTypeName(), c.Rename);
        item->SetRefTypeName(QString());
        EXPECT_EQ(item->RefTypeName(), "TThird");
      }
    }
  }
}

// Every item keeps the language it was given, however many languages there are; children take
// their parent's, copies their source's, and nil means the parent's applies.
TEST_F(CodeModelTest, EachItemKeepsItsOwnLanguageHoweverManyThereAre) {
  std::vector<std::unique_ptr<TPascalLanguage>> languages;
  // With 300 languages a number kept in one byte, which has 256 values, could not tell them apart.
  for (int i = 0; i < 300; ++i) languages.push_back(TPascalLanguage::Create());
  auto root = TCodeItem::NewItem<TTestItem>(ckModule, Q("Unit"));
  std::vector<TCodeItem*> items;
  for (const auto& language : languages) {
    TCodeItem* item = TCodeItem::NewChild<TTestItem>(root.get(), ckClass, Q("TFoo"));
    item->SetLanguage(language.get());
    items.push_back(item);
  }
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i]->OwnLanguage(), languages[i].get());
    EXPECT_EQ(items[i]->Language(), languages[i].get());
    // The child is made while its parent still has its first language and copies it. This matters
    // at the end of the test.
    const TCodeItem* child = TCodeItem::NewChild<TTestItem>(items[i], ckField, Q("FBar"));
    EXPECT_EQ(child->OwnLanguage(), languages[i].get());
    TTestItem copy(ckClass, Q("TCopy"));
    copy.Assign(items[i]);
    EXPECT_EQ(copy.OwnLanguage(), languages[i].get());
  }
  // Changed, then taken away: the parent's language applies again.
  items[0]->SetLanguage(languages[299].get());
  items[299]->SetLanguage(languages[0].get());
  EXPECT_EQ(items[0]->OwnLanguage(), languages[299].get());
  EXPECT_EQ(items[299]->OwnLanguage(), languages[0].get());
  root->SetLanguage(languages[7].get());
  // Without a language of its own the item asks its parent, and the root was just given number 7.
  items[299]->SetLanguage(nullptr);
  EXPECT_EQ(items[299]->OwnLanguage(), nullptr);
  EXPECT_EQ(items[299]->Language(), languages[7].get());
  // This child got its own copy of language 299 when it was made, so neither the exchange nor the
  // removal at its parent reaches it.
  EXPECT_EQ(items[299]->Children(0)->Language(), languages[299].get());
  root.reset();
}

TEST_F(CodeModelTest, ChildNameOnTemplateGivesTheFirstFreeName) {
  struct TCase {
    std::initializer_list<const char*> Children;
    const char* Template;
    const char* Expected;
  };
  // A free template is returned unchanged. If it is taken, trailing digits are cut off and numbers
  // are tried from 1 upwards: Edit and Edit1 are taken, so the answer is Edit2. For Button3 the
  // base is Button and Button1 is free. A type parameter list stays at the end, so the number goes
  // before it.
  const TCase cases[] = {
      {{"Edit", "Edit1"}, "Edit", "Edit2"},
      {{"Other"}, "Edit", "Edit"},
      {{"List<T>"}, "List<T>", "List1<T>"},
      {{"Button3"}, "Button3", "Button1"},  // the number cut off plays no part
      {{"Button3", "Button1"}, "Button3", "Button2"},
      {{"EDIT"}, "Edit", "Edit1"},  // names compare without regard to case
      // Digits that do not fit a number stay part of the base.
      {{"Item99999999999"}, "Item99999999999", "Item999999999991"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Template);
    auto parent = TCodeItem::NewItem<TTestItem>(ckClass);
    for (const char* name : c.Children) TCodeItem::NewChild<TTestItem>(parent.get(), ckField, Q(name));
    EXPECT_EQ(parent->ChildNameOnTemplate(Q(c.Template)), Q(c.Expected));
  }
}

// --- lines and positions ------------------------------------------------------------------------

// Columns read back as they were set, however wide (long lines, negative values), and copies
// take them: each column of an item keeps its own value.
TEST(CodeItemLines, ColumnsKeepEveryValue) {
  // The values sit on both sides of the 16-bit limits, where a narrow store would have to give way
  // to a wide one. The lowest is one above the smallest int, because v - 1 is computed below and
  // would overflow otherwise.
  const int values[] = {0, 1, -1, 80, 32766, 32767, 32768, -32767, -32768, -32769, 65535, 65536, 1000000,
                        std::numeric_limits<int>::max(), std::numeric_limits<int>::min() + 1};
  for (const int v : values) {
    SCOPED_TRACE(v);
    TTestItem item;
    item.SetItemStartPos(v);
    EXPECT_EQ(item.ItemStartPos(), v);
    // Setting the start column also sets the indention, to one less because columns count from 1.
    // SetIndention may then give it another value without moving the start column.
    EXPECT_EQ(item.Indention(), v - 1);
    item.SetIndention(v / 2);
    item.SetEndPos(v);
    item.SetHeaderEndPos(v / 3);
    EXPECT_EQ(item.ItemStartPos(), v);
    EXPECT_EQ(item.Indention(), v / 2);
    EXPECT_EQ(item.EndPos(), v);
    EXPECT_EQ(item.HeaderEndPos(), v / 3);
    // The positions count as valid when all of them are above zero. The head end is v / 3, which
    // is 0 for v = 1 and reaches 1 at v = 3.
    EXPECT_EQ(item.ValidPositions(), v >= 3);

    TTestItem copy;
    // A wide value is put in first, so that the copy has to replace it even when the new one is
    // small.
    copy.SetEndPos(1 << 20);
    copy.Assign(&item);
    EXPECT_EQ(copy.ItemStartPos(), v);
    EXPECT_EQ(copy.Indention(), v / 2);
    EXPECT_EQ(copy.EndPos(), v);
    EXPECT_EQ(copy.HeaderEndPos(), v / 3);

    // Narrow again after wide, and the declaration end on one line and column.
    copy.SetDeclEndPos(12, 7);
    EXPECT_EQ(copy.EndPos(), 7);
    EXPECT_EQ(copy.HeaderEndPos(), 7);
    copy.SetDeclEndPos(13, v);
    EXPECT_EQ(copy.EndPos(), v);
    EXPECT_EQ(copy.HeaderEndPos(), v);
    EXPECT_EQ(copy.ItemStartPos(), v);
  }
}

TEST(CodeItemLines, StartAndHeaderEndLines) {
  TTestItem item;
  item.SetLineNr(8);
  item.SetPrologLine(5);
  EXPECT_EQ(item.StartLine(), 5);
  EXPECT_TRUE(item.HasProlog());
  item.SetPrologLine(-1);
  EXPECT_EQ(item.StartLine(), 8);
  EXPECT_FALSE(item.HasProlog());
  // Any line below -1 would mean the same as no prolog, and it is stored as -1.
  item.SetPrologLine(-5);
  EXPECT_EQ(item.PrologLine(), -1);

  item.SetLineNr(7);
  // The head cannot end before the item's own line, so 4 reads back as 7.
  item.SetHeaderEndLine(4);
  EXPECT_EQ(item.HeaderEndLine(), 7);
  // The marker is no line number. HeaderEndLine answers -1 for it, while HeaderEndLineValue gives
  // back the stored number.
  item.SetHeaderEndLine(cVirtualHeaderEndLineValue);
  EXPECT_EQ(item.HeaderEndLine(), -1);
  EXPECT_EQ(item.HeaderEndLineValue(), -16777215);
  item.SetEndLine(3);
  EXPECT_EQ(item.EndLine(), 3);  // the larger of end line and head end line
  item.SetHeaderEndLine(9);
  EXPECT_EQ(item.EndLine(), 9);

  item.SetItemStartPos(5);
  EXPECT_EQ(item.Indention(), 4);
  // The start column is set, but the end columns are still 0, so the positions are not complete.
  EXPECT_FALSE(item.ValidPositions());
  item.SetDeclEndPos(9, 20);
  EXPECT_TRUE(item.ValidPositions());
  EXPECT_EQ(item.EndPos(), 20);
  EXPECT_EQ(item.HeaderEndPos(), 20);
}

// The end lines and the prolog read back as they were set, near LineNr, far from it or unset,
// set before or after LineNr, while LineNr changes, lines are shifted or the item is copied.
TEST(CodeItemLines, EveryLineKeepsItsValueWhateverLineNrDoes) {
  const int big = std::numeric_limits<int>::max(), small = std::numeric_limits<int>::min() + 1;
  struct TCase {
    int LineNr;
    int EndLine;
    int HeaderEndLine;
    int PrologLine;
    int NewLineNr;
  };
  // Each row gives the lines as stored, then the line to which LineNr moves. Extreme values are
  // included because a distance such as big minus small does not fit an int.
  const TCase cases[] = {
      {10, 12, 10, 9, 11},     // near
      {10, 0, 0, -1, 500},     // unset lines stay unset
      {10, 137, 10, 9, 10 + 127},
      {10, 138, -118, 139, 11},  // one step past what fits beside LineNr
      {-1, 5000, 3, 2, 4990},  // set before LineNr, far from it
      {0, -1, 1, 0, -1},
      {3, big, cVirtualHeaderEndLineValue, 0, big},
      {big, small, big, -1, small},
      {200, 200 - 126, 200 - 127, 200 - 128, 200},  // around the byte's own marks
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.LineNr << ": " << c.EndLine << " " << c.HeaderEndLine << " " << c.PrologLine);
    TTestItem item;
    item.SetLineNr(c.LineNr);
    // The setters and getters ending in Value deal with the stored number. EndLine and
    // HeaderEndLine would adjust it to the item's other lines and hide a wrong value.
    item.SetEndLineValue(c.EndLine);
    item.SetHeaderEndLineValue(c.HeaderEndLine);
    item.SetPrologLine(c.PrologLine);
    const auto expectLines = [&c](const TCodeItem& Item, int LineNr) {
      EXPECT_EQ(Item.LineNr(), LineNr);
      EXPECT_EQ(Item.EndLineValue(), c.EndLine);
      EXPECT_EQ(Item.HeaderEndLineValue(), c.HeaderEndLine);
      EXPECT_EQ(Item.PrologLine(), c.PrologLine);
    };
    expectLines(item, c.LineNr);
    item.SetLineNr(c.NewLineNr);
    expectLines(item, c.NewLineNr);

    TTestItem copy;
    // The target has lines of its own, one of them far from LineNr, which the copy must replace.
    copy.SetLineNr(42);
    copy.SetEndLine(4000);
    copy.Assign(&item);
    EXPECT_EQ(copy.LineNr(), c.NewLineNr);
    // A copy takes the end lines as they count, not as they were set.
    EXPECT_EQ(copy.EndLineValue(), item.EndLine());
    EXPECT_EQ(copy.HeaderEndLineValue(), item.HeaderEndLine());
    EXPECT_EQ(copy.PrologLine(), c.PrologLine);
    EXPECT_EQ(copy.StartLine(), item.StartLine());

    // Set the other way round: the lines first, LineNr last.
    TTestItem late;
    late.SetEndLineValue(c.EndLine);
    late.SetHeaderEndLineValue(c.HeaderEndLine);
    late.SetPrologLine(c.PrologLine);
    late.SetLineNr(c.LineNr);
    expectLines(late, c.LineNr);
  }

  // Shifting moves the lines at or after the position and leaves the others.
  TTestItem item;
  item.SetLineNr(100);
  item.SetPrologLine(98);
  item.SetHeaderEndLine(101);
  item.SetEndLine(400);
  item.CodeLinesInserted(nullptr, 101, 200);
  EXPECT_EQ(item.LineNr(), 100);
  EXPECT_EQ(item.PrologLine(), 98);
  EXPECT_EQ(item.HeaderEndLineValue(), 301);
  EXPECT_EQ(item.EndLineValue(), 600);
  // Position 0 takes in every line of this item, so each one drops by 90, for example 301 to 211.
  item.CodeLinesDeleted(nullptr, 0, 90);
  EXPECT_EQ(item.LineNr(), 10);
  EXPECT_EQ(item.PrologLine(), 8);
  EXPECT_EQ(item.HeaderEndLineValue(), 211);
  EXPECT_EQ(item.EndLineValue(), 510);
}

// A line set before LineNr is kept aside until LineNr comes; what else the item keeps aside
// stays with it.
TEST(CodeItemLines, PlacingAnItemLateKeepsItsRareFields) {
  // Declared ahead of the items that refer to it, so it lives longer than they do.
  TTestItem parent;
  // Each row pairs a setter with the check that its value is still there, so a new rare field
  // needs one more row and no further code.
  const struct {
    const char* Field;
    std::function<void(TCodeItem&)> Set;
    std::function<bool(const TCodeItem&)> Kept;
  } cases[] = {
      {"one-liner", [](TCodeItem& I) { I.SetOneLiner(Q("{ one }")); },
       [](const TCodeItem& I) { return I.OneLiner() == Q("{ one }"); }},
      {"model tag", [](TCodeItem& I) { I.SetModelTag(7); }, [](const TCodeItem& I) { return I.ModelTag() == 7; }},
      {"attributes", [](TCodeItem& I) { I.SetAttributes(Q("[Weak]")); },
       [](const TCodeItem& I) { return I.Attributes() == Q("[Weak]"); }},
      {"parent ref", [&parent](TCodeItem& I) { I.SetParentRef(&parent); },
       [&parent](const TCodeItem& I) { return I.ParentRef() == &parent; }},
      {"high user option", [](TCodeItem& I) { I.SetUserOptions(0x10000u, true); },
       [](const TCodeItem& I) { return I.UserOptions(0x10000u); }},
      {"wide column", [](TCodeItem& I) { I.SetEndPos(4000); }, [](const TCodeItem& I) { return I.EndPos() == 4000; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Field);
    TTestItem item;
    // The prolog comes while LineNr is still -1, so it is nearly 5000 lines away. With LineNr at
    // 5000 it is only 3 lines off and no longer needs separate room, and giving that room up must
    // not drop the field set in between.
    item.SetPrologLine(4997);
    c.Set(item);
    item.SetLineNr(5000);
    EXPECT_EQ(item.PrologLine(), 4997);
    EXPECT_TRUE(c.Kept(item));
  }
}

class CodeItemShifting : public CodeModelTest {
protected:
  // An item with a line, a prolog, a head end, an end and a block.
  static TCodeItem* Place(TCodeItem* Item, int Line) {
    Item->SetLineNr(Line);
    Item->SetPrologLine(Line - 1);
    Item->SetHeaderEndLine(Line);
    Item->SetEndLine(Line + 2);
    Item->BlockInfo().StartLine = Line + 1;
    Item->BlockInfo().EndLine = Line + 2;
    return Item;
  }
};

TEST_F(CodeItemShifting, InsertedAndDeletedLinesMoveWhatLiesAtOrAfterThePosition) {
  struct TCase {
    bool Insert;
    int Position;
    int NrLines;
    int Line;      // LineNr before
    int Expected;  // LineNr after
  };
  const TCase cases[] = {
      {true, 10, 3, 10, 13},   // a line exactly at the position moves
      {true, 10, 3, 9, 9},     // a line before it does not
      {true, 10, 3, 40, 43},
      {false, 10, 3, 20, 17},
      {false, 10, 3, 9, 9},
      {false, 10, 3, 11, 8},   // inside the deleted range: moved without checks
      {false, 0, 5, 2, -3},    // even below zero
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.Insert ? "insert " : "delete ") << c.NrLines << " at " << c.Position
                                    << ", line " << c.Line);
    auto item = TCodeItem::NewItem<TTestItem>();
    Place(item.get(), c.Line);
    if (c.Insert)
      item->CodeLinesInserted(nullptr, c.Position, c.NrLines);
    else
      item->CodeLinesDeleted(nullptr, c.Position, c.NrLines);
    EXPECT_EQ(item->LineNr(), c.Expected);
    // Place puts the head end on the item's own line, so both must move by the same amount.
    EXPECT_EQ(item->HeaderEndLineValue(), c.Expected);
  }
}

TEST_F(CodeItemShifting, EveryLineOfTheItemAndItsBlockMovesAndTheRefItemKeepsItsOwn) {
  auto root = TCodeItem::NewItem<TTestItem>(ckModule);
  Place(root.get(), 0);
  TCodeItem* ref = Place(TCodeItem::NewChild<TTestItem>(root.get(), ckMethod), 10);
  TCodeItem* local = Place(TCodeItem::NewChild<TTestItem>(ref, ckProcedure), 11);
  TCodeItem* after = Place(TCodeItem::NewChild<TTestItem>(root.get(), ckMethod), 10);
  // Puts the block start exactly at the position used below, where a line has to move.
  after->BlockInfo().StartLine = 10;

  root->CodeLinesInserted(ref, 10, 3);
  EXPECT_EQ(ref->LineNr(), 10);  // the item just rewritten keeps its positions
  EXPECT_EQ(ref->BlockInfo().StartLine, 11);
  EXPECT_EQ(local->LineNr(), 14);  // ... while its children move
  EXPECT_EQ(after->LineNr(), 13);
  EXPECT_EQ(after->PrologLine(), 9);  // the prolog at 9 lies before the position
  EXPECT_EQ(after->EndLineValue(), 15);
  EXPECT_EQ(after->BlockInfo().StartLine, 13);
  EXPECT_EQ(after->BlockInfo().EndLine, 15);
  EXPECT_EQ(root->LineNr(), 0);
  EXPECT_EQ(root->EndLineValue(), 2);

  // A virtual head end never moves.
  after->SetHeaderEndLine(cVirtualHeaderEndLineValue);
  // LineNr goes from 13 to -87, but the marker has to stay the exact number, or the head end would
  // no longer be recognised as virtual.
  root->CodeLinesDeleted(nullptr, 0, 100);
  EXPECT_EQ(after->HeaderEndLineValue(), cVirtualHeaderEndLineValue);
  EXPECT_EQ(after->LineNr(), -87);
}

class CodeItemAtPosition : public CodeModelTest {
protected:
  // class TRec = record        (line 2, head ends line 2 col 20)
  //   A: Integer; B: string;  (line 3, fields at columns 5 and 18)
  //   C: Integer;             (line 4)
  // end;                      (line 5)
  void SetUp() override {
    CodeModelTest::SetUp();
    Root = TCodeItem::NewItem<TTestItem>(ckModule, Q("Unit"));
    Root->SetLineNr(0);
    Root->SetEndLine(10);
    Rec = Field(Root.get(), ckRecord, "TRec", 2, 1);
    Rec->SetHeaderEndLine(2);
    Rec->SetHeaderEndPos(20);
    Rec->SetEndLine(5);
    A = Field(Rec, ckField, "A", 3, 5);
    B = Field(Rec, ckField, "B", 3, 18);
    C = Field(Rec, ckField, "C", 4, 3);
  }
  void TearDown() override {
    Root.reset();
    CodeModelTest::TearDown();
  }
  // Makes the record as well as its fields. The declaration ends ten columns after its start, so A
  // covers columns 5 to 15 and B 18 to 28.
  static TCodeItem* Field(TCodeItem* Parent, TCodeItemKind Kind, const char* Name, int Line, int Column) {
    TCodeItem* item = TCodeItem::NewChild<TTestItem>(Parent, Kind, Q(Name));
    item->SetLineNr(Line);
    item->SetItemStartPos(Column);
    item->SetDeclEndPos(Line, Column + 10);
    return item;
  }
  std::unique_ptr<TTestItem> Root;
  TCodeItem *Rec, *A, *B, *C;
};

TEST_F(CodeItemAtPosition, ItemAtLineFindsTheInnermostItem) {
  EXPECT_EQ(Root->ItemAtLine(3), A);  // the first child that answers
  EXPECT_EQ(Root->ItemAtLine(4), C);
  EXPECT_EQ(Root->ItemAtLine(5), Rec);
  EXPECT_EQ(Root->ItemAtLine(8), Root.get());
  EXPECT_EQ(Root->ItemAtLine(11), nullptr);
  // Taking the line from the root also hides the record and its fields, since the search starts
  // there and goes no further.
  Root->SetLineNr(-1);
  EXPECT_EQ(Root->ItemAtLine(3), nullptr);  // an item that is not in the source answers nothing
}

TEST_F(CodeItemAtPosition, ItemAtLineColumnPicksAmongDeclarationsOnOneLine) {
  struct TCase {
    int Line;
    int Column;
    const char* Expected;
  };
  const TCase cases[] = {
      {3, 17, "B"},    // 18 - 1 is not greater than 17
      {3, 30, "B"},
      {3, 3, "A"},     // no answer starts before column 3: the first answer
      {3, 8, "A"},
      {2, 5, "TRec"},  // the head belongs to the item
      {2, 19, "TRec"},
      {4, 1, "C"},
      {5, 1, "TRec"},
      {7, 1, "Unit"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Line << ":" << c.Column);
    const TCodeItem* found = Root->ItemAtLineColumn(c.Line, c.Column);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Name(), Q(c.Expected));
  }
  EXPECT_EQ(Root->ItemAtLineColumn(12, 1), nullptr);
}

TEST_F(CodeItemAtPosition, TheBlockStartIsTheHeadBoundaryWhenThereIsBlockInfo) {
  Rec->BlockInfo().StartLine = 3;
  Rec->BlockInfo().StartPos = 10;
  EXPECT_EQ(Root->ItemAtLineColumn(3, 9), Rec);  // before the block start
  EXPECT_EQ(Root->ItemAtLineColumn(3, 25), B);
  Rec->ClearBlockInfo();
  EXPECT_FALSE(Rec->HasBlockInfo());
  EXPECT_EQ(Root->ItemAtLineColumn(3, 9), A);
}

// --- declarations, copies and documentation -----------------------------------------------------

TEST_F(CodeModelTest, WrapDeclarationAppendsWrappedLinesIndentedByTheItemsIndention) {
  auto item = TCodeItem::NewItem<TTestItem>(ckField,
                                            Q("procedure Handle(const ASender: TObject; AValue, AOther: Integer; "
                                              "var AResult: string);"));
  item->SetItemStartPos(3);  // indention 2
  TStringList lines;
  lines.Add(Q("kept"));
  // The 4 is the extra indentation of continuation lines and the 40 the width. The item's own
  // indention is added on top of the width, which is why lines may have 42 characters.
  item->WrapDeclaration(lines, 4, 2, 40);
  ASSERT_GT(lines.Count(), 2);
  EXPECT_EQ(lines[0], "kept");
  for (int i = 1; i < lines.Count(); ++i) {
    SCOPED_TRACE(lines[i].toStdString());
    EXPECT_TRUE(lines[i].startsWith(Q("  "))) << "indented by the item's indention";
    EXPECT_LE(lines[i].size(), 40 + 2);
  }
  EXPECT_TRUE(lines[1].startsWith(Q("  procedure Handle(")));
  // Six blanks: two for the item's indention and four for the continuation.
  EXPECT_TRUE(lines[2].startsWith(Q("      "))) << "continuation lines indented 4 more";
  QString joined;
  for (int i = 1; i < lines.Count(); ++i) joined += lines[i].simplified() + u' ';
  // Breaking a line may drop or add blanks but no other text, so both sides are compared without
  // them.
  EXPECT_EQ(joined.simplified().remove(u' '), QString(item->Name()).remove(u' '));

  // An item at column 1 or before (indention 0 or -1) is not indented and raises nothing.
  item->SetItemStartPos(0);
  TStringList plain;
  item->WrapDeclaration(plain, 4, 2, 200);
  EXPECT_EQ(plain.Count(), 1);
  EXPECT_EQ(plain[0], item->Name());
}

TEST_F(CodeItemTree, AssignCopiesTheDeclarationPositionsAndStateButNotTheTreeLinks) {
  auto doc = std::make_unique<TDocItem>();
  Foo->SetDocRefs(dkDocumentation, doc.get());
  Foo->SetVisibility(scProtected);
  Foo->SetHintDirectives({hdDeprecated, hdLibrary});
  Foo->SetDeprecatedInfo(Q("'use TBar'"));
  Foo->SetAttributes(Q("[Weak]"));
  Foo->SetTypeConstraints(Q("<T: class>"));
  Foo->SetRefTypeName(Q("TFoo<>"));
  Foo->SetLineNr(4);
  Foo->SetPrologLine(2);
  Foo->SetHeaderEndLine(5);
  Foo->SetHeaderEndPos(7);
  Foo->SetEndLine(20);
  Foo->SetEndPos(5);
  Foo->SetItemStartPos(3);
  Foo->SetOneLiner(Q("A foo."));
  Foo->SetIsFavorite(true);
  Foo->SetModelTag(42);
  Foo->BlockInfo().StartLine = 6;
  Foo->Documentation().Add(Q("Docs"));

  auto copy = TCodeItem::NewItem<TTestItem>(ckMethod);
  // The target has a block of its own. Assign must replace it as a whole, so this end line reads 0
  // afterwards and not 99.
  copy->BlockInfo().EndLine = 99;
  copy->Assign(Foo);
  EXPECT_EQ(copy->Name(), "TFoo");
  EXPECT_EQ(copy->Kind(), ckMethod);  // the kind stays
  EXPECT_EQ(copy->Visibility(), scProtected);
  EXPECT_EQ(copy->HintDirectives(), (THintDirectives{hdDeprecated, hdLibrary}));
  EXPECT_EQ(copy->DeprecatedInfo(), "'use TBar'");
  EXPECT_EQ(copy->Attributes(), "[Weak]");
  EXPECT_EQ(copy->TypeConstraints(), "<T: class>");
  EXPECT_EQ(copy->RefTypeName(), "TFoo<>");
  EXPECT_EQ(copy->LineNr(), 4);
  EXPECT_EQ(copy->PrologLine(), 2);
  EXPECT_EQ(copy->HeaderEndLine(), 5);
  EXPECT_EQ(copy->HeaderEndPos(), 7);
  EXPECT_EQ(copy->EndLine(), 20);
  EXPECT_EQ(copy->EndPos(), 5);
  EXPECT_EQ(copy->ItemStartPos(), 3);
  EXPECT_EQ(copy->Indention(), 2);
  EXPECT_EQ(copy->OneLiner(), "A foo.");
  EXPECT_TRUE(copy->IsFavorite());
  EXPECT_EQ(copy->ModelTag(), 42);
  EXPECT_EQ(copy->BlockInfo().StartLine, 6);
  EXPECT_EQ(copy->BlockInfo().EndLine, 0);
  EXPECT_EQ(copy->Documentation().Text(), "Docs\r\n");
  EXPECT_EQ(copy->ChildCount(), 0);
  EXPECT_EQ(copy->Parent(), nullptr);
  EXPECT_EQ(copy->ParentRef(), nullptr);
  // References to documentation blocks are links too and are not copied, whereas the documentation
  // text itself is.
  EXPECT_EQ(copy->DocRefs(dkDocumentation), nullptr);

  // What the source lacks is cleared.
  copy->Assign(Helper);
  EXPECT_FALSE(copy->HasBlockInfo());
  EXPECT_FALSE(copy->HasDocumentation());

  // Anything that is not a code item is refused.
  TStringList notAnItem;
  EXPECT_THROW(copy->Assign(&notAnItem), EConvertError);
}

TEST_F(CodeModelTest, DocumentationIsMadeOnDemandAndFreedWhenEmptied) {
  auto item = TCodeItem::NewItem<TTestItem>();
  EXPECT_FALSE(item->HasDocumentation());
  TStringList lines;
  lines.Add(Q("First"));
  lines.Add(Q("Second"));
  item->SetDocumentation(&lines);
  EXPECT_TRUE(item->HasDocumentation());
  TStringList out;
  // Shows that AssignDocToStrings replaces the contents of the list and does not add to them.
  out.Add(Q("old"));
  item->AssignDocToStrings(out);
  EXPECT_EQ(out.ToStringList(), (QStringList{"First", "Second"}));
  TStringList empty;
  // Setting an empty list counts as having no documentation, so the item does not keep an empty
  // one.
  item->SetDocumentation(&empty);
  EXPECT_FALSE(item->HasDocumentation());
  item->AssignDocToStrings(out);
  EXPECT_EQ(out.Count(), 0);
  // Calling Documentation makes the text object when there is none. Code that only wants to know
  // whether there is any should ask HasDocumentation.
  item->Documentation().Add(Q("x"));
  item->ClearDocumentation();
  EXPECT_FALSE(item->HasDocumentation());
}

TEST_F(CodeModelTest, StateAttributesListThePublishedPropertiesByNameThenTheRawLines) {
  auto parent = TCodeItem::NewItem<TTestItem>(ckClass, Q("TFoo"));
  TCodeItem* item = TCodeItem::NewChild<TTestItem>(parent.get(), ckField, Q("FCount"));
  // Gives the item one child, so that ChildCount has something to show.
  TCodeItem::NewChild<TTestItem>(item, ckField);
  item->SetVisibility(scStrictPrivate);
  item->SetHintDirectives({hdPlatform, hdDeprecated});
  item->SetLineNr(3);
  item->SetHeaderEndLine(cVirtualHeaderEndLineValue);
  item->SetEndLine(4);
  item->SetBadFormat(true);
  TDictionary state;
  item->GetStateAttrs(state);
  // The directives are set as platform, deprecated but listed the other way round, so the text
  // does not depend on the order in which they were given. EndLine and HeaderEndLine stand behind
  // the sorted names.
  EXPECT_EQ(state.ToStringList(),
            (QStringList{"BadFormat=True", "ChildCount=1", "Declaration=FCount", "EndLineValue=4", "EndPos=0",
                         "HeaderEndLineValue=-16777215", "HeaderEndPos=0", "HintDirectives=[hdDeprecated,hdPlatform]",
                         "Indention=0", "IsPublic=False", "ItemStartPos=0", "Kind=ckField", "LineNr=3",
                         "Name=FCount", "PrologLine=-1", "TypeConstraints=", "Visibility=scStrictPrivate",
                         "EndLine=4", "HeaderEndLine=-16777215"}));
}

// --- state, options and checks ------------------------------------------------------------------

TEST_F(CodeModelTest, UserOptionsAndVisibility) {
  auto item = TCodeItem::NewItem<TTestItem>();
  item->SetUserOptions(userOptionFavorite | userOptionIndentionAsSpaces, true);
  EXPECT_TRUE(item->IsFavorite());
  EXPECT_FALSE(item->BadFormat());
  // The answer is true as soon as one of the given bits is set. BadFormat is not, but the
  // indention option is.
  EXPECT_TRUE(item->UserOptions(userOptionBadFormat | userOptionIndentionAsSpaces));
  item->SetIsFavorite(false);
  EXPECT_EQ(item->UserOptionBits(), userOptionIndentionAsSpaces);
  // Every bit of the 32 keeps, and a copy takes them.
  item->SetUserOptions(0x80000100u | userOptionFavorite, true);
  EXPECT_EQ(item->UserOptionBits(), 0x80000100u | userOptionFavorite | userOptionIndentionAsSpaces);
  auto copy = TCodeItem::NewItem<TTestItem>();
  // This bit is not set in the source, so it has to be gone after Assign; the bits are replaced,
  // not merged.
  copy->SetUserOptions(0x400u, true);
  copy->Assign(item.get());
  EXPECT_EQ(copy->UserOptionBits(), item->UserOptionBits());
  // Clearing touches the named bits only: 0x100 and the indention option remain.
  item->SetUserOptions(0x80000000u | userOptionFavorite, false);
  EXPECT_EQ(item->UserOptionBits(), 0x100u | userOptionIndentionAsSpaces);
  item->SetUserOptions(0x100u, false);

  // Private and strict private are the two that do not count as public. Both protected forms do.
  const struct {
    TVisibility Visibility;
    bool IsPublic;
  } cases[] = {{scDefault, true},          {scStrictPrivate, false}, {scPrivate, false},   {scStrictProtected, true},
               {scProtected, true},        {scPublic, true},         {scPublished, true},  {scAutomated, true}};
  // The visibility and the hint directives share a byte: neither changes the other.
  const THintDirectives hints[] = {{}, {hdDeprecated}, {hdAlign}, {hdPlatform, hdExperimental}, AllHintDirectives};
  for (const auto& c : cases) {
    for (const THintDirectives& h : hints) {
      // All directives are switched on before the visibility changes, so a setter that wrote over
      // its neighbour's bits would be caught in either direction.
      item->SetHintDirectives(AllHintDirectives);
      item->SetVisibility(c.Visibility);
      item->SetHintDirectives(h);
      EXPECT_EQ(item->IsPublic(), c.IsPublic) << int(c.Visibility);
      EXPECT_EQ(item->Visibility(), c.Visibility);
      EXPECT_EQ(item->HintDirectives(), h) << int(c.Visibility);
      auto copy = TCodeItem::NewItem<TTestItem>();
      copy->Assign(item.get());
      EXPECT_EQ(copy->Visibility(), c.Visibility);
      EXPECT_EQ(copy->HintDirectives(), h);
    }
  }
  item->SetHintDirectives({});
  // The setter knows two results only, private and public. The finer visibility from before,
  // scAutomated from the last row, is lost.
  item->SetIsPublic(false);
  EXPECT_EQ(item->Visibility(), scPrivate);
  item->SetIsPublic(true);
  EXPECT_EQ(item->Visibility(), scPublic);
}

TEST_F(CodeItemTree, RenameChecksFindDuplicatesAmongTheLogicalParentsChildren) {
  EXPECT_NO_THROW(Count->CheckDuplicates(Q("FCount"), Q("FTotal")));
  try {
    // The sibling is spelled TInner. The comparison ignores case, and the message shows the new
    // name as it was given.
    Count->CheckDuplicates(Q("FCount"), Q("tinner"));
    FAIL() << "no exception";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), "\"tinner\" already exists");
  }
  EXPECT_NO_THROW(Count->CheckDuplicates(Q("FCount"), Q("fcount")));  // the same name in other case
  auto loose = TCodeItem::NewItem<TTestItem>(ckField, Q("X"));
  EXPECT_NO_THROW(loose->CheckDuplicates(Q("X"), Q("TFoo")));  // no parent: no duplicate

  EXPECT_NO_THROW(Count->CheckNewName(Q("FCount"), Q("FTotal")));
  try {
    Count->CheckNewName(Q("FCount"), Q("1st"));
    FAIL() << "no exception";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), "\"1st\" is not a valid identifier");
  }
  // TInner is a valid identifier, so the refusal comes from the check for duplicates that
  // CheckNewName also makes.
  EXPECT_THROW(Count->CheckNewName(Q("FCount"), Q("TInner")), EKvToolsException);

  // The question is whether the item's own name is still free among the children of the given
  // parent. Without a parent there is nothing to clash with.
  EXPECT_FALSE(Count->IsNameAcceptedInNameSpace(Foo));  // FCount is there
  EXPECT_TRUE(Count->IsNameAcceptedInNameSpace(Inner));
  EXPECT_TRUE(Count->IsNameAcceptedInNameSpace(nullptr));
}

// A routine for the routine hooks of the base.
class TTestRoutine : public TTestItem {
public:
  // The two answers are fixed at construction, so a test can combine them freely without a real
  // routine item.
  TTestRoutine(bool AProcData, bool AForward) : TTestItem(ckProcedure, QStringLiteral("Proc")), FProcData(AProcData),
                                                FForward(AForward) {}
  bool IsProcDataItem() const override { return FProcData; }
  bool HasForwardDirective() const override { return FForward; }
  TCodeItem* LinkedDeclaration() const override { return Decl.Get(); }
  // Held as a link and not as a pointer, so LinkedDeclaration answers null once the declaration is
  // freed.
  TItemLink<TCodeItem> Decl;

private:
  bool FProcData;
  bool FForward;
};

TEST_F(CodeModelTest, RoutineDeclarationsAndImplementations) {
  // Without routine data an item is neither. With it, the visibility decides: public makes a
  // declaration, private an implementation, and a forward directive makes even the private one a
  // declaration.
  struct TCase {
    bool ProcData;
    bool Forward;
    TVisibility Visibility;
    bool Decl;
    bool Impl;
  } const cases[] = {
      {true, false, scPublic, true, false},  {true, false, scPrivate, false, true},
      {true, true, scPrivate, true, false},  {false, false, scPublic, false, false},
  };
  for (const TCase& c : cases) {
    TTestRoutine routine(c.ProcData, c.Forward);
    routine.SetVisibility(c.Visibility);
    EXPECT_EQ(TCodeItem::IsProcDecl(&routine), c.Decl);
    EXPECT_EQ(TCodeItem::IsProcImpl(&routine), c.Impl);
  }
  EXPECT_FALSE(TCodeItem::IsProcDecl(nullptr));
  EXPECT_FALSE(TCodeItem::IsProcImpl(nullptr));
}

// A model that knows two class names.
class TTwoClassesModel : public TCodeItemModel {
public:
  // Answers for ckClass only, so a caller that leaves that kind out gets no names.
  void LoadClasses(TStrings& Strings, TCodeItems Kinds, TSourceLanguageKind) override {
    if (Kinds.Contains(ckClass)) {
      Strings.Add(QStringLiteral("TKnownA"));
      Strings.Add(QStringLiteral("TKnownB"));
    }
  }
};

TEST_F(CodeModelTest, ClassNamesComeFromTheRegisteredModel) {
  TStringList names;
  names.Add(Q("old"));
  TCodeItem::LoadClasses(names, ClassKinds, lanPascal);
  EXPECT_EQ(names.ToStringList(), (QStringList{"old"}));  // no model: nothing loaded

  SetCodeItemModel(std::make_unique<TTwoClassesModel>());
  TCodeItem::LoadClasses(names, {ckClass}, lanPascal);
  // LoadClasses adds to what the list holds, so the old entry is still first. The buffered form
  // below replaces the contents.
  EXPECT_EQ(names.ToStringList(), (QStringList{"old", "TKnownA", "TKnownB"}));
  int changes = 0;
  names.OnChange = [&](TObject*) { ++changes; };
  TCodeItem::LoadClassesBuffered(names, {ckClass}, lanPascal);
  EXPECT_EQ(names.ToStringList(), (QStringList{"TKnownA", "TKnownB"}));
  // Two names arrive with a single notification, so a view attached to the list refreshes once and
  // not for every line.
  EXPECT_EQ(changes, 1);
}

// A stand-in for the module item: the base finds modules through this answer.
class TTestModule : public TTestItem {
public:
  TTestModule() : TTestItem(ckModule, QStringLiteral("Unit1")) {}
  // Only compared, never used as a module item.
  TModuleItem* AsModuleItem() const override {
    // The result serves as an identity only. TTestModule is not derived from TModuleItem, so
    // calling anything through this pointer would be undefined.
    return reinterpret_cast<TModuleItem*>(const_cast<TTestModule*>(this));
  }
  QString ModuleItemFileName() const override { return QStringLiteral("/src/Unit1.pas"); }
};

TEST_F(CodeModelTest, TheParentModuleIsFoundThroughTheLogicalParents) {
  auto module = TCodeItem::NewItem<TTestModule>();
  TCodeItem* cls = TCodeItem::NewChild<TTestItem>(module.get(), ckClass, Q("TFoo"));
  TCodeItem* field = TCodeItem::NewChild<TTestItem>(cls, ckField, Q("FX"));
  EXPECT_EQ(field->GetParentModule(), module->AsModuleItem());
  EXPECT_EQ(field->ModuleFileName(), "/src/Unit1.pas");
  auto loose = TCodeItem::NewItem<TTestItem>();
  EXPECT_EQ(loose->GetParentModule(), nullptr);
  EXPECT_EQ(loose->ModuleFileName(), QString());
  // The loose item has no parent in the tree, so the module is found over the reference to the
  // class and from there upwards.
  loose->SetParentRef(cls);
  EXPECT_EQ(loose->ModuleFileName(), "/src/Unit1.pas");
}

// --- free routines ------------------------------------------------------------------------------

TEST(CodeItemRoutines, Identifiers) {
  // The basic form takes ASCII letters, digits and the underscore; the extended form also takes
  // letters beyond ASCII. Neither allows a digit in front, a blank or a dot.
  const struct {
    const char* Ident;
    bool Basic;
    bool Extended;
  } cases[] = {
      {"", false, false},          {"1abc", false, false}, {"_a1", true, true},   {"a_b_9", true, true},
      {"Größe", false, true},      {"Éclair", false, true}, {"a b", false, false}, {"a.b", false, false},
      {"x\u0663", false, false},  // an Arabic-Indic digit is no digit of an identifier
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidBasicIdent(Q(c.Ident)), c.Basic) << c.Ident;
    EXPECT_EQ(IsValidExtendedIdent(Q(c.Ident)), c.Extended) << c.Ident;
  }
}

TEST(CodeItemRoutines, ClassKindsAndItemKinds) {
  EXPECT_EQ(StrToClassKind(Q("CLASS HELPER")), clHelper);
  EXPECT_EQ(StrToClassKind(Q("")), clUndefined);
  EXPECT_EQ(StrToClassKind(Q("record helper")), clRecordHelper);
  EXPECT_EQ(StrToClassKind(Q("Module")), clModule);
  // The text has to match as a whole. The word helper alone does not say whether a class or a
  // record is meant.
  EXPECT_EQ(StrToClassKind(Q("helper")), clUndefined);
  EXPECT_EQ(ClassKindStr(clDispInterface), "dispinterface");
  EXPECT_EQ(ClassKindStr(clUndefined), QString());
  // Runs over the enumeration by number from clClass to clModule, so a kind added between them is
  // checked without a change here. Each one must survive the way to an item kind and back, and to
  // its text and back.
  for (int k = clClass; k <= clModule; ++k) {
    const auto kind = static_cast<TClassKind>(k);
    EXPECT_EQ(CodeItemKindToClassKind(ClassKindToCodeItemKind(kind)), kind) << k;
    EXPECT_EQ(StrToClassKind(ClassKindStr(kind)), kind) << k;
  }
  EXPECT_EQ(ClassKindToCodeItemKind(clUndefined), ckNone);
  EXPECT_EQ(ClassKindToCodeItemKind(clRecordHelper), ckRecordHelper);
  EXPECT_EQ(CodeItemKindToClassKind(ckField), clUndefined);
  EXPECT_EQ(CodeItemKindToClassKind(ckModule), clModule);
  EXPECT_EQ(CodeItemKindToClassKind(ckObject), clObject);
}

TEST(CodeItemRoutines, SectionFieldAndMessageTexts) {
  EXPECT_EQ(ModuleSectionStr(msInitialization), "initialization");
  // This text is a format pattern, and the file name has to be put in for the placeholder.
  EXPECT_EQ(ModuleSectionStr(msIncludeFile), "{$I %s}");
  EXPECT_EQ(CodeSectionKindStr(cskUndefined), QString());
  EXPECT_EQ(CodeSectionKindStr(cskClassThreadVar), "class threadvar");
  const struct {
    TFieldKind Kind;
    const char* Text;
    TCodeSectionKind Section;
  } fields[] = {{fkInstance, "Instance Field", cskVar},
                {fkStatic, "Static Field", cskClassVar},
                {fkConst, "Constant", cskConst},
                {fkResourceString, "resourcestring", cskResourceString},
                {fkStaticThread, "Static Thread Field", cskClassThreadVar}};
  for (const auto& f : fields) {
    EXPECT_EQ(FieldKindStr(f.Kind), Q(f.Text));
    EXPECT_EQ(FieldKindToSectionKind(f.Kind), f.Section);
  }
  // The number lies outside the enumeration, and the routine has to assert instead of returning
  // some text.
  EXPECT_THROW(FieldKindStr(static_cast<TFieldKind>(9)), EAssertionFailed);
  EXPECT_EQ(ErrorTypeStr(smtInfo), "Information");
  EXPECT_EQ(ClassDirectiveStr(cldReintroduce), "new");
  // When both are set, abstract wins and sealed is left out. Packed has no text here, as the next
  // two checks show.
  EXPECT_EQ(PascalClassDirectiveStr({cldSealed, cldAbstract}), "abstract");
  EXPECT_EQ(PascalClassDirectiveStr({cldSealed, cldPacked}), "sealed");
  EXPECT_EQ(PascalClassDirectiveStr({cldPacked}), QString());
  // The result starts with a blank so that it can be appended to a declaration. The quoted text
  // follows deprecated only, and the separator stands between directives, not after the last.
  EXPECT_EQ(SpaceHintDirsStr({hdDeprecated, hdLibrary}, Q("'x'"), Q("; ")), " deprecated 'x'; library");
  EXPECT_EQ(SpaceHintDirsStr({}, Q("'x'"), Q("; ")), QString());
}

TEST(CodeItemRoutines, LanguageModes) {
  EXPECT_EQ(DelphiLanguageModeAsStr(dlmDelphi9Win32), "Delphi 2005 win32");
  EXPECT_EQ(DelphiLanguageModeAsStr(dlmDelphiXE2Win32), "Delphi XE2 win32/64");
  EXPECT_EQ(DelphiLanguageModeAsStr(dlmDelphi12Win32), "Delphi 12 Athens");
  TStringList modes;
  modes.Add(Q("old"));
  // Loading replaces the list and offers the modes from Delphi 10 Seattle on, although the older
  // ones checked above still have a text.
  LoadDelphiLanguageModes(modes);
  EXPECT_EQ(modes.ToStringList(),
            (QStringList{"Delphi 10 Seattle", "Delphi 10.1 Berlin", "Delphi 10.2 Tokyo", "Delphi 10.3 Rio",
                         "Delphi 10.4 Sydney", "Delphi 11 Alexandria", "Delphi 12 Athens"}));
}

TEST(CodeItemRoutines, DisplayNames) {
  const struct {
    TCodeItemKind Kind;
    const char* Singular;
    const char* Plural;
  } cases[] = {{ckNone, "none", "none"},
               {ckUses, "Uses clause", "Uses clauses"},
               {ckEnum, "Enumerate", "Enumerates"},
               {ckClass, "class", "Classes"},
               {ckHelper, "class helper", "Class Helpers"},
               {ckDispInterface, "dispinterface", "dispinterfaces"},
               {ckMethodImpl, "Method", "Methods"},
               {ckResClause, "Method Resolution Clause", "Method Resolution Clauses"},
               {ckKvTag, "Item", "Items"},
               {ckCodeSection, "Item", "Items"}};
  for (const auto& c : cases) {
    EXPECT_EQ(CodeItemDisplayName(c.Kind, lanPascal), Q(c.Singular));
    // An undefined language is treated like Pascal. A number outside the enumeration is refused
    // below.
    EXPECT_EQ(CodeItemDisplayName(c.Kind, lanUndefined), Q(c.Singular));
    EXPECT_EQ(CodeItemDisplayNamePlural(c.Kind, lanPascal), Q(c.Plural));
  }
  EXPECT_THROW(CodeItemDisplayName(ckClass, static_cast<TSourceLanguageKind>(5)), EAssertionFailed);
}

TEST(CodeItemRoutines, MethodKinds) {
  const struct {
    const char* Text;
    bool Ok;
    TMethodKind Kind;
  } cases[] = {{"Destructor", true, mkDestructor}, {"CONSTRUCTOR", true, mkConstructor},
               {"function", true, mkFunction},     {"operator", true, mkOperator},
               {"procedure", true, mkProcedure},   {"proc", false, mkMethod},
               {"method", false, mkMethod},        {"functions", false, mkMethod}};
  for (const auto& c : cases) {
    // A failed match has to leave mkMethod here. The text must match completely, so functions
    // fails although it begins with a valid word.
    TMethodKind kind = mkMethod;
    EXPECT_EQ(StrToPascalMethodKind(Q(c.Text), kind), c.Ok) << c.Text;
    EXPECT_EQ(kind, c.Kind) << c.Text;
  }
  EXPECT_NO_THROW(CheckMethodKinds());
  // The kind orders sort by these ranks, lower first. Functions and procedures share one so that
  // their names decide between them, and operators with 4 come after both.
  EXPECT_EQ(MethodKindOrderValue(mkConstructor), 0);
  EXPECT_EQ(MethodKindOrderValue(mkDestructor), 1);
  EXPECT_EQ(MethodKindOrderValue(mkFunction), MethodKindOrderValue(mkProcedure));
  EXPECT_EQ(MethodKindOrderValue(mkMethod), 2);
  EXPECT_EQ(MethodKindOrderValue(mkOperator), 4);
}

TEST_F(CodeItemTree, BookmarksStandForTheOutermostDeclarationBelowAContainer) {
  TCodeItem* local = TCodeItem::NewChild<TTestItem>(Helper, ckProcedure, Q("Local"));
  TCodeItem* localVar = TCodeItem::NewChild<TTestItem>(local, ckVar, Q("I"));
  // An item without a line cannot be a bookmark, so every item asked about here needs one. The
  // cast on Root gives the list a single element type.
  for (TCodeItem* item : {Foo, Run, Helper, local, localVar, static_cast<TCodeItem*>(Root.get())}) item->SetLineNr(1);
  // The walk goes up from the variable over Local to Helper and stops there, because Helper's
  // parent is the module, a container.
  EXPECT_EQ(NormalizeBookmarkableItem(localVar), Helper);
  // The method's parent is a class and therefore a container, so the method already is the
  // outermost declaration.
  EXPECT_EQ(NormalizeBookmarkableItem(Run), Run);
  EXPECT_EQ(NormalizeBookmarkableItem(Foo), Foo);
  EXPECT_EQ(NormalizeBookmarkableItem(Root.get()), nullptr);  // a module is no bookmark
  EXPECT_EQ(NormalizeBookmarkableItem(nullptr), nullptr);
  Run->SetLineNr(-1);
  EXPECT_EQ(NormalizeBookmarkableItem(Run), nullptr);
}

TEST_F(CodeItemTree, TheContainerOfAPositionTakesImplementationsAtTheirDeclaration) {
  // Helper's implementation lies in another part of the tree; its local item is asked for.
  auto impl = TCodeItem::NewChild<TTestRoutine>(Root.get(), true, false);
  impl->Decl = Helper;
  TCodeItem* local = TCodeItem::NewChild<TTestItem>(impl, ckVar, Q("I"));
  TCodeItem* item = local;
  TCodeItem* container = nullptr;
  // The item goes in and comes back changed. From the variable the way leads up to the
  // implementation, which is swapped for its declaration Helper, and the container is then
  // Helper's parent.
  GetNormalizedContainerAndItem(item, container);
  EXPECT_EQ(container, Root.get());
  EXPECT_EQ(item, Helper);

  item = Run;
  GetNormalizedContainerAndItem(item, container);
  EXPECT_EQ(container, Inner);
  EXPECT_EQ(item, Run);

  item = Foo;
  GetNormalizedContainerAndItem(item, container);
  EXPECT_EQ(container, Foo);  // a container is its own container
  EXPECT_EQ(item, Foo);
}

TEST(CodeItemTagData, IsATagCommentItem) {
  TKvTagData tag;
  EXPECT_EQ(tag.Kind(), ckKvTag);
}

}  // namespace
