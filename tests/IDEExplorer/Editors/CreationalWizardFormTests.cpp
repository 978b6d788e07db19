// The creational wizard dialog on a fixture unit: the rows and the preselected targets, a new
// constructor clearing the construction settings, the commands and their marks, removing a
// member, the shortcuts scoped to the member list, the refusals on closing (a virtual or a
// designer constructor with parameters, two parameters of one name), unique parameter names
// from Aggregate, the kept column widths, the screenshots, and Creational Wizard... through the
// real dialog.
#include "IDEExplorer/Editors/CreationalWizardFrm.h"

#include "Controls/ComCtrlsEx.h"
#include "Controls/ExtButtonedEdit.h"
#include "Controls/KindBtns.h"
#include "Editing/KyxCreationalWizards.h"
#include "Editing/TextHost/FakeDesignerInterfaces.h"
#include "EntityDialogTestSupport.h"
#include "Engine/ClassItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ProcItems.h"

#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace kyx::test {
namespace {

void PressWizardOk(TKyxCreationalWizardForm* Form) {
  // A refused OK leaves the dialog open and an accepted one ends it. Pending events are worked off
  // first, so the caller's next check sees the outcome.
  Form->OKBtn()->click();
  QApplication::processEvents();
}

// The types of the fixture: TStrings and TList are classes.
class TClassLookup : public TNullTypeLookup {
public:
  // Ignores the language and answers ckNone for other names. Integer is therefore no class to the
  // wizard, while FA and FB count as class fields and get creation and freeing code.
  TCodeItemKind LookupType(TSourceLanguageKind, const QString& TypeName) override {
    return TypeName == QStringLiteral("TStrings") || TypeName == QStringLiteral("TList") ? ckClass : ckNone;
  }
};

// Shared ground for the wizard tests. Data builds the members of one fixture class, Run shows the
// dialog on them, and the static helpers read and select rows by caption. The data object belongs
// to the test and outlives the dialog, so the test can check what OK handed back.
class CreationalWizardFormTest : public EntityDialogTest {
protected:
  void TearDown() override {
    // The lookup is global, so it is taken out again before the base class cleans up, in the
    // reverse order of SetUp.
    SetKyxCWTypeLookup(nullptr);
    EntityDialogTest::TearDown();
  }
  void SetUp() override {
    EntityDialogTest::SetUp();
    SetKyxCWTypeLookup(std::make_shared<TClassLookup>());
    // One class for each situation: TPlan has no constructor but a property with a default value,
    // TVirtualPlan has a virtual constructor, the field and the property of TItemsPlan lead to the
    // same parameter name, and TPlanForm has an event handler that can stand in for a constructor.
    LinkText({"unit Plans;",
              "interface",
              "uses",
              "  Classes;",
              "type",
              "  TPlan = class",
              "  private",
              "    FA: TStrings;",
              "    FB: TList;",
              "  public",
              "    property P: Integer read FA default 3;",
              "  end;",
              "  TVirtualPlan = class",
              "  private",
              "    FA: TStrings;",
              "  public",
              "    constructor Create; virtual;",
              "  end;",
              "  TItemsPlan = class",
              "  private",
              "    FItems: TList;",
              "  public",
              "    property Items: TList read FItems;",
              "  end;",
              "  TPlanForm = class",
              "  private",
              "    FA: TStrings;",
              "  published",
              "    procedure FormCreate(Sender: TObject);",
              "  end;",
              "implementation",
              "constructor TVirtualPlan.Create;",
              "begin",
              "end;",
              "procedure TPlanForm.FormCreate(Sender: TObject);",
              "begin",
              "end;",
              "end."},
             QStringLiteral("Plans.pas"));
  }

  TCodeItem* Child(const QString& ClassName, const QString& Name) const {
    TClassItem* c = ClassNamed(ClassName);
    int index = -1;
    // The class is checked first, so an unknown class gives null just as an unknown member does,
    // and index is read only after a successful find.
    return c && c->FindChildOnName(Name, index) ? c->Children(index) : nullptr;
  }

