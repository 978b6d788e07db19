// The host's reading of a unit's text form file into its form model, and opening a unit with a
// form file beside it.
#include "HostTestSupport.h"

#include "Platform/ToolsAPI/FormDesigner.h"
#include "Platform/ToolsAPI/Host/HostFormFile.h"
#include "Platform/ToolsAPI/IDEServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string_view>

namespace kyx::test {
namespace {

using namespace kyx::ota;
using namespace kyx::ota::host;
using namespace std::string_view_literals;

// The model as lines: "root Name: Class", one "Name: Class owner Owner" line per component,
// one "Component.Event = Method (kind)" line per method property, "methods A, B".
QStringList Describe(const THostFormModel& Model) {
  // The three-argument form of arg fills all places in one pass, so a name that itself held "%2"
  // would stay as it is.
  QStringList Lines{QStringLiteral("root %1: %2 owner %3").arg(Model.Root.Name, Model.Root.ClassName, Model.Root.OwnerName)};
  for (const TOTAComponentInfo& C : Model.Components)
    Lines << QStringLiteral("%1: %2 owner %3").arg(C.Name, C.ClassName, C.OwnerName);
  // The map gives its keys in sorted order, not file order: in the first table case Button1's
  // event is listed before Form1's, though Form1's comes first in the text. Expected lists must
  // follow that order.
  for (const auto& [Component, Properties] : Model.MethodProperties)
    for (const TOTAMethodProperty& P : Properties)
      Lines << QStringLiteral("%1.%2 = %3 (%4)").arg(Component, P.Name, P.Method).arg(int(P.Kind));
  // Methods keep the order of their first use and appear once each, so FormShow used by two events
  // gives one entry. With no methods the line is still there and ends in a space.
  Lines << QStringLiteral("methods ") + Model.Methods.join(QStringLiteral(", "));
  return Lines;
}

// One row of the reader table: a label for failure messages, the input, and the lines Describe
// should give.
struct TFormCase {
  const char* Name;
  // A view carries its length, so inputs with NUL bytes inside can be given with the sv suffix. A
  // plain literal is measured up to its first NUL.
  std::string_view Text;
  // An empty list can't be mistaken for a bare model, since Describe writes at least the root line
  // and the methods line.
  QStringList Expected;  // empty: no model
};

// The number in brackets is the kind cast to int: 1 for a handler of the form's own, 3 for a
// qualified one such as Frame1.Button1Click, which is also left out of the methods line.
TEST(FormFileTest, ReaderTable) {
  // Nesting alone doesn't change the owner: Button1 inside Panel1 belongs to Form1. An inline
  // object does, so Edit1 inside Sub belongs to Sub, while Label1 after it belongs to Frame1
  // again. Event values that are strings or numbers, like OnHint and OnX, give no line.
  const TFormCase Cases[] = {
      {"object root with nested objects",
       "object Form1: TForm1\r\n  Left = 10\r\n  OnCreate = FormCreate\r\n"
       "  object Panel1: TPanel\r\n    object Button1: TButton\r\n      OnClick = Button1Click\r\n    end\r\n  end\r\nend\r\n",
       {"root Form1: TForm1 owner Application", "Panel1: TPanel owner Form1", "Button1: TButton owner Form1",
        "Button1.OnClick = Button1Click (1)", "Form1.OnCreate = FormCreate (1)", "methods FormCreate, Button1Click"}},
      {"inherited root with an index",
       "inherited Form2: TForm2\n  OnShow = FormShow\n  inherited Button1: TButton [0]\n    OnClick = FormShow\n  end\nend\n",
       {"root Form2: TForm2 owner Application", "Button1: TButton owner Form2", "Button1.OnClick = FormShow (1)",
        "Form2.OnShow = FormShow (1)", "methods FormShow"}},
      {"inline frame owns its components",
       "inline Frame1: TFrame1\n  inline Sub: TSubFrame\n    object Edit1: TEdit\n      OnChange = Edit1Change\n    end\n  end\n"
       "  object Label1: TLabel\n  end\nend\n",
       {"root Frame1: TFrame1 owner Application", "Sub: TSubFrame owner Frame1", "Edit1: TEdit owner Sub", "Label1: TLabel owner Frame1",
        "Edit1.OnChange = Edit1Change (1)", "methods Edit1Change"}},
      {"collections, string lists, binary data and continued strings are skipped",
       "object Form1: TForm1\n  Columns = <\n    item\n      OnClick = NotAnEvent\n    end\n    item\n      Caption = 'x>'\n    end>\n"
       "  Lines.Strings = (\n    'OnClick = Nope'\n    ')'\n    'end')\n"
       "  Picture.Data = {\n    0A54\n    FFFF}\n  Hint = 'a' +\n    'OnExit = Nope'\n"
       "  OnClick = FormClick\nend\n",
       {"root Form1: TForm1 owner Application", "Form1.OnClick = FormClick (1)", "methods FormClick"}},
      {"a qualified handler is another object's method",
       "object Form1: TForm1\n  OnClick = Frame1.Button1Click\n  OnHint = 'text'\n  OnX = 12\nend\n",
       {"root Form1: TForm1 owner Application", "Form1.OnClick = Frame1.Button1Click (3)", "methods "}},
      {"unnamed objects and the text after the root",
       "\xEF\xBB\xBF\n\nobject Form1: TForm1\n  object TButton\n    OnClick = Lost\n  end\nend\nobject Other: TOther\n  OnClick = Later\nend\n",
       {"root Form1: TForm1 owner Application", "methods "}},
      {"keywords and event names in capitals",
       "OBJECT Form1: TForm1\n  ONCLICK = Button1CLICK\n  Object Button1: TButton\n  End\nEND\n",
       {"root Form1: TForm1 owner Application", "Button1: TButton owner Form1", "Form1.ONCLICK = Button1CLICK (1)",
        "methods Button1CLICK"}},
      {"a binary form", "TPF0\x06TForm1\x05" "Form1\x00"sv, {}},
      {"a resource-file binary form", "\xFF\x0A\x00TFORM1\x00"sv, {}},
      {"a Pascal unit is no form", "unit Unit1;\ninterface\nend.\n", {}},
      {"an unnamed root is no form", "object TForm1\nend\n", {}},
      {"an empty file", "", {}},
  };
  for (const TFormCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The size is passed explicitly because the binary cases contain NUL bytes, and a QByteArray
    // made from the pointer alone would end at the first one.
    const auto Model = ParseFormText(QByteArray(Case.Text.data(), qsizetype(Case.Text.size())));
    // Cases without a model stop here, as there is nothing to describe. They cover binary forms, a
    // Pascal unit, a root without a name and empty input.
    if (Case.Expected.isEmpty()) {
      EXPECT_FALSE(Model.has_value());
      continue;
    }
    // The next line dereferences the model, so a missing one must end the test here. That also
    // leaves the remaining rows unrun.
    ASSERT_TRUE(Model.has_value());
    EXPECT_EQ(Describe(*Model), Case.Expected);
  }
}

// Gives each test a folder of its own for units and forms, and a way to reach the designer through
// the services an add-in would use.
class FormFileOpenTest : public THostTest {
 protected:
  // Creates the file or replaces its content, and answers the full path. The QFile closes on
  // return, so the bytes are on disk before the host opens the unit.
  QString Write(const QString& Name, const QByteArray& Bytes) {
    const QString Path = Dir.filePath(Name);
    QFile File(Path);
    // An EXPECT rather than an ASSERT, because the ASSERT macros return without a value and can't
    // be used in a function that answers one.
    EXPECT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
    return Path;
  }
  // Answers null when the opened module has no form editor. A failed open is reported separately
  // by the expectation on the first line, so the two causes can be told apart.
  std::shared_ptr<IOTADesigner> OpenAndGetDesigner(const QString& Unit) {
    EXPECT_TRUE(Supports<IOTAActionServices>(Host.Services())->OpenFile(Unit));
    const auto Module = Supports<IOTAModuleServices>(Host.Services())->CurrentModule();
    // Editor 0 is passed over and the form is looked for at index 1, so a module with fewer than
    // two editors counts as one without a form.
    if (!Module || Module->ModuleFileCount() < 2) return nullptr;
    const auto Form = Supports<IOTAFormEditor>(Module->ModuleFileEditors(1));
    return Form ? Form->FormDesigner() : nullptr;
  }

