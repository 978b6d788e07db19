#include "Platform/ToolsAPI/Host/HostDockForms.h"

#include "Platform/ToolsAPI/Host/HostCore.h"

#include <algorithm>

#include <QActionEvent>
#include <QFrame>
#include <QMenu>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace kyx::ota::host {

void SetIDEClass(QObject* Object, const QString& ClassNames, const QString& TypeName) {
  Object->setProperty(IDEClassNamesProperty, ClassNames);
  if (!TypeName.isEmpty()) Object->setProperty(IDETypeNameProperty, TypeName);
}

// The tool bar's rows.

THostToolRows::THostToolRows(QToolBar* Source, QWidget* Parent) : QWidget(Parent), FSource(Source) {
  setObjectName(QStringLiteral("ToolBarRows"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  Source->installEventFilter(this);
  Rebuild();
}

QWidget* THostToolRows::ButtonOf(const QAction* Action) const {
  for (const auto& [Each, Button] : FButtons)
    if (Each == Action) return Button;
  return nullptr;
}

bool THostToolRows::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FSource) {
    switch (Event->type()) {
      case QEvent::ActionAdded:
        Rebuild();
        break;
      case QEvent::ActionRemoved:
        // On the next turn: an action being destroyed is still taking itself out of its buttons.
        if (!FRebuildPending) {
          FRebuildPending = true;
          QTimer::singleShot(0, this, [this] {
            FRebuildPending = false;
            Rebuild();
          });
        }
        break;
      case QEvent::ActionChanged:
        // Shown or hidden: the rows change.
        updateGeometry();
        Place();
        setVisible(std::any_of(FButtons.begin(), FButtons.end(),
                               [](const auto& Each) { return Each.first && Each.first->isVisible() && !Each.first->isSeparator(); }));
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

void THostToolRows::Rebuild() {
  for (const auto& Each : FButtons) delete Each.second;
  FButtons.clear();
  bool Any = false;
  for (QAction* Action : FSource->actions()) {
    QWidget* Button = nullptr;
    if (Action->isSeparator()) {
      auto* Line = new QFrame(this);
      Line->setFrameShape(QFrame::VLine);
      Line->setFrameShadow(QFrame::Sunken);
      Line->setFixedWidth(6);
      Button = Line;
    } else {
      auto* Tool = new QToolButton(this);
      Tool->setDefaultAction(Action);
      Tool->setAutoRaise(true);
      Tool->setToolButtonStyle(FSource->toolButtonStyle());
      Tool->setIconSize(FSource->iconSize());
      Tool->setFocusPolicy(Qt::NoFocus);
      Button = Tool;
      Any = Any || Action->isVisible();
    }
    FButtons.append({Action, Button});
  }
  updateGeometry();
  Place();
  setVisible(Any);
}

int THostToolRows::Arrange(int Width, bool Place) const {
  constexpr int Margin = 2;
  int X = Margin;
  int Y = Margin;
  int RowHeight = 0;
  bool RowStart = true;
  for (const auto& [Action, Button] : FButtons) {
    const bool Shown = Action && Action->isVisible();
    if (Place) Button->setVisible(Shown);
    if (!Shown) continue;
    const QSize Size = Button->sizeHint();
    // A separator does not start a row.
    if (Action->isSeparator() && RowStart) {
      if (Place) Button->hide();
      continue;
    }
    if (!RowStart && X + Size.width() > Width - Margin) {
      X = Margin;
      Y += RowHeight;
      RowHeight = 0;
      RowStart = true;
      if (Action->isSeparator()) {
        if (Place) Button->hide();
        continue;
      }
    }
    if (Place) Button->setGeometry(X, Y, Size.width(), Size.height());
    X += Size.width();
    RowHeight = std::max(RowHeight, Size.height());
    RowStart = false;
  }
  return Y + RowHeight + Margin;
}

QSize THostToolRows::sizeHint() const {
  // One row when the width allows it.
  int Width = 4;
  for (const auto& [Action, Button] : FButtons)
    if (Action && Action->isVisible()) Width += Button->sizeHint().width();
  return {Width, Arrange(width() > 0 ? width() : Width, false)};
}

QSize THostToolRows::minimumSizeHint() const {
  // The widest button in one row: the height of the rows the present width needs is the
  // minimum height Place sets.
  int Width = 0;
  int Height = 0;
  for (const auto& [Action, Button] : FButtons)
    if (Action && Action->isVisible() && !Action->isSeparator()) {
      Width = std::max(Width, Button->sizeHint().width());
      Height = std::max(Height, Button->sizeHint().height());
    }
  return {Width + 4, Height + 4};
}

void THostToolRows::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  Place();
}

void THostToolRows::Place() {
  const int Height = Arrange(width(), true);
  if (minimumHeight() != Height) setMinimumHeight(Height);
}

// The dock form.

THostDockForm::THostDockForm(const std::shared_ptr<THostCore>& Core, const QString& Identifier, const QString& Caption)
    : FCore(Core), FIdentifier(Identifier) {
  SetIDEClass(this, QStringLiteral("TOTADockForm TDockableForm"), QStringLiteral("OTADockableForm.TOTADockForm"));
  setObjectName(Identifier);
  setWindowTitle(Caption);
  // Docked, the form still paints its own background (the theme's), not its dock host's.
  setAutoFillBackground(true);
  FLayout = new QVBoxLayout(this);
  FLayout->setContentsMargins(0, 0, 0, 0);
  FLayout->setSpacing(0);
  // The tool bar the add-in fills stays hidden: its buttons show in rows.
  FToolBar = new QToolBar(this);
  FToolBar->setObjectName(QStringLiteral("ToolBar1"));
  FToolBar->hide();
  FLayout->addWidget(FToolBar);
  FToolRows = new THostToolRows(FToolBar, this);
  FLayout->addWidget(FToolRows);
  FPopupMenu = new QMenu(this);
  FPopupMenu->setObjectName(QStringLiteral("PopupMenu1"));
  resize(360, 260);
}

THostDockForm::~THostDockForm() {
  // A visible form is hidden before it goes.
  if (FShown) {
    FShown = false;
    Fire(FOnHide, "OnHide");
  }
  // The frame (a child) goes after this, with the widget.
  Fire(FOnDestroy, "OnDestroy");
  if (const auto Core = FCore.lock()) Core->Journal << QStringLiteral("Dock destroyed %1").arg(FIdentifier);
}

void THostDockForm::ShowForm() {
  if (const auto Core = FCore.lock()) Core->Count(QStringLiteral("dock form shows"));
  show();
  raise();
}

void THostDockForm::SetFrame(QWidget* Frame) {
  FFrame = Frame;
  if (Frame == nullptr) return;
  if (Frame->parentWidget() != this) Frame->setParent(this);
  FLayout->addWidget(Frame, 1);
  Frame->show();
}

void THostDockForm::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  if (Event->spontaneous() || FShown) return;
  FShown = true;
  Fire(FOnShow, "OnShow");
}

void THostDockForm::hideEvent(QHideEvent* Event) {
  QWidget::hideEvent(Event);
  if (Event->spontaneous() || !FShown) return;
  FShown = false;
  Fire(FOnHide, "OnHide");
}

void THostDockForm::Activated() { Fire(FOnActivate, "OnActivate"); }

void THostDockForm::changeEvent(QEvent* Event) {
  QWidget::changeEvent(Event);
  if (Event->type() == QEvent::ActivationChange && isWindow() && isActiveWindow()) Activated();
}

void THostDockForm::Fire(const TOTANotifyEvent& Handler, const char* What) {
  const auto Core = FCore.lock();
  if (Core) Core->Journal << QStringLiteral("Dock %1 %2").arg(QLatin1String(What), FIdentifier);
  if (!Handler) return;
  // A copy: the handler may replace itself.
  const TOTANotifyEvent Call = Handler;
  if (Core) Core->Deliver(QLatin1String(What), [&] { Call(this); });
  else {
    try {
      Call(this);
    } catch (...) {
    }
  }
}

// The tab dock host.

THostTabDockHost::THostTabDockHost(const QString& Name) {
  SetIDEClass(this, QStringLiteral("TTabDockHostForm"), QStringLiteral("TabDockHostForm.TTabDockHostForm"));
  setObjectName(Name);
  setWindowTitle(Name);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  FTabs = new QTabWidget(this);
  FTabs->setTabPosition(QTabWidget::South);
  FTabs->setTabsClosable(true);
  FTabs->setDocumentMode(true);
  // In a narrow pane the captions are shortened before the tabs scroll; each tab's tip gives
  // its whole caption.
  FTabs->setElideMode(Qt::ElideRight);
  FTabs->tabBar()->installEventFilter(this);
  Layout->addWidget(FTabs);
  resize(420, 300);
  connect(FTabs, &QTabWidget::tabCloseRequested, this, [this](int Index) { CloseClient(FTabs->widget(Index)); });
  connect(FTabs, &QTabWidget::currentChanged, this, [this](int Index) {
    if (FDocking) return;
    if (auto* Form = qobject_cast<THostDockForm*>(FTabs->widget(Index))) Form->Activated();
  });
}

bool THostTabDockHost::eventFilter(QObject* Watched, QEvent* Event) {
  // Tabs that scrolled while the bar was narrow keep their offset once it is wide enough for
  // all of them, and show the first ones cut: laid out anew from the first tab, the current
  // one in sight.
  if (Watched == FTabs->tabBar() && Event->type() == QEvent::Resize) ResetTabScroll();
  return QWidget::eventFilter(Watched, Event);
}

void THostTabDockHost::ResetTabScroll() {
  if (FResettingScroll) return;
  const QScopedValueRollback<bool> Resetting(FResettingScroll, true);
  QTabBar* Bar = FTabs->tabBar();
  Bar->setUsesScrollButtons(false);
  Bar->setUsesScrollButtons(true);
}

void THostTabDockHost::ShowDockClient(QWidget* Client) {
  if (Client == nullptr || FTabs->indexOf(Client) < 0) return;
  if (FTabs->currentWidget() != Client) {
    FTabs->setCurrentWidget(Client);  // activates it
  } else if (auto* Form = qobject_cast<THostDockForm*>(Client)) {
    Form->Activated();
  }
}

void THostTabDockHost::Dock(THostDockForm* Form) {
  const int Current = FTabs->currentIndex();
  FDocking = true;
  const int Index = FTabs->addTab(Form, Form->windowTitle());
  FTabs->setTabToolTip(Index, Form->windowTitle().trimmed());
  if (Current >= 0) FTabs->setCurrentIndex(Current);
  FDocking = false;
  ResetTabScroll();
}

bool THostTabDockHost::CloseClient(QWidget* Client) {
  const int Index = Client != nullptr ? FTabs->indexOf(Client) : -1;
  if (Index < 0) return false;
  // Hidden first (the form's OnHide), then out of the host as a window of its own.
  Client->hide();
  FTabs->removeTab(Index);
  Client->setParent(nullptr, Client->windowFlags() | Qt::Window);
  if (FTabs->count() == 0) Q_EMIT Emptied();
  return true;
}

QWidget* THostTabDockHost::CurrentClient() const { return FTabs->currentWidget(); }

// The editor dock panel.

THostEditorDockPanel::THostEditorDockPanel(QWidget* Parent) : QWidget(Parent) {
  SetIDEClass(this, QStringLiteral("TEditorDockPanel"));
  setObjectName(QStringLiteral("EditorDockPanel"));
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
}

void THostEditorDockPanel::Dock(QWidget* Form) {
  Form->setParent(this);
  layout()->addWidget(Form);
  Form->show();
}

}  // namespace kyx::ota::host
