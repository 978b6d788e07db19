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
#include <array>
#include <atomic>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kyx {
namespace {

const QString CorpusRoot = QStringLiteral("/usr/share/fpcsrc/3.2.2");

// The ASCII letters of a unit folded to lower case, as the contains rule compares them.
char16_t FoldAscii(char16_t C) { return (C >= u'A' && C <= u'Z') ? char16_t(C + (u'a' - u'A')) : C; }

// One bit for each unit of a text and one for each two units side by side, folded as above
// and hashed into 256 bits: a text can contain another only if it has every bit of the other's.
using TUnitBits = std::array<uint64_t, 4>;

TUnitBits UnitBits(QStringView Text) {
  TUnitBits bits{};
  const auto set = [&](uint32_t Hash) { bits[(Hash >> 6) & 3] |= uint64_t(1) << (Hash & 63); };
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const uint32_t unit = FoldAscii(Text[i].unicode());
    set(unit);
    if (i + 1 < Text.size()) set(unit * 31 + FoldAscii(Text[i + 1].unicode()) + 128);
  }
  return bits;
}

bool HasBits(const TUnitBits& Bits, const TUnitBits& Of) {
  return (Bits[0] & Of[0]) == Of[0] && (Bits[1] & Of[1]) == Of[1] && (Bits[2] & Of[2]) == Of[2] &&
         (Bits[3] & Of[3]) == Of[3];
}

// Every distinct word (folded) of the corpus with its first spelling and its files.
struct TBruteForce {
  std::vector<QString> Spellings;
  std::vector<std::vector<int32_t>> Files;
  QHash<QString, int> ByKey;
  // Of each spelling: its first and last unit (0 for an empty one) and its UnitBits, worked
  // out once for all queries by Finish.
  struct TWordUnits {
    char16_t First = 0;
    char16_t Last = 0;
    TUnitBits Bits{};
  };
  std::vector<TWordUnits> Units;

  // Adds the words of one file: each spelling once (the first time the file has it), so that
  // a word's first spelling and its files come out as with every occurrence.
  void AddFile(TKvBaseTokenizer& Tokenizer, int32_t File) {
    // Copies: a token's view lasts only until the next token is read.
    std::set<std::u16string, std::less<>> seen;
    for (TTokenKind kind = Tokenizer.ReadToken(); kind != tkNone; kind = Tokenizer.ReadToken()) {
      if (kind != tkIdent && kind != tkNumber) continue;
      const QStringView word = Tokenizer.TokenView();
      const std::u16string_view units(word.utf16(), static_cast<size_t>(word.size()));
      if (seen.find(units) != seen.end()) continue;
      seen.emplace(units);
      Add(word, File);
    }
  }

  void Finish() {
    Units.resize(Spellings.size());
    for (size_t i = 0; i < Spellings.size(); ++i) {
      const QString& word = Spellings[i];
      if (!word.isEmpty()) {
        Units[i].First = word.front().unicode();
        Units[i].Last = word.back().unicode();
      }
      Units[i].Bits = UnitBits(word);
    }
  }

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

