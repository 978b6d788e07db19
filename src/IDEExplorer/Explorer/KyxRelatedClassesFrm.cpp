/*
 * Builds and runs a pop-up tree of the types related to one class-like item.
 * KyxShowRelatedClassesAtPoint creates the form, fills it, places it by its resulting size and
 * only then shows and focuses it. Type nodes carry pointers to locations owned by FRelatedClasses,
 * so nodes must go before the locations do. Choosing a node copies its location, calls the
 * navigation hook and closes the form. Closing can be set off by a choice, a key or a loss of
 * focus, and FClosing keeps these paths from closing it twice.
 */
#include "IDEExplorer/Explorer/KyxRelatedClassesFrm.h"

#include "Caches/CachedTypes.h"
#include "Caches/ModuleCaches.h"
#include "Common/Kyx.ImagesConst.h"
#include "Controls/ComCtrlsEx.TreeView.h"
#include "Controls/ControlsEx.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/ModuleItems.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/Controls.h"
#include "Platform/Vcl/Graphics.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/Themes.h"
#include "World/AppExceptions.h"
#include "World/KvStrUtils.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

namespace kyx {

namespace {

// The row height measured last; 0 until a tree with nodes was measured.
int _cachedItemHeight = 0;

// The image of a type kind in the add-in's main list.
int KindImage(TCodeItemKind Kind) {
  // Relies on the images lying in the same order as the kinds: ckClass gets KYXIMG_CLASS itself
  // and the kind after it the next image. A kind inserted into that range needs an image at the
  // same place. Other kinds get -1.
  if (Kind >= ckClass && Kind <= ckRecordHelper)
    return KYXIMG_CLASS + (static_cast<int>(Kind) - static_cast<int>(ckClass));
  return -1;
}

}  // namespace

// The form's own address serves as FNullClassItem, the node data of a type that was not located.
// No location can share that address, and it is only compared, never dereferenced.
TKyxRelatedClassesForm::TKyxRelatedClassesForm(QWidget* AOwner)
    : TFormEx(AOwner, Qt::Popup | Qt::FramelessWindowHint),
      FRelatedClasses(std::make_unique<TTypeLocationList>()),
      FNullClassItem(this) {
  setObjectName(QStringLiteral("KyxRelatedClassesForm"));
  // The form deletes itself after closing, so a caller must not keep the pointer beyond that.
  setAttribute(Qt::WA_DeleteOnClose);
  QFont F(QStringLiteral("Segoe UI"));
  F.setPixelSize(12);
  setFont(F);

  FTreeView = new TTreeViewEx(this);
  FTreeView->setObjectName(QStringLiteral("TreeView"));
  FTreeView->SetReadOnly(true);
  FTreeView->SetShowButtons(false);
  FTreeView->SetShowRoot(false);
  FTreeView->SetShowLines(false);
  FTreeView->setIndentation(19);
  FTreeView->SetShowHint(true);
  // A hint of the tree's own, so that the hint handler is asked for the node under the mouse.
  FTreeView->SetHint(QStringLiteral(" "));
  FTreeView->SetEmptyTreeText(QStringLiteral("no related classes"));
  FTreeView->setFrameShape(QFrame::NoFrame);
  // The tree takes the height the rows give it, however small.
  FTreeView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  FTreeView->setMinimumSize(0, 0);

  FSiblingsLbl = new QLabel(QStringLiteral("SiblingsLbl"), this);
  FSiblingsLbl->setObjectName(QStringLiteral("SiblingsLbl"));
  FSiblingsLbl->setToolTip(QStringLiteral("@Siblings|Classes descending from the same ancestor"));
  FSiblingsLbl->hide();
  FRealizedLbl = new QLabel(QStringLiteral("RealizedLbl"), this);
  FRealizedLbl->setObjectName(QStringLiteral("RealizedLbl"));
  FRealizedLbl->setToolTip(QStringLiteral("@Realized by|Classes implementing this interface"));
  FRealizedLbl->hide();

  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(FTreeView);
  Layout->setSizeConstraint(QLayout::SetNoConstraint);
  resize(231, 291);
  KyxStyleChanged();

  FTreeView->OnClick = [this](TObject*) { SelectCurrentClass(); };
  FTreeView->OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState) { TreeKeyDown(Key); };
  // Closing takes the focus from the tree as well; without the flag this handler would call
  // close() again from inside the close.
  FTreeView->OnKillFocus = [this](TObject*) {
    if (!FClosing) close();
  };
  FTreeView->OnShowHint = [this](QString& HintStr, bool& CanShow, THintInfo& HintInfo) {
    // The hint position is relative to the tree, while GetNodeAt and DisplayRect work in viewport
    // coordinates. The point is therefore mapped inwards here and the node's rectangle mapped back
    // outwards below.
    const QPoint P = FTreeView->viewport()->mapFrom(FTreeView, HintInfo.CursorPos);
    TTreeNode* Node = FTreeView->GetNodeAt(P.x(), P.y());
    HintStr = NodeHint(Node);
    CanShow = !HintStr.isEmpty();
    if (Node)
      HintInfo.CursorRect =
          QRect(FTreeView->mapFrom(FTreeView->viewport(), Node->DisplayRect().topLeft()), Node->DisplayRect().size());
  };
  FTreeView->OnCustomDrawItem = [this](TTreeView*, TTreeNode* Node, TCustomDrawState State, TListItemCanvas& Canvas,
                                       bool&) {
    // Grey, yet dark (or light) enough to be read on the tree's background.
    if (IsUnlocated(Node) && !State.Contains(cdsSelected)) {
      const QPalette& Palette = FTreeView->palette();
      Canvas.FontColor = ReadableGrey(ColorToQColor(MapSystemColor(clSilver)), Palette.color(QPalette::Base),
                                      Palette.color(QPalette::Text));
    }
  };

