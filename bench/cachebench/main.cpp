// cachebench: loads every unit of a source tree into a file module cache and prints one line
// with the time it took and the memory the cached trees hold.
//
//   cachebench [tree] [--worker] [--breakdown]
//
// Without a tree it loads the Free Pascal run-time library (/usr/share/fpcsrc/3.2.2/rtl, package
// fpc-source-3.2.2). Units are the files with the extensions .pas and .pp. By default every
// unit is parsed at once on the main thread (ReferToModule); with --worker the units are handed
// to the cache and its background parser builds the trees, which are swapped in when the event
// loop is idle.
//
// Printed: files, source bytes, wall seconds, peak resident memory (VmHWM), the growth of the
// resident memory from before the first unit to after the last (freed memory handed back to
// the system first), that growth per cached unit and per source byte. With --breakdown, first
// lines on what the trees' heap is made of (see TBreakdown).
#include "Caches/FileModuleCaches.h"
#include "Caches/KnownModules.h"
#include "Common/JarnexLog.h"
#include "Engine/CodeItems.h"
#include "Engine/CodePreferences.h"
#include "Engine/Kyx.PascalPreprocessors.h"
#include "Engine/ModuleExplorers.h"
#include "Engine/SlotHeaps.h"
#include "Engine/SourceLanguages.h"
#include "Engine/TextPool.h"
#include "Parser/PascalExplorers.h"
#include "World/AppExceptions.h"
#include "World/Timers.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

using namespace kyx;

namespace {

// A value of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 when it cannot be read.
qint64 StatusBytes(const char* Key) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QByteArray prefix = QByteArray(Key) + ':';
  // Files of /proc report no size: read to the end, then look at the lines.
  const QList<QByteArray> lines = f.readAll().split('\n');
  for (const QByteArray& line : lines) {
    if (!line.startsWith(prefix)) continue;
    const QList<QByteArray> parts = line.mid(prefix.size()).simplified().split(' ');
    return parts.isEmpty() ? 0 : parts[0].toLongLong() * 1024;
  }
  return 0;
}

// Bytes of heap memory in use.
qint64 HeapInUse() {
  const struct mallinfo2 mi = mallinfo2();
  return static_cast<qint64>(mi.uordblks + mi.hblkhd);
}

// The items of a tree, the root included.
qint64 CountNodes(const TCodeItem* Item) {
  qint64 n = 1;
  for (int i = 0; i < Item->ChildCount(); ++i) n += CountNodes(Item->Children(i));
  return n;
}

// --breakdown: where the heap of the cached trees goes, by what the items hold. Item objects
// are measured by the allocator (the slot of the most derived object in the slot heap, or
// malloc_usable_size plus the 8-byte chunk header of an object on the general heap); strings are the QStrings that lie inside item objects
// (found by their layout: a data header, the text right behind it, a plausible size), each
// heap block counted once; child lists are estimated (one block of pointers, fitted to its
// children once the parse is done).
// The include files' texts that the parses keep are measured by freeing them. What is left of
// the heap growth is the rest: the fields most items leave empty, documentation, links, the
// modules' own lists.
struct TBreakdown {
  struct TClassRow {
    qint64 Count = 0;
    qint64 Bytes = 0;
  };
  std::map<std::string, TClassRow> Classes;
  qint64 Items = 0;
  qint64 ObjectBytes = 0;
  qint64 Strings = 0;         // string fields with a heap block
  qint64 StringBytes = 0;     // their blocks, each once
  qint64 SharedStrings = 0;   // fields sharing a block already counted
  qint64 RepeatedBytes = 0;   // blocks whose text another block holds too: what sharing saves
  qint64 ChildLists = 0;
  qint64 ChildListBytes = 0;  // estimated
  qint64 BlockInfos = 0;
  qint64 IncludeFiles = 0;  // the include-file caches of the parses
  qint64 SlotSpare = 0;     // the slot heap's room that no object took
  std::unordered_set<const void*> Blocks;
  std::unordered_set<QString> Texts;

