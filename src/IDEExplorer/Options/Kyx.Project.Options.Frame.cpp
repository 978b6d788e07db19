/*
 * Shows and stores the settings of the current project: its name, uses clause groups, auto-format
 * switch, conditional defines and expressions, plus the default groups. The constructor tags the
 * list edits with a group title and a prompt, which the row captions and the list editor read back
 * later, so both use the same wording. LoadSettings and ApplySettings carry the values by hand
 * between the controls and two stores, the Pascal preferences and the project storage. Edits made
 * on the page, including those from the list editor, stay in the controls until ApplySettings
 * runs.
 */
#include "IDEExplorer/Options/Kyx.Project.Options.Frame.h"

#include "Controls/ExtButtonedEdit.h"
#include "Engine/CodePreferences.h"
#include "Engine/Kyx.ProjectStorage.h"
#include "IDEExplorer/Options/OptionPageControls.h"
#include "UnitDepsWidgets/CommaTextFrm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace kyx {

namespace {

// Keys of dynamic Qt properties. Reading a key that was not set gives an invalid QVariant, whose
// toString is empty, so the writer and the readers share these constants.
const char* const GroupProperty = "listGroup";
const char* const PromptProperty = "listPrompt";

}  // namespace

TKyxProjectOptionsFrame::TKyxProjectOptionsFrame(QWidget* AParent) : TOptionsFrame(AParent) {
  FProjectName = new QLabel(this);
  FProjectName->setObjectName(QStringLiteral("ProjectName"));
  FGroups = NewListEdit("GroupNames", QStringLiteral("Uses Clause Sorting"), QStringLiteral("Groups:"));
  FDefaultGroups = NewListEdit("DefaultGroupNames", QStringLiteral("Uses Clause Sorting"), QStringLiteral("Default:"));
  FDefaultGroups->setToolTip(QStringLiteral("Specifies the default for new projects."));
  FAutoFormat = NewOptionCheck(this, "AutoFormat", QStringLiteral("Auto Format"));
  FDefines = NewListEdit("Defines", QStringLiteral("Conditional Compilation"), QStringLiteral("&Conditional defines:"));
  FExpressions =
      NewListEdit("IfExpressions", QStringLiteral("Conditional Compilation"), QStringLiteral("$IF &Expressions:"));

  // Takes the caption from the edit itself, so NewListEdit must have set the prompt before a row
  // is built.
  auto row = [this](TExtButtonedEdit* Edit) {
    return NewCaptionedRow(this, Edit->property(PromptProperty).toString(), Edit);
  };
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NewOptionGroup(this, QStringLiteral("Current Project"), {FProjectName}));
  layout->addWidget(NewOptionGroup(this, QStringLiteral("Uses Clause Sorting"),
                                   {row(FGroups), row(FDefaultGroups), FAutoFormat}));
  layout->addWidget(
      NewOptionGroup(this, QStringLiteral("Conditional Compilation"), {row(FDefines), row(FExpressions)}));
  layout->addStretch(1);
}

TKyxProjectOptionsFrame::~TKyxProjectOptionsFrame() = default;

TOptionsFrameClass TKyxProjectOptionsFrame::Class() {
  static const TOptionsFrameClassOf<TKyxProjectOptionsFrame> instance(
      QStringLiteral("TKyxProjectOptionsFrame"), QStringLiteral("Project options"), QStringLiteral("ProjectOptions"));
  return &instance;
}

TExtButtonedEdit* TKyxProjectOptionsFrame::NewListEdit(const char* Name, const QString& Group, const QString& Prompt) {
  auto* edit = new TExtButtonedEdit(this);
  edit->setObjectName(QString::fromLatin1(Name));
  edit->setProperty(GroupProperty, Group);
  edit->setProperty(PromptProperty, Prompt);
  edit->RightButton().SetVisible(true);
  // Capturing the edit lets one handler body serve the four edits, with EditList told which one
  // was clicked.
  edit->OnRightButtonClick = [this, edit](TObject*) { EditList(edit); };
  return edit;
}

void TKyxProjectOptionsFrame::InitImages() {
  TCustomImageList* images = GetImageList(16);
  // Without an image list nothing is loaded and the index is -1.
  const int index = images ? LoadImage(images, QStringLiteral("Edit List")) : -1;
  for (TExtButtonedEdit* edit : {FGroups, FDefaultGroups, FDefines, FExpressions}) {
    edit->SetImages(images);
    edit->RightButton().SetImageIndex(index);
  }
}

void TKyxProjectOptionsFrame::Initialize() {
  FGroups->setText(QString::fromLatin1(InitialGroups));
  FDefaultGroups->setText(QString::fromLatin1(InitialGroups));
  FAutoFormat->setChecked(false);
  FDefines->clear();
  FExpressions->clear();
}

void TKyxProjectOptionsFrame::LoadSettings() {
  // Must come first: the text of this edit is the fallback handed to ReadUsesClauseGroupNames two
  // lines below.
  FDefaultGroups->setText(Preferences(lanPascal)->UsesClauseGroupsDefault());
  FProjectName->setText(ProjectStorage()->CurrentProjectName());
  FGroups->setText(ProjectStorage()->ReadUsesClauseGroupNames(FDefaultGroups->text()));
  // The storage holds a number here: above 0 ticks the box, 0 or less clears it. ApplySettings
  // writes back 1 or 0.
  FAutoFormat->setChecked(ProjectStorage()->GetAutoSortUsesClause() > 0);
  FDefines->setText(ProjectStorage()->GetConditionalDefines());
  FExpressions->setText(ProjectStorage()->GetConditionalExpressions());
  TOptionsFrame::LoadSettings();
}

void TKyxProjectOptionsFrame::ApplySettings() {
  Preferences(lanPascal)->SetUsesClauseGroupsDefault(FDefaultGroups->text());
  ProjectStorage()->WriteUsesClauseGroupNames(FGroups->text());
  ProjectStorage()->SetAutoSortUsesClause(FAutoFormat->isChecked() ? 1 : 0);
  ProjectStorage()->SetConditionalDefines(FDefines->text());
  ProjectStorage()->SetConditionalExpressions(FExpressions->text());
}

void TKyxProjectOptionsFrame::EditList(TExtButtonedEdit* Edit) {
  // The editor works on a copy, so a cancelled dialog leaves the edit as it was.
  QString text = Edit->text();
  if (TKvCommaTextForm::Execute(Edit->property(GroupProperty).toString(), Edit->property(PromptProperty).toString(),
                                text, false))
    Edit->setText(text);
}

}  // namespace kyx
