// The inverted index on its own: word entries, file lists and the four query modes.
#include "IDEExplorer/SourceIndexer/SourceIndex.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <atomic>
#include <map>
#include <random>
#include <string>
#include <thread>

namespace kyx {
namespace {

// An index of files given as lists of words.
std::unique_ptr<TSourceIndex> BuildIndex(const std::vector<QStringList>& Files, bool CaseSensitive) {
  TSourceIndexBuilder builder(CaseSensitive);
  int n = 0;
  for (const QStringList& words : Files) {
    builder.AddFile(QStringLiteral("/src/f%1.pas").arg(n++));
    for (const QString& word : words) builder.AddWord(word);
  }
  return builder.Finish();
}

QStringList Words(const TSourceIndex& Index, const std::vector<int>& Positions) {
  QStringList result;
  for (const int i : Positions) result.append(Index.Word(i).toString());
  return result;
}

QStringList AllWords(const TSourceIndex& Index) {
  QStringList result;
  for (int i = 0; i < Index.WordCount(); ++i) result.append(Index.Word(i).toString());
  return result;
}

// Indexes Words in files of 37 words each, sorted while they are added in batches of
// SortBatch new words (0: the builder's own batch size): the list must be in the order of
// CompareText (CompareStr when case-sensitive), and every word must be found.
void ExpectWordsSortedAndFound(const std::vector<QString>& Words, bool CaseSensitive, size_t SortBatch = 0) {
  TSourceIndexBuilder builder(CaseSensitive);
  if (SortBatch > 0) builder.SetSortBatch(SortBatch);
  for (size_t i = 0; i < Words.size(); ++i) {
    if (i % 37 == 0) builder.AddFile(QStringLiteral("/f%1.pas").arg(i / 37));
    builder.AddWord(Words[i]);
  }
  const auto index = builder.Finish();
  const auto compare = [&](QStringView A, QStringView B) {
    return CaseSensitive ? CompareStr(A, B) : CompareText(A, B);
  };
  for (int i = 1; i < index->WordCount(); ++i) ASSERT_LT(compare(index->Word(i - 1), index->Word(i)), 0) << i;
  for (const QString& word : Words) {
    int at = -1;
    ASSERT_TRUE(index->Find(word, at)) << word.left(40).toStdString() << " (" << word.size() << " units)";
    EXPECT_EQ(compare(index->Word(at), word), 0);
  }
}

TEST(SourceIndex, WordInFiveFilesThreeTimesEachHasFivePostings) {
  std::vector<QStringList> files;
  for (int i = 0; i < 5; ++i) files.push_back({"Alpha", "x", "Alpha", "y", "Alpha"});
  files.push_back({"other"});
  const auto index = BuildIndex(files, false);
  int at = -1;
  ASSERT_TRUE(index->Find(u"Alpha", at));
  EXPECT_EQ(index->WordFiles(at), (std::vector<int32_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(index->WordFileCount(at), 5);
}

TEST(SourceIndex, CaseInsensitiveSharesFirstSpellingCaseSensitiveKeepsBoth) {
  const std::vector<QStringList> files{{"Foo", "bar"}, {"FOO"}, {"foo", "BAR"}};
  const auto shared = BuildIndex(files, false);
  EXPECT_EQ(AllWords(*shared), (QStringList{"bar", "Foo"}));
  int at = -1;
  ASSERT_TRUE(shared->Find(u"fOO", at));
  EXPECT_EQ(shared->WordFiles(at), (std::vector<int32_t>{0, 1, 2}));

  const auto distinct = BuildIndex(files, true);
  EXPECT_EQ(AllWords(*distinct), (QStringList{"BAR", "FOO", "Foo", "bar", "foo"}));
  EXPECT_FALSE(distinct->Find(u"fOO", at));
  ASSERT_TRUE(distinct->Find(u"FOO", at));
  EXPECT_EQ(distinct->WordFiles(at), (std::vector<int32_t>{1}));
}

TEST(SourceIndex, QueryModes) {
  // One word per file, so the files show which words matched.
  const std::vector<QStringList> files{{"Get"}, {"GetA"}, {"Getter"}, {"Set"}, {"target"}, {"GET_x"}};
  const auto index = BuildIndex(files, false);
  struct Case {
    const char16_t* Text;
    TIdentifierMatchMode Mode;
    QStringList Expected;
  };
  const Case cases[] = {
      {u"Get", iimExact, {"Get"}},
      {u"get", iimExact, {"Get"}},
      {u"Ge", iimExact, {}},
      {u"Get", iimStartsWidth, {"Get", "GET_x", "GetA", "Getter"}},
      {u"getT", iimStartsWidth, {"Getter"}},
      {u"Zz", iimStartsWidth, {}},
      {u"et", iimContains, {"Get", "GET_x", "GetA", "Getter", "Set", "target"}},
      {u"ET", iimContains, {"Get", "GET_x", "GetA", "Getter", "Set", "target"}},
      {u"et", iimEndsWith, {"Get", "Set", "target"}},
      {u"", iimContains, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.Text).toStdString() + " mode " + std::to_string(c.Mode));
    EXPECT_EQ(Words(*index, index->MatchingWords(c.Text, c.Mode)), c.Expected);
  }
}

TEST(SourceIndex, CaseSensitiveQueries) {
  const auto index = BuildIndex({{"Get"}, {"get"}, {"GetA"}, {"xGET"}}, true);
  EXPECT_EQ(Words(*index, index->MatchingWords(u"Get", iimStartsWidth)), (QStringList{"Get", "GetA"}));
  EXPECT_EQ(Words(*index, index->MatchingWords(u"get", iimExact)), (QStringList{"get"}));
  EXPECT_EQ(Words(*index, index->MatchingWords(u"GE", iimContains)), (QStringList{"xGET"}));
  EXPECT_EQ(Words(*index, index->MatchingWords(u"ET", iimEndsWith)), (QStringList{"xGET"}));
}

TEST(SourceIndex, ContainsNeverMatchesAcrossWordsAndListsAWordOnce) {
  // The pool holds "ab" "cd" "xaab" "bbb" one after the other: "bc" only spans two words.
  const auto index = BuildIndex({{"ab", "cd", "xaab", "bbb", "BcB"}}, false);
  EXPECT_EQ(Words(*index, index->MatchingWords(u"bc", iimContains)), (QStringList{"BcB"}));
  EXPECT_EQ(Words(*index, index->MatchingWords(u"ab", iimContains)), (QStringList{"ab", "xaab"}));
  EXPECT_EQ(Words(*index, index->MatchingWords(u"b", iimContains)), (QStringList{"ab", "bbb", "BcB", "xaab"}));
  EXPECT_EQ(Words(*index, index->MatchingWords(u"xaabb", iimContains)), QStringList{});
}

// Contains runs over the whole word pool at once; it must agree with the match rule applied to
// each word alone, in both case modes, for words with letters of both cases, letters beyond
// ASCII (not folded by the rule) and surrogate pairs.
TEST(SourceIndex, ContainsAgreesWithTheMatchRuleWordByWord) {
  const QString alphabet = QStringLiteral("aAbB_\u00c4\u00e4") + QString::fromUcs4(U"\U0001D400");
  std::mt19937 random(20261217);
  const auto randomText = [&](int MaxLength) {
    QString text;
    const int length = 1 + static_cast<int>(random() % static_cast<unsigned>(MaxLength));
    while (text.size() < length) {
      const int at = static_cast<int>(random() % 8);
      text += at == 7 ? alphabet.mid(7, 2) : alphabet.mid(at, 1);
    }
    return text;
  };
  for (const bool caseSensitive : {false, true}) {
    std::vector<QStringList> files(3);
    for (int i = 0; i < 3000; ++i) files[static_cast<size_t>(i % 3)].append(randomText(19));
    const auto index = BuildIndex(files, caseSensitive);
    for (int q = 0; q < 300; ++q) {
      const QString pattern = randomText(4);
      std::vector<int> expected;
      for (int i = 0; i < index->WordCount(); ++i) {
        int offset = 0;
        if (IdentMatchesContains(index->Word(i), pattern, caseSensitive, offset)) expected.push_back(i);
      }
      ASSERT_EQ(index->MatchingWords(pattern, iimContains), expected)
          << pattern.toStdString() << (caseSensitive ? " case-sensitive" : "");
    }
  }
}

TEST(SourceIndex, QueryFilesListEachFileOnceInWordThenFileOrder) {
  // GetB (file 2, 0) sorts after GetA (file 1): file 1 comes first, then 2, then 0.
  const auto index = BuildIndex({{"GetB"}, {"GetA"}, {"GetB", "GetA"}}, false);
  EXPECT_EQ(index->QueryFiles(u"Get", iimStartsWidth), (std::vector<int32_t>{1, 2, 0}));
  EXPECT_TRUE(index->QueryFiles(u"Put", iimStartsWidth).empty());
}

// The files of a query by its plain rule: every word of the list that matches S by the match
// rule of Mode, in list order, each of its files in ascending order, a file the first time.
std::vector<int32_t> ReferenceQueryFiles(const TSourceIndex& Index, const QString& S, TIdentifierMatchMode Mode) {
  std::vector<int32_t> result;
  std::vector<bool> listed(static_cast<size_t>(Index.FileCount()), false);
  for (int i = 0; i < Index.WordCount(); ++i) {
    const QStringView word = Index.Word(i);
    const bool cs = Index.CaseSensitive();
    int offset = 0;
    const bool match = Mode == iimExact         ? IdentMatchesExact(word, S, cs)
                       : Mode == iimStartsWidth ? IdentMatchesStart(word, S, cs)
                       : Mode == iimContains    ? IdentMatchesContains(word, S, cs, offset)
                                                : IdentMatchesEnd(word, S, cs);
    if (!match) continue;
    for (const int32_t file : Index.WordFiles(i))
      if (!listed[static_cast<size_t>(file)]) {
        listed[static_cast<size_t>(file)] = true;
        result.push_back(file);
      }
  }
  return result;
}

// The results of the heaviest starts-with queries (every word whose key has one first unit) are
// made while the index is finished, or by its first query that uses one (a stopped scan); every
// query must still list exactly the files, in the order, of the plain rule. Words of letters in
// both cases, letters that fold to ASCII ones (Kelvin sign, long s), other letters beyond
// ASCII, digits and surrogate pairs; the prefixes of every word in several spellings, in each
// mode, with and without the ready results.
TEST(SourceIndex, QueriesListTheFilesOfThePlainRuleWithAndWithoutReadyResults) {
  const QString units = QStringLiteral("aAtTkKsS_09\u212A\u017F\u00DF\u00E4\u00C4");
  const QString pair = QString::fromUcs4(U"\U0001D49C");
  std::mt19937 random(55);
  std::vector<QString> vocabulary;
  for (int i = 0; i < 400; ++i) {
    QString word;
    const int length = 1 + static_cast<int>(random() % 6);
    for (int n = 0; n < length; ++n) {
      const auto at = static_cast<qsizetype>(random() % static_cast<unsigned>(units.size() + 1));
      word += at == units.size() ? pair : units.mid(at, 1);
    }
    vocabulary.push_back(word);
  }
  std::vector<QString> queries;
  for (const QChar unit : units) queries.push_back(QString(unit));
  queries.push_back(QStringLiteral("x"));
  for (const QString& word : vocabulary)
    for (qsizetype n = 1; n <= std::min<qsizetype>(3, word.size()); ++n)
      for (const QString& spelling : {word.first(n), word.first(n).toUpper(), word.first(n).toLower()})
        queries.push_back(spelling);

  for (const bool caseSensitive : {false, true})
    for (const size_t readyPostings : {size_t(1), size_t(1) << 30})
      for (const size_t sortBatch : {size_t(65536), size_t(9)})
        for (const bool stopped : {false, true}) {
          SCOPED_TRACE(std::string(caseSensitive ? "case-sensitive" : "case-insensitive") +
                       (readyPostings == 1 ? ", ready results" : ", no ready results") + ", sort batch " +
                       std::to_string(sortBatch) + (stopped ? ", stopped" : ""));
          TSourceIndexBuilder builder(caseSensitive);
          builder.SetReadyRunPostings(readyPostings);
          builder.SetSortBatch(sortBatch);
          for (int file = 0; file < 80; ++file) {
            builder.AddFile(QStringLiteral("/f%1.pas").arg(file));
            const int count = static_cast<int>(random() % 30);
            for (int i = 0; i < count; ++i) builder.AddWord(vocabulary[random() % vocabulary.size()]);
          }
          const auto index = builder.Finish(stopped);
          for (const QString& query : queries)
            for (const TIdentifierMatchMode mode : {iimExact, iimStartsWidth, iimContains, iimEndsWith})
              ASSERT_EQ(index->QueryFiles(query, mode), ReferenceQueryFiles(*index, query, mode))
                  << query.toStdString() << " mode " << int(mode);
        }
}

// Words of many first letters in 60 files; every run of words with one first letter holds
// enough pairs to get its result ready.
std::unique_ptr<TSourceIndex> BuildStoppedIndex(bool Stopped) {
  TSourceIndexBuilder builder(false);
  builder.SetReadyRunPostings(20);
  std::mt19937 random(7);
  for (int file = 0; file < 60; ++file) {
    builder.AddFile(QStringLiteral("/f%1.pas").arg(file));
    for (int i = 0; i < 40; ++i) {
      const QChar letter(u'a' + static_cast<char16_t>(random() % 26));
      builder.AddWord(QStringLiteral("%1%2").arg(letter).arg(random() % 50));
    }
  }
  return builder.Finish(Stopped);
}

// The index of a stopped scan is handed over without its ready results: the first query whose
// words are one run of a first letter makes them all, once; other queries leave them.
TEST(SourceIndex, ReadyResultsOfAStoppedScanAreMadeByTheFirstOneLetterQuery) {
  const auto finished = BuildStoppedIndex(false);
  const auto stopped = BuildStoppedIndex(true);
  const size_t before = stopped->ByteSize();
  EXPECT_LT(before, finished->ByteSize());
  for (const auto& [text, mode] : std::vector<std::pair<QString, TIdentifierMatchMode>>{
           {"a1", iimStartsWidth}, {"b7", iimExact}, {"1", iimContains}, {"7", iimEndsWith}, {"", iimStartsWidth}}) {
    EXPECT_EQ(stopped->QueryFiles(text, mode), finished->QueryFiles(text, mode)) << text.toStdString();
    EXPECT_EQ(stopped->ByteSize(), before) << text.toStdString();
  }
  EXPECT_EQ(stopped->QueryFiles(u"C", iimStartsWidth), finished->QueryFiles(u"c", iimStartsWidth));
  const size_t made = stopped->ByteSize();
  EXPECT_GT(made, before);
  for (char16_t letter = u'a'; letter <= u'z'; ++letter)
    EXPECT_EQ(stopped->QueryFiles(QString(QChar(letter)), iimStartsWidth),
              ReferenceQueryFiles(*stopped, QString(QChar(letter)), iimStartsWidth));
  EXPECT_EQ(stopped->ByteSize(), made);
}

// Queries share the index as a const object: threads that ask one-letter queries of a stopped
// scan's index at the same time all get the plain rule's files while one of them makes the
// ready results (a race here is a ThreadSanitizer report).
TEST(SourceIndex, ConcurrentFirstQueriesOfAStoppedScanAgree) {
  const auto index = BuildStoppedIndex(true);
  std::vector<std::vector<int32_t>> expected;
  for (char16_t letter = u'a'; letter <= u'z'; ++letter)
    expected.push_back(ReferenceQueryFiles(*index, QString(QChar(letter)), iimStartsWidth));
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  std::vector<int> mismatches(4, 0);
  for (size_t t = 0; t < mismatches.size(); ++t)
    threads.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      for (size_t k = 0; k < expected.size(); ++k) {
        const size_t letter = (k + t * 7) % expected.size();
        const QString text(QChar(u'a' + static_cast<char16_t>(letter)));
        if (index->QueryFiles(text, iimStartsWidth) != expected[letter]) ++mismatches[t];
        index->ByteSize();
      }
    });
  go = true;
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(mismatches.size(), 0));
}

