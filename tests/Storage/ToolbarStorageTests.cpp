// The tool bar layout store: signatures, the three list forms, initialising bars with and
// without a pool (versions, flags), customising, the registry format (comma text, versions of
// either value type), and signatures that end with their bars.
#include "Storage/Kyx.Toolbar.Storage.h"

#include "Controls/ComCtrlsEx.Buttons.h"
#include "Controls/Kyx.Base.Frame.h"
#include "Controls/Kyx.ToolbarHelper.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Windows/Registry.h"

#include "support/RegistryDump.h"
#include "support/gui/ToolbarTestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPointer>
#include <QWidget>
#include <memory>

using namespace kyx;
using namespace kyx::test;

namespace {

QStringList ToList(const TStrings& List) { return List.ToStringList(); }

void Assign(TStrings& List, const QStringList& Values) { List.SetStringList(Values); }


// A form "Form1" holding a bar named Bar with the buttons A, B, a separator and C.
struct TBarForm {
  QWidget Form;
  TToolBar* Bar;
  explicit TBarForm(const QString& BarName = QStringLiteral("ToolBar1")) : Bar(new TToolBar(&Form)) {
    Form.setObjectName(QStringLiteral("Form1"));
    Bar->SetName(BarName);
  }
  TKyxToolButton* Add(const QString& Name) {
    TKyxToolButton* button = TToolBarHelper::AddButton(Bar, &Form);
    button->SetName(Name);
    button->SetCaption(Name);
    return button;
  }
  void AddSeparator() { TToolBarHelper::AddSeparator(Bar, &Form); }
  // Not called by the constructor, so a test may add its own buttons instead. The bar positions
  // are A 0, B 1, separator 2 and C 3, which is why the tests hide B through Buttons(1).
  void Build() {
    Add("A");
    Add("B");
    AddSeparator();
    Add("C");
  }
};

// A form holding a bar served by a pool of A, B, C, D (default order A B | C; D hidden).
struct TPoolForm {
  QWidget Form;
  TToolBar* Bar;
  // Declared after Form, so the pool is destroyed first, while the bar it was made for still
  // exists.
  std::unique_ptr<TToolButtonList> Pool;
  TPoolForm() : Bar(new TToolBar(&Form)), Pool(std::make_unique<TToolButtonList>(Bar)) {
    Form.setObjectName(QStringLiteral("EditWindow"));
    Bar->SetName(QStringLiteral("StandardToolBar"));
    for (const char* name : {"A", "B", "C", "D"}) {
      TKyxToolButton* button = Pool->AddButton();
      button->SetName(name);
      button->SetCaption(name);
    }
    // Items are addressed by their order of creation, A 0 to D 3. D gets no default place and so
    // is in the pool without being on the bar.
    Pool->AddDefault(Pool->Items(0));
    Pool->AddDefault(Pool->Items(1));
    Pool->AddSeparator();
    Pool->AddDefault(Pool->Items(2));
  }
};

// A registry key of its own per test, empty at the start and removed at the end.
struct TTestKey {
  QString Path;
  // Removing at the start too clears what a run that broke off may have left behind.
  explicit TTestKey(const QString& Name) : Path(QStringLiteral("\\Software\\KyxTests\\Toolbars\\") + Name) { Remove(); }
  ~TTestKey() { Remove(); }
  void Remove() const {
    TRegistry reg;
    reg.DeleteKey(Path);
  }
  // One line of path, value name and data for each value, and no lines at all for a key that does
  // not exist.
  QStringList Dump() const {
    QStringList lines;
    DumpRegistryKey(HKEY_CURRENT_USER, Path, lines);
    return lines;
  }
};

}  // namespace

// --- list forms and signatures ---------------------------------------------------------------

TEST(ToolbarLayouts, EntriesToNamesReadsTheFlags) {
  struct Case {
    QString Entry;
    QStringList Names;
  };
  // The flag is read as a number: 0 and negative values hide the item, positive ones show it, and
  // an empty, unreadable or absent flag counts as shown. The entry #separator becomes the empty
  // name.
  const std::vector<Case> cases = {
      {"A=1", {"A"}},   {"A=0", {}},      {"A=", {"A"}},  {"A=x", {"A"}},  {"A", {"A"}},
      {"A=-1", {}},     {"A=2", {"A"}},   {"#separator=1", {""}},          {"#separator=0", {}},
  };
  for (const Case& c : cases) {
    TStringList entries, names;
    entries.Add(c.Entry);
    ToolbarEntriesToNames(entries, names);
    EXPECT_EQ(ToList(names), c.Names) << c.Entry.toStdString();
  }
}

