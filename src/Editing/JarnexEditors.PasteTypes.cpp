// The class member editor's remaining paste paths and item rules: types pasted into a unit
// (with names made unique against the unit's), routines pasted into a class as methods, a
// single procedural type turned into an event, a handler or a function, and the rules for
// moving items, unwrapping headings and commenting entities out.
#include "Editing/JarnexEditors.h"
#include "Editing/ConditionalBlocks.h"

#include "Editing/DropPopupHandlers.h"
#include "Editing/EditResults.h"
#include "Editing/PascalMemberCopiers.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/CodeItemSort.h"
#include "Engine/CodeItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParseMessages.h"
#include "Engine/ProcItems.h"
#include "Engine/Tokenizers.h"
#include "Parser/DelphiExplorers.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/ClassEx.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace kyx {

namespace {

// A placeholder in the target module for a pasted type while new names are chosen, so that
// every later name is unique also against the names chosen before.
class TEntityRenameLink : public TCustomCodeItem {
public:
  const char* ClassName() const override { return "TEntityRenameLink"; }
};

// The kinds a pasted text can bring into a unit.
constexpr TCodeItems PastedEntityKinds = AllTypeKinds + TCodeItems{ckUses, ckProcedure};

TCodeItem* EntityOf(const TList& List, int Index) { return static_cast<TCodeItem*>(List.Get(Index)); }

// The children of Parent of the kinds that have a line, in line order.
std::vector<TCodeItem*> ChildrenOfKinds(const TCodeItem* Parent, TCodeItems Kinds) {
  std::vector<TCodeItem*> result;
  for (int i = 0; Parent && i < Parent->ChildCount(); ++i)
    if (Kinds.Contains(Parent->Children(i)->Kind()) && Parent->Children(i)->LineNr() >= 0)
      result.push_back(Parent->Children(i));
  std::stable_sort(result.begin(), result.end(),
                   [](const TCodeItem* A, const TCodeItem* B) { return A->LineNr() < B->LineNr(); });
  return result;
}

// Whether the conditional directives of Code close every block they open and open every block
// they close ("{$ifdef X} ... {$endif}" whole, no lone "{$else}" or "{$endif}").
bool ConditionsBalanced(const QString& Code) {
  static const QRegularExpression word(QStringLiteral(R"(^(?:\{|\(\*)\$([A-Za-z]+))"));
  int depth = 0;
  const std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(Code);
  for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken()) {
    if (kind != tkDirective) continue;
    const QString directive = word.match(tokenizer->Token()).captured(1).toLower();
    if (directive == u"if" || directive == u"ifdef" || directive == u"ifndef" || directive == u"ifopt")
      ++depth;
    else if ((directive == u"else" || directive == u"elseif") && depth == 0)
      return false;
    else if ((directive == u"endif" || directive == u"ifend") && depth-- == 0)
      return false;
  }
  return depth == 0;
}

bool IsForwardDeclaration(const TCodeItem* Item) {
  const auto* unhandled = dynamic_cast<const TUnhandledTypeItem*>(Item);
  return unhandled && unhandled->UnhandledTypeKind() == utkForwardDefinition;
}

// The implementations of the methods of the class-like type (and of its nested types) in the
// parsed text, in line order.
std::vector<TCodeItem*> MethodImplsOf(const TCodeItem* Module, const TCodeItem* C) {
  std::vector<TCodeItem*> result;
  const QString nested = C->Name() + u'.';
  for (TCodeItem* child : ChildrenOfKinds(Module, TCodeItems{ckMethodImpl})) {
    const auto* impl = dynamic_cast<const TMethodImplItem*>(child);
    if (impl && (SameText(impl->BaseClass(), C->Name()) || impl->BaseClass().startsWith(nested, Qt::CaseInsensitive)))
      result.push_back(child);
  }
  return result;
}

// The lines of Source from First through Last.
QStringList SourceLines(const TStrings& Source, int First, int Last) {
  QStringList result;
  for (int line = std::max(First, 0); line <= Last && line < Source.Count(); ++line) result << Source.Strings(line);
  return result;
}

