// Runs the KyxStrScan program itself, with a registry stand-in and data folders of its own
// for every test.
#include "Common/RegUtils.h"
#include "support/BuildPaths.h"
#include "Platform/Windows/Registry.h"
#include "support/ProgramRun.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <functional>

using namespace kyx;

namespace {

// Runs the scanner executable in a temporary folder and compares its exit code, standard output
// and standard error with fixed expectations. A test first calls WriteSettings, then puts sources
// into the folder with Fixture or FDir.Write, then calls Run; without the settings the program
// ends with a fatal error before it scans. Results drops the banner, so the expected lists hold
// just the report lines. The settings file, the sources and the output file share the one folder,
// so a second Run in the same test sees what the first left there.
struct TRunResult {
  int ExitCode = -1;
  QStringList Lines;  // standard output, one entry per line
  QString Errors;     // standard error
};

class KyxStrScanTest : public ::testing::Test {
protected:
  // Writes the wizard's settings key (with the given values) into the registry stand-in.
  void WriteSettings(const std::function<void(TRegistry&)>& Values = {}) {
    // The store is a file inside FDir, and Run hands the same FDir to the program, which is how a
    // run comes to see the values written here.
    TRegistry reg(CreateRegistryStore(RegistryFile()));
    // An ASSERT in a helper leaves the helper alone: if the key cannot be opened the test is
    // marked as failed but still goes on to its Run.
    ASSERT_TRUE(reg.OpenKey(KyxProductRegistryKey() + QStringLiteral("\\ResStrWizard"), true));
    reg.WriteString(QStringLiteral("MinStringLength"), QStringLiteral("2"));
    // The callback comes after the default of 2, so it can overwrite it: a callback that writes
    // MinStringLength 6 leaves 6 in the store.
    if (Values) Values(reg);
  }

  QString RegistryFile() const { return FDir.File(QStringLiteral("config/registry.kvreg")); }

  // A copy of a fixture of tests/data/strscan in the working folder.
  QString Fixture(const QString& Name) const {
    QFile source(test::TestDataDir() + QStringLiteral("/strscan/") + Name);
    // EXPECT rather than ASSERT, because gtest allows ASSERT only in functions that return void.
    // If the fixture cannot be opened, an empty file is written and the failure is already
    // recorded.
    EXPECT_TRUE(source.open(QIODevice::ReadOnly)) << Name.toStdString();
    FDir.Write(Name, source.readAll());
    return Name;
  }

  // A run that takes longer than TimeoutSeconds is killed and fails the test.
  TRunResult Run(const QStringList& Args, int TimeoutSeconds = 120) const {
    // The limit is passed on in milliseconds, so the default of 120 becomes 120000.
    const test::TProgramOutput out =
        test::RunProgramIn(FDir, QString::fromUtf8(test::paths::StrScanExe), Args, TimeoutSeconds * 1000);
    return TRunResult{out.ExitCode, out.Lines, out.Errors};
  }

  // The lines after the two banner lines.
  static QStringList Results(const TRunResult& R) { return R.Lines.mid(2); }

