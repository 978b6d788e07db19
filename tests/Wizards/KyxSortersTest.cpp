// The class member sorters through the module editor's sorting and rearranging: region
// blocks, visibility and section keywords, the reformatting sorter, the default-visibility
// warning, and the refusals that leave the unit byte for byte as it was.
#include "Wizards/KyxSorters.h"

#include "Editing/DisplCache.h"
#include "Editing/EditingHooks.h"
#include "Editing/JarnexTestSupport.h"
#include "Engine/CodeItemSort.h"
#include "Engine/SortingOpts.h"
#include "World/Kyx.Exceptions.h"
#include "support/FpcCompile.h"
#include "support/TempDir.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

const QString Folder = QStringLiteral("../wizards/sorting/");

bool ByName(TCodeItem*, TList& Intf, TList&, TRearrangeOptions& Options) {
  Intf.Sort(CodeItemNameSort);
  Options = TRearrangeOptions{reInterface};
  return true;
}

bool Reversed(TCodeItem*, TList& Intf, TList&, TRearrangeOptions& Options) {
  for (int i = 0, j = Intf.Count() - 1; i < j; ++i, --j) Intf.Exchange(i, j);
  Options = TRearrangeOptions{reInterface};
  return true;
}

struct TMessageLine {
  QString FileName;
  QString Text;
  int Column;
  int Line;
};

class KyxSortersTest : public JarnexMemberEditorTest {
protected:
  void SetUp() override {
    JarnexMemberEditorTest::SetUp();
    InstallHooks();
  }
  // The sorters and a message view that records; the golden runner resets the hooks before
  // each case, so its commands install them again.
  void InstallHooks() {
    InitializeKyxSorters();
    EditingHooks().AddMessage = [this](const QString& FileName, const QString& Text, int Column, int Line) {
      Messages.push_back({FileName, Text, Column, Line});
    };
    EditingHooks().ShowMessages = [this] { ++Shown; };
  }
  void TearDown() override {
    FinalizeKyxSorters();
    JarnexMemberEditorTest::TearDown();
  }

  static TPascalSortingOptions& Sorting() { return *SortingOptions(lanPascal); }

  // The rearranging of a class with compiler directives asks first: yes.
  void ConfirmDirectives(const QString& ClassName) {
    if (auto* item = dynamic_cast<TClassItem*>(FindItem(ClassName)); item && item->ContainsDirectives())
      Answerer().Answer(QStringLiteral("Class ") + ClassName + QStringLiteral(" contains compiler directives."), mrOk);
  }

  // The class Name sorted by the module editor's default sort (the interface by name, the
  // implementations left in place), with the region options given.
  TGoldenCase DefaultSort(const QString& CaseName, const QString& ClassName, TRegionSortPosition Position,
                          bool SortInRegions) {
    TGoldenCase golden;
    golden.Name = CaseName;
    golden.Options = [Position, SortInRegions](TModuleEditorOptions&) {
      Sorting().SetClassIntfSortMode(moName);
      Sorting().SetClassImplSortMode(moCode);
      Sorting().SetRegionPosition(Position);
      Sorting().SetSortInRegions(SortInRegions);
    };
    golden.Command = [this, ClassName](TTextModuleLink& L) {
      InstallHooks();
      ConfirmDirectives(ClassName);
      PutCursor(L, QStringLiteral("  ") + ClassName + QStringLiteral(" = "));
      Jarnex(L).DefaultSortSelectedClass();
    };
    return golden;
  }

  // The class Name rearranged by the sort procedure.
  TGoldenCase Rearranging(const QString& CaseName, const QString& ClassName, TRearrangeSortProc Sort) {
    TGoldenCase golden;
    golden.Name = CaseName;
    golden.Options = [](TModuleEditorOptions&) { Sorting().SetRegionPosition(rspRegionsTop); };
    golden.Command = [this, ClassName, Sort](TTextModuleLink& L) {
      InstallHooks();
      ConfirmDirectives(ClassName);
      Jarnex(L).Rearrange(FindItem(ClassName), Sort);
    };
    return golden;
  }

  std::vector<TMessageLine> Messages;
  int Shown = 0;
};

// --- regions --------------------------------------------------------------------------------------

