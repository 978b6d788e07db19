// Replays every input a fuzzer found a fault with (tests/data/fuzz/<target>/) through the same
// entry functions as the fuzz targets, in the sanitizer build: a fault that comes back shows as
// a sanitizer report, a crash or an exception of no kind the readers raise.
#include "FuzzEntries.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <exception>
#include <string>

using namespace kyx::fuzz;

namespace {

QString FuzzDataDir() { return kyx::test::TestDataDir() + QStringLiteral("/fuzz"); }

class FuzzReplayTest : public ::testing::TestWithParam<TFuzzTarget> {
protected:
  static void SetUpTestSuite() { StartFuzzing(); }
};

TEST_P(FuzzReplayTest, KeptInputsRunClean) {
  const TFuzzTarget& target = GetParam();
  const QDir dir(FuzzDataDir() + u'/' + QLatin1String(target.Name));
  const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
  for (const QFileInfo& info : files) {
    if (info.fileName() == QLatin1String("README.md")) continue;
    SCOPED_TRACE(info.filePath().toStdString());
    QFile file(info.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    try {
      target.Run(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
    } catch (const std::exception& e) {
      ADD_FAILURE() << "escaped: " << e.what();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplayTest, ::testing::ValuesIn(FuzzTargets()),
                         [](const ::testing::TestParamInfo<TFuzzTarget>& Info) { return std::string(Info.param.Name); });

// Every folder of kept inputs belongs to a target, so that no input lies where nothing
// replays it.
TEST(FuzzReplay, EveryInputFolderHasItsTarget) {
  const QDir dir(FuzzDataDir());
  ASSERT_TRUE(dir.exists());
  for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    EXPECT_NE(FindFuzzTarget(name.toLatin1().constData()), nullptr) << name.toStdString();
}

}  // namespace
