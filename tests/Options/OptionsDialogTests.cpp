// The options dialog over stub pages that count what the dialog asks of them.
#include "Controls/ComCtrlsEx.TreeView.h"
#include "Controls/KvHelpSystems.h"
#include "Options/Kyx.Options.Form.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/AppExceptions.h"
#include "World/Kyx.Exceptions.h"
#include "Controls/ThemingFixture.h"
#include "World/FormStates.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidgetItemIterator>
#include <QTest>
#include <QVBoxLayout>
#include <map>

namespace kyx {
namespace {

// Tests the options dialog and its registry with stub pages in place of real ones. Stub classes
// are registered in a TOptionsRegistry, which builds the dialog; the dialog creates a page when it
// is first needed, and the page notes each call in Records and the order of some calls in CallLog.
// Both are static and outlive pages and dialogs, so they must be cleared before a test counts on
// them, which SetUp does for the main fixture. Run drives one dialog from building to closing, and
// the tests then compare the counts, the log and the stored values.
enum class TValidation { Agree, Refuse, UserError, Abort };

// What the dialog did to the pages of one class, and the class's stored option value.
struct TStubRecord {
  // The counters add up over successive dialogs in a test, since records are kept by class and not
  // by page object.
  int Created = 0;
  int Initialized = 0;
  int Loaded = 0;
  int Validated = 0;
  int Applied = 0;
  int DefaultsLoaded = 0;
  int AppliedAsDefault = 0;
  // Stands for the saved setting: ApplySettings writes it and LoadSettings reads it, so a later
  // dialog shows what an earlier one applied.
  QString Stored = QStringLiteral("stored");
  // Read anew on each Validate call, so a test can change the answer while the dialog is open.
  TValidation Validation = TValidation::Agree;
};

// Looking up a class with operator[] creates its record with the defaults, so a test can set
// Validation before any page exists. References to a record stay valid while others are added, but
// not after clear().
std::map<QString, TStubRecord>& Records() {
  static std::map<QString, TStubRecord> records;
  return records;
}

// Records the order of the page calls ("Validate:General", "Apply:General").
QStringList& CallLog() {
  // Tests that compare the whole log must clear it first, as entries from earlier clicks stay in
  // it.
  static QStringList log;
  return log;
}

// Each call the dialog makes is counted before anything else happens, so it shows even when the
// call ends in an exception. The single edit field stands for the settings of the page.
class TStubPage : public TOptionsFrame {
public:
  TStubPage(QWidget* AOwner, TOptionsFrameClass AClass) : TOptionsFrame(AOwner), FClass(AClass) {
    // The class name doubles as the object name, which lets a test tell which page is current.
    setObjectName(AClass->ClassName());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(AClass->Description() + QStringLiteral(" settings"), this));
    Edit = new QLineEdit(this);
    layout->addWidget(Edit);
    layout->addStretch(1);
    ++Record().Created;
  }
  void Initialize() override { ++Record().Initialized; }
  void LoadSettings() override {
    ++Record().Loaded;
    Edit->setText(Record().Stored);
  }
  // The log entry is written before the outcome is decided, so a page that refuses or throws still
  // appears in the order of calls.
  bool Validate() override {
    ++Record().Validated;
    CallLog() << QStringLiteral("Validate:") + FClass->OptionsID();
    switch (Record().Validation) {
      case TValidation::Agree: return true;
      case TValidation::Refuse: return false;
      case TValidation::UserError: throw EKvToolsException(QStringLiteral("Value out of range"));
      // Calls the Abort function, not the enumerator, since the enumeration is scoped. It leaves
      // by throwing EAbort, which is why no return follows.
      case TValidation::Abort: Abort();
    }
    return true;
  }
  void ApplySettings() override {
    ++Record().Applied;
    CallLog() << QStringLiteral("Apply:") + FClass->OptionsID();
    // Saves the text as it is now in the field, so a page that was edited and applied changes what
    // the next page of this class loads.
    Record().Stored = Edit->text();
  }
  void LoadDefaultSettings() override {
    ++Record().DefaultsLoaded;
    // Only the field changes. Stored keeps its value until ApplySettings runs.
    Edit->setText(QStringLiteral("default"));
  }
  // Leaves Stored and Applied alone, so a test can tell saving as default from a normal apply.
  void ApplySettingsAsDefault() override {
    ++Record().AppliedAsDefault;
    CallLog() << QStringLiteral("AsDefault:") + FClass->OptionsID();
  }
  // Looks the record up on each call rather than keeping a reference, which clearing Records would
  // leave dangling.
  TStubRecord& Record() { return Records()[FClass->ClassName()]; }

