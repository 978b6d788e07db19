/*
 * Tests the XML element tree and the two functions that escape and restore reserved characters. An
 * element made with a parent is attached to it and owned by it, so the tests create nodes with a
 * bare new and let the document free them. Detaching a node passes ownership to the caller. The
 * document is itself an element and serves as the top of the tree. The escaping tests check both
 * directions alone and then as a round trip.
 */
#include "XML/KvXMLDOM.h"
#include "XML/XMLFilers.h"

#include "World/Kyx.Exceptions.h"
#include "support/TestStrings.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kyx;

namespace {

// root
//   a
//     a1
//   b
struct SmallTree {
  // Owns every node below through Root. The members are constructed in the order of declaration,
  // so each parent must be declared before its children.
  TXMLDocument Doc;
  TXMLElement* Root = new TXMLElement(&Doc, QStringLiteral("root"));
  TXMLElement* A = new TXMLElement(Root, QStringLiteral("a"));
  TXMLElement* A1 = new TXMLElement(A, QStringLiteral("a1"));
  TXMLElement* B = new TXMLElement(Root, QStringLiteral("b"));
};

QStringList ChildNames(const TXMLElement& E) {
  QStringList names;
  for (int i = 0; i < E.ChildCount(); ++i) names << E.Children(i)->Name();
  return names;
}

}  // namespace

TEST(XMLElementTest, ChildrenAreOwnedAndLeaveTheirParentWhenFreed) {
  SmallTree t;
  EXPECT_EQ(ChildNames(*t.Root), (QStringList{"a", "b"}));
  EXPECT_EQ(t.A1->Parent(), t.A);
  delete t.A;  // frees a1 with it
  EXPECT_EQ(ChildNames(*t.Root), (QStringList{"b"}));
  t.B->SetParent(nullptr);  // detached: the caller owns it now
  EXPECT_EQ(t.Root->ChildCount(), 0);
  EXPECT_EQ(t.B->Parent(), nullptr);
  delete t.B;
}

TEST(XMLElementTest, InsertingIntoItselfOrADescendantIsRefusedAndChangesNothing) {
  SmallTree t;
  // The targets are the element itself and its own child; both would make A its own ancestor.
  for (TXMLElement* target : {t.A, t.A1}) {
    try {
      target->InsertChild(t.A);
      FAIL() << "no exception";
    } catch (const EKyxException& e) {
      EXPECT_EQ(e.Message(), "Recursion detected");
    }
  }
  // SetParent applies the same check as InsertChild. The expectations below show that the refusal
  // comes before the node is taken from its old parent.
  EXPECT_THROW(t.A->SetParent(t.A1), EKyxException);
  EXPECT_EQ(t.A->Parent(), t.Root);
  EXPECT_EQ(ChildNames(*t.Root), (QStringList{"a", "b"}));
  EXPECT_EQ(ChildNames(*t.A), (QStringList{"a1"}));
}

TEST(XMLElementTest, InsertingAChildOfAnotherElementMovesIt) {
  SmallTree t;
  t.B->InsertChild(t.A1);
  EXPECT_EQ(t.A->ChildCount(), 0);
  EXPECT_EQ(ChildNames(*t.B), (QStringList{"a1"}));
  EXPECT_EQ(t.A1->Parent(), t.B);
  // Inserting an existing child again changes nothing.
  t.B->InsertChild(t.A1);
  EXPECT_EQ(t.B->ChildCount(), 1);
  // SetParent moves the same way; freeing both old and new parents frees a1 exactly once
  // (the sanitizers report a double free or a leak).
  t.A1->SetParent(t.A);
  EXPECT_EQ(t.B->ChildCount(), 0);
  EXPECT_EQ(ChildNames(*t.A), (QStringList{"a1"}));
}

TEST(XMLElementTest, RemoveChildDetachesWithoutFreeingAndAssertsOnStrangers) {
  SmallTree t;
  t.Root->RemoveChild(t.A);
  // After RemoveChild nobody in the tree owns A, so the test takes it over, and a1 is freed along
  // with it.
  std::unique_ptr<TXMLElement> owned(t.A);
  EXPECT_EQ(t.A->Parent(), nullptr);
  EXPECT_EQ(ChildNames(*t.Root), (QStringList{"b"}));
  EXPECT_EQ(t.A->ChildCount(), 1);
  // A1 is a child of A, not of Root. Only a direct child can be removed.
  EXPECT_THROW(t.Root->RemoveChild(t.A1), EAssertionFailed);
}