TEST_F(KyxSortersTest, RegionsStayWholeAtTheTopOrBottomAndAreSortedInsideOnlyWhenAsked) {
  struct TCase {
    const char* Name;
    TRegionSortPosition Position;
    bool SortInRegions;
  };
  for (const TCase& c : {TCase{"top-copied", rspRegionsTop, false}, TCase{"top-sorted", rspRegionsTop, true},
                         TCase{"bottom-copied", rspRegionsBottom, false},
                         TCase{"bottom-sorted", rspRegionsBottom, true}}) {
    SCOPED_TRACE(c.Name);
    EXPECT_TRUE(RunGolden(Folder + QStringLiteral("regions.pas"),
                          DefaultSort(QString::fromLatin1(c.Name), QStringLiteral("TRegioned"), c.Position,
                                      c.SortInRegions)));
  }
}

// --- sections -------------------------------------------------------------------------------------

TEST_F(KyxSortersTest, VisibilityAndSectionKeywordsAreWrittenWhereTheNewOrderNeedsThem) {
  struct TCase {
    const char* Name;
    const char* ClassName;
    TRearrangeSortProc Sort;
  };
  // fieldaftermethod: a field after a method of the same visibility repeats the keyword;
  // classvar and const: the section keywords between fields of different kinds; afterregion:
  // the private field that a copied region ends with leaves the private section open.
  for (const TCase& c : {TCase{"fieldaftermethod", "TSections", Reversed}, TCase{"classvar", "TKinds", Reversed},
                         TCase{"const", "TConstants", Reversed}, TCase{"afterregion", "TAfterRegion", ByName}}) {
    SCOPED_TRACE(c.Name);
    EXPECT_TRUE(RunGolden(Folder + QStringLiteral("sections.pas"),
                          Rearranging(QString::fromLatin1(c.Name), QString::fromLatin1(c.ClassName), c.Sort)));
  }
  EXPECT_TRUE(Messages.empty());
}

TEST_F(KyxSortersTest, MembersOutsideTheBodyAreNotWritten) {
  // A member of another class in the order changes nothing: the result is that of the plain
  // reversed order.
  TGoldenCase golden = Rearranging(QStringLiteral("fieldaftermethod"), QStringLiteral("TSections"),
                                   [this](TCodeItem* Parent, TList& Intf, TList& Impl, TRearrangeOptions& Options) {
                                     TCodeItem* foreign = Member(*CurrentLink(), QStringLiteral("TKinds"),
                                                                 QStringLiteral("FOwn"));
                                     EXPECT_NE(foreign, nullptr);
                                     Intf.Insert(0, foreign);
                                     return Reversed(Parent, Intf, Impl, Options);
                                   });
  EXPECT_TRUE(RunGolden(Folder + QStringLiteral("sections.pas"), golden));
}

// Only the top of the body gives the default visibility, which has no keyword: its members stay
// there (nothing to report), the others follow in their sections.
TEST_F(KyxSortersTest, AMemberOfTheDefaultVisibilityStaysAtTheTopOfTheBody) {
  TGoldenCase golden = Rearranging(QStringLiteral("default"), QStringLiteral("TDefaulted"), Reversed);
  golden.Verify = [this](TTextModuleLink&) {
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(Shown, 0);
  };
  EXPECT_TRUE(RunGolden(Folder + QStringLiteral("sections.pas"), golden));
}

// --- the reformatting sorter ----------------------------------------------------------------------

TEST_F(KyxSortersTest, TheReformattingSorterRegeneratesEachDeclarationAndKeepsItsProlog) {
  TGoldenCase golden = Rearranging(QStringLiteral("reformatted"), QStringLiteral("TShapes"),
                                   [](TCodeItem* Parent, TList& Intf, TList& Impl, TRearrangeOptions& Options) {
                                     ByName(Parent, Intf, Impl, Options);
                                     Options.Include(reReformatIntf);
                                     return true;
                                   });
  golden.Options = [](TModuleEditorOptions& Options) { Options.SetBlockIndention(4); };
  EXPECT_TRUE(RunGolden(Folder + QStringLiteral("reformat.pas"), golden));
}

// --- refusals -------------------------------------------------------------------------------------

