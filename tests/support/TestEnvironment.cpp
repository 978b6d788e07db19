#include "support/TestEnvironment.h"

#include "Platform/Windows/ShellApi.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace kyx::test {

int RunAllTests(int argc, char** argv, const TApplicationFactory& MakeApplication) {
  QTemporaryDir home;
  if (!home.isValid()) return 3;
  const QString root = home.path();
  for (const char* sub : {"config", "data", "cache", "documents", "runtime"})
    QDir(root).mkpath(QString::fromLatin1(sub));
  qputenv("HOME", root.toUtf8());
  qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
  qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
  qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toUtf8());
  qputenv("XDG_DOCUMENTS_DIR", (root + QStringLiteral("/documents")).toUtf8());
  qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/runtime")).toUtf8());
  qputenv("KYX_REGISTRY_FILE", (root + QStringLiteral("/config/registry.kvreg")).toUtf8());
  QStandardPaths::setTestModeEnabled(true);
  // No test opens a document on the desktop: the shell answers "nothing opens it" unless a
  // test installs its own fake (ShellOpenRecorder.h) or calls DefaultShellOpen itself.
  SetShellOpenProc([](const QString&) { return SE_ERR_NOASSOC; });

  std::unique_ptr<QCoreApplication> app =
      MakeApplication ? MakeApplication(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
  ::testing::InitGoogleMock(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // Under CTest (KYX_SKIPPED_EXIT_CODE, with the tests' SKIP_RETURN_CODE) a run in which tests
  // were skipped and none failed answers with that code, so that CTest's summary shows the
  // test as not run instead of passed. Run by hand, a program answers as Google Test does.
  const QByteArray skippedCode = qgetenv("KYX_SKIPPED_EXIT_CODE");
  if (result == 0 && !skippedCode.isEmpty() && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0)
    return skippedCode.toInt();
  return result;
}

}  // namespace kyx::test