TEST(SourceIndex, FileListsSurviveLargeGapsAndManyFiles) {
  // File indexes above 127 and 16383 need longer codes; gaps of every size in between.
  TSourceIndexBuilder builder(false);
  std::vector<int32_t> expected;
  for (int file = 0; file < 20000; ++file) {
    builder.AddFile(QStringLiteral("/f%1.pas").arg(file));
    if (file % 3 == 0 || file == 128 || file == 16384 || file == 19999) {
      builder.AddWord(u"common");
      expected.push_back(file);
    }
  }
  const auto index = builder.Finish();
  int at = -1;
  ASSERT_TRUE(index->Find(u"COMMON", at));
  EXPECT_EQ(index->WordFiles(at), expected);
  EXPECT_EQ(index->WordFileCount(at), static_cast<int>(expected.size()));
  EXPECT_EQ(index->FileCount(), 20000);
}

TEST(SourceIndex, ManyWordsStaySortedAndFindable) {
  // Enough words to grow the hash table several times.
  TSourceIndexBuilder builder(false);
  builder.AddFile(u"/a.pas"_qs);
  for (int i = 0; i < 100000; ++i) builder.AddWord(QStringLiteral("W%1x").arg(i * 7919 % 100000));
  const auto index = builder.Finish();
  ASSERT_EQ(index->WordCount(), 100000);
  for (int i = 1; i < index->WordCount(); ++i) ASSERT_LT(CompareText(index->Word(i - 1), index->Word(i)), 0) << i;
  int at = -1;
  EXPECT_TRUE(index->Find(u"w4242X", at));
  EXPECT_EQ(index->Word(at), u"W4242x");
}

