/*
 * Runs a modal options dialog whose pages come from registered frame classes. The registry turns
 * its class list into page records, presets a page and has the dialog build its tree, in that
 * order, since each step reads what the one before it stored. A tree node carries its page's index
 * in the record list; selecting it leads through TreeChange and SetPageIndex to OptionsForms,
 * which creates the frame on demand. While FLockCnt is above zero, TreeChange ignores selection
 * changes. On OK, done validates the created pages and EndExecute then applies them.
 */
#include "Options/Kyx.Options.Form.h"

#include "Controls/ComCtrlsEx.TreeView.h"
#include "Controls/KvHelpSystems.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Forms.h"
#include "World/AppExceptions.h"
#include "World/FormStates.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTreeWidgetItemIterator>
#include <QScreen>
#include <QSplitter>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>

namespace kyx {

namespace {

constexpr int KTreePanelWidth = 180;
constexpr int KPageMargin = 4;

// A tree node's page index: -1 for a grouping node.
int NodePage(const TTreeNode* Node) { return int(reinterpret_cast<intptr_t>(Node->Data())); }
// The index itself is stored in the pointer, so nothing is allocated or freed. Page 0 becomes a
// null pointer: null data means the first page, and only a negative value means a grouping node.
void* PageData(int PageIndex) { return reinterpret_cast<void*>(intptr_t(PageIndex)); }

// The identifier as compared when a page is looked up: no characters of code 32 or below.
QString CompactID(const QString& ID) {
  QString result;
  result.reserve(ID.size());
  // For example, "Key Bindings" becomes "KeyBindings"; control characters go as well as spaces.
  for (QChar c : ID)
    if (c.unicode() > 32) result += c;
  return result;
}

// The width the tree's column needs to show every expanded node whole: indentation included.
int TreeColumnWidth(TTreeViewEx* Tree) {
  int width = 0;
  for (QTreeWidgetItemIterator it(Tree); *it; ++it) {
    const QModelIndex index = Tree->indexFromItem(*it);
    const QRect rect = Tree->visualRect(index);
    // Nodes under a collapsed parent have no valid rectangle and are skipped. The x position is
    // relative to the viewport, so the scroll offset is added back: x 20, scrolled by 15, with a
    // size hint of 100 gives 135.
    if (rect.isValid())
      width = std::max(width, rect.x() + Tree->horizontalScrollBar()->value() + Tree->sizeHintForIndex(index).width());
  }
  return width;
}

// Auto-default is switched off so that Enter reaches the dialog's default button, OK, even when
// another of these buttons has the focus.
QPushButton* AddButton(QWidget* Parent, const QString& Caption, const QString& Hint = {}) {
  auto* button = new QPushButton(Caption, Parent);
  button->setAutoDefault(false);
  if (!Hint.isEmpty()) button->setToolTip(Hint);
  return button;
}

}  // namespace

// --- TOptionsShellForm -------------------------------------------------------------------

TOptionsShellForm::TOptionsShellForm(QWidget* AOwner) : TFormEx(AOwner) {
  setObjectName(QStringLiteral("OptionsShellForm"));
  setSizeGripEnabled(true);

  FSplitter = new QSplitter(Qt::Horizontal, this);
  FSplitter->setObjectName(QStringLiteral("Splitter"));
  FSplitter->setChildrenCollapsible(false);

  FTreePanel = new QFrame(FSplitter);
  FTreePanel->setObjectName(QStringLiteral("TreePanel"));
  FTreeView = new TTreeViewEx(FTreePanel);
  FTreeView->setObjectName(QStringLiteral("TreeView"));
  FTreeView->SetReadOnly(true);
  FTreeView->SetHideSelection(false);
  FTreeView->OnChange = [this](TObject*, TTreeNode* Node) { TreeChange(Node); };
  auto* treeLayout = new QVBoxLayout(FTreePanel);
  treeLayout->setContentsMargins(0, 0, 0, 0);
  treeLayout->addWidget(FTreeView);

  FPageControl = new QFrame(FSplitter);
  FPageControl->setObjectName(QStringLiteral("PageControl"));
  auto* pageLayout = new QVBoxLayout(FPageControl);
  pageLayout->setContentsMargins(KPageMargin, KPageMargin, KPageMargin, KPageMargin);
  FGroupNote = new QLabel(FPageControl);
  FGroupNote->setObjectName(QStringLiteral("GroupNote"));
  FGroupNote->setWordWrap(true);
  FGroupNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FGroupNote->hide();
  pageLayout->addWidget(FGroupNote);

  FSplitter->addWidget(FTreePanel);
  FSplitter->addWidget(FPageControl);
  // Width gained by resizing goes to the page area; the tree keeps its own.
  FSplitter->setStretchFactor(0, 0);
  FSplitter->setStretchFactor(1, 1);
  FSplitter->setSizes({KTreePanelWidth, 420});

  FPnlButtons = new QFrame(this);
  FPnlButtons->setObjectName(QStringLiteral("pnlButtons"));
  FLoadDefBtn = AddButton(FPnlButtons, QStringLiteral("Load defaults"),
                          QStringLiteral("Load settings from default project options"));
  FMakeDefBtn = AddButton(FPnlButtons, QStringLiteral("Make Default"),
                          QStringLiteral("Save current settings as default project options"));
  FOkBtn = AddButton(FPnlButtons, QStringLiteral("OK"));
  FOkBtn->setDefault(true);
  FCancelBtn = AddButton(FPnlButtons, QStringLiteral("Cancel"));
  FApplyBtn = AddButton(FPnlButtons, QStringLiteral("Apply"));
  auto* buttonLayout = new QHBoxLayout(FPnlButtons);
  buttonLayout->setContentsMargins(0, 0, 0, 0);
  buttonLayout->addWidget(FLoadDefBtn);
  buttonLayout->addWidget(FMakeDefBtn);
  buttonLayout->addStretch(1);
  buttonLayout->addWidget(FOkBtn);
  buttonLayout->addWidget(FCancelBtn);
  buttonLayout->addWidget(FApplyBtn);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FSplitter, 1);
  layout->addWidget(FPnlButtons);