// A routine of the pasted text that holds a body.
bool IsRoutineImplementation(const TProcItem* P) { return P->Decl() || P->EndLine() > P->HeaderEndLine(); }

}  // namespace

// --- types into a unit ---------------------------------------------------------------------------

void TJarnexEditor::PasteEntitiesInModule(TStrings& Source, bool SourceNested) {
  if (SourceNested) {
    TPascalModuleEditor::PasteEntitiesInModule(Source, SourceNested);
    return;
  }
  TModuleEditBatch batch(*this);
  TPascalImportEditor import(&Source, TemplateImport());
  CheckHasEntitiesToPaste(import.Module(), PastedEntityKinds);

  // Unique names: every pasted type but a forward declaration gets a placeholder in the target
  // module; the placeholders go again before anything is written, whatever happens.
  {
    TModuleItem* target = Module();
    std::vector<TCodeItem*> links;
    const auto freeLinks = qScopeGuard([target, &links] {
      for (auto it = links.rbegin(); it != links.rend(); ++it) target->DeleteChild(*it);
    });
    QStringList names;
    for (TCodeItem* type : ChildrenOfKinds(import.Module(), AllTypeKinds))
      if (!IsForwardDeclaration(type)) names << type->Name();
    for (const QString& name : names) {
      // A name that another pasted type has is not free either: renaming into it would give
      // the text two types of one name.
      QString newName = target->ChildNameOnTemplate(name);
      {
        std::vector<TCodeItem*> taken;
        const auto freeTaken = qScopeGuard([target, &taken] {
          for (TCodeItem* block : taken) target->DeleteChild(block);
        });
        while (newName != name && names.contains(newName, Qt::CaseInsensitive)) {
          auto block = std::make_unique<TEntityRenameLink>();
          block->SetName(newName);
          taken.push_back(target->InsertChild(std::move(block)));
          newName = target->ChildNameOnTemplate(name);
        }
      }
      auto link = std::make_unique<TEntityRenameLink>();
      link->SetName(newName);
      links.push_back(target->InsertChild(std::move(link)));
      if (newName == name) continue;
      import.Reparse();
      for (TCodeItem* type : ChildrenOfKinds(import.Module(), AllTypeKinds))
        if (type->Name() == name && !IsForwardDeclaration(type)) {
          import.RenameItem(type, name, newName);
          break;
        }
    }
  }
  import.Reparse();
  TModuleItem* pasted = import.Module();
  const TStrings& text = *import.Buffer();

  if (PasteFunctionPointer(pasted)) return;
  EditResult()->SelectModule();
  InsertPastedProcedures(pasted, *import.Buffer());
  InsertPastedUsesClauses(pasted);

  const auto* kyxOptions = dynamic_cast<const TKyxPascalEditorOptions*>(Options());
  const bool alwaysType = !kyxOptions || kyxOptions->PasteClassInsertsType();
  // Whether Line lies inside a type declaration of the target unit.
  const auto inTypeDeclaration = [this](int Line) {
    for (int i = 0; i < Module()->ChildCount(); ++i) {
      const TCodeItem* child = Module()->Children(i);
      if (AllTypeKinds.Contains(child->Kind()) && child->LineNr() >= 0 && child->StartLine() <= Line &&
          Line <= child->EndLine())
        return true;
    }
    return false;
  };
  // Inserts Lines at InsPos, an empty line first when the line above is not empty (and "type"
  // first with NeedsType); Lines end with one empty line exactly when the line at InsPos is
  // not empty. Returns how many lines were put before Lines.
  const auto insertAt = [this](QStringList Lines, int InsPos, bool NeedsType) {
    QStringList head;
    if (InsPos > 0 && !IsEmptyCodeLine(InsPos - 1)) head << QString();
    if (NeedsType) head << QStringLiteral("type");
    const bool emptyBelow = InsPos >= Code()->Count() || IsEmptyCodeLine(InsPos);
    if (!Lines.isEmpty() && Lines.last().isEmpty() && emptyBelow) Lines.removeLast();
    // One-line declarations end without an empty line: they keep one from code below.
    if (!Lines.isEmpty() && !Lines.last().isEmpty() && !emptyBelow) Lines << QString();
    TStrings* fragment = Fragment();
    fragment->Clear();
    for (const QString& line : head + Lines) fragment->Add(line);
    InsertFragment(nullptr, InsPos, false);
    fragment->Clear();
    return static_cast<int>(head.size());
  };

  QStringList implementations;
  for (const bool isPublic : {false, true}) {
    QStringList fragment;
    std::vector<int> positions;
    TCodeItem* firstClass = nullptr;
    TCodeItem* firstOther = nullptr;
    TStringList usedTypes;
    bool previousEndedEmpty = true;
    for (TCodeItem* type : ChildrenOfKinds(pasted, AllTypeKinds)) {
      if (type->IsPublic() != isPublic) continue;
      const bool severalLines = type->EndLine() > type->LineNr();
      if (!fragment.isEmpty() && !previousEndedEmpty && severalLines) fragment << QString();
      positions.push_back(static_cast<int>(fragment.size()) + type->LineNr() - type->StartLine());
      fragment << SourceLines(text, type->StartLine(), type->EndLine());
      if (severalLines) fragment << QString();
      previousEndedEmpty = severalLines;
      if (!ClassKinds.Contains(type->Kind())) {
        if (!firstOther) firstOther = type;
        continue;
      }
      if (!firstClass) firstClass = type;
      for (TCodeItem* impl : MethodImplsOf(pasted, type))
        implementations << SourceLines(text, impl->StartLine(), impl->EndLine()) << QString();
      if (Options()->AutoCompleteUsedUnits()) GetTypesUsedInClass(type, true, &usedTypes);
    }
    if (fragment.isEmpty()) continue;

    int insPos;
    if (firstClass) {
      TClassItem place;
      if (const auto* c = dynamic_cast<const TClassItem*>(firstClass)) place.SetClassKind(c->ClassKind());
      place.SetVisibility(isPublic ? scPublic : scPrivate);
      place.SetParentRef(Module());
      insPos = DefClassInsPos(&place);
    } else if (NonContainerTypes.Contains(firstOther->Kind())) {
      insPos = DefNonContainerTypeInsPos(firstOther);
    } else {
      // An enumeration goes where a non-container type of its section would.
      TUnhandledTypeItem place;
      place.SetVisibility(firstOther->Visibility());
      place.SetParentRef(Module());
      insPos = DefNonContainerTypeInsPos(&place);
    }
    int above = insPos - 1;
    while (above >= 0 && IsEmptyCodeLine(above)) --above;
    const bool needsType = alwaysType || above < 0 || !inTypeDeclaration(above);
    const int head = insertAt(fragment, insPos, needsType);
    for (int offset : positions) EditResult()->AddMember(insPos + head + offset);
    if (usedTypes.Count() > 0) AutoCompleteUsedUnits(&usedTypes, isPublic);
  }

  if (implementations.isEmpty()) return;
  int insPos;
  {
    TPascalImportEditor targetText(Code(), TemplateImport());
    TModuleEditBatch readBatch(targetText, true);
    insPos = targetText.DefMethodImplInsPos(nullptr, nullptr);
  }
  insertAt(implementations, insPos, false);
}

