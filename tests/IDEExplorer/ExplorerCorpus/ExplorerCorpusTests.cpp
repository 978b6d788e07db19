// The explorer's builders over real units of the Lazarus and Free Pascal sources (label
// corpus): units with include files and conditional blocks give sound trees, the keyed
// hierarchy placement and declaration order check give what the plain scans give, and the
// member rows of every class build in every sort mode.

#include "IDEExplorer/Explorer/ExplorerBuildersTestSupport.h"

#include "Caches/ModuleCacheTestSupport.h"
#include "Engine/ClassItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParseMessages.h"
#include "IDEExplorer/Explorer/ExplorerHints.h"
#include "OptionsModel/JarnexOpts.h"
#include "World/ClassEx.h"
#include "support/ItemPositions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace kyx::test {
namespace {

// Root/Relative, or Relative below one of Root's folders (a versioned install); empty when
// missing.
QString InstalledUnit(const QString& Root, const QString& Relative) {
  if (QFileInfo(Root + u'/' + Relative).isFile()) return Root + u'/' + Relative;
  for (const QString& sub : QDir(Root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
    if (QFileInfo(Root + u'/' + sub + u'/' + Relative).isFile()) return Root + u'/' + sub + u'/' + Relative;
  return QString();
}

QStringList RealUnits() {
  QStringList units;
  for (const char* lazarus : {"lcl/comctrls.pp", "lcl/controls.pp", "lcl/forms.pp"})
    units << InstalledUnit(QStringLiteral("/usr/lib/lazarus"), QString::fromLatin1(lazarus));
  for (const char* fpc : {"packages/fcl-passrc/src/pastree.pp", "packages/fcl-process/src/process.pp",
                          "packages/rtl-objpas/src/inc/convutil.pp", "packages/fcl-base/src/custapp.pp"})
    units << InstalledUnit(QStringLiteral("/usr/share/fpcsrc"), QString::fromLatin1(fpc));
  units.removeAll(QString());
  return units;
}

class ExplorerCorpus : public ExplorerBuilderTest {};

TEST_F(ExplorerCorpus, ComCtrlsHierarchyHasNoDisplayError) {
  const QString file = InstalledUnit(QStringLiteral("/usr/lib/lazarus"), QStringLiteral("lcl/comctrls.pp"));
  if (file.isEmpty()) GTEST_SKIP() << "the Lazarus sources are not installed";
  TModuleItem* module = ParseFile(file);
  TOutlineNodeSink sink;
  bool errors = true;
  Outline(module, {dmHierarchy, true, true, true, true, false}, &sink, &errors);
  EXPECT_FALSE(errors);
  EXPECT_EQ(DisplayErrors()->MsgCount(), 0);
  EXPECT_EQ(sink.NodeCount(), 73);
  EXPECT_TRUE(sink.Lines().contains(QStringLiteral("  TCustomTreeView [121]"))) << sink.Text().left(3000).toStdString();
}

TEST_F(ExplorerCorpus, ClassesOfIncludeFilesStandWhereTheyAreIncluded) {
  const QString file = InstalledUnit(QStringLiteral("/usr/share/fpcsrc"), QStringLiteral("packages/fcl-process/src/process.pp"));
  if (file.isEmpty()) GTEST_SKIP() << "the Free Pascal sources are not installed";
  TModuleItem* module = ParseFile(file);
  // The process class is declared in processbody.inc, under a name its macro gives it.
  for (TContentsDisplayMode mode : {dmCode, dmSorted, dmHierarchy}) {
    TOutlineNodeSink sink;
    Outline(module, {mode, false, false, false, true, false}, &sink);
    TCodeItem* process = sink.ItemOfText(QStringLiteral("TProcessnamemacro"));
    ASSERT_NE(process, nullptr) << int(mode) << "\n" << sink.Text().toStdString();
    EXPECT_NE(dynamic_cast<const TIncludeFileItem*>(process->Parent()), nullptr);
    EXPECT_TRUE(sink.Lines().contains(QStringLiteral("TProcessnamemacro [121]"))) << "a top-level node";
  }
}

TEST_F(ExplorerCorpus, KeyedScansGiveThePlainScansResults) {
  const QStringList units = RealUnits();
  if (units.isEmpty()) GTEST_SKIP() << "neither the Lazarus nor the Free Pascal sources are installed";
  for (const QString& file : units) {
    SCOPED_TRACE(file.toStdString());
    TModuleItem* module = ParseFile(file);
    ExpectPlacementOfThePlainScan(module);
    auto keyed = TCodeItem::NewItem<TMessagesItem>();
    auto plain = TCodeItem::NewItem<TMessagesItem>();
    CheckPascalInheritance(module, keyed.get());
    PlainCheckPascalInheritance(module, plain.get());
    EXPECT_EQ(MessageLines(keyed.get()), MessageLines(plain.get()));
  }
}

// The entity at a position, asked of a cache entry (through the position index its parse
// made), answers as the tree's own walk: at every line at a few columns, and around every
// item's first line, head and last line.
TEST_F(ExplorerCorpus, TheCacheEntrysLookUpAtAPositionAnswersAsTheTree) {
  const QStringList units = RealUnits();
  if (units.isEmpty()) GTEST_SKIP() << "neither the Lazarus nor the Free Pascal sources are installed";
  CacheFixtureUnits({});
  auto& cache = static_cast<TTextModuleCache&>(*ModuleCache());
  int64_t questions = 0;
  int64_t found = 0;
  for (const QString& file : units) {
    SCOPED_TRACE(file.toStdString());
    TModuleInfo* info =
        cache.AddParsed(QStringLiteral("/src/") + QFileInfo(file).completeBaseName() + QStringLiteral(".pas"),
                        LoadStringFromFile(file));
    ASSERT_TRUE(info->PositionIndexed());
    const TModuleItem* module = info->Module();
    std::vector<std::pair<int, int>> positions;
    for (int line = -1; line <= module->GetEndLine() + 1; ++line)
      for (int column : {0, 2, 40}) positions.push_back({line, column});
    AddPositionsAroundItems(module, positions);
    int failures = 0;
    for (const auto& [line, column] : positions) {
      const TCodeItem* expected = module->LineColumnToItem(line, column);
      ++questions;
      if (expected) ++found;
      if (info->LineColumnToItem(line, column) != expected && ++failures <= 3)
        ADD_FAILURE() << "line " << line << ", column " << column << ": "
                      << (expected ? expected->Name().toStdString() : std::string("nil"));
    }
  }
  EXPECT_GT(questions, 10000);
  EXPECT_GT(found, questions / 4);
}

TEST_F(ExplorerCorpus, MemberRowsOfEveryClassBuildInEverySortMode) {
  const QStringList units = RealUnits();
  if (units.isEmpty()) GTEST_SKIP() << "neither the Lazarus nor the Free Pascal sources are installed";
  for (const QString& file : units) {
    SCOPED_TRACE(file.toStdString());
    TModuleItem* module = ParseFile(file);
    TCodeItemList containers;
    module->GetFilteredTypes(containers, ClassKinds);
    containers.push_back(module);
    int total = 0;
    for (int order = moCode; order <= moKindVisibility; ++order) {
      JarnexOptions()->SetDetailsSortMode(TMemberOrder(order));
      for (TCodeItem* container : containers) {
        DefaultFilter(container);
        Details.Clear();
        TMembersViewBuilder::Execute(container, &Details, &Filter);
        // No row is lost or doubled: every admitted child shows once at most.
        for (int i = 0; i < Details.Count(); ++i) {
          int first;
          if (Details.Rows(i)->Item && Details.FindItem(Details.Rows(i)->Item, first)) {
            EXPECT_EQ(first, i);
          }
        }
        total += Details.Count();
      }
    }
    EXPECT_GT(total, 0);
    // The module search over everything with an empty text.
    DefaultFilter(nullptr);
    Filter.SetModule(module);
    Filter.SetCurContent(ckCustom);
    Filter.SetCurCustomKind(xckSearchResults);
    Details.Clear();
    TMembersViewBuilder::Execute(nullptr, &Details, &Filter);
    EXPECT_GT(Details.Count(), 0);
  }
}

}  // namespace
}  // namespace kyx::test
