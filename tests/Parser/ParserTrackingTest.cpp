// The Pascal parser core's structure tracking: regions, directives, the begin/end match stack
// and include files (found, missing, nested too deeply, cyclic, not regular files, through the
// IDE's search paths, on a worker thread).
#include "Parser/ParserTestExplorer.h"

#include "Common/Kyx.Common.Types.h"
#include "Engine/Kyx.PascalPreprocessors.h"
#include "Engine/SourceLanguages.h"
#include "Parser/ParserStartup.h"
#include "support/TempDir.h"
#include "support/TestStrings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <atomic>
#include <climits>
#include <sys/stat.h>
#include <thread>

namespace kyx::test {
namespace {

// Each test parses a text with a fresh TTestPascalExplorer and then reads back the module tree,
// the regions, the match stack and the messages. Tree items and regions count lines from 0, while
// a message such as "Unmatched $REGION" counts from 1, so one source line can appear as 3 in one
// expectation and as 4 in another.
class ParserTrackingTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The language mode is global and outlives a test, so it is stored again here instead of being
    // taken as an earlier test left it.
    DelphiLanguageMode.store(dlmDelphi12Win32);
    InitializeSourceLanguages();
    FExplorer = TTestPascalExplorer::Create();
  }
  void TearDown() override {
    // The explorer goes while the source languages still exist, in the reverse order of SetUp.
    FExplorer.reset();
    // A service installed by one test must not answer in the next; SearchPathsOfTheIdeAreTriedLast
    // begins by expecting that there is none.
    SetUseUnitsServices(nullptr);
    FinalizeSourceLanguages();
  }
  // The file name is set before Refresh because include files are looked up during the parse,
  // starting from the module's folder. The default empty name also clears the name of an earlier
  // parse in the same test, after which an include file is found by its name as written or not at
  // all.
  void Parse(const QString& Text, const QString& FileName = QString()) {
    FExplorer->Module()->SetFileName(FileName);
    FExplorer->Refresh(Text);
  }
  void Parse(const char* Text) { Parse(Q(Text)); }
  // Parses the file as the module of that name.
  void ParseFile(const QString& FileName) {
    QFile file(FileName);
    // A failed ASSERT returns from this helper but not from the calling test, whose own checks
    // then run against an explorer that has parsed nothing.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << FileName.toStdString();
    Parse(QString::fromUtf8(file.readAll()), FileName);
  }
  TModuleItem* Module() const { return FExplorer->Module(); }
  // The root is no $REGION of the text: it spans the whole module, and the outermost regions are
  // its children.
  TSourceRegion* Root() const { return Module()->Regions(); }
  size_t Count(const char* Prefix) const { return FExplorer->MessagesStartingWith(Q(Prefix)).size(); }
  // The top-level child or include-file child named Name.
  TCodeItem* Find(TCodeItem* Parent, const char* Name) const {
    // Compares direct children and returns the first match. It does not descend, so a type
    // declared in an include file is found by passing the include item as Parent.
    for (int i = 0; i < Parent->ChildCount(); ++i)
      if (Parent->Children(i)->Name() == Q(Name)) return Parent->Children(i);
    return nullptr;
  }

  // One explorer serves the several parses of a looping test, so such a loop also checks that
  // nothing is left over from the text before, for instance the design info of the previous row.
  std::unique_ptr<TTestPascalExplorer> FExplorer;
};

// --- regions ----------------------------------------------------------------------------------

