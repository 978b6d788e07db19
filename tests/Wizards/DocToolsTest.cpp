// The documentation templates: the default template of an entity kind, the documentation
// macros (parameter list, location, entity link, date and time) and the memo's module editor
// applying templates by name and from the menu.

#include "Editing/GoldenTextRunner.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Engine/ParamLists.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Wizards/DocTools.h"
#include "Wizards/SurroundHandler.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.HistoryManager.h"
#include "World/Kyx.Messaging.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>

#include <algorithm>
#include <optional>

namespace kyx {
namespace {

using namespace kyx::test;

// A store line of the system folder as the built-in store writes it.
QString SystemSnippet(const QString& Name, const QString& Prefix, const QString& Language = QString()) {
  // Prefix goes into the attribute as it is, so callers pass angle brackets already escaped. The
  // language attribute is built first with its own placeholder; the outer call then fills its
  // three markers in one pass, so a percent sign in a value is not taken for a marker.
  return QStringLiteral("<snippet name=\"%1\"%2 indent=\"0\" prefix=\"%3\"/>")
      .arg(Name, Language.isEmpty() ? QString() : QStringLiteral(" language=\"%1\"").arg(Language), Prefix);
}

// Every test gets user folders of its own, so the documentation store starts as the built-in
// one unless a test writes its own.
class DocToolsTest : public ModuleEditorTest {
protected:
  // The variables are set in the constructor, before SetUp runs, so the folder lookups there
  // already see the temporary directory.
  DocToolsTest()
      : FHome("HOME", FDir.Path().toUtf8()), FData("XDG_DATA_HOME", FDir.File(QStringLiteral("data")).toUtf8()) {}

  void SetUp() override {
    ModuleEditorTest::SetUp();
    // The snippets folder and the history manager are reached through free functions, not through
    // the fixture, so both are reset here and again in TearDown to keep one test's state out of
    // the next.
    ResetEmbraceSnippetsFolder();
    FinalizeHistoryManager();
    FResolver.SetOnResolveMacro([this](const QString& Name, QString& Value) {
      // The map's own lookup is case-sensitive while macro names are not, hence the walk with
      // SameText. Entity is read at the time of the call, so a test may change it after SetUp. A
      // false answer leaves Value alone and lets the resolver try its built-in macros.
      for (auto it = Entity.cbegin(); it != Entity.cend(); ++it)
        if (SameText(it.key(), Name)) {
          Value = it.value();
          return true;
        }
      return false;
    });
  }
  void TearDown() override {
    FinalizeSurroundHandler();
    FinalizeHistoryManager();
    ResetEmbraceSnippetsFolder();
    ModuleEditorTest::TearDown();
  }

  // Replaces the documentation templates by Body (the elements inside "snippets").
  static void WriteDocTemplates(const QString& Body) {
    // The temporary home starts out empty, so the folder has to be made before the file can be
    // opened.
    QDir().mkpath(EmbraceSnippetsFolder());
    QFile file(EmbraceSnippetsFolder() + SurroundStoreFileNames[sskDocTools].toString());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The whole file is rewritten, so the built-in templates are gone afterwards. A test that
    // calls this must write every template it relies on, including those that another template
    // uses indirectly.
    file.write(("<?xml version=\"1.0\"?>\n<!DOCTYPE embrace_snippets>\n<snippets>\n" + Body + "\n</snippets>\n").toUtf8());
  }

  // A memo of Lines with its editor; the view has no cursor until a test sets one.
  void NewMemo(const QStringList& Lines) {
    FMemo.SetText(Lines.join(u'\n'));
    // A list with one empty string joins to an empty text, which the string list takes as no lines
    // at all. The added entry makes it a memo with one empty line, a different case from a memo
    // without lines.
    if (Lines.size() == 1 && Lines.first().isEmpty()) FMemo.Add(QString());
    auto view = std::make_unique<TTextEditorInterface>(&FMemo);
    // The pointer is taken before the view moves into the editor, which owns it from then on.
    // FView is therefore good only until FEditor is replaced by the next memo.
    FView = view.get();
    FEditor = std::make_unique<TDocToolsEditor>(&FMemo, std::move(view), lanPascal, FResolver.ResolveMacroEvent());
  }

