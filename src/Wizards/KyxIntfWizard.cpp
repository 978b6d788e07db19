/*
 * Fits a pasted copy of an interface to the class that receives it. Construction does the
 * planning: MatchMemberType pairs interface members with class members or resolution clauses and
 * fills the map, then AnalyzeMembers gives each map item a mapping and an action. Run carries the
 * actions out in map order, after a dialog if the style option asks for one, and trims or extends
 * the copy so that what is left in it is what still has to be added to the class. Map items hold
 * plain pointers into both trees, so a member has to be released from the map before it is
 * deleted. The start-up function at the end connects all this to the editing hooks.
 */
#include "Wizards/KyxIntfWizard.h"

#include "Editing/EditingHooks.h"
#include "Editing/PascalEditors.h"
#include "Engine/ClassItems.h"
#include "Engine/MemberItems.h"
#include "Engine/MethodMatcher.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParamLists.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Engine/Tokenizers.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "Platform/Rtl/SysUtils.h"

#include <algorithm>

namespace kyx {

QString MemberMapActionText(TMemberMapAction Action, TSourceLanguageKind Language) {
  switch (Action) {
    case mmaLeaveUnchanged: return QStringLiteral("Leave unchanged");
    case mmaSkip: return QStringLiteral("Property is implementated through access methods");
    case mmaCorrectSignature: return QStringLiteral("Correct signature");
    case mmaUnrepairable: return QStringLiteral("Conflicting member: Unable to implement member");
    case mmaImplementImplicit: return QStringLiteral("Implement implicitly mapped");
    case mmaImplementExplicit:
      return Language == lanPascal ? QStringLiteral("Implement using method resolution clause")
                                   : QStringLiteral("Implement explicitly mapped");
  }
  // Reached only by a value outside the enumeration, which gets an empty text.
  return QString();
}

// --- the map ---------------------------------------------------------------------------------

void TMemberMapItem::ReleaseMember(const TCodeItem* Item) {
  // Both sides are tested, because the caller passes just the item that is about to go and not the
  // role it plays here.
  if (FImpMember == Item) FImpMember = nullptr;
  if (FIntfMember == Item) FIntfMember = nullptr;
}

TMemberMapItem* TInterfaceMap::Add(TCodeItem* IntfMember, TCodeItem* ImpMember) {
  // Items are allocated one by one, so the returned pointer stays valid when the vector grows. The
  // map keeps ownership.
  FMembers.push_back(std::make_unique<TMemberMapItem>(IntfMember, ImpMember));
  return FMembers.back().get();
}

void TInterfaceMap::ReleaseMember(const TCodeItem* Item) {
  // Only the pointers are cleared. The map items stay in place, so Count and the indexes do not
  // shift while Run removes members in its loop.
  for (const auto& member : FMembers) member->ReleaseMember(Item);
}

// --- the wizard ------------------------------------------------------------------------------

namespace {

// Builds the key the matcher compares. The casts are tried in order, the clause and the property
// before the general procedure case; an item of another type gives a null key.
std::unique_ptr<TMethodKeyData> CreateMemberKey(TCodeItem* Item) {
  if (auto* clause = dynamic_cast<TResClauseItem*>(Item)) return CreateResClauseItemKey(clause);
  if (auto* property = dynamic_cast<TPropertyItem*>(Item)) return CreatePropertyItemKey(property);
  if (auto* proc = dynamic_cast<TProcItem*>(Item)) return CreateProcKey(proc);
  return nullptr;
}

}  // namespace

// Runs one complete pass: the wizard and its map live on the stack and are gone when the call
// returns, so nothing may keep a map item beyond it.
void TPascalInterfaceWizard::Execute(TModuleEditor& Editor, TClassItem* Target, TClassItem* Source) {
  KYX_ASSERT(Target && Source, "The interface wizard needs a class and an interface");
  KYX_ASSERT(Editor.LanguageKind() == Target->LanguageKind(), "The interface wizard's editor speaks another language");
  TPascalInterfaceWizard wizard(&Editor, Source, Target);
  wizard.Run();
}

TPascalInterfaceWizard::TPascalInterfaceWizard(TModuleEditor* AEditor, TClassItem* ASourceInterface,
                                               TClassItem* ATargetClass)
    : TModuleEditorTool(AEditor), FSourceInterface(ASourceInterface), FTargetClass(ATargetClass) {
  KYX_ASSERT(ASourceInterface, "The interface wizard needs an interface");
  KYX_ASSERT(ATargetClass, "The interface wizard needs a class");
  // The map has to exist before AnalyzeMembers, which adds to it and compares resolution clauses
  // against its name.
  FInterfaceMap = std::make_unique<TInterfaceMap>(ASourceInterface, ASourceInterface->Name());
  // A virtual call from a constructor: an override in a derived class is not reached here, so this
  // class's own analysis runs.
  AnalyzeMembers();
}

TPascalInterfaceWizard::~TPascalInterfaceWizard() = default;

// Throws instead of returning null, so callers can use the result directly. It is asked for when a
// signature is corrected; a run without such an action does not depend on the editor's type.
TPascalModuleEditor* TPascalInterfaceWizard::PascalEditor() const {
  auto* editor = dynamic_cast<TPascalModuleEditor*>(Editor());
  if (!editor) throw EInvalidCast(QStringLiteral("The interface wizard needs a Pascal module editor"));
  return editor;
}

void TPascalInterfaceWizard::MatchMembers() {
  MatchMemberType(ckMethod);
  MatchMemberType(ckProperty);
  MatchMemberType(ckEvent);
}

// Pairs the interface's members of one kind with the class's. Interface members are the right keys
// and class candidates the left keys. Resolution clauses are matched first, and only interface
// members they leave open are matched against the class's members under their own names, so an
// explicit clause wins over a method that merely has the same name.
void TPascalInterfaceWizard::MatchMemberType(TCodeItemKind Kind) {
  TMethodMatcher matcher;
  matcher.SetLanguage(LanguageKind());
  std::vector<TCodeItem*> intfMembers;
  for (int i = 0; i < FSourceInterface->ChildCount(); ++i)
    if (TCodeItem* child = FSourceInterface->Children(i); child->Kind() == Kind) {
      intfMembers.push_back(child);
      matcher.AddKeyRight(CreateMemberKey(child));
    }
  if (intfMembers.empty()) return;

  // The class's candidates: its members of the kind, and for methods the resolution clauses of
  // this interface, each named by its interface method.
  std::vector<TCodeItem*> implicit;
  // Each entry holds the implementing item and the interface method name it is to be matched
  // under.
  std::vector<std::pair<TCodeItem*, QString>> explicitEntries;
  TSourceLanguage* language = Language();
  // Without a language object the names are compared without regard to case.
  const auto sameText = [language](const QString& A, const QString& B) {
    return language ? language->SameText(A, B) : A.compare(B, Qt::CaseInsensitive) == 0;
  };
  for (int i = 0; i < FTargetClass->ChildCount(); ++i) {
    TCodeItem* child = FTargetClass->Children(i);
    if (child->Kind() == Kind) {
      implicit.push_back(child);
    } else if (Kind == ckMethod && child->Kind() == ckResClause) {
      auto* clause = static_cast<TResClauseItem*>(child);
      // A class may hold clauses for several interfaces; those of the others must not take part.
      if (!sameText(clause->InterfaceName(), FInterfaceMap->Name())) continue;
      int index = -1;
      // With the clause IFoo.Bar = DoBar the candidate is the class's method DoBar. If the class
      // has no such method, the clause itself stands in, which AnalyzeMembers recognises by its
      // kind.
      TCodeItem* implementer = FTargetClass->FindChild(clause->ImplMethod(), TCodeItems{ckMethod}, index)
                                   ? FTargetClass->Children(index)
                                   : static_cast<TCodeItem*>(clause);
      explicitEntries.emplace_back(implementer, clause->IntfMethod());
    }
  }

  TMethodMatchList matches;
  if (!explicitEntries.empty()) {
    for (const auto& [item, name] : explicitEntries) {
      std::unique_ptr<TMethodKeyData> key = CreateMemberKey(item);
      if (!key) continue;
      // The key carries the implementer's declaration but the interface's name: DoBar is offered
      // to the matcher as Bar, otherwise the two could not meet by name.
      key->Name = name;
      matcher.AddKeyLeft(std::move(key));
    }
    matcher.MatchMethods(matches);
    std::vector<TCodeItem*> matched;
    for (int i = 0; i < matches.Count(); ++i) {
      const TMethodMatch& match = matches.Matches(i);
      // Only complete pairs are recorded in this pass. An interface member without a partner gets
      // its chance in the second pass, and recording it here would enter it in the map twice.
      if (match.Left && match.Right) {
        FInterfaceMap->Add(match.Right, match.Left);
        matched.push_back(match.Right);
      }
    }
    // Every interface method is bound by a clause, so the second pass has nothing left to do.
    if (matched.size() == intfMembers.size()) return;
    // Starts the second pass afresh: the clause keys go, and only the interface members still
    // unmatched are put back on the right side. When the class has no clauses for this interface,
    // this is skipped and the right keys added at the top are still in use.
    matcher.Clear();
    matches.Clear();
    for (TCodeItem* member : intfMembers)
      if (std::find(matched.begin(), matched.end(), member) == matched.end())
        matcher.AddKeyRight(CreateMemberKey(member));
  }
  for (TCodeItem* member : implicit) matcher.AddKeyLeft(CreateMemberKey(member));
  matcher.MatchMethods(matches);
  // Here an interface member without a partner is recorded too, with a null implementer, which
  // makes it an unmapped item. Class members that match nothing in the interface are ignored.
  for (int i = 0; i < matches.Count(); ++i)
    if (const TMethodMatch& match = matches.Matches(i); match.Right) FInterfaceMap->Add(match.Right, match.Left);
}

// Turns the raw pairs into a mapping and an action for each item. It only reads the two classes;
// changes wait until Run, so the user can still cancel without any effect.
void TPascalInterfaceWizard::AnalyzeMembers() {
  KYX_ASSERT(FSourceInterface->IsInterface(), "The interface wizard's source is no interface");
  MatchMembers();
  TSourceLanguage* language = Language();
  const TSourceLanguageKind kind = LanguageKind();
  for (int i = 0; i < FInterfaceMap->Count(); ++i) {
    TMemberMapItem* item = FInterfaceMap->Members(i);
    TCodeItem* intf = item->IntfMember();
    TCodeItem* imp = item->ImpMember();
    if (imp) {
      const bool sameName = language ? language->SameText(imp->Name(), intf->Name())
                                     : imp->Name().compare(intf->Name(), Qt::CaseInsensitive) == 0;
      // A different name can only come from a clause, so it counts as explicit just like a clause
      // standing in for its method: Bar onto Bar is implicit, Bar onto DoBar is explicit.
      item->SetMapping(imp->Kind() == ckResClause || !sameName ? mmExplicitMapped : mmImplicitMapped);
      item->SetMapAction(mmaLeaveUnchanged);
      // Signatures are compared only between items of the same kind. A clause standing in for its
      // method therefore keeps mmaLeaveUnchanged.
      if (imp->Kind() == intf->Kind()) {
        if (auto* impMethod = dynamic_cast<TMethodItem*>(imp)) {
          const auto* intfMethod = dynamic_cast<const TMethodItem*>(intf);
          if (intfMethod && !TWhiteSpaceTokenizer::IsEqual(MethodSignature(impMethod, kind),
                                                           MethodSignature(intfMethod, kind))) {
            // With one of the bindings listed below, or as an access member, the class's method is
            // rewritten to the interface's signature. With any other binding it is left as it is,
            // and the interface method gets a clause and a method of its own.
            const TBindingKind binding = impMethod->BindingKind();
            if (impMethod->IsAccessMember() || binding == bkStatic || binding == bkVirtual || binding == bkAbstract ||
                binding == bkDynamic)
              item->SetMapAction(mmaCorrectSignature);
            else
              item->SetMapAction(mmaImplementExplicit);
          }
        } else if (auto* impProperty = dynamic_cast<TPropertyItem*>(imp)) {
          const auto* intfProperty = dynamic_cast<const TPropertyItem*>(intf);
          if (intfProperty && !TWhiteSpaceTokenizer::IsEqual(PropertySignature(impProperty),
                                                             PropertySignature(intfProperty))) {
            if (kind == lanPascal || item->Mapping() == mmExplicitMapped || !Options()->ExplicitlyImplementInterfaces())
              item->SetMapAction(mmaCorrectSignature);
            else
              item->SetMapAction(mmaImplementExplicit);
          }
        }
      }
    } else {
      item->SetMapping(mmUnmapped);
      item->SetMapAction(mmaImplementImplicit);
      int index = -1;
      // Nothing matched, yet the name is already taken in the class, so a method cannot be added
      // under it. If the class has a field Count and the interface a method Count, the method is
      // bound through a clause to a new method DoCount.
      if (FTargetClass->FindChildOnName(intf->Name(), index))
        item->SetMapAction(intf->Kind() == ckMethod ? mmaImplementExplicit : mmaUnrepairable);
    }
    // Must come last, since it replaces whatever action was chosen above. A Pascal class fulfils
    // an interface through its methods, so properties and events need no counterpart and Run takes
    // them out of the copy, mapped or not.
    if (intf->Kind() == ckProperty || intf->Kind() == ckEvent) item->SetMapAction(mmaSkip);
  }
}

// The method's name is left out on purpose, so that Bar and a DoBar bound to it by a clause can
// compare equal. The parts are put together in a fixed order, whatever order the source has them
// in.
QString TPascalInterfaceWizard::MethodSignature(const TMethodItem* M, TSourceLanguageKind Language) {
  QString result = MethodKindStr(M->MethodKind());
  // A list of nothing but white space counts as no parameters and gives no parentheses.
  if (!M->Parameters().trimmed().isEmpty())
    result += QLatin1Char('(') + ExactParamSignatureL(M->Parameters(), Language) + QLatin1Char(')');
  if (M->HasReturnType()) result += QStringLiteral(": ") + M->DataName();
  result += QLatin1Char(';');
  if (M->Directive(pdUnsafe)) result += QStringLiteral(" unsafe;");
  if (M->Directive(pdStatic)) result += QStringLiteral(" static;");
  if (M->IsClassMethod()) result = QStringLiteral("class ") + result;
  // The default convention adds nothing, so a method that spells out its convention differs from
  // one that does not.
  if (M->CallConvention() != ccDefault) result += QLatin1Char(' ') + CallConventionStr(M->CallConvention()) + QLatin1Char(';');
  return result;
}

QString TPascalInterfaceWizard::PropertySignature(const TPropertyItem* P) {
  QString result;
  // An overriding property contributes only its accessors and directives; array part, type and
  // index are left out. A plain one of type Integer read through GetCount gives ": Integer read
  // GetCount".
  if (!P->Directive(prOverride)) {
    if (!P->ArrayStr().isEmpty()) result += QLatin1Char('[') + P->ArrayStr() + QLatin1Char(']');
    result += QStringLiteral(": ") + P->DataName();
    if (!P->IndexStr().isEmpty()) result += QStringLiteral(" index ") + P->IndexStr();
  }
  if (!P->ReadSpec().isEmpty()) result += QStringLiteral(" read ") + P->ReadSpec();
  if (!P->WriteSpec().isEmpty()) result += QStringLiteral(" write ") + P->WriteSpec();
  if (P->IsStatic()) result += QStringLiteral(" static");
  if (P->Directive(prUnsafe)) result += QStringLiteral(" unsafe");
  return result;
}

bool TPascalInterfaceWizard::IsWizardDialogDisplayed() const {
  switch (Options()->InterfaceWizardStyle()) {
    case idsShowAlways: return true;
    case idsShowNever: return false;
    case idsShowNonTrivials:
      for (int i = 0; i < FInterfaceMap->Count(); ++i) {
        const TMemberMapItem* item = FInterfaceMap->Members(i);
        // Unmapped members do not bring up the dialog, even when they need a clause; only a mapped
        // member whose signature has to be dealt with does.
        if (item->Mapping() != mmUnmapped && item->MapAction() != mmaLeaveUnchanged && item->MapAction() != mmaSkip)
          return true;
      }
      return false;
  }
  // A stored style outside the three known values shows the dialog.
  return true;
}

void TPascalInterfaceWizard::MemberWarning(const TCodeItem* Item, const QString& Msg) const {
  if (!Item) return;
  const QString parent = Item->ParentRef() ? Item->ParentRef()->Name() : QString();
  const QString text = parent + QLatin1Char('.') + Item->Name() + QStringLiteral(": ") + Msg;
  // Line numbers are counted from 0 in the items and from 1 in the message view. The text reads
  // like "TFoo.Bar: Updated signature".
  if (EditingHooks().AddMessage) EditingHooks().AddMessage(Module()->FileName(), text, 1, Item->LineNr() + 1);
  EditingHooks().ShowMessages();
}

void TPascalInterfaceWizard::RemoveMember(TCodeItem* Item) {
  if (!Item) return;
  // Has to come before the deletion, or the map would keep pointers to a destroyed item.
  // Afterwards the item's IntfMember is null, which Run checks for.
  FInterfaceMap->ReleaseMember(Item);
  // The member belongs to the pasted copy, which the paster owns: it goes through its parent
  // there, never through the module's tree.
  if (TCodeItem* parent = Item->Parent()) parent->DeleteChild(Item);
}

// Copies the interface's signature onto the class's method and then has the editor rewrite its
// headers. Name, binding and visibility of the class's method are not touched. Does nothing unless
// both sides of the item are methods.
void TPascalInterfaceWizard::CorrectSignature(TMemberMapItem* Item) {
  auto* m = dynamic_cast<TMethodItem*>(Item->ImpMember());
  const auto* intf = dynamic_cast<const TMethodItem*>(Item->IntfMember());
  if (!m || !intf) return;
  const TSourceLanguageKind kind = LanguageKind();
  const auto apply = [&](TProcItem* Target) {
    Target->SetMethodKind(intf->MethodKind());
    // The parameter text is replaced only if the signatures differ by more than letter case;
    // otherwise the class keeps its own wording.
    if (ExactParamSignatureL(Target->Parameters(), kind).compare(ExactParamSignatureL(intf->Parameters(), kind),
                                                                   Qt::CaseInsensitive) != 0)
      Target->SetParameters(intf->Parameters());
    Target->SetDataName(intf->DataName());
    Target->SetDirective(pdUnsafe, intf->Directive(pdUnsafe));
    Target->SetDirective(pdStatic, intf->Directive(pdStatic));
    Target->SetDirective(pdClassMethod, intf->IsClassMethod());
    Target->SetCallConvention(intf->CallConvention());
  };
  apply(m);
  // Declaration and implementation must agree before the headers are written. Impl can be null or
  // the method itself, and neither case needs a second round.
  if (TProcItem* impl = m->Impl(); impl && impl != m) apply(impl);
  PascalEditor()->ReplaceMethodHeaders(m);
  MemberWarning(m, QStringLiteral("Updated signature"));
}

// Puts a resolution clause and a new method into the pasted copy in place of one interface method:
// for IFoo.Bar the clause is named IFoo.Bar and points to DoBar. The class itself is not changed
// here. The original method is still in the copy on return; Run removes it.
void TPascalInterfaceWizard::ImplementExplicit(TMemberMapItem* Item) {
  TCodeItem* member = Item->IntfMember();
  auto* method = dynamic_cast<TMethodItem*>(member);
  if (!method) {
    MemberWarning(member, QStringLiteral("Properties cannot be mapped through method resolution clauses"));
    return;
  }
  auto clause = std::make_unique<TResClauseItem>();
  clause->SetName(FInterfaceMap->Name() + QLatin1Char('.') + method->Name());
  clause->SetMethodKind(method->MethodKind());
  // Only method kinds with a result have a type to carry over; for a procedure the clause's type
  // stays unset.
  if (ReturnTypeMethodKinds.Contains(method->MethodKind())) clause->SetDataName(method->DataName());
  clause->SetIndention(method->Indention());
  clause->SetItemStartPos(method->ItemStartPos());
  clause->SetLineNr(method->LineNr());

  auto implementer = std::make_unique<TMethodItem>();
  implementer->AssignDeclaration(method);
  // The template goes through the interface copy first and the class second, because the new
  // method is inserted into the one and ends up in the other.
  const QString name = FTargetClass->ChildNameOnTemplate(
      FSourceInterface->ChildNameOnTemplate(QStringLiteral("Do") + method->Name()));
  implementer->SetName(name);
  implementer->SetIndention(method->Indention());
  implementer->SetItemStartPos(method->ItemStartPos());
  implementer->SetLineNr(method->LineNr());
  implementer->SetVisibility(Options()->ImplementInterfaceVisibility());
  // The clause must carry the final name, not the template, or it would point to a method that
  // does not exist.
  clause->SetImplMethod(name);

  FSourceInterface->InsertChild(std::move(clause));
  FSourceInterface->InsertChild(std::move(implementer));
}

// Works through the map, not through the interface's children, so the clauses and methods inserted
// on the way are not visited and removals do not disturb the loop.
void TPascalInterfaceWizard::Run() {
  if (IsWizardDialogDisplayed()) {
    TKyxInterfaceWizardOptions options(this);
    // Cancelling leaves here by an exception, before the first action has changed anything.
    if (!options.Edit()) Abort();
  }
  for (int i = 0; i < FInterfaceMap->Count(); ++i) {
    TMemberMapItem* item = FInterfaceMap->Members(i);
    TCodeItem* member = item->IntfMember();
    // The member may already have been released from the map by an earlier removal.
    if (!member) continue;
    const TMemberMapAction action = item->MapAction();
    // Decides what stays in the copy. Members to be implemented plainly stay so that they are
    // added, and so do those that could only be warned about. Already implemented, corrected and
    // skipped members go, as does a method that its clause and new method replace.
    const bool keep = action == mmaUnrepairable || action == mmaImplementImplicit ||
                      (action == mmaImplementExplicit && !dynamic_cast<TMethodItem*>(member));
    switch (action) {
      case mmaCorrectSignature: CorrectSignature(item); break;
      case mmaUnrepairable: MemberWarning(member, QStringLiteral("Unable to implement interface member")); break;
      case mmaImplementExplicit: ImplementExplicit(item); break;
      case mmaLeaveUnchanged:
      case mmaSkip:
      case mmaImplementImplicit: break;
    }
    // Comes after the action, because CorrectSignature and ImplementExplicit still read the
    // interface member.
    if (!keep) RemoveMember(member);
  }
}

// --- the options -----------------------------------------------------------------------------

bool TKyxInterfaceWizardOptions::ImplementExplicit() const { return FWizard->Options()->ExplicitlyImplementInterfaces(); }

void TKyxInterfaceWizardOptions::SetImplementExplicit(bool Value) {
  FWizard->Options()->SetExplicitlyImplementInterfaces(Value);
}

TInterfaceWizardDialogStyle TKyxInterfaceWizardOptions::InterfaceWizardStyle() const {
  return FWizard->Options()->InterfaceWizardStyle();
}

// Run reads the style before it opens the dialog, so a change made there takes effect from the
// next paste.
void TKyxInterfaceWizardOptions::SetInterfaceWizardStyle(TInterfaceWizardDialogStyle Value) {
  FWizard->Options()->SetInterfaceWizardStyle(Value);
}

TVisibility TKyxInterfaceWizardOptions::MemberVisibility() const {
  return FWizard->Options()->ImplementInterfaceVisibility();
}

// Read when a new implementing method is created, which is after the dialog, so a change already
// applies to the current run.
void TKyxInterfaceWizardOptions::SetMemberVisibility(TVisibility Value) {
  FWizard->Options()->SetImplementInterfaceVisibility(Value);
}

// --- start-up --------------------------------------------------------------------------------

void InitializeKyxIntfWizard() {
  EditingHooks().InterfaceWizard = [](TModuleEditor& Editor, TClassItem* Target, TClassItem* Source) {
    TPascalInterfaceWizard::Execute(Editor, Target, Source);
  };
}

// Installs an empty function and not a null one, so the hook can still be called after shut-down
// and then does nothing.
void FinalizeKyxIntfWizard() { EditingHooks().InterfaceWizard = [](TModuleEditor&, TClassItem*, TClassItem*) {}; }

}  // namespace kyx
