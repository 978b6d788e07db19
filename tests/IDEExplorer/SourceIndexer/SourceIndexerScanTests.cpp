// Scans of small folder trees: what gets indexed, the refused filters, excluded folders,
// duplicate files, the texts of the message panel and the queries over the result.
#include "IndexerTestSupport.h"
#include "support/TempDir.h"

#include "Engine/Tokenizers.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QSet>
#include <sys/stat.h>

namespace kyx {
namespace {

using test::ResultNames;
using test::Sorted;
using test::TempDir;
using test::TInstalledServices;
using test::TScriptedIndexerServices;
using test::WaitForScanEnd;

// Writes small source trees into a temporary folder, scans them with a real engine and compares
// the index, the status, the message texts and the error list with fixed expectations. The fixture
// puts a scripted host in place, builds an engine on it and points the search path at the
// temporary root. A test writes its files, sets options, runs a scan to its end and only then
// queries, since the index is filled by that scan. Options changed between two scans of one engine
// show their effect in the second. The last two tests work on an options object alone, without
// fixture or scan.
class SourceIndexerScan : public ::testing::Test {
protected:
  // The host services go in before the engine is built and, in TearDown, come out after it is
  // gone, so the engine lives entirely within their installation.
  void SetUp() override {
    Host = std::make_shared<TScriptedIndexerServices>();
    Install = std::make_unique<TInstalledServices>(Host);
    Engine = std::make_unique<TSourceIndexerEngine>();
    Engine->ScanOptions().SetSearchPath(Dir.Path());
    Engine->OnMessage = [this](const QString& Text) { Messages.append(Text); };
  }
  // The engine is destroyed by hand because its message handler appends to Messages. Members are
  // destroyed in reverse order of declaration, so without this step Messages would be gone while
  // the engine still existed.
  void TearDown() override {
    Engine.reset();
    Install.reset();
  }

  // Refresh only starts the scan, so the wait is needed before the index is read. A failed ASSERT
  // here leaves this helper but not the calling test, which runs on with its own checks.
  void Scan() {
    Engine->Refresh();
    ASSERT_TRUE(WaitForScanEnd(*Engine));
  }
  // Yields bare file names without folders, in the order Search returned them. A test that doesn't
  // care about the order wraps the call in Sorted.
  QStringList Query(const QString& S, TIdentifierMatchMode Mode) { return ResultNames(Engine->Search(S, Mode)); }

  TempDir Dir;
  std::shared_ptr<TScriptedIndexerServices> Host;
  std::unique_ptr<TInstalledServices> Install;
  std::unique_ptr<TSourceIndexerEngine> Engine;
  QStringList Messages;
};

TEST_F(SourceIndexerScan, QueryTableOverAFixtureTree) {
  Dir.Write("get.pas", "unit U; procedure Get; // Setter\n");
  Dir.Write("sub/geta.inc", "GetA := 1;\n");
  Dir.Write("sub/deeper/getter.dpr", "x := Getter;\n");
  Dir.Write("set.int", "Set\n");
  Dir.Write("notes.txt", "Get GetA Getter Set\n");  // not an indexed extension
  Scan();
  EXPECT_EQ(Engine->ScanStatus(), ssReady);
  EXPECT_EQ(Engine->Index().FileCount(), 4);
  struct Case {
    const char* Text;
    TIdentifierMatchMode Mode;
    QStringList Expected;
  };
  // Results follow the order of the matching words, not of the files, and a file appears once, at
  // its first matching word. For "et" the words are Get, GetA, Getter, Set and Setter; get.pas is
  // listed for Get and not repeated for Setter.
  const Case cases[] = {
      {"Get", iimExact, {"get.pas"}},
      {"Get", iimStartsWidth, {"get.pas", "geta.inc", "getter.dpr"}},
      {"et", iimContains, {"get.pas", "geta.inc", "getter.dpr", "set.int"}},
      {"etter", iimEndsWith, {"getter.dpr", "get.pas"}},  // Getter, then Setter
      {"GETA", iimExact, {"geta.inc"}},
      {"1", iimExact, {"geta.inc"}},  // numbers are words too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    const auto entries = Engine->Search(QString::fromLatin1(c.Text), c.Mode);
    EXPECT_EQ(ResultNames(entries), c.Expected);
    // Every listed file expands to at least one matching line.
    for (const auto& entry : entries) EXPECT_GT(entry->Count(), 0) << entry->FileName().toStdString();
  }
}

TEST_F(SourceIndexerScan, PascalModeSkipsCommentsAndStrings) {
  Dir.Write("a.pas", "unit A; // InComment\nconst S = 'InString'; { Braced } x = Real1;\n");
  Engine->ScanOptions().SetLanguageMode(lanPascal);
  Scan();
  EXPECT_TRUE(Query("InComment", iimExact).isEmpty());
  EXPECT_TRUE(Query("InString", iimExact).isEmpty());
  EXPECT_EQ(Query("Real1", iimExact), QStringList{"a.pas"});
  const auto entries = Engine->Search("Real1", iimExact);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]->Language(), lanPascal);

