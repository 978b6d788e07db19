// Adding a global (or nested) routine: the dialog, its implementation and its declaration.
#include "Editing/PascalEditors.h"

#include "Editing/EditSynchronizers.h"
#include "Editing/EditorInterfaces.h"
#include "Engine/CodeItems.h"
#include "Engine/IdentValidators.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParamLists.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/SysUtils.h"

namespace kyx {

namespace {

// A line outside the text counts as empty, so inserting at the very top or past the end adds no
// blank separator there.
bool LineIsEmpty(const TStrings* Code, int LineNr) {
  if (LineNr < 0 || LineNr >= Code->Count()) return true;
  return Code->Strings(LineNr).trimmed().isEmpty();
}

// Lines of a text, split at CR LF, CR and LF; one empty line for an empty text.
QStringList BodyLines(const QString& Text) {
  TStringList lines;
  lines.SetText(Text);
  QStringList result = lines.ToStringList();
  if (result.isEmpty()) result << QString();
  return result;
}

// Name less a trailing "Event" and a leading "T" (both without case).
QString HandlerNameOf(QString Name) {
  // The suffix goes before the prefix, so "TNotifyEvent" becomes "Notify".
  if (Name.endsWith(QStringLiteral("Event"), Qt::CaseInsensitive)) Name.chop(5);
  if (Name.startsWith(u'T', Qt::CaseInsensitive)) Name.remove(0, 1);
  return Name;
}

}  // namespace

void TPascalModuleEditor::AddProcedureAtCurLine() {
  if (Synchronizer()) Synchronizer()->ForceSynchronization();
  // With neither parent nor delegate, AddProc works on the module itself and takes the name from
  // the selected text.
  AddProc(nullptr, nullptr);
}

bool TPascalModuleEditor::AddProc(TCodeItem* Parent, TDelegateItem* Delegate) {
  // The batch must be open before any insertion, because AddDeclaration and
  // AddProcImplementationEx assert that Code() exists. It stays open until AddProc returns,
  // whichever return is taken.
  TModuleEditBatch batch(*this);
  TModuleItem* module = Module();
  if (!module) return false;
  if (!Parent) Parent = module;
  // Refused before the dialog, so that nothing is asked and nothing is written.
  if (!dynamic_cast<TProcItem*>(Parent)) RequireImplementationSection();

  TProcData proc;
  // Set before Parent may be swapped for its implementation below, so the new routine refers to
  // the item the caller passed.
  proc.SetParentRef(Parent);
  int indention = 0;
  if (auto* parentProc = dynamic_cast<TProcItem*>(Parent)) {
    // A nested routine has to be written inside the body of its parent, hence the position and the
    // indention come from the implementation when there is one. With the parent heading at column
    // 2 and a block indention of 2, the nested routine gets 4.
    if (parentProc->Impl()) Parent = parentProc->Impl();
    indention = GetLeadWhiteSpaceCnt(Parent->LineNr()) + Options()->BlockIndention();
  }
  proc.SetIndention(indention);

  QString name;
  if (Delegate) {
    name = HandlerNameOf(Delegate->Name());
    proc.SetParameters(Delegate->Parameters());
    proc.SetMethodKind(Delegate->MethodKind());
    proc.SetDataName(Delegate->DataName());
    proc.SetCallConvention(Delegate->CallConvention());
  } else {
    // The selection is only a starting point: the name is read back after DetectMethodSignature
    // has worked on the item.
    proc.SetName(EditorInterface() ? EditorInterface()->GetSelText().trimmed() : QString());
    DetectMethodSignature(&proc);
    name = proc.Name();
  }
  if (!TSourceLanguage::Instance(lanPascal)->IdentValidator()->IsValidMemberName(ckProcedure, name))
    name = QStringLiteral("NewProcedure");
  proc.SetName(Parent->ChildNameOnTemplate(name));

  // Only a starting value for the dialog. What the user leaves there is read again after Edit()
  // and decides whether a declaration is needed.
  const bool isPublic = module->ModuleType() == mtUnit && !dynamic_cast<TProcItem*>(Parent);
  proc.SetShowPublic(isPublic);
  proc.SetVisibility(isPublic ? scPublic : scPrivate);

  // The prolog editor reads the prolog of the item being added: none yet.
  std::unique_ptr<IPrologEditor> prolog = CreatePrologEditor(&proc);
  // Cancelling leaves here before any text has been inserted.
  if (!proc.Edit()) return false;
  prolog->Commit(indention);

  const bool procIsPublic = proc.Visibility() >= scPublic;
  const bool needsDecl = procIsPublic || proc.Directive(pdForward);
  // proc keeps the dialog result, while impl and later decl are copies. Each copy gets its own
  // directives and line numbers without disturbing the other.
  TProcData impl;
  impl.Assign(&proc);
  int implPos = DefImplInsPos(Parent);
  int declPos = -1;
  if (needsDecl) {
    UpdateProcImplDeclaration(&proc, &impl);
    declPos = DefDeclInsPos(Parent, procIsPublic && !proc.Directive(pdForward));
    // The implementation is inserted first, so the declaration must not lie below it, or its line
    // number would be out of date by then. With implPos 40 and declPos 45 both become 40, and the
    // declaration ends up directly above the implementation.
    if (declPos > implPos) declPos = implPos;
  }
  TStrings* prologLines = prolog->Prolog();
  // The prolog is written once: above the declaration if there is one, otherwise above the
  // implementation.
  const int implLine =
      AddProcImplementation(&impl, implPos, DefaultProcBody(&impl), needsDecl ? nullptr : prologLines);
  ProcedureImplementationAdded(implLine);
  if (needsDecl) {
    TProcData decl;
    decl.Assign(&proc);
    // When both are written, the external binding stands on the implementation, where
    // UpdateProcImplDeclaration keeps it, and is taken off the declaration here.
    TMethodDirectives directives = decl.Directives();
    directives.Exclude(pdExternal);
    directives.Exclude(pdDelayed);
    decl.SetDirectives(directives);
    decl.SetExternalSpec(QString());
    EditResult()->AddMember(AddDeclaration(&decl, declPos, prologLines));
  } else {
    EditResult()->AddMember(impl.LineNr());
  }
  CheckReferencedTypes(&proc, procIsPublic);
  return true;
}

std::unique_ptr<IPrologEditor> TPascalModuleEditor::CreatePrologEditor(TCodeItem* Item) {
  return std::make_unique<TBasePrologEditor>(this, Item);
}

// Splits visibilities into two groups, private and everything else, and returns the whole group
// Vis belongs to. For scProtected that is all visibilities less the private ones.
TVisibilities TPascalModuleEditor::SamePublicity(TVisibility Vis) {
  const bool isPublic = Vis >= scPublic || Vis == scDefault || Vis == scStrictProtected || Vis == scProtected;
  return isPublic ? AllVisibilities - PrivateVisibilities : PrivateVisibilities;
}

int TPascalModuleEditor::AddDeclaration(TCodeItem* Item, int InsPos, TStrings* Prolog) {
  KYX_ASSERT(Code(), "AddDeclaration needs an open batch");
  TStrings* fragment = Fragment();
  fragment->Clear();
  int result = InsPos;
  if (Prolog && Prolog->Count() > 0) {
    fragment->AddStrings(*Prolog);
    result += Prolog->Count();
  }
  TStringList decl;
  WrappedDecl(Item, decl);
  fragment->AddStrings(decl);
  // Everything placed in front pushes the heading down, so result must grow with it. Lines added
  // at the end leave it alone.
  const auto putFirst = [&](const QString& Line) {
    fragment->Insert(0, Line);
    ++result;
  };
  const TCodeItemKind kind = Item->Kind();
  if (kind == ckUses || kind == ckProcedure || kind == ckMethodImpl) {
    if (!LineIsEmpty(Code(), InsPos - 1)) putFirst(QString());
    if (!LineIsEmpty(Code(), InsPos)) fragment->Add(QString());
  } else if (DelegateKinds.Contains(kind)) {
    // The "type" keyword is needed only if the module has no type yet in the same visibility
    // group. It is put in front before the blank line, so the blank ends up above it.
    if (!FindFirstVisItem(Module(), DelegateKinds + TCodeItems{ckUnhandledType} + ClassKinds,
                          SamePublicity(Item->Visibility()))) {
      putFirst(QStringLiteral("type"));
      if (!LineIsEmpty(Code(), InsPos - 1)) putFirst(QString());
    }
    if (!LineIsEmpty(Code(), InsPos)) fragment->Add(QString());
  } else if (ClassKinds.Contains(kind)) {
    const bool afterType = InsPos > 0 && InsPos - 1 < Code()->Count() &&
                           SameText(Code()->Strings(InsPos - 1).trimmed(), QStringLiteral("type"));
    if (!afterType) putFirst(QString());
  }
  const int declCount = decl.Count();
  // Read before SetLineNr overwrites it; the shift of the body lines below depends on it.
  const int oldLine = Item->LineNr();
  InsertFragment(Item, InsPos, true);
  Item->SetLineNr(result);
  Item->SetPrologLine(Prolog && Prolog->Count() > 0 ? result - Prolog->Count() : -1);
  Item->SetHeaderEndLine(result + declCount - 1);
  Item->SetEndLine(result + declCount - 1);
  // A routine that had a place moves its body lines along; a new one has none (its computed
  // body end is its heading, which must not be shifted again).
  if (auto* proc = dynamic_cast<TProcItem*>(Item); proc && oldLine >= 0) {
    const int shift = result - oldLine;
    if (proc->BodyEndLineValue() > 0) proc->SetBodyEndLine(proc->BodyEndLineValue() + shift);
    if (proc->BeginLineValue() > 0) proc->SetBeginLine(proc->BeginLineValue() + shift);
  }
  return result;
}

// Takes the bare statements and wraps them in begin and end. For a forward or external routine the
// text stays empty, and AddProcImplementationEx applies the same test and writes no body.
int TPascalModuleEditor::AddProcImplementation(TProcItem* Proc, int InsPos, const QString& BodyStr,
                                               TStrings* Prolog) {
  QStringList full;
  if (!Proc->Directive(pdForward) && !Proc->Directive(pdExternal)) full = BeginEndBlock(BodyStr);
  return AddProcImplementationEx(Proc, InsPos, full.join(QStringLiteral("\r\n")), Prolog);
}

QStringList TPascalModuleEditor::BeginEndBlock(const QString& BodyStr) const {
  const QString indent(Options()->BlockIndention(), u' ');
  QStringList result{QStringLiteral("begin")};
  // Blank lines get no indention, so no trailing spaces arise. The indention of the routine itself
  // is added later, in AddProcImplementationEx.
  for (const QString& line : BodyLines(BodyStr)) result << (line.trimmed().isEmpty() ? line : indent + line);
  result << QStringLiteral("end;");
  return result;
}

int TPascalModuleEditor::AddProcImplementationEx(TProcItem* Proc, int InsPos, const QString& FullBodyStr,
                                                 TStrings* Prolog) {
  KYX_ASSERT(Code(), "AddProcImplementationEx needs an open batch");
  TStrings* fragment = Fragment();
  fragment->Clear();
  int line = InsPos;
  const int prologCount = Prolog ? Prolog->Count() : 0;
  if (Prolog) {
    fragment->AddStrings(*Prolog);
    line += prologCount;
  }
  TStringList heading;
  WrappedDecl(Proc, heading);
  fragment->AddStrings(heading);
  if (!LineIsEmpty(Code(), InsPos - 1)) {
    fragment->Insert(0, QString());
    ++line;
  }
  // Taken after the blank line went in front, so it is the fragment index of the first body line.
  const int firstBody = fragment->Count();
  const bool hasBody = !Proc->Directive(pdForward) && !Proc->Directive(pdExternal);
  int bodyCount = 0;
  if (hasBody) {
    const QStringList body = BodyLines(FullBodyStr);
    for (const QString& bodyLine : body) fragment->Add(bodyLine);
    bodyCount = static_cast<int>(body.size());
    if (!LineIsEmpty(Code(), InsPos)) fragment->Add(QString());
  }
  const int indention = Proc->Indention();
  if (indention > 0) {
    const QString indent(indention, u' ');
    // Only lines from firstBody on are moved; prolog and heading stay as they were added. In a
    // routine indented by 2 with a block indention of 2, a statement thus ends up at column 4.
    for (int i = firstBody; i < fragment->Count(); ++i)
      if (!fragment->Strings(i).trimmed().isEmpty()) fragment->SetStrings(i, indent + fragment->Strings(i));
  }
  InsertFragment(Proc, InsPos, true);
  const int headerEnd = line + heading.Count() - 1;
  Proc->SetLineNr(line);
  Proc->SetPrologLine(Prolog && prologCount > 0 ? line - prologCount : -1);
  Proc->SetHeaderEndLine(headerEnd);
  if (hasBody) {
    Proc->SetBeginLine(headerEnd + 1);
    Proc->SetEndLine(headerEnd + bodyCount);
    Proc->SetBodyEndLine(headerEnd + bodyCount);
    // headerEnd + 2 is the line after "begin" when the body opens with it, which is where the
    // statements start.
    EditResult()->SetEditorLines(line, headerEnd + 2, -1);
  } else {
    // Without a body, begin, end and body end all fall on the last heading line.
    Proc->SetBeginLine(headerEnd);
    Proc->SetEndLine(headerEnd);
    Proc->SetBodyEndLine(headerEnd);
    EditResult()->SetEditorLines(line, headerEnd, -1);
  }
  return line;
}

void TPascalModuleEditor::UpdateProcImplDeclaration(TProcItem* Decl, TProcItem* Impl) {
  // These values must be read before AssignDeclaration, which replaces the declaration data of
  // Impl with that of Decl.
  const bool external = Impl->Directive(pdExternal);
  const bool delayed = Impl->Directive(pdDelayed);
  const bool inlined = Impl->Directive(pdInline);
  const QString externalSpec = Impl->ExternalSpec();
  Impl->AssignDeclaration(Decl);
  Impl->SetName(NormalizeGenericName(Impl->Name()));
  // Default values belong to the declaration: an implementation heading may not repeat them.
  Impl->SetParameters(ParamsWithoutDefaults(Impl->Parameters()));
  Impl->SetCallConvention(ccDefault);
  TMethodDirectives directives = Impl->Directives();
  for (TMethodDirective d : {pdForward, pdOverload, pdUnsafe, pdInline}) directives.Exclude(d);
  // "inline" may stand on an implementation heading too: one written there stays.
  if (inlined) directives.Include(pdInline);
  Impl->SetDirectives(directives);
  Impl->SetHintDirectives(THintDirectives{});
  Impl->SetDeprecatedInfo(QString());
  // An external implementation gets its binding back from the values saved above, including the
  // "delayed" mark if it had one.
  if (external) {
    directives.Include(pdExternal);
    if (delayed) directives.Include(pdDelayed);
    Impl->SetDirectives(directives);
    Impl->SetExternalSpec(externalSpec);
  }
}

}  // namespace kyx
