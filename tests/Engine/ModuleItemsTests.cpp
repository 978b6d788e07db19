/*
 * Checks the module item of the code model: its index of types, its sections and markers, how
 * recorded lines follow edits, its source regions, and the lookup of items by position. Most tests
 * take an empty module from the fixture, hang items below it with NewChild, change the tree and
 * compare the module's answers with values worked out by hand, often in a table that one loop
 * walks through. A parent owns its children, so the raw pointers kept here are good only while the
 * item is in a tree or in the unique_ptr that took it out. Lines have to be set before regions are
 * refreshed or a position index is built, because both work from the lines the items have at that
 * moment.
 */
#include "Engine/ModuleItems.h"

#include "CodeModelTestSupport.h"
#include "Engine/ClassItems.h"
#include "Engine/ParseMessages.h"
#include "Engine/ProcItems.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/Kyx.Exceptions.h"
#include "support/TestStrings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace kyx;
using kyx::test::CodeModelTest;
using kyx::test::TTestItem;

namespace {

using kyx::test::Q;

// A type item of any type kind and name.
class TTestType : public TTypeItem {
public:
  // Kind and name are settled in the constructor, so NewChild can build a type of a chosen kind in
  // one expression; with no arguments it is a class with an empty name.
  explicit TTestType(TCodeItemKind AKind = ckClass, const QString& AName = QString()) {
    SetKind(AKind);
    SetName(AName);
  }
  const char* ClassName() const override { return "TTestType"; }
};

// Counts how often it is freed.
class TCountedObject : public TObject {
public:
  // The counter is held by reference and written in the destructor, so the int has to outlive the
  // object and whatever owns it.
  explicit TCountedObject(int& Freed) : FFreed(Freed) {}
  ~TCountedObject() override { ++FFreed; }

private:
  int& FFreed;
};

// An item on the lines From to To.
template <class T = TTestItem, class... Args>
T* ItemOnLines(TCodeItem* Parent, int From, int To, Args&&... Arguments) {
  // The item is inserted before it gets its lines, so at the moment of insertion the tree does not
  // know them yet. Parent owns the item; the returned pointer is only borrowed.
  T* item = TCodeItem::NewChild<T>(Parent, std::forward<Args>(Arguments)...);
  item->SetLineNr(From);
  item->SetEndLine(To);
  return item;
}

// A region on the lines From to To below Parent.
TSourceRegion* RegionOnLines(TSourceRegion* Parent, int From, int To, const char* Name = "") {
  // Create hangs the region into Parent, which owns it from then on. Parent must not be null,
  // since Create asserts that.
  TSourceRegion* region = TSourceRegion::Create(Parent);
  region->SetLineNr(From);
  region->SetEndLine(To);
  region->SetName(Q(Name));
  return region;
}

// Reads the index front to back, so one comparison of the list shows missing types, duplicates and
// a wrong order alike.
QStringList TypeNames(const TModuleItem& Module) {
  QStringList names;
  for (int i = 0; i < Module.TypeCount(); ++i) names.append(Module.TypeItems(i)->Name());
  return names;
}

class ModuleItemTest : public CodeModelTest {
protected:
  // The base fixture is set up before the module is built and torn down after the module is freed,
  // so the module lives entirely inside it.
  void SetUp() override {
    CodeModelTest::SetUp();
    Module = TCodeItem::NewItem<TModuleItem>();
  }
  void TearDown() override {
    // Without this reset the module would be freed only with the fixture object, after the base
    // TearDown has already run.
    Module.reset();
    CodeModelTest::TearDown();
  }
  std::unique_ptr<TModuleItem> Module;
};

// --- the module itself ----------------------------------------------------------------------

TEST_F(ModuleItemTest, ANewModuleIsTheRootOfItsRegionsAndOwnFileName) {
  EXPECT_EQ(Module->Kind(), ckModule);
  EXPECT_EQ(Module->EditorType(), 26);
  EXPECT_EQ(Module->LineNr(), 0);
  EXPECT_EQ(Module->TypeCount(), 0);
  EXPECT_EQ(Module->DocsCount(), 0);
  EXPECT_EQ(Module->AnonymousMethods().Count(), 0);
  EXPECT_EQ(Module->DesignInfo(), nullptr);
  EXPECT_EQ(Module->ModuleType(), mtNone);
  EXPECT_EQ(Module->IntfLineNr(), -1);
  EXPECT_EQ(Module->ImplLineNr(), -1);
  TSourceRegion* root = Module->Regions();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Parent(), nullptr);
  EXPECT_EQ(root->LineNr(), -1);
  EXPECT_EQ(root->Count(), 0);
  // The module itself stands in as the first and last entity of a region as long as no item is
  // known to start or end on its bounds.
  EXPECT_EQ(root->StartEntity(), Module.get());
  EXPECT_EQ(root->EndEntity(), Module.get());
  EXPECT_EQ(Module->Region(), root);

  Module->SetFileName(Q("src/Unit1.pas"));
  // The item sits two levels down, below a type, so finding the module and its file name has to go
  // through the parent in between.
  TCodeItem* deep = TCodeItem::NewChild<TTestItem>(TCodeItem::NewChild<TTestType>(Module.get()));
  EXPECT_EQ(deep->GetParentModule(), Module.get());
  EXPECT_EQ(deep->ModuleFileName(), "src/Unit1.pas");
}

TEST_F(ModuleItemTest, RestoreDefaultsPreparesTheItemForANewParse) {
  // Each value set here differs from its default, so a property that the reset skips shows up in
  // the checks below.
  Module->SetBadFormat(true);
  Module->Documentation().Add(Q("doc"));
  Module->SetAttributes(Q("[Attr]"));
  Module->SetDeprecatedInfo(Q("'old'"));
  Module->SetName(Q("Unit1"));
  Module->SetOneLiner(Q("one"));
  Module->SetDeclEndPos(40, 7);
  Module->SetHintDirectives(THintDirectives{hdDeprecated});
  Module->SetItemStartPos(5);
  Module->SetLineNr(3);
  Module->SetPrologLine(1);
  Module->SetVisibility(scPrivate);
  Module->SetModuleType(mtUnit);
  Module->SetIntfLineNr(2);
  Module->SetImplLineNr(20);
  Module->Regions()->SetLineNr(4);
  Module->Regions()->SetEndLine(40);
  Module->Regions()->SetName(Q("root"));
  Module->SetFileName(Q("Unit1.pas"));

  Module->RestoreDefaults();
  EXPECT_FALSE(Module->BadFormat());
  EXPECT_FALSE(Module->HasDocumentation());
  EXPECT_EQ(Module->Attributes(), QString());
  EXPECT_EQ(Module->DeprecatedInfo(), QString());
  EXPECT_EQ(Module->Name(), QString());
  EXPECT_EQ(Module->OneLiner(), QString());
  EXPECT_EQ(Module->EndLineValue(), 0);
  EXPECT_EQ(Module->EndPos(), 0);
  EXPECT_EQ(Module->HeaderEndLineValue(), 0);
  EXPECT_EQ(Module->HeaderEndPos(), 0);
  EXPECT_EQ(Module->HintDirectives(), THintDirectives());
  EXPECT_EQ(Module->ItemStartPos(), 0);
  EXPECT_EQ(Module->Indention(), 0);
  EXPECT_EQ(Module->LineNr(), 0);
  // The unset values differ: the prolog line goes back to -1, while the item's own line goes back
  // to 0.
  EXPECT_EQ(Module->PrologLine(), -1);
  EXPECT_EQ(Module->Visibility(), scPublic);
  EXPECT_EQ(Module->ModuleType(), mtNone);
  EXPECT_EQ(Module->IntfLineNr(), -1);
  EXPECT_EQ(Module->ImplLineNr(), -1);
  EXPECT_EQ(Module->Regions()->LineNr(), 0);
  EXPECT_EQ(Module->Regions()->EndLineValue(), 0);
  EXPECT_EQ(Module->Regions()->Name(), QString());
  // The file name is Clear's to empty.
  EXPECT_EQ(Module->FileName(), "Unit1.pas");

  // Lines that the parser has not recorded stay unrecorded whatever is inserted or deleted.
  Module->CodeLinesInserted(nullptr, -10, 5);
  // Position -10 lies before the marker value -1, so a plain shift would make 4 of it on the
  // insertion (-1 + 5) and take off another 2 on the deletion.
  Module->CodeLinesDeleted(nullptr, -10, 2);
  EXPECT_EQ(Module->IntfLineNr(), -1);
  EXPECT_EQ(Module->ImplLineNr(), -1);
}

