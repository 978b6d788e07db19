/*
 * Brings a module editor from the wizard to the tool window and keeps the window's file list in
 * step with the active project. Running the wizard shows the window and then sends the editor as a
 * message through a private message manager. The window, subscribed since Init, stores a weak
 * reference and passes the editor to its frame; a frame made later picks it up in
 * InternalInitFrame. Project changes arrive through the notifier and the tracker and reload the
 * files.
 */
#include "IDEExplorer/ToolWindows/Kyx.MultiFileWizard.IDE.h"

#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"

#include <QToolBar>

#include <memory>

namespace kyx {

namespace {

// Gives out the holder, not the manager, so that a caller can see whether a manager exists without
// making one. The destructor of the window depends on this.
std::unique_ptr<TMessageManager>& PrivateMessageManager() {
  static std::unique_ptr<TMessageManager> Manager;
  return Manager;
}

class TRegistrar : public TKyxDockableFormRegistrar<TKyxMultiFileWizardDockableForm> {};

}  // namespace

// === TMultiFileStringWizard =================================================================

TSourceLanguages TMultiFileStringWizard::SupportedLanguages() { return {lanPascal}; }

void TMultiFileStringWizard::Run() {
  // The window has to exist first: it subscribes in Init, and a message sent before that would
  // find no receiver.
  TKyxMultiFileWizardIDE::ShowDockableForm();
  TKyxMultiFileWizardDockableForm::NotifyEditor(Editor());
}

// === the window =============================================================================

TKyxMultiFileWizardDockableForm::TKyxMultiFileWizardDockableForm() : FProjects([this] { UpdateFrameSettings(); }) {}

TKyxMultiFileWizardDockableForm::~TKyxMultiFileWizardDockableForm() {
  // An id of 0 means that Init never subscribed. The holder is tested directly because
  // MessageManager() would make a new manager if FinalizeMessageManager had already freed the old
  // one.
  if (FMessageID != 0 && PrivateMessageManager())
    PrivateMessageManager()->Unsubscribe(typeid(TNotifyEditorMessage), FMessageID, true);
  FMessageID = 0;
  FIDENotifier.Unregister();
  FProjects.ReleaseNotifier();
}

void TKyxMultiFileWizardDockableForm::Init() {
  TDockableFormPersistent::Init();
  // No compile callback is passed, so a finished compile by itself does not reload the file list.
  FIDENotifier.Register([this](ota::TOTAFileNotification Code, const QString& FileName) { FileNotification(Code, FileName); });
  FMessageID = MessageManager().SubscribeToMessage(typeid(TNotifyEditorMessage), this,
                                                   &TKyxMultiFileWizardDockableForm::MessageNotifyEditor);
}

TMessageManager& TKyxMultiFileWizardDockableForm::MessageManager() {
  std::unique_ptr<TMessageManager>& Manager = PrivateMessageManager();
  // A manager made after FinalizeMessageManager starts empty: subscriptions made with the freed
  // one do not carry over, and a window from before would no longer hear NotifyEditor.
  if (!Manager) Manager = std::make_unique<TMessageManager>();
  return *Manager;
}

void TKyxMultiFileWizardDockableForm::FinalizeMessageManager() { PrivateMessageManager().reset(); }

void TKyxMultiFileWizardDockableForm::NotifyEditor(TModuleEditor* Editor) {
  MessageManager().SendMessage(nullptr, std::make_unique<TNotifyEditorMessage>(Editor));
}

void TKyxMultiFileWizardDockableForm::MessageNotifyEditor(TObject*, TMessageBase& M) {
  if (auto* Message = dynamic_cast<TNotifyEditorMessage*>(&M)) SetEditor(Message->Value());
}

void TKyxMultiFileWizardDockableForm::SetEditor(TModuleEditor* Value) {
  FEditor = TModuleEditorRef(Value);
  // The flag is set by the first real editor and is not cleared again. A null before that leaves
  // the frame's fallback in place; a null after it clears the editor, and the fallback stays off.
  if (Value != nullptr) FEditorGiven = true;
  // Without a frame the editor just waits in FEditor until InternalInitFrame hands it over.
  if (Frame() != nullptr) {
    Frame()->SetEditor(Value);
    if (FEditorGiven) Frame()->EditorFallback = nullptr;
  }
}

QString TKyxMultiFileWizardDockableForm::GetCaption() { return QStringLiteral("Multi File Wizard"); }

QString TKyxMultiFileWizardDockableForm::GetIdentifier() { return QStringLiteral("KyxMultiFileWizardView"); }

QObject* TKyxMultiFileWizardDockableForm::GetMenuActionList() { return Frame() != nullptr ? Frame()->ActionList() : nullptr; }

QObject* TKyxMultiFileWizardDockableForm::GetMenuImageList() {
  return Frame() != nullptr ? static_cast<QObject*>(Frame()->ActionList()->Images()) : nullptr;
}

QObject* TKyxMultiFileWizardDockableForm::GetToolBarActionList() { return GetMenuActionList(); }

QObject* TKyxMultiFileWizardDockableForm::GetToolBarImageList() { return GetMenuImageList(); }

void TKyxMultiFileWizardDockableForm::CustomizePopupMenu(QMenu* PopupMenu) {
  // The IDE's filling of the menu; nothing of the window's own.
  AddActionListToMenu(GetMenuActionList(), PopupMenu);
}

void TKyxMultiFileWizardDockableForm::CustomizeToolBar(QToolBar* ToolBar) {
  // The buttons must be on the tool bar before one can be looked up by its action below;
  // widgetForAction returns null for an action that is not there.
  AddActionListToToolBar(GetToolBarActionList(), ToolBar);
  if (Frame() == nullptr || ToolBar == nullptr) return;
  // As the frame does on its own tool bar: no button of "Show String Details".
  if (QWidget* Button = ToolBar->widgetForAction(Frame()->ReportStyleAction)) Button->setVisible(false);
}

void TKyxMultiFileWizardDockableForm::InternalInitFrame() {
  if (Frame() == nullptr) return;
  Frame()->InitSettings();
  // Delivers an editor that came before the frame existed; if that editor has gone in the
  // meantime, Get() yields null.
  Frame()->SetEditor(FEditor.Get());
  // A frame made without the wizard (the desktop restored the window) works on the current
  // module's editor, as running the wizard there would, until the window is given one.
  if (!FEditorGiven) Frame()->EditorFallback = [] {
    // Looked up at each call and not captured, so the fallback follows the module that is current
    // at that moment. No tracker or no link gives null.
    TKyxModuleLink* Link = TopModuleTracker() != nullptr ? TopModuleTracker()->ModuleLink() : nullptr;
    return Link != nullptr ? Link->ModuleEditor() : nullptr;
  };
  Frame()->LoadProjectFiles();
}

void TKyxMultiFileWizardDockableForm::LoadWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section) {
  TDockableFormPersistent::LoadWindowState(Desktop, Section);
  if (Frame() != nullptr) Frame()->LoadWindowState();
}