  // While the pop-up is there, no other control shows its hint.
  qApp->installEventFilter(this);
  FHintFilterInstalled = true;
}

TKyxRelatedClassesForm::~TKyxRelatedClassesForm() {
  // Covers a form that is destroyed without a close event; after a normal close the filter is
  // already gone and this does nothing.
  RemoveHintFilter();
  // The nodes point into the locations: empty the tree before they go.
  FTreeView->Items().Clear();
}

void TKyxRelatedClassesForm::KyxStyleChanged() {
  // The window colour and its text colour from the same source, as the explorer's tree.
  FTreeView->SetColor(MapSystemColor(clWindow));
  QPalette P = FTreeView->palette();
  P.setColor(QPalette::Text, ColorToQColor(MapSystemColor(clWindowText)));
  FTreeView->setPalette(P);
}

void TKyxRelatedClassesForm::InitImages() {
  if (TCustomImageList* Images = GetImageList(16)) FTreeView->SetImages(Images);
}

int TKyxRelatedClassesForm::CachedItemHeight() { return _cachedItemHeight; }

void TKyxRelatedClassesForm::ResetCachedItemHeight() { _cachedItemHeight = 0; }

// Only the vertical position is adjusted. With a work area from 0 to 1040, a pop-up 200 high asked
// for at 900 would end at 1100 and moves to 840; one 1200 high would need -160 and is held at 0.
// An empty work area leaves the point as it is.
QPoint TKyxRelatedClassesForm::PopupPosition(QPoint PopupPoint, QSize Size, const QRect& WorkArea) {
  QPoint P = PopupPoint;
  if (WorkArea.isEmpty()) return P;
  const int Bottom = WorkArea.y() + WorkArea.height();
  if (P.y() + Size.height() > Bottom) P.setY(std::max(WorkArea.y(), Bottom - Size.height()));
  return P;
}

// --- filling the tree -----------------------------------------------------------------------

TTreeNode* TKyxRelatedClassesForm::AddGroup(const QString& Caption, void* Data) {
  TTreeNode* Group = FTreeView->Items().AddChildObject(nullptr, Caption, Data);
  SetNodeImageIndex(Group, KYXIMG_UNIT_FOLDER);
  return Group;
}

// A null Location still gives a node, marked with FNullClassItem, so that the name is shown
// although it cannot be chosen.
TTreeNode* TKyxRelatedClassesForm::AddTypeNode(TTreeNode* Group, const QString& Name, TCodeItemKind Kind,
                                               TTypeLocationItem* Location) {
  TTreeNode* Node =
      FTreeView->Items().AddChildObject(Group, Name, Location ? static_cast<void*>(Location) : FNullClassItem);
  SetNodeImageIndex(Node, KindImage(Kind));
  return Node;
}

