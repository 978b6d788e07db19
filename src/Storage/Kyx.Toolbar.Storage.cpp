/*
 * Keeps a TState per tool bar signature and converts layouts between the bar's live controls,
 * "name=flag" entries and plain names. LoadFromRegPath replaces all the states, defaults included,
 * so it has to run before the bars are initialised. InitializeToolbar then finds or adds the bar's
 * state, records its default layout and applies the custom one if there is one. ToolbarCustomized
 * later renews the custom entries in memory, and SaveToRegPath writes the states out. The
 * signature ties a bar to its stored layout, so renaming a bar or its owners cuts it off from that
 * layout unless a signature is registered.
 */
#include "Storage/Kyx.Toolbar.Storage.h"

#include "Controls/Kyx.Base.Form.h"
#include "Controls/Kyx.Base.Frame.h"
#include "Controls/Kyx.ToolbarHelper.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Windows/Registry.h"
#include "World/DebugLog.h"

#include <QObject>
#include <QWidget>

namespace kyx {

namespace {

// The separator entry and the version suffix are part of the stored format: with other texts,
// layouts already in the registry would no longer be recognised.
const QString KSeparatorEntry = QStringLiteral("#separator");
const QString KVersionSuffix = QStringLiteral("#version");
const QString KUnassigned = QStringLiteral("#unassigned");

// An internal error: logged with the source path; the caller goes on with its fallback.
void InternalError(const QString& Msg, const char* File, int Line) {
  OutputDebugStr(QStringLiteral("Internal error: %1 (%2, line %3)").arg(Msg, QString::fromUtf8(File)).arg(Line), 0);
}

// The component that owns a widget: the nearest of its parents that is a window, a form or a
// frame; nullptr when none is.
QWidget* WidgetOwner(const QWidget* Widget) {
  // The walk starts at the parent, so a widget is not its own owner and GetToolbarSignature can
  // climb a level by passing the result in again.
  for (QObject* o = Widget->parent(); o; o = o->parent()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) continue;
    if (w->isWindow() || qobject_cast<TBaseForm*>(w) || qobject_cast<TBaseFrame*>(w)) return w;
  }
  return nullptr;
}

bool IsForm(const QWidget* Widget) { return Widget->isWindow() || qobject_cast<const TBaseForm*>(Widget); }

}  // namespace

const QString& cBool(bool Value) {
  static const QString KFalse = QStringLiteral("0");
  static const QString KTrue = QStringLiteral("1");
  return Value ? KTrue : KFalse;
}

// --- TState -----------------------------------------------------------------------------------

TState::TState(QString AKey)
    : FCustomBtns(std::make_unique<TStringList>()),
      FDefaultBtns(std::make_unique<TStringList>()),
      FKey(std::move(AKey)) {}

TState::~TState() = default;

// --- list forms -------------------------------------------------------------------------------

bool ToolbarItemCustomVisible(const QWidget* Item) {
  if (const auto* button = qobject_cast<const TToolButton*>(Item)) return TToolButtonHelper::CustomVisible(button);
  // isHidden tells whether the control itself was hidden; isVisible would also be false while the
  // bar's window is not shown yet.
  return !Item->isHidden();
}

void ToolbarItemsToEntries(TToolBar* TB, TStrings& Entries) {
  Entries.Clear();
  for (int i = 0; i < TB->ButtonCount(); ++i) {
    QWidget* item = TB->Buttons(i);
    if (!item) continue;
    const auto* button = qobject_cast<const TToolButton*>(item);
    const QString name = button && button->Style() == tbsSeparator ? KSeparatorEntry : item->objectName();
    Entries.Add(name + u'=' + cBool(ToolbarItemCustomVisible(item)));
  }
}

// The text after the first "=" decides: "Open=0" and "Open=-1" are dropped, "Open=1" and "Open=x"
// give "Open". Hidden entries are lost in this form, so converting back with ToolbarNamesToEntries
// does not restore them.
void ToolbarEntriesToNames(const TStrings& Entries, TStrings& Names) {
  Names.Clear();
  for (int i = 0; i < Entries.Count(); ++i) {
    const QString entry = Entries.Get(i);
    const qsizetype eq = entry.indexOf(u'=');
    // An entry without "=" is a name without a flag: shown.
    if (eq >= 0 && StrToIntDef(QStringView(entry).mid(eq + 1), 1) <= 0) continue;
    const QString name = eq >= 0 ? entry.left(eq) : entry;
    Names.Add(name == KSeparatorEntry ? QString() : name);
  }
}

