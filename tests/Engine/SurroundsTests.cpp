/*
 * Exercises the surround template store and the tree of folders and templates it loads. The tree
 * tests need no files and pin ownership: a parent owns its children, and a detached node travels
 * in a unique_ptr. The store tests run in user folders of their own, where a store finds no file,
 * writes the built-in collection there and reads it. Tests that want other content write the file
 * first, because the store's constructor already loads it. Saved files are compared as bytes, so
 * line ends, attribute order and escapes all count.
 */
#include "Engine/Surrounds.h"

#include "Platform/Rtl/SysUtils.h"
#include "World/FileUtil.h"
#include "World/KvPaths.h"
#include "World/Kyx.Exceptions.h"
#include "XML/XMLFilers.h"
#include "../World/MessageRecorder.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

using namespace kyx;
using kyx::test::ScopedEnv;
using kyx::test::TempDir;
using kyx::test::TMessageRecorder;

namespace {

// The UTF-8 byte order mark that saved files begin with. ReadFile returns raw bytes, so the
// expected text has to include it.
const QByteArray Bom("\xEF\xBB\xBF");

// Every test gets user folders of its own, so the template files start missing.
class SurroundStoreTest : public ::testing::Test {
protected:
  // The template folder is remembered between calls, so it is reset once the environment points to
  // this test's directory. Without that a store could use the folder of an earlier test.
  SurroundStoreTest()
      : FHome("HOME", FDir.Path().toUtf8()), FData("XDG_DATA_HOME", FDir.File(QStringLiteral("data")).toUtf8()) {
    ResetEmbraceSnippetsFolder();
  }
  // Forgets the folder again, so that no later code keeps a path into the temporary directory that
  // goes away with this fixture.
  ~SurroundStoreTest() override { ResetEmbraceSnippetsFolder(); }

  static QString FileOf(TSurroundStoreKind Kind) {
    // Plain concatenation works because the folder ends with a slash, which
    // TheFolderIsKeptUntilReset checks.
    return EmbraceSnippetsFolder() + SurroundStoreFileNames[Kind].toString();
  }
  // Returns void because fatal assertions require it. A failure here leaves only this helper, and
  // the calling test goes on.
  static void WriteFile(const QString& FileName, const QByteArray& Bytes) {
    QFile f(FileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(Bytes), Bytes.size());
  }
  static QByteArray ReadFile(const QString& FileName) {
    QFile f(FileName);
    // A file that cannot be opened and an empty one both give an empty array. A caller comparing
    // two results must first make sure that one of them is not empty.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
  }
  static QByteArray Resource(TSurroundStoreKind Kind) {
    // The built-in collections are Qt resources, so they are read through the ":/" path with the
    // same file code.
    return ReadFile(QStringLiteral(":/templates/") + SurroundStoreResourceNames[Kind].toString() +
                    QStringLiteral(".xml"));
  }
  // A surround template file whose root holds Body.
  static QByteArray SnippetsFile(const QByteArray& Body) {
    // Supplies the document type and the root element, since a file lacking either is refused.
    return "<?xml version=\"1.0\"?>\r\n<!DOCTYPE embrace_snippets>\r\n<snippets>\r\n" + Body + "\r\n</snippets>\r\n";
  }
  // Writes Body as the surround template file and loads a store from it.
  std::unique_ptr<TEmbraceSnippetsStore> LoadBody(const QByteArray& Body) {
    // Replaces whatever the default file held. It has to happen before the store is made, as the
    // constructor reads the file.
    WriteFile(FileOf(sskDefault), SnippetsFile(Body));
    return std::make_unique<TEmbraceSnippetsStore>(sskDefault);
  }

  // Must stay the first member: members are initialized in declaration order, and the two
  // environment settings below take their paths from it.
  TempDir FDir;
  ScopedEnv FHome;
  ScopedEnv FData;
};

// The names of the node's children, templates marked with a leading "*".
QStringList ChildNames(const TEmbraceSnippetNode& Node) {
  QStringList names;
  for (int i = 0; i < Node.Count(); ++i) {
    // Lists direct children only, so the content of a folder needs a call of its own.
    const TEmbraceSnippetNode* child = Node.Children(i);
    names.append((dynamic_cast<const TEmbraceSnippet*>(child) ? QStringLiteral("*") : QString()) + child->Name());
  }
  return names;
}

TEmbraceSnippet* SnippetAt(const TEmbraceSnippetNode& Node, int Index) {
  // Gives null when the child is a folder. An index out of range raises an error in Children
  // instead.
  return dynamic_cast<TEmbraceSnippet*>(Node.Children(Index));
}

}  // namespace

// --- the tree ---------------------------------------------------------------------------------

TEST(EmbraceSnippetNode, CreatedWithTheirDefaults) {
  TEmbraceSnippetNode root(nullptr);
  // Passing the parent to the constructor appends the node and hands it over, so the plain new
  // needs no matching delete.
  auto* folder = new TEmbraceSnippetNode(&root);
  auto* snippet = new TEmbraceSnippet(folder);
  EXPECT_EQ(folder->Name(), QStringLiteral("New node"));
  EXPECT_EQ(snippet->Name(), QStringLiteral("New template"));
  EXPECT_EQ(snippet->Indent(), 1);
  EXPECT_EQ(snippet->Language(), lanUndefined);
  EXPECT_EQ(snippet->Style(), stsDefault);
  // A template made in code starts with WordSelect off, while one read from a file that lacks the
  // attribute gets it switched on, as ReadsTemplatesLeniently shows.
  EXPECT_FALSE(snippet->WordSelect() || snippet->SelectEntity() || snippet->CorrectQuotes());
  EXPECT_EQ(root.Count(), 1);
  EXPECT_EQ(folder->Parent(), &root);
  EXPECT_EQ(snippet->Parent(), folder);
  // A node without a parent has no position: its index is -1 and it does not count as last.
  EXPECT_EQ(root.Index(), -1);
  EXPECT_EQ(root.Last(), folder);
  EXPECT_EQ(snippet->Last(), nullptr);
  EXPECT_TRUE(folder->IsLast());
  EXPECT_FALSE(root.IsLast());
}

