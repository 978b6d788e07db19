/*
 * Checks how TVersionRes turns a version record into numbers, text and named strings, and what it
 * keeps when a record is missing or incomplete. The fixture installs a source that looks file
 * names up in Records, so SetFileName loads made-up data. The later tests use the module's own
 * record through the shared VersionResource object, which has to be finalized before a changed
 * source shows in it or another test reads it.
 */
#include "World/VersRes.h"

#include "World/FileUtil.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace kyx;

namespace {

// Serves made-up records for named files; other files have none.
class VersionResTest : public ::testing::Test {
protected:
  // Returning false stands for a file without a record, which SetFileName reports as
  // ENoVersionResource. The lambda captures the fixture, so TearDown has to take it out again.
  void SetUp() override {
    SetVersionInfoSource([this](const QString& FileName, TVersionInfoBlock& Block) {
      const auto it = Records.find(FileName);
      if (it == Records.end()) return false;
      Block = it->second;
      return true;
    });
  }
  void TearDown() override { SetVersionInfoSource({}); }

  static TVersionInfoBlock Record(uint16_t Maj, uint16_t Min, uint16_t Rel, uint16_t Bld, uint32_t Flags) {
    TVersionInfoBlock b;
    b.HasFixedInfo = true;
    // Two 16-bit parts share each 32-bit value, the first in the high half: 15.1 becomes
    // 0x000F0001, and 4.2812 becomes 0x00040AFC.
    b.FileVersionMS = (uint32_t{Maj} << 16) | Min;
    b.FileVersionLS = (uint32_t{Rel} << 16) | Bld;
    b.ProductVersionMS = 0x00100002;
    b.ProductVersionLS = 0x00030004;
    b.FileFlagsMask = 0x3F;
    b.FileFlags = Flags;
    b.FileDateMS = 0x01D9B4F2;
    b.FileDateLS = 0x0;
    // The string keys join language and character set in hexadecimal, so the first pair gives
    // 040904B0. The second pair has a different text, which shows which of the two was used.
    b.Translations = {{0x0409, 0x04B0}, {0x0407, 0x04E4}};
    b.Strings.insert(QStringLiteral("\\StringFileInfo\\040904B0\\FileDescription"), QStringLiteral("English"));
    b.Strings.insert(QStringLiteral("\\StringFileInfo\\040704E4\\FileDescription"), QStringLiteral("Deutsch"));
    return b;
  }

  std::map<QString, TVersionInfoBlock> Records;
};

}  // namespace

TEST_F(VersionResTest, VersionTextAndPreReleaseFlag) {
  // Switched off while the object is built, so that it does not load the module's record, and on
  // again at once because the switch is global.
  AutoLoadModuleVersResource = false;
  TVersionRes res;
  AutoLoadModuleVersResource = true;
  Records["a.dll"] = Record(15, 1, 4, 2812, 0);
  Records["b.dll"] = Record(15, 1, 4, 2812, 2);
  Records["masked.dll"] = Record(1, 2, 3, 4, 0x102);  // 0x100 lies outside the mask
  res.SetFileName(QStringLiteral("a.dll"));
  EXPECT_EQ(res.VersionAsStr(), "Version 15.1.4 build 2812");
  EXPECT_FALSE(res.PreRelease());
  // 0x00100002 splits into 16 and 2, and 0x00030004 into 3 and 4.
  EXPECT_EQ(res.ProductVersionMaj(), 16);
  EXPECT_EQ(res.ProductVersionMin(), 2);
  EXPECT_EQ(res.ProductVersionRel(), 3);
  EXPECT_EQ(res.ProductVersionBld(), 4);
  EXPECT_EQ(res.FileDateTime().date().year(), 2023);
  res.SetFileName(QStringLiteral("b.dll"));
  EXPECT_EQ(res.VersionAsStr(), "Version 15.1.4 build 2812 Pre-Release");
  res.SetFileName(QStringLiteral("masked.dll"));
  // 0x102 & 0x3F leaves 2.
  EXPECT_EQ(res.FileFlags(), 2u);
}

TEST_F(VersionResTest, StringsComeFromTheFirstTranslation) {
  AutoLoadModuleVersResource = false;
  TVersionRes res;
  AutoLoadModuleVersResource = true;
  Records["a.dll"] = Record(1, 0, 0, 0, 0);
  res.SetFileName(QStringLiteral("a.dll"));
  EXPECT_EQ(res.Language(), 0x0409);
  EXPECT_EQ(res.CharacterSet(), 0x04B0);
  EXPECT_EQ(res.FileDescription(), "English");
  // The name is found whatever its case; an absent name gives an empty string and no exception.
  EXPECT_EQ(res.VersionInfo(QStringLiteral("filedescription")), "English");
  EXPECT_EQ(res.VersionInfo(QStringLiteral("Comments")), "");
}

