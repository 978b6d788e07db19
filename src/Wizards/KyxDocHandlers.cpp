/*
 * Turns the comments in a code item's prolog into blocks, chooses one as documentation and one as
 * one-liner, and writes edited blocks back. ExtractRelativeDocs comes first: it sets the language
 * that selects the profile and fills the parser's own module with blocks. The chosen two are
 * referenced from FDocItem, where edits are picked up. CommitDocumentation then builds the new
 * lines from the untouched prolog, cuts the old blocks out through TPrologCut and inserts the
 * result. Block positions are zero-based and refer to the prolog as extracted, so its text must
 * not change in between.
 */
#include "Wizards/KyxDocHandlers.h"

#include "Editing/EditingHooks.h"
#include "Engine/ModuleItems.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/ClassEx.h"
#include "World/Kyx.Exceptions.h"
#include "World/TextStrm.h"

#include <algorithm>

namespace kyx {

namespace {

// The end text of a block comment, by the first character of its signature.
QString CommentEnd(const QString& Signature) {
  if (Signature.startsWith(u'(')) return QStringLiteral("*)");
  if (Signature.startsWith(u'/')) return QStringLiteral("*/");
  return QStringLiteral("}");
}

// A character that continues a signature: "!" to "@", "[", "\", "]", "{" and "|" (upper-cased).
bool IsSignatureChar(QChar C) {
  // The range "!" to "@" takes in digits, "*" and "/", so "///" and "(**" are read whole, while a
  // blank or a letter ends the signature.
  const char16_t c = C.toUpper().unicode();
  return (c >= u'!' && c <= u'@') || c == u'[' || c == u'\\' || c == u']' || c == u'{' || c == u'|';
}

bool IsBlank(QStringView S) { return S.trimmed().isEmpty(); }

// Empty lines at the start and at the end removed; each line's trailing white space trimmed.
void TrimTextLines(TStrings& Lines) {
  // Trimming comes first so that lines of blanks alone are already empty when the outer lines are
  // removed.
  TrimRightStrings(Lines);
  TrimEmptyLines(Lines);
}

}  // namespace

// --- TKyxDocItem ------------------------------------------------------------------------------

void TKyxDocItem::Pack(int TabWidth) {
  // The indent is measured before it is removed, and lines are trimmed before the empty ones are
  // counted. The lines "", "  a", "" leave "a" with one head and one tail line; a text of empty
  // lines only counts entirely as tail, because the tail loop runs first.
  TStringList& lines = Documentation();
  FIndentLevel = GetIndentLevel(lines, TabWidth);
  UnIndentStrings(lines, FIndentLevel, TabWidth);
  TrimRightStrings(lines);
  if (KyxDocOptions()->Unwrap()) TKyxDocParser::UnwrapStrings(lines);
  FTailLines = 0;
  while (lines.Count() > 0 && lines.Strings(lines.Count() - 1).isEmpty()) {
    lines.Delete(lines.Count() - 1);
    ++FTailLines;
  }
  FHeadLines = 0;
  while (lines.Count() > 0 && lines.Strings(0).isEmpty()) {
    lines.Delete(0);
    ++FHeadLines;
  }
}

// --- TKyxDocParser ----------------------------------------------------------------------------

TKyxDocParser::TKyxDocParser() : FDocModule(TCodeItem::NewItem<TModuleItem>()) {
  FDocModule->SetModuleType(mtUnknown);
  FDocItem = TCodeItem::NewChild<TCodeItem>(FDocModule.get());
}

TKyxDocParser::~TKyxDocParser() = default;

TKyxDocItem* TKyxDocParser::DocumentationRef() const {
  // The cast holds because AssignDocRefs sets both references, and the module receives only
  // TKyxDocItem blocks.
  return static_cast<TKyxDocItem*>(FDocItem->DocRefs(dkDocumentation));
}

TKyxDocItem* TKyxDocParser::OneLinerRef() const { return static_cast<TKyxDocItem*>(FDocItem->DocRefs(dkOneLiner)); }

TSourceLanguage* TKyxDocParser::Language() const { return FDocModule->Language(); }

int TKyxDocParser::BlockCount() const { return FDocModule->DocsCount(); }

TKyxDocItem* TKyxDocParser::Blocks(int Index) const { return static_cast<TKyxDocItem*>(FDocModule->Docs(Index)); }

// Depends on the language ExtractRelativeDocs gave the module, so signatures must not be compared
// before that is set.
TKyxDocProfile& TKyxDocParser::GetProfile() const { return KyxDocOptions()->Profiles(FDocModule->LanguageKind()); }

// An edited one-liner counts only while the profile uses one-liners; otherwise the commit would
// have nothing to write for it.
bool TKyxDocParser::GetModified() {
  const TKyxDocItem* doc = DocumentationRef();
  const TKyxDocItem* oneLiner = OneLinerRef();
  return (doc && doc->Modified()) || (GetProfile().UseOneLiner() && oneLiner && oneLiner->Modified());
}

void TKyxDocParser::ClearDocs() {
  // The references go before the blocks they point to, so FDocItem does not refer to blocks
  // already cleared.
  FDocItem->ClearDocRefs();
  FDocModule->ClearDocs();
  FDocItem->ClearDocumentation();
  FDocItem->SetOneLiner(QString());
}

uint8_t TKyxDocParser::ExtractDocKind(const TCommentData& Data, QString& Signature) const {
  // Signature comes in as the whole comment and goes out as its signature alone. The one-liner is
  // tested first, so it wins when its signature begins with the documentation signature.
  const QString comment = Signature;
  const TKyxDocProfile& profile = GetProfile();
  if (profile.UseOneLiner() && comment.startsWith(profile.OneLinerSignature())) {
    Signature = profile.OneLinerSignature();
    return DocClassOneLiner;
  }
  if (comment.startsWith(profile.DocSignature())) {
    Signature = profile.DocSignature();
    return DocClassDocumentation;
  }
  // The opener itself is always part of the signature: one character for a brace, two for the
  // other kinds. "(*** Text" gives "(***" and "{ Text" gives "{". The cap keeps the index within a
  // shorter comment.
  qsizetype length = std::min<qsizetype>(Data.CommentKind == ckBrace ? 1 : 2, comment.size());
  while (length < comment.size() && IsSignatureChar(comment[length])) ++length;
  Signature = comment.left(length);
  return DocClassOther;
}

void TKyxDocParser::ExtractEntityComments(const TStrings& Prolog) {
  std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(&Prolog);
  tokenizer->SetCommentMode(cmCopy);
  tokenizer->SetExtractCommentData(true);
  tokenizer->SetUseErrorToken(true);
  // Depth of square brackets. Comments inside them are skipped, and an opening bracket also ends
  // the current block, so comments before and after it are not joined. Other tokens do not end the
  // block.
  int brackets = 0;
  TKyxDocItem* previous = nullptr;
  for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken()) {
    if (kind == tkSymbol) {
      if (tokenizer->TokenView() == u"[") {
        ++brackets;
        previous = nullptr;
      } else if (tokenizer->TokenView() == u"]" && brackets > 0) {
        --brackets;
      }
      continue;
    }
    if (kind != tkComment || brackets > 0) continue;
    const TCommentData& data = tokenizer->CommentData();
    QString text = tokenizer->Token();
    QString signature = text;
    const uint8_t docClass = ExtractDocKind(data, signature);
    // The comment without its end, its signature blanked out.
    if (data.CommentKind == ckBrace) {
      KYX_ASSERT(text.endsWith(u'}'), "Comment without its end");
      text.chop(1);
    } else if (data.CommentKind == ckParenthesis) {
      KYX_ASSERT(text.endsWith(QStringLiteral("*)")), "Comment without its end");
      text.chop(2);
    }
    // Blanks of equal length replace the signature, so the text keeps its columns. The minimum
    // matters when the signature reaches into the end just cut off: "(**)" is all signature, but
    // only "(*" is left of the text.
    text.replace(0, std::min(signature.size(), text.size()), QString(std::min(signature.size(), text.size()), u' '));
    // What stands left of the comment keeps the columns: tabs as tabs, anything else (code of
    // the declaration before) as blanks.
    const int startLine = data.StartLine - 1;
    // StartPos counts from one. For "  /// Text" two blanks are put in front and the text lands in
    // its source column, which lets Pack measure one common indent over first and following lines.
    QString left = Prolog.Strings(startLine).left(data.StartPos - 1);
    for (QChar& c : left)
      if (c != u'\t') c = u' ';
    TStringList lines;
    lines.SetText(left + text);
    // Lines and columns become zero-based here, and the end column is the first one after the
    // comment, as TPrologCut::Blank expects.
    const TDocCommentSpan span{startLine, data.StartPos - 1, tokenizer->LineNr() - 1, tokenizer->CurPos() - 1};
    // Successive comments with the same signature, such as a run of "///" lines, form one block.
    // Its start stays at the first comment and its end moves on, while the spans record the exact
    // places so that text between them survives removal.
    if (previous && previous->Signature() == signature) {
      previous->SetEndPos(QPoint(span.EndColumn, span.EndLine));
      previous->Documentation().AddStrings(lines);
      previous->AddSpan(span);
      continue;
    }
    auto block = std::make_unique<TKyxDocItem>();
    block->SetSignature(signature);
    block->SetCommentKind(data.CommentKind);
    block->SetKyxDocType(docClass);
    block->SetStartPos(QPoint(span.StartColumn, span.StartLine));
    block->SetEndPos(QPoint(span.EndColumn, span.EndLine));
    block->SetDocumentation(lines);
    block->AddSpan(span);
    previous = static_cast<TKyxDocItem*>(FDocModule->AddDocItem(std::move(block)));
  }
}

