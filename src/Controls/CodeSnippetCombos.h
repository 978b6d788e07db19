// Drop-down lists of code snippets: a combo box bound to a snippet type of a store lists
// "«none»", the type's snippet names and "«edit snippets...»", follows every change of the
// type's snippets while keeping its choice, and opens the type's dialog when the last item is
// chosen (showing the first item meanwhile and the snippet chosen before once the dialog has
// closed, or the first item when that snippet is gone). A destroyed combo box is forgotten by
// its store.
#pragma once

#include <QString>

class QComboBox;

namespace kyx {

class TCodeSnippetStore;

// Binds the combo box to the type (the type must exist and the combo box must not be bound yet,
// else an assertion fails), makes it a drop-down list of 20 visible rows and loads its items.
void MakeSnippetCombo(TCodeSnippetStore& Store, const QString& TypeName, QComboBox* Combo);
// Fills the combo box with "«none»", the type's snippet names in display order and "«edit
// snippets...»", and selects the first item.
void LoadComboItems(TCodeSnippetStore& Store, const QString& TypeName, QComboBox* Combo);
// Reloads the combo box's items when it is bound to the store; whether it was.
bool ResyncComboItems(TCodeSnippetStore& Store, QComboBox* Combo);
// Asks every existing store of CodeSnippetStores() to reload the combo box; a combo box that
// no store knows fails an assertion.
void ResyncComboItems(QComboBox* Combo);
// Reloads every combo box bound to the type (ignoring case), choosing the same snippet again,
// or the first item when it is gone.
void UpdateSnippetTypeCombos(TCodeSnippetStore& Store, const QString& TypeName);
// The chosen snippet's name; empty when the first or the last item is chosen.
QString GetComboSnippetName(const QComboBox* Combo);
// Chooses the snippet item of that name (ignoring case), else the first item; a combo box
// without items is loaded first (ResyncComboItems).
void SetComboSnippetName(QComboBox* Combo, const QString& Name);

}  // namespace kyx
