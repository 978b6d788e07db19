/*
 * Holds two logging switches as plain fields and shows them through actions and check boxes. A
 * click on a box executes its action, the action flips its field, and UpdateActions hands the
 * fields to the actions, whose changed signal sets the boxes. LoadSettings fills the fields and
 * ApplySettings writes them to the registry, so a click alone stores nothing. Two more actions
 * open the targets behind the link labels; the folder's target is set when Initialize finds the
 * log destination.
 */
#include "IDEExplorer/Options/Kyx.Debug.Options.Frame.h"

#include "Common/CodeSiteInit.h"
#include "Common/JarnexLog.h"
#include "IDEExplorer/Options/OptionPageControls.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Windows/Registry.h"
#include "World/Kyx.Exceptions.h"

#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kyx {

namespace {

class TDebugOptionsClass : public TOptionsFrameClassOf<TKyxDebugOptionsFrame> {
public:
  TDebugOptionsClass()
      : TOptionsFrameClassOf(QStringLiteral("TKyxDebugOptionsFrame"), QStringLiteral("Kyx Debugging"),
                             QStringLiteral("KyxDebugging")) {}
};

// Ties a box to an action in both directions. It listens to clicked and not to toggled, because
// clicked does not come from setChecked: the box can follow the action without executing it again.
// The caption is copied once, at creation.
QCheckBox* NewActionBox(QWidget* Parent, const char* Name, TAction* Action) {
  auto* box = new QCheckBox(Action->Caption(), Parent);
  box->setObjectName(QString::fromLatin1(Name));
  QObject::connect(box, &QCheckBox::clicked, Action, [Action] { Action->Execute(); });
  QObject::connect(Action, &QAction::changed, box, [box, Action] {
    // Keeps the box's own signals silent while it follows the action; the block ends with the
    // scope.
    const QSignalBlocker blocker(box);
    box->setChecked(Action->isChecked());
  });
  return box;
}

}  // namespace

// The helper holds only a reference, so the destination must live longer than it.
QString TLogFileDestinationHelper::FullFilePath() const {
  // The destination's folder is expanded when the destination is made: nothing is left to fill.
  return IncludeTrailingPathDelimiter(FDestination.LogFilePath);
}

