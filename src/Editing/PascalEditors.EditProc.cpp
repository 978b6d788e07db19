// Editing a global routine in the procedure dialog: both headings follow the dialog, the
// declaration moves between the sections, appears or goes, and the body follows the
// external directive.
#include "Editing/PascalEditors.h"

#include "Editing/EditResults.h"
#include "Editing/EventInfos.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"

namespace kyx {

namespace {

// Drops delayed along with external, and the spec text too, so that nothing of the directive stays
// on this heading. EditProc uses it on a declaration whose routine also has an implementation
// heading; the directive then stands there alone.
void ClearExternal(TProcItem* Proc) {
  TMethodDirectives directives = Proc->Directives();
  directives.Exclude(pdExternal);
  directives.Exclude(pdDelayed);
  Proc->SetDirectives(directives);
  Proc->SetExternalSpec(QString());
}

// Takes an item whose lines were deleted out of the line order, until it is written again.
void MarkUnplaced(TProcItem* Proc) {
  Proc->SetLineNr(-1);
  Proc->SetPrologLine(-1);
  Proc->SetBeginLine(-1);
  Proc->SetBodyEndLine(-1);
}

}  // namespace

// Reads both headings into one work item, lets the dialog change that, and then writes the result
// back: first the implementation, then the declaration. An existing routine may have only one of
// the two parts, and either can be created here.
void TPascalModuleEditor::EditProc(TProcData* Item) {
  TProcData* decl = nullptr;
  TProcData* impl = nullptr;
  if (!FindProcDeclImplPair(Item, decl, impl))
    throw EKvToolsException(QStringLiteral("Cannot edit bad formatted procedure"));
  // Set inside the batch but read after it, so that the message about leftover comments appears
  // once the batch has ended.
  bool prologLeft = false;
  {
    TModuleEditBatch batch(*this);
    TModuleItem* module = Module();
    // A unit being typed may lack the section a part would be written to: refused before the
    // dialog, so that nothing is half written.
    if (!Item->IsNested()) RequireImplementationSection();
    if (decl) IndentionAsSpaces(decl);
    if (impl) IndentionAsSpaces(impl);
    // The declaration wins when both parts exist: name, prolog and parameters shown in the dialog
    // come from it.
    TProcData* routine = decl ? decl : impl;
    TProcedureInfoItem work;
    work.Assign(routine);
    // The directive may stand on the implementation heading alone. It is merged into the work item
    // so that the dialog shows it and wasExternal below is right for either heading.
    if (impl && impl->Directive(pdExternal)) {
      TMethodDirectives directives = work.Directives();
      directives.Include(pdExternal);
      if (impl->Directive(pdDelayed)) directives.Include(pdDelayed);
      work.SetDirectives(directives);
      work.SetExternalSpec(impl->ExternalSpec());
    }
    const bool nested = Item->IsNested();
    const bool inUnit = module && module->ModuleType() == mtUnit;
    const bool wasPublic = !nested && inUnit && decl && decl->LineNr() < module->ImplLineNr();
    work.SetVisibility(wasPublic ? scPublic : scPrivate);
    work.SetShowPublic(!nested && inUnit);
    const bool wasExternal = work.Directive(pdExternal);
    const QString oldName = work.Name();
    work.SetParentRef(Item->Parent());

    std::unique_ptr<IPrologEditor> prolog = CreatePrologEditor(routine);
    // A cancelled dialog leaves here, ahead of the prolog, heading and body changes below.
    if (!work.Edit()) return;
    prolog->Commit(routine->Indention());
    if (prolog->Modified()) ReplaceProlog(routine, *prolog->Prolog());

    const bool isPublic = work.Visibility() >= scPublic;
    const bool isExternal = work.Directive(pdExternal);
    // A separate declaration is wanted only in the interface or for forward. Any other routine
    // makes do with its implementation heading.
    const bool needsDecl = isPublic || work.Directive(pdForward);
    // Must run before AssignDeclaration below, while the routine still holds its old parameters.
    HandleRenamedParameters(work.RenamedParams(), routine, routine);
    TCodeItem* parent = Item->Parent() ? Item->Parent() : module;

    if (impl) {
      impl->AssignDeclaration(&work);
      if (needsDecl) UpdateProcImplDeclaration(&work, impl);
      bool bodyKept = false;
      const QString indent(impl->Indention(), u' ');
      if (wasExternal && !isExternal) {
        // The routine gets a body again, right below its heading.
        TStrings* fragment = Fragment();
        fragment->Clear();
        for (const QString& line : BeginEndBlock(DefaultProcBody(&work)))
          fragment->Add(line.trimmed().isEmpty() ? line : indent + line);
        const int insPos = impl->HeaderEndLine() + 1;
        const int count = fragment->Count();
        InsertFragment(impl, insPos, true);
        impl->SetBeginLine(insPos);
        impl->SetEndLine(insPos + count - 1);
        impl->SetBodyEndLine(insPos + count - 1);
      } else if (!wasExternal && isExternal) {
        // A body with code in it is kept and the user is told; only a body without code is
        // deleted.
        if (ProcContainsCode(impl)) {
          TQuestion warning;
          warning.DlgType = mtWarning;
          warning.Buttons = TMsgDlgButtons{mbOK};
          TQuestionDialogMessage::Execute(this, Format(u"Left code in external declared procedure %s", {work.Name()}),
                                          warning);
          bodyKept = true;
        } else if (impl->BeginLine() > impl->HeaderEndLine()) {
          // The condition above keeps a body that starts on the heading's last line, since
          // deleting whole lines would take the heading too. Once the body is gone, its begin and
          // end fall back to the end of the heading.
          DeleteLines(impl, impl->BeginLine(), impl->EndLine() - impl->BeginLine() + 1);
          impl->SetBeginLine(impl->HeaderEndLine());
          impl->SetEndLine(impl->HeaderEndLine());
          impl->SetBodyEndLine(impl->HeaderEndLine());
        }
      }
      // Comes after the body work, which finds its place by the end of the heading as it stood
      // before this rewrite.
      ReplaceHeader(impl);
      if (bodyKept) EditResult()->SetEditorLines(impl->LineNr(), impl->LineNr(), -1);
      if (!needsDecl) EditResult()->AddMember(impl->LineNr());
    } else if (!needsDecl || (isPublic && !isExternal)) {
      // There is no implementation yet. A public external routine gets none, as its declaration is
      // enough, and neither does a private one marked forward.
      TProcData newImpl;
      newImpl.Assign(&work);
      if (needsDecl) UpdateProcImplDeclaration(&work, &newImpl);
      const int line = AddProcImplementation(&newImpl, DefImplInsPos(parent), DefaultProcBody(&newImpl), nullptr);
      ProcedureImplementationAdded(line);
      EditResult()->AddMember(line);
    }

    if (decl && needsDecl) {
      const TVisibility visibility = decl->Visibility();
      decl->AssignDeclaration(&work);
      decl->SetVisibility(visibility);
      // Without an implementation the declaration is the only heading, so it keeps the external
      // directive.
      if (impl) ClearExternal(decl);
      if (isPublic == wasPublic) {
        ReplaceHeader(decl);
      } else {
        // The declaration moves to the other section with its prolog.
        TPrologCodeStore store(decl, Code());
        // Copied before RemoveItem, because the prolog lines leave the code together with the
        // declaration. The insert position below is asked for only after the removal, so it fits
        // the shortened text.
        TStringList declProlog;
        declProlog.Assign(store.PrologCode(decl));
        RemoveItem(decl, nullptr, false);
        MarkUnplaced(decl);
        AddDeclaration(decl, DefDeclInsPos(parent, isPublic), &declProlog);
      }
      EditResult()->AddMember(decl->LineNr());
    } else if (!decl && needsDecl) {
      TProcData newDecl;
      newDecl.Assign(&work);
      ClearExternal(&newDecl);
      EditResult()->AddMember(AddDeclaration(&newDecl, DefDeclInsPos(parent, isPublic), nullptr));
    } else if (decl && !needsDecl) {
      // The declaration goes; comments and attributes above it stay where they are.
      if (decl->HasProlog()) {
        decl->SetPrologLine(-1);
        prologLeft = true;
      }
      RemoveItem(decl, nullptr, false);
      MarkUnplaced(decl);
      // Makes the choice of the edited item below pass over the removed declaration.
      decl = nullptr;
    }
    TProcData* edited = decl ? decl : (impl ? impl : Item);
    CheckReferencedTypes(edited, isPublic);
    ProcRenamed(edited, oldName, work.Name());
  }
  if (prologLeft)
    TInfoDialogMessage::Execute(this, QStringLiteral("Declaration(s) removed. Left Comments or Attributes in interface"));
}

}  // namespace kyx
