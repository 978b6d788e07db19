// The project options dialog: loading and applying the switches by their letters' rules, the
// close check of the two choices, the initial page, the list fields and their "..." buttons,
// the browse dialogs and the replaceable form class.
#include "UnitDepsWidgets/DependencyOptsFrm.h"

#include "Controls/KvHintImages.h"
#include "Engine/Kyx.PascalPreprocessors.h"
#include "UnitDeps/DepAnalyzers.h"
#include "UnitDepsWidgets/CommaTextFrm.h"
#include "World/AppExceptions.h"
#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"
#include "../UnitDeps/UnitDepsTestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

namespace kyx {
namespace {

// Collects the messages of the exceptions the application reports while it lives.
class TReportedErrors {
public:
  // The handler keeps a pointer to this object, so it must be gone before the object is. Messages
  // is declared before FPrevious and is therefore ready when the handler is installed.
  TReportedErrors()
      : FPrevious(SetApplicationExceptionHandler([this](const std::exception& E) { Messages << ExceptionMessage(E); })) {}
  // Puts the previous handler back, so these objects may be nested as long as they end in reverse
  // order.
  ~TReportedErrors() { SetApplicationExceptionHandler(FPrevious); }
  QStringList Messages;

private:
  TExceptionEvent FPrevious;
};

class DependencyOptionsForm : public ::testing::Test {
protected:
  // The initial page and the registered form class belong to the class, not to one form, so they
  // would carry over from test to test. Both are reset before and after each test, and null brings
  // back the default form class.
  void SetUp() override {
    TDependencyOptionsForm::SetInitialPage(0);
    TDependencyOptionsForm::RegisterFormClass(nullptr);
  }
  void TearDown() override {
    TDependencyOptionsForm::SetInitialPage(0);
    TDependencyOptionsForm::RegisterFormClass(nullptr);
  }

  // Loads the form as Execute would need it, but without showing it. Nothing goes back to the
  // context until a test calls SaveToContext, so loading and saving can be checked separately.
  static std::unique_ptr<TDependencyOptionsForm> NewForm(const TProjectContext& Context) {
    std::unique_ptr<TDependencyOptionsForm> form(TBaseForm::Create<TDependencyOptionsForm>());
    form->LoadFromContext(&Context);
    return form;
  }

  TProjectContext FContext;
  // Refers to the compiler context inside FContext, so changes made here are what the next form
  // loads.
  TCompilerContext& Compiler() { return *FContext.CompilerContext(); }
};

TEST_F(DependencyOptionsForm, ShowsThePagesFieldsAndHints) {
  FContext.SetRootFile(QStringLiteral("/p/App.dpr"));
  FContext.SetSearchPath(QStringLiteral("/p/src;/p/lib"));
  Compiler().SetDefines(QStringLiteral("DEBUG;TRACE"));
  auto form = NewForm(FContext);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Dependency Analyzer"));
  ASSERT_EQ(form->PageTree()->topLevelItemCount(), 3);
  EXPECT_EQ(form->PageTree()->topLevelItem(0)->text(0), QStringLiteral("Project"));
  EXPECT_EQ(form->PageTree()->topLevelItem(1)->text(0), QStringLiteral("Directories / Conditionals"));
  EXPECT_EQ(form->PageTree()->topLevelItem(2)->text(0), QStringLiteral("Compiler switches"));
  // The version list: the seven names, index = version.
  ASSERT_EQ(form->VersionCombo()->count(), CompilerVersionCount);
  EXPECT_EQ(form->VersionCombo()->itemText(0), QStringLiteral("Delphi 10 Seattle"));
  EXPECT_EQ(form->VersionCombo()->itemText(6), QStringLiteral("Delphi 12 Athens"));
  // The index doubles as the version number, so the order of the entries must not change on its
  // own.
  EXPECT_EQ(form->VersionCombo()->currentIndex(), Compiler().CompilerVersion());
  EXPECT_EQ(form->RootFileEdit()->text(), QStringLiteral("/p/App.dpr"));
  EXPECT_EQ(form->SearchPathEdit()->text(), QStringLiteral("/p/src;/p/lib"));
  EXPECT_EQ(form->DefinesEdit()->text(), QStringLiteral("DEBUG;TRACE"));
  // The excluded fields exist but are hidden.
  EXPECT_TRUE(form->ExcludedDirectoriesEdit()->isHidden());
  EXPECT_TRUE(form->ExcludedFilesEdit()->isHidden());
  EXPECT_TRUE(form->ProjectHeader()->font().bold());
  EXPECT_TRUE(form->ConditionalHeader()->font().bold());

  QStringList titles;
  // A hint's text holds a title and a body separated by "|", and only the title is compared here.
  for (const TKvHintImage* image : form->HintImages()) titles << image->toolTip().section(u'|', 0, 0);
  EXPECT_EQ(titles, (QStringList{"@Root file", "@Lattix LDP export file", "@Conditional defines", "@$IF Expressions"}));
  EXPECT_TRUE(form->HintImages().at(1)->toolTip().contains(QStringLiteral(".ldp")));

  const char* const names[] = {"TDependencyOptionsForm-Project", "TDependencyOptionsForm-Directories",
                               "TDependencyOptionsForm-Compiler"};
  // The form is shown before the click because the position of a tree node is known only once the
  // tree has been laid out.
  for (int page = 0; page < 3; ++page) {
    // The page tree shows the page of the node clicked.
    form->show();
    QTreeWidget* tree = form->PageTree();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(page)).center());
    EXPECT_EQ(form->ActivePageIndex(), page);
    test::SaveScreenshot(form.get(), QString::fromLatin1(names[page]));
  }
}