TEST_F(ParserTrackingTest, RegionDirectivesBuildTheRegionTree) {
  // The text mixes upper and lower case directives, both comment forms, and quoted and bare names;
  // each pair has to close the region opened last.
  Parse("unit U;\ninterface\n{$REGION 'Fields'}\nvar X: Integer;\n  {$region 'Inner'}\n  {$endregion}\n"
        "{$ENDREGION}\n(*$REGION Plain*)\n(*$ENDREGION*)\nimplementation\nend.");
  EXPECT_EQ(FExplorer->Errors()->MsgCount(), 0);
  ASSERT_EQ(Root()->Count(), 2);
  TSourceRegion* fields = Root()->Children(0);
  EXPECT_EQ(fields->Name(), QStringLiteral("Fields"));
  // Counted from 0: the directive stands on the third line, and its $ENDREGION on the seventh
  // gives the 6 below.
  EXPECT_EQ(fields->LineNr(), 2);
  EXPECT_EQ(fields->EndLineValue(), 6);
  ASSERT_EQ(fields->Count(), 1);
  EXPECT_EQ(fields->Children(0)->Name(), QStringLiteral("Inner"));
  EXPECT_EQ(fields->Children(0)->LineNr(), 4);
  EXPECT_EQ(fields->Children(0)->EndLineValue(), 5);
  EXPECT_EQ(Root()->Children(1)->Name(), QStringLiteral("Plain"));
  EXPECT_EQ(Root()->LineNr(), 0);
  EXPECT_EQ(Root()->EndLineValue(), Module()->EndLine());
}

TEST_F(ParserTrackingTest, UnbalancedRegionsAreReportedAndClosed) {
  // The first $ENDREGION has nothing to close. The region 'A' is well formed but stays open, and
  // 'Open lacks its closing quote as well as its end, so it takes part in two kinds of message.
  Parse("X;\n{$ENDREGION}\n{$REGION 'A'}\n{$REGION 'Open}\nY;\n");
  const auto unmatchedEnd = FExplorer->MessagesStartingWith(QStringLiteral("Unmatched $ENDREGION"));
  ASSERT_EQ(unmatchedEnd.size(), 1u);
  EXPECT_EQ(unmatchedEnd[0]->LineNumber(), 2);
  EXPECT_EQ(unmatchedEnd[0]->Column(), 1);
  EXPECT_EQ(unmatchedEnd[0]->MessageType(), smtError);

  const auto unterminated =
      FExplorer->MessagesStartingWith(QStringLiteral("Error in region name (unterminated string)"));
  ASSERT_EQ(unterminated.size(), 1u);
  // Counted from 0, unlike the "Unmatched" messages here: 3 means the fourth line, the one with
  // 'Open, which the innermost "Unmatched $REGION" gives as 4.
  EXPECT_EQ(unterminated[0]->LineNumber(), 3);

  // Two regions left open: one message each, at its own line, innermost first.
  const auto unmatched = FExplorer->MessagesStartingWith(QStringLiteral("Unmatched $REGION"));
  ASSERT_EQ(unmatched.size(), 2u);
  EXPECT_EQ(unmatched[0]->LineNumber(), 4);
  EXPECT_EQ(unmatched[1]->LineNumber(), 3);
  ASSERT_EQ(Root()->Count(), 1);
  // "Open" lies inside "A" because "A" was still open when it began; having no end of their own,
  // both are given the module's last line.
  TSourceRegion* a = Root()->Children(0);
  ASSERT_EQ(a->Count(), 1);
  EXPECT_EQ(a->Children(0)->Name(), QStringLiteral("Open"));  // opened as far as it was read
  EXPECT_EQ(a->EndLineValue(), Module()->EndLine());
  EXPECT_EQ(a->Children(0)->EndLineValue(), Module()->EndLine());
}

// --- directives -----------------------------------------------------------------------------------