TKyxDebugOptionsFrame::TKyxDebugOptionsFrame(QWidget* AParent)
    : TOptionsFrame(AParent),
      FActionList(new TActionList(this)),
      FLogToFileAction(new TAction(FActionList)),
      FLogToViewerAction(new TAction(FActionList)),
      FBrowseURLAction(new TAction(FActionList)),
      FFileRunAction(new TAction(FActionList)),
      FRestartHint(new QLabel(QStringLiteral("Settings will be active on next IDE start."), this)),
      FHeading(new QLabel(QStringLiteral("Kyx Debugging"), this)),
      FLogToViewerBox(nullptr),
      FLogToFileBox(nullptr),
      FToolsInfo(NewLinkLabel(this, "lblToolsInfo")),
      FLogFilePath(NewLinkLabel(this, "lblLogFilePath")) {
  setObjectName(QStringLiteral("KyxDebugOptionsFrame"));
  FLogToFileAction->setObjectName(QStringLiteral("actLogToFile"));
  FLogToFileAction->SetCaption(QStringLiteral("log to file"));
  FLogToFileAction->setCheckable(true);
  // The field is the master and the check state only its picture: with FLogToFile false, a click
  // makes it true, then UpdateActions checks the action and the box follows.
  FLogToFileAction->OnExecute = [this](TObject*) {
    FLogToFile = !FLogToFile;
    UpdateActions();
  };
  FLogToViewerAction->setObjectName(QStringLiteral("actLogToViewer"));
  FLogToViewerAction->SetCaption(QStringLiteral("log to viewer"));
  FLogToViewerAction->setCheckable(true);
  FLogToViewerAction->OnExecute = [this](TObject*) {
    FLogToViewer = !FLogToViewer;
    UpdateActions();
  };
  FBrowseURLAction->setObjectName(QStringLiteral("actBrowseURL"));
  FBrowseURLAction->SetCaption(QStringLiteral("&Browse URL"));
  // The target is read when the action runs, so it may be filled after this point.
  FBrowseURLAction->OnExecute = [this](TObject*) { OpenLinkTarget(FBrowseURL); };
  FFileRunAction->setObjectName(QStringLiteral("actFileRun"));
  FFileRunAction->SetCaption(QStringLiteral("&Run..."));
  FFileRunAction->OnExecute = [this](TObject*) { OpenLinkTarget(FRunFileName); };

  FRestartHint->setObjectName(QStringLiteral("lblRestartHint"));
  FHeading->setObjectName(QStringLiteral("lblHeading"));
  QFont headingFont = FHeading->font();
  headingFont.setBold(true);
  FHeading->setFont(headingFont);
  // The boxes are made here and not in the initializer list because they take their captions from
  // the actions, which have them only now.
  FLogToViewerBox = NewActionBox(this, "chkLogToViewer", FLogToViewerAction);
  FLogToFileBox = NewActionBox(this, "chkLogToFile", FLogToFileAction);
  FBrowseURL = QString::fromUtf16(KCodeSiteToolsURL);
  FToolsInfo->setWordWrap(true);
  FToolsInfo->setText(QStringLiteral("Logging needs the ") +
                      LinkCaption(FBrowseURL, QStringLiteral("CodeSite logging tools")) +
                      QStringLiteral(" installed."));
  // Without a link in the text nothing can be clicked until SetLogFilePath supplies a folder.
  FLogFilePath->setText(QStringLiteral("Folder:"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FRestartHint);
  layout->addSpacing(8);
  layout->addWidget(FHeading);
  layout->addWidget(FLogToViewerBox);
  layout->addWidget(FLogToFileBox);
  layout->addSpacing(8);
  layout->addWidget(FToolsInfo);
  layout->addWidget(FLogFilePath);
  layout->addStretch(1);

  // The address carried by the signal is ignored; going through the actions makes link and action
  // open the same target.
  connect(FToolsInfo, &QLabel::linkActivated, this, [this] { FBrowseURLAction->Execute(); });
  connect(FLogFilePath, &QLabel::linkActivated, this, [this] { FFileRunAction->Execute(); });
}

TKyxDebugOptionsFrame::~TKyxDebugOptionsFrame() = default;

TOptionsFrameClass TKyxDebugOptionsFrame::Class() {
  static const TDebugOptionsClass instance;
  return &instance;
}

// A missing destination is thrown as an exception to share the path of other failures: it is sent
// to the log, and the page still opens.
void TKyxDebugOptionsFrame::Initialize() {
  TOptionsFrame::Initialize();
  try {
    const TCodeSiteDestination* destination = CodeSiteDestination();
    if (!destination) throw Exception(QStringLiteral("The log file destination is not set up"));
    SetLogFilePath(TLogFileDestinationHelper(*destination).FullFilePath());
  } catch (const std::exception& E) {
    CodeSite().SendException(E);
  }
}

// Sets the target of the run action and the visible link together, so that they agree.
void TKyxDebugOptionsFrame::SetLogFilePath(const QString& Path) {
  FRunFileName = Path;
  FLogFilePath->setText(QStringLiteral("Folder: ") + LinkCaption(Path, Path));
}

void TKyxDebugOptionsFrame::LoadSettings() {
  TOptionsFrame::LoadSettings();
  ReadCodeSiteSwitches(FLogToViewer, FLogToFile);
  // Reading changes only the fields; without this call the boxes would show the old state.
  UpdateActions();
}

// A key that cannot be opened raises an exception before either value is written.
void TKyxDebugOptionsFrame::ApplySettings() {
  TOptionsFrame::ApplySettings();
  TRegistry reg;
  if (!reg.OpenKey(TDebugOptions::RegKeyName(), true))
    throw EKvToolsException(Format(u"Unable to open the registry key \"%s\".", {TDebugOptions::RegKeyName()}));
  reg.WriteBool(CSUseLogViewerValue.toString(), FLogToViewer);
  reg.WriteBool(CSUseLogFileValue.toString(), FLogToFile);
}

// An action already in the right state signals nothing, so repeated calls do no harm.
void TKyxDebugOptionsFrame::UpdateActions() {
  FLogToFileAction->setChecked(FLogToFile);
  FLogToViewerAction->setChecked(FLogToViewer);
}

}  // namespace kyx
