/*
 * Tests the registry that is kept in a text file: TRegistry works on a current key, a store reads
 * and writes the file, and TRegistryBatch gathers the changes of one store into a single write.
 * Most tests write through one TRegistry and check through a second with its own store, so that
 * the answer has to come from the file. Registries that share a store also share its uncommitted
 * changes, which the batch tests depend on. Others compare the raw bytes of the file, to show that
 * a refused or dropped change left no trace.
 */
#include "Platform/Windows/Registry.h"

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

using namespace kyx;

namespace {

// Turns the list into a type that can be compared whole, so that order and count are checked
// together.
QStringList Names(const TStringList& L) { return L.ToStringList(); }

// Each test works on a registry file of its own; a second store on the same file stands for
// another process.
class RegistryTest : public ::testing::Test {
protected:
  QString FileName() const { return FDir.File(QStringLiteral("reg/registry.kvreg")); }
  // Each call builds another store on the same path. Tests that need a registry and a batch to
  // work together must keep one store and pass it to both.
  std::shared_ptr<TRegistryFileStore> NewStore() const { return CreateRegistryStore(FileName()); }
  TRegistry NewRegistry() const { return TRegistry(NewStore()); }
  // A file that cannot be opened gives an empty array, just as an empty file does. Tests that must
  // tell the two apart ask QFile::exists instead.
  QByteArray FileBytes() const {
    QFile f(FileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The file is closed when f goes out of scope, so the bytes are written out before the next
  // store reads them. A failed ASSERT leaves only this helper; the calling test goes on.
  void WriteFile(const QByteArray& Bytes) const {
    QFile f(FileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Bytes);
  }

  // Google Test builds a new fixture for each test, so no test sees another one's file.
  test::TempDir FDir;
};

}  // namespace

TEST_F(RegistryTest, EveryValueKindRoundTripsThroughTheFile) {
  {
    TRegistry r = NewRegistry();
    ASSERT_TRUE(r.OpenKey(QStringLiteral("\\Software\\Test"), true));
    r.WriteString(QStringLiteral("Str"), QStringLiteral("text"));
    r.WriteExpandString(QStringLiteral("Exp"), QStringLiteral("%HOME%\\bin"));
    r.WriteInteger(QStringLiteral("Int"), -123456);
    r.WriteInteger(QStringLiteral("Min"), INT32_MIN);
    r.WriteBool(QStringLiteral("Yes"), true);
    r.WriteBool(QStringLiteral("No"), false);
    // The length is passed because the data starts with a zero byte, at which a plain C string
    // would end. The four bytes are 00, ff, 10 and a blank.
    r.WriteBinaryData(QStringLiteral("Bin"), QByteArray("\x00\xff\x10 ", 4));
    r.WriteBinaryData(QStringLiteral("Empty"), QByteArray());
  }
  TRegistry r = NewRegistry();  // a fresh store reads the file
  ASSERT_TRUE(r.OpenKeyReadOnly(QStringLiteral("Software\\Test")));
  EXPECT_EQ(r.ReadString(QStringLiteral("Str")), QStringLiteral("text"));
  EXPECT_EQ(r.GetDataType(QStringLiteral("Str")), rdString);
  // Four characters and the zero make five UTF-16 units of two bytes each, hence 10.
  EXPECT_EQ(r.GetDataSize(QStringLiteral("Str")), 10);  // UTF-16 with the terminating zero
  EXPECT_EQ(r.ReadString(QStringLiteral("Exp")), QStringLiteral("%HOME%\\bin"));
  EXPECT_EQ(r.GetDataType(QStringLiteral("Exp")), rdExpandString);
  EXPECT_EQ(r.ReadInteger(QStringLiteral("Int")), -123456);
  EXPECT_EQ(r.ReadInteger(QStringLiteral("Min")), INT32_MIN);
  EXPECT_EQ(r.GetDataSize(QStringLiteral("Int")), 4);
  EXPECT_TRUE(r.ReadBool(QStringLiteral("Yes")));
  EXPECT_FALSE(r.ReadBool(QStringLiteral("No")));
  // A bool has no kind of its own: it is stored as the integer 1 or 0, so GetDataType cannot tell
  // it from a number.
  EXPECT_EQ(r.GetDataType(QStringLiteral("Yes")), rdInteger);
  EXPECT_EQ(r.ReadInteger(QStringLiteral("Yes")), 1);
  EXPECT_EQ(r.ReadBinaryData(QStringLiteral("Bin")), QByteArray("\x00\xff\x10 ", 4));
  EXPECT_EQ(r.GetDataType(QStringLiteral("Bin")), rdBinary);
  EXPECT_EQ(r.GetDataSize(QStringLiteral("Bin")), 4);
  // Reading a missing binary value also gives empty data, so only ValueExists shows that the empty
  // one was stored.
  EXPECT_TRUE(r.ValueExists(QStringLiteral("Empty")));
  EXPECT_EQ(r.ReadBinaryData(QStringLiteral("Empty")), QByteArray());
}

// Each sample contains something the file format could mistake for its own syntax: separators,
// escapes, section headers, comments, line ends or outer blanks. The unpaired surrogates have no
// UTF-8 form and therefore cannot be stored as they are.
TEST_F(RegistryTest, AnyTextRoundTripsAsValueNameAndData) {
  const QString samples[] = {
      QString(),
      QStringLiteral("line\nbreak\r\nand\rmore"),
      QStringLiteral("C:\\Program Files\\"),
      QStringLiteral("a=b=c"),
      QStringLiteral("\\n is not a line break"),
      QStringLiteral("\\u0041 is not an A"),
      QStringLiteral("trailing blanks  "),
      QStringLiteral("  leading blanks"),
      QStringLiteral("tab\tand\x01control\x7f"),
      QStringLiteral("[HKEY_CURRENT_USER\\Fake]"),
      QStringLiteral("string:x=y"),
      QStringLiteral("; not a comment"),
      QString::fromUtf16(u"\u00fcn\u00efc\u00f6de \U0001F600 \u00a0"),
      QString(QChar(0xD800)) + QStringLiteral("lone surrogates") + QChar(0xDC00),
  };
  {
    TRegistry r = NewRegistry();
    ASSERT_TRUE(r.OpenKey(QStringLiteral("Software\\Texts"), true));
    int i = 0;
    for (const QString& s : samples) {
      r.WriteString(QStringLiteral("v%1").arg(i++), s);
      // The sample also serves as a value name, where "=" and leading blanks matter most. The
      // empty one is used as data only.
      if (!s.isEmpty()) r.WriteString(s, QStringLiteral("named"));
    }
  }
  TRegistry r = NewRegistry();
  ASSERT_TRUE(r.OpenKeyReadOnly(QStringLiteral("Software\\Texts")));
  int i = 0;
  for (const QString& s : samples) {
    SCOPED_TRACE(s.toUtf8().toStdString());
    EXPECT_EQ(r.ReadString(QStringLiteral("v%1").arg(i++)), s);
    if (!s.isEmpty()) {
      EXPECT_EQ(r.ReadString(s), QStringLiteral("named"));
    }
  }
  TStringList values;
  r.GetValueNames(&values);
  // Fourteen samples give 14 values named v0 to v13 and 13 named after the non-empty samples, 27
  // in all. A smaller count would mean that two names had fallen together.
  EXPECT_EQ(values.Count(), 2 * int(std::size(samples)) - 1);
}

TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirFirstCase) {
  TRegistry r = NewRegistry();
  ASSERT_TRUE(r.OpenKey(QStringLiteral("Software\\MyApp"), true));
  r.WriteString(QStringLiteral("Value"), QStringLiteral("1"));
  // Finds the value already there: the data becomes "2", while the name stays "Value".
  r.WriteString(QStringLiteral("VALUE"), QStringLiteral("2"));
  // Without this, the next path, which has no leading "\", would be looked up below
  // Software\MyApp.
  r.CloseKey();

  ASSERT_TRUE(r.OpenKey(QStringLiteral("SOFTWARE\\myapp"), false));
  EXPECT_EQ(r.ReadString(QStringLiteral("value")), QStringLiteral("2"));
  TStringList names;
  r.GetValueNames(&names);
  EXPECT_EQ(Names(names), QStringList{QStringLiteral("Value")});
  // A single backslash opens the root itself. GetKeyNames needs an open key, so the top level can
  // be listed only this way.
  r.OpenKey(QStringLiteral("\\"), false);
  r.GetKeyNames(&names);
  EXPECT_EQ(Names(names), QStringList{QStringLiteral("Software")});
  EXPECT_TRUE(r.KeyExists(QStringLiteral("software\\MYAPP")));
}

// A leading "\" makes a path absolute; without it the path starts at the open key, or at the root
// if none is open. CurrentPath gives the path without outer backslashes.
TEST_F(RegistryTest, RelativePathsStartAtTheOpenKeyAbsoluteOnesAtTheRoot) {
  TRegistry r = NewRegistry();
  EXPECT_FALSE(r.HasCurrentKey());
  ASSERT_TRUE(r.OpenKey(QStringLiteral("Software\\A"), true));
  EXPECT_EQ(r.CurrentPath(), QStringLiteral("Software\\A"));
  ASSERT_TRUE(r.OpenKey(QStringLiteral("B\\"), true));  // relative, trailing "\" allowed
  EXPECT_EQ(r.CurrentPath(), QStringLiteral("Software\\A\\B"));
  r.WriteInteger(QStringLiteral("Deep"), 7);

  EXPECT_TRUE(r.KeyExists(QStringLiteral("\\Software\\A\\B")));
  EXPECT_FALSE(r.KeyExists(QStringLiteral("Software")));  // relative to Software\A\B
  ASSERT_TRUE(r.OpenKey(QStringLiteral("\\Software"), false));
  EXPECT_EQ(r.CurrentPath(), QStringLiteral("Software"));
  EXPECT_TRUE(r.KeyExists(QStringLiteral("A\\B")));
  r.CloseKey();
  EXPECT_EQ(r.CurrentPath(), QString());
  EXPECT_TRUE(r.KeyExists(QStringLiteral("Software\\A\\B")));  // no key open: from the root
  ASSERT_TRUE(r.OpenKeyReadOnly(QStringLiteral("Software\\A\\B")));
  EXPECT_EQ(r.ReadInteger(QStringLiteral("Deep")), 7);

  // The roots are separate trees.
  r.SetRootKey(HKEY_LOCAL_MACHINE);
  // Changing the root also closes the open key, so the next relative path starts at the top of the
  // new tree.
  EXPECT_FALSE(r.HasCurrentKey());
  EXPECT_FALSE(r.KeyExists(QStringLiteral("Software\\A")));
}

TEST_F(RegistryTest, InvalidKeyPathsAreRefused) {
  TRegistry r = NewRegistry();
  // An empty part in the middle, a line break, and an empty part at the start. One leading "\" is
  // allowed, two are not.
  for (const QString& bad : {QStringLiteral("a\\\\b"), QStringLiteral("a\nb"), QStringLiteral("\\\\a")}) {
    SCOPED_TRACE(bad.toStdString());
    // The refusal has two forms: OpenKey answers false even when asked to create the key, while
    // CreateKey throws.
    EXPECT_FALSE(r.OpenKey(bad, true));
    EXPECT_FALSE(r.KeyExists(bad));
    EXPECT_THROW(r.CreateKey(bad), ERegistryException);
  }
  EXPECT_FALSE(QFile::exists(FileName()));  // nothing was written
}

TEST_F(RegistryTest, DeleteKeyRemovesItsSubkeysButNeverARootOrTheOpenKey) {
  TRegistry r = NewRegistry();
  ASSERT_TRUE(r.CreateKey(QStringLiteral("Software\\Gone\\Sub\\Leaf")));
  // r stays on this key while its parent is deleted below, which sets up the checks at the end of
  // the test.
  ASSERT_TRUE(r.OpenKey(QStringLiteral("Software\\Gone\\Sub"), false));
  r.WriteString(QStringLiteral("x"), QStringLiteral("y"));
  ASSERT_TRUE(r.CreateKey(QStringLiteral("\\Software\\Kept")));

  // An empty path names the open key, which cannot be deleted through itself.
  EXPECT_FALSE(r.DeleteKey(QString()));           // the open key itself
  EXPECT_FALSE(r.DeleteKey(QStringLiteral("\\"))); // the root
  // Deleting a parent of the open key is allowed, and the different case still finds it. Sub and
  // Leaf go with it.
  EXPECT_TRUE(r.DeleteKey(QStringLiteral("\\software\\GONE")));
  EXPECT_FALSE(r.DeleteKey(QStringLiteral("\\Software\\Gone")));  // already gone

  TRegistry other = NewRegistry();
  EXPECT_FALSE(other.KeyExists(QStringLiteral("Software\\Gone\\Sub\\Leaf")));
  EXPECT_FALSE(other.KeyExists(QStringLiteral("Software\\Gone")));
  EXPECT_TRUE(other.KeyExists(QStringLiteral("Software\\Kept")));
  // The key open in r is gone: its values cannot be read or written any more.
  EXPECT_FALSE(r.ValueExists(QStringLiteral("x")));
  // A write must not bring the deleted path back, so it throws although r still counts the key as
  // its current one.
  EXPECT_THROW(r.WriteString(QStringLiteral("x"), QStringLiteral("z")), ERegistryException);
  EXPECT_FALSE(other.KeyExists(QStringLiteral("Software\\Gone")));  // not re-created
}

TEST_F(RegistryTest, ListsKeysSortedAndValuesInCreationOrder) {
  TRegistry r = NewRegistry();
  ASSERT_TRUE(r.OpenKey(QStringLiteral("Software\\List"), true));
  for (const char* k : {"beta", "Alpha", "gamma"}) r.CreateKey(QString::fromLatin1(k));
  for (const char* v : {"z", "A", "m"}) r.WriteInteger(QString::fromLatin1(v), 0);
  TStringList l;
  // An entry left over from before, to show that the lists are replaced and not appended to.
  l.Add(QStringLiteral("stale"));
  r.GetKeyNames(&l);
  EXPECT_EQ(Names(l), (QStringList{"Alpha", "beta", "gamma"}));
  r.GetValueNames(&l);
  EXPECT_EQ(Names(l), (QStringList{"z", "A", "m"}));
  // The value was written as "A"; deletion ignores case as well. The second call finds nothing and
  // answers false without throwing.
  EXPECT_TRUE(r.DeleteValue(QStringLiteral("a")));
  EXPECT_FALSE(r.DeleteValue(QStringLiteral("a")));
  r.GetValueNames(&l);
  EXPECT_EQ(Names(l), (QStringList{"z", "m"}));
  r.CloseKey();
  // With no key open the result is empty, although the root does hold Software. This differs from
  // KeyExists, which then starts at the root.
  r.GetKeyNames(&l);
  EXPECT_EQ(l.Count(), 0);
}

TEST_F(RegistryTest, MissingValuesAndOtherKindsAnswerAsTheOriginalRegistryDoes) {
  TRegistry r = NewRegistry();
  ASSERT_TRUE(r.OpenKey(QStringLiteral("Software\\Kinds"), true));
  r.WriteInteger(QStringLiteral("Int"), 5);
  r.WriteString(QStringLiteral("Str"), QStringLiteral("5"));

  // Strings and binary data have an empty answer for a missing value, whereas ReadInteger and
  // ReadBool throw, as the table below shows. Callers that must tell missing from empty need
  // ValueExists or the size of -1.
  EXPECT_EQ(r.ReadString(QStringLiteral("Missing")), QString());
  EXPECT_EQ(r.ReadBinaryData(QStringLiteral("Missing")), QByteArray());
  EXPECT_EQ(r.GetDataType(QStringLiteral("Missing")), rdUnknown);
  EXPECT_EQ(r.GetDataSize(QStringLiteral("Missing")), -1);
  EXPECT_FALSE(r.ValueExists(QStringLiteral("Missing")));

  // Pairs a read with the exact message it must raise. The lambdas hold r by reference and run
  // while Software\Kinds is still open.
  struct Case {
    std::function<void()> Read;
    const char* Message;
  } cases[] = {
      {[&] { r.ReadInteger(QStringLiteral("Missing")); }, "Failed to get data for 'Missing'"},
      {[&] { r.ReadBool(QStringLiteral("Missing")); }, "Failed to get data for 'Missing'"},
      {[&] { r.ReadString(QStringLiteral("Int")); }, "Invalid data type for 'Int'"},
      {[&] { r.ReadBinaryData(QStringLiteral("Int")); }, "Invalid data type for 'Int'"},
      {[&] { r.ReadInteger(QStringLiteral("Str")); }, "Invalid data type for 'Str'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    // Caught by hand because EXPECT_THROW checks only the type, and the message matters here too.
    try {
      c.Read();
      ADD_FAILURE() << "no exception";
    } catch (const ERegistryException& E) {
      EXPECT_EQ(E.Message(), QString::fromLatin1(c.Message));
    }
  }
  // Writing a value of another kind replaces it.
  r.WriteString(QStringLiteral("Int"), QStringLiteral("now text"));
  EXPECT_EQ(r.GetDataType(QStringLiteral("Int")), rdString);

  r.CloseKey();
  // The value still exists in the file, but without an open key there is nowhere to look it up.
  EXPECT_EQ(r.GetDataType(QStringLiteral("Int")), rdUnknown);
  EXPECT_THROW(r.WriteString(QStringLiteral("Int"), QString()), ERegistryException);  // no key open
}

TEST_F(RegistryTest, ReadOnlyOpenRefusesEveryChangeThroughIt) {
  {
    TRegistry w = NewRegistry();
    ASSERT_TRUE(w.OpenKey(QStringLiteral("Software\\RO\\Sub"), true));
    w.WriteString(QStringLiteral("v"), QStringLiteral("original"));
  }
  // Taken before the refused changes, so that one comparison at the end covers them all.
  const QByteArray before = FileBytes();
  TRegistry r = NewRegistry();
  EXPECT_FALSE(r.OpenKeyReadOnly(QStringLiteral("Software\\Nothing")));
  EXPECT_FALSE(r.KeyExists(QStringLiteral("Software\\Nothing")));  // not created
  ASSERT_TRUE(r.OpenKeyReadOnly(QStringLiteral("Software\\RO")));
  // A relative read-only open below a read-only key; the refusals that follow are made from
  // Software\RO\Sub.
  ASSERT_TRUE(r.OpenKeyReadOnly(QStringLiteral("Sub")));
  EXPECT_EQ(r.ReadString(QStringLiteral("v")), QStringLiteral("original"));
  try {
    r.WriteString(QStringLiteral("v"), QStringLiteral("changed"));
    ADD_FAILURE() << "write through a read-only key";
  } catch (const ERegistryException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Failed to set data for 'v'"));
  }
  EXPECT_THROW(r.WriteInteger(QStringLiteral("n"), 1), ERegistryException);
  EXPECT_THROW(r.WriteBinaryData(QStringLiteral("b"), QByteArray("x")), ERegistryException);
  // The refusals differ by method: the writes and CreateKey throw, while DeleteValue, DeleteKey
  // and OpenKey answer false.
  EXPECT_FALSE(r.DeleteValue(QStringLiteral("v")));
  EXPECT_THROW(r.CreateKey(QStringLiteral("New")), ERegistryException);
  EXPECT_FALSE(r.OpenKey(QStringLiteral("New"), true));
  // Goes back to the parent, where Sub really exists. From inside Sub, DeleteKey would answer
  // false merely because there is no such subkey.
  ASSERT_TRUE(r.OpenKeyReadOnly(QStringLiteral("\\Software\\RO")));
  EXPECT_FALSE(r.DeleteKey(QStringLiteral("Sub")));
  EXPECT_EQ(FileBytes(), before);

  // OpenKey opens for writing again.
  ASSERT_TRUE(r.OpenKey(QStringLiteral("Sub"), false));
  // Whether writing is allowed depends on how the current key was opened, not on the object: the
  // same r was refused this write above.
  r.WriteString(QStringLiteral("v"), QStringLiteral("changed"));
  TRegistry check = NewRegistry();
  ASSERT_TRUE(check.OpenKeyReadOnly(QStringLiteral("Software\\RO\\Sub")));
  EXPECT_EQ(check.ReadString(QStringLiteral("v")), QStringLiteral("changed"));
}

// Both stores exist before the first write, so each must take in the other's changes before it
// writes. If b wrote back only what it had read at first, FromA would disappear from the file.
TEST_F(RegistryTest, TwoProcessesWritingKeepBothChangesAndSeeEachOther) {
  TRegistry a = NewRegistry();
  TRegistry b = NewRegistry();  // its own store: another process
  ASSERT_TRUE(a.OpenKey(QStringLiteral("Software\\Shared"), true));
  ASSERT_TRUE(b.OpenKey(QStringLiteral("Software\\Shared"), false));  // sees a's new key
  a.WriteString(QStringLiteral("FromA"), QStringLiteral("a1"));
  b.WriteString(QStringLiteral("FromB"), QStringLiteral("b1"));
  a.WriteInteger(QStringLiteral("Count"), 1);
  b.WriteInteger(QStringLiteral("Count"), 2);  // last writer wins

  EXPECT_EQ(a.ReadString(QStringLiteral("FromB")), QStringLiteral("b1"));
  EXPECT_EQ(b.ReadString(QStringLiteral("FromA")), QStringLiteral("a1"));
  EXPECT_EQ(a.ReadInteger(QStringLiteral("Count")), 2);
  TRegistry c = NewRegistry();
  ASSERT_TRUE(c.OpenKeyReadOnly(QStringLiteral("Software\\Shared")));
  TStringList names;
  c.GetValueNames(&names);
  // The order is that of creation across both writers. Count comes last and stays one value
  // although both wrote it.
  EXPECT_EQ(Names(names), (QStringList{"FromA", "FromB", "Count"}));
  EXPECT_FALSE(QFile::exists(FileName() + QStringLiteral(".lock")));  // released
}

// Four threads make 25 writes each to one file, every thread through a store of its own. A write
// based on outdated content would drop another thread's value, which the reading loop at the end
// would notice.
TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
  constexpr int Writers = 4;
  constexpr int PerWriter = 25;
  std::vector<std::thread> threads;
  // One slot per thread, allocated beforehand, so the threads need no lock; the slots are read
  // only after join.
  std::vector<std::string> errors(Writers);
  for (int w = 0; w < Writers; ++w) {
    // w is captured by value because the loop changes it while the threads run. Exceptions are
    // caught inside, since one that left the thread function would end the whole test program.
    threads.emplace_back([&, w] {
      try {
        TRegistry r = NewRegistry();
        if (!r.OpenKey(QStringLiteral("Software\\Busy\\W%1").arg(w), true)) throw ERegistryException(QStringLiteral("open"));
        for (int i = 0; i < PerWriter; ++i) r.WriteInteger(QStringLiteral("v%1").arg(i), w * 1000 + i);
      } catch (const std::exception& E) {
        errors[w] = E.what();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (const std::string& e : errors) EXPECT_EQ(e, "");

  TRegistry r = NewRegistry();
  for (int w = 0; w < Writers; ++w) {
    // The path is absolute because r still has the previous writer's key open. Each number names
    // its origin: 3024 is value v24 of writer 3.
    ASSERT_TRUE(r.OpenKeyReadOnly(QStringLiteral("\\Software\\Busy\\W%1").arg(w)));
    for (int i = 0; i < PerWriter; ++i) EXPECT_EQ(r.ReadInteger(QStringLiteral("v%1").arg(i)), w * 1000 + i);
  }
}

TEST_F(RegistryTest, WritesTheDocumentedFormat) {
  TRegistry r = NewRegistry();
  ASSERT_TRUE(r.OpenKey(QStringLiteral("Software\\Fmt"), true));
  r.WriteString(QStringLiteral("Name=1"), QStringLiteral("a\\b\nc "));
  r.WriteExpandString(QStringLiteral("Path"), QStringLiteral("%HOME%"));
  r.WriteInteger(QStringLiteral("N"), -3);
  r.WriteBinaryData(QStringLiteral("B"), QByteArray("\x01\xab", 2));
  r.CreateKey(QStringLiteral("Empty"));
  const QString text = QString::fromUtf8(FileBytes());
  EXPECT_TRUE(text.startsWith(QStringLiteral("KYX-REGISTRY 1\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("\n[HKEY_CURRENT_USER\\Software\\Fmt]\n"
                                           "string:Name\\=1=a\\\\b\\nc\\u0020\n"
                                           "expand:Path=%HOME%\n"
                                           "integer:N=-3\n"
                                           "binary:B=01ab\n"
                                           "[HKEY_CURRENT_USER\\Software\\Fmt\\Empty]\n")))
      << text.toStdString();
}

TEST_F(RegistryTest, ReadsAHandWrittenFile) {
  // Uses the freedoms a person may take: a comment before the header, CRLF line ends, blank lines,
  // a root in lower case, and blanks around the lines. The doubled backslashes in the file stand
  // for single ones in the value.
  WriteFile("; settings by hand\r\n"
            "KYX-REGISTRY 1\r\n"
            "\r\n"
            "[hkey_local_machine\\Software\\Embarcadero\\BDS\\23.0]  \r\n"
            "  string:RootDir=C:\\\\Program Files\\\\  \r\n"
            "integer:Big=4294967295\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Empty Key]\r\n");
  TRegistry r = NewRegistry();
  r.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(r.OpenKeyReadOnly(QStringLiteral("Software\\Embarcadero\\BDS\\23.0")));
  EXPECT_EQ(r.ReadString(QStringLiteral("RootDir")), QStringLiteral("C:\\Program Files\\"));
  // Integers have 32 bits and are read as signed: 4294967295 is 0xFFFFFFFF, which is -1.
  EXPECT_EQ(r.ReadInteger(QStringLiteral("Big")), -1);
  EXPECT_TRUE(r.KeyExists(QStringLiteral("\\Software\\Empty Key")));
  // The file is sound, so it takes changes, and keeps what was there.
  ASSERT_TRUE(r.OpenKey(QStringLiteral("\\Software\\Empty Key"), false));
  r.WriteString(QStringLiteral("x"), QStringLiteral("y"));
  TRegistry again = NewRegistry();
  again.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(again.OpenKeyReadOnly(QStringLiteral("Software\\Embarcadero\\BDS\\23.0")));
  // The write to the other key rewrote the file, so this value had to survive being read,
  // unescaped and escaped again.
  EXPECT_EQ(again.ReadString(QStringLiteral("RootDir")), QStringLiteral("C:\\Program Files\\"));
}

TEST_F(RegistryTest, ADamagedFileIsReadAsFarAsPossibleAndNeverOverwritten) {
  // With a valid header, sound lines remain readable both before and after a damaged one; in the
  // "bad root" case the good value comes after the damage. If the header is missing or names
  // another format number, nothing is read at all.
  struct Case {
    const char* Name;
    QByteArray Bytes;
    bool GoodValueReadable;
  } cases[] = {
      {"bad line", "KYX-REGISTRY 1\n[HKEY_CURRENT_USER\\K]\nstring:Good=1\nnonsense\n", true},
      {"bad escape", "KYX-REGISTRY 1\n[HKEY_CURRENT_USER\\K]\nstring:Good=1\nstring:Bad=\\q\n", true},
      {"bad hex", "KYX-REGISTRY 1\n[HKEY_CURRENT_USER\\K]\nstring:Good=1\nbinary:B=0g\n", true},
      {"bad root", "KYX-REGISTRY 1\n[HKEY_NOWHERE\\K]\nstring:Bad=1\n[HKEY_CURRENT_USER\\K]\nstring:Good=1\n", true},
      {"no header", "[HKEY_CURRENT_USER\\K]\nstring:Good=1\n", false},
      {"newer format", "KYX-REGISTRY 2\n[HKEY_CURRENT_USER\\K]\nstring:Good=1\n", false},
      {"not UTF-8", "KYX-REGISTRY 1\n[HKEY_CURRENT_USER\\K]\nstring:Good=1\nstring:X=\xff\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(c.Bytes);
    // A new store for each case, so that nothing from the previous file's content is carried over.
    TRegistry r = NewRegistry();
    EXPECT_EQ(r.OpenKey(QStringLiteral("K"), false), c.GoodValueReadable);
    if (c.GoodValueReadable) {
      EXPECT_EQ(r.ReadString(QStringLiteral("Good")), QStringLiteral("1"));
    }
    // Makes the path below start at the root, so it is the state of the file that refuses the
    // change, whether or not K could be opened.
    r.CloseKey();
    try {
      r.CreateKey(QStringLiteral("New"));
      ADD_FAILURE() << "a damaged file was changed";
    } catch (const ERegistryException& E) {
      // The message has to name the file and a line, so that the user can find the damage and
      // repair it.
      EXPECT_TRUE(E.Message().contains(FileName())) << E.Message().toStdString();
      EXPECT_TRUE(E.Message().contains(QStringLiteral("line"))) << E.Message().toStdString();
    }
    EXPECT_EQ(FileBytes(), c.Bytes);
  }
}

TEST_F(RegistryTest, AnUnreadableFileReadsAsEmptyAndRefusesChanges) {
  ASSERT_TRUE(QDir().mkpath(FileName()));  // a folder where the file should be
  TRegistry r = NewRegistry();
  EXPECT_FALSE(r.KeyExists(QStringLiteral("Software")));
  EXPECT_FALSE(r.OpenKeyReadOnly(QStringLiteral("Software")));
  // Creating a key throws here, while a plain open of a missing key only answers false: the caller
  // learns that the change could not be made.
  EXPECT_THROW(r.OpenKey(QStringLiteral("Software"), true), ERegistryException);
  EXPECT_TRUE(QFileInfo(FileName()).isDir());
}

TEST_F(RegistryTest, AnEmptyOrMissingFileIsAnEmptyRegistry) {
  TRegistry r = NewRegistry();
  EXPECT_FALSE(r.KeyExists(QStringLiteral("Software")));
  WriteFile(QByteArray());
  // The same r is asked again after the file has appeared. An empty file counts as an empty
  // registry, not as one with a missing header, and so it accepts the new key below.
  EXPECT_FALSE(r.KeyExists(QStringLiteral("Software")));
  EXPECT_TRUE(r.CreateKey(QStringLiteral("Software")));
  EXPECT_TRUE(NewRegistry().KeyExists(QStringLiteral("Software")));
}

TEST(RegistryFile, LocationComesFromTheEnvironment) {
  test::TempDir dir;
  {
    test::ScopedEnv file("KYX_REGISTRY_FILE", dir.File(QStringLiteral("x/my.kvreg")).toUtf8());
    EXPECT_EQ(RegistryFileName(), dir.File(QStringLiteral("x/my.kvreg")));
    // Created only after the variable is set, so that its store opens the file in the temporary
    // folder and not the user's own.
    TRegistry r;  // the default store follows the variable
    ASSERT_TRUE(r.CreateKey(QStringLiteral("Software\\Here")));
    EXPECT_TRUE(QFile::exists(dir.File(QStringLiteral("x/my.kvreg"))));
  }
  {
    test::ScopedEnv file("KYX_REGISTRY_FILE", std::nullopt);
    test::ScopedEnv config("XDG_CONFIG_HOME", dir.Path().toUtf8());
    EXPECT_EQ(RegistryFileName(), dir.Path() + QStringLiteral("/Kyx/registry.kvreg"));
  }
  {
    test::ScopedEnv file("KYX_REGISTRY_FILE", QByteArray());
    test::ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    test::ScopedEnv home("HOME", dir.Path().toUtf8());
    EXPECT_EQ(RegistryFileName(), dir.Path() + QStringLiteral("/.config/Kyx/registry.kvreg"));
  }
}

namespace {

// The changes of the batch tests, made through R: keys created, values written and replaced,
// a value and a key deleted.
void ChangeMany(TRegistry& R) {
  ASSERT_TRUE(R.OpenKey(QStringLiteral("\\Software\\Batch"), true));
  for (int i = 0; i < 40; ++i) R.WriteInteger(QStringLiteral("v%1").arg(i), i);
  R.WriteString(QStringLiteral("v3"), QStringLiteral("three"));
  EXPECT_TRUE(R.DeleteValue(QStringLiteral("v4")));
  ASSERT_TRUE(R.CreateKey(QStringLiteral("Gone")));
  EXPECT_TRUE(R.DeleteKey(QStringLiteral("Gone")));
  R.WriteBinaryData(QStringLiteral("b"), QByteArray("\x00\x01", 2));
}

}  // namespace

TEST_F(RegistryTest, ABatchWritesTheFileOnceWhenItCommitsAndAsSingleChangesWould) {
  // The same changes without a batch, in a file of their own: what the batch must write.
  const QString single = FDir.File(QStringLiteral("single/registry.kvreg"));
  {
    TRegistry r(CreateRegistryStore(single));
    ChangeMany(r);
  }
  TRegistry before = NewRegistry();
  ASSERT_TRUE(before.CreateKey(QStringLiteral("Software\\Before")));
  const QByteArray old = FileBytes();

  const auto store = NewStore();
  {
    // The batch and r must share this store. A registry with another store would not take part in
    // the batch, and its writes would have to wait for it.
    TRegistryBatch batch(store);
    TRegistry r(store);
    ChangeMany(r);
    // Seen at once in this process, not yet in the file nor by another process.
    EXPECT_EQ(r.ReadString(QStringLiteral("v3")), QStringLiteral("three"));
    EXPECT_EQ(FileBytes(), old);
    // Reading does not wait for the batch: another store gets the old content at once.
    EXPECT_FALSE(NewRegistry().KeyExists(QStringLiteral("\\Software\\Batch")));
    batch.Commit();
    // Checked while batch is still alive, which shows that Commit releases the lock and not the
    // end of the block.
    EXPECT_FALSE(QFile::exists(FileName() + QStringLiteral(".lock")));  // released
  }
  QFile singleFile(single);
  ASSERT_TRUE(singleFile.open(QIODevice::ReadOnly));
  const QByteArray expected = singleFile.readAll();
  // The batch's file holds Software\Before as well.
  TRegistry check = NewRegistry();
  EXPECT_TRUE(check.KeyExists(QStringLiteral("\\Software\\Before")));
  // Removing the extra key rewrites the file. After that it must match the file of single changes
  // byte for byte, including the order of keys and values.
  ASSERT_TRUE(check.DeleteKey(QStringLiteral("\\Software\\Before")));
  EXPECT_EQ(FileBytes(), expected);
}

TEST_F(RegistryTest, ABatchEndedWithoutCommitLeavesTheFileAsItWas) {
  TRegistry first = NewRegistry();
  ASSERT_TRUE(first.OpenKey(QStringLiteral("\\Software\\Batch"), true));
  // ChangeMany later sets v1 to 1, so 100 and 1 tell the file's value from the uncommitted one.
  first.WriteInteger(QStringLiteral("v1"), 100);
  const QByteArray old = FileBytes();
  const auto store = NewStore();
  TRegistry r(store);
  {
    // The block ends the batch without Commit, while r and the store live on to be checked
    // afterwards.
    TRegistryBatch batch(store);
    ChangeMany(r);
    EXPECT_EQ(r.ReadInteger(QStringLiteral("v1")), 1);
  }
  EXPECT_EQ(FileBytes(), old);
  // The store reads the file again: the dropped changes are gone in this process too.
  EXPECT_EQ(r.ReadInteger(QStringLiteral("v1")), 100);
  // r still has its key open: Software\Batch existed before the batch, so dropping the changes
  // does not take it away.
  EXPECT_FALSE(r.ValueExists(QStringLiteral("v3")));
  EXPECT_FALSE(QFile::exists(FileName() + QStringLiteral(".lock")));
}

TEST_F(RegistryTest, NestedBatchesWriteAtTheOutermostCommitOnly) {
  const auto store = NewStore();
  TRegistry r(store);
  TRegistryBatch outer(store);
  {
    TRegistryBatch inner(store);
    ChangeMany(r);
    // An inner Commit writes nothing. No file existed at the start, so its absence proves that the
    // store is still waiting for the outer batch.
    inner.Commit();
    EXPECT_FALSE(QFile::exists(FileName()));
  }
  {
    TRegistryBatch dropped(store);  // an inner batch that ends without Commit keeps the changes
    r.WriteInteger(QStringLiteral("late"), 7);
  }
  EXPECT_FALSE(QFile::exists(FileName()));
  // Writes the changes of both inner batches, including "late" from the one that was never
  // committed.
  outer.Commit();
  TRegistry check = NewRegistry();
  ASSERT_TRUE(check.OpenKeyReadOnly(QStringLiteral("\\Software\\Batch")));
  EXPECT_EQ(check.ReadString(QStringLiteral("v3")), QStringLiteral("three"));
  EXPECT_EQ(check.ReadInteger(QStringLiteral("late")), 7);
  EXPECT_FALSE(check.ValueExists(QStringLiteral("v4")));
}

TEST_F(RegistryTest, AnotherProcessWaitsForTheBatchAndLosesNothing) {
  const auto store = NewStore();
  TRegistry r(store);
  TRegistryBatch batch(store);
  ChangeMany(r);
  std::string error;
  // Runs against the open batch, and its OpenKey has to create a key, which needs the file's lock.
  // The error text is read only after join, so it needs no protection.
  std::thread other([&] {
    try {
      TRegistry o = NewRegistry();  // its own store: another process
      if (!o.OpenKey(QStringLiteral("\\Software\\Other"), true)) throw ERegistryException(QStringLiteral("open"));
      o.WriteString(QStringLiteral("x"), QStringLiteral("from the other"));
    } catch (const std::exception& E) {
      error = E.what();
    }
  });
  // Gives the other thread time to reach the lock while the batch is open. Should it start later,
  // it simply writes after the commit and the checks still hold; only the waiting goes untested.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  batch.Commit();
  other.join();
  EXPECT_EQ(error, "");
  TRegistry check = NewRegistry();
  ASSERT_TRUE(check.OpenKeyReadOnly(QStringLiteral("\\Software\\Other")));
  EXPECT_EQ(check.ReadString(QStringLiteral("x")), QStringLiteral("from the other"));
  // Both keys must be present: the other writer had to start from the committed file, not from the
  // one it might have read before.
  ASSERT_TRUE(check.OpenKeyReadOnly(QStringLiteral("\\Software\\Batch")));
  EXPECT_EQ(check.ReadString(QStringLiteral("v3")), QStringLiteral("three"));
}

TEST_F(RegistryTest, ABatchOnAFileThatMayNotChangeRefusesEachChangeAsWithoutIt) {
  const QByteArray damaged = "KYX-REGISTRY 1\n[HKEY_CURRENT_USER\\K]\nnonsense\n";
  WriteFile(damaged);
  const auto store = NewStore();
  TRegistry r(store);
  TRegistryBatch batch(store);
  // The refusal comes with the change itself and is not put off until Commit. As no change was
  // accepted, Commit has nothing to write and does not throw.
  EXPECT_THROW(r.CreateKey(QStringLiteral("New")), ERegistryException);
  EXPECT_NO_THROW(batch.Commit());
  EXPECT_EQ(FileBytes(), damaged);
}

TEST_F(RegistryTest, ABatchThatCannotBeWrittenSaysSoAndTheStoreReadsTheFileAgain) {
  TRegistry first = NewRegistry();
  ASSERT_TRUE(first.OpenKey(QStringLiteral("\\Software\\Batch"), true));
  first.WriteInteger(QStringLiteral("v1"), 100);
  const auto store = NewStore();
  TRegistry r(store);
  // Stays open past the failed Commit until the test ends, so its destructor also runs after a
  // failure.
  TRegistryBatch batch(store);
  ChangeMany(r);
  // The file's place is taken by a folder meanwhile: the replacement cannot be renamed there.
  ASSERT_TRUE(QFile::remove(FileName()));
  ASSERT_TRUE(QDir().mkpath(FileName() + QStringLiteral("/x")));
  // Here the changes were accepted earlier, so Commit is the first place where the failure can be
  // reported. A caller that ignores it would take lost changes for saved ones.
  EXPECT_THROW(batch.Commit(), ERegistryException);
  EXPECT_TRUE(QFileInfo(FileName()).isDir());
  EXPECT_FALSE(r.ValueExists(QStringLiteral("v3")));  // what the file holds: nothing
  // The lock is released after a failed Commit too; otherwise other writers would go on waiting
  // for it.
  EXPECT_FALSE(QFile::exists(FileName() + QStringLiteral(".lock")));
}
