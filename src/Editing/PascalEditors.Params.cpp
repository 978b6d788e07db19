// Parameters of a routine: renaming one in the headings, code and prologs, and the parameter
// wizard's commands and result.
#include "Editing/PascalEditors.h"

#include "Engine/CodeItems.h"
#include "Engine/ParamLists.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "World/Dictionaries.h"

namespace kyx {

namespace {

// Changes a routine's parameters and keeps its headings, code and prolog in step. RenameParameter
// and HandleParamWizardResult both set the new list on the routine and on a separate
// implementation, rewrite the implementation's heading, replace the names in the text and rewrite
// the routine's own heading last. The commands only start the wizard, with IsRoutine as the filter
// for suitable items.
bool IsRoutine(const TCodeItem* Item) { return dynamic_cast<const TProcItem*>(Item) != nullptr; }

}  // namespace

void TPascalModuleEditor::RenameParameter(TProcItem* Proc, int Index, const QString& OldName, const QString& NewName,
                                          bool IncludeProlog, bool PlainText) {
  if (!Proc) return;
  TModuleEditBatch batch(*this);
  const std::unique_ptr<TParamList> params = Proc->CreateParamList();
  params->CheckReformatAttributes();
  if (Index < 0 || Index >= params->Count()) return;
  TParam* param = params->Params(Index);
  // Catches an index and a name that do not belong together; the comparison follows the language's
  // own rules for equal identifiers.
  KYX_ASSERT(TSourceLanguage::Instance(LanguageKind())->SameText(param->Name(), OldName),
             "RenameParameter: the parameter does not carry the old name");
  param->SetName(NewName);
  const QString text = params->Text();
  Proc->SetParameters(text);
  // A routine without a separate implementation skips this, and its single heading is written at
  // the end.
  if (TProcItem* impl = Proc->Impl(); impl && impl != Proc) {
    impl->SetParameters(text);
    ReplaceHeader(impl);
  }
  if (IncludeProlog) ReplaceIdentInProlog(Proc, OldName, NewName, PlainText);
  ReplaceIdentInProcCode(Proc, OldName, NewName, PlainText);
  // A declaration stands above its implementation, so rewriting its heading last leaves the line
  // numbers used by the replacements before it undisturbed.
  if (Proc->LineNr() >= 0) ReplaceHeader(Proc);
}

void TPascalModuleEditor::AddParameter() { InvokeParamWizard(pwoAddParam, lanPascal, nullptr, IsRoutine); }

void TPascalModuleEditor::RenameParam(TCodeItem* Member) {
  InvokeParamWizard(pwoRenameParam, lanPascal, Member, IsRoutine);
}

void TPascalModuleEditor::RenameParamAtCurLine() { RenameParam(nullptr); }

void TPascalModuleEditor::HandleParamWizardResult(TParamWizardData& Data, TProcItem* Proc) {
  if (!Proc) return;
  TModuleEditBatch batch(*this);
  Proc->SetParameters(Data.Params);
  if (TProcItem* impl = Proc->Impl(); impl && impl != Proc) {
    impl->SetParameters(Data.Params);
    ReplaceHeader(impl);
  }
  const bool plainText = RenameOptions().PlainText();
  // The dictionary can be nil; then only the headings change. Otherwise each entry leads from the
  // old name to the new one, and the prolog is included only if the rename options ask for it.
  if (TDictionary* renamed = Data.Renamed()) {
    for (int i = 0; i < renamed->Count(); ++i) {
      const QString oldName = renamed->Names(i);
      const QString newName = renamed->ValueFromIndex(i);
      ReplaceIdentInProcCode(Proc, oldName, newName, plainText);
      ReplaceIdentInPrologDef(Proc, oldName, newName);
    }
  }
  if (Proc->LineNr() >= 0) ReplaceHeader(Proc);
}

}  // namespace kyx