// --- procedures into a class ---------------------------------------------------------------------

void TJarnexEditor::PasteProcsAsMethods(TClassItem* C, TStrings& Strings, bool SrcNested) {
  TClassifierKind* classifier = C->ClassifierKind();
  if (!classifier || !classifier->AcceptedChildren().Contains(ckMethod))
    throw EKvToolsException(QStringLiteral("Cannot paste procedures in this classifier"));
  TModuleEditBatch batch(*this);
  auto explorer = TDelphiModuleExplorer::Create();
  explorer->SetForceImplementation(SrcNested);
  explorer->Refresh(&Strings);
  TModuleItem* pasted = explorer->Module();
  if (PasteDelegateToClass(C, pasted)) return;

  // One declaration per routine: an implementation stands for its declaration.
  TList procs;
  std::set<TProcItem*> seen;
  for (TCodeItem* child : ChildrenOfKinds(pasted, TCodeItems{ckProcedure})) {
    auto* proc = dynamic_cast<TProcItem*>(child);
    if (!proc) continue;
    if (const auto* data = dynamic_cast<const TProcData*>(proc); data && data->IsNested()) continue;
    TProcItem* decl = proc->Decl() ? proc->Decl() : proc;
    if (!proc->Decl() && proc->Impl()) continue;  // its implementation brings it
    if (seen.insert(decl).second) procs.Add(decl);
  }
  if (procs.Count() == 0) throw EKvToolsException(QStringLiteral("No procedures found to convert to methods."));

  NormalizeClass(C);
  procs.Sort(CodeItemVisibilityKindSort);
  const bool isInterface = C->IsInterface();
  struct TPastedMethod {
    TMethodItem* Method;
    TProcItem* BufferImpl;  // nil: a new body
  };
  std::vector<TPastedMethod> written;
  for (int i = 0; i < procs.Count(); ++i) {
    auto* proc = static_cast<TProcItem*>(procs.Get(i));
    const QString newName = proc->IsNameAcceptedInNameSpace(C) ? proc->Name() : C->ChildNameOnTemplate(proc->Name());
    auto made = TCodeItem::NewItem<TMethodItem>();
    TMethodItem* method = made.get();
    method->AssignDeclaration(proc);
    method->SetName(newName);
    method->SetParentRef(C);
    method->SetVisibility(classifier->CheckVisibility(proc->Visibility()));
    const int insPos = DefMethodInsPosSign(C, method->Visibility(), method->MethodKind(), newName);
    PatchPastedMethod(C->ClassKind(), method);
    method->SetIndention(GetMemberIndention(C));
    // The prolog of a routine stands at the routine's indentation: it moves to the member's.
    TStringList prolog;
    for (const QString& line : SourceLines(Strings, proc->PrologLine(), proc->LineNr() - 1)) prolog.Add(line);
    MaxUnindentStrings(prolog, Options()->TabWidth());
    const QString memberIndent(method->Indention(), u' ');
    for (int p = 0; p < prolog.Count(); ++p)
      if (!prolog.Strings(p).trimmed().isEmpty()) prolog.SetStrings(p, memberIndent + prolog.Strings(p));
    C->InsertChild(std::move(made));
    auto guard = qScopeGuard([C, method] { C->DeleteChild(method); });
    EditResult()->AddMember(AddDeclaration(method, insPos, proc->HasProlog() ? &prolog : nullptr));
    guard.dismiss();
    if (!isInterface) {
      TProcItem* impl = proc->Impl() ? proc->Impl() : (IsRoutineImplementation(proc) ? proc : nullptr);
      written.push_back({method, impl && impl->LineNr() >= 0 ? impl : nullptr});
    }
  }
  EditResult()->SetContentsLine(C->LineNr());
  if (isInterface) return;

  TList methods;
  for (const TPastedMethod& w : written) methods.Add(w.Method);
  methods.Sort(CodeItemKindSort);
  for (int i = 0; i < methods.Count(); ++i) {
    auto* method = static_cast<TMethodItem*>(methods.Get(i));
    TProcItem* impl = std::find_if(written.begin(), written.end(), [method](const TPastedMethod& W) {
                        return W.Method == method;
                      })->BufferImpl;
    const int insPos = DefMethodImplInsPos(C, method);
    if (!impl) {
      AddMethodImplEx(C, method, true, insPos, nullptr, false,
                      SDefaultTODOItem(GetNormalizedFullNamePath(C) + u'.' + method->Name()));
      continue;
    }
    TStringList body;
    for (const QString& line : SourceLines(Strings, impl->HeaderEndLine() + 1, impl->EndLine())) body.Add(line);
    MaxUnindentStrings(body, Options()->TabWidth());
    TStringList prolog;
    for (const QString& line : SourceLines(Strings, impl->PrologLine(), impl->LineNr() - 1)) prolog.Add(line);
    MaxUnindentStrings(prolog, Options()->TabWidth());
    AddMethodImplEx(C, method, true, insPos, impl->HasProlog() ? &prolog : nullptr, true,
                    body.ToStringList().join(QStringLiteral("\r\n")));
  }
}

