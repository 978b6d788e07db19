// The option page "IDE Integration": for each supported IDE version whose build of the add-in
// library lies in the installation folder, whether that IDE is installed and whether the add-in
// is registered with it, and a button that writes the registrations the user checked. The
// dialog's OK and Apply leave the registrations alone: only "Update IDE Integration" writes.
#pragma once

#include "Common/Kyx.DelphiVersions.h"
#include "Options/Kyx.Options.Frame.h"

#include <QString>
#include <array>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kyx {

class TImageListImage;
class TVirtualImageList;

class TKyxDelphiRegistrationForm : public TOptionsFrame {
  Q_OBJECT
public:
  // The pictures of FMatrixImages: not available, available.
  enum TMatrixImage : uint8_t { miNotAvailable, miAvailable };

  explicit TKyxDelphiRegistrationForm(QWidget* AParent = nullptr);
  ~TKyxDelphiRegistrationForm() override;

  // The class object of the page ("IDE Integration", "IDEIntegration", no parent).
  static TOptionsFrameClass Class();

  // The folder caption, the installation folder, the rows.
  void Initialize() override;

  // The installation folder: the add-in library's folder when this code runs in the library;
  // in a program the "InstallDir" of the product's version 15 (empty when not set).
  void DetectExpertDir();
  // One row per IDE version whose library lies in the installation folder; nothing when the
  // rows exist.
  void BuildMatrix();
  // Registers the add-in with each IDE whose visible row is checked and unregisters it from
  // the others. EKvToolsException "Kyx Quillion Installation Directory not found." without an
  // installation folder.
  void DoApplySettings();
  // "Update IDE Integration": DoApplySettings, then the information that the IDEs must restart.
  void ApplyBtnClick();

  // The row's check box of an IDE version; nullptr when it has no row.
  QCheckBox* IDECheckBox(TDelphiIDEVersion IDEVersion) const;
  // The row's pictures of an IDE version; nullptr when it has no row.
  TImageListImage* KyxImage(TDelphiIDEVersion IDEVersion) const;
  TImageListImage* IDEImage(TDelphiIDEVersion IDEVersion) const;

  QString ExpertDir() const { return FExpertDir; }
  TVirtualImageList* MatrixImages() const { return FMatrixImages; }
  int MatrixImageIndex(TMatrixImage Which) const { return FMatrixImageIndex[Which]; }
  QLabel* KyxDirLbl() const { return FKyxDirLbl; }
  QLineEdit* InstallDirEdit() const { return FInstallDirEdit; }
  QGroupBox* DelphiGroup() const { return FDelphiGroup; }
  QPushButton* ApplyBtn() const { return FApplyBtn; }

protected:
  // Loads the two pictures, builds the rows and shows the pictures in them.
  void InitImages() override;

private:
  struct TRow {
    QCheckBox* Box = nullptr;
    TImageListImage* KyxImage = nullptr;
    TImageListImage* IDEImage = nullptr;
    bool IDEInstalled = false;
  };
  bool HasRows() const;
  void ShowRowImages();

  QLabel* FKyxDirLbl;
  QLineEdit* FInstallDirEdit;
  QGroupBox* FDelphiGroup;
  QGridLayout* FMatrixLayout;
  QLabel* FAddInRefLbl;
  QLabel* FIDERefLbl;
  QPushButton* FApplyBtn;
  TVirtualImageList* FMatrixImages;
  std::array<int, 2> FMatrixImageIndex{-1, -1};
  std::array<TRow, HighBDSIDE + 1> FRows{};
  QString FExpertDir;
};

}  // namespace kyx
