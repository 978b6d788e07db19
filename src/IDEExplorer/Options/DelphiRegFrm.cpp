/*
 * Builds the option page on which the user ties the add-in library to the installed Delphi IDEs.
 * The constructor lays out the fixed parts, and the rows come later because they depend on the
 * installation folder. Initialize finds that folder, keeps it in FExpertDir, then calls
 * BuildMatrix, which adds a row for each version whose library file exists there, and
 * ShowRowImages, which puts the pictures in. InitImages runs the same last two steps, so pictures
 * and rows may arrive in either order. FRows, indexed by version, is the state the methods share:
 * a row exists exactly when its Box is set. Registrations are written by DoApplySettings, which
 * the page's button calls.
 */
#include "IDEExplorer/Options/DelphiRegFrm.h"

#include "Common/KvEngineDefs.h"
#include "Common/RegUtils.h"
#include "Controls/ImgButtons.h"
#include "Controls/KvSuperHints.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Dialogs.h"
#include "Platform/Vcl/ImgList.h"
#include "World/AppExceptions.h"
#include "World/FileUtil.h"
#include "World/Kyx.Exceptions.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kyx {

namespace {

// The settings version whose installation folder a program looks up.
constexpr int KInstallVersion = 15;
// The first row of the matrix below the column captions and their line.
constexpr int KFirstMatrixRow = 2;

class TRegistrationClass : public TOptionsFrameClassOf<TKyxDelphiRegistrationForm> {
public:
  TRegistrationClass()
      : TOptionsFrameClassOf(QStringLiteral("TKyxDelphiRegistrationForm"), QStringLiteral("IDE Integration"),
                             QStringLiteral("IDEIntegration")) {}
};

// The stem of a row's control names: the IDE's short name without blanks, "." as "_".
QString RowStem(TDelphiIDEVersion IDEVersion) {
  // The stem is shared by the three controls of a row, which add "Box", "KyxImage" or "IDEImage".
  // A short name "A 10.1" would give "A10_1Box".
  return DelphiIDEShortName(IDEVersion).remove(u' ').replace(u'.', u'_');
}

// The size matches the 16 by 16 pictures of FMatrixImages. The image stays without a picture until
// ShowRowImages gives it a list and an index.
TImageListImage* NewMatrixImage(QWidget* Parent, const QString& Name) {
  auto* image = new TImageListImage(Parent);
  image->setObjectName(Name);
  image->setFixedSize(16, 16);
  return image;
}

}  // namespace

// The group box has to be created before the grid and the two captions, which take it as their
// parent. Members are initialized in the order the class declares them, so keep FDelphiGroup ahead
// of these in the header too.
TKyxDelphiRegistrationForm::TKyxDelphiRegistrationForm(QWidget* AParent)
    : TOptionsFrame(AParent),
      FKyxDirLbl(new QLabel(QStringLiteral("Corvane Quillion %d Installation Directory"), this)),
      FInstallDirEdit(new QLineEdit(this)),
      FDelphiGroup(new QGroupBox(QStringLiteral("Enable Delphi IDE Integration"), this)),
      FMatrixLayout(new QGridLayout(FDelphiGroup)),
      FAddInRefLbl(new QLabel(QStringLiteral("Kyx available"), FDelphiGroup)),
      FIDERefLbl(new QLabel(QStringLiteral("Delphi IDE available"), FDelphiGroup)),
      FApplyBtn(new QPushButton(QStringLiteral("Update IDE Integration"), this)),
      FMatrixImages(new TVirtualImageList(this, 16, 16)) {
  setObjectName(QStringLiteral("KyxDelphiRegistrationForm"));
  FKyxDirLbl->setObjectName(QStringLiteral("KyxDirLbl"));
  FInstallDirEdit->setObjectName(QStringLiteral("InstallDirEdit"));
  FInstallDirEdit->setReadOnly(true);
  FKyxDirLbl->setBuddy(FInstallDirEdit);
  FDelphiGroup->setObjectName(QStringLiteral("DelphiGroup"));
  FAddInRefLbl->setObjectName(QStringLiteral("AddInRefLbl"));
  FIDERefLbl->setObjectName(QStringLiteral("IDERefLbl"));
  FApplyBtn->setObjectName(QStringLiteral("ApplyBtn"));
  // In a dialog an auto-default button can be triggered by the Enter key. Turning this off keeps
  // Enter from writing registrations by accident.
  FApplyBtn->setAutoDefault(false);
  FApplyBtn->setToolTip(
      QStringLiteral("@Update IDE Integration|Click this button to update the IDE integration. The changes take "
                     "effect after restarting each Delphi IDE whose integration changed."));
  FMatrixImages->setObjectName(QStringLiteral("MatrixImages"));

  auto* line = new QFrame(FDelphiGroup);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  // Row 0 holds the captions of columns 1 and 2, and row 1 the line across all three columns.
  // KFirstMatrixRow must follow if a row is added here.
  FMatrixLayout->addWidget(FAddInRefLbl, 0, 1, Qt::AlignHCenter);
  FMatrixLayout->addWidget(FIDERefLbl, 0, 2, Qt::AlignHCenter);
  FMatrixLayout->addWidget(line, 1, 0, 1, 3);
  FMatrixLayout->setColumnStretch(0, 1);
  FMatrixLayout->setHorizontalSpacing(24);

  auto* top = new QVBoxLayout;
  top->addWidget(FKyxDirLbl);
  top->addWidget(FInstallDirEdit);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addWidget(FApplyBtn);
  buttonRow->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(FDelphiGroup);
  layout->addLayout(buttonRow);
  layout->addStretch(1);

  // DoApplySettings throws when there is no installation folder, and Qt does not support
  // exceptions that leave a slot, so the click goes through GuardedSlot.
  connect(FApplyBtn, &QPushButton::clicked, this, GuardedSlot([this] { ApplyBtnClick(); }));
}

