/*
 * Tests the XML writer, the reader with its token parser, and the functions that save to and load
 * from files. Input text is turned into bytes, read into a TXMLDocument and then compared through
 * Describe, which renders the tree as one short string; expected output is built by Lines. Loading
 * clears the document first, so several tests reuse one. Writer and reader are also run against
 * each other, where the same tree and the same text must come back. Both refuse trees nested
 * deeper than MaxXMLNestingDepth.
 */
#include "XML/XMLFilers.h"

#include "Platform/Rtl/RtlExceptions.h"
#include "World/Kyx.Exceptions.h"
#include "World/TextStrm.h"
#include "support/TempDir.h"
#include "support/TestStrings.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

using namespace kyx;

namespace {

QByteArray Utf8Bom() { return QByteArray("\xEF\xBB\xBF"); }

void LoadBytes(const QByteArray& Bytes, TXMLDocument& Doc) {
  // QBuffer works on the array it is given a pointer to, so a local copy must exist for as long as
  // the buffer does.
  QByteArray data = Bytes;
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  TXMLReader reader;
  reader.LoadFromStream(buffer, Doc);
}

// Passes UTF-8 without a byte order mark, so these tests also rely on the reader recognizing UTF-8
// by itself.
void LoadText(const QString& Text, TXMLDocument& Doc) { LoadBytes(Text.toUtf8(), Doc); }

// The message of the EKvXMLException that loading Text raises, or "" when none.
QString LoadError(const QString& Text) {
  // The partly built tree is dropped with this document. Exceptions of other types are not caught
  // and fail the test.
  TXMLDocument doc;
  try {
    LoadText(Text, doc);
  } catch (const EKvXMLException& e) {
    return e.Message();
  }
  return {};
}

// A compact picture of a tree: name[attr=value,...](children) for elements, "text" for
// text nodes, ?name for instructions, !name for DTDs.
QString Describe(const TXMLElement& E) {
  // Calls itself for the children, so the depth of the tree is the depth of the calls; the trees
  // passed in stay within the nesting limit. Node types without a case of their own, such as
  // comments and CDATA, appear by name like an element.
  QString s;
  switch (E.ElementType()) {
    case xtText:
      return u'"' + E.Value() + u'"';
    case xtInstruction:
      s = u'?';
      break;
    case xtDTD:
      s = u'!';
      break;
    default:
      break;
  }
  s += E.Name();
  if (E.Attributes().Count() > 0) {
    QStringList attrs;
    // Each entry reads "name=value"; an attribute without a value therefore shows as "name=".
    for (int i = 0; i < E.Attributes().Count(); ++i) attrs << E.Attributes()[i];
    s += u'[' + attrs.join(u',') + u']';
  }
  if (E.ChildCount() > 0) {
    QStringList children;
    for (int i = 0; i < E.ChildCount(); ++i) children << Describe(*E.Children(i));
    s += u'(' + children.join(u' ') + u')';
  }
  return s;
}

// Adds CR LF after the last line too, just as the writer does.
QString Lines(std::initializer_list<const char*> L) {
  QString s;
  for (const char* line : L) s += QString::fromUtf8(line) + QStringLiteral("\r\n");
  return s;
}

}  // namespace

// --- writer -------------------------------------------------------------------------

TEST(XMLWriterTest, DefaultLayoutOfASmallDocument) {
  TXMLDocument doc;
  auto* modules = new TXMLElement(&doc, QStringLiteral("Modules"));
  auto* module = new TXMLElement(modules, QStringLiteral("module"));
  module->Attributes().SetValues(QStringLiteral("name"), QStringLiteral("a<b \"x\"\t"));
  // By default tag names are written in lower case, so Modules becomes modules, each level is
  // indented by one tab, and the DOCTYPE takes the document's name. The tab in the value is
  // written as a reference so that it survives reading.
  EXPECT_EQ(TXMLFiler::SaveToString(doc), Lines({
                                              "<?xml version=\"1.0\"?>",
                                              "<!DOCTYPE Document>",
                                              "<modules>",
                                              "\t<module name=\"a&lt;b &quot;x&quot;&#x9;\"/>",
                                              "</modules>",
                                          }));
}