TEST(EmbraceSnippetNode, NamePath) {
  TEmbraceSnippetNode root(nullptr);
  // The root's name never enters a path: its own path is empty, and its children start with their
  // own names.
  root.SetName(QStringLiteral("snippets root"));
  auto* a = new TEmbraceSnippetNode(&root);
  a->SetName(QStringLiteral("try"));
  auto* b = new TEmbraceSnippetNode(a);
  b->SetName(QStringLiteral("inner"));
  auto* c = new TEmbraceSnippet(b);
  c->SetName(QStringLiteral("try finally"));
  auto* d = new TEmbraceSnippet(&root);
  // A name may contain dots, and they go into the path unescaped. A path can therefore not be
  // split back into names at its dots.
  d->SetName(QStringLiteral("Default_Template.Class"));
  const struct {
    const TEmbraceSnippetNode* Node;
    const char* Path;
  } cases[] = {{&root, ""}, {a, "try"}, {b, "try.inner"}, {c, "try.inner.try finally"}, {d, "Default_Template.Class"}};
  for (const auto& k : cases) EXPECT_EQ(k.Node->NamePath(), QString::fromLatin1(k.Path)) << k.Path;
}

TEST(EmbraceSnippetNode, MarkEmpty) {
  // root: folder "mixed" (pascal, every language), folder "csharp" (one "C#" template read as
  // every language), folder "pascal only" (pascal), folder "nothing" (empty), a pascal template.
  TEmbraceSnippetNode root(nullptr);
  // The lambdas return plain pointers for the checks below, while the nodes belong to the tree
  // under `root`.
  auto folder = [&root](const char* Name) {
    auto* f = new TEmbraceSnippetNode(&root);
    f->SetName(QString::fromLatin1(Name));
    return f;
  };
  auto snippet = [](TEmbraceSnippetNode* Parent, TSourceLanguageKind Language) {
    auto* s = new TEmbraceSnippet(Parent);
    s->SetLanguage(Language);
    return s;
  };
  TEmbraceSnippetNode* mixed = folder("mixed");
  TEmbraceSnippet* mixedPascal = snippet(mixed, lanPascal);
  TEmbraceSnippet* mixedAny = snippet(mixed, lanUndefined);
  TEmbraceSnippetNode* pascalOnly = folder("pascal only");
  TEmbraceSnippet* onlyPascal = snippet(pascalOnly, lanPascal);
  TEmbraceSnippetNode* nested = new TEmbraceSnippetNode(pascalOnly);
  TEmbraceSnippet* nestedPascal = snippet(nested, lanPascal);
  TEmbraceSnippetNode* nothing = folder("nothing");
  TEmbraceSnippet* topPascal = snippet(&root, lanPascal);

  // A template counts if it has the requested language or is for every language, and a folder is
  // empty when nothing below it counts. For Pascal only "nothing" is empty. For lanUndefined the
  // Pascal templates drop out, which empties "pascal only" and its nested folder, while `mixedAny`
  // keeps both "mixed" and the root filled.
  const struct {
    TSourceLanguageKind Language;
    std::vector<std::pair<const TEmbraceSnippetNode*, bool>> Empty;
  } cases[] = {
      {lanPascal,
       {{&root, false}, {mixed, false}, {mixedPascal, false}, {mixedAny, false}, {pascalOnly, false},
        {onlyPascal, false}, {nested, false}, {nestedPascal, false}, {nothing, true}, {topPascal, false}}},
      {lanUndefined,
       {{&root, false}, {mixed, false}, {mixedPascal, true}, {mixedAny, false}, {pascalOnly, true},
        {onlyPascal, true}, {nested, true}, {nestedPascal, true}, {nothing, true}, {topPascal, true}}},
  };
  for (const auto& c : cases) {
    // Both passes mark the same tree, so the second must overwrite what the first left:
    // `mixedPascal` goes from not empty to empty.
    root.MarkEmpty(c.Language);
    for (const auto& [node, empty] : c.Empty)
      EXPECT_EQ(node->Empty(), empty) << "language " << int(c.Language) << " node " << node->Name().toStdString();
  }
  // A root whose only template is for another language is empty itself.
  TEmbraceSnippetNode other(nullptr);
  snippet(&other, lanPascal);
  other.MarkEmpty(lanUndefined);
  EXPECT_TRUE(other.Empty());
}