TTypeLocationItem* TKyxRelatedClassesForm::LocateClassifier(const QString& RefTypeName, TCodeItemKind Kind) {
  if (RefTypeName.isEmpty()) return nullptr;
  // The name is first resolved by the rules of the root's language, and the resolved form is used
  // for both searches below.
  TSourceLanguage* Language = FRootClass ? FRootClass->Language() : nullptr;
  const QString Name = Language ? Language->ResolveRefTypeName(RefTypeName) : RefTypeName;
  TTypeLocationItem* Location = nullptr;
  int Index = -1;
  // The root's own module is tried first, so a type declared there is found even when no module
  // cache exists.
  if (FRootModule && FRootModule->FindRefTypeName(Name, TCodeItems{Kind}, Index)) {
    Location = new TTypeLocationItem(*FRootModule->Types(Index), FRootModule->FileName());
  } else if (TModuleCache* Cache = ModuleCacheIfExists()) {
    QString ModuleName;
    const TSourceLanguageKind LanguageKind = FRootClass ? FRootClass->LanguageKind() : lanPascal;
    if (Cache->LocateModuleContainingClass(LanguageKind, Name, TCodeItems{Kind}, ModuleName, false))
      Location = new TTypeLocationItem(ModuleName, Name, Kind);
  }
  // FRelatedClasses takes ownership; the returned pointer stays good until the next PopulateTree
  // or the end of the form.
  if (Location) FRelatedClasses->Add(Location);
  return Location;
}

void TKyxRelatedClassesForm::AddFoundTypes(const QString& Caption, void* GroupData, const QString& RefTypeName,
                                           TCodeItems Kinds, uint8_t Aspect) {
  TModuleCache* Cache = ModuleCacheIfExists();
  // Without a cache or a name there is no search, and an empty result adds no group either, so a
  // group made here has at least one type under it.
  if (!Cache || RefTypeName.isEmpty()) return;
  TTypeLocationList Found;
  Cache->GetModulesContainingType(FRootClass->LanguageKind(), RefTypeName, Kinds, static_cast<TClassAspect>(Aspect),
                                  false, Found);
  if (Found.Count() == 0) return;
  TTreeNode* Group = AddGroup(Caption, GroupData);
  // The locations change hands: the pop-up owns them from here on.
  for (int I = 0; I < Found.Count(); ++I) {
    TTypeLocationItem* Location = Found.Types(I);
    FRelatedClasses->Add(Location);
    AddTypeNode(Group, Location->RefTypeName(), Location->Kind(), Location);
  }
  // Found is destroyed at the end of this method while FRelatedClasses and the nodes keep the same
  // pointers, so it has to let go of the items first.
  Found.RemoveAll();
}

void TKyxRelatedClassesForm::PopulateTree(TClassItem* Root, TModuleItem* Module) {
  TTreeNodes& Items = FTreeView->Items();
  Items.BeginUpdate();
  // The old nodes go before FRelatedClasses is cleared further down, because their data points
  // into it.
  Items.Clear();
  FRootClass = Root;
  FRootModule = Module;
  FRelatedClasses->Clear();
  if (Root) {
    // Held until the end of this block, so that all the lookups for one tree run under a single
    // lock.
    TModuleCacheLock Lock(ModuleCacheIfExists());
    const TCodeItemKind Kind = Root->Kind();
    // The ancestor, located with the type's own kind.
    if (!Root->Ancestor().isEmpty()) {
      TTypeLocationItem* Location = LocateClassifier(Root->Ancestor(), Kind);
      TTreeNode* Group = AddGroup(QStringLiteral("ancestor"), nullptr);
      // An ancestor that was not located is listed under the name written in the declaration. Only
      // a located one is preselected, which lets Return pressed right after opening go straight to
      // it.
      TTreeNode* Node = AddTypeNode(Group, Location ? Location->RefTypeName() : Root->Ancestor(), Kind, Location);
      if (Location) FTreeView->SetSelected(Node);
    }
    // The interfaces it names, in declaration order.
    if (Root->SupportsInterfaces()) {
      TStringList Names;
      Root->GetInterfaces(Names);
      if (Names.Count() > 0) {
        TTreeNode* Group = AddGroup(QStringLiteral("interfaces"), nullptr);
        for (int I = 0; I < Names.Count(); ++I) {
          const QString Name = Names.Get(I).trimmed();
          TTypeLocationItem* Location = LocateClassifier(Name, ckInterface);
          AddTypeNode(Group, Location ? Location->RefTypeName() : Name, ckInterface, Location);
        }
      }
    }
    // Descendants are the types of the root's own kind that name it as their ancestor.
    AddFoundTypes(QStringLiteral("descendants"), nullptr, Root->RefTypeName(), TCodeItems{Kind}, caAncestor);
    // The siblings, unless the ancestor is the language's default one.
    const TClassifierKind* Classifier = Root->ClassifierKind();
    // The siblings come from the same search, made with the root's ancestor in place of the root.
    // A default ancestor would bring together types with nothing else in common. An empty ancestor
    // that passes this test is stopped in AddFoundTypes.
    if (Classifier && !Classifier->IsDefaultAncestor(Root->Ancestor()))
      AddFoundTypes(QStringLiteral("siblings"), FSiblingsLbl, Root->Ancestor(), TCodeItems{Kind}, caAncestor);
    // The labels passed as group data are never shown; NodeHint reads the group's hint text from
    // them.
    if (Root->IsInterface())
      AddFoundTypes(QStringLiteral("realized by"), FRealizedLbl, Root->RefTypeName(),
                    TCodeItems{ckClass, ckRecord, ckObject, ckHelper, ckRecordHelper}, caInterfaces);
  }
  // UpdateHeight counts visible nodes, so the tree must be expanded before it runs.
  FTreeView->FullExpand();
  Items.EndUpdate();
  UpdateHeight();
}