TEST(XMLWriterTest, DocumentSwitchesChangeTheLayout) {
  TXMLDocument doc;
  auto* root = new TXMLElement(&doc, QStringLiteral("Modules"));
  auto* item = new TXMLElement(root, QStringLiteral("Item"));
  new TXMLElement(item, QStringLiteral("1 < 2"), QString(), xtText);
  item->Attributes().SetValues(QStringLiteral("Gone"), QString());  // never written

  // Without indentation all tags start in the first column. Text nodes do so with either setting,
  // as the next expectation shows, because added tabs would become part of the text when read
  // back.
  doc.IndentTags = false;
  doc.CaseSensitiveTags = true;
  EXPECT_EQ(TXMLFiler::SaveToString(doc),
            Lines({"<?xml version=\"1.0\"?>", "<!DOCTYPE Document>", "<Modules>", "<Item>", "1 &lt; 2",
                   "</Item>", "</Modules>"}));

  doc.IndentTags = true;
  doc.CaseSensitiveTags = false;
  // Leaves out the XML declaration along with the DOCTYPE line.
  doc.EmitDocType = false;
  EXPECT_EQ(TXMLFiler::SaveToString(doc),
            Lines({"<modules>", "\t<item>", "1 &lt; 2", "\t</item>", "</modules>"}));

  doc.EmitDocType = true;
  // Encoding and standalone appear in the declaration only when they are set. The encoding is just
  // a label here, since SaveToString returns a QString.
  doc.Encoding = "UTF-8";
  doc.StandAlone = "yes";
  doc.Version = "1.1";
  doc.SetName(QStringLiteral("kv-dialog-presets"));
  EXPECT_TRUE(TXMLFiler::SaveToString(doc).startsWith(
      Lines({"<?xml version=\"1.1\" encoding=\"UTF-8\" standalone=\"yes\"?>", "<!DOCTYPE kv-dialog-presets>"})));
  // With an empty document name the DOCTYPE line disappears while the declaration stays.
  doc.SetName(QString());
  EXPECT_TRUE(TXMLFiler::SaveToString(doc).startsWith(
      Lines({"<?xml version=\"1.1\" encoding=\"UTF-8\" standalone=\"yes\"?>", "<modules>"})));
}

TEST(XMLWriterTest, NodeTypesInsideElementsAndAtDocumentLevel) {
  TXMLDocument doc;
  // Instruction and DTD nodes at document level are not written: the declaration and the DOCTYPE
  // are made from the document's fields, hence version 1.0 and not 9. This keeps a document that
  // was read from a file from being saved with both lines twice.
  new TXMLElement(&doc, QStringLiteral("<?xml version=\"9\"?>"), QStringLiteral("Instruction"), xtInstruction);
  new TXMLElement(&doc, QStringLiteral("<!DOCTYPE x>"), QStringLiteral("DTD"), xtDTD);
  new TXMLElement(&doc, QStringLiteral("<!-- top -->"), QString(), xtComment);
  auto* root = new TXMLElement(&doc, QStringLiteral("r"));
  new TXMLElement(root, QStringLiteral("<!-- c -->"), QString(), xtComment);
  new TXMLElement(root, QStringLiteral("a & b"), QString(), xtCDATA);
  new TXMLElement(root, QStringLiteral("&x;"), QString(), xtEntityRef);  // skipped
  auto* valued = new TXMLElement(root, QStringLiteral("v"));
  // The value itself is left out, but it makes the element count as not empty: it gets a start and
  // an end tag where an element without value or children is written as <v/>.
  valued->SetValue(QStringLiteral("not written"));
  new TXMLElement(&doc, QStringLiteral("tail\tx"), QString(), xtText);
  EXPECT_EQ(TXMLFiler::SaveToString(doc), Lines({
                                              "<?xml version=\"1.0\"?>",
                                              "<!DOCTYPE Document>",
                                              "<!-- top -->",
                                              "<r>",
                                              "<!-- c -->",
                                              "<![CDATA[",
                                              "a &amp; b",
                                              "]]>",
                                              "\t<v>",
                                              "\t</v>",
                                              "</r>",
                                              "tail\tx",
                                          }));
}

