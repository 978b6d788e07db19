// The class member editor's refactorings that build new classes or members from a routine or
// a class: the parameter object, the method object and the factory method.
#include "Editing/JarnexEditors.h"
#include "Editing/EditResults.h"
#include "Editing/EditSynchronizers.h"
#include "Editing/ModuleEditors.Items.h"
#include "Editing/PascalMemberCopiers.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParamLists.h"
#include "Engine/CodePreferences.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/Classes.h"
#include "World/Kyx.Exceptions.h"

#include <QScopeGuard>

namespace kyx {

void TJarnexEditor::IntroduceParamObject(TCodeItem* Member) {
  auto* proc = dynamic_cast<TProcItem*>(Member);
  if (!proc)
    throw EKvToolsException(QStringLiteral("Introduce Parameter Object only operates on a methods or procedures"));
  // Both headings are rewritten once the class is written: one that cannot be is refused first.
  TProcItem* implementation = proc->Impl() != proc ? proc->Impl() : nullptr;
  for (TCodeItem* heading : {static_cast<TCodeItem*>(proc), static_cast<TCodeItem*>(implementation)}) {
    if (!heading) continue;
    if (heading->LineNr() < 0) CannotEditItem(heading);
    CheckBadFmt(heading);
  }
  TModuleEditBatch batch(*this);
  std::unique_ptr<TParamList> params = proc->CreateParamList();
  params->CheckReformatAttributes();
  // A property carries a value of a named type: an untyped or open array parameter has none.
  for (int i = 0; i < params->Count(); ++i) {
    const QString type = params->Params(i)->TypeName().trimmed();
    if (type.isEmpty() || type.section(u' ', 0, 0).compare(QStringLiteral("array"), Qt::CaseInsensitive) == 0)
      throw EKvToolsException(QStringLiteral("A parameter object cannot carry the untyped or open array parameter %1")
                                  .arg(params->Params(i)->Name()));
  }

  // Every parameter becomes a public property read and written through a private field.
  const int indent = Options()->BlockIndention();
  const TClassifierKind* classKind = TSourceLanguage::Instance(lanPascal)->ClassifierKind(clClass);
  TClassItem templ;
  templ.SetParentRef(Module());
  templ.SetIndention(indent);
  TList members;
  for (int i = 0; i < params->Count(); ++i) {
    const TParam* param = params->Params(i);
    auto* property = templ.InsertChild(std::make_unique<TPropertyItem>());
    property->SetName(param->Name());
    property->SetDataName(param->TypeName());
    property->SetVisibility(scPublic);
    property->SetIndention(2 * indent);
    members.Add(property);
    auto* field = templ.InsertChild(std::make_unique<TFieldItem>());
    field->SetName(templ.ChildNameOnTemplate(Preferences()->StateFieldPrefix() + param->Name()));
    field->SetDataName(param->TypeName());
    field->SetVisibility(classKind->CheckVisibility(scPrivate));
    field->SetIndention(2 * indent);
    members.Add(field);
    property->SetReadSpec(field->Name());
    property->SetWriteSpec(field->Name());
  }
  TStringList text;
  if (members.Count() > 0) CopyItemsToStrings(cimClassMembers, &templ, &members, text);

  QString className;
  // The member's heading will name the class: it goes before the member's type or routine.
  if (AddClassEx(nullptr, clClass, members.Count() > 0 ? &text : nullptr, className, classKind->DefaultAncestor(),
                 proc) < 0)
    return;
  TClassItem named;
  named.SetName(className);
  // After the parameters without a default value: those with one must come last.
  params->InsertParam(params->FirstOptionalParamIndex(), psValue, named.UnprefixedName(ucnmStripGenericTypeParams),
                      className);
  const QString newParams = params->Text();
  proc->SetParameters(newParams);
  ReplaceHeader(proc);
  if (TProcItem* impl = proc->Impl(); impl && impl != proc) {
    impl->SetParameters(newParams);
    ReplaceHeader(impl);
  }
}

void TJarnexEditor::ReplaceMethodWithMethodObject(TMethodItem* M) {
  TProcItem* impl = M ? M->Impl() : nullptr;
  auto* owner = M ? dynamic_cast<TClassItem*>(M->ParentRef()) : nullptr;
  if (!impl || impl == M || !owner) throw EKvToolsException(QStringLiteral("No method (implementation) found."));
  TModuleEditBatch batch(*this);
  auto c = std::make_unique<TClassItem>();
  c->SetParentRef(Module());
  c->SetClassKind(clClass);
  c->SetName(Module()->ChildNameOnTemplate(owner->Name() + M->Name()));
  c->SetAncestor(c->ClassifierKind()->DefaultAncestor());
  // Private: the class lands in the implementation part of the unit.
  c->SetVisibility(scPrivate);
  if (!c->Edit()) return;
  const QString className = c->Name();

  // The method, a reference to its owner and a constructor taking the owner travel to the new
  // class through the member copy format; field and constructor are owner's members only
  // while they are copied.
  TStringList text;
  const QString ownerParam = QStringLiteral("Owner: ") + owner->Name();
  {
    const TVisibility visibility = M->Visibility();
    auto* field = owner->InsertChild(std::make_unique<TFieldItem>());
    auto* constructor = owner->InsertChild(std::make_unique<TMethodItem>());
    auto restore = qScopeGuard([&] {
      M->SetVisibility(visibility);
      owner->DeleteChild(constructor);
      owner->DeleteChild(field);
    });
    M->SetVisibility(scPublic);
    field->SetParentRef(owner);
    field->SetName(QStringLiteral("FOwner"));
    field->SetDataName(owner->Name());
    field->SetVisibility(TSourceLanguage::Instance(lanPascal)->ClassifierKind(clClass)->CheckVisibility(scPrivate));
    constructor->SetParentRef(owner);
    constructor->SetName(QStringLiteral("Create"));
    constructor->SetMethodKind(mkConstructor);
    constructor->SetParameters(ownerParam);
    constructor->SetVisibility(scPublic);
    TList members;
    members.Add(M);
    members.Add(field);
    members.Add(constructor);
    TPascalMemberCopier copier(this);
    copier.CopyMembersToStrings(owner, members, className, text);
  }
  for (int i = text.Count(); i-- > 0;)
    if (text.Strings(i).trimmed().compare(QStringLiteral("end."), Qt::CaseInsensitive) == 0) {
      text.Delete(i);
      break;
    }
  text.Add(QStringLiteral("constructor %1.Create(%2);").arg(className, ownerParam));
  text.Add(QStringLiteral("begin"));
  text.Add(Preferences()->UseGenericInherited() ? QStringLiteral("\tinherited;") : QStringLiteral("\tinherited Create;"));
  text.Add(QStringLiteral("\tFOwner := Owner;"));
  text.Add(QStringLiteral("end;"));
  text.Add(QStringLiteral("end."));
  // The old method's implementation creates the object: the class goes before it.
  AddClassItem(c, &text, nullptr, impl);

  // The old method creates the object and hands the call on; its old statements stay below
  // for the user to remove.
  const QString indent(Options()->BlockIndention(), u' ');
  const QString instance = QStringLiteral("Instance");
  Fragment()->Clear();
  Fragment()->Add(indent + QStringLiteral("%1 := %2.Create(Self);").arg(instance, className));
  Fragment()->Add(indent + QStringLiteral("try"));
  Fragment()->Add(indent + QStringLiteral("\t%1.%2%3;").arg(instance, M->Name(), M->CallString()));
  Fragment()->Add(indent + QStringLiteral("finally"));
  Fragment()->Add(indent + QStringLiteral("\t%1.Free;").arg(instance));
  Fragment()->Add(indent + QStringLiteral("end;"));
  Fragment()->Add(indent + QStringLiteral("EXIT;"));
  Fragment()->Add(indent + QStringLiteral("// TODO:"));
  InsertFragment(nullptr, impl->BeginLine() + 1, true);

  int insPos = -1;
  bool needsSection = false;
  GetLocalVarInsPos(impl, instance, className, insPos, needsSection);
  Fragment()->Clear();
  if (needsSection) Fragment()->Add(indent + QStringLiteral("var"));
  Fragment()->Add(indent + QStringLiteral("%1: %2;").arg(instance, className));
  InsertFragment(nullptr, insPos, true);
}

void TJarnexEditor::AddFactoryMethod(TClassItem* C) {
  if (!C || C->Kind() != ckClass)
    throw EKvToolsException(QStringLiteral("Unable to create factory method in this classifier"));
  RequireImplementationSection();
  TModuleEditBatch batch(*this);
  // The method is a child of C only while it is written.
  auto* m = C->InsertChild(std::make_unique<TMethodItem>());
  auto guard = qScopeGuard([C, m] { C->DeleteChild(m); });
  m->SetParentRef(C);
  m->SetName(C->ChildNameOnTemplate(QStringLiteral("Create") + C->UnprefixedName(ucnmStripGenericTypeParams)));
  m->SetIsClassMethod(true);
  m->SetMethodKind(mkFunction);
  m->SetDataName(C->Name());
  m->SetVisibility(C->ClassifierKind()->CheckVisibility(scPublic));
  QString callArguments;
  bool exact = false;
  if (TMethodItem* create = C->GetMethod(QStringLiteral("Create"), QString(), exact); create && create != m) {
    m->SetParameters(create->Parameters());
    callArguments = create->CallString();
  }
  NormalizeClass(C);
  const int insPos = DefMethodInsPos(C, m);
  m->SetIndention(GetMemberIndention(C));
  EditResult()->AddMember(AddDeclaration(m, insPos, nullptr));
  AddMethodImpl(C, m, false, -1, QStringLiteral("Result := %1.Create%2;").arg(C->Name(), callArguments));
}

}  // namespace kyx
