#include "Editing/EventInfos.h"

#include "Editing/CreationalWizards.h"
#include "Engine/ClassItems.h"
#include "Engine/Indexers.h"
#include "World/Dictionaries.h"

namespace kyx {

namespace {

// The class the working item will be added to, once the editor has placed it.
TClassItem* ParentClassOf(const TCodeItem& Item) { return dynamic_cast<TClassItem*>(Item.ParentRef()); }

// Creational-wizard data for no base class, with Item as its one member and the base class
// taken from the item's logical parent whenever the wizard asks.
template <class T>
std::unique_ptr<TCreationalWizardData> NewWizardDataFor(T* Item, TDesignerInterface* ADesigner) {
  auto data = std::make_unique<TCreationalWizardData>(nullptr, ADesigner);
  data->AddMember(Item);
  data->OnGetBaseClass = [Item] { return Item->GetWizardBaseClass(); };
  return data;
}

}  // namespace

TEventInfoItem::TEventInfoItem() = default;

TMethodInfoItem::TMethodInfoItem(TMethodEditMode AEditMode, TMemberInsertionMode AInsertionMode)
    : FEditMode(AEditMode), FInsertionMode(AInsertionMode), FRenamedParams(std::make_unique<TDictionary>()) {}

TMethodInfoItem::~TMethodInfoItem() = default;

TProcedureInfoItem::TProcedureInfoItem() : FRenamedParams(std::make_unique<TDictionary>()) {}

TProcedureInfoItem::~TProcedureInfoItem() = default;

TFieldEditInfo::TFieldEditInfo(TDesignerInterface* ADesigner) : FWizardData(NewWizardDataFor(this, ADesigner)) {}

TFieldEditInfo::~TFieldEditInfo() = default;

TClassItem* TFieldEditInfo::GetWizardBaseClass() const { return ParentClassOf(*this); }

TPropertyEditInfo::TPropertyEditInfo(TDesignerInterface* ADesigner)
    : FWizardData(NewWizardDataFor(this, ADesigner)) {}

TPropertyEditInfo::~TPropertyEditInfo() = default;

TClassItem* TPropertyEditInfo::GetWizardBaseClass() const { return ParentClassOf(*this); }

TIndexerTemplateInfo::TIndexerTemplateInfo(TDesignerInterface* ADesigner)
    : TPropertyEditInfo(ADesigner), FTemplate(std::make_unique<TIndexerImplementation>()) {}

TIndexerTemplateInfo::~TIndexerTemplateInfo() = default;

}  // namespace kyx
