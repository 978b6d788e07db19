// The accelerator key and action shortcut wizards on a scripted form tree (the fake
// designer): the key list with its duplicate and error marking, the free keys, the caption a
// Modify proposes, the accelerator assignment (both passes, the Far East form), the roots and
// the parent filter, the action list walk and the write-back of changed shortcuts only, and
// the refusals without a designer.

#include "Editing/EditingTestSupport.h"
#include "Editing/ModuleEditors.h"
#include "Editing/TextHost/FakeDesignerInterfaces.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Platform/Windows/Registry.h"
#include "Wizards/ShortcutWizards.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace kyx {
namespace {

using namespace kyx::test;

// Ctrl+S and Ctrl+O as TShortCut values.
constexpr uint16_t CtrlS = 0x4000 | 'S';
constexpr uint16_t CtrlO = 0x4000 | 'O';
// The low byte is the key and 0x4000 the Ctrl bit, so CtrlN is 0x404E, which is 16462 when the
// write-back test prints it in decimal.
constexpr uint16_t CtrlN = 0x4000 | 'N';

// A form with two buttons both marking O, a caption with only an escaped ampersand, a page
// control with a filled and an empty tab sheet, a panel and an action list.
void ScriptForm(TFakeDesignerInterface& D) {
  D.SetRoot(QStringLiteral("Form1"), QStringLiteral("TForm1"), true);
  D.AddControl("OpenButton", "TButton", "Form1", "&Open");
  D.AddControl("OptionsButton", "TButton", "Form1", "&Options");
  D.AddControl("AmpLabel", "TLabel", "Form1", "Tom && Jerry");
  D.AddControl("PlainLabel", "TLabel", "Form1", "No key");
  // The trailing true goes to the page control, the sheets and the panel. EmptySheet gets it too
  // but receives no child, which is what keeps it out of the root list later.
  D.AddControl("Pages", "TPageControl", "Form1", "", true);
  D.AddControl("GeneralSheet", "TTabSheet", "Pages", "&General", true);
  D.AddControl("NameEdit", "TEdit", "GeneralSheet", "");
  D.AddControl("NameLabel", "TLabel", "GeneralSheet", "&Name");
  D.AddControl("EmptySheet", "TTabSheet", "Pages", "&Empty", true);
  D.AddControl("Panel1", "TPanel", "Form1", "", true);
  D.AddControl("HelpButton", "TButton", "Panel1", "&Help");
}

// Both dialog procedures and the language hook are replaceable globals, so a test can swap in a
// lambda and run a wizard without a window. The fixture undoes those swaps after each test.
class ShortcutWizardsTest : public ModuleEditorTest {
protected:
  // The procedures are saved only after InitializeShortcutWizards, so the saved pair is whatever
  // is in place once the wizards are set up.
  void SetUp() override {
    ModuleEditorTest::SetUp();
    InitializeShortcutWizards();
    FSavedAccel = AcceleratorDialogProc();
    FSavedAction = ActionShortcutDialogProc();
  }
  // Lambdas installed by the tests capture locals such as roots and runs by reference, and those
  // are gone by now. The saved procedures go back before the wizards are finalized, and the base
  // fixture comes last, mirroring SetUp.
  void TearDown() override {
    AcceleratorDialogProc() = FSavedAccel;
    ActionShortcutDialogProc() = FSavedAction;
    SystemLanguageHook() = {};
    FinalizeShortcutWizards();
    ModuleEditorTest::TearDown();
  }
  TTextModuleLink& Link() { return LinkText({"unit Unit1;", "interface", "implementation", "end."}); }
  // The message the wizard raises; empty when it runs.
  static QString Refusal(TTextModuleLink& L, const QString& Wizard) {
    try {
      L.Editor()->RunWizard(Wizard);
    } catch (const EKvToolsException& E) {
      return E.Message();
    }
    return QString();
  }

private:
  TAcceleratorDialogProc FSavedAccel;
  TActionShortcutDialogProc FSavedAction;
};

TEST_F(ShortcutWizardsTest, DuplicateKeysAreMarkedAndNotFree) {
  TFakeDesignerInterface designer;
  ScriptForm(designer);
  const QList<TAcceleratorRow> rows = AcceleratorRows(designer, "Form1");
  QStringList keys;
  // Key and error flag are folded into one string, so a single comparison covers order, keys and
  // marks. NameEdit with its empty caption and PlainLabel without an ampersand give no row, while
  // the escaped ampersand of AmpLabel does give one.
  for (const TAcceleratorRow& row : rows) keys << row.Key + (row.Error ? "!" : "");
  // Sorted by key; the undefined key sorts last and always carries the error image.
  EXPECT_EQ(keys, QStringList({"E", "G", "H", "N", "O", "O!", "undefined!"}));
  // Of two rows with the same key, the control scripted first comes first and stays unmarked; only
  // the later one counts as the duplicate.
  EXPECT_EQ(rows[4].Name, "OpenButton");
  EXPECT_EQ(rows[5].Name, "OptionsButton");
  EXPECT_EQ(rows[5].ClassName, "TButton");
  EXPECT_EQ(rows[6].Text, "Tom && Jerry");
  // The candidates are 26 letters and 10 digits. E, G, H, N and O are taken, which leaves 31; the
  // duplicate O counts once and the undefined row takes nothing.
  EXPECT_EQ(FreeAcceleratorKeys(rows), "ABCDFIJKLMPQRSTUVWXYZ0123456789");

  // Below a tab sheet only its own controls count.
  const QList<TAcceleratorRow> sheet = AcceleratorRows(designer, "GeneralSheet");
  // The root's own caption is part of its list: G comes from the sheet itself and N from the label
  // on it.
  ASSERT_EQ(sheet.size(), 2);
  EXPECT_EQ(sheet[0].Name, "GeneralSheet");
  EXPECT_EQ(sheet[1].Name, "NameLabel");
}

TEST_F(ShortcutWizardsTest, ModifyProposesTheFirstFreeLetterForAnErrorRow) {
  TFakeDesignerInterface designer;
  ScriptForm(designer);
  // The proposal needs the whole list besides the row, because the taken keys E, G, H, N and O
  // come from there.
  const QList<TAcceleratorRow> rows = AcceleratorRows(designer, "Form1");
  // The word's first letter O is taken, P is free.
  EXPECT_EQ(ProposedCaption(rows[5], rows, false), "O&ptions");
  // A row without the error image keeps its caption.
  EXPECT_EQ(ProposedCaption(rows[4], rows, false), "&Open");
  // The escaped ampersand stays; the free first letter takes the marker.
  EXPECT_EQ(ProposedCaption(rows[6], rows, false), "&Tom && Jerry");
}

TEST_F(ShortcutWizardsTest, AllKeysUsedLeavesNoneFree) {
  TFakeDesignerInterface designer;
  designer.SetRoot("Form1", "TForm1", true);
  // These are the 36 candidate keys, one button for each. With nothing left the result is the word
  // none, not an empty string.
  const QString keys = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int i = 0; i < keys.size(); ++i)
    designer.AddControl(QStringLiteral("B%1").arg(i), "TButton", "Form1", QStringLiteral("&") + keys[i]);
  EXPECT_EQ(FreeAcceleratorKeys(AcceleratorRows(designer, "Form1")), "none");
}

