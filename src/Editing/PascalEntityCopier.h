// The writer of the copy buffer of a Pascal unit's global routines, types and uses clauses:
// the selected items as a pseudo unit (or, for nested routines, as plain lines) behind the
// buffer's signature line.
#pragma once

#include "Editing/ModuleEditors.Items.h"
#include "Platform/Rtl/Classes.h"
#include "World/DataTyp.h"

namespace kyx {

class TClassItem;
class TCodeItem;
class TStrings;
class TTextStream;

class TPascalEntityCopier : public TObject {
public:
  // Writes to AOutput (not owned) from the code lines ASource (not owned).
  TPascalEntityCopier(TTextStream* AOutput, const TStrings* ASource);
  ~TPascalEntityCopier() override;
  TPascalEntityCopier(const TPascalEntityCopier&) = delete;
  TPascalEntityCopier& operator=(const TPascalEntityCopier&) = delete;

  // The buffer of the entities under Mask (cimClass, cimClassMembers, cimNameSpaceMembers or
  // cimNestedProcedures; any other mask is not implemented).
  void CopyEntities(const TList& Entities, TCodeItemMask Mask);
  // The pseudo unit of one type, under the mask cimClassMembers.
  void CopyClassMembers(TClassItem* ClassItem);

  TTextStream* Output() const { return FOutput; }
  const TStrings* Source() const { return FSource; }
  // The selected items, each once, in line order.
  const TList& Selection() const { return FSelection; }
  // The method implementations of the types written so far.
  const TList& Implementations() const { return FImplementations; }

protected:
  void SetSelection(const TList& Entities);
  void AddItemToSelection(TCodeItem* Item);
  // The selected items whose visibility is one of Visibilities.
  void EmitEntities(TVisibilities Visibilities);
  void EmitEntity(TCodeItem* Item);
  void EmitMethodImplementations();

private:
  // The item's lines from its start line to its end line, then an empty line.
  void EmitLines(const TCodeItem* Item);
  void CopyPseudoUnit(TCodeItemMask Mask);

  TList FImplementations;
  TTextStream* FOutput;
  TList FSelection;
  const TStrings* FSource;
  // The last item written was a type: the next type needs no "type" line.
  bool FInTypeRun = false;
};

}  // namespace kyx
