/*
 * Keeps a one-line parameter text and a row-based wizard in step, with FShowWizard deciding which
 * of the two leads. While the wizard is shown, its changes reach the edit through
 * WizardParamsChange; while it is hidden, the typed text waits in the edit until SetShowWizard
 * loads it into the wizard. UpdateShowingWizard brings visibility, the edit's enabled state and
 * the toggle button in line with the flag, so it has to run after the flag or the images change.
 * Language, renaming and validation are passed on to the wizard.
 */
#include "IDEExplorer/Editors/Kyx.Parameter.Frame.h"

#include "Controls/HistoryCombos.h"
#include "Controls/ImgButtons.h"
#include "IDEExplorer/Editors/Kyx.ParamWizard.Frame.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/Menus.h"
#include "World/AppExceptions.h"
#include "World/KvStrUtils.h"
#include "World/Kyx.Messaging.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <exception>

namespace kyx {

namespace {

// While the wizard is hidden, while it is shown.
const QString BtnHints[2] = {QStringLiteral("@Show|Show Parameter Wizard"), QStringLiteral("@Hide|Hide Parameter Wizard")};

QString LoadErrorText(const QString& Message) {
  return QStringLiteral("Error loading parameters in parameter wizard\r\n") + Message +
         QStringLiteral("\r\nParameter Wizard collapsed to allowing modifing parameters.");
}

}  // namespace

TParameterFrame::TParameterFrame(QWidget* AParent) : TBaseFrame(AParent) {
  setObjectName(QStringLiteral("ParameterFrame"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FGrpMain = new QGroupBox(QStringLiteral("Parameters"), this);
  FGrpMain->setObjectName(QStringLiteral("grpMain"));
  layout->addWidget(FGrpMain);
  auto* groupLayout = new QVBoxLayout(FGrpMain);
  auto* pnlParametersEdit = new QWidget(FGrpMain);
  pnlParametersEdit->setObjectName(QStringLiteral("pnlParametersEdit"));
  auto* editLayout = new QHBoxLayout(pnlParametersEdit);
  editLayout->setContentsMargins(0, 10, 0, 0);
  FToggleWizardBtn = new TImageSpeedButton(pnlParametersEdit);
  FToggleWizardBtn->setObjectName(QStringLiteral("ToggleWizardBtn"));
  FToggleWizardBtn->SetGroupIndex(1);
  FToggleWizardBtn->SetAllowAllUp(true);
  FToggleWizardBtn->setFixedSize(23, 22);
  FParametersEdit = new QComboBox(pnlParametersEdit);
  FParametersEdit->setObjectName(QStringLiteral("ParametersEdit"));
  FParametersEdit->setEditable(true);
  FParametersEdit->setInsertPolicy(QComboBox::NoInsert);
  editLayout->addWidget(FToggleWizardBtn);
  editLayout->addWidget(FParametersEdit, 1);
  groupLayout->addWidget(pnlParametersEdit);
  FWizardFrame = TBaseFrame::Create<TKvParamWizardFrame>(FGrpMain);
  FWizardFrame->setObjectName(QStringLiteral("WizardFrame"));
  groupLayout->addWidget(FWizardFrame, 1);
  // With the wizard hidden the edit stays at the top.
  groupLayout->addStretch(0);

  FActionList = new TActionList(this);
  FToggleWizardAction = new TAction(FActionList);
  FToggleWizardAction->setObjectName(QStringLiteral("ToggleWizardAction"));
  FToggleWizardAction->setCheckable(true);
  FToggleWizardAction->SetShortCut(TextToShortCut(QStringLiteral("Ctrl+P")));
  FToggleWizardAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  FToggleWizardAction->OnExecute = [this](TObject*) {
    // The toggle reports a list that the wizard cannot load; the wizard then stays hidden.
    try {
      SetShowWizard(!FShowWizard);
    } catch (const EParamListError& E) {
      // SetShowWizard raised before it changed FShowWizard, but the click may already have altered
      // the button's look. This puts the button and the action back to the real state.
      UpdateShowingWizard();
      TMessageDlg::Error(nullptr, E.Message());
    }
  };
  FToggleWizardBtn->SetAction(FToggleWizardAction);

  FWizardFrame->OnParamsChange = [this](TObject*) { WizardParamsChange(); };
  FShowWizard = true;
  // Needs the wizard, the edit, the action and the button, so it comes after they are all made.
  UpdateShowingWizard();
}

TParameterFrame::~TParameterFrame() {
  // The wizard is a child widget and outlives this destructor's body, as Qt deletes children in
  // the base class. Without this line a late change could call a handler whose captured frame is
  // already gone.
  if (FWizardFrame) FWizardFrame->OnParamsChange = nullptr;
}

void TParameterFrame::InitImages() {
  TCustomImageList* images = GetImageList(16);
  if (images) {
    // Index 0 is for the hidden wizard and 1 for the shown one, the same order as in BtnHints.
    FBtnImages[0] = LoadImage(images, QStringLiteral("Expand Right"));
    FBtnImages[1] = LoadImage(images, QStringLiteral("Expand Down"));
    FActionList->SetImages(images);
    FToggleWizardBtn->SetImages(images);
  }
  // The constructor ran this while both indexes were still -1, so the images get onto the button
  // here.
  UpdateShowingWizard();
}

QString TParameterFrame::Parameters() const { return FParametersEdit->currentText(); }

// The edit gets the text before the wizard tries to load it. With the wizard hidden a failed load
// is not reported here; the text is tried again when SetShowWizard(true) is called.
void TParameterFrame::SetParameters(const QString& Value) {
  try {
    ParametersHistory()->AdjustAutoComplete(Value);
    FParametersEdit->setEditText(Value);
    FWizardFrame->SetParameters(Value);
  } catch (const Exception& E) {
    // The text stays in the edit, so nothing the user had is lost.
    if (FShowWizard) {
      TMessageDlg::Error(nullptr, LoadErrorText(E.Message()));
      SetShowWizard(false);
    }
  }
}

// Language and the rename setting are stored in the wizard alone, so there is no second copy to
// keep in step.
TSourceLanguageKind TParameterFrame::Language() const { return FWizardFrame->Language(); }

void TParameterFrame::SetLanguage(TSourceLanguageKind Value) { FWizardFrame->SetLanguage(Value); }

bool TParameterFrame::ParamRenameEnabled() const { return FWizardFrame->ParamRenameEnabled(); }

void TParameterFrame::SetParamRenameEnabled(bool Value) { FWizardFrame->SetParamRenameEnabled(Value); }

void TParameterFrame::SetShowWizard(bool Value) {
  if (Value == FShowWizard) return;
  if (Value) {
    QString shown;
    try {
      // Rows that cannot be built into a list count as an empty text, so a non-empty edit text is
      // then loaded over them.
      shown = FWizardFrame->Parameters();
    } catch (const Exception&) {
      shown.clear();
    }
    // An equal text is not loaded again: loading numbers the rows afresh, and the renames tracked
    // so far would be lost. The load comes before the flag is set, so a failure leaves the flag,
    // the layout and the listeners untouched.
    if (shown != Parameters()) FWizardFrame->SetParameters(Parameters());
  }
  FShowWizard = Value;
  UpdateShowingWizard();
  if (OnShowWizardChange) OnShowWizardChange(nullptr);
}

TComboHistory* TParameterFrame::ParametersHistory() {
  if (!FParametersHistory) {
    FParametersHistory = new TComboHistory(this, FParametersEdit);
    FParametersHistory->SetHistoryKey(QStringLiteral("Parameters"));
  }
  return FParametersHistory;
}

void TParameterFrame::UpdateShowingWizard() {
  FWizardFrame->setVisible(FShowWizard);
  FParametersEdit->setEnabled(!FShowWizard);
  if (FParametersEdit->isEnabled()) {
    // Refilling the list must not change the text the user sees.
    const QString text = FParametersEdit->currentText();
    ParametersHistory()->LoadHistory();
    FParametersEdit->setEditText(text);
  }
  const int state = FShowWizard ? 1 : 0;
  FToggleWizardAction->setChecked(FShowWizard);
  FToggleWizardAction->SetImageIndex(FBtnImages[state]);
  FToggleWizardAction->SetHint(BtnHints[state]);
  FToggleWizardBtn->SetImageIndex(FBtnImages[state]);
  FToggleWizardBtn->SetHint(BtnHints[state]);
  FToggleWizardBtn->SetDown(FShowWizard);
}

void TParameterFrame::WizardParamsChange() {
  QString text;
  try {
    text = FWizardFrame->Parameters();
  } catch (const Exception&) {
    return;  // a row the wizard holds does not read back: the edit keeps the last good text
  }
  // Sets the edit directly. SetParameters would load the text back into the wizard and renumber
  // the rows the user is working on.
  FParametersEdit->setEditText(text);
  if (OnParamsChange) OnParamsChange(nullptr);
}

void TParameterFrame::CloseQuery() { FWizardFrame->CloseQuery(); }

void TParameterFrame::GetRenamedParams(TDictionary* Dictionary) { FWizardFrame->GetRenamedParams(Dictionary); }

// With the wizard shown the edit's list is left alone, because UpdateShowingWizard fills it when
// the wizard collapses.
void TParameterFrame::BeforeShowing() {
  if (FParametersEdit->isEnabled()) {
    const QString text = FParametersEdit->currentText();
    ParametersHistory()->LoadHistory();
    FParametersEdit->setEditText(text);
  }
  FWizardFrame->BeforeShowing();
}

void TParameterFrame::SaveState() {
  if (!Parameters().trimmed().isEmpty()) ParametersHistory()->CommitText();
  FWizardFrame->SaveState();
}

// For the line "ParamWizard=x" the sign is at index 11, so the key is the 11 characters before it
// and the value starts at 12. Lines without a sign or with another key are skipped, the key must
// match in letter case, and the last matching line wins. An empty State leaves the default, shown.
void TParameterFrame::ApplyShowWizardState(const QString& State, const QString& Key) {
  bool shown = true;
  for (const QString& line : State.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0 || line.left(eq).trimmed() != Key) continue;
    try {
      shown = StrToBool(line.mid(eq + 1).trimmed());
    } catch (const std::exception&) {
      shown = true;
    }
  }
  try {
    SetShowWizard(shown);
  } catch (const std::exception&) {
    // A list the wizard cannot load keeps it collapsed; the state stays as it is.
  }
}

}  // namespace kyx