TKyxDelphiRegistrationForm::~TKyxDelphiRegistrationForm() = default;

TOptionsFrameClass TKyxDelphiRegistrationForm::Class() {
  // Created on the first call and kept until the program ends, so each call returns the same
  // pointer and the caller must not delete it.
  static const TRegistrationClass instance;
  return &instance;
}

void TKyxDelphiRegistrationForm::Initialize() {
  TOptionsFrame::Initialize();
  // The label's own text serves as the format string: its %d becomes 15, giving "Corvane Quillion
  // 15 Installation Directory". The placeholder is gone afterwards.
  FKyxDirLbl->setText(Format(FKyxDirLbl->text(), {KInstallVersion}));
  // Must come before BuildMatrix, which adds nothing while FExpertDir is empty.
  DetectExpertDir();
  InitSuperHints();
  // The images were loaded when the page got its parent, before the folder was known.
  BuildMatrix();
  ShowRowImages();
}

void TKyxDelphiRegistrationForm::DetectExpertDir() {
  // BuildMatrix and DoApplySettings work from FExpertDir. The read-only edit just displays it, so
  // changing the edit's text alone has no effect on them.
  FExpertDir = ModuleIsLibrary() ? GetModulePath() : GetJarnexInstallDir(KInstallVersion);
  FInstallDirEdit->setText(FExpertDir);
}

void TKyxDelphiRegistrationForm::InitImages() {
  TOptionsFrame::InitImages();
  // Both indexes start at -1 and must be loaded before ShowRowImages hands them to the rows. When
  // the folder is not known yet, the two calls at the end find nothing to do and Initialize
  // repeats them.
  FMatrixImageIndex[miNotAvailable] = LoadImage(FMatrixImages, QStringLiteral("Not Available"));
  FMatrixImageIndex[miAvailable] = LoadImage(FMatrixImages, QStringLiteral("Available"));
  BuildMatrix();
  ShowRowImages();
}

bool TKyxDelphiRegistrationForm::HasRows() const {
  for (const TRow& row : FRows)
    if (row.Box) return true;
  return false;
}