  static qint64 Chunk(const void* P) { return static_cast<qint64>(malloc_usable_size(const_cast<void*>(P))) + 8; }
  // An object's slot when it lies in the slot heap, else its chunk.
  static qint64 ObjectSize(const void* P) {
    const size_t slot = ObjectSlotSize(P);
    return slot ? static_cast<qint64>(slot) : Chunk(P);
  }
  static size_t ObjectRoom(const void* P) {
    const size_t slot = ObjectSlotSize(P);
    return slot ? slot : malloc_usable_size(const_cast<void*>(P));
  }

  void ScanStrings(const void* Object, size_t Size) {
    const auto* words = static_cast<const quintptr*>(Object);
    for (size_t w = 0; w + 3 <= Size / sizeof(quintptr); ++w) {
      const quintptr d = words[w], ptr = words[w + 1], size = words[w + 2];
      // QString: {QArrayData* d, char16_t* ptr, qsizetype size}; the text stands right behind
      // the 16-byte header of its block.
      if (d == 0 || d % alignof(std::max_align_t) != 0 || ptr != d + 16 || size > (1u << 24)) continue;
      // A heap address near the object's own, not two numbers that happen to look like one.
      const quintptr self = reinterpret_cast<quintptr>(Object);
      if ((d > self ? d - self : self - d) > (quintptr(1) << 36)) continue;
      const auto* header = reinterpret_cast<const QArrayData*>(d);
      if (header->alloc < qsizetype(size) || header->alloc > (1 << 24)) continue;
      ++Strings;
      if (!Blocks.insert(reinterpret_cast<const void*>(d)).second) {
        ++SharedStrings;
      } else {
        const qint64 bytes = Chunk(reinterpret_cast<const void*>(d));
        StringBytes += bytes;
        const QString text = QString(reinterpret_cast<const QChar*>(ptr), qsizetype(size));
        if (!Texts.insert(text).second) RepeatedBytes += bytes;
      }
      w += 2;
    }
  }

  void Add(const TCodeItem* Item) {
    const void* object = dynamic_cast<const void*>(Item);
    const qint64 bytes = ObjectSize(object);
    ++Items;
    ObjectBytes += bytes;
    TClassRow& row = Classes[Item->ClassName()];
    ++row.Count;
    row.Bytes += bytes;
    ScanStrings(object, ObjectRoom(object));
    if (Item->HasBlockInfo()) ++BlockInfos;
    if (const int n = Item->ChildCount(); n > 0) {
      ++ChildLists;
      // The list's one block (a count, the room and the pointers), which a parse leaves no
      // larger than the children, in its chunk.
      ChildListBytes += std::max<qint64>(32, (8 + static_cast<qint64>(size_t(n) * sizeof(void*)) + 8 + 15) / 16 * 16);
    }
    for (int i = 0; i < Item->ChildCount(); ++i) Add(Item->Children(i));
  }