TEST_F(ModuleItemTest, ClearEmptiesTheTreeButKeepsTheDocumentation) {
  int metaFreed = 0;
  Module->SetFileName(Q("Unit1.pas"));
  TCodeItem* cls = TCodeItem::NewChild<TTestType>(Module.get(), ckClass, Q("TFoo"));
  TCodeItem::NewChild<TTestType>(cls, ckRecord, Q("TInner"));
  TSourceRegion* region = RegionOnLines(Module->Regions(), 2, 5);
  // The class now points at a region that Clear is going to free, so the two have to go without
  // either reaching into the other.
  cls->SetRegion(region);
  TDFMModuleDesignInfo::Create(Module.get(), 3);
  Module->AnonymousMethods().Add(7);
  Module->SetMetaData(std::make_unique<TCountedObject>(metaFreed));
  TDocItem* doc = Module->AddDocItem(std::make_unique<TDocItem>());
  Module->SetDocRefs(dkDocumentation, doc);
  // Both the class and the record nested in it must be indexed first, or the zero after Clear
  // would prove nothing.
  ASSERT_EQ(Module->TypeCount(), 2);

  Module->Clear();
  EXPECT_EQ(Module->ChildCount(), 0);
  EXPECT_EQ(Module->TypeCount(), 0);
  EXPECT_EQ(Module->FileName(), QString());
  EXPECT_EQ(Module->DesignInfo(), nullptr);
  EXPECT_EQ(Module->Regions()->Count(), 0);
  // The root region outlives Clear: its children are gone, but it is still there with the module
  // as its entity.
  EXPECT_EQ(Module->Regions()->StartEntity(), Module.get());
  EXPECT_EQ(Module->Region(), Module->Regions());
  EXPECT_EQ(Module->AnonymousMethods().Count(), 0);
  // Exactly 1 rules out both metadata that is left behind and metadata that is freed twice.
  EXPECT_EQ(metaFreed, 1);
  EXPECT_EQ(Module->MetaData(), nullptr);
  // Documentation blocks and the references to them survive Clear, so whoever wants them gone as
  // well has to call ClearDocs.
  EXPECT_EQ(Module->DocsCount(), 1);
  EXPECT_EQ(Module->DocRefs(dkDocumentation), doc);

  // Freeing the documentation blocks clears the references to them.
  Module->ClearDocs();
  EXPECT_EQ(Module->DocsCount(), 0);
  EXPECT_EQ(Module->DocRefs(dkDocumentation), nullptr);
}

// Builds a module that holds types, a region, metadata, a documentation block and a form directive
// at once, so that its destructor has to take apart parts that refer to one another.
TEST_F(CodeModelTest, DestroyingAModuleFreesEverythingItOwnsOnce) {
  int metaFreed = 0;
  {
    auto module = TCodeItem::NewItem<TModuleItem>();
    TCodeItem* cls = TCodeItem::NewChild<TTestType>(module.get(), ckClass, Q("TFoo"));
    // The chain is TFoo, TMid, TEnum, three levels deep, which gives the count of 3 below and
    // makes the destructor unindex nested types as well.
    TCodeItem::NewChild<TTestType>(TCodeItem::NewChild<TTestType>(cls, ckClass, Q("TMid")), ckEnum, Q("TEnum"));
    TSourceRegion* region = RegionOnLines(module->Regions(), 0, 9);
    module->SetMetaData(std::make_unique<TCountedObject>(metaFreed));
    module->AddDocItem(std::make_unique<TDocItem>());
    TDFMModuleDesignInfo::Create(module.get(), 1);
    module->RefreshRegionInfo();
    // Set after RefreshRegionInfo, which assigns regions itself, so that the class surely points
    // at a child region when the module is destroyed.
    cls->SetRegion(region);
    EXPECT_EQ(module->TypeCount(), 3);
  }
  // The sanitizers see any read of a freed type or region here.
  EXPECT_EQ(metaFreed, 1);
}

TEST_F(ModuleItemTest, AnAttachmentIsReplacedAndFreed) {
  int firstFreed = 0;
  int secondFreed = 0;
  Module->SetMetaData(std::make_unique<TCountedObject>(firstFreed));
  Module->SetMetaData(std::make_unique<TCountedObject>(secondFreed));
  // The old attachment is freed at the moment it is replaced, so a pointer to it must not be kept
  // across SetMetaData.
  EXPECT_EQ(firstFreed, 1);
  // The module has to go inside the test body: left to TearDown, the attachment would count into
  // secondFreed after that local is gone.
  Module.reset();
  EXPECT_EQ(secondFreed, 1);
}

// --- the type index -------------------------------------------------------------------------

TEST_F(ModuleItemTest, TypesAtAnyDepthAreIndexedOnceInTheOrderTheyCame) {
  TCodeItem* section = Module->AddModuleSection(msInterface);
  TCodeItem* foo = TCodeItem::NewChild<TTestType>(section, ckClass, Q("TFoo"));
  TCodeItem::NewChild<TTestItem>(foo, ckField, Q("FCount"));
  TCodeItem* inner = TCodeItem::NewChild<TTestType>(foo, ckRecord, Q("TInner"));
  TCodeItem::NewChild<TTestType>(inner, ckEnum, Q("TColor"));
  TCodeItem::NewChild<TTestType>(section, ckDelegate, Q("TNotify"));
  TCodeItem::NewChild<TTestItem>(section, ckUnhandledType, Q("TFooClass"));

  // Seven items were inserted. The section, the field and the item of the unhandled type kind stay
  // out, which leaves four types in the order of their insertion.
  EXPECT_EQ(TypeNames(*Module), (QStringList{"TFoo", "TInner", "TColor", "TNotify"}));
  EXPECT_EQ(Module->Types(0), foo->AsTypeItem());
  // With four types the valid positions are 0 to 3, so 4 is the first one past the end. Both
  // accessors throw instead of returning null.
  EXPECT_THROW(Module->Types(4), EListError);
  EXPECT_THROW(Module->TypeItems(-1), EListError);
}

