// The keymap: stored shortcuts in every form, the IDE binding and its rank among the editor
// enhancements, batches of changes, and running commands from keys only inside the editor.
#include "KeymapTestSupport.h"

#include "IDEExplorer/DelphiIDE/Kyx.ShortCuts.h"
#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostKeyboard.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/Vcl/Forms.h"

#include <QApplication>
#include <QKeySequence>
#include <optional>
#include <QTest>

namespace kyx::test {
namespace {

using namespace kyx::ota;

// A TShortCut holds the virtual key in its low byte and the modifiers in the high bits: scShift
// 0x2000 + scCtrl 0x4000 + scAlt 0x8000 + 'D' 0x44 = 0xE044 = 57412.
const TShortCut ShiftCtrlAltD = 57412;
// scCtrl 0x4000 + scAlt 0x8000 + 'M' 0x4D = 0xC04D = 49229, the number the stored value
// "#49229;Ctrl+Alt+M" carries.
const TShortCut CtrlAltM = 49229;

// Records what a binding adds, as the IDE would; the procedures can be called later.
class TRecordingBindingServices final : public IOTAKeyBindingServices {
 public:
  void* QueryInterface(const char* Id) override {
    return SameInterfaceId(Id, IOTAKeyBindingServices::IID) ? static_cast<IOTAKeyBindingServices*>(this) : nullptr;
  }
  bool AddKeyBinding(const QList<TOTAShortCut>& Keys, const TKeyBindingProc& Proc, void* Context, std::int32_t Flags,
                     const QString& Keyboard, const QString& MenuItemName) override {
    // The braces fill TKey by position, so the fields of TKey must stay in the order of these
    // arguments.
    Bound.push_back({Keys, Proc, Context, Flags, Keyboard, MenuItemName});
    return true;
  }
  struct TKey {
    QList<TOTAShortCut> Keys;
    TKeyBindingProc Proc;
    void* Context;
    std::int32_t Flags;
    QString Keyboard;
    QString MenuItemName;
  };
  // In the order of the AddKeyBinding calls, which the tests compare with the keymap order.
  std::vector<TKey> Bound;
};

// The least a binding procedure needs when a test calls it without the host: the context recorded
// with the key, and no edit buffer.
class TKeyContext final : public IOTAKeyContext {
 public:
  explicit TKeyContext(void* Context) : FContext(Context) {}
  void* QueryInterface(const char* Id) override {
    return SameInterfaceId(Id, IOTAKeyContext::IID) ? static_cast<IOTAKeyContext*>(this) : nullptr;
  }
  std::shared_ptr<IOTAEditBuffer> EditBuffer() override { return {}; }
  void* Context() override { return FContext; }