void ToolbarNamesToEntries(const TStrings& Names, TStrings& Entries) {
  Entries.Clear();
  for (int i = 0; i < Names.Count(); ++i) {
    const QString name = Names.Get(i);
    Entries.Add((name.isEmpty() ? KSeparatorEntry : name) + QStringLiteral("=1"));
  }
}

// --- TToolbarStorage --------------------------------------------------------------------------

TToolbarStorage::TToolbarStorage() : FSignatureGuard(std::make_unique<QObject>()) {}

// FSignatureGuard is the last member declared and so the first destroyed: its connections end
// before FSignatures goes, and a bar that outlives the store no longer calls into it.
TToolbarStorage::~TToolbarStorage() = default;

TState* TToolbarStorage::FindState(const QString& Key) const {
  for (const auto& state : FStates)
    if (SameText(state->Key(), Key)) return state.get();
  return nullptr;
}

TState* TToolbarStorage::FindToolbarState(TToolBar* TB) const { return FindState(GetToolbarSignature(TB)); }

QString TToolbarStorage::GetToolbarSignature(TToolBar* TB) const {
  if (!TB) {
    InternalError(QStringLiteral("the signature of a nil tool bar"), __FILE__, __LINE__);
    return KUnassigned;
  }
  // The registered signature comes before the name check, so a bar without a name can be used when
  // a signature was given for it.
  if (auto it = FSignatures.find(TB); it != FSignatures.end()) return it->second;
  if (TB->Name().isEmpty()) {
    InternalError(QStringLiteral("the signature of a tool bar without a name"), __FILE__, __LINE__);
    return KUnassigned;
  }
  QString result = TB->Name();
  for (QWidget* owner = WidgetOwner(TB); owner; owner = WidgetOwner(owner)) {
    result = owner->objectName() + u'.' + result;
    // The climb ends at the nearest form, even one embedded in another window, so the names of
    // what hosts the form do not enter the signature.
    if (IsForm(owner)) break;
  }
  return result;
}

void TToolbarStorage::RegisterSignature(TToolBar* TB, const QString& Signature) {
  // The first registration stays; a later one for the same bar is ignored.
  if (FSignatures.count(TB)) return;
  FSignatures.emplace(TB, Signature);
  // The entry goes with its bar: a bar made later at the same address has a signature of its
  // own.
  const TToolBar* key = TB;
  // The key is compared but not dereferenced, because the TToolBar part is already gone when
  // QObject emits destroyed.
  QObject::connect(TB, &QObject::destroyed, FSignatureGuard.get(), [this, key] { FSignatures.erase(key); });
}

// The returned pointer stays valid when FStates grows, since the vector holds pointers; it ends
// when LoadFromRegistry clears the states.
TState* TToolbarStorage::AddState(const QString& Key) {
  FStates.push_back(std::make_unique<TState>(Key));
  return FStates.back().get();
}

void TToolbarStorage::InitializeToolbar(TToolBar* TB, int AVersion, const QString& Signature) {
  DoInitializeToolbar(TB, nullptr, AVersion, Signature);
}

void TToolbarStorage::InitializeToolbar(TToolButtonList* Pool, int AVersion, const QString& Signature) {
  if (!Pool || !Pool->ToolBar()) {
    InternalError(QStringLiteral("a button pool without a tool bar"), __FILE__, __LINE__);
    return;
  }
  DoInitializeToolbar(Pool->ToolBar(), Pool, AVersion, Signature);
}

void TToolbarStorage::DoInitializeToolbar(TToolBar* TB, TToolButtonList* Pool, int AVersion,
                                          const QString& Signature) {
  if (!TB) {
    InternalError(QStringLiteral("InitializeToolbar without a tool bar"), __FILE__, __LINE__);
    return;
  }
  TState* state = nullptr;
  if (!Signature.isEmpty()) {
    state = FindState(Signature);
    RegisterSignature(TB, Signature);
  } else {
    state = FindToolbarState(TB);
  }
  // A given signature is registered by now, so the new state gets the key that FindToolbarState
  // will look for later.
  if (!state) state = AddState(GetToolbarSignature(TB));

  // ToolbarItemsToEntries reads the custom visibility, so it is set from the buttons' present
  // state before the default layout is taken.
  for (int i = 0; i < TB->ButtonCount(); ++i)
    if (auto* button = qobject_cast<TToolButton*>(TB->Buttons(i)))
      TToolButtonHelper::SetCustomVisible(button, button->Visible());

  // The default is recorded before ApplyButtonOrder changes the bar; afterwards the built-in order
  // could no longer be read from it.
  if (Pool)
    ToolbarNamesToEntries(Pool->DefaultOrder(), state->DefaultBtns());
  else
    ToolbarItemsToEntries(TB, state->DefaultBtns());

  // A custom layout older than AVersion is dropped: stored version 2 with AVersion 3 clears it,
  // stored 3 keeps it. The comparison has to come before SetVersion.
  if (state->Version() < AVersion) state->CustomBtns().Clear();
  state->SetVersion(AVersion);

  TStringList names;
  ToolbarEntriesToNames(state->IsCustomized() ? state->CustomBtns() : state->DefaultBtns(), names);
  TToolBarHelper::ApplyButtonOrder(TB, Pool, names);
}

