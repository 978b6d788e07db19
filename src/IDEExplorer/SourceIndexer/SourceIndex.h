// The source indexer's inverted index: the sorted distinct words of a set of files, each with
// the ascending indexes of the files it occurs in, and the queries over it.
//
// The index is built once by TSourceIndexBuilder (on the scan's worker thread) and is read-only
// afterwards; it is handed whole to the main thread. Words are kept in one character pool and
// the file lists as delta-coded varints, so the index stays small beside the sources; the
// results of the heaviest one-letter starts-with queries are made once: when it is finished, or,
// for the index of a stopped scan, by the first query that can use them.
#pragma once

#include "Engine/IdentifierSearchMatches.h"
#include "IDEExplorer/SourceIndexer/LargeBlocks.h"

#include <QString>
#include <QStringView>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace kyx {

// The large tables of the index and its builder, in huge pages where the system has them:
// filled at once, they would otherwise cost a page fault every 4 KB. The index's tables take
// the blocks that the builder frees while it finishes them (TLargeBlockRecycler).
template <typename T>
using TLargeVector = std::vector<T, TLargeBlockAllocator<T>>;

class TSourceIndex {
public:
  // An empty index.
  explicit TSourceIndex(bool CaseSensitive = false);
  ~TSourceIndex();

  // Words that differ only in case are distinct entries. The word list is sorted by CompareStr
  // when set, else by CompareText.
  bool CaseSensitive() const { return FCaseSensitive; }
  int WordCount() const { return static_cast<int>(FWordStarts.size()) - 1; }
  QStringView Word(int Index) const;
  int FileCount() const { return static_cast<int>(FFiles.size()); }
  const QString& FileName(int Index) const { return FFiles[static_cast<size_t>(Index)]; }
  const std::vector<QString>& Files() const { return FFiles; }
  // The file indexes of a word, ascending, without repeats.
  std::vector<int32_t> WordFiles(int Index) const;
  // How many files hold the word.
  int WordFileCount(int Index) const;
  // The (word, file) pairs of the whole index.
  size_t PostingCount() const { return FPostingCount; }
  // The bytes held by the index's containers (characters, offsets, file lists, file names, the
  // ready query results once made).
  size_t ByteSize() const;

  // Binary search by the list's order: True when S is a word; Index is its position or the
  // position where it would be.
  bool Find(QStringView S, int& Index) const;
  // The positions of the words that match S in Mode, in word-list order, by the match rules of
  // the identifier search (exact and starts with by binary search, contains and ends with over
  // the whole list). An empty S matches nothing.
  std::vector<int> MatchingWords(QStringView S, TIdentifierMatchMode Mode) const;
  // The files of the matching words: for each matching word in list order and each of its files
  // in ascending order, the file the first time it comes up.
  std::vector<int32_t> QueryFiles(QStringView S, TIdentifierMatchMode Mode) const;

  // Lines "%s  in  %s" (word, file name) of every word held by exactly one file, that file
  // being FileName (compared ignoring case), in descending word order.
  std::vector<QString> SingleOccurrenceLines(const QString& FileName) const;

private:
  friend class TSourceIndexBuilder;
  // The result of a query whose matching words are the positions First .. Last, kept ready:
  // the words whose keys share their first unit (what a one-letter starts-with query matches)
  // hold a large share of the index's pairs, which such a query would otherwise all decode.
  struct TReadyRun {
    int32_t First;
    int32_t Last;
    uint32_t FilesStart;  // in FReadyFiles; the run's files end where the next run's start
  };
  int CompareWord(int Index, QStringView S) const;
  // The files of Words (list positions, ascending): QueryFiles without the ready runs.
  std::vector<int32_t> UnionFiles(const std::vector<int>& Words) const;
  // Makes the ready runs from FRunStarts: a run gets its result ready when it holds at least
  // FReadyRunPostings (word, file) pairs.
  void PrepareReadyRuns() const;
  // Whether the positions First .. Last are exactly one run of FRunStarts.
  bool IsKeyRun(int First, int Last) const;
  // The "contains" matches of MatchingWords, appended to Result.
  void ContainsWords(QStringView S, std::vector<int>& Result) const;
  // Calls Visit with each file index of the word, ascending.
  template <typename F>
  void ForEachFile(int Index, F&& Visit) const;

  bool FCaseSensitive;
  TLargeVector<char16_t> FChars;            // the words, one after the other
  TLargeVector<uint32_t> FWordStarts{0};    // WordCount + 1 offsets into FChars
  TLargeVector<uint8_t> FPostings;          // per word: file indexes as varint deltas
  TLargeVector<uint32_t> FPostingStarts{0}; // WordCount + 1 offsets into FPostings
  std::vector<QString> FFiles;
  size_t FPostingCount = 0;
  // The ready runs are made by the builder, or, where it left them (a stopped scan, whose index
  // is waited for), once by the first query whose words are exactly one run of FRunStarts.
  // Until FReadyMade is set, only the query that makes them (FReadyOnce) touches FReadyRuns and
  // FReadyFiles.
  // Of an index whose ready runs were left to its queries: the first position of each run of
  // words whose keys share their first unit, ascending.
  std::vector<int32_t> FRunStarts;
  size_t FReadyRunPostings = 0;
  mutable std::once_flag FReadyOnce;
  mutable std::atomic<bool> FReadyMade{false};
  mutable std::vector<TReadyRun> FReadyRuns;  // ascending by First
  mutable std::vector<int32_t> FReadyFiles;
};

// Builds an index file by file: AddFile, then AddWord for each word of that file.
class TSourceIndexBuilder {
public:
  explicit TSourceIndexBuilder(bool CaseSensitive);
  ~TSourceIndexBuilder();
  TSourceIndexBuilder(const TSourceIndexBuilder&) = delete;
  TSourceIndexBuilder& operator=(const TSourceIndexBuilder&) = delete;