 private:
  // Passed through untouched; for the keymap's keys it is the command's index cast to a pointer,
  // so there is nothing to free.
  void* FContext;
};

// The keys the keymap's handler binds, asked directly.
std::shared_ptr<TRecordingBindingServices> BindNow() {
  // The result is never null: without a handler the list of keys is simply empty. KyxKeyBindings()
  // creates the keymap if there is none, so calling this after a removal brings a keymap back.
  auto Services = std::make_shared<TRecordingBindingServices>();
  TKyxBindingHandler* Handler = KyxKeyBindings()->Handler();
  if (Handler != nullptr) Handler->BindKeyboard(Services);
  return Services;
}

// Seeds stored values, creating the key if needed. The keymap reads them when it is created, so
// this has to run before the first KyxKeyBindings() of a test. A failed ASSERT leaves this helper
// but not the test that called it.
void WriteValues(const QString& Key, const std::vector<std::pair<QString, QString>>& Values) {
  TRegistry Registry;
  ASSERT_TRUE(Registry.OpenKey(Key, true));
  for (const auto& [Name, Value] : Values) Registry.WriteString(Name, Value);
}

// --- loading and saving --------------------------------------------------------------------

TEST_F(KeymapTest, TheFallbackKeyLoadsAndTheNextSaveWritesTheCurrentKey) {
  // The values are in "KeyBindings", while "KeyBindingsEx" is the key a save writes. Finding the
  // shortcut below therefore proves the fallback was read.
  WriteValues(ProductKey(QStringLiteral("KeyBindings\\BDS 23")), {{QStringLiteral("KyxAddMethodAction"), QStringLiteral("#49229;Ctrl+Alt+M")}});
  TKyxKeyBindings* Keymap = KyxKeyBindings();
  ASSERT_EQ(Keymap->Count(), 115);
  const int Index = IndexOf(QStringLiteral("KyxAddMethodAction"));
  EXPECT_EQ(Keymap->ActionShortCut(Index), CtrlAltM);
  // A command is new when the loaded key has no value for it. One value was seeded, so this
  // command is known and the other 114 are new.
  EXPECT_FALSE(Keymap->ActionData(Index)->IsNew());
  EXPECT_EQ(ActionNamed(QStringLiteral("KyxAddMethodAction"))->ShortCut(), CtrlAltM);
  for (int i = 0; i < Keymap->Count(); ++i)
    if (i != Index) {
      EXPECT_TRUE(Keymap->ActionData(i)->IsNew()) << Keymap->ActionName(i).toStdString();
    }
  EXPECT_TRUE(Keymap->HasNewActions());
  EXPECT_TRUE(Keymap->Enabled());
  EXPECT_EQ(Keymap->DblClickAction(), QStringLiteral("SyncJarnexExplorerAction"));

  SaveBindings();
  TRegistry Registry;
  ASSERT_TRUE(Registry.OpenKeyReadOnly(ProductKey(QStringLiteral("KeyBindingsEx\\BDS 23"))));
  TStringList Names;
  Registry.GetValueNames(&Names);
  // One value per command, with or without a shortcut, plus "Enabled" and "DblClickAction": 115 +
  // 2 = 117.
  EXPECT_EQ(Names.Count(), 115 + 2);
  EXPECT_EQ(Registry.ReadString(QStringLiteral("KyxAddMethodAction")), QStringLiteral("#49229;Ctrl+Alt+M"));
  // Existence is checked apart from the text, because an empty value means "known, without a
  // shortcut" to the next load, whereas a missing one would make the command new again.
  EXPECT_TRUE(Registry.ValueExists(QStringLiteral("KyxAddFieldAction")));
  EXPECT_EQ(Registry.ReadString(QStringLiteral("KyxAddFieldAction")), QString());
  EXPECT_TRUE(Registry.ReadBool(QStringLiteral("Enabled")));
  EXPECT_EQ(Registry.ReadString(QStringLiteral("DblClickAction")), QStringLiteral("SyncJarnexExplorerAction"));
}

// Each row is one stored form of the settings, loaded by a fresh keymap and then saved by removing
// it.
TEST_F(KeymapTest, StoredKeysOfEveryReleaseLoad) {
  struct TRow {
    const char* Key;
    std::vector<std::pair<QString, QString>> Values;
    bool Enabled;
    const char* DblClick;
  };
  // The bare "KeyBindingsEx" takes its flag from "Enabled7", the keys with a version from
  // "Enabled". An absent flag means enabled. An absent double-click command gives the default, but
  // one stored as empty stays empty, as the last row shows.
  const std::vector<TRow> Rows = {
      {"KeyBindingsEx", {{QStringLiteral("Enabled7"), QStringLiteral("False")}}, false, "SyncJarnexExplorerAction"},
      {"KeyBindingsEx", {{QStringLiteral("Enabled7"), QStringLiteral("True")}}, true, "SyncJarnexExplorerAction"},
      // The plain "Enabled" is not the flag of the bare key.
      {"KeyBindingsEx", {{QStringLiteral("Enabled"), QStringLiteral("False")}}, true, "SyncJarnexExplorerAction"},
      {"KeyBindingsEx\\BDS 23", {{QStringLiteral("Enabled"), QStringLiteral("0")}, {QStringLiteral("DblClickAction"), QStringLiteral("KyxEditEntityAction")}},
       false, "KyxEditEntityAction"},
      {"KeyBindings\\BDS 23", {{QStringLiteral("DblClickAction"), QString()}}, true, ""},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Key);
    // Removing a keymap saves it, so this must come before the keys are deleted; the other way
    // round, the previous row's values would be written back and loaded here.
    RemoveKyxKeyBindings();
    TRegistry Registry;
    Registry.DeleteKey(ProductKey(QStringLiteral("KeyBindingsEx")));
    Registry.DeleteKey(ProductKey(QStringLiteral("KeyBindings")));
    WriteValues(ProductKey(QString::fromLatin1(Row.Key)), Row.Values);
    EXPECT_EQ(KyxKeyBindings()->Enabled(), Row.Enabled);
    EXPECT_EQ(KyxKeyBindings()->DblClickAction(), QString::fromLatin1(Row.DblClick));
    // Removing the keymap saves it: the flag goes to the current key as a Boolean.
    RemoveKyxKeyBindings();
    ASSERT_TRUE(Registry.OpenKeyReadOnly(ProductKey(QStringLiteral("KeyBindingsEx\\BDS 23"))));
    // Whichever key and name the flag was read from, it ends up under "Enabled" of the current
    // key.
    EXPECT_EQ(Registry.ReadBool(QStringLiteral("Enabled")), Row.Enabled);
  }
}

TEST_F(KeymapTest, AStoredEmptyValueIsNoShortcutAndNotNew) {
  // Two ways to end without a shortcut: an empty value, and one whose number cannot be read. In
  // "#x;Ctrl+Alt+M" the readable text after the semicolon does not stand in for the number.
  WriteValues(ProductKey(QStringLiteral("KeyBindingsEx\\BDS 23")),
              {{QStringLiteral("KyxAddFieldAction"), QString()}, {QStringLiteral("KyxAddMethodAction"), QStringLiteral("#x;Ctrl+Alt+M")}});
  TKyxKeyBindings* Keymap = KyxKeyBindings();
  for (const char* Name : {"KyxAddFieldAction", "KyxAddMethodAction"}) {
    const int Index = IndexOf(QString::fromLatin1(Name));
    EXPECT_FALSE(Keymap->ActionData(Index)->IsNew()) << Name;
    EXPECT_EQ(Keymap->ActionShortCut(Index), 0) << Name;
  }
  // A default given later is not applied to a command that is not new.
  Keymap->DefineDefault(ActionNamed(QStringLiteral("KyxAddFieldAction")), TShortCut(scCtrl | scAlt | 'F'));
  EXPECT_FALSE(Keymap->ActionData(IndexOf(QStringLiteral("KyxAddFieldAction")))->IsNew());
  EXPECT_EQ(Keymap->ActionShortCut(IndexOf(QStringLiteral("KyxAddFieldAction"))), 0);
  // The contrast: this command has no stored value at all, so it still counts as new.
  EXPECT_TRUE(Keymap->ActionData(IndexOf(QStringLiteral("KyxAddEventAction")))->IsNew());
}

TEST_F(KeymapTest, MissingNamesAndIndexesAreAssertions) {
  TKyxKeyBindings* Keymap = KyxKeyBindings();
  // Names are matched without regard to case, and an unknown name gives -1 instead of raising.
  EXPECT_EQ(Keymap->FindAction(QStringLiteral("kyxaddmethodaction")), IndexOf(QStringLiteral("KyxAddMethodAction")));
  EXPECT_EQ(Keymap->FindAction(QStringLiteral("NoSuchAction")), -1);
  // Valid indexes run from 0 to Count() - 1, here 114, so 115 is the first one past the end.
  EXPECT_THROW(Keymap->ActionName(115), EAssertionFailed);
  EXPECT_THROW(Keymap->ActionName(-1), EAssertionFailed);
  // An action that exists but is not in the keymap: the calls that take an action raise for it,
  // unlike FindAction.
  TAction Stranger;
  Stranger.setObjectName(QStringLiteral("NoSuchAction"));
  EXPECT_THROW(Keymap->DefineDefault(&Stranger, 16449), EAssertionFailed);
  EXPECT_THROW(Keymap->DefineGlobalAction(&Stranger), EAssertionFailed);
  // The keymap already exists at this point, and installing another over it raises.
  EXPECT_THROW(InstallKyxKeyBindings(), EAssertionFailed);
}

TEST_F(KeymapTest, OnlyCommandsOfTheKyxCategoryAreInTheKeymap) {
  // Created before the keymap is first asked for, so it is in the action list when the commands
  // are collected, and its category is what keeps it out.
  auto* Other = new TAction(List);
  Other->setObjectName(QStringLiteral("IdeOwnAction"));
  Other->SetCategory(QStringLiteral("Edit"));
  EXPECT_EQ(KyxKeyBindings()->Count(), 115);
  EXPECT_FALSE(KyxKeyBindings()->ContainsAction(QStringLiteral("IdeOwnAction")));
}

// --- the IDE binding --------------------------------------------------------------------------

TEST_F(KeymapTest, InitBindingsInstallsOnePartialBindingWithOneKeyPerShortcut) {
  TKyxKeyBindings* Keymap = KyxKeyBindings();
  const struct {
    const char* Name;
    TShortCut Value;
  } Keys[] = {{"KyxAddMethodAction", CtrlAltM}, {"KyxDuplicateLinesAction", ShiftCtrlAltD}, {"KyxGlobalHistoryAction", 16576},
              {"KyxOpenUnitAction", TShortCut(scCtrl | 0x7B)}};
  // The batch keeps the four changes from installing a binding one by one; the bind count of 1
  // below relies on it.
  Keymap->BeginUpdate();
  for (const auto& Key : Keys) Keymap->SetActionShortCut(IndexOf(QString::fromLatin1(Key.Name)), Key.Value);
  Keymap->EndUpdate();
  Keymap->InitBindings();
  ASSERT_NE(Keymap->Handler(), nullptr);
  EXPECT_EQ(Host.Ui().Keyboard().BindCount(QStringLiteral("Kyx.Quillion")), 1);
  EXPECT_EQ(Host.Ui().Keyboard().Leftovers(),
            QStringList{QStringLiteral("keyboard binding %1 (Kyx.Quillion)").arg(Keymap->Handler()->ID())});

  // The host has bound the keys already; asking the handler again with the recorder shows exactly
  // what it adds.
  const auto Services = BindNow();
  QStringList Listing;
  // The context is printed twice, as the command name it leads to and as the bare index, so a
  // wrong index shows up as a wrong name.
  for (const auto& Bound : Services->Bound)
    Listing << QStringLiteral("%1 %2 context %3 flags %4 [%5] [%6]")
                   .arg(QKeySequence(Bound.Keys.value(0)).toString(), Keymap->ActionName(int(reinterpret_cast<intptr_t>(Bound.Context))))
                   .arg(reinterpret_cast<intptr_t>(Bound.Context))
                   .arg(Bound.Flags)
                   .arg(Bound.Keyboard, Bound.MenuItemName);
  const QStringList Golden = {
      QStringLiteral("Ctrl+Alt+M KyxAddMethodAction context %1 flags 7 [] []").arg(IndexOf(QStringLiteral("KyxAddMethodAction"))),
      QStringLiteral("Ctrl+Alt+Shift+D KyxDuplicateLinesAction context %1 flags 7 [] []").arg(IndexOf(QStringLiteral("KyxDuplicateLinesAction"))),
      QStringLiteral("Ctrl+` KyxGlobalHistoryAction context %1 flags 7 [] []").arg(IndexOf(QStringLiteral("KyxGlobalHistoryAction"))),
      QStringLiteral("Ctrl+F12 KyxOpenUnitAction context %1 flags 7 [] []").arg(IndexOf(QStringLiteral("KyxOpenUnitAction"))),
  };
  // The expected lines are not written in keymap order, so both lists are sorted before comparing.
  // The real order is checked separately below, by strictly rising contexts.
  QStringList Sorted = Listing;
  Sorted.sort();
  QStringList GoldenSorted = Golden;
  GoldenSorted.sort();
  EXPECT_EQ(Sorted, GoldenSorted);
  // Keymap order.
  for (std::size_t i = 1; i < Services->Bound.size(); ++i)
    EXPECT_LT(reinterpret_cast<intptr_t>(Services->Bound[i - 1].Context), reinterpret_cast<intptr_t>(Services->Bound[i].Context));

  RemoveKyxKeyBindings();
  EXPECT_TRUE(Host.Ui().Keyboard().Leftovers().isEmpty());
}

TEST_F(KeymapTest, AClosingIdeReleasesTheBindingAndTheKeymapGoesQuietly) {
  TKyxKeyBindings* Keymap = KyxKeyBindings();
  // Outside a batch a change applies at once, so this alone installs the binding and no
  // InitBindings() is needed.
  Keymap->SetActionShortCut(IndexOf(QStringLiteral("KyxAddMethodAction")), CtrlAltM);
  ASSERT_NE(Keymap->Handler(), nullptr);
  Host.ShutDown();
  // The handler outlives its registration. An ID of -1 marks it as no longer registered, and
  // removing the keymap afterwards must cope with that.
  EXPECT_EQ(Keymap->Handler()->ID(), -1);
  RemoveKyxKeyBindings();
  EXPECT_TRUE(Host.Ui().Keyboard().Leftovers().isEmpty());
}

TEST_F(KeymapTest, ADisabledKeymapInstallsNoBinding) {
  TKyxKeyBindings* Keymap = KyxKeyBindings();
  Keymap->SetEnabled(false);
  Keymap->InitBindings();
  // A disabled keymap has no handler at all, rather than one that binds nothing.
  EXPECT_EQ(Keymap->Handler(), nullptr);
  EXPECT_TRUE(Host.Ui().Keyboard().Leftovers().isEmpty());
  EXPECT_EQ(Keymap->ActiveMenuShortcut(0), 0);
  Keymap->SetEnabled(true);
  // Enabling installs the binding by itself, without another InitBindings().
  EXPECT_NE(Keymap->Handler(), nullptr);
}

TEST_F(KeymapTest, ThePriorityCheckRanksTheBindingAboveNavigation) {
  struct TRow {
    const char* Name;
    std::vector<std::pair<QString, std::optional<int>>> Seed;  // no base key when empty
    bool Active;
    std::optional<int> OwnAfter;  // the binding's priority afterwards; none: no key
  };
  const QString Own = QStringLiteral("Kyx.Quillion");
  const QString Nav = QStringLiteral("Castalia.Bindings.NavTools");
  // A new binding gets the highest priority found plus one: over 2 and 3 it gets 4, and beside an
  // entry without a priority it gets 0. An existing priority is left alone. The keymap is active
  // if it ranks strictly above navigation, so 5 over 3 passes while 3 against 3 and 1 against 3 do
  // not. With no navigation entry it is active too.
  const std::vector<TRow> Rows = {
      {"no enhancements key", {}, true, std::nullopt},
      {"new binding over 2 and 3", {{QStringLiteral("Other.A"), 2}, {Nav, 3}}, true, 4},
      {"new binding beside one without priority", {{QStringLiteral("Other.A"), std::nullopt}}, true, 0},
      {"own 5 over navigation 3", {{Own, 5}, {Nav, 3}}, true, 5},
      {"equal priorities", {{Own, 3}, {Nav, 3}}, false, 3},
      {"below navigation", {{Own, 1}, {Nav, 3}}, false, 1},
      {"navigation missing", {{Own, 0}}, true, 0},
  };
  const QString Base = Host.Ui().Keyboard().BaseRegistryKey();
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    RemoveKyxKeyBindings();
    TRegistry Registry;
    Registry.DeleteKey(EnhancementsKey());
    for (const auto& [Name, Priority] : Row.Seed) SeedEditorEnhancement(Base, Name, Priority);
    TKyxKeyBindings* Keymap = KyxKeyBindings();
    Keymap->SetActionShortCut(IndexOf(QStringLiteral("KyxAddMethodAction")), CtrlAltM);
    Keymap->InitBindings();
    EXPECT_EQ(Keymap->TemporaryDisabled(), !Row.Active);
    // Holds for an inactive row whether there is no handler or the handler adds no keys, since
    // BindNow() returns an empty list in both cases.
    EXPECT_EQ(BindNow()->Bound.size(), Row.Active ? 1u : 0u);
    // GetPriority answers -1 for a binding without an entry, which is what the row with no
    // expected priority becomes.
    EXPECT_EQ(TKeyBindingsRegistry(Own).GetPriority(Own), Row.OwnAfter.value_or(-1));
    if (Row.Seed.empty()) {
      // The check must not create the IDE's key where there was none.
      EXPECT_FALSE(Registry.KeyExists(EnhancementsKey()));
    }
    // Picks the rows in which the binding was not seeded and so had its entry written by the
    // check, enabled. This looks at the first seed alone, so a row that seeds the binding itself
    // has to list it first.
    if (Row.OwnAfter && !Row.Seed.empty() && Row.Seed.front().first != Own) {
      ASSERT_TRUE(Registry.OpenKeyReadOnly(EnhancementsKey(Own)));
      EXPECT_EQ(Registry.ReadString(QStringLiteral("Enabled")), QStringLiteral("1"));
      Registry.CloseKey();
    }
  }
}