TEST_F(DependencyOptionsForm, HasABoxForEachBooleanLetterOnly) {
  // All the boolean switches start on. E and S, which have no box, are set too, so that a save
  // which loses them would show.
  for (const QChar letter : TDependencyOptionsForm::BooleanSwitches) Compiler().SetSwitches(letter, 1);
  Compiler().SetSwitches(u'E', 1);
  Compiler().SetSwitches(u'S', 1);
  auto form = NewForm(FContext);
  for (const QChar letter : TDependencyOptionsForm::BooleanSwitches) {
    QCheckBox* box = form->SwitchBox(letter);
    ASSERT_NE(box, nullptr) << letter.toLatin1();
    EXPECT_TRUE(box->isChecked()) << letter.toLatin1();
    // The ampersand marks the keyboard shortcut, so the caption for R contains "($&R)".
    EXPECT_TRUE(box->text().contains(QStringLiteral("($&") + letter + u')')) << letter.toLatin1();
  }
  // A letter without a box gives null, so callers have to check before using the result.
  for (const char letter : {'E', 'F', 'K', 'N', 'S'}) EXPECT_EQ(form->SwitchBox(QLatin1Char(letter)), nullptr) << letter;

  // Unchecking one switch changes that letter only; the letters without a box keep theirs.
  form->SwitchBox(u'R')->setChecked(false);
  form->SaveToContext(&FContext);
  for (const QChar letter : TDependencyOptionsForm::BooleanSwitches)
    EXPECT_EQ(Compiler().GetSwitches(letter), letter == u'R' ? 0 : 1) << letter.toLatin1();
  EXPECT_EQ(Compiler().GetSwitches(u'E'), 1);
  EXPECT_EQ(Compiler().GetSwitches(u'S'), 1);
}

TEST_F(DependencyOptionsForm, ReferenceInfoAndDefinitionsOnlyFollowTheYRule) {
  // Saved is kept apart from Loaded because a value may come back changed by merely loading and
  // saving it.
  struct TCase {
    int Loaded;
    bool Reference, DefinitionsOnly;
    int Saved;
  };
  // 0 checks neither box and 1 only the first. 68 and 2 both check the two boxes, and since the
  // boxes cannot tell these values apart, 2 is saved as 68.
  const TCase cases[] = {{0, false, false, 0}, {1, true, false, 1}, {68, true, true, 68}, {2, true, true, 68}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Loaded);
    Compiler().SetSwitches(u'Y', static_cast<uint8_t>(c.Loaded));
    auto form = NewForm(FContext);
    QCheckBox* reference = form->SwitchBox(u'Y');
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->isChecked(), c.Reference);
    EXPECT_EQ(form->DefinitionsOnlyBox()->isChecked(), c.DefinitionsOnly);
    // "Definitions only" can be chosen only while "Reference info" is on.
    EXPECT_EQ(form->DefinitionsOnlyBox()->isEnabled(), c.Reference);
    form->SaveToContext(&FContext);
    EXPECT_EQ(Compiler().GetSwitches(u'Y'), c.Saved);
  }

  // Unchecking "Reference info" (a click) unchecks and disables "Definitions only".
  Compiler().SetSwitches(u'Y', 68);
  auto form = NewForm(FContext);
  form->show();
  QTest::mouseClick(form->SwitchBox(u'Y'), Qt::LeftButton);
  EXPECT_FALSE(form->SwitchBox(u'Y')->isChecked());
  EXPECT_FALSE(form->DefinitionsOnlyBox()->isChecked());
  EXPECT_FALSE(form->DefinitionsOnlyBox()->isEnabled());
  // Checking the first box again enables the second but does not restore its old check. The switch
  // loaded as 68 is therefore saved as 1.
  form->SwitchBox(u'Y')->setChecked(true);
  EXPECT_TRUE(form->DefinitionsOnlyBox()->isEnabled());
  EXPECT_FALSE(form->DefinitionsOnlyBox()->isChecked());
  form->SaveToContext(&FContext);
  EXPECT_EQ(Compiler().GetSwitches(u'Y'), 1);
}