TEST_F(ShortcutWizardsTest, AcceleratorAssignment) {
  // The first pass looks only at preferred positions, the second at any free key. With S taken,
  // "Save file" skips the S, finds the preferred f free and gives "Save &file", although the a
  // comes earlier. In "Save.All" the A after the dot is not preferred, so the second pass takes
  // the a: "S&ave.All".
  const struct {
    const char* Name;
    QString Caption;
    QStringList Used;
    // The flag alone does not append anything: "Save" is still marked in place. Only a caption
    // that also holds a wide character gets the "(&S)" form, and without a usable letter it stays
    // as it was.
    bool FarEast;
    // In the surrogate pair case the literals are split before ab because a and b are hex digits
    // and would otherwise be read as part of the \x80 escape.
    QString Expected;
  } cases[] = {
      {"the first character is preferred", "Save", {}, false, "&Save"},
      {"a blank makes the next preferred", "Save file", {"S"}, false, "Save &file"},
      {"a control character makes the next preferred", "Save\tAll", {"S"}, false, "Save\t&All"},
      {"punctuation makes the next not preferred", "Save.All", {"S"}, false, "S&ave.All"},
      {"the second pass takes the first free letter", "Save", {"S"}, false, "S&ave"},
      {"digits count", "1 2", {"1"}, false, "1 &2"},
      {"free is compared without regard to case", "save", {"S"}, false, "s&ave"},
      {"no free character leaves no marker", "OK", {"O", "K"}, false, "OK"},
      {"non-ASCII letters are no keys", QString::fromUtf8("Ärger"), {"R"}, false, QString::fromUtf8("Är&ger")},
      {"Far East without a wide character marks in place", "Save", {}, true, "&Save"},
      {"Far East appends the key form", QString::fromUtf8("保存 Save"), {}, true, QString::fromUtf8("保存 Save(&S)")},
      {"Far East inserts before a closing ellipsis", QString::fromUtf8("保存 Save..."), {"S"}, true,
       QString::fromUtf8("保存 Save(&A)...")},
      {"Far East with no free character keeps the caption", QString::fromUtf8("保存"), {}, true, QString::fromUtf8("保存")},
      // U+1D400 (a surrogate pair) is one non-key character: the next letter is not preferred.
      {"a surrogate pair is one character", QString::fromUtf8("\xF0\x9D\x90\x80" "ab"), {"A"}, false,
       QString::fromUtf8("\xF0\x9D\x90\x80" "a&b")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(AssignAccelerator(c.Caption, c.Used, c.FarEast), c.Expected);
  }
}

TEST_F(ShortcutWizardsTest, KeysOfCaptions) {
  // An ampersand pair is stepped over as a unit: in "A && &b" the search passes "&&" and then
  // finds "&b", giving B in upper case. A lone ampersand at the end marks nothing, and a surrogate
  // pair is returned whole.
  const struct {
    QString Caption;
    QString Key;
  } cases[] = {
      {"&Open", "O"}, {"o&pen", "P"}, {"Tom && Jerry", "undefined"}, {"&&", "undefined"}, {"&", "undefined"},
      {"A && &b", "B"}, {QString::fromUtf8("&\xF0\x9D\x90\x80"), QString::fromUtf8("\xF0\x9D\x90\x80")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Caption.toStdString());
    EXPECT_EQ(AcceleratorKey(c.Caption), c.Key);
  }
  EXPECT_EQ(RemoveAcceleratorMarker("A && &b"), "A && b");
  EXPECT_EQ(RemoveAcceleratorMarker("&&"), "&&");
}

TEST_F(ShortcutWizardsTest, TheFarEastLocaleIsChineseJapaneseOrKorean) {
  for (QLocale::Language language : {QLocale::Chinese, QLocale::Japanese, QLocale::Korean}) {
    // The language is captured by value because the hook stays installed after the loop variable
    // has gone.
    SystemLanguageHook() = [language] { return language; };
    EXPECT_TRUE(IsFarEastLocale()) << int(language);
  }
  SystemLanguageHook() = [] { return QLocale::German; };
  EXPECT_FALSE(IsFarEastLocale());
  // These two values pin the boundary: 0x1100 is the first wide character and 0x10FF just misses
  // it.
  EXPECT_FALSE(IsWideCharacter(0x10FF));
  EXPECT_TRUE(IsWideCharacter(0x1100));
}

TEST_F(ShortcutWizardsTest, RootsFollowTheParentFilter) {
  TFakeDesignerInterface designer;
  ScriptForm(designer);
  // The filter is shared state, so each call overwrites the previous one; the empty string brings
  // the default back.
  const auto names = [&](const QString& Filter) {
    SetShortCutParents(Filter);
    QStringList result;
    for (const TAcceleratorRoot& root : AcceleratorRoots(designer, FormShortcutOptions()->ParentControlList()))
      result << root.Name;
    return result;
  };
  // The default filter: the filled tab sheet only; the empty one holds no controls.
  EXPECT_EQ(names(""), QStringList({"Form1", "GeneralSheet"}));
  EXPECT_EQ(names("TPanel"), QStringList({"Form1", "Panel1"}));
  // The roots follow the order of the form tree, not of the filter: the sheet precedes the panel
  // although TPanel is written first.
  EXPECT_EQ(names("TPanel, TTabSheet"), QStringList({"Form1", "GeneralSheet", "Panel1"}));
  const QList<TAcceleratorRoot> roots = AcceleratorRoots(designer, {"TTabSheet"});
  EXPECT_EQ(roots[1].Title, "GeneralSheet: TTabSheet - &General");
}

TEST_F(ShortcutWizardsTest, ParentFilterText) {
  // Commas and semicolons both separate, blanks around a name are trimmed and empty entries
  // dropped. If nothing remains, as with " ; , ", the default list is used.
  const struct {
    QString Written;
    QString Read;
  } cases[] = {
      {" TPanel , TTabSheet", "TPanel;TTabSheet"}, {"", "TTabSheet;TNoteBook"}, {" ; , ", "TTabSheet;TNoteBook"},
      {"TPanel;;TGroupBox", "TPanel;TGroupBox"},
  };
  EXPECT_EQ(ShortCutParents(), "TTabSheet;TNoteBook");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Written.toStdString());
    SetShortCutParents(c.Written);
    EXPECT_EQ(ShortCutParents(), c.Read);
  }
}