TEST_F(ModuleItemTest, TheIndexFollowsItemsThatComeLaterLeaveOrMove) {
  TCodeItem* implSection = Module->AddModuleSection(msImplementation);
  TCodeItem* foo = TCodeItem::NewChild<TTestType>(Module.get(), ckClass, Q("TFoo"));

  // A subtree built outside the module comes in with all its types.
  auto loose = TCodeItem::NewItem<TTestType>(ckClass, Q("TLoose"));
  // The subtree is complete before it meets the module, so the index cannot rely on seeing types
  // arrive one at a time; it has to walk what is inserted.
  TCodeItem::NewChild<TTestType>(loose.get(), ckRecord, Q("TLooseInner"));
  EXPECT_EQ(TypeNames(*Module), QStringList{"TFoo"});
  // InsertChild takes over the ownership, which empties loose; the returned pointer is the way to
  // reach the item afterwards.
  TCodeItem* looseItem = Module->InsertChild(std::move(loose));
  EXPECT_EQ(TypeNames(*Module), (QStringList{"TFoo", "TLoose", "TLooseInner"}));

  // Moving inside the module keeps each type once (at the end: it came again).
  foo->SetParent(implSection);
  // TFoo leaves position 0 and comes in again at 2, and the other two move down by one. A position
  // in the index is therefore no lasting handle on a type.
  EXPECT_EQ(TypeNames(*Module), (QStringList{"TLoose", "TLooseInner", "TFoo"}));

  // Taken out, it leaves the index with its subtree, and comes back when inserted again.
  std::unique_ptr<TCodeItem> out = looseItem->SetParent(nullptr);
  // With a null parent SetParent hands the item back to the caller; dropping that unique_ptr would
  // free the whole subtree.
  EXPECT_EQ(TypeNames(*Module), QStringList{"TFoo"});
  int index = -1;
  // Asks for the nested type by name, because the lookup must forget the whole subtree and not
  // just its top item.
  EXPECT_FALSE(Module->FindTypeName(Q("TLooseInner"), AllCodeItems, index));
  TCodeItem* back = Module->InsertChild(std::move(out));
  EXPECT_EQ(TypeNames(*Module), (QStringList{"TFoo", "TLoose", "TLooseInner"}));

  // Freed with its container, it is gone.
  Module->DeleteChild(back);
  EXPECT_EQ(TypeNames(*Module), QStringList{"TFoo"});
  // TFoo was moved into the section above, so it has to be deleted through the section, its
  // present parent, and not through the module.
  implSection->DeleteChild(foo);
  EXPECT_EQ(Module->TypeCount(), 0);
}

