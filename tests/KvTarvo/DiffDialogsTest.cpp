// The viewer's entity selection dialog on fixture units parsed with the Delphi explorer, and the
// "Custom Difference" dialog: file checks, histories, browsing, drops and the settings.
#include "Diff/DiffModel.h"
#include "Diff/StrDiff.h"
#include "Engine/CodeItems.h"
#include "Engine/CodePreferences.h"
#include "Engine/ModuleItems.h"
#include "Engine/SourceLanguages.h"
#include "KvTarvo/CustDiffFrm.h"
#include "KvTarvo/SelRefFrm.h"
#include "KvTarvo/Tarvo.Images.DM.h"
#include "Parser/DelphiExplorers.h"
#include "Parser/ParserStartup.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/Dialogs.h"
#include "World/AppExceptions.h"
#include "KvTarvoTestSupport.h"
#include "World/FormStates.h"
#include "World/Kyx.HistoryManager.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"
#include "support/TestStrings.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <memory>
#include <ostream>

using namespace kyx;
using namespace kyx::test;

namespace {

// An unreadable fixture gives an empty string, so a missing file shows up as an empty module and
// failed captions in the test, not as an error here.
QString ReadFixture(const QString& Name) {
  QFile file(TestDataDir() + QStringLiteral("/diff/") + Name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// Captions come in tree order, so comparing the result with a list checks the sorting as well as
// the presence of the nodes.
QStringList TopCaptions(const QTreeWidget* Tree) {
  QStringList result;
  for (int i = 0; i < Tree->topLevelItemCount(); ++i) result << Tree->topLevelItem(i)->text(0);
  return result;
}

// The match is exact and case-sensitive, and the first hit wins. Several tests dereference the
// result at once, so they must pass a caption that an earlier check or the fixture guarantees.
QTreeWidgetItem* TopNode(const QTreeWidget* Tree, const QString& Caption) {
  for (int i = 0; i < Tree->topLevelItemCount(); ++i)
    if (Tree->topLevelItem(i)->text(0) == Caption) return Tree->topLevelItem(i);
  return nullptr;
}

// The captions of the children of the top-level node Caption, after expanding it.
QStringList ChildCaptions(const QTreeWidget* Tree, const QString& Caption) {
  QTreeWidgetItem* node = TopNode(Tree, Caption);
  // The marker keeps a missing node apart from a node without children. The filter test expects an
  // empty list for its first case, which a missing node would otherwise satisfy.
  if (!node) return {QStringLiteral("<no node>")};
  // Class nodes are filled on expansion. Counting the children of a collapsed, untouched node
  // would give 0 whatever the filter lets through.
  node->setExpanded(true);
  QStringList result;
  for (int i = 0; i < node->childCount(); ++i) result << node->child(i)->text(0);
  return result;
}

// A caption that is not in the list changes nothing and reports nothing, so a misspelt entry shows
// up only in the expectations that follow.
void SetChecked(QListWidget* List, const QString& Caption, bool Checked) {
  for (int i = 0; i < List->count(); ++i)
    if (List->item(i)->text() == Caption) List->item(i)->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
}

// False stands for an unchecked entry and also for a caption that the list does not hold.
bool IsChecked(const QListWidget* List, const QString& Caption) {
  for (int i = 0; i < List->count(); ++i)
    if (List->item(i)->text() == Caption) return List->item(i)->checkState() == Qt::Checked;
  return false;
}

// Searches depth first, testing an item before its children, and returns the first match or null.
// Name is the simple name, not the path: the nested class is found as "TInner", although the
// dialog shows it as "TOuter.TInner".
TCodeItem* FindItem(TCodeItem* Item, TCodeItemKind Kind, const QString& Name) {
  if (Item->Kind() == Kind && Item->Name() == Name) return Item;
  for (int i = 0; i < Item->ChildCount(); ++i)
    if (TCodeItem* found = FindItem(Item->Children(i), Kind, Name)) return found;
  return nullptr;
}

// A language that is not the Pascal language (the one language object the code model knows).
class TOtherLanguage : public TPascalLanguage {
public:
  // Construction and Initialize are two steps, and both are done here so that callers get a ready
  // language. The caller keeps ownership: SetLanguage is given a bare pointer, so the language has
  // to outlive the module that uses it.
  static std::unique_ptr<TOtherLanguage> Create() {
    std::unique_ptr<TOtherLanguage> language(new TOtherLanguage());
    language->Initialize();
    return language;
  }
};

// Sets up what both dialogs need: the parser, the images and empty histories. The language mode
// and the history manager are global to the process, so SetUp puts them into a known state instead
// of relying on what an earlier test left. CustomDiffTest builds on this fixture.
class DiffDialogsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The mode is fixed before the parser starts, so the fixture units are parsed under the same
    // Delphi version whatever ran before.
    DelphiLanguageMode.store(dlmDelphi12Win32);
    InitializeParser();
    FImages = std::make_unique<TImagesDM>();
    // Cleared here and again in TearDown, because the Custom Difference tests count history
    // entries and expect exactly 0 or 1 of them.
    HistoryManager().Clear();
  }
  void TearDown() override {
    // The explorer and its module go while the parser is still initialised; FinalizeParser comes
    // after them, the reverse of SetUp.
    Explorer.reset();
    FImages.reset();
    HistoryManager().Clear();
    FinalizeParser();
    FreePreferences();
  }

  // Replaces the previous explorer. The returned module comes from that explorer, so a pointer
  // from an earlier call must not be used after the next one.
  TModuleItem* Parse(const QString& FixtureName) {
    Explorer = TDelphiModuleExplorer::Create();
    Explorer->Refresh(ReadFixture(FixtureName));
    return Explorer->Module();
  }

  // A selection dialog on the module, prepared as Execute does, shown.
  std::unique_ptr<TKvTarvoSelectEntityForm> MakeForm() {
    // Only creates the form. The module and the bookmark arrive later through Execute, which
    // RunSelect calls, so Filter and SetFilter can be used on the form before it has a module.
    return std::unique_ptr<TKvTarvoSelectEntityForm>(TBaseForm::Create<TKvTarvoSelectEntityForm>());
  }

  // Holds the parsed module for the length of the test; the tests themselves keep bare pointers
  // into it.
  std::unique_ptr<TDelphiModuleExplorer> Explorer;
  std::unique_ptr<TImagesDM> FImages;
};

// Runs Execute of Form for Module and Mark, handing the open dialog to Drive.
bool RunSelect(TKvTarvoSelectEntityForm& Form, TModuleItem* Module, TDiffBookMark& Mark,
               const std::function<void(TKvTarvoSelectEntityForm&)>& Drive) {
  // Drive has to close the dialog, by reject, a button or a key, because Execute returns when the
  // modal loop ends. Mark goes in as the initial selection and comes back as the chosen entity.
  bool result = false;
  const bool ran = RunModal([&] { result = Form.Execute(Module, Mark); },
                            [&](QWidget*) { Drive(Form); });
  // Checked apart from the result of Execute: the expectations of a test sit inside Drive and
  // would prove nothing if the modal run had not taken place.
  EXPECT_TRUE(ran);
  return result;
}

}  // namespace

