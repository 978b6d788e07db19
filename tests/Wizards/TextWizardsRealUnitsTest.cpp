// The text wizards on real Free Pascal and Lazarus units (include files, conditional blocks,
// tab-led and blank-ended lines): each changes exactly what it names and one undo takes the
// whole change back.

#include "Editing/GoldenTextRunner.h"
#include "Editing/ModuleEditors.h"
#include "Editing/TextHost/TextBufferSynchronizers.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Platform/Rtl/SysUtils.h"
#include "Wizards/SampleWizards.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace kyx {
namespace {

using namespace kyx::test;

const char* const TextWizardRealUnits[] = {
    "/usr/share/fpcsrc/3.2.2/packages/httpd20/examples/mod_spelling.pp",
    "/usr/share/fpcsrc/3.2.2/packages/winunits-jedi/src/jwawinsta.pas",
    "/usr/share/fpcsrc/3.2.2/rtl/unix/baseunix.pp",
    "/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/inifiles.pp",
    "/usr/lib/lazarus/2.2.6/lcl/forms.pp",
};

constexpr int TabWidth = 2;

bool IsBlank(QChar C) { return C.unicode() <= 32; }

// The line without its leading white space.
QString AfterIndent(const QString& Line) {
  int i = 0;
  while (i < Line.size() && IsBlank(Line[i])) ++i;
  return Line.mid(i);
}

// The indentation in columns (a tab goes to the next multiple of TabWidth).
int IndentColumns(const QString& Line) {
  int column = 0;
  for (const QChar c : Line) {
    if (c == u'\t')
      column = (column / TabWidth + 1) * TabWidth;
    else if (IsBlank(c))
      ++column;
    else
      break;
  }
  return column;
}

QStringList WithoutTrailingLines(QStringList Lines, bool WhiteSpaceOnly) {
  while (!Lines.isEmpty() && (WhiteSpaceOnly ? AfterIndent(Lines.last()).isEmpty() : Lines.last().isEmpty()))
    Lines.removeLast();
  return Lines;
}

class TextWizardsRealUnitsTest : public ModuleEditorTest {
protected:
  void SetUp() override {
    ModuleEditorTest::SetUp();
    InitializeSampleWizards();
    ResWordFmtOptions()->SetDontAskMeAgain(true);
    ResWordFmtOptions()->SetReservedWordStyle(rwsUpper);
  }
  void TearDown() override {
    FinalizeSampleWizards();
    ModuleEditorTest::TearDown();
  }

  // The unit's lines after the wizard; the undo is checked on the way.
  QStringList RunOn(const QStringList& Original, const QString& FileName, const QString& Wizard) {
    TTextModuleLink& link = LinkText(Original, FileName);
    link.Editor()->Options()->SetBlockIndention(TabWidth);
    link.Editor()->RunWizard(Wizard);
    const QStringList result = link.Buffer()->ToStringList();
    if (result != Original) {
      EXPECT_TRUE(link.Synchronizer()->CanUndoLastOperation());
      link.Synchronizer()->UndoLastOperation();
      EXPECT_EQ(link.Buffer()->ToStringList(), Original) << "one undo restores the unit";
    }
    return result;
  }
};

TEST_F(TextWizardsRealUnitsTest, EachWizardChangesOnlyWhatItNames) {
  int units = 0;
  for (const char* path : TextWizardRealUnits) {
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) continue;
    ++units;
    SCOPED_TRACE(path);
    QStringList original;
    for (const QString& line : QString::fromLatin1(file.readAll()).split(QStringLiteral("\n")))
      original << (line.endsWith(u'\r') ? line.chopped(1) : line);
    if (!original.isEmpty() && original.last().isEmpty()) original.removeLast();
    const QString name = QFileInfo(file.fileName()).fileName();

    // Reserved words: the same text but for the letter case, some words upper-cased.
    {
      const QStringList result = RunOn(original, name, FormatResWordsWizardName);
      ASSERT_EQ(result.size(), original.size());
      int changed = 0;
      for (qsizetype i = 0; i < result.size(); ++i) {
        if (result[i] == original[i]) continue;
        ++changed;
        EXPECT_EQ(result[i].toLower(), original[i].toLower()) << "line " << i;
      }
      EXPECT_GT(changed, 0);
      // Conditional blocks and include directives are untouched.
      int directives = 0;
      for (qsizetype i = 0; i < result.size(); ++i) {
        const QString code = AfterIndent(original[i]);
        if (!code.startsWith(QStringLiteral("{$")) || code.indexOf(u'}') != code.size() - 1) continue;
        ++directives;
        EXPECT_EQ(result[i], original[i]) << "line " << i;
      }
      EXPECT_GT(directives, 0);
    }

    // Expand tabs: no tab in the indentation, the same indentation in columns, the rest as it was.
    {
      const QStringList result = RunOn(original, name, ExpandTabsWizardName);
      const QStringList expectedLines = WithoutTrailingLines(original, true);
      ASSERT_EQ(result.size(), expectedLines.size());
      for (qsizetype i = 0; i < result.size(); ++i) {
        const QString indent = result[i].left(result[i].size() - AfterIndent(result[i]).size());
        EXPECT_FALSE(indent.contains(u'\t')) << "line " << i;
        EXPECT_EQ(AfterIndent(result[i]), AfterIndent(expectedLines[i])) << "line " << i;
        if (expectedLines[i].startsWith(u'\t')) {
          EXPECT_EQ(IndentColumns(result[i]), IndentColumns(expectedLines[i])) << "line " << i;
        }
        if (!expectedLines[i].contains(u'\t')) {
          EXPECT_EQ(result[i], expectedLines[i]) << "line " << i;
        }
      }
    }

    // Trim: every line without its trailing white space, trailing empty lines gone.
    {
      const QStringList result = RunOn(original, name, WhiteSpaceWizardName);
      QStringList expected;
      for (const QString& line : original) expected << TrimRight(line);
      EXPECT_EQ(result, WithoutTrailingLines(expected, false));
    }

    // Optimal fill: tabs then fewer blanks than a tab, the same columns, the rest as it was.
    {
      const QStringList result = RunOn(original, name, OptimalFillTabsWizardName);
      const QStringList expectedLines = WithoutTrailingLines(original, true);
      ASSERT_EQ(result.size(), expectedLines.size());
      for (qsizetype i = 0; i < result.size(); ++i) {
        const QString rest = AfterIndent(result[i]);
        EXPECT_EQ(rest, AfterIndent(expectedLines[i])) << "line " << i;
        if (rest.isEmpty()) {
          EXPECT_TRUE(result[i].isEmpty()) << "line " << i;
          continue;
        }
        const QString indent = result[i].left(result[i].size() - rest.size());
        const qsizetype tabs = indent.lastIndexOf(u'\t') + 1;
        EXPECT_EQ(indent.left(tabs), QString(tabs, u'\t')) << "line " << i;
        EXPECT_LT(indent.size() - tabs, TabWidth) << "line " << i;
        EXPECT_EQ(IndentColumns(result[i]), IndentColumns(expectedLines[i])) << "line " << i;
      }
    }
  }
  if (units == 0) GTEST_SKIP() << "no Free Pascal or Lazarus sources";
}

}  // namespace
}  // namespace kyx
