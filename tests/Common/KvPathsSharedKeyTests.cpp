// The data-folder unit sits below the product definitions; these tests check that it reads
// the shared folder from the registry key and settings version that the definitions give.
#include "Common/KvEngineDefs.h"
#include "Platform/Windows/Registry.h"
#include "World/KvPaths.h"

#include <gtest/gtest.h>

namespace kyx {
namespace {

TEST(KvPathsProduct, ReadSharedDirUsesTheProductsSharedKey) {
  for (int version = 10; version <= JarnexVersion + 1; ++version) {
    const QString key = KyxRegSharedKey(version);
    const QString value = QStringLiteral("/shared/%1").arg(version);
    {
      TRegistry reg;
      ASSERT_TRUE(reg.OpenKey(key, true)) << key.toStdString();
      reg.WriteString(QStringLiteral("RootDir"), value);
    }
    EXPECT_EQ(ReadSharedDir(HKEY_CURRENT_USER, version), value) << version;
    TRegistry reg;
    reg.DeleteKey(key);
  }
}

TEST(KvPathsProduct, ProductFoldersUseTheSettingsVersion) {
  InitializeKvPaths();
  const QString suffix = QStringLiteral("/Kyx Quillion/%1.0/").arg(JarnexVersion);
  EXPECT_TRUE(KvProductAppDataPath().endsWith(suffix)) << KvProductAppDataPath().toStdString();
  EXPECT_TRUE(KvProductLocalAppDataPath().endsWith(suffix)) << KvProductLocalAppDataPath().toStdString();
  EXPECT_EQ(GetCorvaneSharedDir(JarnexVersion), KvProductAppDataPath());
  FinalizeKvPaths();
}

}  // namespace
}  // namespace kyx