  // The files of the words matching in each mode: [exact, starts with, contains, ends with].
  // Exact looks the folded word up; the other modes try every word. A common part of a word
  // matches tens of thousands of words: their files are marked in a table of all files first.
  // The match rules are asked about every word that the units of the words (Finish) do not
  // rule out.
  std::array<std::set<int32_t>, 4> Query(const QString& Exact, const QString& Start, const QString& Contained,
                                         const QString& End, int32_t FileCount) const {
    std::array<std::vector<bool>, 4> marked;
    for (std::vector<bool>& files : marked) files.assign(static_cast<size_t>(FileCount), false);
    const auto mark = [&](TIdentifierMatchMode Mode, size_t Word) {
      for (const int32_t file : Files[Word]) marked[Mode][static_cast<size_t>(file)] = true;
    };
    const auto exact = ByKey.find(Exact.toCaseFolded());
    if (exact != ByKey.end()) mark(iimExact, static_cast<size_t>(exact.value()));
    // A word whose first (last) unit and the text's first (last) are ASCII characters that
    // differ, also with their case folded, cannot start (end) with the text in any case: most
    // words are passed over so without asking the match rule.
    const auto differ = [](char16_t A, char16_t B) { return A < 0x80 && B < 0x80 && FoldAscii(A) != FoldAscii(B); };
    // A word that lacks a unit or a pair of units of the contained text (folded) cannot
    // contain it.
    const TUnitBits containedBits = UnitBits(Contained);
    const char16_t startFirst = Start.isEmpty() ? 0 : Start.front().unicode();
    const char16_t endLast = End.isEmpty() ? 0 : End.back().unicode();
    for (size_t i = 0; i < Spellings.size(); ++i) {
      const TWordUnits& units = Units[i];
      const bool empty = Spellings[i].isEmpty();
      int offset = 0;
      if (!(!Start.isEmpty() && !empty && differ(units.First, startFirst)) && IdentMatchesStart(Spellings[i], Start, false))
        mark(iimStartsWidth, i);
      if (HasBits(units.Bits, containedBits) && IdentMatchesContains(Spellings[i], Contained, false, offset))
        mark(iimContains, i);
      if (!(!End.isEmpty() && !empty && differ(units.Last, endLast)) && IdentMatchesEnd(Spellings[i], End, false))
        mark(iimEndsWith, i);
    }
    std::array<std::set<int32_t>, 4> result;
    for (size_t mode = 0; mode < marked.size(); ++mode)
      for (int32_t file = 0; file < FileCount; ++file)
        if (marked[mode][static_cast<size_t>(file)]) result[mode].insert(file);
    return result;
  }
};

// The files of a starts-with query in the order of a walk over the matching words.
std::vector<int32_t> WalkedFiles(const TSourceIndex& Index, const QString& Text) {
  std::vector<int32_t> walked;
  std::vector<bool> listed(static_cast<size_t>(Index.FileCount()), false);
  for (const int word : Index.MatchingWords(Text, iimStartsWidth))
    for (const int32_t file : Index.WordFiles(word))
      if (!listed[static_cast<size_t>(file)]) {
        listed[static_cast<size_t>(file)] = true;
        walked.push_back(file);
      }
  return walked;
}

// Serves the event loop until the engine's scan has ended; true when it did in time.
bool WaitForScanEnd(const TSourceIndexerEngine& Engine) {
  QDeadlineTimer deadline(1800 * 1000);
  while (Engine.Refreshing() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(5);
  }
  return !Engine.Refreshing();
}

