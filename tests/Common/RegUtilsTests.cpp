/*
 * Tests the registry helpers that find installed IDEs, enter and remove the expert library, and
 * look up the install folder. Each test works on a registry file in its own temporary folder,
 * chosen through an environment variable, so that machine and user keys can be created freely. The
 * static helpers prepare and inspect keys directly, and the functions under test run in between.
 * Much depends on which root is asked: an IDE counts as installed by its machine key, an expert is
 * written under both roots, and the two lookups each have their own rule for when the other root
 * is tried.
 */
#include "Common/RegUtils.h"

#include "Common/KvEngineDefs.h"
#include "Platform/Windows/Registry.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <optional>

using namespace kyx;

namespace {

// Written out in full rather than taken from DelphiIDEKey, so that the helper is compared with the
// real text and not with itself.
const QString IDEKey = QStringLiteral("Software\\Embarcadero\\BDS\\23.0");
const QString ExpertsKey = QStringLiteral("Software\\Embarcadero\\BDS\\23.0\\Experts");

// Points the registry at a file of this test's own, and restores the run's file after.
class RegUtilsTest : public ::testing::Test {
protected:
  // The old value is saved in the initializer list, before the body replaces the variable. FDir is
  // declared first and so already exists when its path is needed.
  RegUtilsTest() : FOld(qgetenv("KYX_REGISTRY_FILE")) {
    qputenv("KYX_REGISTRY_FILE", FDir.File(QStringLiteral("registry.kvreg")).toUtf8());
  }
  // The body runs before the members are destroyed, so the variable stops pointing into the
  // temporary folder before FDir goes.
  ~RegUtilsTest() override { qputenv("KYX_REGISTRY_FILE", FOld); }

  // Comparing the raw bytes shows that a call wrote nothing at all, under whichever root or key.
  QByteArray RegistryBytes() const { return FDir.Read(QStringLiteral("registry.kvreg")); }

  // A failed ASSERT_TRUE leaves this helper but not the calling test, and it compiles in void
  // functions only. The same holds for the two setters below, which also create the key when it is
  // missing.
  static void CreateKey(TRegRootKey Root, const QString& Key) {
    TRegistry r;
    r.SetRootKey(Root);
    ASSERT_TRUE(r.CreateKey(Key));
  }
  // The root has to be set before the key is opened, as the path is resolved below the current
  // root.
  static void SetString(TRegRootKey Root, const QString& Key, const QString& Name, const QString& Value) {
    TRegistry r;
    r.SetRootKey(Root);
    ASSERT_TRUE(r.OpenKey(Key, true));
    r.WriteString(Name, Value);
  }
  static void SetInteger(TRegRootKey Root, const QString& Key, const QString& Name, int Value) {
    TRegistry r;
    r.SetRootKey(Root);
    ASSERT_TRUE(r.OpenKey(Key, true));
    r.WriteInteger(Name, Value);
  }
  // The string value, or nothing when the key or value is missing.
  static std::optional<QString> GetString(TRegRootKey Root, const QString& Key, const QString& Name) {
    TRegistry r;
    r.SetRootKey(Root);
    if (!r.OpenKeyReadOnly(Key) || !r.ValueExists(Name)) return std::nullopt;
    return r.ReadString(Name);
  }
  static bool KeyExists(TRegRootKey Root, const QString& Key) {
    TRegistry r;
    r.SetRootKey(Root);
    return r.KeyExists(Key);
  }

  test::TempDir FDir;
  QByteArray FOld;
};

}  // namespace

TEST_F(RegUtilsTest, KeyPaths) {
  EXPECT_EQ(KyxProductRegistryKey(), QStringLiteral("Software\\Torvel Software\\Kyx\\15.0"));
  EXPECT_EQ(DelphiIDEKey(ideBDS23), IDEKey);
  EXPECT_EQ(DelphiIDEKey(ideBDS17), QStringLiteral("Software\\Embarcadero\\BDS\\17.0"));
  EXPECT_EQ(DelphiExpertKey(ideBDS23), ExpertsKey);
  EXPECT_THROW(DelphiIDEKey(static_cast<TDelphiIDEVersion>(HighBDSIDE + 1)), EAssertionFailed);
}

