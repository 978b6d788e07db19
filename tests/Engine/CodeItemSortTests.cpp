// Member orders: the comparison functions applied to a small class of fields, routines,
// properties and events, sorted as the views sort them (a pointer list).
#include "Engine/CodeItemSort.h"

#include "Engine/MemberItems.h"
#include "Engine/ProcItems.h"
#include "MembersTestSupport.h"

#include <QStringList>

namespace kyx::test {
namespace {

// The items are kept in FItems and the tests work with bare pointers to them, so a pointer from
// Method, Field or Own stays usable until the fixture is destroyed.
class CodeItemSortTest : public MembersTest {
protected:
  TMethodItem* Method(const char* Name, TMethodKind MK, TVisibility Vis = scPublic) {
    auto* m = Own(Make<TMethodItem>(Name));
    m->SetMethodKind(MK);
    m->SetVisibility(Vis);
    return m;
  }
  TFieldItem* Field(const char* Name, TFieldKind FK, TVisibility Vis = scPublic) {
    auto* f = Own(Make<TFieldItem>(Name));
    f->SetFieldKind(FK);
    f->SetVisibility(Vis);
    return f;
  }
  template <class T>
  T* Own(std::unique_ptr<T> Item) {
    // The raw pointer is taken before the move, because Item is null once it has been moved into
    // FItems.
    T* raw = Item.get();
    FItems.push_back(std::move(Item));
    return raw;
  }
  // The names after sorting Items with Compare.
  static QStringList Sorted(std::initializer_list<TCodeItem*> Items, TList::TListSortCompare Compare) {
    TList list;
    // The list starts in the order of the braces, so a test picks the arrangement that the sort
    // has to change.
    for (TCodeItem* item : Items) list.Add(item);
    list.Sort(Compare);
    QStringList names;
    // The list hands back untyped pointers. The cast is right because the loop above added them as
    // TCodeItem pointers, not as pointers to a derived class.
    for (int i = 0; i < list.Count(); ++i) names << static_cast<TCodeItem*>(list.Get(i))->Name();
    return names;
  }

  std::vector<std::unique_ptr<TCodeItem>> FItems;
};

TEST_F(CodeItemSortTest, KindSortPutsFieldsFirstThenConstructorDestructorAndOtherRoutinesByName) {
  TCodeItem* zfunc = Method("Zeta", mkFunction);
  TCodeItem* aproc = Method("Alpha", mkProcedure);
  TCodeItem* dtor = Method("Destroy", mkDestructor);
  TCodeItem* ctor = Method("Create", mkConstructor);
  TCodeItem* op = Method("Add", mkOperator);
  TCodeItem* mfunc = Method("Mid", mkFunction);
  TCodeItem* prop = Own(Make<TPropertyItem>("Count"));
  TCodeItem* field = Field("FValue", fkInstance);
  // Alpha is a procedure, Mid and Zeta are functions; they share one rank, so their names decide.
  // The operator Add would be first by name but ranks behind them, and the property follows the
  // last routine.
  EXPECT_EQ(Sorted({zfunc, prop, aproc, dtor, op, ctor, field, mfunc}, CodeItemKindSort),
            (QStringList{"FValue", "Create", "Destroy", "Alpha", "Mid", "Zeta", "Add", "Count"}));
}

TEST_F(CodeItemSortTest, ClassFieldsFollowInstanceFieldsOnlyWithTheKindRefinement) {
  TCodeItem* classField = Field("ACount", fkStatic);
  TCodeItem* instField = Field("BValue", fkInstance);
  // The names run against the kinds: by name ACount leads. The first order ranks the instance
  // field ahead of the static one, while the second treats both as plain fields and lets the name
  // decide.
  EXPECT_EQ(Sorted({classField, instField}, CodeItemVisibilityKindSort), (QStringList{"BValue", "ACount"}));
  EXPECT_EQ(Sorted({instField, classField}, CodeItemVisSimpleKindSort), (QStringList{"ACount", "BValue"}));
}

TEST_F(CodeItemSortTest, VisibilityComesBeforeKindAndName) {
  TCodeItem* pubField = Field("APub", fkInstance, scPublic);
  TCodeItem* privMethod = Method("ZPriv", mkProcedure, scPrivate);
  TCodeItem* privField = Field("YPriv", fkInstance, scPrivate);
  TCodeItem* pubCtor = Method("Create", mkConstructor, scPublic);
  // APub would lead by name, yet it comes third because both private items go first. Within each
  // visibility the field precedes the routine.
  const QStringList expected{"YPriv", "ZPriv", "APub", "Create"};
  EXPECT_EQ(Sorted({pubCtor, pubField, privMethod, privField}, CodeItemVisibilityKindSort), expected);
  EXPECT_EQ(Sorted({pubCtor, pubField, privMethod, privField}, CodeItemVisSimpleKindSort), expected);
}

TEST_F(CodeItemSortTest, SimpleKindSortIgnoresTheMethodKindRank) {
  TCodeItem* dtor = Method("Destroy", mkDestructor);
  TCodeItem* ctor = Method("Create", mkConstructor);
  TCodeItem* proc = Method("Apply", mkProcedure);
  EXPECT_EQ(Sorted({dtor, ctor, proc}, CodeItemVisSimpleKindSort), (QStringList{"Apply", "Create", "Destroy"}));
  EXPECT_EQ(Sorted({dtor, proc, ctor}, CodeItemVisibilityKindSort), (QStringList{"Create", "Destroy", "Apply"}));
}

TEST_F(CodeItemSortTest, NameSortIgnoresCaseForPascal) {
  TCodeItem* b = Field("beta", fkInstance);
  TCodeItem* a = Field("ALPHA", fkInstance);
  TCodeItem* c = Method("Gamma", mkProcedure);
  // A comparison by character code would give ALPHA, Gamma, beta, since capitals come before small
  // letters there.
  EXPECT_EQ(Sorted({c, b, a}, CodeItemNameSort), (QStringList{"ALPHA", "beta", "Gamma"}));
}

TEST_F(CodeItemSortTest, LineSortUsesTheStartPositionWithinALine) {
  TCodeItem* second = Field("Second", fkInstance);
  second->SetLineNr(4);
  second->SetItemStartPos(12);
  TCodeItem* first = Field("First", fkInstance);
  first->SetLineNr(4);
  first->SetItemStartPos(3);
  TCodeItem* early = Field("Early", fkInstance);
  early->SetLineNr(1);
  early->SetItemStartPos(40);
  EXPECT_EQ(Sorted({second, first, early}, CodeItemLineNrSort), (QStringList{"Early", "First", "Second"}));
}

TEST_F(CodeItemSortTest, ItemsThatCompareEqualKeepTheirOrder) {
  // Two properties of the same name compare equal under every order but the source order.
  TCodeItem* p1 = Own(Make<TPropertyItem>("Items"));
  TCodeItem* p2 = Own(Make<TPropertyItem>("items"));
  EXPECT_EQ(ItemKindOrder(p1, p2), 0);
  // Both starting orders are tried, because a sort that reorders equal items could still give the
  // wanted result for one of them.
  EXPECT_EQ(Sorted({p2, p1}, CodeItemKindSort), (QStringList{"items", "Items"}));
  EXPECT_EQ(Sorted({p1, p2}, CodeItemKindSort), (QStringList{"Items", "items"}));
}

}  // namespace
}  // namespace kyx::test