TEST_F(VersionResTest, AFileWithoutARecordRaisesAndKeepsThePreviousValues) {
  AutoLoadModuleVersResource = false;
  TVersionRes res;
  AutoLoadModuleVersResource = true;
  Records["a.dll"] = Record(15, 1, 4, 2812, 0);
  res.SetFileName(QStringLiteral("a.dll"));
  try {
    res.SetFileName(QStringLiteral("none.dll"));
    FAIL() << "no exception";
  } catch (const ENoVersionResource& e) {
    EXPECT_EQ(e.Message(), "No version info available");
  }
  // The failed load must not clear anything: both the numbers and the strings are still those of
  // a.dll.
  EXPECT_EQ(res.VersionAsStr(), "Version 15.1.4 build 2812");
  EXPECT_EQ(res.FileDescription(), "English");
}

TEST_F(VersionResTest, MissingPartsLeaveTheirFieldsUnchanged) {
  AutoLoadModuleVersResource = false;
  TVersionRes res;
  AutoLoadModuleVersResource = true;
  Records["a.dll"] = Record(15, 1, 4, 2812, 0);
  TVersionInfoBlock bare;  // no fixed information, no translation
  // The key uses the language and character set that a.dll loaded, which stay in force because
  // this record brings no translation. The strings themselves are replaced.
  bare.Strings.insert(QStringLiteral("\\StringFileInfo\\040904B0\\FileDescription"), QStringLiteral("Bare"));
  Records["bare.dll"] = bare;
  res.SetFileName(QStringLiteral("a.dll"));
  res.SetFileName(QStringLiteral("bare.dll"));
  EXPECT_EQ(res.VersionAsStr(), "Version 15.1.4 build 2812");
  EXPECT_EQ(res.FileDescription(), "Bare");
}

TEST(VersionResModuleTest, TheModuleCarriesTheGeneratedRecordAndOtherFilesNone) {
  TVersionRes& shared = VersionResource();
  EXPECT_EQ(&shared, &VersionResource());
  EXPECT_EQ(shared.FileName(), GetModuleFileNameStr());
  EXPECT_TRUE(shared.VersionAsStr().startsWith("Version 15.0."));
  EXPECT_EQ(shared.FileDescription(), "Kyx");
  EXPECT_EQ(shared.Language(), 0x0409);

  kyx::test::TempDir dir;
  // Built with automatic loading on, so it already holds the module's record; that is why the two
  // failed loads below leave it equal to the shared object.
  TVersionRes other;
  EXPECT_THROW(other.SetFileName(dir.Write(QStringLiteral("plain.bin"), "data")), ENoVersionResource);
  EXPECT_THROW(other.SetFileName(dir.File(QStringLiteral("missing.bin"))), ENoVersionResource);
  EXPECT_EQ(other.VersionAsStr(), shared.VersionAsStr());
  // Drops the shared object so that the next test reads a new one.
  FinalizeVersionResource();
}

namespace kyx {
namespace {

// A program installs its record at start-up; whoever read the shared record before (a previous
// start in the same process, say) does not keep the program from seeing its own.
TEST(VersionResModuleTest, AProgramsRecordReplacesASharedRecordReadBefore) {
  // This read creates the shared object with the module's record, which the installation below
  // then has to replace.
  EXPECT_EQ(VersionResource().FileDescription(), "Kyx");
  InstallProgramVersionRecord(QStringLiteral("Some Program"), QStringLiteral("Some Product"),
                              QStringLiteral("Copyright: nobody"), 3, 4);
  EXPECT_EQ(VersionResource().FileDescription(), "Some Program");
  EXPECT_EQ(VersionResource().VersionInfo(QStringLiteral("ProductName")), "Some Product");
  EXPECT_TRUE(VersionResource().VersionAsStr().startsWith("Version 3.4.")) << VersionResource().VersionAsStr().toStdString();
  // The shared object keeps what it has loaded, so it is dropped first; the next read then goes to
  // the default source and finds the module's record again.
  FinalizeVersionResource();
  SetVersionInfoSource({});
  EXPECT_EQ(VersionResource().FileDescription(), "Kyx");
  FinalizeVersionResource();
}

}  // namespace
}  // namespace kyx