TEST(SourceIndex, WordsOfEveryUnitRangeAreSortedInBothCaseModes) {
  // Words of 1 to 10 units drawn from ASCII and from the whole 16-bit range (the list is sorted
  // by the units of each key, the first units of all keys at once): the list must be in the
  // order of CompareText or CompareStr and every word must be found.
  const char16_t units[] = {u'a', u'Z', u'_', u'5', 0x00C4, 0x00E4, 0x0100, 0x0416, 0x0436, 0x4E2D, 0xFF21, 0xFF41};
  for (const bool caseSensitive : {false, true}) {
    SCOPED_TRACE(caseSensitive ? "case-sensitive" : "case-insensitive");
    std::vector<QString> words;
    for (int i = 0; i < 30000; ++i) {
      QString word;
      for (int n = 0, rest = i * 7919 % 30011; n < 1 + i % 10; ++n, rest = rest / 12 + n * 5)
        word += QChar(units[rest % 12]);
      words.push_back(word);
    }
    for (const size_t batch : {size_t(0), size_t(1000)}) {
      SCOPED_TRACE("sort batch " + std::to_string(batch));
      ExpectWordsSortedAndFound(words, caseSensitive, batch);
    }
  }
}

TEST(SourceIndex, WordsSharingLongStartsAreSortedInBothCaseModes) {
  // The list is sorted eight units at a time past the first four: words that share their
  // first 3 to 64 units, or over 4,000, and differ after them or end there; words that end in
  // the unit 0 beside the same words without it.
  std::vector<QString> words;
  std::mt19937 random(8);
  const QString tails = QStringLiteral("aAbB9_\u00E4\u00C4");
  for (const int shared : {0, 3, 4, 7, 8, 9, 15, 16, 17, 31, 33, 64}) {
    const QString start = QString(shared, u'q');
    for (int i = 0; i < 300; ++i) {
      QString word = start;
      const int length = static_cast<int>(random() % 13);
      for (int n = 0; n < length; ++n) word += tails[static_cast<qsizetype>(random() % 8)];
      if (!word.isEmpty()) words.push_back(word);
    }
  }
  const QString longStart(4150, u'L');
  for (const char16_t* end : {u"a", u"b", u"", u"ab", u"B"}) words.push_back(longStart + QString::fromUtf16(end));
  for (const QString& word : {QStringLiteral("zero"), QStringLiteral("zeroes")}) {
    words.push_back(word);
    words.push_back(word + QChar(0));
    words.push_back(word + QChar(0) + QChar(0));
  }
  // Sorted in one go, and in batches merged with the words sorted before: the merge compares
  // keys that share their first eight units by their whole text.
  std::shuffle(words.begin(), words.end(), random);
  for (const bool caseSensitive : {false, true})
    for (const size_t batch : {size_t(0), size_t(1), size_t(50)}) {
      SCOPED_TRACE(std::string(caseSensitive ? "case-sensitive" : "case-insensitive") + ", sort batch " +
                   std::to_string(batch));
      ExpectWordsSortedAndFound(words, caseSensitive, batch);
    }
}