TEST_F(DependencyOptionsForm, AlignmentAndEnumSizeAreChoices) {
  struct TCase {
    int A, Z;
    int AIndex, ZIndex;
  };
  // A offers 1, 2, 4 and 8 at the indexes 0 to 3, and Z offers 1, 2 and 4 at 0 to 2. So A 8 with Z
  // 2 selects 3 and 1. Values outside these lists, such as A 16, Z 8 or 0, leave the box without a
  // selection, index -1.
  const TCase cases[] = {{1, 1, 0, 0}, {2, 2, 1, 1}, {4, 4, 2, 2}, {8, 2, 3, 1}, {16, 8, -1, -1}, {0, 0, -1, -1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "A" << c.A << " Z" << c.Z);
    Compiler().SetSwitches(u'A', static_cast<uint8_t>(c.A));
    Compiler().SetSwitches(u'Z', static_cast<uint8_t>(c.Z));
    auto form = NewForm(FContext);
    EXPECT_EQ(form->AlignmentCombo()->currentIndex(), c.AIndex);
    EXPECT_EQ(form->EnumSizeCombo()->currentIndex(), c.ZIndex);
  }
  // The last case left both switches at 0, so this form opens with nothing selected and both
  // choices below are real changes.
  auto form = NewForm(FContext);
  form->AlignmentCombo()->setCurrentIndex(3);
  form->EnumSizeCombo()->setCurrentIndex(2);
  form->SaveToContext(&FContext);
  // The saved switch is the value behind the entry, not its index: index 3 is written as 8, and
  // index 2 of the other box as 4.
  EXPECT_EQ(Compiler().GetSwitches(u'A'), 8);
  EXPECT_EQ(Compiler().GetSwitches(u'Z'), 4);
}

