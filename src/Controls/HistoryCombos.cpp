/*
 * Fills a combo box from a named history and records its text there. LoadHistory replaces the
 * entries, CommitText adds the current text, and AdjustAutoComplete sets the text and decides on
 * completion. The combo box is held weakly, so the methods that use it do nothing once it is gone.
 */
#include "Controls/HistoryCombos.h"

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/Kyx.HistoryManager.h"

#include <QComboBox>
#include <QCompleter>

namespace kyx {

namespace {

// Blank: every character up to the space.
bool IsBlank(const QString& S) {
  for (const QChar c : S)
    if (c.unicode() > 32) return false;
  return true;
}


}  // namespace

TComboHistory::TComboHistory(QObject* AOwner, QComboBox* AControl) : QObject(AOwner) { SetControl(AControl); }

QComboBox* TComboHistory::Control() const { return FControl; }

TComboHistory::~TComboHistory() = default;

void TComboHistory::SetControl(QComboBox* Value) {
  if (FControl == Value) return;
  FControl = Value;
  if (FControl) FControl->setMaxVisibleItems(16);
}

void TComboHistory::SetHistoryKey(const QString& Value) { FHistoryKey = Trim(Value); }

bool TComboHistory::HasHistory() const { return FHistoryKey != NoHistoryKey; }

void TComboHistory::LoadHistory() {
  if (!FControl || !FControl->isEnabled() || !HasHistory()) return;
  const TStrings& history = HistoryManager().GetHistory(FHistoryKey);
  QStringList entries;
  for (int i = 0; i < history.Count(); ++i) entries << history.Get(i);
  // The typed text is saved first: clear() drops it, and filling an empty box can select the first
  // entry.
  const QString text = FControl->currentText();
  FControl->clear();
  FControl->addItems(entries);
  if (FControl->isEditable()) FControl->setEditText(text);
}

// Unlike LoadHistory, this does not ask whether the box is enabled, so the text of a disabled box
// is recorded too.
void TComboHistory::CommitText() {
  if (!FControl || FControl->currentText().isEmpty() || !HasHistory()) return;
  AddToHistory(FControl->currentText(), HistoryManager().GetHistory(FHistoryKey), FMaxEntries);
}

void TComboHistory::AdjustAutoComplete(const QString& AText) {
  if (!FControl) return;
  if (FControl->isEditable()) FControl->setEditText(AText);
  else FControl->setCurrentText(AText);
  // A box without completion takes the typed text as it is.
  if (!FControl->isEditable()) return;
  if (!IsBlank(AText)) {
    FControl->setCompleter(nullptr);
  } else if (!FControl->completer()) {
    // Reached only when the box has no completer; an existing one is kept with its own settings.
    // The new one belongs to the box and completes from its entries, whatever their case.
    auto* completer = new QCompleter(FControl->model(), FControl);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    FControl->setCompleter(completer);
  }
}

}  // namespace kyx
