// The line difference engine on a real pair of sources: the XML DOM unit of the Free Pascal
// sources against its fork in the Lazarus utilities. The expected counts are those of a plain
// step-by-step model of the alignment (bench/diffbench/linemodel.py) on the same files.
// The structured analyzer on the same pair, and on the unit against itself.
#include "Diff/DiffAnalyzers.h"
#include "Diff/StrDiff.h"
#include "Engine/CodePreferences.h"
#include "Engine/ModuleItems.h"
#include "Engine/SourceLanguages.h"
#include "Parser/ParserStartup.h"

#include "Platform/Rtl/Classes.h"
#include "World/ClassEx.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace kyx {
namespace {

// Root/Relative, or Relative below one of Root's folders (a versioned install), or empty.
QString FindInstalled(const QString& Root, const QString& Relative) {
  // The direct path wins over the subfolders. These are tried in name order and only one level
  // deep, so with several versions installed the first name is taken. A missing Root has no
  // entries and ends in the empty string, which the tests turn into a skip.
  if (QFileInfo(Root + "/" + Relative).isFile()) return Root + "/" + Relative;
  for (const QString& sub : QDir(Root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
    if (QFileInfo(Root + "/" + sub + "/" + Relative).isFile()) return Root + "/" + sub + "/" + Relative;
  return QString();
}

// Counts lines over both outputs, not rows: a changed pair adds 2, a deletion or insertion adds 1,
// a filler nothing.
int NonEqualLines(const TStringsDifference& Diff) {
  int count = 0;
  for (const TStringList* result : {&Diff.LeftResult(), &Diff.RightResult()})
    for (int k = 0; k < result->Count(); ++k) {
      const TDiffLineKind kind = ObjectAsDiffLineKind(result->Objects(k));
      if (kind == lkChanged || kind == lkDeleted || kind == lkInserted) ++count;
    }
  return count;
}

TEST(DiffCorpus, DomUnitAgainstItsLazarusForkAlignsAsTheModelDoes) {
  const QString left = FindInstalled("/usr/share/fpcsrc", "packages/fcl-xml/src/dom.pp");
  const QString right = FindInstalled("/usr/lib/lazarus", "components/lazutils/laz2_dom.pas");
  if (left.isEmpty() || right.isEmpty()) GTEST_SKIP() << "the Free Pascal and Lazarus sources are not installed";

  TStringsDifference diff;
  LoadStringsFromFile(diff.Left(), left);
  LoadStringsFromFile(diff.Right(), right);
  // The numbers below hold only for these exact files. Another release of either source stops
  // here, at its line count, instead of failing in every run with figures that are hard to read.
  ASSERT_EQ(diff.Left().Count(), 3598);
  ASSERT_EQ(diff.Right().Count(), 3737);

  struct Run {
    TStringsDifferenceSettings Settings;
    int Lines, NonEqual;
    int64_t Comparisons;
  };
  // The figures can be checked against each other. In the first run 3740 rows hold 3598 left and
  // 3737 right lines, so there are 142 insertions and 3 deletions. That leaves 6763 - 145 = 6618
  // non-equal lines, or 3309 changed pairs, and 286 equal pairs.
  const Run runs[] = {
      {{5, 15, false, false, false}, 3740, 6763, 105962},     // the engine's defaults
      {{2, 100, true, false, true}, 4363, 2019, 74266},       // the viewer's
      {{2, 100, true, true, true}, 4422, 2077, 68311},        // all three flags
      {{1000, 2500, false, false, false}, 3737, 7019, 6760155}, // the dialogs' maxima
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(testing::Message() << "E=" << run.Settings.EqualWindow << " R=" << run.Settings.ResyncWindow);
    diff.SetSettings(run.Settings);
    // The inputs stay loaded from run to run, while the outputs and the comparison count must
    // start afresh with each Compute.
    diff.Compute();
    EXPECT_EQ(diff.LeftResult().Count(), run.Lines);
    EXPECT_EQ(diff.RightResult().Count(), run.Lines);
    EXPECT_EQ(NonEqualLines(diff), run.NonEqual);
    EXPECT_EQ(diff.LineComparisons(), run.Comparisons);
  }
}

class DiffCorpusAnalyzer : public ::testing::Test {
protected:
  // The language mode is stored before the parser starts. TearDown also runs when a test skips or
  // an ASSERT ends it, and the analyzer, a local of the test body, is gone by then.
  void SetUp() override {
    DelphiLanguageMode.store(dlmDelphi12Win32);
    InitializeParser();
  }
  void TearDown() override {
    FinalizeParser();
    FreePreferences();
  }

  // File names and sources must both be set before Analyze. The same analyzer can be loaded again,
  // as the test below does.
  static void Load(TDiffAnalyzer& Analyzer, const QString& Left, const QString& Right) {
    Analyzer.LeftModule()->SetFileName(Left);
    Analyzer.RightModule()->SetFileName(Right);
    LoadStringsFromFile(Analyzer.LeftSource(), Left);
    LoadStringsFromFile(Analyzer.RightSource(), Right);
    Analyzer.Analyze();
  }

};

TEST_F(DiffCorpusAnalyzer, DomUnitAgainstItsLazarusForkPairsTheClasses) {
  const QString left = FindInstalled("/usr/share/fpcsrc", "packages/fcl-xml/src/dom.pp");
  const QString right = FindInstalled("/usr/lib/lazarus", "components/lazutils/laz2_dom.pas");
  if (left.isEmpty() || right.isEmpty()) GTEST_SKIP() << "the Free Pascal and Lazarus sources are not installed";

  TDiffAnalyzer analyzer;
  Load(analyzer, left, right);
  QStringList leftOnly, rightOnly;
  // Points to a part owned by the analyzer and is used only before the second Load analyses anew.
  const TDiffClass* node = nullptr;
  for (int i = 0; i < analyzer.ClassCount(); ++i) {
    const TDiffClass* part = analyzer.Classes(i);
    if (part->Status() == dsLeftOnly) leftOnly << part->Caption();
    if (part->Status() == dsRightOnly) rightOnly << part->Caption();
    if (part->Caption() == "TDOMNode") node = part;
  }
  // The lists are compared in order, so this also checks the order in which the analyzer gives its
  // classes.
  EXPECT_EQ(leftOnly, QStringList{"TDOMNode_TopLevel"});
  EXPECT_EQ(rightOnly, (QStringList{"TDOMAttrDef", "TDOMNodeAllChildEnumerator", "TDOMNodeEnumerator"}));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->Status(), dsChanged);
  EXPECT_FALSE(analyzer.RestIdentical());
  EXPECT_TRUE(analyzer.LeftText().IndexOf("[+]CLASS INTERFACE TDOMNode") >= 0);
  EXPECT_TRUE(analyzer.RightText().IndexOf("[+]CLASS IMPLEMENTATION TDOMNode") >= 0);
  // Every present side writes at least its visibility and declaration.
  ForEachDiffPart(analyzer, [](const TDiffPart* Part) {
    TStringList lines;
    Part->WriteLeft(lines);
    // The check runs both ways: a side that is present writes two lines or more, and an absent one
    // fewer than two.
    EXPECT_EQ(lines.Count() >= 2, Part->Left() != nullptr) << Part->Caption().toStdString();
    // Emptied so that lines from the left side cannot count for the right.
    lines.Clear();
    Part->WriteRight(lines);
    EXPECT_EQ(lines.Count() >= 2, Part->Right() != nullptr) << Part->Caption().toStdString();
  });

  Load(analyzer, left, left);
  int parts = 0;
  ForEachDiffPart(analyzer, [&parts](const TDiffPart* Part) {
    ++parts;
    EXPECT_EQ(Part->Status(), dsIdentical) << Part->Caption().toStdString();
  });
  // Without a lower limit the test would pass on an analyzer that found no parts, since the check
  // in the callback would never run.
  EXPECT_GT(parts, 400);
  EXPECT_TRUE(analyzer.RestIdentical());
}

}  // namespace
}  // namespace kyx