// --- the tree --------------------------------------------------------------------------------

TEST_F(DiffDialogsTest, ClassNodesAreTopLevelByClassNamePathWithModuleProcedures) {
  TModuleItem* module = Parse(QStringLiteral("SelectEntity.pas"));
  auto form = MakeForm();
  TDiffBookMark mark;
  RunSelect(*form, module, mark, [](TKvTarvoSelectEntityForm& F) {
    QTreeWidget* tree = F.TreeView();
    EXPECT_EQ(TopCaptions(tree), (QStringList{QStringLiteral("module procedures"), QStringLiteral("TOuter"),
                                              QStringLiteral("TOuter.TInner"), QStringLiteral("TPoint2")}));
    // Unfilled class nodes show an expand indicator.
    EXPECT_EQ(TopNode(tree, QStringLiteral("TOuter"))->childCount(), 0);
    // This check and the one before it must precede ChildCaptions, which expands the node and
    // thereby fills it. By default Qt draws no expand arrow on an item without children, so the
    // policy has to be set explicitly for nodes filled late.
    EXPECT_EQ(TopNode(tree, QStringLiteral("TOuter"))->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    // Default filter: nested types and methods; the nested class is never under its outer class.
    EXPECT_EQ(ChildCaptions(tree, QStringLiteral("TOuter")),
              (QStringList{QStringLiteral("Foo(const A: Integer)"), QStringLiteral("GetItem(Index: Integer)"),
                           QStringLiteral("THandler"), QStringLiteral("TMode"), QStringLiteral("TSize")}));
    // Routines once each (the implementation of a declared one is left out), with "()".
    EXPECT_EQ(ChildCaptions(tree, QStringLiteral("module procedures")),
              (QStringList{QStringLiteral("Helper(N: Integer)"), QStringLiteral("Local()")}));
    F.reject();
  });
}

// One form is executed twice with different modules, so the second run also shows that the tree of
// the first does not linger. SelectEntity.pas has procedures, hence the missing node in the second
// run can only come from the language.
TEST_F(DiffDialogsTest, NoModuleProceduresNodeWithoutProceduresOrForAnotherLanguage) {
  auto form = MakeForm();
  TDiffBookMark mark;
  TModuleItem* module = Parse(QStringLiteral("NoProcs.pas"));
  RunSelect(*form, module, mark, [](TKvTarvoSelectEntityForm& F) {
    EXPECT_EQ(TopCaptions(F.TreeView()), QStringList{QStringLiteral("TOnly")});
    F.reject();
  });
  const std::unique_ptr<TOtherLanguage> other = TOtherLanguage::Create();
  module = Parse(QStringLiteral("SelectEntity.pas"));
  module->SetLanguage(other.get());
  // If the replaced language still counted as Pascal, the captions below would fail for a reason
  // that has nothing to do with the dialog.
  ASSERT_FALSE(module->Language()->IsPascal());
  RunSelect(*form, module, mark, [](TKvTarvoSelectEntityForm& F) {
    EXPECT_EQ(TopCaptions(F.TreeView()),
              (QStringList{QStringLiteral("TOuter"), QStringLiteral("TOuter.TInner"), QStringLiteral("TPoint2")}));
    F.reject();
  });
  // The module points to the language without owning it, and "other" is destroyed at the end of
  // this function, before the form and long before TearDown. Form and explorer are therefore
  // released here, while the language still exists.
  form.reset();
  Explorer.reset();
}

TEST_F(DiffDialogsTest, FilterEntriesAndTheirEffect) {
  TModuleItem* module = Parse(QStringLiteral("SelectEntity.pas"));
  auto form = MakeForm();
  // Read before Execute, so this is the starting mask of a new form. The tree test shows its
  // effect: nested types and methods pass, fields, properties and events do not.
  EXPECT_EQ(form->Filter(), 0x04004000u);
  QStringList captions;
  for (int i = 0; i < form->MemberFilter()->count(); ++i) captions << form->MemberFilter()->item(i)->text();
  EXPECT_EQ(captions, (QStringList{QStringLiteral("Nested Types"), QStringLiteral("Fields"), QStringLiteral("Methods"),
                                   QStringLiteral("Properties"), QStringLiteral("Events")}));
  struct TCase {
    QStringList Checked;
    QStringList Children;
  };
  // Checking one entry at a time shows that the groups do not overlap: OnChange appears under
  // Events and not under Properties, while its field FOnChange appears under Fields. Methods alone
  // is left to the tree test.
  const TCase cases[] = {
      {{}, {}},
      {{QStringLiteral("Nested Types")}, {QStringLiteral("THandler"), QStringLiteral("TMode"), QStringLiteral("TSize")}},
      {{QStringLiteral("Fields")}, {QStringLiteral("FCount"), QStringLiteral("FOnChange")}},
      {{QStringLiteral("Properties")}, {QStringLiteral("Count"), QStringLiteral("Items[Index: Integer]")}},
      {{QStringLiteral("Events")}, {QStringLiteral("OnChange")}},
  };
  TDiffBookMark mark;
  RunSelect(*form, module, mark, [&](TKvTarvoSelectEntityForm& F) {
    for (const TCase& c : cases) {
      // The whole list is set for each case, so no case inherits entries from the one before.
      // ChildCaptions then looks the node up again, since a filter change rebuilds the tree and
      // old item pointers cannot be kept.
      for (const QString& entry : captions) SetChecked(F.MemberFilter(), entry, c.Checked.contains(entry));
      EXPECT_EQ(ChildCaptions(F.TreeView(), QStringLiteral("TOuter")), c.Children) << c.Checked.join(u',').toStdString();
      // Nested classes are never members, whatever is checked.
      EXPECT_TRUE(TopNode(F.TreeView(), QStringLiteral("TOuter.TInner")));
    }
    F.reject();
  });
}

TEST_F(DiffDialogsTest, BookmarkKindWidensTheFilterAndIsSelected) {
  TModuleItem* module = Parse(QStringLiteral("SelectEntity.pas"));
  auto form = MakeForm();
  // Properties must start unchecked, or finding the entry checked after Execute would say nothing
  // about the bookmark.
  ASSERT_FALSE(IsChecked(form->MemberFilter(), QStringLiteral("Properties")));
  TDiffBookMark mark(FindItem(module, ckProperty, QStringLiteral("Items")));
  RunSelect(*form, module, mark, [](TKvTarvoSelectEntityForm& F) {
    EXPECT_TRUE(IsChecked(F.MemberFilter(), QStringLiteral("Properties")));
    // Methods stays checked: the kind of the bookmark is added to the filter and does not replace
    // it.
    EXPECT_TRUE(IsChecked(F.MemberFilter(), QStringLiteral("Methods")));
    ASSERT_TRUE(F.TreeView()->currentItem());
    EXPECT_EQ(F.TreeView()->currentItem()->text(0), QStringLiteral("Items[Index: Integer]"));
    // The class has to be expanded for the property to be selectable, because its children exist
    // only after expansion.
    EXPECT_TRUE(TopNode(F.TreeView(), QStringLiteral("TOuter"))->isExpanded());
    F.reject();
  });
  // A type bookmark checks "Nested Types".
  form->SetFilter(0);
  // Looked up by name alone because its kind may be ckEnum or ckUnhandledType, and both have to
  // count as a nested type. The filter was set to 0 just before, so the checked entry can come
  // only from the bookmark.
  TCodeItem* nestedType = FindNamed(module, QStringLiteral("TMode"));
  ASSERT_TRUE(nestedType);
  EXPECT_TRUE(nestedType->Kind() == ckEnum || nestedType->Kind() == ckUnhandledType);
  TDiffBookMark typeMark(nestedType);
  RunSelect(*form, module, typeMark, [](TKvTarvoSelectEntityForm& F) {
    EXPECT_TRUE(IsChecked(F.MemberFilter(), QStringLiteral("Nested Types")));
    ASSERT_TRUE(F.TreeView()->currentItem());
    EXPECT_EQ(F.TreeView()->currentItem()->text(0), QStringLiteral("TMode"));
    F.reject();
  });
}

TEST_F(DiffDialogsTest, HiddenEntitySelectsItsParent) {
  TModuleItem* module = Parse(QStringLiteral("SelectEntity.pas"));
  auto form = MakeForm();
  TDiffBookMark mark;
  RunSelect(*form, module, mark, [&](TKvTarvoSelectEntityForm& F) {
    // FCount is a field and fields are filtered out by default. SelectItem leaves the filter
    // alone, unlike a bookmark handed to Execute, and falls back to the class that contains the
    // field.
    F.SelectItem(FindItem(module, ckField, QStringLiteral("FCount")));
    EXPECT_EQ(F.SelectedEntity(), FindItem(module, ckClass, QStringLiteral("TOuter")));
    // Local sits in the module procedures group, not under a class, so this covers the other way
    // down the tree. The item is named "Local" and the parentheses belong to the caption.
    F.SelectItem(FindItem(module, ckProcedure, QStringLiteral("Local")));
    ASSERT_TRUE(F.TreeView()->currentItem());
    EXPECT_EQ(F.TreeView()->currentItem()->text(0), QStringLiteral("Local()"));
    F.reject();
  });
}

TEST_F(DiffDialogsTest, ChangedFilterRebuildsAndKeepsTheSelection) {
  TModuleItem* module = Parse(QStringLiteral("SelectEntity.pas"));
  auto form = MakeForm();
  TDiffBookMark mark(FindItem(module, ckMethod, QStringLiteral("Foo")));
  RunSelect(*form, module, mark, [&](TKvTarvoSelectEntityForm& F) {
    // Changing an entry while the dialog is open rebuilds the tree at once; no button is involved.
    SetChecked(F.MemberFilter(), QStringLiteral("Fields"), true);
    // Fields adds 0x02000000 to the starting mask: 0x04004000 + 0x02000000 = 0x06004000. The bits
    // for nested types and methods stay set.
    EXPECT_EQ(F.Filter(), 0x06004000u);
    // Compared through the entity and not through the tree item, since the rebuild creates new
    // items and the selection has to be found again among them.
    EXPECT_EQ(F.SelectedEntity(), FindItem(module, ckMethod, QStringLiteral("Foo")));
    EXPECT_TRUE(ChildCaptions(F.TreeView(), QStringLiteral("TOuter")).contains(QStringLiteral("FCount")));
    F.reject();
  });
}

// --- keys and closing --------------------------------------------------------------------------

TEST_F(DiffDialogsTest, SpaceOnAClassNodeClosesWithJustSelect) {
  TModuleItem* module = Parse(QStringLiteral("SelectEntity.pas"));
  auto form = MakeForm();
  TDiffBookMark mark;
  const bool result = RunSelect(*form, module, mark, [](TKvTarvoSelectEntityForm& F) {
    // The nested class is chosen on purpose: its caption is a path, so the checks below can tell
    // the path from the simple name.
    F.TreeView()->setCurrentItem(TopNode(F.TreeView(), QStringLiteral("TOuter.TInner")));
    QTest::keyClick(F.TreeView(), Qt::Key_Space);
  });
  EXPECT_TRUE(result);
  // Closing the dialog stores its window state under the class name of the form.
  EXPECT_TRUE(FormStateStore().FindState(QStringLiteral("TKvTarvoSelectEntityForm")));
  EXPECT_EQ(form->result(), mrOk);
  EXPECT_EQ(mark.Kind(), ckClass);
  EXPECT_EQ(mark.DisplayName(), QStringLiteral("TOuter.TInner"));
  // Find has to lead back to the very item in the module, not just to one with the same caption.
  // The display name is "TOuter.TInner" while the item itself is named "TInner".
  EXPECT_EQ(mark.Find(module), FindItem(module, ckClass, QStringLiteral("TInner")));
}

TEST_F(DiffDialogsTest, SelectAndRefreshGivesRefresh) {
  TModuleItem* module = Parse(QStringLiteral("SelectEntity.pas"));
  TDiffBookMark mark(FindItem(module, ckMethod, QStringLiteral("Foo")));
  struct TCase {
    const char* Button;
    bool Result;
    bool Refresh;
  };
  for (const TCase& c : {TCase{"btnYes", true, true}, TCase{"btnOK", true, false}, TCase{"btnCancel", false, false}}) {
    // Both variables start at the opposite of what is expected, so a call that leaves one
    // untouched fails. For btnYes both start false and must turn true; for btnCancel both start
    // true and must turn false.
    bool refresh = !c.Refresh;
    bool result = !c.Result;
    // SelectEntity creates the dialog itself, so the test has no form object and reaches the
    // buttons by their object names through the widget that RunModal hands over.
    RunModal([&] { result = TKvTarvoSelectEntityForm::SelectEntity(module, mark, nullptr, refresh); },
             [&](QWidget* Dialog) { QTest::mouseClick(Dialog->findChild<QPushButton*>(c.Button), Qt::LeftButton); });
    EXPECT_EQ(result, c.Result) << c.Button;
    EXPECT_EQ(refresh, c.Refresh) << c.Button;
  }
  // The bookmark was the initial selection in all three runs, so two confirmations and one cancel
  // leave it on the same method.
  EXPECT_EQ(mark.DisplayName(), QStringLiteral("TOuter.Foo(const A: Integer)"));
}

TEST_F(DiffDialogsTest, NoEntitySelectedKeepsTheDialogOpen) {
  TModuleItem* module = Parse(QStringLiteral("SelectEntity.pas"));
  auto form = MakeForm();
  TDiffBookMark mark;
  // A refused choice reports itself by an exception. The recorder collects the messages while the
  // dialog stays open, so they can be compared afterwards.
  TExceptionRecorder errors;
  const bool result = RunSelect(*form, module, mark, [&](TKvTarvoSelectEntityForm& F) {
    // The first attempt has no selected node at all; the two that follow have one that stands for
    // no entity.
    F.TreeView()->clearSelection();
    F.OKButton()->click();
    EXPECT_TRUE(F.isVisible());
    // The group node can be made current like any other, but it is a heading without a code item,
    // so confirming it has to be refused too.
    F.TreeView()->setCurrentItem(TopNode(F.TreeView(), QStringLiteral("module procedures")));
    F.YesButton()->click();
    EXPECT_TRUE(F.isVisible());
    // Return in the tree must take the same check as the buttons and not close the dialog past it.
    QTest::keyClick(F.TreeView(), Qt::Key_Return);
    EXPECT_TRUE(F.isVisible());
    F.CancelButton()->click();
  });
  EXPECT_FALSE(result);
  // One message for each refused attempt, by OK, Yes and Return. Cancel adds none.
  EXPECT_EQ(errors.Messages, (QStringList{QStringLiteral("No entity selected"), QStringLiteral("No entity selected"),
                                          QStringLiteral("No entity selected")}));
  EXPECT_EQ(mark.Kind(), ckNone);
}

TEST_F(DiffDialogsTest, ScreenshotWithAPropertySelected) {
  TModuleItem* module = Parse(QStringLiteral("SelectEntity.pas"));
  auto form = MakeForm();
  // Count is hidden by the default filter, so opening on it also puts the widened filter into the
  // picture.
  TDiffBookMark mark(FindItem(module, ckProperty, QStringLiteral("Count")));
  RunSelect(*form, module, mark, [](TKvTarvoSelectEntityForm& F) {
    EXPECT_EQ(F.TreeView()->currentItem()->text(0), QStringLiteral("Count"));
    EXPECT_FALSE(SaveScreenshot(&F, QStringLiteral("TKvTarvoSelectEntityForm-properties")).isEmpty());
    F.reject();
  });
}

// Needs no fixture, because the position depends on three rectangles and sizes alone. The form is
// aligned to the right edge of the anchor, 2 pixels below it, and then moved into the work area.
TEST(SelectEntityFormPos, PlacedBelowTheAnchorInsideTheWorkArea) {
  struct TCase {
    const char* Name;
    QRect Anchor;
    QSize Size;
    QRect WorkArea;
    QPoint Expected;
  };
  // First row: x = 500 + 30 - 300 = 230, y = 100 + 20 + 2 = 122. Second: x = 130 - 300 = -170,
  // raised to 0. Third: x = 1980 - 400 = 1580, raised to the work area's 1920. Fourth: y = 922
  // would end at 1242, past 1040, so y = 1040 - 320 = 720.
  const TCase cases[] = {
      {"right edges aligned, 2 px below", QRect(500, 100, 30, 20), QSize(300, 320), QRect(0, 0, 1920, 1040), QPoint(230, 122)},
      {"moved right to the work area", QRect(100, 100, 30, 20), QSize(300, 320), QRect(0, 0, 1920, 1040), QPoint(0, 122)},
      {"work area not at the origin", QRect(1950, 50, 30, 20), QSize(400, 300), QRect(1920, 0, 1280, 1000), QPoint(1920, 72)},
      {"moved up to keep the bottom inside", QRect(800, 900, 30, 20), QSize(300, 320), QRect(0, 0, 1920, 1040), QPoint(530, 720)},
  };
  for (const TCase& c : cases) EXPECT_EQ(SelectEntityFormPos(c.Anchor, c.Size, c.WorkArea), c.Expected) << c.Name;
}

// --- Custom Difference ----------------------------------------------------------------------------

class CustomDiffTest : public DiffDialogsTest {
protected:
  void SetUp() override {
    DiffDialogsTest::SetUp();
    // The last filter index belongs to the class and outlives its forms. It is set to 1 before and
    // after each test, so the tests do not depend on their order.
    TCustomDiffForm::SetLastFilterIndex(1);
    // The left file lies in a subfolder of its own. The browse test needs this to tell the folders
    // of the two sides apart.
    Left = Dir.Write(QStringLiteral("left/Left.pas"), "unit Left;\n");
    Right = Dir.Write(QStringLiteral("Right.pas"), "unit Right;\n");
  }
  void TearDown() override {
    TCustomDiffForm::SetLastFilterIndex(1);
    DiffDialogsTest::TearDown();
  }
  std::unique_ptr<TCustomDiffForm> MakeDiffForm() {
    return std::unique_ptr<TCustomDiffForm>(TBaseForm::Create<TCustomDiffForm>());
  }
  TempDir Dir;
  QString Left;
  QString Right;
};

TEST_F(CustomDiffTest, ControlsAndSettings) {
  auto form = MakeDiffForm();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Custom Difference"));
  EXPECT_TRUE(form->IgnoreCaseBox()->isChecked());
  EXPECT_FALSE(form->IgnoreLeadingBlanksBox()->isChecked());
  EXPECT_TRUE(form->IgnoreTrailingBlanksBox()->isChecked());
  EXPECT_EQ(form->EqualWindowEdit()->minimum(), 1);
  EXPECT_EQ(form->EqualWindowEdit()->maximum(), 1000);
  EXPECT_EQ(form->ResyncWindowEdit()->minimum(), 50);
  EXPECT_EQ(form->ResyncWindowEdit()->maximum(), 2500);
  EXPECT_EQ(form->ResyncWindowEdit()->singleStep(), 25);
  form->ResyncWindowEdit()->setValue(200);
  QTest::keyClick(form->ResyncWindowEdit(), Qt::Key_PageUp);
  // PageUp moves by 100 here. Qt's usual page step is ten single steps, which would give 200 + 250
  // = 450, so the box must define its own.
  EXPECT_EQ(form->ResyncWindowEdit()->value(), 300);
  QTest::keyClick(form->ResyncWindowEdit(), Qt::Key_Up);
  EXPECT_EQ(form->ResyncWindowEdit()->value(), 325);
  EXPECT_EQ(form->ModeCombo()->count(), 2);
  form->AddMode(QStringLiteral("Class Difference"));
  // Two modes are built in, with indexes 0 and 1, so the added one gets 2 and can be selected only
  // after AddMode.
  form->SetMode(2);
  EXPECT_EQ(form->Mode(), 2);
  EXPECT_EQ(form->ModeCombo()->currentText(), QStringLiteral("Class Difference"));

  // The three flags are the reverse of what the new form showed above, so a flag that does not
  // reach its box is noticed. 475 lies inside the 50 to 2500 range of the box and comes back
  // unclamped.
  TStringsDifferenceSettings settings;
  settings.EqualWindow = 7;
  settings.ResyncWindow = 475;
  settings.IgnoreCase = false;
  settings.IgnoreLeadBlanks = true;
  settings.IgnoreTrailBlanks = false;
  form->SetSettings(settings);
  TStringsDifferenceSettings back;
  form->GetSettings(back);
  EXPECT_EQ(back.EqualWindow, 7);
  EXPECT_EQ(back.ResyncWindow, 475);
  EXPECT_FALSE(back.IgnoreCase);
  EXPECT_TRUE(back.IgnoreLeadBlanks);
  EXPECT_FALSE(back.IgnoreTrailBlanks);
}

TEST_F(CustomDiffTest, MissingFilesAreRefusedLeftFirstInEveryMode) {
  struct TCase {
    QString FileLeft;
    QString FileRight;
    QString Message;
  };
  const QString missing = Dir.File(QStringLiteral("Missing.pas"));
  // Opening a FIFO for reading waits until a writer turns up, so the dialog has to recognise the
  // file type without opening it. Otherwise the OK click would hang.
  const QString fifo = Dir.File(QStringLiteral("Fifo.pas"));
  ASSERT_TRUE(MakeFifo(fifo));
  const TFifoWatch watch({fifo});
  // The second row has two missing files and expects the message for the left one, which fixes the
  // order of the checks. A folder counts as not found, while a FIFO or a device exists but is
  // refused as not regular; /dev/zero would also yield data without end.
  const TCase cases[] = {
      {Left, QString(), QStringLiteral("File \"\" not found on disk")},
      {QStringLiteral("a.pas"), QStringLiteral("b.pas"), QStringLiteral("File \"a.pas\" not found on disk")},
      {Left, missing, QStringLiteral("File \"%1\" not found on disk").arg(missing)},
      {QString(), Right, QStringLiteral("File \"\" not found on disk")},
      {Dir.Path(), Right, QStringLiteral("File \"%1\" not found on disk").arg(Dir.Path())},
      {Left, fifo, QStringLiteral("File \"%1\" is not a regular file").arg(fifo)},
      {QStringLiteral("/dev/zero"), Right, QStringLiteral("File \"/dev/zero\" is not a regular file")},
  };
  // Modes 0 and 1 are built in and 2 is the one added below. The file checks must not depend on
  // which is chosen.
  for (int mode = 0; mode < 3; ++mode) {
    for (const TCase& c : cases) {
      auto form = MakeDiffForm();
      form->AddMode(QStringLiteral("Class Difference"));
      form->SetMode(mode);
      TExceptionRecorder errors;
      // Starts true, so the false expected below has to come from Execute.
      bool result = true;
      RunModal([&] { result = form->Execute(); },
               [&](QWidget*) {
                 form->SetFileLeft(c.FileLeft);
                 form->SetFileRight(c.FileRight);
                 form->OKBtn()->click();
                 // The refusal leaves the dialog open for another try; it takes the Cancel click
                 // to end Execute.
                 EXPECT_TRUE(form->isVisible());
                 form->CancelBtn()->click();
               });
      EXPECT_FALSE(result);
      EXPECT_EQ(errors.Messages, QStringList{c.Message}) << "mode " << mode;
      // Refused names must not enter the history. SetUp emptied it and no run here is accepted, so
      // the count stays 0 through all the rounds.
      EXPECT_EQ(HistoryManager().GetHistory(QStringLiteral("DiffFileLeft")).Count(), 0);
    }
  }
  // Checked once at the end, so it covers the FIFO row in all three modes.
  EXPECT_FALSE(watch.ReaderSeen()) << "the FIFO was opened for reading";
}

TEST_F(CustomDiffTest, OKRecordsBothHistoriesWhichLoadWhenShown) {
  auto form = MakeDiffForm();
  form->SetFileLeft(Left);
  form->SetFileRight(Right);
  bool result = false;
  RunModal([&] { result = form->Execute(); }, [&](QWidget*) { form->OKBtn()->click(); });
  EXPECT_TRUE(result);
  EXPECT_EQ(HistoryManager().GetHistory(QStringLiteral("DiffFileLeft")).Get(0), Left);
  EXPECT_EQ(HistoryManager().GetHistory(QStringLiteral("DiffFileRight")).Get(0), Right);
  // The window state was saved on close.
  EXPECT_TRUE(FormStateStore().FindState(QStringLiteral("TCustomDiffForm")));

  auto next = MakeDiffForm();
  // Typed before Execute on purpose: filling the combo from the history while the dialog is being
  // shown must not overwrite the text.
  next->SetFileRight(QStringLiteral("typed.pas"));
  RunModal([&] { next->Execute(); },
           [&](QWidget*) {
             EXPECT_EQ(next->FileLeftEdit()->count(), 1);
             EXPECT_EQ(next->FileLeftEdit()->itemText(0), Left);
             EXPECT_EQ(next->FileRightEdit()->itemText(0), Right);
             EXPECT_EQ(next->FileRight(), QStringLiteral("typed.pas"));
             next->reject();
           });
}

TEST_F(CustomDiffTest, DroppingDownTheRightComboAdjustsItsCompletion) {
  auto form = MakeDiffForm();
  form->show();
  // The popups below need a window that is really on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->SetFileRight(QString());
  form->FileRightEdit()->showPopup();
  // With an empty field the drop-down leaves the completer in place; with a file name in it the
  // completer is taken away. The second half checks the same combo after SetFileRight.
  EXPECT_TRUE(form->FileRightEdit()->completer());
  form->FileRightEdit()->hidePopup();
  form->SetFileRight(Right);
  form->FileRightEdit()->showPopup();
  EXPECT_FALSE(form->FileRightEdit()->completer());
  // Dropping the list down must not alter what the field holds.
  EXPECT_EQ(form->FileRight(), Right);
  form->FileRightEdit()->hidePopup();
  form->hide();
}

TEST_F(CustomDiffTest, BrowseStartsAtTheFileWithoutTheModelPrefix) {
  auto form = MakeDiffForm();
  const QStringList filters = form->OpenDialog()->nameFilters();
  ASSERT_EQ(filters.size(), 5);
  EXPECT_EQ(filters[0], QStringLiteral("Delphi source files (*.pas *.dpr *.dpk)"));
  EXPECT_EQ(filters[4], QStringLiteral("All files (*)"));
  EXPECT_EQ(form->OpenDialog()->windowTitle(), QStringLiteral("Compare with"));

  const QString text = Dir.Write(QStringLiteral("notes/Readme.txt"), "text\n");
  struct TCase {
    QString Value;
    QString Folder;
    QString FileName;
    int FilterIndex;
  };
  // The prefix is cut off whatever its case, hence "$model>" and "$MODEL>". Filter numbers count
  // from 1: the .pas files ask for 1 and the .txt file for 2.
  const TCase cases[] = {
      {QStringLiteral("$model>") + Left, QFileInfo(Left).absolutePath(), QStringLiteral("Left.pas"), 1},
      {QStringLiteral("$MODEL>") + text, QFileInfo(text).absolutePath(), QStringLiteral("Readme.txt"), 2},
      {Right, QFileInfo(Right).absolutePath(), QStringLiteral("Right.pas"), 1},
  };
  for (const TCase& c : cases) {
    // Each round starts on the fourth filter, which no case expects, so Browse has to pick the
    // right one itself.
    form->OpenDialog()->selectNameFilter(filters[3]);
    form->SetFileRight(c.Value);
    RunModal([&] { form->Browse(form->FileRightEdit()); },
             [&](QWidget* Dialog) {
               auto* dialog = qobject_cast<QFileDialog*>(Dialog);
               ASSERT_TRUE(dialog);
               // Canonical paths are compared because the temporary folder may be reached through
               // a symbolic link.
               EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(c.Folder).canonicalPath());
               // This is the object name of the name field inside Qt's own file dialog, so the
               // test works only with the non-native dialog.
               auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
               ASSERT_TRUE(name);
               EXPECT_EQ(name->text(), c.FileName);
               // indexOf counts from 0 and the filter index from 1, hence the + 1.
               EXPECT_EQ(dialog->nameFilters().indexOf(dialog->selectedNameFilter()) + 1, c.FilterIndex);
               dialog->reject();
             });
    // A refused dialog leaves the field as it was.
    EXPECT_EQ(form->FileRight(), c.Value);
  }
  // A confirmed choice becomes the side's text.
  form->SetFileLeft(Left);
  RunModal([&] { form->Browse(form->FileLeftEdit()); },
           [&](QWidget* Dialog) {
             auto* dialog = qobject_cast<QFileDialog*>(Dialog);
             ASSERT_TRUE(dialog);
             dialog->selectFile(Left);
             // accept is protected in QFileDialog, so it is called by name through the
             // meta-object.
             QMetaObject::invokeMethod(dialog, "accept");
           });
  EXPECT_EQ(QFileInfo(form->FileLeft()).canonicalFilePath(), QFileInfo(Left).canonicalFilePath());
}

