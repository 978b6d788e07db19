// The option page "Editing": how the module editor of one language lays out and inserts code
// (indention, wrapping, where new members go, Extract Method, TODO items, comment texts, the
// default scope of Rename Local, the interface wizard's dialog). Its published properties carry
// the names of the language's module editor options and are copied to and from them by name.
// The language is the descendant's: only descendants are pages.
#pragma once

#include "Editing/ModuleEditors.h"
#include "Options/Kyx.Options.Frame.h"

#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QHBoxLayout;
class QVBoxLayout;

namespace kyx {

class TKyxSpinEdit;

// The class object of an editing page: its identifier is its parent followed directly by
// "Editing".
class TEditingOptionsClassRef : public TOptionsFrameClassRef {
public:
  QString Description() const override { return QStringLiteral("Editing"); }
  QString OptionsID() const override { return OptionsParent() + QStringLiteral("Editing"); }
};

// What "Configure try..&finally wizard..." runs: the try-finally wizard installs it (it writes
// its rules file with the defaults when missing and opens it). Empty while no wizard is
// installed; the button is then disabled.
std::function<void()>& TryFinallyWizardConfigHook();

class TKyxEditingOptionsForm : public TOptionsFrame {
  Q_OBJECT
  Q_PROPERTY(bool AddToDoItem READ AddToDoItem WRITE SetAddToDoItem)
  Q_PROPERTY(bool AutoIDESync READ AutoIDESync WRITE SetAutoIDESync)
  Q_PROPERTY(int BlockIndention READ BlockIndention WRITE SetBlockIndention)
  Q_PROPERTY(bool CanAutoIDESync READ CanAutoIDESync WRITE SetCanAutoIDESync)
  Q_PROPERTY(QString CommentEntityText READ CommentEntityText WRITE SetCommentEntityText)
  Q_PROPERTY(QString CommentText READ CommentText WRITE SetCommentText)
  Q_PROPERTY(kyx::TDefaultRenameScope DefaultRenameScope READ DefaultRenameScope WRITE SetDefaultRenameScope)
  Q_PROPERTY(bool DeleteAccessMembers READ DeleteAccessMembers WRITE SetDeleteAccessMembers)
  Q_PROPERTY(kyx::TExtractMethodMode ExtractMethodMode READ ExtractMethodMode WRITE SetExtractMethodMode)
  Q_PROPERTY(bool InsertMembersSorted READ InsertMembersSorted WRITE SetInsertMembersSorted)
  Q_PROPERTY(kyx::TInterfaceWizardDialogStyle InterfaceWizardStyle READ InterfaceWizardStyle WRITE
                 SetInterfaceWizardStyle)
  Q_PROPERTY(bool SelectLanguageToken READ SelectLanguageToken WRITE SetSelectLanguageToken)
  Q_PROPERTY(QString ToDoText READ ToDoText WRITE SetToDoText)
  Q_PROPERTY(bool UseTabs READ UseTabs WRITE SetUseTabs)
  Q_PROPERTY(int WrapIndention READ WrapIndention WRITE SetWrapIndention)
  Q_PROPERTY(int WrapMargin READ WrapMargin WRITE SetWrapMargin)
  Q_PROPERTY(bool WrapSyntaxSensitive READ WrapSyntaxSensitive WRITE SetWrapSyntaxSensitive)

public:
  explicit TKyxEditingOptionsForm(QWidget* AParent = nullptr);
  ~TKyxEditingOptionsForm() override;

  // The language whose module editor options the page edits.
  virtual TSourceLanguageKind Language() const = 0;
  TModuleEditorOptions* Options() const { return TModuleEditorOptions::Instance(Language()); }

  // The options into the page, then the TODO and IDE-settings rules once.
  void LoadSettings() override;
  // The page into the options (no lock).
  void ApplySettings() override;
  // Enables the try-finally button exactly while a wizard has installed its hook.
  void showEvent(QShowEvent* Event) override;

