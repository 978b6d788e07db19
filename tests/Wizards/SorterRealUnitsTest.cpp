// The class member sorter on Free Pascal and Lazarus units whose class declarations hold
// conditional blocks and include directives: each class is rearranged in reversed member
// order. A sorted class keeps every line of its body (only keyword lines come and go), each
// line under the same conditional directives as before, and every member with its visibility;
// the text around the body does not change. A refused class leaves the unit byte for byte as
// it was.
#include "Wizards/KyxSorters.h"

#include "Editing/ConditionalBlocks.h"
#include "Editing/EditingHooks.h"
#include "Editing/JarnexTestSupport.h"
#include "Engine/ClassItems.h"
#include "World/Kyx.Exceptions.h"

#include "Engine/SortingOpts.h"
#include "Editing/DisplCache.h"
#include "support/FpcCompile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace kyx::test {
namespace {

const char* const RealUnits[] = {
    "/usr/lib/lazarus/2.2.6/components/lazutils/lazclasses.pas",
    "/usr/lib/lazarus/2.2.6/lcl/interfacebase.pp",
    "/usr/lib/lazarus/2.2.6/lcl/lclclasses.pp",
    "/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/streamex.pp",
    "/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/fptimer.pp",
    "/usr/share/fpcsrc/3.2.2/packages/fcl-json/src/fpjson.pp",
};

bool ReversedRealUnits(TCodeItem*, TList& Intf, TList&, TRearrangeOptions& Options) {
  for (int i = 0, j = Intf.Count() - 1; i < j; ++i, --j) Intf.Exchange(i, j);
  Options = TRearrangeOptions{reInterface};
  return true;
}

bool IsKeywordLine(const QString& Line) {
  static const QStringList keywords{"private", "protected", "public", "published", "strict private",
                                    "strict protected", "automated", "var", "class var", "const",
                                    "resourcestring", "class threadvar", "threadvar", "type"};
  return keywords.contains(Line.simplified().toLower());
}

// The non-blank lines First..Last that are no keyword lines, each with the conditions it
// stands under, sorted.
QStringList BodyLines(const QStringList& Lines, int First, int Last) {
  TStringList code;
  code.AddStrings(Lines);
  const TConditionalBlocks blocks(code);
  QStringList result;
  for (int i = First; i <= Last; ++i) {
    const QString line = Lines[i].trimmed();
    if (line.isEmpty() || IsKeywordLine(line)) continue;
    result << blocks.ConditionsAt(i).join(u'|') + QStringLiteral(" => ") + line;
  }
  result.sort();
  return result;
}

// Name, kind and visibility of the members of a class, sorted.
QStringList MemberFacts(const TCodeItem* Class) {
  QStringList result;
  for (int i = 0; i < Class->ChildCount(); ++i) {
    const TCodeItem* child = Class->Children(i);
    if (!MemberKinds.Contains(child->Kind())) continue;
    result << QStringLiteral("%1 %2 %3").arg(child->Name()).arg(int(child->Kind())).arg(int(child->Visibility()));
  }
  result.sort();
  return result;
}

class SorterRealUnitsTest : public JarnexMemberEditorTest {
protected:
  void SetUp() override {
    JarnexMemberEditorTest::SetUp();
    InitializeKyxSorters();
    EditingHooks().AddMessage = [this](const QString&, const QString& Text, int, int) { Warnings << Text; };
  }
  void TearDown() override {
    FinalizeKyxSorters();
    JarnexMemberEditorTest::TearDown();
  }
  QStringList Warnings;
};

TEST_F(SorterRealUnitsTest, SortedClassesKeepEveryLineUnderItsConditionsAndRefusedOnesChangeNothing) {
  int units = 0;
  int sorted = 0;
  int refused = 0;
  for (const char* path : RealUnits) {
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) continue;
    ++units;
    SCOPED_TRACE(path);
    QStringList text;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\n")))
      text << (line.endsWith(u'\r') ? line.chopped(1) : line);
    // Under its full name, so that include files beside it are read.
    const QString name = QFileInfo(file.fileName()).absoluteFilePath();

    QStringList classNames;
    {
      TTextModuleLink& link = LinkText(text, name);
      TModuleItem* module = link.Module().get();
      for (int i = 0; i < module->ChildCount(); ++i)
        if (ClassKinds.Contains(module->Children(i)->Kind())) classNames << module->Children(i)->Name();
    }
    ASSERT_FALSE(classNames.isEmpty());
    for (const QString& className : classNames) {
      SCOPED_TRACE(className.toStdString());
      TTextModuleLink& link = LinkText(text, name);
      auto* item = dynamic_cast<TClassItem*>(FindItem(className));
      if (!item || item->Stub()) continue;
      const int headerEnd = item->HeaderEndLine();
      const int end = item->EndLine();
      const QStringList facts = MemberFacts(item);
      const QString before = link.Buffer()->Text();
      if (item->ContainsDirectives())
        Answerer().Answer(QStringLiteral("Class ") + className + QStringLiteral(" contains compiler directives."), mrOk);
      Warnings.clear();
      try {
        Jarnex(link).Rearrange(item, ReversedRealUnits);
      } catch (const EKvToolsException& E) {
        ++refused;
        EXPECT_EQ(link.Buffer()->Text(), before) << E.Message().toStdString();
        continue;
      }
      ++sorted;
      const QStringList after = link.Buffer()->ToStringList();
      const int grown = int(after.size()) - int(text.size());
      ASSERT_GE(end + grown, headerEnd);
      EXPECT_EQ(after.mid(0, headerEnd + 1), text.mid(0, headerEnd + 1));
      EXPECT_EQ(after.mid(end + grown), text.mid(end));
      EXPECT_EQ(BodyLines(after, headerEnd + 1, end + grown - 1), BodyLines(text, headerEnd + 1, end - 1));
      const TCodeItem* resorted = FindItem(className);
      ASSERT_NE(resorted, nullptr);
      if (Warnings.isEmpty()) {
        EXPECT_EQ(MemberFacts(resorted), facts);
      }
    }
  }
  if (units == 0) GTEST_SKIP() << "no Free Pascal or Lazarus sources installed";
  EXPECT_GT(sorted, 0);
  EXPECT_GT(refused, 0);
  RecordProperty("sorted", sorted);
  RecordProperty("refused", refused);
}

