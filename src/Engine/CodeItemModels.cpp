#include "Engine/CodeItemModels.h"

#include "Engine/CodeItems.h"

#include <atomic>

namespace kyx {

int TCodeItemModel::ConvertModuleTag(const QString&, int) { return 0; }

std::unique_ptr<TCodeItem> TCodeItemModel::FindDelegateCopy(const QString&, TSourceLanguageKind) {
  return nullptr;
}

void TCodeItemModel::FindInheritedMethods(TClassItem*, TMethodItem*, TCodeItem*) {}

bool TCodeItemModel::IsModelDelegateType(const QString&) { return false; }

void TCodeItemModel::LoadClasses(TStrings&, TCodeItems, TSourceLanguageKind) {}

void TCodeItemModel::LoadDelegates(TStrings&, TSourceLanguageKind) {}

bool TCodeItemModel::LocateModuleContainingClass(TSourceLanguageKind, const QString&, bool, QString&, TCodeItems) {
  return false;
}

namespace {

// The background parser reads the slot, so it is atomic; the slot owns what it holds.
std::atomic<TCodeItemModel*> RegisteredModel{nullptr};

}  // namespace

TCodeItemModel* CodeItemModel() { return RegisteredModel.load(); }

TCodeItemModel& ActiveCodeItemModel() {
  // Holds no state, so one object serves every thread.
  static TCodeItemModel nothingKnown;
  TCodeItemModel* model = RegisteredModel.load();
  return model ? *model : nothingKnown;
}

void SetCodeItemModel(std::unique_ptr<TCodeItemModel> Model) {
  // Registering the registered model again changes nothing (it must not get a second owner).
  if (Model && Model.get() == RegisteredModel.load()) {
    Model.release();
    return;
  }
  std::unique_ptr<TCodeItemModel> old(RegisteredModel.exchange(Model.release()));
}

void FreeCodeItemModel() { SetCodeItemModel(nullptr); }

}  // namespace kyx