void TKyxDocParser::AssignDocRefs(int TabWidth) {
  // Indexed by TDocKind. If several blocks have the same class, the last one wins; among plain
  // comments the one with most lines wins, and the first of equals.
  TKyxDocItem* refs[2] = {nullptr, nullptr};
  TKyxDocItem* longest = nullptr;
  for (int i = 0; i < BlockCount(); ++i) {
    TKyxDocItem* block = Blocks(i);
    if (block->KyxDocType() == DocClassDocumentation)
      refs[dkDocumentation] = block;
    else if (block->KyxDocType() == DocClassOneLiner)
      refs[dkOneLiner] = block;
    else if (!longest || block->Documentation().Count() > longest->Documentation().Count())
      longest = block;
  }
  // A plain comment is only a fallback: a block with the documentation signature takes precedence
  // however short it is.
  if (GetProfile().PickupAnyComment() && !refs[dkDocumentation]) refs[dkDocumentation] = longest;
  for (TDocKind kind : {dkDocumentation, dkOneLiner}) {
    if (!refs[kind]) {
      // A missing block is replaced by an empty one marked CreateNew, so both references are set
      // after this loop. The mark tells the commit that there is no source text to copy or remove.
      auto made = std::make_unique<TKyxDocItem>();
      made->SetCreateNew(true);
      made->SetKyxDocType(kind == dkDocumentation ? DocClassDocumentation : DocClassOneLiner);
      refs[kind] = static_cast<TKyxDocItem*>(FDocModule->AddDocItem(std::move(made)));
    }
    refs[kind]->SetKind(kind);
    FDocItem->SetDocRefs(kind, refs[kind]);
  }
  KYX_ASSERT(refs[dkDocumentation] != refs[dkOneLiner], "Documentation and one-liner are the same block");
  refs[dkDocumentation]->Pack(TabWidth);
  refs[dkOneLiner]->Pack(TabWidth);
}

