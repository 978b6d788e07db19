/*
 * Hands an item and its prolog lines to a documentation parser, first to read them on construction
 * and later, once the indentation is settled, to write changed documentation back.
 */
#include "Editing/KyxPrologEditors.h"

#include "Editing/EditingHooks.h"
#include "Engine/CodeItems.h"
#include "Platform/Rtl/Classes.h"
#include "World/ClassEx.h"
#include "World/Kyx.Exceptions.h"

namespace kyx {

// The result is never null: an unset hook or a hook that returns null leads to the null parser, so
// the editor calls its parser without a check.
std::unique_ptr<IKyxDocParser> CreateKyxDocParser() {
  if (const auto& hook = EditingHooks().CreateDocParser)
    if (std::unique_ptr<IKyxDocParser> parser = hook()) return parser;
  return std::make_unique<TNullDocParser>();
}

TKyxPrologEditor::TKyxPrologEditor(TModuleEditor* AEditor, TCodeItem* AItem)
    : TBasePrologEditor(AEditor, AItem), FDocParser(CreateKyxDocParser()), FEditor(AEditor), FItem(AItem) {
  KYX_ASSERT(FItem != nullptr, "The prolog editor needs an item");
  FDocParser->ExtractRelativeDocs(FItem, GetProlog(), true, TabWidth());
}

TKyxPrologEditor::~TKyxPrologEditor() = default;

int TKyxPrologEditor::TabWidth() const { return FEditor->Options()->TabWidth(); }

void TKyxPrologEditor::Commit(int Indention) {
  int indention = Indention;
  if (Indention == PrologIndentionFromItem) {
    indention = FItem->Indention();
  } else if (Indention == PrologIndentionFromCode) {
    // A working copy without a line of its own has nothing to measure: its own indentation.
    const TStrings* code = FEditor->Code();
    const int line = FItem->LineNr();
    indention = code && line >= 0 && line < code->Count() ? GetTextIndentLevel(code->Strings(line), TabWidth())
                                                          : FItem->Indention();
  }
  // Must come before the commit, since the parser takes the indentation only here and
  // CommitDocumentation has no parameter for it.
  FDocParser->SetIndention(indention);
  FDocParser->CommitDocumentation(FItem, GetProlog(), TabWidth());
}

bool TKyxPrologEditor::GetModified() { return FDocParser->GetModified(); }

}  // namespace kyx
