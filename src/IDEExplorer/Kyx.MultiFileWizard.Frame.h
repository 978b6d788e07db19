// The multi file string wizard: a list of Pascal source files over which the resource-string
// wizard runs one file after another. The list is filled from the active project, from file
// dialogs or from a saved list file; a scan counts each file's convertible literals with the
// string scan engine and drops the files that have none; the conversion opens each chosen file
// in the editor and runs the module resource-string wizard on it, marking its row converted.
//
// The frame is embeddable: it holds the list and its actions only (the host puts the actions
// into its menu and tool bar) and is given the module editor through which files are opened
// and the wizard runs. A file is converted only when the editor opened it and then works on
// it; otherwise the failure is reported and the next file follows. Opening a file and the
// wizard's dialog let pending events run: a window closed meanwhile ends the conversion
// quietly.
#pragma once

#include "Controls/Kyx.Base.Frame.h"
#include "Editing/ModuleEditorRef.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QFileDialog;

namespace kyx {

class IStringList;
class TAction;
class TActionList;
class TCustomImageList;
class TListItem;
class TListViewEx;
class TModuleEditor;
class TStrings;
class TToolBar;

class TMultiFileWizardFrame : public TBaseFrame {
  Q_OBJECT
public:
  explicit TMultiFileWizardFrame(QWidget* AParent = nullptr);
  ~TMultiFileWizardFrame() override;

  // The editor that opens files and runs the wizard; not owned, set by the host. Held weakly:
  // null once that editor is gone (its unit was closed).
  TModuleEditor* Editor() const { return FEditor.Get(); }
  void SetEditor(TModuleEditor* Value) { FEditor = TModuleEditorRef(Value); }
  // Where the frame takes its editor from while it has none (a frame the desktop restored, or
  // one whose editor's unit was closed): the host's current module editor, as running the
  // wizard would hand it. None by default.
  std::function<TModuleEditor*()> EditorFallback;

  // Remembers the frame's caption as the base of the file count caption and shows the count.
  void InitSettings();
  // The caption becomes "<caption at InitSettings> - <rows> files".
  void UpdateFileCount();
  // ClearFiles, then InsertProjectFiles.
  void LoadProjectFiles();
  // Adds the active project's files; EKvToolsException "Only available in IDE" without the
  // IDE's use-units services.
  void InsertProjectFiles();
  void ClearFiles();
  // Appends a row for each name of Files that is not empty, ends in ".pas" or ".inc", is not
  // listed yet and names an existing file (names compared without regard to case). Repeated
  // names are removed from Files first.
  void AddFiles(TStrings& Files);
  // The row captions in row order: all rows when AllFiles or when no row is selected, else the
  // selected rows.
  std::shared_ptr<IStringList> GetSelectedFiles(bool AllFiles) const;
  // The first row whose caption equals FileName without regard to case.
  bool FindFileName(const QString& FileName, int& Index) const;
  // Opens the file in the editor and lets pending events run; answers whether the editor
  // opened it. EKvToolsException "No Editor context available" without an editor.
  bool OpenFileInIDE(const QString& FileName);
  // Hides the buttons of ToolBar that show the view style action.
  void CustomizeToolBar(TToolBar* ToolBar);
  void LoadWindowState() {}
  void SaveWindowState() {}

  // --- what the actions do ---
  // Adds the files named in the text file, one name a line.
  void LoadFileList(const QString& FileName);
  // Writes every row's file name, one a line, as UTF-8.
  void SaveFileList(const QString& FileName) const;
  // Counts the literals of the selected files (all without a selection) in their current
  // text; a file without any loses its row. Reports a file that cannot be scanned and goes on;
  // ends with "Removed %d files".
  void ScanAndFilter();
  // Runs the module resource-string wizard on each selected file (all without a selection) in
  // turn and marks its row converted. EKvToolsException "No modules selected" without files.
  // An exception of the wizard (a cancel among them) ends the run; marks made stay.
  void ConvertFiles();
  // Opens each selected file in the editor.
  void OpenSelectedFiles();
  void DeleteSelectedFiles();
  void RemoveConvertedFiles();
  void SortFiles();
  // List style to report style, any other style to list style.
  void ToggleReportStyle();

  // Whether the row carries the converted mark.
  static bool IsConverted(const TListItem* Item);
  // The image of the converted mark (the image of RemoveConvertedAction); -1 before images.
  int ConvertedImage() const { return FIMG_CONVERTED; }
  QString OrgCaption() const { return FOrgCaption; }

  TListViewEx* ListView() const { return FListView; }
  TActionList* ActionList() const { return FActionList; }
  // The actions in list order (separators included).
  const std::vector<TAction*>& Actions() const { return FActions; }
  QFileDialog* ListOpenDialog() const { return FListOpenDialog; }
  QFileDialog* SrcOpenDialog() const { return FSrcOpenDialog; }
  QFileDialog* SaveDialog() const { return FSaveDialog; }

  TAction* LoadListAction = nullptr;
  TAction* AddFilesAction = nullptr;
  TAction* ProjectFilesAction = nullptr;
  TAction* actSep1 = nullptr;
  TAction* FilterAction = nullptr;
  TAction* ConvertAction = nullptr;
  TAction* OpenAction = nullptr;
  TAction* actSep2 = nullptr;
  TAction* DeleteAction = nullptr;
  TAction* ClearAction = nullptr;
  TAction* RemoveConvertedAction = nullptr;
  TAction* SelectAllAction = nullptr;
  TAction* SaveAction = nullptr;
  TAction* SortAction = nullptr;
  TAction* actSep3 = nullptr;
  TAction* ReportStyleAction = nullptr;
  TAction* OptionsAction = nullptr;
  TAction* actSep4 = nullptr;

protected:
  void InitImages() override;

private:
  TAction* NewAction(const char* Name, const QString& Caption, const QString& Hint);
  TListItem* AddRow(const QString& FileName);
  void UpdateReportStyleAction();
  void LoadListExecute();
  void AddFilesExecute();
  void SaveExecute();

  TListViewEx* FListView;
  TActionList* FActionList;
  std::vector<TAction*> FActions;
  QFileDialog* FListOpenDialog;
  QFileDialog* FSrcOpenDialog;
  QFileDialog* FSaveDialog;

  // The editor, or the fallback's (kept from then on); null when neither has one.
  TModuleEditor* CurrentEditor();
  TModuleEditorRef FEditor;
  QString FOrgCaption;
  int FIMG_CONVERTED = -1;
  bool FConverting = false;
};

}  // namespace kyx