  // The data of ClassName with the member Selected (none for empty) as selection.
  std::unique_ptr<TCreationalWizardData> Data(const QString& ClassName, const QString& Selected,
                                              TDesignerInterface* Designer = nullptr) {
    auto data = std::make_unique<TCreationalWizardData>(ClassNamed(ClassName), Designer);
    // An empty name still passes a selection, only with nothing in it. That is the case where the
    // dialog itself makes the first row current.
    TList selection;
    if (!Selected.isEmpty()) selection.Add(Child(ClassName, Selected));
    data->SetSelection(&selection);
    return data;
  }

  bool Run(TCreationalWizardData& Data, const std::function<void(TKyxCreationalWizardForm*)>& Drive,
           const QString& Screenshot = {}) {
    // Stays false unless Execute returns true, so a test expects true for an accepted OK and false
    // for Cancel.
    bool result = false;
    EXPECT_TRUE(RunDialog<TKyxCreationalWizardForm>(
        [&] {
          TCreationalWizardEditor editor(&Data);
          result = editor.Execute();
        },
        Drive, Screenshot));
    return result;
  }

  static TListItem* Row(TKyxCreationalWizardForm* Form, const QString& Name) {
    TListViewEx* list = Form->MemberList();
    for (int i = 0; i < list->Items().Count(); ++i)
      if (list->Items().Item(i)->Caption() == Name) return list->Items().Item(i);
    // Not fatal: the missing row is reported by name and the test goes on. Sub turns the null into
    // "?", which no test expects as a cell text, so the comparison after it fails without a crash.
    ADD_FAILURE() << "no row " << Name.toStdString();
    return nullptr;
  }
  static QStringList Names(TKyxCreationalWizardForm* Form) {
    QStringList names;
    for (int i = 0; i < Form->MemberList()->Items().Count(); ++i) names << Form->MemberList()->Items().Item(i)->Caption();
    return names;
  }
  // The cells after the caption: 0 is the constructor code, 1 the destructor code, 2 the parameter
  // name and 3 the parameter modifier.
  static QString Sub(TListItem* Row, int Index) { return Row ? Row->SubItems().Strings(Index) : QStringLiteral("?"); }
  static void Select(TKyxCreationalWizardForm* Form, const QStringList& Rows) {
    TListViewEx* list = Form->MemberList();
    // Clears first, so the rows given are the whole selection and nothing carries over from an
    // earlier step. The events are then worked off before the caller starts a command on the
    // selection.
    list->ClearSelection();
    for (const QString& name : Rows)
      if (TListItem* row = Row(Form, name)) row->SetSelected(true);
    QApplication::processEvents();
  }
  static TCreationalWizardMember* Member(TCreationalWizardData& Data, const QString& Name) {
    for (int i = 0; i < Data.Count(); ++i)
      if (Data.Members(i)->Name() == Name) return Data.Members(i);
    ADD_FAILURE() << "no member " << Name.toStdString();
    return nullptr;
  }
};

TEST_F(CreationalWizardFormTest, RowsTargetsAndANewConstructor) {
  auto data = Data(QStringLiteral("TPlan"), QStringLiteral("FB"));
  EXPECT_FALSE(Run(*data, [](TKyxCreationalWizardForm* Form) {
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Creational Wizard"));
    EXPECT_EQ(Names(Form), (QStringList{"FA", "FB", "P"}));
    ASSERT_NE(Form->MemberList()->Selected(), nullptr);
    EXPECT_EQ(Form->MemberList()->Selected()->Caption(), QStringLiteral("FB"));
    EXPECT_EQ(Form->MemberList()->SelCount(), 1);
    // Index 0 stands for no target. TPlan declares neither a constructor nor a destructor, yet
    // entry 1 is preselected for both and gives a target.
    EXPECT_EQ(Form->ConstructorSelector()->currentIndex(), 1);
    EXPECT_EQ(Form->DestructorSelector()->currentIndex(), 1);
    EXPECT_NE(Form->TargetConstructor(), nullptr);
    EXPECT_NE(Form->TargetDestructor(), nullptr);
    EXPECT_EQ(Form->minimumSize(), QSize(561, 397));

    Select(Form, {"FA", "FB"});
    Form->Composition();
    // TStrings is created as its concrete descendant TStringList, while TList is created as
    // itself. Both results are followed exactly, down to the parentheses that only the second one
    // has.
    EXPECT_EQ(Sub(Row(Form, "FA"), 0), QStringLiteral("FA := TStringList.Create;"));
    EXPECT_EQ(Sub(Row(Form, "FA"), 1), QStringLiteral("FreeAndNil(FA);"));
    EXPECT_EQ(Sub(Row(Form, "FB"), 0), QStringLiteral("FB := TList.Create();"));
    EXPECT_TRUE(TKyxCreationalWizardForm::RowMarked(Row(Form, "FA")));
    EXPECT_TRUE(TKyxCreationalWizardForm::RowMarked(Row(Form, "FB")));
    EXPECT_FALSE(TKyxCreationalWizardForm::RowMarked(Row(Form, "P")));
    // Two rows are selected but the editor holds the code of one, here FA.
    EXPECT_EQ(Form->ConstructorCode(), QStringLiteral("FA := TStringList.Create;")) << "the current row in the editor";
    QApplication::processEvents();
    SaveScreenshot(Form, QStringLiteral("TKyxCreationalWizardForm-composition"));
    // A parameter on FB, then another constructor: construction settings go, destruction stays.
    Select(Form, {"FB"});
    // The box turns creation into taking over a parameter: the F of FB gives way to an A, and the
    // code changes from TList.Create to the plain assignment of AB.
    Form->ConstructorParamBox()->click();
    EXPECT_EQ(Sub(Row(Form, "FB"), 2), QStringLiteral("AB"));
    EXPECT_EQ(Sub(Row(Form, "FB"), 0), QStringLiteral("FB := AB;"));
    ASSERT_GE(Form->ConstructorSelector()->count(), 2);
    Form->ConstructorSelector()->setCurrentIndex(0);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex. The
    // signal is sent by hand so that the form reacts as it would to a click.
    Q_EMIT Form->ConstructorSelector()->activated(0);
    for (const char* name : {"FA", "FB"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(Sub(Row(Form, name), 0), QString());
      EXPECT_EQ(Sub(Row(Form, name), 2), QString());
      EXPECT_EQ(Sub(Row(Form, name), 3), QString());
    }
    // The destructor has its own selector, so changing the constructor must not touch the freeing
    // code.
    EXPECT_EQ(Sub(Row(Form, "FA"), 1), QStringLiteral("FreeAndNil(FA);"));
    EXPECT_FALSE(Form->CompositionAction()->isEnabled()) << "no target constructor";
    EXPECT_FALSE(Form->ConstructorCodeEdit()->isEnabled());
    // Reset Member clears the codes and the mark.
    Select(Form, {"FA", "FB"});
    // Both rows still hold destructor code at this point, which Reset Member has to clear before
    // the marks can go.
    Form->ResetMember();
    EXPECT_FALSE(TKyxCreationalWizardForm::RowMarked(Row(Form, "FA")));
    EXPECT_FALSE(TKyxCreationalWizardForm::RowMarked(Row(Form, "FB")));
    Form->CancelBtn()->click();
  }));
  for (int i = 0; i < data->Count(); ++i) EXPECT_EQ(data->Members(i)->ConstructorCode(), QString()) << "Cancel writes nothing";
  EXPECT_EQ(data->TargetConstructor(), nullptr);
}

TEST_F(CreationalWizardFormTest, DefaultValues) {
  auto data = Data(QStringLiteral("TPlan"), QString());
  EXPECT_TRUE(Run(*data, [](TKyxCreationalWizardForm* Form) {
    // Without a selection the first row is current.
    EXPECT_EQ(Form->MemberList()->Selected()->Caption(), QStringLiteral("FA"));
    // Goes through all rows but fills only those with a declared default. P has "default 3" and
    // gets "P := 3;", while the two fields stay empty.
    Form->AssignAllDefaultValues();
    EXPECT_EQ(Sub(Row(Form, "P"), 0), QStringLiteral("P := 3;"));
    EXPECT_EQ(Sub(Row(Form, "FA"), 0), QString()) << "no default value of its own";
    EXPECT_EQ(Sub(Row(Form, "FB"), 0), QString());
    Select(Form, {"FA", "P"});
    // Unlike the command for all rows, this one works on the selection and falls back to the
    // rules, so FA gets nil although it declares no default.
    Form->AssignDefaultValue();
    EXPECT_EQ(Sub(Row(Form, "FA"), 0), QStringLiteral("FA := nil;")) << "the rules' code for a class";
    EXPECT_EQ(Sub(Row(Form, "P"), 0), QStringLiteral("P := 3;"));
    PressWizardOk(Form);
  }));
  EXPECT_EQ(Member(*data, "P")->ConstructorCode(), QStringLiteral("P := 3;"));
  EXPECT_EQ(Member(*data, "FA")->ConstructorCode(), QStringLiteral("FA := nil;"));
}

TEST_F(CreationalWizardFormTest, RemoveAndMoveThenOk) {
  auto data = Data(QStringLiteral("TPlan"), QStringLiteral("FA"));
  EXPECT_TRUE(Run(*data, [](TKyxCreationalWizardForm* Form) {
    Select(Form, {"FA"});
    // Gives FA code before it is removed, so the empty codes checked after OK prove that removal
    // clears them and that they weren't empty all along.
    Form->Composition();
    Form->RemoveFromList();
    EXPECT_EQ(Names(Form), (QStringList{"FB", "P"}));
    Select(Form, {"P"});
    Form->MoveUp();
    EXPECT_EQ(Names(Form), (QStringList{"P", "FB"}));
    EXPECT_EQ(Form->MemberList()->Selected()->Caption(), QStringLiteral("P"));
    // P is now the first row, so there is nowhere further up to go.
    EXPECT_FALSE(Form->MoveUpAction()->isEnabled());
    Form->MoveDown();
    EXPECT_EQ(Names(Form), (QStringList{"FB", "P"}));
    // A drop moves the current row onto the target's place, down or up.
    Select(Form, {"FB"});
    // The argument is the row's index after the move. FB goes from 0 to 1 and the list reads P,
    // FB. The next call takes it back to 0.
    Form->MoveCurrentTo(1);
    EXPECT_EQ(Names(Form), (QStringList{"P", "FB"}));
    Form->MoveCurrentTo(0);
    EXPECT_EQ(Names(Form), (QStringList{"FB", "P"}));
    Select(Form, {"FB"});
    Form->Owned();
    PressWizardOk(Form);
  }));
  // The removed member is still in the data, so the count stays 3 although the dialog listed two
  // rows. The check is fatal because the lines below index up to 2.
  ASSERT_EQ(data->Count(), 3);
  EXPECT_EQ(data->Members(0)->Name(), QStringLiteral("FB"));
  EXPECT_EQ(data->Members(0)->Order(), 0);
  EXPECT_EQ(data->Members(0)->DestructorCode(), QStringLiteral("FreeAndNil(FB);"));
  EXPECT_EQ(data->Members(1)->Name(), QStringLiteral("P"));
  EXPECT_EQ(data->Members(1)->Order(), 1);
  EXPECT_EQ(data->Members(2)->Name(), QStringLiteral("FA"));
  // Far above any row position, so a removed member sorts behind the listed ones. The literal on
  // the next line pins the value itself, which a comparison with the constant alone would not
  // notice changing.
  EXPECT_EQ(data->Members(2)->Order(), TKyxCreationalWizardForm::KRemovedOrder);
  EXPECT_EQ(data->Members(2)->Order(), 1073741823);
  EXPECT_EQ(data->Members(2)->ConstructorCode(), QString());
  EXPECT_EQ(data->Members(2)->DestructorCode(), QString());
  EXPECT_NE(data->TargetConstructor(), nullptr);
  EXPECT_NE(data->TargetDestructor(), nullptr);
}

TEST_F(CreationalWizardFormTest, TheShortcutsBelongToTheMemberList) {
  auto data = Data(QStringLiteral("TPlan"), QStringLiteral("FB"));
  EXPECT_FALSE(Run(*data, [](TKyxCreationalWizardForm* Form) {
    // Keyboard focus, and with it the shortcuts, depends on the dialog being the active window.
    Form->activateWindow();
    TExtButtonedEdit* edit = Form->ConstructorCodeEdit();
    edit->setFocus();
    edit->setText(QStringLiteral("FB := nil;"));
    edit->selectAll();
    // Emptied first, so text left from earlier can't pass for the copy made here.
    QApplication::clipboard()->clear();
    // Ctrl+C is also the shortcut of Composition. With the focus in the edit it must copy the text
    // and leave the row's code as typed.
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("FB := nil;")) << "the edit copied";
    EXPECT_EQ(Sub(Row(Form, "FB"), 0), QStringLiteral("FB := nil;")) << "no Composition";
    // Also drops the selection made above. Otherwise Del would remove the whole text and not just
    // the F of "FB := nil;".
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), QStringLiteral("B := nil;")) << "Del deleted a character";
    EXPECT_EQ(Names(Form), (QStringList{"FA", "FB", "P"})) << "no row removed";

    QAbstractItemView* view = Form->MemberList()->View();
    // The same key with the focus in the list now runs Composition, which replaces the code left
    // from the edit with the creation of a TList.
    view->setFocus();
    QApplication::processEvents();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Sub(Row(Form, "FB"), 0), QStringLiteral("FB := TList.Create();")) << "Composition in the list";
    Form->CancelBtn()->click();
  }));
}

