// The RCDATA names of a hand-made executable, and what damaged files give.
#include "IDEExplorer/ModuleAnalyzer/PEResourceNames.h"

#include "ModuleAnalyzerTestSupport.h"
#include "support/TempDir.h"

#include <QBuffer>

#include <functional>

namespace kyx {
namespace {

using test::BuildTestExecutable;
using test::PutU16;
using test::PutU32;
using test::TTestExecutable;

// Deliberately not in alphabetical order, so a reader that sorts the names would fail the
// comparison.
const QStringList cNamed = {QStringLiteral("ZEBRA"), QStringLiteral("ALPHA"), QStringLiteral("PLATFORMTARGETS")};
const QList<uint32_t> cIds = {7};
const QStringList cExpected = {QStringLiteral("ZEBRA"), QStringLiteral("ALPHA"), QStringLiteral("PLATFORMTARGETS"),
                               QStringLiteral("#7")};

// Goes through the overload that takes a device, so damaged bytes can be tested without writing
// files.
QStringList NamesOf(const QByteArray& Bytes) {
  QBuffer buffer;
  buffer.setData(Bytes);
  buffer.open(QIODevice::ReadOnly);
  return ReadRCDataResourceNames(buffer);
}

TEST(PEResourceNames, NamedThenNumericEntriesInStoredOrder) {
  // The two formats place the data directories at different offsets, 96 and 112 bytes into the
  // optional header, so both need a run.
  for (const bool pe64 : {false, true}) {
    SCOPED_TRACE(pe64 ? "PE32+" : "PE32");
    EXPECT_EQ(NamesOf(BuildTestExecutable(cNamed, cIds, pe64).Bytes), cExpected);
  }
}

TEST(PEResourceNames, ReadsAFileAndGivesNothingForMissingOrForeignFiles) {
  test::TempDir dir;
  const QString exe = dir.Write(QStringLiteral("Project1.exe"), BuildTestExecutable(cNamed, cIds).Bytes);
  EXPECT_EQ(ReadRCDataResourceNames(exe), cExpected);
  EXPECT_TRUE(ReadRCDataResourceNames(dir.File(QStringLiteral("missing.exe"))).isEmpty());
  EXPECT_TRUE(ReadRCDataResourceNames(dir.Path()).isEmpty());  // a folder
  EXPECT_TRUE(ReadRCDataResourceNames(dir.Write(QStringLiteral("text.exe"), "just some text")).isEmpty());
}

TEST(PEResourceNames, EachNameIsListedOnce) {
  // The builder writes duplicates as separate entries. The first occurrence keeps its place, and
  // the rule holds for numbers as well as for names.
  const QStringList named = {QStringLiteral("TWICE"), QStringLiteral("OTHER"), QStringLiteral("TWICE")};
  EXPECT_EQ(NamesOf(BuildTestExecutable(named, {3, 3}).Bytes),
            (QStringList{QStringLiteral("TWICE"), QStringLiteral("OTHER"), QStringLiteral("#3")}));
}

TEST(PEResourceNames, FileWithoutRCDataListsNothing) {
  TTestExecutable exe = BuildTestExecutable(cNamed, cIds);
  // Changes the type number in the root entry and leaves the tree below it intact, so the names
  // are still there but belong to another type.
  PutU32(exe.Bytes, exe.RCDataEntry, 5);  // the type becomes RT_DIALOG
  EXPECT_TRUE(NamesOf(exe.Bytes).isEmpty());
  // Here the RCDATA directory exists but has no entries.
  EXPECT_TRUE(NamesOf(BuildTestExecutable({}, {}).Bytes).isEmpty());
}

TEST(PEResourceNames, EveryTruncationGivesNoNames) {
  for (const bool pe64 : {false, true}) {
    const QByteArray bytes = BuildTestExecutable(cNamed, cIds, pe64).Bytes;
    // The resource tree ends well before the section's padding: cuts inside the padding
    // leave a sound file.
    for (qsizetype size = 0; size < bytes.size(); ++size) {
      const QStringList names = NamesOf(bytes.left(size));
      // A cut may give the full list or nothing, never a part of it. Any list at all needs more
      // than the 0x400 bytes of headers.
      if (!names.isEmpty()) {
        EXPECT_EQ(names, cExpected) << "size " << size;
        EXPECT_GT(size, 0x400) << "size " << size;
      }
    }
  }
  // A cut inside the tree itself gives nothing.
  const TTestExecutable exe = BuildTestExecutable(cNamed, cIds);
  // The last size tried ends inside the first language directory, 8 bytes into its header and
  // before its entry counts. Name strings lie further on still.
  for (int size = 0; size <= exe.FirstLanguageDir + 8; ++size)
    EXPECT_TRUE(NamesOf(exe.Bytes.left(size)).isEmpty()) << "size " << size;
}

// Damage done to a sound file: each case gives no names at all.
TEST(PEResourceNames, DamagedFilesGiveNoNames) {
  // The literal offsets fit the PE32 layout: the PE header is at 0x40, the optional header 24
  // bytes on, the directory count at 92 and the resource directory at 96 + 16 within it. The
  // section table follows after 224 bytes. They would miss their fields in a PE32+ file.
  struct TCase {
    const char* Name;
    std::function<void(TTestExecutable&)> Damage;
  } cases[] = {
      {"not MZ", [](TTestExecutable& E) { E.Bytes[0] = 'Z'; }},
      {"PE header beyond the end", [](TTestExecutable& E) { PutU32(E.Bytes, 0x3C, 0x7FFFFFF0u); }},
      {"PE header offset wraps", [](TTestExecutable& E) { PutU32(E.Bytes, 0x3C, 0xFFFFFFFFu); }},
      {"no PE signature", [](TTestExecutable& E) { E.Bytes[0x41] = 'X'; }},
      {"unknown optional header", [](TTestExecutable& E) { PutU16(E.Bytes, 0x40 + 24, 0x107); }},
      {"optional header too small", [](TTestExecutable& E) { PutU16(E.Bytes, 0x40 + 20, 64); }},
      {"optional header larger than the file", [](TTestExecutable& E) { PutU16(E.Bytes, 0x40 + 20, 0xFFFF); }},
      {"two data directories", [](TTestExecutable& E) { PutU32(E.Bytes, 0x40 + 24 + 92, 2); }},
      {"huge section count", [](TTestExecutable& E) { PutU16(E.Bytes, 0x40 + 6, 0xFFFF); }},
      {"resource outside every section", [](TTestExecutable& E) { PutU32(E.Bytes, 0x40 + 24 + 96 + 16, 0x9000); }},
      {"section data beyond the end",
       [](TTestExecutable& E) { PutU32(E.Bytes, 0x40 + 24 + 224 + 20, 0x7FFFFFFFu); }},
      {"type directory loops to the root", [](TTestExecutable& E) { PutU32(E.Bytes, E.RCDataEntry + 4, 0x80000000u); }},
      {"type entry is no directory", [](TTestExecutable& E) { PutU32(E.Bytes, E.RCDataEntry + 4, 0x20); }},
      {"type directory beyond the end", [](TTestExecutable& E) { PutU32(E.Bytes, E.RCDataEntry + 4, 0xFFFFFFFFu); }},
      {"huge entry counts",
       [](TTestExecutable& E) {
         PutU16(E.Bytes, E.NamesDirectory + 12, 0xFFFF);
         PutU16(E.Bytes, E.NamesDirectory + 14, 0xFFFF);
       }},
      {"name beyond the end", [](TTestExecutable& E) { PutU32(E.Bytes, E.NamesDirectory + 16, 0xFFFFFFFFu); }},
      {"name longer than the directory",
       [](TTestExecutable& E) {
         // Reads the low 16 bits of the first entry's name offset; the high-bit marker lies in the
         // upper half and is not picked up. With three names and one number the offset is 304,
         // stored as 0x30 and 0x01.
         const uint32_t name = 0x7FFFFFFFu & (static_cast<uint8_t>(E.Bytes[E.NamesDirectory + 16]) |
                                              static_cast<uint8_t>(E.Bytes[E.NamesDirectory + 17]) << 8);
         // The length prefix of the string sits at that offset, counted from the resource root.
         PutU16(E.Bytes, E.ResourceStart + static_cast<int>(name), 0xFFFF);
       }},
      {"name entry loops to its own directory",
       [](TTestExecutable& E) {
         // Targets are relative to the resource root, so the file offset is converted back first.
         // The names level then points at itself instead of at a language directory.
         PutU32(E.Bytes, E.NamesDirectory + 16 + 4, 0x80000000u | static_cast<uint32_t>(E.NamesDirectory - E.ResourceStart));
       }},
      {"name entry loops to the root", [](TTestExecutable& E) { PutU32(E.Bytes, E.NamesDirectory + 16 + 4, 0x80000000u); }},
      {"name entry is no directory", [](TTestExecutable& E) { PutU32(E.Bytes, E.NamesDirectory + 16 + 4, 0x40); }},
      {"resource size beyond the file", [](TTestExecutable& E) { PutU32(E.Bytes, 0x40 + 24 + 96 + 16 + 4, 0xFFFFFFFFu); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new file for every case, so that damage does not add up.
    TTestExecutable exe = BuildTestExecutable(cNamed, cIds);
    c.Damage(exe);
    const QStringList names = NamesOf(exe.Bytes);
    // The one case in the table that still gives the full list.
    if (QByteArray(c.Name) == "resource size beyond the file")
      EXPECT_EQ(names, cExpected);  // the size is clipped to the section and the file
    else
      EXPECT_TRUE(names.isEmpty()) << names.join(u'|').toStdString();
  }
}

}  // namespace
}  // namespace kyx