TEST_F(RegUtilsTest, AnIDEIsInstalledWhenItsMachineKeyExists) {
  EXPECT_FALSE(IsDelphiIDEInstalled(ideBDS23));
  CreateKey(HKEY_CURRENT_USER, IDEKey);
  EXPECT_FALSE(IsDelphiIDEInstalled(ideBDS23));  // a user key does not count
  CreateKey(HKEY_LOCAL_MACHINE, IDEKey);
  EXPECT_TRUE(IsDelphiIDEInstalled(ideBDS23));
  EXPECT_FALSE(IsDelphiIDEInstalled(ideBDS22));
}

// Each refusal is checked with the other condition met: first a real library without the IDE key,
// then the IDE key with a missing file and with a folder in place of a file.
TEST_F(RegUtilsTest, RegisterWritesNothingWithoutTheIDEOrTheFile) {
  const QString library = FDir.Write(QStringLiteral("bin/Kyx_BDS23.so"), "lib");
  EXPECT_FALSE(RegisterIDEExpert(QStringLiteral("JarnexExpert"), library, ideBDS23));  // IDE missing
  EXPECT_TRUE(RegistryBytes().isEmpty());

  CreateKey(HKEY_LOCAL_MACHINE, IDEKey);
  // The snapshot is taken after the machine key is created, because that step itself changes the
  // registry file.
  const QByteArray before = RegistryBytes();
  EXPECT_FALSE(RegisterIDEExpert(QStringLiteral("JarnexExpert"), FDir.File(QStringLiteral("bin/none.dll")), ideBDS23));
  EXPECT_FALSE(RegisterIDEExpert(QStringLiteral("JarnexExpert"), FDir.Path(), ideBDS23));  // a folder
  EXPECT_EQ(RegistryBytes(), before);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, ExpertsKey));
}

TEST_F(RegUtilsTest, RegisterCheckAndUnregisterUnderBothRoots) {
  CreateKey(HKEY_LOCAL_MACHINE, IDEKey);
  const QString library = FDir.Write(QStringLiteral("Kyx_BDS23.so"), "lib");
  // A second expert in the same user key shows later that unregistering removes one value and
  // leaves the key and its other values alone.
  SetString(HKEY_CURRENT_USER, ExpertsKey, QStringLiteral("Other"), QStringLiteral("other.dll"));

  EXPECT_FALSE(IsIDEExpertInstalled(QStringLiteral("JarnexExpert"), ideBDS23));
  ASSERT_TRUE(RegisterIDEExpert(QStringLiteral("JarnexExpert"), library, ideBDS23));
  EXPECT_EQ(GetString(HKEY_CURRENT_USER, ExpertsKey, QStringLiteral("JarnexExpert")), library);
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, ExpertsKey, QStringLiteral("JarnexExpert")), library);
  // The name is looked up in lower case although it was registered in mixed case, as value names
  // ignore case.
  EXPECT_TRUE(IsIDEExpertInstalled(QStringLiteral("jarnexexpert"), ideBDS23));

  UnregisterIDEExpert(QStringLiteral("JarnexExpert"), ideBDS23);
  EXPECT_EQ(GetString(HKEY_CURRENT_USER, ExpertsKey, QStringLiteral("JarnexExpert")), std::nullopt);
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, ExpertsKey, QStringLiteral("JarnexExpert")), std::nullopt);
  EXPECT_EQ(GetString(HKEY_CURRENT_USER, ExpertsKey, QStringLiteral("Other")), QStringLiteral("other.dll"));
  EXPECT_FALSE(IsIDEExpertInstalled(QStringLiteral("JarnexExpert"), ideBDS23));
}

// Removing an expert that was never registered must not create the Experts key on the way; the
// registry file stays empty.
TEST_F(RegUtilsTest, UnregisterCreatesNoKeys) {
  UnregisterJarnexExpert(ideBDS21);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, DelphiExpertKey(ideBDS21)));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, DelphiExpertKey(ideBDS21)));
  EXPECT_TRUE(RegistryBytes().isEmpty());
}

