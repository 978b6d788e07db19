/*
 * Shows one check box per alignment token and turns the checked ones into a token set. A box's
 * index in FBoxes is its token's ordinal, which ties together the layout, the set and the stored
 * text. The constructor restores the stored state, Execute runs the dialog and hands back the set,
 * and done saves the state once the window has closed. The wizard reaches the dialog only through
 * a replaceable function.
 */
#include "WizardForms/Kyx.CodeAlignment.Form.h"

#include "Controls/KindBtns.h"
#include "Platform/Rtl/SysUtils.h"
#include "Wizards/Kyx.CodeAlignment.Wizard.h"
#include "World/AppExceptions.h"
#include "World/FormStates.h"
#include "World/Kyx.Exceptions.h"

#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace kyx {

namespace {

constexpr int Margin = 12;
constexpr int BoxIndent = 24;
constexpr int BoxWidth = 150;
constexpr int BoxHeight = 18;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;

}  // namespace

TCodeAlignmentForm::TCodeAlignmentForm(QWidget* AOwner) : TWizardDialog(AOwner) {
  setObjectName(QStringLiteral("TCodeAlignmentForm"));
  setWindowTitle(QStringLiteral("Align Statements"));
  FPositioningLbl = new QLabel(QStringLiteral("Positioning"), this);
  FPositioningLbl->setGeometry(Margin, Margin, BoxWidth, BoxHeight);
  QFont bold = font();
  bold.setBold(true);
  int top = Margin + BoxHeight + 6;
  for (int t = 0; t < CodeAlignmentTokenCount; ++t) {
    auto* box = new QCheckBox(CodeAlignmentTokens[t].toString(), this);
    box->setObjectName(QStringLiteral("TokenBox%1").arg(t));
    box->setFont(bold);
    box->setProperty("Tag", t);
    box->setGeometry(BoxIndent, top + t * BoxSpacing, BoxWidth, BoxHeight);
    FBoxes[t] = box;
  }
  // Qt's bottom() is top + height - 1, so 1 is added: a box at 36 with height 18 ends at 53, and
  // the gap starts at 54.
  const int buttonsTop = FBoxes[CodeAlignmentTokenCount - 1]->geometry().bottom() + 1 + ButtonGap;
  const int width = Margin + 2 * ButtonWidth + 8 + Margin;
  OKBtn()->setGeometry(Margin, buttonsTop, ButtonWidth, ButtonHeight);
  CancelBtn()->setGeometry(Margin + ButtonWidth + 8, buttonsTop, ButtonWidth, ButtonHeight);
  OKBtn()->show();
  CancelBtn()->show();
  // The button row needs 182 pixels and the boxes 186, so the boxes set the width.
  setFixedSize(std::max(width, BoxIndent + BoxWidth + Margin), buttonsTop + ButtonHeight + Margin);
  FormStateStore().GetFormState(this);
  // Must come after the loop, since SetCustomFormState uses every entry of FBoxes.
  FormStateStore().GetCustomFormState(this);
}

TCodeAlignmentForm::~TCodeAlignmentForm() = default;

bool TCodeAlignmentForm::Execute(TCodeAlignmentTokens& Tokens) {
  std::unique_ptr<TCodeAlignmentForm> form(TBaseForm::Create<TCodeAlignmentForm>());
  // Tokens stays untouched unless the user confirms.
  if (form->exec() != mrOk) return false;
  Tokens = form->Alignments();
  return true;
}

TCodeAlignmentTokens TCodeAlignmentForm::Alignments() const {
  TCodeAlignmentTokens tokens;
  for (int t = 0; t < CodeAlignmentTokenCount; ++t)
    if (FBoxes[t]->isChecked()) tokens.Include(static_cast<TCodeAlignmentToken>(t));
  return tokens;
}

void TCodeAlignmentForm::SetAlignments(TCodeAlignmentTokens Value) {
  for (int t = 0; t < CodeAlignmentTokenCount; ++t) FBoxes[t]->setChecked(Value.Contains(static_cast<TCodeAlignmentToken>(t)));
}

// Ordinals are stored, not names, so reordering the enumeration would change what saved states
// mean.
QString TCodeAlignmentForm::CustomFormState() const {
  QStringList ordinals;
  for (int t = 0; t < CodeAlignmentTokenCount; ++t)
    if (FBoxes[t]->isChecked()) ordinals << QString::number(t);
  return ordinals.join(u',');
}

void TCodeAlignmentForm::SetCustomFormState(const QString& Value) {
  TCodeAlignmentTokens tokens;
  for (const QString& part : Value.split(u',', Qt::SkipEmptyParts)) {
    int ordinal = -1;
    // Unusable parts are skipped: "x,-1,0" checks only token 0.
    if (TryStrToInt(part.trimmed(), ordinal) && ordinal >= 0 && ordinal < CodeAlignmentTokenCount)
      tokens.Include(static_cast<TCodeAlignmentToken>(ordinal));
  }
  SetAlignments(tokens);
}

void TCodeAlignmentForm::CheckClose() {
  if (Alignments().IsEmpty()) throw EKvToolsException(QStringLiteral("No alignment selected"));
}

// The state is saved after Cancel too, because Result is not looked at.
void TCodeAlignmentForm::done(int Result) {
  TWizardDialog::done(Result);
  if (isVisible()) return;  // the close check refused
  GuardedCall([this] { FormStateStore().SaveCustomFormState(this); });
}

void InitializeCodeAlignmentForm() {
  CodeAlignmentDialogProc() = [](TCodeAlignmentTokens& Tokens) { return TCodeAlignmentForm::Execute(Tokens); };
}

void FinalizeCodeAlignmentForm() {
  // From here on the wizard gets the stored tokens as if confirmed, without a window.
  CodeAlignmentDialogProc() = [](TCodeAlignmentTokens& Tokens) {
    Tokens = StoredCodeAlignments();
    return true;
  };
}

}  // namespace kyx
