// The Pascal sorting page: the default member orders of classes and modules, how regions are
// treated, the sorting hints, how local variables are sorted and normalised, and how uses
// clauses are formatted. Its published properties carry the names of the Pascal sorting
// options and are copied by name.
#pragma once

#include "Engine/SortingOpts.h"
#include "Options/Kyx.Options.Frame.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace kyx {

class TKyxSpinEdit;
template <typename E>
struct TSetMemberBox;

class TKyxSortOptionsFrame : public TOptionsFrame {
  Q_OBJECT
  Q_PROPERTY(bool AlignVarsInColumns READ AlignVarsInColumns WRITE SetAlignVarsInColumns)
  Q_PROPERTY(kyx::TMemberOrder ClassImplSortMode READ ClassImplSortMode WRITE SetClassImplSortMode)
  Q_PROPERTY(kyx::TDetailsSortOptions ClassImplSortOptions READ ClassImplSortOptions WRITE SetClassImplSortOptions)
  Q_PROPERTY(kyx::TMemberOrder ClassIntfSortMode READ ClassIntfSortMode WRITE SetClassIntfSortMode)
  Q_PROPERTY(kyx::TDetailsSortOptions ClassIntfSortOptions READ ClassIntfSortOptions WRITE SetClassIntfSortOptions)
  Q_PROPERTY(bool CustomUsesWrapWidth READ CustomUsesWrapWidth WRITE SetCustomUsesWrapWidth)
  Q_PROPERTY(bool ForceSingleLineUses READ ForceSingleLineUses WRITE SetForceSingleLineUses)
  Q_PROPERTY(bool GroupAndSortUsesClause READ GroupAndSortUsesClause WRITE SetGroupAndSortUsesClause)
  Q_PROPERTY(kyx::TMemberOrder ModuleImplSortMode READ ModuleImplSortMode WRITE SetModuleImplSortMode)
  Q_PROPERTY(kyx::TMemberOrder ModuleIntfSortMode READ ModuleIntfSortMode WRITE SetModuleIntfSortMode)
  Q_PROPERTY(kyx::TRegionSortPosition RegionPosition READ RegionPosition WRITE SetRegionPosition)
  Q_PROPERTY(kyx::TKyxSortingHints SortingHints READ SortingHints WRITE SetSortingHints)
  Q_PROPERTY(bool SortInRegions READ SortInRegions WRITE SetSortInRegions)
  Q_PROPERTY(int UsesWrapWidth READ UsesWrapWidth WRITE SetUsesWrapWidth)
  Q_PROPERTY(kyx::TLocalVarNormalizeMode VarNormalizeMode READ VarNormalizeMode WRITE SetVarNormalizeMode)
  Q_PROPERTY(kyx::TLocalVarSortMode VarSortMode READ VarSortMode WRITE SetVarSortMode)

public:
  explicit TKyxSortOptionsFrame(QWidget* AParent = nullptr);
  ~TKyxSortOptionsFrame() override;

  // The class object of the page ("Sorting", "PascalSorting" below "Pascal").
  static TOptionsFrameClass Class();

  void Initialize() override;
  void LoadSettings() override;
  // Into the sorting options under their lock: the observers hear of one change at most.
  void ApplySettings() override;

  bool AlignVarsInColumns() const;
  void SetAlignVarsInColumns(bool Value);
  TMemberOrder ClassImplSortMode() const;
  void SetClassImplSortMode(TMemberOrder Value);
  // Exactly the members that have boxes.
  TDetailsSortOptions ClassImplSortOptions() const;
  void SetClassImplSortOptions(TDetailsSortOptions Value);
  TMemberOrder ClassIntfSortMode() const;
  void SetClassIntfSortMode(TMemberOrder Value);
  TDetailsSortOptions ClassIntfSortOptions() const;
  void SetClassIntfSortOptions(TDetailsSortOptions Value);
  bool CustomUsesWrapWidth() const;
  void SetCustomUsesWrapWidth(bool Value);
  bool ForceSingleLineUses() const;
  void SetForceSingleLineUses(bool Value);
  bool GroupAndSortUsesClause() const;
  void SetGroupAndSortUsesClause(bool Value);
  // The module combos offer only the first orders; another stored order is kept.
  TMemberOrder ModuleImplSortMode() const;
  void SetModuleImplSortMode(TMemberOrder Value);
  TMemberOrder ModuleIntfSortMode() const;
  void SetModuleIntfSortMode(TMemberOrder Value);
  TRegionSortPosition RegionPosition() const;
  void SetRegionPosition(TRegionSortPosition Value);
  TKyxSortingHints SortingHints() const;
  void SetSortingHints(TKyxSortingHints Value);
  bool SortInRegions() const;
  void SetSortInRegions(bool Value);
  // The text as a number; text that is none gives the options' current width.
  int UsesWrapWidth() const;
  void SetUsesWrapWidth(int Value);
  TLocalVarNormalizeMode VarNormalizeMode() const;
  void SetVarNormalizeMode(TLocalVarNormalizeMode Value);
  TLocalVarSortMode VarSortMode() const;
  void SetVarSortMode(TLocalVarSortMode Value);

  QCheckBox* ShowHintsBox() const { return FShowHints; }
  QCheckBox* DesignerClassBox() const { return FDesignerClass; }
  QCheckBox* DirectiveClassBox() const { return FDirectiveClass; }
  QCheckBox* RecordsBox() const { return FRecords; }
  QCheckBox* ModuleHintsBox() const { return FModuleHints; }
  QCheckBox* TypesClassBox() const { return FTypesClass; }
  TKyxSpinEdit* UsesWrapWidthEdit() const { return FUsesWrapWidth; }

private:
  void BuildLayout();
  void HintsRule();
  std::vector<TSetMemberBox<TDetailsSortOption>> ImplBoxes() const;
  std::vector<TSetMemberBox<TDetailsSortOption>> IntfBoxes() const;
  std::vector<TSetMemberBox<TKyxSortingHint>> HintBoxes() const;

  QCheckBox* FAlignVars = nullptr;
  QComboBox* FClassImplMode = nullptr;
  QCheckBox* FImplAccessLast = nullptr;
  QCheckBox* FImplMsgHandlersLast = nullptr;
  QCheckBox* FImplGroupClass = nullptr;
  QComboBox* FClassIntfMode = nullptr;
  QCheckBox* FIntfAccessLast = nullptr;
  QCheckBox* FIntfMsgHandlersLast = nullptr;
  QCheckBox* FIntfGroupClass = nullptr;
  QCheckBox* FCustomWrap = nullptr;
  QRadioButton* FSingleLineUses = nullptr;
  QRadioButton* FWrapUses = nullptr;
  QCheckBox* FGroupAndSortUses = nullptr;
  QComboBox* FModuleImplMode = nullptr;
  QComboBox* FModuleIntfMode = nullptr;
  QComboBox* FRegionPosition = nullptr;
  QCheckBox* FShowHints = nullptr;
  QCheckBox* FDesignerClass = nullptr;
  QCheckBox* FDirectiveClass = nullptr;
  QCheckBox* FRecords = nullptr;
  QCheckBox* FModuleHints = nullptr;
  QCheckBox* FTypesClass = nullptr;
  QCheckBox* FSortInRegions = nullptr;
  TKyxSpinEdit* FUsesWrapWidth = nullptr;
  QComboBox* FVarNormalizeMode = nullptr;
  QComboBox* FVarSortMode = nullptr;
};

}  // namespace kyx
