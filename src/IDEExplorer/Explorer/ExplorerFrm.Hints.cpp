// The explorer frame's code hint commands: each acts on the messages of one hint category shown
// in the member list, through the module editor, as one undoable edit.
//
// Messages count lines and columns from 1, the code model and the editor from 0: a message at
// line n, column c is the item or token at (n - 1, c - 1).
#include "IDEExplorer/Explorer/ExplorerFrm.h"

#include "Controls/ASListView.h"
#include "Editing/EditSynchronizers.h"
#include "Editing/JarnexEditors.h"
#include "Editing/ModuleEditors.h"
#include "Editing/PascalEditors.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParseMessages.h"
#include "Engine/ResStrUtils.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/ActnList.h"
#include "World/IntLists32.h"
#include "Platform/Rtl/SysUtils.h"

#include <algorithm>

namespace kyx {

namespace {

// These texts are keys: SelectedHintRows compares them, ignoring case, with the category of the
// selected messages item. A text that no longer equals its category makes the commands that use it
// do nothing.
const QString WrappedDeclarationsCategory = QStringLiteral("Wrapped declarations");
const QString VoidClassSectionsCategory = QStringLiteral("Void class sections");
const QString UnsortedClassesCategory = QStringLiteral("Unsorted classes");
const QString UnusedEventHandlersCategory = QStringLiteral("Unused event handlers");
const QString WithStatementsCategory = QStringLiteral("with statements");
const QString HardCodedStringsCategory = QStringLiteral("Hard coded strings");
const QString MagicNumbersCategory = QStringLiteral("Magic numbers");

// The editor column of a message's column.
int EditorColumn(const TMessageDetails* M) { return std::max(0, M->Column() - 1); }

// Several messages can lead to one item, and a position can lead to none. The list keeps the order
// in which items are first met, so an edit gets each item once and never a null.
void AddOnce(TList& List, TCodeItem* Item) {
  if (Item && List.IndexOf(Item) < 0) List.Add(Item);
}

}  // namespace

// Binds the hint commands to the action objects by name. An unknown name stops at the assertion,
// so the actions have to be in FActions before this runs.
void TKvExplorerForm::CreateHintCommandHandlers() {
  const auto On = [this](const char* Name, std::function<void()> Handler) {
    TCustomAction* A = FActions.value(QLatin1StringView(Name));
    KYX_ASSERT_MSG(A, QLatin1StringView(Name) + QStringLiteral(" is no explorer action"));
    // The handler is moved into the action and holds the frame's pointer, so the action must not
    // fire once the frame is gone.
    A->OnExecute = [Handler = std::move(Handler)](TObject*) { Handler(); };
  };
  On("UnwrapDeclarationAction", [this] { UnwrapDeclarationActionExecute(); });
  On("ClassInterfaceHintsAction", [this] { ClassInterfaceHintsActionExecute(); });
  On("SortingHintsAction", [this] { SortingHintsActionExecute(); });
  // False sorts the classes of all messages in the category, while SortingHintsAction takes only
  // the selected rows through the same method.
  On("SortUnsortedClassesAction", [this] { SortUnsortedClasses(false); });
  On("UnwiredEventhandlersAction", [this] { UnwiredEventhandlersActionExecute(); });
  On("ConvertWithAction", [this] { ConvertWithActionExecute(); });
  // Both string commands share one path and differ only in the wizard that is run at the message's
  // position.
  On("ResourceStringAction", [this] { InvokeStringWizard(CurTokenResStrWizardName); });
  On("StringToConstAction", [this] { InvokeStringWizard(ConvertConstWizardName); });
  On("MarkUnlocalizedAction", [this] { MarkUnlocalizedActionExecute(); });
  On("RepairLineBreaksAction", [this] { RepairLineBreaksActionExecute(); });
  if (TCustomAction* A = FActions.value(QStringLiteral("RepairLineBreaksAction")))
    A->SetHint(QStringLiteral("@Repair Line breaks|Converts all line breaks to 0xD 0xA (CRLF) sequences."));
}

// The result tells whether the category fits, not whether a row was found: it can be true with
// Rows empty, so callers test for that themselves. An empty Category accepts the messages of any
// category. Rows holds pointers handed out by the messages item and does not own them.
bool TKvExplorerForm::SelectedHintRows(const QString& Category, std::vector<const TMessageDetails*>& Rows,
                                       bool All) const {
  Rows.clear();
  TMessagesItem* Messages = GetSelectedMessages();
  if (!Messages) return false;
  if (!Category.isEmpty() && Messages->Category().compare(Category, Qt::CaseInsensitive) != 0) return false;
  for (int I = 0; I < Messages->MsgCount(); ++I) {
    if (!All) {
      TListItem* Row = I < FDetailsList->Items().Count() ? FDetailsList->Items().Item(I) : nullptr;
      if (!Row || !Row->Selected()) continue;
    }
    Rows.push_back(Messages->Messages(I));
  }
  return true;
}

// Collects the items at the selected messages' lines and hands them to the module editor in one
// call. Only the line is used here, so two messages on one line give one item.
void TKvExplorerForm::UnwrapDeclarationActionExecute() {
  // A true result ends the command before any position is read, since message lines are only of
  // use against the text they were made from.
  if (RefreshWhenStale()) return;
  std::vector<const TMessageDetails*> Rows;
  if (!SelectedHintRows(WrappedDeclarationsCategory, Rows)) return;
  TList Items;
  for (const TMessageDetails* M : Rows) AddOnce(Items, GetModule()->LineNrToItem(M->LineNumber() - 1));
  if (Items.Count() == 0) return;
  TModuleEditor* E = GetModuleEditor();
  if (!E) return;
  // The selection is cleared only now because SelectedHintRows reads it; clearing it earlier would
  // leave no rows to act on.
  FDetailsList->ClearSelection();
  E->UnwrapDeclarations(&Items);
}

void TKvExplorerForm::ClassInterfaceHintsActionExecute() {
  if (RefreshWhenStale()) return;
  std::vector<const TMessageDetails*> Rows;
  if (!SelectedHintRows(VoidClassSectionsCategory, Rows)) return;
  TList Items;
  for (const TMessageDetails* M : Rows) {
    // The column matters here: a class and its sections can share a line, and the line alone would
    // not tell them apart.
    TCodeItem* Item = GetModule()->LineColumnToItem(M->LineNumber() - 1, M->Column() - 1);
    // Anything that is not a section is dropped, so the removal below can't be given a member or a
    // class.
    if (Item && (Item->Kind() == ckCodeSection || Item->Kind() == ckVisibility)) AddOnce(Items, Item);
  }
  if (Items.Count() == 0) return;
  // Removing sections is an operation of this editor class only; with another module editor, or
  // none, the command ends with the selection untouched.
  auto* E = dynamic_cast<TJarnexEditor*>(GetModuleEditor());
  if (!E) return;
  FDetailsList->ClearSelection();
  E->RemoveVoidClassSections(&Items);
}

void TKvExplorerForm::SortingHintsActionExecute() { SortUnsortedClasses(true); }

void TKvExplorerForm::SortUnsortedClasses(bool SelectedOnly) {
  if (RefreshWhenStale()) return;
  std::vector<const TMessageDetails*> Rows;
  // The third argument means "take all rows", hence the negation: SelectedOnly false reads all
  // messages of the category whatever is selected.
  if (!SelectedHintRows(UnsortedClassesCategory, Rows, !SelectedOnly)) return;
  TList Classes;
  for (const TMessageDetails* M : Rows) {
    TCodeItem* Item = GetModule()->LineColumnToItem(M->LineNumber() - 1, M->Column() - 1);
    if (Item && ClassKinds.Contains(Item->Kind())) AddOnce(Classes, Item);
  }
  if (Classes.Count() == 0) return;
  TModuleEditor* E = GetModuleEditor();
  if (!E) return;
  FDetailsList->ClearSelection();
  E->DefaultSortClasses(Classes);
}

// Makes unused handlers private, but only in a Pascal module whose designer holds a
// component-based form, and only for methods that still have the default visibility.
void TKvExplorerForm::UnwiredEventhandlersActionExecute() {
  if (RefreshWhenStale()) return;
  if (!FLanguage || FLanguage->LanguageKind() != lanPascal) return;
  TDesignerInterface* Designer = GetDsgnInterface();
  if (!Designer || !Designer->IsResourceModule() || !Designer->IsVCLComponentBased()) return;
  std::vector<const TMessageDetails*> Rows;
  if (!SelectedHintRows(UnusedEventHandlersCategory, Rows)) return;
  TCodeItem* Target = nullptr;
  TList Methods;
  for (const TMessageDetails* M : Rows) {
    TCodeItem* Item = GetModule()->LineNrToItem(M->LineNumber() - 1);
    // A message may point at the method's body. Visibility belongs to the declaration, so the body
    // is exchanged for it; a body without a declaration becomes null and is dropped by the next
    // test.
    if (Item && Item->Kind() == ckMethodImpl) Item = Item->LinkedDeclaration();
    if (!Item || Item->Kind() != ckMethod || Item->Visibility() != scDefault) continue;
    // The direct parent may be a section of the class rather than the class itself, so the search
    // climbs to the first class kind.
    TCodeItem* Class = Item->ParentRef();
    while (Class && !ClassKinds.Contains(Class->Kind())) Class = Class->ParentRef();
    if (!Class) continue;
    // The handlers of one form only: the first method's class the designer owns.
    if (!Target) {
      if (!Designer->IsDesignerClass(Class->Name())) continue;
      Target = Class;
    }
    // With messages for A of class X, B of Y, C of X and D of Y, where the designer owns only Y, A
    // is passed over, B makes Y the target, C is left out and Methods holds B and D.
    if (Class == Target) AddOnce(Methods, Item);
  }
  if (!Target || Methods.Count() == 0) return;
  TModuleEditor* E = GetModuleEditor();
  if (!E) return;
  FDetailsList->ClearSelection();
  E->ChangeVisibility(Target, &Methods, scPrivate);
}

void TKvExplorerForm::ConvertWithActionExecute() {
  if (RefreshWhenStale()) return;
  std::vector<const TMessageDetails*> Rows;
  // Only the first selected row is converted. Its position is read before the selection is
  // cleared.
  if (!SelectedHintRows(WithStatementsCategory, Rows) || Rows.empty()) return;
  const int Line = Rows.front()->LineNumber() - 1;
  const int Column = EditorColumn(Rows.front());
  TModuleEditor* E = GetModuleEditor();
  TEditorInterface* Editor = GetEditorInterface();
  if (!E || !Editor) return;
  FDetailsList->ClearSelection();
  // Three lines of context above the statement, never above the first line.
  Editor->SetScrollPos(std::max(0, Line - 3), Line, Column);
  E->RunWizard(WithStatementConverterWizardName);
}

void TKvExplorerForm::InvokeStringWizard(const QString& WizardName) {
  if (RefreshWhenStale()) return;
  std::vector<const TMessageDetails*> Rows;
  // The first call returns false for another category, and the second then clears Rows and tries
  // the next one. With neither category, or with no row selected, nothing is run.
  if ((!SelectedHintRows(HardCodedStringsCategory, Rows) && !SelectedHintRows(MagicNumbersCategory, Rows)) ||
      Rows.empty())
    return;
  const int Line = Rows.front()->LineNumber() - 1;
  const int Column = EditorColumn(Rows.front());
  TModuleEditor* E = GetModuleEditor();
  TEditorInterface* Editor = GetEditorInterface();
  if (!E || !Editor) return;
  FDetailsList->ClearSelection();
  // The wizard is given only its name, so the cursor has to stand on the literal before RunWizard
  // is called.
  Editor->SetCursorPos(Line, Column);
  E->RunWizard(WizardName);
}

void TKvExplorerForm::MarkUnlocalizedActionExecute() {
  if (RefreshWhenStale()) return;
  std::vector<const TMessageDetails*> Rows;
  if (!SelectedHintRows(HardCodedStringsCategory, Rows) || Rows.empty()) return;
  TIntList Lines;
  Lines.SetSorted(true);
  Lines.SetDuplicates(TDuplicates::dupIgnore);
  for (const TMessageDetails* M : Rows) Lines.Add(M->LineNumber() - 1);
  auto* E = dynamic_cast<TPascalModuleEditor*>(GetModuleEditor());
  if (!E) return;
  FDetailsList->ClearSelection();
  E->MarkUnlocalized(Lines, ResStrOptions().UnlocalizedComment());
}

// Works on the whole module and needs no selected message, unlike the other commands here.
void TKvExplorerForm::RepairLineBreaksActionExecute() {
  if (RefreshWhenStale()) return;
  TModuleEditor* E = GetModuleEditor();
  if (!E || !E->Synchronizer()) return;
  // The batch lives to the end of the method and so encloses the conversion; a narrower scope
  // would close it before the text is changed.
  TModuleEditBatch Batch(*E);
  E->Synchronizer()->CheckLineBreaks();
}

}  // namespace kyx
