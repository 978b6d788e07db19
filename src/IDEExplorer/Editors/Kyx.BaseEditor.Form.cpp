/*
 * Runs a tabbed OK/Cancel dialog around an editor page from CreateEditorFrame, with documentation
 * and creational wizard pages made by replaceable factories, and keeps a registry of forms by
 * class. SetCodeItem comes first and loads the settings; Execute then shows the dialog, done
 * validates while it is still open, and EndExecute applies the settings after it has closed and
 * lets go of the item. FSelectedTabIndex decides which page shows and the tab bar follows it, with
 * FInternalTabChange marking the form's own changes to the bar. The registry exists only between
 * InitializeEntityEditors and FinalizeEntityEditors.
 */
#include "IDEExplorer/Editors/Kyx.BaseEditor.Form.h"

#include "Controls/KindBtns.h"
#include "World/AppExceptions.h"
#include "World/FormStates.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTabBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace kyx {

namespace {

// A function-local static is built at the first call, so a factory can be set during static
// initialisation of another unit. It is empty until one is set, and DocFrame then makes no page.
TEditorDocFrameFactory& DocFrameFactory() {
  static TEditorDocFrameFactory factory;
  return factory;
}

TEditorCreationalFrameFactory& CreationalFrameFactory() {
  static TEditorCreationalFrameFactory factory;
  return factory;
}

// Handed out by reference so that the start and stop functions can fill and empty the pointer
// itself. It is null before the first start and after a stop.
std::unique_ptr<TEditorFormRegistry>& Registry() {
  static std::unique_ptr<TEditorFormRegistry> registry;
  return registry;
}

const QStringView SDummyTab = u" <dummy> ";
const QStringView SDocumentationTab = u" Documentation ";
const QStringView SCreationalWizardTab = u" Creational Wizard ";
const QStringView SCreationalWizard = u"Creational Wizard";
const QStringView SEditorsNotStarted = u"The entity editors are not started";

// Positions on the tab bar and values of FSelectedTabIndex alike. EnsureTabs appends in this
// order, so a tab that is not wanted is hidden, not left out, when a later one is needed.
enum : int { TabEditor = 0, TabDoc = 1, TabCreate = 2 };

QVBoxLayout* FillingLayout(QWidget* Panel) {
  auto* layout = new QVBoxLayout(Panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

void FocusControl(QWidget* Control) {
  if (Control && Control->isEnabled() && Control->focusPolicy() != Qt::NoFocus) Control->setFocus(Qt::OtherFocusReason);
}

}  // namespace

// Hands back the factory that was set before, so that a caller can put it back. A page that a form
// has made already is not replaced.
TEditorDocFrameFactory SetEditorDocFrameFactory(TEditorDocFrameFactory Factory) {
  return std::exchange(DocFrameFactory(), std::move(Factory));
}

TEditorCreationalFrameFactory SetEditorCreationalFrameFactory(TEditorCreationalFrameFactory Factory) {
  return std::exchange(CreationalFrameFactory(), std::move(Factory));
}

// --- the shell --------------------------------------------------------------------------------

TBaseEditorForm::TBaseEditorForm(QWidget* AOwner)
    : TBaseForm(AOwner),
      FPnlBottom(new QWidget(this)),
      FOKBtn(new TKindButton(FPnlBottom)),
      FCancelBtn(new TKindButton(FPnlBottom)),
      FPnlMain(new QWidget(this)),
      FTabMain(new QTabBar(FPnlMain)),
      FPnlContainer(new QWidget(FPnlMain)),
      FPnlEditor(new QWidget(FPnlContainer)),
      FPnlDoc(new QWidget(FPnlContainer)),
      FPnlCreate(new QWidget(FPnlContainer)) {
  setObjectName(QStringLiteral("BaseEditorForm"));
  setWindowTitle(QStringLiteral("BaseEditorForm"));
  QFont formFont(QStringLiteral("Segoe UI"));
  formFont.setPixelSize(12);
  setFont(formFont);
  FPnlBottom->setObjectName(QStringLiteral("pnlBottom"));
  FOKBtn->setObjectName(QStringLiteral("OKBtn"));
  FOKBtn->SetKind(bkOK);
  FCancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  FCancelBtn->SetKind(bkCancel);
  FPnlMain->setObjectName(QStringLiteral("pnlMain"));
  FTabMain->setObjectName(QStringLiteral("tabMain"));
  FTabMain->setFocusPolicy(Qt::NoFocus);
  FTabMain->setExpanding(false);
  FTabMain->setDrawBase(false);
  // Added before currentChanged is connected below, so this first tab does not reach
  // TabBarChanged.
  FTabMain->addTab(SDummyTab.toString());
  FPnlContainer->setObjectName(QStringLiteral("pnlContainer"));
  FPnlEditor->setObjectName(QStringLiteral("pnlEditor"));
  FPnlDoc->setObjectName(QStringLiteral("pnlDoc"));
  FPnlCreate->setObjectName(QStringLiteral("pnlCreate"));
  FPnlDoc->hide();
  FPnlCreate->hide();
  FEditorLayout = FillingLayout(FPnlEditor);
  FillingLayout(FPnlDoc);
  FillingLayout(FPnlCreate);

  // The page scrolls where the screen is lower than the page (the method dialog on a laptop);
  // elsewhere the area is exactly the page, without a frame or scroll bars.
  FEditorScroll = new QScrollArea(FPnlContainer);
  FEditorScroll->setObjectName(QStringLiteral("EditorScroll"));
  FEditorScroll->setFrameShape(QFrame::NoFrame);
  FEditorScroll->setWidgetResizable(true);
  // The scroll area takes the panel over as a child of its viewport; the panel given to it in the
  // initialiser list was only its first parent.
  FEditorScroll->setWidget(FPnlEditor);
  // Where the page scrolls up and down, the area widens by the scroll bar, so that the page
  // does not scroll sideways as well.
  FEditorScroll->verticalScrollBar()->parentWidget()->installEventFilter(this);
  // The editor page goes first when the form is destroyed, as before it scrolled: it lets go of
  // the creational page it works with.
  for (QWidget* later : {FPnlDoc, FPnlCreate}) {
    later->setParent(nullptr);
    later->setParent(FPnlContainer);
  }
  // Explicitly hidden children stay hidden when their parent is shown. TabIndexChanged is what
  // brings these panels up.
  FPnlDoc->hide();
  FPnlCreate->hide();
  auto* container = FillingLayout(FPnlContainer);
  container->addWidget(FEditorScroll, 1);
  container->addWidget(FPnlDoc, 1);
  container->addWidget(FPnlCreate, 1);

  auto* main = new QVBoxLayout(FPnlMain);
  main->setContentsMargins(0, 4, 0, 0);
  main->setSpacing(0);
  main->addWidget(FTabMain);
  main->addWidget(FPnlContainer, 1);

  FPnlBottom->setFixedHeight(31);
  auto* bottom = new QHBoxLayout(FPnlBottom);
  bottom->setContentsMargins(3, 3, 3, 3);
  bottom->addStretch(1);
  bottom->addWidget(FOKBtn);
  bottom->addWidget(FCancelBtn);

  auto* form = new QVBoxLayout(this);
  form->setContentsMargins(0, 0, 0, 0);
  form->setSpacing(0);
  form->addWidget(FPnlMain, 1);
  form->addWidget(FPnlBottom);
  resize(547, 373);

  connect(FTabMain, &QTabBar::currentChanged, this, GuardedSlot([this](int Index) { TabBarChanged(Index); }));
}

// hideEvent normally takes the filter off the application; this covers a form destroyed while the
// filter is still installed.
TBaseEditorForm::~TBaseEditorForm() {
  if (FKeyFilterInstalled) qApp->removeEventFilter(this);
}

// typeid of the object gives its run-time class, so each derived form class has its stored state
// under its own name.
QString TBaseEditorForm::StateName() const { return PlainClassName(typeid(*this)); }

// The page has to exist before Initialize is called on it, and LoadState runs last, on an
// initialised page with the first tab selected.
void TBaseEditorForm::FormCreate() {
  FormStateStore().GetFormState(this, StateName());
  EditorFrame();
  FEditorFrame->Initialize();
  SetSelectedTabIndex(0);
  LoadState();
}

// The item is stored before loading, and the tabs are updated after it because title and captions
// are read from the page. Null clears the settings and leaves the tabs as they are. The form does
// not delete the item it held.
void TBaseEditorForm::SetCodeItem(TEditable* Value) {
  FCodeItem = Value;
  if (!Value) {
    ClearSettings();
    return;
  }
  LoadSettings();
  UpdateTabs();
}

// Makes the page at the first call and returns the same one afterwards. CreateEditorFrame must
// return a page: the layout step uses it without a test for null.
TBaseEditorFrame* TBaseEditorForm::EditorFrame() {
  if (!FEditorFrame) {
    EnsureTabs(1);
    FEditorFrame = CreateEditorFrame(FPnlEditor);
    InitEditorFrameLayout();
  }
  return FEditorFrame;
}

void TBaseEditorForm::InitEditorFrameLayout() {
  FEditorFrame->setParent(FPnlEditor);
  // A page that never got a size of its own takes the size its layout asks for.
  if (!FEditorFrame->testAttribute(Qt::WA_Resized)) FEditorFrame->resize(FEditorFrame->sizeHint());
  // The page is placed by hand and is not in the layout yet, so it keeps its own size until
  // AdjustFormSize has measured it.
  FEditorFrame->move(0, 0);
  FEditorFrame->installEventFilter(this);
  FEditorFrame->show();
  ApplyTheme();
}

// Returns nullptr without a factory, and also when the factory makes nothing; in the latter case
// the next call asks the factory again. Callers have to test the result.
TEditorDocFrame* TBaseEditorForm::DocFrame() {
  if (!FDocFrame && DocFrameFactory()) {
    EnsureTabs(1);
    FDocFrame = DocFrameFactory()(FPnlDoc);
    if (!FDocFrame) return nullptr;
    FDocFrame->setParent(FPnlDoc);
    FPnlDoc->layout()->addWidget(FDocFrame);
    // Macros in the documentation are resolved by the editor page. The page is looked up at each
    // call, and the answer is false while there is none.
    FDocFrame->OnResolveMacro = [this](const QString& Macro, QString& Value) {
      return FEditorFrame && FEditorFrame->ResolveDocMacro(Macro, Value);
    };
    EnsureTabs(2);
    // EnsureTabs sets the visibility only for a tab it adds. If the wizard page came first, the
    // documentation tab exists already, hidden, and has to be shown here.
    FTabMain->setTabVisible(TabDoc, true);
  }
  return FDocFrame;
}

// Works like DocFrame, but its tab needs the two before it. On a form with only the editor tab, a
// hidden documentation tab is added at 1 and the wizard's tab at 2.
TEditorCreationalFrame* TBaseEditorForm::CreationalWizardFrame() {
  if (!FCreationalWizardFrame && CreationalFrameFactory()) {
    EnsureTabs(2);
    FCreationalWizardFrame = CreationalFrameFactory()(FPnlCreate);
    if (!FCreationalWizardFrame) return nullptr;
    FCreationalWizardFrame->setParent(FPnlCreate);
    FPnlCreate->layout()->addWidget(FCreationalWizardFrame);
    EnsureTabs(3);
  }
  return FCreationalWizardFrame;
}

void TBaseEditorForm::LoadDocumentation() {
  if (TEditorDocFrame* doc = DocFrame()) doc->LoadDocumentation(FCodeItem);
}

// An empty title or caption leaves the one shown before. The wizard is read from the field, not
// through CreationalWizardFrame, so that updating the tabs does not create the page.
void TBaseEditorForm::UpdateTabs() {
  if (!FEditorFrame) return;
  if (!FEditorFrame->Title().isEmpty()) setWindowTitle(FEditorFrame->Title());
  if (!FEditorFrame->Caption().isEmpty()) SetEditorCaption(FEditorFrame->Caption());
  if (FCreationalWizardFrame) {
    if (FCreationalWizardFrame->Available())
      SetCreationalWizardCaption(SCreationalWizard.toString());
    else
      SetCreationalWizardCaption(QString());
  }
}

// Only appends, and does nothing when Count tabs are there. Adding a tab can make the bar report a
// current tab; the flag keeps TabBarChanged from acting on it. The flag's former value is put
// back, not false, so that nested calls work.
void TBaseEditorForm::EnsureTabs(int Count) {
  const bool wasInternal = std::exchange(FInternalTabChange, true);
  while (FTabMain->count() < Count) {
    const int index = FTabMain->count();
    if (index == TabEditor) {
      FTabMain->addTab(SDummyTab.toString());
    } else if (index == TabDoc) {
      FTabMain->addTab(SDocumentationTab.toString());
      // Without a documentation page its tab stays out of sight.
      FTabMain->setTabVisible(TabDoc, FDocFrame != nullptr);
    } else {
      FTabMain->addTab(SCreationalWizardTab.toString());
    }
  }
  FInternalTabChange = wasInternal;
}

// The selection leaves the tabs that go before they are removed, so the page shown still has a
// tab. With Index 2 and the wizard selected, the form goes to tab 0 first, without asking
// CanChangeTab.
void TBaseEditorForm::RemoveTabsFrom(int Index) {
  if (FSelectedTabIndex >= Index) SetSelectedTabIndex(0);
  const bool wasInternal = std::exchange(FInternalTabChange, true);
  while (FTabMain->count() > Index) FTabMain->removeTab(FTabMain->count() - 1);
  FInternalTabChange = wasInternal;
  UpdateTabIndex();
}

int TBaseEditorForm::LastTabIndex() const { return FTabMain->count() - 1; }

// Trims off the blanks that SetTabCaption puts around the text, so a caption set as "Method" is
// kept as " Method " and read back as "Method". An index outside the bar gives an empty string.
QString TBaseEditorForm::TabCaption(int Index) const {
  if (Index < 0 || Index >= FTabMain->count()) return QString();
  return FTabMain->tabText(Index).trimmed();
}

void TBaseEditorForm::SetTabCaption(int Index, const QString& Value) {
  if (Index < 0 || Index >= FTabMain->count()) return;
  FTabMain->setTabText(Index, u' ' + Value + u' ');
}

void TBaseEditorForm::SetEditorCaption(const QString& Value) {
  EnsureTabs(1);
  SetTabCaption(TabEditor, Value);
}

// An empty value removes the tab but keeps the wizard page object, so a later caption brings the
// tab back with the same page.
void TBaseEditorForm::SetCreationalWizardCaption(const QString& Value) {
  if (Value.isEmpty()) {
    RemoveTabsFrom(TabCreate);
    return;
  }
  EnsureTabs(3);
  SetTabCaption(TabCreate, Value);
}

// The index is stored first: TabIndexChanged reads it, and the bar's signal is then ignored as no
// change. CanChangeTab is not asked here; the callers that act for the user ask it before.
void TBaseEditorForm::SetSelectedTabIndex(int Value) {
  if (Value == FSelectedTabIndex) return;
  FSelectedTabIndex = Value;
  TabIndexChanged();
  UpdateTabIndex();
}

// Makes the bar agree with FSelectedTabIndex. A selected index for which the bar has no tab yet is
// left alone.
void TBaseEditorForm::UpdateTabIndex() {
  if (FTabMain->currentIndex() == FSelectedTabIndex || FSelectedTabIndex >= FTabMain->count()) return;
  const bool wasInternal = std::exchange(FInternalTabChange, true);
  FTabMain->setCurrentIndex(FSelectedTabIndex);
  FInternalTabChange = wasInternal;
}

// Reacts to the user's choice only. Skipped are the form's own changes, -1 from a bar without a
// current tab, and the tab that is selected already.
void TBaseEditorForm::TabBarChanged(int Index) {
  if (FInternalTabChange || Index < 0 || Index == FSelectedTabIndex) return;
  if (!CanChangeTab()) {
    // The tab control changes before it tells: a refused change is taken back.
    UpdateTabIndex();
    return;
  }
  SetSelectedTabIndex(Index);
}

void TBaseEditorForm::TabIndexChanged() {
  // Painting is off while the panels change over, so that no state with two pages or none is
  // drawn.
  setUpdatesEnabled(false);
  FEditorScroll->setVisible(FSelectedTabIndex == TabEditor);
  FPnlEditor->setVisible(FSelectedTabIndex == TabEditor);
  FPnlDoc->setVisible(FSelectedTabIndex == TabDoc);
  FPnlCreate->setVisible(FSelectedTabIndex == TabCreate);
  setUpdatesEnabled(true);
  switch (FSelectedTabIndex) {
    case TabEditor:
      if (FEditorFrame) FocusControl(FEditorFrame->ActiveControl());
      break;
    case TabDoc:
      if (FDocFrame) FocusControl(FDocFrame->DocMemo());
      break;
    case TabCreate:
      if (FCreationalWizardFrame) {
        // The wizard is told each time its tab is selected, before its constructor list gets the
        // focus, as the editor page may have been changed in between.
        FCreationalWizardFrame->SignatureChanged(false);
        FocusControl(FCreationalWizardFrame->ConstructorCombo());
      }
      break;
    default:
      break;
  }
}

// Walks the tabs in a circle and skips hidden ones. With three tabs, documentation hidden and tab
// 0 selected, step 1 meets the hidden tab 1 and step 2 selects tab 2. The last step comes back to
// the present tab, so the search ends.
void TBaseEditorForm::SelectNextTab() {
  if (!CanChangeTab()) return;
  const int count = FTabMain->count();
  for (int step = 1; step <= count; ++step) {
    const int index = (FSelectedTabIndex + step) % count;
    if (FTabMain->isTabVisible(index)) {
      SetSelectedTabIndex(index);
      return;
    }
  }
}

void TBaseEditorForm::SelectPrevTab() {
  if (!CanChangeTab()) return;
  const int count = FTabMain->count();
  for (int step = 1; step <= count; ++step) {
    // The remainder of a negative number is negative or zero in C++, so count is added before the
    // second remainder. From tab 0 of 3, step 1 gives -1, then 2, the last tab.
    const int index = ((FSelectedTabIndex - step) % count + count) % count;
    if (FTabMain->isTabVisible(index)) {
      SetSelectedTabIndex(index);
      return;
    }
  }
}

// Adds to the page's size whatever the form needs around it. With a page 600 wide in a form of 547
// whose area is also 547, the form should be 600 wide; with a page 400 high, a form of 373 and a
// panel of 310, it should be 463 high.
void TBaseEditorForm::AdjustFormSize() {
  if (!FEditorFrame) return;
  // The page's panel may be wider than the area it scrolls in: the form's width is measured
  // against the area. Its height is measured against the panel: while the tabs change, the area
  // shares the form's height with the page that goes, and the form would grow by that page.
  const QSize wanted(FEditorFrame->width() + width() - FEditorScroll->width(),
                     FEditorFrame->height() + height() - FPnlEditor->height());
  if (wanted != size()) {
    if (FAlwaysAdjustToEditorFrame)
      resize(wanted);
    else if (width() < wanted.width() || height() < wanted.height())
      // Growing only: a dimension that is large enough already stays.
      resize(size().expandedTo(wanted));
  }
  // Once measured, the page joins the layout and follows the panel's size. With
  // FAlwaysAdjustToEditorFrame it stays out, because there the page's size drives the form's and a
  // layout would drive it the other way. The test for its index keeps it from being added again.
  if (!FAlwaysAdjustToEditorFrame && FEditorLayout->indexOf(FEditorFrame) < 0) FEditorLayout->addWidget(FEditorFrame);
  if (auto* edit = qobject_cast<QLineEdit*>(focusWidget())) edit->selectAll();
}

// The editor page is saved first; if it raises, neither documentation nor wizard data is saved.
// Those two pages are saved only if they were made, and are not created for it.
void TBaseEditorForm::ApplySettings() {
  EditorFrame()->ApplySettings();
  if (FDocFrame) FDocFrame->SaveDocumentation(FCodeItem);
  if (FCreationalWizardFrame) FCreationalWizardFrame->SaveWizardData();
}

void TBaseEditorForm::KyxStyleChanged() {
  TBaseForm::KyxStyleChanged();
  AdjustColor(FPnlMain);
  AdjustColor(FPnlContainer);
  FPnlMain->update();
  UpdateTabIndex();
}

void TBaseEditorForm::DoShow() {
  TBaseForm::DoShow();
  SetSelectedTabIndex(0);
  // SetSelectedTabIndex returns early when tab 0 is selected already and then sets no focus, so it
  // is set here too.
  if (FEditorFrame) FocusControl(FEditorFrame->ActiveControl());
  if (!FKeyFilterInstalled) {
    // Key events go to the widget with the focus, not to the form, so the filter sits on the
    // application. The flag keeps it to one installation for each showing.
    qApp->installEventFilter(this);
    FKeyFilterInstalled = true;
  }
  // Sized before it is shown, so that it is placed on the screen at its size, and once more
  // when it is on screen.
  GuardedCall([this] { AdjustFormSize(); });
  // The form is the timer's context object, so the call is dropped if the form is destroyed first.
  QTimer::singleShot(0, this, [this] { GuardedCall([this] { AdjustFormSize(); }); });
}

void TBaseEditorForm::hideEvent(QHideEvent* Event) {
  if (FKeyFilterInstalled) {
    qApp->removeEventFilter(this);
    FKeyFilterInstalled = false;
  }
  TBaseForm::hideEvent(Event);
}

bool TBaseEditorForm::HandleTabKey(QKeyEvent* Event) {
  const Qt::KeyboardModifiers modifiers = Event->modifiers() & ~Qt::KeypadModifier;
  const int key = Event->key();
  if (key == Qt::Key_Tab && modifiers == Qt::ControlModifier) {
    SelectNextTab();
    return true;
  }
  // Shift+Tab arrives as Backtab.
  if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
    SelectPrevTab();
    return true;
  }
  return false;
}

// Widens the form by what the viewport lacks for the page. With a page that needs 547 and a
// viewport of 530 beside the bar, the form grows by 17. It does not narrow the form, and does
// nothing while the bar is hidden.
void TBaseEditorForm::FitScrollWidth() {
  const QScrollBar* bar = FEditorScroll->verticalScrollBar();
  if (!bar->isVisibleTo(FEditorScroll)) return;
  const int page = std::max(FPnlEditor->minimumSizeHint().width(), FPnlEditor->minimumWidth());
  const int missing = page - FEditorScroll->viewport()->width();
  // The base form keeps the wider form inside the screen.
  if (missing > 0) resize(width() + missing, height());
}

// Serves three installations: the scroll bar's container from the constructor, the editor page
// from InitEditorFrameLayout, and the application while the form is shown. Events it does not
// consume go on to the base form.
bool TBaseEditorForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FEditorScroll->verticalScrollBar()->parentWidget() &&
      Event->type() == QEvent::Show)
    // Once the area has placed its viewport beside the bar.
    QTimer::singleShot(0, this, [this] { GuardedCall([this] { FitScrollWidth(); }); });
  if (Watched == FEditorFrame && Event->type() == QEvent::Resize && FAlwaysAdjustToEditorFrame) {
    GuardedCall([this] { AdjustFormSize(); });
  } else if (Event->type() == QEvent::KeyPress || Event->type() == QEvent::ShortcutOverride) {
    // The form's key preview: the keys of its own widgets only.
    auto* widget = qobject_cast<QWidget*>(Watched);
    // An application filter sees the events of other windows as well, so a widget must belong to
    // this form. Widgets in a dialog opened above it have another window.
    if (widget && widget->window() == this && isVisible()) {
      auto* key = static_cast<QKeyEvent*>(Event);
      if (Event->type() == QEvent::ShortcutOverride) {
        // Claim the tab keys so that no shortcut takes them first.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))) {
          // Accepting the override makes Qt send the key as an ordinary KeyPress, which comes back
          // to this filter and reaches HandleTabKey.
          key->accept();
          return true;
        }
      } else {
        // Set only when HandleTabKey returns; until then the key counts as not handled and is
        // passed on.
        bool handled = false;
        GuardedCall([&] { handled = HandleTabKey(key); });
        if (handled) return true;
      }
    }
  }
  return TBaseForm::eventFilter(Watched, Event);
}