  // What the frame's resolver of entity data knows.
  QMap<QString, QString> Entity;
  // The resolver and the memo stand before FEditor because members are destroyed in reverse order:
  // the editor holds the memo's address and the resolver's event, so it has to go first.
  TDocMacroResolver FResolver;
  TStringList FMemo;
  TTextEditorInterface* FView = nullptr;
  std::unique_ptr<TDocToolsEditor> FEditor;

private:
  // The directory must stay declared before the two variables, since their initializers read its
  // path. It is also destroyed after them.
  TempDir FDir;
  ScopedEnv FHome;
  ScopedEnv FData;
};

// --- the default template --------------------------------------------------------------------

TEST_F(DocToolsTest, DefaultTemplateNameOverTheBuiltInStore) {
  const struct {
    TCodeItemKind Kind;
    bool Void;
    const char* Name;
  } cases[] = {
      {ckNone, false, "system.Default_Template"},
      {ckNone, true, "system.Default_Template"},
      {ckMethod, false, "system.Default_Template.Method"},
      {ckMethod, true, "system.Default_Template.Method.void"},
      {ckMethodImpl, false, "system.Default_Template.Method"},
      {ckMethodImpl, true, "system.Default_Template.Method.void"},
      {ckProcedure, false, "system.Default_Template.Procedure"},
      {ckProcedure, true, "system.Default_Template.Procedure.void"},
      // Kinds without a template of their own; the void flag means nothing for them.
      {ckField, false, "system.Default_Template"},
      {ckProperty, true, "system.Default_Template"},
      {ckEnum, false, "system.Default_Template"},
      {ckDelegate, true, "system.Default_Template"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TDocToolsEditor::DefaultTemplateName(c.Kind, lanPascal, c.Void), QString::fromUtf8(c.Name))
        << static_cast<int>(c.Kind) << " void " << c.Void;
  // The loop goes over the whole range of class kinds as integers, so a kind added between the two
  // bounds is checked without a new table row. The void flag makes no difference for any of them.
  for (int k = FirstClassKind; k <= LastClassKind; ++k)
    for (const bool isVoid : {false, true})
      EXPECT_EQ(TDocToolsEditor::DefaultTemplateName(static_cast<TCodeItemKind>(k), lanPascal, isVoid),
                QStringLiteral("system.Default_Template.Class"))
          << k;
  // The procedure templates are for Pascal only: a module of no language takes the default.
  EXPECT_EQ(TDocToolsEditor::DefaultTemplateName(ckProcedure, lanUndefined, true), QStringLiteral("system.Default_Template"));
  // The method templates, unlike the procedure ones, are found for a module of no language too.
  EXPECT_EQ(TDocToolsEditor::DefaultTemplateName(ckMethod, lanUndefined, true),
            QStringLiteral("system.Default_Template.Method.void"));
}

// The lookup goes from the void template to the method template and then to the general one. The
// last row has an empty store and still gets the general name, so a returned name does not prove
// that such a template exists.
TEST_F(DocToolsTest, AVoidMethodFallsBackOneTemplateAtATime) {
  const QString summary = QStringLiteral("&lt;summary&gt;");
  const struct {
    QStringList Templates;
    const char* Name;
  } cases[] = {
      {{QStringLiteral("Default_Template"), QStringLiteral("Default_Template.Method"), QStringLiteral("Default_Template.Method.void")},
       "system.Default_Template.Method.void"},
      {{QStringLiteral("Default_Template"), QStringLiteral("Default_Template.Method")}, "system.Default_Template.Method"},
      {{QStringLiteral("Default_Template")}, "system.Default_Template"},
      {{}, "system.Default_Template"},
  };
  for (const auto& c : cases) {
    QString body = QStringLiteral("<node name=\"system\">");
    // The snippets sit inside the node "system", which supplies the first part of the full name:
    // "Default_Template.Method" is found as "system.Default_Template.Method".
    for (const QString& name : c.Templates) body += SystemSnippet(name, summary);
    WriteDocTemplates(body + QStringLiteral("</node>"));
    EXPECT_EQ(TDocToolsEditor::DefaultTemplateName(ckMethod, lanPascal, true), QString::fromUtf8(c.Name))
        << c.Templates.join(u',').toStdString();
  }
  // A void template of another language is not taken.
  WriteDocTemplates(QStringLiteral("<node name=\"system\">") + SystemSnippet(QStringLiteral("Default_Template.Method"), summary) +
                    SystemSnippet(QStringLiteral("Default_Template.Method.void"), summary, QStringLiteral("C#")) +
                    QStringLiteral("</node>"));
  EXPECT_EQ(TDocToolsEditor::DefaultTemplateName(ckMethod, lanPascal, true), QStringLiteral("system.Default_Template.Method.void"));
}

// --- the macros --------------------------------------------------------------------------------

TEST_F(DocToolsTest, ParameterListHasOneLinePerParameter) {
  // The optional separates a macro that the frame does not know from one that is known but empty;
  // both must give an empty list. Names that share a type are split, so "const X, Y: Double" gives
  // two lines, and an untyped parameter keeps its empty parentheses.
  const struct {
    std::optional<QString> Parameters;
    const char* Expected;
  } cases[] = {
      {QStringLiteral("A: Integer; B: string"),
       "<param name=\"A\"> (Integer) </param>\r\n<param name=\"B\"> (string) </param>\r\n"},
      {QStringLiteral("const X, Y: Double"), "<param name=\"X\"> (Double) </param>\r\n<param name=\"Y\"> (Double) </param>\r\n"},
      {QStringLiteral("var Buffer"), "<param name=\"Buffer\"> () </param>\r\n"},
      {QString(), ""},
      {std::nullopt, ""},
  };
  for (const auto& c : cases) {
    // Without this a case that sets no parameters would still see those of the case before it.
    Entity.clear();
    if (c.Parameters) Entity.insert(QStringLiteral("parameters"), *c.Parameters);
    EXPECT_EQ(FResolver.BuildDocParameterList(), QString::fromUtf8(c.Expected)) << c.Parameters.value_or("none").toStdString();
  }
  // A malformed list raises the parser's error instead of giving the parameters read so far.
  Entity.insert(QStringLiteral("parameters"), QStringLiteral("A: Integer; ; )"));
  EXPECT_THROW(FResolver.BuildDocParameterList(), EParamListError);
}

TEST_F(DocToolsTest, AMultiLineParameterFormatGivesAllItsLines) {
  // The backslashes are doubled because the store must receive them as text; the template turns
  // them into the line break between name and type. The two macros are spelled in different letter
  // case on purpose of the lookup, which ignores it. For "A: Integer" the format gives "A" and "
  // is Integer", each with its line break.
  WriteDocTemplates(QStringLiteral("<node name=\"system\">") +
                    SystemSnippet(QStringLiteral("Parameter_Format"), QStringLiteral("&lt;!PARAM_NAME!&gt;\\N\\L  is &lt;!Param_Type!&gt;")) +
                    QStringLiteral("</node>"));
  Entity.insert(QStringLiteral("parameters"), QStringLiteral("A: Integer; B: string"));
  EXPECT_EQ(FResolver.BuildDocParameterList(), QStringLiteral("A\r\n  is Integer\r\nB\r\n  is string\r\n"));
}

TEST_F(DocToolsTest, AMissingParameterFormatIsReported) {
  // Only the list template is written, so the format it depends on is absent from the store.
  WriteDocTemplates(QStringLiteral("<node name=\"system\">") +
                    SystemSnippet(QStringLiteral("Parameter_List"), QStringLiteral("&lt;!_parameter_list_!&gt;")) +
                    QStringLiteral("</node>"));
  Entity.insert(QStringLiteral("parameters"), QStringLiteral("A: Integer"));
  try {
    FResolver.GetParamFormat();
    ADD_FAILURE() << "no error";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Missing template: system.Parameter_Format"));
  }
  // Through a template that uses the list: the error reaches the caller, the memo stays.
  NewMemo({QStringLiteral("kept")});
  FView->SetCursor(0, 0);
  try {
    // Unlike an unknown template name, which ends in a silent EAbort, a template that needs an
    // absent one raises an error with a message. The expansion fails before the memo is touched.
    FEditor->SurroundWith(nullptr, QStringLiteral("system.Parameter_List"));
    ADD_FAILURE() << "no error";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Missing template: system.Parameter_Format"));
  }
  EXPECT_EQ(FMemo.ToStringList(), QStringList{QStringLiteral("kept")});
}

// A null pointer in the table means that the macro is not set at all, an empty string that it is
// set to nothing. Both count as absent, so the dot appears only when class and member each have
// text.
TEST_F(DocToolsTest, LocationJoinsClassAndMember) {
  const struct {
    const char* ClassName;
    const char* MemberName;
    const char* Location;
  } cases[] = {
      {"TFoo", "Bar", "TFoo.Bar"}, {"TFoo", "", "TFoo"}, {"TFoo", nullptr, "TFoo"},
      {"", "Bar", "Bar"},          {nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    Entity.clear();
    if (c.ClassName) Entity.insert(QStringLiteral("classname"), QString::fromUtf8(c.ClassName));
    if (c.MemberName) Entity.insert(QStringLiteral("membername"), QString::fromUtf8(c.MemberName));
    EXPECT_EQ(FResolver.GetLocation(), QString::fromUtf8(c.Location)) << c.ClassName << "/" << c.MemberName;
  }
}

TEST_F(DocToolsTest, ResolveMacroAsksTheEventFirstAndKnowsTheBuiltInsByName) {
  // The fixed clock and the C locale give the date and the time one expected text; with the user's
  // locale the month name could differ.
  FResolver.SetClock([] { return QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9)); });
  FResolver.SetLocale(QLocale::c());
  Entity.insert(QStringLiteral("classname"), QStringLiteral("TFoo"));
  const struct {
    const char* Name;
    const char* Value;
  } cases[] = {
      {"LOCATION", "TFoo"},
      {"Date", "7 Mar 2026"},
      {"time", "14:05:09 UTC"},
      {"_Parameter_List_", ""},
  };
  for (const auto& c : cases) {
    // The old text shows that an empty result really is written: the parameter list without
    // parameters must replace it and still report success.
    QString value = QStringLiteral("old");
    EXPECT_TRUE(FResolver.ResolveMacro(QString::fromUtf8(c.Name), value)) << c.Name;
    EXPECT_EQ(value, QString::fromUtf8(c.Value)) << c.Name;
  }
  QString value;
  EXPECT_FALSE(FResolver.ResolveMacro(QStringLiteral("exceptionclass"), value));
  // The frame's values win over the built-ins.
  Entity.insert(QStringLiteral("location"), QStringLiteral("from the frame"));
  Entity.insert(QStringLiteral("date"), QStringLiteral("today"));
  // The built-in location would be "TFoo" here, from the class name set above, so the result shows
  // which source was asked first.
  ASSERT_TRUE(FResolver.ResolveMacro(QStringLiteral("location"), value));
  EXPECT_EQ(value, QStringLiteral("from the frame"));
  ASSERT_TRUE(FResolver.ResolveMacro(QStringLiteral("date"), value));
  EXPECT_EQ(value, QStringLiteral("today"));
}

// --- the memo's editor ----------------------------------------------------------------------------

TEST_F(DocToolsTest, TheEditorIsAPascalEditorOverAnEmptyModule) {
  NewMemo({QString()});
  EXPECT_EQ(FEditor->LanguageKind(), lanPascal);
  // A null module has to stop the test here, as the next lines dereference it.
  ASSERT_NE(FEditor->GetModule(), nullptr);
  EXPECT_EQ(FEditor->GetModule()->LanguageKind(), lanPascal);
  EXPECT_EQ(FEditor->GetModule()->ModuleType(), mtUnknown);
  EXPECT_EQ(FEditor->GetModule()->ChildCount(), 0);
  EXPECT_EQ(FEditor->EditorInterface(), FView);
}

// The member name and the class name come out joined in the summary line, and the parameter list
// fills the end of the template. The last, empty line is the memo's own line, which the template
// was put around.
TEST_F(DocToolsTest, TheMethodTemplateOnAnEmptyMemo) {
  Entity.insert(QStringLiteral("classname"), QStringLiteral("TFoo"));
  Entity.insert(QStringLiteral("membername"), QStringLiteral("Bar"));
  Entity.insert(QStringLiteral("typename"), QStringLiteral("Integer"));
  Entity.insert(QStringLiteral("parameters"), QStringLiteral("X: Integer"));
  NewMemo({QString()});
  FView->SetCursor(0, 0);
  FEditor->SurroundWith(nullptr, QStringLiteral("system.Default_Template.Method"));
  EXPECT_EQ(FMemo.ToStringList(), (QStringList{QStringLiteral("<summary>TFoo.Bar "), QStringLiteral("</summary>"),
                                               QStringLiteral("<returns> Integer"), QStringLiteral("</returns>"),
                                               QStringLiteral("<param name=\"X\"> (Integer) </param>"), QString()}));
  // Both start at -1, a place no cursor can have, so values left unset would be noticed.
  int line = -1;
  int column = -1;
  ASSERT_TRUE(FView->GetCursorPos(line, column));
  EXPECT_EQ(line, 0);
  // The cursor lands where the summary text is to be typed: the opening tag takes 9 columns,
  // "TFoo.Bar" 8 and the blank 1, which makes 18.
  EXPECT_EQ(column, 18);
  EXPECT_TRUE(Answerer().Messages().isEmpty());  // no menu, no question
}

TEST_F(DocToolsTest, AMemoWithoutLinesTakesTheTemplate) {
  Entity.insert(QStringLiteral("classname"), QStringLiteral("TFoo"));
  FMemo.Clear();
  auto view = std::make_unique<TTextEditorInterface>(&FMemo);
  view->SetCursor(0, 0);
  FView = view.get();
  FEditor = std::make_unique<TDocToolsEditor>(&FMemo, std::move(view), lanPascal, FResolver.ResolveMacroEvent());
  // Cancelled: the memo keeps no line.
  EXPECT_THROW(FEditor->SurroundWith(nullptr, QStringLiteral("system.No_Such_Template")), EAbort);
  EXPECT_EQ(FMemo.Count(), 0);
  Answerer().ChooseMenu({});
  // An empty template name opens the menu, and the empty choice scripted above cancels it.
  EXPECT_THROW(FEditor->SurroundWith(nullptr, QString()), EAbort);
  EXPECT_EQ(FMemo.Count(), 0);
  // Chosen: the template's lines and the memo's empty line they went around.
  FEditor->SurroundWith(nullptr, QStringLiteral("system.Default_Template.Class"));
  EXPECT_EQ(FMemo.ToStringList(), (QStringList{QStringLiteral("<summary>TFoo "), QStringLiteral("</summary>"), QString()}));
}

// Missing data must leave no traces: no dot without a member and no blank line without parameters.
// The void templates have no returns part, and the class template shows "TList" for "TList<T>",
// without the type parameters.
TEST_F(DocToolsTest, TemplatesWithoutParametersOrMember) {
  const struct {
    const char* Template;
    QMap<QString, QString> Entity;
    QStringList Lines;
  } cases[] = {
      // The line that held only the parameter list is gone.
      {"system.Default_Template.Method.void",
       {{QStringLiteral("classname"), QStringLiteral("TFoo")}, {QStringLiteral("membername"), QStringLiteral("Bar")}},
       {QStringLiteral("<summary>TFoo.Bar "), QStringLiteral("</summary>"), QString()}},
      {"system.Default_Template.Method.void",
       {{QStringLiteral("classname"), QStringLiteral("TFoo")}},
       {QStringLiteral("<summary>TFoo "), QStringLiteral("</summary>"), QString()}},
      {"system.Default_Template.Procedure.void",
       {{QStringLiteral("membername"), QStringLiteral("Run")}, {QStringLiteral("parameters"), QStringLiteral("A: Integer; B: string")}},
       {QStringLiteral("<summary>procedure Run "), QStringLiteral("</summary>"),
        QStringLiteral("<param name=\"A\"> (Integer) </param>"), QStringLiteral("<param name=\"B\"> (string) </param>"), QString()}},
      {"system.Default_Template.Class",
       {{QStringLiteral("classname"), QStringLiteral("TList<T>")}},
       {QStringLiteral("<summary>TList "), QStringLiteral("</summary>"), QString()}},
  };
  for (const auto& c : cases) {
    // The whole map is replaced, so nothing of the previous case remains.
    Entity = c.Entity;
    NewMemo({QString()});
    FView->SetCursor(0, 0);
    FEditor->SurroundWith(nullptr, QString::fromUtf8(c.Template));
    EXPECT_EQ(FMemo.ToStringList(), c.Lines) << c.Template;
  }
}

// EAbort is the run-time library's silent exception: the caller stops, but no error is meant to be
// shown.
TEST_F(DocToolsTest, AnUnknownTemplateNameCancelsSilently) {
  NewMemo({QStringLiteral("kept")});
  FView->SetCursor(0, 0);
  EXPECT_THROW(FEditor->SurroundWith(nullptr, QStringLiteral("system.No_Such_Template")), EAbort);
  EXPECT_EQ(FMemo.ToStringList(), QStringList{QStringLiteral("kept")});
}

TEST_F(DocToolsTest, SelectEntityInsertsTheChoiceOrCancels) {
  const QStringList before{QStringLiteral("Uses the list.")};
  // With a selector that chooses: the link goes in at the cursor.
  FResolver.SetOnSelectDocEntity([](TDocMacroResolver&, QString& Entity) {
    Entity = QStringLiteral("TFoo.Bar");
    return true;
  });
  NewMemo(before);
  // Column 14 is just behind the final dot of "Uses the list.", the end of the line.
  FView->SetCursor(0, 14);
  FEditor->SurroundWith(nullptr, QStringLiteral("references.see"));
  // The template's final line break becomes a blank, as for every one-line template.
  EXPECT_EQ(FMemo.ToStringList(), QStringList{QStringLiteral("Uses the list.<see cref=\"TFoo.Bar\"/> ")});
  int line = -1;
  int column = -1;
  ASSERT_TRUE(FView->GetCursorPos(line, column));
  // The link is 22 characters long, so the cursor goes from 14 to 36, behind the link and before
  // the blank that follows it.
  EXPECT_EQ(column, 36);
  // A selector that answers False, or none: cancelled, the memo as it was.
  FResolver.SetOnSelectDocEntity([](TDocMacroResolver&, QString& Entity) {
    // The entity is set although the answer is false, to show that the answer alone decides.
    Entity = QStringLiteral("ignored");
    return false;
  });
  NewMemo(before);
  FView->SetCursor(0, 14);
  EXPECT_THROW(FEditor->SurroundWith(nullptr, QStringLiteral("references.see")), EAbort);
  EXPECT_EQ(FMemo.ToStringList(), before);
  // An empty function stands for a host without a selector; the macro then cancels just as a
  // refusal does.
  FResolver.SetOnSelectDocEntity({});
  NewMemo(before);
  FView->SetCursor(0, 14);
  EXPECT_THROW(FEditor->SurroundWith(nullptr, QStringLiteral("references.see")), EAbort);
  EXPECT_EQ(FMemo.ToStringList(), before);
}

TEST_F(DocToolsTest, TheMenuWrapsTheSelectionOrChangesNothing) {
  const QStringList before{QStringLiteral("First line"), QStringLiteral("Second line")};
  NewMemo(before);
  // "Second line" has 11 characters, so this selects both lines completely.
  FView->SetSelRect(TRect{0, 0, 11, 1});
  Answerer().ChooseMenu({QStringLiteral("summary")});
  FEditor->SurroundWith(nullptr, QString());
  EXPECT_EQ(FMemo.ToStringList(), (QStringList{QStringLiteral("<summary>"), QStringLiteral("First line"),
                                               QStringLiteral("Second line"), QStringLiteral("</summary>")}));
  ASSERT_FALSE(Answerer().Messages().isEmpty());
  // Only the start of the menu text is compared, so templates added further down do not disturb
  // the test.
  EXPECT_TRUE(Answerer().Messages().first().startsWith(QStringLiteral("Menu: summary|example|param|")))
      << Answerer().Messages().first().toStdString();

  NewMemo(before);
  FView->SetSelRect(TRect{0, 0, 11, 1});
  Answerer().ChooseMenu({});
  EXPECT_THROW(FEditor->SurroundWith(nullptr, QString()), EAbort);
  EXPECT_EQ(FMemo.ToStringList(), before);
  EXPECT_TRUE(Answerer().Failures().isEmpty()) << Answerer().Failures().join(u'\n').toStdString();
}

// A view whose caret has a place on the screen.
class TScreenTextEditorInterface : public TTextEditorInterface {
public:
  using TTextEditorInterface::TTextEditorInterface;
  // The coordinates differ from the tools position and from 0, 0, so the position reported tells
  // which source was used.
  bool GetCursorScreenPos(TPoint& P) override {
    P = TPoint{310, 420};
    return true;
  }
};

TEST_F(DocToolsTest, TheMenuOpensAtTheToolsPositionOrAtTheCaret) {
  // The optional keeps "no menu was opened" apart from a menu at 0, 0, which is the expected
  // position of the last case.
  std::optional<TPoint> position;
  const int id = TMenuChoiceMessage::Subscribe([&position](TObject*, TMessageBase& M) {
    // The handler takes the general message type, so the cast picks out the menu messages.
    if (auto* menu = dynamic_cast<TMenuChoiceMessage*>(&M)) position = menu->Position();
  });
  // Without the caret's place the mouse's is taken, unknown (0, 0) in a program without a
  // screen such as this one.
  const struct {
    bool UseTools;
    bool CaretOnScreen;
    TPoint Expected;
  } cases[] = {{true, true, TPoint{15, 25}}, {false, true, TPoint{310, 420}}, {false, false, TPoint{0, 0}}};
  for (const auto& c : cases) {
    FMemo.SetText(QStringLiteral("text"));
    std::unique_ptr<TTextEditorInterface> view = c.CaretOnScreen ? std::make_unique<TScreenTextEditorInterface>(&FMemo)
                                                                 : std::make_unique<TTextEditorInterface>(&FMemo);
    view->SetCursor(0, 0);
    FEditor = std::make_unique<TDocToolsEditor>(&FMemo, std::move(view), lanPascal, FResolver.ResolveMacroEvent());
    // The tools position is set in each case, also where it must not be used, so the flag alone
    // decides.
    FEditor->SetToolsPopupPosition(TPoint{15, 25});
    FEditor->SetUseToolsPopupPosition(c.UseTools);
    position.reset();
    // No choice is enough here: the message with the position goes out before the menu is
    // answered, and the EAbort that follows is expected.
    Answerer().ChooseMenu({});
    EXPECT_THROW(FEditor->SurroundWith(nullptr, QString()), EAbort);
    ASSERT_TRUE(position.has_value()) << c.UseTools;
    EXPECT_EQ(position->X, c.Expected.X) << c.UseTools;
    EXPECT_EQ(position->Y, c.Expected.Y) << c.UseTools;
  }
  // Ends the subscription while the local variable that the handler writes to still exists.
  TMenuChoiceMessage::Unsubscribe(id, true);
}

// --- on the text of real units ----------------------------------------------------------------------

const char* const DocMemoUnits[] = {
    "/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/avl_tree.pp",  // conditional blocks
    "/usr/lib/lazarus/2.2.6/lcl/forms.pp",                         // include files, conditional blocks
};

QStringList ReadUnitLines(const char* Path) {
  QFile file(QString::fromUtf8(Path));
  // An empty result stands for a file that cannot be opened; the caller then passes over this
  // unit.
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList lines;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
    lines << (line.endsWith(u'\r') ? line.chopped(1) : line);
  // The final line break ends the last line; it starts none.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// Empty when both are equal, else the first line where they differ.
QString FirstDifference(const QStringList& Actual, const QStringList& Expected) {
  // The loop runs to the longer of the two lists and shows an absent line as a marker, so a text
  // that is merely too short or too long is reported as well. Line numbers in the result count
  // from zero.
  for (qsizetype i = 0; i < std::max(Actual.size(), Expected.size()); ++i) {
    const QString a = i < Actual.size() ? Actual[i] : QStringLiteral("<none>");
    const QString e = i < Expected.size() ? Expected[i] : QStringLiteral("<none>");
    // The number is filled in first and both texts together in a second step, so percent signs in
    // the source lines are not taken for markers.
    if (a != e) return QStringLiteral("line %1: \"%2\" instead of \"%3\"").arg(i).arg(a, e);
  }
  return QString();
}

// Only blanks count; a tab ends the run, and an empty line gives 0.
int LeadingBlankCount(const QString& Line) {
  int n = 0;
  while (n < Line.size() && Line[n] == u' ') ++n;
  return n;
}

// A block template around lines that hold conditional directives and include directives adds
// exactly its two lines; a one-line template with word select wraps exactly the word at the
// caret. Nothing else of the text changes.
TEST_F(DocToolsTest, TemplatesChangeExactlyTheirPartOfARealUnitsText) {
  // Counts the units that could be read. If it stays 0 the test reports itself as skipped and not
  // as passed.
  int units = 0;
  for (const char* path : DocMemoUnits) {
    const QStringList text = ReadUnitLines(path);
    if (text.isEmpty()) continue;
    ++units;
    SCOPED_TRACE(path);
    // Ranges that start at a directive line.
    std::vector<int> starts;
    // The bound keeps the three-line range and one line behind it inside the text: with 100 lines
    // the last start is 96 and its range ends at 98. Lines with tabs are passed over because the
    // expected indent is counted in blanks only. Six ranges a unit are enough.
    for (int i = 0; i < text.size() - 3 && starts.size() < 6; ++i)
      if (text[i].trimmed().startsWith(QStringLiteral("{$")) && !text[i].contains(u'\t')) starts.push_back(i);
    ASSERT_FALSE(starts.empty());
    for (const int top : starts) {
      const int bottom = top + 2;
      NewMemo(text);
      FView->SetSelRect(TRect{0, top, static_cast<int>(text[bottom].size()), bottom});
      FEditor->SurroundWith(nullptr, QStringLiteral("formatting.code"));
      QStringList expected = text;
      // Both tag lines take the indent of the first selected line, whatever the indent of the last
      // one.
      const QString indent(LeadingBlankCount(text[top]), u' ');
      // A selection that ends at the start of a line leaves that line out.
      const int last = text[bottom].isEmpty() ? bottom - 1 : bottom;
      expected.insert(last + 1, indent + QStringLiteral("</code>"));
      expected.insert(top, indent + QStringLiteral("<code>"));
      // Stops at the first wrong range, as the cursor checks below mean nothing on a wrong text.
      ASSERT_EQ(FirstDifference(FMemo.ToStringList(), expected), QString()) << "lines " << top << " to " << bottom;
      int line = -1;
      int column = -1;
      ASSERT_TRUE(FView->GetCursorPos(line, column));
      EXPECT_EQ(line, top);
      // The cursor stands right behind the opening tag, which is 6 characters long.
      EXPECT_EQ(column, indent.size() + 6);
    }
    // The word "begin" wherever it first stands alone on a line.
    const auto at = std::find_if(text.cbegin(), text.cend(), [](const QString& L) { return L.trimmed() == u"begin"; });
    ASSERT_NE(at, text.cend());
    const int lineNr = static_cast<int>(at - text.cbegin());
    NewMemo(text);
    // Two columns into the word puts the caret inside "begin" with nothing selected, so the
    // template itself has to find both ends of the word.
    FView->SetCursor(lineNr, LeadingBlankCount(*at) + 2);
    FEditor->SurroundWith(nullptr, QStringLiteral("formatting.c"));
    QStringList expected = text;
    // The one-line insertion turns the line break that ends each expanded text into a blank.
    expected[lineNr] = QString(LeadingBlankCount(*at), u' ') + QStringLiteral("<c> begin</c> ");
    EXPECT_EQ(FirstDifference(FMemo.ToStringList(), expected), QString());
  }
  if (units == 0) GTEST_SKIP() << "no Free Pascal or Lazarus sources on this machine";
}

}  // namespace
}  // namespace kyx
