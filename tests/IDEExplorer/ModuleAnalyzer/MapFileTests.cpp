// Reading the units and bound resource files of a detailed linker map.
#include "IDEExplorer/ModuleAnalyzer/Kyx.ModuleAnalyzer.Engine.h"

#include "ModuleAnalyzerTestSupport.h"
#include "support/TempDir.h"

#include <QDir>

namespace kyx {
namespace {

// The list as text: unit names, and "res:" with the name relative to Folder for bound files.
QStringList Listed(const TMapModuleList& List, const QString& Folder) {
  QStringList result;
  for (int i = 0; i < List.Count(); ++i) {
    const TMapModule& m = List.Items(i);
    // Bound files carry a full path, which differs with each temporary folder; the relative form
    // lets the tests compare against fixed text.
    result << (m.BoundResource ? QStringLiteral("res:") + QDir(Folder).relativeFilePath(m.Name) : m.Name);
  }
  return result;
}

// Text is a copy, so the caller's map stays as it was. The input must have bare LF ends, since an
// existing CR LF would become CR CR LF.
QByteArray Crlf(QByteArray Text) { return Text.replace("\n", "\r\n"); }

// Five module lines but only two units: System, SYSTEM and system count as one under the spelling
// met first, and NoBlank is followed directly by the line end.
const QByteArray cSegments =
    "Detailed map of segments\n\n"
    " 0001:00000000 0000F3A8 C=CODE     S=.text    G=(none)   M=System   ALIGN=4\n"
    " 0001:0000F3A8 00000C20 C=CODE     S=.text    G=(none)   M=Unit1 ALIGN=4\n"
    " 0002:00000000 00000A00 C=DATA     S=.data    G=DGROUP   M=SYSTEM   ALIGN=4\n"
    " 0002:00000A00 00000010 C=DATA     S=.data    G=DGROUP   M=system ALIGN=4\n"
    " 0002:00000A10 00000010 C=DATA     S=.data    G=DGROUP   M=NoBlank\n";

TEST(MapFile, ModulesAndBoundResources) {
  // Expected is in order of first appearance. In the long marker case sub\UNIT1.DFM is found as
  // sub/Unit1.dfm but adds nothing, because Unit1 is already listed from the segments.
  // PROJECT1.RES is reported with the spelling on disk.
  struct TCase {
    const char* Name;
    QByteArray Map;
    QStringList Expected;
  } cases[] = {
      {"module lines; a unit named twice in any case once; no blank after the name gives nothing", cSegments,
       {"System", "Unit1"}},
      {"resource lines before the marker are ignored",
       "Project1.res\nUnit2.dfm\n" + cSegments + "Other.res\n", {"System", "Unit1"}},
      {"after the marker: .res kept with its full name, .dfm adds its unit, missing files skipped",
       cSegments + "\nBound resource files\n\nProject1.res\nMissing.res\n  Unit2.dfm  \nsub\\UNIT1.DFM\n\nsub/Extra.res\n",
       {"System", "Unit1", "res:Project1.res", "Unit2", "res:sub/Extra.res"}},
      {"module lines after the marker still name modules",
       "Bound resource files\n M=Late x\nProject1.res\n", {"Late", "res:Project1.res"}},
      {"a resource name in any case finds the file", "Bound resource files\nPROJECT1.RES\n", {"res:Project1.res"}},
      {"empty module name names nothing", " 0001:0 0 C=CODE M= ALIGN=4\n M=A x\n", {"A"}},
      {"no line end at the end", QByteArray(" M=Last "), {"Last"}},
      {"lone CR line ends", QByteArray(" M=One x\r M=Two x\r"), {"One", "Two"}},
      {"byte-order mark", QByteArray("\xEF\xBB\xBF M=Bom x\n"), {"Bom"}},
      {"Windows-1252 unit name", QByteArray(" M=Unit\xE9 x\n"), {QString::fromUtf8("Unit\u00E9")}},
  };
  // These files have to exist before a map is read, because names after the marker count only if
  // their file is found.
  test::TempDir dir;
  dir.Write(QStringLiteral("Project1.res"), "res");
  dir.Write(QStringLiteral("Unit2.dfm"), "object A: TA\r\nend\r\n");
  dir.Write(QStringLiteral("sub/Unit1.dfm"), "object A: TA\r\nend\r\n");
  dir.Write(QStringLiteral("sub/Extra.res"), "res");
  TModuleAnalyzerEngine engine;
  for (const TCase& c : cases) {
    // Each map runs with both line ends. The lone CR map contains no LF, so its two runs read the
    // same bytes.
    for (const bool crlf : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (crlf ? " (CR LF)" : " (LF)"));
      // The map is written into the folder of the resource files, as its relative names are looked
      // up from there.
      const QString map = dir.Write(QStringLiteral("Project1.map"), crlf ? Crlf(c.Map) : c.Map);
      TMapModuleList list;
      engine.ExtractModules(map, list);
      EXPECT_EQ(Listed(list, dir.Path()), c.Expected);
    }
  }
}

TEST(MapFile, RelativeNamesAreTakenFromTheMapFolderNotTheCurrentDirectory) {
  test::TempDir project;
  test::TempDir elsewhere;
  project.Write(QStringLiteral("Project1.res"), "res");
  // Other.res exists only in the folder that becomes current, so it would show up in the list if
  // names were looked up from the current directory.
  elsewhere.Write(QStringLiteral("Other.res"), "res");
  const QString map = project.Write(QStringLiteral("Project1.map"), "Bound resource files\nProject1.res\nOther.res\n");
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(elsewhere.Path()));
  TModuleAnalyzerEngine engine;
  TMapModuleList list;
  engine.ExtractModules(map, list);
  // Reading a map must leave the current directory alone. The canonical path is compared because
  // the system may report the directory with symbolic links resolved.
  EXPECT_EQ(QDir::currentPath(), QDir(elsewhere.Path()).canonicalPath());
  // The current directory belongs to the whole process, so it is put back for the tests that
  // follow.
  QDir::setCurrent(before);
  EXPECT_EQ(Listed(list, project.Path()), QStringList{QStringLiteral("res:Project1.res")});
}

