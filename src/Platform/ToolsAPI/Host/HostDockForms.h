// The stand-in IDE's dock forms, tab dock hosts and the editor dock panel.
#pragma once

#include "Platform/ToolsAPI/NTAServices.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QAction;
class QTabWidget;
class QToolBar;
class QVBoxLayout;

namespace kyx::ota::host {

struct THostCore;

// Tags Object with the IDE's class names (the class first, then its ancestors) and its
// unit-qualified type name.
void SetIDEClass(QObject* Object, const QString& ClassNames, const QString& TypeName = {});

// The buttons of a tool bar in rows: as many in a row as the width takes, the rest in the rows
// below, so that every command stays within reach in a narrow pane. It follows the tool bar's
// actions (added, removed, shown, hidden) and is shown while one of them is visible.
class THostToolRows final : public QWidget {
  Q_OBJECT

 public:
  THostToolRows(QToolBar* Source, QWidget* Parent);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // The button (or separator) of Action, or null.
  QWidget* ButtonOf(const QAction* Action) const;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  void Rebuild();
  // The height the visible buttons take at Width; with Place they are moved there.
  int Arrange(int Width, bool Place) const;
  // Places the buttons at the present width and takes the height of their rows (the rows of
  // a narrower moment would make the form's window grow for good: no height for width).
  void Place();

  QToolBar* FSource;
  QList<QPair<QPointer<QAction>, QWidget*>> FButtons;
  bool FRebuildPending = false;
};

// A dock form the IDE made for a dockable form of the add-in ("TOTADockForm TDockableForm",
// type "OTADockableForm.TOTADockForm"): a tool bar, the frame, and a pop-up menu. The tool bar
// the add-in fills is shown as rows of its buttons (THostToolRows, "ToolBarRows"). Show, hide,
// close and destruction fire OnShow and OnHide (a destroyed visible form is hidden first);
// destruction then fires OnDestroy, while the frame still exists.
class THostDockForm final : public QWidget, public IKyxDockForm {
  Q_OBJECT
  Q_INTERFACES(kyx::ota::IKyxDockForm)

 public:
  THostDockForm(const std::shared_ptr<THostCore>& Core, const QString& Identifier, const QString& Caption);
  ~THostDockForm() override;

  TOTANotifyEvent OnShow() const override { return FOnShow; }
  void SetOnShow(TOTANotifyEvent Handler) override { FOnShow = std::move(Handler); }
  TOTANotifyEvent OnHide() const override { return FOnHide; }
  void SetOnHide(TOTANotifyEvent Handler) override { FOnHide = std::move(Handler); }
  TOTANotifyEvent OnDestroy() const override { return FOnDestroy; }
  void SetOnDestroy(TOTANotifyEvent Handler) override { FOnDestroy = std::move(Handler); }
  TOTANotifyEvent OnActivate() const override { return FOnActivate; }
  void SetOnActivate(TOTANotifyEvent Handler) override { FOnActivate = std::move(Handler); }
  void ShowForm() override;
  // Host side: the form became the active one (its tab the current one); fires OnActivate.
  void Activated();

  // Host side.
  const QString& Identifier() const { return FIdentifier; }
  QToolBar* ToolBar() const { return FToolBar; }
  THostToolRows* ToolRows() const { return FToolRows; }
  QMenu* PopupMenu() const { return FPopupMenu; }
  QWidget* Frame() const { return FFrame; }
  // Takes Frame into the form's client area (it is a child of the form already).
  void SetFrame(QWidget* Frame);

 protected:
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;
  // A floating form's window activated is the form activated.
  void changeEvent(QEvent* Event) override;

 private:
  void Fire(const TOTANotifyEvent& Handler, const char* What);

  std::weak_ptr<THostCore> FCore;
  QString FIdentifier;
  QToolBar* FToolBar = nullptr;
  THostToolRows* FToolRows = nullptr;
  QMenu* FPopupMenu = nullptr;
  QVBoxLayout* FLayout = nullptr;
  QPointer<QWidget> FFrame;
  TOTANotifyEvent FOnShow;
  TOTANotifyEvent FOnHide;
  TOTANotifyEvent FOnDestroy;
  TOTANotifyEvent FOnActivate;
  bool FShown = false;  // OnShow fired and OnHide not yet
};

// A tab dock host ("TTabDockHostForm"): dock forms as tabs, one visible. Each tab has a close
// button: closing a tab takes its form out of the host, hidden (it is a window of its own
// then, and ShowForm brings it up again). The form whose tab becomes the current one is
// activated.
class THostTabDockHost final : public QWidget, public IKyxTabDockHost {
  Q_OBJECT
  Q_INTERFACES(kyx::ota::IKyxTabDockHost)

 public:
  explicit THostTabDockHost(const QString& Name);
  void ShowDockClient(QWidget* Client) override;

  // Host side: docks Form as the last tab (it stays the current tab's neighbour, not current).
  void Dock(THostDockForm* Form);
  // Closes Client's tab as its close button does; False for a client the host does not hold.
  bool CloseClient(QWidget* Client);
  QTabWidget* Tabs() const { return FTabs; }
  // The dock form of the visible tab, or null.
  QWidget* CurrentClient() const;

 Q_SIGNALS:
  // The last tab was closed or taken away: the host is empty.
  void Emptied();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  // Lays the tabs out from the first one again (the current one in sight).
  void ResetTabScroll();
  QTabWidget* FTabs = nullptr;
  bool FDocking = false;  // a tab being added is no activation
  bool FResettingScroll = false;
};

// The editor's dock panel ("TEditorDockPanel"): dock forms docked beside the editor. A parent
// walk for a tab dock host ends here.
class THostEditorDockPanel final : public QWidget {
  Q_OBJECT

 public:
  explicit THostEditorDockPanel(QWidget* Parent = nullptr);
  void Dock(QWidget* Form);
};

}  // namespace kyx::ota::host
