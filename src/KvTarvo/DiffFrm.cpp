/*
 * Compares two source files and shows the result as a tree of parts beside two linked text panes,
 * in a structured, plain text or single-entity mode. Run loads both sides into string lists and
 * hands over to one of three mode methods, which clear and refill the tree. ShowSelected feeds the
 * selected part's two texts to FDifference, and ShowDifference loads the computed lines into the
 * panes and records where differences start. A busy counter holds back display and nested runs
 * until a run has finished. Tree nodes point into FAnalyzer's results, so the tree must be emptied
 * before the analyzer.
 */
#include "KvTarvo/DiffFrm.h"

#include "Controls/ComCtrlsEx.TreeView.h"
#include "Controls/KvShutters.h"
#include "Diff/DiffAnalyzers.h"
#include "Diff/DiffModel.h"
#include "Engine/CodeItems.h"
#include "Engine/SourceLanguages.h"
#include "KvTarvo/AboutFrm.h"
#include "KvTarvo/CustDiffFrm.h"
#include "KvTarvo/DiffOptsFrmEx.h"
#include "KvTarvo/KvDiffViewers.h"
#include "KvTarvo/SelRefFrm.h"
#include "KvTarvo/Tarvo.Images.DM.h"
#include "Options/Kyx.Options.Form.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/Clipbrd.h"
#include "Platform/Vcl/Forms.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Windows/ShellApi.h"
#include "World/AppExceptions.h"
#include "World/ClassEx.h"
#include "World/FileUtil.h"
#include "World/IntLists32.h"
#include "World/Kyx.Exceptions.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSplitter>
#include <QFrame>
#include <QPalette>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kyx {

namespace {

const QString SModule = QStringLiteral("module");
const QString SClasses = QStringLiteral("Classes");
const QString SDelegates = QStringLiteral("Delegates");
const QString SModifiedProcs = QStringLiteral("modified procedures");
const QString SSelectClasses = QStringLiteral("Please, select classes to compare");
const QString SSelectAndRefresh = QStringLiteral("Select classes and Refresh (F5)");
const QString SCannotCompare = QStringLiteral("cannot compare these entities");
const QString SRequiresTwo = QStringLiteral("Operation requires two entities to be selected");
const QString SRequiresEach = QStringLiteral("Requires an entity from each file");
const QString SNothingToCopy = QStringLiteral("Nothing selected to copy");
const QString SLeftClassHint =
    QStringLiteral("@Left entity|Choose the class, member or procedure of the left file to compare.");
const QString SRightClassHint =
    QStringLiteral("@Right entity|Choose the class, member or procedure of the right file to compare.");
const QString SManualName = QStringLiteral("kvtarvomanual.pdf");
const QString SSupportMail = QStringLiteral("mailto:support@torvelsoftware.example");

// One folder shared by all windows. The function-local static is built on first use, so the order
// in which globals are initialised does not matter.
QString& ManualFolder() {
  static QString folder;
  return folder;
}

// A node's data slot holds either a pointer to a TDiffPart or one of the marker numbers for the
// module and message nodes; 0 marks a plain caption. These two helpers convert between number and
// slot, and NodePart sorts the cases out before it casts.
void* NodeData(intptr_t Value) { return reinterpret_cast<void*>(Value); }
intptr_t DataValue(const TTreeNode* Node) { return reinterpret_cast<intptr_t>(Node->Data()); }

// Runs Body between BeginBusy and EndBusy of Form.
template <typename F>
void WhileBusy(TDifferenceForm& Form, F&& Body) {
  // BeginBusy and EndBusy must stay paired: a missed EndBusy would leave the count above zero, and
  // ShowSelected and the refresh in SetMode would then do nothing from there on. Hence the second
  // EndBusy on the exception path.
  Form.BeginBusy();
  try {
    Body();
  } catch (...) {
    Form.EndBusy();
    throw;
  }
  Form.EndBusy();
}

// The splitter between the panes; it tells when it was resized (after it laid out its panes).
class TViewerSplitter : public QSplitter {
public:
  using QSplitter::QSplitter;
  std::function<void()> OnResize;

protected:
  void resizeEvent(QResizeEvent* Event) override {
    // The base class goes first because the callback ends in ApplySplit, which reads sizes() and
    // needs the widths that belong to the new size.
    QSplitter::resizeEvent(Event);
    if (OnResize) OnResize();
  }
};

}  // namespace

// --- free functions ---------------------------------------------------------------------------

int DiffDisplayIndex(TDiffLineKind Kind) {
  // Swaps kinds 2 and 3 and leaves 0, 1 and 4 as they are; a kind past the table is returned
  // unchanged. The mapping is its own inverse, so applying it twice to a line brings back the
  // original kind.
  static constexpr int Map[] = {0, 1, 3, 2, 4};
  return Kind < std::size(Map) ? Map[Kind] : int(Kind);
}

// Turns the kind of each line into the zero-based lines where a run of one nonzero kind begins. A
// change from one nonzero kind straight to another also counts as a start. Kinds 0 0 1 1 0 3 2
// give the starts 2, 5 and 6.
void CollectDiffStarts(const std::vector<int>& Kinds, TIntList& Starts) {
  Starts.Clear();
  // Starting from 0 treats the text as if an equal line came before it, so a difference on the
  // very first line is recorded as start 0 and leading equal lines are not.
  int current = 0;
  for (size_t i = 0; i < Kinds.size(); ++i) {
    if (Kinds[i] == current) continue;
    current = Kinds[i];
    if (current != 0) Starts.Add(int(i));
  }
  // DiffNavigationPositions does a binary search on this list and depends on ascending order.
  Starts.Sort();
}

void DiffNavigationPositions(const TIntList& Starts, int CaretLine, int& Previous, int& Next) {
  // Binary search: the match or the insertion point.
  int lo = 0;
  int hi = Starts.Count() - 1;
  bool found = false;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int value = Starts[mid];
    if (value < CaretLine) {
      lo = mid + 1;
    } else {
      // The search goes on to the left after a match, so lo always ends on the first start that is
      // not below the caret line, whether or not there was a match.
      if (value == CaretLine) found = true;
      hi = mid - 1;
    }
  }
  const int p = lo;
  Previous = p - 1;
  Next = found ? p + 1 : p;
  if (Next >= Starts.Count()) Next = -1;
  if (Previous < 0) Previous = -1;
}

// Picks a left item from one selected part and a right item from the other. If the first part
// exists on the right only and the second on the left only, the pair is P2Left with P1Right, so
// the order of selection does not matter in that case. When all four items exist, the first part
// supplies the left one. Either result can be null, which CompareEntities rejects.
void ChooseEntityPair(TCodeItem* P1Left, TCodeItem* P1Right, TCodeItem* P2Left, TCodeItem* P2Right,
                      TCodeItem*& Left, TCodeItem*& Right) {
  if (!P1Left) {
    Left = P2Left;
    Right = P1Right;
  } else if (!P1Right || !P2Left) {
    Left = P1Left;
    Right = P2Right;
  } else if (!P2Right) {
    Left = P2Left;
    Right = P1Right;
  } else {
    Left = P1Left;
    Right = P2Right;
  }
}

// Puts the captions of the enclosing parts before the node's own, separated by dots. A member Bar
// under class TFoo gives TFoo.Bar: the climb stops at the Classes caption, whose data is 0. A null
// node gives an empty string.
QString DiffNodeFullName(const TTreeNode* Node) {
  if (!Node) return {};
  QString result = Node->Text();
  for (const TTreeNode* parent = Node->Parent(); parent; parent = parent->Parent()) {
    const intptr_t data = DataValue(parent);
    // Captions, the module node and the message node are not part of a name, and nothing above
    // them is either.
    if (data == 0 || data == cModuleNodeData || data == cMessageNodeData) break;
    result = Format(u"%s.%s", {parent->Text(), result});
  }
  return result;
}

int DiffKindImageIndex(TCodeItemKind Kind) {
  switch (Kind) {
    case ckError: return tiErrors;
    case ckProcedure: return tiProcedure;
    case ckClass: return tiClass;
    case ckInterface: return tiInterface;
    case ckRecord: return tiRecord;
    case ckObject: return tiObject;
    case ckDispInterface: return tiDispInterface;
    case ckHelper:
    case ckRecordHelper: return tiClassHelper;
    case ckField: return tiMemberField;
    case ckMethod: return tiMemberMethod;
    case ckProperty: return tiMemberProperty;
    case ckEvent: return tiMemberEvent;
    case ckResClause: return tiMemberResolutionClause;
    // Kinds without a case of their own are split by the DiffDelegateKinds set; whatever is not in
    // it gets the general type picture.
    default: return DiffDelegateKinds.Contains(Kind) ? tiDelegate : tiCustomType;
  }
}

