// The reserved-word formatter over every unit of the Free Pascal and Lazarus sources: the
// result differs from the text in letter case only, and formatting it again changes nothing.
#include "Engine/SourceLanguages.h"
#include "Parser/DelphiExplorerOptions.h"
#include "Wizards/SampleWizards.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <iostream>

namespace kyx {
namespace {

const char* const CorpusRoots[] = {"/usr/share/fpcsrc/3.2.2", "/usr/lib/lazarus/2.2.6"};

QStringList CorpusUnits() {
  QStringList files;
  for (const char* root : CorpusRoots) {
    QDirIterator it(QString::fromUtf8(root), {QStringLiteral("*.pas"), QStringLiteral("*.pp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
  }
  std::sort(files.begin(), files.end());
  return files;
}

class TextWizardsCorpus : public ::testing::Test {
protected:
  // The Pascal language with its reserved words, as the parser's start-up gives them.
  void SetUp() override {
    InitializeSourceLanguages();
    InitLanguageReservedWords();
  }
  void TearDown() override { FinalizeSourceLanguages(); }
};

TEST_F(TextWizardsCorpus, FormattingReservedWordsChangesOnlyTheirCaseAndIsStable) {
  const QStringList files = CorpusUnits();
  if (files.isEmpty()) GTEST_SKIP() << "no Free Pascal or Lazarus sources";
  const TReservedWordStyle styles[] = {rwsLower, rwsUpper, rwsFirstCapital};
  QElapsedTimer timer;
  timer.start();
  int changedFiles = 0;
  int failures = 0;
  for (qsizetype i = 0; i < files.size(); ++i) {
    QFile file(files[i]);
    if (!file.open(QIODevice::ReadOnly)) continue;
    // Latin-1 maps every byte to one character, so the text comes back exactly.
    const QString text = QString::fromLatin1(file.readAll());
    const TReservedWordStyle style = styles[i % 3];
    const QString once = TFormatReservedWordsWizard::FormatReservedWords(text, style);
    if (once != text) ++changedFiles;
    const bool sameText = once.size() == text.size() && once.compare(text, Qt::CaseInsensitive) == 0;
    const bool stable = TFormatReservedWordsWizard::FormatReservedWords(once, style) == once;
    if (!sameText || !stable) {
      ADD_FAILURE() << files[i].toStdString() << (sameText ? "" : ": changed more than letter case")
                    << (stable ? "" : ": a second run changed it");
      if (++failures >= 20) break;
    }
  }
  std::cout << "[ corpus ] " << files.size() << " units formatted in " << timer.elapsed() / 1000.0 << " s\n";
  EXPECT_GT(changedFiles, 0);
}

}  // namespace
}  // namespace kyx
