// The editing engine's editor and designer interfaces over the IDE: an editor interface on the
// IDE's current edit view (or one fixed view), and a designer interface on the form designer of
// a module's form editor.
//
// Positions handed in and out are 0-based lines and columns. A character column is the index of
// a character in its line; a virtual column counts a line's leading tabs expanded. The IDE's edit
// positions are 1-based lines and screen columns; its character positions 1-based lines and
// 0-based character indexes.
#pragma once

#include "Editing/EditorInterfaces.h"
#include "Platform/ToolsAPI/FormDesigner.h"
#include "Platform/ToolsAPI/ToolsAPI.h"

#include <map>
#include <memory>

namespace kyx {

// The editor interface on the view found at the moment of each call (here the IDE's current
// view). Without a view every operation does nothing or answers False or empty.
class TIDEEditorInterface : public TEditorInterface {
public:
  TIDEEditorInterface();
  ~TIDEEditorInterface() override;

  void CloseCurModule() override;
  void CopySelection() override;
  void CutSelection() override;
  void DropBookmark(int LineNr, int Column, int BookMarkID) override;
  void FocusEditor() override;
  QString GetCode() override;
  QString GetCodeLines(int StartLine, int EndLine) override;
  bool GetCursorPos(int& LineNr, int& Column) override;
  bool GetCursorScreenPos(TPoint& P) override;
  bool GetEditorOptions(TSourceLanguageKind Language, TEditorInterfaceOptions& Options) override;
  bool GetRawCursorPos(int& LineNr, int& Column) override;
  bool GetSelRect(TRect& R) override;
  QString GetSelText() override;
  bool GetVirtualCursorPos(int& LineNr, int& Column) override;
  bool GetVirtualSelRect(TRect& R) override;
  bool IsCursorBeyondEOL() override;
  bool IsEditorFocused() override;
  void MakeCursorVisible() override;
  QString ModuleName() override;
  bool OpenModule(const QString& FileName) override;
  void PasteSelection() override;
  void ScrollLine(int Delta) override;
  void SelectLines(int StartLn, int EndLn) override;
  void SelectLinesEx(int StartLn, int EndLn, int TopLine) override;
  void SetCursorPos(int Line, int Col) override;
  void SetScrollPos(int TopLine, int FocusLine, int SelPos) override;
  bool SetSelRect(const TRect& R) override;
  void SetVirtualCursorPos(int LineNr, int Column) override;
  void SetVirtualScrollPos(int TopLine, int FocusLine, int Column) override;
  bool SetVirtualSelRect(const TRect& R) override;
  void ShowEditor() override;

  // Whether a cursor move opens the folded blocks of the module first / the region around the
  // cursor after it. Here: False.
  virtual bool AutoUnElideCursor();
  virtual bool AutoUnElideModule();
  // The view worked on; here the IDE's current view.
  virtual std::shared_ptr<ota::IOTAEditView> GetView();

protected:
  // The edit position of character position (Line, Col): negatives count as 0; the IDE converts
  // (Line + 1, Col + 1) and the column is taken one back, which lands inside character Col.
  static ota::TOTAEditPos CharPosToEditPos(const std::shared_ptr<ota::IOTAEditView>& View, int Line, int Col);

private:
  void UnElideModule(const std::shared_ptr<ota::IOTAEditView>& View);
  void UnElideCursor(const std::shared_ptr<ota::IOTAEditView>& View);
  // Cursor to EditPos after the module's un-eliding, then the cursor's region un-elided.
  void MoveCursor(const std::shared_ptr<ota::IOTAEditView>& View, const ota::TOTAEditPos& EditPos, bool ClearBlock);
  // The top row that shows the cursor on its line: at least TopLine + 1 (TopLine counted from 0,
  // at least 0), and far enough down that the cursor stands above the last row.
  void ScrollToTop(const std::shared_ptr<ota::IOTAEditView>& View, int TopLine, int FocusLine);
  bool SelectBlock(const std::shared_ptr<ota::IOTAEditView>& View, const ota::TOTAEditPos& Start,
                   const ota::TOTAEditPos& End, bool UsePosition);

  bool FMsgShown = false;
};

// The editor interface on one view, kept from construction until destroyed.
class TIDEViewInterface : public TIDEEditorInterface {
public:
  explicit TIDEViewInterface(std::shared_ptr<ota::IOTAEditView> AView);
  ~TIDEViewInterface() override;
  std::shared_ptr<ota::IOTAEditView> GetView() override;

private:
  std::shared_ptr<ota::IOTAEditView> FView;
};

// The designer interface on the form designer of a form editor (here: none; a subclass names
// the form editor). The components handed out are records made from the designer's model and
// owned by this object; a record stays valid while this object lives.
class TIDEDesignerInterface : public TDesignerInterface {
public:
  TIDEDesignerInterface();
  ~TIDEDesignerInterface() override;

  TDesignerComponent* GetRootComponent() override;
  void AquireDesigner() override;
  TDesignerCapabilities Capabilities() override;
  TKvComponentType DesignerClassType(const QString& Name) override;
  void GetAvailableEventHandlers(TClassItem* C, TStrings& HandlerNames) override;
  TKvComponentType GetComponentType(TCodeItem* X) override;
  QString GetDesignerConstructor() override;
  QString GetDesignerDestructor() override;
  bool GetEventHandlerInfo(const QString& BaseClass, const QString& Handler, TEventInfoList& List) override;
  void GetSelectedComponents(TList& List) override;
  bool IsEventHandler(TCodeItem* X) override;
  bool IsResourceModule() override;
  void ReleaseDesigner() override;
  bool RenameClass(const QString& OldName, const QString& NewName) override;
  bool RenameComponent(const QString& BaseClass, const QString& OldName, const QString& NewName) override;
  bool RenameMethod(const QString& BaseClass, const QString& OldName, const QString& NewName) override;
  QString ResourceClassName() override;
  bool DeleteComponent(const QString& BaseClass, const QString& Name) override;
  bool IsDesignerActive() override;
  bool IsVCLComponentBased() override;
  void SelectComponent(const QString& BaseClass, const QString& Name) override;
  void SelectRoot(const QString& Name) override;
  // Raises EKvToolsException "This function is only available for forms" for a root that is
  // not a form.
  void ShowNonVisualComponents(bool IsVisible) override;

  // The held designer, else LookupDesigner.
  virtual std::shared_ptr<ota::IOTADesigner> GetFormDesigner();
  // The form editor of the module worked on. Here: null.
  virtual std::shared_ptr<ota::IOTAFormEditor> GetFormEditor();
  // The form designer of GetFormEditor; null without one.
  virtual std::shared_ptr<ota::IOTADesigner> LookupDesigner();

private:
  // The record of a component of the model, made or brought up to date.
  TDesignerComponent* Record(const ota::TOTAComponentInfo& Info);
  // Root's handler of event EventName: the root's method wired to it, else empty.
  QString RootHandler(const QString& EventName);
  // True when the designer's root has the class name ClassName (case-insensitive).
  static bool IsRootClass(const std::shared_ptr<ota::IOTADesigner>& Designer, const QString& ClassName);

  std::shared_ptr<ota::IOTADesigner> FDesigner;
  std::map<QString, std::unique_ptr<TDesignerComponent>> FRecords;
};

}  // namespace kyx