void TKyxMultiFileWizardDockableForm::SaveWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section, bool IsProject) {
  TDockableFormPersistent::SaveWindowState(Desktop, Section, IsProject);
  if (Frame() != nullptr) Frame()->SaveWindowState();
}

void TKyxMultiFileWizardDockableForm::FileNotification(ota::TOTAFileNotification Code, const QString&) {
  if (Code == ota::ofnActiveProjectChanged) FProjects.NotifyProjectChanged();
}

void TKyxMultiFileWizardDockableForm::UpdateFrameSettings() {
  // Nothing is lost without a frame, as InternalInitFrame loads the files of a new one.
  if (Frame() != nullptr) Frame()->LoadProjectFiles();
}

// === the registrar ==========================================================================

void TKyxMultiFileWizardIDE::RegisterDockableForm() {
  TRegistrar::RegisterDockableForm();
  // Registered after the window, because running the wizard shows that window through the
  // registrar. Unregistering goes the other way round, so the wizard is not offered without its
  // window.
  RegisterModuleEditorWizard(ModuleEditorWizardClassOf<TMultiFileStringWizard>());
}

void TKyxMultiFileWizardIDE::ShowDockableForm() { TRegistrar::ShowDockableForm(); }

void TKyxMultiFileWizardIDE::UnregisterDockableForm() {
  UnregisterModuleEditorWizard(ModuleEditorWizardClassOf<TMultiFileStringWizard>());
  TRegistrar::UnregisterDockableForm();
}

TKyxMultiFileWizardDockableForm* TKyxMultiFileWizardIDE::Window() { return TRegistrar::Window(); }

}  // namespace kyx
