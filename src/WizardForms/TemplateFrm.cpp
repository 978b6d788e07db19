/*
 * Asks the user for template macro values in a modal two-column table. AskMacros drives one run:
 * SetMacros fills the rows, Execute shows the dialog, and GetValues writes the cells back by row
 * index. The delegate reports the start and end of a cell edit, and FEditing pairs the saving and
 * restoring of the modal state around it. The first column's width is read back in the constructor
 * and stored in done. InitializeTemplateMacroForm hooks AskMacros into TemplateParametersProc.
 */
#include "WizardForms/TemplateFrm.h"

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Wizards/SurroundHandler.h"
#include "World/AppExceptions.h"
#include "World/FormStates.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>

namespace kyx {

namespace {

const QString SColumn0 = QStringLiteral("Column0");

// The cell editor's delegate: tells the dialog when an edit starts and how it ends.
class TMacroValueDelegate : public QStyledItemDelegate {
public:
  TMacroValueDelegate(QObject* Parent, std::function<void()> AStarted, std::function<void(bool Finished)> AEnded)
      : QStyledItemDelegate(Parent), FStarted(std::move(AStarted)), FEnded(std::move(AEnded)) {
    // Escape closes the editor with RevertModelCache, so that hint alone counts as abandoned;
    // Enter, Tab and loss of focus count as finished.
    connect(this, &QAbstractItemDelegate::closeEditor, this, [this](QWidget*, EndEditHint Hint) {
      GuardedCall([&] { FEnded(Hint != RevertModelCache); });
    });
  }
  QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(Parent, Option, Index);
    GuardedCall([&] { FStarted(); });
    return editor;
  }

private:
  std::function<void()> FStarted;
  std::function<void(bool)> FEnded;
};

}  // namespace

TKvTemplateMacroForm::TKvTemplateMacroForm(QWidget* AOwner) : TWizardDialog(AOwner), FModalState(this) {
  setWindowTitle(QStringLiteral("Code Template Parameters"));
  FList = new QTableWidget(0, 2, this);
  FList->setObjectName(QStringLiteral("MacroList"));
  FList->setHorizontalHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("Description")});
  FList->verticalHeader()->hide();
  FList->horizontalHeader()->setStretchLastSection(true);
  FList->setColumnWidth(0, 160);
  FList->setSelectionBehavior(QAbstractItemView::SelectRows);
  FList->setSelectionMode(QAbstractItemView::SingleSelection);
  // Edits start only through F2, a double click or "Edit item".
  FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The view does not take ownership of a delegate; the FList parent passed here is what frees it.
  FList->setItemDelegate(new TMacroValueDelegate(
      FList, [this] { EditingStarted(); }, [this](bool Finished) { EditingEnded(Finished); }));
  FList->installEventFilter(this);
  connect(FList, &QTableWidget::cellDoubleClicked, this, GuardedSlot([this](int, int) { EditFocusedRow(); }));
  // The slot uses FEditItem, which is created further down. The table has no rows yet, so no cell
  // change can reach it before then.
  connect(FList, &QTableWidget::currentCellChanged, this, GuardedSlot([this] { UpdateActions(); }));

  FPopup = new QMenu(this);
  FPopup->setObjectName(QStringLiteral("Popup"));
  FEditItem = FPopup->addAction(QStringLiteral("Edit item"));
  connect(FEditItem, &QAction::triggered, this, GuardedSlot([this] { EditFocusedRow(); }));
  connect(FPopup, &QMenu::aboutToShow, this, GuardedSlot([this] { UpdateActions(); }));
  FList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FList, &QWidget::customContextMenuRequested, this, GuardedSlot([this](const QPoint& Pos) {
            FPopup->popup(FList->viewport()->mapToGlobal(Pos));
          }));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FList, 1);
  AddButtonRow(layout);
  RestorePlacement(420, 240);
  // Comes after the default width of 160 is set, so that a stored width replaces it.
  FormStateStore().GetCustomFormState(this);
  UpdateActions();
}

TKvTemplateMacroForm::~TKvTemplateMacroForm() = default;

bool TKvTemplateMacroForm::AskMacros(TStrings& Macros) {
  std::unique_ptr<TKvTemplateMacroForm> form(TBaseForm::Create<TKvTemplateMacroForm>());
  form->SetMacros(Macros);
  if (!form->Execute()) return false;
  // The typed values live in the table and go with the dialog on return, so they are copied out
  // here.
  form->GetValues(Macros);
  return true;
}