  QLineEdit* Edit = nullptr;

private:
  TOptionsFrameClass FClass;
};

// Describes one page class to the registry. An empty parent puts the page at the top level;
// otherwise the parent is the identifier, not the caption, of the node above it.
class TStubClass : public TOptionsFrameClassRef {
public:
  TStubClass(const char* AClassName, const char* ADescription, const char* AOptionsID, const char* AParent = "")
      : FClassName(QString::fromUtf8(AClassName)), FDescription(QString::fromUtf8(ADescription)),
        FOptionsID(QString::fromUtf8(AOptionsID)), FParent(QString::fromUtf8(AParent)) {}
  QString ClassName() const override { return FClassName; }
  QString Description() const override { return FDescription; }
  QString OptionsID() const override { return FOptionsID; }
  QString OptionsParent() const override { return FParent; }
  // The page keeps the pointer to this object, so the class object has to outlive the pages it
  // creates.
  TOptionsFrame* Create(QWidget* AOwner) const override { return TBaseFrame::Create<TStubPage>(AOwner, this); }

private:
  QString FClassName, FDescription, FOptionsID, FParent;
};

// A page whose identifier is its parent path followed by a suffix.
class TComposedStubClass : public TStubClass {
public:
  TComposedStubClass(const char* AClassName, const char* ADescription, const char* ASuffix, const char* AParent)
      : TStubClass(AClassName, ADescription, ASuffix, AParent) {}
  // Parsing, with suffix "Language" and parent "Pascal", gets the identifier "PascalLanguage".
  // OptionsParent is called as a virtual method, so an override further down changes the
  // identifier as well.
  QString OptionsID() const override { return OptionsParent() + TStubClass::OptionsID(); }
};

// Pages 10 and 12: the base classes compose the identifier from their own parent; the
// registered descendants override only OptionsParent.
class TEditingBaseClass : public TComposedStubClass {
public:
  // Passes an empty parent up, so without an override the identifier would be the bare suffix.
  TEditingBaseClass(const char* AClassName, const char* ADescription, const char* ASuffix)
      : TComposedStubClass(AClassName, ADescription, ASuffix, "") {}
};
class TPascalChildClass : public TEditingBaseClass {
public:
  using TEditingBaseClass::TEditingBaseClass;
  // This override reaches the inherited OptionsID: PascalEditing is built with "Editing" alone,
  // yet its identifier is "PascalEditing".
  QString OptionsParent() const override { return QStringLiteral("Pascal"); }
};

const TStubClass About("TKyxAboutForm", "About", "About");
const TStubClass ProjectOptions("TKyxProjectOptionsFrame", "Project options", "ProjectOptions");
const TStubClass General("TKyxDelphiGeneralOptionsForm", "General", "General");
const TStubClass Display("TKyxDisplayOptionsForm", "Display", "Display", "General");
const TStubClass Searching("TKyxSearchOptionsForm", "Searching", "Searching", "General");
const TStubClass Documentation("TKyxDocOptionsForm", "Documentation", "Documentation", "General");
const TStubClass Metrics("TKyxMetricsOptionsForm", "Ruvi Zizozez", "LiveMetrics", "General");
const TStubClass Cursor("TKyxCursorIndicatorOptionsForm", "Delphi Editor", "IDEEditor", "General");
// No stub has the identifier "Pascal", so the pages below it hang under a node that belongs to no
// page.
const TComposedStubClass Parsing("TKyxPascalOptionsForm", "Parsing", "Language", "Pascal");
const TPascalChildClass PascalEditing("TKyxPascalEditingOptionsForm", "Editing", "Editing");
const TComposedStubClass Erivivo("TKyxRedivedErivivoOptionsForm", "RedivedErivivo", "RedivedErivivo", "Pascal");
const TPascalChildClass Prefs("TKyxPascalPrefsForm", "New Entities", "Preferences");
const TComposedStubClass Sorting("TKyxSortOptionsFrame", "Sorting", "Sorting", "Pascal");
// The suffix starts with a space, so the full identifier is "Pascal Code Snippets". The lookup
// tests use it to show that spaces do not count.
const TComposedStubClass Snippets("TPascalCodeSnippetsForm", "Code Snippets", " Code Snippets", "Pascal");
// A plain TStubClass: it sits under Pascal too, but its identifier has no "Pascal" in front.
const TStubClass MethodProperty("TKyxMethodPropertyOptionsForm", "Win32 Eventhandlers", "MethodProperty", "Pascal");
const TStubClass Bindings("TKyxBindingsForm", "Key bindings", "KeyBindings");
const TStubClass IndexerShortcuts("TKyxIndexerShortcutsForm", "Indexer Shortcuts", "IndexerShortcuts", "KeyBindings");
const TStubClass ExplorerShortcuts("TKyxExplorerShortcutsForm", "Explorer Shortcuts", "ExplorerShortcuts", "KeyBindings");
const TStubClass History("TKyxHistoryOptionsForm", "History", "History");
const TStubClass Excluded("TKyxExcludedModulesForm", "Excluded", "ExcludedModules");
const TStubClass ResStr("TResStrOptionsForm", "String conversion", "ResourceStringWizard");
// The parent is the identifier of ResStr, so in the tree this page appears under "String
// conversion".
const TStubClass StringScan("TKvStringScanOptionsForm", "String scanner", "StringScanFilterOptions", "ResourceStringWizard");
const TStubClass UsageReport("TKyxUsageReportForm", "Usage report", "UsageReport");
const TStubClass Registration("TKyxDelphiRegistrationForm", "IDE Integration", "IDEIntegration");
const TStubClass Debugging("TKyxDebugOptionsFrame", "Kyx Debugging", "KyxDebugging");

// The order fixes the page indexes the tests use, counted from 0: General is 2, Searching 4,
// Parsing 8 and History 18. Inserting a page in the middle shifts those after it.
const TOptionsFrameClass AllPages[] = {&About,         &ProjectOptions,   &General,  &Display,  &Searching,
                                       &Documentation, &Metrics,          &Cursor,   &Parsing,  &PascalEditing,
                                       &Erivivo,       &Prefs,            &Sorting,  &Snippets, &MethodProperty,
                                       &Bindings,      &IndexerShortcuts, &ExplorerShortcuts,   &History,
                                       &Excluded,      &ResStr,           &StringScan,          &UsageReport,
                                       &Registration,  &Debugging};

// Help contexts by topic; the default topic is 7.
class TFakeHelpSystem : public TNullKvHelpSystem {
public:
  // 0 means that the topic has no context of its own; the dialog then falls back to DefaultTopic,
  // as the test of the grouping node checks.
  int ConvertHelpTopic(const QString& Topic) override {
    if (Topic == QLatin1String("TKyxDelphiGeneralOptionsForm")) return 300;
    if (Topic == QLatin1String("TKyxDisplayOptionsForm")) return 400;
    if (Topic == QLatin1String("TEnvOptionsShellForm")) return 99;
    return 0;
  }
  int DefaultTopic() override { return 7; }
};

// Writes the node and then its children, each level two spaces further in, so a whole tree can be
// compared as one string.
QString TreeText(const TTreeNode* Node, int Depth) {
  QString text = QString(Depth * 2, QLatin1Char(' ')) + Node->Text() + QLatin1Char('\n');
  for (int i = 0; i < Node->Count(); ++i) text += TreeText(Node->Item(i), Depth + 1);
  return text;
}

// The tree has no single root node, so each top-level item starts its own recursion at depth 0.
QString TreeText(TTreeViewEx* Tree) {
  QString text;
  for (int i = 0; i < Tree->topLevelItemCount(); ++i)
    text += TreeText(static_cast<TTreeNode*>(Tree->topLevelItem(i)), 0);
  return text;
}

// Searches all levels for the exact caption and takes the first match, which is enough because the
// captions of the registered stubs differ.
TTreeNode* FindNode(TTreeViewEx* Tree, const QString& Text) {
  const QList<QTreeWidgetItem*> items = Tree->findItems(Text, Qt::MatchExactly | Qt::MatchRecursive);
  return items.isEmpty() ? nullptr : static_cast<TTreeNode*>(items.first());
}

class OptionsDialog : public ::testing::Test {
protected:
  void SetUp() override {
    Records().clear();
    CallLog().clear();
    // Installed before any dialog is built, so that help contexts come from the fake and not from
    // whatever system was set before.
    SetKvHelpSystem(std::make_shared<TFakeHelpSystem>());
    for (TOptionsFrameClass page : AllPages) Registry.RegisterFrame(page);
    Registry.RegisterFrame(&General);  // a second registration is ignored
    Registry.FormData().Caption = QStringLiteral("Environment options");
    Registry.OnAfterApply = [this](TObject*) { ++AfterApply; };
    Registry.OnAfterApplyDefault = [this](TObject*) { ++AfterApplyDefault; };
    // Catches what escapes from a button click. The old handler is kept for TearDown, because this
    // one captures the fixture and must not stay installed after it is gone.
    FOldHandler = SetApplicationExceptionHandler([this](const std::exception& E) {
      // An exception from outside the Exception hierarchy has no ClassName and is noted as "?", so
      // it makes a comparison with the expected names fail.
      const auto* e = dynamic_cast<const Exception*>(&E);
      Handled << (e ? QString::fromLatin1(e->ClassName()) : QStringLiteral("?"));
    });
  }
  void TearDown() override {
    SetApplicationExceptionHandler(FOldHandler);
    FinalizeKvHelpSystem();
  }