TEST(MapFile, ProgressAfterThe1st6th11thName) {
  QByteArray map;
  // Every unit comes twice, in different case, which makes 24 lines for 12 names. Progress counts
  // names added, not lines: counting lines would also report 16 and 21.
  for (int i = 1; i <= 12; ++i) map += " M=Unit" + QByteArray::number(i) + " x\n M=unit" + QByteArray::number(i) + " y\n";
  test::TempDir dir;
  TModuleAnalyzerEngine engine;
  QStringList progress;
  // The callback must be set before ExtractModules, which calls it while reading.
  engine.OnProgress = [&](const QString& Text) { progress << Text; };
  TMapModuleList list;
  engine.ExtractModules(dir.Write(QStringLiteral("P.map"), map), list);
  EXPECT_EQ(list.Count(), 12);
  EXPECT_EQ(progress, (QStringList{QStringLiteral("Extracting module 1 from map file"),
                                   QStringLiteral("Extracting module 6 from map file"),
                                   QStringLiteral("Extracting module 11 from map file")}));
}

TEST(MapFile, MissingOrUnreadableMapRaises) {
  test::TempDir dir;
  TModuleAnalyzerEngine engine;
  TMapModuleList list;
  EXPECT_THROW(engine.ExtractModules(dir.File(QStringLiteral("none.map")), list), EFileStreamError);
  // The path of a folder exists but cannot be read as a file, and raises the same error as a
  // missing map.
  EXPECT_THROW(engine.ExtractModules(dir.Path(), list), EFileStreamError);
  EXPECT_EQ(list.Count(), 0);
}

TEST(MapFile, EveryTruncationIsSafe) {
  test::TempDir dir;
  dir.Write(QStringLiteral("Project1.res"), "res");
  dir.Write(QStringLiteral("Unit2.dfm"), "object A: TA\r\nend\r\n");
  // Uncut, this map gives the upper limit of four entries: System, Unit1, Project1.res and Unit2.
  const QByteArray full = Crlf(cSegments + "\nBound resource files\n\nProject1.res\nUnit2.dfm\n");
  TModuleAnalyzerEngine engine;
  for (qsizetype size = 0; size <= full.size(); ++size) {
    const QString map = dir.Write(QStringLiteral("Cut.map"), full.left(size));
    TMapModuleList list;
    engine.ExtractModules(map, list);
    // A cut may lose entries but never add one, such as a partial name. A cut right behind "M="
    // must not leave an entry with an empty name either.
    ASSERT_LE(list.Count(), 4) << "size " << size;
    for (int i = 0; i < list.Count(); ++i) EXPECT_FALSE(list.Items(i).Name.isEmpty()) << "size " << size;
  }
}

TEST(MapFile, ModuleListKeepsUnitsOnceWithoutRegardToCase) {
  TMapModuleList list;
  EXPECT_TRUE(list.AddUnit(QStringLiteral("Vcl.Forms")));
  EXPECT_FALSE(list.AddUnit(QStringLiteral("VCL.FORMS")));
  list.AddBoundResource(QStringLiteral("/p/a.res"));
  // Only units are kept once; the same bound file added twice makes two entries, hence the count
  // of 3 with the one unit.
  list.AddBoundResource(QStringLiteral("/p/a.res"));
  EXPECT_TRUE(list.ContainsUnit(QStringLiteral("vcl.forms")));
  EXPECT_EQ(list.Count(), 3);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  // Clear has to forget the known unit names as well as the entries, otherwise this name would
  // still be refused as a duplicate.
  EXPECT_TRUE(list.AddUnit(QStringLiteral("Vcl.Forms")));
}

}  // namespace
}  // namespace kyx
