/*
 * Turns XML text into a TXMLDocument tree and a tree back into text. Loading runs from TXMLFiler
 * through TXMLReader, which pulls tokens from a TXMLParser one at a time and hangs nodes under the
 * innermost open element. Saving runs through TXMLWriter, which walks the tree recursively and
 * emits whole lines. The parser keeps one current token, and the extraction methods read that
 * token, so they must be called before the next ReadToken. Text trimming in the reader and the
 * line layout of the writer mirror each other, so a change to one needs the matching change in the
 * other.
 */
#include "XML/XMLFilers.h"

#include "Platform/Rtl/RegularFiles.h"
#include "World/ClassEx.h"
#include "World/Dictionaries.h"
#include "World/TextStrm.h"

#include <QFile>
#include <QIODevice>
#include <QSet>
#include <algorithm>
#include <climits>

namespace kyx {

namespace {

const QString SErrorInLine = QStringLiteral("Error %s in line %d col %d");
const QString SUnterminatedElement = QStringLiteral("Unterminated element");
const QString SUnterminatedDTD = QStringLiteral("Unterminated DTD");
const QString SUnterminatedInternalDTD = QStringLiteral("Unterminated internal DTD");
const QString SUnexpectedEntity = QStringLiteral("Unexpected entity");
const QString SIllegalAttributeValue = QStringLiteral("Illegal attribute value definition");
const QString SUnterminatedValueString = QStringLiteral("Unterminated value string");
const QString SIllegalElementEnd = QStringLiteral("Illegal element end");
const QString SElementMismatch = QStringLiteral("Element start %s does not match element end %s");
const QString SUnexpectedEndOfDocument = QStringLiteral("Unexpected end of document");
const QString SNestedTooDeeply = QStringLiteral("Elements nested deeper than %d levels");
const QString SDocumentTooLarge = QStringLiteral("Document too large");

// Character counts that ExtractAttributes cuts from the two ends of a token. With {1, 2} the token
// <a b="1"/> leaves a b="1".
struct TTokenDelimiters {
  int Opening;
  int Closing;
};

// Indexed by TXMLTokenKind.
constexpr TTokenDelimiters TokenDelimiters[] = {
    {0, 0},  // toNone
    {1, 1},  // toElement
    {1, 2},  // toEmptyElement
    {2, 1},  // toElementEnd
    {4, 3},  // toComment
    {2, 2},  // toInstruction
    {0, 0},  // toText
    {9, 3},  // toCData
    {1, 1},  // toEntityRef
    {9, 2},  // toDTD
    {2, 1},  // toEntity
    {2, 1},  // toNotation
};

// The table is indexed directly by the enum value, so it needs one row for each kind up to
// toNotation, in the order of the enum. A kind added after toNotation needs a row and a new bound
// here.
const TTokenDelimiters& DelimitersOf(TXMLTokenKind Kind) {
  KYX_ASSERT(Kind <= toNotation, "Unknown XML token kind");
  return TokenDelimiters[Kind];
}

// Code 0 is not white space here, so a zero character inside the input begins a text token instead
// of being skipped. IsBlankOrControl does include it, so TrimTextLine strips it at the edges.
inline bool IsWhite(QChar C) { return C.unicode() >= 1 && C.unicode() <= 32; }
inline bool IsBlankOrControl(QChar C) { return C.unicode() <= 32; }
inline bool IsLineBreakChar(QChar C) { return C == u'\r' || C == u'\n'; }

// The five named entities that make an "&" the start of ordinary text.
constexpr QStringView NamedEntities[] = {u"&amp;", u"&gt;", u"&lt;", u"&apos;", u"&quot;"};

// Removes the line break and indentation that the writer puts around a text line: at the
// start, blank and control characters up to and including the first line break (or up to
// the first other character); at the end the same backwards.
QString TrimTextLine(const QString& Text) {
  // At most one line break goes at each end, and whatever lies beyond it stays. CR LF, two spaces,
  // "abc", CR LF gives "abc" with its two spaces still in front, because the forward scan stops
  // right after the first break. Text without a break loses all blanks at both ends.
  const qsizetype n = Text.size();
  qsizetype first = 0;
  while (first < n && IsBlankOrControl(Text[first])) {
    const QChar c = Text[first];
    ++first;
    if (IsLineBreakChar(c)) {
      // Two different break characters in a row count as one break, so CR LF goes as a whole. Two
      // LFs are two breaks, and the second stays in the text.
      if (first < n && IsLineBreakChar(Text[first]) && Text[first] != c) ++first;
      break;
    }
  }
  qsizetype last = n;  // one past the last character kept
  // The bound is first, not 0, so text of nothing but blanks ends with last equal to first and
  // gives an empty string.
  while (last > first && IsBlankOrControl(Text[last - 1])) {
    const QChar c = Text[last - 1];
    --last;
    if (IsLineBreakChar(c)) {
      if (last > first && IsLineBreakChar(Text[last - 1]) && Text[last - 1] != c) --last;
      break;
    }
  }
  return Text.mid(first, last - first);
}

}  // namespace

int XMLTokenOpeningLength(TXMLTokenKind Kind) { return DelimitersOf(Kind).Opening; }
int XMLTokenClosingLength(TXMLTokenKind Kind) { return DelimitersOf(Kind).Closing; }

// --- TXMLParser ---------------------------------------------------------------------

TXMLParser::TXMLParser() { FBuffer = QString(QChar(u'\0')); }

TXMLParser::~TXMLParser() = default;

void TXMLParser::SetInputStream(QIODevice& Input) {
  QString data;
  LoadStringFromStream(Input, data);
  // Positions are int and run up to FBufLen + 1, one past the last character, so the length must
  // stay below INT_MAX with room for that. The check comes before any member changes.
  if (data.size() > INT_MAX - 2) throw EKvXMLException(SDocumentTooLarge);
  FBufLen = static_cast<int>(data.size());
  FBuffer = std::move(data);
  // The closing zero character is not counted in FBufLen, so AtEnd and Find treat the input as
  // ending before it.
  FBuffer.append(QChar(u'\0'));
  FCurPos = 1;
  FToken.clear();
  FTokenKind = toNone;
}

// Pos counts from 1. The whole of S must fit before the end of the input, so a delimiter cut off
// by the end does not match.
bool TXMLParser::LookingAt(int Pos, QStringView S, bool IgnoreCase) const {
  if (Pos < 1 || Pos - 1 + S.size() > FBufLen) return false;
  const QStringView here = QStringView(FBuffer).mid(Pos - 1, S.size());
  return IgnoreCase ? SameText(here, S) : here == S;
}

int TXMLParser::Find(QStringView S, int From) const {
  KYX_ASSERT(!S.isEmpty(), "Search for an empty string");
  // The view is limited to FBufLen to leave out the closing zero character. Positions count from 1
  // and string indexes from 0, which frees 0 to mean "absent".
  const qsizetype i = QStringView(FBuffer).left(FBufLen).indexOf(S, From - 1);
  return i < 0 ? 0 : static_cast<int>(i) + 1;
}

// To is the position of the last character taken: From 1 and To 3 copy three characters and leave
// the current position at 4.
void TXMLParser::TakeToken(int From, int To, TXMLTokenKind Kind) {
  FToken = FBuffer.mid(From - 1, To - From + 1);
  FCurPos = To + 1;
  FTokenKind = Kind;
}

// Skips white space, then chooses the token kind by the next one or two characters. Each branch
// looks for its end before TakeToken moves FCurPos, so an "unterminated" error reports where the
// token starts, not where the input ran out.
TXMLTokenKind TXMLParser::ReadToken() {
  FToken.clear();
  // White space before markup is dropped, but white space before text belongs to the text, so its
  // start is remembered. In <a> x</a> the text token is " x", while blanks alone between two tags
  // give no token.
  const int textStart = FCurPos;
  while (!AtEnd(FCurPos) && IsWhite(At(FCurPos))) ++FCurPos;
  if (AtEnd(FCurPos)) {
    FTokenKind = toNone;
    return FTokenKind;
  }

  bool isText = false;
  const QChar c = At(FCurPos);
  if (c == u'&') {
    // Only an "&" that opens a token is tested. One further inside a text run stays in the run,
    // which is cut only at "<".
    isText = std::any_of(std::begin(NamedEntities), std::end(NamedEntities),
                         [this](QStringView E) { return LookingAt(FCurPos, E, true); });
    if (!isText) {
      const int semi = Find(u";", FCurPos);
      if (semi == 0) Error(SUnterminatedElement);
      TakeToken(FCurPos, semi, toEntityRef);
    }
  } else if (c == u'<' && !AtEnd(FCurPos + 1) && At(FCurPos + 1) == u'!') {
    if (LookingAt(FCurPos, u"<!--", false)) {
      const int end = Find(u"-->", FCurPos);
      if (end == 0) Error(SUnterminatedElement);
      // Find gives the position of the first character of "-->", so its last one is at end + 2.
      // For <!--a--> at position 1 the match is at 6 and the token ends at 8.
      TakeToken(FCurPos, end + 2, toComment);
    } else if (LookingAt(FCurPos, u"<![CDATA[", true)) {
      const int end = Find(u"]]>", FCurPos);
      if (end == 0) Error(SUnterminatedElement);
      TakeToken(FCurPos, end + 2, toCData);
      FToken = RestoreXMLReservedChars(FToken);
    } else if (LookingAt(FCurPos, u"<!DOCTYPE", true)) {
      int p = FCurPos;
      while (!AtEnd(p) && At(p) != u'>' && At(p) != u'[') ++p;
      if (AtEnd(p)) Error(SUnterminatedDTD);
      // Whichever of ">" and "[" comes first decides the form. After a "[" the declaration ends
      // only at "]" directly followed by ">", so the ">" of a declaration inside the brackets does
      // not end it.
      if (At(p) == u'[') {
        const int end = Find(u"]>", p);
        if (end == 0) Error(SUnterminatedInternalDTD);
        p = end + 1;
      }
      TakeToken(FCurPos, p, toDTD);
    } else {
      Error(SUnexpectedEntity);
    }
  } else if (c == u'<' && !AtEnd(FCurPos + 1) && At(FCurPos + 1) == u'?') {
    const int end = Find(u"?>", FCurPos);
    if (end == 0) Error(SUnterminatedElement);
    TakeToken(FCurPos, end + 1, toInstruction);
  } else if (c == u'<') {
    // Only double quotes protect a ">" inside a tag.
    bool inQuotes = false;
    int p = FCurPos + 1;
    while (!AtEnd(p) && (inQuotes || At(p) != u'>')) {
      if (At(p) == u'"') inQuotes = !inQuotes;
      ++p;
    }
    if (AtEnd(p)) Error(SUnterminatedElement);
    // The tag includes both angle brackets, so tag[1] is the first character inside and tag[size -
    // 2] the last. In <a/> the slash is at index 2, size - 2, which makes an empty element; in
    // </a> it is at index 1, which makes an end tag.
    const QString tag = FBuffer.mid(FCurPos - 1, p - FCurPos + 1);
    TXMLTokenKind kind = toElement;
    if (tag.size() >= 2 && tag[tag.size() - 2] == u'/')
      kind = toEmptyElement;
    else if (tag.size() >= 2 && tag[1] == u'/')
      kind = toElementEnd;
    TakeToken(FCurPos, p, kind);
  } else {
    isText = true;
  }

  if (isText) {
    // The text runs from the remembered start, so the white space skipped above belongs
    // to it, up to the next "<" or the end.
    int end = Find(u"<", FCurPos);
    // With no further "<" the text runs to the end of the input. The end is exclusive here, one
    // past the last character.
    if (end == 0) end = FBufLen + 1;
    // With extraction off, the token stays empty from the clearing at the top, yet the position
    // still moves past the text.
    if (FExtractTextTokens)
      FToken = RestoreXMLReservedChars(FBuffer.mid(textStart - 1, end - textStart));
    FCurPos = end;
    FTokenKind = toText;
  }
  return FTokenKind;
}

// Reads the tag body word by word. The first word is the tag name; each later word adds an
// attribute with an empty value and makes it pending, and the next quoted string fills it. The
// body a b="1" c gives the tag name a, b with value 1, and c left empty. TagName is cleared at the
// start, but entries already in Attributes stay.
void TXMLParser::ExtractAttributes(QString& TagName, TDictionary& Attributes) {
  KYX_ASSERT(FTokenKind == toElement || FTokenKind == toEmptyElement || FTokenKind == toInstruction,
             "ExtractAttributes needs a start, empty or instruction token");
  const TTokenDelimiters& d = DelimitersOf(FTokenKind);
  // The delimiters can count more than the token holds: <?> has 3 characters against 2 + 2. The
  // lower bound of 0 matters because mid takes a length of -1 as "up to the end".
  const QString body = FToken.mid(d.Opening, std::max<qsizetype>(0, FToken.size() - d.Opening - d.Closing));
  const qsizetype n = body.size();
  TagName.clear();
  bool haveTagName = false;
  int pending = -1;  // index of the attribute that waits for its value
  // Names met in this tag, case-folded: only a repeated name needs the (linear) search for
  // its earlier entry, so a tag with very many attributes still reads in linear time.
  QSet<QString> seen;
  for (int k = 0; k < Attributes.Count(); ++k) seen.insert(Attributes.Names(k).toCaseFolded());
  qsizetype i = 0;
  while (i < n) {
    const QChar c = body[i];
    if (IsWhite(c)) {
      ++i;
    } else if (c == u'=') {
      // A filled value resets pending, so b="1"="2" raises at the second "=". ReadToken has
      // already moved past the tag, so errors raised in this method report the position just after
      // it.
      if (pending < 0) Error(SIllegalAttributeValue);
      ++i;
    } else if (c == u'"' || c == u'\'') {
      if (pending < 0) Error(SIllegalAttributeValue);
      // The value ends at the same kind of quote that opened it, so the other kind may occur
      // inside. Entities are decoded only after the end is found, so an &quot; in the value cannot
      // close it.
      const qsizetype close = body.indexOf(c, i + 1);
      if (close < 0) Error(SUnterminatedValueString);
      Attributes.ForceValueAtIndex(pending, RestoreXMLReservedChars(body.mid(i + 1, close - i - 1)));
      pending = -1;
      i = close + 1;
    } else {
      // A word runs up to white space, "=" or a quote.
      qsizetype j = i;
      while (j < n && !IsWhite(body[j]) && body[j] != u'=' && body[j] != u'"' && body[j] != u'\'') ++j;
      const QString word = body.mid(i, j - i);
      if (!haveTagName) {
        TagName = word;
        haveTagName = true;
      } else {
        // A repeated name replaces the earlier entry.
        const QString folded = word.toCaseFolded();
        // The earlier entry must go before the new one is added, because pending is an index and a
        // later deletion could shift it. As entries keep the order of adding, x, y, x ends as y,
        // x.
        if (seen.contains(folded))
          Attributes.DeleteValue(word);
        else
          seen.insert(folded);
        pending = Attributes.AddNameValue(word, QString());
      }
      i = j;
    }
  }
}

QString TXMLParser::ExtractNameAttribute() const {
  const qsizetype n = FToken.size();
  // Skips "</", or the whole token when it is shorter. White space around the name is left out
  // too, so </ b > gives "b".
  qsizetype i = std::min<qsizetype>(2, n);
  while (i < n && IsWhite(FToken[i])) ++i;
  qsizetype j = i;
  while (j < n && !IsWhite(FToken[j]) && FToken[j] != u'>') ++j;
  return FToken.mid(i, j - i);
}

TXMLPosition TXMLParser::Position() const {
  TXMLPosition result;
  const int stop = std::min(FCurPos, FBufLen + 1);
  for (int i = 1; i < stop; ++i) {
    const QChar c = At(i);
    if (c == u'\r') {
      if (i + 1 < stop && At(i + 1) == u'\n') ++i;
      ++result.Line;
      result.Col = 1;
    } else if (c == u'\n') {
      ++result.Line;
      result.Col = 1;
    } else {
      ++result.Col;
    }
  }
  return result;
}

void TXMLParser::Error(const QString& Msg) const {
  const TXMLPosition p = Position();
  throw EKvXMLException(Format(SErrorInLine, {Msg, p.Line, p.Col}));
}

// --- TXMLReader ---------------------------------------------------------------------

TXMLReader::TXMLReader() = default;
TXMLReader::~TXMLReader() = default;

void TXMLReader::LoadFromFile(const QString& FileName, TXMLDocument& Doc) {
  QFile file;
  QString error;
  if (!OpenRegularFile(file, FileName, error))
    throw EFileStreamError(Format(u"Cannot open file \"%s\". %s", {FileName, error}));
  try {
    LoadFromStream(file, Doc);
  } catch (const EKvXMLException& E) {
    // The user learns which file holds the error (a template or preset file, a project).
    throw EKvXMLException(Format(u"Cannot read file \"%s\". %s", {FileName, E.Message()}));
  }
}

void TXMLReader::LoadFromStream(QIODevice& Input, TXMLDocument& Doc) {
  // The destructor runs on a normal return and on an exception alike, so outside a load Parser()
  // and Document() return nullptr and no pointer to the caller's document is kept.
  struct TLoadScope {
    TXMLReader& Reader;
    ~TLoadScope() {
      Reader.FParser.reset();
      Reader.FCurrent = nullptr;
      Reader.FDocument = nullptr;
    }
  } scope{*this};
  FDocument = &Doc;
  FDocument->Clear();
  FCurrent = FDocument;
  // The scope above does not reset the depth, and a load that failed inside open elements leaves
  // it above 0.
  FDepth = 0;
  FParser = std::make_unique<TXMLParser>();
  FParser->SetInputStream(Input);
  BuildTree();
}

// FCurrent is the innermost open element, or the document when none is open, and FDepth is the
// number of open elements; the two must change together. For <a><b/></a>, a becomes current at
// depth 1, b is added below it without changing either, and the end tag goes back to the document
// at depth 0.
void TXMLReader::BuildTree() {
  TXMLParser& parser = *FParser;
  for (;;) {
    const TXMLTokenKind kind = parser.ReadToken();
    switch (kind) {
      case toElement:
      case toEmptyElement: {
        // The test comes before the node is made, so with MaxXMLNestingDepth elements open even an
        // empty element is refused.
        if (FDepth >= MaxXMLNestingDepth) parser.Error(Format(SNestedTooDeeply, {MaxXMLNestingDepth}));
        // The node joins the tree before its attributes are read, so when ExtractAttributes
        // raises, the document already owns it and it does not leak.
        auto* element = new TXMLElement(FCurrent, QString());  // owned by FCurrent
        QString tagName;
        parser.ExtractAttributes(tagName, element->Attributes());
        element->SetName(tagName);
        if (kind == toElement) {
          FCurrent = element;
          ++FDepth;
        }
        break;
      }
      case toElementEnd: {
        const QString name = parser.ExtractNameAttribute();
        // This must come before the name comparison: a cleared document is named "Document", so a
        // stray </Document> would match it and move FCurrent above the root.
        if (FCurrent == FDocument) parser.Error(SIllegalElementEnd);
        // Names compare without regard to case, so <A></a> is accepted.
        if (!SameText(FCurrent->Name(), name))
          parser.Error(Format(SElementMismatch, {FCurrent->Name(), name}));
        FCurrent = FCurrent->Parent();
        --FDepth;
        break;
      }
      // No node is made for these, so a document that is loaded and saved again comes out without
      // them.
      case toComment:
      case toEntityRef:
        break;
      case toInstruction:
        AddInstruction();
        break;
      case toText:
      case toCData:
        AddText(parser.Token());
        break;
      case toDTD:
        AddDTD();
        break;
      case toNone:
        if (FCurrent != FDocument) parser.Error(SUnexpectedEndOfDocument);
        return;
      default:
        KYX_ASSERT(false, "Unexpected XML token kind");
    }
  }
}

void TXMLReader::AddText(const QString& Text) {
  // Trimming takes off the line break the writer puts on each side of a text line, so repeated
  // loading and saving does not pile up empty lines.
  new TXMLElement(FCurrent, TrimTextLine(Text), QString(), xtText);  // owned by FCurrent
}

void TXMLReader::AddInstruction() {
  const QString& token = FParser->Token();
  // The parent is the document and not FCurrent, so an instruction found inside an element still
  // becomes a child of the root.
  auto* node = new TXMLElement(FDocument, token, QStringLiteral("Instruction"), xtInstruction);
  // The size test makes token[5] valid. That character must end the name: in <?xml-stylesheet
  // ...?> it is "-", so the node keeps the name "Instruction" and gets no attributes.
  if (token.size() > 5 && SameText(QStringView(token).left(5), u"<?xml") &&
      (IsWhite(token[5]) || token[5] == u'?')) {
    QString name;
    FParser->ExtractAttributes(name, node->Attributes());
    node->SetName(name);
    const TDictionary& attrs = node->Attributes();
    const QString version = attrs.Values(QStringLiteral("version"));
    const QString standAlone = attrs.Values(QStringLiteral("standalone"));
    const QString encoding = attrs.Values(QStringLiteral("encoding"));
    // An absent or empty attribute leaves the value that Clear has set, so the version stays "1.0"
    // when the declaration gives none.
    if (!version.isEmpty()) FDocument->Version = version;
    if (!standAlone.isEmpty()) FDocument->StandAlone = standAlone;
    if (!encoding.isEmpty()) FDocument->Encoding = encoding;
  }
}

void TXMLReader::AddDTD() {
  const QString& token = FParser->Token();
  auto* node = new TXMLElement(FDocument, token, QStringLiteral("DTD"), xtDTD);
  // From <!DOCTYPE Foo [...]> this leaves " Foo [...]>", which is cut at the bracket and trimmed
  // to "Foo". Without a bracket only the final ">" has to go.
  QString name = token.mid(XMLTokenOpeningLength(toDTD));
  const qsizetype bracket = name.indexOf(u'[');
  if (bracket >= 0)
    name.truncate(bracket);
  else
    name.chop(1);
  name = Trim(name);
  const auto white = std::find_if(name.cbegin(), name.cend(), IsWhite);
  // Only the first word is the name. Anything after it, such as a public identifier, remains just
  // in the node's value.
  name.truncate(white - name.cbegin());
  if (!name.isEmpty()) node->Attributes().AddNameValue(name, QString());
  // An empty name is stored as well, and WriteXMLDocument then writes no document type line.
  FDocument->SetName(name);
}

// --- TXMLWriter ---------------------------------------------------------------------

TXMLWriter::TXMLWriter(TTextStream* Stream) : FOutput(Stream) {
  KYX_ASSERT(Stream != nullptr, "TXMLWriter needs an output stream");
}

// Only tag lines are indented. TrimTextLine keeps blanks that follow a line break, so tabs put
// before a text line would become part of the text at the next load and grow with each save.
void TXMLWriter::WriteTagLine(const QString& Line) {
  if (FIndentTags && FIndent > 0)
    FOutput->WriteLine(QString(FIndent, QChar(u'\t')) + Line);
  else
    FOutput->WriteLine(Line);
}

void TXMLWriter::WriteXMLDocument(TXMLDocument& Doc) {
  FDocument = &Doc;
  FLowercaseTags = !Doc.CaseSensitiveTags;
  FIndentTags = Doc.IndentTags;
  // An exception from WriteElement leaves FIndent raised, so each document starts again from 0.
  FIndent = 0;
  if (Doc.EmitDocType) {
    QString decl = QStringLiteral("<?xml version=\"") + Doc.Version + u'"';
    if (!Doc.Encoding.isEmpty()) decl += QStringLiteral(" encoding=\"") + Doc.Encoding + u'"';
    if (!Doc.StandAlone.isEmpty()) decl += QStringLiteral(" standalone=\"") + Doc.StandAlone + u'"';
    decl += QStringLiteral("?>");
    FOutput->WriteLine(decl);
    if (!Doc.Name().isEmpty()) FOutput->WriteLine(QStringLiteral("<!DOCTYPE ") + Doc.Name() + u'>');
  }
  for (int i = 0; i < Doc.ChildCount(); ++i) {
    TXMLElement& child = *Doc.Children(i);
    switch (child.ElementType()) {
      case xtElement:
        WriteElement(child);
        break;
      case xtComment:
        FOutput->WriteLine(child.Value());
        break;
      case xtText:
        FOutput->WriteLine(ConvertXMLReservedChars(child.Value(), false));
        break;
      default:  // the declaration and document type lines stand for instructions and DTDs
        break;
    }
  }
}

void TXMLWriter::WriteElement(TXMLElement& Element) {
  KYX_ASSERT(Element.ElementType() == xtElement, "WriteElement needs an element node");
  // FIndent counts the open elements even when indentation is off. The reader applies the same
  // limit, so the writer does not refuse the nesting of a loaded document.
  if (FIndent >= MaxXMLNestingDepth) throw EKvXMLException(Format(SNestedTooDeeply, {MaxXMLNestingDepth}));
  const QString tag = FLowercaseTags ? LowerCase(Element.Name()) : Element.Name();
  QString attributes;
  const TDictionary& attrs = Element.Attributes();
  for (int i = 0; i < attrs.Count(); ++i) {
    attributes += u' ';
    attributes += attrs.Names(i);
    attributes += QStringLiteral("=\"");
    // Low control characters are written as references here, a line feed as &#xA;, so a value
    // stays on its tag's line. Text nodes pass false and keep their line breaks as they are.
    attributes += ConvertXMLReservedChars(attrs.ValueFromIndex(i), true);
    attributes += u'"';
  }
  if (Element.ChildCount() == 0 && Element.Value().isEmpty()) {
    WriteTagLine(u'<' + tag + attributes + QStringLiteral("/>"));
    return;
  }
  WriteTagLine(u'<' + tag + attributes + u'>');
  ++FIndent;
  for (int i = 0; i < Element.ChildCount(); ++i) {
    TXMLElement& child = *Element.Children(i);
    switch (child.ElementType()) {
      case xtElement:
        // The call is virtual, so an override in a derived writer also receives the nested
        // elements.
        WriteElement(child);
        break;
      case xtComment:
        FOutput->WriteLine(child.Value());
        break;
      case xtText:
        FOutput->WriteLine(ConvertXMLReservedChars(child.Value(), false));
        break;
      case xtCDATA:
        FOutput->WriteLine(QStringLiteral("<![CDATA["));
        FOutput->WriteLine(ConvertXMLReservedChars(child.Value(), false));
        FOutput->WriteLine(QStringLiteral("]]>"));
        break;
      default:
        break;
    }
  }
  // Lowered before the end tag is written, so that the end tag lines up with its start tag.
  --FIndent;
  WriteTagLine(QStringLiteral("</") + tag + u'>');
}

// --- TXMLFiler ----------------------------------------------------------------------

void TXMLFiler::LoadFromFile(const QString& FileName, TXMLDocument& Doc) {
  TXMLReader reader;
  reader.LoadFromFile(FileName, Doc);
}

void TXMLFiler::WriteDocument(TTextStream& Output, TXMLDocument& Doc) {
  TXMLWriter writer(&Output);
  writer.WriteXMLDocument(Doc);
}

QString TXMLFiler::SaveToString(TXMLDocument& Doc) {
  TBufListText output;
  WriteDocument(output, Doc);
  return output.GetAsString();
}

void TXMLFiler::SaveToFile(const QString& FileName, TXMLDocument& Doc) {
  // The whole text is made first, so an error while writing the document leaves the file
  // as it was; the file is then replaced in one step.
  const QString text = SaveToString(Doc);
  QByteArray bytes;
  // The text is empty only when EmitDocType is off and no child of the document gives a line. The
  // mark is then left out too, and the file has a length of 0.
  if (!text.isEmpty()) {
    // The bytes are UTF-8 whatever Doc.Encoding says. The mark in front tells SetInputStream how
    // to decode them, since it does not look at the declaration.
    const QByteArray utf8 = text.toUtf8();
    bytes.reserve(cUtf8BomLength + utf8.size());
    bytes.append(reinterpret_cast<const char*>(Utf8TextEncodingBom.data()), cUtf8BomLength);
    bytes.append(utf8);
  }
  ReplaceFileBytes(FileName, bytes);
}

}  // namespace kyx