TEST_F(RegUtilsTest, RegisterJarnexExpertNamesTheVersionsLibrary) {
  CreateKey(HKEY_LOCAL_MACHINE, DelphiIDEKey(ideBDS20));
  const QString library = FDir.Write(QStringLiteral("install/Kyx_BDS20.so"), "lib");
  // The folder is passed with and without a trailing slash, and both have to store the same
  // library path, with exactly one separator before the file name.
  for (const QString& dir : {FDir.File(QStringLiteral("install")), FDir.File(QStringLiteral("install")) + u'/'}) {
    SCOPED_TRACE(dir.toStdString());
    ASSERT_TRUE(RegisterJarnexExpert(dir, ideBDS20));
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, DelphiExpertKey(ideBDS20), QStringLiteral("JarnexExpert")), library);
    EXPECT_TRUE(IsIDEExpertInstalled(QStringLiteral("JarnexExpert"), ideBDS20));
    // Unregistering inside the loop makes the second round prove its own registration instead of
    // finding the value left by the first.
    UnregisterJarnexExpert(ideBDS20);
    EXPECT_FALSE(IsIDEExpertInstalled(QStringLiteral("JarnexExpert"), ideBDS20));
  }
  // The library of another version is not there.
  CreateKey(HKEY_LOCAL_MACHINE, DelphiIDEKey(ideBDS21));
  // The key for this IDE exists by now, so the refusal comes from the folder, which holds
  // Kyx_BDS20.so but no Kyx_BDS21.so.
  EXPECT_FALSE(RegisterJarnexExpert(FDir.File(QStringLiteral("install")), ideBDS21));
}

// A value counts when it holds more than white space. The user key is blank at first, so the
// answer comes from the machine key: false while the value is missing there, true once it is
// "x.dll".
TEST_F(RegUtilsTest, IsIDEExpertInstalledLooksAtTheMachineWhenTheUserSaysNo) {
  const QString name = QStringLiteral("JarnexExpert");
  SetString(HKEY_CURRENT_USER, ExpertsKey, name, QStringLiteral("  \t "));  // blank
  EXPECT_FALSE(IsIDEExpertInstalled(name, ideBDS23));
  SetString(HKEY_LOCAL_MACHINE, ExpertsKey, name, QStringLiteral("x.dll"));
  EXPECT_TRUE(IsIDEExpertInstalled(name, ideBDS23));
  // A value of another kind is a registry error: it counts as False, not as a failure.
  SetInteger(HKEY_CURRENT_USER, ExpertsKey, name, 1);
  SetInteger(HKEY_LOCAL_MACHINE, ExpertsKey, name, 1);
  EXPECT_FALSE(IsIDEExpertInstalled(name, ideBDS23));
  // The user value is still an integer here. The error it causes must end just that lookup, so
  // that the valid machine value is still found.
  SetString(HKEY_LOCAL_MACHINE, ExpertsKey, name, QStringLiteral("x.dll"));
  EXPECT_TRUE(IsIDEExpertInstalled(name, ideBDS23));
}

// The user key is used while the machine key can't be opened. This differs from the expert lookup
// above, which goes on to the second root when the first one has no usable value.
TEST_F(RegUtilsTest, ProductInstallDirPrefersTheMachineKey) {
  const QString key = QStringLiteral("Software\\Torvel Software\\Kyx\\15.0");
  EXPECT_EQ(GetProductInstallDir(key), QString());
  SetString(HKEY_CURRENT_USER, key, QStringLiteral("InstallDir"), QStringLiteral("/home/u/kyx"));
  // The stored path has no trailing delimiter and the result has one, so callers can append a file
  // name directly.
  EXPECT_EQ(GetProductInstallDir(key), QStringLiteral("/home/u/kyx/"));
  EXPECT_EQ(GetJarnexInstallDir(15), QStringLiteral("/home/u/kyx/"));
  // Version 14 leads to a different key, which doesn't exist in this registry, so the result is
  // empty.
  EXPECT_EQ(GetJarnexInstallDir(14), QString());

  // The machine key, once it opens, is the only one asked: even without the value.
  CreateKey(HKEY_LOCAL_MACHINE, key);
  EXPECT_EQ(GetProductInstallDir(key), QString());
  SetString(HKEY_LOCAL_MACHINE, key, QStringLiteral("installdir"), QStringLiteral("/opt/kyx/"));
  EXPECT_EQ(GetProductInstallDir(key), QStringLiteral("/opt/kyx/"));  // no second delimiter

  SetInteger(HKEY_LOCAL_MACHINE, key, QStringLiteral("InstallDir"), 3);
  // The user key still holds "/home/u/kyx", but an unusable machine value doesn't bring it back
  // into play.
  EXPECT_EQ(GetProductInstallDir(key), QString());  // another kind: empty, not an error
}
