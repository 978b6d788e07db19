// The design class chosen from the code model of small units, parsed with the Pascal parser's
// extractor hook set to the Pascal extractor; the text designer's answers from it.
#include "IDEExplorer/DelphiIDE/DsgnInfoExtractors.h"

#include "Engine/ClassItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParseMessages.h"
#include "IDEExplorer/DelphiIDE/DelphiIDETestSupport.h"
#include "Parser/CustomPascalExplorers.h"
#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace kyx;

// Parses each unit while the process-wide extractor hook points to the Pascal extractor, since the
// design class is chosen during the parse. A test that wants other behaviour has to change the
// hook before it parses.
class DesignInfoExtractorTest : public ::testing::Test {
 protected:
  // exchange returns the hook that was set before, and TearDown puts it back, so a test may
  // overwrite the hook freely without affecting later ones.
  void SetUp() override { SavedHook = PascalDesignInfoExtractor.exchange(&TPascalDesignInfoExtractor::Create); }
  void TearDown() override { PascalDesignInfoExtractor.store(SavedHook); }
  TModuleItem* Parse(const QString& Code) { return Units.Parse(Code); }
  TModuleItem* ParseFixture(const QString& Name) {
    QFile File(kyx::test::TestDataDir() + QStringLiteral("/delphiide/") + Name);
    // A missing file is recorded as a failure and gives nullptr, because a function with a return
    // value cannot use a fatal assertion. Callers therefore assert on the result before they use
    // it.
    if (!File.open(QIODevice::ReadOnly)) {
      ADD_FAILURE() << "missing fixture " << Name.toStdString();
      return nullptr;
    }
    return Parse(QString::fromUtf8(File.readAll()));
  }
  static TCodeItem* Find(TCodeItem* Item, const QString& Name) { return kyx::test::TParsedUnits::Find(Item, Name); }

  // Built before SetUp and destroyed after TearDown, so the parser is running whenever the hook is
  // changed. It owns the last parsed module, and a second parse in the same test invalidates
  // pointers into the first.
  kyx::test::TParsedUnits Units;
  TDesignInfoExtractorClass SavedHook = nullptr;
};

// Each row parses one fixture and compares the class chosen in it. The rows share one parser, so a
// module must be examined before the next row replaces it.
TEST_F(DesignInfoExtractorTest, DesignClassTable) {
  struct TRow {
    const char* File;
    const char* DesignClass;  // nullptr: no design information
  };
  const TRow Rows[] = {
      {"OneClassAnyAncestor.pas", "TSettingsHolder"},
      {"NoDirective.pas", nullptr},
      {"DataModuleWins.pas", "TData"},
      {"PublishedMembersWin.pas", "TMain"},
      {"NoCandidate.pas", nullptr},
      {"HighestScore.pas", "TFive"},
      {"PropertyScoresZero.pas", "TTwo"},
      {"ImplementationClassDropped.pas", "TVisible"},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.File);
    TModuleItem* Module = ParseFixture(QString::fromLatin1(Row.File));
    ASSERT_NE(Module, nullptr);
    // With the extractor set, a unit without a suitable class has no design information at all,
    // not an object with an empty class name. The test without the hook shows the other case.
    if (Row.DesignClass == nullptr) {
      EXPECT_EQ(Module->DesignInfo(), nullptr);
      continue;
    }
    ASSERT_NE(Module->DesignInfo(), nullptr);
    EXPECT_EQ(Module->DesignInfo()->DesignClass(), QString::fromLatin1(Row.DesignClass));
  }
}

TEST_F(DesignInfoExtractorTest, WithoutTheHookNothingIsReduced) {
  // Takes out the extractor for this parse. The unit that gives nullptr in the table above now
  // keeps its design information, with an empty class name.
  PascalDesignInfoExtractor.store(nullptr);
  TModuleItem* Module = ParseFixture(QStringLiteral("NoCandidate.pas"));
  ASSERT_NE(Module, nullptr);
  ASSERT_NE(Module->DesignInfo(), nullptr);
  EXPECT_EQ(Module->DesignInfo()->DesignClass(), QString());
}

TEST_F(DesignInfoExtractorTest, EqualScoresKeepTheFirst) {
  // TA has two component fields, while TB has one field and one method. Their scores tie, so the
  // class declared first must win; a comparison that let a later equal score replace the best
  // would pick TB.
  TModuleItem* Module = Parse(QStringLiteral(
      "unit U;\ninterface\ntype\n"
      "  TA = class(TCustomForm)\n    X: TLabel;\n    Y: TLabel;\n  end;\n"
      "  TB = class(TCustomForm)\n    X: TLabel;\n    procedure Y;\n  end;\n"
      "implementation\n{$R *.dfm}\nprocedure TB.Y;\nbegin\nend;\nend.\n"));
  ASSERT_NE(Module->DesignInfo(), nullptr);
  EXPECT_EQ(Module->DesignInfo()->DesignClass(), QStringLiteral("TA"));
}

