// Every reader and whole-file writer of the library, given a FIFO, a device or a folder: the
// reader refuses without waiting, the writer refuses without destroying the node or leaving a
// file behind.
#include "Platform/Rtl/IniFiles.h"
#include "World/BufTextF.h"
#include "World/ClassEx.h"
#include "World/FileUtil.h"

#include "support/SpecialFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace kyx {
namespace {

using test::TFileKind;

// Pairs a label for the failure trace with a call that takes the file name under test, so one loop
// can run unlike functions.
struct TFileOperation {
  const char* Name;
  std::function<void(const QString& FileName)> Run;
};

class NonRegularFilesTest : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running, so no operation is tried on a FIFO that
  // was not made. The source file is an ordinary one, which leaves the target as the only reason
  // for CopyFile to refuse.
  void SetUp() override {
    FFifo = FDir.File(QStringLiteral("fifo"));
    ASSERT_TRUE(test::MakeFifo(FFifo));
    FSource = FDir.Write(QStringLiteral("source.pas"), "unit Source;");
  }

  // The names of every kind that no operation may read or replace, with their kinds.
  QList<std::pair<QString, TFileKind>> Names() const {
    return {{FFifo, TFileKind::Fifo},
            {QStringLiteral("/dev/null"), TFileKind::CharDevice},
            {FDir.File(QStringLiteral("folder/")), TFileKind::Folder}};
  }

  test::TempDir FDir;
  QString FFifo;
  QString FSource;
};

TEST_F(NonRegularFilesTest, ReadersRefuseWithoutWaiting) {
  const QList<TFileOperation> readers = {
      {"LoadStringFromFile", [](const QString& Name) { LoadStringFromFile(Name); }},
      {"LoadImplicitUtf8StringFromFile", [](const QString& Name) { LoadImplicitUtf8StringFromFile(Name); }},
      {"CopyFile (source)", [this](const QString& Name) { CopyFile(Name, FDir.File(QStringLiteral("copy.pas"))); }},
      {"TBufTextFile tmOpenRead", [](const QString& Name) { TBufTextFile file(Name, tmOpenRead); }},
  };
  // Must exist before the first reader runs. Opening a FIFO for reading normally waits for a
  // writer, so even a reader that reports the right error has failed if it opened the node first.
  const test::TFifoWatch watch({FFifo});
  for (const TFileOperation& reader : readers) {
    for (const auto& [name, kind] : Names()) {
      SCOPED_TRACE(std::string(reader.Name) + " " + name.toStdString());
      try {
        reader.Run(name);
        // Reached only if the operation returned normally. The failure is not fatal, so the
        // remaining names and readers are still tried.
        ADD_FAILURE() << "no error";
      } catch (const EFileStreamError& E) {
        EXPECT_TRUE(E.Message().startsWith(Format(u"Cannot open file \"%s\". ", {name}))) << E.Message().toStdString();
        // The message ends with the reason, and a folder has a wording of its own, while the FIFO
        // and the device share the other one.
        EXPECT_TRUE(E.Message().endsWith(kind == TFileKind::Folder ? u"It is a folder." : u"Not a regular file"))
            << E.Message().toStdString();
      }
    }
  }
  EXPECT_FALSE(watch.ReaderSeen()) << "a FIFO was opened for reading";
  // CopyFile has to refuse its source before it creates the target.
  EXPECT_FALSE(QFile::exists(FDir.File(QStringLiteral("copy.pas"))));
  // An ini file over what is no file reads as empty, as over a missing one.
  for (const auto& [name, kind] : Names()) {
    TMemIniFile ini(name);
    // Getting the default back shows that the constructor raised nothing and found no entries.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Project"), QStringLiteral("RootFile"), QStringLiteral("none")),
              QStringLiteral("none"));
  }
  EXPECT_FALSE(watch.ReaderSeen()) << "a FIFO was opened for reading";
}

TEST_F(NonRegularFilesTest, WritersRefuseAndLeaveTheNode) {
  const QList<TFileOperation> writers = {
      {"SaveStringToFile", [](const QString& Name) { SaveStringToFile(Name, QStringLiteral("text")); }},
      {"CopyFile (target)", [this](const QString& Name) { CopyFile(FSource, Name); }},
      {"TBufTextFile tmCreate",
       [](const QString& Name) {
         // The refusal may come from the constructor or from the write; either counts, since both
         // run inside the caller's try block.
         TBufTextFile file(Name, tmCreate);
         file.WriteLine(QStringLiteral("text"));
       }},
      {"TMemIniFile UpdateFile",
       [](const QString& Name) {
         // Construction over such a node does not raise, as the readers' test shows, so the
         // expected error has to come from a later step.
         TMemIniFile ini(Name);
         ini.WriteString(QStringLiteral("Project"), QStringLiteral("RootFile"), QStringLiteral("a.dpr"));
         ini.UpdateFile();
       }},
  };
  // A node that this process may make stands in for /dev/null, which must never be at stake.
  QList<std::pair<QString, TFileKind>> names = Names();
  names.removeIf([](const auto& N) { return N.second == TFileKind::CharDevice; });
  const QString device = FDir.File(QStringLiteral("null-device"));
  // Making a device node can be refused to this process. The device case is then left out, and the
  // FIFO and the folder are still tested.
  if (test::MakeNullDevice(device)) names.append({device, TFileKind::CharDevice});
  ASSERT_TRUE(QDir().mkpath(FDir.File(QStringLiteral("folder"))));
  // Taken after all the nodes exist, so a later difference can come only from a writer, for
  // instance from a temporary file it left.
  const QStringList before = test::FolderEntries(FDir.Path());
  for (const TFileOperation& writer : writers) {
    for (const auto& [name, kind] : names) {
      SCOPED_TRACE(std::string(writer.Name) + " " + name.toStdString());
      try {
        writer.Run(name);
        ADD_FAILURE() << "no error";
      } catch (const Exception& E) {
        // Catches the base class, because the writers need not share one error class; the file
        // name and the reason are what they must agree on.
        EXPECT_TRUE(E.Message().contains(name)) << E.Message().toStdString();
        EXPECT_TRUE(E.Message().endsWith(kind == TFileKind::Folder ? u"It is a folder." : u"Not a regular file"))
            << E.Message().toStdString();
      }
      // A writer that replaced the node by an ordinary file would change its kind while the folder
      // listing kept the same names.
      EXPECT_EQ(test::KindOf(name), kind);
      EXPECT_EQ(test::FolderEntries(FDir.Path()), before);
      // Catches a writer that took the folder's path as a place to put a file in.
      EXPECT_TRUE(test::FolderEntries(FDir.File(QStringLiteral("folder"))).isEmpty());
    }
  }
}

}  // namespace
}  // namespace kyx