bool TBaseEditorForm::BeginExecute() { return FCodeItem != nullptr; }

// Returns true only for OK with settings applied. The settings are applied while the code item is
// still set, since saving the documentation needs it.
bool TBaseEditorForm::EndExecute(int Result) {
  const bool ok = Result == mrOk;
  try {
    if (ok) ApplySettings();
  } catch (...) {
    // The same cleaning up as on the normal way out, done before the exception passes on, so that
    // the form can be executed again without the old item or result.
    SetCodeItem(nullptr);
    SetModalResult(mrNone);
    throw;
  }
  SetCodeItem(nullptr);
  SetModalResult(mrNone);
  return ok;
}

// Returns false without showing the dialog when no code item is set.
bool TBaseEditorForm::Execute() {
  if (!BeginExecute()) return false;
  return EndExecute(exec());
}

// OK closes the dialog only if Validate returns; otherwise the result is reset and the base is not
// called, so the dialog stays open for correction. Cancel skips the validation.
void TBaseEditorForm::done(int Result) {
  if (Result == mrOk && FCodeItem) {
    bool accepted = false;
    GuardedCall([&] {
      EditorFrame()->Validate();
      accepted = true;
    });
    if (!accepted) {
      SetModalResult(mrNone);
      return;
    }
  }
  // A maximised or minimised window is not stored, so the last normal placement is kept. Form
  // state and page state are guarded separately, so trouble with one does not keep the other from
  // being saved or the dialog from closing.
  if (windowState() == Qt::WindowNoState) GuardedCall([this] { FormStateStore().SaveFormState(this, StateName()); });
  GuardedCall([this] { SaveState(); });
  TBaseForm::done(Result);
}