bool IsSafeToShellOpen(const QString& FileName) {
  const QFileInfo info(FileName);
  if (!info.exists() || !info.isFile()) return false;
  // The canonical path follows symbolic links, so the execute permission is read from the file
  // that would really be opened and not from the link.
  const QFileInfo target(info.canonicalFilePath());
  if (!target.isFile() || target.isExecutable()) return false;
  // A desktop launcher can start a program without having the execute permission itself, so it is
  // recognised by its suffix. Both the target and the given name are tested, since a link and its
  // target can have different suffixes.
  if (target.suffix().compare(QStringLiteral("desktop"), Qt::CaseInsensitive) == 0) return false;
  if (info.suffix().compare(QStringLiteral("desktop"), Qt::CaseInsensitive) == 0) return false;
  return true;
}

// --- the window -------------------------------------------------------------------------------

TDifferenceForm::TDifferenceForm(QWidget* AOwner)
    : TFormEx(AOwner, Qt::Window),
      FAnalyzer(std::make_unique<TDiffAnalyzer>()),
      FLeftMark(std::make_unique<TDiffBookMark>()),
      FRightMark(std::make_unique<TDiffBookMark>()),
      FDifference(new TStringsDifference(this)),
      FDiffStarts(std::make_unique<TIntList>()),
      FLeftLines(std::make_unique<TStringList>()),
      FRightLines(std::make_unique<TStringList>()) {
  setObjectName(QStringLiteral("DifferenceForm"));
  // FDifference is a child object of the form, so Qt deletes it with the form. OpenFiles can later
  // replace these settings with the ones from the dialog.
  FDifference->SetEqualWindow(2);
  FDifference->SetIgnoreCase(true);
  FDifference->SetIgnoreTrailBlanks(true);
  FDifference->SetResyncWindow(100);
  FDiffStarts->SetSorted(true);
  resize(943, 593);
  QFont f(QStringLiteral("Tahoma"));
  f.setPointSize(8);
  setFont(f);

  // Image lists over the viewer's image collection.
  FImgModel = new TVirtualImageList(this);
  AddTarvoImages(*FImgModel, {tiUnitFolder, tiErrors, tiShowRelatedClasses, tiClass, tiInterface, tiRecord, tiObject,
                              tiDispInterface, tiClassHelper, tiRecordHelper, tiMemberField, tiMemberMethod,
                              tiMemberProperty, tiMemberEvent, tiMemberResolutionClause, tiDelegate, tiProcedure,
                              tiCustomType});
  // State pictures are addressed by position: 1 and 2 are the equal and not-equal signs used for
  // the module node, and 5 to 7 are error, warning and information for the message node. Inserting
  // a picture in the middle would shift them all.
  FImgDifference = new TVirtualImageList(this);
  AddTarvoImages(*FImgDifference,
                 {tiEqualsRed, tiEqualsGreen, tiNotEqualsRed, tiPlusBlue, tiMinusBlue, tiErrors, tiWarning, tiInformation});
  FImgMain = new TVirtualImageList(this);
  // The image numbers given to AddAction and the direct Icon calls are positions in this list: 0
  // is tiDocumentTree, 8 is tiOpen and 14 is tiFilter. New pictures belong at the end.
  AddTarvoImages(*FImgMain, {tiDocumentTree, tiCode, tiEraser, tiArrowDownGreen, tiArrowUpGreen, tiRefreshDocument,
                             tiProperties, tiDelphi, tiOpen, tiObjectBack, tiZoomSelection, tiBookOpenInfo, tiHome,
                             tiEmail, tiFilter, tiInformation, tiCopyText, tiSelection, tiExpandDown});

  // The order counts. The layout takes icons from the image lists, the actions attach themselves
  // to the tree and the panes, and the menus look the actions up by name. UpdateActions needs all
  // of these.
  CreateLayout();
  CreateActions();
  CreateMenus();
  if (TDiffOptions* options = DiffOptions())
    options->OnChange = [this](TObject*) { GuardedCall([this] { ApplyOptions(); }); };
  UpdateBookmarkLabels();
  UpdateLanguageLabel();
  UpdateActions();
}

TDifferenceForm::~TDifferenceForm() {
  // Set first, so that UpdateActions and EndBusy do nothing when tearing down the widgets still
  // sends them signals.
  FDestroying = true;
  // The options object is not owned by the form and its callback captures this, so the callback
  // must not outlive the form.
  if (TDiffOptions* options = DiffOptions()) options->OnChange = nullptr;
  FWaitCursor.reset();
  // The callback is dropped before the nodes are deleted, since removing nodes can change the
  // current one. The tree is emptied here because the nodes point at parts of FAnalyzer, which is
  // destroyed before the child widgets are.
  FTreeView->OnChange = nullptr;
  FTreeView->Items().Clear();
  FLeftViewer->OnStatusChange = nullptr;
  FRightViewer->OnStatusChange = nullptr;
}

void TDifferenceForm::SetManualFolder(const QString& Folder) { ManualFolder() = Folder; }

// The actions made by AddAction and the two entity buttons run their work through here.
// GuardedCall stands between the work and the Qt slot, which an exception must not leave, and the
// update afterwards brings checks and enabled states in line with the new state.
void TDifferenceForm::Guarded(const std::function<void()>& Body) {
  GuardedCall([&] { Body(); });
  UpdateActions();
}