void TKyxDocParser::UnwrapStrings(TStrings& Lines) {
  // Joins wrapped lines into paragraphs. An empty line separates paragraphs, and a line starting
  // with "<" begins a new entry that later text may join: "One", "two", "", "<b>", "x" become "One
  // two", "", "<b> x".
  QStringList result;
  for (int i = 0; i < Lines.Count(); ++i) {
    const QString line = Lines.Strings(i);
    const QString text = line.trimmed();
    if (text.isEmpty()) {
      result << QString();
    } else if (text.startsWith(u'<')) {
      result << text;
    } else if (!result.isEmpty() && !result.last().isEmpty()) {
      result.last() += u' ' + text;
    } else {
      result << text;
    }
  }
  // The result is complete before Lines is cleared, since Lines is both source and target.
  TStringsUpdate update(Lines);
  Lines.Clear();
  for (const QString& line : result) Lines.Add(line);
}

void TKyxDocParser::WrapDocumentation(const TStrings& Input, TStrings& Output) const {
  TStringList wrapped;
  {
    // The inner scope destroys the filter and its target before wrapped is read, so anything they
    // still write at their end is included.
    TStringsText target(&wrapped, false);
    TWrapFilter filter(&target, 0, KyxDocOptions()->WrapWidth(), false);
    filter.SetPlainText(true);
    TDelimiters delimiters = filter.Delimiters();
    for (char c : {')', '.', ':'}) delimiters.set(static_cast<unsigned char>(c));
    filter.SetDelimiters(delimiters);
    for (int i = 0; i < Input.Count(); ++i) filter.WriteLine(Input.Strings(i));
  }
  Output.AddStrings(wrapped);
}