TEST_F(ModuleItemTest, ClassItemsAreIndexedWithTheirNestedTypes) {
  auto* outer = TCodeItem::NewChild<TClassItem>(Module.get());
  outer->SetName(Q("TOuter"));
  auto* nested = TCodeItem::NewChild<TClassItem>(outer);
  nested->SetName(Q("TNested"));
  // Name and kind are both set after the item went into the index. The lookups below go by the
  // present values: it is found as a record and no longer as a class.
  nested->SetClassKind(clRecord);
  // A routine is a child of the module like the classes, but it is no type and must not appear in
  // the list.
  TCodeItem::NewChild<TProcData>(Module.get());
  EXPECT_EQ(TypeNames(*Module), (QStringList{"TOuter", "TNested"}));
  EXPECT_EQ(Module->Types(1), nested);
  int index = -1;
  EXPECT_TRUE(Module->FindTypeName(Q("tnested"), TCodeItems{ckRecord}, index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(Module->FindTypeName(Q("TNested"), TCodeItems{ckClass}, index));
  Module->DeleteChild(outer);
  EXPECT_EQ(Module->TypeCount(), 0);
}

// Moves a class with a nested enum to another module. Both types have to leave the first index and
// enter the second, although only the class is moved explicitly.
TEST_F(CodeModelTest, ATypeMovedBetweenModulesChangesIndex) {
  auto first = TCodeItem::NewItem<TModuleItem>();
  auto second = TCodeItem::NewItem<TModuleItem>();
  TCodeItem* foo = TCodeItem::NewChild<TTestType>(first.get(), ckClass, Q("TFoo"));
  TCodeItem::NewChild<TTestType>(foo, ckEnum, Q("TKind"));
  foo->SetParent(second.get());
  EXPECT_EQ(first->TypeCount(), 0);
  EXPECT_EQ(TypeNames(*second), (QStringList{"TFoo", "TKind"}));
  // The first module may go first: nothing of it refers to the moved types.
  first.reset();
  // Had the second index or the moved types kept something of the first module, freeing that
  // module would have left it dangling.
  EXPECT_EQ(second->TypeCount(), 2);
}

TEST_F(CodeModelTest, ATypeWithoutModuleIsInNoIndexAndANestedModuleKeepsItsOwn) {
  auto loose = TCodeItem::NewItem<TTestType>(ckClass, Q("TLoose"));
  TCodeItem::NewChild<TTestType>(loose.get(), ckClass, Q("TChild"));
  // Types can be nested in one another without a module above them; they simply have no parent
  // module and no index to be in.
  EXPECT_EQ(loose->GetParentModule(), nullptr);

  auto outer = TCodeItem::NewItem<TModuleItem>();
  TCodeItem::NewChild<TTestType>(outer.get(), ckClass, Q("TOuterType"));
  TModuleItem* nested = TCodeItem::NewChild<TModuleItem>(outer.get());
  TCodeItem::NewChild<TTestType>(nested, ckClass, Q("TNestedType"));
  // The outer index stops at the nested module: TNestedType lies below the outer module in the
  // tree but is listed only by the nearest module above it.
  EXPECT_EQ(TypeNames(*outer), QStringList{"TOuterType"});
  EXPECT_EQ(TypeNames(*nested), QStringList{"TNestedType"});
  // Clearing the inner module removes its own types and must leave the entries of the outer one
  // untouched.
  nested->Clear();
  EXPECT_EQ(TypeNames(*outer), QStringList{"TOuterType"});
}

TEST_F(ModuleItemTest, TypesAreFoundByNameReferenceNameAndKind) {
  TCodeItem::NewChild<TTestType>(Module.get(), ckInterface, Q("IFoo"));
  TCodeItem* list = TCodeItem::NewChild<TTestType>(Module.get(), ckClass, Q("TList<T>"));
  // The reference name stands for the generic type without its parameter names: one parameter
  // gives TList<>, and the two of TPair give TPair<,>, one comma fewer than parameters.
  list->AssignRefTypeName(Q("TList"), 1);
  TCodeItem::NewChild<TTestType>(Module.get(), ckClass, Q("TFoo"));
  TCodeItem::NewChild<TTestType>(Module.get(), ckRecord, Q("tfoo"));
  TCodeItem* pair = TCodeItem::NewChild<TTestType>(Module.get(), ckRecord, Q("TPair<K,V>"));
  pair->AssignRefTypeName(Q("TPair"), 2);

  // The expected positions follow the insertions above: IFoo 0, TList<T> 1, TFoo 2, tfoo 3,
  // TPair<K,V> 4. TFoo and tfoo differ only in case and kind, so a lookup has to weigh both name
  // and kind.
  struct TCase {
    const char* Name;
    TCodeItems Kinds;
    bool ByRefName;
    int Expected;  // -1: not found
  };
  const TCase cases[] = {
      {"TFOO", ClassKinds, false, 2},          // names compare without regard to case
      {"TFoo", TCodeItems{ckRecord}, false, 3},  // only the kinds asked for
      {"IFoo", TCodeItems{ckClass}, false, -1},
      {"TList<T>", ClassKinds, false, 1},
      {"TList<>", ClassKinds, false, -1},  // the name is not the reference name
      {"tlist<>", ClassKinds, true, 1},
      {"TPair<,>", TCodeItems{ckRecord}, true, 4},
      {"TPair<,>", TCodeItems{ckClass}, true, -1},
      {"TFoo", ClassKinds, true, 2},  // without generic parameters the name is the reference name
      {"TMissing", AllCodeItems, false, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // No case expects -7, so a lookup that succeeds without setting the position is noticed. After
    // a miss the position is not checked; callers should go by the result.
    int index = -7;
    const bool found = c.ByRefName ? Module->FindRefTypeName(Q(c.Name), c.Kinds, index)
                                   : Module->FindTypeName(Q(c.Name), c.Kinds, index);
    EXPECT_EQ(found, c.Expected >= 0);
    if (c.Expected >= 0) {
      EXPECT_EQ(index, c.Expected);
    }
  }

  TCodeItemList records;
  // The filtered list keeps the order of the index, here positions 0, 3 and 4, with both classes
  // left out.
  Module->GetFilteredTypes(records, TCodeItems{ckRecord, ckInterface});
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]->Name(), "IFoo");
  EXPECT_EQ(records[1]->Name(), "tfoo");
  EXPECT_EQ(records[2]->Name(), "TPair<K,V>");
}

// --- sections and markers -------------------------------------------------------------------

TEST_F(ModuleItemTest, ModuleSectionsAreNamedAfterTheirKindAndOnlyTheInterfaceIsPublic) {
  struct TCase {
    TModuleSectionKind Section;
    const char* Name;
    TVisibility Visibility;
  };
  const TCase cases[] = {
      {msInterface, "interface", scPublic},
      {msImplementation, "implementation", scPrivate},
      {msInitialization, "initialization", scPrivate},
      {msFinalization, "finalization", scPrivate},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The sections are appended in the order of the table and stay in the module for the check
    // after the loop.
    TModuleSectionItem* section = Module->AddModuleSection(c.Section);
    EXPECT_EQ(section->Parent(), Module.get());
    EXPECT_EQ(section->Kind(), ckModuleSection);
    EXPECT_EQ(section->Section(), c.Section);
    EXPECT_EQ(section->Name(), Q(c.Name));
    EXPECT_EQ(section->ListDescription(), Q(c.Name));
    EXPECT_EQ(section->Visibility(), c.Visibility);
  }

  // The declaration of another section takes over its kind, name and visibility.
  auto copy = TCodeItem::NewItem<TModuleSectionItem>();
  // Child 1 is the section of the second row, the implementation. Reordering the table would
  // change what is copied here.
  copy->AssignDeclaration(Module->Children(1));
  EXPECT_EQ(copy->Section(), msImplementation);
  EXPECT_EQ(copy->Name(), "implementation");
  EXPECT_FALSE(copy->IsPublic());
}

TEST_F(ModuleItemTest, AnIncludeMarkerIsNamedAfterItsFileAndIsNeverTheItemAtAColumn) {
  // Both kinds of slash end the directory part, so only the last part of the path goes into the
  // marker's name, while FileName keeps the full text.
  struct TCase {
    const char* FileName;
    const char* Name;
  };
  const TCase cases[] = {
      {"Source\\defs.inc", "{$I defs.inc}"},
      {"src/defines.inc", "{$I defines.inc}"},
      {"plain.inc", "{$I plain.inc}"},
      {"100%s.inc", "{$I 100%s.inc}"},  // the file name is never read as a format
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.FileName);
    auto* marker = TCodeItem::NewChild<TIncludeFileItem>(Module.get(), Q(c.FileName));
    EXPECT_EQ(marker->Kind(), ckModuleSection);
    EXPECT_EQ(marker->Section(), msIncludeFile);
    EXPECT_EQ(marker->FileName(), Q(c.FileName));
    EXPECT_EQ(marker->Name(), Q(c.Name));
    EXPECT_FALSE(marker->IsPublic());
  }

  // Removes the markers that the loop added, so that the line lookups below meet just the one
  // marker with known lines.
  Module->Clear();
  Module->SetEndLine(30);
  auto* marker = ItemOnLines<TIncludeFileItem>(Module.get(), 5, 20, Q("defs.inc"));
  TCodeItem* inside = ItemOnLines(marker, 10, 12);
  inside->SetItemStartPos(1);
  EXPECT_EQ(marker->ItemAtLineColumn(6, 1), nullptr);
  EXPECT_EQ(Module->LineColumnToItem(11, 3), nullptr);
  // The line-only lookup finds the marker, never an item inside it: their lines are lines of the
  // include file, not of the unit.
  EXPECT_EQ(marker->ItemAtLine(6), marker);
  EXPECT_EQ(Module->LineNrToItem(11), marker);
}

