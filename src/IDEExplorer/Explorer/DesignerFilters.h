// The member filters of classes the form designer owns: the published (default visibility)
// part of a form or data module class holds the designer's component fields and event
// handlers, which the explorer can hide, split into components and controls, and mark.
//
// A filter lives for one member rebuild: the members builder lets it adjust the admitted kinds
// and visibilities before it collects the rows, and lets it remove or re-mark rows after.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Editing/DisplCache.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

namespace kyx {

class TClassItem;
class TCodeItem;
class TDesignerInterface;
class TMembersFilter;

class TDesignerFilter : public TObject {
public:
  TDesignerFilter(TCodeItem* AParentItem, TDisplayCache* ADetails, TMembersFilter* AMembersFilter)
      : FDetails(ADetails), FMembersFilter(AMembersFilter), FParentItem(AParentItem) {}

  // A VCL filter when the filter's class is a designer class of a designer based on VCL
  // components; a text designer filter otherwise. Owned by the caller.
  static std::unique_ptr<TDesignerFilter> CreateFilter(TCodeItem* ParentItem, TDisplayCache* Details,
                                                       TMembersFilter* MembersFilter);

  // Before the rows are collected: may narrow the admitted member kinds and visibilities.
  virtual void AdjustMemberFilter(TCodeItems& MemberKinds, TVisibilities& Visibilities);
  // After: removes or re-marks the rows of the designer's members.
  virtual void ApplyFilter(TClassItem* RootClass);

protected:
  TDesignerInterface* Designer() const;

  TDisplayCache* FDetails;
  TMembersFilter* FMembersFilter;
  TCodeItem* FParentItem;
};

// Designers based on VCL components: fields of default visibility are components or controls,
// methods of default visibility event handlers.
class TVCLComponentDesignerFilter : public TDesignerFilter {
public:
  using TDesignerFilter::TDesignerFilter;

  void AdjustMemberFilter(TCodeItems& MemberKinds, TVisibilities& Visibilities) override;
  void ApplyFilter(TClassItem* RootClass) override;

  bool SplitControls() const { return FSplitControls; }
  bool SplitEventhandlers() const { return FSplitEventhandlers; }

private:
  bool IsControl(const QString& Name) const { return FControls.contains(Name.toCaseFolded()); }

  // The collected control names and handler names (case-folded), the handlers with their
  // kind orders; both are emptied at the end of ApplyFilter.
  QHash<QString, bool> FControls;
  QHash<QString, TMemberKindOrder> FWiredEventhandlers;
  bool FHideComponents = false;
  bool FHideControls = false;
  bool FHideEventHandlers = false;
  bool FSplitControls = false;
  bool FSplitEventhandlers = false;
};

// Designers that are not VCL based: asks the designer about every row, of every visibility.
class TTextDesignFilter : public TDesignerFilter {
public:
  using TDesignerFilter::TDesignerFilter;

  void AdjustMemberFilter(TCodeItems& MemberKinds, TVisibilities& Visibilities) override;
  void ApplyFilter(TClassItem* RootClass) override;

private:
  TCodeItems FMemberFilter;
};

}  // namespace kyx
