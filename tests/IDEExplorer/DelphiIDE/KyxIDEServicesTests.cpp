// The host services: the IDE's search and reference commands run on an entity of a parsed unit
// in a host buffer, the services class and object, the identifier search context and the
// built-in snippets.
#include "IDEExplorer/DelphiIDE/KyxIDEServices.h"

#include "DelphiIDETestSupport.h"
#include "Editing/IdentifierSearcher.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/IDEEdtSyncs.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "ToolsApi/OTAUtilsTestSupport.h"
#include "World/Kyx.Exceptions.h"

#include <QAction>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kyx_ide_services_test {

using namespace kyx;
using namespace kyx::ota;

// Runs the IDE's search commands on a small Pascal unit that exists twice: as text in a host
// buffer, where the cursor moves, and as a parse tree, which supplies the entity to look for. The
// outcome is read from the cursor, from the host's count of executed actions and from the messages
// of raised exceptions. Other tests install subsystems that record what they are handed. The
// services object and the subsystems are shared by the whole process, so the fixture resets both
// around each test. The numbers beside the text are zero-based lines, the same base the expected
// cursor positions use.
const char* const ServicesUnit =
    "unit Services;\r\n"                                   // 0
    "interface\r\n"                                         // 1
    "type\r\n"                                              // 2
    "  TFoo = class\r\n"                                    // 3
    "    class var FGamma: Integer; FAlpha: Integer;\r\n"   // 4
    "    procedure DoIt;\r\n"                               // 5
    "  end;\r\n"                                            // 6
    "implementation\r\n"                                    // 7
    "procedure TFoo.DoIt;\r\n"                              // 8
    "begin\r\n"                                             // 9
    "  FGamma := 1;\r\n"                                    // 10
    "end;\r\n"                                              // 11
    "end.\r\n";

class KyxIDEServicesTest : public kyx::test::OTAUtilsTest {
 protected:
  void SetUp() override {
    OTAUtilsTest::SetUp();
    // The release drops the defined services class along with the object. Without it, a class
    // chosen by one test would make the next test's definition fail its assertion.
    ReleaseKyxIDEServices();
    ResetAddinSubsystems();
  }
  void TearDown() override {
    ReleaseKyxIDEServices();
    ResetAddinSubsystems();
    OTAUtilsTest::TearDown();
  }
  // Opens the unit in a host buffer and parses the same text.
  TModuleItem* OpenUnit() {
    // Buffer and tree come from the same constant, so a position stored in the tree is also valid
    // in the buffer. Tests that need the two to differ change one of them afterwards.
    Host.OpenBuffer(QStringLiteral("/p/Services.pas"), ServicesUnit);
    return Units.Parse(QString::fromUtf8(ServicesUnit));
  }
  TCodeItem* Item(TModuleItem* Module, const QString& Name) {
    TCodeItem* Result = kyx::test::TParsedUnits::Find(Module, Name);
    // A non-fatal check, because the fatal ASSERT macros need a function that returns void.
    // Callers therefore test the pointer themselves before using it.
    EXPECT_NE(Result, nullptr) << Name.toStdString();
    return Result;
  }
  std::pair<int, int> Cursor() {
    // Starting from -1 keeps a failed read from looking like a real position.
    int Line = -1, Column = -1;
    EXPECT_TRUE(Editor.GetCursorPos(Line, Column));
    return {Line, Column};
  }
  int Executions(const char* Name) { return Host.Ui().ActionExecutions(QString::fromLatin1(Name)); }

  kyx::test::TParsedUnits Units;
  TIDEEditorInterface Editor;
};

// The message of the EKvToolsException Call raises; empty when it raises none.
QString ToolsMessage(const std::function<void()>& Call) {
  // Other exception types pass through and fail the calling test. An exception with an empty
  // message looks the same as no exception, so callers compare against a text or check that it is
  // not empty.
  try {
    Call();
  } catch (const EKvToolsException& E) {
    return E.Message();
  }
  return QString();
}