// Without an alignment or an enumeration size chosen, OK is refused with a message, the dialog
// stays open and nothing of the project changes.
TEST_F(DependencyOptionsForm, OkWithoutAChoiceIsRefusedAndChangesNothing) {
  struct TCase {
    int A, Z;
    const char* Message;
  };
  // Each case leaves exactly one of the two choices open. In the first, A 16 has no entry while Z
  // 1 does; in the second it is the other way round. The message shows which check refused.
  const TCase cases[] = {{16, 1, "No record field alignment selected"}, {8, 8, "No minimum enumeration size selected"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    Compiler().SetSwitches(u'A', static_cast<uint8_t>(c.A));
    Compiler().SetSwitches(u'Z', static_cast<uint8_t>(c.Z));
    // R off and the old path are known starting values, so the edits made in the dialog would be
    // noticed if they got through.
    Compiler().SetSwitches(u'R', 0);
    FContext.SetSearchPath(QStringLiteral("/old"));
    const QString switchesBefore = Compiler().GetCompilerSwitches();
    // Created anew for each case, so the comparison below also proves that exactly one message was
    // reported.
    TReportedErrors errors;
    // Starts as true so that the false expected below must have come from Execute.
    bool result = true;
    EXPECT_TRUE(test::RunModal([&] { result = TDependencyOptionsForm::Execute(&FContext); },
                               [&](QWidget* Dialog) {
                                 auto* form = qobject_cast<TDependencyOptionsForm*>(Dialog);
                                 ASSERT_NE(form, nullptr);
                                 form->SetActivePageIndex(TDependencyOptionsForm::pgCompilerSwitches);
                                 form->SwitchBox(u'R')->setChecked(true);
                                 form->SearchPathEdit()->setText(QStringLiteral("/new"));
                                 // The refusal does not reach this caller as an exception; it is
                                 // reported through the application's handler, where errors
                                 // collects it.
                                 form->accept();
                                 EXPECT_TRUE(form->isVisible());
                                 // Ends the modal loop, which the refused OK left running. Execute
                                 // would not return otherwise.
                                 form->reject();
                               }));
    EXPECT_FALSE(result);
    EXPECT_EQ(errors.Messages, QStringList{QString::fromLatin1(c.Message)});
    // The switches are compared as one text, so a change to any letter in it would show, not just
    // to R.
    EXPECT_EQ(Compiler().GetCompilerSwitches(), switchesBefore);
    EXPECT_EQ(FContext.SearchPath(), QStringLiteral("/old"));
    // The dialog was on the compiler page when it closed, but a cancelled dialog does not store
    // its page.
    EXPECT_EQ(TDependencyOptionsForm::InitialPage(), 0);
  }
  // Choosing 8 (and an enumeration size) lets OK through.
  Compiler().SetSwitches(u'A', 16);
  // After the loop Z is still 8, and A has just been set to 16, so both boxes open without a
  // selection and both need a choice.
  bool result = false;
  EXPECT_TRUE(test::RunModal([&] { result = TDependencyOptionsForm::Execute(&FContext); },
                             [&](QWidget* Dialog) {
                               auto* form = qobject_cast<TDependencyOptionsForm*>(Dialog);
                               ASSERT_NE(form, nullptr);
                               // Index 3 is the alignment 8 and, in the line below, index 0 the
                               // enumeration size 1.
                               form->AlignmentCombo()->setCurrentIndex(3);
                               form->EnumSizeCombo()->setCurrentIndex(0);
                               form->accept();
                             }));
  EXPECT_TRUE(result);
  EXPECT_EQ(Compiler().GetSwitches(u'A'), 8);
  EXPECT_EQ(Compiler().GetSwitches(u'Z'), 1);
}

TEST_F(DependencyOptionsForm, OkKeepsThePageForNextTimeAndCancelChangesNothing) {
  bool result = false;
  // The first run has no other input than a fresh context, and the page to open on is the 0 stored
  // by SetUp.
  EXPECT_TRUE(test::RunModal([&] { result = TDependencyOptionsForm::Execute(&FContext); },
                             [&](QWidget* Dialog) {
                               auto* form = qobject_cast<TDependencyOptionsForm*>(Dialog);
                               ASSERT_NE(form, nullptr);
                               EXPECT_EQ(form->ActivePageIndex(), 0);
                               QTreeWidget* tree = form->PageTree();
                               QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                                                 tree->visualItemRect(tree->topLevelItem(2)).center());
                               // The click on the tree has to switch the stack of pages too, as
                               // the two are separate widgets.
                               EXPECT_EQ(form->Pages()->currentIndex(), 2);
                               // This OK passes because the default alignment and enumeration size
                               // of a fresh context both have an entry to select.
                               form->accept();
                             }));
  EXPECT_TRUE(result);
  // OK stores the page the dialog was on, for the next dialog to open with.
  EXPECT_EQ(TDependencyOptionsForm::InitialPage(), 2);

  const QString before = Compiler().GetCompilerSwitches();
  EXPECT_TRUE(test::RunModal([&] { result = TDependencyOptionsForm::Execute(&FContext); },
                             [&](QWidget* Dialog) {
                               auto* form = qobject_cast<TDependencyOptionsForm*>(Dialog);
                               ASSERT_NE(form, nullptr);
                               EXPECT_EQ(form->ActivePageIndex(), 2);
                               // Opening on the stored page must move the tree's current node as
                               // well, not just the visible page.
                               EXPECT_EQ(form->PageTree()->currentItem(), form->PageTree()->topLevelItem(2));
                               // Three kinds of change are made before the Cancel: the page, a
                               // switch and a text field. None of them may survive it.
                               form->SetActivePageIndex(0);
                               // Inverting the box makes a change whichever state was loaded.
                               form->SwitchBox(u'B')->setChecked(!form->SwitchBox(u'B')->isChecked());
                               form->RootFileEdit()->setText(QStringLiteral("/x/Other.dpr"));
                               form->reject();
                             }));
  EXPECT_FALSE(result);
  // Still the page of the last OK, although the cancelled dialog had moved to page 0.
  EXPECT_EQ(TDependencyOptionsForm::InitialPage(), 2);
  EXPECT_EQ(Compiler().GetCompilerSwitches(), before);
  EXPECT_TRUE(FContext.RootFile().isEmpty());
}