TEST(EmbraceSnippetNode, MovesWithinAndBetweenParents) {
  TEmbraceSnippetNode root(nullptr);
  // Keeps the order of creation, whatever happens in the tree: 0 is a, 1 is b, 2 is c and 3 is d
  // throughout the test.
  std::vector<TEmbraceSnippetNode*> nodes;
  for (const char* name : {"a", "b", "c", "d"}) {
    nodes.push_back(new TEmbraceSnippetNode(&root));
    nodes.back()->SetName(QString::fromLatin1(name));
  }
  // The index is the position after the move. Taking a out leaves b, c, d, and putting it at 2
  // gives b, c, a, d.
  nodes[0]->SetIndex(2);
  EXPECT_EQ(ChildNames(root), QStringList({"b", "c", "a", "d"}));
  nodes[3]->SetIndex(0);
  EXPECT_EQ(ChildNames(root), QStringList({"d", "b", "c", "a"}));
  // Node c already stands at 2, so the order must not change.
  nodes[2]->SetIndex(2);
  EXPECT_EQ(ChildNames(root), QStringList({"d", "b", "c", "a"}));
  EXPECT_EQ(nodes[0]->Index(), 3);
  EXPECT_TRUE(nodes[0]->IsLast());

  // SetParent moves a node with its subtree to the end of another folder.
  auto* leaf = new TEmbraceSnippet(nodes[1]);
  // Appends b to the children of d and takes it out of the root in the same call. The leaf below b
  // moves along, which its new path shows.
  nodes[1]->SetParent(nodes[3]);
  EXPECT_EQ(ChildNames(root), QStringList({"d", "c", "a"}));
  EXPECT_EQ(ChildNames(*nodes[3]), QStringList({"b"}));
  EXPECT_EQ(leaf->NamePath(), QStringLiteral("d.b.New template"));
  // IsChild looks through all levels below a node, but a node is not its own child.
  EXPECT_TRUE(root.IsChild(leaf));
  EXPECT_TRUE(nodes[3]->IsChild(leaf));
  EXPECT_FALSE(nodes[2]->IsChild(leaf));
  EXPECT_FALSE(leaf->IsChild(leaf));
  // Its own parent again: nothing moves.
  nodes[2]->SetParent(&root);
  EXPECT_EQ(ChildNames(root), QStringList({"d", "c", "a"}));

  // RemoveChild hands the node over; InsertChild takes it back in.
  std::unique_ptr<TEmbraceSnippetNode> removed = root.RemoveChild(nodes[2]);
  // The detached node has no parent, and the unique_ptr is now its owner.
  EXPECT_EQ(removed->Parent(), nullptr);
  EXPECT_EQ(ChildNames(root), QStringList({"d", "a"}));
  // InsertChild returns the plain pointer for further use and empties the unique_ptr, since the
  // node belongs to the tree again.
  EXPECT_EQ(nodes[0]->InsertChild(std::move(removed)), nodes[2]);
  EXPECT_EQ(removed, nullptr);
  EXPECT_EQ(nodes[2]->NamePath(), QStringLiteral("a.c"));

  // Freeing a node takes it out of its parent.
  delete nodes[3];
  EXPECT_EQ(ChildNames(root), QStringList({"a"}));
  root.Clear();
  EXPECT_EQ(root.Count(), 0);
}

TEST(EmbraceSnippetNode, RefusedChangesLeaveTheTreeAsItWas) {
  TEmbraceSnippetNode root(nullptr);
  auto* a = new TEmbraceSnippetNode(&root);
  a->SetName(QStringLiteral("a"));
  auto* b = new TEmbraceSnippetNode(a);
  b->SetName(QStringLiteral("b"));
  auto* c = new TEmbraceSnippetNode(&root);
  c->SetName(QStringLiteral("c"));
  // Puts the whole tree into one string, "a,c|b|a.b" at the start, so a single comparison shows
  // that a refused call left no half-done change.
  auto shape = [&] { return ChildNames(root).join(u',') + u'|' + ChildNames(*a).join(u',') + u'|' + b->NamePath(); };
  const QString before = shape();

  EXPECT_THROW(a->SetParent(b), EAssertionFailed);   // below itself
  EXPECT_THROW(a->SetParent(a), EAssertionFailed);   // itself
  EXPECT_THROW(a->SetParent(nullptr), EAssertionFailed);
  EXPECT_THROW(root.SetParent(a), EAssertionFailed);  // a root moves through InsertChild
  // The root has two children, so 0 and 1 are the valid positions. An index equal to the count is
  // refused and not taken as the end.
  EXPECT_THROW(a->SetIndex(2), EAssertionFailed);
  EXPECT_THROW(a->SetIndex(-1), EAssertionFailed);
  // A root has no siblings, so even position 0 is refused.
  EXPECT_THROW(root.SetIndex(0), EAssertionFailed);
  EXPECT_THROW(root.RemoveChild(b), EAssertionFailed);  // a grandchild
  // A bad index for reading raises the list error, unlike the assertions above.
  EXPECT_THROW(root.Children(2), EListError);
  EXPECT_EQ(shape(), before);

  // A node of the caller's that holds the target: inserting it is refused and it stays the
  // caller's.
  auto outer = std::make_unique<TEmbraceSnippetNode>(nullptr);
  auto* inner = new TEmbraceSnippetNode(outer.get());
  // Accepting this would make a node the owner of its own ancestor. std::move alone transfers
  // nothing, so after the refusal `outer` must still hold its tree, as the lines below check.
  EXPECT_THROW(inner->InsertChild(std::move(outer)), EAssertionFailed);
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(inner->Parent(), outer.get());
  EXPECT_EQ(inner->Count(), 0);
  // A node that already has a parent cannot be handed over a second time.
  std::unique_ptr<TEmbraceSnippetNode> twice(c);
  EXPECT_THROW(a->InsertChild(std::move(twice)), EAssertionFailed);
  // Shows that the refused call left the pointer filled. It also gives up ownership without
  // deleting, because c still belongs to the root and would otherwise be freed at the end of the
  // scope.
  EXPECT_EQ(twice.release(), c);
  EXPECT_THROW(a->InsertChild(nullptr), EAssertionFailed);
  EXPECT_EQ(shape(), before);
}

// --- the store's file ------------------------------------------------------------------------

