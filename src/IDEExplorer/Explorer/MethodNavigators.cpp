/*
 * Walks a class's ancestors by name until one declares a method of the starting method's name and
 * flattened kind. The search begins in the method's own module and goes on through the module
 * cache when an ancestor is not declared there. FCurrentAncestor carries the position between both
 * stages, and FCheckedClasses records the visited names to detect cycles. A failed search ends in
 * an exception, not in a false result.
 */
#include "IDEExplorer/Explorer/MethodNavigators.h"

#include "Caches/ModuleCaches.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "World/Kyx.Exceptions.h"

namespace kyx {

TInheritedMethodNavigator::TInheritedMethodNavigator() = default;
TInheritedMethodNavigator::~TInheritedMethodNavigator() = default;

QString TInheritedMethodNavigator::GetRefTypeName(const QString& TypeName) const {
  if (TypeName.isEmpty()) return QString();
  return FLanguage ? FLanguage->ResolveRefTypeName(TypeName) : TypeName;
}

bool TInheritedMethodNavigator::LocateInheritedMethod(TMethodItem* Method) {
  FModuleName.clear();
  if (!Method) return false;
  auto* owner = dynamic_cast<TClassItem*>(Method->Parent());
  if (!owner) throw EKvToolsException(QStringLiteral("A method's parent must be a class"));
  FLanguage = Method->Language();
  FSourceMethodKind = FlattenMethodKind(Method->MethodKind());
  FClassKind = owner->Kind();
  FCheckedClasses.clear();
  // A name left from an earlier run would look like an ancestor that repeats itself in
  // SetCurrentAncestor.
  FCurrentAncestor.clear();
  // The starting class counts as visited, so a chain that leads back to it is reported as
  // recursion.
  FCheckedClasses << GetRefTypeName(owner->RefTypeName());
  FSourceMethod = Method->Name();
  SetCurrentAncestor(owner);
  if (ModuleContainsInheritedMethod(Method->GetParentModule())) return true;
  if (FindModuleContainingInheritedMethod(FModuleName)) return true;
  CannotLocateAncestor();
}

void TInheritedMethodNavigator::SetCurrentAncestor(TClassItem* AClass) {
  QString name = AClass->Ancestor();
  if (name.isEmpty())
    if (TClassifierKind* classifier = AClass->ClassifierKind()) name = classifier->DefaultAncestor();
  name = GetRefTypeName(name);
  // A root class whose default ancestor is itself ends the search here as "not found" before
  // CheckRecursion could call it recursion.
  const bool same = FLanguage ? FLanguage->SameText(name, FCurrentAncestor) : name == FCurrentAncestor;
  if (name.isEmpty() || same)
    throw EKvToolsException(QStringLiteral("Inherited method %1 not found").arg(FSourceMethod));
  FCurrentAncestor = name;
}

bool TInheritedMethodNavigator::ModuleContainsInheritedMethod(TModuleItem* Module) {
  if (!Module) return false;
  for (;;) {
    CheckRecursion();
    int index = -1;
    // On false FCurrentAncestor stays at the first name this module lacks, from which the cache
    // search goes on.
    if (!Module->FindRefTypeName(FCurrentAncestor, TCodeItems{FClassKind}, index)) return false;
    auto* cls = dynamic_cast<TClassItem*>(Module->TypeItems(index));
    if (!cls) return false;
    // Added before the test, so the class that has the method is the last entry of the hierarchy.
    FCheckedClasses << FCurrentAncestor;
    if (ClassContainsInheritedMethod(cls)) return true;
    SetCurrentAncestor(cls);
  }
}

bool TInheritedMethodNavigator::FindModuleContainingInheritedMethod(QString& AModuleName) {
  TModuleCache* cache = ModuleCacheIfExists();
  if (!cache) CannotLocateAncestor();
  const TSourceLanguageKind languageKind = FLanguage ? FLanguage->LanguageKind() : lanPascal;
  TModuleCacheLock lock(cache);
  for (;;) {
    CheckRecursion();
    QString found;
    if (!cache->LocateModuleContainingClass(languageKind, FCurrentAncestor, TCodeItems{FClassKind}, found, false))
      CannotLocateAncestor();
    TModuleInfo* info = cache->ReferToModuleInfo(found);
    if (!info || !info->ForceSynchronization()) CannotLocateAncestor();
    const QString before = FCurrentAncestor;
    if (ModuleContainsInheritedMethod(info->Module())) {
      AModuleName = found;
      return true;
    }
    // The module must have moved the search on, or the loop would locate it again. If TB's module
    // lacks the method and TB descends from TA, the name changes from TB to TA and the next pass
    // looks for TA.
    const bool changed = FLanguage ? !FLanguage->SameText(before, FCurrentAncestor) : before != FCurrentAncestor;
    if (!changed) CannotLocateAncestor();
  }
}

bool TInheritedMethodNavigator::ClassContainsInheritedMethod(TClassItem* AClass) const {
  for (int i = 0; i < AClass->ChildCount(); ++i) {
    auto* method = dynamic_cast<TMethodItem*>(AClass->Children(i));
    if (!method || method->Kind() != ckMethod) continue;
    // Only kind and name are compared, not parameters, so an overload with another signature
    // matches too.
    if (FlattenMethodKind(method->MethodKind()) != FSourceMethodKind) continue;
    const bool same = FLanguage ? FLanguage->SameText(method->Name(), FSourceMethod) : method->Name() == FSourceMethod;
    if (same) return true;
  }
  return false;
}

void TInheritedMethodNavigator::CheckRecursion() const {
  for (const QString& name : FCheckedClasses) {
    const bool same = FLanguage ? FLanguage->SameText(name, FCurrentAncestor) : name == FCurrentAncestor;
    if (same)
      throw EKvToolsException(QStringLiteral("Recursion in inheritance chain locating %1").arg(FCurrentAncestor));
  }
}

void TInheritedMethodNavigator::CannotLocateAncestor() const {
  throw EKvToolsException(QStringLiteral("Cannot locate ancestor \"%1\"").arg(FCurrentAncestor));
}

}  // namespace kyx