void TKvTemplateMacroForm::SetMacros(const TStrings& Macros) {
  FList->setRowCount(0);
  FList->setRowCount(Macros.Count());
  for (int i = 0; i < Macros.Count(); ++i) {
    const QString entry = Macros[i];
    // Splitting at the first "=" keeps later ones: "Size=a=b" gives the value "Size" and the
    // description "a=b". An entry without "=" becomes a value with an empty description.
    const int equals = entry.indexOf(u'=');
    const QString name = equals < 0 ? entry : entry.left(equals);
    const QString text = equals < 0 ? QString() : entry.mid(equals + 1);
    FList->setItem(i, 0, new QTableWidgetItem(name));
    auto* description = new QTableWidgetItem(text);
    description->setFlags(description->flags() & ~Qt::ItemIsEditable);
    FList->setItem(i, 1, description);
  }
  // The parameter column widens to its longest entry (at most two thirds of the dialog, which
  // is not laid out yet when the rows come), so that no parameter is cut; a width the user chose
  // that is wider stays.
  const int wanted = std::min(static_cast<QAbstractItemView*>(FList)->sizeHintForColumn(0) + 8,
                              std::max(160, width() * 2 / 3));
  // In a dialog 420 wide the cap is 280: a size hint of 300 makes 308, cut to 280, so a column of
  // 160 grows to 280 while one of 320 stays.
  if (wanted > FList->columnWidth(0)) FList->setColumnWidth(0, wanted);
  UpdateActions();
}

void TKvTemplateMacroForm::GetValues(TStrings& Macros) const {
  KYX_ASSERT(Macros.Count() == FList->rowCount(), "Macro count does not match the parameter rows");
  for (int i = 0; i < Macros.Count(); ++i) {
    const QTableWidgetItem* value = FList->item(i, 0);
    // The two-argument arg() fills both places in one pass, so a "%1" typed by the user stays as
    // text. "Count=Number of items" with 5 in the cell becomes "Count=5".
    Macros.Put(i, QStringLiteral("%1=%2").arg(Macros.Names(i), value ? value->text() : QString()));
  }
}

bool TKvTemplateMacroForm::Execute() { return exec() == mrOk; }

void TKvTemplateMacroForm::DoShow() {
  TWizardDialog::DoShow();
  // The flag keeps a second showing from starting another edit, and an empty table has no cell to
  // edit.
  if (FFirstEditQueued || FList->rowCount() == 0) return;
  FFirstEditQueued = true;
  // The first row's edit starts once the dialog is on screen.
  QMetaObject::invokeMethod(
      this,
      [this] {
        GuardedCall([this] {
          FList->setCurrentCell(0, 0);
          FList->setFocus();
          EditFocusedRow();
        });
      },
      Qt::QueuedConnection);
}

void TKvTemplateMacroForm::EditFocusedRow() {
  const int row = FList->currentRow();
  if (row < 0 || FEditing) return;
  // The focus may be in the description column, which is not editable. Moving it also lets done()
  // find the open editor at the current index.
  FList->setCurrentCell(row, 0);
  FList->editItem(FList->item(row, 0));
}

void TKvTemplateMacroForm::EditingStarted() {
  if (FEditing) return;
  FEditing = true;
  // Enter and Escape end the edit, not the dialog.
  FModalState.SaveState(true);
  UpdateActions();
}

void TKvTemplateMacroForm::EditingEnded(bool Finished) {
  // done() clears the flag itself when it closes during an edit, so a closeEditor signal arriving
  // later neither restores the modal state twice nor queues another done().
  if (!FEditing) return;
  FEditing = false;
  FModalState.RestoreState();
  UpdateActions();
  // With a single parameter nothing is left to fill in, so finishing its edit answers OK. After
  // Escape, or with two or more rows, the dialog stays open.
  if (Finished && FList->rowCount() == 1) {
    // The delegate writes the text into the cell after this signal.
    QMetaObject::invokeMethod(this, [this] { GuardedCall([this] { done(mrOk); }); }, Qt::QueuedConnection);
  }
}

void TKvTemplateMacroForm::UpdateActions() { FEditItem->setEnabled(!FEditing && FList->currentRow() >= 0); }

bool TKvTemplateMacroForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FList && Event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(Event);
    // The keypad bit is ignored, but F2 with Ctrl, Shift or Alt passes on to the base class.
    if (key->key() == Qt::Key_F2 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      GuardedCall([this] { EditFocusedRow(); });
      return true;
    }
  }
  return TWizardDialog::eventFilter(Watched, Event);
}

QString TKvTemplateMacroForm::CustomFormState() const {
  return QStringLiteral("%1=%2").arg(SColumn0).arg(FList->columnWidth(0));
}

void TKvTemplateMacroForm::SetCustomFormState(const QString& Value) {
  TStringList lines;
  lines.SetText(Value);
  int width = 0;
  // A missing, non-numeric, zero or negative width leaves the column as it is; "Column0=200" sets
  // 200.
  if (TryStrToInt(lines.Values(SColumn0), width) && width > 0) FList->setColumnWidth(0, width);
}

// Every result passes through here, so the column width is stored on cancel as well as on OK. The
// open editor is committed first because AskMacros reads the cells once the dialog has ended.
void TKvTemplateMacroForm::done(int Result) {
  if (FEditing) {
    // A close while a cell is edited keeps what was typed.
    if (QWidget* editor = FList->indexWidget(FList->currentIndex())) Q_EMIT FList->itemDelegate()->commitData(editor);
    FEditing = false;
    FModalState.RestoreState();
  }
  GuardedCall([this] { FormStateStore().SaveCustomFormState(this); });
  TWizardDialog::done(Result);
}

void InitializeTemplateMacroForm() { TemplateParametersProc = &TKvTemplateMacroForm::AskMacros; }

void FinalizeTemplateMacroForm() { TemplateParametersProc = AcceptTemplateParameters; }

}  // namespace kyx