TEST(XMLWriterTest, WritesToAnyTextStream) {
  TXMLDocument doc;
  doc.EmitDocType = false;
  new TXMLElement(&doc, QStringLiteral("a"));
  TStringList lines;
  {
    // The text stream is freed at the end of the block, before the list it fills is checked.
    TStringsText out(&lines, false);
    TXMLFiler::WriteDocument(out, doc);
  }
  EXPECT_EQ(lines.Count(), 1);
  EXPECT_EQ(lines[0], "<a/>");
}

// --- reader -------------------------------------------------------------------------

TEST(XMLReaderTest, AWrittenDocumentReadsBackIntoTheSameTree) {
  TXMLDocument doc;
  doc.SetName(QStringLiteral("kv-test"));
  auto* root = new TXMLElement(&doc, QStringLiteral("root"));
  auto* a = new TXMLElement(root, QStringLiteral("a"));
  // Covers the reserved characters along with CR, LF and tab. They come back unchanged because the
  // writer turns each of them into a reference.
  a->Attributes().SetValues(QStringLiteral("Name"), QStringLiteral("x<y>&'\"z\"\r\n\tq"));
  a->Attributes().SetValues(QStringLiteral("n"), QStringLiteral("1"));
  new TXMLElement(a, QStringLiteral("1 < 2 & 3"), QString(), xtText);
  auto* b = new TXMLElement(root, QStringLiteral("b"));
  // Line breaks and tabs inside a text must survive; the reader takes off just the break and
  // indentation next to the tags.
  new TXMLElement(b, QStringLiteral("first line\r\n\tindented second line\r\nthird"), QString(), xtText);
  auto* deep = new TXMLElement(b, QStringLiteral("c"));
  new TXMLElement(deep, QStringLiteral("d"));
  new TXMLElement(root, QStringLiteral("e"));

  const QString text = TXMLFiler::SaveToString(doc);
  TXMLDocument back;
  LoadText(text, back);
  EXPECT_EQ(back.Name(), "kv-test");
  // The declaration and the DTD come back as nodes of the document; the rest is the tree.
  ASSERT_EQ(back.ChildCount(), 3);
  EXPECT_EQ(Describe(*back.Children(0)), "?xml[version=1.0]");
  // The reader stores the document type's name as an attribute with an empty value on the DTD
  // node, besides using it as the document's name.
  EXPECT_EQ(Describe(*back.Children(1)), "!DTD[kv-test=]");
  EXPECT_EQ(Describe(*back.GetRootElement()), Describe(*root));
  // And it writes the same text again.
  EXPECT_EQ(TXMLFiler::SaveToString(back), text);
}

TEST(XMLReaderTest, EntitiesInText) {
  TXMLDocument doc;
  LoadText(QStringLiteral("<a>&AMP; and &amp; &#x41;&#65;&#X41; &nbsp;</a>"), doc);
  // Named references ignore case, but the x of a hexadecimal one must be lower case, so &#X41;
  // stays as text. An unknown name inside a text is kept as written.
  EXPECT_EQ(Describe(doc), "Document(a(\"& and & AA&#X41; &nbsp;\"))");
  // An unknown reference at the start of a text is dropped; the rest follows.
  LoadText(QStringLiteral("<a>&nbsp;rest</a>"), doc);
  EXPECT_EQ(Describe(doc), "Document(a(\"rest\"))");
}

TEST(XMLReaderTest, OnlyDoubleQuotesProtectAGreaterThanSign) {
  TXMLDocument doc;
  LoadText(QStringLiteral("<a b=\"x>y\"/>"), doc);
  EXPECT_EQ(Describe(doc), "Document(a[b=x>y])");
  // Within single quotes the tag ends at the first >, leaving b='x with no closing quote.
  EXPECT_TRUE(LoadError(QStringLiteral("<a b='x>y'/>")).startsWith("Error Unterminated value string"));
}