TEST_F(ModuleItemTest, CodeSectionsAreNamedAfterTheirKind) {
  struct TCase {
    TCodeSectionKind Kind;
    const char* Text;
    const char* Identifier;
  };
  const TCase cases[] = {
      {cskVar, "var", "cskVar"},
      {cskClassVar, "class var", "cskClassVar"},
      {cskConst, "const", "cskConst"},
      {cskResourceString, "resourcestring", "cskResourceString"},
      {cskType, "type", "cskType"},
      {cskLabel, "label", "cskLabel"},
      {cskThreadVar, "threadvar", "cskThreadVar"},
      {cskClassThreadVar, "class threadvar", "cskClassThreadVar"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    auto* section = TCodeItem::NewChild<TCodeSectionItem>(Module.get());
    // SetSectionKind also writes the name, which is why the checks below find one although SetName
    // is never called.
    section->SetSectionKind(c.Kind);
    EXPECT_EQ(section->Kind(), ckCodeSection);
    EXPECT_EQ(section->Name(), Q(c.Text));
    EXPECT_EQ(section->Declaration(), Q(c.Text));
    EXPECT_EQ(section->ListDescription(), Q(c.Text));
    EXPECT_EQ(TCodeSectionKindHelper::GetAsString(c.Kind), Q(c.Identifier));
  }
  // The undefined kind has an identifier for display, but it cannot be given to a section:
  // SetSectionKind asserts against it at the end of this test.
  EXPECT_EQ(TCodeSectionKindHelper::GetAsString(cskUndefined), "cskUndefined");

  auto fresh = TCodeItem::NewItem<TCodeSectionItem>();
  // A new section already reports the kind var but has no name. The name arrives with
  // SetSectionKind or with a copied declaration, so a name cannot be counted on before that.
  EXPECT_EQ(fresh->SectionKind(), cskVar);
  EXPECT_EQ(fresh->Name(), QString());
  // Child 4 is the section of the fifth row, type; the index depends on the order of the table.
  fresh->AssignDeclaration(Module->Children(4));
  EXPECT_EQ(fresh->SectionKind(), cskType);
  EXPECT_EQ(fresh->Name(), "type");
  EXPECT_THROW(fresh->SetSectionKind(cskUndefined), EAssertionFailed);
}

TEST_F(CodeModelTest, AnUnhandledTypeIsDeclaredAsWritten) {
  auto metaClass = TCodeItem::NewItem<TUnhandledTypeItem>();
  metaClass->SetName(Q("TFooClass"));
  metaClass->SetTypeDef(Q("TFooClass = class of TFoo;"));
  metaClass->SetUnhandledTypeKind(utkMetaClass);
  EXPECT_EQ(metaClass->Kind(), ckUnhandledType);
  EXPECT_EQ(metaClass->Declaration(), "TFooClass = class of TFoo;");

  auto copy = TCodeItem::NewItem<TUnhandledTypeItem>();
  copy->AssignDeclaration(metaClass.get());
  EXPECT_EQ(copy->Name(), "TFooClass");
  EXPECT_EQ(copy->TypeDef(), "TFooClass = class of TFoo;");
  EXPECT_EQ(copy->UnhandledTypeKind(), utkMetaClass);
  // An unhandled type gives no type item, so code that asks for one through AsTypeItem has to be
  // ready for null.
  EXPECT_EQ(copy->AsTypeItem(), nullptr);
}

// The declaration of an unhandled type is the text it was given, whatever becomes of the item's
// name afterwards: a rename, a copied declaration of another kind of item, or the same name.
TEST_F(CodeModelTest, AnUnhandledTypeKeepsTheDeclarationItWasGiven) {
  struct TCase {
    const char* Name;
    const char* TypeDef;
    // The change that is applied after the name and the text are set; the text is then compared
    // with what was given before it.
    std::function<void(TUnhandledTypeItem&)> Then;
    const char* NameAfter;
    const char* TypeDefAfter;  // nullptr: TypeDef
  };
  // The returned function keeps only the pointer to the name. That works because the names passed
  // in are string literals, which live as long as the program.
  const auto renameTo = [](const char* NewName) {
    return [NewName](TUnhandledTypeItem& Item) { Item.SetName(Q(NewName)); };
  };
  const auto declarationOf = [](const char* OtherName) {
    return [OtherName](TUnhandledTypeItem& Item) {
      // The other item is freed when this function ends, so the unhandled type must have copied
      // the name it took over and not refer to its source.
      auto other = TCodeItem::NewItem<TTestType>(ckRecord, Q(OtherName));
      Item.AssignDeclaration(other.get());
    };
  };
  const auto noChange = [](TUnhandledTypeItem&) {};
  // The rows try names that begin the text, differ from it in case, come to match it later or are
  // empty. A text rebuilt from the current name would turn the second row into TBarClass = class
  // of TFoo; where the given text has to stay. Only SetTypeDef changes it.
  const TCase cases[] = {
      {"TFooClass", "TFooClass = class of TFoo;", noChange, "TFooClass", nullptr},
      {"TFooClass", "TFooClass = class of TFoo;", renameTo("TBarClass"), "TBarClass", nullptr},
      {"TFooClass", "TFooClass = class of TFoo;", renameTo("TFooClass"), "TFooClass", nullptr},
      {"TFooClass", "TFooClass = class of TFoo;", renameTo(""), "", nullptr},
      {"TFooClass", "TFooClass = class of TFoo;", declarationOf("TOther"), "TOther", nullptr},
      {"TFooClass", "tfooclass = class of TFoo;", renameTo("tfooclass"), "tfooclass", nullptr},
      {"TFoo", "TFooClass = class of TFoo;", renameTo("TFooClass"), "TFooClass", nullptr},
      {"TFoo", "TFoo=Integer;", noChange, "TFoo", nullptr},
      {"TFoo", "TFoo = ", renameTo("TBar"), "TBar", nullptr},
      {"TFoo", "TFoo = (A, B);", [](TUnhandledTypeItem& Item) { Item.SetTypeDef(Q("TFoo = (C);")); }, "TFoo",
       "TFoo = (C);"},
      {"", " = Integer;", renameTo("TFoo"), "TFoo", nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " / " + c.TypeDef + " / " + c.NameAfter);
    auto item = TCodeItem::NewItem<TUnhandledTypeItem>();
    item->SetName(Q(c.Name));
    item->SetTypeDef(Q(c.TypeDef));
    // Checked before the change as well, so that a text altered by SetTypeDef itself is not blamed
    // on the change.
    EXPECT_EQ(item->TypeDef(), Q(c.TypeDef));
    c.Then(*item);
    EXPECT_EQ(item->Name(), Q(c.NameAfter));
    EXPECT_EQ(item->TypeDef(), Q(c.TypeDefAfter ? c.TypeDefAfter : c.TypeDef));
    EXPECT_EQ(item->Declaration(), item->TypeDef());
    // A copy of the declaration reads the same.
    auto copy = TCodeItem::NewItem<TUnhandledTypeItem>();
    copy->AssignDeclaration(item.get());
    EXPECT_EQ(copy->Name(), item->Name());
    EXPECT_EQ(copy->TypeDef(), item->TypeDef());
  }
  auto none = TCodeItem::NewItem<TUnhandledTypeItem>();
  // An item that was never given a text returns a null string, which isNull tells apart from one
  // that is merely empty.
  EXPECT_TRUE(none->TypeDef().isNull());
}

// Many types coming and going in any order: each is in the index once while it is in the tree,
// and the index holds nothing else.
TEST_F(ModuleItemTest, TheIndexStaysRightWhileManyTypesComeAndGo) {
  // The pointers are not removed when their items are deleted, so after the first deletion loop
  // the entries at multiples of 3 must not be used.
  std::vector<TCodeItem*> types;
  // A plain list kept in step with the module by the same steps: what leaves is removed, what
  // comes again is appended.
  QStringList expected;
  for (int i = 0; i < 600; ++i) {
    types.push_back(TCodeItem::NewChild<TTestType>(Module.get(), ckClass, QStringLiteral("T%1").arg(i)));
    expected << QStringLiteral("T%1").arg(i);
  }
  ASSERT_EQ(TypeNames(*Module), expected);
  // Every third one leaves, scattered over the table; then every fifth of the others moves to
  // the end of the module (leaving the index and coming again).
  for (int i = 0; i < 600; i += 3) {
    Module->DeleteChild(types[i]);
    // This takes out 200 of the 600 names, 0, 3, 6 up to 597, and leaves 400.
    expected.removeOne(QStringLiteral("T%1").arg(i));
  }
  TCodeItem* section = Module->AddModuleSection(msImplementation);
  for (int i = 1; i < 600; i += 5) {
    // Position 6, for example, is reached by the step of 5 but was freed above. Of the 120
    // positions visited 40 are skipped for that reason, and 80 types move.
    if (i % 3 == 0) continue;
    types[i]->SetParent(section);
    // A moved type gives up its old place and goes to the end, exactly as the index treats it, so
    // the list remains 400 names long.
    expected.removeOne(QStringLiteral("T%1").arg(i));
    expected << QStringLiteral("T%1").arg(i);
  }
  EXPECT_EQ(TypeNames(*Module), expected);
  for (int i = 0; i < Module->TypeCount(); ++i) {
    int index = -1;
    // The names are unique, so looking up the name at position i must lead back to i. A stored
    // position that was not adjusted after a removal would show here.
    ASSERT_TRUE(Module->FindTypeName(Module->TypeItems(i)->Name(), AllCodeItems, index)) << i;
    EXPECT_EQ(index, i);
  }
  Module->Clear();
  EXPECT_EQ(Module->TypeCount(), 0);
  // After Clear the index has to be usable again, not just empty.
  TCodeItem::NewChild<TTestType>(Module.get(), ckRecord, Q("TAgain"));
  EXPECT_EQ(TypeNames(*Module), QStringList{"TAgain"});
}

// --- lines ----------------------------------------------------------------------------------

TEST_F(ModuleItemTest, EditsShiftItemsSectionLinesRegionsAndTheFormDirective) {
  struct TCase {
    const char* Name;
    bool Insert;
    // Lines past the position shift by NrLines, and an insertion also shifts a line right on it.
    // Inserting 2 lines at 10 moves the item from 10 to 12 and the region's end from 12 to 14,
    // while its start stays at 8. Deleting 3 at 7 moves the region from 8 to 5 and the item from
    // 10 to 7.
    int Position;
    int NrLines;
    int Intf, Impl, Item, RegionLine, RegionEnd, FormLine;
  };
  // Before: interface at 2, implementation at 20, an item at 10, a region from 8 to 12, the
  // form directive at 21.
  const TCase cases[] = {
      {"insert before all", true, 0, 3, 5, 23, 13, 11, 15, 24},
      {"insert at the item", true, 10, 2, 2, 22, 12, 8, 14, 23},
      {"insert after all", true, 22, 4, 2, 20, 10, 8, 12, 21},
      {"delete before all", false, 1, 1, 1, 19, 9, 7, 11, 20},
      // A deletion that holds the region's start moves it by the full count, before the
      // deletion point.
      {"delete over the region start", false, 7, 3, 2, 17, 7, 5, 9, 18},
      {"delete after all", false, 22, 5, 2, 20, 10, 8, 12, 21},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Drops the item, region and form directive of the previous row, whose lines have been
    // shifted; the section lines are simply set anew, so each row starts from the same positions.
    Module->Clear();
    Module->SetIntfLineNr(2);
    Module->SetImplLineNr(20);
    TCodeItem* item = ItemOnLines(Module.get(), 10, 10);
    TSourceRegion* region = RegionOnLines(Module->Regions(), 8, 12);
    auto* form = TDFMModuleDesignInfo::Create(Module.get(), 21);
    // Clear has emptied this list too, so entry 0 in the check below is the one added in this
    // round.
    Module->AnonymousMethods().Add(11);
    if (c.Insert)
      Module->CodeLinesInserted(nullptr, c.Position, c.NrLines);
    else
      Module->CodeLinesDeleted(nullptr, c.Position, c.NrLines);
    EXPECT_EQ(Module->IntfLineNr(), c.Intf);
    EXPECT_EQ(Module->ImplLineNr(), c.Impl);
    EXPECT_EQ(item->LineNr(), c.Item);
    EXPECT_EQ(region->LineNr(), c.RegionLine);
    EXPECT_EQ(region->EndLine(), c.RegionEnd);
    EXPECT_EQ(form->LineNr(), c.FormLine);
    // The anonymous-method lines are not shifted.
    EXPECT_EQ(Module->AnonymousMethods()[0], 11);
  }
}

TEST_F(ModuleItemTest, TheSectionLinesMoveAlsoWhenTheModuleIsTheRefItem) {
  Module->SetIntfLineNr(2);
  Module->SetLineNr(1);
  Module->CodeLinesInserted(Module.get(), 0, 2);
  // The item passed as the reference keeps its own line although the insertion at 0 lies before
  // it, while the interface line it records still moves, from 2 to 4.
  EXPECT_EQ(Module->LineNr(), 1);
  EXPECT_EQ(Module->IntfLineNr(), 4);
}

// --- regions --------------------------------------------------------------------------------

TEST(SourceRegion, ChildrenAreOwnedAndTheTreeHasNoCycles) {
  // The root is a plain local without a parent; child regions come from Create, which needs a
  // parent to own them.
  TSourceRegion root;
  TSourceRegion* a = TSourceRegion::Create(&root);
  TSourceRegion* b = TSourceRegion::Create(&root);
  TSourceRegion* a1 = TSourceRegion::Create(a);
  EXPECT_EQ(root.Count(), 2);
  EXPECT_EQ(root.Children(0), a);
  EXPECT_EQ(a1->Parent(), a);
  EXPECT_EQ(a1->LineNr(), -1);
  EXPECT_THROW(root.Children(2), EListError);

  // A region with a parent is moved by taking it out first.
  std::unique_ptr<TSourceRegion> taken = a->RemoveChild(a1);
  // The caller owns the region now. It is the same object, so a1 remains valid while it moves on
  // to b.
  EXPECT_EQ(taken->Parent(), nullptr);
  EXPECT_EQ(a->Count(), 0);
  b->InsertChild(std::move(taken));
  EXPECT_EQ(a1->Parent(), b);

  // a1 hangs below b by now, and asking the wrong parent to remove it is an assertion failure, not
  // a null result.
  EXPECT_THROW(a->RemoveChild(a1), EAssertionFailed);
  EXPECT_THROW(TSourceRegion::Create(nullptr), EAssertionFailed);

  // A region cannot come below its own descendant; the caller keeps it.
  auto top = std::make_unique<TSourceRegion>();
  // Builds three levels, top, a middle region and below, so the cycle would run through an
  // ancestor that is not the direct parent.
  TSourceRegion* below = TSourceRegion::Create(TSourceRegion::Create(top.get()));
  // The move alone gives nothing away. InsertChild has to throw before it takes over the pointer,
  // or top would be empty and its tree lost to the caller.
  EXPECT_THROW(below->InsertChild(std::move(top)), EAssertionFailed);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->Count(), 1);

  // Frees a and b, and a1 along with b, so none of the three pointers may be used after this line.
  root.Clear();
  EXPECT_EQ(root.Count(), 0);
}