void TDifferenceForm::CreateLayout() {
  // The main window fills the form (resizeEvent keeps it so).
  FMainWindow = new QMainWindow(this);
  // A main window is always made a window of its own: this one is a child of the form.
  FMainWindow->setWindowFlags(Qt::Widget);
  FMainWindow->setObjectName(QStringLiteral("MainWindow"));

  auto* client = new QWidget(FMainWindow);
  auto* clientLayout = new QVBoxLayout(client);
  clientLayout->setContentsMargins(0, 0, 0, 0);
  clientLayout->setSpacing(0);

  auto* pnlToolbar = new QWidget(client);
  pnlToolbar->setObjectName(QStringLiteral("pnlToolbar"));
  auto* toolLayout = new QHBoxLayout(pnlToolbar);
  toolLayout->setContentsMargins(0, 0, 0, 0);
  FToolBar = new QToolBar(pnlToolbar);
  FToolBar->setObjectName(QStringLiteral("ToolBar1"));
  FToolBar->setIconSize(QSize(16, 16));
  toolLayout->addWidget(FToolBar);
  FLanguageModeLbl = new QLabel(pnlToolbar);
  FLanguageModeLbl->setObjectName(QStringLiteral("LanguageModeLbl"));
  FLanguageModeLbl->setTextFormat(Qt::PlainText);
  toolLayout->addWidget(FLanguageModeLbl, 1);
  clientLayout->addWidget(pnlToolbar);

  FShutter = new TKvShutter(client);
  FShutter->setObjectName(QStringLiteral("Shutter"));
  FShutter->SetAlign(alLeft);
  FTreeView = new TTreeViewEx(FShutter);
  FTreeView->setObjectName(QStringLiteral("TreeView"));
  FTreeView->SetReadOnly(true);
  FTreeView->SetHideSelection(false);
  FTreeView->SetMultiSelect(true);
  FTreeView->SetColor(clWhite);
  FTreeView->setIndentation(27);
  FTreeView->setFrameShape(QFrame::NoFrame);
  FTreeView->SetImages(FImgModel);
  FTreeView->SetStateImages(FImgDifference);
  FTreeView->OnChange = [this](TObject*, TTreeNode* Node) { TreeViewChange(Node); };
  // Ctrl extends the selection only among the siblings of the current node.
  connect(FTreeView, &QTreeWidget::itemSelectionChanged, this, [this] {
    // The current item leads only once it is part of the selection (Qt reports a new selection
    // before it moves the current item).
    auto* current = static_cast<TTreeNode*>(FTreeView->currentItem());
    // Completes what TreeViewChange put off: the node became current before it was selected, and
    // now that it is selected its texts can be shown. Clearing the pending node first keeps it
    // from being shown twice.
    if (current && current == FPendingNode && current->isSelected()) {
      FPendingNode = nullptr;
      GuardedCall([this] { ShowSelected(); });
    }
    // With fewer than two nodes selected, or when the current node has just been deselected, there
    // is no mixed selection to trim.
    if (!current || !current->isSelected() || FTreeView->SelectionCount() < 2) {
      UpdateActions();
      return;
    }
    // Deselecting items would emit itemSelectionChanged again and enter this handler recursively,
    // so signals are blocked for the loop and UpdateActions is called by hand after it.
    const QSignalBlocker blocker(FTreeView);
    for (QTreeWidgetItem* item : FTreeView->selectedItems())
      if (item->parent() != current->parent()) item->setSelected(false);
    UpdateActions();
  });

  auto* editorPanel = new QWidget(FShutter);
  editorPanel->setObjectName(QStringLiteral("EditorPanel"));
  auto* editorLayout = new QHBoxLayout(editorPanel);
  editorLayout->setContentsMargins(0, 0, 0, 0);
  auto* splitter = new TViewerSplitter(Qt::Horizontal, editorPanel);
  splitter->OnResize = [this] { EditorPanelResize(); };
  FSplViewer = splitter;
  FSplViewer->setObjectName(QStringLiteral("splViewer"));
  FSplViewer->setOpaqueResize(true);
  FSplViewer->setChildrenCollapsible(false);
  editorLayout->addWidget(FSplViewer);

  // Builds one side from top to bottom: file label, bookmark bar, text pane. Side comes in as a
  // flag and the widgets end up in the matching left or right members, so both sides stay
  // identical.
  auto makeSide = [this](bool Left) {
    const QString side = Left ? QStringLiteral("Left") : QStringLiteral("Right");
    auto* panel = new QWidget(FSplViewer);
    panel->setObjectName(side + QStringLiteral("Panel"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    auto* contLbl = new QLabel(panel);
    contLbl->setObjectName(side + QStringLiteral("ContLbl"));
    contLbl->setTextFormat(Qt::PlainText);
    // The file's name is elided to the label's width: it never widens the panel (a long path
    // would take the width the user gave the tree beside it).
    contLbl->setMinimumWidth(1);
    contLbl->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(contLbl);
    // The bookmark bar: the entity compared on this side in class mode and the button that
    // chooses it; highlighted while it waits for a choice.
    auto* bar = new QFrame(panel);
    bar->setObjectName(side + QStringLiteral("BookmarkEdit"));
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setAutoFillBackground(true);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(3, 0, 0, 0);
    barLayout->setSpacing(2);
    auto* classLbl = new QLabel(bar);
    classLbl->setObjectName(side + QStringLiteral("ClassLbl"));
    classLbl->setTextFormat(Qt::PlainText);
    classLbl->setMinimumWidth(1);
    barLayout->addWidget(classLbl, 1);
    auto* btn = new QToolButton(bar);
    // SelectEntity finds this button by its object name, LeftClassBtn or RightClassBtn, so the
    // name cannot be changed here alone.
    btn->setObjectName(side + QStringLiteral("ClassBtn"));
    btn->setIcon(FImgMain->Icon(0));
    btn->setIconSize(QSize(16, 16));
    btn->setAutoRaise(true);
    btn->setToolTip(Left ? SLeftClassHint : SRightClassHint);
    connect(btn, &QToolButton::clicked, this, [this, Left] { Guarded([&] { SelectEntity(Left); }); });
    barLayout->addWidget(btn);
    layout->addWidget(bar);
    auto* viewer = new TKvDifferenceViewer(panel);
    viewer->setObjectName(side + QStringLiteral("Viewer"));
    viewer->setFrameShape(QFrame::NoFrame);
    viewer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewer->InstallHighlighter();
    viewer->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(viewer, &QWidget::customContextMenuRequested, this, [this, viewer](const QPoint& Pos) {
      // Remembers which pane was clicked. Open in IDE picks its file by it, and Copy and Select
      // All fall back on it when no pane has the focus.
      FContextViewer = viewer;
      UpdateActions();
      FPopEdit->exec(viewer->mapToGlobal(Pos));
    });
    layout->addWidget(viewer, 1);
    (Left ? FLeftPanel : FRightPanel) = panel;
    (Left ? FLeftViewer : FRightViewer) = viewer;
    (Left ? FLeftContLbl : FRightContLbl) = contLbl;
    (Left ? FLeftClassLbl : FRightClassLbl) = classLbl;
    (Left ? FLeftBookmarkEdit : FRightBookmarkEdit) = bar;
    (Left ? FLeftClassBtn : FRightClassBtn) = btn;
  };
  makeSide(true);
  makeSide(false);
  // Connected after both sides are built, because each pane needs the pointer to the other one. A
  // caret move counts as a line change too, since moving the caret can scroll the pane.
  for (TKvDifferenceViewer* viewer : {FLeftViewer, FRightViewer}) {
    TKvDifferenceViewer* other = viewer == FLeftViewer ? FRightViewer : FLeftViewer;
    viewer->OnStatusChange = [this, viewer, other](QObject*, TSynStatusChanges C) {
      LinkScroll(viewer, other, C.Contains(scCaretY) || C.Contains(scTopLine), C.Contains(scLeftChar));
    };
  }
  connect(FSplViewer, &QSplitter::splitterMoved, this, [this] { splViewerMoved(); });

  FShutter->addWidget(FTreeView);
  FShutter->addWidget(editorPanel);
  FShutter->SetRefControl(FTreeView);
  FTreeView->Init();
  // The tree starts with 265 of the form's 943 pixels. The stretch factor then gives extra width
  // to the editor panel.
  FShutter->setSizes({265, 943 - 265});
  FShutter->setStretchFactor(1, 1);
  clientLayout->addWidget(FShutter, 1);
  FMainWindow->setCentralWidget(client);
  FMainWindow->show();  // shown with the form (a main window is hidden until told otherwise)
}

void TDifferenceForm::LinkScroll(TKvDifferenceViewer* From, TKvDifferenceViewer* To, bool Lines, bool Column) {
  // The follower's own status change must not move the leader back (a narrower pane clamps
  // its left column).
  if (FLinking) return;
  // Setting the follower's position makes it report a status change, which calls this method with
  // the roles reversed. The flag stops that call, and it is reset on an exception too, or the
  // panes would stay unlinked.
  FLinking = true;
  try {
    if (Lines) To->SetTopLine(From->TopLine());
    if (Column) To->SetLeftChar(From->LeftChar());
  } catch (...) {
    FLinking = false;
    throw;
  }
  FLinking = false;
}

// Creates an action, registers it for lookup by Action and adds it to the form so that its
// shortcuts work in the whole window. Keys holds shortcuts separated by a bar: Ctrl+Down|F7 gives
// the action two of them. A negative Image leaves it without an icon.
TAction* TDifferenceForm::AddAction(const QString& Name, const QString& Caption, int Image, const QString& Keys,
                                    std::function<void()> Execute) {
  auto* action = new TAction();
  // The form becomes the owner, so FActions holds plain pointers and deletes nothing.
  action->setParent(this);
  action->setObjectName(Name);
  action->SetCaption(Caption);
  if (Image >= 0) {
    action->SetImageIndex(Image);
    action->setIcon(FImgMain->Icon(Image));
  }
  QList<QKeySequence> keys;
  for (const QString& k : Keys.split(u'|', Qt::SkipEmptyParts)) keys << QKeySequence(k);
  action->setShortcuts(keys);
  connect(action, &QAction::triggered, this, [this, Execute] { Guarded(Execute); });
  addAction(action);
  FActions.push_back(action);
  return action;
}

// Returns null for an unknown name. UpdateActions, the menus and the toolbar use the result
// without a test, so a name used there must match one given to AddAction exactly.
TAction* TDifferenceForm::Action(const QString& Name) const {
  for (TAction* action : FActions)
    if (action->objectName() == Name) return action;
  return nullptr;
}

void TDifferenceForm::CreateActions() {
  AddAction(QStringLiteral("actOpen"), QStringLiteral("Open files..."), 8, QStringLiteral("Ctrl+O"),
            [this] { OpenFiles(FMode); });
  // Qt toggles a checkable action when it is clicked, so choosing the mode that is already active
  // would uncheck it. UpdateActions, run by Guarded after SetMode, sets the check back from FMode.
  AddAction(QStringLiteral("actStructuredDiff"), QStringLiteral("Structured Difference..."), 0,
            QStringLiteral("Ctrl+S"), [this] { SetMode(vmStructured); })->setCheckable(true);
  AddAction(QStringLiteral("actFileDiff"), QStringLiteral("File Difference..."), 1, QStringLiteral("Ctrl+F"),
            [this] { SetMode(vmFile); })->setCheckable(true);
  AddAction(QStringLiteral("actClassDiff"), QStringLiteral("Class Difference..."), 10, QStringLiteral("Ctrl+D"),
            [this] { SetMode(vmClass); })->setCheckable(true);
  AddAction(QStringLiteral("actRefresh"), QStringLiteral("Refresh"), 5, QStringLiteral("F5"), [this] { Refresh(); });
  AddAction(QStringLiteral("actShowIdenticalClasses"), QStringLiteral("Show Identical Classes"), -1, {}, [] {
    // Only the option is flipped here. The tree takes it into account when a run reads the options
    // again.
    if (TDiffOptions* o = DiffOptions()) o->SetShowIdenticalClasses(!o->ShowIdenticalClasses());
  })->setCheckable(true);
  AddAction(QStringLiteral("actShowIdenticalMembers"), QStringLiteral("Show Identical Members"), -1, {}, [] {
    if (TDiffOptions* o = DiffOptions()) o->SetShowIdenticalMembers(!o->ShowIdenticalMembers());
  })->setCheckable(true);
  AddAction(QStringLiteral("actClearDiff"), QStringLiteral("Clear difference"), 2, QStringLiteral("Ctrl+Del"),
            [this] { ClearDifference(true); });
  AddAction(QStringLiteral("actPrevDiff"), QStringLiteral("Previous Difference"), 4, QStringLiteral("Ctrl+Up|Shift+F7"),
            [this] { GotoPreviousDifference(); });
  AddAction(QStringLiteral("actNextDiff"), QStringLiteral("Next Difference"), 3, QStringLiteral("Ctrl+Down|F7"),
            [this] { GotoNextDifference(); });
  AddAction(QStringLiteral("actOptions"), QStringLiteral("Properties..."), 6, {},
            [] { EnvOptionsRegistry().Execute(QStringLiteral("Difference")); });
  AddAction(QStringLiteral("actOpenLeft"), QStringLiteral("Open Left in IDE"), 7, {},
            [this] { OpenInShell(FLeftFileName); });
  AddAction(QStringLiteral("actOpenRight"), QStringLiteral("Open Right in IDE"), 7, {},
            [this] { OpenInShell(FRightFileName); });
  AddAction(QStringLiteral("actOpenIDE"), QStringLiteral("Open in IDE"), 7, {}, [this] {
    // Without a remembered pane the left file is opened.
    OpenInShell(FContextViewer == FRightViewer ? FRightFileName : FLeftFileName);
  });
  AddAction(QStringLiteral("actSelectDiffEntities"), QStringLiteral("Compare Selected Entities"), 17,
            QStringLiteral("Ctrl+E"), [this] { CompareSelectedEntities(); });
  TAction* copyName =
      AddAction(QStringLiteral("actCopyName"), QStringLiteral("Copy Name"), 16, QStringLiteral("Ctrl+C"), [this] { CopyNames(); });
  AddAction(QStringLiteral("actCopyFullName"), QStringLiteral("Copy Full Name"), -1, QStringLiteral("Ctrl+Alt+C"),
            [this] { CopyFullNames(); });
  AddAction(QStringLiteral("actExit"), QStringLiteral("Exit"), -1, {}, [this] { close(); });
  AddAction(QStringLiteral("actUserManual"), QStringLiteral("User Manual..."), 11, {}, [this] { OpenUserManual(); });
  AddAction(QStringLiteral("actHomePage"), QStringLiteral("Kyx Home Page"), 12, {},
            [] { OpenWebPage(QString::fromUtf16(KvTarvoHomePage)); });
  AddAction(QStringLiteral("actContactSupport"), QStringLiteral("Contact Support"), 13, {}, [] {
    const int code = ShellOpen(SSupportMail);
    // ShellOpen is judged by the ShellExecute convention: results above 32 mean success and lower
    // ones are error codes.
    if (code <= 32) throw EKvToolsException(ShellExecuteErrorMsg(code));
  });
  AddAction(QStringLiteral("actAbout"), QStringLiteral("About..."), 15, {},
            [] { EnvOptionsRegistry().Execute(QStringLiteral("About")); });
  TAction* editCopy = AddAction(QStringLiteral("actEditCopy"), QStringLiteral("&Copy"), 16, QStringLiteral("Ctrl+C"), [this] {
    auto* viewer = qobject_cast<TKvDifferenceViewer*>(QApplication::focusWidget());
    if (!viewer) viewer = FContextViewer ? FContextViewer : FLeftViewer;
    // Qt separates the lines of a selection with the Unicode paragraph separator. Other programs
    // expect an ordinary line feed in pasted text.
    const QString text = viewer->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
    if (!text.isEmpty()) Clipboard().SetText(text);
  });
  TAction* selectAll = AddAction(QStringLiteral("actEditSelectAll"), QStringLiteral("Select &All"), -1,
                                 QStringLiteral("Ctrl+A"), [this] {
    auto* viewer = qobject_cast<TKvDifferenceViewer*>(QApplication::focusWidget());
    if (!viewer) viewer = FContextViewer ? FContextViewer : FLeftViewer;
    viewer->selectAll();
  });
  // The copy shortcuts belong to the focused control: the tree copies names, a pane its text.
  removeAction(copyName);
  // Two actions have Ctrl+C. If both were active for the whole window, Qt would treat the key as
  // ambiguous and trigger neither, so each is tied to the widgets it serves.
  copyName->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  FTreeView->addAction(copyName);
  // The tree and the panes take Ctrl+C as their own key (label editing, the text edit's copy
  // to the system clipboard): the filter hands it to the control's action instead.
  for (QWidget* w : std::initializer_list<QWidget*>{FTreeView, FLeftViewer, FRightViewer}) w->installEventFilter(this);
  for (TAction* a : {editCopy, selectAll}) {
    // Taken off the form and added to both panes, which share one action. The handler finds the
    // right pane by the keyboard focus.
    removeAction(a);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    FLeftViewer->addAction(a);
    FRightViewer->addAction(a);
  }
}

void TDifferenceForm::CreateMenus() {
  auto* menuBar = FMainWindow->menuBar();
  menuBar->setObjectName(QStringLiteral("MainMenu"));
  auto add = [this](QMenu* Menu, const char* Name) { Menu->addAction(Action(QString::fromLatin1(Name))); };
  QMenu* diff = menuBar->addMenu(QStringLiteral("Difference"));
  add(diff, "actOpen");
  add(diff, "actClearDiff");
  add(diff, "actRefresh");
  diff->addSeparator();
  add(diff, "actStructuredDiff");
  add(diff, "actFileDiff");
  add(diff, "actClassDiff");
  diff->addSeparator();
  add(diff, "actOpenLeft");
  add(diff, "actOpenRight");
  diff->addSeparator();
  add(diff, "actExit");
  QMenu* options = menuBar->addMenu(QStringLiteral("Options"));
  add(options, "actOptions");
  QMenu* help = menuBar->addMenu(QStringLiteral("Help"));
  add(help, "actUserManual");
  add(help, "actHomePage");
  add(help, "actContactSupport");
  help->addSeparator();
  add(help, "actAbout");

  // One menu used in two places, as a submenu of the tree's popup and behind the toolbar's filter
  // button.
  FFilterMenu = new QMenu(QStringLiteral("Filter"), this);
  FFilterMenu->setIcon(FImgMain->Icon(14));
  add(FFilterMenu, "actShowIdenticalClasses");
  add(FFilterMenu, "actShowIdenticalMembers");

  FPopMain = new QMenu(this);
  FPopMain->setObjectName(QStringLiteral("popMain"));
  add(FPopMain, "actRefresh");
  add(FPopMain, "actClearDiff");
  FPopMain->addSeparator();
  add(FPopMain, "actStructuredDiff");
  add(FPopMain, "actFileDiff");
  add(FPopMain, "actClassDiff");
  FPopMain->addMenu(FFilterMenu);
  FPopMain->addSeparator();
  add(FPopMain, "actSelectDiffEntities");
  add(FPopMain, "actCopyName");
  add(FPopMain, "actCopyFullName");
  FPopMain->addSeparator();
  add(FPopMain, "actOpenLeft");
  add(FPopMain, "actOpenRight");
  FPopMain->addSeparator();
  add(FPopMain, "actOptions");
  FTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FTreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& Pos) {
    // The items depend on the selection and the caret, so their states are refreshed just before
    // the menu appears.
    UpdateActions();
    FPopMain->exec(FTreeView->viewport()->mapToGlobal(Pos));
  });

  FPopEdit = new QMenu(this);
  FPopEdit->setObjectName(QStringLiteral("popEdit"));
  add(FPopEdit, "actEditCopy");
  add(FPopEdit, "actEditSelectAll");
  FPopEdit->addSeparator();
  add(FPopEdit, "actNextDiff");
  add(FPopEdit, "actPrevDiff");
  FPopEdit->addSeparator();
  add(FPopEdit, "actOpenIDE");
  add(FPopEdit, "actOptions");

  auto tool = [this](const char* Name) { FToolBar->addAction(Action(QString::fromLatin1(Name))); };
  tool("actOpen");
  FToolBar->addSeparator();
  tool("actRefresh");
  tool("actClearDiff");
  FToolBar->addSeparator();
  tool("actStructuredDiff");
  tool("actFileDiff");
  tool("actClassDiff");
  FToolBar->addSeparator();
  auto* filterBtn = new QToolButton(FToolBar);
  filterBtn->setObjectName(QStringLiteral("FilterButton"));
  filterBtn->setIcon(FImgMain->Icon(14));
  filterBtn->setToolTip(QStringLiteral("Filter"));
  filterBtn->setMenu(FFilterMenu);
  // The button has no action of its own, so a click opens the menu straight away.
  filterBtn->setPopupMode(QToolButton::InstantPopup);
  FToolBar->addWidget(filterBtn);
  tool("actSelectDiffEntities");
  FToolBar->addSeparator();
  tool("actPrevDiff");
  tool("actNextDiff");
  FToolBar->addSeparator();
  tool("actOptions");
}

