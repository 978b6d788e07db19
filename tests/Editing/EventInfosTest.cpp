// The member editors' working items, the explorer's custom items and its member filter.
#include "Editing/KyxCreationalWizards.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/EventInfos.h"
#include "Editing/Kyx.Explorer.CustomItems.h"
#include "Editing/Kyx.Explorer.Filter.h"
#include "Editing/ModuleEditors.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeModelTestSupport.h"
#include "Engine/Indexers.h"
#include "Engine/ModuleItems.h"
#include "World/Dictionaries.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kyx::test {
namespace {

using EditInfoItemTest = CodeModelTest;
using EditInfoWizardDataTest = CodeModelTest;
using EventInfoItemTest = CodeModelTest;
using IndexerTemplateInfoTest = CodeModelTest;
using KyxCustomItemTest = CodeModelTest;
using MembersFilterTest = CodeModelTest;
using MethodInfoItemTest = CodeModelTest;
using ProcedureInfoItemTest = CodeModelTest;

// The two constructor arguments must come back unchanged as edit and insertion mode, while the
// remaining settings start neutral: exmLeave, both flags off, an empty snippet and no current
// member.
TEST_F(MethodInfoItemTest, KeepsItsModesAndStartsWithAnEmptyRenameDictionary) {
  auto m = TCodeItem::NewItem<TMethodInfoItem>(memExtractMethod, mimAfterCurrent);
  EXPECT_EQ(m->EditMode(), memExtractMethod);
  EXPECT_EQ(m->InsertionMode(), mimAfterCurrent);
  EXPECT_EQ(m->ExtractMethodMode(), exmLeave);
  EXPECT_FALSE(m->AddToDoItem());
  EXPECT_FALSE(m->MarkOverload());
  EXPECT_TRUE(m->ImplementationSnippet().isEmpty());
  EXPECT_EQ(m->MemberAtCurLine(), nullptr);
  // A fatal check, because the lines below call through this pointer and a null would crash the
  // test program instead of failing the test.
  ASSERT_NE(m->RenamedParams(), nullptr);
  EXPECT_EQ(m->RenamedParams()->Count(), 0);
  EXPECT_EQ(m->Kind(), ckMethod);
  EXPECT_EQ(m->EditorType(), etMethodItem);
  // The dictionary goes with the item (the leak checker of the test build watches this).
  m->RenamedParams()->AddNameValue(u"AOld"_qs, u"ANew"_qs);
  // Values looks up by the old name and answers the new one: the pair AOld, ANew gives ANew for
  // AOld.
  EXPECT_EQ(m->RenamedParams()->Values(u"AOld"_qs), u"ANew"_qs);
  // The item is destroyed while its dictionary still holds an entry, so freeing a filled
  // dictionary is exercised and not just an empty one.
  m.reset();
}

// The item refers to a method that it does not own: the class holds it as a child and may delete
// it first. The reference must then turn to null by itself, or a later read would follow a
// dangling pointer.
TEST_F(MethodInfoItemTest, ForgetsTheMemberAtTheCurrentLineWhenThatMemberIsFreed) {
  auto module = TCodeItem::NewItem<TModuleItem>();
  auto* cls = TCodeItem::NewChild<TClassItem>(module.get());
  auto* current = TCodeItem::NewChild<TMethodItem>(cls);
  auto m = TCodeItem::NewItem<TMethodInfoItem>(memAddMethod, mimSorted);
  m->SetMemberAtCurLine(current);
  EXPECT_EQ(m->MemberAtCurLine(), current);
  // From here on the local pointer is dangling as well, so only the item's own answer is looked
  // at.
  cls->DeleteChild(current);
  EXPECT_EQ(m->MemberAtCurLine(), nullptr);
}

TEST_F(ProcedureInfoItemTest, IsAGlobalRoutineWithItsOwnRenameDictionary) {
  auto p = TCodeItem::NewItem<TProcedureInfoItem>();
  EXPECT_EQ(p->Kind(), ckProcedure);
  EXPECT_EQ(p->EditorType(), etProcData);
  EXPECT_TRUE(p->IsProcDataItem());
  ASSERT_NE(p->RenamedParams(), nullptr);
  EXPECT_EQ(p->RenamedParams()->Count(), 0);
  // Two items never share one dictionary.
  auto q = TCodeItem::NewItem<TProcedureInfoItem>();
  // Only p is written and only q is read: with a shared dictionary q would count 1 here.
  p->RenamedParams()->AddNameValue(u"A"_qs, u"B"_qs);
  EXPECT_EQ(q->RenamedParams()->Count(), 0);
}

TEST_F(EditInfoItemTest, EditorTypesLeadToTheRightDialogs) {
  struct Case {
    const char* Name;
    // A factory and not a ready item, since the constructors differ: some take modes, some a
    // designer, some nothing.
    std::function<std::unique_ptr<TCodeItem>()> Make;
    uint16_t EditorType;
    TCodeItemKind Kind;
  };
  // The last two rows show why the kind alone cannot choose the dialog: property and indexer items
  // are both ckProperty and differ only in their editor type.
  const Case cases[] = {
      {"event", [] { return TCodeItem::NewItem<TEventInfoItem>(); }, etEventInfoItem, ckEvent},
      {"method", [] { return TCodeItem::NewItem<TMethodInfoItem>(memAddMethod, mimSorted); }, etMethodItem, ckMethod},
      {"procedure", [] { return TCodeItem::NewItem<TProcedureInfoItem>(); }, etProcData, ckProcedure},
      {"field", [] { return TCodeItem::NewItem<TFieldEditInfo>(nullptr); }, etFieldItem, ckField},
      {"property", [] { return TCodeItem::NewItem<TPropertyEditInfo>(nullptr); }, etPropertyItem, ckProperty},
      {"indexer", [] { return TCodeItem::NewItem<TIndexerTemplateInfo>(nullptr); }, etIndexerTemplateInfo,
       ckProperty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto item = c.Make();
    EXPECT_EQ(item->EditorType(), c.EditorType);
    EXPECT_EQ(item->Kind(), c.Kind);
  }
  // Pins the number itself, so inserting or reordering editor types ahead of this constant shows
  // up as a failure.
  EXPECT_EQ(etPascalEventhandlerInfo, 36);
}

TEST_F(EventInfoItemTest, StartsWithoutADispatchMethod) {
  auto e = TCodeItem::NewItem<TEventInfoItem>();
  EXPECT_FALSE(e->HasDispatch());
  EXPECT_TRUE(e->DispatchName().isEmpty());
  EXPECT_EQ(e->DispatchBinding(), bkStatic);
  EXPECT_EQ(e->DispatchVisibility(), scDefault);
  // Each value written from here on differs from the default checked above, so a setter without
  // effect could not pass.
  e->SetHasDispatch(true);
  e->SetDispatchName(u"DoChange"_qs);
  e->SetDispatchBinding(bkVirtual);
  e->SetDispatchVisibility(scProtected);
  EXPECT_TRUE(e->HasDispatch());
  EXPECT_EQ(e->DispatchName(), u"DoChange"_qs);
  EXPECT_EQ(e->DispatchBinding(), bkVirtual);
  EXPECT_EQ(e->DispatchVisibility(), scProtected);
}

// The field, property and indexer items share the creational-wizard data behaviour.
struct WizardCase {
  const char* Name;
  // Takes the designer as an argument so that one test can pass a real one and another null.
  std::function<std::unique_ptr<TCodeItem>(TDesignerInterface*)> Make;
  // Casts down without a check to reach WizardData, so Make and Data of one row must name the same
  // item type.
  std::function<TCreationalWizardData*(TCodeItem*)> Data;
};

const WizardCase WizardCases[] = {
    {"field", [](TDesignerInterface* d) { return TCodeItem::NewItem<TFieldEditInfo>(d); },
     [](TCodeItem* i) { return static_cast<TFieldEditInfo*>(i)->WizardData(); }},
    {"property", [](TDesignerInterface* d) { return TCodeItem::NewItem<TPropertyEditInfo>(d); },
     [](TCodeItem* i) { return static_cast<TPropertyEditInfo*>(i)->WizardData(); }},
    {"indexer", [](TDesignerInterface* d) { return TCodeItem::NewItem<TIndexerTemplateInfo>(d); },
     [](TCodeItem* i) { return static_cast<TIndexerTemplateInfo*>(i)->WizardData(); }},
};

TEST_F(EditInfoWizardDataTest, HoldsTheItemAsItsOneMemberAndTheDesigner) {
  // Lives outside the loop because the wizard data keeps its address; it must outlast the items
  // made below.
  TDesignerInterface designer;
  for (const WizardCase& c : WizardCases) {
    SCOPED_TRACE(c.Name);
    auto item = c.Make(&designer);
    TCreationalWizardData* data = c.Data(item.get());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Designer(), &designer);
    // A fatal check, as Members(0) needs an entry. In a loop it ends the whole test, not just the
    // current row.
    ASSERT_EQ(data->Count(), 1);
    EXPECT_EQ(data->Members(0)->Member(), item.get());
    // Valid indexes run from 0 to Count - 1, so with one member index 1 is the first that raises
    // EListError.
    EXPECT_THROW(data->Members(1), EListError);
  }
}

TEST_F(EditInfoWizardDataTest, BaseClassIsTheClassTheItemIsPlacedInOnceItIsPlaced) {
  auto module = TCodeItem::NewItem<TModuleItem>();
  auto* cls = TCodeItem::NewChild<TClassItem>(module.get());
  for (const WizardCase& c : WizardCases) {
    SCOPED_TRACE(c.Name);
    auto item = c.Make(nullptr);
    // Fetched once and asked three times below. The answer has to be worked out on each call: a
    // result remembered from the first query would stay null after the item is placed.
    TCreationalWizardData* data = c.Data(item.get());
    // Not placed yet: no class.
    EXPECT_EQ(data->GetBaseClass(), nullptr);
    // A logical parent that is no class item answers nil as well.
    item->SetParentRef(module.get());
    EXPECT_EQ(data->GetBaseClass(), nullptr);
    // The editor places the item after the data was made: the query follows.
    item->SetParentRef(cls);
    EXPECT_EQ(data->GetBaseClass(), cls);
  }
}

TEST_F(EditInfoWizardDataTest, ClassGivenAtCreationWinsOverTheQuery) {
  auto module = TCodeItem::NewItem<TModuleItem>();
  auto* given = TCodeItem::NewChild<TClassItem>(module.get());
  auto* other = TCodeItem::NewChild<TClassItem>(module.get());
  TCreationalWizardData data(given, nullptr);
  // The callback offers a different class on purpose: if it were asked before the class given at
  // creation, the next line would see other.
  data.OnGetBaseClass = [other] { return other; };
  EXPECT_EQ(data.GetBaseClass(), given);
  TCreationalWizardData open(nullptr, nullptr);
  // With neither a class nor a callback set the query answers null, so the callback has to be
  // tested before it is called.
  EXPECT_EQ(open.GetBaseClass(), nullptr);
  open.OnGetBaseClass = [other] { return other; };
  EXPECT_EQ(open.GetBaseClass(), other);
}

TEST_F(IndexerTemplateInfoTest, StartsWithAnEmptyTemplateOfItsOwn) {
  auto a = TCodeItem::NewItem<TIndexerTemplateInfo>(nullptr);
  auto b = TCodeItem::NewItem<TIndexerTemplateInfo>(nullptr);
  ASSERT_NE(a->Template(), nullptr);
  // Compares the addresses: equal contents are expected, a shared template is not, since editing
  // one indexer would then change the other.
  EXPECT_NE(a->Template(), b->Template());
  // Empty and unassigned are different states: a new template has no code and no description, yet
  // does not count as unassigned.
  EXPECT_FALSE(a->Template()->Unassigned());
  EXPECT_FALSE(a->Template()->HasGetter());
  EXPECT_FALSE(a->Template()->HasSetter());
  EXPECT_FALSE(a->Template()->HasCtorCode());
  EXPECT_FALSE(a->Template()->HasDtorCode());
  EXPECT_TRUE(a->Template()->Description().isEmpty());
}

TEST_F(KyxCustomItemTest, IsACustomNodeWithItsCustomKind) {
  auto module = TCodeItem::NewItem<TModuleItem>();
  // NewChild hands back a plain pointer because the module owns the node; NewItem further down
  // gives the caller ownership and leaves the parent null.
  auto* regions = TCodeItem::NewChild<TKyxCustomItem>(module.get(), xckRegionRef);
  EXPECT_EQ(regions->Kind(), ckCustom);
  EXPECT_EQ(regions->CustomKind(), xckRegionRef);
  EXPECT_EQ(regions->Parent(), module.get());
  auto free = TCodeItem::NewItem<TKyxCustomItem>(xckSearchResults);
  EXPECT_EQ(free->CustomKind(), xckSearchResults);
  EXPECT_EQ(free->Parent(), nullptr);
}

TEST_F(MembersFilterTest, IsDesignerClassFollowsTheDesignerClassType) {
  TMembersFilter filter;
  EXPECT_FALSE(filter.IsDesignerClass());
  EXPECT_EQ(filter.DesignerClassType(), mctNoComponent);
  filter.SetDesignerClassType(mctNonVisual);
  EXPECT_TRUE(filter.IsDesignerClass());
  filter.SetDesignerClassType(mctTControl);
  EXPECT_TRUE(filter.IsDesignerClass());
  // Going back to mctNoComponent must switch the answer off again, which shows that it follows the
  // current type and is not a flag that stays set.
  filter.SetDesignerClassType(mctNoComponent);
  EXPECT_FALSE(filter.IsDesignerClass());
}

TEST_F(MembersFilterTest, StartsNeutralAndForgetsAFreedModule) {
  TMembersFilter filter;
  EXPECT_EQ(filter.CurContent(), ckNone);
  EXPECT_EQ(filter.CurCustomKind(), xckNone);
  EXPECT_EQ(filter.RearrangeMode(), xrmDisabled);
  EXPECT_TRUE(filter.ClassMemFilter().IsEmpty());
  EXPECT_TRUE(filter.Visiblities().IsEmpty());
  EXPECT_EQ(filter.DsgnInterface(), nullptr);
  auto module = TCodeItem::NewItem<TModuleItem>();
  filter.SetModule(module.get());
  EXPECT_EQ(filter.Module(), module.get());
  // Destroys the module while the filter still refers to it. The filter does not own the module
  // and has to drop the reference itself.
  module.reset();
  EXPECT_EQ(filter.Module(), nullptr);
}

}  // namespace
}  // namespace kyx::test