TEST_F(ParserTrackingTest, FormFileResourceCreatesDesignInfoOnce) {
  struct Case {
    const char* Text;
    int DesignLine;  // -1: none
  };
  const Case cases[] = {
      {"unit U;\ninterface\nimplementation\n{$R *.dfm}\nend.", 3},
      {"unit U;\ninterface\nimplementation\n{$R *.FMX}\nend.", 3},
      {"unit U;\ninterface\nimplementation\n{$r *.nfm }\nend.", 3},
      {"unit U;\ninterface\nimplementation\n{$R *.res}\nend.", -1},
      {"unit U;\ninterface\nimplementation\n{$R Form.dfm}\nend.", -1},
      {"unit U;\ninterface\nimplementation\n{$R *.dfm}\n{$R *.fmx}\nend.", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    Parse(c.Text);
    // The cast yields null for a missing object as well as for one of another type, so the
    // ASSERT_NE below checks presence and type at once.
    auto* info = dynamic_cast<TDFMModuleDesignInfo*>(Module()->DesignInfo());
    if (c.DesignLine < 0) {
      EXPECT_EQ(Module()->DesignInfo(), nullptr);
    } else {
      ASSERT_NE(info, nullptr);
      EXPECT_EQ(info->LineNr(), c.DesignLine);
    }
    // Holds in the rows without design info too: the flag stands for having met a directive, not
    // for what the directive led to.
    EXPECT_TRUE(FExplorer->HasDirective());
  }
}

TEST_F(ParserTrackingTest, DirectivesInsideClassDeclarationsAreFlaggedAndReported) {
  struct Case {
    const char* Directive;
    TClassItemWarnings Filter;
    bool Directives;
    bool Regions;
    const char* Message;  // empty: none
  };
  const Case cases[] = {
      {"{$HINTS OFF}", DefaultClassWarnings, true, false, "Ignored compiler directive: {$HINTS OFF} in line 5 col 3"},
      {"{$HINTS OFF}", TClassItemWarnings{}, true, false, ""},
      {"{$REGION 'R'}{$ENDREGION}", DefaultClassWarnings, false, true, ""},
      {"{$REGION 'R'}", TClassItemWarnings{cwRegion}, false, true, "Ignored region directive: {$REGION 'R'} in line 5 col 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Directive);
    // Messages are made while parsing, so the filter has to be in place before Parse. It stays on
    // the shared explorer, which is why each row sets its own.
    FExplorer->SetClassWarningFilter(c.Filter);
    Parse(QStringLiteral("unit U;\ninterface\ntype\n  TA = class\n  %1\n    X: Integer;\n  end;\nimplementation\nend.")
              .arg(Q(c.Directive)));
    auto* cls = dynamic_cast<TClassItem*>(Find(Module(), "TA"));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->ContainsDirectives(), c.Directives);
    EXPECT_EQ(cls->ContainsRegions(), c.Regions);
    // Other messages may be present: the region of the last row is never closed and is reported as
    // unmatched too. The filter leaves just the kind under test.
    const QStringList ignored = FExplorer->MessageTexts().filter(QStringLiteral("Ignored"));
    if (*c.Message) {
      ASSERT_EQ(ignored.size(), 1);
      EXPECT_EQ(ignored[0], Q(c.Message));
    } else {
      EXPECT_TRUE(ignored.isEmpty()) << ignored.join(u'|').toStdString();
    }
  }
}

TEST_F(ParserTrackingTest, DirectivesOutsideClassesAreNotReported) {
  // One directive comes before the type section and one directly after the class's "end;". The
  // second would be reported if the class were still taken for open once its end was read.
  Parse("unit U;\ninterface\n{$HINTS OFF}\ntype\n  TA = class\n  end;\n{$WARNINGS OFF}\nimplementation\nend.");
  auto* cls = dynamic_cast<TClassItem*>(Find(Module(), "TA"));
  ASSERT_NE(cls, nullptr);
  EXPECT_FALSE(cls->ContainsDirectives());
  EXPECT_EQ(FExplorer->Errors()->MsgCount(), 0);
}

// --- the match stack ------------------------------------------------------------------------------

TEST_F(ParserTrackingTest, RoutineBlockSetsBeginAndBodyEnd) {
  Parse("program P;\nprocedure Q;\nbegin\n  X;\nend;\nprocedure A;\nasm\n  mov eax, 1\nend;\nbegin\nend.");
  auto* q = dynamic_cast<TProcItem*>(Find(Module(), "Q"));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->BeginLineValue(), 2);
  // Positions within a line count from 1, lines from 0. "begin" and "end" start in the first
  // column, hence 1 here and for BodyEndPos, while EndPos is the 4th character of "end;".
  EXPECT_EQ(q->BeginPos(), 1);
  EXPECT_FALSE(q->IsPureAsmProc());
  EXPECT_EQ(q->BodyEndLineValue(), 4);
  EXPECT_EQ(q->BodyEndPos(), 1);
  EXPECT_EQ(q->EndLineValue(), 4);
  EXPECT_EQ(q->EndPos(), 4);  // the ";" behind end
  auto* a = dynamic_cast<TProcItem*>(Find(Module(), "A"));
  ASSERT_NE(a, nullptr);
  // A is pure assembler because its body opens with "asm" instead of "begin"; Q above is the
  // counterpart.
  EXPECT_TRUE(a->IsPureAsmProc());
  EXPECT_EQ(a->EndLineValue(), 8);
  EXPECT_EQ(Module()->EndLineValue(), 10);
  EXPECT_FALSE(FExplorer->InMethodBlock());
}

