/*
 * Collects the replacement name and the scope for a rename, and checks the names before the dialog
 * closes. The hook leads to the static Execute, which loads the data into the controls, runs the
 * form, stores the result on OK and then commits the replacement to its history. Scope rows carry
 * their code items as integers in the item data, so a chosen row leads straight back to its item.
 * The form also keeps a pointer to the caller's data from loading onwards, because the closing
 * check needs its reference item and selection state.
 */
#include "WizardForms/RenameLocalFrm.h"

#include "Controls/HistoryCombos.h"
#include "Editing/EditingHooks.h"
#include "Engine/CodeItems.h"
#include "Engine/IdentValidators.h"
#include "Engine/ProcItems.h"
#include "Engine/RenameLocalFrm.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/Classes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

namespace kyx {

namespace {

const QString HistoryName = QStringLiteral("RenameLocal");

QComboBox* NewCombo(QWidget* Parent, const char* Name, bool Editable) {
  auto* combo = new QComboBox(Parent);
  combo->setObjectName(QString::fromLatin1(Name));
  combo->setEditable(Editable);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setMinimumWidth(260);
  return combo;
}

QCheckBox* NewCheck(QWidget* Parent, const char* Name, const QString& Caption) {
  auto* box = new QCheckBox(Caption, Parent);
  box->setObjectName(QString::fromLatin1(Name));
  return box;
}

// A text of the language is accepted when it is a reserved word or a valid simple identifier.
void CheckIdent(const TSourceLanguage* Language, const QString& Text) {
  if (!Language->IsReservedWord(Text)) Language->IdentValidator()->CheckValidSimpleIdent(Text);
}

}  // namespace

TKyxRenameLocalForm::TKyxRenameLocalForm(QWidget* AOwner) : TWizardDialog(AOwner) {
  setWindowTitle(QStringLiteral("Rename in Scope"));
  FTextCombo = NewCombo(this, "TextCombo", true);
  FReplaceCombo = NewCombo(this, "ReplaceCombo", true);
  // Not editable, so the current row always stands for a listed scope and its index can be turned
  // back into an item.
  FScopeList = NewCombo(this, "ScopeList", false);
  FIncludeProlog = NewCheck(this, "IncludeProlog", QStringLiteral("&Include associated Comments and Attributes"));
  FPlainText = NewCheck(this, "PlainText", QStringLiteral("S&earch in Strings, Comments and Directives."));
  FReplaceHistory = new TComboHistory(this, FReplaceCombo);
  FReplaceHistory->SetHistoryKey(HistoryName);

  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("Text"), FTextCombo);
  fields->addRow(QStringLiteral("&Replace with"), FReplaceCombo);
  fields->addRow(QStringLiteral("&Scope"), FScopeList);
  auto* options = new QGroupBox(QStringLiteral("Replace &Options"), this);
  options->setObjectName(QStringLiteral("OptionsGroup"));
  auto* optionsColumn = new QVBoxLayout(options);
  optionsColumn->addWidget(FIncludeProlog);
  optionsColumn->addWidget(FPlainText);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(options);
  layout->addStretch(1);
  AddButtonRow(layout);
  RestorePlacement(440, 250);
}

TKyxRenameLocalForm::~TKyxRenameLocalForm() = default;

bool TKyxRenameLocalForm::Execute(TKyxRenameLocalData& Data) {
  std::unique_ptr<TKyxRenameLocalForm> form(TBaseForm::Create<TKyxRenameLocalForm>());
  form->LoadData(Data);
  if (form->exec() != mrOk) return false;
  form->StoreData(Data);
  form->FReplaceHistory->CommitText();
  return true;
}

TCodeItem* TKyxRenameLocalForm::ScopeItem(int Index) const {
  // An index outside the list yields an invalid QVariant, whose value converts to 0, so the result
  // is null.
  return reinterpret_cast<TCodeItem*>(FScopeList->itemData(Index).value<quintptr>());
}

void TKyxRenameLocalForm::AddScope(const QString& Caption, TCodeItem* Item) {
  // LoadData finds a row by building the same quintptr variant, so both places must use the same
  // type. The list only refers to the items and doesn't own them.
  FScopeList->addItem(Caption, QVariant::fromValue(reinterpret_cast<quintptr>(Item)));
}