// --- a single procedural type --------------------------------------------------------------------

bool TJarnexEditor::LocateSinglePastedDelegate(TModuleItem* ImportModule, bool AsFunctionPointer,
                                               TDelegateItem*& Delegate) {
  Delegate = nullptr;
  const std::vector<TCodeItem*> entities = ChildrenOfKinds(ImportModule, PastedEntityKinds);
  if (entities.size() != 1) return false;
  if (entities.front()->Kind() != (AsFunctionPointer ? ckFunctionPointer : ckDelegate)) return false;
  Delegate = dynamic_cast<TDelegateItem*>(entities.front());
  return Delegate != nullptr;
}

bool TJarnexEditor::PasteDelegateToClass(TClassItem* Target, TModuleItem* Source) {
  TDelegateItem* delegate = nullptr;
  if (!LocateSinglePastedDelegate(Source, false, delegate)) return false;
  TDropHandlerOptions options;
  AddDropOption(QStringLiteral("Create Event property"), 0, options);
  AddDropOption(QStringLiteral("Create Event Handler method"), 1, options);
  int option = 0;
  if (!TDropPopupHandler::SelectOption(options, option)) return true;
  if (option == 0)
    AddEvent(Target, QString(), delegate);
  else
    AddMethod(Target, QString(), delegate);
  return true;
}