  connect(FOkBtn, &QPushButton::clicked, this, GuardedSlot([this] { SetModalResult(mrOk); }));
  connect(FCancelBtn, &QPushButton::clicked, this, GuardedSlot([this] { SetModalResult(mrCancel); }));
  SetCancelButton(FCancelBtn);
  connect(FApplyBtn, &QPushButton::clicked, this, GuardedSlot([this] { ApplyClick(); }));
  connect(FLoadDefBtn, &QPushButton::clicked, this, GuardedSlot([this] { LoadDefaultsClick(); }));
  connect(FMakeDefBtn, &QPushButton::clicked, this, GuardedSlot([this] { MakeDefaultClick(); }));

  // The size the add-in's largest pages need (a key binding table, the usage report's columns),
  // so that the dialog does not grow as pages are visited; on a smaller screen the base form
  // fits it into the screen.
  resize(1090, 690);
}

TOptionsShellForm::~TOptionsShellForm() {
  // The tree's change events must not reach a half-destroyed dialog.
  FTreeView->OnChange = nullptr;
  ++FLockCnt;
}

// The position of a class in the list becomes its page index, the number that tree nodes,
// FPageIndex and the registry's last page refer to.
void TOptionsShellForm::LoadPages(const QList<TOptionsFrameClass>& Classes) {
  FOptionsPages.clear();
  std::shared_ptr<IKvHelpSystem> help = KvHelpSystem();
  for (TOptionsFrameClass frameClass : Classes) {
    TOptionsPage page;
    page.Caption = frameClass->Description();
    page.FrameClass = frameClass;
    page.HelpContext = help->ConvertHelpTopic(frameClass->ClassName());
    page.ImageIndex = frameClass->TabImageIndex();
    page.OptionsID = frameClass->OptionsID();
    page.OptionsParent = frameClass->OptionsParent();
    FOptionsPages.append(page);
  }
}

