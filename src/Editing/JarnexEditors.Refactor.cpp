// The class member editor's refactorings that build new members from a class: the factory
// method.
#include "Editing/JarnexEditors.h"
#include "Editing/EditResults.h"
#include "Editing/EditSynchronizers.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/ProcItems.h"
#include "World/Kyx.Exceptions.h"

#include <QScopeGuard>

namespace kyx {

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
