/*
 * Implements the key bindings page as an editable copy of the keymap. LoadSettings() makes one
 * list row per command and stores the command's keymap index in the row, since sorting changes the
 * row order. The buttons and the hot key edit change only the rows, and ApplySettings() uses the
 * stored index to write each row back to its command. Code that changes shortcuts in the rows
 * calls MarkDuplicates() afterwards to bring the duplicate marks up to date. The sort option takes
 * another path: it is kept in the form state store, not in the keymap.
 */
#include "IDEExplorer/Options/BindingsFrm.h"

#include "Controls/ComCtrlsEx.Buttons.h"
#include "Controls/KeyBindFrames.h"
#include "Controls/Txtdsfrm.h"
#include "IDEExplorer/DelphiIDE/Kyx.ShortCuts.h"
#include "IDEExplorer/DelphiIDE/KyxKeyBindings.h"
#include "Options/Kyx.Options.Form.h"
#include "World/AppExceptions.h"
#include "World/FormStates.h"
#include "World/TextStrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace kyx {

namespace {

// Describes the page to the options registry, with its class name, caption and key; Class() hands
// out the single instance.
class TBindingsFormClass : public TOptionsFrameClassOf<TKyxBindingsForm> {
public:
  TBindingsFormClass()
      : TOptionsFrameClassOf(QStringLiteral("TKyxBindingsForm"), QStringLiteral("Key bindings"),
                             QStringLiteral("KeyBindings")) {}
};

// The names must match Q_PROPERTY declarations of the form. Initialize() and ApplySettings() share
// this list, so what is written is also what is read back. KeyBindingsEnabled is left out because
// the keymap itself holds that switch.
const QStringList& StoredProperties() {
  static const QStringList names{QStringLiteral("SortOnCommand")};
  return names;
}

// The default shortcut of the row's command; 0 when the row names no command of the keymap.
TShortCut DefaultOfRow(const TKyxKeyBindings& Keymap, const TListItem* Item) {
  // A row can carry an index outside the keymap, so both bounds are checked before the lookup.
  const int index = TKeyBindingsListView::SourceIndex(Item);
  return index >= 0 && index < Keymap.Count() ? Keymap.DefaultShortcut(index) : TShortCut(0);
}

QPushButton* NewButton(QWidget* Parent, const char* Name, const QString& Caption) {
  auto* button = new QPushButton(Caption, Parent);
  button->setObjectName(QString::fromLatin1(Name));
  return button;
}

}  // namespace

