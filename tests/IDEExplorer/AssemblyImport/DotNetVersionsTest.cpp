// The installed framework versions, from a temporary framework root.
#include "AssemblyImportSupport.h"

#include "IDEExplorer/AssemblyImport/DotNetVersions.h"

#include <QDir>
#include <gtest/gtest.h>

namespace kyx {
namespace {

using test::TempDir;

// Mixes folders that count as versions with near misses: two or four numbers, letters, another
// prefix and a major version of 0.
struct FrameworkRoot : ::testing::Test {
  TempDir Root;
  void SetUp() override {
    for (const char* Folder : {"v1.1.4322", "v2.0.40607", "v2.0.50727", "v4.0.30319", "v2.0", "vX.Y.Z", "v1.2.3.4",
                               "x1.0.1", "v0.1.1"})
      QDir(Root.Path()).mkpath(QString::fromLatin1(Folder));
    // The name would pass as version 3.0.1; it must be left out because it is a file.
    Root.Write(QStringLiteral("v3.0.1"), "a file, not a folder");
    test::SetFrameworkInstallRoot(Root.Path());
  }
  void TearDown() override { test::SetFrameworkInstallRoot({}); }
};

TEST_F(FrameworkRoot, OnlyFoldersOfThreeNumbersAreVersions) {
  const TDotNetFrameworkVersions Versions;
  EXPECT_EQ(Versions.RootPath(), Root.Path() + u'/');
  QStringList Found;
  for (int I = 0; I < Versions.Count(); ++I) {
    const TDotNetVersion* V = Versions.Versions(I);
    Found << QStringLiteral("%1:%2.%3.%4%5").arg(V->Directory()).arg(V->Major()).arg(V->Minor()).arg(V->Build())
                 .arg(V->MostRecent() ? "*" : "");
  }
  // The star marks the highest build within a major version: of the two 2.0 folders only 50727 has
  // it, while 1 and 4 have one folder each.
  EXPECT_EQ(Found, (QStringList{"v1.1.4322:1.1.4322*", "v2.0.40607:2.0.40607", "v2.0.50727:2.0.50727*",
                                "v4.0.30319:4.0.30319*"}));
}

TEST_F(FrameworkRoot, NewestVersionAndItsPath) {
  const TDotNetFrameworkVersions Versions;
  ASSERT_NE(Versions.GetMostRecentVersion(2), nullptr);
  EXPECT_EQ(Versions.GetMostRecentVersion(2)->Directory(), "v2.0.50727");
  // Major version 3 exists only as the file v3.0.1, so there is no version to return, and the
  // default path below is empty.
  EXPECT_EQ(Versions.GetMostRecentVersion(3), nullptr);
  EXPECT_EQ(Versions.DefaultFrameworkPath(2), Root.Path() + "/v2.0.50727");
  EXPECT_EQ(Versions.DefaultFrameworkPath(3), "");
  EXPECT_EQ(Versions.FullVersionPath(Versions.Versions(0)), Root.Path() + "/v1.1.4322");
  // The list of the process reads the same root.
  EXPECT_EQ(DotNetFrameworkVersions()->Count(), 4);
}

// Major counts before minor and minor before build: 1.9.99999 is below 2.0.40607, and 2.1.1 is
// above 2.0.50727.
TEST(DotNetVersion, CompareAndValid) {
  const TDotNetVersion A(2, 0, 50727, "v2.0.50727"), B(2, 0, 40607, "v2.0.40607"), C(1, 9, 99999, "v1.9.99999"),
      D(2, 1, 1, "v2.1.1");
  EXPECT_GT(TDotNetVersion::Compare(A, B), 0);
  EXPECT_LT(TDotNetVersion::Compare(C, B), 0);
  EXPECT_GT(TDotNetVersion::Compare(D, A), 0);
  EXPECT_EQ(TDotNetVersion::Compare(A, A), 0);
  EXPECT_TRUE(A.Valid());
  // One part is wrong in each line: major 0, a negative minor, build 0, and an empty folder name.
  EXPECT_FALSE(TDotNetVersion(0, 1, 1, "v0.1.1").Valid());
  EXPECT_FALSE(TDotNetVersion(1, -1, 1, "v1.x.1").Valid());
  EXPECT_FALSE(TDotNetVersion(1, 0, 0, "v1.0.0").Valid());
  EXPECT_FALSE(TDotNetVersion(1, 0, 1, "").Valid());
}

// Does not use the fixture, so it removes the key itself. The root stays empty and gets no slash.
TEST(DotNetFrameworkVersions, WithoutTheKeyTheListIsEmpty) {
  test::SetFrameworkInstallRoot({});
  const TDotNetFrameworkVersions Versions;
  EXPECT_EQ(Versions.RootPath(), "");
  EXPECT_EQ(Versions.Count(), 0);
  EXPECT_EQ(Versions.DefaultFrameworkPath(1), "");
  EXPECT_EQ(DotNetFrameworkVersions()->Count(), 0);
}

}  // namespace
}  // namespace kyx