TEST_F(ParserTrackingTest, CaseStatementsAndRecordCasesAreMatched) {
  // A case statement is ended by its own "end"; the case of a record variable's type pushes
  // nothing; the record type's case starts its variant part.
  Parse("program P;\ntype\n  R = record\n    case Integer of\n      0: (A: Byte);\n  end;\n"
        "procedure Q;\nvar V: record\n    case Integer of\n      0: (B: Byte);\n  end;\nbegin\n"
        "  case X of\n    1: Y;\n  end;\n  try\n  finally\n  end;\nend;\nbegin\nend.");
  auto* r = dynamic_cast<TClassItem*>(Find(Module(), "R"));
  ASSERT_NE(r, nullptr);
  // R's record follows "=", so the grammar makes it a class item that can have a variant part. V's
  // record follows ":" and is merely pushed as a match word, so its case adds no second entry.
  ASSERT_EQ(FExplorer->VariantSections.size(), 1u);
  EXPECT_EQ(FExplorer->VariantSections[0], r);
  EXPECT_EQ(Count("variant records not supported"), 1u);
  EXPECT_EQ(r->EndLineValue(), 5);
  auto* q = dynamic_cast<TProcItem*>(Find(Module(), "Q"));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->BeginLineValue(), 11);
  // This line shows that pushes and pops balance. If the case inside V's record had pushed an
  // entry, the record's "end" would have popped that instead, and the ends after it would all
  // close the wrong block.
  EXPECT_EQ(q->EndLineValue(), 18);
  EXPECT_EQ(Module()->EndLineValue(), 20);
}

TEST_F(ParserTrackingTest, TextEndingInsideBlocksUnrollsTheStack) {
  struct Case {
    const char* Text;
    const char* Item;
  };
  const Case cases[] = {
      {"unit U;\ninterface\nimplementation\nprocedure P;\nbegin\n  X;\n  Y;", "P"},
      {"unit U;\ninterface\ntype\n  TA = class\n    X: Integer;\n    Y: Integer;\n    Z: Integer;", "TA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    Parse(c.Text);
    TCodeItem* item = Find(Module(), c.Item);
    ASSERT_NE(item, nullptr);
    // The last line read is line 6 (0-based); open items end one line above it.
    EXPECT_EQ(item->EndLineValue(), 5);
    // No "end" was read that could give a column, so the end position is INT_MAX, past any
    // character of the line.
    EXPECT_EQ(item->EndPos(), INT_MAX);
    if (auto* proc = dynamic_cast<TProcItem*>(item)) {
      EXPECT_EQ(proc->BodyEndLineValue(), 5);
      EXPECT_EQ(proc->BodyEndPos(), INT_MAX);
    }
    // The module itself ends at the last line read, 6, one line below the items that were still
    // open.
    EXPECT_EQ(Module()->EndLineValue(), 6);
    // One entry is the empty state of the stack: the bottom one stays, and a count above 1 means
    // that a block or an item is open.
    EXPECT_EQ(FExplorer->MatchStackCount(), 1);
    EXPECT_FALSE(FExplorer->InClass());
    EXPECT_FALSE(FExplorer->InMethodBlock());
  }
}

TEST_F(ParserTrackingTest, SurplusEndIsHarmless) {
  Parse("unit U;\ninterface\nend;\nend;\nimplementation\nend.");
  EXPECT_EQ(FExplorer->MatchStackCount(), 1);
  EXPECT_EQ(Module()->EndLineValue(), 5);
}

// --- include files ----------------------------------------------------------------------------------

TEST_F(ParserTrackingTest, IncludeFilesInTheModuleFolderBecomeIncludeItems) {
  ParseFile(TestDataDir() + QStringLiteral("/parser/core/Unit1.pas"));
  EXPECT_EQ(FExplorer->Errors()->MsgCount(), 0) << FExplorer->MessageTexts().join(u'|').toStdString();
  ASSERT_EQ(Module()->ChildCount(), 3);

  auto* decls = dynamic_cast<TIncludeFileItem*>(Module()->Children(0));
  ASSERT_NE(decls, nullptr);
  EXPECT_TRUE(decls->FileName().endsWith(QStringLiteral("/parser/core/Decls.inc")));
  EXPECT_EQ(decls->LineNr(), 3);
  ASSERT_EQ(decls->ChildCount(), 1);
  EXPECT_EQ(decls->Children(0)->Name(), QStringLiteral("TIncluded"));
  EXPECT_EQ(decls->Children(0)->LineNr(), 0);  // a line of the include file

  EXPECT_EQ(Module()->Children(1)->Name(), QStringLiteral("TAfter"));
  EXPECT_EQ(Module()->Children(1)->LineNr(), 4);

  // Written with "\" as on Windows.
  auto* inner = dynamic_cast<TIncludeFileItem*>(Module()->Children(2));
  ASSERT_NE(inner, nullptr);
  EXPECT_TRUE(inner->FileName().endsWith(QStringLiteral("/parser/core/sub/Inner.inc")));
  ASSERT_EQ(inner->ChildCount(), 1);
  EXPECT_EQ(inner->Children(0)->Name(), QStringLiteral("TInner"));
  // Each include file that was entered has been left again by the end of the parse.
  EXPECT_EQ(FExplorer->IncludeStackCount(), 0);
}

TEST_F(ParserTrackingTest, MissingIncludeIsReportedOnceAndParseGoesOn) {
  ParseFile(TestDataDir() + QStringLiteral("/parser/core/Missing.pas"));
  const auto warnings = FExplorer->MessagesStartingWith(QStringLiteral("Include file not found: NotThere.inc"));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0]->MessageType(), smtWarning);
  EXPECT_EQ(warnings[0]->LineNumber(), 4);  // the line of the directive
  // The type declared after the directive shows that the parse continued beyond the missing file.
  EXPECT_NE(Find(Module(), "TAfter"), nullptr);
}