// With no class defined, KyxIDEServices() falls back to the base class, which is what makes this
// test possible without any setup of its own.
TEST_F(KyxIDEServicesTest, BaseClassReportsEveryOperationAsNotImplemented) {
  TKyxIDEServices& Services = KyxIDEServices();
  EXPECT_FALSE(Services.Available());
  EXPECT_TRUE(Services.AvailableServices().IsEmpty());
  const struct {
    const char* Name;
    void (TKyxIDEServices::*Operation)(TCodeItem*, TEditorInterface*);
  } Cases[] = {
      {"Find", &TKyxIDEServices::Find},
      {"FindInFiles", &TKyxIDEServices::FindInFiles},
      {"FindLocalReferences", &TKyxIDEServices::FindLocalReferences},
      {"FindReferences", &TKyxIDEServices::FindReferences},
      {"Rename", &TKyxIDEServices::Rename},
  };
  // Calling through member pointers lets one loop cover the five operations. The operation's name
  // is part of the message, for example "NotImplemented:TKyxIDEServices.Rename", so an operation
  // that reports another one's name is caught.
  for (const auto& Case : Cases)
    EXPECT_EQ(ToolsMessage([&] { (Services.*Case.Operation)(nullptr, &Editor); }),
              QStringLiteral("NotImplemented:TKyxIDEServices.") + QString::fromLatin1(Case.Name))
        << Case.Name;
}

TEST_F(KyxIDEServicesTest, ServicesClassIsDefinedOnceBeforeTheObjectExists) {
  DefineKyxIDEServicesClass(&TBDS3IDEServices::Create);
  // A second definition is refused, and so is one after the object was made.
  EXPECT_THROW(DefineKyxIDEServicesClass(&TDelphiIDEServices::Create), EAssertionFailed);
  TKyxIDEServices& Services = KyxIDEServices();
  EXPECT_EQ(&Services, &KyxIDEServices());
  EXPECT_TRUE(Services.Available());
  EXPECT_EQ(Services.AvailableServices(),
            (TIDEEditorServices{iesFind, iesFindInFiles, iesFindReferences, iesFindLocalRefs}));
  // After the release a new object can be made, and it is of the base class again because the
  // earlier definition went with the old object. Making that object is enough to close the door on
  // definitions, even though no class was defined this time.
  ReleaseKyxIDEServices();
  KyxIDEServices();
  EXPECT_THROW(DefineKyxIDEServicesClass(&TBDS3IDEServices::Create), EAssertionFailed);
  EXPECT_FALSE(KyxIDEServices().Available());
}

TEST_F(KyxIDEServicesTest, NoServicesClassIsAnAssertion) {
  // Null is accepted as a definition; the assertion comes when the object is requested.
  DefineKyxIDEServicesClass(nullptr);
  EXPECT_THROW(KyxIDEServices(), EAssertionFailed);
}

TEST_F(KyxIDEServicesTest, DelphiServicesOfferFindOnlyAndNeverRename) {
  TDelphiIDEServices Delphi;
  EXPECT_TRUE(Delphi.Available());
  EXPECT_EQ(Delphi.AvailableServices(), (TIDEEditorServices{iesFind, iesFindInFiles}));
  EXPECT_FALSE(TBDS3IDEServices().AvailableServices().Contains(iesRename));
  // FindReferences is missing from the offered set, and calling it anyway has to raise instead of
  // quietly doing nothing.
  EXPECT_FALSE(ToolsMessage([&] { Delphi.FindReferences(nullptr, &Editor); }).isEmpty());
}

// Find moves the cursor to the entity's name first and then executes the IDE's own command. Two
// names share the line, so stopping at the first one would give the wrong column: "    class var "
// puts FGamma at 14, and the 17 characters of "FGamma: Integer; " put FAlpha at 31.
TEST_F(KyxIDEServicesTest, FindPutsTheCursorOnAFieldNameAfterOtherNames) {
  TModuleItem* Module = OpenUnit();
  // FAlpha's line starts with "class var FGamma".
  TCodeItem* Alpha = Item(Module, QStringLiteral("FAlpha"));
  ASSERT_NE(Alpha, nullptr);
  TBDS3IDEServices Services;
  Services.Find(Alpha, &Editor);
  EXPECT_EQ(Cursor(), std::make_pair(4, 31));
  EXPECT_EQ(Executions("SearchFindCommand"), 1);
  EXPECT_TRUE(Host.Journal().contains(QStringLiteral("Action executed SearchFindCommand")));
}

