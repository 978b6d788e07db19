#include "Controls/CodeSnippetCombos.h"

#include "Engine/CodeSnippets.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/AppExceptions.h"

#include <QComboBox>
#include <QPointer>
#include <QSignalBlocker>

namespace kyx {

namespace {

QString NoneItem() { return QStringLiteral("«none»"); }
QString EditSnippetsItem() { return QStringLiteral("«edit snippets...»"); }

// Whether the item is one of the snippet names (not the first or the last item).
bool IsSnippetItem(const QComboBox* Combo, int Index) { return Index > 0 && Index < Combo->count() - 1; }

// The snippet chosen before the user picked the last item: kept on the combo box, since by the
// time the choice is reported the last item is the current one already.
const char* const ChoiceProperty = "kyxSnippetChoice";

void RememberChoice(QComboBox* Combo) { Combo->setProperty(ChoiceProperty, GetComboSnippetName(Combo)); }

// The last item chosen: the first item is chosen again and the type's dialog opens. The call
// comes from a signal: nothing may leave it.
void ComboActivated(TCodeSnippetStore& Store, QComboBox* Combo, int Index) {
  if (Index != Combo->count() - 1 || Index <= 0) return;
  QString typeName;
  if (!Store.ComboTypeName(Combo, typeName)) return;
  const QString chosen = Combo->property(ChoiceProperty).toString();
  {
    const QSignalBlocker blocker(Combo);
    Combo->setCurrentIndex(0);
  }
  QPointer<QComboBox> combo(Combo);
  try {
    if (TCodeSnippetType* type = Store.SnippetTypeByName(typeName)) type->Edit();
  } catch (const EAbort&) {
  } catch (...) {
    HandleCurrentException();
  }
  // The dialog closed: the snippet chosen before, or the first item when it is gone.
  if (combo) SetComboSnippetName(combo, chosen);
}

// Reloads the combo box's items and chooses the snippet chosen before, or the first item.
void ReloadKeepingChoice(TCodeSnippetStore& Store, const QString& TypeName, QComboBox* Combo) {
  const QString chosen = GetComboSnippetName(Combo);
  LoadComboItems(Store, TypeName, Combo);
  SetComboSnippetName(Combo, chosen);
}

}  // namespace

void MakeSnippetCombo(TCodeSnippetStore& Store, const QString& TypeName, QComboBox* Combo) {
  Store.BindCombo(TypeName, Combo);
  Combo->setEditable(false);
  Combo->setMaxVisibleItems(20);
  TCodeSnippetStore* store = &Store;
  QObject::connect(Combo, &QComboBox::activated, store,
                   [store, Combo](int Index) { ComboActivated(*store, Combo, Index); });
  QObject::connect(Combo, &QComboBox::currentIndexChanged, Combo, [Combo](int Index) {
    if (Index != Combo->count() - 1) RememberChoice(Combo);
  });
  QObject::connect(store, &TCodeSnippetStore::SnippetsChanged, Combo, [store, Combo](const QString& Changed) {
    QString bound;
    if (store->ComboTypeName(Combo, bound) && SameText(bound, Changed)) ReloadKeepingChoice(*store, bound, Combo);
  });
  LoadComboItems(Store, TypeName, Combo);
}

void LoadComboItems(TCodeSnippetStore& Store, const QString& TypeName, QComboBox* Combo) {
  const QSignalBlocker blocker(Combo);
  Combo->clear();
  Combo->addItem(NoneItem());
  Combo->addItems(Store.GetSnippetNames(TypeName));
  Combo->addItem(EditSnippetsItem());
  Combo->setCurrentIndex(0);
  RememberChoice(Combo);
}

bool ResyncComboItems(TCodeSnippetStore& Store, QComboBox* Combo) {
  QString typeName;
  if (!Store.ComboTypeName(Combo, typeName)) return false;
  LoadComboItems(Store, typeName, Combo);
  return true;
}

void ResyncComboItems(QComboBox* Combo) {
  bool known = false;
  for (TCodeSnippetStore* store : CodeSnippetStores().ExistingStores()) known = ResyncComboItems(*store, Combo) || known;
  KYX_ASSERT(known, "The drop-down list is bound to no snippet store");
}

void UpdateSnippetTypeCombos(TCodeSnippetStore& Store, const QString& TypeName) {
  for (QObject* bound : Store.CombosOfType(TypeName))
    if (auto* combo = qobject_cast<QComboBox*>(bound)) ReloadKeepingChoice(Store, TypeName, combo);
}

QString GetComboSnippetName(const QComboBox* Combo) {
  const int index = Combo->currentIndex();
  return IsSnippetItem(Combo, index) ? Combo->itemText(index) : QString();
}

void SetComboSnippetName(QComboBox* Combo, const QString& Name) {
  if (Combo->count() == 0) ResyncComboItems(Combo);
  int chosen = 0;
  for (int i = 1; i < Combo->count() - 1 && chosen == 0; ++i)
    if (SameText(Combo->itemText(i), Name)) chosen = i;
  const QSignalBlocker blocker(Combo);
  Combo->setCurrentIndex(chosen);
  RememberChoice(Combo);
}

}  // namespace kyx
