/*
 * Maps a button kind to its caption, modal result and default or cancel role, and turns a click
 * into the end of a dialog. SetKind copies the kind's table row into the button; the clicked
 * signal, connected in the constructor, leads to Clicked, which hands the stored result to the
 * window.
 */
#include "Controls/KindBtns.h"

#include "Controls/Kyx.Base.Form.h"

#include <QDialog>

namespace kyx {

namespace {

struct TKindInfo {
  const char* Caption;
  TModalResult Result;
};

// Indexed by TBitBtnKind, so the rows must keep the order of that enum: bkRetry, value 8, takes
// the ninth row.
constexpr TKindInfo KindTable[] = {
    {"", mrNone},           // bkCustom
    {"OK", mrOk},           // bkOK
    {"Cancel", mrCancel},   // bkCancel
    {"Help", mrNone},       // bkHelp
    {"Yes", mrYes},         // bkYes
    {"No", mrNo},           // bkNo
    {"Close", mrNone},      // bkClose
    {"Abort", mrAbort},     // bkAbort
    {"Retry", mrRetry},     // bkRetry
    {"Ignore", mrIgnore},   // bkIgnore
    {"All", mrAll},         // bkAll
};

}  // namespace

TKindButton::TKindButton(QWidget* Parent) : QPushButton(Parent) {
  resize(81, height());
  connect(this, &QPushButton::clicked, this, [this] { Clicked(); });
}

TKindButton::~TKindButton() = default;

QString TKindButton::KindCaption(TBitBtnKind Kind) { return QString::fromLatin1(KindTable[Kind].Caption); }

TModalResult TKindButton::KindModalResult(TBitBtnKind Kind) { return KindTable[Kind].Result; }

void TKindButton::SetKind(TBitBtnKind Value) {
  if (FLoading || Value == FKind) return;
  FKind = Value;
  // Going from bkOK to bkCustom therefore keeps the caption OK, mrOk and the default role.
  if (Value == bkCustom) return;
  SetDefault(Value == bkOK || Value == bkYes);
  SetCancel(Value == bkCancel || Value == bkNo);
  SetCaption(KindCaption(Value));
  SetModalResult(KindModalResult(Value));
}

void TKindButton::Clicked() {
  // bkHelp and bkClose set mrNone, so their click ends nothing here.
  if (FModalResult == mrNone) return;
  QWidget* form = window();
  if (auto* baseForm = qobject_cast<TBaseForm*>(form)) {
    baseForm->SetModalResult(FModalResult);
  } else if (auto* dialog = qobject_cast<QDialog*>(form); dialog && dialog->isModal() && dialog->isVisible()) {
    dialog->done(FModalResult);
  }
}

}  // namespace kyx