TEST(ToolbarLayouts, NamesToEntriesAndItemsToEntries) {
  TStringList names, entries;
  Assign(names, {"A", "", "B"});
  ToolbarNamesToEntries(names, entries);
  EXPECT_EQ(ToList(entries), QStringList({"A=1", "#separator=1", "B=1"}));

  TBarForm form;
  form.Build();
  auto* combo = new QComboBox(&form.Form);
  combo->setObjectName(QStringLiteral("Scope"));
  TToolBarHelper::AddControl(form.Bar, combo);
  combo->hide();
  form.Bar->Buttons(1)->setVisible(false);
  // entries still holds the three lines of the first half; the five expected below show that the
  // call replaces the content rather than adding to it. Hidden items keep their place with flag 0,
  // and the combo box goes by its object name.
  ToolbarItemsToEntries(form.Bar, entries);
  EXPECT_EQ(ToList(entries), QStringList({"A=1", "B=0", "#separator=1", "C=1", "Scope=0"}));
}

TEST(ToolbarLayouts, SignatureRules) {
  TToolbarStorage storage;
  // On a frame of a form: the owners' names down to the bar.
  QWidget form;
  form.setObjectName(QStringLiteral("Form1"));
  auto* frame = new TBaseFrame(&form);
  frame->setObjectName(QStringLiteral("Frame1"));
  // The signature joins the names of form, frame and bar; the panel between them adds nothing,
  // though it is the bar's parent.
  auto* panel = new QWidget(frame);
  panel->setObjectName(QStringLiteral("Panel"));
  auto* bar = new TToolBar(panel);
  bar->SetName(QStringLiteral("ToolBar1"));
  EXPECT_EQ(storage.GetToolbarSignature(bar), "Form1.Frame1.ToolBar1") << "a panel owns nothing";
  // A registered signature wins.
  storage.InitializeToolbar(bar, 1, QStringLiteral("KyxStandardEditorToolbar"));
  EXPECT_EQ(storage.GetToolbarSignature(bar), "KyxStandardEditorToolbar");
  // A nil bar and a bar without a name are internal errors.
  EXPECT_EQ(storage.GetToolbarSignature(nullptr), "#unassigned");
  // A stack object with a parent has to be declared after it: it is then destroyed first and
  // leaves the parent's child list before the form deletes its children.
  TToolBar unnamed(&form);
  EXPECT_EQ(storage.GetToolbarSignature(&unnamed), "#unassigned");
}

TEST(ToolbarLayouts, WithoutStateNothingIsDone) {
  TToolbarStorage storage;
  TBarForm form;
  form.Build();
  TStringList list;
  list.Add("stale");
  EXPECT_FALSE(storage.GetDefaultButtons(form.Bar, list));
  EXPECT_EQ(list.Count(), 0) << "the list is cleared all the same";
  TStringList order;
  Assign(order, {"C"});
  EXPECT_FALSE(storage.ToolbarCustomized(form.Bar, order, nullptr)) << "an internal error, no crash";
  EXPECT_EQ(ShownToolbarItems(*form.Bar), QStringList({"A", "B", "|", "C"})) << "the bar is left alone";
  EXPECT_EQ(storage.StateCount(), 0);
}

// --- initialising and customising --------------------------------------------------------------

TEST(ToolbarLayouts, InitializeWithoutPoolTakesTheBarAsDefault) {
  TToolbarStorage storage;
  TBarForm form;
  form.Build();
  // Hidden before the registration, so the default records B=0, and GetDefaultButtons, which
  // returns only shown names, leaves B out.
  form.Bar->Buttons(1)->setVisible(false);  // B starts hidden
  storage.InitializeToolbar(form.Bar, 3, QString());
  ASSERT_EQ(storage.StateCount(), 1);
  TState* state = storage.States(0);
  EXPECT_EQ(state->Key(), "Form1.ToolBar1");
  EXPECT_EQ(state->Version(), 3);
  EXPECT_FALSE(state->IsCustomized());
  EXPECT_EQ(ToList(state->DefaultBtns()), QStringList({"A=1", "B=0", "#separator=1", "C=1"}));
  EXPECT_EQ(ShownToolbarItems(*form.Bar), QStringList({"A", "|", "C"}));
  TStringList defaults;
  EXPECT_TRUE(storage.GetDefaultButtons(form.Bar, defaults));
  EXPECT_EQ(ToList(defaults), QStringList({"A", "", "C"}));

  TStringList order;
  // Naming B shows it again, at its new place. A is not named, so it is hidden and its entry
  // follows the named ones with flag 0.
  Assign(order, {"C", "", "B"});
  EXPECT_TRUE(storage.ToolbarCustomized(form.Bar, order, nullptr));
  EXPECT_EQ(ShownToolbarItems(*form.Bar), QStringList({"C", "|", "B"}));
  EXPECT_EQ(ToList(state->CustomBtns()), QStringList({"C=1", "#separator=1", "B=1", "A=0"}))
      << "without a pool the rest stays on the bar, hidden";
}

