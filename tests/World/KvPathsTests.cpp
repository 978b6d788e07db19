/*
 * Checks how product folders are named and created, where shared folders come from, and how
 * default files reach the user's folder. InitializeKvPaths starts a run and FinalizeKvPaths ends
 * it; within a run the code remembers which folders it has already reported as impossible to
 * create. The company and product words depend on the version and form the paths below the roaming
 * and local application data folders. The tests work on real files and registry keys, so they
 * delete what would disturb another test.
 */
#include "Platform/Windows/Registry.h"
#include "World/FileUtil.h"
#include "World/KvPaths.h"

#include "MessageRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kyx {
namespace {

// Gives each test its own run of the path code and removes the registry keys that the tests write.
class KvPathsTest : public ::testing::Test {
protected:
  void SetUp() override { InitializeKvPaths(); }
  void TearDown() override {
    FinalizeKvPaths();
    TRegistry reg;
    // A RootDir value left behind would change the results of tests that start with nothing
    // registered, such as the default folders expected for versions 12 and 14.
    for (const char* key : {"Software\\Corvane\\Shared", "Software\\Torvel Software\\Shared",
                            "Software\\Torvel Software\\Kyx\\15.0"})
      reg.DeleteKey(QString::fromLatin1(key));
  }

  // Writes RootDir under Key, creating the key if it is missing. The function returns void because
  // ASSERT_TRUE leaves it with a plain return; the calling test then continues, so a failure here
  // is recorded but does not stop that test.
  static void RegisterSharedDir(const QString& Key, const QString& Value) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, true));
    reg.WriteString(QStringLiteral("RootDir"), Value);
  }
};

TEST_F(KvPathsTest, ProductWordsByVersion) {
  const struct {
    int Version;
    const char* Company;
    const char* Product;
  } cases[] = {{1, "CorvaneTools", "Quillion"},
               {12, "CorvaneTools", "Quillion"},
               {13, "Torvel Software", "Kyx Quillion"},
               {15, "Torvel Software", "Kyx Quillion"}};
  // The names change between 12 and 13, so the cases sit on both sides of that step.
  for (const auto& c : cases) {
    EXPECT_EQ(GetKyxCompany(c.Version), QString::fromLatin1(c.Company)) << c.Version;
    EXPECT_EQ(GetKyxProduct(c.Version), QString::fromLatin1(c.Product)) << c.Version;
  }
}

TEST_F(KvPathsTest, ProductFoldersAreCreatedWithTheirNames) {
  const QString roaming = KvProductAppDataPath();
  const QString local = KvProductLocalAppDataPath();
  // Version 15 becomes the folder name 15.0. The result ends in a slash, so a caller can append a
  // file name directly.
  EXPECT_EQ(roaming, GetAppDataPath() + QStringLiteral("/Torvel Software/Kyx Quillion/15.0/"));
  EXPECT_EQ(local, GetLocalAppDataPath() + QStringLiteral("/Torvel Software/Kyx Quillion/15.0/"));
  EXPECT_TRUE(DirectoryExists(roaming));
  EXPECT_TRUE(DirectoryExists(local));
  EXPECT_EQ(KyxAppDataPath(15), roaming);
  EXPECT_EQ(KyxCommonAppDataPath(15), local);
  // Here the product name comes from the caller, while the company still follows the version: 12
  // gives CorvaneTools.
  EXPECT_EQ(ProductAppDataPath(QStringLiteral("Other"), 12),
            GetAppDataPath() + QStringLiteral("/CorvaneTools/Other/12.0/"));
  EXPECT_TRUE(DirectoryExists(GetAppDataPath() + QStringLiteral("/CorvaneTools/Other/12.0")));
}