TEST_F(ParserTrackingTest, ModuleWithoutFileNameFindsIncludesOnlyByTheirName) {
  TempDir dir;
  const QString inc = dir.Write(QStringLiteral("Abs.inc"), "  TAbs = class\n  end;\n");
  Parse(QStringLiteral("unit U;\ninterface\ntype\n{$I %1}\n{$I Decls.inc}\nimplementation\nend.").arg(inc));
  ASSERT_GE(Module()->ChildCount(), 1);
  auto* item = dynamic_cast<TIncludeFileItem*>(Module()->Children(0));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->FileName(), inc);
  EXPECT_EQ(Module()->ChildCount(), 1);  // Decls.inc is not looked for elsewhere
  // Without a module file name an include that cannot be resolved is passed over silently; with
  // one, as in OnlyRegularFilesAreOpened, it is reported.
  EXPECT_EQ(Count("Include file not found"), 0u);
}

TEST_F(ParserTrackingTest, OnlyRegularFilesAreOpened) {
  TempDir dir;
  QDir(dir.Path()).mkdir(QStringLiteral("Folder.inc"));
  const QString pipe = dir.File(QStringLiteral("Pipe.inc"));
  // Opening a pipe for reading blocks until something opens it for writing. A parser that tried to
  // open this one would hang the test, so it has to look at the kind of file first.
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  // The file on disk stays empty: it only supplies the folder for the lookup, and the text to
  // parse is handed over directly.
  const QString unit = dir.Write(QStringLiteral("U.pas"), "");
  Parse(QStringLiteral("unit U;\ninterface\ntype\n{$I Folder.inc}\n{$I Pipe.inc}\n  TA = class\n  end;\n"
                       "implementation\nend."),
        unit);
  EXPECT_EQ(Count("Include file not found: Folder.inc"), 1u);
  EXPECT_EQ(Count("Include file not found: Pipe.inc"), 1u);
  EXPECT_NE(Find(Module(), "TA"), nullptr);
}

