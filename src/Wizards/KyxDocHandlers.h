// The documentation comments of a declaration: the documentation block and the one-liner found
// among the comments of its prolog (the lines above it) by the signatures of the language's
// documentation profile, handed out as lines for editing and written back in the profile's
// layout (slash, compact or block comments, wrapped).
//
// Writing back replaces only the comment text of the blocks it rewrites: a line of a block's
// range that holds anything else (a directive between two comment runs, code left of the first
// comment) stays in the prolog.
#pragma once

#include "Editing/KyxPrologEditors.h"
#include "Engine/CodeItems.h"
#include "Engine/Tokenizers.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace kyx {

class TKyxDocProfile;
class TModuleItem;
class TStrings;

// The comment classes of a prolog block.
inline constexpr uint8_t DocClassOther = 0;
inline constexpr uint8_t DocClassDocumentation = 1;
inline constexpr uint8_t DocClassOneLiner = 2;

// Where one comment of a block stands in the prolog: 0-based lines, 0-based columns, the end
// column behind the comment's last character.
struct TDocCommentSpan {
  int StartLine = 0;
  int StartColumn = 0;
  int EndLine = 0;
  int EndColumn = 0;
};

// One comment block of a prolog: consecutive comments of one signature.
class TKyxDocItem : public TDocItem {
public:
  TKyxDocItem() = default;

  TCommentKind CommentKind() const { return FCommentKind; }
  void SetCommentKind(TCommentKind Value) { FCommentKind = Value; }
  // The block does not stand in the source yet (made empty for editing).
  bool CreateNew() const { return FCreateNew; }
  void SetCreateNew(bool Value) { FCreateNew = Value; }
  int HeadLines() const { return FHeadLines; }
  int IndentLevel() const { return FIndentLevel; }
  uint8_t KyxDocType() const { return FKyxDocType; }
  void SetKyxDocType(uint8_t Value) { FKyxDocType = Value; }
  const QString& Signature() const { return FSignature; }
  void SetSignature(const QString& Value) { FSignature = Value; }
  int TailLines() const { return FTailLines; }
  // The comments the block is made of, in source order.
  const std::vector<TDocCommentSpan>& Spans() const { return FSpans; }
  void AddSpan(const TDocCommentSpan& Span) { FSpans.push_back(Span); }

  // The signature starts with "//".
  bool IsSlashComment() const { return FSignature.startsWith(QStringLiteral("//")); }
  // Removes the common indentation (tabs expanded with TabWidth) and trailing white space,
  // unwraps the lines when the documentation options say so, then removes empty lines at the
  // end and at the start, counting them.
  void Pack(int TabWidth);

private:
  TCommentKind FCommentKind = ckSlash;
  bool FCreateNew = false;
  int32_t FHeadLines = 0;
  int32_t FIndentLevel = 0;
  uint8_t FKyxDocType = DocClassOther;
  QString FSignature;
  int32_t FTailLines = 0;
  std::vector<TDocCommentSpan> FSpans;
};

// Reads and writes the documentation of one declaration.
class TKyxDocParser : public TObject, public IKyxDocParser {
public:
  TKyxDocParser();
  ~TKyxDocParser() override;
  TKyxDocParser(const TKyxDocParser&) = delete;
  TKyxDocParser& operator=(const TKyxDocParser&) = delete;

  // --- IKyxDocParser
  // Clears earlier results, copies Item into the scratch item, reads the comments of Prolog
  // when Item has a prolog, assigns and packs the two references; with Assign they become
  // Item's own documentation references. Item and Prolog must be given.
  void ExtractRelativeDocs(TCodeItem* Item, TStrings* Prolog, bool Assign, int TabWidth) override;
  // Writes the edited references into Prolog when anything was modified; True when it did.
  bool CommitDocumentation(TCodeItem* Item, TStrings* Prolog, int TabWidth) override;
  bool GetModified() override;
  // The indentation of the written lines; below 0: the edited item's indentation.
  void SetIndention(int Value) override { FIndention = Value; }

  // Drops the references, the blocks and the scratch item's documentation and one-liner.
  void ClearDocs();
  // The documentation options' profile of the scratch module's language.
  TKyxDocProfile& GetProfile() const;

  // The class of a comment (DocClass...) and its signature; Signature comes in as the whole
  // comment text.
  uint8_t ExtractDocKind(const TCommentData& Data, QString& Signature) const;
  // Reads the comments of Prolog into blocks of the scratch module.
  void ExtractEntityComments(const TStrings& Prolog);
  // Picks the documentation and the one-liner among the blocks and packs them.
  void AssignDocRefs(int TabWidth);
  // Joins wrapped lines into paragraphs: a blank line stays a paragraph break, a line that
  // starts with "<" stands alone, every other line is appended to the line before it.
  static void UnwrapStrings(TStrings& Lines);
  // Wraps each line of Input to the documentation wrap width into Output (appended).
  void WrapDocumentation(const TStrings& Input, TStrings& Output) const;
  // Appends the lines written for Ref to Output: its new text in the profile's layout when it
  // was modified, its prolog lines as they stand when it was not.
  void AppendDocRef(TKyxDocItem* Ref, TStrings& Output, const TStrings& Prolog) const;

  TKyxDocItem* DocumentationRef() const;
  TKyxDocItem* OneLinerRef() const;
  TSourceLanguage* Language() const;
  bool Modified() { return GetModified(); }
  int TabWidth() const { return FTabWidth; }
  void SetTabWidth(int Value) { FTabWidth = Value; }
  // The blocks found in the prolog, in source order.
  int BlockCount() const;
  TKyxDocItem* Blocks(int Index) const;

private:
  // The indentation written in front of every line.
  int WriteIndention() const;
  // Whether every line of Ref's range holds nothing but Ref's comments.
  bool StandsAlone(const TKyxDocItem* Ref, const TStrings& Prolog) const;

  std::unique_ptr<TModuleItem> FDocModule;
  TCodeItem* FDocItem = nullptr;
  TCodeItem* FEditedItem = nullptr;
  int FIndention = -1;
  int32_t FTabWidth = 2;
};

// Installs the documentation parser as the prolog editors' parser (EditingHooks).
void InitializeKyxDocHandlers();
void FinalizeKyxDocHandlers();

}  // namespace kyx
