// The inherited method navigator: from a method of a class, the nearest ancestor class that
// declares a method of the same name and kind, in the method's own module or in a module the
// module cache knows (parsed, or from its persistent module information).
#pragma once

#include "Engine/CodeItems.h"
#include "Platform/Rtl/Classes.h"

#include <QString>
#include <QStringList>

namespace kyx {

class TClassItem;
class TMethodItem;
class TModuleItem;
class TSourceLanguage;

class TInheritedMethodNavigator : public TObject {
public:
  TInheritedMethodNavigator();
  ~TInheritedMethodNavigator() override;

  // Runs the search from Method: true when an inherited method was found (CurrentAncestor
  // names its class, ModuleName its module's file, empty for Method's own module); false
  // without a method. Raises EKvToolsException "Inherited method %s not found", "Recursion in
  // inheritance chain locating %s" or "Cannot locate ancestor "%s"". The module cache's lock
  // is released in every case.
  bool LocateInheritedMethod(TMethodItem* Method);

  TSourceLanguage* Language() const { return FLanguage; }
  TCodeItemKind ClassKind() const { return FClassKind; }
  const QString& CurrentAncestor() const { return FCurrentAncestor; }
  // The class names visited, in the order they were visited.
  const QStringList& Hierarchy() const { return FCheckedClasses; }
  const QString& ModuleName() const { return FModuleName; }
  const QString& SourceMethod() const { return FSourceMethod; }

private:
  void SetCurrentAncestor(TClassItem* AClass);
  bool ModuleContainsInheritedMethod(TModuleItem* Module);
  bool FindModuleContainingInheritedMethod(QString& AModuleName);
  bool ClassContainsInheritedMethod(TClassItem* AClass) const;
  void CheckRecursion() const;
  [[noreturn]] void CannotLocateAncestor() const;
  QString GetRefTypeName(const QString& TypeName) const;

  // Compared with the language's name comparison (case-sensitive exactly when it is).
  QStringList FCheckedClasses;
  TCodeItemKind FClassKind = ckNone;
  QString FCurrentAncestor;
  TSourceLanguage* FLanguage = nullptr;
  QString FModuleName;
  QString FSourceMethod;
  TMethodKind FSourceMethodKind = mkMethod;
};

}  // namespace kyx