TEST_F(KyxIDEServicesTest, FindReferencesInsideTheBodyLandsOnTheImplementationHeader) {
  TModuleItem* Module = OpenUnit();
  TCodeItem* DoIt = Item(Module, QStringLiteral("DoIt"));
  ASSERT_NE(DoIt, nullptr);
  ASSERT_EQ(DoIt->Kind(), ckMethod);
  TBDS3IDEServices Services;
  Editor.SetCursorPos(10, 4);
  Services.FindReferences(DoIt, &Editor);
  EXPECT_EQ(Cursor(), std::make_pair(8, 15));
  EXPECT_EQ(Executions("actnKvFindRefs"), 1);
  // Before the implementation the declaration is the target.
  Editor.SetCursorPos(0, 0);
  Services.FindLocalReferences(DoIt, &Editor);
  EXPECT_EQ(Cursor(), std::make_pair(5, 14));
  EXPECT_EQ(Executions("actnKvFindLocalRefs"), 1);
}

TEST_F(KyxIDEServicesTest, PositioningLeavesTheCursorWhereNothingFits) {
  TModuleItem* Module = OpenUnit();
  TBDS3IDEServices Services;
  Editor.SetCursorPos(2, 1);
  // No entity, an entity without a positionable kind, a name the text no longer holds.
  Services.PositionEditorAtEntityName(nullptr, &Editor);
  EXPECT_EQ(Cursor(), std::make_pair(2, 1));
  Services.PositionEditorAtEntityName(Module, &Editor);
  EXPECT_EQ(Cursor(), std::make_pair(2, 1));
  TCodeItem* Gamma = Item(Module, QStringLiteral("FGamma"));
  ASSERT_NE(Gamma, nullptr);
  // Only the tree item is renamed. The buffer still says FGamma, so a search for FGone from the
  // item's stored position finds nothing and must leave the cursor alone.
  Gamma->SetName(QStringLiteral("FGone"));
  Services.PositionEditorAtEntityName(Gamma, &Editor);
  EXPECT_EQ(Cursor(), std::make_pair(2, 1));
}

// The buffer was edited after the parse: the search passes a half-typed string and stops quietly
// at the end of a shorter text.
TEST_F(KyxIDEServicesTest, PositioningFollowsTheTextAsItIsNow) {
  TCodeItem* Alpha = Item(Units.Parse(QString::fromUtf8(ServicesUnit)), QStringLiteral("FAlpha"));
  ASSERT_NE(Alpha, nullptr);
  const struct {
    const char* Text;
    std::pair<int, int> Expected;
  } Cases[] = {
      {"unit Services;\r\ninterface\r\ntype\r\n  TFoo = class\r\n    class var FGamma: Integer; 'half\r\n"
       "    FAlpha: Integer;\r\n",
       {5, 4}},
      {"unit Services;\r\ninterface\r\n", {1, 2}},
  };
  for (const auto& Case : Cases) {
    // The pointer difference is the index of the case, which gives each text a file name of its
    // own: Edited0.pas, then Edited1.pas.
    Host.OpenBuffer(QStringLiteral("/p/Edited%1.pas").arg(&Case - Cases), Case.Text);
    Editor.SetCursorPos(1, 2);
    TBDS3IDEServices().PositionEditorAtEntityName(Alpha, &Editor);
    EXPECT_EQ(Cursor(), Case.Expected) << Case.Text;
  }
}