  void Print(qint64 Heap, qint64 Messages) const {
    const qint64 trees = Heap - Messages;
    const auto perItem = [this](qint64 Bytes) { return Items ? double(Bytes) / double(Items) : 0.0; };
    std::printf("cachebench breakdown items=%lld tree_heap=%.1fMiB per_item=%.0fB\n", static_cast<long long>(Items),
                trees / 1048576.0, perItem(trees));
    std::printf("cachebench breakdown objects=%.1fMiB per_item=%.0fB\n", ObjectBytes / 1048576.0, perItem(ObjectBytes));
    std::printf("cachebench breakdown strings=%lld blocks=%.1fMiB per_item=%.0fB shared_fields=%lld repeated_texts=%.1fMiB\n",
                static_cast<long long>(Strings), StringBytes / 1048576.0, perItem(StringBytes),
                static_cast<long long>(SharedStrings), RepeatedBytes / 1048576.0);
    std::printf("cachebench breakdown child_lists=%lld est=%.1fMiB per_item=%.0fB block_infos=%lld\n",
                static_cast<long long>(ChildLists), ChildListBytes / 1048576.0, perItem(ChildListBytes),
                static_cast<long long>(BlockInfos));
    // The text pool: its nodes (which lie in their texts' blocks), the rest of the texts'
    // blocks, its table.
    qint64 poolBlocks = 0;
    const TTextPoolUse pool = TextPoolUse([&poolBlocks](const QString& Text) {
      if (const void* d = const_cast<QString&>(Text).data_ptr().d_ptr()) poolBlocks += Chunk(d);
    });
    const qint64 poolBytes = poolBlocks + pool.TableBytes;
    std::printf("cachebench breakdown pool texts=%lld nodes=%.1fMiB blocks=%.1fMiB table=%.1fMiB per_item=%.0fB\n",
                static_cast<long long>(pool.Texts), pool.NodeBytes / 1048576.0,
                (poolBlocks - pool.NodeBytes) / 1048576.0, pool.TableBytes / 1048576.0, perItem(poolBytes));
    // The slot heap of the items and messages: its blocks, what of them is in use and the
    // room that no object took (freed slots and the ends of the newest blocks).
    const TSlotHeap::TUse slots = ObjectHeap().Use();
    std::printf("cachebench breakdown slot_heap blocks=%.1fMiB live=%.1fMiB live_slots=%lld spare=%.1fMiB\n",
                slots.BlockBytes / 1048576.0, slots.LiveBytes / 1048576.0, static_cast<long long>(slots.LiveSlots),
                SlotSpare / 1048576.0);
    // The include files' texts that the parses keep for the next parse.
    std::printf("cachebench breakdown include_files=%.1fMiB\n", IncludeFiles / 1048576.0);
    const qint64 rest = trees - ObjectBytes - StringBytes - ChildListBytes - poolBytes - IncludeFiles - SlotSpare;
    std::printf("cachebench breakdown rest=%.1fMiB per_item=%.0fB (extras, routines' rare fields, documentation, links, module lists)\n",
                rest / 1048576.0, perItem(rest));
    std::vector<std::pair<std::string, TClassRow>> rows(Classes.begin(), Classes.end());
    std::sort(rows.begin(), rows.end(), [](const auto& A, const auto& B) { return A.second.Bytes > B.second.Bytes; });
    for (const auto& [name, row] : rows)
      std::printf("cachebench breakdown class=%s count=%lld bytes_each=%.0f total=%.1fMiB\n", name.c_str(),
                  static_cast<long long>(row.Count), double(row.Bytes) / double(row.Count), row.Bytes / 1048576.0);
  }
};

// The resident size after freed heap memory went back to the system.
qint64 SettledRSS() {
  malloc_trim(0);
  return StatusBytes("VmRSS");
}