TEST_F(CustomDiffTest, FilterIndexIsRememberedAfterOK) {
  {
    // The scope destroys the first form before the second is created, so the filter can survive
    // only in the class-wide index.
    auto form = MakeDiffForm();
    EXPECT_EQ(form->OpenDialog()->selectedNameFilter(), form->OpenDialog()->nameFilters()[0]);
    form->SetFileLeft(Left);
    form->SetFileRight(Right);
    form->OpenDialog()->selectNameFilter(form->OpenDialog()->nameFilters()[2]);
    RunModal([&] { form->Execute(); }, [&](QWidget*) { form->OKBtn()->click(); });
  }
  // nameFilters()[2] is the third entry, and the index counts from 1.
  EXPECT_EQ(TCustomDiffForm::LastFilterIndex(), 3);
  {
    auto form = MakeDiffForm();
    EXPECT_EQ(form->OpenDialog()->selectedNameFilter(), form->OpenDialog()->nameFilters()[2]);
    // A different filter is picked and then cancelled; the remembered 3 below shows that only OK
    // stores it.
    form->OpenDialog()->selectNameFilter(form->OpenDialog()->nameFilters()[4]);
    RunModal([&] { form->Execute(); }, [&](QWidget*) { form->CancelBtn()->click(); });
  }
  EXPECT_EQ(TCustomDiffForm::LastFilterIndex(), 3);
}

