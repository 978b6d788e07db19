/*
 * Sets up the working items of the member dialogs: each gets its own rename dictionary, wizard
 * data or indexer template on construction, and the wizard items register themselves with their
 * wizard data.
 */
#include "Editing/EventInfos.h"

#include "Editing/KyxCreationalWizards.h"
#include "Engine/ClassItems.h"
#include "Engine/Indexers.h"
#include "World/Dictionaries.h"

namespace kyx {

TEventInfoItem::TEventInfoItem() = default;

TMethodInfoItem::TMethodInfoItem(TMethodEditMode AEditMode, TMemberInsertionMode AInsertionMode)
    : FEditMode(AEditMode), FInsertionMode(AInsertionMode), FRenamedParams(std::make_unique<TDictionary>()) {}

// Defined here because the header only forward-declares TDictionary, and unique_ptr needs the full
// type to delete it.
TMethodInfoItem::~TMethodInfoItem() = default;

TProcedureInfoItem::TProcedureInfoItem() : FRenamedParams(std::make_unique<TDictionary>()) {}

TProcedureInfoItem::~TProcedureInfoItem() = default;

template <class TMember>
TWizardEditInfo<TMember>::TWizardEditInfo(TDesignerInterface* ADesigner)
    : FWizardData(std::make_unique<TCreationalWizardData>(nullptr, ADesigner)) {
  FWizardData->AddMember(this);
  // ParentRef is read at each query, so a target set after construction is still seen.
  FWizardData->OnGetBaseClass = [this] { return GetWizardBaseClass(); };
}

template <class TMember>
TWizardEditInfo<TMember>::~TWizardEditInfo() = default;

template <class TMember>
TClassItem* TWizardEditInfo<TMember>::GetWizardBaseClass() const {
  return dynamic_cast<TClassItem*>(this->ParentRef());
}

// The template bodies are visible only here, so each member type used must be instantiated
// explicitly.
template class TWizardEditInfo<TFieldItem>;
template class TWizardEditInfo<TPropertyItem>;

TIndexerTemplateInfo::TIndexerTemplateInfo(TDesignerInterface* ADesigner)
    : TPropertyEditInfo(ADesigner), FTemplate(std::make_unique<TIndexerImplementation>()) {}

TIndexerTemplateInfo::~TIndexerTemplateInfo() = default;

}  // namespace kyx