TEST(ToolbarLayouts, InitializeWithPoolTakesTheDefaultOrder) {
  TToolbarStorage storage;
  TPoolForm form;
  storage.InitializeToolbar(form.Pool.get(), 1, QStringLiteral("KyxStandardEditorToolbar"));
  TState* state = storage.FindState(QStringLiteral("kyxstandardeditortoolbar"));
  ASSERT_NE(state, nullptr) << "keys compare without regard to case";
  // D has no default place and gets no entry, not even D=0, because hidden buttons of a pool are
  // not on the bar.
  EXPECT_EQ(ToList(state->DefaultBtns()), QStringList({"A=1", "B=1", "#separator=1", "C=1"}));
  EXPECT_EQ(ShownToolbarItems(*form.Bar), QStringList({"A", "B", "|", "C"}));

  TStringList order;
  Assign(order, {"D", "", "A"});
  EXPECT_TRUE(storage.ToolbarCustomized(form.Bar, order, form.Pool.get()));
  EXPECT_EQ(ShownToolbarItems(*form.Bar), QStringList({"D", "|", "A"}));
  EXPECT_EQ(ToList(state->CustomBtns()), QStringList({"D=1", "#separator=1", "A=1"}))
      << "with a pool the rest lives in the pool only";
}

TEST(ToolbarLayouts, FlagsOfAStoredLayout) {
  struct Case {
    QString Flag;
    bool Shows;
  };
  for (const Case& c : std::vector<Case>{{"0", false}, {"1", true}, {"", true}, {"x", true}}) {
    TToolbarStorage storage;
    TBarForm form;
    form.Build();
    TState* state = nullptr;
    // The first call creates the state, the layout is then written straight into it, and the
    // second call with the same version applies it to the bar. A higher version would discard it.
    storage.InitializeToolbar(form.Bar, 1, QStringLiteral("Flags"));
    state = storage.FindState(QStringLiteral("Flags"));
    ASSERT_NE(state, nullptr);
    Assign(state->CustomBtns(), {"A=1", "B=" + c.Flag, "C=1"});
    storage.InitializeToolbar(form.Bar, 1, QStringLiteral("Flags"));
    EXPECT_EQ(ShownToolbarItems(*form.Bar).contains("B"), c.Shows) << "flag '" << c.Flag.toStdString() << "'";
  }
}

TEST(ToolbarLayouts, TwoEditorWindowsShareTheirLayout) {
  TToolbarStorage storage;
  TPoolForm first, second;
  storage.InitializeToolbar(first.Pool.get(), 1, QStringLiteral("KyxStandardEditorToolbar"));
  storage.InitializeToolbar(second.Pool.get(), 1, QStringLiteral("KyxStandardEditorToolbar"));
  EXPECT_EQ(storage.StateCount(), 1);
  TStringList order;
  Assign(order, {"C", "D"});
  // The two windows share one state under the signature, but this call rearranges only the bar it
  // is given. The second bar reads the changed state when it is initialised again.
  EXPECT_TRUE(storage.ToolbarCustomized(first.Bar, order, first.Pool.get()));
  EXPECT_EQ(ShownToolbarItems(*second.Bar), QStringList({"A", "B", "|", "C"})) << "the other bar changes at its next initialisation";
  storage.InitializeToolbar(second.Pool.get(), 1, QStringLiteral("KyxStandardEditorToolbar"));
  EXPECT_EQ(ShownToolbarItems(*second.Bar), QStringList({"C", "D"}));
}