TEST_F(DependencyOptionsForm, OkWritesEveryFieldThroughTheSetters) {
  auto form = NewForm(FContext);
  form->RootFileEdit()->setText(QStringLiteral("/p/App.dpr"));
  form->LdpFileEdit()->setText(QStringLiteral("/p/App.ldp"));
  // Blank and empty entries go, and so do repeated ones regardless of case, with the first
  // spelling kept. Of the six entries "src", " ", "lib", "SRC", "" and "lib", only "src" and "lib"
  // remain.
  form->SearchPathEdit()->setText(QStringLiteral("src; ;lib;SRC;;lib"));
  // Two aliases for the same unit are different entries, so both stay; only the empty one between
  // them goes.
  form->UnitAliasesEdit()->setText(QStringLiteral("WinTypes=Windows;;WinProcs=Windows"));
  // "system" repeats "System" in another case and is dropped.
  form->NamespacePrefixesEdit()->setText(QStringLiteral("System;Vcl;system"));
  form->DefinesEdit()->setText(QStringLiteral("DEBUG; ;TRACE"));
  form->IfExpressionsEdit()->setText(QStringLiteral("Declared(Foo)"));
  // The constant can be used as an index because the list is ordered by version number.
  form->VersionCombo()->setCurrentIndex(dcmpDelphi10_3Win32);
  form->SaveToContext(&FContext);
  EXPECT_EQ(FContext.RootFile(), QStringLiteral("/p/App.dpr"));
  // The root path is not set anywhere in this test. It follows from the root file and ends with a
  // separator.
  EXPECT_EQ(FContext.RootPath(), QStringLiteral("/p/"));
  EXPECT_EQ(FContext.LDPFile(), QStringLiteral("/p/App.ldp"));
  EXPECT_EQ(FContext.SearchPath(), QStringLiteral("src;lib"));
  EXPECT_EQ(FContext.UnitAliases(), QStringLiteral("WinTypes=Windows;WinProcs=Windows"));
  EXPECT_EQ(FContext.NamespacePrefixes(), QStringLiteral("System;Vcl"));
  EXPECT_EQ(Compiler().GetDefines(), QStringLiteral("DEBUG;TRACE"));
  EXPECT_EQ(Compiler().GetIfExpressions(), QStringLiteral("Declared(Foo)"));
  EXPECT_EQ(Compiler().CompilerVersion(), dcmpDelphi10_3Win32);
}