void TOptionsShellForm::PresetPage(const QString& OptionsID) {
  const QString wanted = CompactID(OptionsID);
  for (int i = 0; i < PageCount(); ++i) {
    if (CompareText(CompactID(FOptionsPages[i].OptionsID), wanted) == 0) {
      FPageIndex = i;
      return;
    }
  }
  AssertFailed(QStringLiteral("Unknown options page: \"%1\"").arg(OptionsID), __FILE__, __LINE__);
}

// Compares identifiers without regard to case but with their spaces, unlike PresetPage. The -1 for
// an unknown identifier goes straight into the new node's data in AssurePage, which makes it a
// grouping node.
int TOptionsShellForm::IndexOfID(const QString& ID) const {
  for (int i = 0; i < PageCount(); ++i)
    if (SameText(FOptionsPages[i].OptionsID, ID)) return i;
  return -1;
}

// Finds or adds the child of Root (null: the top level) that stands for ID. Page nodes are matched
// by identifier because they show a caption; grouping nodes show the identifier itself, so their
// text is compared. A parent that is itself a registered page gets its caption and index at once,
// even if its record comes later: if page 0 names page 3 as its parent, page 3's node is made
// first and found again when the loop in BeforeShowing reaches index 3.
TTreeNode* TOptionsShellForm::AssurePage(TTreeNode* Root, const QString& ID) {
  const int count = Root ? Root->Count() : FTreeView->topLevelItemCount();
  for (int i = 0; i < count; ++i) {
    TTreeNode* node = Root ? Root->Item(i) : static_cast<TTreeNode*>(FTreeView->topLevelItem(i));
    const int page = NodePage(node);
    if (page >= 0 ? SameText(FOptionsPages[page].OptionsID, ID) : SameText(node->Text(), ID)) return node;
  }
  const int page = IndexOfID(ID);
  const QString text = page >= 0 ? FOptionsPages[page].Caption : ID;
  return FTreeView->Items().AddChildObject(Root, text, PageData(page));
}

void TOptionsShellForm::BeforeShowing() {
  // The lock keeps clearing, filling and selecting from opening pages through TreeChange; DoShow
  // opens the selected one later. It and the update bracket are released on both the normal and
  // the exception path.
  ++FLockCnt;
  FTreeView->Items().BeginUpdate();
  try {
    FTreeView->Items().Clear();
    for (int i = 0; i < PageCount(); ++i) {
      TTreeNode* parent = nullptr;
      // Each part of the path is one level: "A\B" puts the page under B, which is under A. An
      // empty path leaves parent null, so the page goes to the top level.
      for (const QString& word : FOptionsPages[i].OptionsParent.split(QLatin1Char('\\'), Qt::SkipEmptyParts))
        parent = AssurePage(parent, word);
      TTreeNode* node = AssurePage(parent, FOptionsPages[i].OptionsID);
      if (i == FPageIndex) FTreeView->SetSelected(node);
    }
    // WidenTree depends on this, because collapsed nodes are not measured.
    FTreeView->FullExpand();
  } catch (...) {
    FTreeView->Items().EndUpdate();
    --FLockCnt;
    throw;
  }
  FTreeView->Items().EndUpdate();
  --FLockCnt;
}

void TOptionsShellForm::DoShow() {
  TFormEx::DoShow();
  // Without a preset page the first top-level node is taken. The selection is locked because the
  // page is opened explicitly below.
  if (!FTreeView->Selected() && FTreeView->topLevelItemCount() > 0) {
    ++FLockCnt;
    FTreeView->SetSelected(static_cast<TTreeNode*>(FTreeView->topLevelItem(0)));
    --FLockCnt;
  }
  // The selected node now decides the page; with an empty tree the index stays -1.
  FPageIndex = -1;
  WidenTree();
  if (TTreeNode* node = FTreeView->Selected()) {
    node->MakeVisible();
    // The selection was made under the lock, so its change event opened nothing and the page has
    // to be opened here.
    TreeChange(node);
  }
}

