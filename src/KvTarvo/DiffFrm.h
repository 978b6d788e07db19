// The difference viewer's main window: a tree of what was compared on the left, two
// scroll-linked difference panes on the right showing the selected pair aligned line by line.
//
// Three modes: structured (the two units analysed declaration by declaration), file (the two
// files as plain text) and class (two entities chosen with bookmarks). Commands used at the
// wrong moment raise an Exception with the reason and change nothing; action handlers hand it
// to the application's exception handler.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Controls/FormEx.h"
#include "Diff/StrDiff.h"

#include <QString>
#include <memory>
#include <vector>

class QLabel;
class QMainWindow;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class QWidget;

namespace kyx {

class TAction;
class TCodeItem;
class TDiffAnalyzer;
class TDiffBookMark;
class TDiffPart;
class TIntList;
class TKvDifferenceViewer;
class TKvShutter;
class TStringList;
class TStrings;
class TTreeNode;
class TTreeViewEx;
class TVirtualImageList;
class TWaitCursorGuard;

enum TDiffViewMode : uint8_t { vmStructured, vmFile, vmClass };

// Node data of the tree besides a part: the module node, the message node; 0 is a group or hint.
inline constexpr intptr_t cModuleNodeData = -1;
inline constexpr intptr_t cMessageNodeData = -2;

// The pane display index of an engine line kind: [0, 1, 3, 2, 4]; other kinds unchanged.
int DiffDisplayIndex(TDiffLineKind Kind);
// Fills Starts (emptied first, sorted at the end) with the indexes of the lines whose display
// index differs from the previous current one and is not 0 (the current one starts at 0).
void CollectDiffStarts(const std::vector<int>& Kinds, TIntList& Starts);
// The previous and next block start positions in the sorted Starts for the 0-based caret line
// CaretLine; -1 for none.
void DiffNavigationPositions(const TIntList& Starts, int CaretLine, int& Previous, int& Next);
// The left and right items compared for two selected parts (P1 the first selected).
void ChooseEntityPair(TCodeItem* P1Left, TCodeItem* P1Right, TCodeItem* P2Left, TCodeItem* P2Right,
                      TCodeItem*& Left, TCodeItem*& Right);
// Node's caption prefixed by its ancestors' joined with ".", up to the first ancestor whose data
// is a group, module or message node.
QString DiffNodeFullName(const TTreeNode* Node);
// The tree image of a part of Kind.
int DiffKindImageIndex(TCodeItemKind Kind);

// Whether "Open in IDE" may hand FileName to the shell: a regular file without execute
// permission that is not a desktop launcher.
bool IsSafeToShellOpen(const QString& FileName);

class TDifferenceForm : public TFormEx {
  Q_OBJECT

public:
  explicit TDifferenceForm(QWidget* AOwner = nullptr);
  ~TDifferenceForm() override;

  void Run(int Mode, const QString& LeftFile, const QString& RightFile);
  void Refresh();
  void SetMode(int Mode);
  void SetFileNames(const QString& Left, const QString& Right);
  void OpenFiles(int Mode);
  void ApplyOptions();

  // Commands of the window (public for the test driver and the program).
  void ClearDifference(bool ResetFileNames);
  void ShowSelected();
  void GotoNextDifference();
  void GotoPreviousDifference();
  void CompareSelectedEntities();
  void CompareEntities(TCodeItem* Left, TCodeItem* Right);
  void CopyNames();
  void CopyFullNames();
  // Hands FileName to the shell (see IsSafeToShellOpen); raises when it is refused.
  void OpenInShell(const QString& FileName);
  void OpenUserManual();
  void BeginBusy();
  void EndBusy();
  void UpdateActions();

  TDiffViewMode Mode() const { return FMode; }
  bool Busy() const { return FBusyCount > 0; }
  const QString& LeftFileName() const { return FLeftFileName; }
  const QString& RightFileName() const { return FRightFileName; }
  const TIntList& DiffStarts() const { return *FDiffStarts; }
  TDiffAnalyzer& Analyzer() const { return *FAnalyzer; }
  TDiffBookMark& LeftMark() const { return *FLeftMark; }
  TDiffBookMark& RightMark() const { return *FRightMark; }
  TStringsDifference* Difference() const { return FDifference; }
  double SplitRatio() const { return FSplitRatio; }

