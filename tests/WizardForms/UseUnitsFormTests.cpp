// "Use units" and "Open Unit" offscreen over a use-units service of temporary folders: the two
// modes' controls, typing with completion, the section keys, "Add &Selected", the checks of OK
// and "Open &File", the presets pop-up, a double click, the list layouts, the options page and
// the custom form state; and "Use..." of the module editor through the server's hook.
#include "WizardForms/UseUnitsFrm.h"
#include "WizardFormsTestSupport.h"

#include "Controls/KindBtns.h"
#include "Editing/GoldenTextRunner.h"
#include "Editing/PascalEditorsTestSupport.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Wizards/UsesClauseSrv.h"
#include "Wizards/UseUnitsTestServices.h"
#include "World/FormStates.h"
#include "World/Kyx.HistoryManager.h"
#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace kyx::test {
namespace {

// Returns null, with a failure recorded, when the dialog is of another class, so callers test the
// result before using it. A fatal assertion is not possible in a function that returns a value.
TKyxUseUnitsForm* FormOf(QWidget* Dialog) {
  auto* form = qobject_cast<TKyxUseUnitsForm*>(Dialog);
  EXPECT_NE(form, nullptr);
  return form;
}

// The names the list shows, in order.
QStringList Shown(const TKyxUseUnitsForm* Form) {
  QStringList names;
  // Matches holds indexes into the model's units, one for each row shown, so a row number has to
  // go through it to reach its unit.
  for (int index : Form->Matches()) names << Form->Model().Unit(index).Name;
  return names;
}

// Selects the items of these names (and only them).
void SelectNames(TKyxUseUnitsForm* Form, const QStringList& Names) {
  // Clearing drops the current item along with the selection. Each row is then added by itself,
  // and a name the list does not show is passed over without a failure.
  QItemSelectionModel* selection = Form->UnitList()->selectionModel();
  selection->clear();
  for (int row = 0; row < static_cast<int>(Form->Matches().size()); ++row)
    if (Names.contains(Form->Model().Unit(Form->Matches()[row]).Name))
      selection->select(Form->UnitList()->model()->index(row, 0), QItemSelectionModel::Select);
}

// A press and release, then the double click, as the window system delivers them.
void DoubleClick(QListView* List, const QPoint& Pos) {
  // An item view gets its mouse events through the viewport, and visualRect gives positions in the
  // viewport's coordinates, so Pos needs no conversion.
  QWidget* viewport = List->viewport();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, Pos);
  const QPointF global = viewport->mapToGlobal(QPointF(Pos));
  // The left button counts as held during the double click and as up in the release below, hence
  // the different button states. sendEvent delivers at once, so both events can live on the stack.
  QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(Pos), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &doubleClick);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(Pos), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  // The double click may already have closed the dialog, but its viewport must still exist for
  // this release.
  QApplication::sendEvent(viewport, &release);
}

// Runs Act on the next pop-up menu that opens, once it is open.
void OnNextPopup(const std::function<void(QMenu* Menu)>& Act, int TriesLeft = 200) {
  // Act and the counter are copied into the lambda, because this function has returned by the time
  // the timer fires. What Act itself refers to must live until then.
  QTimer::singleShot(10, [Act, TriesLeft] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      Act(menu);
      return;
    }
    // Each try sets a new timer of 10 ms, so 200 tries give a menu about two seconds to open
    // before the test fails.
    if (TriesLeft > 0) OnNextPopup(Act, TriesLeft - 1);
    else ADD_FAILURE() << "no pop-up menu opened";
  });
}

QAction* ActionNamed(QMenu* Menu, const QString& Text) {
  // The first item with this text wins. A missing one is a failure and gives null, which the
  // caller has to check.
  for (QAction* action : Menu->actions())
    if (action->text() == Text) return action;
  ADD_FAILURE() << "no menu item " << Text.toStdString();
  return nullptr;
}