TEST(XMLReaderTest, AttributeForms) {
  TXMLDocument doc;
  // Accepts a value without an equals sign, single or double quotes, spaces around the equals
  // sign, and a bare name.
  LoadText(QStringLiteral("<m name\"v\" other 'w' flag empty=\"\" x = 'a&amp;b' />"), doc);
  const TXMLElement* m = doc.GetRootElement();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Name(), "m");
  EXPECT_EQ(m->Attributes().Values(QStringLiteral("name")), "v");
  EXPECT_EQ(m->Attributes().Values(QStringLiteral("other")), "w");
  // A bare name is kept with an empty value, whereas empty="" is not kept at all, because setting
  // an empty value removes an attribute.
  EXPECT_TRUE(m->Attributes().ContainsName(QStringLiteral("flag")));
  EXPECT_EQ(m->Attributes().Values(QStringLiteral("flag")), "");
  EXPECT_FALSE(m->Attributes().ContainsName(QStringLiteral("empty")));
  EXPECT_EQ(m->Attributes().Values(QStringLiteral("x")), "a&b");
  // A repeated attribute name keeps the last value.
  LoadText(QStringLiteral("<m a=\"1\" A=\"2\"/>"), doc);
  // The names match without regard to case, so one entry remains, with the later spelling and
  // value.
  EXPECT_EQ(Describe(doc), "Document(m[A=2])");
}

TEST(XMLReaderTest, ATagWithVeryManyAttributesReadsInLinearTime) {
  QString text = QStringLiteral("<m");
  for (int i = 0; i < 20000; ++i) text += QStringLiteral(" a%1=\"%1\"").arg(i);
  // Repeats a name from near the start, so the duplicate must be found among 20000 names and the
  // count must not grow. Comparing each new name with all earlier ones would take about 200
  // million comparisons.
  text += QStringLiteral(" a7=\"last\"/>");
  TXMLDocument doc;
  LoadText(text, doc);
  const TDictionary& attrs = doc.GetRootElement()->Attributes();
  EXPECT_EQ(attrs.Count(), 20000);
  EXPECT_EQ(attrs.Values(QStringLiteral("A19999")), "19999");
  EXPECT_EQ(attrs.Values(QStringLiteral("a7")), "last");
}

TEST(XMLReaderTest, EndTagsCloseWithoutRegardToCase) {
  TXMLDocument doc;
  // The element keeps the spelling of its start tag.
  LoadText(QStringLiteral("<Root><x/></root>"), doc);
  EXPECT_EQ(Describe(doc), "Document(Root(x))");
}

struct ErrorCase {
  const char* Input;
  const char* Expected;
};

TEST(XMLReaderTest, SyntaxErrorsNameTheirLineAndColumn) {
  // Errors about a complete token give the position just after it: </other> has 8 characters, so
  // the column is 9. Unterminated tokens are reported where they begin, as in "  <b" with column
  // 3. CR LF, LF and a lone CR each count as one line break, and lines and columns start at 1.
  const ErrorCase cases[] = {
      {"<Root>\r\n</other>", "Error Element start Root does not match element end other in line 2 col 9"},
      {"<a>\n<b></b>", "Error Unexpected end of document in line 2 col 8"},
      {"</a>", "Error Illegal element end in line 1 col 5"},
      {"<a>\r\n  <b", "Error Unterminated element in line 2 col 3"},
      {"<a>\r<!-- open", "Error Unterminated element in line 2 col 1"},
      {"<![CDATA[ x", "Error Unterminated element in line 1 col 1"},
      {"<?pi x", "Error Unterminated element in line 1 col 1"},
      {"<a>\n\n &bogus</a>", "Error Unterminated element in line 3 col 2"},
      {"<!DOCTYPE x", "Error Unterminated DTD in line 1 col 1"},
      {"<!DOCTYPE x [ <!ENTITY e 'v'>", "Error Unterminated internal DTD in line 1 col 1"},
      {"<a><!FOO></a>", "Error Unexpected entity in line 1 col 4"},
      {"<a =\"1\"/>", "Error Illegal attribute value definition in line 1 col 10"},
      {"<a \"1\"/>", "Error Illegal attribute value definition in line 1 col 9"},
      {"<a b=\"1\" \"2\"/>", "Error Illegal attribute value definition in line 1 col 15"},
  };
  for (const ErrorCase& c : cases) EXPECT_EQ(LoadError(QString::fromUtf8(c.Input)), c.Expected) << c.Input;
}

