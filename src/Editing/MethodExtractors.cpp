/*
 * Moves a selection out of a Pascal routine: it captures the selected text, builds the call that
 * stands in for it, and rewrites the source lines so that the selection is kept, commented out or
 * removed. PrepareExtraction must run first, inside an open batch, because it fills the selection
 * rectangle, the selected text and the source routine that the later steps read. The call builders
 * then use that state to decide on a closing semicolon, and UpdateSourceMethod writes their result
 * into the routine according to the extract mode.
 */
#include "Editing/MethodExtractors.h"

#include "Editing/EditorInterfaces.h"
#include "Engine/CodeItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ParamLists.h"
#include "Engine/ProcItems.h"
#include "Engine/Tokenizers.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/ClassEx.h"
#include "World/KvStrUtils.h"
#include "World/Kyx.Exceptions.h"

namespace kyx {

namespace {

const QString TodoCommentText = QStringLiteral("TODO: extracted code");

bool IsBlank(const QString& Text) { return Text.trimmed().isEmpty(); }

// A negative Count yields an empty string.
QString Blanks(int Count) { return QString(std::max(Count, 0), u' '); }

// The leading blanks of Line with tabs expanded, as a count of columns.
int LeadingColumns(const QString& Line, int TabWidth) {
  const QString expanded = ExpandLeadingTabs(Line, TabWidth);
  int count = 0;
  while (count < expanded.size() && expanded[count] == u' ') ++count;
  return count;
}

}  // namespace

// The option is read once, here; a later change of it does not reach this extractor, only
// SetExtractMode does.
TMethodExtractorBase::TMethodExtractorBase(TModuleEditor* Owner)
    : TModuleEditorTool(Owner), FExtractMode(Owner->Options()->ExtractMethodMode()) {}

void TMethodExtractorBase::PrepareExtraction() {
  KYX_ASSERT(Editor()->Code(), "PrepareExtraction needs an open batch");
  TEditorInterface* editor = EditorInterface();
  // Without an editor interface the text stays empty, so the blank test below throws before the
  // null pointer would be used.
  FSelText = editor ? editor->GetSelText() : QString();
  if (IsBlank(FSelText) || !editor->GetSelRect(FSelRect))
    throw EKyxNothingSelectedOrFound(QStringLiteral("No text selected to extract"));
  // A selection ending at the start of a line ends with the line before.
  if (FSelRect.Right == 0 && FSelRect.Bottom > FSelRect.Top) {
    --FSelRect.Bottom;
    // With Right at the full length of the line, IsSelectionFollowedByCode finds nothing behind
    // such a selection.
    FSelRect.Right = static_cast<int>(GetCodeLine(FSelRect.Bottom).size());
    while (FSelText.endsWith(u'\n') || FSelText.endsWith(u'\r')) FSelText.chop(1);
  }
  // The first line keeps its place relative to the others: the text before the selection
  // becomes blanks (columns beyond the line's end included).
  const QString firstLine = GetCodeLine(FSelRect.Top);
  const QString before = firstLine.left(FSelRect.Left);
  // Counts columns, not characters. With a first line of 3 characters without tabs and Left at 5,
  // the text before gives 3 and the missing part 2, so 5 blanks are put in front.
  const int width = static_cast<int>(ExpandLeadingTabs(before, Options()->TabWidth()).size()) +
                    std::max(0, FSelRect.Left - static_cast<int>(firstLine.size()));
  // From here on FSelText is longer than the text in the editor, so FSelRect columns must be
  // applied to the code lines and not to it.
  FSelText = Blanks(width) + FSelText;
  FSourceMethod = Editor()->GetItemAtCursor(false);
}

QString TMethodExtractorBase::CheckTerminator(const QString& Code) {
  return TrimRight(Code).endsWith(u';') ? Code : Code + u';';
}

bool TMethodExtractorBase::IsSelectionFollowedByCode() const {
  return !IsBlank(GetCodeLine(FSelRect.Bottom).mid(FSelRect.Right));
}

// Reads the selection token by token, so a trailing comment does not hide the semicolon: "A := 1;
// // done" counts as ended, though its text does not end with ";".
bool TMethodExtractorBase::SelectionEndsStatement() const {
  std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(FSelText);
  tokenizer->SetFilter(TTokens{tkComment, tkDirective});
  tokenizer->SetUseErrorToken(true);
  tokenizer->SetUseENoMoreTokens(false);
  // Overwritten by each token, so after the loop it tells about the last one; without tokens it
  // stays false.
  bool terminated = false;
  try {
    for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken())
      terminated = kind == tkSymbol && tokenizer->IsSymbolToken(u";");
  } catch (const Exception&) {
    // Text that the tokenizer rejects counts as not ended, and the code after the selection then
    // decides alone.
    return false;
  }
  return terminated;
}

