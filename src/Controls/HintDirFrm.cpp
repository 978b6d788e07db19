/*
 * Builds the hint directives dialog and runs it for a caller's values. EditHintDirectives loads
 * the values into the controls, places the form under the reference control, runs it modally and
 * reads the controls back on OK. Directives without a check box pass through from the caller's
 * set.
 */
#include "Controls/HintDirFrm.h"

#include "Controls/ControlsEx.h"
#include "Controls/KindBtns.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

namespace kyx {

TKvHintDirsForm::TKvHintDirsForm(QWidget* AOwner)
    : TFormEx(AOwner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FLabel1(new QLabel(QStringLiteral("Compiler Hint directives"), this)),
      FDeprecatedBox(new QCheckBox(QStringLiteral("&deprecated"), this)),
      FDeprecatedInfoEdit(new QLineEdit(this)),
      FPlatformBox(new QCheckBox(QStringLiteral("&platform"), this)),
      FLibraryBox(new QCheckBox(QStringLiteral("&library"), this)),
      FExperimentalBox(new QCheckBox(QStringLiteral("&experimental"), this)),
      FOKBtn(new TKindButton(this)),
      FCancelBtn(new TKindButton(this)) {
  setObjectName(QStringLiteral("KvHintDirsForm"));
  setWindowTitle(QStringLiteral("Hint Directives"));
  FLabel1->setObjectName(QStringLiteral("Label1"));
  FDeprecatedBox->setObjectName(QStringLiteral("DeprecatedBox"));
  FDeprecatedInfoEdit->setObjectName(QStringLiteral("DeprecatedInfoEdit"));
  FDeprecatedInfoEdit->setPlaceholderText(QStringLiteral("deprecated message"));
  FPlatformBox->setObjectName(QStringLiteral("PlatformBox"));
  FLibraryBox->setObjectName(QStringLiteral("LibraryBox"));
  FExperimentalBox->setObjectName(QStringLiteral("ExperimentalBox"));
  FOKBtn->setObjectName(QStringLiteral("OKBtn"));
  FOKBtn->SetKind(bkOK);
  FCancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  FCancelBtn->SetKind(bkCancel);
  // Finds the four boxes because they were created with the form as parent; a box added later in
  // the constructor would miss the bold font.
  for (QCheckBox* box : findChildren<QCheckBox*>()) {
    QFont font = box->font();
    font.setBold(true);
    box->setFont(font);
  }
  // A click on "deprecated" (and setting it from code, as a click would) enables the message.
  connect(FDeprecatedBox, &QCheckBox::toggled, FDeprecatedInfoEdit, &QWidget::setEnabled);
  // A new check box is unchecked and sends no toggled signal, so the matching disabled state has
  // to be set by hand.
  FDeprecatedInfoEdit->setEnabled(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FLabel1);
  auto* deprecatedRow = new QHBoxLayout;
  deprecatedRow->addWidget(FDeprecatedBox);
  deprecatedRow->addWidget(FDeprecatedInfoEdit, 1);
  layout->addLayout(deprecatedRow);
  layout->addWidget(FPlatformBox);
  layout->addWidget(FLibraryBox);
  layout->addWidget(FExperimentalBox);
  layout->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(FOKBtn);
  buttons->addWidget(FCancelBtn);
  layout->addLayout(buttons);
  FDeprecatedInfoEdit->setMinimumWidth(180);
  // Must follow the layout and the minimum width, as the size hint is worked out from both.
  setFixedSize(sizeHint());
}

TKvHintDirsForm::~TKvHintDirsForm() = default;

void TKvHintDirsForm::LoadDirectives(THintDirectives Dirs, const QString& DeprecatedInfo) {
  FDeprecatedBox->setChecked(Dirs.Contains(hdDeprecated));
  FPlatformBox->setChecked(Dirs.Contains(hdPlatform));
  FLibraryBox->setChecked(Dirs.Contains(hdLibrary));
  FExperimentalBox->setChecked(Dirs.Contains(hdExperimental));
  FDeprecatedInfoEdit->setText(DeprecatedInfo);
  // setChecked sends toggled only when the state changes, so the edit is brought into line here
  // for the case where it did not.
  FDeprecatedInfoEdit->setEnabled(FDeprecatedBox->isChecked());
}

// Clears the four shown directives first, so an unchecked box removes its directive. With align
// and platform in Dirs and only "deprecated" checked, the result is align and deprecated.
THintDirectives TKvHintDirsForm::StoreDirectives(THintDirectives Dirs) const {
  Dirs -= EditableHintDirectives;
  if (FDeprecatedBox->isChecked()) Dirs.Include(hdDeprecated);
  if (FPlatformBox->isChecked()) Dirs.Include(hdPlatform);
  if (FLibraryBox->isChecked()) Dirs.Include(hdLibrary);
  if (FExperimentalBox->isChecked()) Dirs.Include(hdExperimental);
  return Dirs;
}

QString TKvHintDirsForm::DeprecatedInfo() const { return FDeprecatedInfoEdit->text(); }

// Clamps the right and bottom edges first and the left and top edges last, so a dialog larger than
// the work area keeps its top-left corner visible. With a work area of 1920 x 1040 at 0, 0, a
// dialog of 300 x 200 and P at 1800, 1000, the result is 1620, 840. An empty work area leaves P as
// it is.
QPoint HintDirsFormPosition(QPoint P, QSize DialogSize, const QRect& WorkArea) {
  if (WorkArea.isEmpty()) return P;
  // Adds the width instead of calling QRect::right(), which lies one pixel short of the edge.
  const int right = WorkArea.x() + WorkArea.width();
  const int bottom = WorkArea.y() + WorkArea.height();
  const int top = qMax(WorkArea.y(), qMin(P.y(), bottom - DialogSize.height()));
  const int left = qMax(WorkArea.x(), qMin(P.x(), right - DialogSize.width()));
  return {left, top};
}

bool EditHintDirectives(THintDirectives& Dirs, QString& DeprecatedInfo, QWidget* Ref) {
  std::unique_ptr<TKvHintDirsForm> form(TBaseForm::Create<TKvHintDirsForm>());
  form->LoadDirectives(Dirs, DeprecatedInfo);
  if (Ref) {
    const QPoint p = Ref->mapToGlobal(QPoint(0, Ref->height()));
    form->move(HintDirsFormPosition(p, form->frameGeometry().size(), GetDesktopWorkArea(p)));
  }
  if (form->exec() != mrOk) return false;
  Dirs = form->StoreDirectives(Dirs);
  // The message is taken over even when "deprecated" is unchecked, so its text is there when the
  // box is checked again.
  DeprecatedInfo = form->DeprecatedInfo();
  return true;
}

}  // namespace kyx