bool TJarnexEditor::PasteFunctionPointer(TModuleItem* ImportModule) {
  TDelegateItem* pointer = nullptr;
  if (!LocateSinglePastedDelegate(ImportModule, true, pointer)) return false;
  TDropHandlerOptions options;
  AddDropOption(QStringLiteral("Create function from function pointer"), 0, options);
  AddDropOption(QStringLiteral("Insert function pointer type"), 1, options);
  int option = 0;
  if (!TDropPopupHandler::SelectOption(options, option)) return true;
  if (option != 0) return false;
  AddProc(Module(), pointer);
  return true;
}

// --- moving --------------------------------------------------------------------------------------

TCodeItems TJarnexEditor::UnmovableItems() const {
  return {ckNone,   ckError,     ckCustom,     ckModule,        ckModuleSection, ckUses,          ckKvTag,
          ckVar,    ckNameSpace, ckEnumValue,  ckCodeSection,   ckVisibility,    ckVariantSection};
}

void TJarnexEditor::VerifyMoveTarget(TCodeItem* Source, TCodeItem* Target) {
  TPascalModuleEditor::VerifyMoveTarget(Source, Target);
  const bool sameKind = Source->Kind() == Target->Kind() ||
                        (AllTypeKinds.Contains(Source->Kind()) && AllTypeKinds.Contains(Target->Kind()));
  if (!sameKind || Source->Visibility() != Target->Visibility() || Source->Parent() != Target->Parent())
    throw EKvToolsException(QStringLiteral("Cannot move beyond type, visibility or parent"));
  // The lines the entity passes (the target and what stands between them) must not open or
  // close a conditional block: the entity would change the conditions it is compiled under.
  TModuleEditBatch batch(*this);
  // (A body written twice under conditions ends with the directives around both bodies.)
  const bool down = Target->StartLine() > Source->StartLine();
  const int first = down ? std::max(Source->EndLine(), EndLineWithConditionalBodies(*Code(), Source)) + 1
                         : Target->StartLine();
  const int last = std::min(down ? std::max(Target->EndLine(), EndLineWithConditionalBodies(*Code(), Target))
                                 : Source->StartLine() - 1,
                            Code()->Count() - 1);
  QStringList passed;
  for (int i = std::max(first, 0); i <= last; ++i) passed << GetCodeLine(i);
  if (!ConditionsBalanced(passed.join(u'\n')))
    throw EKvToolsException(QStringLiteral("Cannot move an entity into or out of a conditional compilation block"));
  const auto* sourceImpl = dynamic_cast<const TMethodImplItem*>(Source);
  const auto* targetImpl = dynamic_cast<const TMethodImplItem*>(Target);
  if (!sourceImpl || !targetImpl || SameText(sourceImpl->BaseClass(), targetImpl->BaseClass())) return;
  const QString question = Format(u"This will move method %s.%s into the implementation\r\nof class %s. Continue?",
                                  {sourceImpl->BaseClass(), sourceImpl->Name(), targetImpl->BaseClass()});
  if (!TMessageDlg::ConfirmOKCancel(this, question)) throw EAbort();
}

