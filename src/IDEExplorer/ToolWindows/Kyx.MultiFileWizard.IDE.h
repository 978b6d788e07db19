// The multi file wizard window: the multi file string wizard frame in an IDE tool window, its
// file list kept equal to the active project's files, and the module editor through which the
// frame opens files and runs the resource-string wizard. With it come the module editor wizard
// that shows the window and hands it its editor, and the message that carries the editor.
#pragma once

#include "Editing/ModuleEditorRef.h"
#include "Editing/ModuleEditors.h"
#include "IDEExplorer/Kyx.MultiFileWizard.Frame.h"
#include "IDEExplorer/ToolWindows/Kyx.ToolWindows.Support.h"
#include "IDEExplorer/ToolWindows/KyxToolWindows.h"
#include "Platform/Rtl/Messaging.h"
#include "ToolsApi/OTAUtils.h"

#include <QString>

class QMenu;
class QObject;
class QToolBar;

namespace kyx {

class TModuleEditor;

// Carries one module editor to the window.
class TNotifyEditorMessage : public TMessage<TModuleEditor*> {
public:
  using TMessage::TMessage;
};

// The module editor wizard of the window (Pascal only): shows the window, then hands it the
// editor the wizard runs on.
class TMultiFileStringWizard : public TModuleEditorWizard {
public:
  using TModuleEditorWizard::TModuleEditorWizard;
  static TSourceLanguages SupportedLanguages();
  void Run() override;
};

class TKyxMultiFileWizardDockableForm : public TDockableFormPersistent<TMultiFileWizardFrame> {
public:
  TKyxMultiFileWizardDockableForm();
  ~TKyxMultiFileWizardDockableForm() override;
  // Theming and dock form class, then the IDE notifier and the message subscription.
  void Init() override;

  QString GetCaption() override;
  QString GetIdentifier() override;
  QObject* GetMenuActionList() override;
  QObject* GetMenuImageList() override;
  QObject* GetToolBarActionList() override;
  QObject* GetToolBarImageList() override;
  void CustomizePopupMenu(QMenu* PopupMenu) override;
  void CustomizeToolBar(QToolBar* ToolBar) override;
  void LoadWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section) override;
  void SaveWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section, bool IsProject) override;

  // The window keeps the editor (weakly) and hands it to the frame when there is one.
  void SetEditor(TModuleEditor* Value);
  // The editor last received while it lives; null once it is gone.
  TModuleEditor* Editor() const { return FEditor.Get(); }
  // Sends the editor through the class's message manager (no sender).
  static void NotifyEditor(TModuleEditor* Editor);
  // The class's own message manager, made on first use; FinalizeMessageManager frees it.
  static TMessageManager& MessageManager();
  static void FinalizeMessageManager();

  void FileNotification(ota::TOTAFileNotification Code, const QString& FileName);
  std::int32_t NotifierID() const { return FIDENotifier.NotifierID(); }
  TProjectNotifier* ProjectNotifier() const { return FProjects.ProjectNotifier(); }

protected:
  // The frame's settings, the editor, then the active project's files; no show and hide hooks.
  void InternalInitFrame() override;

private:
  void MessageNotifyEditor(TObject* Sender, TMessageBase& M);
  void UpdateFrameSettings();

  TModuleEditorRef FEditor;
  // An editor was given (by the wizard or its notification): one that goes is not replaced by
  // the current module's.
  bool FEditorGiven = false;
  int FMessageID = 0;
  TIDENotifierLink FIDENotifier;
  TActiveProjectTracker FProjects;
};

// The registrar: the window and the wizard class are registered together; the wizard goes
// first at unregistering.
class TKyxMultiFileWizardIDE {
public:
  static void RegisterDockableForm();
  static void ShowDockableForm();
  static void UnregisterDockableForm();
  static TKyxMultiFileWizardDockableForm* Window();
};

}  // namespace kyx