// --- the cached forms -------------------------------------------------------------------------

TEditorFormRegistry::TEditorFormRegistry() = default;

TEditorFormRegistry::~TEditorFormRegistry() { FreeForms(); }

// Gives nullptr both for a class that was not added and for an entry whose form pointer is null.
TBaseEditorForm* TEditorFormRegistry::Find(const std::type_info& FormClass) const {
  const auto it = FForms.find(std::type_index(FormClass));
  return it == FForms.end() ? nullptr : it->second.data();
}

// A second form of the same class takes the entry over; the form that was there is not deleted.
void TEditorFormRegistry::Add(const std::type_info& FormClass, TBaseEditorForm* Form) {
  FForms[std::type_index(FormClass)] = Form;
}

int TEditorFormRegistry::Count() const {
  int count = 0;
  for (const auto& [formClass, form] : FForms)
    if (form) ++count;
  return count;
}

void TEditorFormRegistry::FreeForms() {
  // The map is emptied before any form is deleted, so a destructor that gets at the registry finds
  // no dying form and cannot disturb the loop.
  auto forms = std::move(FForms);
  FForms.clear();
  for (auto& [formClass, form] : forms) delete form.data();
}

// Raises EInvalidOperation while the editors are not started; EditorFormRegistryStarted lets a
// caller ask first.
TEditorFormRegistry& EditorFormRegistry() {
  if (!Registry()) throw EInvalidOperation(SEditorsNotStarted.toString());
  return *Registry();
}