QString TMethodExtractorBase::BuildMethodCall(TProcItem* Method) const {
  QString result = Method->Name();
  if (!Method->Parameters().trimmed().isEmpty()) result += u'(' + Method->CallParameters() + u')';
  // Statements that end in ";" are replaced by a whole statement, whatever follows them.
  return IsSelectionFollowedByCode() && !SelectionEndsStatement() ? result : CheckTerminator(result);
}

QString TMethodExtractorBase::BuildPropertyCall(TPropertyItem* Property) const {
  QString result = Property->Name();
  if (Property->Directive(prArray) && !Property->ArrayStr().trimmed().isEmpty())
    result = Format(u"%s[%s]", {Property->Name(), CallParametersL(Property->ArrayStr(), LanguageKind())});
  // Unlike a method call, a property reference replaces an expression even if the selection ends
  // with ";", so only the code behind it counts.
  return IsSelectionFollowedByCode() ? result : CheckTerminator(result);
}

// Tries "(*", then "{", then line comments. The result is false only for line comments on a
// selection that shares its first or last line with other code.
bool TMethodExtractorBase::ChooseCommentForm(QString& Start, QString& Separator, QString& End,
                                             bool& LineComments) const {
  const bool todo = FExtractMode == exmTODOComment;
  Start = QStringLiteral("(*") + (todo ? TodoCommentText : QString());
  Separator = todo ? QStringLiteral(" // ") : QString();
  End = QStringLiteral("*)");
  LineComments = false;
  // The selected text must not close the comment that wraps it.
  if (!FSelText.contains(End)) return true;
  if (!FSelText.contains(u'}')) {
    Start = u'{' + (todo ? TodoCommentText : QString());
    End = QStringLiteral("}");
    return true;
  }
  // Line comments end with their lines: only whole lines can be commented out that way.
  LineComments = true;
  return IsBlank(GetCodeLine(FSelRect.Top).left(FSelRect.Left)) && !IsSelectionFollowedByCode();
}