TEST_F(CreationalWizardFormTest, RefusalsOnClosing) {
  {
    SCOPED_TRACE("a virtual constructor");
    // This class declares its own constructor, so the target is that existing virtual method and
    // not a new one.
    auto data = Data(QStringLiteral("TVirtualPlan"), QStringLiteral("FA"));
    EXPECT_FALSE(Run(*data, [this](TKyxCreationalWizardForm* Form) {
      TMethodItem* target = Form->TargetConstructor();
      ASSERT_NE(target, nullptr);
      ASSERT_EQ(target->BindingKind(), bkVirtual) << target->Name().toStdString();
      // Aggregate refuses at once; a parameter typed by hand is refused on closing.
      Form->AggregateAction()->trigger();
      EXPECT_EQ(Errors(), QStringList{QStringLiteral("Virtual constructors cannot have additonal parameters")});
      EXPECT_EQ(Sub(Row(Form, "FA"), 2), QString());
      // Writes the parameter name straight into the cell, past the check that Aggregate makes, so
      // only the check on closing is left to catch it.
      Row(Form, "FA")->SubItems().SetStrings(2, QStringLiteral("AA"));
      PressWizardOk(Form);
      EXPECT_TRUE(Form->isVisible());
      // One message from Aggregate and one from OK. Both have the same text, so the count is what
      // shows that the second check ran.
      EXPECT_EQ(Errors().size(), 2);
      EXPECT_EQ(Errors().value(1), QStringLiteral("Virtual constructors cannot have additonal parameters"));
      Form->CancelBtn()->click();
    }));
  }
  {
    SCOPED_TRACE("a designer method");
    // Declared before the data that receives its address, so it is destroyed after it.
    TFakeDesignerInterface designer;
    designer.SetRoot(QStringLiteral("PlanForm"), QStringLiteral("TPlanForm"), true);
    designer.SetDesignerConstructor(QStringLiteral("FormCreate"));
    auto data = Data(QStringLiteral("TPlanForm"), QStringLiteral("FA"), &designer);
    // The messages of the first block are still in the list, so this case looks only at what comes
    // after them.
    const int before = int(Errors().size());
    EXPECT_FALSE(Run(*data, [&](TKyxCreationalWizardForm* Form) {
      const int index = Form->ConstructorSelector()->findText(QStringLiteral("FormCreate"), Qt::MatchContains);
      // findText gives -1 when nothing matches, and 0 is the entry for no constructor. Only an
      // index above 0 is a real method.
      ASSERT_GT(index, 0);
      Form->ConstructorSelector()->setCurrentIndex(index);
      Q_EMIT Form->ConstructorSelector()->activated(index);
      Row(Form, "FA")->SubItems().SetStrings(2, QStringLiteral("AA"));
      PressWizardOk(Form);
      EXPECT_TRUE(Form->isVisible());
      EXPECT_EQ(Errors().mid(before), QStringList{QStringLiteral("Designer methods cannot have additonal parameters")});
      Form->CancelBtn()->click();
    }));
  }
}