TEST_F(DependencyOptionsForm, EachListButtonOpensTheEditorWithItsTexts) {
  // Folders tells whether the editor should offer its browse button; of the five lists only the
  // search path holds folders.
  struct TCase {
    const char* Caption;
    const char* Prompt;
    bool Folders;
  };
  const TCase cases[] = {
      {"Directories", "Ordered list of search paths", true},
      {"Unit Aliases", "Aliases for units", false},
      {"Namespace Prefixes", "Namespace prefixes", false},
      {"Conditions", "Compiler conditionals", false},
      {"IF Expressions", "$IF Expressions that evaluate to True", false},
  };
  auto form = NewForm(FContext);
  // The page has to be active and the form shown, or the positions compared below would not be
  // laid out and the clicks would miss.
  form->SetActivePageIndex(TDependencyOptionsForm::pgDirectories);
  form->show();
  // Checked with an assertion because the loop below takes one button for each case.
  ASSERT_EQ(form->EditButtons().size(), std::size(cases));
  // The same order as the cases and the buttons; all three are matched by index.
  const QLineEdit* edits[] = {form->SearchPathEdit(), form->UnitAliasesEdit(), form->NamespacePrefixesEdit(),
                              form->DefinesEdit(), form->IfExpressionsEdit()};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TCase& c = cases[i];
    SCOPED_TRACE(c.Caption);
    TEditButton* button = form->EditButtons().at(static_cast<qsizetype>(i));
    EXPECT_EQ(button->Edit(), edits[i]);
    EXPECT_EQ(button->text(), QStringLiteral("..."));
    EXPECT_EQ(button->size(), QSize(24, 24));
    // QRect's right() is the last pixel inside the field, so the + 1 steps just outside it and the
    // 3 is the gap. A field at 10 with a width of 200 ends at 209, and its button starts at 213.
    EXPECT_EQ(button->x(), edits[i]->geometry().right() + 1 + 3);
    EXPECT_EQ(button->y(), edits[i]->y() - 1);
    // Next in tab order after its field.
    EXPECT_EQ(edits[i]->nextInFocusChain(), button);
    // The text goes in before the click because the editor takes its lines from the field when it
    // opens.
    button->Edit()->setText(QStringLiteral("one;two"));
    // The click does not return until the editor closes, so the click itself is run as the modal
    // call.
    EXPECT_TRUE(test::RunModal([&] { QTest::mouseClick(button, Qt::LeftButton); },
                               [&](QWidget* Dialog) {
                                 auto* editor = qobject_cast<TKvCommaTextForm*>(Dialog);
                                 ASSERT_NE(editor, nullptr);
                                 EXPECT_EQ(editor->windowTitle(), QString::fromLatin1(c.Caption));
                                 EXPECT_EQ(editor->PromptLabel()->text(), QString::fromLatin1(c.Prompt));
                                 EXPECT_EQ(!editor->BrowseButton()->isHidden(), c.Folders);
                                 EXPECT_EQ(editor->Lines(), (QStringList{"one", "two"}));
                                 editor->Edit()->setText(QStringLiteral("three"));
                                 editor->AddLine();
                                 editor->accept();
                               }));
    // OK joins the lines again and writes them to the field that belongs to the button. The
    // project is not touched until the options dialog itself is saved.
    EXPECT_EQ(button->Edit()->text(), QStringLiteral("one;two;three"));
  }
  // The hidden fields have none.
  for (const TEditButton* button : form->EditButtons()) {
    EXPECT_NE(button->Edit(), form->ExcludedDirectoriesEdit());
    EXPECT_NE(button->Edit(), form->ExcludedFilesEdit());
  }
}