  // Builds the dialog on OptionsID, opens it modally without an event loop of its own, runs
  // Drive on it and finishes as Execute does; a dialog Drive leaves open is cancelled.
  bool Run(const QString& OptionsID, const std::function<void(TOptionsShellForm&)>& Drive) {
    std::unique_ptr<TOptionsShellForm> dialog = Registry.BuildDialog(OptionsID);
    dialog->BeginExecute();
    // open() returns at once, unlike exec(), so Drive can work on the visible dialog from this
    // same function.
    dialog->open();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    Drive(*dialog);
    // A test that never clicks OK therefore ends as a cancel, and Run returns false for it.
    if (dialog->isVisible()) dialog->reject();
    const bool ok = dialog->EndExecute(dialog->result());
    // The registry learns the outcome here. A cancelled run must leave the remembered page as it
    // was.
    Registry.FinishExecute(*dialog, ok);
    return ok;
  }

  // Adds up the pages of all classes. Records that exist just because a test looked them up add 0.
  int CreatedCount() const {
    int count = 0;
    for (const auto& [name, record] : Records()) count += record.Created;
    return count;
  }

  TOptionsRegistry Registry;
  // SetUp does not need to reset these counters, as each test has a new fixture object, but a test
  // that loops over cases must do it itself.
  int AfterApply = 0;
  int AfterApplyDefault = 0;
  QStringList Handled;

private:
  TExceptionEvent FOldHandler;
};

TEST_F(OptionsDialog, TreeOfTheRegisteredPages) {
  // SetUp registers 26 times, once for General a second time, and the count stays at 25.
  EXPECT_EQ(Registry.Count(), 25);
  QString tree;
  Run(QStringLiteral("General"), [&](TOptionsShellForm& Dialog) {
    tree = TreeText(Dialog.TreeView());
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Environment options"));
    EXPECT_EQ(Dialog.OptionIDs(8), QStringLiteral("PascalLanguage"));
    EXPECT_EQ(Dialog.OptionIDs(9), QStringLiteral("PascalEditing"));
    EXPECT_EQ(Dialog.OptionIDs(11), QStringLiteral("PascalPreferences"));
    kyx::test::SaveScreenshot(&Dialog, QStringLiteral("TOptionsShellForm-general"));
  });
  // Top-level nodes come in the order of registration. Pascal is no page; its node appears where
  // its first child, Parsing, was registered, after General and before Key bindings.
  EXPECT_EQ(tree, QStringLiteral("About\n"
                                 "Project options\n"
                                 "General\n"
                                 "  Display\n"
                                 "  Searching\n"
                                 "  Documentation\n"
                                 "  Ruvi Zizozez\n"
                                 "  Delphi Editor\n"
                                 "Pascal\n"
                                 "  Parsing\n"
                                 "  Editing\n"
                                 "  RedivedErivivo\n"
                                 "  New Entities\n"
                                 "  Sorting\n"
                                 "  Code Snippets\n"
                                 "  Win32 Eventhandlers\n"
                                 "Key bindings\n"
                                 "  Indexer Shortcuts\n"
                                 "  Explorer Shortcuts\n"
                                 "History\n"
                                 "Excluded\n"
                                 "String conversion\n"
                                 "  String scanner\n"
                                 "Usage report\n"
                                 "IDE Integration\n"
                                 "Kyx Debugging\n"));
}

TEST_F(OptionsDialog, ChildRegisteredBeforeItsParentPageSharesTheNode) {
  // A registry of its own, since the order of registration is the point and the one from SetUp
  // already holds all the pages.
  TOptionsRegistry registry;
  registry.RegisterFrame(&Display);
  registry.RegisterFrame(&General);
  std::unique_ptr<TOptionsShellForm> dialog = registry.BuildDialog(QStringLiteral("General"));
  // Display needs a General node before that page is known. When General is registered later it
  // takes over this node instead of adding a second one.
  EXPECT_EQ(TreeText(dialog->TreeView()), QStringLiteral("General\n  Display\n"));
  EXPECT_EQ(dialog->TreeView()->Selected()->Text(), QStringLiteral("General"));
}

TEST_F(OptionsDialog, UnregisteredPageClassIsNoLongerOffered) {
  TOptionsRegistry registry;
  registry.RegisterFrame(&General);
  registry.RegisterFrame(&Display);
  registry.UnregisterFrame(&Parsing);  // not registered: ignored
  EXPECT_EQ(registry.Count(), 2);
  registry.UnregisterFrame(&General);
  ASSERT_EQ(registry.Count(), 1);
  EXPECT_EQ(registry.Forms(0), &Display);
  // Built after the removal, so the dialog offers the one class that is left.
  std::unique_ptr<TOptionsShellForm> dialog = registry.BuildDialog({});
  EXPECT_EQ(dialog->PageCount(), 1);
  registry.RegisterFrame(&General);
  EXPECT_EQ(registry.Forms(1), &General) << "registered again at the end";
}

TEST_F(OptionsDialog, ParentPathsMatchWithoutRegardToCase) {
  const TStubClass deep("TDeepPage", "Deep", "Deep", "general\\\\DISPLAY\\");
  // Registered after Parsing, which already made the node, so this page joins it and the caption
  // keeps the first spelling, "Pascal".
  const TStubClass lower("TLowerPage", "Lower", "Lower", "pascal");
  TOptionsRegistry registry;
  for (TOptionsFrameClass page : std::initializer_list<TOptionsFrameClass>{&General, &Display, &Parsing, &deep, &lower}) registry.RegisterFrame(page);
  std::unique_ptr<TOptionsShellForm> dialog = registry.BuildDialog(QStringLiteral("Deep"));
  EXPECT_EQ(TreeText(dialog->TreeView()),
            QStringLiteral("General\n  Display\n    Deep\nPascal\n  Parsing\n  Lower\n"));
  EXPECT_EQ(dialog->TreeView()->Selected()->Text(), QStringLiteral("Deep"));
  // Building the dialog selects a node but creates no page; pages appear once the dialog is
  // executed.
  EXPECT_EQ(CreatedCount(), 0);
}

TEST_F(OptionsDialog, ExecuteOpensThePageTheIdentifierNames) {
  // The first three cases name the same page: spaces and tabs at the ends or inside, as well as
  // case, make no difference to the lookup.
  struct TCase {
    const char* ID;
    const char* Caption;
  } cases[] = {
      {"PascalCodeSnippets", "Code Snippets"},
      {" pascal code snippets ", "Code Snippets"},
      {"Pascal Code\tSnippets", "Code Snippets"},
      {"general", "General"},
      {"IDEEditor", "Delphi Editor"},
      {"StringScanFilterOptions", "String scanner"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ID);
    Run(QString::fromUtf8(c.ID), [&](TOptionsShellForm& Dialog) {
      // A failed ASSERT leaves just this lambda. Run still closes and finishes the dialog, and the
      // loop goes on to the next case.
      ASSERT_NE(Dialog.CurrentOptionsForm(), nullptr);
      EXPECT_EQ(Dialog.PageCaption(Dialog.PageIndex()), QString::fromUtf8(c.Caption));
      EXPECT_EQ(Dialog.TreeView()->Selected()->Text(), QString::fromUtf8(c.Caption));
      EXPECT_TRUE(Dialog.CurrentOptionsForm()->isVisible());
    });
  }
}

TEST_F(OptionsDialog, ThePageTreeFollowsThePageShown) {
  Run(QStringLiteral("General"), [](TOptionsShellForm& Dialog) {
    for (int Page = 0; Page < Dialog.PageCount(); ++Page) {
      SCOPED_TRACE(Dialog.PageCaption(Page).toStdString());
      // Changes the page by index, as opposed to a selection in the tree, and checks that the
      // selection follows. The loop thereby creates and shows every page.
      Dialog.SetPageIndex(Page);
      ASSERT_NE(Dialog.TreeView()->Selected(), nullptr);
      EXPECT_EQ(Dialog.TreeView()->Selected()->Text(), Dialog.PageCaption(Page));
      EXPECT_EQ(Dialog.PageIndex(), Page);
      ASSERT_NE(Dialog.CurrentOptionsForm(), nullptr);
      EXPECT_TRUE(Dialog.CurrentOptionsForm()->isVisible());
    }
  });
}

TEST_F(OptionsDialog, UnknownIdentifierIsAnAssertionAndShowsNoDialog) {
  try {
    // Called directly instead of through Run, because the exception has to come out of Execute
    // itself, before any window appears.
    Registry.Execute(QStringLiteral("NoSuchPage"));
    ADD_FAILURE() << "no assertion";
  } catch (const EAssertionFailed& E) {
    EXPECT_TRUE(E.AssertMessage().contains(QStringLiteral("NoSuchPage"))) << E.AssertMessage().toStdString();
  }
  // A dialog left behind by the failed call would still be among the top-level widgets.
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(qobject_cast<TOptionsShellForm*>(w));
  EXPECT_EQ(CreatedCount(), 0);
}

TEST_F(OptionsDialog, EmptyIdentifierOpensTheLastPageOfOkElseTheFirstNode) {
  // No page has been remembered yet, so the dialog starts on the first node.
  Run(QString(), [](TOptionsShellForm& Dialog) {
    EXPECT_EQ(Dialog.PageCaption(Dialog.PageIndex()), QStringLiteral("About"));
  });
  // Cancel remembers nothing.
  Run(QStringLiteral("History"), [](TOptionsShellForm& Dialog) { Dialog.reject(); });
  Run(QString(), [](TOptionsShellForm& Dialog) {
    EXPECT_EQ(Dialog.PageCaption(Dialog.PageIndex()), QStringLiteral("About"));
  });
  EXPECT_TRUE(Run(QStringLiteral("History"), [](TOptionsShellForm& Dialog) { Dialog.OkBtn()->click(); }));
  // The registry remembers the page by its index, and History is the nineteenth class registered.
  EXPECT_EQ(Registry.LastPage(), 18);
  Run(QString(), [](TOptionsShellForm& Dialog) {
    EXPECT_EQ(Dialog.PageCaption(Dialog.PageIndex()), QStringLiteral("History"));
  });
}

TEST_F(OptionsDialog, OkStraightAwayAppliesOnlyThePageShown) {
  const bool ok = Run(QStringLiteral("general"), [](TOptionsShellForm& Dialog) { Dialog.OkBtn()->click(); });
  EXPECT_TRUE(ok);
  // A page that was never shown is not created, so it cannot be validated or applied either.
  EXPECT_EQ(CreatedCount(), 1);
  const TStubRecord& general = Records()[General.ClassName()];
  EXPECT_EQ(general.Created, 1);
  EXPECT_EQ(general.Initialized, 1);
  EXPECT_EQ(general.Loaded, 1);
  EXPECT_EQ(general.Validated, 1);
  EXPECT_EQ(general.Applied, 1);
  EXPECT_EQ(AfterApply, 1);
  // An empty identifier after OK leads back to General, the page that was shown when the dialog
  // closed.
  Run(QString(), [](TOptionsShellForm& Dialog) {
    EXPECT_EQ(Dialog.TreeView()->Selected()->Text(), QStringLiteral("General"));
  });
}

TEST_F(OptionsDialog, CancelAppliesNothingAndTheNextRunShowsStoredValues) {
  const bool ok = Run(QStringLiteral("General"), [](TOptionsShellForm& Dialog) {
    Dialog.TreeView()->SetSelected(FindNode(Dialog.TreeView(), QStringLiteral("Display")));
    // The cast holds because every registered class creates a TStubPage.
    auto* page = static_cast<TStubPage*>(Dialog.CurrentOptionsForm());
    ASSERT_EQ(page->objectName(), Display.ClassName());
    page->Edit->setText(QStringLiteral("changed"));
    Dialog.CancelBtn()->click();
  });
  EXPECT_FALSE(ok);
  // General was created when the dialog opened and Display when its node was selected.
  EXPECT_EQ(CreatedCount(), 2);
  EXPECT_EQ(Records()[Display.ClassName()].Applied, 0);
  EXPECT_EQ(Records()[General.ClassName()].Validated, 0);
  EXPECT_EQ(AfterApply, 0);
  Run(QStringLiteral("Display"), [](TOptionsShellForm& Dialog) {
    // The edited text lived in the old page, which went with its dialog. The new page loads
    // Stored, which Cancel left untouched.
    EXPECT_EQ(static_cast<TStubPage*>(Dialog.CurrentOptionsForm())->Edit->text(), QStringLiteral("stored"));
  });
}

TEST_F(OptionsDialog, VisitedPagesApplyInPageOrderOnOk) {
  Run(QStringLiteral("Display"), [](TOptionsShellForm& Dialog) {
    Dialog.TreeView()->SetSelected(FindNode(Dialog.TreeView(), QStringLiteral("General")));
    static_cast<TStubPage*>(Dialog.CurrentOptionsForm())->Edit->setText(QStringLiteral("new"));
    Dialog.OkBtn()->click();
  });
  // Display was visited first, but General has the lower index and goes first. Both are validated
  // before either is applied, so a refusal on a later page cannot leave earlier ones half saved.
  EXPECT_EQ(CallLog(), QStringList({"Validate:General", "Validate:Display", "Apply:General", "Apply:Display"}));
  EXPECT_EQ(Records()[General.ClassName()].Stored, QStringLiteral("new"));
  // The index is that of General, the page shown at OK, and not that of Display, on which the
  // dialog was opened.
  EXPECT_EQ(Registry.LastPage(), 2);
}

TEST_F(OptionsDialog, ValidationKeepsTheDialogOpen) {
  struct TCase {
    TValidation Validation;
    QStringList Handled;
  } cases[] = {
      {TValidation::Refuse, {}},
      {TValidation::UserError, {"EKvToolsException"}},
      {TValidation::Abort, {"EAbort"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Validation));
    // SetUp runs once for the whole test, so each case has to clear the shared records itself.
    Records().clear();
    CallLog().clear();
    Handled.clear();
    // Set before Run, so that the record is ready when the page is created.
    Records()[Display.ClassName()].Validation = c.Validation;
    const bool ok = Run(QStringLiteral("General"), [&](TOptionsShellForm& Dialog) {
      // Display has to be visited, since a page that was not created is not asked to validate.
      Dialog.TreeView()->SetSelected(FindNode(Dialog.TreeView(), QStringLiteral("Display")));
      Dialog.OkBtn()->click();
      EXPECT_TRUE(Dialog.isVisible());
      EXPECT_EQ(Dialog.ModalResult(), mrNone);
      // Compares the fixture's list with the field of the same name in the case. A plain refusal
      // raises nothing; the other two throw, and the application handler gets the exception while
      // the dialog stays open.
      EXPECT_EQ(Handled, c.Handled);
      // The pages after the refusing one are not asked.
      EXPECT_EQ(CallLog(), QStringList({"Validate:General", "Validate:Display"}));
      // Apply asks the same and applies nothing.
      Dialog.ApplyBtn()->click();
      EXPECT_TRUE(Dialog.isVisible());
      // Once the page agrees, OK closes.
      Records()[Display.ClassName()].Validation = TValidation::Agree;
      Dialog.OkBtn()->click();
      EXPECT_FALSE(Dialog.isVisible());
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(Records()[Display.ClassName()].Applied, 1);
    // Exactly one, so neither the refused OK nor the refused Apply called the handler.
    EXPECT_EQ(AfterApply, 1);
    AfterApply = 0;
  }
}

TEST_F(OptionsDialog, ApplyAppliesAndStaysOpen) {
  Run(QStringLiteral("General"), [&](TOptionsShellForm& Dialog) {
    static_cast<TStubPage*>(Dialog.CurrentOptionsForm())->Edit->setText(QStringLiteral("applied"));
    // Applies the page through the same calls as OK, but the dialog neither closes nor loses the
    // page.
    Dialog.ApplyBtn()->click();
    EXPECT_TRUE(Dialog.isVisible());
    EXPECT_EQ(Records()[General.ClassName()].Applied, 1);
    EXPECT_EQ(Records()[General.ClassName()].Stored, QStringLiteral("applied"));
    EXPECT_EQ(AfterApply, 1);
  });
  // Run cancels the dialog after the lambda, and that cancel neither applies again nor takes back
  // what was applied.
  EXPECT_EQ(AfterApply, 1);  // cancelled afterwards
}

TEST_F(OptionsDialog, LoadDefaultsCreatesEveryPage) {
  // Set before the dialog is built, because the defaults buttons are hidden otherwise.
  Registry.FormData().EnableDefaults = true;
  Run(QStringLiteral("General"), [&](TOptionsShellForm& Dialog) {
    EXPECT_TRUE(Dialog.LoadDefBtn()->isVisible());
    Dialog.LoadDefBtn()->click();
    // Just General existed before the click. Defaults concern all pages, so the other 24 are
    // created for it.
    EXPECT_EQ(CreatedCount(), 25);
    for (TOptionsFrameClass page : AllPages) EXPECT_EQ(Records()[page->ClassName()].DefaultsLoaded, 1);
    EXPECT_EQ(static_cast<TStubPage*>(Dialog.CurrentOptionsForm())->Edit->text(), QStringLiteral("default"));
  });
}

TEST_F(OptionsDialog, MakeDefaultValidatesFirst) {
  Registry.FormData().EnableDefaults = true;
  Records()[General.ClassName()].Validation = TValidation::Refuse;
  Run(QStringLiteral("General"), [&](TOptionsShellForm& Dialog) {
    Dialog.MakeDefBtn()->click();
    // The refusal comes before the remaining pages are created, so the count stays at 1 and
    // nothing is saved as default.
    EXPECT_EQ(CreatedCount(), 1);
    EXPECT_EQ(AfterApplyDefault, 0);
    Records()[General.ClassName()].Validation = TValidation::Agree;
    CallLog().clear();
    Dialog.MakeDefBtn()->click();
    EXPECT_EQ(CreatedCount(), 25);
    // The log was cleared after the first attempt, so its first entry shows that the second click
    // also validates before it saves.
    EXPECT_EQ(CallLog().first(), QStringLiteral("Validate:General"));
    for (TOptionsFrameClass page : AllPages) EXPECT_EQ(Records()[page->ClassName()].AppliedAsDefault, 1);
    EXPECT_EQ(AfterApplyDefault, 1);
    EXPECT_TRUE(Dialog.isVisible());
  });
  // Making defaults is no apply, and Run cancels the dialog afterwards, so the normal settings
  // stay untouched.
  EXPECT_EQ(Records()[General.ClassName()].Applied, 0);
}

TEST_F(OptionsDialog, GroupingNodeShowsNoPageAndTheDefaultTopic) {
  Run(QStringLiteral("General"), [&](TOptionsShellForm& Dialog) {
    EXPECT_EQ(Dialog.HelpContext(), 300);
    EXPECT_EQ(Dialog.CurrentOptionsForm()->HelpContext(), 300);
    // Kept because CurrentOptionsForm returns null on the group node, while the page itself is
    // merely hidden.
    TOptionsFrame* general = Dialog.CurrentOptionsForm();
    Dialog.TreeView()->SetSelected(FindNode(Dialog.TreeView(), QStringLiteral("Pascal")));
    // -1 marks a node without a page. Code that uses PageIndex must be ready for it.
    EXPECT_EQ(Dialog.PageIndex(), -1);
    EXPECT_EQ(Dialog.CurrentOptionsForm(), nullptr);
    EXPECT_FALSE(general->isVisible());
    EXPECT_EQ(Dialog.HelpContext(), 7);
    // Selecting the group creates none of its pages.
    EXPECT_EQ(CreatedCount(), 1);
    // The page area is not left blank: a note names the group and the pages under it.
    ASSERT_NE(Dialog.GroupNote(), nullptr);
    EXPECT_TRUE(Dialog.GroupNote()->isVisible());
    EXPECT_EQ(Dialog.GroupNote()->text(),
              QStringLiteral("Pascal\n\nChoose one of its pages: Parsing, Editing, RedivedErivivo, New Entities, "
                             "Sorting, Code Snippets, Win32 Eventhandlers."));
    kyx::test::SaveScreenshot(&Dialog, QStringLiteral("TOptionsShellForm-pascal"));
    // A page without a help context: the default topic too.
    Dialog.TreeView()->SetSelected(FindNode(Dialog.TreeView(), QStringLiteral("Sorting")));
    // The note has to go as soon as a real page is selected, or it would share the page area with
    // it.
    EXPECT_FALSE(Dialog.GroupNote()->isVisible());
    EXPECT_TRUE(Dialog.CurrentOptionsForm()->isVisible());
    EXPECT_EQ(Dialog.HelpContext(), 7);
    Dialog.TreeView()->SetSelected(FindNode(Dialog.TreeView(), QStringLiteral("Display")));
    EXPECT_EQ(Dialog.HelpContext(), 400);
  });
}

TEST_F(OptionsDialog, DefaultButtonsFollowFormData) {
  Registry.FormData().EnableDefaults = false;
  Run(QStringLiteral("General"), [&](TOptionsShellForm& Dialog) {
    EXPECT_FALSE(Dialog.LoadDefBtn()->isVisible());
    EXPECT_FALSE(Dialog.MakeDefBtn()->isVisible());
    EXPECT_EQ(Dialog.LoadDefBtn()->text(), QStringLiteral("Load defaults"));
    EXPECT_EQ(Dialog.LoadDefBtn()->toolTip(), QStringLiteral("Load settings from default project options"));
    EXPECT_EQ(Dialog.MakeDefBtn()->text(), QStringLiteral("Make Default"));
    EXPECT_EQ(Dialog.MakeDefBtn()->toolTip(), QStringLiteral("Save current settings as default project options"));
  });
  // Takes effect with the next dialog, which is why Run is called again.
  Registry.FormData().EnableDefaults = true;
  Run(QStringLiteral("General"), [&](TOptionsShellForm& Dialog) {
    EXPECT_TRUE(Dialog.LoadDefBtn()->isVisible());
    EXPECT_TRUE(Dialog.MakeDefBtn()->isVisible());
  });
}

TEST_F(OptionsDialog, TreeIsWidenedToItsColumn) {
  TComposedStubClass wide("TWidePage", "A page with a rather long caption", "Wide",
                          "General");
  // Registered on top of the ones from SetUp. Its identifier is "General" followed by "Wide", as
  // used below.
  Registry.RegisterFrame(&wide);
  Run(QStringLiteral("GeneralWide"), [&](TOptionsShellForm& Dialog) {
    TTreeViewEx* tree = Dialog.TreeView();
    const QModelIndex index = tree->indexFromItem(tree->Selected());
    // The left edge includes the indentation of the level; adding the width the caption needs
    // gives its right edge, which must lie inside the visible area.
    EXPECT_LE(tree->visualRect(index).x() + tree->sizeHintForIndex(index).width(), tree->viewport()->width());
    EXPECT_GT(Dialog.width(), 640);
    kyx::test::SaveScreenshot(&Dialog, QStringLiteral("TOptionsShellForm-wide"));
  });
}

// A wide page never squeezes the tree: at every width of the dialog each node's caption fits.
TEST_F(OptionsDialog, AWidePageLeavesTheTreeItsColumnAtEverySize) {
  TComposedStubClass wide("TWidePage", "A page with a rather long caption", "Wide", "General");
  Registry.RegisterFrame(&wide);
  Run(QStringLiteral("GeneralWide"), [&](TOptionsShellForm& Dialog) {
    // Finds the edit fields of created pages, here that of the wide page. A minimum of 900 makes
    // the page compete with the tree for room at the smaller sizes.
    for (QLineEdit* edit : Dialog.findChildren<QLineEdit*>()) edit->setMinimumWidth(900);
    TTreeViewEx* tree = Dialog.TreeView();
    // The last step shrinks the dialog from 1400 to 800, so a column that is right only while
    // growing would be noticed.
    for (const int width : {500, 700, 1000, 1400, 800}) {
      SCOPED_TRACE(width);
      Dialog.resize(width, 500);
      // Lets the layout settle, since the measurements below would otherwise use the old sizes.
      QApplication::processEvents();
      for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QModelIndex index = tree->indexFromItem(*it);
        EXPECT_LE(tree->visualRect(index).x() + tree->sizeHintForIndex(index).width(), tree->viewport()->width())
            << (*it)->text(0).toStdString();
      }
    }
    kyx::test::SaveScreenshot(&Dialog, QStringLiteral("TOptionsShellForm-wide-page"));
  });
}

TEST_F(OptionsDialog, ExecuteRunsModally) {
  bool ok = false;
  // Goes through the real Execute, whose event loop blocks until the dialog closes, so the click
  // on OK has to come from the callback.
  kyx::test::RunModal([&] { ok = Registry.Execute(QStringLiteral("Searching")); },
                      [](QWidget* Dialog) { static_cast<TOptionsShellForm*>(Dialog)->OkBtn()->click(); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(Records()[Searching.ClassName()].Applied, 1);
  EXPECT_EQ(Registry.LastPage(), 4);
}

TEST_F(OptionsDialog, ClosingSavesTheWindowStateAndEscapeCancels) {
  // Drops states saved by dialogs of earlier tests, so that the entry found below can come only
  // from this run.
  FinalizeFormStateStore();
  const bool ok = Run(QStringLiteral("General"), [](TOptionsShellForm& Dialog) {
    Dialog.resize(700, 500);
    QTest::keyClick(&Dialog, Qt::Key_Escape);
    EXPECT_FALSE(Dialog.isVisible());
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(Records()[General.ClassName()].Validated, 0);
  TFormState* state = FormStateStore().FindState(QStringLiteral("TOptionsShellForm"));
  ASSERT_NE(state, nullptr);
  // Keeps the size set here from reaching the dialogs of later tests. The state pointer must not
  // be used after this.
  FinalizeFormStateStore();
}

// Does not derive from OptionsDialog, so its test sets up the help system, the records and a
// registry itself.
class OptionsDialogTheme : public kyx::test::ThemingFixture {};

TEST_F(OptionsDialogTheme, IDEStyleGivesThePanelsTheIDELook) {
  SetKvHelpSystem(std::make_shared<TFakeHelpSystem>());
  Records().clear();
  // Switched on before the dialog is built, so the panels get their colours under the IDE style.
  UseIDEStyle(true);
  TOptionsRegistry registry;
  registry.RegisterFrame(&General);
  registry.RegisterFrame(&Display);
  registry.RegisterFrame(&Parsing);
  std::unique_ptr<TOptionsShellForm> dialog = registry.BuildDialog(QStringLiteral("Display"));
  dialog->open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  // Lightness runs from 0 to 255, so a value below 128 means a dark colour without tying the test
  // to an exact one.
  EXPECT_LT(dialog->TreePanel()->palette().color(dialog->TreePanel()->backgroundRole()).lightness(), 128);
  EXPECT_LT(dialog->TreeView()->palette().color(QPalette::Base).lightness(), 128);
  EXPECT_LT(dialog->PageControl()->palette().color(dialog->PageControl()->backgroundRole()).lightness(), 128);
  kyx::test::SaveScreenshot(dialog.get(), QStringLiteral("TOptionsShellForm-ide-style"));
  dialog->reject();
  FinalizeKvHelpSystem();
}

TEST(EnvOptionsRegistry, SettingsOfTheOneRegistry) {
  SetKvHelpSystem(std::make_shared<TFakeHelpSystem>());
  // Drops an instance an earlier test may have created, so the registry is built anew with the
  // fake help system in place.
  FinalizeEnvOptionsRegistry();
  TOptionsRegistry& registry = EnvOptionsRegistry();
  EXPECT_EQ(&registry, &EnvOptionsRegistry());
  EXPECT_EQ(registry.FormData().Caption, QStringLiteral("Environment options"));
  // The fake returns 99 for the topic TEnvOptionsShellForm, so the context comes from that topic
  // and not from the default of 7.
  EXPECT_EQ(registry.FormData().HelpContext, 99);
  EXPECT_FALSE(registry.FormData().EnableDefaults);
  // -1 stands for no remembered page, as page indexes start at 0.
  EXPECT_EQ(registry.LastPage(), -1);
  FinalizeEnvOptionsRegistry();
  FinalizeKvHelpSystem();
}

TEST(LoadScreenFonts, LeavesOutVerticalVariants) {
  TStringList fonts;
  // Has to be gone afterwards: the size check below fails if the function adds to the list instead
  // of replacing it.
  fonts.Add(QStringLiteral("old line"));
  LoadScreenFonts(&fonts);
  QStringList expected;
  // On Windows a font family whose name starts with "@" is the variant for vertical text. The
  // remaining families must appear in the order in which Qt lists them.
  for (const QString& family : QFontDatabase::families())
    if (!family.startsWith(QLatin1Char('@'))) expected << family;
  ASSERT_EQ(fonts.Count(), expected.size());
  for (int i = 0; i < fonts.Count(); ++i) EXPECT_EQ(fonts[i], expected[i]);
}

}  // namespace
}  // namespace kyx