  TTreeViewEx* TreeView() const { return FTreeView; }
  TKvDifferenceViewer* LeftViewer() const { return FLeftViewer; }
  TKvDifferenceViewer* RightViewer() const { return FRightViewer; }
  QLabel* LeftClassLbl() const { return FLeftClassLbl; }
  QLabel* RightClassLbl() const { return FRightClassLbl; }
  QLabel* LeftContLbl() const { return FLeftContLbl; }
  QLabel* RightContLbl() const { return FRightContLbl; }
  QLabel* LanguageModeLbl() const { return FLanguageModeLbl; }
  QWidget* LeftBookmarkEdit() const { return FLeftBookmarkEdit; }
  QWidget* RightBookmarkEdit() const { return FRightBookmarkEdit; }
  QToolButton* LeftClassBtn() const { return FLeftClassBtn; }
  QToolButton* RightClassBtn() const { return FRightClassBtn; }
  QWidget* LeftPanel() const { return FLeftPanel; }
  QWidget* RightPanel() const { return FRightPanel; }
  TKvShutter* Shutter() const { return FShutter; }
  QMenu* PopMain() const { return FPopMain; }
  QMenu* PopEdit() const { return FPopEdit; }
  QMainWindow* MainWindow() const { return FMainWindow; }
  QSplitter* SplViewer() const { return FSplViewer; }
  // The action named Name ("actNextDiff"...), nullptr when there is none.
  TAction* Action(const QString& Name) const;

  // The program's folder where the manual is looked for (tests point it elsewhere).
  static void SetManualFolder(const QString& Folder);

protected:
  void resizeEvent(QResizeEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void DoShow() override;

private:
  void CreateLayout();
  void CreateActions();
  void CreateMenus();
  TAction* AddAction(const QString& Name, const QString& Caption, int Image, const QString& Keys,
                     std::function<void()> Execute);
  void RunStructured();
  void RunFile();
  void RunClass();
  bool LoadSides();
  void SetFileName(bool Left, const QString& Value);
  void AddClassNode(TTreeNode* Parent, TDiffPart* Part, int Image, bool AllMembers, bool HideIdentical);
  void AddMessageNode(TTreeNode* Parent);
  void ShowDifference();
  void UpdateBookmarkLabels();
  void UpdateLanguageLabel();
  void UpdateFileLabels();
  void ApplySplit();
  // The handlers of a resize of the panes' area and of a move of the splitter between them.
  void EditorPanelResize();
  void splViewerMoved();
  void TreeViewChange(TTreeNode* Node);
  void SelectEntity(bool Left);
  void LinkScroll(TKvDifferenceViewer* From, TKvDifferenceViewer* To, bool Lines, bool Column);
  TDiffPart* NodePart(const TTreeNode* Node) const;
  QList<TTreeNode*> SelectedNodes() const;
  void Guarded(const std::function<void()>& Body);

  std::unique_ptr<TDiffAnalyzer> FAnalyzer;
  std::unique_ptr<TDiffBookMark> FLeftMark;
  std::unique_ptr<TDiffBookMark> FRightMark;
  TStringsDifference* FDifference;
  std::unique_ptr<TIntList> FDiffStarts;
  QString FLeftFileName;
  QString FRightFileName;
  int FBusyCount = 0;
  std::unique_ptr<TWaitCursorGuard> FWaitCursor;
  TDiffViewMode FMode = vmStructured;
  std::unique_ptr<TStringList> FLeftLines;
  std::unique_ptr<TStringList> FRightLines;
  double FSplitRatio = 0.5;
  bool FLinking = false;
  bool FDestroying = false;
  // The node that became current before it was selected (a mouse click moves the current node
  // first); it is shown once the selection reaches it.
  TTreeNode* FPendingNode = nullptr;
  TKvDifferenceViewer* FContextViewer = nullptr;

  QMainWindow* FMainWindow = nullptr;
  TTreeViewEx* FTreeView = nullptr;
  TKvShutter* FShutter = nullptr;
  QSplitter* FSplViewer = nullptr;
  QWidget* FLeftPanel = nullptr;
  QWidget* FRightPanel = nullptr;
  TKvDifferenceViewer* FLeftViewer = nullptr;
  TKvDifferenceViewer* FRightViewer = nullptr;
  QLabel* FLeftContLbl = nullptr;
  QLabel* FRightContLbl = nullptr;
  QLabel* FLeftClassLbl = nullptr;
  QLabel* FRightClassLbl = nullptr;
  QLabel* FLanguageModeLbl = nullptr;
  QWidget* FLeftBookmarkEdit = nullptr;
  QWidget* FRightBookmarkEdit = nullptr;
  QToolButton* FLeftClassBtn = nullptr;
  QToolButton* FRightClassBtn = nullptr;
  QToolBar* FToolBar = nullptr;
  QMenu* FPopMain = nullptr;
  QMenu* FPopEdit = nullptr;
  QMenu* FFilterMenu = nullptr;
  TVirtualImageList* FImgModel = nullptr;
  TVirtualImageList* FImgDifference = nullptr;
  TVirtualImageList* FImgMain = nullptr;
  std::vector<TAction*> FActions;
};

}  // namespace kyx