// Recomputes every state from the mode, the options, the caret and the selection, so it can be
// called at any time and as often as needed once the widgets and actions exist.
void TDifferenceForm::UpdateActions() {
  if (FDestroying) return;
  // setChecked does not emit triggered, the signal the actions run on, so updating the checks
  // starts no run.
  Action(QStringLiteral("actStructuredDiff"))->setChecked(FMode == vmStructured);
  Action(QStringLiteral("actFileDiff"))->setChecked(FMode == vmFile);
  Action(QStringLiteral("actClassDiff"))->setChecked(FMode == vmClass);
  TDiffOptions* options = DiffOptions();
  Action(QStringLiteral("actShowIdenticalClasses"))->setChecked(options && options->ShowIdenticalClasses());
  Action(QStringLiteral("actShowIdenticalMembers"))->setChecked(options && options->ShowIdenticalMembers());
  int previous = -1;
  int next = -1;
  // The viewer counts lines from 1 and FDiffStarts from 0, hence the caret line less one.
  DiffNavigationPositions(*FDiffStarts, FLeftViewer->CaretY() - 1, previous, next);
  Action(QStringLiteral("actPrevDiff"))->setEnabled(previous != -1);
  Action(QStringLiteral("actNextDiff"))->setEnabled(next != -1);
  const int selected = FTreeView->SelectionCount();
  // CompareSelectedEntities accepts one node, comparing its own two sides, or two nodes, taking
  // one side from each.
  Action(QStringLiteral("actSelectDiffEntities"))->setEnabled(selected == 1 || selected == 2);
  Action(QStringLiteral("actCopyName"))->setEnabled(selected > 0);
  Action(QStringLiteral("actCopyFullName"))->setEnabled(selected > 0);
}