  // Deletes the folder and its files when the fixture goes. As a member of the derived class it is
  // destroyed before the inherited Host.
  QTemporaryDir Dir;
};

// The designer's values can only have come from the .lfm, because the .dfm is written after the
// unit has been opened.
TEST_F(FormFileOpenTest, OpeningAUnitLoadsTheFormBesideIt) {
  const QString Unit = Write(QStringLiteral("Main.pas"), "unit Main;\ninterface\nimplementation\nend.\n");
  Write(QStringLiteral("Main.lfm"), "object MainForm: TMainForm\n  OnCreate = FormCreate\nend\n");
  const auto Designer = OpenAndGetDesigner(Unit);
  ASSERT_TRUE(Designer);
  EXPECT_EQ(Designer->Root().ClassName, QStringLiteral("TMainForm"));
  EXPECT_EQ(Designer->MethodNames(), QStringList{QStringLiteral("FormCreate")});
  // The ".dfm" comes first when both lie there.
  EXPECT_EQ(FormFileBeside(Unit), Dir.filePath(QStringLiteral("Main.lfm")));
  // Both files now exist, and this one is chosen without removing the .lfm.
  Write(QStringLiteral("Main.dfm"), "object MainForm: TMainForm\nend\n");
  EXPECT_EQ(FormFileBeside(Unit), Dir.filePath(QStringLiteral("Main.dfm")));
  // A form file's own path gives an empty result even though a matching file lies in the folder,
  // so a form is not paired with itself or its sibling.
  EXPECT_EQ(FormFileBeside(Dir.filePath(QStringLiteral("Main.dfm"))), QString());
}

TEST_F(FormFileOpenTest, NoFormOrABinaryFormGivesNoFormEditor) {
  const QString Plain = Write(QStringLiteral("Plain.pas"), "unit Plain;\ninterface\nimplementation\nend.\n");
  EXPECT_FALSE(OpenAndGetDesigner(Plain));
  const QString Binary = Write(QStringLiteral("Bin.pas"), "unit Bin;\ninterface\nimplementation\nend.\n");
  // The literal is split after \x05 because F is a hex digit and would otherwise be read as part
  // of the escape.
  Write(QStringLiteral("Bin.dfm"), QByteArray("TPF0\x06TForm1\x05" "Form1\x00\x00", 16));
  // The file is there but yields no model, so the module gets no second editor. TearDown also
  // checks that the host recorded no failure for it.
  EXPECT_FALSE(OpenAndGetDesigner(Binary));
  EXPECT_FALSE(ReadFormFile(Dir.filePath(QStringLiteral("Missing.dfm"))).has_value());
}

// The form tree of a model as lines: "Name parent P text T" for controls with a parent or
// text, "Name list L shortcut S category C" for actions, "Name action A" for controls with one.
QStringList DescribeTree(const THostFormModel& Model) {
  QStringList Lines;
  // Keys are sorted by character code, so names starting with a capital come before those in lower
  // case: ShortcutsDemoForm precedes actHelp.
  for (const auto& [Name, F] : Model.Facts) {
    // Actions must be tested first: one with a caption also has a Text and would otherwise be
    // written as a control.
    if (!F.ActionList.isEmpty())
      Lines << QStringLiteral("%1 list %2 shortcut %3 category %4 caption %5%6")
                   .arg(Name, F.ActionList)
                   .arg(F.ShortCut)
                   .arg(F.Category, F.Text, F.IsCustomAction ? QString() : QStringLiteral(" basic"));
    else if (!F.Parent.isEmpty() || !F.Text.isEmpty())
      Lines << QStringLiteral("%1 parent %2 text %3%4%5")
                   .arg(Name, F.Parent, F.Text, F.IsWindowed ? QStringLiteral(" windowed") : QString(),
                        F.IsActionList ? QStringLiteral(" actionlist") : QString());
    // Kept outside the chain above so that a control can have two lines, as SaveButton does with
    // its parent line and its action line.
    if (!F.Action.isEmpty()) Lines << QStringLiteral("%1 action %2").arg(Name, F.Action);
  }
  return Lines;
}

TEST(FormFileTest, TheSampleFormGivesItsTreeCaptionsActionsAndShortcuts) {
  // The path is relative, so the test has to run from a folder that lies beside samples.
  const auto Model = ReadFormFile(QStringLiteral("../samples/addin/ShortcutsForm.dfm"));
  ASSERT_TRUE(Model.has_value());
  EXPECT_EQ(Model->Root.Name, QStringLiteral("ShortcutsDemoForm"));
  // The windowed mark follows the content: GeneralSheet and AdvancedSheet hold controls and have
  // it, EmptySheet holds none and lacks it. SaveButton's text stays empty although its action
  // actSave has the caption &Save, so captions aren't carried over from actions.
  EXPECT_EQ(DescribeTree(*Model),
            QStringList({"AdvancedSheet parent Pages text &Advanced windowed",
                         "CloseButton parent ShortcutsDemoForm text Close",
                         "EmptySheet parent Pages text &Empty",
                         "GeneralSheet parent Pages text &General windowed",
                         "LevelLabel parent AdvancedSheet text Level &2",
                         "MainActions parent ShortcutsDemoForm text  actionlist",
                         "NameEdit parent GeneralSheet text ",
                         "NameLabel parent GeneralSheet text &Name",
                         "OpenButton parent ShortcutsDemoForm text &Open",
                         "OptionsButton parent ShortcutsDemoForm text &Options",
                         "Pages parent ShortcutsDemoForm text  windowed",
                         "SaveButton parent ShortcutsDemoForm text ",
                         "SaveButton action actSave",
                         "ShortcutsDemoForm parent  text Shortcuts &demo windowed",
                         "actHelp list MainActions shortcut 112 category Help caption &Help",
                         "actOpen list MainActions shortcut 16463 category File caption &Open...",
                         "actSave list MainActions shortcut 16467 category File caption &Save"}));
}

// F's caption joins three pieces: 'It''s ' gives It's and a space, 'a ' follows, and #$26'b'#39
// gives &b', making "It's a &b'". The stray line and the broken caption are passed over without
// losing the objects after them.
TEST(FormFileTest, TreeValuesAndLinesNotUnderstood) {
  const auto Model = ParseFormText(
      "object F: TF\n"
      "  Caption = 'It''s ' +\n    'a ' + #$26'b'#39\n"
      "  this line means nothing\n"
      "  object P: TPanel\n    Caption = broken'\n    object B: TButton\n      Action = DM.actQuit\n    end\n  end\n"
      "  object L: TCustomActionList\n    object a1: TBasicAction\n      ShortCut = 70000\n    end\n"
      "    object a2: TFileOpen\n      ShortCut = 8\n      Caption = '&Open'\n    end\n  end\n"
      "end\n");
  ASSERT_TRUE(Model.has_value());
  // DM.actQuit is kept as actQuit, and the shortcut 70000, which is more than 16 bits can hold,
  // reads as 0. L is marked as an action list but not as windowed, since it holds actions and no
  // controls.
  EXPECT_EQ(DescribeTree(*Model),
            QStringList({"B parent P text ", "B action actQuit", "F parent  text It's a &b' windowed",
                         "L parent F text  actionlist", "P parent F text  windowed",
                         "a1 list L shortcut 0 category  caption  basic",
                         "a2 list L shortcut 8 category  caption &Open"}));
}

TEST_F(FormFileOpenTest, TheFormTreeIsWrittenAndJournalled) {
  const QString Unit = Write(QStringLiteral("Shortcuts.pas"), "unit Shortcuts;\ninterface\nimplementation\nend.\n");
  Write(QStringLiteral("Shortcuts.dfm"),
        "object F: TF\n  object B: TButton\n    Caption = '&Go'\n  end\n"
        "  object L: TActionList\n    object a: TAction\n      ShortCut = 16467\n    end\n  end\nend\n");
  const auto Designer = OpenAndGetDesigner(Unit);
  ASSERT_TRUE(Designer);
  EXPECT_TRUE(Designer->ComponentFacts(QStringLiteral("F")).IsWindowed);
  // The lower-case "b" finds B: component names are matched without regard to case.
  EXPECT_EQ(Designer->ComponentFacts(QStringLiteral("b")).Text, QStringLiteral("&Go"));
  EXPECT_TRUE(Designer->SetComponentText(QStringLiteral("B"), QStringLiteral("G&o")));
  EXPECT_TRUE(Designer->SetActionShortCut(QStringLiteral("a"), 16463));
  // Unknown components and components that are no actions are refused.
  EXPECT_FALSE(Designer->SetComponentText(QStringLiteral("Nope"), QStringLiteral("x")));
  // B exists but is a button, so this is refused for its kind and not for its name.
  EXPECT_FALSE(Designer->SetActionShortCut(QStringLiteral("B"), 1));
  // Reading both values back shows that the accepted changes reached the model and the refused
  // calls left them alone.
  EXPECT_EQ(Designer->ComponentFacts(QStringLiteral("B")).Text, QStringLiteral("G&o"));
  EXPECT_EQ(Designer->ComponentFacts(QStringLiteral("a")).ShortCut, 16463);
  // A rename keeps the tree.
  EXPECT_TRUE(Designer->RenameComponent(QStringLiteral("L"), QStringLiteral("Actions")));
  // The action refers to its list by name, so the rename has to update that reference as well as
  // the list's own entry.
  EXPECT_EQ(Designer->ComponentFacts(QStringLiteral("a")).ActionList, QStringLiteral("Actions"));
  EXPECT_TRUE(Designer->ComponentFacts(QStringLiteral("Actions")).IsActionList);
  // The log and the counter belong to the host's class, not to the designer interface. The local
  // name hides the fixture's Host from here on.
  auto* Host = dynamic_cast<THostFormEditor*>(Designer.get());
  ASSERT_NE(Host, nullptr);
  // Neither the refused calls nor the rename appear in this log.
  EXPECT_EQ(Host->DesignerLog(), QStringList({"SetComponentText B G&o", "SetActionShortCut a 16463"}));
  // Two accepted changes and the rename make 3; the refused calls don't count.
  EXPECT_EQ(Host->ModifiedCount(), 3);
}

}  // namespace
}  // namespace kyx::test