int TKyxDocParser::WriteIndention() const {
  // A set FIndention overrides the item's own. Without an edited item the indention is zero, and a
  // negative one is raised to zero.
  if (FIndention >= 0) return FIndention;
  return FEditedItem ? std::max(0, FEditedItem->Indention()) : 0;
}

void TKyxDocParser::AppendDocRef(TKyxDocItem* Ref, TStrings& Output, const TStrings& Prolog) const {
  if (!Ref) return;
  // An unedited block is copied as whole source lines, including other text on them;
  // CommitDocumentation therefore leaves out blocks that do not stand alone.
  if (!Ref->Modified()) {
    if (Ref->CreateNew()) return;
    const int last = std::min(Ref->EndPos().y(), Prolog.Count() - 1);
    for (int line = Ref->StartPos().y(); line <= last; ++line) Output.Add(Prolog.Strings(line));
    return;
  }
  // An edited block with no text writes nothing, and since the commit still cuts its old lines,
  // emptying the documentation deletes it.
  if (Ref->Documentation().Count() == 0) return;
  const TKyxDocProfile& profile = GetProfile();
  // A new block, and a plain comment picked up as the documentation, take the profile's signature.
  QString signature = Ref->Signature();
  if (Ref->CreateNew() || Ref->KyxDocType() == DocClassOther || signature.isEmpty())
    signature = profile.Signature(Ref->Kind());
  TStringList text;
  if (Ref->Kind() == dkDocumentation && KyxDocOptions()->ApplyWrapped())
    WrapDocumentation(Ref->Documentation(), text);
  else
    text.Assign(&Ref->Documentation());
  TrimTextLines(text);
  if (text.Count() == 0) return;
  // In a block comment the text must not hold the comment's end: the rest would become code.
  if (!signature.startsWith(QStringLiteral("//"))) {
    const QString end = CommentEnd(signature);
    for (int i = 0; i < text.Count(); ++i)
      if (text.Strings(i).contains(end))
        throw EKvToolsException(Format(u"The documentation holds \"%s\", which would end its %s comment early. "
                                       u"Remove it or use a documentation signature starting with //",
                                       {end, signature}));
  }

  TStringList written;
  if (signature.startsWith(QStringLiteral("//"))) {
    // Trimming turns an empty text line into the bare signature, so the comment run is not
    // interrupted by a blank line.
    for (int i = 0; i < text.Count(); ++i) written.Add(TrimRight(signature + u' ' + text.Strings(i)));
  } else if (profile.Compact(Ref->Kind())) {
    // Following lines align with the text after the signature: a signature of three characters
    // gives four blanks.
    const QString indent(profile.Signature(Ref->Kind()).size() + 1, u' ');
    for (int i = 0; i < text.Count(); ++i)
      written.Add(TrimRight((i == 0 ? signature + u' ' : indent) + text.Strings(i)));
    // The last line exists because empty text has already returned above.
    written.Put(written.Count() - 1, written.Strings(written.Count() - 1) + u' ' + CommentEnd(signature));
  } else {
    written.Add(signature);
    written.AddStrings(text);
    written.Add(CommentEnd(signature));
  }
  const QString indention(WriteIndention(), u' ');
  for (int i = 0; i < written.Count(); ++i)
    Output.Add(written.Strings(i).isEmpty() ? written.Strings(i) : indention + written.Strings(i));
}

namespace {

// What removing the blocks does to the prolog: per line the text that stays (the block comments
// cut out) and whether the line goes.
struct TPrologCut {
  std::vector<QString> Text;
  // Cut marks lines with characters blanked out, Gone those that Apply deletes. A line can be cut
  // and yet stay, when code stands beside the comment.
  std::vector<bool> Cut;
  std::vector<bool> Gone;
  // Lines that keep code left of a removed block's first comment.
  std::vector<bool> KeepsCodeLeft;