  // The index built in Pascal mode lacks the words of the comment and the string, so a second scan
  // is needed before they can be found.
  Engine->ScanOptions().SetLanguageMode(lanUndefined);
  Scan();
  EXPECT_EQ(Query("InComment", iimExact), QStringList{"a.pas"});
  EXPECT_EQ(Query("InString", iimExact), QStringList{"a.pas"});
}

TEST_F(SourceIndexerScan, LargePlainTextIsIndexedInSlicesWithTheWordsOfTheWholeText) {
  // Plain text is indexed in slices of some 65,000 units that end after a line break. Lines of
  // every length, a line longer than a slice, numbers with and without digits after the dot at
  // line ends, lines ended by a carriage return alone, letters beyond ASCII: the index must
  // hold exactly the words that the tokenizer finds in the whole text.
  QString text;
  // Cases 4 to 6 fall to the default and add no line break, so their words run on into the next
  // line. The text is still far below 300,000 units when i reaches 5000, so the long line is
  // certain to be added.
  for (int i = 0; text.size() < 300000; ++i) {
    switch (i % 7) {
      case 0: text += QStringLiteral("alpha%1 beta_%2 12.5 7.\n").arg(i).arg(i % 13); break;
      case 1: text += QStringLiteral("\u00C4rger%1.x \u00DFe%1\r").arg(i); break;
      case 2: text += QString(i % 61, u' ') + QStringLiteral("w%1\r\n").arg(i); break;
      case 3: text += QStringLiteral(".5 3.14.15 x%1\n\n").arg(i); break;
      default: text += QStringLiteral("long%1 ").arg(i); break;
    }
    // 5000 % 7 is 2, so the text has just ended with a line break and the long line starts afresh.
    // The words one0 to one14999 with their blanks make 123,890 units without a break, nearly two
    // slices of 65,000.
    if (i == 5000) {
      for (int j = 0; j < 15000; ++j) text += QStringLiteral("one%1 ").arg(j);
      text += u'\n';
    }
  }
  Dir.Write("big.pas", text.toUtf8());
  // The sets below compare exact spellings, so the scan has to tell spellings apart too.
  Engine->ScanOptions().SetCaseSensitive(true);
  Scan();
  std::vector<TTextSpan> spans;
  // The reference comes from running the tokenizer once over the unsliced text. A span is a start
  // and a length in that text, and the set drops repeats such as beta_0 to beta_12, which come
  // back again and again.
  TPlainTextTokenizer::ScanWords(text, spans);
  QSet<QString> expected;
  for (const TTextSpan& span : spans) expected.insert(text.mid(span.Start, span.Length));
  QSet<QString> indexed;
  for (int i = 0; i < Engine->Index().WordCount(); ++i) indexed.insert(Engine->Index().Word(i).toString());
  // Guards against an empty pass: if the tokenizer found next to nothing, two nearly empty sets
  // would agree and prove little.
  EXPECT_GT(expected.size(), 20000);
  EXPECT_EQ(indexed.size(), expected.size());
  // Both differences are taken, so that a word cut in two at a slice border shows up as one
  // missing word and its pieces as extra ones. At most five of either are printed.
  const QStringList missing = (expected - indexed).values();
  const QStringList extra = (indexed - expected).values();
  EXPECT_TRUE(missing.isEmpty()) << missing.first(std::min<qsizetype>(5, missing.size())).join(u' ').toStdString();
  EXPECT_TRUE(extra.isEmpty()) << extra.first(std::min<qsizetype>(5, extra.size())).join(u' ').toStdString();
}

