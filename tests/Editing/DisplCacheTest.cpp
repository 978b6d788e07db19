// Member sorting, display rows and sorting hints.
#include "EditingTestSupport.h"

#include "Common/Kyx.ImagesConst.h"
#include "Editing/DisplCache.h"
#include "Editing/TextHost/FakeDesignerInterfaces.h"
#include "Engine/PropLinks.h"
#include "Engine/SortingOpts.h"
#include "World/DebugLog.h"
#include "World/Kyx.Messaging.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <algorithm>
#include <set>
#include <vector>

namespace kyx::test {
namespace {

// Reduces a comparison result to -1, 0 or 1, since a comparison promises a sign and not a size.
// For example -7 gives 0 - 1 = -1.
int Sign(int Value) { return (Value > 0) - (Value < 0); }

// Collects what goes to the debug log while it lives.
class TDebugLogCapture {
public:
  // The hook holds this pointer, so the object must stay where it is until its destructor removes
  // the hook.
  TDebugLogCapture() {
    SetDebugLogHook([this](const QString& Msg) { Lines << Msg; });
  }
  // Sets an empty hook, not the one that was there before. Use one capture at a time: the end of
  // an inner one would also silence an outer one.
  ~TDebugLogCapture() { SetDebugLogHook({}); }
  // Looks for Text as a case-sensitive part of a line, so tests can name a few stable words
  // instead of the full message.
  bool Contains(const QString& Text) const {
    return std::any_of(Lines.begin(), Lines.end(), [&](const QString& L) { return L.contains(Text); });
  }
  // Open to the tests, which clear it to look at the messages of a later step alone.
  QStringList Lines;
};

// TList holds untyped pointers, so the cast is right only for lists filled with code items.
QStringList Names(const TList& List) {
  QStringList result;
  for (int i = 0; i < List.Count(); ++i) result << static_cast<TCodeItem*>(List.Get(i))->Name();
  return result;
}

QStringList RowNames(const TDisplayCache& Cache) {
  QStringList result;
  for (int i = 0; i < Cache.Count(); ++i) result << Cache.Rows(i)->Name;
  return result;
}

class DisplCacheTest : public DelphiExplorerTest {
protected:
  // The property links are set up before the sorting options, and TearDown undoes both in the
  // opposite order before the base class cleans up. Tests change PascalSortingOptions freely
  // because this pair of calls runs around each of them.
  void SetUp() override {
    DelphiExplorerTest::SetUp();
    InitializePropLinks();
    InitializeSortingOptions();
  }
  void TearDown() override {
    FinalizeSortingOptions();
    FinalizePropLinks();
    DelphiExplorerTest::TearDown();
  }

  // Parses the fixture and reports parse errors as a non-fatal failure, so the module is still
  // returned and the test goes on.
  TModuleItem* Load(const QString& Fixture) {
    TModuleItem* module = Parse(ReadFixture(Fixture).Lines.join(u'\n'));
    EXPECT_EQ(AllMessages(smtError), "");
    return module;
  }

  // The method named Name of Class with the visibility V.
  static TMethodItem* MethodOf(TCodeItem* Class, const QString& Name, TVisibility V) {
    // Searches the direct children and compares the name with its exact case. The visibility tells
    // overloads apart, which a search by name alone can't do. Gives null if nothing fits.
    for (int i = 0; i < Class->ChildCount(); ++i)
      if (auto* m = dynamic_cast<TMethodItem*>(Class->Children(i)); m && m->Name() == Name && m->Visibility() == V)
        return m;
    return nullptr;
  }

  // The implementations of a class's methods, in line order.
  static TList Implementations(TClassItem* Class) {
    TCodeItemList found;
    // The collected items are moved to a TList because that is what the sort functions take.
    // Sorting by line number gives the tests a known starting order.
    Class->CollectMethodImplementations(found);
    TList list;
    for (TCodeItem* item : found) list.Add(item);
    list.Sort(CodeItemLineNrSort);
    return list;
  }