  bool AddToDoItem() const;
  void SetAddToDoItem(bool Value);
  bool AutoIDESync() const;
  void SetAutoIDESync(bool Value);
  int BlockIndention() const;
  void SetBlockIndention(int Value);
  bool CanAutoIDESync() const { return FCanAutoIDESync; }
  void SetCanAutoIDESync(bool Value) { FCanAutoIDESync = Value; }
  QString CommentEntityText() const;
  void SetCommentEntityText(const QString& Value);
  QString CommentText() const;
  void SetCommentText(const QString& Value);
  TDefaultRenameScope DefaultRenameScope() const;
  void SetDefaultRenameScope(TDefaultRenameScope Value);
  bool DeleteAccessMembers() const;
  void SetDeleteAccessMembers(bool Value);
  TExtractMethodMode ExtractMethodMode() const;
  void SetExtractMethodMode(TExtractMethodMode Value);
  bool InsertMembersSorted() const;
  void SetInsertMembersSorted(bool Value);
  TInterfaceWizardDialogStyle InterfaceWizardStyle() const;
  void SetInterfaceWizardStyle(TInterfaceWizardDialogStyle Value);
  bool SelectLanguageToken() const;
  void SetSelectLanguageToken(bool Value);
  QString ToDoText() const;
  void SetToDoText(const QString& Value);
  bool UseTabs() const;
  void SetUseTabs(bool Value);
  int WrapIndention() const;
  void SetWrapIndention(int Value);
  int WrapMargin() const;
  void SetWrapMargin(int Value);
  // The box is hidden; its value is loaded and stored all the same.
  bool WrapSyntaxSensitive() const;
  void SetWrapSyntaxSensitive(bool Value);

  // The controls, for the tests.
  QCheckBox* AddToDoBox() const { return FAddToDo; }
  QLineEdit* ToDoEdit() const { return FToDoText; }
  QCheckBox* AutoIDESyncBox() const { return FAutoIDESync; }
  QCheckBox* UseTabsBox() const { return FUseTabs; }
  QCheckBox* WrapSyntaxSensitiveBox() const { return FWrapSyntaxSensitiveBox; }
  TKyxSpinEdit* BlockIndentionEdit() const { return FBlockIndention; }
  TKyxSpinEdit* WrapIndentionEdit() const { return FWrapIndention; }
  TKyxSpinEdit* WrapMarginEdit() const { return FWrapMargin; }
  QPushButton* TypePresetsBtn() const { return FTypePresetsBtn; }
  QPushButton* TryFinallyBtn() const { return FTryFinallyBtn; }

  // "Edit predefined Types...": the type presets dialog on the language's preset list.
  void EditTypePresets();

protected:
  // The column of the page that descendants add their controls to, above the buttons.
  QVBoxLayout* ExtraColumn() const { return FExtraColumn; }
  // The row of buttons that descendants add theirs to.
  QHBoxLayout* ButtonRow() const { return FButtonRow; }

private:
  void BuildLayout();
  void ToDoRule();
  void IDESettingsRule();

  bool FCanAutoIDESync = false;
  bool FLoading = false;

  QCheckBox* FAddToDo = nullptr;
  QLineEdit* FToDoText = nullptr;
  QCheckBox* FAutoIDESync = nullptr;
  TKyxSpinEdit* FBlockIndention = nullptr;
  QCheckBox* FUseTabs = nullptr;
  TKyxSpinEdit* FWrapIndention = nullptr;
  TKyxSpinEdit* FWrapMargin = nullptr;
  QCheckBox* FWrapSyntaxSensitiveBox = nullptr;
  QLineEdit* FCommentEntityText = nullptr;
  QLineEdit* FCommentText = nullptr;
  QComboBox* FDefaultRenameScope = nullptr;
  QCheckBox* FDeleteAccessMembers = nullptr;
  QComboBox* FExtractMethodMode = nullptr;
  QRadioButton* FInsertSorted = nullptr;
  QRadioButton* FAppendMembers = nullptr;
  QComboBox* FInterfaceWizardStyle = nullptr;
  QCheckBox* FSelectLanguageToken = nullptr;
  QPushButton* FTypePresetsBtn = nullptr;
  QPushButton* FTryFinallyBtn = nullptr;
  QVBoxLayout* FExtraColumn = nullptr;
  QHBoxLayout* FButtonRow = nullptr;
};

}  // namespace kyx