// --- changes ---------------------------------------------------------------------------------

TEST_F(KeymapTest, ABatchOfChangesReinstallsTheBindingOnce) {
  TKyxKeyBindings* Keymap = KyxKeyBindings();
  Keymap->InitBindings();
  int Changes = 0;
  TKyxKeyBindingsObserver Observer;
  Observer.OnChange = [&Changes](TObject*) { ++Changes; };
  // Taken after InitBindings(), so the differences below count the registrations made by the
  // changes and not the first one.
  const std::int32_t Registrations = Host.Counter(QStringLiteral("registrations"));
  const std::int32_t OldID = Keymap->Handler()->ID();

  Keymap->BeginUpdate();
  // Ten different shortcuts, Ctrl+Alt+A for index 0 to Ctrl+Alt+J for index 9, so that no two
  // commands share one.
  for (int i = 0; i < 10; ++i) Keymap->SetActionShortCut(i, TShortCut(scCtrl | scAlt | ('A' + i)));
  EXPECT_TRUE(Keymap->Modified());
  EXPECT_EQ(Changes, 0);
  Keymap->EndUpdate();
  EXPECT_EQ(Changes, 1);
  EXPECT_FALSE(Keymap->Modified());
  // Ten changes cost one registration. The new ID shows the binding was really replaced, and the
  // single leftover that the old one was removed first or with it.
  EXPECT_EQ(Host.Counter(QStringLiteral("registrations")) - Registrations, 1);
  ASSERT_NE(Keymap->Handler(), nullptr);
  EXPECT_NE(Keymap->Handler()->ID(), OldID);
  EXPECT_EQ(Host.Ui().Keyboard().Leftovers().size(), 1);
  EXPECT_EQ(BindNow()->Bound.size(), 10u);

  // The same values again change nothing.
  Keymap->BeginUpdate();
  // Setters compare with the current value: equal values do not mark the keymap as modified, so
  // EndUpdate() neither notifies nor registers again.
  for (int i = 0; i < 10; ++i) Keymap->SetActionShortCut(i, TShortCut(scCtrl | scAlt | ('A' + i)));
  Keymap->SetEnabled(true);
  Keymap->SetDblClickAction(Keymap->DblClickAction());
  Keymap->EndUpdate();
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Host.Counter(QStringLiteral("registrations")) - Registrations, 1);

  // Outside a batch each change applies at once; ApplyDefaultShortcut always does.
  Keymap->SetDblClickAction(QString());
  EXPECT_EQ(Changes, 2);
  // Command 0 has no default, so its Ctrl+Alt+A from the batch goes back to 0, in the keymap and
  // on the action itself.
  Keymap->ApplyDefaultShortcut(0);
  EXPECT_EQ(Changes, 3);
  EXPECT_EQ(Keymap->ActionShortCut(0), 0);
  EXPECT_EQ(Keymap->ActionObject(0)->ShortCut(), 0);
}

