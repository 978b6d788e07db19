// Renaming an identifier in a scope the user chooses (the selected text, the module, a class
// with its method implementations, a routine), and the entry points of local-variable
// normalisation, which this layer leaves to the class member editor.
#include "Editing/PascalEditors.h"

#include "Editing/EditingHooks.h"
#include "Editing/EditorInterfaces.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "Engine/IdentValidators.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParamLists.h"
#include "Engine/ProcItems.h"
#include "Engine/RenameLocalFrm.h"
#include "Engine/SourceLanguages.h"
#include "Engine/Tokenizers.h"
#include "World/KvStrUtils.h"
#include "World/Kyx.Exceptions.h"

#include <algorithm>
#include <climits>

namespace kyx {

namespace {

// Whether the selected text is worth offering as a scope of its own: not when it starts with
// a symbol or is one identifier, number or tag (with at most one token after it); always when
// it starts with a comment, directive, string or error token.
bool SelectionCountsAsScope(const QString& SelText) {
  auto tokenizer = TPascalTokenizer::Create(SelText);
  tokenizer->SetUseErrorToken(true);
  switch (tokenizer->ReadToken()) {
    case tkNone:
    case tkSymbol:
      return false;
    case tkIdent:
    case tkNumber:
    case tkKvTag: {
      int following = 0;
      while (following < 2 && tokenizer->ReadToken() != tkNone) ++following;
      return following > 1;
    }
    default:
      return true;
  }
}

// The routine whose body holds the code of Proc: its implementation when it has one.
const TProcItem* BodyOf(const TProcItem* Proc) { return Proc->Impl() ? Proc->Impl() : Proc; }

// Outer's implementation encloses the lines of Inner (a nested routine).
bool ImplementationContains(const TProcItem* Outer, const TProcItem* Inner) {
  const TProcItem* outer = BodyOf(Outer);
  const TProcItem* inner = BodyOf(Inner);
  return outer != inner && outer->LineNr() >= 0 && inner->LineNr() > outer->LineNr() &&
         inner->EndLine() <= outer->EndLine();
}

// The index of the parameter named Name (language comparison); -1 when there is none or the
// list does not parse. A badly formatted routine is refused.
int ParameterIndex(const TProcItem* Proc, const QString& Name) {
  if (Proc->BadFormat() || BodyOf(Proc)->BadFormat())
    throw EKvToolsException(QStringLiteral("Cannot refactor bad formatted method"));
  try {
    const std::unique_ptr<TParamList> params = Proc->CreateParamList();
    int index = -1;
    params->Find(Name, index);
    return index;
  } catch (const EParamListError&) {
    return -1;
  }
}

}  // namespace

void TPascalModuleEditor::RenameLocalAtCurLine() {
  int line = 0;
  int column = 0;
  GetSynchronizedCursorPos(line, column);
  TCodeItem* item = Module() ? Module()->LineColumnToItem(line, column) : nullptr;
  TEditorInterface* editor = EditorInterface();
  const TSourceLanguage* language = TSourceLanguage::Instance(LanguageKind());
  QString name;
  if (editor->HasSelection()) {
    int pos = 1;
    if (!ExtractIdentAtPos(editor->GetSelText().trimmed(), pos, name) ||
        !(language->IsReservedWord(name) || language->IdentValidator()->IsValidSimpleIdent(name)))
      name.clear();
  } else {
    name = editor->GetSelText().trimmed();
    if (!language->IsReservedWord(name)) language->IdentValidator()->CheckValidMemberName(ckVar, name);
  }
  if (item && TCodeItems{ckKvTag, ckField, ckProperty, ckEvent, ckResClause}.Contains(item->Kind()))
    item = item->Parent();
  RenameLocal(item, name);
}

void TPascalModuleEditor::RenameLocal(TCodeItem* Scope, const QString& OldName) {
  TModuleEditBatch batch(*this);
  if (!Scope || TCodeItems{ckNone, ckError, ckCustom}.Contains(Scope->Kind())) Scope = Module();
  TKyxRenameLocalData data(Scope, OldName, DefaultRenameScope(Scope));
  data.SetPlainText(RenameOptions().PlainText());
  data.SetIncludeProlog(RenameOptions().IncludeProlog());
  TEditorInterface* editor = EditorInterface();
  TRect selection;
  if (editor && editor->GetSelRect(selection) && SelectionCountsAsScope(editor->GetSelText())) {
    data.SetHasSelection(true);
    LoadSelectionIdentifiers(selection, *data.Selection()->Identifiers());
    // The replacement runs up to, not including, the bottom line.
    selection.Bottom += 1;
    data.Selection()->SetSelection(selection);
  }
  if (!EditingHooks().RenameLocalForm(data)) return;

  TCodeItem* selected = data.SelectedScope() ? data.SelectedScope() : data.RefItem();
  const QString oldName = data.Input();
  const QString newName = data.Replace();
  const bool plainText = data.PlainText();
  const bool includeProlog = data.IncludeProlog();
  // An empty replacement would delete every occurrence.
  if (!selected || newName.trimmed().isEmpty()) return;

  if (auto* proc = dynamic_cast<TProcItem*>(selected)) {
    // A parameter belongs to the declaration, which rewrites both headings.
    TProcItem* decl = proc->Decl() ? proc->Decl() : proc;
    const int index = ParameterIndex(decl, oldName);
    if (index >= 0) {
      RenameParameter(decl, index, oldName, newName, includeProlog, plainText);
      return;
    }
  }
  if (data.HasSelection() && selected == data.Selection()) {
    TRect bounds = data.Selection()->Selection();
    bounds.Left += 1;  // the replacement counts positions from 1
    ReplaceIdentifier(bounds, oldName, newName, plainText);
  } else if (selected->Kind() == ckModule) {
    ReplaceIdentifier(0, Code()->Count(), oldName, newName, plainText);
  } else if (auto* c = dynamic_cast<TClassItem*>(selected); c && ClassKinds.Contains(c->Kind())) {
    if (c->LineNr() >= 0)
      ReplaceIdentifier(includeProlog ? c->StartLine() : c->LineNr(), c->EndLine() + 1, oldName, newName, plainText);
    RenameIdentInClassMethods(c, oldName, newName, includeProlog, plainText);
  } else if (auto* start = dynamic_cast<TProcItem*>(Scope)) {
    auto* target = dynamic_cast<TProcItem*>(selected);
    if (!target) return;
    if (BodyOf(target) == BodyOf(start)) {
      if (includeProlog) ReplaceIdentInProlog(target, oldName, newName, plainText);
      ReplaceIdentInProcCode(target, oldName, newName, plainText);
    } else if (ImplementationContains(target, start)) {
      if (includeProlog) ReplaceIdentInProlog(start, oldName, newName, plainText);
      ReplaceIdentInProcCode(target, oldName, newName, plainText);
    }
  }
}

void TPascalModuleEditor::RenameIdentInClassMethods(TClassItem* C, const QString& OldName, const QString& NewName,
                                                    bool IncludeProlog, bool PlainText,
                                                    const TReplaceAcceptEvent& DoAccept) {
  if (!C) return;
  TCodeItemList implementations;
  C->CollectMethodImplementations(implementations);
  std::stable_sort(implementations.begin(), implementations.end(),
                   [](const TCodeItem* A, const TCodeItem* B) { return A->LineNr() < B->LineNr(); });
  for (auto it = implementations.rbegin(); it != implementations.rend(); ++it) {
    auto* impl = dynamic_cast<TProcItem*>(*it);
    if (!impl || impl->LineNr() < 0) continue;
    ReplaceIdentifier(TRect{0, IncludeProlog ? impl->StartLine() : impl->LineNr(), INT_MAX, impl->BodyEndLine() + 1},
                      OldName, NewName, PlainText, DoAccept);
  }
}

// --- normalising local variables ------------------------------------------------------------

void TPascalModuleEditor::NormalizeLocalVars(TList*) { NotImplemented(QStringLiteral("Normalizing local vars")); }

void TPascalModuleEditor::NormalizeLocalVarsAtCursor() {
  auto* proc = dynamic_cast<TProcItem*>(GetItemAtCursor(false));
  if (!proc) throw EKvToolsException(QStringLiteral("No method or procedure at cursor position"));
  TList methods;
  methods.Add(proc);
  NormalizeLocalVars(&methods);
}

void TPascalModuleEditor::NormalizeLocalVarsInModule() {
  NotImplemented(QStringLiteral("Normalize Local Vars In Module"));
}

}  // namespace kyx