// --- unwrapping and commenting -------------------------------------------------------------------

void TJarnexEditor::UnwrapDeclarations(TList* List) {
  if (!List) return;
  TModuleEditBatch batch(*this);
  EditResult()->Clear();
  std::vector<TCodeItem*> items;
  for (int i = 0; i < List->Count(); ++i)
    if (TCodeItem* item = EntityOf(*List, i); item && item->LineNr() >= 0 && item->LineNr() < Code()->Count())
      items.push_back(item);
  std::stable_sort(items.begin(), items.end(),
                   [](const TCodeItem* A, const TCodeItem* B) { return A->LineNr() > B->LineNr(); });
  for (TCodeItem* item : items) {
    const int line = item->LineNr();
    const int last = std::clamp(item->HeaderEndLine(), line, Code()->Count() - 1);
    const QString first = GetCodeLine(line);
    qsizetype lead = 0;
    while (lead < first.size() && first[lead].isSpace()) ++lead;
    QString text = first.left(lead) + item->GetDeclaration();
    // A comment behind the code of a heading line stays, behind the one-line heading.
    if (const QString comments = CommentsBehindCode(line, last); !comments.isEmpty()) text += u' ' + comments;
    TStrings* fragment = Fragment();
    fragment->Clear();
    fragment->Add(text);
    const int count = last - line + 1;
    ReplaceFragment(item, line, false, count);
    fragment->Clear();
    item->SetEndLine(item->EndLine() - (count - 1));
    item->SetHeaderEndLine(line);
  }
}

void TJarnexEditor::CommentEntities(TList& Entities) {
  TModuleEditBatch batch(*this);
  for (int i = Entities.Count() - 1; i >= 0; --i)
    if (ClassKinds.Contains(EntityOf(Entities, i)->Kind())) Entities.Delete(i);
  PrepareMultipleDelete(&Entities);
  if (Entities.Count() == 0) return;

  static constexpr TCodeItems CommentedKinds{ckUses,     ckDelegate, ckFunctionPointer, ckMethodReference,
                                             ckUnhandledType, ckProcedure, ckField,  ckMethod,
                                             ckProperty, ckEvent,    ckResClause};
  std::vector<TCodeItem*> commented;
  const auto add = [&commented](TCodeItem* Item) {
    if (Item && Item->LineNr() >= 0 && std::find(commented.begin(), commented.end(), Item) == commented.end())
      commented.push_back(Item);
  };
  for (int i = 0; i < Entities.Count(); ++i) {
    TCodeItem* entity = EntityOf(Entities, i);
    if (!CommentedKinds.Contains(entity->Kind())) continue;
    add(entity);
    if (entity->Kind() == ckProcedure || entity->Kind() == ckMethod) {
      add(entity->LinkedImplementation());
      add(entity->LinkedDeclaration());
    }
  }
  // From the bottom up, so the lines still to comment stay where they are.
  std::stable_sort(commented.begin(), commented.end(),
                   [](const TCodeItem* A, const TCodeItem* B) { return A->StartLine() > B->StartLine(); });
  for (TCodeItem* item : commented) CommentEntity(item);
  EditResult()->ClearMembers();
}

}  // namespace kyx