TEST(SourceIndex, NonAsciiWordsFoldLikeCompareText) {
  const auto index = BuildIndex({{QStringLiteral("Stra\u00DFe"), QStringLiteral("\u00C4pfel")}, {QStringLiteral("\u00E4PFEL")}},
                                false);
  int at = -1;
  ASSERT_TRUE(index->Find(QStringLiteral("\u00E4pfel"), at));
  EXPECT_EQ(index->WordFiles(at), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(index->WordCount(), 2);
}

TEST(SourceIndex, DroppedFileKeepsItsPlaceButNoWords) {
  TSourceIndexBuilder builder(false);
  builder.AddFile(u"/a.pas"_qs);
  builder.AddWord(u"Kept");
  builder.AddFile(u"/b.pas"_qs);
  builder.AddWord(u"Kept");
  builder.AddWord(u"OnlyInB");
  builder.DropCurrentFileWords();
  const auto index = builder.Finish();
  EXPECT_EQ(AllWords(*index), (QStringList{"Kept"}));
  EXPECT_EQ(index->FileCount(), 2);
  EXPECT_EQ(index->WordFiles(0), (std::vector<int32_t>{0}));
}

TEST(SourceIndex, BuilderMatchesAReferenceModel) {
  // Files of many words in several spellings, some dropped half way and then given words
  // again: the words known, their first spellings and their file lists match a plain model,
  // also when the words are sorted in small batches while they are added (words sorted, then
  // dropped with their file, are left out).
  for (const bool caseSensitive : {false, true})
    for (const size_t batch : {size_t(0), size_t(1), size_t(40)}) {
      SCOPED_TRACE(std::string(caseSensitive ? "case-sensitive" : "case-insensitive") + ", sort batch " +
                   std::to_string(batch));
      std::mt19937 random(4711);
      std::vector<QString> vocabulary;
      // Words of 1 to 20 units that differ at their end, at their start or only in their middle
      // (the word table reads words in blocks of four units), some with a letter beyond ASCII.
      for (int i = 0; i < 700; ++i) {
        const QString number = QString::number(i * 37 % 1000, 26);
        QString word = i % 2 == 0 ? QString(i % 11, u'q') + number : number + QString(i % 7, u'z');
        if (i % 3 == 0) word = QStringLiteral("mid") + word + QStringLiteral("dle");
        if (i % 5 == 0) word += QChar(0x00E4);
        vocabulary.push_back(word);
      }
      const auto spelling = [&](const QString& Word) {
        QString result = Word;
        for (QChar& c : result)
          if (random() % 3 == 0) c = c.toUpper();
        return result;
      };
      const auto keyOf = [&](const QString& Word) { return caseSensitive ? Word : Word.toLower(); };
      std::map<QString, QString> firstSpelling;           // key -> the spelling first met
      std::map<QString, std::vector<int32_t>> fileLists;  // key -> files
      TSourceIndexBuilder builder(caseSensitive);
      if (batch > 0) builder.SetSortBatch(batch);
      for (int file = 0; file < 150; ++file) {
        builder.AddFile(QStringLiteral("/f%1.pas").arg(file));
        std::map<QString, bool> inFile;  // the model's words of this file
        const int count = static_cast<int>(random() % 400);
        const bool drop = random() % 5 == 0;
        const auto add = [&](const QString& Word) {
          builder.AddWord(Word);
          firstSpelling.emplace(keyOf(Word), Word);
          inFile[keyOf(Word)] = true;
        };
        for (int i = 0; i < count; ++i) add(spelling(vocabulary[random() % vocabulary.size()]));
        if (drop) {
          builder.DropCurrentFileWords();
          inFile.clear();
          for (int i = 0; i < 3; ++i) add(spelling(vocabulary[random() % vocabulary.size()]));
        }
        for (const auto& [key, present] : inFile) fileLists[key].push_back(file);
      }
      const auto index = builder.Finish();
      ASSERT_EQ(index->WordCount(), static_cast<int>(fileLists.size()));
      for (const auto& [key, files] : fileLists) {
        int at = -1;
        ASSERT_TRUE(index->Find(key, at)) << key.toStdString();
        EXPECT_EQ(index->Word(at), firstSpelling[key]);
        EXPECT_EQ(index->WordFiles(at), files) << key.toStdString();
      }
      for (int i = 1; i < index->WordCount(); ++i)
        ASSERT_LT(caseSensitive ? CompareStr(index->Word(i - 1), index->Word(i))
                                : CompareText(index->Word(i - 1), index->Word(i)),
                  0)
            << i;
    }
}

TEST(SourceIndex, SingleOccurrenceLinesOfOneFileInDescendingOrder) {
  auto index = BuildIndex({{"alpha", "beta", "shared", "zeta"}, {"shared", "other"}}, false);
  const std::vector<QString> lines = index->SingleOccurrenceLines(u"/SRC/F0.PAS"_qs);
  EXPECT_EQ(lines, (std::vector<QString>{"zeta  in  /src/f0.pas", "beta  in  /src/f0.pas", "alpha  in  /src/f0.pas"}));
}

}  // namespace
}  // namespace kyx