TEST_F(DependencyOptionsForm, BrowseDialogsStartAtTheProjectsFiles) {
  test::TempDir temp;
  const QString root = temp.Path() + QStringLiteral("/App.dpr");
  auto form = NewForm(FContext);
  // Nothing set: nothing proposed.
  QString folder = QStringLiteral("x");
  // Both variables start with some text, so finding them empty proves that the call cleared them.
  QString name = QStringLiteral("x");
  form->LdpFileProposal(folder, name);
  EXPECT_TRUE(folder.isEmpty());
  EXPECT_TRUE(name.isEmpty());
  EXPECT_TRUE(form->RootFileBrowseFolder().isEmpty());

  // Only the folder exists at this point, not the file. The proposals below need no more than
  // that.
  form->RootFileEdit()->setText(root);
  EXPECT_EQ(form->RootFileBrowseFolder(), temp.Path() + u'/');
  EXPECT_TRUE(test::RunModal([&] { form->BrowseLdpFile(); },
                             [&](QWidget* Dialog) {
                               auto* dialog = qobject_cast<QFileDialog*>(Dialog);
                               ASSERT_NE(dialog, nullptr);
                               EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Output file"));
                               EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
                               // Both sides go through QDir, so a trailing separator makes no
                               // difference.
                               EXPECT_EQ(dialog->directory().absolutePath(), QDir(temp.Path()).absolutePath());
                               ASSERT_EQ(dialog->selectedFiles().size(), 1);
                               // The proposed name is the root file's with its extension replaced:
                               // App.dpr gives App.ldp.
                               EXPECT_EQ(QFileInfo(dialog->selectedFiles().constFirst()).fileName(),
                                         QStringLiteral("App.ldp"));
                               EXPECT_TRUE(dialog->nameFilters().constFirst().startsWith(
                                   QStringLiteral("Lattix Pascal Dependency files")));
                               dialog->reject();
                             }));
  // Cancelling the file dialog leaves the field as it was, although a name had been proposed.
  EXPECT_TRUE(form->LdpFileEdit()->text().isEmpty());

  // An LDP file in an existing folder: that folder, no name proposed.
  QDir().mkpath(temp.Path() + QStringLiteral("/out"));
  form->LdpFileEdit()->setText(temp.Path() + QStringLiteral("/out/Deps.ldp"));
  form->LdpFileProposal(folder, name);
  // Deps.ldp itself does not exist; the folder alone decides that the field's path is used.
  EXPECT_EQ(folder, temp.Path() + QStringLiteral("/out/"));
  EXPECT_TRUE(name.isEmpty());
  // In a folder that is gone: the root file's again.
  form->LdpFileEdit()->setText(temp.Path() + QStringLiteral("/gone/Deps.ldp"));
  form->LdpFileProposal(folder, name);
  EXPECT_EQ(folder, temp.Path() + u'/');
  EXPECT_EQ(name, QStringLiteral("App.ldp"));

  // The root file dialog: an open dialog in the root file's folder, for existing files.
  temp.Write(QStringLiteral("App.dpr"), "program App;\nbegin\nend.\n");
  // The dialog accepts existing files only, so App.dpr had to be written before it opens.
  EXPECT_TRUE(test::RunModal([&] { form->BrowseRootFile(); },
                             [&](QWidget* Dialog) {
                               auto* dialog = qobject_cast<QFileDialog*>(Dialog);
                               ASSERT_NE(dialog, nullptr);
                               EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Root source file"));
                               EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
                               EXPECT_EQ(dialog->nameFilters().constFirst(),
                                         QStringLiteral("Source files (*.dpr *.pas *.dpk)"));
                               EXPECT_EQ(dialog->directory().absolutePath(), QDir(temp.Path()).absolutePath());
                               // The name typed into the dialog's file name field.
                               auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                               // The field is looked up by the name it has inside Qt's own file
                               // dialog. A native dialog of the platform has no such child, and
                               // the test would stop here.
                               ASSERT_NE(name, nullptr);
                               name->setText(QStringLiteral("App.dpr"));
                               // QFileDialog makes accept() protected while QDialog has it public,
                               // hence the cast. The call is virtual, so the file dialog's own
                               // checks still run.
                               static_cast<QDialog*>(dialog)->accept();
                             }));
  // Canonical paths are compared because the temporary folder may be reached through a symbolic
  // link and so be spelled in two ways.
  EXPECT_EQ(QFileInfo(form->RootFileEdit()->text()).canonicalFilePath(), QFileInfo(root).canonicalFilePath());
}

TEST_F(DependencyOptionsForm, KeepsItsWindowState) {
  {
    // The first form lives in a block of its own, so it is destroyed before the second one is
    // created.
    auto form = NewForm(FContext);
    form->show();
    form->resize(760, 560);
    // Closing with Cancel is enough to store the size; unlike the page, it does not depend on OK.
    form->reject();
  }
  auto form = NewForm(FContext);
  EXPECT_EQ(form->size(), QSize(760, 560));
}

// A program's own form class.
class TProgramOptionsForm : public TDependencyOptionsForm {
public:
  using TDependencyOptionsForm::TDependencyOptionsForm;
};

TEST_F(DependencyOptionsForm, ExecuteShowsTheRegisteredFormClass) {
  // With nothing registered the effective class is the dialog's own.
  EXPECT_EQ(TDependencyOptionsForm::GetEffectiveFormClass(), DependencyOptionsFormClassOf<TDependencyOptionsForm>());
  TDependencyOptionsForm::RegisterFormClass(DependencyOptionsFormClassOf<TProgramOptionsForm>());
  EXPECT_EQ(TDependencyOptionsForm::GetEffectiveFormClass(), DependencyOptionsFormClassOf<TProgramOptionsForm>());
  // Starts as false and is set inside the dialog's function, so the test also fails if no dialog
  // opens.
  bool shown = false;
  EXPECT_TRUE(test::RunModal([&] { TDependencyOptionsForm::Execute(&FContext); },
                             [&](QWidget* Dialog) {
                               // The derived class has no Q_OBJECT macro, so qobject_cast could
                               // not tell it from its base; dynamic_cast can.
                               shown = dynamic_cast<TProgramOptionsForm*>(Dialog) != nullptr;
                               static_cast<QDialog*>(Dialog)->reject();
                             }));
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace kyx