TKyxBindingsForm::TKyxBindingsForm(QWidget* AParent)
    : TOptionsFrame(AParent), FTextOutDialog(std::make_unique<TTextOutDialog>()) {
  setObjectName(QStringLiteral("KyxBindingsForm"));
  FListView = new TKeyBindingsListView(this);
  FListView->setObjectName(QStringLiteral("ListView"));
  FListView->AddColumns(220);
  FListView->SetComparison(scoValue);
  // The list reads and writes shortcuts through these two functions, so the layout of the
  // sub-items is known only to RowShortCut() and SetRowShortCut().
  FListView->SetShortCutMapping([](const TListItem* Item) { return RowShortCut(Item); },
                                [](TListItem* Item, TShortCut Value) { SetRowShortCut(Item, Value); });

  FSortOnCommandBox = new QCheckBox(QStringLiteral("&Sort on command name"), this);
  FSortOnCommandBox->setObjectName(QStringLiteral("SortOnCommandBox"));
  FClearAllBtn = NewButton(this, "ClearAllBtn", QStringLiteral("Clear all"));
  FReportBtn = NewButton(this, "ReportBtn", QStringLiteral("Report..."));
  FSuggestAllBtn = NewButton(this, "SuggestAllBtn", QStringLiteral("Suggest All"));
  FSuggestUndefinedBtn = NewButton(this, "SuggestUndefinedBtn", QStringLiteral("Suggest Undefined"));

  FDuplicatesLbl = new QLabel(QStringLiteral("Duplicates"), this);
  FDuplicatesLbl->setObjectName(QStringLiteral("DuplicatesLbl"));
  FDuplicatesLbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  FHotKeyLbl = new QLabel(QStringLiteral("Edit Short cut"), this);
  FHotKeyLbl->setObjectName(QStringLiteral("HotKeyLbl"));
  FHotKeyEdit = new THotKeyEx(this);
  FHotKeyEdit->setObjectName(QStringLiteral("HotKeyEdit"));
  FHotKeyLbl->setBuddy(FHotKeyEdit);
  FDblClickLbl = new QLabel(QStringLiteral("Command associated with Alt+DblClick in Editor window"), this);
  FDblClickLbl->setObjectName(QStringLiteral("DblClickLbl"));
  FDblClickCombo = new QComboBox(this);
  FDblClickCombo->setObjectName(QStringLiteral("DblClickCombo"));
  FDblClickLbl->setBuddy(FDblClickCombo);
  FEnabledBox = new QCheckBox(QStringLiteral("Enable Key Bindings"), this);
  FEnabledBox->setObjectName(QStringLiteral("EnabledBox"));

  FTextOutDialog->FontName = QStringLiteral("Arial");
  FTextOutDialog->Header = QStringLiteral("Corvane Quillion Key Bindings");
  FTextOutDialog->PageNumbers = false;
  FTextOutDialog->EnabledDestinations = TTextDestinations::All();

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(FClearAllBtn);
  buttons->addWidget(FReportBtn);
  buttons->addSpacing(12);
  buttons->addWidget(FSuggestAllBtn);
  buttons->addWidget(FSuggestUndefinedBtn);
  buttons->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addWidget(FListView, 1);
  top->addLayout(buttons);

  auto* hotKeyRow = new QHBoxLayout;
  hotKeyRow->addWidget(FHotKeyLbl);
  hotKeyRow->addWidget(FHotKeyEdit);
  hotKeyRow->addStretch(1);
  hotKeyRow->addWidget(FDuplicatesLbl);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(FSortOnCommandBox);
  layout->addLayout(hotKeyRow);
  layout->addWidget(FDblClickLbl);
  layout->addWidget(FDblClickCombo);
  layout->addWidget(FEnabledBox);

  // Connects the list with the edit and the label, which are created after it.
  FListView->SetHotKeyEdit(FHotKeyEdit);
  FListView->SetDuplicatesLabel(FDuplicatesLbl);
  // This handler is how a click on the box reaches the list; SetSortOnCommand() relies on it too.
  connect(FSortOnCommandBox, &QCheckBox::toggled, this,
          GuardedSlot([this](bool Checked) { FListView->SetSortOnCommand(Checked); }));
  connect(FClearAllBtn, &QPushButton::clicked, this, GuardedSlot([this] { ClearAllClick(); }));
  connect(FReportBtn, &QPushButton::clicked, this, GuardedSlot([this] { ReportClick(); }));
  connect(FSuggestAllBtn, &QPushButton::clicked, this, GuardedSlot([this] { SuggestAllClick(); }));
  connect(FSuggestUndefinedBtn, &QPushButton::clicked, this, GuardedSlot([this] { SuggestUndefinedClick(); }));
}

TKyxBindingsForm::~TKyxBindingsForm() = default;

// The function-local static is built on the first call and keeps its address, so registering and
// unregistering pass the same pointer.
TOptionsFrameClass TKyxBindingsForm::Class() {
  static const TBindingsFormClass instance;
  return &instance;
}

void TKyxBindingsForm::InitImages() { FListView->InitImages(*this); }

void TKyxBindingsForm::AfterChangeScale() { FListView->UpdateDuplicatesLabelFont(); }

// Reading the stored property ends in SetSortOnCommand(), which updates both the box and the list.
void TKyxBindingsForm::Initialize() {
  TOptionsFrame::Initialize();
  FormStateStore().ReadCustomProperties(this, StoredProperties());
}