void TOptionsShellForm::WidenTree() {
  if (!layout()) return;
  // Applies pending layout changes first, so that the widths read below are the real ones.
  layout()->activate();
  const int column = TreeColumnWidth(FTreeView) + 3;
  // Afterwards the tree panel keeps the column's width, so that a wide page cannot squeeze the
  // captions (at most a third of the screen).
  int needed = column + FTreeView->width() - FTreeView->viewport()->width() +
               FTreeView->verticalScrollBar()->sizeHint().width();
  if (QScreen* s = screen()) needed = std::min(needed, s->availableGeometry().width() / 3);
  // Runs at every exit from here on, also when the dialog needs no growth, and only after the
  // resize below.
  const auto keepColumn = qScopeGuard([&] { FTreePanel->setMinimumWidth(std::max(needed, 0)); });
  // Growth is what the viewport lacks, at most the tree's present width and at most what leaves 80
  // pixels of the screen free. With a column of 250, a viewport of 170, a tree of 180 and a dialog
  // of 1090 on a 1280 screen, the limits are 180 and 110, so the dialog grows by 80.
  int delta = column - FTreeView->viewport()->width();
  delta = std::min(delta, FTreeView->width());
  if (QScreen* s = screen()) delta = std::min(delta, s->availableGeometry().width() - width() - 80);
  if (delta <= 0) return;
  // Read before the resize, which would redistribute the widths. All of the growth then goes to
  // the tree and the page area keeps its size.
  const QList<int> sizes = FSplitter->sizes();
  resize(width() + delta, height());
  FSplitter->setSizes({sizes.value(0) + delta, sizes.value(1)});
}

void TOptionsShellForm::TreeChange(TTreeNode* Node) {
  if (FLockCnt > 0 || !Node) return;
  // Must come before the note is filled: switching from a page to a grouping node hides the note
  // again in SetCurrentOptionsForm.
  SetPageIndex(NodePage(Node));
  // A grouping node has no page of its own: the page area names its pages instead of staying blank.
  if (NodePage(Node) < 0) {
    QStringList pages;
    for (int i = 0; i < Node->Count(); ++i) pages << Node->Item(i)->Text();
    FGroupNote->setText(pages.isEmpty() ? Node->Text()
                                        : QStringLiteral("%1\n\nChoose one of its pages: %2.")
                                              .arg(Node->Text(), pages.join(QStringLiteral(", "))));
    FGroupNote->show();
  }
}

void TOptionsShellForm::SetPageIndex(int Value) {
  FPageIndex = Value;
  // The tree shows which page is open, however it was chosen.
  if (Value >= 0 && (!FTreeView->Selected() || NodePage(FTreeView->Selected()) != Value)) {
    for (QTreeWidgetItemIterator it(FTreeView); *it; ++it) {
      auto* node = static_cast<TTreeNode*>(*it);
      if (NodePage(node) != Value) continue;
      // Without the lock, selecting the node would call back into SetPageIndex through TreeChange.
      // When the call came from the tree, the node is already selected and this search is skipped.
      ++FLockCnt;
      const auto unlock = qScopeGuard([this] { --FLockCnt; });
      FTreeView->SetSelected(node);
      node->MakeVisible();
      break;
    }
  }
  // An index outside the list, -1 included, shows no page and falls back to the default help topic
  // below.
  TOptionsFrame* frame = Value >= 0 && Value < PageCount() ? OptionsForms(Value) : nullptr;
  SetCurrentOptionsForm(frame);
  const int context = Value >= 0 && Value < PageCount() ? FOptionsPages[Value].HelpContext : 0;
  SetHelpContext(context != 0 ? context : KvHelpSystem()->DefaultTopic());
}

QString TOptionsShellForm::PageCaption(int Index) const { return FOptionsPages.at(Index).Caption; }
QString TOptionsShellForm::OptionIDs(int Index) const { return FOptionsPages.at(Index).OptionsID; }
int TOptionsShellForm::PageHelpContext(int Index) const { return FOptionsPages.at(Index).HelpContext; }
TOptionsFrame* TOptionsShellForm::CreatedPage(int Index) const { return FOptionsPages.at(Index).Frame; }