TEST_F(ShortcutWizardsTest, AcceleratorWizardNeedsAForm) {
  TTextModuleLink& link = Link();
  QStringList roots;
  // The stub records the root name instead of opening a dialog, so the length of roots also tells
  // how often the wizard got that far.
  AcceleratorDialogProc() = [&](TDesignerInterface&, const QString& Root) { roots << Root; };
  EXPECT_EQ(Refusal(link, AcceleratorWizardName), "No form editor currently active");
  // A data module is no windowed control: nothing shown.
  link.Designer()->SetRoot("DataModule1", "TDataModule1", false);
  EXPECT_EQ(Refusal(link, AcceleratorWizardName), "");
  EXPECT_TRUE(roots.isEmpty());
  ScriptForm(*link.Designer());
  EXPECT_EQ(Refusal(link, AcceleratorWizardName), "");
  EXPECT_EQ(roots, QStringList({"Form1"}));
}

// Two action lists: one owned by the form, one in a frame reached only through a button's action.
void ScriptActions(TFakeDesignerInterface& D) {
  D.SetRoot("Form1", "TForm1", true);
  D.AddActionList("MainActions");
  D.AddAction("MainActions", "actSave", "&Save", CtrlS, "File");
  D.AddAction("MainActions", "actOpen", "&Open", CtrlO, "File");
  D.AddControl("Frame1", "TFrame1", "Form1", "", true);
  D.AddActionList("FrameActions");
  // The owner chain forms the title: with Frame1 as owner, the list is expected as
  // Form1.Frame1.FrameActions.
  D.SetOwner("FrameActions", "Frame1");
  D.AddAction("FrameActions", "actNew", "&New", CtrlN, "Edit");
  D.SetOwner("actNew", "Frame1");
  D.AddAction("FrameActions", "actPlain", "Plain", 0, "Edit");
  D.SetOwner("actPlain", "Frame1");
  D.AddControl("NewButton", "TButton", "Form1", "&New");
  D.SetControlAction("NewButton", "actNew");
}