TEST_F(KyxIDEServicesTest, ExecuteActionRefusesDisabledForeignAndMissingActions) {
  Host.Ui().AddHostAction(QStringLiteral("ViewPlainCommand"), QStringLiteral("View"), false, true);
  Host.Ui().FindAction(QStringLiteral("SearchFileFindCommand"))->setEnabled(false);
  // A command that exists but is disabled and a command that does not exist are reported with
  // different messages, so a caller can tell the two apart.
  EXPECT_EQ(ToolsMessage([] { TDelphiIDEServices::ExecuteAction(QStringLiteral("ViewPlainCommand")); }),
            QStringLiteral("IDE Command disabled"));
  TDelphiIDEServices Services;
  // FindInFiles raises the same refusal because it runs SearchFileFindCommand, which was disabled
  // above.
  EXPECT_EQ(ToolsMessage([&] { Services.FindInFiles(nullptr, &Editor); }), QStringLiteral("IDE Command disabled"));
  EXPECT_EQ(ToolsMessage([] { TDelphiIDEServices::ExecuteAction(QStringLiteral("NoSuchCommand")); }),
            QStringLiteral("Action NoSuchCommand not found"));
  // The refusal has to come before the action is triggered; a message raised after running it
  // would still leave a count of 1.
  EXPECT_EQ(Executions("ViewPlainCommand"), 0);
  EXPECT_EQ(Executions("SearchFileFindCommand"), 0);
  // The name is matched without regard to case.
  TDelphiIDEServices::ExecuteAction(QStringLiteral("searchfindcommand"));
  EXPECT_EQ(Executions("SearchFindCommand"), 1);
}

// An analysis subsystem whose dialog answers as a test sets it.
class TAnsweringAnalysis : public TNullAnalysisSubsystem {
 public:
  // The inherited method is called first so that the call is still recorded. Its result is dropped
  // and its output is overwritten, so the answer is FBeta, searching backward, whatever the caller
  // passed in.
  bool FindIdentifierDialog(const QStringList& History, QString& Ident, bool& Forward) override {
    TNullAnalysisSubsystem::FindIdentifierDialog(History, Ident, Forward);
    SeenHistory = History;
    Ident = QStringLiteral("FBeta");
    Forward = false;
    return true;
  }
  QStringList SeenHistory;
};