TEST_F(CustomDiffTest, DroppedFilesGoToTheirSides) {
  auto form = MakeDiffForm();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  // Builds a drop of local files at a point in form coordinates, sends it to the form and tells
  // whether the form accepted it.
  auto drop = [&](const QStringList& Files, QPoint At) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& file : Files) urls << QUrl::fromLocalFile(file);
    data.setUrls(urls);
    // Delivered as the window system does once the form has taken the drag.
    QDropEvent event(QPointF(At), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so an accepted event can only be the form's doing.
    event.ignore();
    // QWidget makes event protected while QObject has it public, so the call goes through the base
    // class and still reaches the override.
    static_cast<QObject*>(form.get())->event(&event);
    return event.isAccepted();
  };
  // The event is sent to the form and not to the combo, so the centre of each combo is mapped into
  // the form's coordinates.
  const QPoint overRight = form->FileRightEdit()->mapTo(form.get(), form->FileRightEdit()->rect().center());
  const QPoint overLeft = form->FileLeftEdit()->mapTo(form.get(), form->FileLeftEdit()->rect().center());
  const QPoint elsewhere = form->OKBtn()->mapTo(form.get(), form->OKBtn()->rect().center());

  EXPECT_TRUE(drop({Right}, overRight));
  EXPECT_EQ(form->FileRight(), Right);
  EXPECT_EQ(form->FileLeft(), QString());
  // Over neither combo, one file goes to the left side and leaves the right side as it was.
  EXPECT_TRUE(drop({Left}, elsewhere));
  EXPECT_EQ(form->FileLeft(), Left);
  EXPECT_EQ(form->FileRight(), Right);
  EXPECT_TRUE(drop({Right}, overLeft));
  EXPECT_EQ(form->FileLeft(), Right);
  // Two files fill both sides in the order they come, although the pointer is over the left combo.
  EXPECT_TRUE(drop({Left, Right}, overLeft));
  EXPECT_EQ(form->FileLeft(), Left);
  EXPECT_EQ(form->FileRight(), Right);
  form->hide();
}

TEST_F(CustomDiffTest, ScreenshotOfTheClassDifference) {
  auto form = MakeDiffForm();
  form->setWindowTitle(QString::fromLatin1(SDifferenceForFiles));
  form->AddMode(QStringLiteral("Class Difference"));
  form->SetMode(2);
  form->SetFileLeft(Left);
  form->SetFileRight(Right);
  RunModal([&] { form->Execute(); },
           [&](QWidget*) {
             // Both names were set before Execute and must survive the loading of the histories.
             EXPECT_EQ(form->FileLeft(), Left);
             EXPECT_FALSE(SaveScreenshot(form.get(), QStringLiteral("TCustomDiffForm-class-difference")).isEmpty());
             form->reject();
           });
}
