#include "Platform/ToolsAPI/Host/HostDockForms.h"

#include "Platform/ToolsAPI/Host/HostCore.h"

#include <QMenu>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace kyx::ota::host {

void SetIDEClass(QObject* Object, const QString& ClassNames, const QString& TypeName) {
  Object->setProperty(IDEClassNamesProperty, ClassNames);
  if (!TypeName.isEmpty()) Object->setProperty(IDETypeNameProperty, TypeName);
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
  FToolBar = new QToolBar(this);
  FToolBar->setObjectName(QStringLiteral("ToolBar1"));
  FToolBar->hide();  // shown once the form gives it buttons
  FLayout->addWidget(FToolBar);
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
  if (!FToolBar->actions().isEmpty()) FToolBar->show();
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
  Layout->addWidget(FTabs);
  resize(420, 300);
  connect(FTabs, &QTabWidget::tabCloseRequested, this, [this](int Index) { CloseClient(FTabs->widget(Index)); });
  connect(FTabs, &QTabWidget::currentChanged, this, [this](int Index) {
    if (FDocking) return;
    if (auto* Form = qobject_cast<THostDockForm*>(FTabs->widget(Index))) Form->Activated();
  });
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
  FTabs->addTab(Form, Form->windowTitle());
  if (Current >= 0) FTabs->setCurrentIndex(Current);
  FDocking = false;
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