// Reads the decimal number in sub-item 1, not the displayed text. The value must fit in 16 bits:
// "112" gives 112, while "70000", "-1", an empty text or a row with fewer than two sub-items gives
// 0, meaning no shortcut.
TShortCut TKyxBindingsForm::RowShortCut(const TListItem* Item) {
  if (Item->SubItems().Count() < 2) return 0;
  bool ok = false;
  const uint value = Item->SubItems().Strings(1).trimmed().toUInt(&ok);
  return ok && value <= 0xFFFF ? TShortCut(value) : TShortCut(0);
}

// Text and number are always written together. The report and SuggestUndefinedClick() use the
// text, ApplySettings() the number, so changing just one would make them disagree.
void TKyxBindingsForm::SetRowShortCut(TListItem* Item, TShortCut Value) {
  TListSubItems& subItems = Item->SubItems();
  subItems.SetStrings(0, ShortcutToTextEx(Value));
  subItems.SetStrings(1, QString::number(Value));
}

bool TKyxBindingsForm::SortOnCommand() const { return FListView->SortOnCommand(); }

// A QCheckBox emits toggled only when its state changes. If the box already has the value, the
// handler does not run and the list must be told directly.
void TKyxBindingsForm::SetSortOnCommand(bool Value) {
  if (FSortOnCommandBox->isChecked() != Value)
    FSortOnCommandBox->setChecked(Value);  // sorts through the box's handler
  else
    FListView->SetSortOnCommand(Value);
}

bool TKyxBindingsForm::KeyBindingsEnabled() const { return FEnabledBox->isChecked(); }

void TKyxBindingsForm::SetKeyBindingsEnabled(bool Value) { FEnabledBox->setChecked(Value); }

void TKyxBindingsForm::LoadSettings() {
  TKyxKeyBindings* keymap = KyxKeyBindings();
  // Keeps the combo silent until the function returns, so clearing and refilling it does not
  // signal passing selections.
  const QSignalBlocker comboBlocker(FDblClickCombo);
  FListView->BeginUpdate();
  try {
    FListView->Items().Clear();
    FDblClickCombo->clear();
    // The item data is a keymap index or, for this first item, the negative NoActionObject, which
    // cannot collide with an index.
    FDblClickCombo->addItem(QStringLiteral("<no action>"), NoActionObject);
    for (int i = 0; i < keymap->Count(); ++i) {
      const TKyxActionData* data = keymap->ActionData(i);
      TListItem* item = FListView->Items().Add();
      item->SetCaption(data->Caption());
      SetRowShortCut(item, data->Shortcut());
      // Remembers the command before the sort below moves the row.
      TKeyBindingsListView::SetSourceIndex(item, i);
      FDblClickCombo->addItem(data->Caption(), i);
    }
    FListView->FocusFirstRow();
    // An unknown or empty double-click action selects "<no action>". Combo items are in keymap
    // order after that first one, so a command at index 4 is found at position 5; a failed search
    // gives -1, which max turns into 0.
    const int dblClickIndex = keymap->FindAction(keymap->DblClickAction());
    const int comboIndex = FDblClickCombo->findData(dblClickIndex >= 0 ? dblClickIndex : NoActionObject);
    FDblClickCombo->setCurrentIndex(std::max(comboIndex, 0));
    FListView->Sort();
    SetKeyBindingsEnabled(keymap->Enabled());
    // Needs the shortcuts of all rows, so it runs after the filling loop.
    FListView->MarkDuplicates();
  } catch (...) {
    // BeginUpdate() needs its EndUpdate() on the error path too, or the list would stay in its
    // update state; the exception then goes on to the caller.
    FListView->EndUpdate();
    throw;
  }
  FListView->EndUpdate();
}