TEST_F(ShortcutWizardsTest, ActionListsAreCollectedOnceWithTheirOwnerChains) {
  TFakeDesignerInterface designer;
  ScriptActions(designer);
  const TDesignedActionLists lists = CollectActionLists(designer);
  // FrameActions is also the list behind NewButton's action, yet it must appear only once.
  ASSERT_EQ(lists.size(), 2);
  EXPECT_EQ(lists[0].Title, "Form1.MainActions");
  EXPECT_EQ(lists[1].Title, "Form1.Frame1.FrameActions");
  ASSERT_EQ(lists[0].Actions.size(), 2);
  EXPECT_EQ(lists[0].Actions[0].Caption, "&Save");
  // OriginalShortCuts runs parallel to Actions by index and keeps the values from before the
  // dialog.
  EXPECT_EQ(lists[0].OriginalShortCuts, QList<uint16_t>({CtrlS, CtrlO}));

  // Reached only through the button's action (the frame's components hidden from the walk).
  TFakeDesignerInterface other;
  other.SetRoot("Form1", "TForm1", true);
  other.AddActionList("Elsewhere");
  // DataModule9 is not scripted in this designer, so the title is expected without an owner
  // prefix.
  other.SetOwner("Elsewhere", "DataModule9");
  other.AddAction("Elsewhere", "actQuit", "&Quit", 0);
  other.SetOwner("actQuit", "DataModule9");
  other.AddControl("QuitButton", "TButton", "Form1", "&Quit");
  other.SetControlAction("QuitButton", "actQuit");
  const TDesignedActionLists reached = CollectActionLists(other);
  ASSERT_EQ(reached.size(), 1);
  EXPECT_EQ(reached[0].Title, "Elsewhere");
}

