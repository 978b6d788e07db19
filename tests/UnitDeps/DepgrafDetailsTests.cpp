// The details trees of a unit (uses, used by, cycles, errors) and the navigation history.
#include "UnitDeps/Kyx.Depgraf.Details.h"

#include "support/TempDir.h"
#include "UnitDepsTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

namespace kyx {
namespace {

using test::ModuleOf;
using test::TGraphAnalyzer;

// Distinct from their positions, so that a mix-up shows.
const TDetailsImageMap Images{{10, 11, 12, 13, 14, 15}};

// Turns an image index back into a word, in the order of the Images map: 12 gives "pub". An index
// outside 10 to 15 gives "?" and the number, so a wrong image shows in the compared text instead
// of reading past the array.
QString ImageName(int Index) {
  static const char* const names[] = {"found", "notfound", "pub", "priv", "unit-errors", "error"};
  return Index >= 10 && Index <= 15 ? QString::fromLatin1(names[Index - 10]) : QStringLiteral("?%1").arg(Index);
}

// The texts from the root down to Node, joined by "/" (the root left out).
QString PathOf(const TDetailsNode* Node) {
  // Climbs from the node to the root and puts each text in front, so the parts end up in top-down
  // order. The loop stops at the node without a parent, so a link to the root itself gives an
  // empty path.
  QStringList parts;
  for (; Node && Node->Parent(); Node = Node->Parent()) parts.prepend(Node->Text());
  return parts.join(u'/');
}

// One line per node below the root: indentation, text, image, and where a link leads.
QString TreeText(const TDetailsTree& Tree) {
  QStringList lines;
  const TDetailsNode* root = Tree.First();
  if (!root) return QString();
  struct TItem {
    const TDetailsNode* Node;
    int Depth;
  };
  // A stack of its own replaces recursion. Children are pushed from last to first, so the first
  // one is popped next and its whole subtree is written before its sibling. For Main the stack
  // starts as Missing, Beta, Alpha, and Alpha comes out first.
  std::vector<TItem> pending;
  for (int i = root->Count() - 1; i >= 0; --i) pending.push_back({root->Items(i), 0});
  while (!pending.empty()) {
    const TItem item = pending.back();
    pending.pop_back();
    QString line = QString(item.Depth * 2, u' ') + item.Node->Text() + QStringLiteral(" ") + ImageName(item.Node->ImageIndex());
    if (item.Node->IsLink()) line += QStringLiteral(" -> ") + PathOf(item.Node->LinkTarget());
    lines << line;
    for (int i = item.Node->Count() - 1; i >= 0; --i) pending.push_back({item.Node->Items(i), item.Depth + 1});
  }
  return lines.join(u'\n');
}

// details/Main.dpr uses Alpha, Beta and Missing (nowhere); Alpha uses Common and, in its
// implementation, Beta; Beta uses Gamma and Common and, in its implementation, Alpha; Gamma
// includes a file that does not exist.
class DetailsFixture : public ::testing::Test {
protected:
  // The project is read once for all tests of the fixture. They share this analyzer, so a test
  // that changed its modules would affect the ones after it. The root file has to be set before
  // Refresh, which works from it.
  static void SetUpTestSuite() {
    FAnalyzer = new TUnitDependencyAnalyzer;
    FAnalyzer->ProjectContext()->SetRootFile(
        QDir::cleanPath(test::TestDataDir() + QStringLiteral("/unitdeps/details/Main.dpr")));
    FAnalyzer->Refresh();
  }
  static void TearDownTestSuite() {
    delete FAnalyzer;
    FAnalyzer = nullptr;
  }
  // An unknown name gives nullptr, which the builders take as "no unit selected". A misspelled
  // name therefore leads to an empty tree rather than to an error from here.
  static TDependencyModule* M(const char* Name) { return ModuleOf(*FAnalyzer, QString::fromUtf8(Name)); }
  // Uses the shifted image map for both settings, so the trees can be compared through ImageName.
  static TDetailsOptions Options(bool Indirect, bool FoundOnly = false) {
    TDetailsOptions options;
    options.ShowIndirectRelations = Indirect;
    options.FoundUnitsOnly = FoundOnly;
    options.ImgMap = Images;
    return options;
  }

