// The source indexer over the Free Pascal sources: for random words and every query mode the
// files listed are exactly those a brute-force scan of every file finds with the same
// tokenizer, and every listed file expands to at least one matching line.
#include "IDEExplorer/SourceIndexer/SourceIndexerEngine.h"

#include "Engine/Tokenizers.h"
#include "Platform/Rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QHash>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <random>
#include <set>

namespace kyx {
namespace {

const QString CorpusRoot = QStringLiteral("/usr/share/fpcsrc/3.2.2");

// Every distinct word (folded) of the corpus with its first spelling and its files.
struct TBruteForce {
  std::vector<QString> Spellings;
  std::vector<std::vector<int32_t>> Files;
  QHash<QString, int> ByKey;

  void Add(QStringView Word, int32_t File) {
    const QString key = Word.toString().toCaseFolded();
    auto it = ByKey.find(key);
    int id = 0;
    if (it == ByKey.end()) {
      id = static_cast<int>(Spellings.size());
      ByKey.insert(key, id);
      Spellings.push_back(Word.toString());
      Files.emplace_back();
    } else {
      id = it.value();
    }
    if (Files[id].empty() || Files[id].back() != File) Files[id].push_back(File);
  }

  std::set<int32_t> Query(QStringView S, TIdentifierMatchMode Mode) const {
    std::set<int32_t> result;
    for (size_t i = 0; i < Spellings.size(); ++i) {
      int offset = 0;
      bool match = false;
      switch (Mode) {
        case iimExact: match = IdentMatchesExact(Spellings[i], S, false); break;
        case iimStartsWidth: match = IdentMatchesStart(Spellings[i], S, false); break;
        case iimContains: match = IdentMatchesContains(Spellings[i], S, false, offset); break;
        case iimEndsWith: match = IdentMatchesEnd(Spellings[i], S, false); break;
      }
      if (match) result.insert(Files[i].begin(), Files[i].end());
    }
    return result;
  }
};

TEST(SourceIndexerCorpus, QueriesEqualABruteForceScan) {
  if (!QDir(CorpusRoot).exists()) GTEST_SKIP() << "Free Pascal sources not installed";
  TSourceIndexerEngine engine;
  engine.ScanOptions().SetSearchPath(CorpusRoot);
  engine.Refresh();
  QDeadlineTimer deadline(1800 * 1000);
  while (engine.Refreshing() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(5);
  }
  ASSERT_EQ(engine.ScanStatus(), ssReady);
  std::printf("scan: %s\n", qPrintable(engine.MessageText()));
  QElapsedTimer phase;
  phase.start();
  const TSourceIndex& index = engine.Index();
  EXPECT_TRUE(engine.ScanErrors().isEmpty()) << engine.ScanErrors().join('\n').toStdString();
  ASSERT_GT(index.FileCount(), 1000);

  // Every indexed file, found by a walk of our own.
  std::set<QString> indexed(index.Files().begin(), index.Files().end());
  QDirIterator walk(CorpusRoot, QDir::Files, QDirIterator::Subdirectories);
  while (walk.hasNext()) {
    const QString file = walk.next();
    if (engine.ScanOptions().IsFileScanned(file)) {
      EXPECT_TRUE(indexed.count(file)) << file.toStdString();
    }
  }

  TBruteForce brute;
  TNullIndexerServices disk;
  for (int32_t file = 0; file < index.FileCount(); ++file) {
    QString code;
    disk.GetFileCode(index.FileName(file), code);
    const auto tokenizer = CreateIdentifierSearchTokenizer(lanUndefined, code);
    for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken())
      if (kind == tkIdent || kind == tkNumber) brute.Add(tokenizer->TokenView(), file);
  }
  ASSERT_EQ(static_cast<int>(brute.Spellings.size()), index.WordCount());
  std::printf("brute-force scan: %lld ms\n", static_cast<long long>(phase.restart()));

  std::mt19937 random(55);
  std::uniform_int_distribution<size_t> pick(0, brute.Spellings.size() - 1);
  for (int n = 0; n < 500; ++n) {
    const QString word = brute.Spellings[pick(random)];
    const qsizetype part = std::min<qsizetype>(3, word.size());
    const std::pair<QString, TIdentifierMatchMode> queries[] = {
        {word, iimExact},
        {word.left(std::max<qsizetype>(1, word.size() / 2)), iimStartsWidth},
        {word.mid((word.size() - part) / 2, part), iimContains},
        {word.right(part), iimEndsWith},
    };
    for (const auto& [text, mode] : queries) {
      SCOPED_TRACE(text.toStdString() + " mode " + std::to_string(mode));
      const std::vector<int32_t> files = index.QueryFiles(text, mode);
      const std::set<int32_t> got(files.begin(), files.end());
      ASSERT_EQ(got.size(), files.size()) << "a file listed twice";
      ASSERT_EQ(got, brute.Query(text, mode));
      // The entries; the first few of ordinary size expanded (the multi-megabyte generated
      // tables would make this test as slow as a second scan).
      const auto entries = engine.Search(text, mode);
      ASSERT_EQ(entries.size(), files.size());
      int expanded = 0;
      for (size_t i = 0; i < entries.size() && expanded < 3; ++i) {
        if (QFileInfo(entries[i]->FileName()).size() > 256 * 1024) continue;
        ++expanded;
        EXPECT_GT(entries[i]->Count(), 0) << entries[i]->FileName().toStdString();
      }
    }
  }
  std::printf("queries: %lld ms\n", static_cast<long long>(phase.restart()));
}

}  // namespace
}  // namespace kyx
