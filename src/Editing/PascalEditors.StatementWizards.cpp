// The surround-with wizards of the Pascal module editor: the block wizard ("begin" ...
// "end"), the try-finally wizard and the parentheses selection wizard.
#include "Editing/EditingHooks.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/PascalEditors.h"
#include "Engine/SourceLanguages.h"
#include "Engine/Surrounds.h"
#include "Engine/Tokenizers.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/KvStrUtils.h"

namespace kyx {

namespace {

// The width of the line's leading white space with its tabs expanded.
int LeadWidth(const QString& Line, int TabWidth) {
  const QString expanded = ExpandLeadingTabs(Line, TabWidth);
  int width = 0;
  while (width < expanded.size() && expanded[width] == u' ') ++width;
  return width;
}

}  // namespace

bool TPascalModuleEditor::HandleSurroundWizard(const QString& Wizard, TStrings* Context,
                                               TSurroundTemplateData& TemplateData, const TRect& Selection) {
  // Wizard names match without regard to case, and any other name goes on to the base class with
  // the context that these two do not need.
  if (SameText(Wizard, QStringLiteral("TryFinallyWizard"))) return HandleTryFinallyWizard(Selection, TemplateData);
  if (SameText(Wizard, QStringLiteral("BlockWizard"))) return HandleDefaultBlockWizard(Selection, TemplateData);
  return TModuleEditor::HandleSurroundWizard(Wizard, Context, TemplateData, Selection);
}

bool TPascalModuleEditor::HandleTryFinallyWizard(const TRect& Selection, TSurroundTemplateData& TemplateData) {
  KYX_ASSERT(Code(), "HandleTryFinallyWizard needs an open batch");
  // A refusal by the hook leaves through Abort, so the caller gets either true or an exception,
  // never false.
  if (!EditingHooks().TryFinallyWizard(*Code(), Selection, TemplateData)) Abort();
  return true;
}

bool TPascalModuleEditor::HandleDefaultBlockWizard(const TRect& Selection, TSurroundTemplateData& TemplateData) {
  KYX_ASSERT(Code(), "HandleDefaultBlockWizard needs an open batch");
  const int tabWidth = Options()->TabWidth();
  TemplateData.CursorInSelection = true;
  TemplateData.Prefix = QStringLiteral("begin");

  // A selection that ends at column 0 of a later line leaves that line out.
  const int lastLine = Selection.Right == 0 && Selection.Bottom > Selection.Top ? Selection.Bottom - 1 : Selection.Bottom;
  bool beforeElse = false;
  try {
    std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(Code());
    tokenizer->SetFilter(TTokens{tkComment, tkDirective});
    tokenizer->SetUseErrorToken(true);
    const QString bottom = GetCodeLine(Selection.Bottom);
    // The selection's column counts leading tabs at their screen width while the tokenizer counts
    // characters, so the growth of the leading white space is taken off. The result is held at 0
    // for a selection that ends inside that white space.
    const int rawRight = std::max(Selection.Right - LeadWhiteSpaceGrowth(bottom, tabWidth), 0);
    tokenizer->SetLinePos(Selection.Bottom + 1, rawRight + 1, false);
    TTokenKind kind = tokenizer->ReadToken();
    while (kind == tkError) kind = tokenizer->ReadToken();
    // Comments and directives are filtered out, so an "else" behind a comment still counts. Pascal
    // allows no ";" before "else", hence the bare "end" in that case.
    beforeElse = kind == tkIdent && TSourceLanguage::Instance(lanPascal)->SameText(tokenizer->Token(), u"else");
  } catch (const Exception&) {
    // Nothing after the selection: the block ends a statement.
  }
  TemplateData.Postfix = beforeElse ? QStringLiteral("end") : QStringLiteral("end;");

  TemplateData.IndentLevel = -1;
  int above = Selection.Top - 1;
  while (above >= 0 && IsEmptyCodeLine(above)) --above;
  int firstSelected = Selection.Top;
  while (firstSelected <= lastLine && IsEmptyCodeLine(firstSelected)) ++firstSelected;
  // A single blank line has no first selected code line, so the comparison below cannot succeed
  // for it and it needs its own test.
  const bool singleBlankLine = Selection.Top == lastLine && IsEmptyCodeLine(Selection.Top);
  // Blank lines are passed over on both sides before widths are compared. With a tab width of 4,
  // "if X then" behind one tab and a selected "Foo;" behind four spaces both measure 4, so the
  // level becomes 1; a selected line at 8 leaves it at -1.
  const bool sameIndentation = above >= 0 && firstSelected <= lastLine &&
                               LeadWidth(GetCodeLine(above), tabWidth) == LeadWidth(GetCodeLine(firstSelected), tabWidth);
  if (sameIndentation || singleBlankLine) TemplateData.IndentLevel = 1;
  return true;
}

void TPascalModuleEditor::RunParenthesesSelectionWizard() {
  EditingHooks().ParenthesesSelectionWizard(*this);
}

}  // namespace kyx