TOptionsFrame* TOptionsShellForm::OptionsForms(int Index) {
  TOptionsPage& page = FOptionsPages[Index];
  if (!page.Frame) {
    TOptionsFrame* frame = page.FrameClass->Create(this);
    // Recorded before Initialize and LoadSettings, so that a request for this page made while they
    // run gets the same frame and not a second one. The reference points into FOptionsPages, so
    // that list must not change meanwhile.
    page.Frame = frame;
    frame->Initialize();
    frame->hide();
    frame->setAutoFillBackground(false);
    frame->SetHelpContext(page.HelpContext);
    // A page created after BeginExecute was missed by its loading loop, so it loads its settings
    // here.
    frame->LoadSettings();
  }
  return page.Frame;
}

void TOptionsShellForm::SetCurrentOptionsForm(TOptionsFrame* Value) {
  if (Value == FCurrentOptionsForm) {
    if (Value) Value->show();
    return;
  }
  // The previous page is only hidden, so its edits survive until the dialog is applied or dropped.
  if (FCurrentOptionsForm) FCurrentOptionsForm->hide();
  FGroupNote->hide();
  FCurrentOptionsForm = Value;
  if (Value) {
    // In Qt, changing the parent hides a widget, which is why show comes last. Adding a page that
    // is already in the layout moves it and does not duplicate it.
    if (Value->parentWidget() != FPageControl) Value->setParent(FPageControl);
    FPageControl->layout()->addWidget(Value);
    Value->show();
  }
}

void TOptionsShellForm::SetEnableDefaults(bool Value) {
  FLoadDefBtn->setVisible(Value);
  FMakeDefBtn->setVisible(Value);
}

bool TOptionsShellForm::ValidatePages() {
  for (const TOptionsPage& page : FOptionsPages)
    if (page.Frame && !page.Frame->Validate()) return false;
  return true;
}

void TOptionsShellForm::ApplyPages() {
  for (const TOptionsPage& page : FOptionsPages)
    if (page.Frame) page.Frame->ApplySettings();
}

void TOptionsShellForm::done(int Result) {
  if (Result == mrOk) {
    // Stays false when a page's Validate throws: the exception is reported and the dialog remains
    // open, as if the page had refused.
    bool canClose = false;
    try {
      canClose = ValidatePages();
    } catch (...) {
      HandleCurrentException();
    }
    if (!canClose) {
      // Takes back the OK result, since the dialog is not closing. The form state is likewise
      // saved only on a real close.
      SetModalResult(mrNone);
      return;
    }
  }
  FormStateStore().SaveFormState(this);
  TFormEx::done(Result);
}

// A dialog fresh from the registry has no pages yet, so this does nothing there. It matters when
// the same dialog runs again: edits left from a cancelled run are replaced by the stored settings.
void TOptionsShellForm::BeginExecute() {
  for (const TOptionsPage& page : FOptionsPages)
    if (page.Frame) page.Frame->LoadSettings();
}

bool TOptionsShellForm::EndExecute(int Result) {
  if (Result != mrOk) return false;
  // No validation here, because done lets mrOk through only after it. Settings are applied before
  // the event, so its handler finds every created page applied.
  ApplyPages();
  if (OnAfterApply) OnAfterApply(this);
  return true;
}

bool TOptionsShellForm::Execute() {
  BeginExecute();
  return EndExecute(exec());
}

// Does the work of OK but leaves the dialog open. A later Cancel does not undo what was applied
// here.
void TOptionsShellForm::ApplyClick() {
  if (!ValidatePages()) return;
  ApplyPages();
  if (OnAfterApply) OnAfterApply(this);
}

void TOptionsShellForm::LoadDefaultsClick() {
  TWaitCursorGuard hourglass;
  // OptionsForms creates every page not yet visited, so a following OK or Apply validates and
  // applies all pages, not just those the user opened.
  for (int i = 0; i < PageCount(); ++i) OptionsForms(i)->LoadDefaultSettings();
}