TEST(XMLElementTest, FindingChildrenAndPaths) {
  SmallTree t;
  // For a text node the second argument is the value and the third the name, so this adds a node
  // named B with the value "text" as child 2.
  new TXMLElement(t.Root, QStringLiteral("text"), QStringLiteral("B"), xtText);
  // Starts at a value no search would give, so the 1 checked below must have been stored by
  // FindElement.
  int index = -2;
  EXPECT_TRUE(t.Root->FindElement(QStringLiteral("B"), index));
  EXPECT_EQ(index, 1);  // the first match, any node type, without regard to case
  EXPECT_FALSE(t.Root->FindElement(QStringLiteral("c"), index));
  // The path begins with the root element, not with the document, and each step ignores case. A
  // missing step gives null, and an empty path gives the element itself.
  EXPECT_EQ(t.Doc.GetPath({"ROOT", "a", "A1"}), t.A1);
  EXPECT_EQ(t.Doc.GetPath({"root", "x", "a1"}), nullptr);
  EXPECT_EQ(t.A->GetPath({}), t.A);
  EXPECT_TRUE(t.B->IsNamedElement(QStringLiteral("b")));
  EXPECT_FALSE(t.Root->Children(2)->IsNamedElement(QStringLiteral("b")));  // a text node
  EXPECT_THROW(t.Root->Children(3), EListError);
}

TEST(XMLElementTest, AttributesKeepTheirOrderAndAnEmptyValueRemovesOne) {
  TXMLElement e(nullptr, QStringLiteral("e"));
  e.Attributes().SetValues(QStringLiteral("b"), QStringLiteral("1"));
  e.Attributes().SetValues(QStringLiteral("a"), QStringLiteral("2"));
  // B matches the existing b without regard to case: the entry keeps its first place but takes the
  // new spelling and value.
  e.Attributes().SetValues(QStringLiteral("B"), QStringLiteral("3"));
  EXPECT_EQ(e.Attributes().Text(), "B=3\r\na=2\r\n");
  e.Attributes().SetValues(QStringLiteral("b"), QString());
  EXPECT_EQ(e.Attributes().Text(), "a=2\r\n");
}

TEST(XMLDocumentTest, ClearResetsEverythingToANewDocument) {
  SmallTree t;
  new TXMLElement(&t.Doc, QStringLiteral("<?xml?>"), QStringLiteral("Instruction"), xtInstruction);
  t.Doc.SetName(QStringLiteral("kv-dialog-presets"));
  t.Doc.Version = "1.1";
  t.Doc.Encoding = "UTF-8";
  t.Doc.StandAlone = "yes";
  t.Doc.PublicId = "p";
  t.Doc.SystemId = "s";
  t.Doc.Attributes().SetValues(QStringLiteral("x"), QStringLiteral("1"));
  t.Doc.Clear();
  EXPECT_EQ(t.Doc.ChildCount(), 0);
  // The name and version a document starts with, not empty strings.
  EXPECT_EQ(t.Doc.Name(), "Document");
  EXPECT_EQ(t.Doc.Version, "1.0");
  EXPECT_TRUE(t.Doc.Encoding.isEmpty() && t.Doc.StandAlone.isEmpty() && t.Doc.PublicId.isEmpty() &&
              t.Doc.SystemId.isEmpty());
  EXPECT_EQ(t.Doc.Attributes().Count(), 0);
  EXPECT_EQ(t.Doc.GetRootElement(), nullptr);
}

TEST(XMLDocumentTest, RootElementIsTheFirstElementChild) {
  TXMLDocument doc;
  // Instructions and text nodes may stand before the root element and are passed over, and a
  // second element does not replace the first.
  new TXMLElement(&doc, QStringLiteral("<?xml?>"), QStringLiteral("Instruction"), xtInstruction);
  new TXMLElement(&doc, QStringLiteral("text"), QString(), xtText);
  auto* first = new TXMLElement(&doc, QStringLiteral("first"));
  new TXMLElement(&doc, QStringLiteral("second"));
  EXPECT_EQ(doc.GetRootElement(), first);
}

TEST(XMLDocumentTest, AVeryDeepTreeIsFreedWithoutRecursionAndRefusedByTheWriter) {
  auto doc = std::make_unique<TXMLDocument>();
  // The document is an element too, so the chain can start from it and each new node becomes the
  // only child of the one before.
  TXMLElement* node = doc.get();
  for (int i = 0; i < 200000; ++i) node = new TXMLElement(node, QStringLiteral("n"));
  EXPECT_THROW(TXMLFiler::SaveToString(*doc), EKvXMLException);
  doc.reset();  // would overflow the stack if every level freed its children recursively
  SUCCEED();
}