  // Lines inside a directive or comment that runs over lines: its blank lines are its text.
  std::vector<bool> Inside;

  explicit TPrologCut(const TStrings& Prolog)
      : Cut(Prolog.Count(), false),
        Gone(Prolog.Count(), false),
        KeepsCodeLeft(Prolog.Count(), false),
        Inside(Prolog.Count(), false) {
    for (int i = 0; i < Prolog.Count(); ++i) Text.push_back(Prolog.Strings(i));
    std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(&Prolog);
    tokenizer->SetUseErrorToken(true);
    for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken()) {
      if (kind != tkDirective && kind != tkComment) continue;
      const int first = tokenizer->TokenStartLine() - 1;
      const int last = std::min(tokenizer->LineNr() - 1, Prolog.Count() - 1);
      // Only the lines strictly between the first and the last are marked: a token on indexes 2 to
      // 5 marks 3 and 4.
      for (int line = std::max(first + 1, 0); line < last; ++line) Inside[line] = true;
    }
  }

  // The comment's characters become blanks, so that what else stands on its lines keeps its
  // columns.
  static void Blank(QString& Line, int From, int To) {
    for (int i = std::max(0, From); i < std::min(To, static_cast<int>(Line.size())); ++i) Line[i] = u' ';
  }

  void Remove(const TKyxDocItem& Block) {
    const int count = static_cast<int>(Text.size());
    for (const TDocCommentSpan& span : Block.Spans()) {
      if (span.StartLine >= count) continue;
      const int last = std::min(span.EndLine, count - 1);
      for (int line = span.StartLine; line <= last; ++line) {
        const int from = line == span.StartLine ? span.StartColumn : 0;
        // A comment over several lines is blanked from its start column on the first line, to its
        // end column on the last, and entirely in between.
        const int to = line == span.EndLine ? span.EndColumn : static_cast<int>(Text[line].size());
        Blank(Text[line], from, to);
        Cut[line] = true;
      }
    }
    const int first = Block.StartPos().y();
    const int last = std::min(Block.EndPos().y(), count - 1);
    // The block's lines go once blank, and so do the blank lines between its comments, but not
    // those inside other text between them (a directive over lines).
    for (int line = first; line <= last; ++line)
      if (IsBlank(Text[line]) && (Cut[line] || !Inside[line])) Gone[line] = true;
    // The test uses the already blanked text, so only real code left of the block counts. In "X:
    // Integer; /// Count" the line stays, and new documentation must go below it.
    if (first < count && !Gone[first] && Block.StartPos().x() > 0 &&
        !IsBlank(QStringView(Text[first]).left(Block.StartPos().x())))
      KeepsCodeLeft[first] = true;
  }

  // The prolog without the removed lines; Index is mapped to its new place.
  void Apply(TStrings& Prolog) const {
    TStringsUpdate update(Prolog);
    // Runs backwards so that a deletion does not shift the indexes still to be handled. Text and
    // Prolog must still match line by line, so this can be applied only once.
    for (int i = static_cast<int>(Text.size()); i-- > 0;) {
      if (Gone[i])
        Prolog.Delete(i);
      else if (Cut[i])
        Prolog.Put(i, TrimRight(Text[i]));
    }
  }
  int NewIndex(int Index) const {
    int result = 0;
    for (int i = 0; i < Index && i < static_cast<int>(Gone.size()); ++i)
      if (!Gone[i]) ++result;
    return result;
  }
};

}  // namespace

bool TKyxDocParser::StandsAlone(const TKyxDocItem* Ref, const TStrings& Prolog) const {
  const int first = Ref->StartPos().y();
  const int last = std::min(Ref->EndPos().y(), Prolog.Count() - 1);
  if (last < Ref->EndPos().y()) return false;
  // Tries the removal on a copy and leaves Prolog alone. The block stands alone only if all its
  // lines would go; code beside it or a directive between its comments keeps a line and gives
  // false.
  TPrologCut cut(Prolog);
  cut.Remove(*Ref);
  for (int line = first; line <= last; ++line)
    if (!cut.Gone[line]) return false;
  return true;
}