TEST_F(CreationalWizardFormTest, ParameterNamesAreUnique) {
  auto data = Data(QStringLiteral("TItemsPlan"), QStringLiteral("FItems"));
  EXPECT_TRUE(Run(*data, [this](TKyxCreationalWizardForm* Form) {
    // FItems loses its F and Items has none, so both lead to AItems. The second row gets the
    // number: AItems1, and its assignment uses that name.
    Select(Form, {"FItems", "Items"});
    Form->Aggregate();
    const QString first = Sub(Row(Form, "FItems"), 2);
    const QString second = Sub(Row(Form, "Items"), 2);
    EXPECT_EQ(first, QStringLiteral("AItems"));
    EXPECT_EQ(second, QStringLiteral("AItems1"));
    EXPECT_EQ(Sub(Row(Form, "Items"), 0), QStringLiteral("Items := AItems1;"));
    EXPECT_EQ(Sub(Row(Form, "FItems"), 3), QString()) << "the rules' modifier of a class: none";
    QApplication::processEvents();
    SaveScreenshot(Form, QStringLiteral("TKyxCreationalWizardForm-aggregate"));
    // Aggregate again keeps them apart.
    Form->Aggregate();
    // Compared in lower case because Pascal names ignore case, so "AItems" and "aitems" would be
    // the same parameter.
    EXPECT_NE(Sub(Row(Form, "FItems"), 2).toLower(), Sub(Row(Form, "Items"), 2).toLower());
    // Typed by hand, equal ignoring case: refused.
    Select(Form, {"Items"});
    // Typing changes the cell at once without any check. The clash with AItems in the other row is
    // reported only on OK.
    Form->ParamNameEdit()->setText(QStringLiteral("aitems"));
    EXPECT_EQ(Sub(Row(Form, "Items"), 2), QStringLiteral("aitems"));
    PressWizardOk(Form);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Duplicate parameter name aitems not allowed")});
    // The refused dialog stays usable: a new name lets the same dialog close, and the assignment
    // follows it to "Items := AList;".
    Form->ParamNameEdit()->setText(QStringLiteral("AList"));
    PressWizardOk(Form);
  }));
  EXPECT_EQ(Member(*data, "Items")->ParamName(), QStringLiteral("AList"));
  EXPECT_EQ(Member(*data, "Items")->ConstructorCode(), QStringLiteral("Items := AList;"));
  EXPECT_EQ(Member(*data, "FItems")->ParamName(), QStringLiteral("AItems"));
  // The empty modifier cell comes back as a value parameter.
  EXPECT_EQ(Member(*data, "FItems")->ParamSpecifier(), psValue);
}