TEST(XMLReaderTest, AnErrorKeepsWhatWasBuiltSoFar) {
  TXMLDocument doc;
  EXPECT_THROW(LoadText(QStringLiteral("<a><b x=\"1\"/><c></a>"), doc), EKvXMLException);
  // Nodes are added while reading and not taken back on an error. Here </a> fails because c is
  // still open, and c stays in the tree. A caller that catches the exception holds a partial
  // document.
  EXPECT_EQ(Describe(doc), "Document(a(b[x=1] c))");
}

TEST(XMLReaderTest, CommentsAreDroppedAndInstructionsGoToTheDocument) {
  TXMLDocument doc;
  LoadText(QStringLiteral("<!-- head --><a><!-- x --><?pi data?><b/></a><!-- tail -->"), doc);
  // The instruction stands inside a but is attached to the document, after a, which was already
  // there. Its value is the complete text with the delimiters.
  EXPECT_EQ(Describe(doc), "Document(a(b) ?Instruction)");
  EXPECT_EQ(doc.Children(1)->Value(), "<?pi data?>");
}

TEST(XMLReaderTest, TheDeclarationSetsTheDocumentFieldsButNotTheDecoding) {
  TXMLDocument doc;
  // UTF-8 bytes after a UTF-8 mark, whatever the declaration says.
  LoadBytes(Utf8Bom() + QStringLiteral("<?xml version=\"1.1\" encoding=\"ISO-8859-1\" standalone='yes'?>"
                                       "<a t=\"\u00e9\u20ac\"/>")
                            .toUtf8(),
            doc);
  // The declared encoding is recorded as a field and has no effect on the decoding; the bytes were
  // already decoded according to the mark.
  EXPECT_EQ(doc.Version, "1.1");
  EXPECT_EQ(doc.Encoding, "ISO-8859-1");
  EXPECT_EQ(doc.StandAlone, "yes");
  // Just the declaration gets the name xml. Other instructions are named Instruction, as the style
  // sheet line below shows.
  EXPECT_EQ(doc.Children(0)->Name(), "xml");
  EXPECT_EQ(doc.GetRootElement()->Attributes().Values(QStringLiteral("t")), QStringLiteral("\u00e9\u20ac"));
  // "<?xml-stylesheet ...?>" is no declaration.
  LoadText(QStringLiteral("<?xml-stylesheet version=\"2\"?><a/>"), doc);
  // Loading has reset the 1.1 of the previous document, and the version in the style sheet
  // instruction is not taken over.
  EXPECT_EQ(doc.Version, "1.0");
  EXPECT_EQ(doc.Children(0)->Name(), "Instruction");
}

TEST(XMLReaderTest, DecodingFollowsTheByteOrderMark) {
  TXMLDocument doc;
  // No mark and not UTF-8: Windows-1252.
  LoadBytes(QByteArray("<a t=\"caf\xE9 \x80\"/>"), doc);
  // The byte E9 followed by a space is not valid UTF-8, which causes the fallback. Byte 80 is the
  // euro sign in Windows-1252 but a control code in ISO-8859-1, so it tells the two apart.
  EXPECT_EQ(doc.GetRootElement()->Attributes().Values(QStringLiteral("t")), QStringLiteral("caf\u00e9 \u20ac"));
  // UTF-16 little-endian with its mark.
  const QString text = QStringLiteral("<a t=\"\u4e2d\"/>");
  QByteArray utf16("\xFF\xFE", 2);
  // size() counts 16-bit units, hence the factor 2. The units are copied in the byte order of the
  // machine, which fits the mark on a little-endian one.
  utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  LoadBytes(utf16, doc);
  EXPECT_EQ(doc.GetRootElement()->Attributes().Values(QStringLiteral("t")), QStringLiteral("\u4e2d"));
  // Big-endian UTF-16 is not supported.
  EXPECT_THROW(LoadBytes(QByteArray("\xFE\xFF\0<\0a\0/\0>", 10), doc), EUnsupportedTextEncoding);
}

