// The surround-with handler: the template menu model, the macro resolution, the recently used
// history, templates named by path, a broken store file, and the surround and attribute
// commands through the headless host with scripted menu choices.

#include "Common/Kyx.DelphiVersions.h"
#include "Editing/EditingHooks.h"
#include "Editing/GoldenTextRunner.h"
#include "Editing/ModuleEditors.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Engine/MacroExp.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/Clipbrd.h"
#include "Platform/Windows/ShellApi.h"
#include "Wizards/SurroundHandler.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.HistoryManager.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>

#include <optional>

namespace kyx {
namespace {

using namespace kyx::test;


QStringList Captions(const TSurroundMenu& Menu) {
  QStringList captions;
  for (const TSurroundMenuItem& item : Menu) captions << (item.Caption.isEmpty() ? QStringLiteral("-") : item.Caption);
  return captions;
}

const TSurroundMenuItem* ItemCaptioned(const TSurroundMenu& Menu, const QString& Caption) {
  for (const TSurroundMenuItem& item : Menu)
    if (item.Caption == Caption) return &item;
  return nullptr;
}

// Every test gets user folders of its own (the template files start missing), an empty history,
// and a parameters question that records what it is asked and accepts the proposals.
class SurroundHandlerTest : public ModuleEditorTest {
protected:
  SurroundHandlerTest()
      : FHome("HOME", FDir.Path().toUtf8()), FData("XDG_DATA_HOME", FDir.File(QStringLiteral("data")).toUtf8()) {}

  void SetUp() override {
    ModuleEditorTest::SetUp();
    ResetEmbraceSnippetsFolder();
    FinalizeHistoryManager();
    SetShellOpenProc([this](const QString& Target) {
      Opened << Target;
      return SE_OK;
    });
    TemplateParametersProc = [this](TStrings& Macros) {
      Asked << Macros.ToStringList();
      if (Cancel) return false;
      for (int i = 0; i < Macros.Count(); ++i) {
        const QString name = Macros.Names(i);
        Macros.Put(i, name + u'=' + Answers.value(name, name));
      }
      return true;
    };
  }
  void TearDown() override {
    FinalizeSurroundHandler();
    SetShellOpenProc({});
    SetClipboardService(nullptr);
    LocalIDEVersion.reset();
    FinalizeHistoryManager();
    ResetEmbraceSnippetsFolder();
    ModuleEditorTest::TearDown();
  }

  // Replaces the surround templates by Body (the elements inside "snippets").
  static void WriteTemplates(const QString& Body) {
    QDir().mkpath(EmbraceSnippetsFolder());
    QFile file(EmbraceSnippetsFolder() + SurroundStoreFileNames[sskDefault].toString());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(("<?xml version=\"1.0\"?>\n<!DOCTYPE embrace_snippets>\n<snippets>\n" + Body + "\n</snippets>\n").toUtf8());
  }
  static TStrings& History() { return HistoryManager().GetHistory(SurroundStoreHistoryNames[sskDefault].toString()); }