TEST(SourceRegion, TheEndLineIsAtLeastTheStartLine) {
  TSourceRegion region;
  region.SetLineNr(7);
  EXPECT_EQ(region.EndLine(), 7);  // end not set
  // An end before the start is raised to the start on reading: 3 against a start of 7 reads as 7.
  // The end of 9 further down needs no raising.
  region.SetEndLine(3);
  EXPECT_EQ(region.EndLine(), 7);
  region.SetEndLine(9);
  EXPECT_EQ(region.EndLine(), 9);
}

// A module from line 0 to 50 with the regions
//   Outer 5 .. 30
//     Inner 10 .. 20
//   Later 40 .. 45
class ModuleRegionTest : public ModuleItemTest {
protected:
  // The base SetUp has to run first because it creates the module whose root region is the parent
  // of Outer and Later.
  void SetUp() override {
    ModuleItemTest::SetUp();
    Module->SetLineNr(0);
    Module->SetEndLine(50);
    Module->Regions()->SetLineNr(0);
    Module->Regions()->SetEndLine(50);
    Outer = RegionOnLines(Module->Regions(), 5, 30, "Outer");
    Inner = RegionOnLines(Outer, 10, 20, "Inner");
    Later = RegionOnLines(Module->Regions(), 40, 45, "Later");
  }
  // The three regions belong to the module's region tree; these are borrowed pointers for the
  // tests to compare with.
  TSourceRegion* Outer = nullptr;
  TSourceRegion* Inner = nullptr;
  TSourceRegion* Later = nullptr;
};