void TKyxRenameLocalForm::BuildScopeList(TCodeItem* RefItem) {
  FScopeList->clear();
  // Rows run from the innermost scope outwards, and a null RefItem gives an empty, disabled list.
  for (TCodeItem* item = RefItem; item;) {
    // A routine implementation is listed through its declaration.
    TCodeItem* listed = item;
    if (auto* proc = dynamic_cast<TProcItem*>(item); proc && proc->Decl()) listed = proc->Decl();
    AddScope(QStringLiteral("%1:: %2").arg(CodeItemDisplayName(listed), listed->Name()), listed);
    // The item with the virtual header marker is itself listed, but nothing above it is.
    if (listed->HeaderEndLineValue() == cVirtualHeaderEndLineValue) break;
    // Climbs from the listed item, so a routine implementation continues with the parent of its
    // declaration rather than with its own parent.
    item = listed->ParentRef();
  }
  FScopeList->setCurrentIndex(FScopeList->count() > 0 ? 0 : -1);
  FScopeList->setEnabled(RefItem != nullptr);
}

void TKyxRenameLocalForm::LoadData(TKyxRenameLocalData& Data) {
  // Kept for CheckClose, so Data must stay alive until the dialog has closed.
  FData = &Data;
  FReplaceHistory->LoadHistory();
  FReplaceCombo->setCurrentText(Data.Input());
  FTextCombo->clear();
  FTextCombo->setCurrentText(Data.Input());
  BuildScopeList(Data.RefItem());
  const bool selection = Data.HasSelection();
  FTextCombo->setEnabled(selection);
  if (selection) {
    const TStrings* identifiers = Data.Selection()->Identifiers();
    FTextCombo->addItems(identifiers->ToStringList());
    // Adding items to an empty combo makes Qt select the first one and show its text, so the input
    // is put back afterwards.
    FTextCombo->setCurrentText(Data.Input());
    FTextCombo->lineEdit()->setPlaceholderText(identifiers->Count() > 0 ? QStringLiteral("<select available identifier>")
                                                                        : QString());
    AddScope(QStringLiteral("Selected text"), Data.Selection());
    // The selection is added last and preselected: with three scopes in rows 0 to 2 it is row 3,
    // which StoreData maps back to the selection item.
    FScopeList->setCurrentIndex(FScopeList->count() - 1);
    FTextCombo->setFocus();
  } else {
    const int index = FScopeList->findData(QVariant::fromValue(reinterpret_cast<quintptr>(Data.DefaultScope())));
    // A null default scope, or one that isn't among the rows, leaves the innermost scope selected.
    if (Data.DefaultScope() && index >= 0) FScopeList->setCurrentIndex(index);
    FReplaceCombo->setFocus();
  }
  FIncludeProlog->setEnabled(Data.PrologEnabled());
  // A disabled box is left unticked, so StoreData then writes false even if the data asked for the
  // prolog.
  FIncludeProlog->setChecked(Data.IncludeProlog() && Data.PrologEnabled());
  FPlainText->setChecked(Data.PlainText());
}

void TKyxRenameLocalForm::StoreData(TKyxRenameLocalData& Data) const {
  // Without a selection the text combo is disabled and the input stays as it was.
  if (Data.HasSelection()) Data.SetInput(FTextCombo->currentText());
  Data.SetReplace(FReplaceCombo->currentText());
  const int index = FScopeList->currentIndex();
  // Row 0 returns the reference item itself. That matters for a routine implementation, whose row
  // holds the declaration instead.
  Data.SetSelectedScope(index > 0 ? ScopeItem(index) : Data.RefItem());
  Data.SetIncludeProlog(FIncludeProlog->isChecked());
  Data.SetPlainText(FPlainText->isChecked());
}

void TKyxRenameLocalForm::CheckClose() {
  // Without a reference item there is no language to check against, so the names pass unchecked.
  if (!FData || !FData->RefItem()) return;
  const TSourceLanguage* language = FData->RefItem()->Language();
  // The text is checked only where the user could edit it.
  if (FData->HasSelection()) CheckIdent(language, FTextCombo->currentText());
  CheckIdent(language, FReplaceCombo->currentText());
}

void InitializeRenameLocalForm() {
  EditingHooks().RenameLocalForm = [](TKyxRenameLocalData& Data) { return TKyxRenameLocalForm::Execute(Data); };
}

void FinalizeRenameLocalForm() { EditingHooks().RenameLocalForm = TEditingHooks().RenameLocalForm; }

}  // namespace kyx
