// The RedivedErivivo page: which renames of the class member editor also replace the former
// name in the rest of the code, with which default scope, and what the replacement includes.
// Its published properties carry the names of the global rename options and are copied by
// name; the options' other values (RenameDefaultNames) are not shown and stay as they are.
#pragma once

#include "Editing/ModuleEditors.h"
#include "Options/Kyx.Options.Frame.h"

class QCheckBox;
class QComboBox;

namespace kyx {

class TKyxRedivedErivivoOptions;

class TKyxRedivedErivivoOptionsForm : public TOptionsFrame {
  Q_OBJECT
  Q_PROPERTY(bool IncludeProlog READ IncludeProlog WRITE SetIncludeProlog)
  Q_PROPERTY(kyx::TPascalMemberRenameScope MethodRenameScope READ MethodRenameScope WRITE SetMethodRenameScope)
  Q_PROPERTY(bool RenameClassInUnit READ RenameClassInUnit WRITE SetRenameClassInUnit)
  Q_PROPERTY(bool RenameFieldInMethods READ RenameFieldInMethods WRITE SetRenameFieldInMethods)
  Q_PROPERTY(bool RenameFieldInPropAccess READ RenameFieldInPropAccess WRITE SetRenameFieldInPropAccess)
  Q_PROPERTY(kyx::TParamRenameMode ParamRenameMode READ ParamRenameMode WRITE SetParamRenameMode)
  Q_PROPERTY(bool PlainText READ PlainText WRITE SetPlainText)
  Q_PROPERTY(kyx::TPascalMemberRenameScope PropertyRenameScope READ PropertyRenameScope WRITE SetPropertyRenameScope)

public:
  explicit TKyxRedivedErivivoOptionsForm(QWidget* AParent = nullptr);
  ~TKyxRedivedErivivoOptionsForm() override;

  // The class object of the page ("RedivedErivivo", "PascalRedivedErivivo" below "Pascal").
  static TOptionsFrameClass Class();

  // The global rename options of the class member editor.
  static TKyxRedivedErivivoOptions* Options();

  void LoadSettings() override;
  void ApplySettings() override;

  bool IncludeProlog() const;
  void SetIncludeProlog(bool Value);
  // The combo's item index is the scope's ordinal ("Disabled", "Rename in Class", "Rename in
  // Module").
  TPascalMemberRenameScope MethodRenameScope() const;
  void SetMethodRenameScope(TPascalMemberRenameScope Value);
  bool RenameClassInUnit() const;
  void SetRenameClassInUnit(bool Value);
  bool RenameFieldInMethods() const;
  void SetRenameFieldInMethods(bool Value);
  bool RenameFieldInPropAccess() const;
  void SetRenameFieldInPropAccess(bool Value);
  // "Ask me", "Disabled", "Enabled" by ordinal.
  TParamRenameMode ParamRenameMode() const;
  void SetParamRenameMode(TParamRenameMode Value);
  bool PlainText() const;
  void SetPlainText(bool Value);
  TPascalMemberRenameScope PropertyRenameScope() const;
  void SetPropertyRenameScope(TPascalMemberRenameScope Value);

  QCheckBox* IncludePrologBox() const { return FIncludeProlog; }
  QComboBox* MethodRenameScopeCombo() const { return FMethodRenameScope; }
  QComboBox* PropertyRenameScopeCombo() const { return FPropertyRenameScope; }
  QComboBox* ParamRenameModeCombo() const { return FParamRenameMode; }
  QCheckBox* PlainTextBox() const { return FPlainText; }

private:
  void BuildLayout();

  QCheckBox* FIncludeProlog = nullptr;
  QComboBox* FMethodRenameScope = nullptr;
  QCheckBox* FRenameClassInUnit = nullptr;
  QCheckBox* FRenameFieldInMethods = nullptr;
  QCheckBox* FRenameFieldInPropAccess = nullptr;
  QComboBox* FParamRenameMode = nullptr;
  QCheckBox* FPlainText = nullptr;
  QComboBox* FPropertyRenameScope = nullptr;
};

}  // namespace kyx