void TKyxDelphiRegistrationForm::BuildMatrix() {
  // Without a folder no library can be found (and a bare file name would search the current
  // folder).
  if (HasRows() || FExpertDir.isEmpty()) return;
  // Counts the rows really added, not the versions, so a skipped version leaves no gap. If just
  // the first and third versions have a library, they take grid rows 2 and 3.
  int gridRow = KFirstMatrixRow;
  for (int v = LowBDSIDE; v <= HighBDSIDE; ++v) {
    const auto version = TDelphiIDEVersion(v);
    // FRows has HighBDSIDE + 1 slots so that the version itself is the index. Slots below
    // LowBDSIDE are never filled.
    TRow& row = FRows[size_t(v)];
    if (!FileExists(IncludeTrailingPathDelimiter(FExpertDir) + JarnexIDEExpertName(version))) continue;
    // Remembered in the row because ShowRowImages needs it again to choose the picture in the IDE
    // column.
    row.IDEInstalled = IsDelphiIDEInstalled(version);
    const QString stem = RowStem(version);
    row.Box = new QCheckBox(Format(u"Integrate with %s", {DelphiIDEName(version)}), FDelphiGroup);
    row.Box->setObjectName(stem + QStringLiteral("Box"));
    // The box starts from the present registration, so pressing the button without changing
    // anything keeps each version's state. A box disabled for want of its IDE retains its check
    // mark, and DoApplySettings still acts on it.
    row.Box->setChecked(IsIDEExpertInstalled(JarnexExpertValueName.toString(), version));
    row.Box->setEnabled(row.IDEInstalled);
    row.KyxImage = NewMatrixImage(FDelphiGroup, stem + QStringLiteral("KyxImage"));
    row.IDEImage = NewMatrixImage(FDelphiGroup, stem + QStringLiteral("IDEImage"));
    FMatrixLayout->addWidget(row.Box, gridRow, 0);
    FMatrixLayout->addWidget(row.KyxImage, gridRow, 1, Qt::AlignHCenter);
    FMatrixLayout->addWidget(row.IDEImage, gridRow, 2, Qt::AlignHCenter);
    ++gridRow;
  }
}

void TKyxDelphiRegistrationForm::ShowRowImages() {
  for (const TRow& row : FRows) {
    if (!row.Box) continue;
    // A row exists only for a library that is present.
    row.KyxImage->SetImages(FMatrixImages);
    // Can run repeatedly, since it just assigns list and index again. That lets InitImages refresh
    // rows that already exist.
    row.KyxImage->SetImageIndex(FMatrixImageIndex[miAvailable]);
    row.IDEImage->SetImages(FMatrixImages);
    row.IDEImage->SetImageIndex(FMatrixImageIndex[row.IDEInstalled ? miAvailable : miNotAvailable]);
  }
}

QCheckBox* TKyxDelphiRegistrationForm::IDECheckBox(TDelphiIDEVersion IDEVersion) const {
  // The bound protects the array access. A version within the array but without a row gives
  // nullptr through its empty slot, so callers have to test the result.
  return IDEVersion <= HighBDSIDE ? FRows[IDEVersion].Box : nullptr;
}

TImageListImage* TKyxDelphiRegistrationForm::KyxImage(TDelphiIDEVersion IDEVersion) const {
  return IDEVersion <= HighBDSIDE ? FRows[IDEVersion].KyxImage : nullptr;
}

TImageListImage* TKyxDelphiRegistrationForm::IDEImage(TDelphiIDEVersion IDEVersion) const {
  return IDEVersion <= HighBDSIDE ? FRows[IDEVersion].IDEImage : nullptr;
}

void TKyxDelphiRegistrationForm::DoApplySettings() {
  // Checked before the loop, so without a folder neither a registration nor a removal takes place.
  if (FExpertDir.isEmpty()) throw EKvToolsException(QStringLiteral("Kyx Quillion Installation Directory not found."));
  for (int v = LowBDSIDE; v <= HighBDSIDE; ++v) {
    const auto version = TDelphiIDEVersion(v);
    QCheckBox* box = IDECheckBox(version);
    // isHidden() concerns a box that was itself hidden. Unlike a test with isVisible(), it does
    // not skip the rows merely because the page is not on the screen.
    if (!box || box->isHidden()) continue;
    if (box->isChecked())
      RegisterJarnexExpert(FExpertDir, version);
    else
      UnregisterJarnexExpert(version);
  }
}

void TKyxDelphiRegistrationForm::ApplyBtnClick() {
  // An exception from here skips the message, so the user is not told of changes that were not
  // completed.
  DoApplySettings();
  MessageDlg(QStringLiteral("Changes are effective after restarting Delphi IDEs"), mtInformation,
             TMsgDlgButtons{mbOK}, 0, mbOK);
}

}  // namespace kyx