// --- escaping -----------------------------------------------------------------------

struct ConvertCase {
  const char16_t* Input;
  // When true, characters below code 32 become hexadecimal references as well. The five reserved
  // characters are replaced either way.
  bool LowAscii;
  const char16_t* Expected;
};

TEST(XMLEscapingTest, ConvertReservedChars) {
  // References are written in upper-case hexadecimal without leading zeros: a tab is &#x9; and
  // code 31 is &#x1F;. A space and the characters above ASCII stay as they are.
  const ConvertCase cases[] = {
      {u"", true, u""},
      {u"plain", true, u"plain"},
      {u"a<b \"x\"\t", true, u"a&lt;b &quot;x&quot;&#x9;"},
      {u"&'>", false, u"&amp;&apos;&gt;"},
      {u"a\tb\nc\x1f", true, u"a&#x9;b&#xA;c&#x1F;"},
      {u"a\tb\nc", false, u"a\tb\nc"},
      {u"\u00e9\u20ac ", true, u"\u00e9\u20ac "},
  };
  for (const ConvertCase& c : cases)
    EXPECT_EQ(ConvertXMLReservedChars(QString::fromUtf16(c.Input), c.LowAscii),
              QString::fromUtf16(c.Expected))
        << QString::fromUtf16(c.Input).toStdString();
  // Code 0 becomes &#x0; as well.
  EXPECT_EQ(ConvertXMLReservedChars(QString(QChar(0)), true), "&#x0;");
}

TEST(XMLEscapingTest, RestoreReservedCharsDecodesWhatMatchesAndLeavesTheRest) {
  // Names are matched without regard to case, numbers in decimal or, after x, in hexadecimal: 65
  // and x41 both give A. Whatever does not form a complete reference is copied unchanged, so plain
  // text with a stray ampersand survives.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"no ampersand", u"no ampersand"},
      {u"&AMP;", u"&"},
      {u"&amp;", u"&"},
      {u"&Apos;&quot;&gT;&lt;", u"'\"><"},
      {u"&#x41;", u"A"},
      {u"&#65;", u"A"},
      {u"&#x41;&#66;", u"AB"},
      {u"&#X41;", u"&#X41;"},      // only a lower-case x
      {u"a &nbsp; b", u"a &nbsp; b"},
      {u"R&D", u"R&D"},
      {u"&", u"&"},
      {u"&#65", u"&#65"},          // no ";"
      {u"&#6a;", u"&#6a;"},        // not a number
      {u"&#x;", u"&#x;"},
      {u"&#;", u"&#;"},
      {u"&#x4 1;", u"&#x4 1;"},
      {u"&#99999999999;", u"&#99999999999;"},  // out of range
      {u"&#x1F600;", u"\uF600"},   // the low 16 bits
      {u"&#65 and later;", u"&#65 and later;"},
      {u"&#x41 &amp;", u"&#x41 &"},  // the next ";" belongs to &amp;, which then decodes
      {u"&amp;amp;", u"&amp;"},      // one pass only
  };
  for (const auto& [input, expected] : cases)
    EXPECT_EQ(RestoreXMLReservedChars(QString::fromUtf16(input)), QString::fromUtf16(expected))
        << QString::fromUtf16(input).toStdString();
}

TEST(XMLEscapingTest, RestoreUndoesConvert) {
  QString all;
  for (char16_t c = 0; c < 128; ++c) all += QChar(c);
  // The literal "&amp;" is the hard part of the round trip: it is escaped to "&amp;amp;", and
  // restoring in a single pass must stop at "&amp;".
  all += QStringLiteral("\u00e9\u20ac&amp;");
  EXPECT_EQ(RestoreXMLReservedChars(ConvertXMLReservedChars(all, true)), all);
  EXPECT_EQ(RestoreXMLReservedChars(ConvertXMLReservedChars(all, false)), all);
}

TEST(XMLEscapingTest, ManyAmpersandsWithoutSemicolonStayAsTheyAre) {
  // There is no semicolon in these 300000 characters. Searching from each of the 100000 ampersands
  // to the end would take about 15 billion steps, so the search must not start over each time.
  const QString input = QString(QStringLiteral("&#1")).repeated(100000);
  EXPECT_EQ(RestoreXMLReservedChars(input), input);
}