// Free Pascal units that compile on their own: every class sorted by name, its members and its
// method bodies (each class after the one below it), and the unit compiled before and after.
// A refused class leaves the text as it was.
TEST_F(SorterRealUnitsTest, SortedUnitsStillCompile) {
  if (!FpcAvailable()) GTEST_SKIP() << "fpc is not installed";
  const char* const units[] = {
      "/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/streamex.pp",
      "/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/fptimer.pp",
      "/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/inifiles.pp",
      "/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/contnrs.pp",
      "/usr/share/fpcsrc/3.2.2/packages/fcl-json/src/fpjson.pp",
  };
  TPascalSortingOptions& sorting = *SortingOptions(lanPascal);
  sorting.SetClassIntfSortMode(moName);
  sorting.SetClassImplSortMode(moName);
  int units_ = 0;
  int sorted = 0;
  for (const char* path : units) {
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) continue;
    ++units_;
    SCOPED_TRACE(path);
    QStringList text;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\n")))
      text << (line.endsWith(u'\r') ? line.chopped(1) : line);
    const QFileInfo info(file.fileName());
    const QString name = info.absoluteFilePath();
    const QStringList folder{QStringLiteral("-Fi") + info.absolutePath()};
    const TFpcResult before = CompileWithFpc(info.completeBaseName(), text, folder);
    ASSERT_TRUE(before.Compiled) << before.Output.toStdString();

    TTextModuleLink& link = LinkText(text, name);
    QStringList classNames;
    for (int i = link.Module()->ChildCount(); i-- > 0;)
      if (ClassKinds.Contains(link.Module()->Children(i)->Kind())) classNames << link.Module()->Children(i)->Name();
    for (const QString& className : classNames) {
      SCOPED_TRACE(className.toStdString());
      auto* item = dynamic_cast<TClassItem*>(FindItem(className));
      if (!item || item->Stub()) continue;
      const QString unchanged = link.Buffer()->Text();
      if (item->ContainsDirectives())
        Answerer().Answer(QStringLiteral("Class ") + className + QStringLiteral(" contains compiler directives."), mrOk);
      try {
        Jarnex(link).Rearrange(item, KyxDefaultSortProc);
        ++sorted;
      } catch (const EKvToolsException&) {
        EXPECT_EQ(link.Buffer()->Text(), unchanged);
      }
    }
    const TFpcResult after = CompileWithFpc(info.completeBaseName(), link.Buffer()->ToStringList(), folder);
    EXPECT_TRUE(after.Compiled) << after.Output.toStdString();
  }
  if (units_ == 0) GTEST_SKIP() << "no Free Pascal sources installed";
  EXPECT_GT(sorted, 0);
  RecordProperty("sorted", sorted);
}

}  // namespace
}  // namespace kyx::test
