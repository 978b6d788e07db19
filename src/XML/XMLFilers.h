// Reading and writing the system's XML files: a small lenient tokenizer, the reader that
// builds a TXMLDocument from its tokens, the writer with the system's exact layout, and the
// filer that loads and saves files and strings.
#pragma once

#include "Platform/Rtl/SysUtils.h"
#include "XML/KvXMLDOM.h"

#include <QString>
#include <cstdint>
#include <memory>

class QIODevice;

namespace kyx {

class TTextStream;
class TDictionary;

// Every syntax error of a load: "Error <message> in line <n> col <n>".
KYX_EXCEPTION_CLASS(EKvXMLException, Exception)

enum TXMLTokenKind : uint8_t {
  toNone,          // end of input
  toElement,       // start tag
  toEmptyElement,  // self-closing tag
  toElementEnd,    // end tag
  toComment,
  toInstruction,   // processing instruction
  toText,          // character data
  toCData,         // CDATA section
  toEntityRef,     // entity reference
  toDTD,           // document type declaration
  toEntity,        // never produced
  toNotation       // never produced
};

// Characters of a token kind's opening and closing delimiters.
int XMLTokenOpeningLength(TXMLTokenKind Kind);
int XMLTokenClosingLength(TXMLTokenKind Kind);

// Line and column of a position of the input, both counting from 1.
struct TXMLPosition {
  int Line = 1;
  int Col = 1;
};

// Cuts decoded XML text into tokens. White space is every character with a code from 1 to 32.
class TXMLParser : public TObject {
public:
  TXMLParser();
  ~TXMLParser() override;

  // Decodes the rest of Input by its byte order mark (no mark: UTF-8 when valid, else
  // Windows-1252; UTF-8 and UTF-16 little-endian marks are honoured; any other mark raises
  // EUnsupportedTextEncoding); the encoding named in the XML declaration is not used. The
  // position goes to the start and the token is cleared.
  void SetInputStream(QIODevice& Input);
  // Reads the next token; toNone at the end of the input. Raises EKvXMLException.
  TXMLTokenKind ReadToken();
  // On a start, empty or instruction token: the tag name and the attributes. An attribute
  // that is only a name is kept with an empty value; a quoted empty value removes it.
  void ExtractAttributes(QString& TagName, TDictionary& Attributes);
  // On an end tag: the name after "</".
  QString ExtractNameAttribute() const;

  // The input followed by one character of code 0.
  const QString& Buffer() const { return FBuffer; }
  // Current position, 1-based.
  int CurPos() const { return FCurPos; }
  bool ExtractTextTokens() const { return FExtractTextTokens; }
  // When false, text tokens come back as toText without their text.
  void SetExtractTextTokens(bool Value) { FExtractTextTokens = Value; }
  // Line and column of the current position: CR LF, a lone CR and a lone LF each start a
  // new line.
  TXMLPosition Position() const;
  const QString& Token() const { return FToken; }
  TXMLTokenKind TokenKind() const { return FTokenKind; }

  // Raises EKvXMLException "Error <Msg> in line <n> col <n>" at the current position.
  [[noreturn]] void Error(const QString& Msg) const;

private:
  QChar At(int Pos) const { return FBuffer[Pos - 1]; }
  bool AtEnd(int Pos) const { return Pos > FBufLen; }
  bool LookingAt(int Pos, QStringView S, bool IgnoreCase) const;
  // 1-based position of S at or after From, 0 when absent.
  int Find(QStringView S, int From) const;
  void TakeToken(int From, int To, TXMLTokenKind Kind);

  QString FBuffer;
  int FBufLen = 0;
  int FCurPos = 1;
  bool FExtractTextTokens = true;
  QString FToken;
  TXMLTokenKind FTokenKind = toNone;
};

// Builds a document from the tokens of a TXMLParser, checking only that end tags match
// their start tags and that elements nest no deeper than MaxXMLNestingDepth.
class TXMLReader : public TObject {
public:
  TXMLReader();
  ~TXMLReader() override;

  // Opens the file for reading and loads it. A file that cannot be opened raises
  // EFileStreamError naming the file.
  void LoadFromFile(const QString& FileName, TXMLDocument& Doc);
  // Doc is cleared first; on an error it keeps what was built so far.
  void LoadFromStream(QIODevice& Input, TXMLDocument& Doc);

  TXMLParser* Parser() const { return FParser.get(); }
  TXMLDocument* Document() const { return FDocument; }

private:
  void BuildTree();
  void AddText(const QString& Text);
  void AddInstruction();
  void AddDTD();

  TXMLElement* FCurrent = nullptr;
  TXMLDocument* FDocument = nullptr;
  std::unique_ptr<TXMLParser> FParser;
  int FDepth = 0;
};

// Writes a document line by line to a text stream, in the system's layout.
class TXMLWriter : public TObject {
public:
  // Lower-case tags and indentation on, depth 0. The stream is not owned.
  explicit TXMLWriter(TTextStream* Stream);

  // The declaration and document type lines (EmitDocType), then the document's elements,
  // comments and text; instruction and DTD nodes of the document are not written.
  void WriteXMLDocument(TXMLDocument& Doc);
  // One element with its attributes and children. Raises EKvXMLException when elements nest
  // deeper than MaxXMLNestingDepth.
  virtual void WriteElement(TXMLElement& Element);

protected:
  void WriteTagLine(const QString& Line);

  TXMLDocument* FDocument = nullptr;
  int FIndent = 0;
  bool FIndentTags = true;
  bool FLowercaseTags = true;
  TTextStream* FOutput;
};

// Entry point for loading and saving documents.
class TXMLFiler {
public:
  TXMLFiler() = delete;

  static void LoadFromFile(const QString& FileName, TXMLDocument& Doc);
  // Writes the document as UTF-8 with a byte order mark, every line ending in CR LF (a
  // document that gives no line leaves the file empty). The file is replaced only when the
  // whole document has been written, so a failure never leaves a half-written file.
  // Raises EFileStreamError when the file cannot be written.
  static void SaveToFile(const QString& FileName, TXMLDocument& Doc);
  // The document's text, every line followed by CR LF.
  static QString SaveToString(TXMLDocument& Doc);
  static void WriteDocument(TTextStream& Output, TXMLDocument& Doc);
};

}  // namespace kyx