bool EditorFormRegistryStarted() { return bool(Registry()); }

// A repeated call keeps the registry there is, with its forms.
void InitializeEntityEditors() {
  if (!Registry()) Registry() = std::make_unique<TEditorFormRegistry>();
}

// Deletes the registry and with it the forms in it. The pointer is null by the time their
// destructors run, so EditorFormRegistry raises if one of them calls it.
void FinalizeEntityEditors() { Registry().reset(); }

namespace {

// Runs a split button's command for a press on its arrow, which has no menu to open.
class TSplitButtonArrow : public QObject {
public:
  // The button owns the filter as its parent, so the plain pointer to it stays valid for the
  // filter's life.
  TSplitButtonArrow(QToolButton* Button, std::function<void()> OnClick) : QObject(Button), FButton(Button), FOnClick(std::move(OnClick)) {}

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched != FButton || !FButton->isEnabled()) return QObject::eventFilter(Watched, Event);
    // The second press of a quick pair arrives as a double click, so without that type every other
    // quick press would be lost.
    if (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonDblClick) {
      auto* Mouse = static_cast<QMouseEvent*>(Event);
      QStyleOptionToolButton Option;
      Option.initFrom(FButton);
      // The style sets room aside for the arrow only when the option asks for a menu button, so
      // features and subcontrols are filled in before its rectangle is requested.
      Option.features = QStyleOptionToolButton::MenuButtonPopup;
      Option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
      const QRect Arrow = FButton->style()->subControlRect(QStyle::CC_ToolButton, &Option, QStyle::SC_ToolButtonMenu, FButton);
      if (Mouse->button() == Qt::LeftButton && Arrow.contains(Mouse->position().toPoint())) {
        if (FOnClick) FOnClick();
        // The button does not see this press, so it emits no clicked signal and the command runs
        // once. A press beside the arrow goes on to the button and runs the command through
        // clicked.
        return true;
      }
    } else if (Event->type() == QEvent::KeyPress) {
      // Alt+Down, as on a drop-down.
      auto* Key = static_cast<QKeyEvent*>(Event);
      if (Key->key() == Qt::Key_Down && (Key->modifiers() & Qt::AltModifier)) {
        if (FOnClick) FOnClick();
        return true;
      }
    }
    return QObject::eventFilter(Watched, Event);
  }

private:
  QToolButton* FButton;
  std::function<void()> FOnClick;
};

}  // namespace

// To be called once for a button: a second call adds another connection, and a click would then
// run both commands. An empty OnClick is accepted and does nothing.
void MakeSplitButton(QToolButton* Button, std::function<void()> OnClick) {
  if (Button == nullptr) return;
  Button->setPopupMode(QToolButton::MenuButtonPopup);
  Button->installEventFilter(new TSplitButtonArrow(Button, OnClick));
  QObject::connect(Button, &QToolButton::clicked, Button, [OnClick] {
    if (OnClick) OnClick();
  });
}

}  // namespace kyx