TEST_F(KvPathsTest, FolderThatCannotBeCreatedIsReportedOncePerRun) {
  // A file where a folder of the path should be.
  const QString company = GetAppDataPath() + QStringLiteral("/Torvel Software");
  const QString localCompany = GetLocalAppDataPath() + QStringLiteral("/Torvel Software");
  // Roaming and local folders are checked and reported separately, so both need a blocking file.
  for (const QString& base : {company, localCompany}) {
    QDir().mkpath(base);
    QFile blocker(base + QStringLiteral("/Blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  // The recorder has to exist before the first path call, because a report sent without a listener
  // is lost and is not repeated in the same run.
  test::TMessageRecorder<TErrorDialogMessage> errors;
  const QString folder = ProductAppDataPath(QStringLiteral("Blocked"), 15);
  EXPECT_EQ(folder, company + QStringLiteral("/Blocked/15.0/"));
  // The second call still returns the path but adds no message, which is why the count below stays
  // at 1.
  EXPECT_EQ(ProductAppDataPath(QStringLiteral("Blocked"), 15), folder);
  ASSERT_EQ(errors.Texts().size(), 1);
  EXPECT_EQ(errors.Texts()[0], QStringLiteral("Unable to create App Data Directory:\r\n") + folder);

  const QString localFolder = ProductLocalAppDataPath(QStringLiteral("Blocked"), 15);
  ASSERT_EQ(errors.Texts().size(), 2);
  EXPECT_EQ(errors.Texts()[1], QStringLiteral("Unable to create Local App Data Directory:\r\n") + localFolder);

  // The common folder is the local folder, already checked in this run.
  ProductCommonAppDataPath(QStringLiteral("Blocked"), 15);
  EXPECT_EQ(errors.Texts().size(), 2);

  // A new run checks again.
  InitializeKvPaths();
  ProductAppDataPath(QStringLiteral("Blocked"), 15);
  // Two reports came from the first run, and the new run adds one for the roaming folder.
  EXPECT_EQ(errors.Texts().size(), 3);
  // The blocking files outlive the QFile objects that made them, so they are removed by name.
  QFile::remove(company + QStringLiteral("/Blocked"));
  QFile::remove(localCompany + QStringLiteral("/Blocked"));
}

TEST_F(KvPathsTest, SharedFolderFromVersion15IsTheRoamingFolder) {
  // The registered value must have no effect: from version 15 on, the shared folder is the roaming
  // product folder whatever the registry says.
  RegisterSharedDir(QStringLiteral("Software\\Torvel Software\\Kyx\\15.0"), QStringLiteral("/ignored/for/15"));
  for (int version : {15, 16}) EXPECT_EQ(GetCorvaneSharedDir(version), KvProductAppDataPath()) << version;
  EXPECT_EQ(GetCorvaneTemplatesDir(15), KvProductAppDataPath() + QStringLiteral("Templates"));
}

TEST_F(KvPathsTest, OlderSharedFoldersComeFromTheRegistryUnlessInProgramFiles) {
  const QString roaming = GetAppDataPath();
  // Nothing registered: the defaults.
  EXPECT_EQ(GetCorvaneSharedDir(12), roaming + QStringLiteral("/CorvaneTools/Shared/"));
  // The default for 14 has no version folder, unlike the product folders, which end in 15.0 or
  // 12.0.
  EXPECT_EQ(GetCorvaneSharedDir(14), roaming + QStringLiteral("/Torvel Software/Kyx Quillion/"));

  RegisterSharedDir(QStringLiteral("Software\\Corvane\\Shared"), QStringLiteral("/usr/share/corvane"));
  // The registered path counts as a program files location, so it is passed over and the result is
  // the same default as with nothing registered.
  EXPECT_EQ(GetCorvaneSharedDir(12), roaming + QStringLiteral("/CorvaneTools/Shared/"));
  RegisterSharedDir(QStringLiteral("Software\\Corvane\\Shared"), QStringLiteral("  /data/corvane  "));
  // The blanks around the registered text are trimmed and the missing closing slash is added.
  EXPECT_EQ(GetCorvaneSharedDir(12), QStringLiteral("/data/corvane/"));
  EXPECT_EQ(GetCorvaneTemplatesDir(12), QStringLiteral("/data/corvane/Templates"));

  RegisterSharedDir(QStringLiteral("Software\\Torvel Software\\Shared"), QStringLiteral("/data/torvel/"));
  // 13 and 14 read the Torvel key and not the Corvane one, which still holds /data/corvane. A path
  // that already ends in a slash does not get a second one.
  for (int version : {13, 14}) EXPECT_EQ(GetCorvaneSharedDir(version), QStringLiteral("/data/torvel/")) << version;
}

TEST_F(KvPathsTest, ReadSharedDirTurnsRegistryProblemsIntoNothing) {
  // At this point the key itself does not exist. The steps below add the key, then a value of the
  // wrong kind, then a usable one, and just the last gives a result.
  EXPECT_EQ(ReadSharedDir(HKEY_CURRENT_USER, 14), QString());
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Torvel Software\\Shared"), true));
  EXPECT_EQ(ReadSharedDir(HKEY_CURRENT_USER, 14), QString());  // key without the value
  reg.WriteInteger(QStringLiteral("RootDir"), 5);                 // a value of the wrong kind
  EXPECT_EQ(ReadSharedDir(HKEY_CURRENT_USER, 14), QString());
  reg.WriteString(QStringLiteral("RootDir"), QStringLiteral("/x"));
  EXPECT_EQ(ReadSharedDir(HKEY_CURRENT_USER, 14), QStringLiteral("/x"));
  // The value was written below HKEY_CURRENT_USER, so a lookup below the other root finds nothing.
  EXPECT_EQ(ReadSharedDir(HKEY_LOCAL_MACHINE, 14), QString());
}

TEST_F(KvPathsTest, CopyFileFromGlobalGivesDefaultsButNeverReplacesUserFiles) {
  const QString user = KyxAppDataPath(15);
  const QString common = KyxCommonAppDataPath(15);
  QFile defaults(common + QStringLiteral("Defaults.xml"));
  ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
  defaults.write("default contents");
  defaults.close();

  const QString target = user + QStringLiteral("Defaults.xml");
  // An existing target would make the copy do nothing, so a file left from before must go first.
  QFile::remove(target);
  CopyFileFromGlobal(target);
  QFile copied(target);
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
  EXPECT_EQ(copied.readAll(), QByteArray("default contents"));
  copied.close();

  // The user's own file stays as it is.
  ASSERT_TRUE(copied.open(QIODevice::WriteOnly));
  // WriteOnly truncated the file when it was opened, so it now holds this text alone. The next
  // copy must leave it alone even though a default of the same name exists.
  copied.write("user contents");
  copied.close();
  CopyFileFromGlobal(target);
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
  EXPECT_EQ(copied.readAll(), QByteArray("user contents"));
  copied.close();

  // No default of that name, or a file outside the user folder: nothing happens.
  CopyFileFromGlobal(user + QStringLiteral("NoDefault.xml"));
  EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("NoDefault.xml")));
  const QString outside = common + QStringLiteral("Defaults.xml");
  // The file lies in the common folder itself, so it is the default and must not be treated as a
  // user file to be filled.
  CopyFileFromGlobal(outside);
  EXPECT_TRUE(QFileInfo::exists(outside));
  QFile::remove(target);
  QFile::remove(outside);
}

}  // namespace
}  // namespace kyx