// --- busy state and file names ------------------------------------------------------------------

void TDifferenceForm::BeginBusy() {
  // Busy periods nest, for example ClearDifference inside RunStructured. The outermost one alone
  // sets the wait cursor.
  if (++FBusyCount == 1) FWaitCursor = std::make_unique<TWaitCursorGuard>();
}

void TDifferenceForm::EndBusy() {
  // A call without a matching BeginBusy is ignored, so the count cannot drop below zero.
  if (FBusyCount <= 0) return;
  if (--FBusyCount > 0) return;
  FWaitCursor.reset();
  if (FDestroying) return;
  // After a run that left nothing selected the first node is chosen. The count is already 0 here,
  // so the change this causes can reach ShowSelected, which would return at once while busy.
  if (!FTreeView->Selected() && FTreeView->Items().Count() > 0) {
    TTreeNode* first = FTreeView->Items().GetFirstNode();
    FTreeView->SetSelected(first);
  }
  UpdateActions();
}

void TDifferenceForm::SetFileName(bool Left, const QString& Value) {
  QString& name = Left ? FLeftFileName : FRightFileName;
  if (name == Value) return;
  // The loaded lines and the bookmark belong to the old file, so they go with its name. Setting
  // the same name again keeps both, which lets a refresh repeat a class comparison.
  name = Value;
  (Left ? FLeftLines : FRightLines)->Clear();
  (Left ? FLeftMark : FRightMark)->Clear();
  UpdateBookmarkLabels();
}

void TDifferenceForm::SetFileNames(const QString& Left, const QString& Right) {
  SetFileName(true, Left);
  SetFileName(false, Right);
  UpdateFileLabels();
}

void TDifferenceForm::UpdateFileLabels() {
  // Elided to the label's width, so that a long name does not widen the panel.
  auto show = [](QLabel* Label, const QString& Name) {
    Label->setToolTip(Name);
    // Before the first layout a label may have hardly any width. With at least 40 pixels some of
    // the name remains.
    const int width = std::max(Label->width(), 40);
    Label->setText(Label->fontMetrics().elidedText(Name, Qt::ElideMiddle, width));
  };
  show(FLeftContLbl, FLeftFileName);
  show(FRightContLbl, FRightFileName);
}

// Reads both files afresh on each run. If a file no longer exists but its lines were loaded
// earlier under the same name, those lines are used again. False means that a name is empty or
// that a missing file has no lines to fall back on.
bool TDifferenceForm::LoadSides() {
  for (bool left : {true, false}) {
    const QString& name = left ? FLeftFileName : FRightFileName;
    TStringList& lines = left ? *FLeftLines : *FRightLines;
    if (name.isEmpty()) return false;
    if (FileExists(name)) {
      TTextEncoding encoding{};
      LoadStringsFromFile(lines, name, encoding);
    } else if (lines.Count() == 0) {
      return false;
    }
  }
  return true;
}

// --- runs -----------------------------------------------------------------------------------------

void TDifferenceForm::Run(int Mode, const QString& LeftFile, const QString& RightFile) {
  // The names come first, because changing one clears its old lines and LoadSides must not fall
  // back on the text of another file.
  SetFileNames(LeftFile, RightFile);
  // Abort leaves by an exception, so the tree and the panes keep what they showed before.
  if (!LoadSides()) Abort();
  switch (Mode) {
    case vmStructured: RunStructured(); break;
    case vmFile: RunFile(); break;
    case vmClass: RunClass(); break;
    default: KYX_ASSERT_MSG(false, QStringLiteral("TDifferenceForm.Run: unknown mode %1").arg(Mode));
  }
  UpdateActions();
}

void TDifferenceForm::Refresh() { Run(FMode, FLeftFileName, FRightFileName); }

void TDifferenceForm::AddMessageNode(TTreeNode* Parent) {
  if (FAnalyzer->LeftMessages().Count() == 0 && FAnalyzer->RightMessages().Count() == 0) return;
  static const QString Captions[] = {QStringLiteral("Errors"), QStringLiteral("Warnings"), QStringLiteral("Hints")};
  // Levels above 2 share the last caption. The same number picks the state picture: level 0 gives
  // Errors with picture 5, level 2 gives Hints with picture 7.
  const int level = std::min<int>(FAnalyzer->MessageLevel(), 2);
  TTreeNode* node = FTreeView->Items().AddChildObject(Parent, Captions[level], NodeData(cMessageNodeData));
  node->SetImageIndex(-1);
  node->SetSelectedIndex(-1);
  node->SetStateIndex(5 + level);
}

