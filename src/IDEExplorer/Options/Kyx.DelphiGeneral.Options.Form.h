// The option page "General": re-parse and tracking delays, pre-parsing, package checks,
// persistent module information, tips at start-up, form placement, designer restrictions,
// the IDE menu position and the size of the surround-template list. Its published properties
// carry the names of the options they edit and are copied to and from the general options,
// the IDE integration options and the tips store by name.
#pragma once

#include "OptionsModel/JarnexOpts.h"
#include "Options/Kyx.Options.Frame.h"

#include <QString>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace kyx {

template <typename E>
struct TSetMemberBox;

class TKyxDelphiGeneralOptionsForm : public TOptionsFrame {
  Q_OBJECT
  Q_PROPERTY(bool AutoSyncExplorer READ AutoSyncExplorer WRITE SetAutoSyncExplorer)
  Q_PROPERTY(kyx::TAutoUnElideMode UnElideMode READ UnElideMode WRITE SetUnElideMode)
  Q_PROPERTY(kyx::TDesignerRestrictions DesignerRestrictions READ DesignerRestrictions WRITE SetDesignerRestrictions)
  Q_PROPERTY(int EntityTrackInterval READ EntityTrackInterval WRITE SetEntityTrackInterval)
  Q_PROPERTY(bool FormsFollowIDE READ FormsFollowIDE WRITE SetFormsFollowIDE)
  Q_PROPERTY(int GeneralSyncDelay READ GeneralSyncDelay WRITE SetGeneralSyncDelay)
  Q_PROPERTY(bool LoadEditorFiles READ LoadEditorFiles WRITE SetLoadEditorFiles)
  Q_PROPERTY(bool LoadProjectFiles READ LoadProjectFiles WRITE SetLoadProjectFiles)
  Q_PROPERTY(QString MainMenuCaption READ MainMenuCaption WRITE SetMainMenuCaption)
  Q_PROPERTY(bool MessageTip READ MessageTip WRITE SetMessageTip)
  Q_PROPERTY(int ModifiedSyncDelay READ ModifiedSyncDelay WRITE SetModifiedSyncDelay)
  Q_PROPERTY(bool PersistentModuleInfo READ PersistentModuleInfo WRITE SetPersistentModuleInfo)
  Q_PROPERTY(bool RegisterAsDeskTop READ RegisterAsDeskTop WRITE SetRegisterAsDeskTop)
  Q_PROPERTY(bool ScrollToDoc READ ScrollToDoc WRITE SetScrollToDoc)
  Q_PROPERTY(bool ScrollViewsToCenter READ ScrollViewsToCenter WRITE SetScrollViewsToCenter)
  Q_PROPERTY(bool SelectDefaultClass READ SelectDefaultClass WRITE SetSelectDefaultClass)
  Q_PROPERTY(bool SnapToDefaultButton READ SnapToDefaultButton WRITE SetSnapToDefaultButton)
  Q_PROPERTY(int SurroundMRUSize READ SurroundMRUSize WRITE SetSurroundMRUSize)
  Q_PROPERTY(bool TipsAtStartup READ TipsAtStartup WRITE SetTipsAtStartup)
  Q_PROPERTY(bool UseMainMenu READ UseMainMenu WRITE SetUseMainMenu)
  Q_PROPERTY(bool UsePackageInfo READ UsePackageInfo WRITE SetUsePackageInfo)

public:
  explicit TKyxDelphiGeneralOptionsForm(QWidget* AParent = nullptr);
  ~TKyxDelphiGeneralOptionsForm() override;

  // The class object of the page ("General", "General").
  static TOptionsFrameClass Class();

  // From the general options, the IDE integration options and the tips store; then the value
  // labels.
  void LoadSettings() override;
  // With the main-menu radio selected, the trimmed caption must not be empty.
  bool Validate() override;
  // Into the general options under one lock, the IDE integration options and the tips store;
  // then the form placement switches of every form shown from now on.
  void ApplySettings() override;

