// The "Use units" dialog, which picks the units to add to the current module's uses clause and
// the section they go to, and, in its open-unit mode ("Open Unit"), the source files to open in
// the editor. It lists the units of the projects, of the search folders and of the history of
// used units; typing filters the list and completes the name.
#pragma once

#include "Controls/FormEx.h"
#include "Platform/Vcl/Graphics.h"
#include "Wizards/UseUnitsModel.h"

#include <QString>
#include <QStringList>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QEvent;
class QFont;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QRadioButton;
class QResizeEvent;
class QTabWidget;
class QToolButton;

namespace kyx {

class TKindButton;
class TUseUnitsListModel;

class TKyxUseUnitsForm : public TFormEx {
  Q_OBJECT
  Q_PROPERTY(QString CustomFormState READ CustomFormState WRITE SetCustomFormState)
public:
  static constexpr int NameIndent = 2;
  static constexpr int PathGap = 8;
  // The grey of the paths ($A4A0A0) before the IDE style maps it.
  static constexpr TColor PathColor = 0xA4A0A0;

  // The mode is fixed for the dialog's life: the controls are built for it.
  explicit TKyxUseUnitsForm(bool OpenUnitMode = false, QWidget* AOwner = nullptr);
  ~TKyxUseUnitsForm() override;

  // The name of the form state: "KyxUseUnitDialog", "KyxOpenUnitDialog" in open-unit mode.
  QString StateName() const;

  bool OpenUnitMode() const { return FOpenUnitMode; }
  const TUseUnitsModel& Model() const { return FModel; }
  // The indices into Model of the names shown, in list order.
  const std::vector<int>& Matches() const;
  // The edit's text.
  QString Modules() const;
  void SetModules(const QString& Value);
  // The interface section is chosen.
  bool IsPublic() const { return FIsPublic; }
  void SetIsPublic(bool Value);
  TUseUnitProjectFiles ProjectFiles() const;
  void SetProjectFiles(TUseUnitProjectFiles Value);
  TUseUnitSearchPaths SearchPaths() const;
  void SetSearchPaths(TUseUnitSearchPaths Value);
  // The list's column count, 1 to 5.
  int Columns() const { return FColumns; }
  void SetColumns(int Value);
  // "Show Paths" is checked; the paths show only in the one-column layout.
  bool ShowPaths() const { return FPathsVisible; }
  void SetShowPaths(bool Value);
  bool PathsShown() const { return FPathsVisible && FColumns == 1; }
  // The row of the current list item, -1 for none.
  int CurrentListBoxIndex() const;
  QString CurrentModuleName() const { return FModel.CurrentModuleName(); }
  QString CustomFormState() const;
  void SetCustomFormState(const QString& Value);
  // The model indices of the selected items, in list order.
  std::vector<int> SelectedUnits() const;
  // The files "Open &File" (or OK in open-unit mode) accepted, to open after the close.
  const QStringList& FilesToOpen() const { return FFilesToOpen; }
  // Opens FilesToOpen through the IDE's services; nothing without them.
  void OpenFiles() const;

  // Builds the list afresh from the IDE's services and the history, filtering the edit's
  // text again.
  void BuildUnitList();
  // The presets menu below the presets button, with the dialog as the receiver of a chosen
  // preset while it is open.
  void ShowPresetsMenu();
  // A chosen preset: its units are appended to the edit's, its section taken.
  void AddPreset(const QString& Units, bool IsPublic);
  // "Add &Selected": the selected names become the edit's text and the dialog closes with OK.
  void AddSelected();

  // The row height of the unit list for Font: its height in pixels plus 4 when it is given
  // as a character height (in points), plus 2 when given in pixels.
  static int ItemHeight(const QFont& Font);

