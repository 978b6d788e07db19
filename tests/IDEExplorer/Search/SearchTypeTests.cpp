// The locate-type dialog over a known-modules fixture in the stand-in IDE: the sorted and
// filtered list, the keys into it, opening the declaring unit, and the refusals.
#include "IDEExplorer/DelphiIDE/TopModuleTrackerTestSupport.h"

#include "Caches/KnownModules.h"
#include "Caches/ModuleTypeRefs.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/KyxAnalysisSubsystem.h"
#include "IDEExplorer/Search/SearchTypeFrm.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Windows/Registry.h"
#include "Controls/Kyx.SearchBars.h"
#include "World/AppExceptions.h"

#include "support/gui/GuiTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QStyleOptionViewItem>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

namespace kyx::test {
namespace {

// The names in list order. Equal names from different units stay as separate entries.
QStringList Names(const TSearchTypeMatcher& Matches) {
  QStringList names;
  for (int i = 0; i < Matches.MatchCount(); ++i) names << Matches.MatchName(i);
  return names;
}

// Three small units on disk, parsed and entered in the known-modules cache, are all the types the
// dialog can find. Errors collects the text of exceptions that reach the application handler, so a
// refusal can be checked without a message window.
class SearchTypeTest : public TopModuleTrackerTestBase {
 protected:
  void SetUp() override {
    TopModuleTrackerTestBase::SetUp();
    // The order in which the units are added matters: Lists comes before MoreLists, and the test
    // of equal names expects their two TList rows in that order.
    ListsFile = AddKnownUnit(QStringLiteral("Lists"),
                             "  TList = class\r\n  end;\r\n\r\n  TObjectList = class(TList)\r\n  end;\r\n\r\n"
                             "  IListable = interface\r\n  end;\r\n");
    StringsFile = AddKnownUnit(QStringLiteral("Strings"),
                               "  TStrings = class\r\n  end;\r\n\r\n  TStringList = class(TStrings)\r\n  end;\r\n\r\n"
                               "  Tabc = class\r\n  end;\r\n");
    DupFile = AddKnownUnit(QStringLiteral("MoreLists"), "  TList = class\r\n  end;\r\n");
    // The handler captures this fixture, so TearDown must put the previous one back before the
    // fixture is gone. An exception of another class than Exception has just what() to offer,
    // which is converted from the local encoding.
    FPrevious = SetApplicationExceptionHandler([this](const std::exception& E) {
      const auto* e = dynamic_cast<const Exception*>(&E);
      Errors << (e ? e->Message() : QString::fromLocal8Bit(E.what()));
    });
  }
  void TearDown() override {
    SetApplicationExceptionHandler(FPrevious);
    TopModuleTrackerTestBase::TearDown();
  }

  // A unit file declaring the types (lines 5 on), known to the known-modules cache.
  QString AddKnownUnit(const QString& Name, const char* Types) {
    const QByteArray text = "unit " + Name.toUtf8() + ";\r\n\r\ninterface\r\n\r\ntype\r\n" + QByteArray(Types) +
                            "\r\nimplementation\r\n\r\nend.\r\n";
    const QString file = Dir.Write(Name + QStringLiteral(".pas"), text);
    TModuleInfo* info = Cache()->ReferToModuleInfo(file);
    EXPECT_TRUE(info && info->ForceSynchronization());
    // The expectation above doesn't stop the helper, so the pointer is tested again before the
    // module is dereferenced.
    if (info) KnownModulesCache->AddModule(file, *info->Module());
    return file;
  }
  // Picks the row through the list's model, where row i is match i. Of equal names it takes the
  // first, so "TList" means the one in Lists. A name that isn't listed fails the test and leaves
  // the selection alone.
  void SelectName(TSearchTypeForm& Form, const QString& Name) {
    for (int i = 0; i < Form.Matches().MatchCount(); ++i)
      if (Form.Matches().MatchName(i) == Name) {
        Form.ListBox()->setCurrentIndex(Form.ListBox()->model()->index(i, 0));
        return;
      }
    ADD_FAILURE() << "no row " << Name.toStdString();
  }

