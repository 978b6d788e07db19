// Replacing an identifier inside one routine: its code, its prologs, and the parameters an
// edit renamed.
#include "Editing/PascalEditors.h"

#include "Engine/CodeItems.h"
#include "Engine/ProcItems.h"
#include "World/Dictionaries.h"

namespace kyx {

// Carries renamed parameters, held as pairs of old and new name, into a routine's text. The
// overload for a routine asks for confirmation first, then replaces each name in the code and,
// when an item is given, in its prolog; the other overload works on a plain string without asking.
// The replacers for code and prolog address module lines through the items' line numbers, so these
// must match the text at the time of the call.
void TPascalModuleEditor::HandleRenamedParameters(TDictionary* RenamedParams, TProcItem* Proc, TCodeItem* Code) {
  if (!RenamedParams || !Proc || !ConfirmRenameParams(*RenamedParams)) return;
  const bool plainText = RenameOptions().PlainText();
  for (int i = 0; i < RenamedParams->Count(); ++i) {
    const QString oldName = RenamedParams->Names(i);
    const QString newName = RenamedParams->ValueFromIndex(i);
    ReplaceIdentInProcCode(Proc, oldName, newName, plainText);
    if (Code) ReplaceIdentInPrologDef(Code, oldName, newName);
  }
}

void TPascalModuleEditor::HandleRenamedParameters(TDictionary* RenamedParams, QString& Text) {
  if (!RenamedParams) return;
  const bool plainText = RenameOptions().PlainText();
  for (int i = 0; i < RenamedParams->Count(); ++i)
    ReplaceIdentifier(Text, RenamedParams->Names(i), RenamedParams->ValueFromIndex(i), plainText);
}

void TPascalModuleEditor::ReplaceIdentInProcCode(TProcItem* Item, const QString& OldName, const QString& NewName,
                                                 bool PlainText) {
  if (!Item) return;
  TProcItem* impl = Item->Impl() ? Item->Impl() : Item;
  if (impl->BadFormat() || impl->LineNr() < 0) return;
  // The range begins below the heading, so a caller that renames a parameter has to rewrite the
  // heading itself.
  ReplaceIdentifier(impl->HeaderEndLine() + 1, impl->BodyEndLine() + 1, OldName, NewName, PlainText);
}

void TPascalModuleEditor::ReplaceIdentInProlog(TCodeItem* Item, const QString& OldName, const QString& NewName,
                                               bool PlainText) {
  if (!Item) return;
  if (Item->HasProlog() && Item->LineNr() >= 0)
    ReplaceIdentifier(Item->StartLine(), Item->LineNr(), OldName, NewName, PlainText);
  // The implementation can carry a prolog of its own. The test against Item stops a routine that
  // is its own implementation from recursing without end.
  if (auto* proc = dynamic_cast<TProcItem*>(Item); proc && proc->Impl() && proc->Impl() != Item)
    ReplaceIdentInProlog(proc->Impl(), OldName, NewName, PlainText);
}

void TPascalModuleEditor::ReplaceIdentInPrologDef(TCodeItem* Item, const QString& OldName, const QString& NewName) {
  const TRedivedErivivoOptions& options = RenameOptions();
  if (options.IncludeProlog()) ReplaceIdentInProlog(Item, OldName, NewName, options.PlainText());
}

}  // namespace kyx