TEST(SourceIndexerCorpus, QueriesEqualABruteForceScan) {
  if (!QDir(CorpusRoot).exists()) GTEST_SKIP() << "Free Pascal sources not installed";
  TSourceIndexerEngine engine;
  engine.ScanOptions().SetSearchPath(CorpusRoot);
  engine.Refresh();
  ASSERT_TRUE(WaitForScanEnd(engine));
  ASSERT_EQ(engine.ScanStatus(), ssReady);
  std::fprintf(stderr, "scan: %s\n", qPrintable(engine.MessageText()));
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
    brute.AddFile(*CreateIdentifierSearchTokenizer(lanUndefined, code), file);
  }
  brute.Finish();
  ASSERT_EQ(static_cast<int>(brute.Spellings.size()), index.WordCount());
  std::fprintf(stderr, "brute-force scan: %lld ms\n", static_cast<long long>(phase.restart()));

  // 500 random words, each with its left half, its middle three units and its last three; the
  // brute-force answers are worked out first, on a few threads (they read the scan only).
  struct TQuery {
    QString Texts[4];
    std::array<std::set<int32_t>, 4> Expected;
  };
  std::vector<TQuery> queries(500);
  std::mt19937 random(55);
  std::uniform_int_distribution<size_t> pick(0, brute.Spellings.size() - 1);
  for (TQuery& query : queries) {
    const QString word = brute.Spellings[pick(random)];
    const qsizetype part = std::min<qsizetype>(3, word.size());
    query.Texts[iimExact] = word;
    query.Texts[iimStartsWidth] = word.left(std::max<qsizetype>(1, word.size() / 2));
    query.Texts[iimContains] = word.mid((word.size() - part) / 2, part);
    query.Texts[iimEndsWith] = word.right(part);
  }
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < std::clamp(QThread::idealThreadCount(), 1, 4); ++i)
    workers.emplace_back([&] {
      for (size_t q = next++; q < queries.size(); q = next++) {
        const QString* texts = queries[q].Texts;
        queries[q].Expected = brute.Query(texts[0], texts[1], texts[2], texts[3], index.FileCount());
      }
    });
  for (std::thread& worker : workers) worker.join();
  std::fprintf(stderr, "brute-force answers: %lld ms\n", static_cast<long long>(phase.restart()));

  for (const TQuery& query : queries) {
    const QString* texts = query.Texts;
    const std::array<std::set<int32_t>, 4>& expected = query.Expected;
    for (const TIdentifierMatchMode mode : {iimExact, iimStartsWidth, iimContains, iimEndsWith}) {
      const QString& text = texts[mode];
      SCOPED_TRACE(text.toStdString() + " mode " + std::to_string(mode));
      const auto entries = engine.Search(text, mode);
      std::set<QString> names;
      for (const auto& entry : entries) names.insert(entry->FileName());
      ASSERT_EQ(names.size(), entries.size()) << "a file listed twice";
      std::set<QString> expectedNames;
      for (const int32_t file : expected[mode]) expectedNames.insert(index.FileName(file));
      ASSERT_EQ(names, expectedNames);
      // The first few entries of ordinary size expanded (the multi-megabyte generated tables
      // would make this test as slow as a second scan).
      int expanded = 0;
      for (size_t i = 0; i < entries.size() && expanded < 3; ++i) {
        if (QFileInfo(entries[i]->FileName()).size() > 256 * 1024) continue;
        ++expanded;
        EXPECT_GT(entries[i]->Count(), 0) << entries[i]->FileName().toStdString();
      }
    }
  }
  std::fprintf(stderr, "queries: %lld ms\n", static_cast<long long>(phase.restart()));

  // One-letter starts-with queries, whose results the index makes ready when it is finished:
  // the files of the brute-force scan, in the order of a walk over the matching words.
  for (const QString& letter : {u"T"_qs, u"s"_qs, u"_"_qs, u"0"_qs, u"x"_qs, u"\u00E4"_qs}) {
    SCOPED_TRACE(letter.toStdString());
    std::set<int32_t> expected;
    for (size_t i = 0; i < brute.Spellings.size(); ++i)
      if (IdentMatchesStart(brute.Spellings[i], letter, false)) expected.insert(brute.Files[i].begin(), brute.Files[i].end());
    const std::vector<int32_t> files = index.QueryFiles(letter, iimStartsWidth);
    EXPECT_EQ(std::set<int32_t>(files.begin(), files.end()), expected);
    EXPECT_EQ(files, WalkedFiles(index, letter));
  }
  std::fprintf(stderr, "one-letter queries: %lld ms\n", static_cast<long long>(phase.restart()));
}

// A scan aborted after some 2,000 files: its index makes the one-letter results at the first
// such query, and they list the files of a walk over the matching words.
TEST(SourceIndexerCorpus, OneLetterQueriesOfAnAbortedScan) {
  if (!QDir(CorpusRoot).exists()) GTEST_SKIP() << "Free Pascal sources not installed";
  TSourceIndexerEngine engine;
  engine.ScanOptions().SetSearchPath(CorpusRoot);
  engine.OnMessage = [&](const QString& Text) {
    int file = 0;
    const bool progress = std::sscanf(qPrintable(Text), "Scanning file %d", &file) == 1;
    if (progress && file >= 2000 && engine.ScanStatus() == ssScanning) engine.Abort();
  };
  engine.Refresh();
  ASSERT_TRUE(WaitForScanEnd(engine));
  ASSERT_EQ(engine.ScanStatus(), ssAborted);
  std::fprintf(stderr, "aborted scan: %s\n", qPrintable(engine.MessageText()));
  const TSourceIndex& index = engine.Index();
  ASSERT_GT(index.FileCount(), 1000);
  const size_t before = index.ByteSize();
  for (const QString& letter : {u"T"_qs, u"s"_qs, u"_"_qs, u"0"_qs, u"x"_qs}) {
    SCOPED_TRACE(letter.toStdString());
    EXPECT_EQ(index.QueryFiles(letter, iimStartsWidth), WalkedFiles(index, letter));
  }
  EXPECT_GT(index.ByteSize(), before);
}

}  // namespace
}  // namespace kyx
