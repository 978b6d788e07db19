// The code item model: the one process-wide object through which the code model asks
// questions about other modules (known type names, delegate types, the module of a type,
// inherited methods). This base class answers every question with "nothing known"; the module
// cache registers a subclass that answers from the cached modules.
//
// The registered model has one owner, this unit's slot: registering a model frees the one
// registered before, and FreeCodeItemModel frees it once. Callers never free it.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Platform/Rtl/Classes.h"
#include "World/DataTyp.h"

#include <QString>
#include <memory>

namespace kyx {

class TClassItem;
class TCodeItem;
class TMethodItem;

class TCodeItemModel : public TObject {
public:
  // 0.
  virtual int ConvertModuleTag(const QString& Line, int ID);
  // A new parentless copy of a known delegate item (a TDelegateItem), owned by the caller;
  // nullptr here.
  virtual std::unique_ptr<TCodeItem> FindDelegateCopy(const QString& Name, TSourceLanguageKind Language);
  // Adds copies of inherited methods to Transporter; nothing here.
  virtual void FindInheritedMethods(TClassItem* C, TMethodItem* M, TCodeItem* Transporter);
  // False.
  virtual bool IsModelDelegateType(const QString& TypeName);
  // Appends the names of the known types of those kinds; nothing here.
  virtual void LoadClasses(TStrings& Strings, TCodeItems Kinds, TSourceLanguageKind Language);
  // Appends the names of the known delegate types; nothing here.
  virtual void LoadDelegates(TStrings& Strings, TSourceLanguageKind Language);
  // True and the file name of a module declaring such a type; False here.
  virtual bool LocateModuleContainingClass(TSourceLanguageKind Language, const QString& ARefTypeName,
                                           bool JustFileName, QString& ModuleName, TCodeItems Kinds);
};

// The registered model, or nullptr.
TCodeItemModel* CodeItemModel();
// The registered model or, when none is registered, a base model that knows nothing: callers
// that only ask questions take this, so a missing model answers like the base class and nobody
// calls through nil. The reference is good until the model is replaced or freed.
TCodeItemModel& ActiveCodeItemModel();
// Registers Model (nullptr: none), freeing the model registered before.
void SetCodeItemModel(std::unique_ptr<TCodeItemModel> Model);
// Frees the registered model, if any.
void FreeCodeItemModel();

}  // namespace kyx