bool TKyxDocParser::CommitDocumentation(TCodeItem* Item, TStrings* Prolog, int TabWidth) {
  KYX_ASSERT(Item != nullptr && Prolog != nullptr, "Documentation commit without item or prolog");
  FTabWidth = TabWidth;
  if (!GetModified()) return false;
  // WriteIndention reads this, so it has to be set before the blocks are written.
  FEditedItem = Item;
  TKyxDocItem* doc = DocumentationRef();
  TKyxDocItem* oneLiner = OneLinerRef();
  const TKyxDocProfile& profile = GetProfile();
  const bool useOneLiner = profile.UseOneLiner();
  // A block that is not rewritten and shares its lines with other text stays where it is: it is
  // neither copied nor removed.
  auto inSource = [](const TKyxDocItem* Ref) { return Ref && !Ref->CreateNew(); };
  auto staysInPlace = [&](const TKyxDocItem* Ref) {
    return inSource(Ref) && !Ref->Modified() && !StandsAlone(Ref, *Prolog);
  };

  // All output is made before Prolog changes: unedited blocks are copied from it by their old
  // positions, and an exception over a comment end leaves it as it was.
  TStringList output;
  if (useOneLiner && profile.OneLinerMode() == olmBeforeDoc && !staysInPlace(oneLiner))
    AppendDocRef(oneLiner, output, *Prolog);
  if (!staysInPlace(doc)) AppendDocRef(doc, output, *Prolog);
  if (useOneLiner && profile.OneLinerMode() == olmAfterDoc && !staysInPlace(oneLiner))
    AppendDocRef(oneLiner, output, *Prolog);

  // One cut takes both blocks, so their positions refer to the same original lines and neither
  // removal shifts the other.
  TPrologCut cut(*Prolog);
  if (useOneLiner && inSource(oneLiner) && !staysInPlace(oneLiner)) cut.Remove(*oneLiner);
  if (inSource(doc) && !staysInPlace(doc)) cut.Remove(*doc);

  int insertAt = 0;
  if (useOneLiner || !inSource(doc)) {
    // At the top, below a first line that keeps the code of the declaration before.
    for (int i = 0; i < static_cast<int>(cut.KeepsCodeLeft.size()); ++i)
      if (cut.KeepsCodeLeft[i]) insertAt = cut.NewIndex(i) + 1;
  } else {
    // Without one-liners the documentation returns to its old place, counted in lines that remain,
    // and one line lower if its first line keeps code.
    const int start = doc->StartPos().y();
    insertAt = cut.NewIndex(start);
    if (start < static_cast<int>(cut.KeepsCodeLeft.size()) && cut.KeepsCodeLeft[start]) ++insertAt;
  }
  cut.Apply(*Prolog);
  insertAt = std::clamp(insertAt, 0, Prolog->Count());
  TStringsUpdate update(*Prolog);
  // Adding i keeps the output in order, as each insertion pushes the following lines down.
  for (int i = 0; i < output.Count(); ++i) Prolog->Insert(insertAt + i, output.Strings(i));
  return true;
}

void TKyxDocParser::ExtractRelativeDocs(TCodeItem* Item, TStrings* Prolog, bool Assign, int TabWidth) {
  KYX_ASSERT(Item != nullptr && Prolog != nullptr, "Documentation without item or prolog");
  ClearDocs();
  FTabWidth = TabWidth;
  // Must precede the extraction, which classifies comments by the profile of this language.
  FDocModule->SetLanguage(Item->Language());
  FDocItem->Assign(Item);
  if (Item->HasProlog()) ExtractEntityComments(*Prolog);
  // Runs even for an item without a prolog, so that there are empty blocks to edit.
  AssignDocRefs(TabWidth);
  if (Assign) {
    Item->SetDocRefs(dkDocumentation, DocumentationRef());
    Item->SetDocRefs(dkOneLiner, OneLinerRef());
  }
}

// --- start-up -----------------------------------------------------------------------------------

void InitializeKyxDocHandlers() {
  // Each call of the hook makes a new parser, so blocks and references are not shared between
  // callers.
  EditingHooks().CreateDocParser = [] { return std::unique_ptr<IKyxDocParser>(std::make_unique<TKyxDocParser>()); };
}

void FinalizeKyxDocHandlers() { EditingHooks().CreateDocParser = nullptr; }

}  // namespace kyx