TEST_F(ShortcutWizardsTest, OkWritesBackExactlyTheChangedShortcuts) {
  TTextModuleLink& link = Link();
  ScriptActions(*link.Designer());
  // The stub stands in for a dialog closed with OK and does the write-back itself. Exactly two
  // recorded calls therefore also show that the wizard does not write again after true is
  // returned.
  ActionShortcutDialogProc() = [](TDesignerInterface& D, TDesignedActionLists& Lists) {
    Lists[0].Actions[1].ShortCut = CtrlN;  // actOpen
    Lists[1].Actions[1].ShortCut = CtrlS;  // actPlain
    Lists[1].Actions[0].ShortCut = CtrlN;  // actNew: unchanged
    ApplyDesignedShortcuts(D, Lists);
    return true;
  };
  EXPECT_EQ(Refusal(link, ActionShortcutWizardName), "");
  EXPECT_EQ(link.Designer()->Calls(), QStringList({QStringLiteral("SetActionShortCut actOpen %1").arg(CtrlN),
                                                   QStringLiteral("SetActionShortCut actPlain %1").arg(CtrlS)}));
  TDesignerAction action;
  ASSERT_TRUE(link.Designer()->GetControlAction("NewButton", action));
  EXPECT_EQ(action.ShortCut, CtrlN);
}

TEST_F(ShortcutWizardsTest, CancelWritesNothing) {
  TTextModuleLink& link = Link();
  ScriptActions(*link.Designer());
  int runs = 0;
  ActionShortcutDialogProc() = [&](TDesignerInterface&, TDesignedActionLists& Lists) {
    ++runs;
    Lists[0].Actions[0].ShortCut = 0;
    return false;
  };
  EXPECT_EQ(Refusal(link, ActionShortcutWizardName), "");
  // Without this check, the empty call list would also pass if the dialog procedure had never run.
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(link.Designer()->Calls().isEmpty());
}

TEST_F(ShortcutWizardsTest, ActionShortcutWizardRefusals) {
  TTextModuleLink& link = Link();
  EXPECT_EQ(Refusal(link, ActionShortcutWizardName),
            "Unable to run action list shortcut wizard - no associated designer");

  // A resource module whose designer has no root.
  class TRootless : public TFakeDesignerInterface {
  public:
    bool IsResourceModule() override { return true; }
  } rootless;
  link.Editor()->SetDesigner(&rootless);
  EXPECT_EQ(Refusal(link, ActionShortcutWizardName),
            "Unable to run action list shortcut wizard - no VCL designer found");
  // The editor must let go of rootless, a local object, before the test ends; the null pointer
  // doubles as the next case.
  link.Editor()->SetDesigner(nullptr);
  EXPECT_EQ(Refusal(link, ActionShortcutWizardName),
            "Unable to run action list shortcut wizard - no associated designer");
  EXPECT_EQ(Refusal(link, AcceleratorWizardName), "No form editor currently active");
  link.Editor()->SetDesigner(link.Designer());
}

TEST_F(ShortcutWizardsTest, BothWizardsAreRegisteredForUndefinedAndPascal) {
  for (const QString& name : {AcceleratorWizardName, ActionShortcutWizardName}) {
    int index = -1;
    // The assertion must stop the test on failure, since index would not be a valid position for
    // the lookup below.
    ASSERT_TRUE(FindModuleEditorWizard(name, index)) << name.toStdString();
    EXPECT_EQ(ModuleEditorWizards(index)->SupportedLanguages(), TSourceLanguages({lanUndefined, lanPascal}));
  }
}

TEST_F(ShortcutWizardsTest, TheParentFilterGoesToTheRegistryByName) {
  const QString key = QStringLiteral("\\Software\\KyxTests\\AccelKeyWizard");
  // Values left by an aborted run would otherwise be loaded in place of the default.
  TRegistry().DeleteKey(key);
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(key, true));
    // Each call uses a new temporary wizard, so the filter carries over only through the shared
    // options.
    TFormAcceleratorWizard(nullptr).LoadOptions(registry);
    EXPECT_EQ(ShortCutParents(), "TTabSheet;TNoteBook");
    TFormAcceleratorWizard(nullptr).SaveOptions(registry);
    EXPECT_EQ(registry.ReadString("ParentControls"), "TTabSheet;TNoteBook");
    SetShortCutParents("TPanel,TGroupBox");
    TFormAcceleratorWizard(nullptr).SaveOptions(registry);
  }
  // Setting up the wizards again drops the filter held in memory, so the value expected at the end
  // can only come from the registry.
  FinalizeShortcutWizards();
  InitializeShortcutWizards();
  EXPECT_EQ(ShortCutParents(), "TTabSheet;TNoteBook");
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(key));
    TFormAcceleratorWizard(nullptr).LoadOptions(registry);
  }
  EXPECT_EQ(ShortCutParents(), "TPanel;TGroupBox");
  TRegistry().DeleteKey(key);
}

}  // namespace
}  // namespace kyx
