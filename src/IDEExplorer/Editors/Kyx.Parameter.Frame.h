// The "Parameters" group of the method, procedure and delegate dialogs: a one-line parameter
// text with a history of whole lists, and below it the parameter wizard, shown or hidden with
// a toggle button (Ctrl+P). While the wizard is shown the text is disabled and mirrors the
// wizard; while it is hidden the user types the list. A text that the wizard cannot load is
// never lost: it stays in the edit and the wizard collapses.
#pragma once

#include "Controls/Kyx.Base.Frame.h"
#include "World/DataTyp.h"

#include <QString>

#include <array>

class QComboBox;
class QGroupBox;

namespace kyx {

class TAction;
class TActionList;
class TComboHistory;
class TDictionary;
class TImageSpeedButton;
class TKvParamWizardFrame;

class TParameterFrame : public TBaseFrame {
  Q_OBJECT
public:
  explicit TParameterFrame(QWidget* AParent = nullptr);
  ~TParameterFrame() override;

  // The text of the edit. Writing sets the text and loads it into the wizard; when the wizard
  // cannot load it and is shown, the error is reported and the wizard collapses.
  QString Parameters() const;
  void SetParameters(const QString& Value);
  TSourceLanguageKind Language() const;
  void SetLanguage(TSourceLanguageKind Value);
  bool ParamRenameEnabled() const;
  void SetParamRenameEnabled(bool Value);
  bool ShowWizard() const { return FShowWizard; }
  // Showing loads the edit's text into the wizard first when it differs; a text that does not
  // load raises and the wizard stays hidden.
  void SetShowWizard(bool Value);
  // Shows or hides the wizard by the Boolean value of Key in State, the "name=value" lines of
  // a dialog's custom form state: a missing or unreadable value shows it, and a list the wizard
  // cannot load keeps it collapsed.
  void ApplyShowWizardState(const QString& State, const QString& Key);
  // The history "Parameters" of the edit (60 lists), made on first use.
  TComboHistory* ParametersHistory();

  // The wizard's validation (raises).
  void CloseQuery();
  void GetRenamedParams(TDictionary* Dictionary);
  // The history into the edit's list (while the edit is enabled), then the wizard's.
  void BeforeShowing();
  // The edit's text into its history (not an empty one), then the wizard's histories.
  void SaveState();

  QGroupBox* Group() const { return FGrpMain; }
  QComboBox* ParametersEdit() const { return FParametersEdit; }
  TKvParamWizardFrame* WizardFrame() const { return FWizardFrame; }
  TImageSpeedButton* ToggleWizardBtn() const { return FToggleWizardBtn; }
  TAction* ToggleWizardAction() const { return FToggleWizardAction; }

  TNotifyEvent OnParamsChange;
  TNotifyEvent OnShowWizardChange;

protected:
  void InitImages() override;

private:
  void UpdateShowingWizard();
  void WizardParamsChange();

  bool FShowWizard = true;
  TComboHistory* FParametersHistory = nullptr;
  std::array<int, 2> FBtnImages{-1, -1};

  QGroupBox* FGrpMain = nullptr;
  QComboBox* FParametersEdit = nullptr;
  TImageSpeedButton* FToggleWizardBtn = nullptr;
  TKvParamWizardFrame* FWizardFrame = nullptr;
  TActionList* FActionList = nullptr;
  TAction* FToggleWizardAction = nullptr;
};

}  // namespace kyx