  QString ListsFile;
  QString StringsFile;
  QString DupFile;
  QStringList Errors;
  TExceptionEvent FPrevious;
};

// Tabc is there for the sort order: by character code its small a would put it behind TStrings,
// while without regard to case it comes before TList.
TEST_F(SearchTypeTest, AnEmptyTextListsEveryClassLikeTypeSortedWithoutRegardToCase) {
  TSearchTypeForm form;
  form.Init();
  form.SetLanguage(lanPascal);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Open Module containing Type"));
  EXPECT_EQ(Names(form.Matches()),
            QStringList({"IListable", "Tabc", "TList", "TList", "TObjectList", "TStringList", "TStrings"}));
  // The two TList rows keep the order their modules were loaded in.
  EXPECT_EQ(form.Matches().Match(2)->ModuleName(), ListsFile);
  EXPECT_EQ(form.Matches().Match(3)->ModuleName(), DupFile);
  EXPECT_EQ(form.ListBox()->model()->rowCount(), 7);
  // Blanks must count as no text; taken literally they would match none of the names.
  form.TypeEdit()->setText(QStringLiteral("  "));
  EXPECT_EQ(form.Matches().MatchCount(), 7) << "blanks list everything";
  // Rows are the font's height plus 2, drawn by the list's delegate (no item widgets).
  auto* delegate = qobject_cast<TSearchTypeDelegate*>(form.ListBox()->itemDelegate());
  ASSERT_NE(delegate, nullptr);
  QStyleOptionViewItem option;
  option.font = form.ListBox()->font();
  EXPECT_EQ(delegate->sizeHint(option, form.ListBox()->model()->index(0, 0)).height(),
            QFontMetrics(option.font).height() + 2);
  // Row 2 is the first TList. The file path is what tells it from the row below, which has the
  // same name.
  EXPECT_EQ(form.ListBox()->model()->data(form.ListBox()->model()->index(2, 0), TSearchTypeModel::ModuleRole).toString(),
            ListsFile);
}

// Each text must give the same rows whatever the text before it was, whether the list has to
// shrink, grow or change altogether.
TEST_F(SearchTypeTest, TypingFiltersBySubstringIgnoringCase) {
  TSearchTypeForm form;
  form.Init();
  form.SetLanguage(lanPascal);
  struct TCase {
    const char* Text;
    QStringList Expected;
  } cases[] = {
      {"list", {"IListable", "TList", "TList", "TObjectList", "TStringList"}},
      {"LIST", {"IListable", "TList", "TList", "TObjectList", "TStringList"}},
      {"stringl", {"TStringList"}},
      {"strings", {"TStrings"}},
      {"str", {"TStringList", "TStrings"}},
      {"zz", {}},
      {"", {"IListable", "Tabc", "TList", "TList", "TObjectList", "TStringList", "TStrings"}},
      {"abc", {"Tabc"}},
  };
  // Each text extends or replaces the one before: the filter must not keep stale rows.
  for (const TCase& c : cases) {
    // From "strings" to "str" the list has to grow again, and from "zz" to the empty text it goes
    // from nothing to all seven. Narrowing the previous result alone would fail at both steps.
    form.TypeEdit()->setText(QString::fromLatin1(c.Text));
    EXPECT_EQ(Names(form.Matches()), c.Expected) << c.Text;
    // The matches and the list's model are checked separately, since the model must follow every
    // change of the matches.
    EXPECT_EQ(form.ListBox()->model()->rowCount(), c.Expected.size());
  }
  // Typed key by key, as the user does.
  form.TypeEdit()->clear();
  QTest::keyClicks(form.TypeEdit(), QStringLiteral("objectl"));
  EXPECT_EQ(Names(form.Matches()), QStringList({"TObjectList"}));
}

// The keys are sent to the edit, and the list must take the focus and have a row selected
// afterwards.
TEST_F(SearchTypeTest, ArrowKeysAndCtrlEndMoveIntoTheList) {
  TSearchTypeForm form;
  form.Init();
  form.SetLanguage(lanPascal);
  form.show();
  // The focus checks need a window that is really on screen and active.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.activateWindow();
  form.TypeEdit()->setFocus();
  QApplication::processEvents();
  QTest::keyClick(form.TypeEdit(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_TRUE(form.ListBox()->hasFocus());
  // Asserted because the type is read through this pointer on the next line.
  ASSERT_NE(form.SelectedTypeRef(), nullptr);
  EXPECT_EQ(form.SelectedTypeRef()->TypeName(), QStringLiteral("TStrings")) << "Ctrl+End: the last row";
  form.TypeEdit()->setFocus();
  QTest::keyClick(form.TypeEdit(), Qt::Key_Down);
  EXPECT_TRUE(form.ListBox()->hasFocus());
  EXPECT_EQ(form.SelectedTypeRef()->TypeName(), QStringLiteral("TStrings")) << "a selection stays";
  // TStrings doesn't contain "list", so the new text takes the selected row away. F4 then finds no
  // selection and starts at the first row.
  form.TypeEdit()->setText(QStringLiteral("list"));
  form.TypeEdit()->setFocus();
  QTest::keyClick(form.TypeEdit(), Qt::Key_F4);
  EXPECT_TRUE(form.ListBox()->hasFocus());
  EXPECT_EQ(form.SelectedTypeRef()->TypeName(), QStringLiteral("IListable")) << "the first row";
  form.close();
}

// Runs the whole way through the subsystem. The first function opens the modal dialog and waits in
// it; the second drives the dialog from inside and ends it with the OK button, after which the
// first returns its result.
TEST_F(SearchTypeTest, OkOpensTheDeclaringUnitWithTheTypesLineAtTheTop) {
  const auto Active = OpenSettled();
  bool Opened = false;
  const bool Ran = RunModal(
      [&] { Opened = TKyxAnalysisSubsystem().LocateTypeDialog(lanPascal); },
      [&](QWidget* Dialog) {
        auto* form = qobject_cast<TSearchTypeForm*>(Dialog);
        ASSERT_NE(form, nullptr);
        QTest::keyClicks(form->TypeEdit(), QStringLiteral("list"));
        // The Down key in the edit selects row 0, and four more in the list lead to row 4. For
        // "list" the rows are IListable, TList, TList, TObjectList and TStringList.
        QTest::keyClick(form->TypeEdit(), Qt::Key_Down);
        QTest::keyClick(form->ListBox(), Qt::Key_Down);
        QTest::keyClick(form->ListBox(), Qt::Key_Down);
        QTest::keyClick(form->ListBox(), Qt::Key_Down);
        QTest::keyClick(form->ListBox(), Qt::Key_Down);
        ASSERT_EQ(form->SelectedTypeRef()->TypeName(), QStringLiteral("TStringList"));
        form->resize(560, 300);
        QApplication::processEvents();
        SaveScreenshot(form, QStringLiteral("TSearchTypeForm-list"));
        form->OkButton()->click();
      });
  ASSERT_TRUE(Ran);
  EXPECT_TRUE(Opened);
  TKyxModuleLink* Link = TopModuleTracker()->ModuleLink();
  // Compared without regard to case, as Windows file names are.
  EXPECT_EQ(Link->GetModuleID().compare(StringsFile, Qt::CaseInsensitive), 0) << Link->GetModuleID().toStdString();
  int Line = -1;
  int Column = -1;
  ASSERT_TRUE(Link->EditorInterface()->GetCursorPos(Line, Column));
  // This line is the one from the fixture's layout: five lines of unit heading, then three for
  // TStrings and the blank line. The column follows from the two blanks before the name.
  EXPECT_EQ(Line, 8) << "TStringList stands on line 8 (from 0)";
  EXPECT_EQ(Column, 2);
  const auto Buffer = ToolsAPIUtils().GetModuleServices()->FindModule(StringsFile);
  ASSERT_TRUE(Buffer);
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('|')).toStdString();
}

// Refusing is done by an exception that ends up in the application handler. The click itself
// returns normally and the dialog can be used again.
TEST_F(SearchTypeTest, OkWithoutASelectionIsRefusedAndTheDialogStaysOpen) {
  TSearchTypeForm form;
  form.Init();
  form.SetLanguage(lanPascal);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // Stays at -1 until the dialog reports a result, so the value also shows that no finish was
  // signalled.
  int finished = -1;
  QObject::connect(&form, &QDialog::finished, [&](int Result) { finished = Result; });
  form.OkButton()->click();
  EXPECT_EQ(Errors, QStringList{QStringLiteral("No module selected to open")});
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(finished, -1);
  SelectName(form, QStringLiteral("TList"));
  form.OkButton()->click();
  EXPECT_EQ(finished, int(mrOk));
  // Still the one message from the first click, so the accepted click raised nothing.
  EXPECT_EQ(Errors.size(), 1);
}

// The cache was filled while the file existed, so the type is still listed and can be selected
// after the file is gone. Opening it must then leave the active module as it was and raise no
// error.
TEST_F(SearchTypeTest, ATypeWhoseFileVanishedOpensNothing) {
  const auto Active = OpenSettled();
  const QString activeModule = TopModuleTracker()->ModuleLink()->GetModuleID();
  ASSERT_TRUE(QFile::remove(StringsFile));
  TSearchTypeForm form;
  form.Init();
  form.SetLanguage(lanPascal);
  SelectName(form, QStringLiteral("TStringList"));
  ASSERT_NE(form.SelectedTypeRef(), nullptr);
  form.OpenSelectedModule();
  EXPECT_EQ(TopModuleTracker()->ModuleLink()->GetModuleID(), activeModule);
  EXPECT_TRUE(Errors.isEmpty());
}

// This fixture doesn't create the search bar options, so the test makes them itself and takes them
// away again to check the case without them.
TEST_F(SearchTypeTest, TheAnalysisSubsystemKeepsTheSearchBarOptionsInItsRow) {
  InitializeSearchBars();
  TKyxAnalysisSubsystem analysis;
  TRegistry R;
  ASSERT_TRUE(R.OpenKey(QStringLiteral("Software\\KyxTest\\SearchBar"), true));
  SearchBarOptions()->SetCaseSensitive(true);
  SearchBarOptions()->SetSubStrings(false);
  analysis.SaveSearchBarOptions(R);
  // Both options are turned to the opposite of what was saved. Without that, a load that did
  // nothing would pass as well.
  SearchBarOptions()->SetCaseSensitive(false);
  SearchBarOptions()->SetSubStrings(true);
  analysis.LoadSearchBarOptions(R);
  EXPECT_TRUE(SearchBarOptions()->CaseSensitive());
  EXPECT_FALSE(SearchBarOptions()->SubStrings());
  // Booleans are kept in the registry as text, so the stored form is checked too and not just the
  // round trip.
  EXPECT_EQ(R.ReadString(QStringLiteral("CaseSensitive")), QStringLiteral("True"));
  FinalizeSearchBars();
  // Without the options both ends do nothing.
  EXPECT_NO_THROW(analysis.SaveSearchBarOptions(R));
  EXPECT_NO_THROW(analysis.LoadSearchBarOptions(R));
}

}  // namespace
}  // namespace kyx::test