TEST_F(KyxSortersTest, ARefusedSortLeavesTheUnitAsItWasAndRepeatsItsMessage) {
  struct TCase {
    const char* ClassName;
    const char* Message;
  };
  const TCase cases[] = {
      {"TFreeComment", "Sorting aborted: the class body holds text that belongs to no member (line 10)."},
      {"TConditional", "Sorting aborted: the class body holds text that belongs to no member (line 25)."},
      {"TIrregular", "Sorting aborted: Irregular regions detected."},
      {"TConditionalSection", "Sorting aborted: the class body holds text that belongs to no member (line 42)."},
  };
  for (const bool reformatting : {false, true})
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.ClassName) + (reformatting ? " reformatting" : " plain"));
      TTextModuleLink& link = Link(Folder + QStringLiteral("refusals.pas"));
      Sorting().SetClassIntfSortMode(moName);
      Sorting().SetClassImplSortMode(moName);
      const QString before = link.Buffer()->Text();
      // Twice: a refused sort leaves the model able to refuse the same way again.
      for (int round = 0; round < 2; ++round) {
        ConfirmDirectives(QString::fromLatin1(c.ClassName));
        try {
          Jarnex(link).Rearrange(FindItem(QString::fromLatin1(c.ClassName)),
                                 [reformatting](TCodeItem* Parent, TList& Intf, TList& Impl, TRearrangeOptions& O) {
                                   const bool sorted = KyxDefaultSortProc(Parent, Intf, Impl, O);
                                   if (reformatting) O.Include(reReformatIntf);
                                   return sorted;
                                 });
          ADD_FAILURE() << "no exception in round " << round;
        } catch (const EKvToolsException& E) {
          EXPECT_EQ(E.Message(), QString::fromLatin1(c.Message)) << "round " << round;
        }
        EXPECT_EQ(link.Buffer()->Text(), before) << "round " << round;
      }
    }
}

TEST_F(KyxSortersTest, ACommentBlockSeparatedByAnEmptyLineIsTheNextMembersPrologAndMovesWithIt) {
  TTextModuleLink& link = Link(Folder + QStringLiteral("refusals.pas"));
  Jarnex(link).Rearrange(FindItem(QStringLiteral("TSeparatedComment")), ByName);
  EXPECT_EQ(link.Buffer()->ToStringList().mid(12, 8),
            (QStringList{"  TSeparatedComment = class", "  public", "    { The block below was reviewed. }", "",
                         "    procedure A;", "    procedure B;", "  end;", ""}));
}