// Changes the keymap between BeginUpdate() and EndUpdate(). An exception still ends the batch, but
// skips the write to the form state store.
void TKyxBindingsForm::ApplySettings() {
  TKyxKeyBindings* keymap = KyxKeyBindings();
  keymap->BeginUpdate();
  try {
    for (int i = 0; i < FListView->Items().Count(); ++i) {
      const TListItem* item = FListView->Items()[i];
      const int index = TKeyBindingsListView::SourceIndex(item);
      // A row that belongs to no keymap command has nowhere to go and is skipped.
      if (index < 0 || index >= keymap->Count()) continue;
      keymap->SetActionShortCut(index, RowShortCut(item));
    }
    // Without a current item the data is an invalid QVariant and counts as "<no action>". That
    // choice, like an index out of range, stores an empty action name.
    const QVariant selected = FDblClickCombo->currentData();
    const int dblClickIndex = selected.isValid() ? selected.toInt() : NoActionObject;
    keymap->SetDblClickAction(dblClickIndex < 0 || dblClickIndex >= keymap->Count() ? QString()
                                                                                     : keymap->ActionName(dblClickIndex));
    keymap->SetEnabled(KeyBindingsEnabled());
  } catch (...) {
    keymap->EndUpdate();
    throw;
  }
  keymap->EndUpdate();
  FormStateStore().WriteCustomProperties(this, StoredProperties());
}

// Only the rows are cleared; the keymap keeps its shortcuts until ApplySettings().
void TKyxBindingsForm::ClearAllClick() {
  for (int i = 0; i < FListView->Items().Count(); ++i) SetRowShortCut(FListView->Items()[i], 0);
  FListView->MarkDuplicates();
}

// Replaces the user's own shortcuts too. A row without a keymap command ends up with 0.
void TKyxBindingsForm::SuggestAllClick() {
  ClearAllClick();
  TKyxKeyBindings* keymap = KyxKeyBindings();
  for (int i = 0; i < FListView->Items().Count(); ++i) {
    TListItem* item = FListView->Items()[i];
    SetRowShortCut(item, DefaultOfRow(*keymap, item));
  }
  FListView->MarkDuplicates();
}

// A row counts as undefined when its shortcut text is empty; other rows keep what they have. A
// default filled in here may already be used by another row, which the final MarkDuplicates()
// takes into account.
void TKyxBindingsForm::SuggestUndefinedClick() {
  TKyxKeyBindings* keymap = KyxKeyBindings();
  for (int i = 0; i < FListView->Items().Count(); ++i) {
    TListItem* item = FListView->Items()[i];
    if (!item->SubItems().Strings(0).isEmpty()) continue;
    SetRowShortCut(item, DefaultOfRow(*keymap, item));
  }
  FListView->MarkDuplicates();
}

// The first pass finds the longest shortcut text, the second pads to it so the arrows line up.
// With "Ctrl+A" (6) and "Shift+Ctrl+A" (12) the width is 12 and the first gets six spaces. A row
// without a shortcut starts with blanks, and an empty list writes nothing.
void TKyxBindingsForm::WriteReport(TTextStream& Stream) const {
  const int count = FListView->Items().Count();
  int width = 0;
  for (int i = 0; i < count; ++i) width = std::max(width, int(FListView->Items()[i]->SubItems().Strings(0).size()));
  for (int i = 0; i < count; ++i) {
    const TListItem* item = FListView->Items()[i];
    Stream.WriteLine(item->SubItems().Strings(0).leftJustified(width) + QStringLiteral("  =>  ") + item->Caption());
  }
}

// Ends without a report when the dialog is cancelled or yields no stream. The report shows the
// rows as they are now, including edits not yet applied.
void TKyxBindingsForm::ReportClick() {
  if (!FTextOutDialog->Execute(this)) return;
  std::unique_ptr<TTextStream> stream = FTextOutDialog->CreateTextStream();
  if (!stream) return;
  WriteReport(*stream);
  stream->Close();
}

void RegisterBindingsFrm() { EnvOptionsRegistry().RegisterFrame(TKyxBindingsForm::Class()); }

// Must pass the same class object that was registered, which Class() guarantees.
void UnregisterBindingsFrm() { EnvOptionsRegistry().UnregisterFrame(TKyxBindingsForm::Class()); }

}  // namespace kyx