TEST_F(ModuleItemTest, WithoutRegionsEverythingIsInTheRoot) {
  Module->SetEndLine(20);
  Module->Regions()->SetLineNr(0);
  Module->Regions()->SetEndLine(20);
  TCodeItem* item = ItemOnLines(Module.get(), 3, 6);
  // The root does not count as a region here: the item is reported as being in none, although
  // FindContainingRegion answers with the root.
  EXPECT_FALSE(Module->IsInRegion(item));
  EXPECT_FALSE(Module->ItemInRegion(item));
  EXPECT_EQ(Module->FindContainingRegion(item), Module->Regions());
  for (int line : {0, 5, 20}) EXPECT_EQ(Module->LineNrToRegion(line), Module->Regions()) << line;
  EXPECT_EQ(Module->LineNrToRegion(21), nullptr);
  EXPECT_EQ(Module->LineNrToRegion(-1), nullptr);
}

TEST_F(ModuleRegionTest, AnItemIsInTheInnermostRegionThatHoldsAllItsLines) {
  struct TCase {
    const char* Name;
    // The prolog line, where it is not -1, takes the place of the start line when it comes to
    // containment. With a prolog at 8, an item on 11 to 12 spans 8 to 12, begins before Inner's 10
    // and so belongs to Outer.
    int Prolog, From, To;
    const char* Region;  // "" for the root
  };
  const TCase cases[] = {
      {"inside the inner region", -1, 12, 15, "Inner"},
      {"on the inner region's bounds", -1, 10, 20, "Inner"},
      {"starts inside the inner region, ends after it", -1, 15, 25, "Outer"},
      {"inside the outer region only", -1, 22, 28, "Outer"},
      {"prolog before the inner region", 8, 11, 12, "Outer"},
      {"prolog before every region", 2, 6, 7, ""},
      {"between regions", -1, 32, 35, ""},
      {"in the later region", -1, 41, 41, "Later"},
      {"across two regions", -1, 29, 41, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Items of earlier rows stay in the module. They do not matter, because the search compares
    // the given item with the regions only.
    TCodeItem* item = ItemOnLines(Module.get(), c.From, c.To);
    item->SetPrologLine(c.Prolog);
    // The result is used without a null check because the items here lie within the root's 0 to
    // 50, so the root is the answer when no inner region fits.
    TSourceRegion* region = Module->FindContainingRegion(item);
    EXPECT_EQ(region->Name(), Q(c.Region));
  }
}

TEST_F(ModuleRegionTest, TheRegionAtALineIsTheInnermost) {
  // An empty name means the root, found because the line lies in the module; a null pointer means
  // that no region holds the line at all, as for 51 and -1.
  struct TCase {
    int Line;
    const char* Region;  // nullptr: none
  };
  const TCase cases[] = {{0, ""}, {5, "Outer"}, {9, "Outer"}, {10, "Inner"}, {20, "Inner"}, {21, "Outer"},
                         {31, ""}, {40, "Later"}, {50, ""}, {51, nullptr}, {-1, nullptr}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    TSourceRegion* region = Module->LineNrToRegion(c.Line);
    if (!c.Region) {
      EXPECT_EQ(region, nullptr);
      continue;
    }
    // Stops the test before the name is read through a null pointer.
    ASSERT_NE(region, nullptr) << c.Region;
    EXPECT_EQ(region->Name(), Q(c.Region));
  }
}

TEST_F(ModuleRegionTest, OverlapIsCheckedAgainstTopLevelRegionsOnTheDeclarationsLines) {
  struct TCase {
    const char* Name;
    int Prolog, From, To;
    bool InRegion;
  };
  const TCase cases[] = {
      {"inside", -1, 12, 13, true},
      {"ends on the region's first line", -1, 1, 5, true},
      {"starts on the region's last line", -1, 45, 48, true},
      {"between regions", -1, 31, 39, false},
      // The documentation above may begin outside: the declaration is what counts.
      {"prolog outside, declaration inside", 2, 6, 7, true},
      {"prolog inside, declaration outside", 44, 46, 47, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TCodeItem* item = ItemOnLines(Module.get(), c.From, c.To);
    item->SetPrologLine(c.Prolog);
    EXPECT_EQ(Module->ItemInRegion(item), c.InRegion);
    // IsInRegion agrees with ItemInRegion here because these items have no other half; the next
    // test shows where the two part.
    EXPECT_EQ(Module->IsInRegion(item), c.InRegion);
  }

  auto stub = TCodeItem::NewItem<TTestItem>();  // not in the source
  stub->SetEndLine(12);
  EXPECT_FALSE(Module->ItemInRegion(stub.get()));
  EXPECT_THROW(Module->ItemInRegion(nullptr), EAssertionFailed);
  EXPECT_THROW(Module->IsInRegion(nullptr), EAssertionFailed);
}

TEST_F(ModuleRegionTest, ARoutineIsInARegionWhenItsOtherHalfIs) {
  TProcData* declaration = ItemOnLines<TProcData>(Module.get(), 2, 2);
  TProcData* implementation = ItemOnLines<TProcData>(Module.get(), 42, 44);
  // The two halves are linked by hand in both directions, so that each can find the other.
  declaration->SetImpl(implementation);
  implementation->SetDecl(declaration);
  EXPECT_FALSE(Module->ItemInRegion(declaration));
  EXPECT_TRUE(Module->IsInRegion(declaration));
  EXPECT_TRUE(Module->IsInRegion(implementation));

  TProcData* alone = ItemOnLines<TProcData>(Module.get(), 33, 34);
  EXPECT_FALSE(Module->IsInRegion(alone));
  // A freed half no longer counts.
  Module->DeleteChild(implementation);
  // The declaration must have lost its link when the implementation was freed, since IsInRegion
  // would otherwise follow it to a freed item.
  EXPECT_FALSE(Module->IsInRegion(declaration));
}

TEST_F(ModuleRegionTest, RefreshingLinksItemsAndRegionsBothWaysAndFreeingClearsTheLinks) {
  TCodeItem* first = ItemOnLines(Module.get(), 5, 8);
  TCodeItem* nested = ItemOnLines(first, 6, 7);
  TCodeItem* inInner = ItemOnLines(Module.get(), 12, 14);
  TCodeItem* atInnerEnd = ItemOnLines(Module.get(), 19, 20);
  TCodeItem* outside = ItemOnLines(Module.get(), 33, 34);
  // The links are worked out from the lines as they are now, so this call comes after the items
  // have been given theirs.
  Module->RefreshRegionInfo();

  EXPECT_EQ(Module->Region(), Module->Regions());
  EXPECT_EQ(first->Region(), Outer);
  EXPECT_EQ(nested->Region(), Outer);
  EXPECT_EQ(inInner->Region(), Inner);
  EXPECT_EQ(atInnerEnd->Region(), Inner);
  EXPECT_EQ(outside->Region(), Module->Regions());
  EXPECT_EQ(Outer->StartEntity(), first);
  EXPECT_EQ(Outer->EndEntity(), Module.get());  // nothing on line 30
  EXPECT_EQ(Inner->StartEntity(), Module.get());  // nothing on line 10
  EXPECT_EQ(Inner->EndEntity(), atInnerEnd);
  EXPECT_EQ(Module->Regions()->StartEntity(), Module.get());  // line 0 is the module's only

  // Freeing an item clears the regions' links to it; freeing a region clears the items'.
  Module->DeleteChild(first);
  // A freed entity leaves null behind and not the module, which stands in only where the refresh
  // found no item on the bound.
  EXPECT_EQ(Outer->StartEntity(), nullptr);
  // RemoveChild only hands the region over; it is the reset on the next line that frees it and so
  // clears the links of its items.
  std::unique_ptr<TSourceRegion> inner = Outer->RemoveChild(Inner);
  inner.reset();
  // The items do not fall back to Outer, although it still holds their lines. Links are cleared,
  // not worked out again, so a reader has to expect null after a region is freed.
  EXPECT_EQ(inInner->Region(), nullptr);
  EXPECT_EQ(atInnerEnd->Region(), nullptr);
  EXPECT_EQ(outside->Region(), Module->Regions());
}

// --- items at positions ---------------------------------------------------------------------

TEST_F(ModuleItemTest, TheItemAtAPositionIsNilWhenOnlyTheModuleHoldsIt) {
  Module->SetEndLine(30);
  TCodeItem* cls = ItemOnLines<TTestType>(Module.get(), 5, 15, ckClass, Q("TFoo"));
  cls->SetHeaderEndLine(5);
  cls->SetHeaderEndPos(20);
  cls->SetItemStartPos(3);
  TCodeItem* field = ItemOnLines(cls, 7, 7);
  field->SetItemStartPos(5);
  TCodeItem* proc = ItemOnLines(Module.get(), 20, 25, ckProcedure, Q("Run"));
  proc->SetItemStartPos(1);

  EXPECT_EQ(Module->LineNrToItem(2), nullptr);
  EXPECT_EQ(Module->LineNrToItem(7), field);
  EXPECT_EQ(Module->LineNrToItem(22), proc);
  EXPECT_EQ(Module->LineNrToItem(31), nullptr);
  EXPECT_EQ(Module->LineColumnToItem(2, 1), nullptr);
  EXPECT_EQ(Module->LineColumnToItem(7, 6), field);
  EXPECT_EQ(Module->LineColumnToItem(5, 4), cls);  // the class head

  TCodeItem* item = nullptr;
  TCodeItem* container = nullptr;
  Module->GetContainerAndItem(7, 6, item, container);
  EXPECT_EQ(item, field);
  EXPECT_EQ(container, cls);
  Module->GetContainerAndItem(22, 3, item, container);
  EXPECT_EQ(item, proc);
  EXPECT_EQ(container, Module.get());
  Module->GetContainerAndItem(2, 1, item, container);
  EXPECT_EQ(item, Module.get());
  EXPECT_EQ(container, Module.get());
}

// The index answers as the tree does at every position: children out of source order, children
// whose lines overlap (a long one beside short ones), several declarations on one line, an item
// with no line, an include file marker, a class head before its members.
TEST_F(ModuleItemTest, ThePositionIndexAnswersAsTheTreeAtEveryPosition) {
  Module->SetEndLine(60);
  // Inserted first although it comes late in the source, so the order of the children is not the
  // order of their lines.
  TCodeItem* late = ItemOnLines(Module.get(), 40, 45, ckProcedure, Q("Late"));
  late->SetItemStartPos(1);
  TCodeItem* cls = ItemOnLines<TTestType>(Module.get(), 5, 30, ckClass, Q("TFoo"));
  cls->SetHeaderEndLine(5);
  cls->SetHeaderEndPos(20);
  cls->SetItemStartPos(3);
  cls->SetPrologLine(3);
  for (int i = 0; i < 3; ++i) {  // three fields on line 8, at columns 5, 15 and 25
    TCodeItem* field = ItemOnLines(cls, 8, 8);
    field->SetItemStartPos(5 + 10 * i);
  }
  TCodeItem* wide = ItemOnLines(cls, 10, 28);  // overlaps the short ones below
  wide->SetItemStartPos(7);
  // Six items of two lines each, 12 to 13 up to 27 to 28, lie beside the long one on 10 to 28 as
  // its siblings, so the first sibling that holds a line is not the only candidate.
  for (int l = 12; l < 28; l += 3) ItemOnLines(cls, l, l + 1)->SetItemStartPos(9);
  ItemOnLines(cls, -1, -1);  // no line
  TCodeItem* nested = ItemOnLines(wide, 14, 20);
  nested->SetItemStartPos(2);
  nested->SetHeaderEndLine(15);
  nested->SetHeaderEndPos(4);
  ItemOnLines(nested, 16, 16)->SetItemStartPos(3);
  auto* marker = ItemOnLines<TIncludeFileItem>(Module.get(), 33, 36, Q("defs.inc"));
  ItemOnLines(marker, 34, 35)->SetItemStartPos(1);
  ItemOnLines(Module.get(), 44, 50)->SetItemStartPos(4);  // overlaps Late

  // Built once the tree is complete, and the tree is left alone while the two are compared, so
  // both answer for the same state.
  const TItemPositionIndex index(Module.get());
  int items = 0;
  for (int line = -1; line <= 62; ++line)
    for (int column = -1; column <= 32; ++column) {
      SCOPED_TRACE(testing::Message() << "line " << line << ", column " << column);
      ASSERT_EQ(index.ItemAtLineColumn(line, column), Module->ItemAtLineColumn(line, column));
      ASSERT_EQ(index.LineColumnToItem(line, column), Module->LineColumnToItem(line, column));
      // Counts the hits, because an index and a tree that both found nothing anywhere would also
      // agree.
      if (index.LineColumnToItem(line, column)) ++items;
    }
  EXPECT_GT(items, 0);
  EXPECT_EQ(index.LineColumnToItem(8, 16), cls->Children(1));  // the second field of the line
  EXPECT_EQ(index.LineColumnToItem(16, 5), nested->Children(0));
  // An index of no tree, or of an include file marker, finds nothing.
  EXPECT_EQ(TItemPositionIndex(nullptr).ItemAtLineColumn(8, 5), nullptr);
  EXPECT_EQ(TItemPositionIndex(marker).ItemAtLineColumn(34, 2), nullptr);
}

}  // namespace
