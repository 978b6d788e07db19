#include "Engine/Surrounds.h"

namespace kyx {

void InitSurroundTemplateData(TSurroundTemplateData& Data) { Data = TSurroundTemplateData{}; }

TSurroundTemplateContext::TSurroundTemplateContext(TSurroundStoreKind AStoreKind, TSourceLanguageKind ALanguage)
    : FLanguage(ALanguage), FMacros(std::make_unique<TStringList>()), FStoreKind(AStoreKind) {}

TSurroundTemplateContext::~TSurroundTemplateContext() = default;

void TSurroundTemplateContext::SetMacros(const TStrings* Value) {
  if (Value)
    FMacros->Assign(Value);
  else
    FMacros->Clear();
}

}  // namespace kyx
