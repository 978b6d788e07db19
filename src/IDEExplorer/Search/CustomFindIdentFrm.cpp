/*
 * Asks for an identifier and a search direction, offering earlier searches in a list that narrows
 * while the user types. Typing filters the history and may complete the text from the first entry
 * that begins with it; picking a row copies that row into the edit. Two flags keep these
 * directions apart, so that a change made by the code is not taken for one made by the user.
 * Closing with OK goes through a check of the text, and the dialog stays open when the check
 * fails.
 */
#include "IDEExplorer/Search/CustomFindIdentFrm.h"

#include "World/AppExceptions.h"
#include "World/FormStates.h"
#include "World/Kyx.Exceptions.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kyx {

namespace {

// Only characters up to the blank: the whole pick list shows.
bool IsBlankText(const QString& Text) {
  // An empty text counts as blank too, since all_of is true for an empty range.
  return std::all_of(Text.begin(), Text.end(), [](QChar C) { return C.unicode() <= 32; });
}

}  // namespace

// Accepts "_x" and "a1"; rejects an empty text, "1a", "a b" and "a.b". Letters are those of
// Unicode, not just A to Z.
bool IsValidSearchIdent(const QString& Text) {
  if (Text.isEmpty() || Text.at(0).isDigit()) return false;
  return std::all_of(Text.begin(), Text.end(), [](QChar C) { return C.isLetterOrNumber() || C == QLatin1Char('_'); });
}

TKyxCustomFindIdentForm::TKyxCustomFindIdentForm(QWidget* AOwner) : TFormEx(AOwner) {
  setObjectName(QStringLiteral("KyxCustomFindIdentForm"));
  setWindowTitle(QStringLiteral("Find Identifier"));
  auto* label = new QLabel(QStringLiteral("&Identifier"), this);
  FFindEdit = new QLineEdit(this);
  FFindEdit->setObjectName(QStringLiteral("FindEdit"));
  label->setBuddy(FFindEdit);
  FListBox = new QListWidget(this);
  FListBox->setObjectName(QStringLiteral("ListBox"));
  FListBox->setSelectionMode(QAbstractItemView::SingleSelection);
  FDirectionGroup = new QGroupBox(QStringLiteral("Direction"), this);
  FDirectionGroup->setObjectName(QStringLiteral("DirectionGroup"));
  FForward = new QRadioButton(QStringLiteral("&Forward"), FDirectionGroup);
  FForward->setObjectName(QStringLiteral("selForward"));
  FBackward = new QRadioButton(QStringLiteral("&Backward"), FDirectionGroup);
  FBackward->setObjectName(QStringLiteral("selBackward"));
  auto* directions = new QHBoxLayout(FDirectionGroup);
  directions->addWidget(FForward);
  directions->addWidget(FBackward);
  directions->addStretch(1);
  FForward->setChecked(true);
  FOkButton = new QPushButton(QStringLiteral("OK"), this);
  FOkButton->setDefault(true);
  FCancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(FOkButton, QDialogButtonBox::AcceptRole);
  buttons->addButton(FCancelButton, QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(mrOk); });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(mrCancel); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(FFindEdit);
  layout->addWidget(FListBox, 1);
  layout->addWidget(FDirectionGroup);
  layout->addWidget(buttons);

  connect(FFindEdit, &QLineEdit::textChanged, this, GuardedSlot([this] {
            // Without this test, copying a row into the edit would filter the list by that row
            // while the user is moving through it.
            if (!FChangingText) UpdateList();
          }));
  connect(FListBox, &QListWidget::currentRowChanged, this, GuardedSlot([this](int Row) {
            // A row the user picks (a click, the list's keys) goes into the edit.
            if (!FUpdatingList && Row >= 0) CopyRowToEdit(Row);
          }));
  // Clicking the row that is already current emits no currentRowChanged, so this brings its text
  // back after the edit was changed.
  connect(FListBox, &QListWidget::itemClicked, this, GuardedSlot([this](QListWidgetItem* Item) {
            CopyRowToEdit(FListBox->row(Item));
          }));
  connect(FListBox, &QListWidget::itemDoubleClicked, this, GuardedSlot([this] { done(mrOk); }));
  FFindEdit->installEventFilter(this);
  // The fixed size applies only when GetFormState reports no stored state.
  if (!FormStateStore().GetFormState(this)) resize(320, 380);
}

TKyxCustomFindIdentForm::~TKyxCustomFindIdentForm() { FFindEdit->removeEventFilter(this); }

// Ident is emptied even when the user cancels, while Forward is written on OK alone.
bool TKyxCustomFindIdentForm::Execute(const QStringList& History, QString& Ident, bool& Forward) {
  Ident.clear();
  TKyxCustomFindIdentForm form;
  form.Init();
  form.SetHistory(History);
  form.SetIsForward(true);
  if (form.exec() != mrOk) return false;
  Ident = form.FindText();
  Forward = form.IsForward();
  return true;
}

QString TKyxCustomFindIdentForm::FindText() const { return FFindEdit->text(); }

void TKyxCustomFindIdentForm::SetFindText(const QString& Value) { FFindEdit->setText(Value); }

void TKyxCustomFindIdentForm::SetHistory(const QStringList& Value) {
  FHistory = Value;
  UpdateList();
}

bool TKyxCustomFindIdentForm::IsForward() const { return FForward->isChecked(); }

void TKyxCustomFindIdentForm::SetIsForward(bool Value) { (Value ? FForward : FBackward)->setChecked(true); }

