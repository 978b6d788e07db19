/*
 * Checks how an IDE's library paths are read from the registry, how $(Name) variables in them are
 * expanded, and how path lists become absolute local folders. Most cases write their keys with
 * SetString into a registry file inside a temporary folder. The values then reach
 * ReadDelphiIDELibraryPath directly, or TRegPathVariableResolver, which TDelphiIDEPathBuilder uses
 * to expand entries before it adds them to its directory list. The environment and LocalIDEVersion
 * are shared by the whole process, so the fixture saves them before a case and puts them back
 * after it.
 */
#include "ToolsApi/DelphiIDESearchPaths.h"

#include "Platform/Windows/Registry.h"
#include "World/Kyx.Exceptions.h"
#include "support/TempDir.h"
#include "support/TestStrings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <ostream>

namespace kyx {
namespace {

// The same key is used under two roots: the library paths are written below HKEY_CURRENT_USER,
// RootDir below HKEY_LOCAL_MACHINE.
const QString IDE23 = QStringLiteral("Software\\Embarcadero\\BDS\\23.0");
const QString IDE22 = QStringLiteral("Software\\Embarcadero\\BDS\\22.0");

// A registry file of the test's own, the environment variables it sets and the running IDE
// are restored afterwards.
class IDEPaths : public ::testing::Test {
protected:
  // The initialisers save the old values before the body overwrites them. With BDS unset and
  // LocalIDEVersion empty, a case starts as if no IDE were running.
  IDEPaths() : FOldRegistry(qgetenv("KYX_REGISTRY_FILE")), FOldBDS(qgetenv("BDS")), FOldLocal(LocalIDEVersion) {
    qputenv("KYX_REGISTRY_FILE", FDir.File(QStringLiteral("registry.kvreg")).toUtf8());
    qunsetenv("BDS");
    LocalIDEVersion.reset();
  }
  ~IDEPaths() override {
    qputenv("KYX_REGISTRY_FILE", FOldRegistry);
    // A null array means the variable did not exist. Writing it back would leave BDS set but
    // empty, so it is removed instead.
    if (FOldBDS.isNull())
      qunsetenv("BDS");
    else
      qputenv("BDS", FOldBDS);
    qunsetenv("KYX_TEST_PATH_VAR");
    LocalIDEVersion = FOldLocal;
  }

  // Returns void because ASSERT_TRUE needs that. A failed assertion leaves just this helper; the
  // calling test goes on.
  static void SetString(TRegRootKey Root, const QString& Key, const QString& Name, const QString& Value) {
    TRegistry r;
    r.SetRootKey(Root);
    ASSERT_TRUE(r.OpenKey(Key, true));
    r.WriteString(Name, Value);
  }
  static QString Resolve(TRegPathVariableResolver& R, const QString& Name, bool* Known = nullptr) {
    // The marker text shows whether Resolve writes its result: an unknown name has to give an
    // empty string, not "untouched".
    QString expanded = QStringLiteral("untouched");
    const bool known = R.Resolve(Name, expanded);
    if (Known) *Known = known;
    return expanded;
  }

