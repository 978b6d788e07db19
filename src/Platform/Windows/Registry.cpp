/*
 * Keeps a registry of keys and typed values in one text file that several threads and processes
 * may share. TRegistry turns key names into paths from a root and passes small functions to a
 * TRegistryFileStore, which runs them on its in-memory tree. A read parses the file again when its
 * stamp has changed; a change takes the lock file, loads the current contents, applies the
 * function and replaces the whole file. TRegistryBatch holds that lock over many changes, so that
 * they are written together on Commit or dropped. A file that did not parse completely can still
 * be read as far as it was understood, but changes to it are refused.
 */
#include "Platform/Windows/Registry.h"

#include "Platform/Rtl/RegularFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringDecoder>

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <vector>

namespace kyx {

namespace {

// The first line that is neither blank nor a comment must equal this exactly. The shorter prefix
// below serves just to tell a file of another version from a file of another kind in the message.
const QLatin1StringView FormatHeader("KYX-REGISTRY 1");
const QLatin1StringView FormatHeaderPrefix("KYX-REGISTRY ");
// In milliseconds. The wait happens with the store's mutex held, so other threads that use the
// same store wait as well.
constexpr int LockTimeoutMs = 10000;

// The index must agree with TKeyTree::Root: 1 for HKEY_LOCAL_MACHINE, 0 for anything else.
const QString& RootName(TRegRootKey Root) {
  static const QString Names[] = {QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("HKEY_LOCAL_MACHINE")};
  return Names[Root == HKEY_LOCAL_MACHINE ? 1 : 0];
}

// Size of TKeyTree::Roots, and the bound of the loops that cast an index to TRegRootKey.
constexpr int RootCount = 2;

// These words are part of the file format: SerializeKey writes them and ParseValueLine compares
// them with regard to case. After a change of one, existing files with that kind would count as
// damaged and refuse changes.
const char* KindName(TRegDataType Kind) {
  switch (Kind) {
    case rdString: return "string";
    case rdExpandString: return "expand";
    case rdInteger: return "integer";
    case rdBinary: return "binary";
    case rdUnknown: break;
  }
  return "";
}

// Order of the subkeys in a TKeyNode. Names for which CompareText gives 0 are one and the same
// key.
struct TTextLess {
  bool operator()(const QString& A, const QString& B) const { return CompareText(A, B) < 0; }
};

// A key name may not be empty and may not hold "\" or control characters or unpaired
// surrogates (so that it can stand in a key line as it is).
bool ValidKeyName(QStringView Name) {
  if (Name.isEmpty()) return false;
  for (qsizetype i = 0; i < Name.size(); ++i) {
    const char16_t c = Name[i].unicode();
    if (c < 0x20 || c == 0x7F || c == u'\\') return false;
    if (QChar::isHighSurrogate(c)) {
      if (i + 1 >= Name.size() || !QChar::isLowSurrogate(Name[i + 1].unicode())) return false;
      // Steps over the low half of the pair, which the next test would otherwise refuse as
      // unpaired.
      ++i;
    } else if (QChar::isLowSurrogate(c)) {
      return false;
    }
  }
  return true;
}

void AppendUnitEscape(QString& Out, char16_t C) {
  Out += QStringLiteral("\\u");
  Out += QString::number(C, 16).rightJustified(4, u'0');
}

QString Escape(QStringView S, bool IsName) {
  QString out;
  out.reserve(S.size() + 8);
  for (qsizetype i = 0; i < S.size(); ++i) {
    const char16_t c = S[i].unicode();
    // Here "continue" goes on to the next character, while "break" leads to the tests below the
    // switch.
    switch (c) {
      case u'\\': out += QStringLiteral("\\\\"); continue;
      case u'\n': out += QStringLiteral("\\n"); continue;
      case u'\r': out += QStringLiteral("\\r"); continue;
      case u'\t': out += QStringLiteral("\\t"); continue;
      case u'=':
        if (IsName) {
          out += QStringLiteral("\\=");
          continue;
        }
        break;
      default: break;
    }
    if (c < 0x20 || c == 0x7F) {
      AppendUnitEscape(out, c);
    } else if (QChar::isHighSurrogate(c) && i + 1 < S.size() && QChar::isLowSurrogate(S[i + 1].unicode())) {
      out += S[i];
      out += S[i + 1];
      ++i;
    } else if (QChar::isSurrogate(c)) {
      // An unpaired surrogate has no UTF-8 form, and toUtf8 would replace it; the escape keeps the
      // exact code unit.
      AppendUnitEscape(out, c);
    } else if (c == u' ' && i + 1 == S.size()) {
      // A blank at the end would not survive editors that trim lines.
      AppendUnitEscape(out, c);
    } else {
      out += S[i];
    }
  }
  return out;
}

// Value of a hexadecimal digit in either case, or -1 for any other character.
int HexDigit(QChar C) {
  const char16_t c = C.unicode();
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Blanks and tabs around a line carry no meaning: the writer escapes a blank at the end.
QStringView TrimBlanks(QStringView S) {
  qsizetype b = 0, e = S.size();
  while (b < e && (S[b] == u' ' || S[b] == u'\t')) ++b;
  while (e > b && (S[e - 1] == u' ' || S[e - 1] == u'\t')) --e;
  return S.mid(b, e - b);
}

bool Unescape(QStringView S, QString& Out) {
  Out.clear();
  Out.reserve(S.size());
  for (qsizetype i = 0; i < S.size(); ++i) {
    const QChar c = S[i];
    if (c != u'\\') {
      Out += c;
      continue;
    }
    if (++i >= S.size()) return false;
    switch (S[i].unicode()) {
      case u'\\': Out += u'\\'; break;
      case u'n': Out += u'\n'; break;
      case u'r': Out += u'\r'; break;
      case u't': Out += u'\t'; break;
      case u'=': Out += u'='; break;
      case u'u': {
        // i stands on the "u", so i + 4 is the index of the last digit and must lie inside the
        // text.
        if (i + 4 >= S.size()) return false;
        char16_t code = 0;
        for (qsizetype k = i + 1; k <= i + 4; ++k) {
          const int d = HexDigit(S[k]);
          if (d < 0) return false;
          code = char16_t(code * 16 + d);
        }
        Out += QChar(code);
        // Leaves i on the last digit; the loop's own step moves past it.
        i += 4;
        break;
      }
      default: return false;
    }
  }
  return true;
}

QString HexOf(const QByteArray& Bytes) { return QString::fromLatin1(Bytes.toHex()); }

// Every character is checked first because QByteArray::fromHex skips invalid ones instead of
// failing. An empty text is valid and gives no bytes.
bool BytesOfHex(QStringView S, QByteArray& Out) {
  if (S.size() % 2 != 0) return false;
  for (QChar c : S)
    if (HexDigit(c) < 0) return false;
  Out = QByteArray::fromHex(S.toLatin1());
  return true;
}

// The file's identity and version as the file system shows it.
struct TFileStamp {
  bool Exists = false;
  // Device and inode reveal that another file has taken the name, even if size and times happen to
  // agree.
  dev_t Dev = 0;
  ino_t Ino = 0;
  off_t Size = 0;
  int64_t MTimeNs = 0;
  int64_t CTimeNs = 0;

  static TFileStamp FromStat(const struct stat& St) {
    TFileStamp s;
    s.Exists = true;
    s.Dev = St.st_dev;
    s.Ino = St.st_ino;
    s.Size = St.st_size;
    // Seconds and nanoseconds in one number: 2 s and 5 ns give 2000000005.
    s.MTimeNs = int64_t(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec;
    s.CTimeNs = int64_t(St.st_ctim.tv_sec) * 1000000000 + St.st_ctim.tv_nsec;
    return s;
  }
  // Any failure of stat, not just a missing file, gives the stamp with Exists False.
  static TFileStamp Of(const QString& FileName) {
    struct stat st;
    if (::stat(QFile::encodeName(FileName).constData(), &st) != 0) return {};
    return FromStat(st);
  }
  // Two stamps of a file that does not exist are equal, so a missing file is not loaded again on
  // each read.
  bool operator==(const TFileStamp& O) const {
    if (Exists != O.Exists) return false;
    return !Exists || (Dev == O.Dev && Ino == O.Ino && Size == O.Size && MTimeNs == O.MTimeNs && CTimeNs == O.CTimeNs);
  }
};

}  // namespace

// --- the key tree ---------------------------------------------------------------------

struct TRegValueData {
  // Kind tells which field holds the data: Text for rdString and rdExpandString, Int for
  // rdInteger, Bytes for rdBinary. rdUnknown stands for "no such value".
  TRegDataType Kind = rdUnknown;
  QString Text;
  int32_t Int = 0;
  QByteArray Bytes;

  // Compares the fields Kind does not use as well, which works because they keep their defaults.
  // Text is compared with regard to case.
  bool SameData(const TRegValueData& O) const {
    return Kind == O.Kind && Text == O.Text && Int == O.Int && Bytes == O.Bytes;
  }
};

namespace {

struct TNamedValue {
  QString Name;
  TRegValueData Data;
};

// One key with its values and subkeys. Values keep the order in which they were added, and a name
// occurs once, since code that adds a value calls FindValue first. Erasing an entry of SubKeys
// destroys the whole subtree below it.
struct TKeyNode {
  QString Name;
  std::vector<TNamedValue> Values;
  std::map<QString, std::unique_ptr<TKeyNode>, TTextLess> SubKeys;

  // Searches without regard to case. The pointer is good until Values next grows or loses an
  // entry.
  TNamedValue* FindValue(QStringView ValueName) {
    for (TNamedValue& v : Values)
      if (SameText(v.Name, ValueName)) return &v;
    return nullptr;
  }
  TKeyNode* FindSubKey(const QString& KeyName) const {
    const auto it = SubKeys.find(KeyName);
    return it == SubKeys.end() ? nullptr : it->second.get();
  }
  // Returns an existing key as it is, so the spelling of the name that created it stays.
  TKeyNode* AddSubKey(const QString& KeyName) {
    if (TKeyNode* existing = FindSubKey(KeyName)) return existing;
    auto node = std::make_unique<TKeyNode>();
    node->Name = KeyName;
    // Taken before the move below, which leaves node empty.
    TKeyNode* raw = node.get();
    SubKeys.emplace(KeyName, std::move(node));
    return raw;
  }
};

struct TKeyTree {
  TKeyNode Roots[RootCount];

  TKeyNode& Root(TRegRootKey R) { return Roots[R == HKEY_LOCAL_MACHINE ? 1 : 0]; }
  // An empty path gives the root itself. Missing keys are not created; the result is then null.
  TKeyNode* Find(TRegRootKey R, const QStringList& Path) {
    TKeyNode* node = &Root(R);
    for (const QString& name : Path) {
      node = node->FindSubKey(name);
      if (!node) return nullptr;
    }
    return node;
  }
  // Empties the two root nodes but keeps them, as a root exists even in an empty registry.
  void Clear() {
    for (TKeyNode& r : Roots) {
      r.Values.clear();
      r.SubKeys.clear();
    }
  }
};

}  // namespace

// --- the store ------------------------------------------------------------------------

class TRegistryFileStore {
public:
  // Touches no file yet; the first read, change or batch loads it.
  explicit TRegistryFileStore(QString FileName) : FFileName(std::move(FileName)) {}

  const QString& FileName() const { return FFileName; }

  // Runs Fn on the current contents, re-read first when the file changed.
  template <typename F>
  auto Read(F&& Fn) {
    // Fn runs with the mutex held, and std::mutex is not recursive, so Fn must not call the store
    // again. It has to return copies: a pointer into the tree may dangle as soon as another thread
    // gets in.
    std::lock_guard guard(FMutex);
    // Within a batch the tree holds the file's contents and the batch's changes.
    if (!FBatchLock) LoadIfChanged();
    return Fn(FTree);
  }

  // A batch: see TRegistryBatch. Only the outermost one takes the lock and writes.
  void BeginBatch() {
    std::lock_guard guard(FMutex);
    // Nested batches just count; the outermost one has already prepared everything.
    if (FBatchDepth++ > 0) return;
    FBatchChanged = false;
    FBatchBroken = false;
    // Where the lock cannot be taken or the file may not be changed, the batch stays idle:
    // each change then takes the lock and reports its failure on its own.
    try {
      // The early returns leave the depth at 1, so the matching EndBatch still balances it.
      if (!QDir().mkpath(QFileInfo(FFileName).absolutePath())) return;
      auto lock = std::make_unique<QLockFile>(FFileName + QStringLiteral(".lock"));
      if (!lock->tryLock(LockTimeoutMs)) return;
      // Must come after the lock is taken, so that no other process that honours the lock can
      // write between this load and the end of the batch.
      Load();
      // With a problem noted, the local lock is released on return, and FBatchLock stays null,
      // which marks the batch as idle.
      if (FProblem.isEmpty()) FBatchLock = std::move(lock);
    } catch (...) {
      // When BeginBatch raises, the constructor of TRegistryBatch fails and its destructor does
      // not run, so nobody else would take the count back.
      --FBatchDepth;
      throw;
    }
  }

  // Ends the outermost batch: writes its changes when Commit is True, else drops them.
  // Raises ERegistryException when they cannot be written (the file keeps what it held).
  void EndBatch(bool Commit) {
    std::lock_guard guard(FMutex);
    // A nested end merely lowers the count, whatever its Commit says: the outermost batch decides
    // about all changes.
    if (FBatchDepth == 0 || --FBatchDepth > 0) return;
    // Moved to a local so that the lock is released on every way out, but not before WriteTree is
    // done. FBatchLock is null from here on, which sends reads back to checking the file.
    std::unique_ptr<QLockFile> lock = std::move(FBatchLock);
    if (!lock || !FBatchChanged) return;
    if (!Commit || FBatchBroken) {
      FForceReload = true;  // the tree holds changes the file does not
      if (Commit)
        throw ERegistryException(
            Format(u"The registry file \"%s\" is not changed: a change of it failed half-way", {FFileName}));
      return;
    }
    WriteTree();
  }

  // Applies one change under the file lock and writes the file when Fn reports a change.
  template <typename F>
  bool Modify(F&& Fn) {
    // Fn gets the tree and returns True if it changed something. On False nothing is written, so
    // Fn must then have left the tree as it was. As in Read, Fn must not call the store.
    std::lock_guard guard(FMutex);
    if (FBatchLock) {
      // Applied in memory; the batch writes the file once at its end. A change that raises
      // ERegistryException has changed nothing (it checks first); any other failure may
      // have left the tree half-changed, and the batch is then not written.
      try {
        if (!Fn(FTree)) return false;
      } catch (const ERegistryException&) {
        throw;
      } catch (...) {
        // Marking the batch as changed too makes EndBatch reach its check of FBatchBroken, which
        // drops the tree instead of returning early.
        FBatchChanged = FBatchBroken = true;
        throw;
      }
      FBatchChanged = true;
      return true;
    }
    const QFileInfo info(FFileName);
    if (!QDir().mkpath(info.absolutePath()))
      Fail(QStringLiteral("Cannot create the folder of the registry file \"%s\""));
    // Held until this method returns, so that loading, changing and writing are one step for other
    // processes using the lock.
    QLockFile lock(FFileName + QStringLiteral(".lock"));
    if (!lock.tryLock(LockTimeoutMs)) {
      // A lock file that cannot be made: the folder's own reason (a full disk, no write
      // permission) is the one the user needs.
      if (lock.error() != QLockFile::LockFailedError) {
        const QString reason = FolderWriteFailure(info.absolutePath());
        if (!reason.isEmpty()) throw ERegistryException(CannotSaveMessage(FFileName, reason));
      }
      const QString why = lock.error() == QLockFile::LockFailedError
                              ? QStringLiteral("another process holds its lock")
                              : QStringLiteral("its lock file cannot be created");
      throw ERegistryException(Format(u"Cannot change the registry file \"%s\": %s", {FFileName, why}));
    }
    Load();
    // Lines that could not be parsed are missing from the tree, and writing it would erase them
    // from the file for good.
    if (!FProblem.isEmpty())
      throw ERegistryException(
          Format(u"The registry file \"%s\" is not changed: %s", {FFileName, FProblem}));
    try {
      if (!Fn(FTree)) return false;
    } catch (...) {
      FForceReload = true;  // the tree may no longer match the file
      throw;
    }
    WriteTree();
    return true;
  }

private:
  // Fmt must hold one %s, which takes the file name.
  [[noreturn]] void Fail(const QString& Fmt) const { throw ERegistryException(Format(Fmt, {FFileName})); }

  // Replaces the file with the tree (under the file's lock).
  void WriteTree() {
    // The text is built completely before the file is touched, so a failure here leaves the file
    // alone; the reload mark then discards the change from memory.
    QByteArray bytes;
    try {
      bytes = Serialize();
    } catch (...) {
      FForceReload = true;
      throw;
    }
    TFileReplacement file(FFileName);
    if (!file.Open() || !file.WriteAll(bytes) || !file.Commit()) {
      FForceReload = true;  // the file still holds the old contents
      throw ERegistryException(file.FailureMessage());
    }
    // Taken after the replacement and still under the lock, so the next read does not mistake this
    // write for one of another process.
    FStamp = TFileStamp::Of(FFileName);
    FBytes = bytes;
    FExists = true;
    FLastReadOk = true;
  }

  // For reads: the time stamp tells whether another process wrote the file.
  void LoadIfChanged() {
    // An equal stamp is enough for reads, which avoids opening the file each time. FForceReload
    // overrides it when the tree itself is known to differ.
    if (!FForceReload && FLoaded && TFileStamp::Of(FFileName) == FStamp) return;
    Load();
  }

  // Reads the file and parses it again unless it holds the very bytes parsed last time.
  // Changes call this under the file lock: comparing the bytes (not only the time stamp,
  // whose resolution is coarse) makes sure a change is never applied to stale contents.
  void Load() {
    QFile file(FFileName);
    const bool exists = file.exists();
    QByteArray bytes;
    QString readProblem;
    TFileStamp stamp;
    if (exists) {
      if (file.open(QIODevice::ReadOnly)) {
        struct stat st;
        // Asks the open handle, not the name, so the stamp belongs to the file being read even if
        // the name is given to another one meanwhile. Taken before the contents, it lets a write
        // that comes later show up as a change.
        if (::fstat(file.handle(), &st) == 0) stamp = TFileStamp::FromStat(st);
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) readProblem = file.errorString();
      } else {
        stamp = TFileStamp::Of(FFileName);
        readProblem = file.errorString();
      }
    }
    // Stored even if the parsing is skipped below; otherwise a file that was merely touched would
    // be read again on every access.
    FStamp = stamp;
    const bool readOk = readProblem.isEmpty();
    // Both this read and the last one must have succeeded, since after a failure FBytes may hold
    // part of the file or nothing. FProblem is kept together with the tree it describes.
    if (!FForceReload && FLoaded && readOk && FLastReadOk && exists == FExists && bytes == FBytes) return;
    FTree.Clear();
    FProblem.clear();
    FLoaded = true;
    FForceReload = false;
    FExists = exists;
    FLastReadOk = readOk;
    FBytes = bytes;
    // An unreadable file leaves an empty tree and a problem that blocks changes. A missing file is
    // no problem: its empty contents parse to an empty registry, which the first change creates on
    // disk.
    if (!readOk) {
      FProblem = Format(u"it cannot be read (%s)", {readProblem});
      return;
    }
    Parse(bytes);
  }

  // Keeps the first problem only. Parsing goes on after most of them, so reads still get the lines
  // that are sound, while the noted text blocks changes.
  void NoteProblem(int LineNr, const QString& What) {
    if (FProblem.isEmpty()) FProblem = Format(u"line %d: %s", {LineNr, What});
  }

  void Parse(const QByteArray& Bytes) {
    QByteArrayView rest(Bytes);
    // Skips a UTF-8 byte order mark, which would otherwise make the header differ.
    if (rest.startsWith("\xEF\xBB\xBF")) rest = rest.sliced(3);
    bool headerSeen = false;
    // Null before the first key line and after a faulty one. Values below a faulty key line are
    // thus reported and dropped, not added to the key before it.
    TKeyNode* key = nullptr;
    int lineNr = 0;
    while (!rest.isEmpty()) {
      const qsizetype eol = rest.indexOf('\n');
      const QByteArrayView lineBytes = eol < 0 ? rest : rest.first(eol);
      // A last line without a line feed is taken whole and ends the loop.
      rest = eol < 0 ? QByteArrayView() : rest.sliced(eol + 1);
      ++lineNr;
      // A new decoder for each line, so that an error is noted for the line it occurs in and does
      // not carry over.
      QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
      const QString line = decoder(lineBytes);
      if (decoder.hasError()) NoteProblem(lineNr, QStringLiteral("the line is not valid UTF-8"));
      QStringView text(line);
      // Accepts lines ending in CR LF. A carriage return that belongs to a value is written as the
      // escape \r and is not affected.
      if (text.endsWith(u'\r')) text.chop(1);
      text = TrimBlanks(text);
      if (text.isEmpty() || text.startsWith(u';')) continue;
      if (!headerSeen) {
        headerSeen = true;
        if (text != FormatHeader) {
          NoteProblem(lineNr, text.startsWith(FormatHeaderPrefix)
                                  ? QStringLiteral("the format version is not supported")
                                  : QStringLiteral("the file does not start with \"KYX-REGISTRY 1\""));
          return;  // not ours, or of a version we do not know: read nothing from it
        }
        continue;
      }
      if (text.startsWith(u'['))
        key = ParseKeyLine(text, lineNr);
      else
        ParseValueLine(text, key, lineNr);
    }
  }

  TKeyNode* ParseKeyLine(QStringView Line, int LineNr) {
    if (!Line.endsWith(u']') || Line.size() < 2) {
      NoteProblem(LineNr, QStringLiteral("a key line must end with \"]\""));
      return nullptr;
    }
    // For [HKEY_CURRENT_USER\A\B] the parts are the root name, "A" and "B". A doubled or trailing
    // backslash gives an empty part, which ValidKeyName refuses below.
    const QList<QStringView> parts = Line.mid(1, Line.size() - 2).split(u'\\');
    TKeyNode* node = nullptr;
    for (qsizetype i = 0; i < RootCount; ++i) {
      const TRegRootKey root = static_cast<TRegRootKey>(i);
      if (SameText(parts[0], RootName(root))) node = &FTree.Root(root);
    }
    if (!node) {
      NoteProblem(LineNr, QStringLiteral("unknown root key"));
      return nullptr;
    }
    // All names are checked before the first key is added, so a faulty line leaves no half-made
    // path in the tree.
    for (qsizetype i = 1; i < parts.size(); ++i) {
      if (!ValidKeyName(parts[i])) {
        NoteProblem(LineNr, QStringLiteral("invalid key name"));
        return nullptr;
      }
    }
    // Keys that exist are reused, so a key may have several lines in the file and missing parents
    // are made on the way.
    for (qsizetype i = 1; i < parts.size(); ++i) node = node->AddSubKey(parts[i].toString());
    return node;
  }

  // Splits kind:name=data. In string:a\=b=c=d the colon is at 6 and the first bare "=" at 11, so
  // the name part a\=b is decoded to a=b and the data is c=d. The value is stored only after all
  // parts have passed.
  void ParseValueLine(QStringView Line, TKeyNode* Key, int LineNr) {
    const qsizetype colon = Line.indexOf(u':');
    // Covers both a missing colon (-1) and an empty kind (0).
    if (colon <= 0) {
      NoteProblem(LineNr, QStringLiteral("a value line must start with its kind"));
      return;
    }
    const QStringView kindText = Line.left(colon);
    TRegDataType kind = rdUnknown;
    for (TRegDataType k : {rdString, rdExpandString, rdInteger, rdBinary})
      if (kindText == QLatin1StringView(KindName(k))) kind = k;
    if (kind == rdUnknown) {
      NoteProblem(LineNr, QStringLiteral("unknown value kind"));
      return;
    }
    // The name ends at the first "=" that is not escaped.
    qsizetype eq = -1;
    for (qsizetype i = colon + 1; i < Line.size(); ++i) {
      if (Line[i] == u'\\') {
        // Skips the escaped character, whatever it is. After an escaped backslash a following "="
        // therefore does end the name.
        ++i;
      } else if (Line[i] == u'=') {
        eq = i;
        break;
      }
    }
    TNamedValue v;
    // The name may be empty; a missing "=" may not.
    if (eq < 0 || !Unescape(Line.mid(colon + 1, eq - colon - 1), v.Name)) {
      NoteProblem(LineNr, QStringLiteral("invalid value name"));
      return;
    }
    const QStringView data = Line.mid(eq + 1);
    v.Data.Kind = kind;
    bool ok = true;
    switch (kind) {
      case rdString:
      case rdExpandString: ok = Unescape(data, v.Data.Text); break;
      case rdInteger: {
        const qlonglong n = data.toLongLong(&ok);
        // Takes signed and unsigned 32-bit notation alike: 4294967295 is stored as -1 and will be
        // written back as -1.
        ok = ok && n >= INT32_MIN && n <= qlonglong(UINT32_MAX);
        v.Data.Int = static_cast<int32_t>(static_cast<uint32_t>(n));
        break;
      }
      case rdBinary: ok = BytesOfHex(data, v.Data.Bytes); break;
      case rdUnknown: ok = false; break;
    }
    if (!ok) {
      NoteProblem(LineNr, QStringLiteral("invalid value data"));
      return;
    }
    if (!Key) {
      NoteProblem(LineNr, QStringLiteral("a value outside of a key"));
      return;
    }
    // If a name occurs twice in a key, the later data wins and the first spelling of the name
    // stays.
    if (TNamedValue* existing = Key->FindValue(v.Name))
      existing->Data = std::move(v.Data);
    else
      Key->Values.push_back(std::move(v));
  }

  // Builds the whole file from the tree. Parse skips comment lines, so any that were added by hand
  // are gone after the next write; just the two below are put in again.
  QByteArray Serialize() const {
    QString out;
    out += FormatHeader;
    out += QStringLiteral(
        "\n; Kyx registry. Lines: [ROOT\\key\\...] starts a key; kind:name=data is a value of it\n"
        "; (kinds string, expand, integer, binary; escapes \\\\ \\n \\r \\t \\= \\uXXXX).\n");
    for (int i = 0; i < RootCount; ++i)
      SerializeKey(out, FTree.Roots[i], RootName(static_cast<TRegRootKey>(i)), true);
    return out.toUtf8();
  }

  static void SerializeKey(QString& Out, const TKeyNode& Node, const QString& Path, bool IsRoot) {
    // A root is always there; every other key gets its line, so that empty keys are kept.
    if (!IsRoot || !Node.Values.empty()) {
      Out += u'[';
      Out += Path;
      Out += QStringLiteral("]\n");
    }
    // Values come before the subkeys because a value line belongs to the nearest key line above
    // it.
    for (const TNamedValue& v : Node.Values) {
      Out += QLatin1StringView(KindName(v.Data.Kind));
      Out += u':';
      Out += Escape(v.Name, true);
      Out += u'=';
      switch (v.Data.Kind) {
        case rdString:
        case rdExpandString: Out += Escape(v.Data.Text, false); break;
        case rdInteger: Out += QString::number(v.Data.Int); break;
        case rdBinary: Out += HexOf(v.Data.Bytes); break;
        case rdUnknown: break;
      }
      Out += u'\n';
    }
    for (const auto& entry : Node.SubKeys)
      SerializeKey(Out, *entry.second, Path + u'\\' + entry.second->Name, false);
  }

  QString FFileName;
  // Guards the members below against other threads; the lock file does the same against other
  // processes.
  std::mutex FMutex;
  TKeyTree FTree;
  // What the file held when it was last read or written, and its stamp then.
  TFileStamp FStamp;
  // Not updated by changes inside a batch. A dropped batch thus leaves bytes that equal the file
  // beside a tree that does not, which is why FForceReload must be set then.
  QByteArray FBytes;
  // Tells a missing file from an empty one, as FBytes is empty for both.
  bool FExists = false;
  bool FLastReadOk = true;
  bool FLoaded = false;
  // The tree may differ from the file (a change failed half-way): parse the file again.
  bool FForceReload = false;
  // Why the file may not be changed (damaged or unreadable); empty when it may.
  QString FProblem;
  // The open batches, the file's lock while the outermost one is active, and whether the
  // batch changed the tree or a change of it failed half-way.
  int FBatchDepth = 0;
  // Not null means an active batch: Read then skips the file check and Modify works in memory.
  std::unique_ptr<QLockFile> FBatchLock;
  bool FBatchChanged = false;
  bool FBatchBroken = false;
};

// --- store lookup ---------------------------------------------------------------------

QString RegistryFileName() {
  const QString env = qEnvironmentVariable("KYX_REGISTRY_FILE");
  // Made absolute so that a later change of the working folder does not move a store that exists.
  if (!env.isEmpty()) return QFileInfo(env).absoluteFilePath();
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory specification demands.
  if (config.isEmpty() || QDir::isRelativePath(config)) config = QDir::homePath() + QStringLiteral("/.config");
  return QDir::cleanPath(config + QStringLiteral("/Kyx/registry.kvreg"));
}

// One store per file name for the life of the process. Sharing it matters: registries on the same
// store see the changes of an open batch, while a second store on that file would have to wait for
// the batch's lock. The environment is read at each call, so a changed variable leads to another
// store.
std::shared_ptr<TRegistryFileStore> DefaultRegistryStore() {
  static std::mutex mutex;
  static std::map<QString, std::shared_ptr<TRegistryFileStore>> stores;
  const QString fileName = RegistryFileName();
  std::lock_guard guard(mutex);
  // A new entry starts as a null pointer, and the reference lets the next line fill it in place.
  std::shared_ptr<TRegistryFileStore>& store = stores[fileName];
  if (!store) store = std::make_shared<TRegistryFileStore>(fileName);
  return store;
}

// Gives a new store at each call, not shared with DefaultRegistryStore; stores on the same file
// meet only through the lock file and the file itself.
std::shared_ptr<TRegistryFileStore> CreateRegistryStore(const QString& FileName) {
  return std::make_shared<TRegistryFileStore>(QFileInfo(FileName).absoluteFilePath());
}

// --- TRegistryBatch ---------------------------------------------------------------------

TRegistryBatch::TRegistryBatch(std::shared_ptr<TRegistryFileStore> Store) : FStore(std::move(Store)) {
  if (!FStore) FStore = DefaultRegistryStore();
  FStore->BeginBatch();
}

// A batch that was not committed, for instance because an exception passed through, is dropped
// here.
TRegistryBatch::~TRegistryBatch() {
  if (FEnded) return;
  try {
    // An exception that left a destructor would end the program, hence the catch.
    FStore->EndBatch(false);
  } catch (...) {
    // dropping changes writes nothing and cannot fail
  }
}

void TRegistryBatch::Commit() {
  if (FEnded) return;
  // Set before the call: if EndBatch raises, the destructor must not end the batch a second time
  // and lower the count of an outer one.
  FEnded = true;
  FStore->EndBatch(true);
}

// --- TRegistry ------------------------------------------------------------------------

TRegistry::TRegistry() : TRegistry(DefaultRegistryStore()) {}

TRegistry::TRegistry(std::shared_ptr<TRegistryFileStore> Store) : FStore(std::move(Store)) {
  if (!FStore) FStore = DefaultRegistryStore();
}

TRegistry::~TRegistry() = default;

// The open key is a path below the old root, so it is closed before the root changes.
void TRegistry::SetRootKey(TRegRootKey Value) {
  CloseKey();
  FRootKey = Value;
}

void TRegistry::CloseKey() {
  FKeyOpen = false;
  FReadOnly = false;
  FCurrentKey.clear();
  FCurrentPath.clear();
}

// Parts receives the names in Key, Components the full path from the root. With A\B open, "C"
// gives Parts C and Components A, B, C; "\C" starts at the root and gives C for both. One
// backslash at the end is ignored. False means an invalid name, and the outputs are then not to be
// used.
bool TRegistry::ResolveKey(const QString& Key, QStringList& Parts, QStringList& Components,
                           bool& Relative) const {
  QStringView path(Key);
  Relative = !path.startsWith(u'\\');
  if (!Relative) path = path.mid(1);
  if (path.endsWith(u'\\')) path.chop(1);
  Parts.clear();
  // Splitting an empty text would give one empty name, which is invalid. Skipping it lets an empty
  // Key mean the open key, or the root when none is open.
  if (!path.isEmpty()) {
    for (QStringView part : path.split(u'\\')) {
      if (!ValidKeyName(part)) return false;
      Parts.append(part.toString());
    }
  }
  Components = Relative && FKeyOpen ? FCurrentKey + Parts : Parts;
  return true;
}

namespace {

// Creates the missing keys of Path; True when any was created.
bool CreatePath(TKeyTree& Tree, TRegRootKey Root, const QStringList& Path) {
  TKeyNode* node = &Tree.Root(Root);
  bool created = false;
  for (const QString& name : Path) {
    // Looks again under the lock, as another process may have created the key since the caller's
    // check. If all keys are there, the result False spares a write.
    TKeyNode* sub = node->FindSubKey(name);
    if (!sub) {
      sub = node->AddSubKey(name);
      created = true;
    }
    node = sub;
  }
  return created;
}

}  // namespace

// The members are set after everything else has succeeded, so a False result or an exception from
// Modify leaves the key opened before as it was.
bool TRegistry::OpenKeyAccess(const QString& Key, bool CanCreate, bool ReadOnly) {
  QStringList parts, path;
  bool relative;
  if (!ResolveKey(Key, parts, path, relative)) return false;
  const TRegRootKey root = FRootKey;
  const bool exists = FStore->Read([&](TKeyTree& Tree) { return Tree.Find(root, path) != nullptr; });
  if (!exists) {
    // A key opened read-only gives no right to create keys below it.
    if (!CanCreate || (relative && FKeyOpen && FReadOnly)) return false;
    FStore->Modify([&](TKeyTree& Tree) { return CreatePath(Tree, root, path); });
  }
  // FCurrentPath is the readable form of the path, extended for a relative key: "A" open and "B\C"
  // given makes A\B\C.
  const QString tail = parts.join(u'\\');
  if (relative && FKeyOpen && !FCurrentPath.isEmpty())
    FCurrentPath = tail.isEmpty() ? FCurrentPath : FCurrentPath + u'\\' + tail;
  else
    FCurrentPath = tail;
  // Names are kept, not a pointer to the node, because a reload rebuilds the tree. Each access
  // finds the key anew.
  FCurrentKey = path;
  FKeyOpen = true;
  FReadOnly = ReadOnly;
  return true;
}

bool TRegistry::OpenKey(const QString& Key, bool CanCreate) { return OpenKeyAccess(Key, CanCreate, false); }

bool TRegistry::OpenKeyReadOnly(const QString& Key) { return OpenKeyAccess(Key, false, true); }

bool TRegistry::KeyExists(const QString& Key) {
  QStringList parts, path;
  bool relative;
  if (!ResolveKey(Key, parts, path, relative)) return false;
  const TRegRootKey root = FRootKey;
  return FStore->Read([&](TKeyTree& Tree) { return Tree.Find(root, path) != nullptr; });
}

// Also True when the key exists already. An invalid name, or a relative one below a key opened
// read-only, raises an exception instead of returning False.
bool TRegistry::CreateKey(const QString& Key) {
  QStringList parts, path;
  bool relative;
  if (!ResolveKey(Key, parts, path, relative) || (relative && FKeyOpen && FReadOnly))
    throw ERegistryException(Format(u"Failed to create key %s", {Key}));
  const TRegRootKey root = FRootKey;
  FStore->Modify([&](TKeyTree& Tree) { return CreatePath(Tree, root, path); });
  return true;
}

bool TRegistry::DeleteKey(const QString& Key) {
  QStringList parts, path;
  bool relative;
  // No key names at all would mean a root or the open key itself: never deleted this way.
  if (!ResolveKey(Key, parts, path, relative) || parts.isEmpty()) return false;
  if (relative && FKeyOpen && FReadOnly) return false;
  const TRegRootKey root = FRootKey;
  // Splits the path into parent and last name, since the entry has to be erased from its parent's
  // map.
  const QString last = path.takeLast();
  return FStore->Modify([&](TKeyTree& Tree) {
    TKeyNode* parent = Tree.Find(root, path);
    // Takes all subkeys and values of the key along. If the parent or the key is missing, False
    // keeps the file from being written.
    return parent && parent->SubKeys.erase(last) > 0;
  });
}

// Lists the direct subkeys in the order of TTextLess, spelled as they were created. Without an
// open key the list is just emptied.
void TRegistry::GetKeyNames(TStrings* Strings) {
  Strings->BeginUpdate();
  try {
    Strings->Clear();
    if (FKeyOpen) {
      const TRegRootKey root = FRootKey;
      const QStringList names = FStore->Read([&](TKeyTree& Tree) {
        QStringList result;
        if (const TKeyNode* node = Tree.Find(root, FCurrentKey))
          for (const auto& [name, sub] : node->SubKeys) result.append(sub->Name);
        return result;
      });
      // Filled from a copy after Read has returned, so the store's mutex is free again should the
      // list call code that uses the registry.
      for (const QString& name : names) Strings->Add(name);
    }
  } catch (...) {
    // BeginUpdate needs its EndUpdate on the failing path as well.
    Strings->EndUpdate();
    throw;
  }
  Strings->EndUpdate();
}

// Works like GetKeyNames, but the names come in the order the values were added.
void TRegistry::GetValueNames(TStrings* Strings) {
  Strings->BeginUpdate();
  try {
    Strings->Clear();
    if (FKeyOpen) {
      const TRegRootKey root = FRootKey;
      const QStringList names = FStore->Read([&](TKeyTree& Tree) {
        QStringList result;
        if (const TKeyNode* node = Tree.Find(root, FCurrentKey))
          for (const TNamedValue& v : node->Values) result.append(v.Name);
        return result;
      });
      for (const QString& name : names) Strings->Add(name);
    }
  } catch (...) {
    Strings->EndUpdate();
    throw;
  }
  Strings->EndUpdate();
}

// Returns a copy whose Kind is rdUnknown when no key is open, the key has been deleted meanwhile
// or the value is missing. The typed readers below build on this mark.
TRegValueData TRegistry::ReadValue(const QString& Name) {
  if (!FKeyOpen) return {};
  const TRegRootKey root = FRootKey;
  return FStore->Read([&](TKeyTree& Tree) {
    TKeyNode* node = Tree.Find(root, FCurrentKey);
    const TNamedValue* v = node ? node->FindValue(Name) : nullptr;
    return v ? v->Data : TRegValueData();
  });
}

void TRegistry::WriteValue(const QString& Name, const TRegValueData& Value) {
  if (!FKeyOpen || FReadOnly) throw ERegistryException(Format(u"Failed to set data for '%s'", {Name}));
  const TRegRootKey root = FRootKey;
  FStore->Modify([&](TKeyTree& Tree) {
    TKeyNode* node = Tree.Find(root, FCurrentKey);
    // The open key may have been deleted since it was opened; it is not created again. Raising
    // before the tree is touched keeps the rule on which Modify relies within a batch.
    if (!node) throw ERegistryException(Format(u"Failed to set data for '%s'", {Name}));
    if (TNamedValue* v = node->FindValue(Name)) {
      // Writing what is already there leaves the file and its time stamp alone.
      if (v->Data.SameData(Value)) return false;
      v->Data = Value;
    } else {
      node->Values.push_back(TNamedValue{Name, Value});
    }
    return true;
  });
}

// Relies on stored values having a kind other than rdUnknown.
bool TRegistry::ValueExists(const QString& Name) { return ReadValue(Name).Kind != rdUnknown; }

bool TRegistry::DeleteValue(const QString& Name) {
  if (!FKeyOpen || FReadOnly) return false;
  const TRegRootKey root = FRootKey;
  return FStore->Modify([&](TKeyTree& Tree) {
    TKeyNode* node = Tree.Find(root, FCurrentKey);
    if (!node) return false;
    for (auto it = node->Values.begin(); it != node->Values.end(); ++it) {
      if (SameText(it->Name, Name)) {
        node->Values.erase(it);
        // Returns at once, because the erasure has made the iterator invalid; a name occurs once,
        // so there is nothing more to find.
        return true;
      }
    }
    return false;
  });
}

TRegDataType TRegistry::GetDataType(const QString& Name) { return ReadValue(Name).Kind; }

// The size in bytes as the registry of Windows counts it: strings as UTF-16 with the terminating
// zero, so "abc" gives (3 + 1) * 2 = 8. A missing value gives -1.
int TRegistry::GetDataSize(const QString& Name) {
  const TRegValueData v = ReadValue(Name);
  switch (v.Kind) {
    case rdString:
    case rdExpandString: return static_cast<int>((v.Text.size() + 1) * 2);
    case rdInteger: return 4;
    case rdBinary: return static_cast<int>(v.Bytes.size());
    case rdUnknown: break;
  }
  return -1;
}

// A missing value reads as an empty string, but one of another kind raises an exception.
QString TRegistry::ReadString(const QString& Name) {
  const TRegValueData v = ReadValue(Name);
  if (v.Kind == rdUnknown) return {};
  if (v.Kind != rdString && v.Kind != rdExpandString)
    throw ERegistryException(Format(u"Invalid data type for '%s'", {Name}));
  return v.Text;
}

void TRegistry::WriteString(const QString& Name, const QString& Value) {
  // Starts from a fresh record so that the unused fields have their defaults, as SameData expects.
  // A value of another kind under this name is replaced together with its kind.
  TRegValueData v;
  v.Kind = rdString;
  v.Text = Value;
  WriteValue(Name, v);
}

// Stores the text as given; nothing is expanded here or in ReadString.
void TRegistry::WriteExpandString(const QString& Name, const QString& Value) {
  TRegValueData v;
  v.Kind = rdExpandString;
  v.Text = Value;
  WriteValue(Name, v);
}

// Raises an exception for a missing value too, unlike ReadString and ReadBinaryData, as no number
// could stand for "missing".
int TRegistry::ReadInteger(const QString& Name) {
  const TRegValueData v = ReadValue(Name);
  if (v.Kind == rdUnknown) throw ERegistryException(Format(u"Failed to get data for '%s'", {Name}));
  if (v.Kind != rdInteger) throw ERegistryException(Format(u"Invalid data type for '%s'", {Name}));
  return v.Int;
}

void TRegistry::WriteInteger(const QString& Name, int Value) {
  TRegValueData v;
  v.Kind = rdInteger;
  v.Int = Value;
  WriteValue(Name, v);
}

// A Boolean is stored as an integer, so any number but 0 reads as True and a missing value raises
// as in ReadInteger.
bool TRegistry::ReadBool(const QString& Name) { return ReadInteger(Name) != 0; }

void TRegistry::WriteBool(const QString& Name, bool Value) { WriteInteger(Name, Value ? 1 : 0); }

// Empty both for a missing value and for one without bytes; ValueExists tells them apart.
QByteArray TRegistry::ReadBinaryData(const QString& Name) {
  const TRegValueData v = ReadValue(Name);
  if (v.Kind == rdUnknown) return {};
  if (v.Kind != rdBinary) throw ERegistryException(Format(u"Invalid data type for '%s'", {Name}));
  return v.Bytes;
}

void TRegistry::WriteBinaryData(const QString& Name, const QByteArray& Value) {
  TRegValueData v;
  v.Kind = rdBinary;
  v.Bytes = Value;
  WriteValue(Name, v);
}

}  // namespace kyx
