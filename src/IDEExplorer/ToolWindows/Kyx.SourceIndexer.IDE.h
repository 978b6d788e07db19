// The source indexer window: the source indexer frame in an IDE tool window. From its creation
// to its destruction the window is the IDE's side of the indexer: the host services (editor
// texts, files, IDE and project folders, showing files) and the indexer commands that other
// parts run. Both are installed as a small link object that forwards to the window and falls
// silent once the window is gone, so a scan still holding it never reaches a freed window.
//
// The indexer's worker thread never reads an IDE buffer: when a scan starts (on the main
// thread) the link takes a copy of the text of every open buffer, and the worker's
// GetFileCode answers from that copy, else from disk.
#pragma once

#include "IDEExplorer/SourceIndexer/Window/SourceIndexerFrm.h"
#include "IDEExplorer/ToolWindows/KyxToolWindows.h"
#include "ToolsApi/OTAUtils.h"
#include "ToolsApi/SourceIndexerServices.h"

#include <QString>

#include <memory>

class QMenu;
class QObject;
class QToolBar;

namespace kyx {

class TStrings;

class TKyxSourceIndexerDockableForm : public TDockableFormPersistent<TSourceIndexerFrame> {
public:
  TKyxSourceIndexerDockableForm();
  ~TKyxSourceIndexerDockableForm() override;
  // Theming and dock form class, then the window installs itself as indexer services and
  // indexer interface.
  void Init() override;

  QString GetCaption() override;
  QString GetIdentifier() override;
  QObject* GetToolBarActionList() override;
  QObject* GetToolBarImageList() override;
  void CustomizeToolBar(QToolBar* ToolBar) override;
  void LoadWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section) override;
  void SaveWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section, bool IsProject) override;

  // --- the host services (main thread) ---
  bool FileExists(const QString& FileName);
  bool FocusEditor();
  void ForceVisibleIndexer();
  QString GetCurModuleName();
  // The open buffer's text when the file is open, else the file's text from disk.
  void GetFileCode(const QString& FileName, QString& Code);
  void GetIDEPaths(TIndexerIDEPaths Paths, TStrings& Strings);
  void GetProjectFiles(TStrings& Files, TIndexerProjectFiles Projects);
  void ShowFile(const QString& FileName);
  void ShowFilePos(const QString& FileName, int Line, int Column);
  QString WordAtCursor();

  // --- the indexer commands ---
  void LocateNextMatch(bool Forward);
  void SearchCurTokenInCurFile();
  void SearchIdentifier(const QString& Identifier);
  void SearchIdentifierInCurFile(const QString& Identifier);
  void ShowIndexer(bool SearchToken);

protected:
  // The frame's settings, waking it, then the inherited hooks of show and hide.
  void InternalInitFrame() override;
  void InternalFormShow() override;
  void InternalFormHide() override;

private:
  class TLink;
  std::shared_ptr<TLink> FLink;
};

class TKyxSourceIndexerIDE : public TKyxDockableFormRegistrar<TKyxSourceIndexerDockableForm> {
public:
  // The key of the indexer's settings: the product key of settings version 15, then
  // "\SourceIndexer\", then the IDE's short name.
  static QString GetRegistryPath();
};

}  // namespace kyx