TEST(ToolbarLayouts, ASignatureEndsWithItsBar) {
  TToolbarStorage storage;
  QWidget form;
  form.setObjectName(QStringLiteral("ExplorerForm"));
  QPointer<TToolBar> bar = new TToolBar(&form);
  bar->SetName(QStringLiteral("MembersToolbar"));
  storage.InitializeToolbar(bar, 5, QStringLiteral("KvExplorerForm.MembersToolbar"));
  EXPECT_TRUE(storage.HasRegisteredSignature(bar));
  // Kept as a plain pointer because the QPointer becomes null on deletion. Here the address serves
  // only as a lookup key; the deleted bar must not be read through it.
  const TToolBar* old = bar;
  delete bar;
  EXPECT_FALSE(storage.HasRegisteredSignature(old)) << "the entry goes with its bar";

  // New bars, wherever they are allocated, get the signatures their own names give.
  std::vector<std::unique_ptr<QWidget>> forms;
  // A new bar may get the address of the deleted one, and an entry left under it would give the
  // wrong signature. Keeping the forms alive gives each of the twenty bars an address of its own.
  for (int i = 0; i < 20; ++i) {
    auto other = std::make_unique<QWidget>();
    other->setObjectName(QStringLiteral("Form%1").arg(i));
    auto* newBar = new TToolBar(other.get());
    newBar->SetName(QStringLiteral("Bar"));
    EXPECT_EQ(storage.GetToolbarSignature(newBar), QStringLiteral("Form%1.Bar").arg(i));
    forms.push_back(std::move(other));
  }
  // A bar destroyed after the store is gone leaves nothing behind to call.
  auto survivor = std::make_unique<QWidget>();
  auto* lateBar = new TToolBar(survivor.get());
  lateBar->SetName(QStringLiteral("Late"));
  {
    TToolbarStorage shortLived;
    shortLived.InitializeToolbar(lateBar, 1, QStringLiteral("Late"));
  }
  // The bar outlives the store it was registered with, so a link from the bar's destruction back
  // to the store has to be cut when the store goes.
  survivor.reset();
}

// --- registry ----------------------------------------------------------------------------------

TEST(ToolbarLayouts, VersionBumpDropsTheCustomLayoutOnce) {
  TTestKey key(QStringLiteral("VersionBump"));
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key.Path, true));
    reg.WriteString("KvExplorerForm.MembersToolbar", "C,B");
    reg.WriteString("KvExplorerForm.MembersToolbar#version", "4");
  }
  for (const bool withPool : {false, true}) {
    // Each pass uses a new store and loads the key again. Neither saves, so version 4 and the old
    // layout are still there for the next pass and for the store after the loop.
    TToolbarStorage storage;
    storage.LoadFromRegPath(key.Path);
    TState* state = storage.FindState(QStringLiteral("KvExplorerForm.MembersToolbar"));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->Version(), 4);
    EXPECT_EQ(ToList(state->CustomBtns()), QStringList({"C", "B"}));

    TBarForm form;
    TPoolForm poolForm;
    if (withPool) {
      storage.InitializeToolbar(poolForm.Pool.get(), 5, QStringLiteral("KvExplorerForm.MembersToolbar"));
      EXPECT_EQ(ShownToolbarItems(*poolForm.Bar), QStringList({"A", "B", "|", "C"})) << "the default shows";
    } else {
      form.Build();
      storage.InitializeToolbar(form.Bar, 5, QStringLiteral("KvExplorerForm.MembersToolbar"));
      EXPECT_EQ(ShownToolbarItems(*form.Bar), QStringList({"A", "B", "|", "C"})) << "the default shows";
    }
    EXPECT_FALSE(state->IsCustomized());
    EXPECT_EQ(state->Version(), 5);
  }
  // The save writes "5" and an empty list.
  TToolbarStorage storage;
  storage.LoadFromRegPath(key.Path);
  TBarForm form;
  form.Build();
  storage.InitializeToolbar(form.Bar, 5, QStringLiteral("KvExplorerForm.MembersToolbar"));
  // The key holds C,B and version 4 until this call; afterwards a load finds version 5 and no
  // custom layout, so there is nothing left to drop.
  storage.SaveToRegPath(key.Path);
  EXPECT_EQ(key.Dump(), QStringList({key.Path + "\\KvExplorerForm.MembersToolbar=",
                                     key.Path + "\\KvExplorerForm.MembersToolbar#version=5"}));
  // A lower version keeps the custom layout.
  TStringList order;
  Assign(order, {"C"});
  storage.ToolbarCustomized(form.Bar, order, nullptr);
  // Only a higher version drops a layout: 3 against the stored 5 keeps C on the bar, yet the state
  // takes over the 3.
  storage.InitializeToolbar(form.Bar, 3, QStringLiteral("KvExplorerForm.MembersToolbar"));
  EXPECT_EQ(ShownToolbarItems(*form.Bar), QStringList({"C"}));
  EXPECT_EQ(storage.FindState(QStringLiteral("KvExplorerForm.MembersToolbar"))->Version(), 3);
}