TEST_F(KyxSortersTest, TheReformattingSorterRefusesADeclarationWithACommentItWouldDrop) {
  const auto reformatByName = [](TCodeItem* Parent, TList& Intf, TList& Impl, TRearrangeOptions& Options) {
    ByName(Parent, Intf, Impl, Options);
    Options.Include(reReformatIntf);
    return true;
  };
  struct TCase {
    const char* Name;
    QString Declaration;
    bool Refused;
  };
  const TCase cases[] = {
      {"a line comment after it", "    procedure A; // the first", true},
      {"a brace comment inside it", "    procedure A(X: Integer { the count });", true},
      {"a parenthesis comment", "    procedure A; (* old *)", true},
      {"slashes in a string", "    procedure A(const S: string = '//');", false},
      {"a brace in a string", "    procedure A(const S: string = '{');", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTextModuleLink& link = LinkText({"unit U;", "", "interface", "", "type", "  TNoted = class", "  public",
                                      "    procedure B;", c.Declaration, "  end;", "", "implementation", "", "end."});
    const QString before = link.Buffer()->Text();
    try {
      Jarnex(link).Rearrange(FindItem(QStringLiteral("TNoted")), reformatByName);
      EXPECT_FALSE(c.Refused) << "no exception";
      EXPECT_EQ(link.Buffer()->Strings(7).trimmed().left(11), QStringLiteral("procedure A"));
    } catch (const EKvToolsException& E) {
      EXPECT_TRUE(c.Refused) << E.Message().toStdString();
      EXPECT_EQ(E.Message(),
                QStringLiteral("Sorting aborted: the class body holds text that belongs to no member (line 9)."));
      EXPECT_EQ(link.Buffer()->Text(), before);
    }
  }
}

TEST_F(KyxSortersTest, SortingTheSameContainerAgainGivesTheSameBody) {
  TTextModuleLink& link = Link(Folder + QStringLiteral("sections.pas"));
  TCodeItem* container = FindItem(QStringLiteral("TKinds"));
  ASSERT_NE(container, nullptr);
  TList order;
  for (int i = container->ChildCount(); i-- > 0;)
    if (container->Children(i)->Kind() == ckField) order.Add(container->Children(i));
  TModuleEditBatch batch(*link.Editor());
  const QString first = TKyxCodeSorter::SortContainer(&TKyxPascalSorter::CreateSorter, container, order, link.Editor());
  EXPECT_EQ(first, QStringLiteral("  public\r\n  class var\r\n    FShared: Integer;\r\n  var\r\n    FOwn: Integer;"));
  ASSERT_TRUE(container->HasBlockInfo());
  EXPECT_EQ(container->BlockInfo().StartLine, container->HeaderEndLine());
  EXPECT_EQ(container->BlockInfo().EndLine, container->EndLine());
  // The block information from the first run is the same: accepted.
  EXPECT_EQ(TKyxCodeSorter::SortContainer(&TKyxPascalSorter::CreateSorter, container, order, link.Editor()), first);
  EXPECT_EQ(link.Buffer()->ToStringList(), ReadFixture(Folder + QStringLiteral("sections.pas")).Lines)
      << "the sorter only computes the body";
}

TEST_F(KyxSortersTest, AClassWithMembersInAnIncludeFileIsRefused) {
  // Under its full name, so that the include file beside it is read.
  TTextModuleLink& link = LinkText(ReadFixture(Folder + QStringLiteral("included.pas")).Lines,
                                   TestDataDir() + QStringLiteral("/wizards/sorting/included.pas"));
  const QString before = link.Buffer()->Text();
  ConfirmDirectives(QStringLiteral("TIncluded"));
  try {
    Jarnex(link).Rearrange(FindItem(QStringLiteral("TIncluded")), ByName);
    ADD_FAILURE() << "no exception";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Cannot change TIncluded: its text is in the include file included.inc"));
  }
  EXPECT_EQ(link.Buffer()->Text(), before);
}

TEST_F(KyxSortersTest, AMemberLineSharedWithAKeywordOrAnotherMemberIsRefused) {
  struct TCase {
    const char* Name;
    QStringList Body;
    int Line;
  };
  const TCase cases[] = {
      {"two fields on a line", {"  public", "    FB: Integer; FA: Integer;"}, 8},
      {"a keyword before a member", {"  public", "    FB: Integer;", "  private FA: Integer;"}, 9},
      {"a comment after a keyword", {"  public // the interface", "    FB: Integer;", "    FA: Integer;"}, 7},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QStringList lines{"unit U;", "", "interface", "", "type", "  TShared = class"};
    lines << c.Body << QStringList{"  end;", "", "implementation", "", "end."};
    TTextModuleLink& link = LinkText(lines);
    const QString before = link.Buffer()->Text();
    ConfirmDirectives(QStringLiteral("TShared"));
    try {
      Jarnex(link).Rearrange(FindItem(QStringLiteral("TShared")), ByName);
      ADD_FAILURE() << "no exception";
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(),
                QStringLiteral("Sorting aborted: the class body holds text that belongs to no member (line %1).")
                    .arg(c.Line));
    }
    EXPECT_EQ(link.Buffer()->Text(), before);
  }
}

TEST_F(KyxSortersTest, ADirectiveInsideADeclarationMovesWithItAndStopsTheReformattingSorter) {
  const QStringList lines{"unit U;", "", "interface", "", "type", "  TGuarded = class", "  public",
                          "    procedure B;", "    procedure A{$IFDEF TRACE}(Id: Integer){$ENDIF};", "  end;", "",
                          "implementation", "", "end."};
  TTextModuleLink& link = LinkText(lines);
  ConfirmDirectives(QStringLiteral("TGuarded"));
  Jarnex(link).Rearrange(FindItem(QStringLiteral("TGuarded")), ByName);
  EXPECT_EQ(link.Buffer()->ToStringList().mid(5, 5),
            (QStringList{"  TGuarded = class", "  public", "    procedure A{$IFDEF TRACE}(Id: Integer){$ENDIF};",
                         "    procedure B;", "  end;"}));

  // Regenerating the declaration would drop the directives.
  TTextModuleLink& again = LinkText(lines);
  const QString before = again.Buffer()->Text();
  ConfirmDirectives(QStringLiteral("TGuarded"));
  try {
    Jarnex(again).Rearrange(FindItem(QStringLiteral("TGuarded")),
                            [](TCodeItem* Parent, TList& Intf, TList& Impl, TRearrangeOptions& Options) {
                              ByName(Parent, Intf, Impl, Options);
                              Options.Include(reReformatIntf);
                              return true;
                            });
    ADD_FAILURE() << "no exception";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(),
              QStringLiteral("Sorting aborted: the class body holds text that belongs to no member (line 9)."));
  }
  EXPECT_EQ(again.Buffer()->Text(), before);
}

}  // namespace
}  // namespace kyx::test