TEST_F(CreationalWizardFormTest, TheColumnWidthsAreKept) {
  {
    auto data = Data(QStringLiteral("TPlan"), QString());
    // The result isn't looked at, since both runs end with Cancel. What counts is that the widths
    // are kept all the same and reach the next dialog.
    Run(*data, [](TKyxCreationalWizardForm* Form) {
      Form->MemberList()->Columns()[0]->SetWidth(140);
      Form->MemberList()->Columns()[1]->SetWidth(150);
      EXPECT_TRUE(Form->CustomFormState().contains(QStringLiteral("Column_0=140")));
      Form->CancelBtn()->click();
    });
  }
  auto data = Data(QStringLiteral("TPlan"), QString());
  Run(*data, [](TKyxCreationalWizardForm* Form) {
    EXPECT_EQ(Form->MemberList()->Columns()[0]->Width(), 140);
    EXPECT_EQ(Form->MemberList()->Columns()[1]->Width(), 150);
    // A value that is no number keeps the width.
    Form->SetCustomFormState(QStringLiteral("Column_0=wide\r\nColumn_1=90"));
    EXPECT_EQ(Form->MemberList()->Columns()[0]->Width(), 140);
    EXPECT_EQ(Form->MemberList()->Columns()[1]->Width(), 90);
    Form->CancelBtn()->click();
  });
}