TEST_F(SourceIndexerScan, CaseSensitiveScanKeepsSpellingsApart) {
  Dir.Write("a.pas", "Foo\n");
  Dir.Write("b.pas", "FOO\n");
  Scan();
  // Sorted, because the order in which the two spellings come back is not what is tested here.
  EXPECT_EQ(Sorted(Query("foo", iimExact)), (QStringList{"a.pas", "b.pas"}));
  Engine->ScanOptions().SetCaseSensitive(true);
  Scan();
  EXPECT_TRUE(Query("foo", iimExact).isEmpty());
  EXPECT_EQ(Query("FOO", iimExact), QStringList{"b.pas"});
  EXPECT_TRUE(Engine->Search("FOO", iimExact)[0]->CaseSensitive());
}

// Refresh must refuse by throwing to its caller, before a scan begins. One engine serves the whole
// table, so a refusal must also leave it able to take the next Refresh.
TEST_F(SourceIndexerScan, RefusedFilters) {
  Dir.Write("a.pas", "x\n");
  struct Case {
    const char* FileType;
    const char* SearchPath;
    const char* Message;
  };
  const Case cases[] = {
      {"*.*", nullptr, "No (valid) file type mask defined"},
      {";", nullptr, "No (valid) file type mask defined"},
      {"", nullptr, "No (valid) file type mask defined"},
      {"*.pas", " ; ;", "Empty index scan filter - No files defined"},
      {"*.pas", "", "Empty index scan filter - No files defined"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.FileType);
    Engine->ScanOptions().SetFileType(QString::fromLatin1(c.FileType));
    // A null search path keeps the temporary folder, so that only the mask is at fault. An empty
    // string is a real value and replaces it.
    Engine->ScanOptions().SetSearchPath(c.SearchPath ? QString::fromLatin1(c.SearchPath) : Dir.Path());
    try {
      Engine->Refresh();
      // Reached only if Refresh returned normally; without this line a filter that was wrongly
      // accepted could go unnoticed.
      ADD_FAILURE() << "no exception";
    } catch (const EKvToolsException& e) {
      EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
    }
    EXPECT_EQ(Engine->ScanStatus(), ssEmpty);
    EXPECT_FALSE(Engine->Refreshing());
    EXPECT_FALSE(Engine->Scanning());
  }
}

TEST_F(SourceIndexerScan, MaskWithoutDotIndexesNothing) {
  Dir.Write("a.pas", "x\n");
  // "pas" counts as an extension, so Refresh does not refuse it as it does an empty mask. It lacks
  // the dot, however, and so does not match "a.pas": the scan runs to its end and finds nothing.
  Engine->ScanOptions().SetFileType("pas");
  Scan();
  EXPECT_EQ(Engine->ScanStatus(), ssReady);
  EXPECT_EQ(Engine->Index().FileCount(), 0);
  EXPECT_EQ(Engine->Index().WordCount(), 0);
}

