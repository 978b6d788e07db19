// The "Project options" page: the project's values read from and written to the project
// storage, the defaults outside a project and for a project without groups, the default groups
// in the Pascal preferences, and the list editor behind each edit's button.
#include "IDEExplorer/Options/Kyx.Project.Options.Frame.h"

#include "Controls/ExtButtonedEdit.h"
#include "Engine/CodePreferences.h"
#include "Engine/Kyx.ProjectStorage.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "IDEExplorer/Options/OptionsDialogTestSupport.h"
#include "UnitDepsWidgets/CommaTextFrm.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTest>
#include <memory>

namespace kyx {
namespace {

// A project's section kept in memory, as the IDE's storage keeps it in the project file.
struct TProjectValues {
  // Keyed by section and identifier joined with a slash, as in Parser/Defines. Attributes uses the
  // same keys in a separate map, so a text and a number never overwrite each other.
  QHash<QString, QString> Texts;
  QHash<QString, int> Attributes;
  QString Name = QStringLiteral("Sample.dproj");
};
// One shared instance, so the data does not depend on the lifetime of any storage object. Tests
// fill it before the page loads and inspect it after the page applies.
TProjectValues& Values() {
  static TProjectValues values;
  return values;
}

class TMemoryProjectStorage : public TProjectStorage {
public:
  // The factory handed to RegisterClass. Every object it makes works on the same Values, so it
  // does not matter how many are created.
  static std::unique_ptr<TProjectStorage> Make() { return std::make_unique<TMemoryProjectStorage>(); }
  int ReadAttribute(const QString& Section, const QString& Ident, int Default) override {
    return Values().Attributes.value(Section + u'/' + Ident, Default);
  }
  // The default is returned only for a key that was never written. A text stored as empty comes
  // back empty.
  QString ReadString(const QString& Section, const QString& Ident, const QString& Default) override {
    return Values().Texts.value(Section + u'/' + Ident, Default);
  }
  void WriteAttribute(const QString& Section, const QString& Ident, int Value) override {
    Values().Attributes.insert(Section + u'/' + Ident, Value);
  }
  void WriteString(const QString& Section, const QString& Ident, const QString& Value) override {
    Values().Texts.insert(Section + u'/' + Ident, Value);
  }
  QString CurrentProjectName() override { return Values().Name; }
};

class ProjectOptionsPage : public ::testing::Test {
protected:
  // Registers no storage, so a test starts outside a project until it registers one itself. The
  // default groups get a known value, System;Vcl, that the tests can expect.
  void SetUp() override {
    Values() = TProjectValues();
    FOldDefault = Preferences(lanPascal)->UsesClauseGroupsDefault();
    Preferences(lanPascal)->SetUsesClauseGroupsDefault(QStringLiteral("System;Vcl"));
  }
  void TearDown() override {
    Page.reset();
    // Removes the in-memory storage again. The test that runs outside a project relies on none
    // being left over from an earlier test.
    TProjectStorage::RegisterClass(nullptr);
    Preferences(lanPascal)->SetUsesClauseGroupsDefault(FOldDefault);
  }
  // Storage registration and project values must be in place before this call, because
  // LoadSettings fills the edits from them.
  void MakePage() {
    Page.reset(TBaseFrame::Create<TKyxProjectOptionsFrame>());
    Page->Initialize();
    Page->LoadSettings();
  }
  // The add-in's images, so that the edits' buttons show their glyph.
  TJarnexImagesDM Images;
  // Declared after Images, so the page would be destroyed before the images even without the reset
  // in TearDown.
  std::unique_ptr<TKyxProjectOptionsFrame> Page;
  QString FOldDefault;
};

TEST_F(ProjectOptionsPage, IsATopLevelPage) {
  TOptionsFrameClass pageClass = TKyxProjectOptionsFrame::Class();
  EXPECT_EQ(pageClass->ClassName(), "TKyxProjectOptionsFrame");
  EXPECT_EQ(pageClass->Description(), "Project options");
  EXPECT_EQ(pageClass->OptionsID(), "ProjectOptions");
  EXPECT_EQ(pageClass->OptionsParent(), QString());
}

TEST_F(ProjectOptionsPage, ReadsAndWritesTheProjectsValues) {
  TProjectStorage::RegisterClass(&TMemoryProjectStorage::Make);
  Values().Texts.insert(QStringLiteral("UsesClauseFormatter/GroupNames"), QStringLiteral("Winapi;System"));
  // A stored 2 loads as a checked box. The page itself writes 0 for unchecked and 1 for checked,
  // as the applies below show.
  Values().Attributes.insert(QStringLiteral("UsesClauseFormatter/AutoFormat"), 2);
  Values().Texts.insert(QStringLiteral("Parser/Defines"), QStringLiteral("DEBUG;TRACE"));
  Values().Texts.insert(QStringLiteral("Parser/IfExpressions"), QStringLiteral("CompilerVersion >= 20"));
  MakePage();
  EXPECT_EQ(Page->ProjectLabel()->text(), "Sample.dproj");
  EXPECT_EQ(Page->GroupsEdit()->text(), "Winapi;System");
  EXPECT_EQ(Page->DefaultGroupsEdit()->text(), "System;Vcl");
  EXPECT_TRUE(Page->AutoFormatBox()->isChecked());
  EXPECT_EQ(Page->DefinesEdit()->text(), "DEBUG;TRACE");
  EXPECT_EQ(Page->ExpressionsEdit()->text(), "CompilerVersion >= 20");

  Page->GroupsEdit()->setText(QStringLiteral("System;Data"));
  Page->DefaultGroupsEdit()->setText(QStringLiteral("System;Data;Vcl"));
  Page->AutoFormatBox()->setChecked(false);
  Page->DefinesEdit()->setText(QStringLiteral("RELEASE"));
  Page->ExpressionsEdit()->setText(QString());
  Page->ApplySettings();
  EXPECT_EQ(Values().Texts.value(QStringLiteral("UsesClauseFormatter/GroupNames")), "System;Data");
  // The fallback of -1 tells a written 0 from a key that is missing.
  EXPECT_EQ(Values().Attributes.value(QStringLiteral("UsesClauseFormatter/AutoFormat"), -1), 0);
  EXPECT_EQ(Values().Texts.value(QStringLiteral("Parser/Defines")), "RELEASE");
  // The cleared edit must be written as an empty text. If the page skipped it, the old expression
  // would still be here, and a removed key would give unset.
  EXPECT_EQ(Values().Texts.value(QStringLiteral("Parser/IfExpressions"), QStringLiteral("unset")), QString());
  // The default groups belong to the Pascal preferences and not to the project, so they are
  // checked there.
  EXPECT_EQ(Preferences(lanPascal)->UsesClauseGroupsDefault(), "System;Data;Vcl");
  // The same page is applied a second time, without loading again in between.
  Page->AutoFormatBox()->setChecked(true);
  Page->ApplySettings();
  EXPECT_EQ(Values().Attributes.value(QStringLiteral("UsesClauseFormatter/AutoFormat")), 1);
}

TEST_F(ProjectOptionsPage, AProjectWithoutGroupsGetsTheDefaultOnApply) {
  TProjectStorage::RegisterClass(&TMemoryProjectStorage::Make);
  MakePage();
  // No group names are stored, so the edit falls back to the default groups from the preferences.
  EXPECT_EQ(Page->GroupsEdit()->text(), "System;Vcl");
  EXPECT_FALSE(Page->AutoFormatBox()->isChecked());
  EXPECT_EQ(Page->DefinesEdit()->text(), QString());
  Page->ApplySettings();
  // Applying writes the default into the project although nobody edited it. From then on the
  // project has groups of its own, and a later change to the default does not alter them.
  EXPECT_EQ(Values().Texts.value(QStringLiteral("UsesClauseFormatter/GroupNames")), "System;Vcl");
}

TEST_F(ProjectOptionsPage, OutsideAProjectShowsDefaultsAndWritesNothing) {
  // No storage class is registered here, which is the state of having no project open; the project
  // label is therefore empty.
  MakePage();
  EXPECT_EQ(Page->ProjectLabel()->text(), QString());
  EXPECT_EQ(Page->GroupsEdit()->text(), "System;Vcl");
  Page->GroupsEdit()->setText(QStringLiteral("Mine"));
  Page->DefinesEdit()->setText(QStringLiteral("X"));
  Page->ApplySettings();
  // A new page has to show the defaults again. Had Mine or X been kept anywhere the page reads
  // from, it would appear now.
  MakePage();
  EXPECT_EQ(Page->GroupsEdit()->text(), "System;Vcl");
  EXPECT_EQ(Page->DefinesEdit()->text(), QString());
}

TEST_F(ProjectOptionsPage, EachButtonOpensTheListEditor) {
  TProjectStorage::RegisterClass(&TMemoryProjectStorage::Make);
  // In a window, as in the options dialog: the page takes its images from its parent.
  QWidget window;
  window.resize(600, 400);
  // MakePage is not used, because the parent must be set between creating the page and
  // initializing it.
  Page.reset(TBaseFrame::Create<TKyxProjectOptionsFrame>());
  Page->setParent(&window);
  Page->Initialize();
  Page->LoadSettings();
  window.show();
  // The glyph is clicked with a simulated mouse below, so the window has to be on screen first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The rows point at edits owned by the page, so they are valid only until the page is reset at
  // the end.
  const struct {
    TExtButtonedEdit* Edit;
    const char* Caption;
    const char* Prompt;
  } cases[] = {{Page->GroupsEdit(), "Uses Clause Sorting", "Groups:"},
               {Page->DefaultGroupsEdit(), "Uses Clause Sorting", "Default:"},
               {Page->DefinesEdit(), "Conditional Compilation", "&Conditional defines:"},
               {Page->ExpressionsEdit(), "Conditional Compilation", "$IF &Expressions:"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Prompt);
    EXPECT_TRUE(c.Edit->RightButton().Visible());
    EXPECT_FALSE(c.Edit->RightButton().Glyph()->icon().isNull());
    // Gives each edit the same starting list, whatever the page loaded into it.
    c.Edit->setText(QStringLiteral("one;two"));
    // OK takes the edited list.
    EXPECT_TRUE(test::RunModal([&] { QTest::mouseClick(c.Edit->RightButton().Glyph(), Qt::LeftButton); },
                               [&](QWidget* Dialog) {
                                 // This callback runs while the editor is open. The cast also
                                 // checks that the button opened the list editor and not some
                                 // other dialog.
                                 auto* editor = qobject_cast<TKvCommaTextForm*>(Dialog);
                                 ASSERT_NE(editor, nullptr);
                                 EXPECT_EQ(editor->windowTitle(), QString::fromLatin1(c.Caption));
                                 EXPECT_EQ(editor->PromptLabel()->text(), QString::fromLatin1(c.Prompt));
                                 // The edit's text arrives split at the semicolons, one line per
                                 // item.
                                 EXPECT_EQ(editor->Lines(), (QStringList{"one", "two"}));
                                 editor->Edit()->setText(QStringLiteral("three"));
                                 // Appends the typed text as a new line after one and two.
                                 // Accepting joins the lines again, giving one;two;three.
                                 editor->AddLine();
                                 editor->accept();
                               }));
    EXPECT_EQ(c.Edit->text(), "one;two;three");
    // Cancel leaves the edit as it was.
    EXPECT_TRUE(test::RunModal([&] { c.Edit->RightButton().Glyph()->click(); },
                               [&](QWidget* Dialog) {
                                 auto* editor = qobject_cast<TKvCommaTextForm*>(Dialog);
                                 ASSERT_NE(editor, nullptr);
                                 editor->Edit()->setText(QStringLiteral("four"));
                                 // Makes a real change before rejecting, so an edit that took over
                                 // the list on Cancel would end in four.
                                 editor->AddLine();
                                 editor->reject();
                               }));
    EXPECT_EQ(c.Edit->text(), "one;two;three");
  }
  // The window is a local object and deletes its children when it goes out of scope. Deleting the
  // page here detaches it first; otherwise TearDown would delete it a second time.
  Page.reset();
}

TEST_F(ProjectOptionsPage, InTheOptionsDialog) {
  TProjectStorage::RegisterClass(&TMemoryProjectStorage::Make);
  // Filled in before the dialog is created, so that its page has values to load.
  Values().Texts.insert(QStringLiteral("Parser/Defines"), QStringLiteral("DEBUG;TRACE"));
  test::TShownOptionsDialog shown(TKyxProjectOptionsFrame::Class(), QStringLiteral("ProjectOptions"), QSize(900, 560));
  auto* page = shown.Page<TKyxProjectOptionsFrame>();
  ASSERT_NE(page, nullptr);
  test::SaveScreenshot(shown.Dialog(), QStringLiteral("TKyxProjectOptionsFrame"));
  page->DefinesEdit()->setText(QStringLiteral("DEBUG"));
  shown.Close(mrOk);
  // The edit was changed only on the page, so finding DEBUG here shows that OK applied it to the
  // project storage.
  EXPECT_EQ(Values().Texts.value(QStringLiteral("Parser/Defines")), "DEBUG");
}

}  // namespace
}  // namespace kyx