TEST(XMLReaderTest, DocumentTypeNamesTheDocumentAndNothingExternalIsResolved) {
  TXMLDocument doc;
  LoadText(QStringLiteral("<!DOCTYPE kv-dialog-presets>\r\n<presets/>"), doc);
  EXPECT_EQ(doc.Name(), "kv-dialog-presets");
  EXPECT_EQ(Describe(doc), "kv-dialog-presets(!DTD[kv-dialog-presets=] presets)");

  // The internal subset between the brackets is passed over as part of the DTD. The entity
  // declared in it is not registered, so the reference in foo is handled like any unknown one at
  // the start of a text.
  LoadText(QStringLiteral("<!DOCTYPE foo SYSTEM \"file:///etc/passwd\" [\n"
                          "  <!ENTITY xxe SYSTEM \"file:///etc/passwd\">\n]>\n"
                          "<foo>&xxe;</foo>"),
           doc);
  EXPECT_EQ(doc.Name(), "foo");
  EXPECT_EQ(Describe(*doc.GetRootElement()), "foo");  // the reference is dropped, never fetched
}

TEST(XMLReaderTest, TextLinesLoseOnlyTheWritersLineBreakAndIndentation) {
  TXMLDocument doc;
  LoadText(QStringLiteral("<a>\r\n\t\tkeep  \r\n\t  inner\r\n\t</a><b>\n\r x \n\r</b><c> <![CDATA[ <raw> ]]> </c>"),
           doc);
  // In a, one line break after the start tag goes, while the tabs that follow belong to the text;
  // at the end both break and tabs go. LF CR counts as a break as well, and the spaces around x
  // remain. White space alone gives no node, so c has one child: the CDATA section, kept as text
  // with its markers.
  EXPECT_EQ(Describe(doc), "Document(a(\"\t\tkeep  \r\n\t  inner\") b(\" x \") c(\"<![CDATA[ <raw> ]]>\"))");
}

TEST(XMLReaderTest, NestingIsBounded) {
  auto nested = [](int Depth) {
    return QString(QStringLiteral("<a>")).repeated(Depth) + QString(QStringLiteral("</a>")).repeated(Depth);
  };
  TXMLDocument doc;
  // Exactly at the limit, both reading and writing must still succeed.
  LoadText(nested(MaxXMLNestingDepth), doc);
  const QString text = TXMLFiler::SaveToString(doc);  // the deepest accepted tree also writes
  TXMLDocument back;
  LoadText(text, back);
  EXPECT_EQ(Describe(*back.GetRootElement()), Describe(*doc.GetRootElement()));

  const QString error = LoadError(QStringLiteral("\n") + nested(100000));
  EXPECT_EQ(error, QStringLiteral("Error Elements nested deeper than %1 levels in line 2 col %2")
                       .arg(MaxXMLNestingDepth)
                       .arg(3 * (MaxXMLNestingDepth + 1) + 1));
}

TEST(XMLReaderTest, EmptyInputGivesAnEmptyDocument) {
  TXMLDocument doc;
  new TXMLElement(&doc, QStringLiteral("old"));
  LoadText(QString(), doc);
  // The old child is gone even though the input had nothing to put in its place.
  EXPECT_EQ(doc.ChildCount(), 0);
  LoadText(QStringLiteral(" \r\n\t "), doc);
  // White space outside the root element creates no text node.
  EXPECT_EQ(doc.ChildCount(), 0);
}

TEST(XMLParserTest, TokensAndPositions) {
  QByteArray data("<?xml version=\"1.0\"?>\r\n<a x=\"1\">t &amp; u<b/>\r</a>\n<!-- c -->");
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  TXMLParser parser;
  parser.SetInputStream(buffer);
  // The buffer ends with a zero character as an end mark.
  EXPECT_EQ(parser.Buffer().back(), QChar(0));
  // White space between tags gives no token, and a text token arrives with its references already
  // decoded. At the end of the input ReadToken returns toNone with an empty token.
  const std::pair<TXMLTokenKind, const char*> expected[] = {
      {toInstruction, "<?xml version=\"1.0\"?>"},
      {toElement, "<a x=\"1\">"},
      {toText, "t & u"},
      {toEmptyElement, "<b/>"},
      {toElementEnd, "</a>"},
      {toComment, "<!-- c -->"},
      {toNone, ""},
  };
  for (const auto& [kind, token] : expected) {
    EXPECT_EQ(parser.ReadToken(), kind);
    EXPECT_EQ(parser.Token(), QString::fromUtf8(token));
    if (kind == toElementEnd) {
      EXPECT_EQ(parser.ExtractNameAttribute(), "a");
      EXPECT_EQ(parser.Position().Line, 3);
      EXPECT_EQ(parser.Position().Col, 5);
    }
  }
}