  QTabWidget* Pages() const { return FPages; }
  QGroupBox* OperationGroup() const { return FOperationGroup; }
  QRadioButton* InterfaceRadio() const { return FInterfaceRadio; }
  QRadioButton* ImplementationRadio() const { return FImplementationRadio; }
  QLabel* UnitsLabel() const { return FUnitsLabel; }
  QLineEdit* UnitsEdit() const { return FEdit; }
  QToolButton* PresetsButton() const { return FPresetsBtn; }
  QListView* UnitList() const { return FUnitList; }
  QMenu* ListMenu() const { return FListMenu; }
  QMenu* PresetsMenu() const { return FPresetsMenu; }
  QAction* ColumnAction(int Columns) const { return FColumnActions.at(Columns - 1); }
  QAction* ShowPathsAction() const { return FShowPathsAction; }
  QLabel* SelectedFileLabel() const { return FSelectedFileLbl; }
  QCheckBox* SearchPathBox(TUseUnitSearchPath Path) const { return FSearchPathBoxes.at(Path); }
  QComboBox* ProjectFilesCombo() const { return FProjectFilesCombo; }
  QPushButton* AddSelectedButton() const { return FAddSelectedBtn; }
  TKindButton* OKBtn() const { return FOKBtn; }
  TKindButton* CancelBtn() const { return FCancelBtn; }
  TKindButton* OpenFileBtn() const { return FOpenFileBtn; }

  void done(int Result) override;

protected:
  void KyxStyleChanged() override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

private:
  void BuildControls();
  QWidget* BuildUnitsPage();
  QWidget* BuildOptionsPage();
  // The edit's text changed by the user.
  void EditChanged(const QString& Text);
  // Shows Filter's names and makes its item current; completes the edit when due and allowed.
  void ShowFilter(const TUseUnitsFilter& Filter, bool AllowCompletion);
  bool EditKey(QKeyEvent* Event);
  bool SectionKey(QKeyEvent* Event);
  void SetCurrentRow(int Row);
  void CurrentChanged();
  void UpdateSelectedFile();
  void UpdateListLayout();
  void PageChanged(int Index);
  // Raises when the dialog may not close with Result.
  void CheckClose(int Result);
  // Sets the edit's text without filtering.
  void SetEditText(const QString& Text);

  bool FChangingText = false;
  bool FUpdatingList = false;
  int FLastKey = 0;
  bool FIsPublic = true;
  bool FOpenUnitMode;
  bool FPathsVisible = true;
  bool FSearchPathsChanged = false;
  int FColumns = 1;
  TUseUnitsModel FModel;
  QStringList FFilesToOpen;

  TUseUnitsListModel* FListModel = nullptr;
  QTabWidget* FPages = nullptr;
  QWidget* FUnitsPage = nullptr;
  QWidget* FOptionsPage = nullptr;
  QGroupBox* FOperationGroup = nullptr;
  QRadioButton* FInterfaceRadio = nullptr;
  QRadioButton* FImplementationRadio = nullptr;
  QAction* FInterfaceAction = nullptr;
  QAction* FImplementationAction = nullptr;
  QLabel* FUnitsLabel = nullptr;
  QLineEdit* FEdit = nullptr;
  QToolButton* FPresetsBtn = nullptr;
  QListView* FUnitList = nullptr;
  QMenu* FListMenu = nullptr;
  QMenu* FPresetsMenu = nullptr;
  std::vector<QAction*> FColumnActions;
  QAction* FShowPathsAction = nullptr;
  QLabel* FSelectedFileLbl = nullptr;
  std::vector<QCheckBox*> FSearchPathBoxes;
  QLabel* FProjectFilesHint = nullptr;
  QComboBox* FProjectFilesCombo = nullptr;
  QPushButton* FAddSelectedBtn = nullptr;
  TKindButton* FOKBtn = nullptr;
  TKindButton* FCancelBtn = nullptr;
  TKindButton* FOpenFileBtn = nullptr;
};

// The uses-clause server's dialog hook: the dialog in use-unit mode over the unit list text and
// the interface flag. OK gives the edited text and flag and True; "Open &File" opens the
// selected files and gives False, as Cancel does.
bool UseUnitDialogHook(QString& Modules, bool& IsPublic);
// The dialog in open-unit mode; OK or "Open &File" opens the selected files (True).
bool UseUnitOpenFileHook();

// Start-up: "Use..." asks through the dialog. Shutdown: the server's input box again.
void InitializeUseUnitsForm();
void FinalizeUseUnitsForm();

}  // namespace kyx
