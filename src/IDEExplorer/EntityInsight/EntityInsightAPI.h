// The two host services of the entity insight bars and the registry of the one controller.
//
// An entity insight bar (TEntityInsightHost) shows and edits the attributes of the entities
// that are current somewhere: the item at the editor cursor, or the members selected in the
// explorer. The bar never knows where its entities come from. It talks to a provider
// (IEntityInsightProvider): the provider supplies the module editor that applies a change,
// checks that the selection still is what the code is, and offers navigation context. One
// process-wide controller (IEntityInsightController) decides which provider feeds the bars and
// forwards each change of the current entities to them.
//
// Both are interfaces held by std::shared_ptr; each has a null object, so callers never test for
// absence: EntityInsightController() answers the null controller while none is registered, and
// its provider is the null provider. Everything here runs on the main thread.
#pragma once

#include <cstdint>
#include <memory>

namespace kyx {

class IEntityInsightEditor;
class TKyxModuleLink;
class TList;

// Where a provider takes its entities from (in this order).
enum TInsightProviderType : uint8_t { iptNull, iptEditor, iptExplorerMembers };

// The source of the entities a bar shows. Selection and navigation lists hold TCodeItem
// pointers of the provider's module link's current tree.
class IEntityInsightProvider {
public:
  virtual ~IEntityInsightProvider() = default;

  // Called before the user starts typing into an attribute: brings the module's parsed model
  // in step with the buffer.
  virtual void BeforeEdit() = 0;
  // The module editor operations that apply changes; never nil (the null editor does nothing).
  virtual IEntityInsightEditor* GetEditor() = 0;
  IEntityInsightEditor* Editor() { return GetEditor(); }
  virtual TInsightProviderType GetInsightProviderType() = 0;
  // The link of the module the entities belong to; may be nil.
  virtual TKyxModuleLink* GetModuleLink() = 0;
  // Adds the code items a user may want to jump to from the name box.
  virtual void GetNavigationContext(TList* List) = 0;
  // Returns normally when Selection may be edited; otherwise raises: the silent abort (EAbort)
  // when there is nothing to edit, EKvToolsException when the selection is out of step.
  virtual void ValidateSelection(TList* Selection) = 0;
};

using TEntityInsightProviderPtr = std::shared_ptr<IEntityInsightProvider>;

// The one object that routes providers to the bars.
class IEntityInsightController {
public:
  virtual ~IEntityInsightController() = default;

  // The provider that currently feeds the bars; never nil.
  virtual TEntityInsightProviderPtr GetInsightProvider() = 0;
  TEntityInsightProviderPtr InsightProvider() { return GetInsightProvider(); }
  // True while the keyboard focus is inside an entity insight bar.
  virtual bool IsActiveControlEntityInsight() = 0;
  // The provider withdraws; when it is the current one, the bars lose it.
  virtual void ReleaseInsightProvider(const TEntityInsightProviderPtr& Provider) = 0;
  // Makes Value the current provider.
  virtual void SetInsightProvider(const TEntityInsightProviderPtr& Value) = 0;
  // Provider reports its current entities: nil or an empty list for none; Undetermined when the
  // entities cannot be determined at the moment. Selection is only valid during the call.
  virtual void UpdateEntityInsight(const TEntityInsightProviderPtr& Provider, TList* Selection,
                                   bool Undetermined) = 0;
};

using TEntityInsightControllerPtr = std::shared_ptr<IEntityInsightController>;

// BeforeEdit does nothing, the editor is the null entity insight editor, the type iptNull,
// no module link, no navigation context, and ValidateSelection raises the silent abort.
class TNullEntityInsightProvider final : public IEntityInsightProvider {
public:
  void BeforeEdit() override {}
  IEntityInsightEditor* GetEditor() override;
  TInsightProviderType GetInsightProviderType() override { return iptNull; }
  TKyxModuleLink* GetModuleLink() override { return nullptr; }
  void GetNavigationContext(TList*) override {}
  [[noreturn]] void ValidateSelection(TList*) override;
};

// Its provider is the null provider, no bar is ever active, and the other operations do nothing.
class TNullEntityInsightController final : public IEntityInsightController {
public:
  TEntityInsightProviderPtr GetInsightProvider() override;
  bool IsActiveControlEntityInsight() override { return false; }
  void ReleaseInsightProvider(const TEntityInsightProviderPtr&) override {}
  void SetInsightProvider(const TEntityInsightProviderPtr&) override {}
  void UpdateEntityInsight(const TEntityInsightProviderPtr&, TList*, bool) override {}
};

// The shared null objects, made on first request and kept until FinalizeEntityInsightAPI.
TEntityInsightProviderPtr NullEntityInsightProvider();
TEntityInsightControllerPtr NullEntityInsightController();

// The registered controller, or the null controller while none is registered. Every user asks
// through this function.
TEntityInsightControllerPtr EntityInsightController();
// Registers Value. Registering a controller while another one is registered is an internal
// error (EAssertionFailed; the registered one stays); nil unregisters and always succeeds.
void SetEntityInsightController(const TEntityInsightControllerPtr& Value);

// The add-in's shut-down: releases the registered controller and the two null objects.
void FinalizeEntityInsightAPI();

}  // namespace kyx