TEST_F(ParserTrackingTest, IncludeCycleEndsWithAMessage) {
  TempDir dir;
  dir.Write(QStringLiteral("A.inc"), "{$I B.inc}\n");
  dir.Write(QStringLiteral("B.inc"), "{$I A.inc}\n");
  // The unit also includes itself.
  const QString unit = dir.Write(QStringLiteral("Self.pas"),
                                 "unit Self;\ninterface\n{$I A.inc}\n{$I Self.pas}\nimplementation\nend.");
  ParseFile(unit);
  // One message for A.inc, reached again through B.inc, and one for Self.pas, which includes
  // itself. The second also needs the module's own file to count as being read, hence ParseFile
  // with the real name.
  EXPECT_EQ(Count("Recursive include file"), 2u) << FExplorer->MessageTexts().join(u'|').toStdString();
  EXPECT_EQ(Module()->ImplLineNr(), 4);
  EXPECT_EQ(FExplorer->IncludeStackCount(), 0);
}

TEST_F(ParserTrackingTest, IncludeDepthIsBounded) {
  TempDir dir;
  // Each file includes the next, eight more than the limit allows. The last one names a file that
  // was not written, but the depth limit ends the descent long before that.
  const int files = TPreprocessedPascalTokenizer::MaxIncludeDepth + 8;
  for (int i = 0; i < files; ++i)
    dir.Write(QStringLiteral("F%1.inc").arg(i), QStringLiteral("{$I F%1.inc}\n").arg(i + 1).toUtf8());
  const QString unit = dir.Write(QStringLiteral("Deep.pas"), "");
  Parse(QStringLiteral("unit Deep;\ninterface\n{$I F0.inc}\ntype\n  TA = class\n  end;\nimplementation\nend."), unit);
  // Exactly one message: the innermost directive is refused, and the files above it then simply
  // run to their ends.
  EXPECT_EQ(Count("Include files nested too deeply"), 1u) << FExplorer->MessageTexts().join(u'|').toStdString();
  EXPECT_NE(Find(Module(), "TA"), nullptr);
  EXPECT_EQ(FExplorer->IncludeStackCount(), 0);
}

// --- the IDE's search paths ---------------------------------------------------------------------------

class TFolderService : public IKyxUseUnitsServices {
public:
  explicit TFolderService(QStringList AFolders) : Folders(std::move(AFolders)) {}
  void GetProjectSearchPaths(TStrings* Directories, TUseUnitSearchPaths SearchPaths) override {
    ++Calls;
    Asked = SearchPaths;
    for (const QString& f : Folders) Directories->Add(f);
  }
  QStringList Folders;
  // Counts the requests, so that a test can tell whether the lookup got as far as the IDE's
  // folders.
  std::atomic<int> Calls{0};
  TUseUnitSearchPaths Asked;
};

TEST_F(ParserTrackingTest, SearchPathsOfTheIdeAreTriedLast) {
  TempDir dir;
  dir.Write(QStringLiteral("lib/Lib.inc"), "  TLib = class\n  end;\n");
  const QString unit = dir.Write(QStringLiteral("src/U.pas"), "");
  const QString text = QStringLiteral("unit U;\ninterface\ntype\n{$I Lib.inc}\nimplementation\nend.");

  // No host: no service, not found.
  EXPECT_EQ(UseUnitsServices(), nullptr);
  // Lib.inc lies in "lib" and the unit in "src", so neither the name as written nor the module's
  // folder leads to it.
  Parse(text, unit);
  EXPECT_EQ(Count("Include file not found: Lib.inc"), 1u);

  // The host lists a folder written as on Windows, after one that does not exist.
  QString windowsFolder = dir.File(QStringLiteral("lib"));
  windowsFolder.replace(u'/', u'\\');
  // The test keeps its own reference to read the counters after the parse. The missing folder
  // comes first to show that it is skipped without ending the search.
  auto service = std::make_shared<TFolderService>(QStringList{dir.File(QStringLiteral("none")), windowsFolder + u'\\'});
  SetUseUnitsServices(service);
  Parse(text, unit);
  EXPECT_EQ(Count("Include file not found"), 0u);
  EXPECT_EQ(service->Calls.load(), 1);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(service->Asked, (TUseUnitSearchPaths{uuspProjectPath, uuspLibraryPath}));
  ASSERT_EQ(Module()->ChildCount(), 1);
  EXPECT_EQ(Module()->Children(0)->ChildCount(), 1);

  // Without a module file name the search stops after the name as given.
  service->Calls = 0;
  Parse(text);
  EXPECT_EQ(service->Calls.load(), 0);
  EXPECT_EQ(Module()->ChildCount(), 0);
}