  bool AutoSyncExplorer() const;
  void SetAutoSyncExplorer(bool Value);
  TAutoUnElideMode UnElideMode() const;
  void SetUnElideMode(TAutoUnElideMode Value);
  TDesignerRestrictions DesignerRestrictions() const;
  void SetDesignerRestrictions(TDesignerRestrictions Value);
  int EntityTrackInterval() const;
  void SetEntityTrackInterval(int Value);
  bool FormsFollowIDE() const;
  void SetFormsFollowIDE(bool Value);
  int GeneralSyncDelay() const;
  void SetGeneralSyncDelay(int Value);
  bool LoadEditorFiles() const;
  void SetLoadEditorFiles(bool Value);
  bool LoadProjectFiles() const;
  void SetLoadProjectFiles(bool Value);
  QString MainMenuCaption() const;
  void SetMainMenuCaption(const QString& Value);
  bool MessageTip() const;
  void SetMessageTip(bool Value);
  int ModifiedSyncDelay() const;
  void SetModifiedSyncDelay(int Value);
  bool PersistentModuleInfo() const;
  void SetPersistentModuleInfo(bool Value);
  bool RegisterAsDeskTop() const;
  void SetRegisterAsDeskTop(bool Value);
  bool ScrollToDoc() const;
  void SetScrollToDoc(bool Value);
  bool ScrollViewsToCenter() const;
  void SetScrollViewsToCenter(bool Value);
  bool SelectDefaultClass() const;
  void SetSelectDefaultClass(bool Value);
  bool SnapToDefaultButton() const;
  void SetSnapToDefaultButton(bool Value);
  int SurroundMRUSize() const;
  void SetSurroundMRUSize(int Value);
  bool TipsAtStartup() const;
  void SetTipsAtStartup(bool Value);
  bool UseMainMenu() const;
  void SetUseMainMenu(bool Value);
  bool UsePackageInfo() const;
  void SetUsePackageInfo(bool Value);

  // The controls, for the dialog's tests.
  QSlider* ModifiedDelayBar() const { return FModifiedDelayBar; }
  QSlider* GeneralDelayBar() const { return FGeneralDelayBar; }
  QSlider* TrackIntervalBar() const { return FTrackIntervalBar; }
  QLabel* ModifiedDelayLabel() const { return FModifiedDelayLabel; }
  QLabel* GeneralDelayLabel() const { return FGeneralDelayLabel; }
  QLabel* TrackIntervalLabel() const { return FTrackIntervalLabel; }
  QRadioButton* MainMenuRadio() const { return FMainMenuRadio; }
  QRadioButton* ViewsMenuRadio() const { return FViewsMenuRadio; }
  QLineEdit* MainMenuCaptionEdit() const { return FMainMenuCaptionEdit; }

private:
  void BuildLayout();
  void UpdateDelayLabels();
  std::vector<TSetMemberBox<TDesignerRestriction>> RestrictionBoxes() const;

  QCheckBox* FAutoSyncExplorer = nullptr;
  QComboBox* FUnElideMode = nullptr;
  QCheckBox* FSelectClass = nullptr;
  QCheckBox* FSelectComponent = nullptr;
  QCheckBox* FDeleteComponent = nullptr;
  QCheckBox* FDeleteMethod = nullptr;
  QCheckBox* FEditMethod = nullptr;
  QSlider* FTrackIntervalBar = nullptr;
  QLabel* FTrackIntervalLabel = nullptr;
  QCheckBox* FFormsFollowIDE = nullptr;
  QSlider* FGeneralDelayBar = nullptr;
  QLabel* FGeneralDelayLabel = nullptr;
  QCheckBox* FLoadEditorFiles = nullptr;
  QCheckBox* FLoadProjectFiles = nullptr;
  QRadioButton* FMainMenuRadio = nullptr;
  QRadioButton* FViewsMenuRadio = nullptr;
  QLineEdit* FMainMenuCaptionEdit = nullptr;
  QCheckBox* FMessageTip = nullptr;
  QSlider* FModifiedDelayBar = nullptr;
  QLabel* FModifiedDelayLabel = nullptr;
  QCheckBox* FPersistentModuleInfo = nullptr;
  QCheckBox* FRegisterAsDeskTop = nullptr;
  QCheckBox* FScrollToDoc = nullptr;
  QCheckBox* FScrollViewsToCenter = nullptr;
  QCheckBox* FSelectDefaultClass = nullptr;
  QCheckBox* FSnapToDefaultButton = nullptr;
  QSpinBox* FSurroundMRUSize = nullptr;
  QCheckBox* FTipsAtStartup = nullptr;
  QCheckBox* FUsePackageInfo = nullptr;
};

}  // namespace kyx