void TDifferenceForm::AddClassNode(TTreeNode* Parent, TDiffPart* Part, int Image, bool AllMembers, bool HideIdentical) {
  // The cast is unchecked: Part has to be a TDiffClass, as the entries of FAnalyzer's Classes are.
  auto* cls = static_cast<TDiffClass*>(Part);
  // The node stores a plain pointer to the part. FAnalyzer keeps ownership, so the pointer is good
  // until the analyzer is cleared.
  TTreeNode* node = FTreeView->Items().AddChildObject(Parent, Part->Caption(), Part);
  node->SetImageIndex(Image);
  node->SetSelectedIndex(Image);
  // Status counts from 0 and the picture for equal parts sits at position 1, hence the added one.
  node->SetStateIndex(Part->Status() + 1);
  TDiffOptions* options = DiffOptions();
  // The sort order is set before the loop, because the loop reads the members by index.
  cls->Members().SetSortOnKind(options && options->SortMembersOnType());
  const bool showIdentical = options && options->ShowIdenticalMembers();
  for (int i = 0; i < cls->Members().Count(); ++i) {
    TDiffPart* member = cls->Members().Parts(i);
    // A member gets a node if it differs, if the option shows identical ones, or if the caller
    // asks for all of them.
    if (!(AllMembers || showIdentical || !member->IsIdentical())) continue;
    TTreeNode* child = FTreeView->Items().AddChildObject(node, member->Caption(), member);
    const int image = DiffKindImageIndex(member->Kind());
    child->SetImageIndex(image);
    child->SetSelectedIndex(image);
    child->SetStateIndex(member->Status() + 1);
  }
  // Decided after the members were added. An identical class goes away only if no member node was
  // made under it; with identical members shown, a class that has members stays.
  if (HideIdentical && Part->IsIdentical() && node->Count() == 0) node->Delete();
}

void TDifferenceForm::RunStructured() {
  WhileBusy(*this, [&] {
    FTreeView->Items().BeginUpdate();
    try {
      // Runs inside the busy period, so a mode change here resets bookmarks and labels without
      // starting a second run through Refresh.
      SetMode(vmStructured);
      // The file names are kept: clearing them would also drop the lines that LoadSides has just
      // read and that are assigned next.
      ClearDifference(false);
      FAnalyzer->LeftSource().Assign(FLeftLines.get());
      FAnalyzer->RightSource().Assign(FRightLines.get());
      UpdateLanguageLabel();
      FAnalyzer->Analyze();
      TDiffOptions* options = DiffOptions();
      const bool showIdenticalMembers = options && options->ShowIdenticalMembers();
      TTreeNodes& items = FTreeView->Items();
      TTreeNode* module = items.AddObject(nullptr, SModule, NodeData(cModuleNodeData));
      module->SetImageIndex(tiUnitFolder);
      module->SetSelectedIndex(tiUnitFolder);
      module->SetStateIndex(FAnalyzer->RestIdentical() ? 1 : 2);
      AddMessageNode(module);
      // This caption has data 0, so selecting it shows two empty panes, and full names end below
      // it.
      TTreeNode* classes = items.AddChildObject(module, SClasses, nullptr);
      classes->SetImageIndex(tiShowRelatedClasses);
      classes->SetSelectedIndex(tiShowRelatedClasses);
      const bool hideIdenticalClasses = !(options && options->ShowIdenticalClasses());
      for (int i = 0; i < FAnalyzer->ClassCount(); ++i) {
        TDiffPart* part = FAnalyzer->Classes(i);
        AddClassNode(classes, part, DiffKindImageIndex(part->Kind()), false, hideIdenticalClasses);
      }
      // Adds a caption with one node per part, for delegates and procedures alike. An analysis
      // without such parts gets no caption at all.
      auto addGroup = [&](const QString& Caption, int Image, int Count, const std::function<TDiffPart*(int)>& Part) {
        if (Count == 0) return;
        TTreeNode* group = items.AddChildObject(module, Caption, nullptr);
        group->SetImageIndex(Image);
        group->SetSelectedIndex(Image);
        for (int i = 0; i < Count; ++i) {
          TDiffPart* part = Part(i);
          if (!showIdenticalMembers && part->IsIdentical()) continue;
          TTreeNode* node = items.AddChildObject(group, part->Caption(), part);
          const int image = DiffKindImageIndex(part->Kind());
          node->SetImageIndex(image);
          node->SetSelectedIndex(image);
          node->SetStateIndex(part->Status() + 1);
        }
      };
      addGroup(SDelegates, tiDelegate, FAnalyzer->DelegateCount(), [&](int i) { return FAnalyzer->Delegates(i); });
      addGroup(SModifiedProcs, tiProcedure, FAnalyzer->ProcCount(), [&](int i) { return FAnalyzer->Procs(i); });
      module->Expand(true);
    } catch (...) {
      FTreeView->Items().EndUpdate();
      throw;
    }
    FTreeView->Items().EndUpdate();
  });
  // Has to wait until the busy period is over, because ShowSelected does nothing before that.
  ShowSelected();
}

void TDifferenceForm::RunFile() {
  WhileBusy(*this, [&] {
    ClearDifference(false);
    SetMode(vmFile);
    TTreeNode* module = FTreeView->Items().AddObject(nullptr, SModule, NodeData(cModuleNodeData));
    module->SetImageIndex(tiUnitFolder);
    module->SetSelectedIndex(tiUnitFolder);
    // Selected while still busy, so the change does not call for a display and EndBusy finds a
    // selection already there.
    FTreeView->SetSelected(module);
    FDifference->SetLeft(*FLeftLines);
    FDifference->SetRight(*FRightLines);
    // Compares the complete files directly; the analyzer stays empty in this mode. The text is
    // shown once here, and ShowSelected leaves it in place when the module node is clicked later.
    ShowDifference();
    FDifference->Clear();
  });
  GotoNextDifference();
}

void TDifferenceForm::RunClass() {
  TTreeNode* select = nullptr;
  WhileBusy(*this, [&] {
    FTreeView->Items().BeginUpdate();
    try {
      SetMode(vmClass);
      ClearDifference(false);
      FAnalyzer->LeftSource().Assign(FLeftLines.get());
      FAnalyzer->RightSource().Assign(FRightLines.get());
      UpdateLanguageLabel();
      // Analyses just the pair named by the two bookmarks. If the mode changed on the way here,
      // SetMode has cleared them, and a run that yields neither a class nor a procedure ends with
      // the caption asking for a choice.
      FAnalyzer->AnalyzeEntities(*FLeftMark, *FRightMark);
      AddMessageNode(nullptr);
      TTreeNodes& items = FTreeView->Items();
      TTreeNode* top = nullptr;
      if (FAnalyzer->ClassCount() > 0) {
        // The last argument keeps the class node even if both sides are identical; the lines below
        // rely on its being there.
        AddClassNode(nullptr, FAnalyzer->Classes(0), tiShowRelatedClasses, FAnalyzer->CompareKind() == 2, false);
        // AddClassNode does not return its node. The last item of the tree is that class or its
        // last member, so climbing to the root finds the class node, even with a message node
        // before it.
        top = items.Item(items.Count() - 1);
        while (top->Parent()) top = top->Parent();
        top->Expand(true);
      } else if (FAnalyzer->ProcCount() > 0) {
        TDiffPart* part = FAnalyzer->Procs(0);
        top = items.AddObject(nullptr, part->Caption(), part);
        const int image = DiffKindImageIndex(part->Kind());
        top->SetImageIndex(image);
        top->SetSelectedIndex(image);
        top->SetStateIndex(part->Status() + 1);
      } else {
        top = items.AddObject(nullptr, SSelectClasses, nullptr);
        top->SetImageIndex(tiShowRelatedClasses);
        top->SetSelectedIndex(tiShowRelatedClasses);
      }
      select = FAnalyzer->CompareKind() != 1 && top->Count() > 0 ? top->GetFirstChild() : top;
    } catch (...) {
      FTreeView->Items().EndUpdate();
      throw;
    }
    FTreeView->Items().EndUpdate();
    // Nodes may have been selected while the tree was filled. The selection is reduced to the
    // chosen node so that ShowSelected below picks up that one.
    FTreeView->clearSelection();
    FTreeView->SetSelected(select);
    FTreeView->scrollToItem(select);
  });
  ShowSelected();
}

// --- showing ----------------------------------------------------------------------------------------

TDiffPart* TDifferenceForm::NodePart(const TTreeNode* Node) const {
  if (!Node) return nullptr;
  const intptr_t data = DataValue(Node);
  // The three values that are not pointers are filtered out before the cast. Null tells the caller
  // that the node stands for no comparable part.
  if (data == 0 || data == cModuleNodeData || data == cMessageNodeData) return nullptr;
  return static_cast<TDiffPart*>(Node->Data());
}

// Called when the current node changes. If it is already selected its texts are shown at once,
// otherwise it is remembered until the tree reports the selection.
void TDifferenceForm::TreeViewChange(TTreeNode* Node) {
  FPendingNode = nullptr;
  if (!Node) return;
  if (!Node->Selected()) {
    FPendingNode = Node;
    return;
  }
  GuardedCall([this] { ShowSelected(); });
  UpdateActions();
}