bool TToolbarStorage::GetDefaultButtons(TToolBar* TB, TStrings& List) {
  List.Clear();
  TState* state = FindToolbarState(TB);
  if (!state) return false;
  ToolbarEntriesToNames(state->DefaultBtns(), List);
  return true;
}

bool TToolbarStorage::ToolbarCustomized(TToolBar* TB, TStrings& CustomOrder, TToolButtonList* Pool) {
  TState* state = FindToolbarState(TB);
  if (!state) {
    InternalError(QStringLiteral("ToolbarCustomized on a tool bar without a state"), __FILE__, __LINE__);
    return false;
  }
  // The order is applied first and the entries are then read back from the bar, so the state holds
  // what the bar really took, not what was asked for.
  TToolBarHelper::ApplyButtonOrder(TB, Pool, CustomOrder);
  ToolbarItemsToEntries(TB, state->CustomBtns());
  return true;
}

void TToolbarStorage::LoadFromRegistry(TRegistry& R) {
  // Pointers to states obtained earlier dangle from here on; registered signatures stay.
  FStates.clear();
  TStringList names;
  R.GetValueNames(&names);
  for (int i = 0; i < names.Count(); ++i) {
    const QString name = names.Get(i);
    if (name.isEmpty()) continue;
    const bool isVersion = name.endsWith(KVersionSuffix, Qt::CaseInsensitive);
    // The layout and version values of a bar meet in one state whichever comes first:
    // "Form1.ToolBar1" and "Form1.ToolBar1#version" both give the key "Form1.ToolBar1".
    const QString key = isVersion ? name.left(name.size() - KVersionSuffix.size()) : name;
    TState* state = FindState(key);
    if (!state) state = AddState(key);
    // The version may be stored as an integer or as text. Text that is no number counts as 0, so
    // the next InitializeToolbar with a version above 0 drops the custom layout.
    if (isVersion)
      state->SetVersion(R.GetDataType(name) == rdInteger ? R.ReadInteger(name) : StrToIntDef(R.ReadString(name), 0));
    else
      state->CustomBtns().SetCommaText(R.ReadString(name));
  }
}

void TToolbarStorage::SaveToRegistry(TRegistry& R) {
  // States without a custom layout are written too, with an empty list, so a layout dropped for
  // its version also replaces the one stored before.
  for (const auto& state : FStates) {
    R.WriteString(state->Key(), state->CustomBtns().CommaText());
    R.WriteString(state->Key() + KVersionSuffix, QString::number(state->Version()));
  }
}

void TToolbarStorage::LoadFromRegPath(const QString& Path) {
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  // When the key cannot be opened, the states in memory stay as they are, because clearing them is
  // left to LoadFromRegistry.
  if (!reg.OpenKeyReadOnly(Path)) return;
  LoadFromRegistry(reg);
  reg.CloseKey();
}

void TToolbarStorage::SaveToRegPath(const QString& Path) {
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  if (!reg.OpenKey(Path, true)) return;
  SaveToRegistry(reg);
  reg.CloseKey();
}

// --- the one store ----------------------------------------------------------------------------

namespace {

// A plain pointer: nothing is freed by a static destructor when the library goes.
TToolbarStorage* GStorage = nullptr;

}  // namespace

TToolbarStorage& ToolbarStorageObject() {
  if (!GStorage) GStorage = new TToolbarStorage;
  return *GStorage;
}

IToolbarStorage& ToolbarStorage() { return ToolbarStorageObject(); }

// Nothing is saved here, so SaveToRegPath has to come first. References handed out by
// ToolbarStorageObject are invalid afterwards; a call without a store does nothing.
void FinalizeToolbarStorage() {
  delete GStorage;
  GStorage = nullptr;
}

}  // namespace kyx