  test::TempDir FDir;
  QByteArray FOldRegistry;
  QByteArray FOldBDS;
  std::optional<TDelphiIDEVersion> FOldLocal;
};

TEST_F(IDEPaths, LibraryPathIsReadForThePlatformWithWin32AsFallback) {
  SetString(HKEY_CURRENT_USER, IDE23 + QStringLiteral("\\Library\\Win32"), QStringLiteral("Search Path"), QStringLiteral("w32"));
  SetString(HKEY_CURRENT_USER, IDE23 + QStringLiteral("\\Library\\Win32"), QStringLiteral("Browsing Path"), QStringLiteral("b32"));
  SetString(HKEY_CURRENT_USER, IDE23 + QStringLiteral("\\Library\\Android32"), QStringLiteral("Search Path"), QStringLiteral("a32"));
  // Linux64 gets a browsing path but no search path, which separates a missing value from a
  // missing key.
  SetString(HKEY_CURRENT_USER, IDE23 + QStringLiteral("\\Library\\Linux64"), QStringLiteral("Browsing Path"), QStringLiteral("l64"));

  struct TCase {
    const char* Platform;
    TDelphiIDELibPathType Type;
    const char* Expected;
  };
  // An empty platform means Win32, and "android" in either case finds the Android32 key. Win64 has
  // no key, so it falls back to Win32 and gives "w32". The Linux64 key exists, so its missing
  // search path gives an empty string and no fallback. A leading backslash is accepted.
  for (const TCase& c : {TCase{"", libSearchPath, "w32"}, TCase{"", libBrowsingPath, "b32"},
                         TCase{"android", libSearchPath, "a32"}, TCase{"ANDROID", libSearchPath, "a32"},
                         TCase{"Win64", libSearchPath, "w32"}, TCase{"\\Linux64", libBrowsingPath, "l64"},
                         TCase{"Linux64", libSearchPath, ""}})
    EXPECT_EQ(ReadDelphiIDELibraryPath(ideBDS23, c.Type, QString::fromUtf8(c.Platform)), QString::fromUtf8(c.Expected))
        << c.Platform;
  // A path type outside the enumeration gives an empty string, not an exception.
  EXPECT_EQ(ReadDelphiIDELibraryPath(ideBDS23, static_cast<TDelphiIDELibPathType>(7), QString()), QString());
}

TEST_F(IDEPaths, MissingLibraryKeysRaiseWithTheKeyTriedLast) {
  try {
    // Nothing is registered for this IDE. Win64 is tried first and Win32 after it, so the message
    // names the Win32 key.
    ReadDelphiIDELibraryPath(ideBDS22, libSearchPath, QStringLiteral("Win64"));
    FAIL() << "no exception";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("No library information found in registry:") + IDE22 +
                               QStringLiteral("\\Library\\Win32"));
  }
}

TEST_F(IDEPaths, VariablesResolveToPlatformEnvironmentAndIDEFolder) {
  // One folder is stored without a trailing delimiter and one with it. The first resolves with a
  // "/" added, the second comes back unchanged.
  SetString(HKEY_LOCAL_MACHINE, IDE23, QStringLiteral("RootDir"), QStringLiteral("C:\\Studio\\23.0"));
  SetString(HKEY_LOCAL_MACHINE, IDE22, QStringLiteral("RootDir"), QStringLiteral("C:\\Studio\\22.0\\"));
  qputenv("BDS", "/opt/bds");
  qputenv("KYX_TEST_PATH_VAR", "/from/env");

  TRegPathVariableResolver r23(ideBDS23, QString());
  TRegPathVariableResolver r22(ideBDS22, QStringLiteral("Win64"));
  EXPECT_EQ(Resolve(r23, QStringLiteral("platform")), QStringLiteral("Win32"));
  EXPECT_EQ(Resolve(r22, QStringLiteral("Platform")), QStringLiteral("Win64"));
  EXPECT_EQ(Resolve(r23, QStringLiteral("KYX_TEST_PATH_VAR")), QStringLiteral("/from/env"));
  EXPECT_EQ(Resolve(r23, QStringLiteral("kyx_test_Path_var")), QStringLiteral("/from/env"));  // names from Windows

  // No running IDE: BDS is always the registered folder.
  EXPECT_EQ(Resolve(r23, QStringLiteral("BDS")), QStringLiteral("C:\\Studio\\23.0/"));
  // The running IDE's folder comes from the environment when it is set ...
  SetLocalDelphiIDEVersion(ideBDS23);
  EXPECT_EQ(Resolve(r23, QStringLiteral("bds")), QStringLiteral("/opt/bds"));
  // The environment's BDS belongs to the running IDE, here version 23, so version 22 still gets
  // its registered folder.
  EXPECT_EQ(Resolve(r22, QStringLiteral("BDS")), QStringLiteral("C:\\Studio\\22.0\\"));
  // ... else from the registry.
  qunsetenv("BDS");
  EXPECT_EQ(Resolve(r23, QStringLiteral("BDS")), QStringLiteral("C:\\Studio\\23.0/"));

  // Starts as true, so the false below must come from Resolve. The later check for BDS works the
  // other way round, starting from that false.
  bool known = true;
  EXPECT_EQ(Resolve(r23, QStringLiteral("KYX_NO_SUCH_VAR"), &known), QString());
  EXPECT_FALSE(known);
  // An IDE without a registered folder: BDS is known but empty.
  TRegPathVariableResolver r17(ideBDS17, QString());
  EXPECT_EQ(Resolve(r17, QStringLiteral("BDS"), &known), QString());
  EXPECT_TRUE(known);
}

TEST_F(IDEPaths, ExpandPathReplacesWhatTheResolverKnows) {
  // The variable's value is itself a variable reference, which shows that expansion makes a single
  // pass over the original text.
  qputenv("KYX_TEST_PATH_VAR", "$(Platform)");
  TDelphiIDEPathBuilder b(std::make_shared<TRegPathVariableResolver>(ideBDS23, QStringLiteral("Win64")));
  EXPECT_EQ(b.ExpandPath(QStringLiteral("lib\\$(Platform)\\$(KYX_NO_SUCH_VAR)")),
            QStringLiteral("lib\\Win64\\$(KYX_NO_SUCH_VAR)"));
  EXPECT_EQ(b.ExpandPath(QStringLiteral("$(KYX_TEST_PATH_VAR)")), QStringLiteral("$(Platform)"));  // not rescanned
  // The second reference lacks its closing parenthesis and stays as plain text.
  EXPECT_EQ(b.ExpandPath(QStringLiteral("a$(Platform)b$(Platform")), QStringLiteral("aWin64b$(Platform"));
  EXPECT_EQ(b.ExpandPath(QString()), QString());
  // Without a resolver no name is known, so the text comes back unchanged.
  TDelphiIDEPathBuilder none(nullptr);
  EXPECT_EQ(none.ExpandPath(QStringLiteral("$(Platform)")), QStringLiteral("$(Platform)"));
}

TEST_F(IDEPaths, AddPathsGivesEachAbsoluteFolderOnce) {
  TDelphiIDEPathBuilder b(std::make_shared<TRegPathVariableResolver>(ideBDS23, QString()));
  b.AddPaths(QStringLiteral("src; SRC\\ ;\\Shared;C:\\Lib\\.\\x\\..;lib\\$(Platform);$(KYX_NO_SUCH_VAR)\\y;;"),
             QStringLiteral("C:\\Proj\\"));
  EXPECT_EQ(b.Root(), QStringLiteral("C:\\Proj\\"));
  EXPECT_EQ(b.Directories()->ToStringList(),
            (QStringList{QStringLiteral("/Proj/src/"), QStringLiteral("/Shared/"), QStringLiteral("/Lib/"),
                         QStringLiteral("/Proj/lib/Win32/"), QStringLiteral("/Proj/$(KYX_NO_SUCH_VAR)/y/")}));

  // A second list adds only what is new; without a root, entries are taken from the current
  // folder.
  b.AddPaths(QStringLiteral("/Shared/;rel"), QString());
  const QString current = QDir::currentPath();
  // Five folders remain from the first call and /Shared/ is a duplicate, so rel becomes the sixth,
  // at index 5.
  EXPECT_EQ(b.Directories()->Count(), 6);
  EXPECT_EQ(b.Directories()->Get(5), current + QStringLiteral("/rel/"));
}

TEST(LocalSourcePaths, WindowsFormsBecomeLocalPaths) {
  struct TCase {
    const char* Path;
    const char* Local;
  };
  // The drive letter is dropped, and "c:rel" becomes absolute even without a slash after the
  // colon. The long-path prefix goes too, while its UNC form keeps server and share behind "//". A
  // relative path stays relative and just has its separators turned.
  for (const TCase& c : {TCase{"C:\\Proj\\a.pas", "/Proj/a.pas"}, TCase{"c:rel", "/rel"}, TCase{"\\\\?\\D:\\x", "/x"},
                         TCase{"\\\\?\\UNC\\srv\\share", "//srv/share"}, TCase{"..\\inc\\a.inc", "../inc/a.inc"},
                         TCase{"/usr/src", "/usr/src"}, TCase{"", ""}})
    EXPECT_EQ(ToLocalPath(QString::fromUtf8(c.Path)), QString::fromUtf8(c.Local)) << c.Path;
  EXPECT_TRUE(IsAbsoluteSourcePath(QStringLiteral("\\Shared")));
  EXPECT_TRUE(IsAbsoluteSourcePath(QStringLiteral("D:\\x")));
  EXPECT_FALSE(IsAbsoluteSourcePath(QStringLiteral("src\\x")));
  // Joined to the root this is /p/a/../b/./c.pas, which reduces to /p/b/c.pas.
  EXPECT_EQ(ExpandSourcePath(QStringLiteral("..\\b\\.\\c.pas"), QStringLiteral("C:\\p\\a\\")), QStringLiteral("/p/b/c.pas"));
  EXPECT_EQ(ExpandSourcePath(QStringLiteral("x"), QString()), QDir::currentPath() + QStringLiteral("/x"));
}

}  // namespace
}  // namespace kyx