// The tests run the real dialogs over small files in three folders, a test service that names
// those folders, and a presets file. The form states, the history and the uses-clause server
// outlive a test, so they are reset on both sides of it.
class UseUnitsForm : public PascalEditorTest {
protected:
  void SetUp() override {
    PascalEditorTest::SetUp();
    // A stored state would bring back columns, paths and search options of an earlier run, while
    // the tests expect the defaults.
    FinalizeFormStateStore();
    // Units of the history are listed too, so remains of another test would change the expected
    // names.
    HistoryManager().DeleteHistory(UsedUnitsHistoryName.toString());
    // Classes exists as a source here and as a .dcu in the library folder, so the list has to
    // merge the two into one entry.
    Dir.Write(QStringLiteral("project/Classes.pas"), "unit Classes;");
    Dir.Write(QStringLiteral("project/Main.pas"), "unit Main;");
    // An include file is listed for opening but is not offered as a unit to use.
    Dir.Write(QStringLiteral("project/Defines.inc"), "");
    Dir.Write(QStringLiteral("lib/Classes.dcu"), "");
    Dir.Write(QStringLiteral("lib/MyClassesUtil.pas"), "unit MyClassesUtil;");
    // Exists compiled only, so it can be added to a uses clause but not opened.
    Dir.Write(QStringLiteral("lib/SysUtils.dcu"), "");
    Dir.Write(QStringLiteral("lib/Contnrs.pas"), "unit Contnrs;");
    Dir.Write(QStringLiteral("browse/Bar.pas"), "unit Bar;");
    Services = std::make_shared<TTestUseUnitsServices>();
    // Makes Main the module being edited: the use mode leaves it out, while the open mode lists
    // it.
    Services->CurrentModuleName = Dir.File(QStringLiteral("project/Main.pas"));
    Services->Folders = {{uuspProjectPath, Dir.File(QStringLiteral("project"))},
                         {uuspLibraryPath, Dir.File(QStringLiteral("lib"))},
                         {uuspBrowsingPath, Dir.File(QStringLiteral("browse"))}};
    SetUseUnitsServices(Services);
    // The server is dropped before its file is replaced, so the next one created reads the presets
    // written below.
    FinalizeUsesClauseServer();
    QFile::remove(TUsesClauseServer::IniFileName());
    // Opening a file for writing does not create its folder, so the folder is made first.
    QDir().mkpath(QFileInfo(TUsesClauseServer::IniFileName()).absolutePath());
    QFile presets(TUsesClauseServer::IniFileName());
    // A fatal failure in SetUp keeps the test's body from running without presets.
    ASSERT_TRUE(presets.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // "Win" is a preset for the interface and "Lists" one for the implementation. "classes" is in
    // lower case to meet a "Classes" already typed in the preset test. The file is closed when
    // presets goes out of scope, before a test reads it.
    presets.write("[UsesClausePresets]\r\nWin=public=Windows, Classes\r\nLists=private=Contnrs,classes\r\n");
  }
  void TearDown() override {
    // The form goes first, while the server and the services it works with are still there.
    FinalizeUseUnitsForm();
    FinalizeUsesClauseServer();
    QFile::remove(TUsesClauseServer::IniFileName());
    SetUseUnitsServices(nullptr);
    HistoryManager().DeleteHistory(UsedUnitsHistoryName.toString());
    FinalizeFormStateStore();
    PascalEditorTest::TearDown();
  }

  // The use-unit dialog through its hook, driven by Drive; its answer.
  bool RunUse(QString& Modules, bool& IsPublic, const std::function<void(TKyxUseUnitsForm*)>& Drive,
              const QString& Screenshot = {}) {
    bool result = false;
    // The hook blocks while the dialog is open, so its answer is stored from inside the first
    // lambda. Modules and IsPublic go both ways: they fill the edit and the section at the start
    // and take the choice at the end.
    EXPECT_TRUE(RunModal([&] { result = UseUnitDialogHook(Modules, IsPublic); },
                         [&](QWidget* Dialog) {
                           // Drive has to close the dialog itself, by a button or a double click.
                           if (TKyxUseUnitsForm* form = FormOf(Dialog)) Drive(form);
                         },
                         Screenshot));
    return result;
  }
  bool RunOpen(const std::function<void(TKyxUseUnitsForm*)>& Drive, const QString& Screenshot = {}) {
    // As RunUse, but the open mode takes no units and no section; its answer tells whether files
    // were opened.
    bool result = false;
    EXPECT_TRUE(RunModal([&] { result = UseUnitOpenFileHook(); },
                         [&](QWidget* Dialog) {
                           if (TKyxUseUnitsForm* form = FormOf(Dialog)) Drive(form);
                         },
                         Screenshot));
    return result;
  }

  TempDir Dir;
  // Shared with the global services setting, so a test can still change the folders, or read what
  // was opened, after that setting is cleared.
  std::shared_ptr<TTestUseUnitsServices> Services;
};

TEST_F(UseUnitsForm, UseModeTypesWithCompletionAndTheAltKeysChooseTheSection) {
  QString modules;
  bool isPublic = true;
  const bool ok = RunUse(
      modules, isPublic,
      [&](TKyxUseUnitsForm* Form) {
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("Use units"));
        EXPECT_EQ(Form->UnitsLabel()->text(), QStringLiteral("&Units to add"));
        // The list's type is spelled out because the controls are of different classes and have
        // only QWidget in common here.
        for (QWidget* shown : std::initializer_list<QWidget*>{Form->OperationGroup(), Form->AddSelectedButton(),
                                                              Form->OpenFileBtn(), Form->PresetsButton()})
          EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
        EXPECT_EQ(Form->OpenFileBtn()->ModalResult(), mrYes);
        EXPECT_EQ(Form->PresetsButton()->toolTip(), QStringLiteral("Add predefined modules"));
        // Main is the module being edited; Classes shows once, with its source.
        EXPECT_EQ(Shown(Form), (QStringList{QStringLiteral("Bar"), QStringLiteral("Classes"), QStringLiteral("Contnrs"),
                                            QStringLiteral("MyClassesUtil"), QStringLiteral("SysUtils")}));
        // The list is filled, but no item is current until something is typed or chosen.
        EXPECT_EQ(Form->CurrentListBoxIndex(), -1);
        EXPECT_EQ(Form->SelectedFileLabel()->text(), QStringLiteral("Selected file: "));

        QLineEdit* edit = Form->UnitsEdit();
        QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
        EXPECT_FALSE(Form->IsPublic());
        EXPECT_TRUE(Form->ImplementationRadio()->isChecked());
        // Sent to the list this time, the key before to the edit: the section keys work from both.
        QTest::keyClick(Form->UnitList(), Qt::Key_Up, Qt::AltModifier);
        EXPECT_TRUE(Form->IsPublic());
        EXPECT_TRUE(Form->InterfaceRadio()->isChecked());
        EXPECT_EQ(edit->text(), QString()) << "the section keys type nothing";

        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("cla"));
        // The filter finds the letters anywhere in a name and without regard to case, which is why
        // MyClassesUtil stays in the list.
        EXPECT_EQ(Shown(Form), (QStringList{QStringLiteral("Classes"), QStringLiteral("MyClassesUtil")}));
        EXPECT_EQ(edit->text(), QStringLiteral("Classes"));
        // Completion needs a name that begins with the typed text. Three letters were typed, so
        // the remaining four of "Classes" are added and selected, and the next key would replace
        // them.
        EXPECT_EQ(edit->selectedText(), QStringLiteral("sses"));
        EXPECT_EQ(Form->CurrentListBoxIndex(), 0);
        EXPECT_TRUE(Form->SelectedFileLabel()->text().startsWith(QStringLiteral("Selected file: ")));
        // The project's source is taken for Classes, not the .dcu in the library folder.
        EXPECT_TRUE(Form->SelectedFileLabel()->toolTip().endsWith(QStringLiteral("project/Classes.pas")));
        // Backspace takes the completed part away and does not complete again (the typed part
        // took the name's spelling with each completion).
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(edit->text(), QStringLiteral("Cla"));
        EXPECT_EQ(edit->selectedText(), QString());
        QTest::keyClick(edit, Qt::Key_Backspace);
        // Nothing was selected any more, so this Backspace removes a real letter. "Cl" still
        // matches the same two names.
        EXPECT_EQ(edit->text(), QStringLiteral("Cl"));
        EXPECT_EQ(Shown(Form), (QStringList{QStringLiteral("Classes"), QStringLiteral("MyClassesUtil")}));
        // Down moves into the list: the current name differs from the text, so the item stays
        // and the edit takes its name; the next Down moves on.
        QTest::keyClick(edit, Qt::Key_Down);
        EXPECT_EQ(Form->CurrentListBoxIndex(), 0);
        EXPECT_EQ(edit->text(), QStringLiteral("Classes"));
        EXPECT_TRUE(Form->UnitList()->hasFocus());
        // The Down key before moved the focus to the list, so the edit gets it back for the next
        // key.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Down);
        // The text now equals the current name, so this time the key moves on from item 0 to item
        // 1.
        EXPECT_EQ(Form->CurrentListBoxIndex(), 1);
        EXPECT_EQ(edit->text(), QStringLiteral("MyClassesUtil"));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(Form->CurrentListBoxIndex(), 1) << "the last of the two shown";
        // A click on an item puts its name into the edit.
        const QRect first = Form->UnitList()->visualRect(Form->UnitList()->model()->index(0, 0));
        // Item 1 is current before the click, so the changed text can only come from the click on
        // item 0.
        QTest::mouseClick(Form->UnitList()->viewport(), Qt::LeftButton, {}, first.center());
        EXPECT_EQ(edit->text(), QStringLiteral("Classes"));
        Form->OKBtn()->click();
      },
      QStringLiteral("TKyxUseUnitsForm-use"));
  EXPECT_TRUE(ok);
  EXPECT_EQ(modules, QStringLiteral("Classes"));
  EXPECT_TRUE(isPublic);
  // Leaving with OK puts the unit into the history.
  EXPECT_EQ(HistoryManager().GetHistory(UsedUnitsHistoryName.toString()).ToStringList(), QStringList{QStringLiteral("Classes")});
}