// The height is the visible rows, at most cMaxDropDownCount, times the row height, plus 3. With
// rows of 20 pixels, 5 nodes give 103 and 30 nodes give 16 * 20 + 3 = 323. An empty tree gets the
// height of one row: the cached one, or 21 pixels scaled by the screen's DPI, which is 32 at 144
// DPI.
void TKyxRelatedClassesForm::UpdateHeight() {
  int Nodes = 0;
  for (TTreeNode* N = FTreeView->Items().GetFirstNode(); N; N = N->GetNextVisible()) ++Nodes;
  const int Rows = std::min(Nodes, cMaxDropDownCount);
  int ClientHeight = 0;
  if (Rows > 0) {
    const int RowHeight = FTreeView->visualItemRect(FTreeView->Items().GetFirstNode()).height();
    // Kept across pop-ups, so that a later empty tree, which has no row to measure, can still use
    // a real row height.
    if (RowHeight > 0) _cachedItemHeight = RowHeight;
    ClientHeight = Rows * (RowHeight > 0 ? RowHeight : _cachedItemHeight) + 3;
  } else {
    ClientHeight = _cachedItemHeight > 0 ? _cachedItemHeight : qRound(21 * logicalDpiY() / 96.0);
  }
  // As wide as the widest row (within half the screen) beside the vertical scroll bar; a
  // horizontal scroll bar still needed gets rows' room of its own, so that neither bar covers a
  // row. The room of the vertical bar is kept also when all rows fit: the tree, laid out narrow
  // before it is shown, may have both bars then, and each keeps the other for want of that room.
  int Width = width();
  if (Rows > 0) {
    FTreeView->doItemsLayout();
    // Called through QAbstractItemView because QTreeView redeclares this method as protected.
    const int Content = static_cast<QAbstractItemView*>(FTreeView)->sizeHintForColumn(0) + 4;
    const int VBar = FTreeView->verticalScrollBar()->sizeHint().width();
    int Limit = Content + VBar;
    if (const QScreen* S = screen()) Limit = std::min(Limit, S->availableGeometry().width() / 2);
    // The form only ever grows here. On a screen 1920 wide, content of 300 and a bar of 17 give
    // 317. Content of 1200 is cut to 960, and since 1217 exceeds that, the height of the
    // horizontal bar is added.
    Width = std::max(Width, Limit);
    if (Content + VBar > Width) ClientHeight += FTreeView->horizontalScrollBar()->sizeHint().height();
  }
  resize(Width, ClientHeight);
}

// --- the nodes ------------------------------------------------------------------------------

TTypeLocationItem* TKyxRelatedClassesForm::NodeLocation(const TTreeNode* Node) const {
  // The parent test comes first for a reason: a group's data is null or a QLabel and must not be
  // cast to a location.
  if (!Node || !Node->Parent() || Node->Data() == FNullClassItem) return nullptr;
  return static_cast<TTypeLocationItem*>(Node->Data());
}

bool TKyxRelatedClassesForm::IsUnlocated(const TTreeNode* Node) const {
  return Node && Node->Parent() && Node->Data() == FNullClassItem;
}

QString TKyxRelatedClassesForm::NodeHint(const TTreeNode* Node) const {
  if (!Node) return QString();
  // Both values are filled in by one arg call, so a percent sign followed by a digit inside a name
  // or path is not taken for a placeholder.
  if (const TTypeLocationItem* Location = NodeLocation(Node))
    return QStringLiteral("@%1|in \"%2\"").arg(Location->RefTypeName(), FormatLineBreaks(Location->Module()));
  if (IsUnlocated(Node)) return QStringLiteral("@%1|Containing module not found").arg(Node->Text());
  // The cast is made only after the data has been matched against the two known labels.
  if (Node->Data() == FSiblingsLbl || Node->Data() == FRealizedLbl)
    return static_cast<QLabel*>(Node->Data())->toolTip();
  return QString();
}