TEST_F(SurroundStoreTest, SavesTheExactLayout) {
  TEmbraceSnippetsStore store(sskDefault);
  // The new store has just loaded the built-in collection, so the tree is emptied first.
  store.Root()->Clear();
  auto* folder = new TEmbraceSnippetNode(store.Root());
  folder->SetName(QStringLiteral("try"));
  auto* tryFinally = new TEmbraceSnippet(folder);
  tryFinally->SetName(QStringLiteral("try finally"));
  tryFinally->SetLanguage(lanPascal);
  tryFinally->SetPrefix(QStringLiteral("try"));
  tryFinally->SetPostfix(QStringLiteral("finally\r\n\r\nend;"));
  auto* parens = new TEmbraceSnippet(store.Root());
  parens->SetName(QStringLiteral("( )"));
  parens->SetIndent(0);
  parens->SetPrefix(QStringLiteral("("));
  // The angle brackets of the cursor mark are markup characters in XML, and the file must hold
  // them as entities.
  parens->SetPostfix(QStringLiteral(")>|<"));
  // Also decides the "singleline" attribute, which is written as True for this style and as False
  // for the other template.
  parens->SetStyle(stsSingleLine);
  auto* empty = new TEmbraceSnippetNode(store.Root());
  empty->SetName(QStringLiteral("empty"));
  store.SaveSnippets();

  // What is left out matters as much as what is written: no "language" for a template of every
  // language, and no "selectentity" while it is off. The CR LF pairs of the postfix become \N, so
  // the attribute stays on one line. A folder without children is written as a self-closed
  // element, so it is not lost.
  const QByteArray expected = Bom +
      "<?xml version=\"1.0\"?>\r\n"
      "<!DOCTYPE embrace_snippets>\r\n"
      "<snippets>\r\n"
      "\t<node name=\"try\">\r\n"
      "\t\t<snippet name=\"try finally\" language=\"pascal\" indent=\"1\" prefix=\"try\" "
      "postfix=\"finally\\N\\Nend;\" style=\"stsDefault\" singleline=\"False\" wordselect=\"False\" "
      "correctquotes=\"False\"/>\r\n"
      "\t</node>\r\n"
      "\t<snippet name=\"( )\" indent=\"0\" prefix=\"(\" postfix=\")&gt;|&lt;\" style=\"stsSingleLine\" "
      "singleline=\"True\" wordselect=\"False\" correctquotes=\"False\"/>\r\n"
      "\t<node name=\"empty\"/>\r\n"
      "</snippets>\r\n";
  EXPECT_EQ(ReadFile(store.SnippetsFileName()), expected);

  // Read back, the tree is the same and writes the same bytes.
  TEmbraceSnippetsStore again(sskDefault);
  EXPECT_EQ(ChildNames(*again.Root()), QStringList({"try", "*( )", "empty"}));
  const TEmbraceSnippet* loaded = again.FindSnippet(QStringLiteral("try.try finally"), lanPascal);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Postfix(), QStringLiteral("finally\r\n\r\nend;"));
  // Saving what was just loaded must not alter a byte, so repeated saves cannot drift.
  again.SaveSnippets();
  EXPECT_EQ(ReadFile(again.SnippetsFileName()), expected);
}