// With the history "GetItem", "ItemCount", "Items" and "item" typed, all three rows contain the
// text, and startRow is 1 because "ItemCount" is the first to begin with it. Matches inside a word
// are listed but never selected or completed.
void TKyxCustomFindIdentForm::UpdateList() {
  const QString typed = FFindEdit->text();
  const bool adjust = FAdjustSelection;
  // The permission to complete lasts for one update, so a later change that comes without a key
  // press, such as a paste, is not completed.
  FAdjustSelection = false;
  QStringList rows;
  int startRow = -1;
  const bool all = IsBlankText(typed);
  if (all) {
    rows = FHistory;
  } else {
    for (const QString& entry : FHistory) {
      if (!entry.contains(typed, Qt::CaseInsensitive)) continue;
      // Taken before the entry is appended, so the current size is the index it will get.
      if (startRow < 0 && entry.startsWith(typed, Qt::CaseInsensitive)) startRow = int(rows.size());
      rows << entry;
    }
  }
  // Clearing and refilling moves the current row; the flag stops those signals from overwriting
  // what the user is typing.
  FUpdatingList = true;
  FListBox->clear();
  FListBox->addItems(rows);
  if (startRow >= 0) {
    FListBox->setCurrentRow(startRow);
    FListBox->scrollToItem(FListBox->item(startRow));
  } else {
    FListBox->setCurrentRow(-1);
  }
  FUpdatingList = false;
  if (adjust && startRow >= 0) {
    const QString entry = rows.at(startRow);
    FChangingText = true;
    FFindEdit->setText(entry);
    // The negative length selects backwards and leaves the cursor behind the typed part. For
    // "item" completed to "ItemCount" it is 4 - 9 = -5 from position 9: "Count" is selected, and
    // the next character typed replaces it.
    FFindEdit->setSelection(int(entry.length()), int(typed.length() - entry.length()));
    FChangingText = false;
  }
}

void TKyxCustomFindIdentForm::CopyRowToEdit(int Row) {
  QListWidgetItem* item = FListBox->item(Row);
  if (!item) return;
  FChangingText = true;
  FFindEdit->setText(item->text());
  FChangingText = false;
}

// An index outside the list is ignored. The row change is silenced, so CopyToEdit alone decides
// whether the edit follows.
void TKyxCustomFindIdentForm::SelectRow(int Row, bool CopyToEdit) {
  if (Row < 0 || Row >= FListBox->count()) return;
  FUpdatingList = true;
  FListBox->setCurrentRow(Row);
  FListBox->scrollToItem(FListBox->item(Row));
  FUpdatingList = false;
  if (CopyToEdit) CopyRowToEdit(Row);
}

// Returns true when the key is used up here; false leaves it to the edit. Up, Down and F4 work
// with any modifiers, End only with Ctrl.
bool TKyxCustomFindIdentForm::EditKeyDown(int Key, Qt::KeyboardModifiers Shift) {
  const Qt::KeyboardModifiers mods = Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const bool last = Key == Qt::Key_End && mods == Qt::ControlModifier;
  if (!last && Key != Qt::Key_Up && Key != Qt::Key_Down && Key != Qt::Key_F4) return false;
  if (!FListBox->isVisible() || !FListBox->isEnabled()) return false;
  // Taken before the list gets the focus (which may make a row current).
  const int current = FListBox->selectedItems().isEmpty() ? -1 : FListBox->currentRow();
  FUpdatingList = true;
  FListBox->setFocus(Qt::OtherFocusReason);
  FUpdatingList = false;
  const int count = FListBox->count();
  if (count == 0) return true;
  // F4 keeps a selected row. With five rows, Down on row 4 gives min(4, 5) = 4 and Up on row 0
  // stays at 0; with none selected the first row is taken, or the last for Ctrl+End.
  int row = current;
  if (current < 0)
    row = last ? count - 1 : 0;
  else if (last)
    row = count - 1;
  else if (Key == Qt::Key_Up)
    row = std::max(0, current - 1);
  else if (Key == Qt::Key_Down)
    row = std::min(count - 1, current + 1);
  SelectRow(row, true);
  return true;
}

bool TKyxCustomFindIdentForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FFindEdit && Event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(Event);
    bool consumed = false;
    GuardedCall([&] { consumed = EditKeyDown(key->key(), key->modifiers()); });
    if (consumed) return true;
    // A typed character may be completed; deleting or moving never is.
    const int code = key->key();
    // The key press arrives before the edit changes its text, so UpdateList finds the flag already
    // set. Qt's codes for Backspace, Delete and the arrows lie far above 255.
    FAdjustSelection = code == Qt::Key_Space || (code >= 48 && code <= 255);
  }
  return TFormEx::eventFilter(Watched, Event);
}

void TKyxCustomFindIdentForm::CheckCanClose() {
  if (!IsValidSearchIdent(FindText()))
    throw EKvToolsException(QStringLiteral("Search text \"%1\" is not a valid identifier").arg(FindText()));
}

// The OK button and a double click on a row both end here, so both are checked; Cancel skips the
// check. canClose turns true only if CheckCanClose returns without raising.
void TKyxCustomFindIdentForm::done(int Result) {
  if (Result == mrOk) {
    bool canClose = false;
    GuardedCall([&] {
      CheckCanClose();
      canClose = true;
    });
    if (!canClose) return;
  }
  // A maximized or minimized window is not stored, which keeps the last normal placement.
  if (windowState() == Qt::WindowNoState) GuardedCall([this] { FormStateStore().SaveFormState(this); });
  TFormEx::done(Result);
}

}  // namespace kyx