  // gtest builds a new fixture object for each test, so the folder and the registry file in it
  // start out fresh and nothing carries over from one test to the next.
  test::TempDir FDir;
};

// First report line of a run that ends with exit code 255; the line after it holds the message.
const QString SFatal = QStringLiteral("Kyx String Scanner: Fatal Error");

// WriteSettings is left out on purpose. The option -y is unknown as well, yet the message is about
// the settings, which shows that they are checked before the command line.
TEST_F(KyxStrScanTest, RefusesToRunWithoutTheWizardsSettings) {
  const QString file = Fixture(QStringLiteral("Sample.pas"));
  const TRunResult r = Run({file, QStringLiteral("-y")});
  EXPECT_EQ(r.ExitCode, 255);
  // Has to be an ASSERT, since the lines below index up to Lines[3]. The four lines are two of
  // banner, the fatal heading and the message.
  ASSERT_EQ(r.Lines.size(), 4) << r.Lines.join(u'|').toStdString();
  EXPECT_TRUE(r.Lines[0].startsWith(QStringLiteral("Kyx String Scanner. Version "))) << r.Lines[0].toStdString();
  EXPECT_FALSE(r.Lines[1].isEmpty());
  EXPECT_EQ(r.Lines[2], SFatal);
  EXPECT_EQ(r.Lines[3], QStringLiteral("No Kyx Quillion string conversion settings found in registry"));
}

TEST_F(KyxStrScanTest, ReportsFilesFromTheLastToTheFirst) {
  WriteSettings();
  const QString sample = Fixture(QStringLiteral("Sample.pas"));
  const QString repeated = Fixture(QStringLiteral("Repeated.pas"));
  const QString none = Fixture(QStringLiteral("NoStrings.pas"));
  // Four names go in and three lines come out in reverse order: NoStrings.pas has nothing to
  // report and gets no line, while the missing file gets one without stopping the run or changing
  // exit code 0.
  const TRunResult r = Run({sample, none, QStringLiteral("Missing.pas"), repeated});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(Results(r), (QStringList{
                            QStringLiteral("Repeated.pas  contains 3 hard coded strings (1 unique strings)"),
                            QStringLiteral("File \"Missing.pas\" not found"),
                            QStringLiteral("Sample.pas  contains 6 hard coded strings (5 unique strings)"),
                        }));
  EXPECT_TRUE(r.Errors.isEmpty()) << r.Errors.toStdString();
}

TEST_F(KyxStrScanTest, ExitCodeIsTheNumberOfUniqueStringsWithX) {
  WriteSettings();
  const QString sample = Fixture(QStringLiteral("Sample.pas"));
  const QString repeated = Fixture(QStringLiteral("Repeated.pas"));
  // The option is taken in either case and at either end of the command line. Repeated.pas has one
  // string three times, so the exit code is 1, not 3.
  TRunResult r = Run({repeated, QStringLiteral("-X")});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(Results(r), QStringList{QStringLiteral("Repeated.pas  contains 3 hard coded strings (1 unique strings)")});
  r = Run({QStringLiteral("-x"), repeated, sample});
  // Unique strings are counted for each file and then added up: 1 from Repeated.pas and 5 from
  // Sample.pas.
  EXPECT_EQ(r.ExitCode, 6);
  r = Run({QStringLiteral("-x"), Fixture(QStringLiteral("NoStrings.pas"))});
  EXPECT_EQ(r.ExitCode, 0);
  // A file without strings gets no line of its own, so when no file has reported anything this
  // single line stands in for the results.
  EXPECT_EQ(Results(r), QStringList{QStringLiteral("No strings found")});
}

TEST_F(KyxStrScanTest, ExitCodeStaysBelowTheFatalCode) {
  WriteSettings();
  QByteArray code = "unit Many;\r\ninterface\r\nimplementation\r\nprocedure P;\r\nbegin\r\n";
  // Each literal carries its own number, so all 300 are unique and the count is well above what
  // the exit code may show.
  for (int i = 0; i < 300; ++i) code += "  Log('text number " + QByteArray::number(i) + "');\r\n";
  code += "end;\r\nend.\r\n";
  FDir.Write(QStringLiteral("Many.pas"), code);
  const TRunResult r = Run({QStringLiteral("-x"), QStringLiteral("Many.pas")});
  // The code is capped at 254 because 255 means a fatal error. Mere truncation to eight bits would
  // give 300 - 256 = 44, so this value tells the two apart.
  EXPECT_EQ(r.ExitCode, 254);
  EXPECT_EQ(Results(r), QStringList{QStringLiteral("Many.pas  contains 300 hard coded strings (300 unique strings)")});
}

TEST_F(KyxStrScanTest, AFileListReplacesTheNamesBeforeIt) {
  WriteSettings();
  const QString sample = Fixture(QStringLiteral("Sample.pas"));
  const QString repeated = Fixture(QStringLiteral("Repeated.pas"));
  FDir.Write(QStringLiteral("list.txt"), "Sample.pas\r\n\r\nRepeated.pas\r\n");
  // NoSuchFile.pas would get a "not found" line if it were still in the list; its absence below
  // shows that the list file replaced it. The blank line in list.txt yields no entry either.
  TRunResult r = Run({QStringLiteral("NoSuchFile.pas"), QStringLiteral("-FILESlist.txt")});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(Results(r), (QStringList{
                            QStringLiteral("Repeated.pas  contains 3 hard coded strings (1 unique strings)"),
                            QStringLiteral("Sample.pas  contains 6 hard coded strings (5 unique strings)"),
                        }));
  // Names after the list are added to it.
  r = Run({QStringLiteral("-fileslist.txt"), QStringLiteral("Other.pas")});
  // Other.pas is added behind the two listed names, and the report runs from last to first, so its
  // line comes first.
  EXPECT_EQ(Results(r).value(0), QStringLiteral("File \"Other.pas\" not found"));
  EXPECT_EQ(Results(r).size(), 3);
}

TEST_F(KyxStrScanTest, FatalErrorsOfTheCommandLine) {
  WriteSettings();
  // The value of -files and -output follows the option with no separator, so -filesnolist.txt
  // names nolist.txt. The last case shows that -xx is not read as -x, and that a bad option is
  // fatal even after a file name, with no line for that file.
  const struct {
    QStringList Args;
    const char* Message;
  } cases[] = {
      {{QStringLiteral("-y")}, "unrecognized option: -y"},
      {{QStringLiteral("-files")}, "File list \"\" not found"},
      {{QStringLiteral("-filesnolist.txt")}, "File list \"nolist.txt\" not found"},
      {{QStringLiteral("-output")}, "Empty output file definition"},
      {{QStringLiteral("a.pas"), QStringLiteral("-xx")}, "unrecognized option: -xx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    const TRunResult r = Run(c.Args);
    EXPECT_EQ(r.ExitCode, 255);
    EXPECT_EQ(Results(r), (QStringList{SFatal, QString::fromUtf8(c.Message)}));
  }
}

TEST_F(KyxStrScanTest, NoFilesGiven) {
  WriteSettings();
  const TRunResult r = Run({});
  // Having nothing to scan is not a fatal error, unlike the command lines in the test above.
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(Results(r), QStringList{QStringLiteral("No files defined")});
}

TEST_F(KyxStrScanTest, OutputFileHoldsDescriptionAndResults) {
  WriteSettings();
  const QString repeated = Fixture(QStringLiteral("Repeated.pas"));
  FDir.Write(QStringLiteral("out.txt"), "old content that goes");
  // The option stands between two file names to show that its place does not matter and that names
  // on both sides of it are scanned.
  const TRunResult r = Run({repeated, QStringLiteral("-OUTPUTout.txt"), QStringLiteral("Missing.pas")});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Lines.size(), 2);  // the banner only
  // The comparison is byte for byte: a UTF-8 byte order mark, the description, a blank line and
  // CRLF line ends. It also proves that the old content was replaced and not appended to.
  EXPECT_EQ(FDir.Read(QStringLiteral("out.txt")),
            QByteArray("\xEF\xBB\xBF"
                       "Kyx String Scanner\r\n"
                       "\r\n"
                       "File \"Missing.pas\" not found\r\n"
                       "Repeated.pas  contains 3 hard coded strings (1 unique strings)\r\n"));
}

TEST_F(KyxStrScanTest, AFileThatCannotBeScannedIsReportedAndSkipped) {
  WriteSettings();
  const QString repeated = Fixture(QStringLiteral("Repeated.pas"));
  const QString broken = Fixture(QStringLiteral("Broken.pas"));
  TRunResult r = Run({QStringLiteral("-x"), repeated, broken});
  // The broken file adds nothing to the sum, so the code is the 1 of Repeated.pas alone.
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(Results(r), (QStringList{
                            QStringLiteral("File \"Broken.pas\" could not be scanned: Invalid string constant"),
                            QStringLiteral("Repeated.pas  contains 3 hard coded strings (1 unique strings)"),
                        }));
  // The order is swapped, so the broken file is now reported last and endsWith can check its line
  // in the output file.
  r = Run({broken, repeated, QStringLiteral("-outputout.txt")});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_TRUE(FDir.Read(QStringLiteral("out.txt")).endsWith("(1 unique strings)\r\nFile \"Broken.pas\" could not be scanned: Invalid string constant\r\n"));
}

TEST_F(KyxStrScanTest, TheWizardsSettingsDecideWhatCounts) {
  // Longer literals only, and the assertion filter replaced by one for "ShowMessage" lines.
  WriteSettings([](TRegistry& R) {
    R.WriteString(QStringLiteral("MinStringLength"), QStringLiteral("6"));
    // The expression is in lower case while the source has ShowMessage, so the filter has to match
    // without regard to case.
    R.WriteString(QStringLiteral("LineFilter"), QStringLiteral("showmessage"));
  });
  const QString sample = Fixture(QStringLiteral("Sample.pas"));
  TRunResult r = Run({sample});
  // 'Hello world' once (the other is in a ShowMessage line); 'never empty' and 'tagged' now
  // that assertions and tagged lines are no longer skipped; 'It''s ', 'Größe' and
  // 'Hex'#13#10 are too short.
  EXPECT_EQ(Results(r), QStringList{QStringLiteral("Sample.pas  contains 3 hard coded strings (3 unique strings)")});
  EXPECT_TRUE(r.Errors.isEmpty()) << r.Errors.toStdString();

  // An expression that does not compile is reported once; the default stays in force.
  WriteSettings([](TRegistry& R) { R.WriteString(QStringLiteral("LineFilter"), QStringLiteral("(unclosed")); });
  // The second WriteSettings wrote to the same registry file and put MinStringLength back to 2, so
  // with the default filter the counts return to the 6 and 5 of the other tests.
  r = Run({sample});
  EXPECT_EQ(Results(r), QStringList{QStringLiteral("Sample.pas  contains 6 hard coded strings (5 unique strings)")});
  EXPECT_EQ(r.Errors.count(QStringLiteral("is not a valid value for LineFilter")), 1) << r.Errors.toStdString();
}

// A FIFO, a device or a folder named as a source file is reported and passed over without
// being read; as the list file or the output file it ends the run. Every run ends within
// seconds, and the FIFO is neither read nor replaced.
TEST_F(KyxStrScanTest, NamesThatAreNoRegularFilesAreNeverRead) {
  WriteSettings();
  const QString repeated = Fixture(QStringLiteral("Repeated.pas"));
  const QString fifo = FDir.File(QStringLiteral("fifo.pas"));
  ASSERT_TRUE(test::MakeFifo(fifo));
  // The watch has to exist before the first run, or a reader in that run would go unnoticed.
  const test::TFifoWatch watch({fifo});
  // Reading /dev/zero never reaches an end and opening a FIFO can block, so a scanner that tried
  // either would hit this limit rather than the longer default.
  constexpr int Seconds = 30;

  TRunResult r = Run({repeated, QStringLiteral("fifo.pas"), QStringLiteral("/dev/zero")}, Seconds);
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(Results(r), (QStringList{QStringLiteral("File \"/dev/zero\" is not a regular file"),
                                     QStringLiteral("File \"fifo.pas\" is not a regular file"),
                                     QStringLiteral("Repeated.pas  contains 3 hard coded strings (1 unique strings)")}));

  const struct {
    QStringList Args;
    QString Message;
  } fatal[] = {
      {{QStringLiteral("-filesfifo.pas")}, QStringLiteral("File list \"fifo.pas\" is not a regular file")},
      {{QStringLiteral("-files/dev/zero")}, QStringLiteral("File list \"/dev/zero\" is not a regular file")},
      {{repeated, QStringLiteral("-outputfifo.pas")},
       QStringLiteral("Cannot create file \"fifo.pas\". Not a regular file")},
      {{repeated, QStringLiteral("-output/dev/stdout")},
       QStringLiteral("Cannot create file \"/dev/stdout\". Not a regular file")},
  };
  for (const auto& c : fatal) {
    SCOPED_TRACE(c.Args.join(u' ').toStdString());
    r = Run(c.Args, Seconds);
    EXPECT_EQ(r.ExitCode, 255);
    EXPECT_EQ(Results(r), (QStringList{SFatal, c.Message}));
  }
  // Checked after all the runs, so it covers the FIFO as source, as list and as output file.
  EXPECT_FALSE(watch.ReaderSeen()) << "the FIFO was opened for reading";
  EXPECT_EQ(test::KindOf(fifo), test::TFileKind::Fifo);
  // The filter would also catch a temporary or backup file whose name contains "fifo", so this
  // shows that none was left beside it.
  EXPECT_EQ(test::FolderEntries(FDir.Path()).filter(QStringLiteral("fifo")), QStringList{QStringLiteral("fifo.pas")});
}

// A folder exists: it is no regular file, not a missing one.
TEST_F(KyxStrScanTest, AFolderGivenAsAFileIsNoRegularFile) {
  WriteSettings();
  ASSERT_TRUE(QDir(FDir.Path()).mkpath(QStringLiteral("Folder.pas")));
  TRunResult r = Run({QStringLiteral("Folder.pas")});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(Results(r), QStringList{QStringLiteral("File \"Folder.pas\" is not a regular file")});
  // The same folder that is just reported as a source, with exit code 0, ends the run when it is
  // named as the list.
  r = Run({QStringLiteral("-filesFolder.pas")});
  EXPECT_EQ(r.ExitCode, 255);
  EXPECT_EQ(Results(r), (QStringList{SFatal, QStringLiteral("File list \"Folder.pas\" is not a regular file")}));
}

TEST_F(KyxStrScanTest, AnUnsupportedEncodingNamesTheFile) {
  WriteSettings();
  // The length is given because the data holds zero bytes; taken as a C string it would end after
  // FF FE, which is the UTF-16 mark. With the two zero bytes it is the UTF-32 little-endian mark.
  FDir.Write(QStringLiteral("Ucs4.pas"), QByteArray("\xFF\xFE\0\0b\0\0\0", 8));
  const TRunResult r = Run({QStringLiteral("Ucs4.pas")});
  // Unlike a missing file or one with a bad string constant, an unsupported encoding ends the
  // whole run.
  EXPECT_EQ(r.ExitCode, 255);
  EXPECT_EQ(Results(r),
            (QStringList{SFatal, QStringLiteral("Cannot read file \"Ucs4.pas\". Unsupported text encoding")}));
}

TEST_F(KyxStrScanTest, SourceFilesInAnyEncodingAreRead) {
  WriteSettings();
  // UTF-16 with a byte order mark and a Windows-1252 file without one read alike.
  const QString text = QStringLiteral("begin\r\n  X('Größe');\r\nend.\r\n");
  QByteArray utf16("\xFF\xFE", 2);
  // utf16() yields two-byte units in the byte order of the machine, hence size() * 2 bytes; the FF
  // FE mark before them is right for little-endian machines.
  utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  FDir.Write(QStringLiteral("Utf16.pas"), utf16);
  // The literal is split after \xDF because the following "e" is a hex digit and would be taken
  // into the escape.
  FDir.Write(QStringLiteral("Ansi.pas"), QByteArray("begin\r\n  X('Gr\xF6\xDF" "e');\r\nend.\r\n"));
  const TRunResult r = Run({QStringLiteral("Utf16.pas"), QStringLiteral("Ansi.pas")});
  EXPECT_EQ(Results(r), (QStringList{QStringLiteral("Ansi.pas  contains 1 hard coded strings (1 unique strings)"),
                                     QStringLiteral("Utf16.pas  contains 1 hard coded strings (1 unique strings)")}));
}

}  // namespace