int Usage() {
  std::fprintf(stderr, "usage: cachebench [tree] [--worker] [--breakdown]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString tree = QStringLiteral("/usr/share/fpcsrc/3.2.2/rtl");
  bool worker = false;
  bool breakdown = false;
  const QStringList args = app.arguments().mid(1);
  for (const QString& arg : args) {
    if (arg == QStringLiteral("--worker"))
      worker = true;
    else if (arg == QStringLiteral("--breakdown"))
      breakdown = true;
    else if (arg.startsWith(QStringLiteral("--")))
      return Usage();
    else
      tree = arg;
  }
  if (!QFileInfo(tree).isDir()) {
    std::fprintf(stderr, "cachebench: no source tree (install fpc-source-3.2.2 or name one): %s\n", qPrintable(tree));
    return 1;
  }

  QStringList files;
  qint64 sourceBytes = 0;
  QDirIterator it(tree, {QStringLiteral("*.pas"), QStringLiteral("*.pp")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    files << it.next();
    sourceBytes += it.fileInfo().size();
  }
  files.sort();

  // Errors of the parse are the cache's business; the console shows nothing of them.
  SetApplicationExceptionHandler([](const std::exception&) {});
  InitializeSourceLanguages();
  InitializeModuleExplorers();
  InitializePascalExplorers();
  if (TModuleExplorerOptions* options = ExplorerRegistry->Options(lanPascal))
    options->SetFileExtensions(options->FileExtensions() + QStringLiteral(";pp"));
  InitializeTimers();
  InitializeKnownModules();
  DebugOptions().SetCreateThread(worker);
  DebugOptions().SetAppEvents(worker);
  DebugOptions().SetBkGndParsing(true);
  DebugOptions().SetFileSyncCheck(false);

  int cached = 0;
  int unsynchronized = 0;
  qint64 items = 0;  // top-level items of all trees
  qint64 nodes = 0;  // all items of all trees
  qint64 messages = 0;
  qint64 heapBefore = 0;
  qint64 heapAfter = 0;
  qint64 messagesHeap = 0;
  qint64 before = 0;
  qint64 after = 0;
  double seconds = 0;
  {
    std::unique_ptr<TModuleCache> cache = TModuleCache::CreateCache<TFileModuleCache>();
    auto* files_cache = static_cast<TFileModuleCache*>(cache.get());
    before = SettledRSS();
    heapBefore = HeapInUse();
    QElapsedTimer timer;
    timer.start();
    if (worker) {
      for (const QString& file : files)
        if (files_cache->ReferToModuleInfo(file)) ++cached;
      // The loop runs until every entry is synchronised (or nothing moved for a minute).
      QElapsedTimer idle;
      idle.start();
      int lastDone = -1;
      for (;;) {
        int done = 0;
        files_cache->Lock();
        for (int i = 0; i < files_cache->Count(); ++i)
          if (files_cache->Modules(i)->State() == msSynchronized) ++done;
        files_cache->Unlock();
        if (done == files_cache->Count()) break;
        if (done != lastDone) {
          lastDone = done;
          idle.restart();
        } else if (idle.elapsed() > 60000) {
          break;
        }
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
      }
    } else {
      for (const QString& file : files)
        if (files_cache->ReferToModule(file)) ++cached;
    }
    seconds = timer.elapsed() / 1000.0;
    for (int i = 0; i < files_cache->Count(); ++i) {
      if (files_cache->Modules(i)->State() != msSynchronized) ++unsynchronized;
      items += files_cache->Modules(i)->Module()->ChildCount();
      nodes += CountNodes(files_cache->Modules(i)->Module());
      messages += files_cache->Modules(i)->Errors()->MsgCount() + files_cache->Modules(i)->MetricsHints()->MsgCount();
    }
    after = SettledRSS();
    heapAfter = HeapInUse();
    // What the parse messages take of it: the heap they give back, and the slots (which stay
    // with the slot heap for the next objects).
    const TSlotHeap::TUse slotsWithMessages = ObjectHeap().Use();
    for (int i = 0; i < files_cache->Count(); ++i) {
      files_cache->Modules(i)->Errors()->ClearMessages();
      files_cache->Modules(i)->MetricsHints()->ClearMessages();
    }
    messagesHeap = heapAfter - HeapInUse() + qint64(slotsWithMessages.LiveBytes - ObjectHeap().Use().LiveBytes);
    if (breakdown) {
      TBreakdown parts;
      const qint64 withIncludes = HeapInUse();
      ReleasePreprocessorCaches();
      parts.IncludeFiles = withIncludes - HeapInUse();
      parts.SlotSpare = qint64(slotsWithMessages.BlockBytes - slotsWithMessages.LiveBytes);
      for (int i = 0; i < files_cache->Count(); ++i) parts.Add(files_cache->Modules(i)->Module());
      parts.Print(heapAfter - heapBefore, messagesHeap);
    }
  }
  const qint64 peak = StatusBytes("VmHWM");
  const qint64 growth = std::max<qint64>(0, after - before);

  std::printf(
      "cachebench: mode=%s files=%lld cached=%d unsynchronized=%d items=%lld nodes=%lld messages=%lld bytes=%lld "
      "wall=%.3fs peak_rss=%.1fMiB rss_growth=%.1fMiB heap_growth=%.1fMiB messages_heap=%.1fMiB per_unit=%.0fB per_node=%.0fB "
      "per_source_byte=%.2f\n",
      worker ? "worker" : "immediate", static_cast<long long>(files.size()), cached, unsynchronized,
      static_cast<long long>(items), static_cast<long long>(nodes), static_cast<long long>(messages),
      static_cast<long long>(sourceBytes), seconds, peak / 1048576.0, growth / 1048576.0,
      (heapAfter - heapBefore) / 1048576.0, messagesHeap / 1048576.0, cached ? static_cast<double>(growth) / cached : 0.0,
      nodes ? static_cast<double>(heapAfter - heapBefore) / static_cast<double>(nodes) : 0.0,
      sourceBytes ? static_cast<double>(growth) / static_cast<double>(sourceBytes) : 0.0);

  FinalizeKnownModules();
  FinalizeTimers();
  FinalizePascalExplorers();
  FinalizeModuleExplorers();
  FinalizeSourceLanguages();
  FreePreferences();
  return unsynchronized == 0 ? 0 : 1;
}