TEST_F(CreationalWizardFormTest, CreationalWizardThroughTheRealDialogKeepsTheListOrder) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("wizard");
  // The real dialog is named as the editor here, and RunCommand wraps the command so that the
  // dialog it opens is driven by the lambda.
  golden.RealEditor = EditorClassOf<TCreationalWizardEditor>();
  golden.RunCommand = [this](const std::function<void()>& Command) {
    EXPECT_TRUE(RunDialog<TKyxCreationalWizardForm>(Command, [](TKyxCreationalWizardForm* Form) {
      EXPECT_EQ(Form->MemberList()->Selected()->Caption(), QStringLiteral("FA")) << "the member at the cursor";
      Select(Form, {"FA", "FB"});
      Form->Composition();
      Select(Form, {"FA"});
      // FA starts above FB and moves below it, so the list order at OK differs from the order of
      // declaration.
      Form->MoveDown();
      EXPECT_EQ(Names(Form), (QStringList{"FB", "FA"}));
      PressWizardOk(Form);
    }));
  };
  golden.Command = [](TTextModuleLink& L) {
    // The cursor line decides which member the wizard preselects, which the first check in the
    // dialog relies on.
    PutCursor(L, QStringLiteral("FA: TStrings;"));
    L.Editor()->InvokeCreationalWizardAtCurLine();
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("creational/pair.pas"), golden));
}

}  // namespace
}  // namespace kyx::test