TEST(ToolbarLayouts, VersionValuesOfEitherType) {
  TTestKey key(QStringLiteral("VersionTypes"));
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key.Path, true));
    // An integer value counts as a version as well as text does, and the suffix is found in
    // capitals too. With no layout value beside it, IntBar gets a state that is not customised.
    reg.WriteInteger("IntBar#VERSION", 7);
    reg.WriteString("TextBar#version", "x");
    reg.WriteString("TextBar", "A");
    reg.WriteString("GoodBar#version", "12");
    reg.WriteString("", "ignored");
  }
  TToolbarStorage storage;
  storage.LoadFromRegPath(key.Path);
  // Three bars from five values: a layout and its version share a state, and the value with the
  // empty name makes none. TextBar's "x" is no number and gives version 0.
  ASSERT_EQ(storage.StateCount(), 3);
  EXPECT_EQ(storage.FindState("IntBar")->Version(), 7);
  EXPECT_FALSE(storage.FindState("IntBar")->IsCustomized());
  EXPECT_EQ(storage.FindState("TextBar")->Version(), 0);
  EXPECT_EQ(ToList(storage.FindState("TextBar")->CustomBtns()), QStringList({"A"}));
  EXPECT_EQ(storage.FindState("GoodBar")->Version(), 12);
}

TEST(ToolbarLayouts, LoadingAMissingKeyKeepsTheStates) {
  TTestKey key(QStringLiteral("Missing"));
  TToolbarStorage storage;
  TBarForm form;
  form.Build();
  storage.InitializeToolbar(form.Bar, 1, QString());
  storage.LoadFromRegPath(key.Path);
  EXPECT_EQ(storage.StateCount(), 1);
  EXPECT_TRUE(key.Dump().isEmpty()) << "loading creates nothing";
}

TEST(ToolbarLayouts, QuotedNamesRoundTrip) {
  TTestKey key(QStringLiteral("Quoted"));
  TBarForm form;
  // The names are chosen for the comma text: a blank, a comma, a quote and a tab each force
  // quoting, and only "Plain" goes without.
  for (const char* name : {"Plain", "With blank", "With,comma", "With \"quote\"", "Tab\there"}) form.Add(name);
  TToolbarStorage storage;
  storage.InitializeToolbar(form.Bar, 2, QStringLiteral("Quoted bar"));
  TStringList order;
  Assign(order, {"With \"quote\"", "", "Tab\there", "With,comma", "With blank"});
  ASSERT_TRUE(storage.ToolbarCustomized(form.Bar, order, nullptr));
  storage.SaveToRegPath(key.Path);
  const QStringList written = key.Dump();
  // Quotes go around the whole entry with its flag, and a quote inside is doubled: With "quote"=1
  // is written as "With ""quote""=1". The tab stays as it is inside the quotes. Plain is not in
  // the order, so it comes last with flag 0.
  EXPECT_EQ(written, QStringList({key.Path + "\\Quoted bar=\"With \"\"quote\"\"=1\",#separator=1,\"Tab\there=1\","
                                             "\"With,comma=1\",\"With blank=1\",Plain=0",
                                  key.Path + "\\Quoted bar#version=2"}));

  // Read back by another store, written again: the same text.
  TToolbarStorage reread;
  reread.LoadFromRegPath(key.Path);
  EXPECT_EQ(ToList(reread.FindState("Quoted bar")->CustomBtns()),
            ToList(storage.FindState("Quoted bar")->CustomBtns()));
  // Without this the dump would still show the first store's values and prove nothing about the
  // second save.
  key.Remove();
  reread.SaveToRegPath(key.Path);
  EXPECT_EQ(key.Dump(), written);
  // And a new bar of the same names comes up in that layout.
  TBarForm again;
  for (const char* name : {"Plain", "With blank", "With,comma", "With \"quote\"", "Tab\there"}) again.Add(name);
  reread.InitializeToolbar(again.Bar, 2, QStringLiteral("Quoted bar"));
  EXPECT_EQ(ShownToolbarItems(*again.Bar), QStringList({"With \"quote\"", "|", "Tab\there", "With,comma", "With blank"}));
}

TEST(ToolbarLayouts, TheOneStoreIsMadeOnFirstUseAndFreedByTheShutDown) {
  TBarForm form;
  form.Build();
  ToolbarStorage().InitializeToolbar(form.Bar, 1, QStringLiteral("Once"));
  EXPECT_NE(ToolbarStorageObject().FindState("Once"), nullptr);
  // The interface and the object accessor must lead to the same instance, or a layout registered
  // through one would be missing from the other.
  EXPECT_EQ(&ToolbarStorage(), static_cast<IToolbarStorage*>(&ToolbarStorageObject()));
  FinalizeToolbarStorage();
  EXPECT_EQ(ToolbarStorageObject().FindState("Once"), nullptr) << "a new store after the shut-down";
  FinalizeToolbarStorage();
}