TEST_F(SurroundStoreTest, ReadsTemplatesLeniently) {
  struct TExpect {
    // The defaults are those of reading a file. WordSelect is true here, unlike in a template
    // created in code.
    TExpect(QString N, TSourceLanguageKind L = lanUndefined, int I = 1, QString P = {}, QString Q = {},
            TSurroundTemplateStyle S = stsDefault, bool W = true, bool E = false, bool C = false)
        : Name(std::move(N)), Language(L), Indent(I), Prefix(std::move(P)), Postfix(std::move(Q)), Style(S),
          WordSelect(W), SelectEntity(E), CorrectQuotes(C) {}
    QString Name;
    TSourceLanguageKind Language;
    int Indent;
    QString Prefix, Postfix;
    TSurroundTemplateStyle Style;
    bool WordSelect, SelectEntity, CorrectQuotes;
  };
  const struct {
    const char* Name;
    QByteArray Element;
    TExpect Expect;
  } cases[] = {
      {"only a name gives the defaults", R"(<snippet name="a"/>)", {"a"}},
      {"every attribute",
       R"(<snippet name="b" language="pascal" indent="-2" prefix="p" postfix="q" style="stsMultiLine" )"
       R"(singleline="True" wordselect="False" selectentity="True" correctquotes="True"/>)",
       {"b", lanPascal, -2, "p", "q", stsMultiLine, false, true, true}},
      {"C# is every language", R"(<snippet name="c" language="C#"/>)", {"c"}},
      {"language in another case", R"(<snippet name="c" language="PASCAL"/>)", {"c", lanPascal}},
      {"singleline without style", R"(<snippet name="d" singleline="True"/>)", {"d", lanUndefined, 1, "", "", stsSingleLine}},
      {"style wins over singleline", R"(<snippet name="d" style="stsDefault" singleline="True"/>)", {"d"}},
      {"style in another case", R"(<snippet name="d" style="STSSINGLELINE"/>)", {"d", lanUndefined, 1, "", "", stsSingleLine}},
      {"unknown style", R"(<snippet name="d" style="stsSideways" singleline="True"/>)", {"d"}},
      {"number 1 and 0", R"(<snippet name="e" wordselect="0" correctquotes="1" selectentity="-3"/>)",
       {"e", lanUndefined, 1, "", "", stsDefault, false, true, true}},
      {"Boolean words in any case", R"(<snippet name="e" wordselect="FALSE" correctquotes="TRUE" selectentity="true"/>)",
       {"e", lanUndefined, 1, "", "", stsDefault, false, true, true}},
      {"unreadable Booleans give the defaults",
       R"(<snippet name="e" wordselect="no" correctquotes="yes" selectentity="yes" singleline="yes"/>)", {"e"}},
      {"unreadable indent", R"(<snippet name="f" indent="two"/>)", {"f"}},
      {"line breaks and backslashes", R"(<snippet name="g" prefix="a\N\Lb\Nc\\d\xe\" postfix="\L"/>)",
       {"g", lanUndefined, 1, "a\r\nb\r\nc\\dxe\\"}},
      {"escaped characters", R"(<snippet name="&lt;h&gt;" prefix="&apos;&amp;&quot;&#x9;"/>)",
       {"<h>", lanUndefined, 1, "'&\"\t"}},
      {"names in another case", R"(<SNIPPET NAME="i" Indent="3" PreFix="x"/>)", {"i", lanUndefined, 3, "x"}},
  };
  for (const auto& c : cases) {
    // Names the row in the failures below, which otherwise all point to the same lines.
    SCOPED_TRACE(c.Name);
    const auto store = LoadBody(c.Element);
    // Fatal, because the next line asks for child 0.
    ASSERT_EQ(store->Root()->Count(), 1);
    const TEmbraceSnippet* s = SnippetAt(*store->Root(), 0);
    ASSERT_NE(s, nullptr);
    const TExpect& e = c.Expect;
    EXPECT_EQ(s->Name(), e.Name);
    EXPECT_EQ(s->Language(), e.Language);
    // Text that is not a number gives the default: "two" reads as 1, while "-2" shows that
    // negative values are kept.
    EXPECT_EQ(s->Indent(), e.Indent);
    // In the row on line breaks, \N becomes CR LF, \L adds nothing, a doubled backslash becomes
    // one, a backslash before another letter is dropped, and one at the very end is kept. A \N\L
    // pair is thus one line break, and the postfix \L alone reads as empty.
    EXPECT_EQ(s->Prefix(), e.Prefix);
    EXPECT_EQ(s->Postfix(), e.Postfix);
    // The "singleline" attribute counts only when "style" is absent. An unknown style such as
    // stsSideways still shuts it out and gives stsDefault.
    EXPECT_EQ(s->Style(), e.Style);
    // Booleans are read as the words true and false in any case, or as numbers where nonzero means
    // true, so "-3" is true. Words like "no" are not understood and leave the default, which for
    // this field is true.
    EXPECT_EQ(s->WordSelect(), e.WordSelect);
    EXPECT_EQ(s->SelectEntity(), e.SelectEntity);
    EXPECT_EQ(s->CorrectQuotes(), e.CorrectQuotes);
  }
}

TEST_F(SurroundStoreTest, ReadsTheTreeLeniently) {
  // A folder without a name takes everything below it out of the tree, even named folders. A
  // nested "snippets" element adds no level, so b ends up directly in f. A template inside another
  // template is ignored, so f.a appears and nothing below it.
  const struct {
    const char* Name;
    QByteArray Body;
    QStringList Top;
    QStringList Paths;  // every template's NamePath in tree order
  } cases[] = {
      {"a nameless node hides its subtree",
       R"(<node><snippet name="hidden"/><node name="deep"><snippet name="x"/></node></node><snippet name="seen"/>)",
       {"*seen"}, {"seen"}},
      {"a node with an empty name is hidden", R"(<node name=""><snippet name="hidden"/></node>)", {}, {}},
      {"a nameless template is skipped", R"(<snippet/><snippet name=""/><snippet name="kept"/>)", {"*kept"}, {"kept"}},
      {"nested snippets elements are transparent",
       R"(<snippets><snippet name="a"/></snippets><node name="f"><SNIPPETS><snippet name="b"/></SNIPPETS></node>)",
       {"*a", "f"}, {"a", "f.b"}},
      {"other elements, comments and text are ignored",
       R"(<other name="o"><snippet name="inside other"/></other><!-- note --> loose text <node name="f"><snippet name="a"><snippet name="child"/></snippet></node>)",
       {"f"}, {"f.a"}},
      {"element names in another case", R"(<NODE Name="F"><Snippet NAME="a"/></NODE>)", {"F"}, {"F.a"}},
      {"folders keep their order", R"(<node name="z"/><snippet name="m"/><node name="a"/>)", {"z", "*m", "a"}, {"m"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto store = LoadBody(c.Body);
    EXPECT_EQ(ChildNames(*store->Root()), c.Top);
    QStringList paths;
    // A std::function rather than auto, because the lambda calls itself by name.
    std::function<void(const TEmbraceSnippetNode&)> walk = [&](const TEmbraceSnippetNode& N) {
      for (int i = 0; i < N.Count(); ++i) {
        if (dynamic_cast<const TEmbraceSnippet*>(N.Children(i))) paths.append(N.Children(i)->NamePath());
        // Descends into templates too, so a child wrongly attached to one would show up in the
        // paths.
        walk(*N.Children(i));
      }
    };
    walk(*store->Root());
    EXPECT_EQ(paths, c.Paths);
  }
}

TEST_F(SurroundStoreTest, DocumentTypeIgnoresCaseOnReadingAndIsWrittenExactly) {
  // Has neither byte order mark nor line breaks, so reading must not depend on the layout that
  // saving produces.
  WriteFile(FileOf(sskDefault),
            "<?xml version=\"1.0\"?><!DOCTYPE EMBRACE_Snippets><SNIPPETS><snippet name=\"a\"/></SNIPPETS>");
  TEmbraceSnippetsStore store(sskDefault);
  EXPECT_EQ(ChildNames(*store.Root()), QStringList({"*a"}));
  store.SaveSnippets();
  const QByteArray saved = ReadFile(FileOf(sskDefault));
  EXPECT_TRUE(saved.contains("\r\n<!DOCTYPE embrace_snippets>\r\n<snippets>\r\n")) << saved.constData();
}

TEST_F(SurroundStoreTest, WritesOnlyWhatTheTableSays) {
  // The line breaks are written as character references because an XML parser turns plain ones
  // inside an attribute into blanks.
  const auto store = LoadBody(
      R"(<snippet name="cs" language="C#" prefix="" singleline="True"/>)"
      R"(<snippet name="multi" style="stsMultiLine" selectentity="True" wordselect="1"/>)"
      R"(<snippet name="texts" prefix="a\b&#xD;&#xA;c" postfix="x&#xD;y&#xA;z\"/>)");
  auto* texts = SnippetAt(*store->Root(), 2);
  ASSERT_NE(texts, nullptr);
  // A prefix with a backslash and a line break, set in memory, survives a save and a load.
  texts->SetPrefix(QStringLiteral("a\\b\r\nc\\Nd"));
  store->SaveSnippets();
  const QByteArray saved = ReadFile(FileOf(sskDefault));
  // The empty prefix and the C# language are not written back, and the style that came from
  // "singleline" alone is now spelled out.
  EXPECT_TRUE(saved.contains(
      "\t<snippet name=\"cs\" indent=\"1\" style=\"stsSingleLine\" singleline=\"True\" wordselect=\"True\" "
      "correctquotes=\"False\"/>\r\n"))
      << saved.constData();
  EXPECT_TRUE(saved.contains(
      "\t<snippet name=\"multi\" indent=\"1\" style=\"stsMultiLine\" singleline=\"False\" wordselect=\"True\" "
      "selectentity=\"True\" correctquotes=\"False\"/>\r\n"))
      << saved.constData();
  // A lone CR and a lone LF are each saved as \N, and the final backslash is doubled.
  EXPECT_TRUE(saved.contains("prefix=\"a\\\\b\\Nc\\\\Nd\" postfix=\"x\\Ny\\Nz\\\\\""))
      << saved.constData();
  // Only the template that has it switched on writes this attribute; the other two leave it out.
  EXPECT_EQ(saved.count("selectentity"), 1);

  TEmbraceSnippetsStore again(sskDefault);
  ASSERT_EQ(again.Root()->Count(), 3);
  EXPECT_EQ(SnippetAt(*again.Root(), 0)->Language(), lanUndefined);
  EXPECT_EQ(SnippetAt(*again.Root(), 0)->Style(), stsSingleLine);
  EXPECT_EQ(SnippetAt(*again.Root(), 1)->Style(), stsMultiLine);
  EXPECT_TRUE(SnippetAt(*again.Root(), 1)->SelectEntity());
  EXPECT_EQ(SnippetAt(*again.Root(), 2)->Prefix(), QStringLiteral("a\\b\r\nc\\Nd"));
  // Lone CR and LF come back as CR LF; the trailing backslash stays.
  EXPECT_EQ(SnippetAt(*again.Root(), 2)->Postfix(), QStringLiteral("x\r\ny\r\nz\\"));
}

TEST_F(SurroundStoreTest, AFileOfAnotherKindIsRefusedAndLeftAlone) {
  // The document type and the root element are both required: the first two rows fail on the type
  // although the root is right, and the third has the right type with a wrong root.
  const struct {
    const char* Name;
    QByteArray Text;
  } cases[] = {
      {"another document type", "<?xml version=\"1.0\"?>\r\n<!DOCTYPE code_snippets>\r\n<snippets/>\r\n"},
      {"no document type", "<?xml version=\"1.0\"?>\r\n<snippets/>\r\n"},
      {"another root", "<?xml version=\"1.0\"?>\r\n<!DOCTYPE embrace_snippets>\r\n<templates/>\r\n"},
      {"no root element", "<?xml version=\"1.0\"?>\r\n<!DOCTYPE embrace_snippets>\r\n"},
      {"an empty file", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString file = FileOf(sskDocTools);
    WriteFile(file, c.Text);
    // A try block instead of EXPECT_THROW, because the message is compared in full, quoted file
    // name included.
    try {
      TEmbraceSnippetsStore store(sskDocTools);
      ADD_FAILURE() << "no error";
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(), QLatin1Char('"') + file + QStringLiteral("\" is not a valid Surround Templates file"));
    }
    // A refused file is not replaced by the built-in collection. Even the empty one counts as
    // present, and only a missing file is filled in.
    EXPECT_EQ(ReadFile(file), c.Text);
  }
}

TEST_F(SurroundStoreTest, ABrokenFileRaisesAndKeepsTheTemplatesInMemory) {
  const auto store = LoadBody(R"(<node name="mine"><snippet name="kept"/></node>)");
  const QString file = FileOf(sskDefault);
  // The folder is never closed, so the end tag of the root does not match and the parser fails.
  const QByteArray broken = SnippetsFile(R"(<node name="mine"><snippet name="x"/>)");
  WriteFile(file, broken);
  try {
    store->LoadSnippets();
    ADD_FAILURE() << "no error";
  } catch (const EKvXMLException& E) {
    // The message names the file.
    EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Cannot read file \"%1\". Error ").arg(file))) << E.Message().toStdString();
  }
  // The old tree must stay until the new file has been read completely; clearing it first would
  // lose the templates here.
  EXPECT_NE(store->FindSnippet(QStringLiteral("mine.kept"), lanPascal), nullptr);
  EXPECT_EQ(ReadFile(file), broken);
  // A new store has no earlier tree to fall back on, so its constructor lets the error out, and
  // the file is again left as it was.
  EXPECT_THROW(TEmbraceSnippetsStore{sskDefault}, EKvXMLException);
  EXPECT_EQ(ReadFile(file), broken);

  // A good file read again replaces the tree (through the same root).
  TEmbraceSnippetNode* root = store->Root();
  WriteFile(file, SnippetsFile(R"(<snippet name="new"/>)"));
  store->LoadSnippets();
  // Loading refills the same root object, so a pointer to the root stays good. The nodes below it
  // are replaced.
  EXPECT_EQ(store->Root(), root);
  EXPECT_EQ(ChildNames(*root), QStringList({"*new"}));
}

// --- the built-in collections ------------------------------------------------------------------

TEST_F(SurroundStoreTest, AMissingFileIsWrittenFromTheBuiltInCollection) {
  for (TSurroundStoreKind kind : {sskDefault, sskDocTools, sskAttributes}) {
    SCOPED_TRACE(int(kind));
    const QString file = FileOf(kind);
    ASSERT_FALSE(QFile::exists(file));
    {
      TEmbraceSnippetsStore store(kind);
      EXPECT_EQ(store.SnippetsFileName(), file);
      EXPECT_GT(store.Root()->Count(), 0);
    }
    const QByteArray builtIn = Resource(kind);
    // ReadFile answers a missing resource with an empty array, and two empty arrays would pass the
    // comparison below.
    ASSERT_FALSE(builtIn.isEmpty());
    // Equal byte for byte, so the file is a copy of the resource and not the loaded tree saved
    // again.
    EXPECT_EQ(ReadFile(file), builtIn);
    // The user's own file is read as it is; deleted, the built-in one comes back.
    WriteFile(file, SnippetsFile(R"(<snippet name="own"/>)"));
    EXPECT_EQ(ChildNames(*TEmbraceSnippetsStore(kind).Root()), QStringList({"*own"}));
    ASSERT_TRUE(QFile::remove(file));
    // Making another store is enough to bring the file back, since the constructor writes it
    // before reading.
    TEmbraceSnippetsStore store(kind);
    EXPECT_EQ(ReadFile(file), builtIn);
  }
}

TEST_F(SurroundStoreTest, AFileThatCannotBeWrittenIsReportedAndTheReadFails) {
  // A folder in the file's place: the copy fails, and so does the read.
  const QString file = FileOf(sskAttributes);
  ASSERT_TRUE(QDir().mkpath(file));
  // Has to exist before the store is made, so that it can catch the message about the failed copy.
  TMessageRecorder<TErrorDialogMessage> errors;
  // The failed copy is reported once as a message, and the exception comes from the read that
  // follows.
  EXPECT_THROW(TEmbraceSnippetsStore{sskAttributes}, EFileStreamError);
  ASSERT_EQ(errors.Texts().size(), 1);
  EXPECT_TRUE(errors.Texts()[0].contains(file)) << errors.Texts()[0].toStdString();
  EXPECT_TRUE(QFileInfo(file).isDir());
}

TEST_F(SurroundStoreTest, SurroundDefaults) {
  // There is no file yet, so this store holds the built-in collection.
  TEmbraceSnippetsStore store(sskDefault);
  // Names may repeat within a folder: the two "Format string" entries at positions 2 and 3 are
  // told apart by their language.
  EXPECT_EQ(ChildNames(*store.Root()),
            QStringList({"try", "blocks", "*Format string", "*Format string", "*( )", "*MessageDlg", "if",
                         "*FreeAndNil", "*// class separator", "Directives", "*namespace"}));
  const TEmbraceSnippet* tryFinally = store.FindSnippet(QStringLiteral("try.try finally"), lanPascal);
  ASSERT_NE(tryFinally, nullptr);
  EXPECT_EQ(tryFinally->Prefix(), QStringLiteral("try"));
  EXPECT_EQ(tryFinally->Postfix(), QStringLiteral("finally\r\n\r\nend;"));
  EXPECT_EQ(tryFinally->Indent(), 1);
  EXPECT_EQ(tryFinally->Style(), stsDefault);
  EXPECT_FALSE(tryFinally->WordSelect());

  // Of the two "Format string" templates: the Pascal one for Pascal, the "C#" one (every
  // language) otherwise; a lookup ignores case.
  const TEmbraceSnippet* pascal = store.FindSnippet(QStringLiteral("format STRING"), lanPascal);
  const TEmbraceSnippet* other = store.FindSnippet(QStringLiteral("Format string"), lanUndefined);
  ASSERT_TRUE(pascal && other);
  EXPECT_EQ(pascal, SnippetAt(*store.Root(), 2));
  EXPECT_EQ(pascal->Prefix(), QStringLiteral("Format(>|<"));
  EXPECT_EQ(other, SnippetAt(*store.Root(), 3));
  EXPECT_EQ(other->Language(), lanUndefined);
  EXPECT_EQ(other->Prefix(), QStringLiteral("string.Format("));
  EXPECT_EQ(other->Style(), stsSingleLine);
  EXPECT_TRUE(other->WordSelect());

  const TEmbraceSnippet* parens = store.FindSnippet(QStringLiteral("( )"), lanPascal);
  ASSERT_NE(parens, nullptr);
  EXPECT_EQ(parens->Style(), stsSingleLine);
  EXPECT_FALSE(parens->WordSelect());
  // The indent may be negative and is loaded with its sign.
  EXPECT_EQ(store.FindSnippet(QStringLiteral("blocks.begin end 0 indent"), lanPascal)->Indent(), -1);
  // The <!...!> macros and the >|< mark are stored as plain text; loading replaces nothing.
  EXPECT_EQ(store.FindSnippet(QStringLiteral("Directives.REGION"), lanPascal)->Prefix(),
            QStringLiteral("{$REGION '<!clipboard!>>|<'}"));
  EXPECT_EQ(store.FindSnippet(QStringLiteral("// class separator"), lanPascal)->Prefix(),
            QStringLiteral("//\r\n//\r\n// <!ClassName!>>|<\r\n//\r\n//\r\n"));
  EXPECT_EQ(store.FindSnippet(QStringLiteral("if.if then else"), lanPascal)->Postfix(),
            QStringLiteral("end\r\nelse\r\nbegin\r\n\r\nend;"));
  // A path that ends at a folder finds nothing, although the node exists.
  EXPECT_EQ(store.FindSnippet(QStringLiteral("try"), lanPascal), nullptr);  // a folder
  EXPECT_EQ(store.FindSnippet(QStringLiteral("try.nothing"), lanPascal), nullptr);
  // The language rule works one way: a Pascal lookup also accepts a template for every language,
  // but a lookup for lanUndefined does not accept a Pascal one.
  EXPECT_EQ(store.FindSnippet(QStringLiteral("FreeAndNil"), lanUndefined), nullptr);  // Pascal only

  // Saved and read again, the defaults keep every template ("\N\L" becomes "\N").
  store.SaveSnippets();
  TEmbraceSnippetsStore again(sskDefault);
  EXPECT_EQ(again.FindSnippet(QStringLiteral("try.try finally"), lanPascal)->Postfix(),
            QStringLiteral("finally\r\n\r\nend;"));
  // Compares the order of the top level too, including the two entries that share a name.
  EXPECT_EQ(ChildNames(*again.Root()), ChildNames(*store.Root()));
}

TEST_F(SurroundStoreTest, DocumentationAndAttributeDefaults) {
  TEmbraceSnippetsStore docs(sskDocTools);
  const TEmbraceSnippet* format = docs.FindSnippet(QStringLiteral("system.Parameter_Format"), lanPascal);
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->Prefix(), QStringLiteral("<param name=\"<!param_name!>\"> (<!param_type!>) </param>"));
  // Only the end is compared, which fixes the closing note without repeating the text before it.
  EXPECT_TRUE(format->Postfix().endsWith(QStringLiteral("\r\nDo NOT delete this template.")));
  // The path crosses several levels below "system", so this also checks that deeper folders are
  // loaded.
  const TEmbraceSnippet* method = docs.FindSnippet(QStringLiteral("system.Default_Template.Method.void"), lanPascal);
  ASSERT_NE(method, nullptr);
  EXPECT_EQ(method->Prefix(), QStringLiteral("<summary><!location!> >|<\r\n</summary>\r\n<!_parameter_list_!>"));
  // The same path is asked twice with different languages: the template is for Pascal, so the
  // second lookup finds nothing.
  EXPECT_NE(docs.FindSnippet(QStringLiteral("system.Default_Template.Procedure"), lanPascal), nullptr);
  EXPECT_EQ(docs.FindSnippet(QStringLiteral("system.Default_Template.Procedure"), lanUndefined), nullptr);
  const TEmbraceSnippet* list = docs.FindSnippet(QStringLiteral("formatting.list.list - table"), lanPascal);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->Prefix().isEmpty());
  // The blanks that indent the inner lines belong to the template text and must survive loading.
  EXPECT_TRUE(list->Postfix().startsWith(QStringLiteral("<list type=\"table\">\r\n   <listheader>\r\n      <term>>|<</term>")));
  EXPECT_EQ(docs.FindSnippet(QStringLiteral("formatting.c"), lanPascal)->Style(), stsSingleLine);
  EXPECT_EQ(ChildNames(*docs.Root()),
            QStringList({"*summary", "*example", "*param", "*exception", "*value", "formatting", "references",
                         "advanced", "system"}));

  TEmbraceSnippetsStore attributes(sskAttributes);
  // Two templates share this name. The Pascal one writes its strings in single quotes and the one
  // for every language in double quotes, so picking the wrong one would insert text in the wrong
  // syntax.
  const TEmbraceSnippet* designer = attributes.FindSnippet(QStringLiteral("Designer"), lanPascal);
  ASSERT_NE(designer, nullptr);
  EXPECT_EQ(designer->Prefix(),
            QStringLiteral("[Designer('<!ClassName!>Designer'),\r\n\tToolboxBitmap(typeof(<!ClassName!>),\r\n"
                           "\t'<!ClassName!>.bmp'),\r\n\tToolboxData('<{0}:<!ClassName!> runat=server></{0}:<!ClassName!>>')]"));
  const TEmbraceSnippet* designerAny = attributes.FindSnippet(QStringLiteral("Designer"), lanUndefined);
  ASSERT_NE(designerAny, nullptr);
  EXPECT_TRUE(designerAny->Prefix().startsWith(QStringLiteral("[Designer(\"<!ClassName!>Designer\"),")));
  EXPECT_EQ(attributes.FindSnippet(QStringLiteral("NUnit.Ignore"), lanPascal)->Prefix(),
            QStringLiteral("[Ignore(\"<!ignore_msg!>\")]"));
}