namespace kyx::test {
namespace {

// Whether Result is Original with whole lines inserted and nothing else changed; Inserted gets
// the inserted lines.
bool OnlyInserted(const QStringList& Original, const QStringList& Result, QStringList& Inserted) {
  // Walks Result once, with i on the next original line still to be found. For a, b against a, x,
  // b it reaches 2 and collects x, giving true. Against a, x it stops at 1 and gives false. A
  // changed or moved line is never matched, so it fails the same way. Taking the earliest match is
  // enough, because it leaves the most lines for the rest. Inserted is appended to, so the caller
  // passes an empty list.
  qsizetype i = 0;
  for (const QString& line : Result) {
    if (i < Original.size() && line == Original[i])
      ++i;
    else
      Inserted << line;
  }
  return i == Original.size();
}

// Creational Wizard... and Add Indexer through the real dialogs on units of the Free Pascal and
// Lazarus sources (conditional fields and statements, an include directive, existing
// constructors and destructors): each only inserts its lines.
TEST_F(CreationalWizardFormTest, OnRealUnitsTheDialogsOnlyInsert) {
  struct TUnit {
    const char* Path;
    const char* Field;   // the cursor's line and the row given Composition
    const char* Member;  // its name
    const char* Member2; // a second member on that line, or nullptr
  };
  // The text in Field has to occur in the unit, since it places the cursor. In the second unit two
  // members get Composition in one go.
  const TUnit units[] = {
      {"/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/avl_tree.pp", "FFirstFree: TAVLTreeNode;", "FFirstFree", nullptr},
      {"/usr/lib/lazarus/2.2.6/lcl/postscriptunicode.pas", "FOutLst, FBaseFonts", "FOutLst", "FUsedFonts"},
  };
  for (const TUnit& unit : units) {
    const QString path = QString::fromLatin1(unit.Path);
    SCOPED_TRACE(unit.Path);
    QFile file(path);
    // GTEST_SKIP leaves the whole test function, not just this round, so a missing file ends the
    // loop.
    if (!file.open(QIODevice::ReadOnly)) GTEST_SKIP() << "not installed: " << unit.Path;
    // Split into lines without carriage returns, so that they can be compared one by one with the
    // buffer's lines.
    const QStringList original = QString::fromUtf8(file.readAll()).remove(u'\r').split(u'\n');
    TTextModuleLink& link = LinkText(original, QFileInfo(path).fileName());
    // An addition to a uses clause could change an existing line, and OnlyInserted would then
    // report a failure that has nothing to do with the wizard.
    link.Editor()->Options()->SetAutoCompleteUsedUnits(false);
    PutCursor(link, QString::fromLatin1(unit.Field));
    int index = 0;
    // The fixture's registered editor is remembered and swapped for the one with the real dialog.
    // Both steps are undone after the run, so the next round finds the registration as it was.
    TKvEditorClass scripted = EditorFactory->GetEditor(etCreationalWizardData, index);
    EditorFactory->UnregisterEditor(scripted);
    EditorFactory->RegisterEditor(EditorClassOf<TCreationalWizardEditor>());
    EXPECT_TRUE(RunDialog<TKyxCreationalWizardForm>([&] { link.Editor()->InvokeCreationalWizardAtCurLine(); },
                                                    [&](TKyxCreationalWizardForm* Form) {
                                                      EXPECT_EQ(Form->MemberList()->Selected()->Caption(),
                                                                QString::fromLatin1(unit.Member));
                                                      QStringList rows{QString::fromLatin1(unit.Member)};
                                                      if (unit.Member2) rows << QString::fromLatin1(unit.Member2);
                                                      Select(Form, rows);
                                                      Form->Composition();
                                                      PressWizardOk(Form);
                                                    }));
    EditorFactory->UnregisterEditor(EditorClassOf<TCreationalWizardEditor>());
    EditorFactory->RegisterEditor(scripted);
    QStringList inserted;
    // Read from the buffer after the dialog has closed, so it holds everything the command wrote.
    const QStringList result = link.Buffer()->ToStringList();
    EXPECT_TRUE(OnlyInserted(original, result, inserted)) << inserted.join(u'\n').toStdString();
    const QString member = QString::fromLatin1(unit.Member);
    // Exactly one assignment and one freeing line are expected: none would mean lost code, two
    // would mean it was written twice, for example into more than one constructor.
    EXPECT_EQ(inserted.filter(member + QStringLiteral(" := ")).size(), 1) << inserted.join(u'\n').toStdString();
    EXPECT_EQ(inserted.filter(QStringLiteral("FreeAndNil(") + member + u')').size(), 1);
    if (unit.Member2) {
      EXPECT_EQ(inserted.filter(QString::fromLatin1(unit.Member2) + QStringLiteral(" := ")).size(), 1);
    }
    // No new constructor or destructor: the class's own ones take the code.
    EXPECT_TRUE(inserted.filter(QRegularExpression(QStringLiteral("^\\s*(constructor|destructor)\\b"))).isEmpty())
        << inserted.join(u'\n').toStdString();
  }
}

}  // namespace
}  // namespace kyx::test