TEST_F(UseUnitsForm, AddSelectedJoinsTheSelectedNamesAndClosesWithOk) {
  // This text fills the edit at the start. "Add &Selected" replaces it by the selected names, so
  // "Typed" is not in the result.
  QString modules = QStringLiteral("Typed");
  bool isPublic = false;
  const bool ok = RunUse(modules, isPublic, [](TKyxUseUnitsForm* Form) {
    EXPECT_EQ(Form->UnitsEdit()->text(), QStringLiteral("Typed"));
    EXPECT_TRUE(Form->ImplementationRadio()->isChecked());
    // Named here in the opposite order on purpose of the check below: the names are joined as the
    // list shows them, "Bar, SysUtils".
    SelectNames(Form, {QStringLiteral("SysUtils"), QStringLiteral("Bar")});
    Form->AddSelectedButton()->click();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(modules, QStringLiteral("Bar, SysUtils"));
  EXPECT_FALSE(isPublic);
  // Each unit went to the top of the history: a unit chosen once is listed next time.
  EXPECT_EQ(HistoryManager().GetHistory(UsedUnitsHistoryName.toString()).ToStringList(),
            (QStringList{QStringLiteral("SysUtils"), QStringLiteral("Bar")}));
  // With no folders left the list can only come from the history, and it shows the names sorted
  // although SysUtils is on top there.
  Services->Folders.clear();
  RunUse(modules, isPublic, [](TKyxUseUnitsForm* Form) {
    EXPECT_EQ(Shown(Form), (QStringList{QStringLiteral("Bar"), QStringLiteral("SysUtils")}));
    Form->CancelBtn()->click();
  });
}

TEST_F(UseUnitsForm, OkAndOpenFileRefuseWithTheirMessagesAndOpenFileOpensSources) {
  TCapturedErrors errors;
  QString modules;
  bool isPublic = true;
  const bool ok = RunUse(modules, isPublic, [&](TKyxUseUnitsForm* Form) {
    // Holds nothing but separators and blanks, so no name is left to add and the dialog stays
    // open.
    Form->SetModules(QStringLiteral(", ,"));
    Form->OKBtn()->click();
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(errors.Take(), QStringList{QStringLiteral("No modules to add")});
    // SysUtils has only its .dcu, so there is nothing to open.
    SelectNames(Form, {QStringLiteral("SysUtils")});
    Form->OpenFileBtn()->click();
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(errors.Take(), QStringList{QStringLiteral("No source file(s) selected to open.\r\nNote: .dcu file cannot be opened.")});
    EXPECT_TRUE(Services->Opened.isEmpty());
    // One openable file among the selected is enough: Contnrs is opened, SysUtils is passed over,
    // and the dialog closes.
    SelectNames(Form, {QStringLiteral("SysUtils"), QStringLiteral("Contnrs")});
    Form->OpenFileBtn()->click();
  });
  EXPECT_FALSE(ok) << "opening files adds no unit";
  // The edit still held the separators, but the caller's string is left as it was.
  EXPECT_EQ(modules, QString());
  EXPECT_EQ(Services->Opened, QStringList{Dir.File(QStringLiteral("lib/Contnrs.pas"))});
  EXPECT_TRUE(HistoryManager().GetHistory(UsedUnitsHistoryName.toString()).ToStringList().isEmpty());
}

TEST_F(UseUnitsForm, OpenUnitModeListsFilesAndOpensThem) {
  TCapturedErrors errors;
  const bool opened = RunOpen(
      [&](TKyxUseUnitsForm* Form) {
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("Open Unit"));
        EXPECT_EQ(Form->UnitsLabel()->text(), QStringLiteral("&Unit to open"));
        for (QWidget* hidden : std::initializer_list<QWidget*>{Form->OperationGroup(), Form->AddSelectedButton(),
                                                               Form->OpenFileBtn(), Form->PresetsButton()})
          EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
        EXPECT_EQ(Form->UnitsEdit()->text(), QString());
        // This mode lists files with their extensions. The include file and the current module are
        // in, Classes appears by its source alone, and SysUtils is missing because it has no
        // source.
        EXPECT_EQ(Shown(Form), (QStringList{QStringLiteral("Bar.pas"), QStringLiteral("Classes.pas"), QStringLiteral("Contnrs.pas"),
                                            QStringLiteral("Defines.inc"), QStringLiteral("Main.pas"),
                                            QStringLiteral("MyClassesUtil.pas")}));
        QTest::keyClick(Form->UnitsEdit(), Qt::Key_Down, Qt::AltModifier);
        EXPECT_TRUE(Form->IsPublic()) << "no section in open-unit mode";
        // OK with nothing selected is refused as "Open &File" is, without the note.
        Form->OKBtn()->click();
        EXPECT_TRUE(Form->isVisible());
        EXPECT_EQ(errors.Take(), QStringList{QStringLiteral("No source file(s) selected to open.")});
        QTest::keyClicks(Form->UnitsEdit(), QStringLiteral("defi"));
        // The completion includes the extension, and it also makes the item the chosen one, so the
        // OK below has a file to open.
        EXPECT_EQ(Form->UnitsEdit()->text(), QStringLiteral("Defines.inc"));
        Form->OKBtn()->click();
      },
      QStringLiteral("TKyxUseUnitsForm-open"));
  EXPECT_TRUE(opened);
  EXPECT_EQ(Services->Opened, QStringList{Dir.File(QStringLiteral("project/Defines.inc"))});
}

TEST_F(UseUnitsForm, ADoubleClickClosesWithOkOrOpensInOpenUnitMode) {
  QString modules;
  bool isPublic = true;
  EXPECT_TRUE(RunUse(modules, isPublic, [](TKyxUseUnitsForm* Form) {
    // Row 2 of Bar, Classes, Contnrs, MyClassesUtil, SysUtils is Contnrs.
    const QRect rect = Form->UnitList()->visualRect(Form->UnitList()->model()->index(2, 0));
    DoubleClick(Form->UnitList(), rect.center());
  }));
  EXPECT_EQ(modules, QStringLiteral("Contnrs"));
  EXPECT_TRUE(RunOpen([](TKyxUseUnitsForm* Form) {
    // Row 0 of the open mode's list is Bar.pas.
    const QRect rect = Form->UnitList()->visualRect(Form->UnitList()->model()->index(0, 0));
    DoubleClick(Form->UnitList(), rect.center());
  }));
  EXPECT_EQ(Services->Opened, QStringList{Dir.File(QStringLiteral("browse/Bar.pas"))});
}

TEST_F(UseUnitsForm, AChosenPresetIsAppendedWithItsSectionAndThePreviousReceiverReturns) {
  QStringList outside;
  // A receiver from outside the dialog. The dialog puts its own in this place while it runs and
  // has to give it back at the end.
  UsesClauseServer().SetOnAddUses([&](const QString& Units, bool) { outside << Units; });
  QString modules = QStringLiteral("Classes, SysUtils");
  bool isPublic = true;
  QStringList captions;
  const bool ok = RunUse(modules, isPublic, [&](TKyxUseUnitsForm* Form) {
    // Set up before the click, because the click does not return while the menu is open.
    OnNextPopup([&](QMenu* Menu) {
      for (QAction* action : Menu->actions()) captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
      if (QAction* lists = ActionNamed(Menu, QStringLiteral("Lists"))) {
        EXPECT_EQ(lists->toolTip(), QStringLiteral("@Add to implementation uses|Contnrs,classes"));
        lists->trigger();
      }
      // Triggering an action from code does not close the menu, and the click on the button waits
      // for that.
      Menu->close();
    });
    Form->PresetsButton()->click();
    // The preset is "Contnrs,classes". Classes is in the edit already, in another case, so only
    // Contnrs is appended.
    EXPECT_EQ(Form->UnitsEdit()->text(), QStringLiteral("Classes, SysUtils, Contnrs"));
    // "Lists" is marked private in the presets file, so choosing it switches the section from
    // interface to implementation.
    EXPECT_FALSE(Form->IsPublic());
    Form->OKBtn()->click();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(captions, (QStringList{QStringLiteral("Win"), QStringLiteral("Lists"), QStringLiteral("-"), QStringLiteral("Edit presets...")}));
  EXPECT_EQ(modules, QStringLiteral("Classes, SysUtils, Contnrs"));
  EXPECT_FALSE(isPublic);
  EXPECT_TRUE(outside.isEmpty()) << "the dialog received the preset";
  // Sent after the dialog has closed, so it must arrive at the receiver set at the start.
  UsesClauseServer().DoAddUses(QStringLiteral("After"), true);
  EXPECT_EQ(outside, QStringList{QStringLiteral("After")}) << "the previous receiver is back";
}

TEST_F(UseUnitsForm, TheLayoutsOptionsAndCustomStateAreKeptForTheNextRun) {
  QString modules;
  bool isPublic = true;
  RunUse(modules, isPublic, [&](TKyxUseUnitsForm* Form) {
    // The defaults: one column, with the paths shown.
    EXPECT_TRUE(Form->ColumnAction(1)->isChecked());
    EXPECT_TRUE(Form->ShowPathsAction()->isChecked());
    EXPECT_TRUE(Form->PathsShown());
    const int rowHeight = Form->UnitList()->visualRect(Form->UnitList()->model()->index(0, 0)).height();
    EXPECT_EQ(rowHeight, TKyxUseUnitsForm::ItemHeight(Form->UnitList()->font()));
    // Three columns: the items flow down and on into the next column, a third of the width each.
    Form->resize(Form->width(), 340);
    // The height set above leaves room for more than one row, so items 0 and 1 stand below each
    // other in the first column.
    Form->ColumnAction(3)->trigger();
    EXPECT_EQ(Form->Columns(), 3);
    EXPECT_FALSE(Form->PathsShown()) << "paths show in the one-column layout only";
    QListView* list = Form->UnitList();
    const QRect a = list->visualRect(list->model()->index(0, 0));
    const QRect b = list->visualRect(list->model()->index(1, 0));
    EXPECT_EQ(a.left(), b.left());
    // QRect's bottom is the last row of pixels inside the rectangle, so the next item begins one
    // below it, without a gap.
    EXPECT_EQ(b.top(), a.bottom() + 1);
    // Whole-number division: a viewport 400 wide gives columns of 133.
    EXPECT_EQ(a.width(), list->viewport()->width() / 3);
    SaveScreenshot(Form, QStringLiteral("TKyxUseUnitsForm-threeColumns"));
    Form->ShowPathsAction()->trigger();
    // ShowPaths is the user's setting, PathsShown what the layout makes of it. With three columns
    // PathsShown was false above while the setting was still on.
    EXPECT_FALSE(Form->ShowPaths());

    // The options page: without the library path and with the group's files, the list is
    // built again on returning to the units; the edit's text stays and is filtered again.
    Services->GroupFiles = {Dir.File(QStringLiteral("browse/Bar.pas"))};
    Form->SetModules(QStringLiteral("a"));
    Form->Pages()->setCurrentIndex(1);
    Form->SearchPathBox(uuspLibraryPath)->setChecked(false);
    Form->SearchPathBox(uuspBrowsingPath)->setChecked(false);
    Form->ProjectFilesCombo()->setCurrentIndex(uupfProjectGroup);
    // Going back to the first page is what builds the list again with the changed options.
    Form->Pages()->setCurrentIndex(0);
    EXPECT_EQ(Services->AskedProjectFiles, uupfProjectGroup);
    EXPECT_EQ(Form->UnitsEdit()->text(), QStringLiteral("a"));
    // Filtered by "a": Classes comes from the project folder and Bar from the group's files.
    // MyClassesUtil would match too, but its library folder is switched off, and Main is the
    // module being edited.
    EXPECT_EQ(Shown(Form), (QStringList{QStringLiteral("Bar"), QStringLiteral("Classes")}));
    Form->CancelBtn()->click();
  });
  // The dialog was cancelled, yet its state is stored: layout and options do not depend on OK.
  const TFormState* state = FormStateStore().FindState(QStringLiteral("KyxUseUnitDialog"));
  ASSERT_NE(state, nullptr);
  // Trimmed, so a line end after the last entry does not matter.
  EXPECT_EQ(state->CustomState().trimmed(),
            QStringLiteral("Columns=3\r\nShowPaths=False\r\nSearchPaths=[uuspProjectPath]\r\nProjectFiles=uupfProjectGroup"));

  // A new run reads the stored state back into the controls.
  RunUse(modules, isPublic, [](TKyxUseUnitsForm* Form) {
    EXPECT_EQ(Form->Columns(), 3);
    EXPECT_TRUE(Form->ColumnAction(3)->isChecked());
    EXPECT_FALSE(Form->ShowPaths());
    EXPECT_TRUE(Form->SearchPathBox(uuspProjectPath)->isChecked());
    EXPECT_FALSE(Form->SearchPathBox(uuspLibraryPath)->isChecked());
    EXPECT_EQ(Form->ProjectFiles(), uupfProjectGroup);
    Form->CancelBtn()->click();
  });
  // The open-unit dialog keeps a state of its own, from the defaults.
  RunOpen([](TKyxUseUnitsForm* Form) {
    EXPECT_EQ(Form->StateName(), QStringLiteral("KyxOpenUnitDialog"));
    EXPECT_EQ(Form->Columns(), 1);
    EXPECT_TRUE(Form->ShowPaths());
    Form->CancelBtn()->click();
  });
  EXPECT_NE(FormStateStore().FindState(QStringLiteral("KyxOpenUnitDialog")), nullptr);
}

TEST_F(UseUnitsForm, WithoutServicesTheListIsEmptyAndOpeningDoesNothing) {
  // Only the global setting is cleared. The fixture still holds its service, so Opened can be
  // checked at the end.
  SetUseUnitsServices(nullptr);
  EXPECT_FALSE(RunOpen([](TKyxUseUnitsForm* Form) {
    EXPECT_TRUE(Form->Matches().empty());
    // There is no item to move to, so the key must leave the index at -1.
    QTest::keyClick(Form->UnitsEdit(), Qt::Key_Down);
    EXPECT_EQ(Form->CurrentListBoxIndex(), -1);
    Form->CancelBtn()->click();
  }));
  EXPECT_TRUE(Services->Opened.isEmpty());
}

TEST_F(UseUnitsForm, UseOfTheModuleEditorAddsTheChosenUnitsToTheInterfaceClause) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("usedialog");
  bool asked = false;
  // Wraps the golden run's command, because the dialog it opens would block the run unless
  // something drives it.
  golden.RunCommand = [&](const std::function<void()>& Command) {
    RunModal(Command, [&](QWidget* Dialog) {
      TKyxUseUnitsForm* form = FormOf(Dialog);
      ASSERT_NE(form, nullptr);
      // Set only once the right dialog has appeared, so the check at the end fails if the command
      // ran without asking.
      asked = true;
      EXPECT_TRUE(form->IsPublic()) << "the cursor above the implementation presets the interface";
      SelectNames(form, {QStringLiteral("Classes"), QStringLiteral("Contnrs")});
      form->AddSelectedButton()->click();
    });
  };
  golden.Command = [](TTextModuleLink& Link) {
    // The command installs the server before the form, whose hook UseModule then finds.
    InitializeUsesClauseServer();
    InitializeUseUnitsForm();
    Link.EditorInterface()->SetCursor(3, 0);
    // A cast to a reference throws std::bad_cast if the link's editor is of another class, so a
    // wrong editor fails at this point.
    dynamic_cast<TPascalModuleEditor&>(*Link.Editor()).UseModule(nullptr);
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("usesformat/use.pas"), golden));
  EXPECT_TRUE(asked);
  // Called here to check its effect; TearDown calls it once more, so a second call must do no
  // harm.
  FinalizeUseUnitsForm();
  EXPECT_FALSE(UsesClauseServer().AddUsesDialogHook()) << "the shutdown takes the hook out";
}

}  // namespace
}  // namespace kyx::test