QString TKyxRelatedClassesForm::Dump() const {
  QStringList Lines;
  for (TTreeNode* N = FTreeView->Items().GetFirstNode(); N; N = N->GetNextVisible()) {
    QString Line = QString(N->Level() * 2, u' ') + N->Text();
    if (IsUnlocated(N)) Line += QStringLiteral(" (not located)");
    Lines << Line;
  }
  return Lines.join(u'\n');
}

// --- choosing and closing -------------------------------------------------------------------

bool TKyxRelatedClassesForm::SelectCurrentClass() {
  // Also covers no selection, a group and an unlocated type: NodeLocation gives null for each, and
  // the pop-up stays open.
  const TTypeLocationItem* Location = NodeLocation(FTreeView->Selected());
  if (!Location) return false;
  // The hook gets copies: the locations go with the pop-up.
  const QString Module = Location->Module();
  const QString RefTypeName = Location->RefTypeName();
  const TCodeItemKind Kind = Location->Kind();
  // A copy of its own keeps the callable alive while it runs, even if the form's hook is replaced
  // meanwhile.
  const TClassNavigationHook Hook = FClassNavigationHook;
  // A hook that raises is reported here; the pop-up closes all the same.
  if (Hook) GuardedCall([&] { Hook(Module, RefTypeName, Kind); });
  close();
  return true;
}

// Setting Key to 0 marks it as handled. Return or Space on a node that cannot be chosen leaves Key
// as it was, so the tree still gets it.
void TKyxRelatedClassesForm::TreeKeyDown(uint16_t& Key) {
  switch (Key) {
    case VK_RETURN:
    case VK_SPACE:
      if (SelectCurrentClass()) Key = 0;
      break;
    case VK_ESCAPE:
      Key = 0;
      close();
      break;
    default:
      break;
  }
}

void TKyxRelatedClassesForm::RemoveHintFilter() {
  if (!FHintFilterInstalled) return;
  qApp->removeEventFilter(this);
  FHintFilterInstalled = false;
}

// Installed on the application, so it sees the events of every widget. Tooltip requests are
// swallowed except for the tree and its viewport, and a hint already on screen is taken down too.
bool TKyxRelatedClassesForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::ToolTip && Watched != FTreeView && Watched != FTreeView->viewport()) {
    QToolTip::hideText();
    return true;
  }
  return TFormEx::eventFilter(Watched, Event);
}

// The close is queued instead of made on the spot, so that the deactivation event first finishes
// its way through the base class.
bool TKyxRelatedClassesForm::event(QEvent* Event) {
  // Losing the focus closes the pop-up.
  if (Event->type() == QEvent::WindowDeactivate && !FClosing) QueueGuardedCall(this, [this] { close(); });
  return TFormEx::event(Event);
}

void TKyxRelatedClassesForm::closeEvent(QCloseEvent* Event) {
  // Set before anything else, because the focus changes that follow the close look at it. The
  // filter is removed here too, since deletion comes only later and other controls should get
  // their hints back at once.
  FClosing = true;
  RemoveHintFilter();
  TFormEx::closeEvent(Event);
}

// --- opening --------------------------------------------------------------------------------

TKyxRelatedClassesForm* KyxShowRelatedClassesAtPoint(TClassItem* Root, TModuleItem* Module, QPoint PopupPoint,
                                                     TClassNavigationHook Hook) {
  if (!Root) return nullptr;
  Q_ASSERT_X(!Module || !Module->FileName().isEmpty(), "KyxShowRelatedClassesAtPoint", "the module has no file name");
  auto* Form = TBaseForm::Create<TKyxRelatedClassesForm>();
  // Must come before the move: PopupPosition needs the size that UpdateHeight sets at the end of
  // filling.
  Form->PopulateTree(Root, Module);
  Form->move(TKyxRelatedClassesForm::PopupPosition(PopupPoint, Form->size(), GetDesktopWorkArea(PopupPoint)));
  Form->SetClassNavigationHook(std::move(Hook));
  Form->show();
  TTreeViewEx* Tree = Form->TreeView();
  Tree->setFocus();
  // From the first row ("ancestor") on, the selected class in sight.
  Tree->scrollToTop();
  Tree->horizontalScrollBar()->setValue(0);
  // Scrolls only as far as needed to bring the item into view, so the first row stays visible when
  // the selection is near it.
  if (QTreeWidgetItem* Selected = Tree->currentItem()) Tree->scrollToItem(Selected);
  return Form;
}

}  // namespace kyx