void TOptionsShellForm::MakeDefaultClick() {
  // Covers the pages created so far; the loop below creates the rest, which then hold freshly
  // loaded settings.
  if (!ValidatePages()) return;
  {
    // The inner block ends the hourglass before the event handler runs.
    TWaitCursorGuard hourglass;
    for (int i = 0; i < PageCount(); ++i) OptionsForms(i)->ApplySettingsAsDefault();
  }
  if (OnAfterApplyDefault) OnAfterApplyDefault(this);
}

void TOptionsShellForm::KyxStyleChanged() {
  AdjustColor(FTreePanel);
  // The tree's own window colour was resolved when it was built; it follows the panel.
  AdjustColor(FTreeView);
  AdjustColor(FPageControl);
  QPalette palette = FSplitter->palette();
  const QColor face = ColorToQColor(MapSystemColor(clBtnFace));
  palette.setColor(QPalette::Window, face);
  palette.setColor(QPalette::Button, face);
  FSplitter->setPalette(palette);
  // The splitter paints its palette's window colour across its area only with this switched on.
  FSplitter->setAutoFillBackground(true);
}

// --- TOptionsRegistry --------------------------------------------------------------------

TOptionsRegistry::TOptionsRegistry() = default;
TOptionsRegistry::~TOptionsRegistry() = default;

void TOptionsRegistry::RegisterFrame(TOptionsFrameClass FormClass) {
  if (FormClass && !FForms.contains(FormClass)) FForms.append(FormClass);
}

void TOptionsRegistry::UnregisterFrame(TOptionsFrameClass FormClass) { FForms.removeAll(FormClass); }

std::unique_ptr<TOptionsShellForm> TOptionsRegistry::BuildDialog(const QString& OptionsID) {
  TWaitCursorGuard hourglass;
  std::unique_ptr<TOptionsShellForm> dialog(TBaseForm::Create<TOptionsShellForm>());
  dialog->setWindowTitle(FFormData.Caption);
  dialog->SetHelpContext(FFormData.HelpContext);
  dialog->SetEnableDefaults(FFormData.EnableDefaults);
  dialog->LoadPages(FForms);
  if (!OptionsID.isEmpty())
    dialog->PresetPage(OptionsID);
  else if (FLastPage >= 0 && FLastPage < dialog->PageCount())
    dialog->PresetPageIndex(FLastPage);
  dialog->BeforeShowing();
  dialog->OnAfterApply = OnAfterApply;
  dialog->OnAfterApplyDefault = OnAfterApplyDefault;
  return dialog;
}

void TOptionsRegistry::FinishExecute(const TOptionsShellForm& Dialog, bool Ok) {
  // The index is -1 when a grouping node was current at OK; the next dialog then starts at the
  // first node.
  if (Ok) FLastPage = Dialog.PageIndex();
}

bool TOptionsRegistry::Execute(const QString& OptionsID) {
  std::unique_ptr<TOptionsShellForm> dialog = BuildDialog(OptionsID);
  const bool ok = dialog->Execute();
  FinishExecute(*dialog, ok);
  return ok;
}

namespace {
std::unique_ptr<TOptionsRegistry>& EnvRegistryRef() {
  // Created on the first call, and shared by the accessor and the shutdown function so that both
  // work on the same pointer.
  static std::unique_ptr<TOptionsRegistry> registry;
  return registry;
}
}  // namespace

TOptionsRegistry& EnvOptionsRegistry() {
  std::unique_ptr<TOptionsRegistry>& registry = EnvRegistryRef();
  if (!registry) {
    registry = std::make_unique<TOptionsRegistry>();
    registry->FormData().Caption = QStringLiteral("Environment options");
    registry->FormData().HelpContext = KvHelpSystem()->ConvertHelpTopic(QStringLiteral("TEnvOptionsShellForm"));
    registry->FormData().EnableDefaults = false;
  }
  return *registry;
}

// References obtained earlier become invalid. A later EnvOptionsRegistry call would build a new
// registry with no page classes registered.
void FinalizeEnvOptionsRegistry() { EnvRegistryRef().reset(); }

}  // namespace kyx
