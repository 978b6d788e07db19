// The explorer's go-to commands: from the selected class or member to its ancestor, the
// inherited method, a property's accessor, a referenced type or a related class, an include
// file or the files dropped on the frame. A target in another module opens that module in the
// editor, which is parsed at once and shown before the target is selected.
#include "IDEExplorer/Explorer/ExplorerFrm.h"

#include "Controls/ASListView.h"
#include "Controls/ASTreeView.h"
#include "Editing/KyxHistories.h"
#include "Editing/ModuleEditors.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/PropLinks.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/Explorer/MethodNavigators.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Vcl/ActnList.h"
#include "ToolsApi/UsageLogger.h"
#include "World/Kyx.Exceptions.h"
#include "World/Timers.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMetaObject>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

namespace kyx {

namespace {

// One local file among the URLs is enough; a drag holding only web links answers false. DropFiles
// sorts out the non-local ones again.
bool HasLocalFiles(const QMimeData* Data) {
  if (!Data || !Data->hasUrls()) return false;
  for (const QUrl& Url : Data->urls())
    if (Url.isLocalFile()) return true;
  return false;
}

}  // namespace

// Needs FActions to be filled already: a name that is not found there stops at the assertion
// instead of leaving a command that does nothing.
void TKvExplorerForm::CreateGotoHandlers() {
  const auto On = [this](const char* Name, std::function<void()> Handler) {
    TCustomAction* A = FActions.value(QLatin1StringView(Name));
    KYX_ASSERT_MSG(A, QLatin1StringView(Name) + QStringLiteral(" is no explorer action"));
    A->OnExecute = [Handler = std::move(Handler)](TObject*) { Handler(); };
  };
  On("GotoAncestorAction", [this] { GotoAncestorActionExecute(); });
  On("GotoInheritedMethodAction", [this] { GotoInheritedMethodActionExecute(); });
  On("GotoReadMemberAction", [this] { LocateFocusedPropAccess(true); });
  On("GotoWriteMemberAction", [this] { LocateFocusedPropAccess(false); });
  // The selected contents are located in the editor first, then the related classes are shown for
  // the same node.
  On("RelatedClassesAction", [this] {
    LocateSelectedContents();
    ShowRelatedClasses();
  });
  FNavigateTimer->OnTimer = [this](TTimerPoolComponent*) { NavigateTimerTimer(); };
  FContentsTree->OnClick = [this](TObject*) {
    // The modifier keys are read at the moment of the click and turned into the shift set
    // ContentsTreeClick decides by.
    const Qt::KeyboardModifiers Modifiers = QGuiApplication::keyboardModifiers();
    TShiftState Shift;
    if (Modifiers & Qt::ShiftModifier) Shift.Include(ssShift);
    if (Modifiers & Qt::ControlModifier) Shift.Include(ssCtrl);
    if (Modifiers & Qt::AltModifier) Shift.Include(ssAlt);
    ContentsTreeClick(Shift);
  };
  // Without this Qt delivers no drag or drop events to the frame, and the handlers at the end
  // would not be called.
  setAcceptDrops(true);
}

// --- ancestor and inherited method ------------------------------------------------------------

void TKvExplorerForm::GotoAncestorActionExecute() {
  if (RefreshWhenStale()) return;
  auto* C = dynamic_cast<TClassItem*>(GetSelectedClass());
  if (!C) return;
  TClassifierKind* Classifier = C->ClassifierKind();
  if (!Classifier || !Classifier->SupportsInheritance())
    throw EKvToolsException(QStringLiteral("This classifier type does not support inheritance"));
  // A class that names no ancestor goes to its classifier's default one. Only when that is empty
  // too is there nowhere to go.
  QString Ancestor = C->Ancestor();
  if (Ancestor.isEmpty()) Ancestor = Classifier->DefaultAncestor();
  if (Ancestor.isEmpty()) throw EKvToolsException(QStringLiteral("Cannot go to ancestor: no default ancestor defined"));
  TCodeItem* Focused = GetFocusedMember();
  // Kept as a string, not as an item, because the navigation may open another module and replace
  // the tree.
  const QString MemberName = Focused ? Focused->Name() : QString();
  // Recorded before the jump, so the history holds the place being left.
  if (KyxHistoryManagerExists()) KyxHistoryManager().AddAutoItem(C, CurrentModuleFileName());
  TSourceLanguage* L = C->Language();
  NavigateToType(L ? L->ResolveRefTypeName(Ancestor) : Ancestor, C->Kind(), MemberName);
}

void TKvExplorerForm::GotoAncestorFromTree() {
  // Runs once the key event is done with, as a posted message would.
  QMetaObject::invokeMethod(this, [this] { WMGotoAncestor(); }, Qt::QueuedConnection);
}

void TKvExplorerForm::WMGotoAncestor() {
  ++FGotoAncestorMessages;
  if (FDestroying) return;
  if (TCustomAction* A = FindAction(QStringLiteral("GotoAncestorAction"))) A->Execute();
}

// The navigator finds the class, module and method; this method then opens the module if needed
// and selects first the class, then the method. The order is fixed, since the member list to
// search is that of the selected class.
void TKvExplorerForm::GotoInheritedMethodActionExecute() {
  if (RefreshWhenStale()) return;
  auto* M = dynamic_cast<TMethodItem*>(GetFocusedMember());
  if (!M || M->Kind() != ckMethod) throw EKvToolsException(QStringLiteral("No method selected"));
  auto* C = dynamic_cast<TClassItem*>(M->Parent());
  TClassifierKind* Classifier = C ? C->ClassifierKind() : nullptr;
  if (!Classifier || !Classifier->SupportsInheritance())
    throw EKvToolsException(QStringLiteral("This classifier type does not support inheritance"));
  if (KyxHistoryManagerExists()) KyxHistoryManager().AddAutoItem(M, CurrentModuleFileName());
  QString Ancestor;
  QString ModuleName;
  QString SourceMethod;
  TCodeItemKind Kind = ckClass;
  {
    // The navigator lives only in this block. Its results are copied out, so it is gone before a
    // module change can replace the tree it worked on.
    TInheritedMethodNavigator Navigator;
    Navigator.LocateInheritedMethod(M);
    Ancestor = Navigator.CurrentAncestor();
    ModuleName = Navigator.ModuleName();
    SourceMethod = Navigator.SourceMethod();
    Kind = Navigator.ClassKind();
  }
  // M belongs to the tree the module change below replaces: nothing of it is read after here.
  if (!ModuleName.isEmpty() && !OpenModule(ModuleName)) return;
  if (!SelectContainerOnName(Ancestor, TCodeItems{Kind})) return;
  LocateSelectedContents();
  SelectMemberOnName(SourceMethod);
}

void TKvExplorerForm::LocateFocusedPropAccess(bool ReadMember) {
  if (RefreshWhenStale()) return;
  auto* P = dynamic_cast<TPropertyItem*>(GetFocusedMember());
  if (!P) return;
  // The links are analysed on demand, so the owner has to do this before Links is read below.
  if (auto* Owner = dynamic_cast<TClassItem*>(P->Parent())) Owner->AssurePropLinksAnalyzed();
  auto* Links = dynamic_cast<TPropertyLinks*>(P->Links());
  TMemberItem* Member = Links ? (ReadMember ? Links->ReadMember() : Links->WriteMember()) : nullptr;
  // With a read specifier FCount on a property Count the text is: Access member "FCount" for
  // property Count not found.
  if (!Member)
    throw EKvToolsException(QStringLiteral("Access member \"%1\" for property %2 not found")
                                .arg(ReadMember ? P->ReadSpec() : P->WriteSpec(), P->Name()));
  LocateItem(Member, true, false, false);
}

// --- types and references -------------------------------------------------------------------

void TKvExplorerForm::SelectMemberOnName(const QString& MemberName) {
  if (MemberName.isEmpty()) return;
  int Index = -1;
  if (!FDetails->FindItemOnName(MemberName, Index) || Index < 0 || Index >= FDetailsList->Items().Count()) return;
  // Cleared first, so that the found row ends up as the only selected one.
  FDetailsList->ClearSelection();
  TListItem* Row = FDetailsList->Items().Item(Index);
  Row->SetFocused(true);
  Row->SetSelected(true);
  Row->MakeVisible(false);
  LocateItem(FDetails->CodeItems(Index), false, true, false);
}

// Searches the current module first and asks the module editor for another module only if that
// fails. From there both ways are the same: select the container in the tree now shown, locate it,
// then select the member.
void TKvExplorerForm::NavigateToType(const QString& RefTypeName, TCodeItemKind Kind, const QString& MemberName) {
  int Index = -1;
  TModuleItem* Module = GetModule();
  if (!Module || !Module->FindRefTypeName(RefTypeName, TCodeItems{Kind}, Index)) {
    TModuleEditor* E = GetModuleEditor();
    QString FileName;
    // CannotNavigateToReference always throws, so the lines below are reached only with a file
    // name that was found.
    if (!E || !E->LocateModuleContainingRefTypeName(RefTypeName, TCodeItems{Kind}, FileName))
      CannotNavigateToReference(RefTypeName);
    if (!OpenModule(FileName)) return;
  }
  if (!SelectContainerOnName(RefTypeName, TCodeItems{Kind})) return;
  LocateSelectedContents();
  SelectMemberOnName(MemberName);
}

void TKvExplorerForm::NavigateToType(const QString& RefTypeName, TClassKind ClassKind) {
  NavigateToGenericRefName(RefTypeName, ClassKind);
}

// Only notes the request; NavigateTimerTimer carries it out later. A second call before the timer
// fires overwrites the first, so just the latest target is visited.
void TKvExplorerForm::NavigateToGenericRefName(const QString& RefTypeName, TClassKind ClassKind) {
  FNavigateRefTypeName = RefTypeName;
  FNavigateClassKind = ClassKind;
  FNavigateTimer->SetEnabled(false);
  FNavigateTimer->SetEnabled(true);
}

void TKvExplorerForm::NavigateTimerTimer() {
  // Switched off at once, which makes the timer fire once per request.
  FNavigateTimer->SetEnabled(false);
  if (FDestroying || FNavigateRefTypeName.isEmpty()) return;
  // The request is taken over and cleared before navigating. NavigateToType may throw, and the old
  // name would otherwise remain as a pending request.
  const QString Name = FNavigateRefTypeName;
  FNavigateRefTypeName.clear();
  NavigateToType(Name, ClassKindToCodeItemKind(FNavigateClassKind), QString());
}

// Never returns normally. The message has three lines, or five when persistent module information
// is switched off.
void TKvExplorerForm::CannotNavigateToReference(const QString& Reference) {
  QStringList Lines{QStringLiteral("%1 not found in parsed modules").arg(Reference),
                    QStringLiteral("If you open the module containing %1, next time").arg(Reference),
                    QStringLiteral("Kyx Quillion will be able to locate it for you.")};
  if (!JarnexOptions()->PersistentModuleInfo()) {
    Lines << QStringLiteral("If you enable Persistent Module Information (General Options tab)");
    Lines << QStringLiteral("this information will be available in the next session again.");
  }
  throw EKvToolsException(Lines.join(u'\n'));
}

// --- modules and files ----------------------------------------------------------------------

bool TKvExplorerForm::OpenModule(const QString& ModuleName) {
  if (ModuleName.isEmpty()) return false;
  TEditorInterface* E = GetEditorInterface();
  if (!E || !E->OpenModule(ModuleName)) return false;
  if (FModuleLink) FModuleLink->ForceSynchronization();
  ExplorerChange(this);
  return true;
}

// The result says whether the item was an include file, not whether it could be opened: a failed
// OpenModule still gives true, so the caller does not try the item in another way.
bool TKvExplorerForm::HandleIncludeFile(TCodeItem* Item) {
  auto* Include = dynamic_cast<TIncludeFileItem*>(Item);
  if (!Include) return false;
  OpenModule(Include->FileName());
  return true;
}

// The drop counts as handled even without an editor. Files go straight to the editor interface,
// not through the frame's OpenModule, so the explorer is not synchronized after each file. The
// drop position is not used.
void TKvExplorerForm::FilesDropped(const QStringList& Files, int, int, bool& Handled) {
  Handled = true;
  TEditorInterface* E = GetEditorInterface();
  if (!E) return;
  for (const QString& File : Files) E->OpenModule(File);
}

// Of a mixed drop only the local files are taken: two files and a web link give two paths.
// Returning false lets dropEvent pass the event to the base class.
bool TKvExplorerForm::DropFiles(const QMimeData* Data, QPoint Pos) {
  if (!HasLocalFiles(Data)) return false;
  QStringList Files;
  // Each URL's whole local path: a long path is never cut.
  for (const QUrl& Url : Data->urls())
    if (Url.isLocalFile()) Files << Url.toLocalFile();
  bool Handled = false;
  FilesDropped(Files, Pos.x(), Pos.y(), Handled);
  return Handled;
}

// Qt sends the move and drop events only if the enter event is accepted, so this uses the same
// test as the later handlers.
void TKvExplorerForm::dragEnterEvent(QDragEnterEvent* Event) {
  if (HasLocalFiles(Event->mimeData()))
    Event->acceptProposedAction();
  else
    TBaseFrame::dragEnterEvent(Event);
}

void TKvExplorerForm::dragMoveEvent(QDragMoveEvent* Event) {
  if (HasLocalFiles(Event->mimeData()))
    Event->acceptProposedAction();
  else
    TBaseFrame::dragMoveEvent(Event);
}

void TKvExplorerForm::dropEvent(QDropEvent* Event) {
  if (DropFiles(Event->mimeData(), Event->position().toPoint()))
    Event->acceptProposedAction();
  else
    TBaseFrame::dropEvent(Event);
}

// --- related classes ------------------------------------------------------------------------

void TKvExplorerForm::ShowRelatedClasses() {
  TTreeNode* Node = FContentsTree->Selected();
  TCodeItem* C = Node ? GetClassAtNode(Node) : nullptr;
  if (!C) return;
  if (TUsageLogger* Logger = UsageLogger()) Logger->LogOperation(QStringLiteral("Related Classes"), 0);
  const QRect Client = FContentsTree->viewport()->rect();
  // The node's text: its row from the indentation on, as wide as its image and caption.
  const QRect Row = FContentsTree->visualItemRect(Node);
  // An icon 16 wide and a caption of 80 give 16 + 6 + 80 = 102. In a row 300 wide the text is then
  // 102 wide, in a row of 90 it is cut to 90.
  const int TextWidth = FContentsTree->iconSize().width() + 6 + FContentsTree->fontMetrics().horizontalAdvance(Node->Text());
  const QRect Text(Row.topLeft(), QSize(std::min(Row.width(), TextWidth), Row.height()));
  // The anchor is the text's lower right corner, held inside the viewport so that a caption
  // running past the edge does not put it outside the tree.
  const QPoint Anchor(std::clamp(Text.right(), Client.left(), Client.right()),
                      std::clamp(Text.bottom(), Client.top(), Client.bottom()));
  TModuleItem* Module = GetModule();
  // The module is given the editor's current name for it before it is passed on.
  if (TEditorInterface* E = GetEditorInterface(); E && Module) Module->SetFileName(E->ModuleName());
  AddinSubsystems().Explorer()->ShowRelatedClasses(
      C, Module, FContentsTree->viewport()->mapToGlobal(Anchor),
      [this](const QString& ModuleName, const QString& RefTypeName, TCodeItemKind Kind) {
        NavigateToRelatedClass(ModuleName, RefTypeName, Kind);
      });
}

// Ctrl+Alt selects the class code and nothing else. Every other click locates the selected
// contents, and Alt alone then also shows the related classes. With Shift added, Alt or Ctrl+Alt
// only locates.
void TKvExplorerForm::ContentsTreeClick(TShiftState Shift) {
  if (ContentsLocked() || FDestroying) return;
  const bool Ctrl = Shift.Contains(ssCtrl);
  const bool Alt = Shift.Contains(ssAlt);
  const bool WithShift = Shift.Contains(ssShift);
  if (Ctrl && Alt && !WithShift) {
    if (TCustomAction* A = FindAction(QStringLiteral("SelectClassCodeAction"))) A->Execute();
    return;
  }
  LocateSelectedContents();
  if (Alt && !Ctrl && !WithShift) ShowRelatedClasses();
}

void TKvExplorerForm::NavigateToRelatedClass(const QString& ModuleName, const QString& RefTypeName,
                                             TCodeItemKind Kind) {
  const QString Current = FModuleLink ? FModuleLink->GetModuleID() : QString();
  // Names differing only in case are the same module, which is then not opened again. Without a
  // module link the current name is empty, so a named module is always opened first.
  if (ModuleName.compare(Current, Qt::CaseInsensitive) != 0 && !OpenModule(ModuleName)) return;
  if (SelectContainerOnName(RefTypeName, TCodeItems{Kind})) LocateSelectedContents();
}

}  // namespace kyx
