// The layering of the libraries: the checker on sample texts, then the whole source tree
// against the table the build writes.
#include "Layering.h"
#include "support/BuildPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace kyx::test {
namespace {

// One row per layer in the form Parse reads; kyx_platform shows an empty dependency field. Two
// traits carry the cases below: kyx_moduleanalyzer lies inside the folder of kyx_ideexplorer
// without either depending on the other, and kyx_world may use widgets while kyx_engine above it
// may not.
const char* const SampleTable =
    "kyx_platform\tsrc/Platform\t\twidgets\n"
    "kyx_world\tsrc/World\tkyx_platform\twidgets\n"
    "kyx_engine\tsrc/Engine\tkyx_world\tnowidgets\n"
    "kyx_parser\tsrc/Parser\tkyx_engine\tnowidgets\n"
    "kyx_ideexplorer\tsrc/IDEExplorer\tkyx_parser\twidgets\n"
    "kyx_moduleanalyzer\tsrc/IDEExplorer/ModuleAnalyzer\tkyx_engine\tnowidgets\n"
    "Qvt_UDA\tprograms/Qvt_UDA\tkyx_parser\tnowidgets\n";

// A tree of sample files held in memory.
class TSampleTree {
public:
  void Add(const QString& Path, const QString& Text) { FFiles.insert(Path, Text); }
  // Both functions hold a pointer to this object, so it must stay alive and in place as long as a
  // checker uses them. Files added later are seen, unless the checker has already read that path.
  TSourceTree Tree() const {
    return {[this](const QString& Path) { return FFiles.contains(Path); },
            [this](const QString& Path) { return FFiles.value(Path); }};
  }

private:
  QHash<QString, QString> FFiles;
};

// kyx_parser names only kyx_engine; kyx_world and kyx_platform come in through the walk, one step
// each.
TEST(LayeringTable, ReachFollowsTheDependenciesWhateverTheirOrder) {
  TLayering layering;
  QString error;
  // An assertion, since the lines below dereference what Find returns.
  ASSERT_TRUE(layering.Parse(QString::fromLatin1(SampleTable), error)) << error.toStdString();
  const TLayer* parser = layering.Find(QStringLiteral("kyx_parser"));
  ASSERT_NE(parser, nullptr);
  // Reach returns sorted names, so a plain list comparison is enough.
  EXPECT_EQ(layering.Reach(*parser), (QStringList{QStringLiteral("kyx_engine"), QStringLiteral("kyx_parser"),
                                                  QStringLiteral("kyx_platform"), QStringLiteral("kyx_world")}));
  // Reach goes one way: kyx_world gets itself and kyx_platform, not the layers built on it.
  EXPECT_FALSE(layering.MayUse(*layering.Find(QStringLiteral("kyx_world")), *parser));
  // The deepest folder wins: the module analyzer is not part of the explorer's library.
  EXPECT_EQ(layering.LayerOf(QStringLiteral("src/IDEExplorer/ModuleAnalyzer/Map.cpp"))->Name,
            QStringLiteral("kyx_moduleanalyzer"));
  EXPECT_EQ(layering.LayerOf(QStringLiteral("src/IDEExplorer/Wizards.cpp"))->Name, QStringLiteral("kyx_ideexplorer"));
  // "src/EngineX" begins with "src/Engine" as text, but is another folder.
  EXPECT_EQ(layering.LayerOf(QStringLiteral("src/EngineX/A.cpp")), nullptr);
}

// The cases in turn: two fields instead of four, an unknown last word, a name given twice, and a
// dependency that no row declares.
TEST(LayeringTable, BadTablesAreRefused) {
  const struct {
    const char* Text;
    // A piece of the message; line numbers in it count from 1.
    const char* Error;
  } cases[] = {
      {"kyx_a\tsrc/A\n", "line 1 is malformed"},
      {"kyx_a\tsrc/A\t\tsometimes\n", "line 1 is malformed"},
      {"kyx_a\tsrc/A\t\twidgets\nkyx_a\tsrc/B\t\twidgets\n", "names kyx_a twice"},
      {"kyx_a\tsrc/A\tkyx_b\twidgets\n", "kyx_a depends on kyx_b, which the layering table does not declare"},
  };
  for (const auto& c : cases) {
    TLayering layering;
    QString error;
    EXPECT_FALSE(layering.Parse(QString::fromLatin1(c.Text), error)) << c.Text;
    EXPECT_TRUE(error.contains(QLatin1String(c.Error))) << error.toStdString();
  }
}

TEST(LayeringIncludes, CommentsHideIncludes) {
  const QList<TInclude> includes = ParseIncludes(QStringLiteral(
      "#include \"A.h\"\n"
      "  #  include <QString>  // text\n"
      "// #include <QWidget>\n"
      "/* #include <QDialog>\n"
      "#include <QLabel> */ #include \"B.h\"\n"
      "int x; /* c */ // #include \"C.h\"\n"));
  // Must hold before the entries are indexed.
  ASSERT_EQ(includes.size(), 3);
  EXPECT_EQ(includes[0].Name, QStringLiteral("A.h"));
  EXPECT_FALSE(includes[0].Angle);
  EXPECT_EQ(includes[1].Name, QStringLiteral("QString"));
  EXPECT_TRUE(includes[1].Angle);
  EXPECT_EQ(includes[1].Line, 2);
  EXPECT_EQ(includes[2].Name, QStringLiteral("B.h"));
  EXPECT_EQ(includes[2].Line, 5);
}

// Each case adds one file to a shared set of headers and checks that file alone. The chain to
// follow is src/World/Layouts.h, FormStates.h, QWidget: allowed within kyx_world, but an error
// once a file of kyx_engine includes Layouts.h.
TEST(LayeringCheck, SampleTexts) {
  TSampleTree files;
  files.Add(QStringLiteral("src/Platform/Rtl/SysUtils.h"), QStringLiteral("#include <QString>\n"));
  files.Add(QStringLiteral("src/World/Strings.h"), QStringLiteral("#include \"Platform/Rtl/SysUtils.h\"\n"));
  files.Add(QStringLiteral("src/World/FormStates.h"), QStringLiteral("#include <QString>\n#include <QWidget>\n"));
  files.Add(QStringLiteral("src/World/Layouts.h"), QStringLiteral("#include \"FormStates.h\"\n"));
  files.Add(QStringLiteral("src/Engine/Tokens.h"), QStringLiteral("#include \"World/Strings.h\"\n"));
  // Empty text is enough where a header only has to exist for an include to resolve to it.
  files.Add(QStringLiteral("src/Engine/Local.h"), QString());
  files.Add(QStringLiteral("src/Parser/Explorer.h"), QStringLiteral("#include \"Engine/Tokens.h\"\n"));
  files.Add(QStringLiteral("src/IDEExplorer/Frame.h"), QString());
  files.Add(QStringLiteral("src/IDEExplorer/ModuleAnalyzer/Engine.h"), QString());

  // In B.cpp, KyxVersion.h and moc_B.cpp are not in the sample tree, which stands for generated
  // files and must give no message. N.cpp has no text at all, because its message comes from the
  // path alone.
  const struct {
    const char* File;
    const char* Text;
    const char* Expected;  // a piece of the one message, or empty when the file is sound
  } cases[] = {
      {"src/Engine/A.cpp", "#include \"World/Strings.h\"\n#include <QString>\n#include <vector>\n", ""},
      {"src/Engine/B.cpp", "#include \"Local.h\"\n#include \"KyxVersion.h\"\n#include \"moc_B.cpp\"\n", ""},
      {"src/World/C.cpp", "#include <QWidget>\n#include \"FormStates.h\"\n", ""},
      {"src/Parser/D.cpp", "#include \"Engine/Tokens.h\"\n", ""},
      {"src/IDEExplorer/E.cpp", "#include \"Parser/Explorer.h\"\n#include <QtWidgets/QTreeView>\n", ""},
      // A header of a library above its own.
      {"src/Engine/F.cpp", "#include <QString>\n\n#include \"Parser/Explorer.h\"\n",
       "src/Engine/F.cpp:3: includes \"Parser/Explorer.h\" of kyx_parser (src/Parser); rule: kyx_engine may "
       "include only kyx_engine, kyx_platform, kyx_world"},
      {"src/Platform/G.cpp", "#include \"World/Strings.h\"\n",
       "src/Platform/G.cpp:1: includes \"World/Strings.h\" of kyx_world (src/World); rule: kyx_platform may "
       "include only kyx_platform"},
      // The explorer's folder holds another library: its headers are not the sub-library's.
      {"src/IDEExplorer/ModuleAnalyzer/H.cpp", "#include \"../Frame.h\"\n",
       "includes \"../Frame.h\" of kyx_ideexplorer (src/IDEExplorer); rule: kyx_moduleanalyzer may include only"},
      {"src/IDEExplorer/ModuleAnalyzer/H2.cpp", "#include \"Engine.h\"\n#include \"Engine/Tokens.h\"\n", ""},
      // Widget headers in widget-free code, directly and through a header of the tree.
      {"src/Parser/I.cpp", "#include <QWidget>\n",
       "src/Parser/I.cpp:1: includes <QWidget>, a Qt Widgets header; rule: kyx_parser (src/Parser) must stay free "
       "of Qt Widgets"},
      {"src/Parser/J.cpp", "#include <QtWidgets/QApplication>\n", "a Qt Widgets header; rule: kyx_parser"},
      {"src/Engine/K.cpp", "#include \"World/Layouts.h\"\n",
       "src/Engine/K.cpp:1: includes \"World/Layouts.h\", which brings in a Qt Widgets header "
       "(src/World/Layouts.h:1 includes \"FormStates.h\", src/World/FormStates.h:2 includes <QWidget>); "
       "rule: kyx_engine (src/Engine) must stay free of Qt Widgets"},
      {"programs/Qvt_UDA/L.cpp", "#include <QApplication>\n", "rule: Qvt_UDA (programs/Qvt_UDA) must stay free"},
      {"src/Engine/M.cpp", "// #include <QWidget>\n/* #include \"Parser/Explorer.h\" */\n", ""},
      // A folder nobody declared.
      {"src/Stray/N.cpp", "", "src/Stray/N.cpp: belongs to no library or program of the layering table"},
  };

  // Shared by all cases, as checkers only read it; it is declared outside the loop because each
  // checker keeps a reference to it.
  TLayering layering;
  QString error;
  ASSERT_TRUE(layering.Parse(QString::fromLatin1(SampleTable), error)) << error.toStdString();
  // Stands for the listing of Qt's folder. The case with <QtWidgets/QTreeView> does not need its
  // entry, since the folder prefix alone marks a widget header.
  const QSet<QString> widgetHeaders{QStringLiteral("QWidget"), QStringLiteral("QApplication"),
                                    QStringLiteral("QTreeView"), QStringLiteral("qwidget.h")};
  for (const auto& c : cases) {
    // A copy for each case, so that no case sees the file of another. It is declared before the
    // checker, which reads through it.
    TSampleTree tree = files;
    tree.Add(QString::fromLatin1(c.File), QString::fromLatin1(c.Text));
    TLayeringChecker checker(layering, widgetHeaders, tree.Tree());
    const QStringList messages = checker.CheckFile(QString::fromLatin1(c.File));
    if (*c.Expected == '\0') {
      EXPECT_TRUE(messages.isEmpty()) << c.File << ": " << messages.join(QLatin1Char('\n')).toStdString();
    } else {
      // Exactly one message: a second would mean that an include was reported twice or that
      // another rule fired as well. The assertion also guards the index below.
      ASSERT_EQ(messages.size(), 1) << c.File << ": " << messages.join(QLatin1Char('\n')).toStdString();
      EXPECT_TRUE(messages[0].contains(QLatin1String(c.Expected))) << messages[0].toStdString();
    }
  }
}

// A file that cannot be opened gives an empty text, the same as an empty file, so callers that
// need the difference must check for it.
QString ReadText(const QString& Path) {
  QFile file(Path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

// Runs the checker over the real files with the table from the build. The checks before the walk
// make sure that its inputs are there, since an empty table or header list could otherwise hide
// what the test looks for.
TEST(LayeringCheck, TheSourceTreeKeepsItsLayers) {
  const QString sourceDir = QString::fromUtf8(test::paths::SourceDir);
  TLayering layering;
  QString error;
  const QString table = ReadText(QString::fromUtf8(test::paths::LayeringTable));
  // Parse accepts an empty text and declares no layers, so a missing table has to be caught here.
  ASSERT_FALSE(table.isEmpty()) << "no layering table at " << test::paths::LayeringTable;
  ASSERT_TRUE(layering.Parse(table, error)) << error.toStdString();
  // These names must exist before the next loop dereferences them.
  for (const char* name : {"kyx_platform", "kyx_world", "kyx_engine", "kyx_parser", "kyx_caches", "kyx_unitdeps",
                           "Qvt_UDA", "KyxStrScan"})
    ASSERT_NE(layering.Find(QLatin1String(name)), nullptr) << name;
  // The widget rule applies only to layers marked in the table. If a mark were lost, the checker
  // would stay silent about that library, so the marks are tested themselves.
  for (const char* name : {"kyx_engine", "kyx_parser", "kyx_caches", "kyx_unitdeps", "kyx_optionsmodel", "Qvt_UDA",
                           "KyxStrScan"})
    EXPECT_TRUE(layering.Find(QLatin1String(name))->NoWidgets) << name << " must be marked NO_WIDGETS";

  QSet<QString> widgetHeaders;
  const QDir widgetsDir(QString::fromUtf8(test::paths::QtWidgetsIncludeDir));
  for (const QString& name : widgetsDir.entryList(QDir::Files)) widgetHeaders.insert(name);
  // Listing a folder that does not exist gives an empty list; without this check <QWidget> would
  // then pass as an ordinary header.
  ASSERT_TRUE(widgetHeaders.contains(QStringLiteral("QWidget"))) << "no Qt Widgets headers in " << test::paths::QtWidgetsIncludeDir;

  // Both functions capture sourceDir by reference, which lives to the end of the test. isFile
  // keeps a folder from passing as a header.
  const TSourceTree tree{[&](const QString& Path) { return QFileInfo(sourceDir + QLatin1Char('/') + Path).isFile(); },
                         [&](const QString& Path) { return ReadText(sourceDir + QLatin1Char('/') + Path); }};
  // One checker for the whole tree, so that a header included by many files is read and followed
  // once.
  TLayeringChecker checker(layering, widgetHeaders, tree);
  // Every file of src/ and programs/, and of every program declared elsewhere (the console tools).
  QStringList folders{QStringLiteral("src"), QStringLiteral("programs")};
  // Folders below src/ and programs/ are left out because the walk is recursive and would check
  // their files twice.
  for (const TLayer& layer : layering.Layers())
    if (!layer.Folder.startsWith(QLatin1String("src/")) && !layer.Folder.startsWith(QLatin1String("programs/")))
      folders.append(layer.Folder);
  QStringList messages;
  int checked = 0;
  for (const QString& folder : folders) {
    QDirIterator it(sourceDir + QLatin1Char('/') + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      // The table's folders are relative to the source tree, and LayerOf compares from the start
      // of the path, so an absolute path would belong to no layer.
      const QString relative = QDir(sourceDir).relativeFilePath(it.next());
      messages += checker.CheckFile(relative);
      ++checked;
    }
  }
  // Without a lower bound, a wrong source folder would yield no files, hence no messages, and the
  // test would pass.
  EXPECT_GT(checked, 200);
  // Messages are gathered over the whole walk, so one run lists every broken include found.
  EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace kyx::test