TEST_F(ParserTrackingTest, WorkerParsesWhileTheHostReplacesItsService) {
  TempDir dir;
  dir.Write(QStringLiteral("lib/Lib.inc"), "  TLib = class\n  end;\n");
  const QString unit = dir.Write(QStringLiteral("U.pas"), "");
  const QString text = QStringLiteral("unit U;\ninterface\ntype\n{$I Lib.inc}\nimplementation\nend.");
  const QString libFolder = dir.File(QStringLiteral("lib"));

  std::atomic<bool> done{false};
  int found = 0;
  // Both counters are plain integers: the worker alone writes them, and they are read after join.
  int notFound = 0;
  std::thread worker([&] {
    auto explorer = TTestPascalExplorer::Create();
    for (int i = 0; i < 200; ++i) {
      explorer->Module()->SetFileName(unit);
      explorer->Refresh(text);
      const bool hasInclude = explorer->Module()->ChildCount() == 1;
      const bool warned = !explorer->MessagesStartingWith(QStringLiteral("Include file not found")).empty();
      // A parse must end either with the include item and no warning or with the warning and no
      // item. Any mixture adds to neither counter, and the sum at the end falls short of 200. How
      // the 200 divide is a matter of timing.
      if (hasInclude && !warned) ++found;
      if (!hasInclude && warned) ++notFound;
    }
    done = true;
  });
  while (!done) {
    // Each service is replaced right after it is set, so a parse that is just asking it depends on
    // holding a reference of its own.
    SetUseUnitsServices(std::make_shared<TFolderService>(QStringList{libFolder}));
    SetUseUnitsServices(nullptr);
  }
  worker.join();
  // Every parse saw either a service or none, never half of one.
  EXPECT_EQ(found + notFound, 200);
}

// The parser's shut-down frees what the parses kept of include files; a parse after it reads
// them again and gives the same tree.
TEST(ParserTrackingShutDown, FinalizeParserFreesTheIncludeFileCaches) {
  const auto parseUnit1 = [] {
    InitializeParser();
    DelphiLanguageMode.store(dlmDelphi12Win32);
    const QString unit = TestDataDir() + QStringLiteral("/parser/core/Unit1.pas");
    QFile file(unit);
    // EXPECT instead of ASSERT, because the lambda returns a value and a failed ASSERT can only
    // leave a function that returns void.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    auto explorer = TTestPascalExplorer::Create();
    explorer->Module()->SetFileName(unit);
    explorer->Refresh(QString::fromUtf8(file.readAll()));
    QStringList tree;
    for (int i = 0; i < explorer->Module()->ChildCount(); ++i) {
      TCodeItem* child = explorer->Module()->Children(i);
      const auto* include = dynamic_cast<TIncludeFileItem*>(child);
      // An include file is written as its name and its first child, for example
      // "Decls.inc:TIncluded", so the comparison also shows that the file's content was read.
      tree << (include ? QFileInfo(include->FileName()).fileName() + QStringLiteral(":") + include->Children(0)->Name()
                       : child->Name());
    }
    // Messages join the list too, so a single unexpected one makes the comparison with the three
    // names fail.
    tree << explorer->MessageTexts();
    EXPECT_GT(IncludeFileCacheEntries(), 0);
    explorer.reset();
    FinalizeParser();
    EXPECT_EQ(IncludeFileCacheEntries(), 0);
    return tree;
  };
  const QStringList first = parseUnit1();
  EXPECT_EQ(first, (QStringList{"Decls.inc:TIncluded", "TAfter", "Inner.inc:TInner"}));
  // The second run starts with empty caches and has to rebuild them from the files.
  EXPECT_EQ(parseUnit1(), first);
}

}  // namespace
}  // namespace kyx::test
