// The contents tree builder: golden outlines of the hierarchy fixture in the three display
// modes, the hierarchy's reference nodes and cycles, message nodes, the reference items and
// their navigation, the tree view sink, and the keyed hierarchy placement against the plain
// scan.

#include "ExplorerBuildersTestSupport.h"

#include "Common/Kyx.ImagesConst.h"
#include "Controls/ComCtrlsEx.TreeView.h"
#include "Editing/TextHost/FakeDesignerInterfaces.h"
#include "Engine/ClassItems.h"
#include "Engine/ParseMessages.h"
#include "OptionsModel/JarnexOpts.h"
#include "World/ClassEx.h"
#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>

namespace kyx::test {
namespace {

// The expected outline in tests/data/explorer/golden/<Name>.outline; with the environment
// variable KYX_UPDATE_GOLDEN set the file is written from Actual instead.
::testing::AssertionResult MatchesGolden(const QString& Name, const QString& Actual) {
  const QString path = TestDataDir() + QStringLiteral("/explorer/golden/") + Name + QStringLiteral(".outline");
  // With the variable set nothing is compared: the outline is written as the new golden file and
  // the check passes whatever it holds. The changed files have to be read before they are kept.
  if (qEnvironmentVariableIsSet("KYX_UPDATE_GOLDEN")) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
    file.write(Actual.toUtf8());
    return ::testing::AssertionSuccess();
  }
  const QString expected = LoadStringFromFile(path);
  // The comparison is exact, indentation and line ends included. A mismatch prints both outlines
  // whole, since one moved node can shift many lines.
  if (expected == Actual) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Name.toStdString() << ": expected\n"
                                       << expected.toStdString() << "actual\n"
                                       << Actual.toStdString();
}

class ClassTreeBuilder : public ExplorerBuilderTest {};

// One outline of the fixture: its golden file, the display mode, and a single switch that turns
// ancestor, interface and region nodes on or off together.
struct TGoldenCase {
  const char* Name;
  TContentsDisplayMode Mode;
  bool References;
};

TEST_F(ClassTreeBuilder, HierarchyFixtureGivesItsGoldenOutlineInEveryMode) {
  // Cached before the outlines are made, so that ancestors declared outside the fixture unit can
  // be looked up; without this they keep the spelling used in the class heading.
  CacheFixtureUnits({QStringLiteral("Ancestors.pas")});
  TModuleItem* module = ParseFixture(QStringLiteral("Hierarchy.pas"));
  const TGoldenCase cases[] = {
      {"Hierarchy.code", dmCode, false},           {"Hierarchy.code.refs", dmCode, true},
      {"Hierarchy.sorted", dmSorted, false},       {"Hierarchy.sorted.refs", dmSorted, true},
      {"Hierarchy.hierarchy", dmHierarchy, false}, {"Hierarchy.hierarchy.refs", dmHierarchy, true},
  };
  // All six outlines are built from one parsed module, so a build that altered the module could
  // show up in the cases after it.
  for (const TGoldenCase& c : cases) {
    TOutlineOptions options;
    options.Mode = c.Mode;
    options.Ancestors = options.Interfaces = options.Regions = c.References;
    EXPECT_TRUE(MatchesGolden(QString::fromLatin1(c.Name), Outline(module, options)));
  }
}

TEST_F(ClassTreeBuilder, HierarchyPlacesClassesUnderOutsideAncestors) {
  CacheFixtureUnits({QStringLiteral("Ancestors.pas")});
  TModuleItem* module = ParseFixture(QStringLiteral("Hierarchy.pas"));
  TOutlineNodeSink sink;
  // Starts as true so that the check below holds just when Outline has really written false.
  bool errors = true;
  Outline(module, {dmHierarchy, true, true, true, true, false}, &sink, &errors);
  EXPECT_FALSE(errors);
  // "tcomponent" as written is found in the cached unit and named as there.
  auto* component = sink.ItemOfText(QStringLiteral("TComponent"));
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(TExplorerReferenceHost::GetCustomItemKind(component), xckAncestorRef);
  // One child shows that the class hangs below the reference node and that the node is not an
  // empty leaf.
  EXPECT_EQ(sink.ChildItemsOf(QStringLiteral("TComponent")).size(), 1u);
  // Two classes whose ancestor reduces to the same unknown name share one node with that name.
  const std::vector<TCodeItem*> unknown = sink.ChildItemsOf(QStringLiteral("TUnknownBase"));
  ASSERT_EQ(unknown.size(), 2u);
  // The two classes that share the node are listed below it by name, TAardvark before TZebra.
  EXPECT_EQ(unknown[0]->Name(), QStringLiteral("TAardvark"));
  EXPECT_EQ(unknown[1]->Name(), QStringLiteral("TZebra"));
  // A nested class is qualified by its outer class.
  EXPECT_NE(sink.ItemOfText(QStringLiteral("TOuter.TZeta")), nullptr);
  // The class of an implementation without declaration is badly formatted: bold.
  EXPECT_TRUE(sink.Text().contains(QStringLiteral("TGhost [121] bold")));
}

TEST_F(ClassTreeBuilder, WithoutAncestorReferencesTheirDescendantsAreTopLevel) {
  // No unit is cached in this test, so the ancestors outside the module cannot be resolved.
  TModuleItem* module = ParseFixture(QStringLiteral("Hierarchy.pas"));
  TOutlineNodeSink sink;
  Outline(module, {dmHierarchy, false, false, false, true, false}, &sink);
  // 187 is the image number that ancestor reference nodes carry in these outlines, so no line may
  // have it while references are off.
  for (const QString& line : sink.Lines())
    EXPECT_FALSE(line.contains(QStringLiteral("[187]"))) << line.toStdString();
  // Children are indented by two spaces and the whole line is compared, so a match without leading
  // spaces means that the node is at the top level.
  EXPECT_TRUE(sink.Lines().contains(QStringLiteral("TBaseWidget [121]")));
  // Without a module cache the ancestor keeps its name as written.
  TOutlineNodeSink withRefs;
  Outline(module, {dmHierarchy, true, false, false, true, false}, &withRefs);
  EXPECT_TRUE(withRefs.Lines().contains(QStringLiteral("tcomponent [187]")));
}

TEST_F(ClassTreeBuilder, NestedContainersAreSortedOnlyInSortedMode) {
  TModuleItem* module = ParseFixture(QStringLiteral("Hierarchy.pas"));
  // Builds a separate outline for the given mode and returns the names of the nodes right below
  // TOuter, in the order they are shown.
  const auto namesBelowOuter = [&](TContentsDisplayMode Mode) {
    TOutlineNodeSink sink;
    Outline(module, {Mode, false, false, false, true, false}, &sink);
    QStringList names;
    for (TCodeItem* item : sink.ChildItemsOf(QStringLiteral("TOuter"))) names << item->Name();
    return names;
  };
  // TZeta before TAlpha is the order of the source; sorted by name they change places.
  EXPECT_EQ(namesBelowOuter(dmCode), (QStringList{"TZeta", "TAlpha"}));
  EXPECT_EQ(namesBelowOuter(dmSorted), (QStringList{"TAlpha", "TZeta"}));
}

// Outline holds the lines of the classes up to and including the Module node; message and search
// nodes are left out of the comparison. Errors tells whether the build must report a cycle.
struct TCycleCase {
  const char* Name;
  const char* Declarations;
  bool Ancestors;
  const char* Outline;
  bool Errors;
};

TEST_F(ClassTreeBuilder, InheritanceCyclesArePlacedAtTheTopLevel) {
  // Without references neither class of a cycle has a parent that could be placed first, so both
  // end up at the top level with a warning. With references each hangs below a node named after
  // its ancestor. A class that names itself gets such a node too but counts as no error. In the
  // last case TC comes before TA although it sorts after it: the classes of a cycle are placed
  // once the sound ones are done.
  const TCycleCase cases[] = {
      {"two classes", "type TA = class(TB) end; TB = class(TA) end;", false,
       "TA [121]\nTB [121]\nModule [115]\n", true},
      {"two classes with references", "type TA = class(TB) end; TB = class(TA) end;", true,
       "TB [187]\n  TA [121]\nTA [187]\n  TB [121]\nModule [115]\n", true},
      {"one class", "type TSelf = class(TSelf) end;", true, "TSelf [187]\n  TSelf [121]\nModule [115]\n", false},
      {"cycle below a sound class", "type TA = class(TB) end; TB = class(TA) end; TC = class(TObject) end;", false,
       "TC [121]\nTA [121]\nTB [121]\nModule [115]\n", true},
  };
  for (const TCycleCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TModuleItem* module = Parse(UnitWith(QString::fromLatin1(c.Declarations)));
    // Leaves the Module node without children, so that it is the last line of each expected
    // outline.
    JarnexOptions()->SetModuleSubItems({});
    TOutlineNodeSink sink;
    bool errors = false;
    TOutlineOptions options{dmHierarchy, c.Ancestors, false, false, true, false};
    Outline(module, options, &sink, &errors);
    EXPECT_EQ(errors, c.Errors);
    QString containers;
    for (const QString& line : sink.Lines()) {
      // Stops at the first message or search node. These are checked separately below and would
      // otherwise be taken for classes.
      if (line.startsWith(QStringLiteral("Display Errors")) || line.startsWith(QStringLiteral("Module Search"))) break;
      containers += line + u'\n';
    }
    EXPECT_EQ(containers.toStdString(), c.Outline);
    if (c.Errors) {
      // A cycle of two classes gives one warning and not one for each class. It has no source
      // position, hence 0:0.
      EXPECT_EQ(MessageLines(DisplayErrors()),
                QStringList{"0:0 Warning Unable to display recursive inheritance relations []"});
      EXPECT_TRUE(sink.Lines().contains(QStringLiteral("Display Errors (1) [118]")));
    } else {
      // The one-class case runs after two that report a cycle, so a count of 0 also shows that
      // warnings do not carry over from one case to the next.
      EXPECT_EQ(DisplayErrors()->MsgCount(), 0);
    }
  }
}

TEST_F(ClassTreeBuilder, ShowOptionsNeedAHook) {
  TModuleItem* module = Parse(UnitWith(QStringLiteral("type TA = class(TFoo, IBar) end;")));
  TOutlineNodeSink sink;
  // The second argument is the hook that creates reference items. Without it the builder has
  // nothing to put behind such nodes, so the three show options stay false even after they are set
  // to true.
  TClassTreeBuilder builder(sink, nullptr, module, nullptr);
  builder.SetShowAncestors(true);
  builder.SetShowInterfaceSupport(true);
  builder.SetShowContainedRegions(true);
  EXPECT_FALSE(builder.ShowAncestors());
  EXPECT_FALSE(builder.ShowInterfaceSupport());
  EXPECT_FALSE(builder.ShowContainedRegions());
  builder.RebuildTree(dmHierarchy);
  // TFoo and IBar leave no trace in the outline, although both options were asked for.
  EXPECT_EQ(sink.Text().toStdString(), "TA [121]\nModule [115]\n");
  // The node for search results needs a reference item from the hook as well, so none is added.
  EXPECT_EQ(builder.AddSearchResults(), nullptr);
}

TEST_F(ClassTreeBuilder, DesignerClassesGetTheFormImage) {
  TModuleItem* module = ParseFixture(QStringLiteral("Form.pas"));
  TFakeDesignerInterface designer;
  // The root is set before the builder receives the designer. Its class name has to match a class
  // of the unit for that class to get image 120 in place of 121.
  designer.SetRoot(QStringLiteral("Form1"), QStringLiteral("TForm1"), true);
  TOutlineNodeSink sink;
  TClassTreeBuilder builder(sink, nullptr, module, &designer);
  builder.RebuildTree(dmCode);
  EXPECT_EQ(sink.Lines().first().toStdString(), "TForm1 [120]");
}

struct TMessagesCase {
  const char* Name;
  bool Categorize;
  QStringList Outline;
};

// A set of messages takes its caption and image from the most serious one in it: the error makes
// it "Parsing Errors" with image 117. Without categories the node shows the total, 3. With
// categories the total goes, and each category shows its own count and the image of its own
// severity. The plain message has no category and gets no line.
TEST_F(ClassTreeBuilder, MessageNodesShowCountsOnlyWithoutCategories) {
  TModuleItem* module = Parse(UnitWith(QString()));
  const TMessagesCase cases[] = {
      {"flat", false, {"Parsing Errors (3) [117]"}},
      {"categorised", true, {"Parsing Errors [117]", "  Long lines (1) [119]", "  Magic (1) [117]"}},
  };
  for (const TMessagesCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto errors = TCodeItem::NewItem<TMessagesItem>();
    errors->AddMessage(QStringLiteral("plain"), 3, 1, smtWarning);
    errors->AddMessage(QStringLiteral("long"), 4, 1, smtInfo)->SetCategory(QStringLiteral("Long lines"));
    errors->AddMessage(QStringLiteral("magic"), 5, 1, smtError)->SetCategory(QStringLiteral("Magic"));
    // Called after the categories have been set on the messages, since it groups by them.
    if (c.Categorize) errors->Categorize();
    TOutlineNodeSink sink;
    TClassTreeBuilder builder(sink, nullptr, module, nullptr);
    EXPECT_NE(builder.InsertModuleErrors(errors.get()), nullptr);
    EXPECT_EQ(sink.Lines(), c.Outline);
  }
  // Categories by severity; nothing for an empty item.
  const struct {
    TSourceMessageType Type;
    const char* Line;
  } severities[] = {{smtWarning, "Parsing Warnings (1) [118]"}, {smtInfo, "Parsing Hints (1) [119]"}};
  for (const auto& s : severities) {
    auto errors = TCodeItem::NewItem<TMessagesItem>();
    errors->AddMessage(QStringLiteral("m"), 1, 1, s.Type);
    TOutlineNodeSink sink;
    TClassTreeBuilder builder(sink, nullptr, module, nullptr);
    builder.InsertModuleErrors(errors.get());
    EXPECT_EQ(sink.Lines(), QStringList{QString::fromLatin1(s.Line)});
  }
  // A set without messages gives a null node from both calls, and the node count of 0 shows that
  // neither left an empty heading behind.
  auto empty = TCodeItem::NewItem<TMessagesItem>();
  TOutlineNodeSink sink;
  TClassTreeBuilder builder(sink, nullptr, module, nullptr);
  EXPECT_EQ(builder.InsertModuleErrors(empty.get()), nullptr);
  EXPECT_EQ(builder.AddMessagesItem(empty.get(), nullptr), nullptr);
  EXPECT_EQ(sink.NodeCount(), 0);
}

TEST_F(ClassTreeBuilder, ModuleSectionsFollowTheOptionsSet) {
  TModuleItem* module = ParseFixture(QStringLiteral("Hierarchy.pas"));
  JarnexOptions()->SetModuleSubItems(TCodeItems{ckModuleSection});
  TOutlineNodeSink sink;
  Outline(module, {dmCode, false, false, false, true, false}, &sink);
  const QStringList lines = sink.Lines();
  const int moduleLine = static_cast<int>(lines.indexOf(QStringLiteral("Module [115]")));
  // Stops the test when the Module line is missing: indexOf would return -1, and the two lines
  // after it would be taken from the start of the outline.
  ASSERT_GE(moduleLine, 0);
  EXPECT_EQ(lines.mid(moduleLine + 1, 2), (QStringList{"  interface [133]", "  implementation [130]"}));
  // With the empty set the same module gives a Module node without children, so the sections come
  // from the option and not from the unit.
  JarnexOptions()->SetModuleSubItems({});
  TOutlineNodeSink none;
  Outline(module, {dmCode, false, false, false, true, false}, &none);
  EXPECT_EQ(none.ChildItemsOf(QStringLiteral("Module")).size(), 0u);
}

// --- reference items ---------------------------------------------------------------------------

TEST_F(ClassTreeBuilder, ReferenceItemsAreMadeByKindAndOwnedByTheList) {
  // An ancestor reference keeps the class kind it is asked for, here a record.
  EXPECT_EQ(TExplorerReferenceHost::GetCustomItemKind(Host.CreateReferenceItem(xckAncestorRef, clRecord)),
            xckAncestorRef);
  EXPECT_EQ(dynamic_cast<TAncestorRef*>(References.back().get())->ClassKind(), clRecord);
  // Asked for with clClass, yet an interface reference reports clInterface; the kind passed in has
  // no effect on it.
  auto* intf = dynamic_cast<TInterfaceRef*>(Host.CreateReferenceItem(xckInterfaceRef, clClass));
  ASSERT_NE(intf, nullptr);
  EXPECT_EQ(intf->ClassKind(), clInterface);
  EXPECT_EQ(TExplorerReferenceHost::GetCustomItemKind(Host.CreateReferenceItem(xckRegionRef, clUndefined)),
            xckRegionRef);
  EXPECT_EQ(TExplorerReferenceHost::GetCustomItemKind(Host.CreateReferenceItem(xckSearchResults, clUndefined)),
            xckSearchResults);
  // A request for no kind returns null and must not add an entry to the list, which is why four
  // items are expected after five requests.
  EXPECT_EQ(Host.CreateReferenceItem(xckNone, clClass), nullptr);
  EXPECT_EQ(References.size(), 4u);
  TModuleItem* module = Parse(UnitWith(QStringLiteral("type TA = class end;")));
  // Ordinary code items and a null pointer both answer xckNone, so callers can pass the data of a
  // tree node without testing it first.
  EXPECT_EQ(TExplorerReferenceHost::GetCustomItemKind(module), xckNone);
  EXPECT_EQ(TExplorerReferenceHost::GetCustomItemKind(nullptr), xckNone);
}

TEST_F(ClassTreeBuilder, ReferenceItemsNavigateToTheirResolvedTypeName) {
  Host.SetLanguage(PascalLanguage);
  // The name is cut down before the jump: "Vendor.TList<Integer>" loses its qualifier and its type
  // argument and becomes "TList<>". The number after it is 1 for an ancestor reference and 2 for
  // an interface reference. Regions and search results name no type and must not navigate.
  const struct {
    TKyxCustomItemKind Kind;
    const char* Name;
    const char* Navigation;
  } cases[] = {
      {xckAncestorRef, "Vendor.TList<Integer>", "TList<> 1"},
      {xckAncestorRef, "TComponent", "TComponent 1"},
      {xckInterfaceRef, "IClickable", "IClickable 2"},
      {xckRegionRef, "Widgets", nullptr},
      {xckSearchResults, "Module Search", nullptr},
  };
  for (const auto& c : cases) {
    // Cleared so that each case sees its own jumps; otherwise the cases that expect none would
    // find those made before them.
    Host.Navigations.clear();
    TCodeItem* item = Host.CreateReferenceItem(c.Kind, clClass);
    item->SetName(QString::fromLatin1(c.Name));
    // The result is false for every kind in the table, also when a jump was made, so it does not
    // tell whether there was one.
    EXPECT_FALSE(item->Edit());
    EXPECT_EQ(Host.Navigations, c.Navigation ? QStringList{QString::fromLatin1(c.Navigation)} : QStringList{}) << c.Name;
  }
}

TEST_F(ClassTreeBuilder, TreeViewSinkFillsNodesAndFindsAncestorReferences) {
  TModuleItem* module = ParseFixture(QStringLiteral("Hierarchy.pas"));
  TTreeViewEx tree;
  tree.resize(320, 480);
  TTreeViewNodeSink sink(&tree);
  // The hook passes the request on to the host, whose list owns the items. The tree nodes hold
  // plain pointers to them, so the items must live as long as the tree is used.
  TClassTreeBuilder builder(sink, [this](TKyxCustomItemKind K, TClassKind C) { return Host.CreateReferenceItem(K, C); },
                            module, nullptr);
  builder.SetShowAncestors(true);
  builder.SetShowInterfaceSupport(true);
  builder.RebuildTree(dmHierarchy);
  builder.InsertModuleSections();
  TTreeNode* reference = nullptr;
  TTreeNode* interfaceNode = nullptr;
  for (int i = 0; i < tree.Items().Count(); ++i) {
    TTreeNode* node = tree.Items().Item(i);
    // No unit is cached here, so the node bears the name as it is written in the class heading, in
    // lower case.
    if (node->Text() == QStringLiteral("tcomponent")) reference = node;
    if (TExplorerReferenceHost::GetCustomItemKind(static_cast<TCodeItem*>(node->Data())) == xckInterfaceRef)
      interfaceNode = node;
  }
  ASSERT_NE(reference, nullptr);
  // The normal and the selected image must be the same, or the icon would change when the node is
  // selected.
  EXPECT_EQ(reference->ImageIndex(), KYXIMG_CLASS_REFERENCE);
  EXPECT_EQ(reference->SelectedIndex(), KYXIMG_CLASS_REFERENCE);
  TCodeItem* item = nullptr;
  TClassKind kind = clUndefined;
  EXPECT_TRUE(TExplorerReferenceHost::GetAncestorRefKind(reference, item, kind));
  EXPECT_EQ(item, reference->Data());
  EXPECT_EQ(kind, clClass);
  ASSERT_NE(interfaceNode, nullptr);
  // For an interface node the answer is false, but item is still set to the node's item; the next
  // check depends on that.
  EXPECT_FALSE(TExplorerReferenceHost::GetAncestorRefKind(interfaceNode, item, kind));
  EXPECT_EQ(TExplorerReferenceHost::GetCustomItemKind(item), xckInterfaceRef);
  sink.Expand(reference, true);
  EXPECT_TRUE(reference->Expanded());
  tree.FullExpand();
  tree.show();
  SaveScreenshot(&tree, QStringLiteral("explorer-contents-hierarchy"));
}

// --- keyed placement against the plain scan ------------------------------------------------------

// A unit of Count classes: each names a random earlier class, an outside ancestor, or (for a
// few) a later class, which makes cycles; names differ in case from their uses now and then.
QString RandomHierarchyUnit(int Count, quint32 Seed) {
  // A fixed seed gives the same unit on each run, so a failing seed can be run again.
  QRandomGenerator random(Seed);
  QString text = QStringLiteral("unit Gen;\ninterface\ntype\n");
  for (int i = 0; i < Count; ++i) {
    QString ancestor;
    // Of the ten values, 0 to 5 name an earlier class, 6 and 7 one of five outside ancestors, 8
    // any generated class, possibly the class itself, and 9 none. The first class has no earlier
    // one, so for it 0 to 5 also fall through to an outside ancestor.
    const int pick = random.bounded(10);
    if (pick < 6 && i > 0)
      ancestor = QStringLiteral("TGen%1").arg(random.bounded(i));
    else if (pick < 8)
      ancestor = QStringLiteral("TOutside%1").arg(random.bounded(5));
    else if (pick < 9)
      ancestor = QStringLiteral("TGen%1").arg(random.bounded(Count));
    // About one ancestor in four is written in capitals, TGEN7 for TGen7. Pascal treats both as
    // one name, so a lookup by key must do so too.
    if (random.bounded(4) == 0) ancestor = ancestor.toUpper();
    // About one type in eight is an interface, so classes and interfaces also turn up as each
    // other's ancestors.
    const QString kind = random.bounded(8) == 0 ? QStringLiteral("interface") : QStringLiteral("class");
    text += QStringLiteral("  TGen%1 = %2%3 end;\n").arg(i).arg(kind, ancestor.isEmpty() ? QString() : u'(' + ancestor + u')');
  }
  return text + QStringLiteral("implementation\nend.\n");
}

TEST_F(ClassTreeBuilder, KeyedPlacementEqualsThePlainScan) {
  for (quint32 seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    ExpectPlacementOfThePlainScan(Parse(RandomHierarchyUnit(300, seed)));
  }
}

// The parent of every node, by the order the nodes were made in (-1 at the top level).
class TParentNodeSink : public TExplorerNodeSink {
public:
  TNode AddNode(TNode Parent, const QString& Text, int, TCodeItem*, bool) override {
    // A handle is the number of the node counted from 1, so taking 1 away gives its index, and a
    // null parent gives -1. The first node gets handle 1; a child added below it arrives with
    // Parent 1 and stores 0.
    Parents.push_back(static_cast<int>(reinterpret_cast<intptr_t>(Parent)) - 1);
    Texts << Text;
    // The size after the push is one more than the index of the new node. Counting from 1 keeps
    // the handle of the first node from being null, which would mean the top level. The handles
    // are numbers in pointer form and must not be dereferenced.
    return reinterpret_cast<TNode>(static_cast<intptr_t>(Parents.size()));
  }
  void Expand(TNode, bool) override {}
  std::vector<int> Parents;
  QStringList Texts;
};

// Each class of a long chain below the one before it: the placement walks as deep as the chain
// without a call per level (a recursive walk runs out of stack long before).
TEST_F(ClassTreeBuilder, ALongChainOfDescendantsIsPlacedNodeBelowNode) {
  const int count = 60000;
  QString text = QStringLiteral("unit Chain;\ninterface\ntype\n  TChain0 = class end;\n");
  // Listed from the deepest class up, which the sorted order of the names does not follow.
  for (int i = count - 1; i >= 1; --i) text += QStringLiteral("  TChain%1 = class(TChain%2) end;\n").arg(i).arg(i - 1);
  text += QStringLiteral("implementation\nend.\n");
  TModuleItem* module = Parse(text);
  TParentNodeSink sink;
  TClassTreeBuilder builder(sink, nullptr, module, nullptr);
  builder.RebuildTree(dmHierarchy);
  EXPECT_FALSE(builder.HierarchyErrors());
  // At least, because other nodes such as Module may follow the classes. The check also keeps the
  // loop below from reading past the end.
  ASSERT_GE(sink.Parents.size(), size_t(count));
  // Nodes are made from the top of the chain down, so node i is TChain i and its parent is node i
  // - 1; TChain0 has -1, the top level. ASSERT ends the test at the first wrong node, where EXPECT
  // could print thousands of failures.
  for (int i = 0; i < count; ++i) {
    ASSERT_EQ(sink.Texts[i], QStringLiteral("TChain%1").arg(i)) << i;
    ASSERT_EQ(sink.Parents[size_t(i)], i - 1) << i;
  }
}

}  // namespace
}  // namespace kyx::test