// --- files --------------------------------------------------------------------------

TEST(XMLFilerTest, SaveToFileWritesUtf8WithMarkAndCrLf) {
  kyx::test::TempDir dir;
  TXMLDocument doc;
  auto* root = new TXMLElement(&doc, QStringLiteral("r"));
  root->Attributes().SetValues(QStringLiteral("v"), QStringLiteral("\u00e9"));
  const QString file = dir.File(QStringLiteral("out.xml"));
  TXMLFiler::SaveToFile(file, doc);
  // The file is compared as raw bytes: mark first, CR LF after each line, and the accented letter
  // as the two bytes C3 A9.
  EXPECT_EQ(dir.Read(QStringLiteral("out.xml")),
            Utf8Bom() + QByteArray("<?xml version=\"1.0\"?>\r\n<!DOCTYPE Document>\r\n<r v=\"\xC3\xA9\"/>\r\n"));
  TXMLDocument back;
  TXMLFiler::LoadFromFile(file, back);
  EXPECT_EQ(Describe(*back.GetRootElement()), "r[v=\u00e9]");

  // A document that gives no line leaves an empty file, as the buffered text file does.
  TXMLDocument empty;
  // Without children and without the declaration there is nothing to write, and then not even the
  // byte order mark goes into the file.
  empty.EmitDocType = false;
  TXMLFiler::SaveToFile(file, empty);
  EXPECT_EQ(dir.Read(QStringLiteral("out.xml")), QByteArray());
}

TEST(XMLFilerTest, AFailedSaveLeavesTheOldFileWhole) {
  kyx::test::TempDir dir;
  const QString file = dir.Write(QStringLiteral("keep.xml"), QByteArray("old content"));
  TXMLDocument doc;
  TXMLElement* node = &doc;
  // The <= makes one level more than the limit, so saving fails because of the tree and not
  // because of the file.
  for (int i = 0; i <= MaxXMLNestingDepth; ++i) node = new TXMLElement(node, QStringLiteral("n"));
  EXPECT_THROW(TXMLFiler::SaveToFile(file, doc), EKvXMLException);
  // The old content must survive, so the target may not be emptied before the whole document has
  // been turned into text.
  EXPECT_EQ(dir.Read(QStringLiteral("keep.xml")), QByteArray("old content"));
}

TEST(XMLFilerTest, FileErrorsNameTheFile) {
  kyx::test::TempDir dir;
  TXMLDocument doc;
  const QString missing = dir.File(QStringLiteral("missing.xml"));
  try {
    TXMLFiler::LoadFromFile(missing, doc);
    FAIL() << "no exception";
  } catch (const EFileStreamError& e) {
    EXPECT_TRUE(e.Message().contains(missing));
  }
  // A missing parent folder is not created but reported as a file error. Loading from a path that
  // is a folder gives the same exception type.
  EXPECT_THROW(TXMLFiler::SaveToFile(dir.Path() + QStringLiteral("/no/such/folder/x.xml"), doc), EFileStreamError);
  EXPECT_THROW(TXMLFiler::LoadFromFile(dir.Path(), doc), EFileStreamError);
  // A file that is no well-formed document (a damaged template or preset file).
  const QString damaged = dir.Write(QStringLiteral("Surround.xml"), "<?xml version=\"1.0\"?>\r\n<a><b></a>\r\n");
  try {
    TXMLFiler::LoadFromFile(damaged, doc);
    FAIL() << "no exception";
  } catch (const EKvXMLException& e) {
    // LoadFromFile puts the file name in front of the reader's message but keeps the exception
    // type, so callers can tell damaged content from a file that cannot be opened.
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot read file \"%1\". Error ").arg(damaged))) << e.Message().toStdString();
    // The mismatch is found at </a> on the second line, because b is still open there.
    EXPECT_TRUE(e.Message().contains(QStringLiteral(" in line 2 col "))) << e.Message().toStdString();
  }
}
