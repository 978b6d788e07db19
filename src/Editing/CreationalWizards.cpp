/*
 * Carries the state of one wizard run and joins the code texts of its member entries into one
 * block. Edit() hands the object to the hooked dialog, which can fill the entries and targets; the
 * Build methods then read those entries in the order AddMember() appended them.
 */
#include "Editing/CreationalWizards.h"

#include "Editing/EditingHooks.h"

#include <QRegularExpression>

namespace kyx {

TCreationalWizardData::TCreationalWizardData(TClassItem* AClass, TDesignerInterface* ADesigner)
    : FClass(AClass), FDesigner(ADesigner) {}

TCreationalWizardData::~TCreationalWizardData() = default;

void TCreationalWizardData::SetSelection(const TList* List) {
  // Cleared before the null test, so a null List also drops an earlier selection.
  FSelection.Clear();
  if (!List) return;
  for (int i = 0; i < List->Count(); ++i) FSelection.Add(List->Get(i));
}

TCreationalWizardMember* TCreationalWizardData::AddMember(TCodeItem* Member) {
  FMembers.push_back(std::make_unique<TCreationalWizardMember>(Member));
  // The entry sits on the heap, so this pointer stays valid when FMembers grows.
  return FMembers.back().get();
}

TCreationalWizardMember* TCreationalWizardData::Members(int Index) const {
  if (Index < 0 || Index >= Count()) TList::IndexError(Index);
  return FMembers[static_cast<size_t>(Index)].get();
}

TClassItem* TCreationalWizardData::GetBaseClass() const {
  if (FClass) return FClass;
  return OnGetBaseClass ? OnGetBaseClass() : nullptr;
}

QString TCreationalWizardData::BuildCode(QString (*Code)(const TCreationalWizardMember&)) const {
  QString result;
  for (const auto& member : FMembers) {
    // CR LF is tried first, so it counts as one break: "A;\r\nB;" splits into two lines with no
    // blank one between.
    const QStringList lines = Code(*member).split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")));
    for (const QString& line : lines)
      if (!line.trimmed().isEmpty()) result += line + QStringLiteral("\r\n");
  }
  return result;
}

QString TCreationalWizardData::BuildInitializationCode() const {
  return BuildCode([](const TCreationalWizardMember& M) { return M.ConstructorCode(); });
}

QString TCreationalWizardData::BuildFinalizationCode() const {
  return BuildCode([](const TCreationalWizardMember& M) { return M.DestructorCode(); });
}

void TCreationalWizardData::InsertParameters(TMethodItem* Method) {
  if (OnInsertParameters && Method) OnInsertParameters(Method);
}

bool TCreationalWizardData::Edit() {
  const auto& wizard = EditingHooks().CreationalWizard;
  return wizard && wizard(*this);
}

}  // namespace kyx
