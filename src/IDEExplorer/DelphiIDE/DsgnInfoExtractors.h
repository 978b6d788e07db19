// Design information from the code model alone: which class of a form-type unit the form file
// describes, and a designer interface that answers from that when the form is not open in the
// IDE's designer.
#pragma once

#include "Editing/EditorInterfaces.h"
#include "Engine/ModuleExplorers.h"

#include <functional>
#include <memory>

namespace kyx {

class TModuleDesignInfo;
class TModuleItem;

// Reads design information of a module after a parse; the base only remembers the module.
class TDesignInfoExtractor : public TDesignInfoExtractorBase {
public:
  void ExtractDesignInfo(TModuleItem* AModule) override;
  TModuleItem* Module() const { return FModule; }

protected:
  TModuleItem* FModule = nullptr;
};

// The Pascal rules: a unit with a form-resource directive keeps its design information, with
// the chosen class as design class; any other unit loses it.
class TPascalDesignInfoExtractor : public TDesignInfoExtractor {
public:
  // The extractor class the parser's hook takes.
  static std::unique_ptr<TDesignInfoExtractorBase> Create();

  void ExtractDesignInfo(TModuleItem* AModule) override;
  // Chooses the design class of the remembered module and stores it; False when the module has
  // no form-resource directive or no class qualifies.
  bool IsVCLDesignModule();
};

// A designer interface over a module's design information: fields and methods of the design
// class's default section are components and event handlers; there is no event table, nothing
// to select and nothing to rename.
class TTextDesignerInterface : public TDesignerInterface {
public:
  using TGetModuleEvent = std::function<TModuleItem*()>;

  const TGetModuleEvent& OnGetModule() const { return FOnGetModule; }
  void SetOnGetModule(TGetModuleEvent Value) { FOnGetModule = std::move(Value); }
  // The hook's module; nullptr without a hook.
  TModuleItem* Module() const;
  // The module's design information; nullptr without one.
  TModuleDesignInfo* DesignInfo() const;

  bool AllowChangeVisibility() override;
  TDesignerCapabilities Capabilities() override;
  TKvComponentType DesignerClassType(const QString& Name) override;
  void GetAvailableEventHandlers(TClassItem* C, TStrings& HandlerNames) override;
  TKvComponentType GetComponentType(TCodeItem* X) override;
  bool GetEventHandlerInfo(const QString& BaseClass, const QString& Name, TEventInfoList& List) override;
  bool IsComponent(TCodeItem* X) override;
  bool IsEventHandler(TCodeItem* X) override;
  bool IsResourceModule() override;
  bool IsWiredEventHandler(TCodeItem* X) override;
  QString ResourceClassName() override;

private:
  // X is an item of Kind in the default section of the design class.
  bool IsDesignMember(TCodeItem* X, TCodeItemKind Kind) const;

  TGetModuleEvent FOnGetModule;
};

}  // namespace kyx
