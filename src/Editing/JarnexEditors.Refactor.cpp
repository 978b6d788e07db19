// The class member editor's refactorings that build new classes or members from a routine or
// a class: the parameter object and the factory method.
#include "Editing/JarnexEditors.h"
#include "Editing/EditResults.h"
#include "Editing/EditSynchronizers.h"
#include "Editing/ModuleEditors.Items.h"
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
  TModuleEditBatch batch(*this);
  std::unique_ptr<TParamList> params = proc->CreateParamList();
  params->CheckReformatAttributes();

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
  if (AddClassEx(nullptr, clClass, members.Count() > 0 ? &text : nullptr, className, classKind->DefaultAncestor()) < 0)
    return;
  TClassItem named;
  named.SetName(className);
  params->AddParam(psValue, named.UnprefixedName(ucnmStripGenericTypeParams), className);
  const QString newParams = params->Text();
  proc->SetParameters(newParams);
  ReplaceHeader(proc);
  if (TProcItem* impl = proc->Impl(); impl && impl != proc) {
    impl->SetParameters(newParams);
    ReplaceHeader(impl);
  }
}

void TJarnexEditor::AddFactoryMethod(TClassItem* C) {
  if (!C || C->Kind() != ckClass)
    throw EKvToolsException(QStringLiteral("Unable to create factory method in this classifier"));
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
