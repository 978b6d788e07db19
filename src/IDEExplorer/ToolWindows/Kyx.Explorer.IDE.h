// The explorer window: the explorer frame in an IDE tool window, kept in step with the unit in
// the active editor by its manager.
//
// The manager (TExplorerManager) links the frame, its dock form and the top-module tracker: it
// rebuilds the explorer for the current module once per burst of tracker changes (a change
// asked for while an update runs is made once, at the update's end), not at all while the
// window is hidden (tracking is off then) and once when it is shown again; it keeps each
// module's explorer state in the module-cache entry's client data, saved when the tracker
// leaves the module and loaded when it arrives. The IDE may destroy the frame or the dock form
// at any time: the manager holds both weakly and forgets either when it goes.
//
// The unit's start-up installs the two explorer hooks of Kyx.Explorer.Types: ShowExplorer
// (shows the window and answers its commands; nil before the registrar made the window) and
// ForceExplorerVisible (brings an existing dock form up, never makes one). Its shut-down
// clears them.
#pragma once

#include "Common/Kyx.Explorer.Types.h"
#include "IDEExplorer/Explorer/ExplorerFrm.h"
#include "IDEExplorer/ToolWindows/KyxToolWindows.h"
#include "OptionsModel/JarnexOpts.h"
#include "ToolsApi/OTAUtils.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace kyx {

class TExplorerModuleState;
class TJarnexOptionsObserver;
class TKyxModuleLink;
class TModuleInfo;
class TTopModuleObserver;
enum TModuleInfoState : uint8_t;

class TExplorerManager : public QObject {
public:
  // The top-module tracker and its module link must exist. The manager starts with tracking
  // off and its top-module observer first in the tracker's list.
  explicit TExplorerManager(QObject* AOwner = nullptr);
  ~TExplorerManager() override;

  // --- update batching: explorer changes asked for inside are made once, at the end ---
  void BeginUpdate() { ++FUpdateCnt; }
  void EndUpdate();
  bool IsUpdating() const { return FUpdateCnt > 0; }
  // Rebuilds the explorer for the current module now, or once the update ends.
  void DispatchExplorerChange();
  // Sets a new explorer up: fonts, tracking, waking, the loaded split, a synchronisation when
  // the module is behind; one rebuild at the end.
  void ExplorerChanged();

  // --- the dock form's events ---
  void FormActivate();
  void FormShow();
  void FormHide();

  // The tracker's module link (null without a tracker).
  TKyxModuleLink* GetModuleLink() const;
  // The explorer state in Info's client data; an object of another class there, or none, is
  // replaced by a new state. Null for no Info.
  static TExplorerModuleState* EnsureModuleState(TModuleInfo* Info);

  TKvExplorerForm* Explorer() const { return FExplorer.data(); }
  void SetExplorer(TKvExplorerForm* Value);
  QWidget* Form() const { return FForm.data(); }
  void SetForm(QWidget* Value);
  // Whether the top-module observer hears the tracker; switching it on catches up.
  bool TrackingTopModule() const;
  void SetTrackingTopModule(bool Value);
  TTopModuleObserver* TopModuleObserver() const { return FTopModuleObserver.get(); }

  // The explorer's reaction to options changes: the font (mcFont) only.
  void JarnexOptionsChanged(TJarnexOptChanges Changes);

private:
  void WireTopModuleObserver();
  void ExplorerDestroying(TObject* Sender);
  void TopModuleTrackerChange();
  void TopModuleTrackerEndEdit();
  void TopModuleTrackerModuleChanging();
  void TopModuleTrackerModuleChanged();
  void TopModuleTrackerStateChange(TModuleInfoState State);

  QPointer<TKvExplorerForm> FExplorer;
  bool FExplorerChanged = false;
  QPointer<QWidget> FForm;
  TJarnexOptionsObserver* FOptsObserver = nullptr;  // owned through the object tree
  std::unique_ptr<TTopModuleObserver> FTopModuleObserver;
  int FUpdateCnt = 0;
};

// Whether the explorer counts as synchronized in a module cache state: True for
// msSynchronized, msUnavailable and msDestroyed.
bool ExplorerSynchronizedIn(TModuleInfoState State);

class TDockableExplorer : public TDockableFormPersistent<TKvExplorerForm> {
public:
  TDockableExplorer();
  ~TDockableExplorer() override;
  // Theming and dock form class, then the manager.
  void Init() override;

  TExplorerManager* Manager() const { return FManager.get(); }

  QString GetCaption() override;
  QString GetIdentifier() override;
  void LoadWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section) override;
  void SaveWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section, bool IsProject) override;

  // Shows the window (making its dock form when needed), brings its window to the front and
  // answers the frame's commands; null when no frame exists. The answer falls silent once the
  // frame is gone.
  std::shared_ptr<IKyxExplorer> ShowExplorer();

protected:
  void FormChanged() override;
  void InternalFormActivate() override;
  void InternalFormHide() override;
  void InternalFormShow() override;
  // The inherited hooks of show and hide, the frame's settings, then the manager takes frame
  // and dock form.
  void InternalInitFrame() override;
  // Then the tracker is brought in step with the top editor at once.
  void InternalShow(bool DoCreate) override;

private:
  // The set-up of the frame made last, now instead of on the next turn; nothing when it ran.
  void SetUpFrameNow();

  std::unique_ptr<TExplorerManager> FManager;
  // The frame whose set-up ran.
  QPointer<TKvExplorerForm> FSetUpFrame;
};

class TKyxExplorer : public TKyxDockableFormRegistrar<TDockableExplorer> {};

// The unit's start-up installs ShowExplorer and ForceExplorerVisible; its shut-down clears
// them.
void KyxExplorerIDEStartUp();
void KyxExplorerIDEShutDown();

}  // namespace kyx
