// The rename scope question: after a member was renamed, whether and where RedivedErivivo
// replaces the former name (in the methods of the class or in the whole module), and with
// which options. The module editors reach it only through the editor factory: the rename
// scope data's editor type (901) selects TRenameScopeEditor, which runs the dialog.
#pragma once

#include "Controls/FormEx.h"
#include "Editing/ModuleEditors.h"
#include "Common/KvEngineDefs.h"
#include "World/Editable.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace kyx {

class TKindButton;

class TKyxPascalIRScopeForm : public TFormEx {
  Q_OBJECT
  Q_PROPERTY(QString BaseClass READ BaseClass WRITE SetBaseClass)
  Q_PROPERTY(QString FormerName READ FormerName WRITE SetFormerName)
  Q_PROPERTY(bool IncludeProlog READ IncludeProlog WRITE SetIncludeProlog)
  Q_PROPERTY(kyx::TCodeItemKind MemberKind READ MemberKind WRITE SetMemberKind)
  Q_PROPERTY(QString NewName READ NewName WRITE SetNewName)
  Q_PROPERTY(bool PlainText READ PlainText WRITE SetPlainText)
  Q_PROPERTY(kyx::TPascalMemberRenameScope RenameScope READ RenameScope WRITE SetRenameScope)

public:
  // Restores the window state from the form state store when one is saved.
  explicit TKyxPascalIRScopeForm(QWidget* AOwner = nullptr);
  ~TKyxPascalIRScopeForm() override;

  // Asks for Data's rename and writes the answer back into it: the scope (mrsNone unless the
  // answer was yes), PlainText and IncludeProlog. True when the user answered yes.
  static bool Execute(TRenameScopeData& Data);

  // Copies Data in by property name; without a base class a class scope becomes the module
  // scope and the comments box is disabled.
  void LoadData(const TRenameScopeData& Data);
  // The answer into Data (Yes: whether the user answered yes).
  void StoreData(TRenameScopeData& Data, bool Yes) const;

  // The class radio's caption names the class; it is enabled only for a class name.
  const QString& BaseClass() const { return FBaseClass; }
  void SetBaseClass(const QString& Value);
  QString FormerName() const;
  void SetFormerName(const QString& Value);
  bool IncludeProlog() const;
  void SetIncludeProlog(bool Value);
  // The caption names the kind.
  TCodeItemKind MemberKind() const { return FMemberKind; }
  void SetMemberKind(TCodeItemKind Value);
  QString NewName() const;
  void SetNewName(const QString& Value);
  bool PlainText() const;
  void SetPlainText(bool Value);
  // mrsModule with the module radio checked, mrsClass with the class radio, else mrsNone.
  TPascalMemberRenameScope RenameScope() const;
  void SetRenameScope(TPascalMemberRenameScope Value);

  void done(int Result) override;

  QRadioButton* ClassRadio() const { return FClassRadio; }
  QRadioButton* ModuleRadio() const { return FModuleRadio; }
  QCheckBox* IncludePrologBox() const { return FIncludeProlog; }
  QCheckBox* PlainTextBox() const { return FPlainText; }
  QLineEdit* FormerNameEdit() const { return FFormerName; }
  QLineEdit* NewNameEdit() const { return FNewName; }
  TKindButton* YesBtn() const { return FYesBtn; }
  TKindButton* NoBtn() const { return FNoBtn; }

private:
  QString FBaseClass;
  TCodeItemKind FMemberKind = ckMethod;
  QLineEdit* FFormerName = nullptr;
  QLineEdit* FNewName = nullptr;
  QRadioButton* FClassRadio = nullptr;
  QRadioButton* FModuleRadio = nullptr;
  QCheckBox* FIncludeProlog = nullptr;
  QCheckBox* FPlainText = nullptr;
  TKindButton* FYesBtn = nullptr;
  TKindButton* FNoBtn = nullptr;
};

// The editor of rename scope data (editor type 901): runs the rename scope dialog.
class TRenameScopeEditor : public TKvEditor {
public:
  // Part must be a TRenameScopeData; any other class raises EInvalidCast.
  explicit TRenameScopeEditor(TEditable* Part);
  static uint16_t EditorType() { return etRenameScopeData; }
  bool Execute() override;

private:
  TRenameScopeData* FData;
};

// Start-up: registers TRenameScopeEditor with the editor factory. Shutdown: unregisters it.
void InitializeKyxPascalIRScopeForm();
void FinalizeKyxPascalIRScopeForm();

}  // namespace kyx
