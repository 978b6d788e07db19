// The option page "Kyx Debugging": the two optional log destinations (the log viewer and the
// log file), kept under the product key's "Debug" subkey and read at the next start, and the
// folder the log files go to.
#pragma once

#include "Options/Kyx.Options.Frame.h"

#include <QString>

class QCheckBox;
class QLabel;

namespace kyx {

class TAction;
class TActionList;
struct TCodeSiteDestination;

// The log file destination's file path with its placeholders expanded: the folder its log
// files go to, with a trailing delimiter.
class TLogFileDestinationHelper {
public:
  explicit TLogFileDestinationHelper(const TCodeSiteDestination& ADestination) : FDestination(ADestination) {}
  QString FullFilePath() const;

private:
  const TCodeSiteDestination& FDestination;
};

// The page where the logging tools can be downloaded.
inline constexpr char16_t KCodeSiteToolsURL[] = u"https://www.torvelsoftware.example/kyx/codesite-tools";

class TKyxDebugOptionsFrame : public TOptionsFrame {
  Q_OBJECT
public:
  explicit TKyxDebugOptionsFrame(QWidget* AParent = nullptr);
  ~TKyxDebugOptionsFrame() override;

  // The class object of the page ("Kyx Debugging", "KyxDebugging", no parent).
  static TOptionsFrameClass Class();

  // The log folder link (the label keeps its text when the destination cannot be asked).
  void Initialize() override;
  // Both switches off, then the values of the debug key that exist.
  void LoadSettings() override;
  // Both switches into the debug key (created when missing), as 0 or 1.
  void ApplySettings() override;

  // The folder link: "Folder: " and Path as a link to it.
  void SetLogFilePath(const QString& Path);

  bool LogToFile() const { return FLogToFile; }
  bool LogToViewer() const { return FLogToViewer; }
  TAction* actLogToFile() const { return FLogToFileAction; }
  TAction* actLogToViewer() const { return FLogToViewerAction; }
  TAction* actBrowseURL() const { return FBrowseURLAction; }
  TAction* actFileRun() const { return FFileRunAction; }
  QCheckBox* LogToFileBox() const { return FLogToFileBox; }
  QCheckBox* LogToViewerBox() const { return FLogToViewerBox; }
  QLabel* lblToolsInfo() const { return FToolsInfo; }
  QLabel* lblLogFilePath() const { return FLogFilePath; }
  // What the two link actions open.
  QString BrowseURL() const { return FBrowseURL; }
  QString RunFileName() const { return FRunFileName; }

private:
  // The actions show their fields as their check state, and the boxes follow the actions.
  void UpdateActions();

  TActionList* FActionList;
  TAction* FLogToFileAction;
  TAction* FLogToViewerAction;
  TAction* FBrowseURLAction;
  TAction* FFileRunAction;
  QLabel* FRestartHint;
  QLabel* FHeading;
  QCheckBox* FLogToViewerBox;
  QCheckBox* FLogToFileBox;
  QLabel* FToolsInfo;
  QLabel* FLogFilePath;
  QString FBrowseURL;
  QString FRunFileName;
  bool FLogToFile = false;
  bool FLogToViewer = false;
};

}  // namespace kyx