void TDifferenceForm::ShowSelected() {
  // During a run the tree is only partly built and nodes are selected in passing. Each run shows
  // its result itself when it is done.
  if (Busy()) return;
  TTreeNode* node = FTreeView->Selected();
  if (!node) return;
  const intptr_t data = DataValue(node);
  // A module node without children comes from RunFile, which has already filled the panes. Going
  // on would replace its text with the analyzer's, which was cleared.
  if (data == cModuleNodeData && node->Count() == 0) return;
  FDifference->Clear();
  FDiffStarts->Clear();
  try {
    if (data == cMessageNodeData) {
      FDifference->SetLeft(FAnalyzer->LeftMessages());
      FDifference->SetRight(FAnalyzer->RightMessages());
    } else if (data == cModuleNodeData) {
      FDifference->SetLeft(FAnalyzer->LeftText());
      FDifference->SetRight(FAnalyzer->RightText());
    } else if (data != 0) {
      auto* part = static_cast<TDiffPart*>(node->Data());
      // A part that exists in one file only leaves the other side empty, so all its lines count as
      // differing.
      if (part->Left()) part->WriteLeft(FDifference->Left());
      if (part->Right()) part->WriteRight(FDifference->Right());
    }
    ShowDifference();
  } catch (...) {
    FDifference->Clear();
    throw;
  }
  FDifference->Clear();
  GotoNextDifference();
  // GotoNextDifference moves the focus to the left pane. It is given back to the tree so that the
  // arrow keys go on moving from node to node.
  if (isVisible()) FTreeView->setFocus();
}

// Expects both inputs of FDifference to be set. It computes the comparison, converts the line
// kinds to display indexes, loads both panes and rebuilds the list that navigation works on.
void TDifferenceForm::ShowDifference() {
  // Each call needs fresh results: converting the same output twice would swap kinds 2 and 3 back
  // again.
  FDifference->Compute();
  std::vector<int> kinds;
  for (TStringList* output : {&FDifference->LeftResult(), &FDifference->RightResult()}) {
    for (int i = 0; i < output->Count(); ++i) {
      const int index = DiffDisplayIndex(ObjectAsDiffLineKind(output->Objects(i)));
      // The object slot of a line carries a number, not an object, so nothing may dereference or
      // free it.
      output->SetObjects(i, reinterpret_cast<TObject*>(static_cast<intptr_t>(index)));
      // One side is enough for the list of starts, because navigation moves the caret in the left
      // pane and the right one follows it.
      if (output == &FDifference->LeftResult()) kinds.push_back(index);
    }
  }
  WhileBusy(*this, [&] {
    for (TKvDifferenceViewer* viewer : {FLeftViewer, FRightViewer}) {
      viewer->BeginUpdate();
      viewer->LoadLines(viewer == FLeftViewer ? FDifference->LeftResult() : FDifference->RightResult());
      // Both panes start at the top again, or they would keep a position from the previous,
      // possibly longer text.
      viewer->SetCaretXY(1, 1);
      viewer->SetTopLine(1);
      viewer->EndUpdate();
    }
  });
  CollectDiffStarts(kinds, *FDiffStarts);
  // The update at the end of the busy period still saw the old starts. This one sets the
  // navigation buttons by the new list.
  UpdateActions();
}

// --- navigation -------------------------------------------------------------------------------------

void TDifferenceForm::GotoNextDifference() {
  int previous = -1;
  int next = -1;
  DiffNavigationPositions(*FDiffStarts, FLeftViewer->CaretY() - 1, previous, next);
  if (next != -1) {
    // Moving the left caret is sufficient, since its status change makes LinkScroll bring the
    // right pane along.
    FLeftViewer->SetCaretXY(1, FDiffStarts->Values(next) + 1);
    if (isVisible()) FLeftViewer->setFocus();
  }
  UpdateActions();
}

void TDifferenceForm::GotoPreviousDifference() {
  int previous = -1;
  int next = -1;
  DiffNavigationPositions(*FDiffStarts, FLeftViewer->CaretY() - 1, previous, next);
  if (previous != -1) {
    FLeftViewer->SetCaretXY(1, FDiffStarts->Values(previous) + 1);
    if (isVisible()) FLeftViewer->setFocus();
  }
  UpdateActions();
}

// --- modes and labels ---------------------------------------------------------------------------------

void TDifferenceForm::SetMode(int Mode) {
  KYX_ASSERT(Mode >= vmStructured && Mode <= vmClass, "TDifferenceForm.SetMode: unknown mode");
  // This early return is what ends the chain from SetMode to Refresh and Run and back: by then
  // FMode already has the requested value.
  if (FMode == TDiffViewMode(Mode)) return;
  FMode = TDiffViewMode(Mode);
  // A pair of entities chosen earlier does not survive a change of mode.
  FLeftMark->Clear();
  FRightMark->Clear();
  UpdateBookmarkLabels();
  UpdateLanguageLabel();
  UpdateActions();
  // Called from a menu or button, the change starts a run at once. Called by one of the run
  // methods, it does not, since that run is already under way.
  if (!Busy()) Refresh();
}

void TDifferenceForm::UpdateBookmarkLabels() {
  for (bool left : {true, false}) {
    QLabel* label = left ? FLeftClassLbl : FRightClassLbl;
    QWidget* bar = left ? FLeftBookmarkEdit : FRightBookmarkEdit;
    QString text;
    bool waiting = false;
    if (FMode == vmClass) {
      text = (left ? FLeftMark : FRightMark)->DisplayName();
      // An empty display name means that no entity has been chosen. Outside class mode the label
      // is blank and nothing is highlighted.
      waiting = text.isEmpty();
      if (waiting) text = SSelectAndRefresh;
    }
    label->setText(text);
    label->setToolTip(text);
    // A side still waiting for its entity stands out in the info colour.
    QPalette palette = bar->parentWidget()->palette();
    // The palette is taken anew from the bar's parent each time, so once an entity is chosen the
    // bar and its label return to the normal colours by themselves.
    if (waiting) {
      palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
      palette.setColor(QPalette::WindowText, palette.color(QPalette::ToolTipText));
    }
    bar->setPalette(palette);
    label->setPalette(palette);
  }
}

void TDifferenceForm::UpdateLanguageLabel() {
  const QString name = FMode == vmFile ? QStringLiteral("Plain text") : DelphiLanguageModeAsStr(DelphiLanguageMode.load());
  FLanguageModeLbl->setText(Format(u"Language: %s", {name}));
}

void TDifferenceForm::SelectEntity(bool Left) {
  // Coming from another mode, this also runs the comparison, so the modules read next belong to
  // the current files. If they cannot be loaded, the exception from Run ends the method before the
  // selection window opens.
  SetMode(vmClass);
  TModuleItem* module = Left ? FAnalyzer->LeftModule() : FAnalyzer->RightModule();
  bool refresh = false;
  QWidget* anchor = findChild<QWidget*>(Left ? QStringLiteral("LeftClassBtn") : QStringLiteral("RightClassBtn"));
  // False leaves labels and comparison as they are. With true the bookmark may have changed, and
  // the refresh flag decides whether to compare at once or leave that to the user.
  if (!TKvTarvoSelectEntityForm::SelectEntity(module, Left ? *FLeftMark : *FRightMark, anchor, refresh)) return;
  UpdateBookmarkLabels();
  if (refresh) Refresh();
}

// --- entity comparison ------------------------------------------------------------------------------

QList<TTreeNode*> TDifferenceForm::SelectedNodes() const {
  QList<TTreeNode*> result;
  for (int i = 0; i < FTreeView->SelectionCount(); ++i) result << FTreeView->Selections(i);
  return result;
}

// Throws when the selection does not fit, and the text of the exception tells what is missing.
// Captions, the module and the message node have no part and cannot be compared.
void TDifferenceForm::CompareSelectedEntities() {
  const QList<TTreeNode*> nodes = SelectedNodes();
  if (nodes.size() == 1) {
    TDiffPart* part = NodePart(nodes[0]);
    if (!part) throw EKvToolsException(SCannotCompare);
    CompareEntities(part->Left(), part->Right());
  } else if (nodes.size() == 2) {
    TDiffPart* p1 = NodePart(nodes[0]);
    TDiffPart* p2 = NodePart(nodes[1]);
    if (!p1 || !p2) throw EKvToolsException(SCannotCompare);
    TCodeItem* left = nullptr;
    TCodeItem* right = nullptr;
    ChooseEntityPair(p1->Left(), p1->Right(), p2->Left(), p2->Right(), left, right);
    CompareEntities(left, right);
  } else {
    throw EKvToolsException(SRequiresTwo);
  }
}