TEST_F(SurroundStoreTest, KindTablesAndPredefinedMacros) {
  // The macros each kind has. The documentation templates add nine to these five, and since lists
  // are compared, the order counts as well.
  const QStringList common{"token", "clipboard", "classname", "membername", "compilerversion"};
  const struct {
    TSurroundStoreKind Kind;
    const char* File;
    const char* Resource;
    const char* Description;
    const char* History;
    QStringList Macros;
  } cases[] = {
      {sskDefault, "SurroundTemplates.xml", "DEFAULT_SURROUNDS", "Surround templates", "Surrounds", common},
      {sskDocTools, "DocToolsTemplates.xml", "DEFAULT_DOCTOOLS", "Documentation templates", "DocTools",
       common + QStringList{"modulename", "location", "visibility", "parameters", "typename", "date", "time",
                            "_select_entity_", "_parameter_list_"}},
      {sskAttributes, "AttributePresets.xml", "DEFAULT_ATTRIBUTES", "Attribute presets", "Attributes", common},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    TEmbraceSnippetsStore store(c.Kind);
    EXPECT_EQ(store.Kind(), c.Kind);
    // Builds the path without EmbraceSnippetsFolder, so the check does not rest on the function
    // that FileOf uses.
    EXPECT_EQ(store.SnippetsFileName(), CompletePath(GetCorvaneSharedDir(15)) + QString::fromLatin1(c.File));
    EXPECT_EQ(store.DefaultSnippetsResourceName(), QString::fromLatin1(c.Resource));
    EXPECT_EQ(store.Description(), QString::fromLatin1(c.Description));
    EXPECT_EQ(store.HistoryName(), QString::fromLatin1(c.History));
    EXPECT_EQ(store.PredefinedMacros()->ToStringList(), c.Macros);
    EXPECT_EQ(store.Root()->Name(), QStringLiteral("snippets root"));
    // The constructor has already inserted the macros. Inserting them again must not add
    // duplicates, so the count stays the same.
    store.InsertPredefinedMacros();
    EXPECT_EQ(store.PredefinedMacros()->Count(), c.Macros.size());
  }
  EXPECT_EQ(TEmbraceSnippetsStore::StrToSnippetLanguage(QStringLiteral("Pascal")), lanPascal);
  // Anything but the exact word, apart from case, means every language. The trailing blank in the
  // third text is not trimmed, so it does not count as Pascal.
  for (const char* text : {"", "C#", "pascal ", "delphi"})
    EXPECT_EQ(TEmbraceSnippetsStore::StrToSnippetLanguage(QString::fromLatin1(text)), lanUndefined) << text;
}

TEST_F(SurroundStoreTest, TheFolderIsKeptUntilReset) {
  // The first call fixes the folder, and later calls return it without looking at the environment
  // again.
  const QString first = EmbraceSnippetsFolder();
  EXPECT_TRUE(first.startsWith(FDir.Path())) << first.toStdString();
  EXPECT_TRUE(first.endsWith(u'/'));
  TempDir other;
  // From here on the environment names another directory, yet the next check still expects the
  // first folder, until the reset makes it be worked out anew.
  ScopedEnv home("HOME", other.Path().toUtf8());
  ScopedEnv data("XDG_DATA_HOME", other.File(QStringLiteral("data")).toUtf8());
  EXPECT_EQ(EmbraceSnippetsFolder(), first);
  ResetEmbraceSnippetsFolder();
  // The remembered folder now lies in `other`, which is gone after this test. The reset in the
  // fixture's destructor keeps it from being reused.
  EXPECT_TRUE(EmbraceSnippetsFolder().startsWith(other.Path())) << EmbraceSnippetsFolder().toStdString();
}
