/*
 * Keeps the registry of the one entity insight controller together with the null objects that
 * stand in for it. The functions share one static state: EntityInsightController falls back to the
 * null controller, whose provider is the null provider, so a caller gets an object in either case.
 * A registered controller must be unregistered with nil before another can take its place.
 */
#include "IDEExplorer/EntityInsight/EntityInsightAPI.h"

#include "Editing/ModuleEditors.h"
#include "Platform/Rtl/SysUtils.h"

namespace kyx {

namespace {

struct TEntityInsightState {
  TEntityInsightProviderPtr NullProvider;
  TEntityInsightControllerPtr NullController;
  TEntityInsightControllerPtr Controller;
};

TEntityInsightState& State() {
  static TEntityInsightState Value;
  return Value;
}

}  // namespace

IEntityInsightEditor* TNullEntityInsightProvider::GetEditor() { return NullEntityInsightEditor(); }

void TNullEntityInsightProvider::ValidateSelection(TList*) { throw EAbort(); }

TEntityInsightProviderPtr TNullEntityInsightController::GetInsightProvider() { return NullEntityInsightProvider(); }

TEntityInsightProviderPtr NullEntityInsightProvider() {
  TEntityInsightState& S = State();
  if (!S.NullProvider) S.NullProvider = std::make_shared<TNullEntityInsightProvider>();
  return S.NullProvider;
}

TEntityInsightControllerPtr NullEntityInsightController() {
  TEntityInsightState& S = State();
  if (!S.NullController) S.NullController = std::make_shared<TNullEntityInsightController>();
  return S.NullController;
}

TEntityInsightControllerPtr EntityInsightController() {
  TEntityInsightState& S = State();
  return S.Controller ? S.Controller : NullEntityInsightController();
}

void SetEntityInsightController(const TEntityInsightControllerPtr& Value) {
  TEntityInsightState& S = State();
  if (Value) KYX_ASSERT(!S.Controller, "An entity insight controller is registered already");
  S.Controller = Value;
}

void FinalizeEntityInsightAPI() {
  TEntityInsightState& S = State();
  // Released one at a time, the registered controller first: what it holds may still ask for
  // the null objects while it goes.
  TEntityInsightControllerPtr Controller = std::move(S.Controller);
  // S.Controller is already empty when the controller is destroyed here, so a call to
  // EntityInsightController from its destructor gets the null controller and not the dying one.
  Controller.reset();
  S.NullController.reset();
  S.NullProvider.reset();
}

}  // namespace kyx