  // Makes room for about Files files of source code, so that the tables do not grow step by
  // step (each step a copy); room not filled costs address space only.
  void Reserve(int Files);
  // Appends a file and makes it the current one; returns its file index.
  int AddFile(const QString& FileName);
  // Records that Word occurs in the current file. A word already known keeps its first
  // spelling (without case sensitivity: the spelling first met).
  void AddWord(QStringView Word);
  // Forgets the words recorded for the current file since its AddFile (its file stays in the
  // list): a file that failed half way adds none of its words.
  void DropCurrentFileWords();
  int FileCount() const { return static_cast<int>(FFiles.size()); }

  // A run of words whose keys share their first unit gets its starts-with result made in
  // Finish when it holds at least this many (word, file) pairs (default: a run whose query
  // would take tens of microseconds).
  void SetReadyRunPostings(size_t Value) { FReadyRunPostings = Value; }
  // The words are sorted while they are added, in batches of this many new words merged into
  // those sorted before (tests make batches small).
  void SetSortBatch(size_t Value) { FSortBatch = Value > 0 ? Value : 1; }

  // Sorts the words and packs the file lists into the finished index; the builder is empty
  // afterwards. Stopped: the scan was stopped and its index is waited for, so the ready
  // starts-with results are left to the first query that can use them.
  std::unique_ptr<TSourceIndex> Finish(bool Stopped = false);

private:
  // A spelling met in the current file: its characters in FFileChars. Length 0: an empty slot.
  struct TFileSlot {
    uint32_t Hash;
    uint32_t Start;
    uint32_t Length;
  };
  // A spelling new to the current file, waiting in FPending for the large word table.
  struct TPendingWord {
    uint32_t Start;   // in FFileChars
    uint32_t Length;
    uint32_t Hash;    // of the key, once FlushPending has folded it
    uint32_t KeyStart;  // in FPendingKeys (without case sensitivity)
    uint32_t KeyLength;
  };
  // Per word: the last file it was recorded for and the bytes of its file list so far (the
  // delta to the last file is known when a file records the word). Finish reuses Bytes as the
  // cursor where the word's next list byte goes.
  struct TWordState {
    int32_t LastFile;
    uint32_t Bytes;
  };
  // A word with its key's first eight units packed to compare like those units (High: units
  // 0-3, Low: units 4-7); while a sort runs, the units of its current round.
  struct TSortEntry {
    uint64_t High;
    uint64_t Low;
    uint32_t Id;
    uint32_t Start;  // of the word's spelling in FChars
  };
  int32_t FindOrAddWord(QStringView Key, QStringView Word, uint32_t Hash);
  // True when word A's key comes before word B's in the list order (compared whole).
  bool KeyBefore(uint32_t A, uint32_t B) const;
  // Whether A comes before B in the list order (A and B holding units 0-7).
  bool EntryBefore(const TSortEntry& A, const TSortEntry& B) const;
  // The words added since the last SortNewWords, sorted, each holding units 0-7.
  std::vector<TSortEntry> SortedNewWords() const;
  // Sorts the words added since the last call and merges them into FSorted, so that Finish
  // has only the latest words to sort.
  void SortNewWords();
  // Sorts Entries (High and Low holding units 0-7) into the list order; leaves High and Low of
  // entries with long shared key starts holding later units.
  void SortEntries(std::vector<TSortEntry>& Entries) const;
  // Records the pending spellings for the current file, in the order they were met. Their
  // places in the word table are fetched for the whole batch before the first is looked up,
  // so that the memory reads of the batch overlap instead of waiting one after the other.
  void FlushPending();
  void Grow();
  // Forgets the spellings of the current file; the table shrinks when a large file left it
  // far bigger than the last file needed.
  void ResetFileSlots();
  void GrowFileSlots();

  bool FCaseSensitive;
  size_t FReadyRunPostings = 16384;
  size_t FSortBatch = 65536;
  TLargeVector<char16_t> FChars;      // spellings, in order of first occurrence
  TLargeVector<uint32_t> FStarts{0};
  TLargeVector<char16_t> FKeyChars;   // the folded keys (without case sensitivity only)
  TLargeVector<uint32_t> FKeyStarts{0};
  TLargeVector<uint32_t> FHashes;     // per word
  TLargeVector<TWordState> FWordStates;
  // The words 0 .. FSortedWords - 1 in list order, with their first eight units.
  TLargeVector<TSortEntry> FSorted;
  TLargeVector<TSortEntry> FMerged;  // FSorted's next state, kept to reuse its room
  size_t FSortedWords = 0;
  // Per occurrence of the current file: the word's last file before it, to undo its words.
  std::vector<int32_t> FFormerLastFiles;
  TLargeVector<uint64_t> FSlots;      // open addressing: hash << 32 | word id + 1; 0 empty
  TLargeVector<uint32_t> FOccurrences;       // word ids, file after file
  TLargeVector<uint32_t> FFileStarts{0};     // per file: its first entry in FOccurrences
  std::vector<QString> FFiles;
  std::vector<char16_t> FKeyBuffer;
  // The spellings already recorded for the current file, exactly as written: most words of a
  // file repeat, and this small table answers them without folding or the large word table.
  std::vector<TFileSlot> FFileSlots;
  std::vector<char16_t> FFileChars;  // its first FFileCharsUsed units hold the spellings
  size_t FFileCharsUsed = 0;
  size_t FFileSlotsUsed = 0;
  std::vector<TPendingWord> FPending;
  std::vector<char16_t> FPendingKeys;
};

}  // namespace kyx
