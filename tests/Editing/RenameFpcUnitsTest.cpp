// Renames of record fields and class members in units of the installed Free Pascal sources,
// which use their records through pointers, conditional blocks and include files: Free Pascal
// compiles each result, or the rename refused and left the unit as it was.
#include "support/FpcCompile.h"
#include "Editing/RealCodeFixture.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/Kyx.Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace kyx::test {
namespace rename_fpc_units {

// The Free Pascal sources' folder ("/usr/share/fpcsrc/3.2.2"); empty when none is installed.
QString FpcSources() {
  const QDir root(QStringLiteral("/usr/share/fpcsrc"));
  const QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
  return versions.isEmpty() ? QString() : root.filePath(versions.front());
}

class RenameFpcUnitsTest : public RealCodeFixture {
protected:
  void SetUp() override {
    RealCodeFixture::SetUp();
    if (!FpcAvailable()) GTEST_SKIP() << "Free Pascal (fpc) is not installed: the results cannot be compiled";
    if (FpcSources().isEmpty()) GTEST_SKIP() << "the Free Pascal sources are not installed";
  }
};

TEST_F(RenameFpcUnitsTest, ARenameInARealUnitCompilesOrRefusesAndChangesNothing) {
  const struct {
    const char* File;  // below the sources' folder
    const char* Type;
    const char* Member;
    const char* Refusal;  // nullptr: renamed; else what the refusal says after the name
  } cases[] = {
      // Used through PHashItem pointers, without "^", and inside "with FHashList^[I] do".
      {"packages/fcl-base/src/contnrs.pp", "THashItem", "HashValue", nullptr},
      {"packages/fcl-base/src/contnrs.pp", "THashItem", "NextIndex", nullptr},
      // "with FList do Count": a list of another unit, which may have a Count.
      {"packages/fcl-base/src/contnrs.pp", "TBucket", "Count", "TOrderedList.PeekItem uses the name inside a with statement"},
      // A double-linked list of PCacheSlot, also through "with Slot^ do".
      {"packages/fcl-base/src/cachecls.pp", "TCacheSlot", "Index", nullptr},
      {"packages/fcl-base/src/cachecls.pp", "TCacheSlot", "Data", nullptr},
      {"packages/fcl-base/src/gettext.pp", "TMOStringInfo", "offset", nullptr},
      // A linked list through PPooledMemManagerItem pointers.
      {"packages/fcl-base/src/pooledmm.pp", "TPooledMemManagerItem", "Next", nullptr},
      // A variant record used through PFPExpressionResult and arrays of it.
      {"packages/fcl-base/src/fpexprpars.pp", "TFPExpressionResult", "ResString", nullptr},
      // A record that an include file of the unit uses.
      {"packages/fcl-image/src/fpimage.pp", "TFPCompactImgDesc", "Depth", "the include file fpcompactimg.inc uses the name"},
      {"packages/fcl-base/src/avl_tree.pp", "TAVLTreeNode", "Balance", nullptr},
  };
  for (const auto& c : cases) {
    const QString path = FpcSources() + u'/' + QString::fromUtf8(c.File);
    SCOPED_TRACE(std::string(c.File) + " " + c.Type + "." + c.Member);
    if (!QFileInfo(path).isFile()) continue;
    TStringList source;
    source.SetText(LoadStringFromFile(path));
    const QStringList original = source.ToStringList();
    // Linked as ".pas" beside its include files.
    LinkText(original, QFileInfo(path).absolutePath() + u'/' + QFileInfo(path).completeBaseName() + QStringLiteral(".pas"));
    const QStringList includes{QStringLiteral("-Fi") + QFileInfo(path).absolutePath()};
    const QString unit = QFileInfo(path).fileName();
    const TFpcResult before = FpcCompile(original, unit, {}, includes);
    ASSERT_TRUE(before.Compiled) << before.Output.toStdString();
    TCodeItem* item = Member(QString::fromUtf8(c.Type), QString::fromUtf8(c.Member));
    EXPECT_NE(item, nullptr);
    if (!item) continue;
    const QString oldName = QString::fromUtf8(c.Member);
    const QString refusal = Refusal([&] { CurrentLink()->Editor()->RenameItem(item, oldName, oldName + QStringLiteral("Kx")); });
    if (c.Refusal) {
      EXPECT_EQ(refusal, QStringLiteral("Cannot rename %1: %2").arg(oldName, QString::fromUtf8(c.Refusal)));
      EXPECT_TRUE(SameLines(original, Lines()));
      continue;
    }
    EXPECT_EQ(refusal, QString());
    if (!refusal.isEmpty()) {
      EXPECT_TRUE(SameLines(original, Lines()));
      continue;
    }
    EXPECT_NE(Lines(), original);
    const TFpcResult after = FpcCompile(Lines(), unit, {}, includes);
    EXPECT_TRUE(after.Compiled) << after.Output.toStdString();
  }
}

}  // namespace rename_fpc_units
}  // namespace kyx::test