  TempDir FDir;
  ScopedEnv FHome;
  ScopedEnv FData;
  QStringList Opened;
  QList<QStringList> Asked;
  QMap<QString, QString> Answers;
  bool Cancel = false;
};

// --- the menu --------------------------------------------------------------------------------

TEST_F(SurroundHandlerTest, MenuOfTheBuiltInTemplates) {
  TEmbraceSnippetsStore store(sskDefault);
  TStringList history;

  // Count 0: the tree first; the two store commands last.
  TSurroundMenu menu = BuildPopupMenu(store, lanPascal, 0, history);
  QStringList captions = Captions(menu);
  ASSERT_GE(captions.size(), 4);
  EXPECT_EQ(captions.first(), QStringLiteral("try"));
  EXPECT_EQ(captions.mid(captions.size() - 3),
            (QStringList{QStringLiteral("-"), QStringLiteral("Edit Surround templates"), QStringLiteral("View Templates File")}));
  // The one for every language and the Pascal one ("C#" reads as every language).
  EXPECT_EQ(captions.count(QStringLiteral("Format string")), 2);
  // The store knows Pascal only: the C# templates load as templates for every language.
  const TSurroundMenuItem* tryFolder = ItemCaptioned(menu, QStringLiteral("try"));
  ASSERT_NE(tryFolder, nullptr);
  EXPECT_EQ(tryFolder->Children.size(), 7u);

  // Count 3 and five entries: the first three that exist and fit the language, a separator.
  history.SetText(QStringLiteral("no.such\nblocks.begin end\ntry\nif.if then\ntry.try finally\nDirectives.IFDEF"));
  menu = BuildPopupMenu(store, lanPascal, 3, history);
  captions = Captions(menu);
  EXPECT_EQ(captions.mid(0, 5), (QStringList{QStringLiteral("begin end"), QStringLiteral("if then"),
                                             QStringLiteral("try finally"), QStringLiteral("-"), QStringLiteral("try")}));
  EXPECT_EQ(menu[0].Snippet, store.FindSnippet(QStringLiteral("blocks.begin end"), lanPascal));
  // In a module of no language only the templates for every language fit: no separator when
  // none of the history does.
  history.SetText(QStringLiteral("blocks.begin end\nif.if then"));
  menu = BuildPopupMenu(store, lanUndefined, 3, history);
  EXPECT_EQ(Captions(menu).first(), QStringLiteral("try"));
  EXPECT_EQ(Captions(ItemCaptioned(menu, QStringLiteral("try"))->Children),
            (QStringList{QStringLiteral("try catch"), QStringLiteral("try catch finally")}));
}

TEST_F(SurroundHandlerTest, EmptyFoldersAreAbsent) {
  WriteTemplates(QStringLiteral(
      "<node name=\"pascal\"><snippet name=\"p only\" language=\"pascal\" prefix=\"a\" postfix=\"b\"/></node>"
      "<node name=\"nothing\"/>"
      "<node name=\"outer\"><node name=\"inner\"/><snippet name=\"any\" prefix=\"a\" postfix=\"b\"/></node>"));
  TEmbraceSnippetsStore store(sskDefault);
  TSurroundMenu menu = BuildPopupMenu(store, lanUndefined, 0, TStringList());
  EXPECT_EQ(Captions(menu), (QStringList{QStringLiteral("outer"), QStringLiteral("-"),
                                         QStringLiteral("Edit Surround templates"), QStringLiteral("View Templates File")}));
  EXPECT_EQ(Captions(ItemCaptioned(menu, QStringLiteral("outer"))->Children), QStringList{QStringLiteral("any")});
  menu = BuildPopupMenu(store, lanPascal, 0, TStringList());
  EXPECT_EQ(Captions(menu).mid(0, 2), (QStringList{QStringLiteral("pascal"), QStringLiteral("outer")}));
}

TEST_F(SurroundHandlerTest, RecentCountIsClamped) {
  const struct {
    int Option;
    int Count;
  } cases[] = {{-4, 0}, {0, 0}, {3, 3}, {9, 9}, {12, 9}};
  for (const auto& c : cases) {
    JarnexOptions()->SetSurroundMRUSize(c.Option);
    EXPECT_EQ(SurroundRecentCount(), c.Count) << c.Option;
  }
}

TEST_F(SurroundHandlerTest, TheStoreCommandsOfTheMenu) {
  TSurroundTemplateContext context(sskDefault, lanPascal);
  TSurroundTemplateData data;
  InitSurroundTemplateData(data);
  // "View Templates File" opens the file with the desktop's application.
  Answerer().ChooseMenu({QStringLiteral("View Templates File")});
  EXPECT_FALSE(TSurroundWithHandler::Execute(context, data));
  EXPECT_EQ(Opened, QStringList{EmbraceSnippetsFolder() + QStringLiteral("SurroundTemplates.xml")});
  // "Edit ..." runs the editor slot with the store's kind; without one it does nothing.
  Answerer().ChooseMenu({QStringLiteral("Edit Surround templates")});
  EXPECT_FALSE(TSurroundWithHandler::Execute(context, data));
  std::optional<TSurroundStoreKind> edited;
  ExecuteSnippetEditorProc = [&edited](TSurroundStoreKind Kind) { edited = Kind; };
  Answerer().ChooseMenu({QStringLiteral("Edit Surround templates")});
  EXPECT_FALSE(TSurroundWithHandler::Execute(context, data));
  EXPECT_EQ(edited, sskDefault);
  // Dismissed: nothing chosen, nothing filled.
  Answerer().ChooseMenu({});
  EXPECT_FALSE(TSurroundWithHandler::Execute(context, data));
  EXPECT_TRUE(data.Prefix.isEmpty());
  EXPECT_TRUE(Answerer().Messages().first().startsWith(QStringLiteral("Menu: try|blocks|")));
}

TEST_F(SurroundHandlerTest, AChoiceGoesFirstInTheHistoryWhichIsTrimmed) {
  JarnexOptions()->SetSurroundMRUSize(1);
  for (int i = 0; i < 10; ++i) History().Add(QStringLiteral("old.%1").arg(i));
  TSurroundTemplateContext context(sskDefault, lanPascal);
  TSurroundTemplateData data;
  InitSurroundTemplateData(data);
  Answerer().ChooseMenu({QStringLiteral("blocks"), QStringLiteral("begin end")});
  ASSERT_TRUE(TSurroundWithHandler::Execute(context, data));
  EXPECT_EQ(History().Count(), 7);
  EXPECT_EQ(History().Get(0), QStringLiteral("blocks.begin end"));
  EXPECT_EQ(History().Get(1), QStringLiteral("old.0"));
  // Count 0 keeps no history.
  JarnexOptions()->SetSurroundMRUSize(0);
  Answerer().ChooseMenu({QStringLiteral("try"), QStringLiteral("try finally")});
  ASSERT_TRUE(TSurroundWithHandler::Execute(context, data));
  EXPECT_EQ(History().Get(0), QStringLiteral("blocks.begin end"));
  EXPECT_EQ(data.Prefix, QStringLiteral("try\r\n"));
  EXPECT_EQ(data.Postfix, QStringLiteral("finally\r\n\r\nend;\r\n"));
}

// --- macros ----------------------------------------------------------------------------------

TEST_F(SurroundHandlerTest, CollectMacrosTakesPlainNamesOnce) {
  TStringList names;
  TSurroundWithHandler::CollectMacros(QStringLiteral("<!a!> <! B !> <!A!> <!m(x)!> <!!> <!> x<!b!> <!c d!>"), names);
  EXPECT_EQ(names.ToStringList(), (QStringList{QStringLiteral("a"), QStringLiteral("B")}));
}

TEST_F(SurroundHandlerTest, MacroResolution) {
  WriteTemplates(QStringLiteral(
      "<node name=\"t\">"
      "<snippet name=\"dll\" prefix=\"[DllImport(&lt;!dllname!&gt;)]\" postfix=\"\"/>"
      "<snippet name=\"two\" prefix=\"&lt;!first!&gt;-&lt;!second!&gt;\" postfix=\"&lt;!first!&gt;\"/>"
      "<snippet name=\"class\" prefix=\"&lt;!classname!&gt;\\Nbegin\" postfix=\"end;\"/>"
      "<snippet name=\"member\" prefix=\"&lt;!classname!&gt;.&lt;!membername!&gt;\" postfix=\"\"/>"
      "<snippet name=\"case\" prefix=\"&lt;!ClassName!&gt;\" postfix=\"&lt;!classname!&gt;\"/>"
      "<snippet name=\"env\" prefix=\"&lt;!clipboard!&gt;|&lt;!compilerversion!&gt;\" postfix=\"\"/>"
      "</node>"));
  Clipboard().SetText(QStringLiteral("clip"));
  const auto run = [this](const char* Name, const QStringList& ContextMacros, TSurroundTemplateData& Data,
                          TResolveMacroEvent Resolver = {}) {
    TSurroundTemplateContext context(sskDefault, lanPascal);
    for (const QString& entry : ContextMacros) context.Macros()->Add(entry);
    context.OnResolveMacro = std::move(Resolver);
    InitSurroundTemplateData(Data);
    Asked.clear();
    return TSurroundWithHandler::GetSnippetData(QString::fromUtf8(Name), context, Data);
  };
  TSurroundTemplateData data;

  // An unknown name is asked for, with itself as the proposal.
  ASSERT_TRUE(run("t.dll", {}, data));
  EXPECT_EQ(Asked, QList<QStringList>{QStringList{QStringLiteral("dllname=dllname")}});
  EXPECT_EQ(data.Prefix, QStringLiteral("[DllImport(dllname)]\r\n"));
  // Asked in the reverse order of first occurrence; an answer holding "%1" goes in verbatim.
  Answers[QStringLiteral("first")] = QStringLiteral("a%1b");
  ASSERT_TRUE(run("t.two", {}, data));
  EXPECT_EQ(Asked, QList<QStringList>{(QStringList{QStringLiteral("second=second"), QStringLiteral("first=first")})});
  EXPECT_EQ(data.Prefix, QStringLiteral("a%1b-second\r\n"));
  EXPECT_EQ(data.Postfix, QStringLiteral("a%1b\r\n"));
  // A resolver's value is not asked for.
  ASSERT_TRUE(run("t.dll", {}, data, [](const QString& Name, QString& Value) {
    Value = Name.toUpper();
    return true;
  }));
  EXPECT_TRUE(Asked.isEmpty());
  EXPECT_EQ(data.Prefix, QStringLiteral("[DllImport(DLLNAME)]\r\n"));
  // A predefined name without an entry and without resolver: nothing, and its line goes.
  ASSERT_TRUE(run("t.class", {}, data));
  EXPECT_TRUE(Asked.isEmpty());
  EXPECT_EQ(data.Prefix, QStringLiteral("begin\r\n"));
  // Generic parameters of the member are dropped in Pascal; the class stays.
  ASSERT_TRUE(run("t.member", {QStringLiteral("classname=TShape"), QStringLiteral("membername=Foo<T>")}, data));
  EXPECT_EQ(data.Prefix, QStringLiteral("TShape.Foo\r\n"));
  // Names that differ in case are one macro.
  ASSERT_TRUE(run("t.case", {QStringLiteral("classname=TShape")}, data));
  EXPECT_EQ(data.Prefix, QStringLiteral("TShape\r\n"));
  EXPECT_EQ(data.Postfix, QStringLiteral("TShape\r\n"));
  // The clipboard and the compiler version replace what the caller put there.
  ASSERT_TRUE(run("t.env", {QStringLiteral("clipboard=mine"), QStringLiteral("compilerversion=1")}, data));
  EXPECT_EQ(data.Prefix, QStringLiteral("clip|36.0 Delphi 12 Athens\r\n"));
  SetLocalDelphiIDEVersion(ideBDS17);
  ASSERT_TRUE(run("t.env", {}, data));
  EXPECT_EQ(data.Prefix, QStringLiteral("clip|30.0 Delphi 10 Seattle\r\n"));
  // A cancelled question changes nothing.
  Cancel = true;
  EXPECT_FALSE(run("t.dll", {}, data));
  EXPECT_TRUE(data.Prefix.isEmpty());
}

TEST_F(SurroundHandlerTest, WithoutAQuestionSlotTheProposalsAreTaken) {
  TemplateParametersProc = AcceptTemplateParameters;
  TStringList macros;
  macros.SetText(QStringLiteral("a=first\nb=b"));
  EXPECT_TRUE(AcceptTemplateParameters(macros));
  EXPECT_EQ(macros.ToStringList(), (QStringList{QStringLiteral("a=a"), QStringLiteral("b=b")}));
}

// --- templates by path and broken stores --------------------------------------------------------

TEST_F(SurroundHandlerTest, GetSnippetDataByPath) {
  TSurroundTemplateData data;
  InitSurroundTemplateData(data);
  TSurroundTemplateContext pascal(sskDefault, lanPascal);
  ASSERT_TRUE(TSurroundWithHandler::GetSnippetData(QStringLiteral("try.try finally"), pascal, data));
  EXPECT_EQ(data.Prefix, QStringLiteral("try\r\n"));
  EXPECT_EQ(data.IndentLevel, 1);
  EXPECT_TRUE(Answerer().Messages().isEmpty());  // no menu
  // Without a language only the templates for every language are found.
  TSurroundTemplateContext undefined(sskDefault, lanUndefined);
  EXPECT_FALSE(TSurroundWithHandler::GetSnippetData(QStringLiteral("try.try finally"), undefined, data));
  EXPECT_TRUE(TSurroundWithHandler::GetSnippetData(QStringLiteral("( )"), undefined, data));
  EXPECT_EQ(data.Postfix, QStringLiteral(")>|<\r\n"));
}

TEST_F(SurroundHandlerTest, ABrokenStoreFileRaisesAndNothingIsInserted) {
  QDir().mkpath(EmbraceSnippetsFolder());
  QFile file(EmbraceSnippetsFolder() + QStringLiteral("SurroundTemplates.xml"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("<?xml version=\"1.0\"?>\n<!DOCTYPE other>\n<snippets/>\n");
  file.close();
  TSurroundTemplateContext context(sskDefault, lanPascal);
  EXPECT_THROW(TSurroundWithHandler handler(context), EKvToolsException);

  TTextModuleLink& link = Link(QStringLiteral("../wizards/surround/guard.pas"));
  const QStringList before = link.Buffer()->ToStringList();
  InitializeSurroundHandler();
  EXPECT_THROW(link.Editor()->SurroundWith(nullptr, QString()), EKvToolsException);
  EXPECT_EQ(link.Buffer()->ToStringList(), before);
  EXPECT_TRUE(Answerer().Messages().isEmpty());
}

// --- the commands through the headless host -----------------------------------------------------

TEST_F(SurroundHandlerTest, SurroundWithTemplateChosenFromTheMenu) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("try");
  golden.Script = [](TScriptedAnswerer& A) { A.ChooseMenu({QStringLiteral("try"), QStringLiteral("try finally Free")}); };
  golden.Command = [](TTextModuleLink& L) {
    InitializeSurroundHandler();
    L.Editor()->SurroundWith(nullptr, QString());
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("../wizards/surround/guard.pas"), golden));
}

TEST_F(SurroundHandlerTest, InsertAttributeChosenFromTheMenu) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("browsable");
  golden.Script = [](TScriptedAnswerer& A) { A.ChooseMenu({QStringLiteral("Browsable")}); };
  golden.Command = [](TTextModuleLink& L) {
    InitializeSurroundHandler();
    L.Editor()->AddAttributeAtCurLine();
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("../wizards/surround/attr.pas"), golden));
}

}  // namespace
}  // namespace kyx