  // The member children of a class in reverse line order, so that a sort has work to do.
  static TList ReversedMembers(TCodeItem* Class) {
    // Walks the children backwards and leaves out kinds outside MemberKinds, such as visibility
    // sections, which are not to be sorted as members.
    TList list;
    for (int i = Class->ChildCount() - 1; i >= 0; --i)
      if (MemberKinds.Contains(Class->Children(i)->Kind())) list.Add(Class->Children(i));
    return list;
  }
};

// --- the member comparison --------------------------------------------------------------------

class MemberSortTest : public DisplCacheTest {
protected:
  void SetUp() override {
    DisplCacheTest::SetUp();
    Load(u"sorting/members.pas"_qs);
    Members = Find<TClassItem>(u"TMembers"_qs);
    ASSERT_NE(Members, nullptr);
  }
  // Finds a member by name alone, so it doesn't suit Overloaded, which exists twice; use MethodOf
  // for that. A misspelt name gives null.
  TCodeItem* M(const QString& Name) const { return Find<TCodeItem>(Members, Name); }
  TClassItem* Members = nullptr;
};

// Guards the assumptions of the other tests: if someone edits the fixture and moves a member to
// another section, this test names the cause before the sort tests fail in less obvious ways.
TEST_F(MemberSortTest, FixtureHasTheSectionsTheCasesNeed) {
  EXPECT_EQ(M(u"FDefault"_qs)->Visibility(), scDefault);
  EXPECT_EQ(M(u"FValue"_qs)->Visibility(), scPrivate);
  EXPECT_EQ(M(u"Alpha"_qs)->Visibility(), scPublic);
  EXPECT_NE(MethodOf(Members, u"Overloaded"_qs, scProtected), nullptr);
  EXPECT_NE(MethodOf(Members, u"Overloaded"_qs, scPublic), nullptr);
}

// Overloads must stay together in the order they have, so the comparison gives 0 even in modes
// that look at visibility first, where protected and public would otherwise differ.
TEST_F(MemberSortTest, OverloadsCompareEqualInEveryModeWhateverTheirVisibility) {
  TMethodItem* prot = MethodOf(Members, u"Overloaded"_qs, scProtected);
  TMethodItem* pub = MethodOf(Members, u"Overloaded"_qs, scPublic);
  const TDetailsSortOptions optionSets[] = {{}, {dsoAccessLast, dsoMsgHandlersLast, dsoGroupClassMembers}};
  for (TMemberOrder mode : {moCode, moName, moVisibility, moKind, moVisibilityKind, moKindVisibility})
    for (TDetailsSortOptions options : optionSets) {
      // The last argument is the precedence of the default section; false leaves it out of the
      // comparison.
      const TMemberSortComparer compare(mode, options, false);
      EXPECT_EQ(compare.Compare(prot, pub), 0) << "mode " << int(mode);
      // Both directions are checked, since a comparison that gave 0 one way and not the other
      // would make the sort depend on the input order.
      EXPECT_EQ(compare.Compare(pub, prot), 0) << "mode " << int(mode);
    }
}

TEST_F(MemberSortTest, ModeTable) {
  struct Case {
    TMemberOrder Mode;
    // The names are plain literals so that the table can stay constant; the loop turns them into
    // strings to look the members up.
    const char16_t* Item1;
    const char16_t* Item2;
    int Expected;
  };
  // Expected is the sign of comparing Item1 with Item2. The pair Create and Alpha shows the effect
  // of the mode: both are public, so moVisibilityKind goes on to the kind and puts the constructor
  // first (-1), while moVisibility goes on to the name and puts Alpha first (1).
  const Case cases[] = {
      // a private field before a public method, although its name sorts after
      {moVisibilityKind, u"FValue", u"Alpha", -1},
      // two public members: kind order first (constructor before procedure), then name
      {moVisibilityKind, u"Create", u"Alpha", -1},
      {moVisibilityKind, u"Alpha", u"Create", 1},
      {moVisibilityKind, u"Create", u"Destroy", -1},
      {moVisibilityKind, u"Alpha", u"Value", -1},
      // by name only
      {moName, u"FValue", u"Alpha", 1},
      {moName, u"Alpha", u"Create", -1},
      // by visibility, then name
      {moVisibility, u"FValue", u"Alpha", -1},
      {moVisibility, u"Create", u"Alpha", 1},
      // by kind, then name: a field before every method whatever its visibility
      {moKind, u"Alpha", u"FValue", 1},
      {moKind, u"Create", u"Alpha", -1},
      // kind first, visibility second: the protected class method before the public procedure
      {moKindVisibility, u"ClassProc", u"Alpha", -1},
      {moKindVisibility, u"GetValue", u"Alpha", -1},  // same kind: private before public
      {moKindVisibility, u"Value", u"WMPaint", 1},    // the property after every method
  };
  for (const Case& c : cases) {
    const TMemberSortComparer compare(c.Mode, {}, false);
    TCodeItem* item1 = M(QString::fromUtf16(c.Item1));
    TCodeItem* item2 = M(QString::fromUtf16(c.Item2));
    // A name missing from the fixture must stop the test here, before the null pointer is passed
    // to Compare.
    ASSERT_TRUE(item1 && item2);
    EXPECT_EQ(Sign(compare.Compare(item1, item2)), c.Expected)
        << "mode " << int(c.Mode) << ": " << item1->Name().toStdString() << " vs " << item2->Name().toStdString();
  }
}

// Asks the same members for their kind order under different options. The order of the steps
// matters, because the test changes ClassProc and later analyzes the property links, and both
// changes stay in effect for the lines after them.
TEST_F(MemberSortTest, KindOrderOptions) {
  TCodeItem* classProc = M(u"ClassProc"_qs);
  TCodeItem* getter = M(u"GetValue"_qs);
  TCodeItem* handler = M(u"WMPaint"_qs);
  EXPECT_EQ(MemberKindOrder(classProc, {}), mkoClassMethod);
  EXPECT_EQ(MemberKindOrder(classProc, {dsoGroupClassMembers}), mkoClassMethod);
  // Handlers-last goes before grouping class members.
  static_cast<TMethodItem*>(classProc)->SetDirective(pdMessage, true);
  // The message directive alone changes nothing. Only together with dsoMsgHandlersLast does the
  // same method move from mkoClassMethod to mkoMsgHandler.
  EXPECT_EQ(MemberKindOrder(classProc, {dsoGroupClassMembers}), mkoClassMethod);
  EXPECT_EQ(MemberKindOrder(classProc, {dsoGroupClassMembers, dsoMsgHandlersLast}), mkoMsgHandler);
  EXPECT_EQ(MemberKindOrder(handler, {}), mkoProcedure);
  EXPECT_EQ(MemberKindOrder(handler, {dsoMsgHandlersLast}), mkoMsgHandler);
  EXPECT_EQ(MemberKindOrder(M(u"Create"_qs), {}), mkoConstructor);
  EXPECT_EQ(MemberKindOrder(M(u"Destroy"_qs), {}), mkoDestructor);
  EXPECT_EQ(MemberKindOrder(M(u"FValue"_qs), {}), mkoInstanceField);
  EXPECT_EQ(MemberKindOrder(M(u"Value"_qs), {}), mkoProperty);
  // The new property is made static by hand. Without dsoGroupClassMembers it counts as an ordinary
  // property, with the option as a class property.
  auto* classProperty = TCodeItem::NewChild<TPropertyItem>(Members);
  classProperty->SetIsStatic(true);
  EXPECT_EQ(MemberKindOrder(classProperty, {}), mkoProperty);
  EXPECT_EQ(MemberKindOrder(classProperty, {dsoGroupClassMembers}), mkoClassProperty);
  EXPECT_EQ(MemberKindOrder(Members, {}), mkoClassifier);
  // An accessor counts as one only once the property links are known.
  EXPECT_EQ(MemberKindOrder(getter, {dsoAccessLast}), mkoProcedure);
  // From here on GetValue is known as the reader of Value. The same call that gave mkoProcedure
  // before now gives mkoAccessMethod.
  Members->AnalyzePropLinks();
  EXPECT_EQ(MemberKindOrder(getter, {dsoAccessLast}), mkoAccessMethod);
  // An implementation takes its declaration's order.
  auto* impl = static_cast<TMethodItem*>(getter)->Impl();
  ASSERT_NE(impl, nullptr);
  EXPECT_EQ(MemberKindOrder(impl, {dsoAccessLast}), mkoAccessMethod);
}

TEST_F(MemberSortTest, AccessMethodsOfOnePropertyPutTheReaderFirst) {
  // CompareAccessMethods finds the property through these links. Without them it has nothing to
  // compare by but the names.
  Members->AnalyzePropLinks();
  auto* getter = static_cast<TProcItem*>(M(u"GetValue"_qs));
  auto* setter = static_cast<TProcItem*>(M(u"SetValue"_qs));
  EXPECT_LT(CompareAccessMethods(getter, setter), 0);
  EXPECT_GT(CompareAccessMethods(setter, getter), 0);
  EXPECT_EQ(CompareAccessMethods(getter, getter), 0);
  // Implementations stand for their declarations.
  EXPECT_LT(CompareAccessMethods(getter->Impl(), setter->Impl()), 0);
  // An implementation compared with its own declaration gives 0, as both stand for the same
  // accessor.
  EXPECT_EQ(CompareAccessMethods(getter->Impl(), getter), 0);

  // Under dsoAccessLast, with the name left out of it by the kind mode, the reader comes first
  // although "SetValue" would sort after "GetValue" anyway; the reverse list shows the rule.
  TList list;
  // The setter goes in first, so a sort that did nothing would fail the check.
  list.Add(setter);
  list.Add(getter);
  SortMemberList(list, moKind, {dsoAccessLast}, false);
  EXPECT_EQ(Names(list), (QStringList{u"GetValue"_qs, u"SetValue"_qs}));
}

// No links are analyzed here and neither method belongs to a property. The comparison must still
// give a usable result: it logs the case and orders by name, Alpha before Create.
TEST_F(MemberSortTest, AccessMethodWithoutPropertyIsLoggedAndComparedByName) {
  // Has to exist before the comparison, as it collects messages only from its construction on.
  TDebugLogCapture log;
  auto* alpha = static_cast<TProcItem*>(M(u"Alpha"_qs));
  auto* create = static_cast<TProcItem*>(M(u"Create"_qs));
  EXPECT_LT(CompareAccessMethods(alpha, create), 0);
  EXPECT_TRUE(log.Contains(u"access method without a property"_qs));
}

TEST_F(MemberSortTest, BrokenInvariantsAreLoggedAndTakeTheirFallback) {
  TDebugLogCapture log;
  // An unsorted mode handed to the member sort: the names decide.
  TList list = ReversedMembers(Members);
  // moCode means leaving the members as they are, so no caller should ask for a sort with it. The
  // function logs that and sorts by name.
  SortMemberList(list, moCode, {}, false);
  EXPECT_TRUE(log.Contains(u"unsorted mode"_qs));
  // Checks neighbours without regard to case. Equality is allowed because Overloaded occurs twice.
  for (int i = 1; i < list.Count(); ++i)
    EXPECT_LE(CompareText(static_cast<TCodeItem*>(list.Get(i - 1))->Name(), static_cast<TCodeItem*>(list.Get(i))->Name()), 0);

  // An item kind without an order counts as an instance field.
  TVisibilityItem marker;
  EXPECT_EQ(MemberKindOrder(&marker, {}), mkoInstanceField);
  EXPECT_TRUE(log.Contains(u"item kind without a kind order"_qs));

  // A field kind without an order counts as an instance field.
  auto field = TCodeItem::NewItem<TFieldItem>();
  // A resource string is a field kind that the kind order has no place for, which leads to the
  // logged fallback below.
  field->SetFieldKind(fkResourceString);
  EXPECT_EQ(FieldKindOrder(field.get()), mkoInstanceField);
  EXPECT_TRUE(log.Contains(u"field kind without a kind order"_qs));
}

TEST_F(MemberSortTest, NestedSortsKeepTheirOwnParameters) {
  // Every comparison of the outer sort (by name) runs a whole sort by kind of another list:
  // parameters kept in one shared place would let the inner sort change the outer one.
  TList outer = ReversedMembers(Members);
  TList inner = ReversedMembers(Members);
  const TMemberSortComparer byName(moName, {}, false);
  // The lambda sorts inner before it answers for outer. The two sorts use different modes, so a
  // mix-up of their parameters would show in the order of outer.
  outer.Sort([&](void* A, void* B) {
    SortMemberList(inner, moKind, {}, false);
    return byName(A, B);
  });
  // The reference is the same list sorted by name with no other sort running in between.
  TList expected = ReversedMembers(Members);
  SortMemberList(expected, moName, {}, false);
  EXPECT_EQ(Names(outer), Names(expected));
  // Shows that the inner sort really worked by kind: fields come first, and of these FDefault
  // comes before FValue by name. Purely by name Alpha would come before both.
  EXPECT_EQ(Names(inner).first(), u"FDefault"_qs);
}

// --- the default sorting scheme ---------------------------------------------------------------

TEST_F(MemberSortTest, DefaultSectionComesFirstInAClassAlsoByName) {
  // Only the declarations get a sorting mode. With moCode for the implementations the procedure
  // has to report reInterface and nothing else.
  PascalSortingOptions->SetClassIntfSortMode(moName);
  PascalSortingOptions->SetClassImplSortMode(moCode);
  TList intf = ReversedMembers(Members);
  TList impl;
  TRearrangeOptions options;
  EXPECT_TRUE(KyxDefaultSortProc(Members, intf, impl, options));
  EXPECT_EQ(options, TRearrangeOptions{reInterface});
  const QStringList names = Names(intf);
  // The checks below read the names up to position 2, so a shorter list has to end the test here.
  ASSERT_GE(names.size(), 3);
  // Default section first, grouped (field kind before method kind), then all others by name.
  EXPECT_EQ(names.mid(0, 2), (QStringList{u"FDefault"_qs, u"DefaultProc"_qs}));
  // Starts with the pair 2 and 3, the first two names after the default section. Starting earlier
  // would compare DefaultProc with the first of the other names, which may well sort before it.
  for (int i = 3; i < names.size(); ++i) EXPECT_LE(CompareText(names[i - 1], names[i]), 0) << names.join(u' ').toStdString();
}

// The default section is a matter of classes. In a module the same visibility value must not move
// a routine forward, so Zeta stays behind Beta.
TEST_F(MemberSortTest, DefaultVisibilityGetsNoPrecedenceInAModule) {
  PascalSortingOptions->SetModuleIntfSortMode(moName);
  TCodeItem* zeta = Find<TProcData>(u"Zeta"_qs);
  TCodeItem* beta = Find<TProcData>(u"Beta"_qs);
  ASSERT_TRUE(zeta && beta);
  // The visibilities are set by hand so that precedence and name disagree: with precedence Zeta
  // would come first, by name Beta does.
  zeta->SetVisibility(scDefault);
  beta->SetVisibility(scPublic);
  TList intf;
  intf.Add(zeta);
  intf.Add(beta);
  TList impl;
  TRearrangeOptions options;
  EXPECT_TRUE(KyxDefaultSortProc(Module(), intf, impl, options));
  EXPECT_EQ(Names(intf), (QStringList{u"Beta"_qs, u"Zeta"_qs}));
  // The module implementation mode is moCode by default: only the declarations were sorted.
  EXPECT_EQ(options, TRearrangeOptions{reInterface});
  // The same pair in a class keeps the default-visibility item first.
  TList classIntf;
  // Added in name order, so the sort has to swap the two to put the default-visibility item first.
  classIntf.Add(beta);
  classIntf.Add(zeta);
  // The last argument true turns on the precedence that KyxDefaultSortProc left out for the
  // module.
  SortMemberList(classIntf, moName, {}, true);
  EXPECT_EQ(Names(classIntf), (QStringList{u"Zeta"_qs, u"Beta"_qs}));
}

TEST_F(MemberSortTest, DefaultSortProcWithBothClassModesUnsortedChangesNothing) {
  PascalSortingOptions->SetClassIntfSortMode(moCode);
  PascalSortingOptions->SetClassImplSortMode(moCode);
  TList intf = ReversedMembers(Members);
  TList impl = Implementations(Members);
  // The names are copied beforehand because the procedure works on the lists themselves.
  const QStringList intfBefore = Names(intf), implBefore = Names(impl);
  // The set starts with an unrelated entry on purpose: the procedure must clear what the caller
  // left in it, not just add nothing.
  TRearrangeOptions options{reReformatIntf};
  // False tells the caller that neither list was sorted and there is nothing to rearrange.
  EXPECT_FALSE(KyxDefaultSortProc(Members, intf, impl, options));
  EXPECT_TRUE(options.IsEmpty());
  EXPECT_EQ(Names(intf), intfBefore);
  EXPECT_EQ(Names(impl), implBefore);
}

// Runs both sorts in one call. The implementations start in line order and with a wrong
// visibility, so a right result needs the visibility of the declarations.
TEST_F(MemberSortTest, DefaultSortProcSortsBothListsAndReportsBoth) {
  PascalSortingOptions->SetClassIntfSortMode(moVisibilityKind);
  PascalSortingOptions->SetClassImplSortMode(moVisibilityKind);
  TList intf = ReversedMembers(Members);
  TList impl = Implementations(Members);
  // Visibilities of implementations come from their declarations.
  for (int i = 0; i < impl.Count(); ++i) static_cast<TCodeItem*>(impl.Get(i))->SetVisibility(scPublished);
  TRearrangeOptions options;
  EXPECT_TRUE(KyxDefaultSortProc(Members, intf, impl, options));
  EXPECT_EQ(options, (TRearrangeOptions{reInterface, reImplementation}));
  // FDefault and DefaultProc form the default section, field before method, and FValue opens the
  // private one.
  EXPECT_EQ(Names(intf).mid(0, 3), (QStringList{u"FDefault"_qs, u"DefaultProc"_qs, u"FValue"_qs}));
  // Reads as default (DefaultProc), private (GetValue, SetValue, WMPaint), protected (ClassProc,
  // Overloaded) and public (Create, Destroy, Alpha, Overloaded). Within a section the kind
  // decides, then the name: ClassProc leads as a class method, and Create and Destroy come before
  // the procedures.
  EXPECT_EQ(Names(impl), (QStringList{u"DefaultProc"_qs, u"GetValue"_qs, u"SetValue"_qs, u"WMPaint"_qs,
                                      u"ClassProc"_qs, u"Overloaded"_qs, u"Create"_qs, u"Destroy"_qs,
                                      u"Alpha"_qs, u"Overloaded"_qs}));
  // Position 1 is GetValue. The loop above set it to scPublished, so scPrivate shows that the
  // procedure writes the visibility of the declaration into the implementation.
  EXPECT_EQ(static_cast<TCodeItem*>(impl.Get(1))->Visibility(), scPrivate);
}

// The test doesn't analyze the property links itself. The procedure has to do it when
// dsoAccessLast is set, or GetValue and SetValue would be sorted as ordinary procedures.
TEST_F(MemberSortTest, DefaultSortProcAnalysesPropertyLinksForAccessLast) {
  PascalSortingOptions->SetClassIntfSortMode(moKind);
  PascalSortingOptions->SetClassIntfSortOptions({dsoAccessLast});
  PascalSortingOptions->SetClassImplSortMode(moCode);
  TList intf = ReversedMembers(Members);
  TList impl;
  TRearrangeOptions options;
  EXPECT_TRUE(KyxDefaultSortProc(Members, intf, impl, options));
  const QStringList names = Names(intf);
  // After the default section, the accessors come after the other methods, reader first,
  // and before the property.
  const int getter = names.indexOf(u"GetValue"_qs), setter = names.indexOf(u"SetValue"_qs);
  // The reader must stand directly before the writer. If GetValue were missing, its index of -1
  // would make the next check fail.
  EXPECT_EQ(setter, getter + 1);
  EXPECT_GT(getter, names.indexOf(u"WMPaint"_qs));
  EXPECT_EQ(names.last(), u"Value"_qs);
}

// --- display rows -----------------------------------------------------------------------------

class DisplayCacheTest : public MemberSortTest {
protected:
  // Adds the members in declaration order, the order the rows have until the cache is sorted.
  void Fill(TDisplayCache& Cache) {
    for (int i = 0; i < Members->ChildCount(); ++i)
      if (MemberKinds.Contains(Members->Children(i)->Kind())) Cache.AddItem(Members->Children(i));
  }
};

// With dsoGroupAccess the rows linked to a property leave their sorted place and follow the
// property row. The test checks the order in the group, the Nested marks and that repeated sorts
// give the same result.
TEST_F(DisplayCacheTest, GroupAccessPutsStateFieldGetterAndSetterAfterTheProperty) {
  // Needed before the rows are sorted, since the grouping relies on the links from accessors and
  // fields to their property.
  Members->AnalyzePropLinks();
  TDisplayCache cache;
  cache.SetSortMode(moVisibilityKind);
  cache.SetSortOptions({dsoGroupAccess});
  Fill(cache);
  // Setting the flag sorts the rows at once; no call of Sort is needed.
  cache.SetSorted(true);
  const QStringList names = RowNames(cache);
  const int property = names.indexOf(u"Value"_qs);
  ASSERT_GE(property, 0);
  // Three rows must follow the property, as the loop below reads the rows up to property + 3.
  ASSERT_LE(property + 3, names.size() - 1) << names.join(u' ').toStdString();
  EXPECT_EQ(names.mid(property, 4), (QStringList{u"Value"_qs, u"FValue"_qs, u"GetValue"_qs, u"SetValue"_qs}));
  // The field row is moved under the property, not copied, so it must not turn up among the
  // private members as well.
  EXPECT_EQ(names.count(u"FValue"_qs), 1);
  for (int k = 1; k <= 3; ++k) EXPECT_TRUE(cache.Rows(property + k)->Nested);
  EXPECT_FALSE(cache.Rows(property)->Nested);
  // The other rows in display order: default section, private, protected, public.
  EXPECT_EQ(names.first(), u"FDefault"_qs);

  // Sorting again, now that the cache is flagged sorted, and after a mode change, keeps the
  // grouping and loses no row.
  const int count = cache.Count();
  // The rows are already grouped and marked as nested here. Sorting has to take the groups apart
  // and build them again with the same result.
  cache.Sort();
  EXPECT_EQ(RowNames(cache), names);
  // On a sorted cache a change of the mode sorts the rows again.
  cache.SetSortMode(moName);
  EXPECT_EQ(cache.Count(), count);
  const QStringList byName = RowNames(cache);
  const int p = byName.indexOf(u"Value"_qs);
  EXPECT_EQ(byName.mid(p, 4), (QStringList{u"Value"_qs, u"FValue"_qs, u"GetValue"_qs, u"SetValue"_qs}));
}

// The row for Value isn't added, so there is nothing to group the accessors under. They keep the
// place the name sort gives them instead of being lost or moved to the end.
TEST_F(DisplayCacheTest, AccessRowsWithoutTheirPropertyRowStayInPlace) {
  Members->AnalyzePropLinks();
  TDisplayCache cache;
  cache.SetSortMode(moName);
  cache.SetSortOptions({dsoGroupAccess});
  cache.AddItem(M(u"SetValue"_qs));
  cache.AddItem(M(u"GetValue"_qs));
  cache.AddItem(M(u"Alpha"_qs));
  cache.Sort();
  EXPECT_EQ(RowNames(cache), (QStringList{u"Alpha"_qs, u"GetValue"_qs, u"SetValue"_qs}));
  // The row is still marked as nested, because it belongs to a property even if that property has
  // no row.
  EXPECT_TRUE(cache.Rows(1)->Nested);
}

TEST_F(DisplayCacheTest, RowsLeftParkedAreLoggedAndAppended) {
  // An accessor of a property that is itself parked under another property: its property row
  // is gone while the rows go back.
  auto* outer = TCodeItem::NewChild<TPropertyItem>(Members);
  outer->SetName(u"Outer"_qs);
  auto* inner = TCodeItem::NewChild<TPropertyItem>(Members);
  inner->SetName(u"Inner"_qs);
  // Makes a chain: Alpha belongs to Inner and Inner to Outer. Both rows are taken out of the list
  // before the groups are built.
  inner->SetPropRef(outer);
  auto* accessor = static_cast<TMemberItem*>(M(u"Alpha"_qs));
  accessor->SetPropRef(inner);
  TDebugLogCapture log;
  TDisplayCache cache;
  cache.SetSortMode(moName);
  cache.SetSortOptions({dsoGroupAccess});
  cache.AddItem(outer);
  cache.AddItem(inner);
  cache.AddItem(M(u"Create"_qs));
  cache.AddItem(accessor);
  cache.Sort();
  // By name the rows would be Alpha, Create, Inner, Outer. With Alpha and Inner taken out, Create
  // and Outer remain. Inner goes back under Outer, and Alpha, whose property row was missing at
  // that moment, is added at the end.
  EXPECT_EQ(RowNames(cache), (QStringList{u"Create"_qs, u"Outer"_qs, u"Inner"_qs, u"Alpha"_qs}));
  EXPECT_TRUE(log.Contains(u"left parked"_qs));
  // Nothing stays parked: the next sort starts clean.
  log.Lines.clear();
  cache.Sort();
  // Looks for a different message than above: this one would tell that rows of the previous sort
  // were still waiting when the new one began.
  EXPECT_FALSE(log.Contains(u"still parked"_qs));
  // The log could be clean and a row still be gone, so the count is checked as well.
  EXPECT_EQ(cache.Count(), 4);
}

// The three comparisons below form a chain: ordinary procedures, then accessors, then message
// handlers, then the property.
TEST_F(DisplayCacheTest, AccessLastAndMessageHandlersLastSetRowKindOrders) {
  Members->AnalyzePropLinks();
  TDisplayCache cache;
  cache.SetSortMode(moKind);
  cache.SetSortOptions({dsoAccessLast, dsoMsgHandlersLast});
  Fill(cache);
  cache.Sort();
  const QStringList names = RowNames(cache);
  EXPECT_LT(names.indexOf(u"Alpha"_qs), names.indexOf(u"GetValue"_qs));
  EXPECT_LT(names.indexOf(u"SetValue"_qs), names.indexOf(u"WMPaint"_qs));
  EXPECT_LT(names.indexOf(u"WMPaint"_qs), names.indexOf(u"Value"_qs));
  int i;
  // FindItem puts the position in its second argument, which has no meaning if the call gives
  // false; hence the fatal check before the row is read.
  ASSERT_TRUE(cache.FindItem(M(u"WMPaint"_qs), i));
  EXPECT_EQ(cache.Rows(i)->KindOrder, mkoMsgHandler);
}

// A row made from an implementation must not differ from one made from its declaration, whichever
// of the two the caller has at hand.
TEST_F(DisplayCacheTest, ImplementationRowShowsAndSortsAsTheDeclaration) {
  auto* decl = static_cast<TMethodItem*>(M(u"GetValue"_qs));
  TProcItem* impl = decl->Impl();
  ASSERT_NE(impl, nullptr);
  impl->SetVisibility(scPublished);  // what the declaration says must win
  TCacheItem fromImpl, fromDecl;
  FillPascalCacheItem(fromImpl, impl);
  FillPascalCacheItem(fromDecl, decl);
  // The row holds the declaration even though the implementation was passed in. That is why
  // FindItem can look the row up by the declaration further down.
  EXPECT_EQ(fromImpl.Item, decl);
  EXPECT_EQ(fromImpl.Text, fromDecl.Text);
  EXPECT_EQ(fromImpl.VisIndex, KYXIMG_VISIBILITY_PRIVATE);
  EXPECT_EQ(fromImpl.KindOrder, fromDecl.KindOrder);
  EXPECT_EQ(fromImpl.KindImage, fromDecl.KindImage);

  TDisplayCache cache;
  cache.SetSortMode(moVisibilityKind);
  cache.AddItem(M(u"Alpha"_qs));
  // The implementation still has scPublished. Taken at face value it would not sort between the
  // default and the public member.
  cache.AddItem(impl);
  cache.AddItem(M(u"FDefault"_qs));
  cache.SetSorted(true);
  // FDefault is in the default section, GetValue private through its declaration, and Alpha
  // public.
  EXPECT_EQ(RowNames(cache), (QStringList{u"FDefault"_qs, u"GetValue"_qs, u"Alpha"_qs}));
  int i;
  EXPECT_TRUE(cache.FindItem(decl, i));
  EXPECT_EQ(i, 1);
}

TEST_F(DisplayCacheTest, FavoritesComeFirstWhileFavoritesToTop) {
  // Value is chosen because it normally comes last in this mode, so its place in row 0 can only
  // come from the favorite mark.
  M(u"Value"_qs)->SetIsFavorite(true);
  TDisplayCache cache;
  cache.SetSortMode(moVisibilityKind);
  Fill(cache);
  cache.SetSorted(true);
  EXPECT_EQ(cache.Rows(0)->Name, u"Value"_qs);
  EXPECT_TRUE(cache.Rows(0)->IsFavorite);

  cache.SetFavoritesToTop(false);
  // Going to another mode and back makes the cache sort the rows again without the favorites rule,
  // and ends in the mode whose order is checked.
  cache.SetSortMode(moName);
  cache.SetSortMode(moVisibilityKind);
  EXPECT_EQ(cache.Rows(0)->Name, u"FDefault"_qs);
  // Without the favorites rule the property is back at its normal place, after the methods of the
  // public section.
  EXPECT_EQ(RowNames(cache).last(), u"Value"_qs);
}

TEST_F(DisplayCacheTest, RowOfNoItemIsRefused) {
  TDisplayCache cache;
  EXPECT_THROW(cache.AddItem(nullptr), Exception);
  // Position 0 is valid in an empty cache, so here it is the missing item that leads to the
  // exception.
  EXPECT_THROW(cache.InsertItem(0, nullptr), Exception);
  // A bad position is refused and the new row freed (the leak checker watches).
  EXPECT_THROW(cache.InsertItem(1, M(u"Alpha"_qs)), Exception);
  // None of the three refused calls may leave a row behind.
  EXPECT_EQ(cache.Count(), 0);
  // Inserting at the position equal to the count is allowed and works as an append; the new row is
  // returned.
  EXPECT_EQ(cache.InsertItem(0, M(u"Alpha"_qs))->Item, M(u"Alpha"_qs));
}

// The private field is added first and would also come first in the normal order, so the expected
// result needs the reversal.
TEST_F(DisplayCacheTest, ReversedVisibilityPutsPublicFirst) {
  TDisplayCache cache;
  cache.SetSortMode(moVisibility);
  cache.SetReversedVisibility(true);
  cache.AddItem(M(u"FValue"_qs));
  cache.AddItem(M(u"Alpha"_qs));
  cache.SetSorted(true);
  EXPECT_EQ(RowNames(cache), (QStringList{u"Alpha"_qs, u"FValue"_qs}));
}

TEST_F(DisplayCacheTest, FindItemOnNameFollowsTheLanguage) {
  TDisplayCache cache;
  int i = -1;
  // On an empty cache the search simply gives false.
  EXPECT_FALSE(cache.FindItemOnName(u"Alpha"_qs, i));
  Fill(cache);
  // Pascal names compare without regard to case.
  ASSERT_TRUE(cache.FindItemOnName(u"ALPHA"_qs, i));
  EXPECT_EQ(cache.CodeItems(i), M(u"Alpha"_qs));
  EXPECT_TRUE(cache.FindItemOnName(u"getvalue"_qs, i));
  EXPECT_EQ(cache.Rows(i)->Name, u"GetValue"_qs);
  // The first of equal names.
  ASSERT_TRUE(cache.FindItemOnName(u"overloaded"_qs, i));
  // The cache was never sorted, so its rows are in declaration order and the first match is the
  // protected overload.
  EXPECT_EQ(cache.CodeItems(i), MethodOf(Members, u"Overloaded"_qs, scProtected));
  EXPECT_FALSE(cache.FindItemOnName(u""_qs, i));
  // The beginning of a name isn't enough; the whole name has to match.
  EXPECT_FALSE(cache.FindItemOnName(u"Alph"_qs, i));
  // A null item is not an error for FindItem, unlike for AddItem: it just isn't found.
  EXPECT_FALSE(cache.FindItem(nullptr, i));
}

// --- row filling ------------------------------------------------------------------------------

class FillCacheItemTest : public DisplCacheTest {};

// Builds the items by hand instead of parsing source, so each can get exactly the kind, directives
// and visibility its row needs. The table gives the images and the kind order expected for it.
TEST_F(FillCacheItemTest, OneItemOfEachKind) {
  auto module = TCodeItem::NewItem<TModuleItem>();
  TModuleSectionItem* intf = module->AddModuleSection(msInterface);
  TModuleSectionItem* implSection = module->AddModuleSection(msImplementation);
  auto* include = TCodeItem::NewChild<TIncludeFileItem>(implSection, u"defs.inc"_qs);
  auto* uses = TCodeItem::NewChild<TUsesClause>(intf);
  auto* delegate = TCodeItem::NewChild<TDelegateItem>(intf);
  auto* functionPointer = TCodeItem::NewChild<TDelegateItem>(intf);
  functionPointer->SetDelegateKind(ckFunctionPointer);
  auto* methodReference = TCodeItem::NewChild<TDelegateItem>(intf);
  methodReference->SetDelegateKind(ckMethodReference);
  auto* unhandled = TCodeItem::NewChild<TUnhandledTypeItem>(intf);
  auto* proc = TCodeItem::NewChild<TProcData>(implSection);
  auto* func = TCodeItem::NewChild<TProcData>(implSection);
  func->SetMethodKind(mkFunction);
  // Two levels of nesting below func. The first is a case of the table, the second is used at the
  // end to check the nesting level.
  auto* nested = TCodeItem::NewChild<TProcData>(func);
  auto* nested2 = TCodeItem::NewChild<TProcData>(nested);

  std::vector<TClassItem*> classes;
  // The order matters: positions 0, 2 and 4 are used below as the class, the record and the
  // dispinterface, and the table refers to the list by position too.
  for (TClassKind k : {clClass, clInterface, clRecord, clObject, clDispInterface, clHelper, clRecordHelper}) {
    auto* c = TCodeItem::NewChild<TClassItem>(intf);
    c->SetClassKind(k);
    classes.push_back(c);
  }
  TClassItem* cls = classes[0];
  TClassItem* disp = classes[4];
  // The small factories let the table create an item in the row that describes it. Fields, methods
  // and most of the properties become children of the class at position 0.
  auto field = [&](TFieldKind Kind, TVisibility V) {
    auto* f = TCodeItem::NewChild<TFieldItem>(cls);
    f->SetFieldKind(Kind);
    f->SetVisibility(V);
    return f;
  };
  auto method = [&](TMethodKind Kind, TMethodDirectives Directives) {
    auto* m = TCodeItem::NewChild<TMethodItem>(cls);
    m->SetMethodKind(Kind);
    m->SetDirectives(Directives);
    // One visibility for these methods, so that their rows differ just by kind and directives and
    // share the same VisIndex.
    m->SetVisibility(scProtected);
    return m;
  };
  // The owner is a parameter because access is read differently in a dispinterface: there the
  // directives decide. Without read and write specifiers a class property gives 156, while a
  // dispinterface property without a directive gives 155, the same as a read-write property.
  auto property = [&](TClassItem* Owner, const char16_t* Read, const char16_t* Write, TPropertyDirectives Directives) {
    auto* p = TCodeItem::NewChild<TPropertyItem>(Owner);
    p->SetReadSpec(QString::fromUtf16(Read));
    p->SetWriteSpec(QString::fromUtf16(Write));
    p->SetDirectives(Directives);
    return p;
  };
  auto* event = TCodeItem::NewChild<TEventItem>(cls);
  event->SetReadSpec(u"FOnX"_qs);
  auto* resClause = TCodeItem::NewChild<TResClauseItem>(cls);
  auto* variant = TCodeItem::NewChild<TRecordVariantSection>(classes[2]);
  variant->SetVisibility(scPublic);
  auto* visibility = TCodeItem::NewChild<TVisibilityItem>(cls);
  visibility->SetVisibility(scPrivate);

  struct Case {
    const char* What;
    TCodeItem* Item;
    // An index of -1 is expected where the row has no image of that sort.
    int KindImage, VisIndex, InfoIndex;
    TMemberKindOrder KindOrder;
  };
  // VisIndex is expected to be 128 plus the value of the visibility, so these follow the
  // enumeration if its values change.
  const int pub = 128 + scPublic, priv = 128 + scPrivate, prot = 128 + scProtected;
  // Read from the item, as the test sets no visibility on the module.
  const int moduleVis = 128 + module->Visibility();
  // Where several properties of a method could choose the InfoIndex, the table fixes which one
  // wins. A class virtual method gives 146 like a plain virtual one, not 170 as a class method,
  // yet its kind order stays mkoClassMethod. Virtual together with abstract gives 147, the
  // abstract one. A virtual constructor gives 146 instead of 174.
  const std::vector<Case> cases = {
      {"module", module.get(), 115, moduleVis, -1, mkoClassifier},
      {"interface section", intf, -1, 133, -1, mkoUsing},
      {"implementation section", implSection, -1, 130, -1, mkoUsing},
      {"include file", include, 188, 130, -1, mkoUsing},
      {"uses", uses, 176, 128 + uses->Visibility(), -1, mkoUsing},
      {"delegate", delegate, 166, pub, -1, mkoDelegate},
      {"function pointer", functionPointer, 182, pub, -1, mkoDelegate},
      {"method reference", methodReference, 182, pub, -1, mkoDelegate},
      {"unhandled type", unhandled, 167, 128, -1, mkoEnum},
      {"procedure", proc, 142, 128 + proc->Visibility(), 142, mkoProcedure},
      {"function", func, 143, 128 + func->Visibility(), 143, mkoProcedure},
      {"nested routine", nested, 144, -1, 144, mkoProcedure},
      {"class", classes[0], 121, pub, -1, mkoClassifier},
      {"interface", classes[1], 122, pub, -1, mkoClassifier},
      {"record", classes[2], 123, pub, -1, mkoClassifier},
      {"object", classes[3], 124, pub, -1, mkoClassifier},
      {"dispinterface", classes[4], 125, pub, -1, mkoClassifier},
      {"class helper", classes[5], 126, pub, -1, mkoClassifier},
      {"record helper", classes[6], 127, pub, -1, mkoClassifier},
      {"instance field", field(fkInstance, scPrivate), 136, priv, -1, mkoInstanceField},
      {"class var", field(fkStatic, scPublic), 136, pub, 170, mkoStaticField},
      {"class threadvar", field(fkStaticThread, scPublic), 136, pub, 170, mkoStaticThreadField},
      {"constant", field(fkConst, scPublic), 171, pub, -1, mkoConstant},
      {"static method", method(mkProcedure, {}), 137, prot, 145, mkoProcedure},
      {"virtual method", method(mkFunction, {pdVirtual}), 137, prot, 146, mkoProcedure},
      {"abstract method", method(mkProcedure, {pdVirtual, pdAbstract}), 137, prot, 147, mkoProcedure},
      {"override method", method(mkProcedure, {pdOverride}), 137, prot, 148, mkoProcedure},
      {"dynamic method", method(mkProcedure, {pdDynamic}), 137, prot, 149, mkoProcedure},
      {"message method", method(mkProcedure, {pdMessage}), 137, prot, 150, mkoProcedure},
      {"class method", method(mkProcedure, {pdClassMethod}), 137, prot, 170, mkoClassMethod},
      {"static class method", method(mkFunction, {pdClassMethod, pdStatic}), 137, prot, 170, mkoClassMethod},
      {"class virtual method", method(mkProcedure, {pdClassMethod, pdVirtual}), 137, prot, 146, mkoClassMethod},
      {"constructor", method(mkConstructor, {}), 137, prot, 174, mkoConstructor},
      {"class constructor", method(mkConstructor, {pdClassMethod}), 137, prot, 173, mkoConstructor},
      {"virtual constructor", method(mkConstructor, {pdVirtual}), 137, prot, 146, mkoConstructor},
      {"destructor", method(mkDestructor, {}), 137, prot, 172, mkoDestructor},
      {"override destructor", method(mkDestructor, {pdOverride}), 137, prot, 148, mkoDestructor},
      {"operator", method(mkOperator, {pdClassMethod}), 137, prot, 152, mkoOperator},
      {"property without access", property(cls, u"", u"", {}), 139, 128, 156, mkoProperty},
      {"write-only property", property(cls, u"", u"SetX", {}), 139, 128, 154, mkoProperty},
      {"read-only property", property(cls, u"FX", u"", {}), 139, 128, 153, mkoProperty},
      {"read-write property", property(cls, u"FX", u"SetX", {}), 139, 128, 155, mkoProperty},
      {"override property without access", property(cls, u"", u"", {prOverride}), 139, 128, 160, mkoProperty},
      {"override read-only property", property(cls, u"FX", u"", {prOverride}), 139, 128, 157, mkoProperty},
      {"override read-write property", property(cls, u"FX", u"SetX", {prOverride}), 139, 128, 159, mkoProperty},
      {"class property", property(cls, u"FX", u"", {prStatic}), 139, 128, 153, mkoClassProperty},
      {"dispinterface readonly", property(disp, u"", u"", {prReadOnly}), 139, 128, 153, mkoProperty},
      {"dispinterface writeonly", property(disp, u"", u"", {prWriteOnly}), 139, 128, 154, mkoProperty},
      {"dispinterface property", property(disp, u"", u"", {}), 139, 128, 155, mkoProperty},
      {"event", event, 140, 128, 153, mkoEvent},
      {"resolution clause", resClause, 141, 128, -1, mkoResClause},
      {"variant section", variant, 169, 128, -1, mkoProcedure},
      {"other kind", visibility, -1, -1, -1, mkoProcedure},
  };
  for (const Case& c : cases) {
    TCacheItem row;
    // Set to true beforehand to show that filling resets a mark left over from an earlier use of
    // the row.
    row.Nested = true;  // refilled
    FillPascalCacheItem(row, c.Item);
    EXPECT_EQ(row.Item, c.Item) << c.What;
    EXPECT_EQ(row.KindImage, c.KindImage) << c.What;
    EXPECT_EQ(row.VisIndex, c.VisIndex) << c.What;
    EXPECT_EQ(row.InfoIndex, c.InfoIndex) << c.What;
    EXPECT_EQ(row.KindOrder, c.KindOrder) << c.What;
    EXPECT_EQ(row.Name, c.Item->Name()) << c.What;
    // The module is the exception whose text is the fixed word instead of its list description.
    // What is converted to std::string because comparing two character pointers would compare
    // addresses.
    EXPECT_EQ(row.Text, c.What == std::string("module") ? u"module"_qs : c.Item->ListDescription()) << c.What;
    // The nested routine is left out here, since its row is the one in the table that may be
    // marked as nested.
    if (c.Item != nested) {
      EXPECT_FALSE(row.Nested) << c.What;
    }
  }
  TCacheItem row;
  // Goes through the general function with the language as argument instead of the Pascal one used
  // above. The routine lies inside nested, which lies inside func, hence level 2.
  FillCacheItem(row, nested2, lanPascal);
  EXPECT_TRUE(row.Nested);
  EXPECT_EQ(row.NestingLevel, 2);
  EXPECT_EQ(row.KindImage, KYXIMG_NESTED_PROCEDURE);
}

TEST_F(FillCacheItemTest, FavoriteMarkIsCopied) {
  auto item = TCodeItem::NewItem<TFieldItem>();
  item->SetName(u"FX"_qs);
  TCacheItem row;
  FillPascalCacheItem(row, item.get());
  EXPECT_FALSE(row.IsFavorite);
  item->SetIsFavorite(true);
  // The mark is copied when the row is filled, so the row has to be filled again after the item
  // changes.
  FillPascalCacheItem(row, item.get());
  EXPECT_TRUE(row.IsFavorite);
}

// --- sorting hints ----------------------------------------------------------------------------

class SortingHintsTest : public DisplCacheTest {
protected:
  // Plain copies of the message fields. Run creates the message list as a local object, so the
  // tests must not hold on to its messages.
  struct Hint {
    QString Text;
    int Line, Column;
    TSourceMessageType Type;
    QString Category;
  };
  // Collects the hints for the current module, in the order they were appended. Load or Parse has
  // to run first. Without a designer no class can be recognized as a designer class.
  std::vector<Hint> Run(TDesignerInterface* Designer = nullptr) {
    auto hints = TCodeItem::NewItem<TMessagesItem>();
    TSortingHintsExtractor::AppendSortingHints(Module(), Designer, hints.get());
    std::vector<Hint> result;
    for (int i = 0; i < hints->MsgCount(); ++i) {
      const TMessageDetails* m = hints->Messages(i);
      result.push_back({m->Message(), m->LineNumber(), m->Column(), m->MessageType(), m->Category()});
    }
    return result;
  }
  QStringList Texts(TDesignerInterface* Designer = nullptr) {
    QStringList result;
    for (const Hint& h : Run(Designer)) result << h.Text;
    return result;
  }
  // The text ShowSortedStatus shows.
  QString ShownStatus(TDesignerInterface* Designer = nullptr) {
    // Both variables are captured by reference, so the subscription has to end before the function
    // returns. The text is read directly after the call, which means the message must arrive while
    // ShowSortedStatus is still running.
    QString shown;
    int count = 0;
    const int id = TInfoDialogMessage::Subscribe([&](TObject*, TMessageBase& M) {
      shown = static_cast<TInfoDialogMessage&>(M).MessageText();
      ++count;
    });
    TSortingHintsExtractor::ShowSortedStatus(Module(), Designer);
    TInfoDialogMessage::Unsubscribe(id, true);
    // The status is to be shown once, also when there are several hints; these are joined into one
    // text.
    EXPECT_EQ(count, 1);
    return shown;
  }
};

TEST_F(SortingHintsTest, UnsortedClassGivesAnInformationAtItsLineAndIndentation) {
  Load(u"sorting/classes.pas"_qs);
  const std::vector<Hint> hints = Run();
  // Calling front on an empty vector is undefined, so this check has to be fatal.
  ASSERT_FALSE(hints.empty());
  const Hint& foo = hints.front();
  EXPECT_EQ(foo.Text, u"TFoo is not sorted"_qs);
  EXPECT_EQ(foo.Line, 14);  // "TFoo = class" is the 14th line
  EXPECT_EQ(foo.Column, 4);
  EXPECT_EQ(foo.Type, smtInfo);
  EXPECT_EQ(foo.Category, u"Unsorted classes"_qs);
  // In the module's type order; records skipped while record hints are off; the implementation
  // of TImplFoo is out of order although its interface is sorted.
  EXPECT_EQ(Texts(), (QStringList{u"TFoo is not sorted"_qs, u"TForm1 is not sorted"_qs, u"TImplFoo is not sorted"_qs}));
}

TEST_F(SortingHintsTest, RecordsOnlyWithRecordHintsAndNeverVariantRecords) {
  Load(u"sorting/classes.pas"_qs);
  // The call replaces the whole set. shShowHints must be named again, or turning on the record
  // hints would turn off hints as a whole.
  PascalSortingOptions->SetSortingHints({shShowHints, shRecords});
  // The list is compared as a whole: TRec appears at its place in the type order, and no other
  // record may appear.
  EXPECT_EQ(Texts(), (QStringList{u"TFoo is not sorted"_qs, u"TRec is not sorted"_qs, u"TForm1 is not sorted"_qs,
                                  u"TImplFoo is not sorted"_qs}));
}

TEST_F(SortingHintsTest, DesignerClassSkippedWhileDesignerHintsAreOff) {
  Load(u"sorting/classes.pas"_qs);
  TFakeDesignerInterface designer;
  // Makes TForm1 the root class of the designer. The earlier tests pass no designer and therefore
  // do get the hint for TForm1.
  designer.SetRoot(u"Form1"_qs, u"TForm1"_qs, true);
  EXPECT_FALSE(Texts(&designer).contains(u"TForm1 is not sorted"_qs));
  PascalSortingOptions->SetSortingHints({shShowHints, shDesignerClass});
  EXPECT_TRUE(Texts(&designer).contains(u"TForm1 is not sorted"_qs));
}

TEST_F(SortingHintsTest, ClassesWithRegionsOrDirectivesOnlyWithTheirHints) {
  Load(u"sorting/classes.pas"_qs);
  // The flag is set by hand on a class that is known to give a hint, so its absence can only be
  // due to the flag.
  Find<TClassItem>(u"TFoo"_qs)->SetContainsRegions(true);
  EXPECT_FALSE(Texts().contains(u"TFoo is not sorted"_qs));
  // One option covers regions too, although it is named after directives.
  PascalSortingOptions->SetSortingHints({shShowHints, shDirectiveClass});
  EXPECT_TRUE(Texts().contains(u"TFoo is not sorted"_qs));
}

// Goes through the ways to get no hints and sets them against the status command, which ignores
// the hint option but does respect the sorting modes.
TEST_F(SortingHintsTest, NothingWithoutHintsOrWithUnsortedClassModes) {
  Load(u"sorting/classes.pas"_qs);
  PascalSortingOptions->SetSortingHints({});
  EXPECT_TRUE(Run().empty());
  // The check-sorting command asks regardless of the hint option.
  EXPECT_TRUE(ShownStatus().startsWith(u"TFoo is not sorted\r\n"_qs));

  PascalSortingOptions->SetSortingHints({shShowHints});
  PascalSortingOptions->SetClassIntfSortMode(moCode);
  PascalSortingOptions->SetClassImplSortMode(moCode);
  // Hints are on, but with both class modes unsorted there is no order a class could violate. The
  // status then reports that the module follows the scheme.
  EXPECT_TRUE(Run().empty());
  EXPECT_EQ(ShownStatus(), u"All classes in module are according to sorting scheme"_qs);

  // Only the implementations checked: TImplFoo and the two classes whose implementations
  // follow their unsorted declarations.
  PascalSortingOptions->SetClassImplSortMode(moName);
  // The declarations still have moCode from above, so these hints come from the implementations
  // alone.
  EXPECT_EQ(Texts(), (QStringList{u"TFoo is not sorted"_qs, u"TForm1 is not sorted"_qs, u"TImplFoo is not sorted"_qs}));
}

TEST_F(SortingHintsTest, ShowSortedStatusOnASortedModule) {
  Load(u"sorting/sorted.pas"_qs);
  EXPECT_EQ(ShownStatus(), u"All classes in module are according to sorting scheme"_qs);
}

TEST_F(SortingHintsTest, ShowSortedStatusListsTheHints) {
  Load(u"sorting/classes.pas"_qs);
  // Each hint ends with a line break, the last one too.
  EXPECT_EQ(ShownStatus(), u"TFoo is not sorted\r\nTForm1 is not sorted\r\nTImplFoo is not sorted\r\n"_qs);
}

TEST_F(SortingHintsTest, NestedTypesSkippedOnlyWithoutForce) {
  // Zed stands before Alpha in the same section, so TOuter is out of order. The record declared
  // inside it is what makes ContainsTypes true.
  Parse(UnitWith(u"type\n  TOuter = class\n  public\n    type TInner = record X: Integer; end;\n"
                 "    procedure Zed;\n    procedure Alpha;\n  end;\n"_qs));
  auto* outer = Find<TClassItem>(u"TOuter"_qs);
  ASSERT_NE(outer, nullptr);
  ASSERT_TRUE(outer->ContainsTypes());
  // The hints leave out a class that contains types, while the status command below checks it as
  // well.
  EXPECT_FALSE(Texts().contains(u"TOuter is not sorted"_qs));
  EXPECT_TRUE(ShownStatus().contains(u"TOuter is not sorted"_qs));
}

TEST(FirstDifferentItemTest, ComparesPositionsAndLogsDifferentLengths) {
  // The addresses of these integers serve as entries. This works because FirstDifferentItem
  // compares the pointers and doesn't look at what they point to.
  int a = 1, b = 2, c = 3;
  TList l1, l2;
  l1.Add(&a);
  l1.Add(&b);
  l2.Add(&a);
  l2.Add(&b);
  EXPECT_EQ(FirstDifferentItem(l1, l2), nullptr);
  l2.Put(1, &c);
  // Position 1 now holds b in the first list and c in the second; the result is the entry of the
  // first list. Both sides are cast to void pointers because the result has an item type but
  // points to an integer.
  EXPECT_EQ(static_cast<void*>(FirstDifferentItem(l1, l2)), static_cast<void*>(&b));
  TDebugLogCapture log;
  l2.Put(1, &b);
  // The lists now have 2 and 3 entries and agree in the first two. The extra entry isn't returned
  // as a difference; it is the unequal length that gets logged.
  l2.Add(&c);
  EXPECT_EQ(FirstDifferentItem(l1, l2), nullptr);
  EXPECT_TRUE(log.Contains(u"differ in length"_qs));
}

// --- sorts over inconsistent comparisons ------------------------------------------------------

TEST_F(DisplCacheTest, SortsOfMixedEqualNamesStayWithinTheirLists) {
  Parse(UnitWith(u"type\n  TBig = class\n  end;\n"_qs));
  auto* big = Find<TClassItem>(u"TBig"_qs);
  ASSERT_NE(big, nullptr);
  // Many members with few names: equal names across visibilities and kinds (overloads,
  // fields, properties), and accessors of a few properties, some without their property row.
  QRandomGenerator random(27);
  // The names b and B differ by case alone, so Pascal comparison treats them as equal while the
  // strings are different.
  const QStringList names{u"A"_qs, u"b"_qs, u"B"_qs, u"C"_qs, u"Value"_qs};
  std::vector<TPropertyItem*> properties;
  // These three come first, so their positions among the children don't depend on the random part.
  for (int i = 0; i < 3; ++i) {
    auto* p = TCodeItem::NewChild<TPropertyItem>(big);
    p->SetName(u"Prop%1"_qs.arg(i));
    properties.push_back(p);
  }
  for (int i = 0; i < 300; ++i) {
    TCodeItem* item;
    // Picks a field, an overloaded method or a property with equal chance. The fixed seed gives
    // the same members on each run, so a failure can be repeated.
    switch (random.bounded(3)) {
      case 0: item = TCodeItem::NewChild<TFieldItem>(big); break;
      case 1: {
        auto* m = TCodeItem::NewChild<TMethodItem>(big);
        m->SetMethodKind(random.bounded(2) ? mkFunction : mkProcedure);
        m->SetIsOverload(true);
        if (random.bounded(3) == 0) m->SetDirective(pdMessage, true);
        item = m;
        break;
      }
      default: item = TCodeItem::NewChild<TPropertyItem>(big); break;
    }
    item->SetName(names[random.bounded(names.size())]);
    item->SetVisibility(static_cast<TVisibility>(random.bounded(8)));
    item->SetLineNr(i + 5);
    // About a quarter of the members are linked to one of the three properties. Properties can be
    // chosen too, which puts a property under another property.
    if (auto* member = dynamic_cast<TMemberItem*>(item); member && random.bounded(4) == 0)
      member->SetPropRef(properties[random.bounded(int(properties.size()))]);
  }
  TList all;
  for (int i = 0; i < big->ChildCount(); ++i) all.Add(big->Children(i));
  // The items as a set of addresses. A sort that lost an item or overwrote it with a second copy
  // of another would leave a smaller set.
  const std::set<void*> before(all.List(), all.List() + all.Count());

  // moCode is left out because SortMemberList treats it as a broken invariant. Five modes, three
  // option sets and two values of defVis make 30 sorts.
  for (TMemberOrder mode : {moName, moVisibility, moKind, moVisibilityKind, moKindVisibility})
    for (TDetailsSortOptions options : {TDetailsSortOptions{}, TDetailsSortOptions{dsoAccessLast, dsoMsgHandlersLast},
                                        TDetailsSortOptions{dsoGroupClassMembers}})
      for (bool defVis : {false, true}) {
        // Copied for each run, so that every sort starts from the same order and a failure doesn't
        // carry over.
        TList list = all;
        SortMemberList(list, mode, options, defVis);
        EXPECT_EQ(std::set<void*>(list.List(), list.List() + list.Count()), before);
      }

  // Here moCode is included, as the display cache accepts it as a normal mode.
  for (TMemberOrder mode : {moCode, moName, moVisibility, moKind, moVisibilityKind, moKindVisibility})
    for (TDetailsSortOptions options : {TDetailsSortOptions{dsoGroupAccess, dsoMsgHandlersLast},
                                        TDetailsSortOptions{dsoAccessLast}}) {
      TDisplayCache cache;
      cache.SetSortMode(mode);
      cache.SetSortOptions(options);
      for (int i = 0; i < all.Count(); ++i) cache.AddItem(static_cast<TCodeItem*>(all.Get(i)));
      // Some rows favorites, one property without a row of its own.
      for (int i = 0; i < cache.Count(); i += 7) cache.Rows(i)->IsFavorite = true;
      int propertyRow;
      // Removes the row of the first property. The rows linked to it then have no property row to
      // follow and must survive the sorts all the same.
      if (cache.FindItem(properties[0], propertyRow)) cache.Delete(propertyRow);
      // Taken after the deletion, as it is the number the sorts must preserve.
      const int count = cache.Count();
      // Sorts by setting the flag, sorts the sorted rows again, then does the same with the
      // visibility reversed, so that grouped rows are also used as input.
      cache.SetSorted(true);
      cache.Sort();
      cache.SetReversedVisibility(true);
      cache.Sort();
      ASSERT_EQ(cache.Count(), count);
      std::set<const TCacheItem*> rows;
      for (int i = 0; i < cache.Count(); ++i) rows.insert(cache.Rows(i));
      // As many different addresses as rows means that no row is listed twice.
      EXPECT_EQ(int(rows.size()), count);
      // Every access row of a listed property follows it.
      for (int i = 0; i < cache.Count(); ++i) {
        const auto* member = dynamic_cast<const TMemberItem*>(cache.Rows(i)->Item);
        // Skips what has no group to check: runs without dsoGroupAccess, items without a property,
        // and rows of the first property, whose own row was deleted above.
        if (!options.Contains(dsoGroupAccess) || !member || !member->PropRef() || member->PropRef() == properties[0])
          continue;
        // Walks up past the other nested rows of the group to the first row that isn't nested,
        // which must be the property. If j went below 0, a nested row would stand at the top with
        // no property above it.
        int j = i - 1;
        while (j >= 0 && cache.Rows(j)->Nested) --j;
        ASSERT_GE(j, 0);
        EXPECT_EQ(cache.Rows(j)->Item, member->PropRef());
      }
    }
}

}  // namespace
}  // namespace kyx::test