void TMethodExtractorBase::UpdateSourceMethod(const QString& CallCode) {
  KYX_ASSERT(Editor()->Code(), "UpdateSourceMethod needs an open batch");
  const bool commenting = FExtractMode == exmComment || FExtractMode == exmTODOComment;
  QString commentStart, separator, commentEnd;
  bool lineComments = false;
  // Runs ahead of the first write, so a refusal leaves the source unchanged.
  if (commenting && !ChooseCommentForm(commentStart, separator, commentEnd, lineComments))
    throw EKvToolsException(QStringLiteral(
        "The selected code holds \"*)\" and \"}\" and does not cover whole lines: it cannot be commented out.\r\n"
        "Select whole lines or choose another extract mode."));
  const int tabWidth = Options()->TabWidth();
  // Tracks the line after the routine; its position is read back at the end to set the new end
  // line once lines were added or removed.
  TLinetrack track = CreateLineTrack(FSourceMethod->EndLine() + 1);
  const int top = FSelRect.Top;
  const int bottom = FSelRect.Bottom;
  const int left = FSelRect.Left;
  const int right = FSelRect.Right;

  if (FExtractMode == exmLeave) {
    TStrings* fragment = Fragment();
    fragment->Clear();
    fragment->Add(Blanks(GetTextIndentLevel(FSelText, tabWidth)) + CallCode);
    InsertFragment(nullptr, bottom + 1);
    fragment->Clear();
    if (EditorInterface())
      EditorInterface()->DropBookmark(bottom + 1, 0, JarnexOptions()->ExtractMethodBookmark());
  } else {
    TStringList lines;
    for (int i = top; i <= bottom; ++i) lines.Add(GetCodeLine(i));
    KYX_ASSERT(lines.Count() == bottom - top + 1, "The selected lines do not match the selection");
    if (lineComments) {
      // Every selected line gets "//" at the common indentation; the call follows.
      const int indent = GetTextIndentLevel(FSelText, tabWidth);
      TStringList result;
      if (FExtractMode == exmTODOComment) result.Add(Blanks(indent) + QStringLiteral("//") + TodoCommentText);
      for (int i = 0; i < lines.Count(); ++i) {
        const QString line = ExpandLeadingTabs(lines.Get(i), tabWidth);
        // With an indent of 2, "    Foo;" becomes "  //  Foo;", so deeper lines keep their offset
        // behind the slashes.
        result.Add(IsBlank(line) ? line : line.left(indent) + QStringLiteral("//") + line.mid(indent));
      }
      result.Add(Blanks(indent) + CallCode);
      lines.Assign(&result);
    } else if (top == bottom) {
      QString line = lines.Get(0);
      const int indent = LeadingColumns(line, tabWidth);
      if (commenting) {
        // The right end is edited before the left one, because an insertion at left would shift
        // the column right. Commenting out "A" in "X := Foo(A);" first gives "X := Foo(A*)Bar);"
        // and then "X := Foo((*A*)Bar);".
        if (IsBlank(line.mid(right)))
          line = Format(u"%s\r\n%s%s\r\n%s%s",
                        {TrimRight(line), Blanks(indent), commentEnd, Blanks(indent), CallCode});
        else
          line.insert(right, commentEnd + CallCode);
        if (IsBlank(line.left(left)))
          line = Blanks(indent) + commentStart + QStringLiteral("\r\n") + line;
        else
          line.insert(left, commentStart + separator);
      } else {
        // A selection from column 0 includes the line's own indentation, which has to be put back:
        // "  Foo;" selected whole becomes "  Bar;". Otherwise the text before the selection
        // already supplies it.
        line = line.left(left) + (left == 0 ? Blanks(indent) : QString()) + CallCode + line.mid(right);
      }
      lines.Put(0, line);
    } else {
      const int indent = GetTextIndentLevel(FSelText, tabWidth);
      const int last = lines.Count() - 1;
      QString first = lines.Get(0);
      QString end = lines.Get(last);
      if (commenting) {
        if (IsBlank(end.mid(right)))
          end = Format(u"%s\r\n%s%s\r\n%s%s", {TrimRight(end), Blanks(indent), commentEnd, Blanks(indent), CallCode});
        else
          end.insert(right, commentEnd + CallCode);
        // The first and last entries are different lines here, so neither edit disturbs the
        // columns of the other.
        lines.Put(last, end);
        if (IsBlank(first.left(left)))
          first = Blanks(indent) + commentStart + QStringLiteral("\r\n") + first;
        else
          first.insert(left, commentStart + separator);
        lines.Put(0, first);
      } else {
        lines.Put(0, first.left(left));
        lines.Put(last, Blanks(indent) + CallCode + end.mid(right));
        // Deleting downwards keeps the remaining indexes valid: of four lines, entry 2 goes, then
        // entry 1, leaving the text before the selection and the line with the call.
        for (int i = last - 1; i >= 1; --i) lines.Delete(i);
        TrimEmptyLines(lines);
      }
    }
    TStrings* fragment = Fragment();
    fragment->Assign(&lines);
    // The count is that of the old lines; the new text may have more, as single entries can
    // contain line breaks, or fewer.
    ReplaceFragment(nullptr, top, false, bottom - top + 1);
    fragment->Clear();
    // In the comment modes this position is where the commented block starts, not the call.
    if (EditorInterface()) EditorInterface()->DropBookmark(top, left, JarnexOptions()->ExtractMethodBookmark());
  }
  // A routine keeps its body end separately from its item end, and both must move together.
  if (auto* proc = dynamic_cast<TProcItem*>(FSourceMethod)) proc->SetBodyEndLine(track.Line() - 1);
  FSourceMethod->SetEndLine(track.Line() - 1);
}

TExtractedReadCodeSnippet::TExtractedReadCodeSnippet(TSourceLanguageKind Language, const QString& Code)
    : TBackgroundSnippet(Language, Code, QStringLiteral("Extracted Code"), PropertyGetterSnippetType()) {}

}  // namespace kyx