TEST_F(DesignInfoExtractorTest, TextDesigner) {
  TModuleItem* Module = ParseFixture(QStringLiteral("PublishedMembersWin.pas"));
  ASSERT_NE(Module, nullptr);
  ASSERT_NE(Module->DesignInfo(), nullptr);
  // The designer knows the module only through its callback, so the same questions are asked
  // before and after the callback is set, on the same parsed unit.
  TTextDesignerInterface Designer;
  // Without the module hook nothing is known.
  EXPECT_FALSE(Designer.IsResourceModule());
  EXPECT_EQ(Designer.ResourceClassName(), QString());
  EXPECT_EQ(Designer.DesignerClassType(QStringLiteral("TMain")), mctNoComponent);
  TCodeItem* Label = Find(Module, QStringLiteral("Label1"));
  ASSERT_NE(Label, nullptr);
  EXPECT_EQ(Designer.GetComponentType(Label), mctNoComponent);

  // The lambda holds a plain pointer to the module, which is good only until the next parse. No
  // further unit is parsed in this test.
  Designer.SetOnGetModule([Module] { return Module; });
  EXPECT_TRUE(Designer.IsResourceModule());
  EXPECT_EQ(Designer.ResourceClassName(), QStringLiteral("TMain"));
  // The lower-case spelling must find TMain, as Pascal names ignore case.
  EXPECT_EQ(Designer.DesignerClassType(QStringLiteral("tmain")), mctNonVisual);
  EXPECT_EQ(Designer.DesignerClassType(QStringLiteral("TPlain")), mctNoComponent);
  EXPECT_EQ(Designer.GetComponentType(Label), mctNonVisual);
  EXPECT_TRUE(Designer.IsComponent(Label));
  EXPECT_FALSE(Designer.AllowChangeVisibility());
  EXPECT_TRUE(Designer.Capabilities().IsEmpty());
  TEventInfoList List;
  EXPECT_FALSE(Designer.GetEventHandlerInfo(QStringLiteral("TMain"), QString(), List));
  EXPECT_EQ(List.Count(), 0);
  // A private field of the design class is no component.
  TCodeItem* Count = Find(Find(Module, QStringLiteral("TMain")), QStringLiteral("FCount"));
  ASSERT_NE(Count, nullptr);
  EXPECT_EQ(Designer.GetComponentType(Count), mctNoComponent);
  EXPECT_FALSE(Designer.IsComponent(Count));
  // The base behaviour: no root, renames refused.
  EXPECT_EQ(Designer.GetRootComponent(), nullptr);
  EXPECT_FALSE(Designer.RenameClass(QStringLiteral("TMain"), QStringLiteral("TOther")));
}

// A field of another class in its default section: a component type, but not a component.
TEST_F(DesignInfoExtractorTest, TextDesignerOnAnotherClassesMembers) {
  // Both classes have a TEdit field and a method with the same Sender parameter. Only TMain is the
  // design class, so differing answers come from the owning class and not from the shape of the
  // member.
  TModuleItem* Module = Parse(QStringLiteral(
      "unit U;\ninterface\ntype\n"
      "  TMain = class(TForm)\n    Edit1: TEdit;\n    procedure Edit1Change(Sender: TObject);\n  end;\n"
      "  TOther = class(TObject)\n    Field: TEdit;\n    procedure Handler(Sender: TObject);\n  end;\n"
      "implementation\n{$R *.dfm}\nprocedure TMain.Edit1Change(Sender: TObject);\nbegin\nend;\n"
      "procedure TOther.Handler(Sender: TObject);\nbegin\nend;\nend.\n"));
  ASSERT_NE(Module->DesignInfo(), nullptr);
  ASSERT_EQ(Module->DesignInfo()->DesignClass(), QStringLiteral("TMain"));
  TTextDesignerInterface Designer;
  Designer.SetOnGetModule([Module] { return Module; });
  // The casts are unchecked and rely on the source above declaring both names as classes. A null
  // result passes through the cast unchanged and is caught by the assertions.
  auto* Main = static_cast<TClassItem*>(Find(Module, QStringLiteral("TMain")));
  auto* Other = static_cast<TClassItem*>(Find(Module, QStringLiteral("TOther")));
  ASSERT_NE(Main, nullptr);
  ASSERT_NE(Other, nullptr);
  TCodeItem* Field = Find(Other, QStringLiteral("Field"));
  // GetComponentType accepts the field of any class here, whereas IsComponent also requires the
  // field to belong to the design class.
  EXPECT_EQ(Designer.GetComponentType(Field), mctNonVisual);
  EXPECT_FALSE(Designer.IsComponent(Field));
  EXPECT_FALSE(Designer.IsEventHandler(Find(Other, QStringLiteral("Handler"))));
  TCodeItem* Handler = Find(Main, QStringLiteral("Edit1Change"));
  EXPECT_TRUE(Designer.IsEventHandler(Handler));
  // The unit text assigns this method to no event, yet the text designer still counts it as wired.
  EXPECT_TRUE(Designer.IsWiredEventHandler(Handler));
  EXPECT_FALSE(Designer.IsEventHandler(Find(Main, QStringLiteral("Edit1"))));
  TStringList Names;
  Designer.GetAvailableEventHandlers(Main, Names);
  // Text ends every entry with a line break, the last one too, so a single name reads as the name
  // plus CR LF. The field Edit1 must not be listed.
  EXPECT_EQ(Names.Text(), QStringLiteral("Edit1Change\r\n"));
  TStringList None;
  Designer.GetAvailableEventHandlers(Other, None);
  EXPECT_EQ(None.Count(), 0);
}

}  // namespace
