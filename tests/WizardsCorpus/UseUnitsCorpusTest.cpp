// The use-unit dialog's list over the Lazarus component library: every unit of the folder once,
// named after its file, without the include files and the files of the sub-folders; in the
// open-unit mode the include folder's files by their names.
#include "Wizards/UseUnitsModel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace kyx {
namespace {

const QString LclFolder = QStringLiteral("/usr/lib/lazarus/2.2.6/lcl");

QStringList FilesOf(const QString& Folder, const QStringList& Patterns) {
  QStringList files;
  for (const QFileInfo& info : QDir(Folder).entryInfoList(Patterns, QDir::Files, QDir::Name)) files << info.fileName();
  return files;
}

TEST(UseUnitsCorpus, TheLazarusLibraryFolderListsEachUnitOnceWithItsFile) {
  const QStringList sources = FilesOf(LclFolder, {QStringLiteral("*.pas"), QStringLiteral("*.PAS")});
  if (sources.isEmpty()) GTEST_SKIP() << "no Lazarus sources";
  TUseUnitsModel model;
  // The module being edited is one of the folder's units.
  model.SetCurrentModuleName(LclFolder + QLatin1Char('/') + sources.first());
  model.Clear();
  model.ScanFolder(LclFolder);
  model.ScanFolder(LclFolder + QStringLiteral("/"));  // the same folder again adds nothing
  model.Sort();
  ASSERT_EQ(model.Count(), sources.size() - 1);
  EXPECT_EQ(model.IndexOf(QFileInfo(sources.first()).completeBaseName()), -1);
  QSet<QString> keys;
  for (int i = 0; i < model.Count(); ++i) {
    const TUseUnit& unit = model.Unit(i);
    EXPECT_TRUE(QFileInfo(unit.FileName).isFile()) << unit.FileName.toStdString();
    EXPECT_EQ(QFileInfo(unit.FileName).completeBaseName(), unit.Name);
    EXPECT_EQ(QFileInfo(unit.FileName).absolutePath(), LclFolder);
    EXPECT_FALSE(keys.contains(unit.Key)) << unit.Name.toStdString();
    keys.insert(unit.Key);
    if (i > 0) {
      EXPECT_LE(model.Unit(i - 1).Name.compare(unit.Name, Qt::CaseInsensitive), 0);
    }
  }
  // A typed part of a name finds it and completes it.
  const TUseUnitsFilter filter = model.Filter(QStringLiteral("lclint"), 't');
  ASSERT_GE(filter.Selected, 0);
  EXPECT_TRUE(model.Unit(filter.Matches[filter.Selected]).Name.startsWith(QStringLiteral("lclint"), Qt::CaseInsensitive));
}

TEST(UseUnitsCorpus, OpenUnitModeListsTheIncludeFilesByName) {
  const QString folder = LclFolder + QStringLiteral("/include");
  const QStringList includes = FilesOf(folder, {QStringLiteral("*.inc")});
  if (includes.isEmpty()) GTEST_SKIP() << "no Lazarus sources";
  TUseUnitsModel model(true);
  model.Clear();
  model.ScanFolder(folder);
  model.Sort();
  QStringList names;
  for (int i = 0; i < model.Count(); ++i) names << model.Unit(i).Name;
  QStringList expected = FilesOf(folder, {QStringLiteral("*.inc"), QStringLiteral("*.pas")});
  std::sort(expected.begin(), expected.end(), [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
  EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace kyx