TEST_F(KyxIDEServicesTest, SearchContextAsksTheFindIdentifierDialog) {
  TKyxIdentifierSearchContext Context;
  QString Ident = QStringLiteral("old");
  bool Forward = true;
  // The null subsystem does not confirm the dialog, and the context turns that into EAbort, the
  // VCL's silent exception, rather than returning false.
  EXPECT_THROW(Context.GetCustomSearchIdent({QStringLiteral("A")}, Ident, Forward), EAbort);
  auto* Null = dynamic_cast<TNullAnalysisSubsystem*>(AddinSubsystems().Analysis());
  ASSERT_NE(Null, nullptr);
  EXPECT_EQ(Null->Calls(), QStringList{QStringLiteral("FindIdentifierDialog")});

  auto Answering = std::make_unique<TAnsweringAnalysis>();
  // The plain pointer is taken before the move, since Answering is empty afterwards. It stays
  // usable as long as the subsystems hold the object.
  TAnsweringAnalysis* Analysis = Answering.get();
  AddinSubsystems().SetAnalysis(std::move(Answering));
  EXPECT_TRUE(Context.GetCustomSearchIdent({QStringLiteral("A"), QStringLiteral("B")}, Ident, Forward));
  EXPECT_EQ(Ident, QStringLiteral("FBeta"));
  EXPECT_FALSE(Forward);
  // The history must arrive complete and in the caller's order.
  EXPECT_EQ(Analysis->SeenHistory, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

TEST_F(KyxIDEServicesTest, SearchStatusGoesToTheDisplayOfTheFeedbackStyle) {
  // The searcher state is shared, so it is reset before this test makes its own searcher and
  // stopped again at the end.
  ResetIdentifierSearcher();
  TIdentifierSearcher Searcher(&Editor, lanPascal);
  auto* Null = dynamic_cast<TNullAnalysisSubsystem*>(AddinSubsystems().Analysis());
  ASSERT_NE(Null, nullptr);
  TKyxIdentifierSearchContext Context;
  const struct {
    TSearchFeedbackStyle Style;
    QStringList Calls;
  } Cases[] = {
      {sfsContext, {QStringLiteral("ShowFindMatchStatus")}},
      {sfsHint, {QStringLiteral("ShowFindIdentifierStatus")}},
      {sfsNone, {}},
  };
  for (const auto& Case : Cases) {
    // Clearing the record on each pass means the comparison sees the calls of one style only. That
    // matters most for sfsNone, where the expected list is empty.
    Null->ClearCalls();
    IdentifierSearchOptions().SetFeedbackStyle(Case.Style);
    Context.ShowIdentifierSearchStatus(Searcher);
    EXPECT_EQ(Null->Calls(), Case.Calls) << int(Case.Style);
  }
  StopIdentifierSearcher();
}

TEST_F(KyxIDEServicesTest, ShowSearchMatchSelectsTheMatch) {
  InstallKyxIdentifierSearchContext();
  // Without an edit view nothing happens.
  IdentifierSearchContext()->ShowSearchMatch(QString(), 4, 14, 6);
  OpenUnit();
  IdentifierSearchContext()->ShowSearchMatch(QString(), 4, 14, 6);
  EXPECT_EQ(Editor.GetSelText(), QStringLiteral("FGamma"));
  // Comparing the line alone leaves open at which end of the selection the cursor rests.
  EXPECT_EQ(Cursor().first, 4);
  // The installed context is global and the fixture does not remove it, so the test does.
  SetIdentifierSearchContext(nullptr);
}

// A wizard subsystem that keeps the snippet types defined in it, one text each.
class TSnippetRecordingWizards : public TNullWizardSubsystem {
 public:
  // Flattens one definition into a line such as "1 name[Macro1,Macro2]|Title=Text", so that
  // language, macros, titles and texts are compared together and in order. The inherited method is
  // not called, so Calls() stays empty for this class.
  void DefineSnippetType(TSourceLanguageKind Language, const QString& TypeName, const QStringList& Macros,
                         const QList<QPair<QString, QString>>& Snippets) override {
    QString Text = QString::number(Language) + QLatin1Char(' ') + TypeName + QLatin1Char('[') +
                   Macros.join(QLatin1Char(',')) + QLatin1Char(']');
    for (const auto& Snippet : Snippets) Text += QLatin1Char('|') + Snippet.first + QLatin1Char('=') + Snippet.second;
    Types << Text;
  }
  QStringList Types;
};

TEST_F(KyxIDEServicesTest, DefineCodeSnippetsDefinesTheThreeBuiltInTypes) {
  auto Recording = std::make_unique<TSnippetRecordingWizards>();
  TSnippetRecordingWizards* Wizards = Recording.get();
  AddinSubsystems().SetWizards(std::move(Recording));
  DefineCodeSnippets();
  const QStringList Expected{
      QStringLiteral("1 property-getter[Classname,TrimmedClassName,PropertyName,FieldName,PropertyType,GetterName,"
                     "SetterName,WriteParam]|Read Code=Result := <!FieldName!>;"),
      QStringLiteral("1 property-setter[Classname,TrimmedClassName,PropertyName,FieldName,PropertyType,GetterName,"
                     "SetterName,WriteParam]|Write Code=<!FieldName!> := <!WriteParam!>;"
                     "|Ext. Write Code=if <!FieldName!> <> <!WriteParam!> then\rbegin\r\t<!FieldName!> := "
                     "<!WriteParam!>;\rend;"),
      QStringLiteral("1 method-implementation[Classname,TrimmedClassName,MemberName,CallParams,ReturnType,"
                     "CallInheritedMethod,DefaultMethodBody]|Default method body=<!DefaultMethodBody!>"
                     "|Call inherited / base method=<!CallInheritedMethod!>"),
  };
  // The comparison is exact: the order of the types, of their macros and of their snippets all
  // count. Line breaks inside a snippet are single "\r" characters.
  EXPECT_EQ(Wizards->Types, Expected);
  // The null wizard subsystem records the three definitions.
  ResetAddinSubsystems();
  // The reset replaces the recorder, so Wizards must not be used from here on. The cast below
  // would accept the recorder too, as it derives from the null class, but the count of 3 would
  // not, because the recorder skips the inherited recording.
  DefineCodeSnippets();
  auto* Null = dynamic_cast<TNullWizardSubsystem*>(AddinSubsystems().Wizards());
  ASSERT_NE(Null, nullptr);
  EXPECT_EQ(Null->Calls().count(QStringLiteral("DefineSnippetType")), 3);
}

}  // namespace kyx_ide_services_test
