// The dialog that edits a dependency project: the root and export files, the search path,
// unit aliases, namespace prefixes and conditionals, and the compiler switches, on three pages
// chosen in a page tree. Each list field has a "..." button that opens the list editor.
#pragma once

#include "Controls/FormEx.h"

#include <QChar>
#include <QHash>
#include <QList>
#include <QPushButton>
#include <QString>
#include <vector>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kyx {

class TDependencyOptionsForm;
class TKvHintImage;
class TProjectContext;

// The "..." button of a list field: opens the list editor on the field's text and, on OK,
// puts the edited list back into the field.
class TEditButton : public QPushButton {
  Q_OBJECT
public:
  TEditButton(QLineEdit* AEdit, const QString& AFormCaption, const QString& APrompt, bool AIsDirList,
              QWidget* AParent);

  QLineEdit* Edit() const { return FEdit; }
  const QString& FormCaption() const { return FFormCaption; }
  const QString& Prompt() const { return FPrompt; }
  bool IsDirList() const { return FIsDirList; }

  // What a click does.
  void EditList();

private:
  QLineEdit* FEdit;
  QString FFormCaption;
  bool FIsDirList;
  QString FPrompt;
};

// A class reference to TDependencyOptionsForm or a descendant: what Execute creates.
class TDependencyOptionsFormClassRef {
public:
  virtual ~TDependencyOptionsFormClassRef() = default;
  // A new, initialised form of the class.
  virtual TDependencyOptionsForm* Create(QWidget* AOwner) const = 0;
};
using TDependencyOptionsFormClass = const TDependencyOptionsFormClassRef*;

template <typename T>
class TDependencyOptionsFormClassImpl final : public TDependencyOptionsFormClassRef {
public:
  TDependencyOptionsForm* Create(QWidget* AOwner) const override { return TBaseForm::Create<T>(AOwner); }
};

// The class reference of T; the same object for every call.
template <typename T>
TDependencyOptionsFormClass DependencyOptionsFormClassOf() {
  static const TDependencyOptionsFormClassImpl<T> classRef;
  return &classRef;
}

class TDependencyOptionsForm : public TFormEx {
  Q_OBJECT
public:
  // The pages, in the order of the page tree.
  enum TPage : int { pgProject, pgDirectories, pgCompilerSwitches, PageCount };

  // The switch letters shown as a plain check box ("Switch_" + letter + "_Box").
  static constexpr QStringView BooleanSwitches = u"BCDGHIJLMOPQRTUVWX";
  // The choices of the alignment ($A) and of the minimum enumeration size ($Z).
  static constexpr int AlignmentValues[] = {1, 2, 4, 8};
  static constexpr int EnumSizeValues[] = {1, 2, 4};

  explicit TDependencyOptionsForm(QWidget* AOwner = nullptr);
  ~TDependencyOptionsForm() override;

  // Shows the dialog of the effective form class for Context; on OK the context was changed
  // and the answer is true. Cancel changes nothing.
  static bool Execute(TProjectContext* Context, QWidget* AOwner = nullptr);

  // The page shown when the dialog opens: the page active at the last OK while the program runs.
  static int InitialPage();
  static void SetInitialPage(int Value);

  // The class Execute shows: the registered one, else this class.
  static TDependencyOptionsFormClass GetEffectiveFormClass();
  // Registers the class a program shows in place of this one (nullptr: none).
  static void RegisterFormClass(TDependencyOptionsFormClass Value);

  // The context's settings into the controls.
  void LoadFromContext(const TProjectContext* Context);
  // The close check of OK: raises EKvToolsException when no alignment or no minimum
  // enumeration size is chosen.
  void CheckSettings() const;
  // The controls into the context, through its setters (lists are split, trimmed and cleaned
  // there). CheckSettings first: without a choice for A or Z nothing is changed.
  void SaveToContext(TProjectContext* Context) const;

  int ActivePageIndex() const;
  // Selects the page's node in the page tree, which shows the page.
  void SetActivePageIndex(int Value);

  // The value of a switch as the controls give it: 0 or 1 for a Boolean letter, the chosen
  // number for A and Z (0 when none is chosen), the Y rule for Y.
  int SwitchValue(QChar Letter) const;