void TDifferenceForm::CompareEntities(TCodeItem* Left, TCodeItem* Right) {
  if (!Left || !Right) throw EKvToolsException(SRequiresEach);
  // The bookmarks are made before SetMode, whose refresh may clear the analyzer that Left and
  // Right come from. After that the two pointers must not be used.
  const TDiffBookMark left(Left);
  const TDiffBookMark right(Right);
  SetMode(vmClass);
  // Assigned after SetMode, since a change of mode clears both bookmarks.
  FLeftMark->Assign(left);
  FRightMark->Assign(right);
  UpdateBookmarkLabels();
  Refresh();
}

// --- copying --------------------------------------------------------------------------------------------

void TDifferenceForm::CopyNames() {
  const QList<TTreeNode*> nodes = SelectedNodes();
  if (nodes.isEmpty()) throw EKvToolsException(SNothingToCopy);
  QStringList lines;
  for (TTreeNode* node : nodes) lines << node->Text();
  Clipboard().SetText(lines.join(u'\n').trimmed());
}

void TDifferenceForm::CopyFullNames() {
  const QList<TTreeNode*> nodes = SelectedNodes();
  if (nodes.isEmpty()) throw EKvToolsException(SNothingToCopy);
  QStringList lines;
  for (TTreeNode* node : nodes) lines << DiffNodeFullName(node);
  Clipboard().SetText(lines.join(u'\n').trimmed());
}

// --- clearing, opening, options -------------------------------------------------------------------------

void TDifferenceForm::ClearDifference(bool ResetFileNames) {
  WhileBusy(*this, [&] {
    // The pending node is about to be deleted with the others, so the pointer is dropped first.
    FPendingNode = nullptr;
    // The tree goes before the analyzer, so no node is left pointing at a part that has been
    // deleted.
    FTreeView->Items().Clear();
    FAnalyzer->Clear();
    FDifference->Clear();
    FDiffStarts->Clear();
    const TStringList empty;
    FLeftViewer->LoadLines(empty);
    FRightViewer->LoadLines(empty);
    // Emptying the names also drops the loaded lines and the bookmarks through SetFileName. A
    // refresh then aborts for lack of files.
    if (ResetFileNames) SetFileNames({}, {});
  });
}

void TDifferenceForm::OpenFiles(int Mode) {
  std::unique_ptr<TCustomDiffForm> dialog(TBaseForm::Create<TCustomDiffForm>(this));
  TStringsDifferenceSettings settings;
  FDifference->GetSettings(settings);
  dialog->SetSettings(settings);
  dialog->SetFileLeft(FLeftFileName);
  dialog->SetFileRight(FRightFileName);
  // The dialog's mode number goes to Run unchanged, so this added entry has to stand for vmClass.
  dialog->AddMode(QStringLiteral("Class Difference"));
  dialog->SetMode(Mode);
  dialog->setWindowTitle(QStringLiteral("Difference for Files"));
  // Nothing in the form has been changed up to here, so cancelling keeps both the settings and the
  // comparison.
  if (!dialog->Execute()) return;
  dialog->GetSettings(settings);
  FDifference->SetSettings(settings);
  Run(dialog->Mode(), dialog->FileLeft(), dialog->FileRight());
}

void TDifferenceForm::ApplyOptions() {
  if (TDiffOptions* options = DiffOptions()) {
    // Starts from the current font, so an empty name or a size of 0 leaves that property alone. A
    // size of 9 points at 96 pixels per inch gives 9 * 96 / 72 = 12 pixels.
    QFont f = font();
    if (!options->MainFontName().isEmpty()) f.setFamily(options->MainFontName());
    // The size in points, scaled to the window's pixels per inch.
    if (options->MainFontSize() > 0)
      f.setPixelSize(std::max(1, int(std::lround(options->MainFontSize() * logicalDpiY() / 72.0))));
    setFont(f);
  }
  UpdateActions();
  if (!FLeftFileName.isEmpty() && !FRightFileName.isEmpty()) {
    try {
      // Runs again because filters and sort order are read during a run. An abort, raised when a
      // file has gone and no lines are left of it, is dropped here; other exceptions go on to the
      // guard around this call.
      Refresh();
    } catch (const EAbort&) {
    }
  }
}

void TDifferenceForm::OpenInShell(const QString& FileName) {
  // An empty name or a missing file is passed over without a message, while a refused or failed
  // opening is reported.
  if (FileName.isEmpty() || !FileExists(FileName)) return;
  // The shell's default action runs a program or a launcher: only plain documents go there.
  if (!IsSafeToShellOpen(FileName))
    throw EKvToolsException(Format(u"%s is not opened: it can be run as a program.", {FileName}));
  const int code = ShellOpen(FileName);
  if (code <= 32) throw EKvToolsException(ShellExecuteErrorMsg(code));
}

void TDifferenceForm::OpenUserManual() {
  QString folder = ManualFolder();
  // Without a folder from SetManualFolder the manual is looked for beside the application.
  if (folder.isEmpty()) folder = QCoreApplication::applicationDirPath();
  const QString name = IncludeTrailingPathDelimiter(folder) + SManualName;
  // A missing file is reported with the shell's own text for file not found, without calling the
  // shell.
  if (!FileExists(name)) throw EKvToolsException(ShellExecuteErrorMsg(SE_ERR_FNF));
  const int code = ShellOpen(name);
  if (code <= 32) throw EKvToolsException(ShellExecuteErrorMsg(code));
}

// --- split ------------------------------------------------------------------------------------------------

void TDifferenceForm::ApplySplit() {
  if (FDestroying || !FLeftViewer) return;
  const QList<int> sizes = FSplViewer->sizes();
  // The splitter can be resized while the layout is still being built and it holds fewer than two
  // panes.
  if (sizes.size() != 2) return;
  const int total = sizes[0] + sizes[1];
  if (total <= 0) return;
  // The right pane gets the remainder and not a rounded share of its own, so the two always add up
  // to the total.
  const int left = int(std::lround(total * FSplitRatio));
  if (sizes[0] != left) FSplViewer->setSizes({left, total - left});
  UpdateFileLabels();
}

void TDifferenceForm::EditorPanelResize() { ApplySplit(); }

void TDifferenceForm::splViewerMoved() {
  const int left = FLeftPanel->width();
  const int total = left + FRightPanel->width();
  // Dragging the handle sets the ratio that later resizes apply: widths of 300 and 500 give 0.375.
  // Without any width the old ratio stays, which also avoids dividing by zero.
  if (total > 0) FSplitRatio = double(left) / total;
  UpdateFileLabels();
}

// Qt sends ShortcutOverride before the key press to ask whether the focused widget wants the key
// for itself. Both events are taken for Copy, and for Select All in the panes; other keys, and
// Select All in the tree, go the normal way.
bool TDifferenceForm::eventFilter(QObject* Watched, QEvent* Event) {
  const QEvent::Type type = Event->type();
  if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return TFormEx::eventFilter(Watched, Event);
  auto* key = static_cast<QKeyEvent*>(Event);
  TAction* action = nullptr;
  if (key->matches(QKeySequence::Copy))
    action = Action(Watched == FTreeView ? QStringLiteral("actCopyName") : QStringLiteral("actEditCopy"));
  else if (key->matches(QKeySequence::SelectAll) && Watched != FTreeView)
    action = Action(QStringLiteral("actEditSelectAll"));
  if (!action) return TFormEx::eventFilter(Watched, Event);
  // Accepting the override makes Qt deliver the key as a plain KeyPress instead of looking for a
  // shortcut. The action is triggered in that second step, so it runs once per press.
  Event->accept();
  if (type == QEvent::KeyPress) {
    // The enabled state may be older than the selection, so it is refreshed before it is tested.
    UpdateActions();
    if (action->isEnabled()) action->trigger();
  }
  return true;
}

void TDifferenceForm::resizeEvent(QResizeEvent* Event) {
  TFormEx::resizeEvent(Event);
  // The form can be resized before CreateLayout has made the inner window, hence the test.
  if (FMainWindow) FMainWindow->setGeometry(rect());
}

void TDifferenceForm::DoShow() {
  TFormEx::DoShow();
  // Before the form is shown the panes may have no real width and ApplySplit may have returned
  // early, so the ratio is applied once more.
  ApplySplit();
}

}  // namespace kyx