TEST_F(KeymapTest, AnObserverGoneDuringTheNotificationIsSkipped) {
  TKyxKeyBindings* Keymap = KyxKeyBindings();
  int Heard = 0;
  // On the heap, because First deletes it in the middle of the notification.
  auto* Second = new TKyxKeyBindingsObserver();
  TKyxKeyBindingsObserver First;
  // Clearing the pointer lets the test see the deletion and makes a further notification harmless,
  // as deleting null does nothing.
  First.OnChange = [&](TObject*) { ++Heard; delete Second; Second = nullptr; };
  Second->OnChange = [&](TObject*) { ++Heard; };
  // Second is told after First, which deletes it.
  KeyBindingsMulticaster()->Remove(Second);
  KeyBindingsMulticaster()->Add(Second);
  // Any real change would do to start the notification. Had the deleted observer still been
  // called, Heard would be 2 or the test would crash.
  Keymap->SetEnabled(false);
  EXPECT_EQ(Heard, 1);
  EXPECT_EQ(Second, nullptr);
}

// --- dispatch --------------------------------------------------------------------------------

int GReported = 0;
// The hook is a plain function without a context, so its count lives in a global that SetUp
// resets.
void RecordException() noexcept { ++GReported; }

// Gives one command, KyxDuplicateLinesAction, a handler that counts its runs and the shortcut
// Shift+Ctrl+Alt+D, and opens a unit so there is an editor to focus. Tests then send the key
// through the host or call the bound procedure directly.
class KeymapDispatchTest : public KeymapTest {
 protected:
  void SetUp() override {
    KeymapTest::SetUp();
    GReported = 0;
    FOldHook = SetHandleExceptionHook(&RecordException);
    Host.OpenBuffer(QStringLiteral("/work/Unit1.pas"), "unit Unit1;\n");
    Action = ActionNamed(QStringLiteral("KyxDuplicateLinesAction"));
    Action->OnExecute = [this](TObject*) { ++Runs; };
    Index = IndexOf(QStringLiteral("KyxDuplicateLinesAction"));
    KyxKeyBindings()->SetActionShortCut(Index, ShiftCtrlAltD);
    KyxKeyBindings()->InitBindings();
  }
  void TearDown() override {
    // The hook is process-wide, so the previous one is put back for the tests that follow.
    SetHandleExceptionHook(FOldHook);
    KeymapTest::TearDown();
  }
  // The same keys as ShiftCtrlAltD, but in Qt's combined form, which is what bindings and the host
  // use; the two numbers are not interchangeable.
  static TOTAShortCut QtKey() {
    return QKeyCombination(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, Qt::Key_D).toCombined();
  }
  TKeyBindingResult CallRecorded() {
    const auto Services = BindNow();
    EXPECT_EQ(Services->Bound.size(), 1u);
    // Starts as a value none of the tests expects, so a procedure that leaves the result unset is
    // noticed.
    TKeyBindingResult Result = krNextProc;
    // EXPECT_EQ reports but does not stop, so front() on an empty list has to be kept away here.
    if (Services->Bound.empty()) return Result;
    Services->Bound.front().Proc(std::make_shared<TKeyContext>(Services->Bound.front().Context), QtKey(), Result);
    return Result;
  }