  // The start folder of the root file dialog: the folder of the current root file when it
  // exists, else none.
  QString RootFileBrowseFolder() const;
  // The start folder and proposed file name of the LDP file dialog: the folder of the current
  // LDP file when it is set and exists (no name); else the root file's folder and its name with
  // ".ldp".
  void LdpFileProposal(QString& Folder, QString& FileName) const;
  void BrowseRootFile();
  void BrowseLdpFile();

  // --- the controls ------------------------------------------------------------------------
  QTreeWidget* PageTree() const { return FPageTree; }
  QTabWidget* Pages() const { return FPages; }
  QLineEdit* RootFileEdit() const { return FRootFileEdit; }
  QLineEdit* LdpFileEdit() const { return FLdpFileEdit; }
  QToolButton* RootFileButton() const { return FRootFileButton; }
  QToolButton* LdpFileButton() const { return FLdpFileButton; }
  QLineEdit* SearchPathEdit() const { return FSearchPathEdit; }
  QLineEdit* ExcludedDirectoriesEdit() const { return FExcludedDirsEdit; }
  QLineEdit* ExcludedFilesEdit() const { return FExcludedFilesEdit; }
  QLineEdit* UnitAliasesEdit() const { return FUnitAliasesEdit; }
  QLineEdit* NamespacePrefixesEdit() const { return FNamespacePrefixesEdit; }
  QLineEdit* DefinesEdit() const { return FDefinesEdit; }
  QLineEdit* IfExpressionsEdit() const { return FIfExpressionsEdit; }
  QComboBox* VersionCombo() const { return FVersionCombo; }
  QComboBox* AlignmentCombo() const { return FAlignmentCombo; }
  QComboBox* EnumSizeCombo() const { return FEnumSizeCombo; }
  // The check box of a switch letter; nullptr for a letter without one.
  QCheckBox* SwitchBox(QChar Letter) const;
  QCheckBox* DefinitionsOnlyBox() const { return FDefinitionsOnlyBox; }
  // The "..." buttons of the visible list fields, in tab order.
  const QList<TEditButton*>& EditButtons() const { return FEditButtons; }
  const QList<TKvHintImage*>& HintImages() const { return FHintImages; }
  QLabel* ProjectHeader() const { return FLocatingHeader; }
  QLabel* ConditionalHeader() const { return FConditionalHeader; }

protected:
  void done(int Result) override;

private:
  // A text field and the project setting it shows, in the order they are applied.
  struct TTextField {
    QLineEdit* Edit;
    QString (*Get)(const TProjectContext& Context);
    void (*Set)(TProjectContext& Context, const QString& Value);
  };
  std::vector<TTextField> TextFields() const;

  QWidget* BuildProjectPage();
  QWidget* BuildDirectoriesPage();
  QWidget* BuildSwitchesPage();
  void BuildPageTree();
  // A "..." button beside every list field that is visible now.
  void CreateEditButtons();
  void PageTreeChange(QTreeWidgetItem* Current);
  void ReferenceInfoToggled(bool Checked);

  QTreeWidget* FPageTree;
  QTabWidget* FPages;
  bool FTreelocked = false;

  QLineEdit* FRootFileEdit;
  QToolButton* FRootFileButton;
  QLineEdit* FLdpFileEdit;
  QToolButton* FLdpFileButton;

  QLabel* FLocatingHeader;
  QLabel* FConditionalHeader;
  QLineEdit* FSearchPathEdit;
  QLineEdit* FUnitAliasesEdit;
  QLineEdit* FNamespacePrefixesEdit;
  QLineEdit* FExcludedDirsEdit;
  QLineEdit* FExcludedFilesEdit;
  QLineEdit* FDefinesEdit;
  QLineEdit* FIfExpressionsEdit;
  QComboBox* FVersionCombo;

  QComboBox* FAlignmentCombo;
  QComboBox* FEnumSizeCombo;
  QCheckBox* FReferenceInfoBox;
  QCheckBox* FDefinitionsOnlyBox;

  // The row of each field on the directories page, which its "..." button joins.
  QHash<QWidget*, QHBoxLayout*> FFieldRows;
  QList<TEditButton*> FEditButtons;
  QList<TKvHintImage*> FHintImages;
};

}  // namespace kyx