  static TUnitDependencyAnalyzer* FAnalyzer;
  // New for each test, unlike the analyzer. Several builders in one test may write to it in turn,
  // as each RebuildDetails replaces what the tree held.
  TDetailsTree FTree;
};

TUnitDependencyAnalyzer* DetailsFixture::FAnalyzer = nullptr;

// The uses tree of Main with indirect units: Common in full under Alpha and as a link under Beta.
const QString MainUsesTree = QStringLiteral(
    "Alpha pub\n"
    "  Common pub\n"
    "  Beta priv -> Beta\n"
    "Beta pub\n"
    "  Common pub -> Alpha/Common\n"
    "  Gamma pub\n"
    "  Alpha priv -> Alpha\n"
    "Missing pub");

// Checks the ground the other tests stand on, so that a change to the project files shows here
// first. Gamma's single error comes from the include file that does not exist.
TEST_F(DetailsFixture, ProjectIsAsDescribed) {
  EXPECT_EQ(test::UnitNames(*FAnalyzer), (QStringList{"Alpha", "Beta", "Common", "Gamma", "Main", "Missing"}));
  EXPECT_TRUE(M("Missing")->FileNotFound());
  EXPECT_EQ(M("Gamma")->Errors()->Count(), 1);
}

TEST_F(DetailsFixture, UsesTreeShowsAUnitFullyOnceAndLinksElsewhere) {
  TUsesBuilder builder(FAnalyzer, &FTree, Options(true));
  int changes = 0;
  // Counts the notifications: a rebuild that adds nine nodes must report one change, not one for
  // each node.
  FTree.OnChange = [&] { ++changes; };
  builder.RebuildDetails(M("Main"));
  EXPECT_EQ(changes, 1);
  ASSERT_EQ(FTree.Count(), 1);
  const TDetailsNode* root = FTree.First();
  EXPECT_EQ(root->Text(), M("Main")->ModuleIdent() + QStringLiteral(" in ") + M("Main")->FileName());
  EXPECT_EQ(root->ImageIndex(), 10);
  EXPECT_EQ(root->Module(), M("Main"));
  // Beta under Alpha is a link to the top-level Beta, although that node comes later in the tree.
  // Units used directly thus keep their full node at the top, and only deeper ones, such as
  // Common, are shown in full further down.
  EXPECT_EQ(TreeText(FTree), MainUsesTree);
  EXPECT_EQ(builder.Caption(), QStringLiteral(" Directly using 3 units"));
  EXPECT_EQ(builder.TopLevelNodeCount(), 3);
  // Every unit reached is counted once, however often it appears, and the root is left out: Alpha,
  // Beta, Common, Gamma and Missing make 5.
  EXPECT_EQ(builder.IndirectReferencedCount(), 5);
  // The total counts nodes, not units: the root, the three top-level nodes and the five below
  // them, links included.
  EXPECT_EQ(FTree.TotalCount(), 9);
  // Unit nodes carry their module; links carry the node they lead to.
  const TDetailsNode* common = root->Items(0)->Items(0);
  const TDetailsNode* link = root->Items(1)->Items(0);
  EXPECT_EQ(common->Module(), M("Common"));
  EXPECT_TRUE(link->IsLink());
  EXPECT_EQ(link->LinkTarget(), common);
  EXPECT_EQ(link->Module(), nullptr);
  EXPECT_EQ(root->Items(2)->Module(), M("Missing"));
  EXPECT_FALSE(builder.ExpandsRootFully());
}

TEST_F(DetailsFixture, UsesTreeOptions) {
  TUsesBuilder direct(FAnalyzer, &FTree, Options(false));
  // Without indirect relations only the unit's own uses appear, interface names first and then
  // implementation names. Alpha is no link here, since no other node shows it.
  direct.RebuildDetails(M("Beta"));
  EXPECT_EQ(TreeText(FTree), QStringLiteral("Common pub\nGamma pub\nAlpha priv"));
  EXPECT_EQ(direct.Caption(), QStringLiteral(" Directly using 3 units"));
  // With no unit selected there is not even a root node, and the caption falls back to zero
  // instead of keeping the old number.
  direct.RebuildDetails(nullptr);
  EXPECT_EQ(FTree.Count(), 0);
  EXPECT_EQ(direct.Caption(), QStringLiteral(" Directly using 0 units"));

  TUsesBuilder foundOnly(FAnalyzer, &FTree, Options(true, true));
  foundOnly.RebuildDetails(M("Main"));
  // Missing is the last line of the full tree, so cutting at the last line break gives the
  // expected text.
  EXPECT_EQ(TreeText(FTree), MainUsesTree.left(MainUsesTree.lastIndexOf(u'\n')));  // without Missing
  EXPECT_EQ(foundOnly.Caption(), QStringLiteral(" Directly using 2 units"));

  // A unit without source is not expanded either.
  foundOnly.RebuildDetails(M("Missing"));
  // The option for found units filters only the used ones. The selected unit still gets its root
  // node, with a text and image that say it has no source.
  EXPECT_EQ(FTree.First()->Text(), QStringLiteral("Missing (no source found)"));
  EXPECT_EQ(FTree.First()->ImageIndex(), 11);
  EXPECT_EQ(FTree.First()->Count(), 0);
  EXPECT_EQ(foundOnly.Caption(), QStringLiteral(" Directly using 0 units"));
}

TEST_F(DetailsFixture, UsedByTree) {
  TDependenciesBuilder indirect(FAnalyzer, &FTree, Options(true));
  // In this tree a child is a unit that uses its parent, and the image tells in which section it
  // does so. Beta uses Alpha in its implementation, hence "priv" under Alpha.
  indirect.RebuildDetails(M("Common"));
  EXPECT_EQ(TreeText(FTree), QStringLiteral("Alpha pub\n"
                                            "  Main pub\n"
                                            "  Beta priv -> Beta\n"
                                            "Beta pub\n"
                                            "  Main pub -> Alpha/Main\n"
                                            "  Alpha priv -> Alpha"));
  // Alpha and Beta use Common directly; Main uses it only through them and makes the total 3,
  // although its name appears twice in the tree.
  EXPECT_EQ(indirect.Caption(), QStringLiteral(" Used by: direct 2; total 3"));
  EXPECT_EQ(indirect.IndirectReferencedCount(), 3);
  indirect.RebuildDetails(nullptr);
  EXPECT_EQ(FTree.Count(), 0);
  EXPECT_EQ(indirect.Caption(), QStringLiteral(" Used by: direct 0; total 0"));

  TDependenciesBuilder direct(FAnalyzer, &FTree, Options(false));
  direct.RebuildDetails(M("Alpha"));
  EXPECT_EQ(TreeText(FTree), QStringLiteral("Main pub\nBeta priv"));
  // Without indirect relations the caption has another wording, as there is no total to give.
  EXPECT_EQ(direct.Caption(), QStringLiteral(" Directly used by: 2 units"));

  direct.RebuildDetails(M("Main"));
  EXPECT_EQ(direct.Caption(), QStringLiteral(" Directly used by: 0 units"));
}

// The direct children of the used-by tree are what the analyzer's GetDependencies answers.
TEST_F(DetailsFixture, UsedByChildrenAreTheAnalyzersDependencies) {
  TDependenciesBuilder builder(FAnalyzer, &FTree, Options(false));
  // Goes through all units, so the comparison also covers Main, which nobody uses, and Missing,
  // which has no source.
  for (int i = 0; i < FAnalyzer->UnitCount(); ++i) {
    TDependencyModule* module = FAnalyzer->Units(i);
    // New lists for each unit, so that no names carry over from the one before.
    TStringList intf;
    TStringList imp;
    FAnalyzer->GetDependencies(module->ModuleIdent(), intf, imp);
    QStringList expected;
    for (const QString& name : intf.ToStringList()) expected << name + QStringLiteral(" pub");
    for (const QString& name : imp.ToStringList()) expected << name + QStringLiteral(" priv");
    builder.RebuildDetails(module);
    EXPECT_EQ(TreeText(FTree), expected.join(u'\n')) << module->ModuleIdent().toStdString();
  }
}

TEST_F(DetailsFixture, CyclesTree) {
  TCycleBuilder builder(FAnalyzer, &FTree, Options(false));
  builder.RebuildDetails(M("Alpha"));
  // The tree follows the cycle to its end even with indirect relations switched off. The last node
  // names the root unit again to close the cycle, and it is a plain node, not a link.
  EXPECT_EQ(TreeText(FTree), QStringLiteral("Beta priv\n  Alpha priv"));
  EXPECT_EQ(builder.Caption(), QStringLiteral("\"Alpha\" is participating in 1 cycles"));
  EXPECT_EQ(builder.RootUnit(), QStringLiteral("Alpha"));
  EXPECT_TRUE(builder.ExpandsRootFully());

  builder.RebuildDetails(M("Common"));
  // A unit outside all cycles keeps its root node, alone. With no unit selected, further down, the
  // tree is empty and the caption becomes a general title.
  EXPECT_EQ(FTree.TotalCount(), 1);
  EXPECT_EQ(builder.Caption(), QStringLiteral("\"Common\" is participating in 0 cycles"));

  builder.RebuildDetails(nullptr);
  EXPECT_EQ(FTree.Count(), 0);
  EXPECT_EQ(builder.Caption(), QStringLiteral("Cyclic uses relations"));
  EXPECT_EQ(builder.RootUnit(), QString());
  EXPECT_EQ(builder.TopLevelNodeCount(), 0);
}

TEST_F(DetailsFixture, ErrorsTree) {
  TErrorsBuilder builder(FAnalyzer, &FTree, Options(false));
  builder.RebuildDetails(M("Gamma"));
  ASSERT_EQ(FTree.First()->Count(), 1);
  // The nodes below the root hold the error texts themselves, and they carry no module.
  EXPECT_EQ(FTree.First()->Items(0)->Text(), M("Gamma")->Errors()->Get(0));
  EXPECT_EQ(FTree.First()->Items(0)->ImageIndex(), 15);
  EXPECT_EQ(FTree.First()->Items(0)->Module(), nullptr);
  EXPECT_EQ(builder.Caption(), QStringLiteral(" Errors: 1"));
  // Whatever is selected, the errors view names its unit.
  EXPECT_EQ(builder.NamedUnit(FTree.First()->Items(0)), QStringLiteral("Gamma"));
  EXPECT_EQ(builder.NamedUnit(nullptr), QStringLiteral("Gamma"));

  builder.RebuildDetails(M("Alpha"));
  EXPECT_EQ(builder.Caption(), QStringLiteral(" Errors: 0"));
  builder.RebuildDetails(nullptr);
  EXPECT_EQ(builder.Caption(), QStringLiteral(" Errors: 0"));
  EXPECT_EQ(builder.NamedUnit(nullptr), QString());
}

// The name comes without the rest of the root's text, such as " in " and the path or "(no source
// found)". A link has no module of its own and still gives the name of its unit. Without a node
// the answer is empty, unlike in the errors view.
TEST_F(DetailsFixture, TheUnitATreeNames) {
  TUsesBuilder builder(FAnalyzer, &FTree, Options(true));
  builder.RebuildDetails(M("Main"));
  const TDetailsNode* root = FTree.First();
  EXPECT_EQ(builder.NamedUnit(root), QStringLiteral("Main"));  // not the file's name
  EXPECT_EQ(builder.NamedUnit(root->Items(1)), QStringLiteral("Beta"));
  EXPECT_EQ(builder.NamedUnit(root->Items(1)->Items(2)), QStringLiteral("Alpha"));  // a link
  EXPECT_EQ(builder.NamedUnit(nullptr), QString());

  builder.RebuildDetails(M("Missing"));
  EXPECT_EQ(builder.NamedUnit(FTree.First()), QStringLiteral("Missing"));
}

// A file named otherwise than its unit: the root still names the unit.
TEST(DetailsBuilder, RootNamesTheUnitNotTheFile) {
  TGraphAnalyzer a;
  TDependencyModule* module = a.Add(QStringLiteral("Unit1"));
  module->SetFileName(QStringLiteral("/src/Other.Name.pas"));
  TDetailsTree tree;
  // Default options leave the image map at zero, which is why the root's image is 0 here and not
  // 10.
  TUsesBuilder builder(&a, &tree, TDetailsOptions{});
  builder.RebuildDetails(module);
  EXPECT_EQ(tree.First()->Text(), QStringLiteral("Unit1 in /src/Other.Name.pas"));
  EXPECT_EQ(tree.First()->ImageIndex(), 0);
  EXPECT_EQ(builder.NamedUnit(tree.First()), QStringLiteral("Unit1"));
}

TEST(DetailsBuilder, TreeCycleFinderNeedsARootNode) {
  TGraphAnalyzer a;
  TDetailsTree tree;
  // The nullptr stands in the place of the root node. The constructor itself must refuse it, so no
  // search is started here.
  EXPECT_THROW(TTreeCycleFinder(&a, Images, nullptr, &tree), EAssertionFailed);
}

// Trees and chains far deeper than the call stack allows for recursion.
TEST(CorpusDetailsBuilder, ALongChainGivesDeepTreesWithoutRecursion) {
  constexpr int Count = 20000;
  TGraphAnalyzer a;
  // Padding to five digits makes the order by name equal to the order by number. So Units(0) is
  // U00000 and the last unit is U19999.
  auto name = [](int I) { return QStringLiteral("U%1").arg(I, 5, 10, QLatin1Char('0')); };
  // The remainder closes the chain to a ring: U19999 uses U00000 again.
  for (int i = 0; i < Count; ++i) a.Add(name(i), {name((i + 1) % Count)});
  TDetailsOptions options;
  options.ShowIndirectRelations = true;
  {
    TDetailsTree tree;
    TUsesBuilder uses(&a, &tree, options);
    uses.RebuildDetails(a.Units(0));
    // Each unit hangs below the one before it, which gives 20000 nodes, and the closing link adds
    // one more.
    EXPECT_EQ(tree.TotalCount(), Count + 1);  // the last node links back to the root
    // The root is not counted among the units it reaches, although the ring leads back to it.
    EXPECT_EQ(uses.IndirectReferencedCount(), Count - 1);
    const TDetailsNode* node = tree.First();
    while (node->Count() > 0) node = node->Items(0);
    EXPECT_TRUE(node->IsLink());
    EXPECT_EQ(node->LinkTarget(), tree.First());
  }
  {
    TDetailsTree tree;
    TDependenciesBuilder usedBy(&a, &tree, options);
    usedBy.RebuildDetails(a.Units(0));
    EXPECT_EQ(tree.TotalCount(), Count + 1);
    // Followed backwards, the ring starts with U19999, the only unit that uses U00000 directly.
    // All others but the root come in through it.
    EXPECT_EQ(usedBy.Caption(), QStringLiteral(" Used by: direct 1; total %1").arg(Count - 1));
  }
  {
    TDetailsTree tree;
    TCycleBuilder cycles(&a, &tree, options);
    // Starts at the last unit, so the search has to go round the whole ring before it meets its
    // start again.
    cycles.RebuildDetails(a.Units(Count - 1));
    EXPECT_EQ(tree.TotalCount(), Count + 1);
    EXPECT_EQ(cycles.Caption(), QStringLiteral("\"U19999\" is participating in 1 cycles"));
    // Taking apart a tree this deep must also work without recursion, here in Clear and above when
    // the trees are destroyed.
    tree.Clear();
    EXPECT_EQ(tree.TotalCount(), 0);
  }
}

// --- navigation history ----------------------------------------------------------------------

struct TNavStep {
  // What follows "go " is passed to Navigate, even when it is empty. A word other than the first
  // three runs Clear, so a misspelled action would empty the history.
  const char* Action;  // "go <name>", "back", "forward", "clear"
  const char* Entries;  // after the step, joined by ",", "~" for an empty entry
  // Counts from 0; it is -1 while there is no current entry, as in a new or cleared history.
  int Position;
  const char* Fired;  // the name OnNavigate got, or nullptr when it did not fire
};

// All steps run on one history, so each row builds on the state the rows before it left. Adding,
// removing or moving a row changes what the later ones must expect.
TEST(NavigationStack, Steps) {
  const TNavStep steps[] = {
      {"go ", "~", 0, ""},  // an empty name: no unit selected
      {"go Alpha", "Alpha", 0, "Alpha"},  // the empty entry is replaced
      {"go Alpha", "Alpha", 0, "Alpha"},
      {"go ALPHA", "Alpha", 0, "ALPHA"},  // the same unit without regard to case
      {"go Beta", "Alpha,Beta", 1, "Beta"},
      {"go Gamma", "Alpha,Beta,Gamma", 2, "Gamma"},
      {"forward", "Alpha,Beta,Gamma", 2, nullptr},
      {"back", "Alpha,Beta,Gamma", 1, "Beta"},
      {"back", "Alpha,Beta,Gamma", 0, "Alpha"},
      {"back", "Alpha,Beta,Gamma", 0, nullptr},
      {"forward", "Alpha,Beta,Gamma", 1, "Beta"},
      {"go Delta", "Alpha,Beta,Delta", 2, "Delta"},  // the forward entries go
      {"back", "Alpha,Beta,Delta", 1, "Beta"},
      {"go beta", "Alpha,Beta,Delta", 1, "beta"},  // the current entry: nothing is dropped
      {"go ", "Alpha,Beta,~", 2, ""},
      {"go ", "Alpha,Beta,~", 2, ""},
      {"go Epsilon", "Alpha,Beta,Epsilon", 2, "Epsilon"},
      {"back", "Alpha,Beta,Epsilon", 1, "Beta"},
      {"go Alpha", "Alpha,Beta,Alpha", 2, "Alpha"},
      {"clear", "", -1, nullptr},
      {"back", "", -1, nullptr},
      {"forward", "", -1, nullptr},
      {"go Zeta", "Zeta", 0, "Zeta"},
  };
  TNavigationStack nav;
  EXPECT_EQ(nav.Position(), -1);
  EXPECT_EQ(nav.Last(), QString());
  QStringList fired;
  nav.OnNavigate = [&](const QString& Name) { fired << Name; };
  for (const TNavStep& step : steps) {
    // Emptied before each step, so the list holds only the calls this step caused and a second
    // call would show.
    fired.clear();
    const QString action = QString::fromLatin1(step.Action);
    if (action.startsWith(QStringLiteral("go ")))
      nav.Navigate(action.mid(3));
    else if (action == QStringLiteral("back"))
      nav.Back();
    else if (action == QStringLiteral("forward"))
      nav.Forward();
    else
      nav.Clear();
    SCOPED_TRACE(step.Action);
    QStringList entries;
    // Splitting an empty string gives one empty entry, not none. Without this check the rows after
    // "clear" would expect one entry in an empty history.
    if (*step.Entries)
      for (const QString& entry : QString::fromLatin1(step.Entries).split(u','))
        entries << (entry == QStringLiteral("~") ? QString() : entry);
    EXPECT_EQ(nav.ToStringList(), entries);
    EXPECT_EQ(nav.Position(), step.Position);
    // An empty Fired text expects one call with an empty name, while nullptr expects no call at
    // all.
    EXPECT_EQ(fired, step.Fired ? QStringList{QString::fromLatin1(step.Fired)} : QStringList{});
    // These two hold after every step. In an empty history the position is -1 and so is the count
    // less one, so both directions are closed.
    EXPECT_EQ(nav.CanGoBackward(), nav.Position() > 0);
    EXPECT_EQ(nav.CanGoForward(), nav.Position() < nav.Count() - 1);
  }
  EXPECT_EQ(nav.Last(), QStringLiteral("Zeta"));
}

TEST(NavigationStack, AssignTakesThePositionFromAnotherHistoryOnly) {
  TNavigationStack a;
  a.Navigate(QStringLiteral("One"));
  a.Navigate(QStringLiteral("Two"));
  a.Navigate(QStringLiteral("Three"));
  // Leaves the position at 1 of 0 to 2, so the copy can be seen to take over the position itself
  // and not just the first or last entry.
  a.Back();
  TNavigationStack b;
  b.Assign(&a);
  EXPECT_EQ(b.ToStringList(), (QStringList{"One", "Two", "Three"}));
  EXPECT_EQ(b.Position(), 1);
  EXPECT_TRUE(b.CanGoBackward());
  EXPECT_TRUE(b.CanGoForward());

  TStringList plain;
  plain.Add(QStringLiteral("X"));
  plain.Add(QStringLiteral("Y"));
  // A plain list has no position to take over, so b has entries but no current one. Going back is
  // then impossible, and Forward steps from -1 to the first entry.
  b.Assign(&plain);
  EXPECT_EQ(b.ToStringList(), (QStringList{"X", "Y"}));
  EXPECT_EQ(b.Position(), -1);
  EXPECT_FALSE(b.CanGoBackward());
  b.Forward();
  EXPECT_EQ(b.Position(), 0);
  b.Navigate(QStringLiteral("Z"));  // from X: Y goes
  EXPECT_EQ(b.ToStringList(), (QStringList{"X", "Z"}));
}

}  // namespace
}  // namespace kyx