  TCustomAction* Action = nullptr;
  int Index = -1;
  int Runs = 0;

 private:
  THandleExceptionHook FOldHook = nullptr;
};

TEST_F(KeymapDispatchTest, AKeyInTheFocusedEditorRunsItsCommandOnce) {
  Host.Ui().FocusEditor();
  EXPECT_EQ(Host.Ui().Keyboard().PressKey(QtKey()), host::TKeyDispatch::Handled);
  EXPECT_EQ(Runs, 1);
  EXPECT_EQ(CallRecorded(), krHandled);
  // The direct call does the same as the host's dispatch, one run each: 1 after PressKey, 2 here.
  EXPECT_EQ(Runs, 2);
  // The edit control's own key event takes the same path.
  QTest::keyClick(Host.Ui().EditWindow()->EditControl(), Qt::Key_D, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(Runs, 3);
}

TEST_F(KeymapDispatchTest, OutsideTheEditorNothingRuns) {
  Host.Ui().FocusToolWindow();
  EXPECT_EQ(Host.Ui().Keyboard().PressKey(QtKey()), host::TKeyDispatch::NotFocused);
  // The host already holds the key back without focus. Calling the procedure directly gets past
  // that and shows that it checks the focus itself.
  EXPECT_EQ(CallRecorded(), krUnhandled);
  EXPECT_EQ(Runs, 0);
}

TEST_F(KeymapDispatchTest, AfterTheKeymapIsFreedTheKeyIsUnhandled) {
  Host.Ui().FocusEditor();
  // Recorded before the removal, since BindNow() afterwards would create a new keymap and hide the
  // case. The procedure is then called with an index into a keymap that is gone, and must notice
  // this before using it.
  const auto Services = BindNow();
  ASSERT_EQ(Services->Bound.size(), 1u);
  RemoveKyxKeyBindings();
  TKeyBindingResult Result = krNextProc;
  Services->Bound.front().Proc(std::make_shared<TKeyContext>(Services->Bound.front().Context), QtKey(), Result);
  EXPECT_EQ(Result, krUnhandled);
  EXPECT_EQ(Runs, 0);
}

TEST_F(KeymapDispatchTest, ACommandThatRaisesIsReportedAndTheKeyHandled) {
  Action->OnExecute = [](TObject*) { throw Exception(QStringLiteral("broken command")); };
  Host.Ui().FocusEditor();
  // The exception stays inside the procedure and goes to the hook once. The key still counts as
  // handled, so it is not passed on to another binding.
  EXPECT_EQ(CallRecorded(), krHandled);
  EXPECT_EQ(GReported, 1);
}

TEST_F(KeymapDispatchTest, ADisabledCommandOrKeymapLeavesTheKey) {
  Host.Ui().FocusEditor();
  Action->SetEnabled(false);
  EXPECT_EQ(CallRecorded(), krUnhandled);
  EXPECT_EQ(Runs, 0);
  Action->SetEnabled(true);
  // The second case: an enabled command with nothing to execute also leaves the key to others.
  Action->OnExecute = nullptr;
  EXPECT_EQ(CallRecorded(), krUnhandled);
}

TEST_F(KeymapDispatchTest, TheDoubleClickCommandRunsByName) {
  Host.Ui().FocusEditor();
  // Written in lower case to show that the stored name is matched without regard to case when the
  // command is run.
  KyxKeyBindings()->SetDblClickAction(QStringLiteral("kyxduplicatelinesaction"));
  EXPECT_TRUE(KyxKeyBindings()->InvokeDblClickAction());
  EXPECT_EQ(Runs, 1);
  // An unknown name is accepted when set; it shows up as a false result when invoked, and not as
  // an assertion.
  KyxKeyBindings()->SetDblClickAction(QStringLiteral("NoSuchAction"));
  EXPECT_FALSE(KyxKeyBindings()->InvokeDblClickAction());
  EXPECT_EQ(Runs, 1);
}

}  // namespace
}  // namespace kyx::test