TEST_F(SourceIndexerScan, ExcludedFolders) {
  Dir.Write("root.pas", "RootWord\n");
  Dir.Write("lib/libs.pas", "LibWord\n");
  Dir.Write("lib/deep/deep.pas", "DeepWord\n");
  Dir.Write("src/MyBackups/old/t.pas", "TestWord\n");
  Dir.Write("src/Latest/l.pas", "LatestWord\n");
  Dir.Write("other/o.pas", "OtherWord\n");
  struct Case {
    QString Excluded;
    QStringList Found;
  };
  // Turns the separators of the whole path into backslashes, not just the last one, so the entry
  // has to be normalised before it can match a folder.
  const QString windowsStyle = QString(Dir.Path() + "/lib\\").replace(u'/', u'\\');
  // The words are expected in alphabetical order, as the index hands them out. In "lib/deep;
  // other" the absolute entry removes DeepWord but leaves LibWord in the parent folder, while the
  // relative entry, with its leading blank ignored, removes OtherWord.
  const Case cases[] = {
      // A relative entry skips every folder whose lower-cased path holds it ('backup' skips
      // ".../MyBackups" and what is below it).
      {"backup", {"DeepWord", "LatestWord", "LibWord", "OtherWord", "RootWord"}},
      // An absolute entry (rooted, with or without trailing delimiter, any separator, any case)
      // skips that folder and its sub-folders.
      {Dir.Path() + "/lib/", {"LatestWord", "OtherWord", "RootWord", "TestWord"}},
      {windowsStyle, {"LatestWord", "OtherWord", "RootWord", "TestWord"}},
      {Dir.Path() + "/LIB", {"LatestWord", "OtherWord", "RootWord", "TestWord"}},
      {Dir.Path() + "/lib/deep; other", {"LatestWord", "LibWord", "RootWord", "TestWord"}},
      // The root folder itself is always walked.
      {Dir.Path(), {"DeepWord", "LatestWord", "LibWord", "OtherWord", "RootWord", "TestWord"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Excluded.toStdString());
    Engine->ScanOptions().SetExcludedPath(c.Excluded);
    Scan();
    QStringList found;
    for (int i = 0; i < Engine->Index().WordCount(); ++i)
      if (Engine->Index().Word(i).endsWith(u"Word")) found.append(Engine->Index().Word(i).toString());
    EXPECT_EQ(found, c.Found);
  }
}

TEST_F(SourceIndexerScan, WithoutSubFoldersOnlyTheRootFiles) {
  Dir.Write("root.pas", "RootWord\n");
  Dir.Write("sub/s.pas", "SubWord\n");
  // Sub-folders are included by default, so the option has to be switched off here.
  Engine->ScanOptions().SetIncludeSubDirs(false);
  Scan();
  EXPECT_EQ(Query("RootWord", iimExact), QStringList{"root.pas"});
  EXPECT_TRUE(Query("SubWord", iimExact).isEmpty());
}

TEST_F(SourceIndexerScan, SameFolderTwiceIsCountedTwiceAndIndexedOnce) {
  Dir.Write("a.pas", "Alpha\n");
  Dir.Write("b.pas", "Beta\n");
  // Three spellings of one folder: plain, with a trailing slash and with backslashes. Two files
  // met on three walks give the 6 in the progress text, while the index holds 2.
  Engine->ScanOptions().SetSearchPath(Dir.Path() + ";" + Dir.Path() + "/;" + QString(Dir.Path()).replace(u'/', u'\\'));
  Scan();
  EXPECT_EQ(Engine->Index().FileCount(), 2);
  EXPECT_EQ(Query("Alpha", iimExact), QStringList{"a.pas"});
  // The progress total counts every walk of the folder.
  ASSERT_FALSE(Messages.filter("Scanning file").isEmpty());
  EXPECT_TRUE(Messages.filter("Scanning file").first().startsWith("Scanning file 0 of 6 (")) << Messages.join('|').toStdString();
}

// Needs a file system that tells upper and lower case apart; otherwise the second Write would
// overwrite the first file.
TEST_F(SourceIndexerScan, NamesDifferingInCaseAreTwoFilesALinkIsTheSameFile) {
  Dir.Write("foo.pas", "Lower\n");
  Dir.Write("Foo.pas", "Upper\n");
  Dir.Write("real/r.pas", "Linked\n");
  ASSERT_TRUE(QFile::link(Dir.Path() + "/real/r.pas", Dir.Path() + "/alias.pas"));
  Scan();
  EXPECT_EQ(Query("Lower", iimExact), QStringList{"foo.pas"});
  EXPECT_EQ(Query("Upper", iimExact), QStringList{"Foo.pas"});
  // The name first reached (name order: "alias.pas" before the folder "real") is kept.
  EXPECT_EQ(Query("Linked", iimExact), QStringList{"alias.pas"});
  // foo.pas, Foo.pas and alias.pas; real/r.pas is the target of the link and adds no fourth entry.
  EXPECT_EQ(Engine->Index().FileCount(), 3);
}

TEST_F(SourceIndexerScan, AFolderReachedThroughALinkOrDotsIsIndexedOnce) {
  Dir.Write("real/r.pas", "InReal\n");
  Dir.Write("real/sub/s.pas", "InSub\n");
  Dir.Write("other/r.pas", "InOther\n");  // the same name in another folder: another file
  Dir.Write("z.pas", "InRoot\n");         // reached after the walk came back from the sub-folders
  ASSERT_TRUE(QFile::link(Dir.Path() + "/real", Dir.Path() + "/linked"));
  // The tree itself, then a second way into "real/sub" through "..".
  Engine->ScanOptions().SetSearchPath(Dir.Path() + ";" + Dir.Path() + "/real/sub/../sub");
  Scan();
  // Name order: "linked" comes before "real", so its names are the ones kept.
  QStringList files;
  // The extra 1 skips the separator after the root, leaving paths relative to it.
  for (const QString& file : Engine->Index().Files()) files.append(file.mid(Dir.Path().size() + 1));
  // Files are listed in the order they were reached, so z.pas follows the contents of the folders
  // named before it. Nothing appears under "real", because its files were already taken through
  // "linked".
  EXPECT_EQ(files, (QStringList{"linked/r.pas", "linked/sub/s.pas", "other/r.pas", "z.pas"}));
  EXPECT_EQ(Query("InReal", iimExact), QStringList{"r.pas"});
  EXPECT_EQ(Query("InOther", iimExact), QStringList{"r.pas"});
  EXPECT_EQ(Query("InSub", iimExact), QStringList{"s.pas"});
  EXPECT_EQ(Query("InRoot", iimExact), QStringList{"z.pas"});
}

TEST_F(SourceIndexerScan, UnreadableAndSpecialFilesBecomeErrors) {
  Dir.Write("good.pas", "Good\n");
  ASSERT_EQ(::mkfifo(QFile::encodeName(Dir.Path() + "/pipe.pas").constData(), 0600), 0);
  // The folder walk never reports the FIFO; as a project file it reaches the reader, which
  // must refuse it instead of blocking. A project file that vanished is dropped before the
  // scan; one already reached through the folder is not indexed again.
  Host->ProjectFileNames = {Dir.Path() + "/good.pas", Dir.Path() + "/missing.pas", Dir.Path() + "/pipe.pas"};
  Engine->ScanOptions().SetProjectFiles(ipfActiveProject);
  // An exception thrown while one file is read becomes that file's error entry, and the scan goes
  // on with the others.
  Host->BeforeRead = [](const QString& FileName) {
    if (FileName.endsWith("bad.pas")) throw EKvToolsException("cannot decode");
  };
  Dir.Write("bad.pas", "BadWord\n");
  Scan();
  EXPECT_EQ(Engine->ScanStatus(), ssReady);
  const QStringList errors = Engine->ScanErrors();
  // An ASSERT, because the next lines index the list. bad.pas comes first, as the folder walk
  // reaches it; pipe.pas follows from the project files.
  ASSERT_EQ(errors.size(), 2) << errors.join('|').toStdString();
  EXPECT_EQ(errors[0], Dir.Path() + "/bad.pas - cannot decode");
  EXPECT_TRUE(errors[1].startsWith(Dir.Path() + "/pipe.pas - ")) << errors[1].toStdString();
  EXPECT_TRUE(Query("BadWord", iimExact).isEmpty());
  EXPECT_EQ(Query("Good", iimExact), QStringList{"good.pas"});
  // good.pas, bad.pas and pipe.pas: a file that could not be read still counts, whereas
  // missing.pas never entered the scan.
  EXPECT_EQ(Engine->Index().FileCount(), 3);
}

TEST_F(SourceIndexerScan, ProjectFilesAndIDEFolders) {
  Dir.Write("root/r.pas", "RootWord\n");
  Dir.Write("ide/i.pas", "IdeWord\n");
  Dir.Write("ide/below/b.pas", "BelowWord\n");
  Dir.Write("elsewhere/p.dpr", "ProjectWord\n");
  Host->IDEFolders = {Dir.Path() + "/ide/"};
  Host->ProjectFileNames = {Dir.Path() + "/elsewhere/p.dpr"};
  Engine->ScanOptions().SetSearchPath(Dir.Path() + "/root");
  // An IDE folder is never excluded.
  Engine->ScanOptions().SetExcludedPath("ide");
  Engine->ScanOptions().SetIDEPaths(TIndexerIDEPaths{iipLibrary, iipProject, iipBrowsingPath});
  Engine->ScanOptions().SetProjectFiles(ipfProjectGroup);
  Scan();
  // The host must be asked for the complete set that was chosen, including the browsing path that
  // the end text leaves out.
  EXPECT_EQ(Host->AskedIDEPaths, (TIndexerIDEPaths{iipLibrary, iipProject, iipBrowsingPath}));
  EXPECT_EQ(Query("RootWord", iimExact), QStringList{"r.pas"});
  EXPECT_EQ(Query("IdeWord", iimExact), QStringList{"i.pas"});
  EXPECT_EQ(Query("ProjectWord", iimExact), QStringList{"p.dpr"});
  // An IDE folder contributes only its own files, even though sub-folders are switched on for the
  // search path.
  EXPECT_TRUE(Query("BelowWord", iimExact).isEmpty());
  // The end text names the chosen lists (Library, Project, All Projects; the browsing path
  // has no name) before the search path.
  const QRegularExpression end("^3 files, \\d+ words \\[Plain text\\] \\[Library,Project\\] (.*) \\(\\d+ ms\\)$");
  const auto m = end.match(Engine->MessageText());
  ASSERT_TRUE(m.hasMatch()) << Engine->MessageText().toStdString();
  // Only the search path is shown here; the IDE folder and the project file are represented by the
  // bracketed names alone.
  EXPECT_EQ(m.captured(1), Dir.Path() + "/root");
}

TEST_F(SourceIndexerScan, EndTextWithoutIDEFolders) {
  Dir.Write("a.pas", "one two\n");
  Dir.Write("b.pas", "two three\n");
  // Chosen IDE lists that give no folder are not named.
  Engine->ScanOptions().SetIDEPaths(TIndexerIDEPaths{iipLibrary});
  Engine->ScanOptions().SetLanguageMode(lanPascal);
  Scan();
  // The two blanks before the path are what remains when the bracketed IDE part is empty. The 3
  // words are one, two and three, with "two" counted once though both files hold it.
  const QRegularExpression end("^2 files, 3 words \\[Pascal\\]  (.*) \\(\\d+ ms\\)$");
  const auto m = end.match(Engine->MessageText());
  ASSERT_TRUE(m.hasMatch()) << Engine->MessageText().toStdString();
  EXPECT_EQ(m.captured(1), Dir.Path());
}

TEST_F(SourceIndexerScan, ProgressEveryTwentiethFile) {
  // Padding to two digits gives f00.pas to f44.pas.
  for (int i = 0; i < 45; ++i) Dir.Write(QStringLiteral("f%1.pas").arg(i, 2, 10, QChar(u'0')), "w\n");
  Scan();
  const QStringList progress = Messages.filter("Scanning file");
  ASSERT_FALSE(progress.isEmpty());
  for (const QString& text : progress) {
    const QRegularExpression re("^Scanning file (\\d+) of 45 \\((.*)\\)$");
    const auto m = re.match(text);
    ASSERT_TRUE(m.hasMatch()) << text.toStdString();
    // Possible numbers are 0, 20 and 40. The test asks for at least one message and checks those
    // that came, without requiring all three.
    EXPECT_EQ(m.captured(1).toInt() % 20, 0);
    EXPECT_TRUE(m.captured(2).startsWith(Dir.Path()));
  }
  // The 45 files hold the same single word, so the word count is 1.
  EXPECT_TRUE(Engine->MessageText().startsWith("45 files, 1 words"));
}

TEST_F(SourceIndexerScan, SingleOccurrenceReportOfTheCurrentModule) {
  Dir.Write("cur.pas", "Only1 Shared Only2\n");
  Dir.Write("other.pas", "Shared Else\n");
  Scan();
  // Without a current module there is nothing to report on, even though the index is filled.
  Host->CurModule.clear();
  EXPECT_TRUE(Engine->SingleOccurrenceReport().empty());
  // The module name differs in case from the indexed file and must still be matched to it.
  Host->CurModule = Dir.Path() + "/CUR.pas";
  const QString file = Dir.Path() + "/cur.pas";
  // Shared is left out because it occurs in both files, and Else because it belongs to other.pas.
  // The order is part of the expectation, and the path is spelled as indexed, not as the host gave
  // it.
  EXPECT_EQ(Engine->SingleOccurrenceReport(), (std::vector<QString>{"Only2  in  " + file, "Only1  in  " + file}));
}

TEST(SourceIndexerScanOptions, ExtensionsFromFileType) {
  TSourceIndexerScanOptions options;
  struct Case {
    const char* FileType;
    QStringList Extensions;
  };
  // Masks are split at semicolons and commas, blanks around them are dropped, and one leading
  // asterisk is removed, so "**.x" keeps its second. Empty parts, "*.*" and ".*" add nothing.
  // Quotes let a mask contain a blank, and "pas" stays without a dot.
  const Case cases[] = {
      {"*.pas;*.inc;*.int;*.dpr", {".pas", ".inc", ".int", ".dpr"}},
      {"*.*", {}},
      {";", {}},
      {"pas", {"pas"}},
      {" *.pas , *.PP;;*.*;.*", {".pas", ".PP"}},
      {"\"*.a b\";*.c", {".a b", ".c"}},
      {"**.x", {"*.x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.FileType);
    options.SetFileType(QString::fromLatin1(c.FileType));
    EXPECT_EQ(options.Extensions(), c.Extensions);
    EXPECT_EQ(options.HasExtensions(), !c.Extensions.isEmpty());
  }
  options.SetFileType("*.pas;*.Inc");
  // Extensions match regardless of case on both sides: ".PAS" fits "*.pas" and ".inc" fits
  // "*.Inc".
  EXPECT_TRUE(options.IsFileScanned("/x/A.PAS"));
  EXPECT_TRUE(options.IsFileScanned("/x/b.inc"));
  // Only the end of the file name counts, not a dot in a folder name, and only the last extension,
  // so "b.pas.bak" is a .bak file.
  EXPECT_FALSE(options.IsFileScanned("/x.pas/readme"));
  EXPECT_FALSE(options.IsFileScanned("/x/b.pas.bak"));
}

TEST(SourceIndexerScanOptions, DefaultsDelayRangeAndPublishedProperties) {
  TSourceIndexerScanOptions options;
  EXPECT_EQ(options.FileType(), "*.pas;*.inc;*.int;*.dpr");
  EXPECT_EQ(options.ScanDelay(), 10);
  EXPECT_TRUE(options.IncludeSubDirs());
  EXPECT_FALSE(options.AutoScan());
  // applicationDirPath() returns no trailing slash, so the default value adds one.
  EXPECT_EQ(options.SearchPath(), QCoreApplication::applicationDirPath() + "/");
  // The delay is clamped to 0 through 1000 instead of being rejected: -5 becomes 0 and 5000
  // becomes 1000.
  options.SetScanDelay(-5);
  EXPECT_EQ(options.ScanDelay(), 0);
  options.SetScanDelay(5000);
  EXPECT_EQ(options.ScanDelay(), 1000);

  QStringList names;
  const QMetaObject* meta = options.metaObject();
  // Starting at propertyOffset() skips properties inherited from base classes, such as objectName.
  // The rest come in declaration order, so renaming, adding or moving a property makes the
  // comparison fail.
  for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) names.append(meta->property(i).name());
  EXPECT_EQ(names, (QStringList{"AutoScan", "AutoScanWithDebugger", "CaseSensitive", "ExcludedPath", "FileType", "IDEPaths",
                                "IncludeSubDirs", "LanguageMode", "ProjectFiles", "ScanDelay", "SearchPath"}));
  // Written through the meta-object, as the settings store does.
  options.setProperty("FileType", QString("*.pp"));
  // The extensions must follow the new mask when it arrives by property name as well, not only
  // through a direct call of the setter.
  EXPECT_EQ(options.Extensions(), QStringList{".pp"});

  TSourceIndexerScanOptions copy;
  options.SetIDEPaths(TIndexerIDEPaths{iipAllProjects});
  options.SetExcludedPath("x");
  // Assign must carry over the derived extensions along with the plain values.
  copy.Assign(&options);
  EXPECT_EQ(copy.Extensions(), QStringList{".pp"});
  EXPECT_EQ(copy.IDEPaths(), TIndexerIDEPaths{iipAllProjects});
  EXPECT_EQ(copy.ExcludedPath(), "x");
  // 1000 is the clamped value set above; a copy that had kept its own default would show 10.
  EXPECT_EQ(copy.ScanDelay(), 1000);
}

}  // namespace
}  // namespace kyx