namespace kyx::test {
namespace {

// Sorted by name, with the reformatting sorter.
bool ByNameReformatted(TCodeItem* Parent, TList& Intf, TList& Impl, TRearrangeOptions& Options) {
  ByName(Parent, Intf, Impl, Options);
  Options.Include(reReformatIntf);
  return true;
}

// Classes whose sorted bodies must still compile: comment-only sections of a new form class,
// a property's hint directive, properties above their accessors, a last field without its
// semicolon, a method whose parameter is named after a member. Each result is compiled (when
// fpc is installed) and compared line by line.
TEST_F(KyxSortersTest, SortedClassesKeepSectionCommentsHintsAccessorOrderAndSemicolons) {
  struct TCase {
    const char* Name;
    QStringList Body;      // the class body (between "  TP = class" and "  end;")
    QStringList Expected;  // the body after the sort
    TRearrangeSortProc Sort = ByName;
  };
  const QStringList hinted{"  private", "    FX: Integer;", "  public", "    // Use Alpha.",
                           "    property Old: Integer read FX; deprecated;", "    property Alpha: Integer read FX;"};
  const QStringList hintedSorted{"  private", "    FX: Integer;", "  public", "    property Alpha: Integer read FX;",
                                 "    // Use Alpha.", "    property Old: Integer read FX; deprecated;"};
  const TCase cases[] = {
      {"form class comments",
       {"    procedure B;", "    procedure A;", "  private", "    { Private declarations }", "  public",
        "    { Public declarations }"},
       {"    procedure A;", "    procedure B;", "  private", "    { Private declarations }", "  public",
        "    { Public declarations }"}},
      {"property hint", hinted, hintedSorted},
      {"property hint reformatted", hinted, hintedSorted, ByNameReformatted},
      {"accessor method",
       {"  private", "    function GetZ: Integer;", "  public", "    property Alpha: Integer read GetZ;"},
       {"  private", "    function GetZ: Integer;", "  public", "    property Alpha: Integer read GetZ;"}},
      {"accessor field reversed",
       {"  private", "    FB: Integer;", "    FA: Integer;", "  public", "    property B: Integer read FB write FB;"},
       {"  private", "    FB: Integer;", "  public", "    property B: Integer read FB write FB;", "  private",
        "    FA: Integer;"},
       Reversed},
      {"last field without semicolon", {"    Zed: Integer;", "    Alpha: Integer"},
       {"    Alpha: Integer;", "    Zed: Integer;"}},
      // The default visibility has no keyword, only the top of the body gives it, and a field
      // there cannot follow a method ("Fields cannot appear after a method or property
      // definition"): its fields stay on top, then its other members.
      {"default field before a method", {"    Zed: Integer;", "    procedure A;"},
       {"    Zed: Integer;", "    procedure A;"}},
      {"default field before another section", {"    Zed: Integer;", "  public", "    procedure A;"},
       {"    Zed: Integer;", "  public", "    procedure A;"}},
      // In the objfpc mode a parameter may not repeat the name of a member declared above.
      {"parameter named after a property",
       {"  private", "    FValue: Integer;", "  public", "    procedure Zap(Value: Integer);",
        "    property Value: Integer read FValue;"},
       {"  private", "    FValue: Integer;", "  public", "    procedure Zap(Value: Integer);",
        "    property Value: Integer read FValue;"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QStringList head{"unit Sorted;", "{$mode objfpc}{$H+}", "", "interface", "", "type", "  TP = class"};
    const QStringList tail{"  end;", "", "implementation", "", "function TP.GetZ: Integer;", "begin", "  Result := 0;",
                           "end;", "", "procedure TP.A;", "begin", "end;", "", "procedure TP.B;", "begin", "end;", "",
                           "procedure TP.Zap(Value: Integer);", "begin", "end;", "", "end."};
    // The implementations of the methods the body declares.
    QStringList implementation;
    for (const QString& method : {QStringLiteral("GetZ"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Zap")})
      if (c.Body.join(u'|').contains(QRegularExpression(QStringLiteral("(procedure|function) ") + method + QStringLiteral("\\b")))) {
        const qsizetype at = tail.indexOf(QRegularExpression(QStringLiteral(".*TP\\.") + method + QStringLiteral("\\b.*")));
        implementation << tail.mid(at, method == QStringLiteral("GetZ") ? 5 : 4);
      }
    const QStringList unitTail = QStringList{"  end;", "", "implementation", ""} + implementation + QStringList{"end."};
    TTextModuleLink& link = LinkText(head + c.Body + unitTail);
    QString refusal;
    try {
      Jarnex(link).Rearrange(FindItem(QStringLiteral("TP")), c.Sort);
    } catch (const EKvToolsException& E) {
      refusal = E.Message();
    }
    EXPECT_EQ(refusal, QString());
    const QStringList expected = head + c.Expected + unitTail;
    EXPECT_EQ(link.Buffer()->ToStringList(), expected) << link.Buffer()->ToStringList().join(u'\n').toStdString();
    if (!FpcAvailable()) continue;
    const TFpcResult before = CompileWithFpc(QStringLiteral("Sorted"), head + c.Body + unitTail);
    EXPECT_TRUE(before.Compiled) << before.Output.toStdString();
    const TFpcResult after = CompileWithFpc(QStringLiteral("Sorted"), link.Buffer()->ToStringList());
    EXPECT_TRUE(after.Compiled) << after.Output.toStdString();
  }
}

// A record constant names the record's fields in their declared order: an order by hand that
// would reorder the fields of a record that typed constants of the unit initialise (directly or
// through an array type) is refused and changes nothing; without such constants the fields go in
// that order. (An automatic sort leaves a record's fields in their order anyway.)
TEST_F(KyxSortersTest, TheFieldsOfARecordThatTypedConstantsInitialiseKeepTheirOrder) {
  const auto byNameByHand = [](TCodeItem* Parent, TList& Intf, TList& Impl, TRearrangeOptions& Options) {
    ByName(Parent, Intf, Impl, Options);
    Options.Include(reUserOrder);
    return true;
  };
  const struct {
    const char* Name;
    QStringList Constants;  // the unit's const section below the types
    bool Refused;
  } cases[] = {
      {"a typed constant", {"const", "  Zero: TRec = (Zed: 0; Alpha: 1);"}, true},
      {"an array type over the record",
       {"const", "  Many: TRecs =", "    ((Zed: 0; Alpha: 1), { first }", "     (Zed: 2; Alpha: 3));"}, true},
      {"an array constant", {"const", "  Pair: array[0..1] of TRec = ((Zed: 0; Alpha: 1), (Zed: 2; Alpha: 3));"}, true},
      {"no constant of the record", {"const", "  Limit: Integer = 3;"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QStringList text = QStringList{"unit Recs;", "", "interface", "", "type", "  TRec = record", "    Zed: Integer;",
                                         "    Alpha: Integer;", "  end;", "  TRecs = array[1..2] of TRec;", ""} +
                             c.Constants + QStringList{"", "implementation", "", "end."};
    TTextModuleLink& link = LinkText(text);
    QString refusal;
    try {
      Jarnex(link).Rearrange(FindItem(QStringLiteral("TRec")), byNameByHand);
    } catch (const EKvToolsException& E) {
      refusal = E.Message();
    }
    if (c.Refused) {
      EXPECT_EQ(refusal, QStringLiteral("Sorting aborted: typed constants initialise the fields of TRec in their declared order."));
      EXPECT_EQ(link.Buffer()->ToStringList(), text);
    } else {
      EXPECT_EQ(refusal, QString());
      EXPECT_EQ(link.Buffer()->ToStringList().mid(6, 2), (QStringList{"    Alpha: Integer;", "    Zed: Integer;"}));
    }
    if (!FpcAvailable()) continue;
    const TFpcResult compiled = CompileWithFpc(QStringLiteral("Recs"), link.Buffer()->ToStringList());
    EXPECT_TRUE(compiled.Compiled) << compiled.Output.toStdString();
  }
}

// A region block can hold a property's accessor below it: the sort is refused.
TEST_F(KyxSortersTest, APropertyThatWouldStandAboveItsAccessorIsRefused) {
  const QStringList text{"unit Sorted;", "", "interface", "", "type", "  TP = class", "  public",
                         "    property A: Integer read FA;", "  private", "    {$REGION 'Fields'}", "    FA: Integer;",
                         "    {$ENDREGION}", "  end;", "", "implementation", "", "end."};
  TTextModuleLink& link = LinkText(text);
  Sorting().SetRegionPosition(rspRegionsBottom);
  try {
    Jarnex(link).Rearrange(FindItem(QStringLiteral("TP")), ByName);
    ADD_FAILURE() << "no exception";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Sorting aborted: property A would stand above its accessor FA."));
  }
  EXPECT_EQ(link.Buffer()->ToStringList(), text);
}

}  // namespace
}  // namespace kyx::test
