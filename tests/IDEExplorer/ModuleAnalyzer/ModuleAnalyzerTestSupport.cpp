/*
 * Builds a small PE file in memory, byte by byte, for tests that read or damage resource
 * directories. The offsets of all resource parts are computed first, as the directories refer
 * forward to parts that follow them. The tree is then written into its own buffer, and finally the
 * headers are laid down and that buffer is copied in behind them. Offsets inside the tree count
 * from the resource root, while the returned ones count from the start of the file.
 */
#include "ModuleAnalyzerTestSupport.h"

namespace kyx::test {

namespace {

constexpr int cPeOffset = 0x40;
constexpr int cRawPointer = 0x400;
constexpr uint32_t cSectionRva = 0x1000;

// Rounds up to a multiple of To, for example 10 to 12 with To = 4.
int Align(int Value, int To) { return (Value + To - 1) / To * To; }

}  // namespace

TTestExecutable BuildTestExecutable(const QStringList& Named, const QList<uint32_t>& Ids, bool Pe64) {
  const int names = static_cast<int>(Named.size() + Ids.size());
  // Resource layout, offsets from the resource root.
  const int root = 0;
  // A directory is a 16-byte header plus 8 bytes per entry, so with two root entries this is 32
  // and namesDir is 56.
  const int stringDir = root + 16 + 2 * 8;
  const int namesDir = stringDir + 16 + 8;
  const int languageDirs = namesDir + 16 + names * 8;  // one per name, then the string table's
  const int dataEntries = languageDirs + (names + 1) * (16 + 8);
  int strings = dataEntries + (names + 1) * 16;
  int size = strings;
  QList<int> stringOffsets;
  for (const QString& n : Named) {
    stringOffsets << size;
    // A name takes a 2-byte length and 2 bytes per character: "DESCRIPTION" needs 2 + 22 = 24.
    size += Align(2 + 2 * static_cast<int>(n.size()), 4);
  }
  const int payload = size;
  size += (names + 1) * 4;

  QByteArray rsrc(size, '\0');
  auto directory = [&](int Offset, int NamedCount, int IdCount) {
    PutU16(rsrc, Offset + 12, static_cast<uint16_t>(NamedCount));
    PutU16(rsrc, Offset + 14, static_cast<uint16_t>(IdCount));
  };
  auto entry = [&](int DirOffset, int Index, uint32_t Name, uint32_t Target) {
    PutU32(rsrc, DirOffset + 16 + Index * 8, Name);
    PutU32(rsrc, DirOffset + 16 + Index * 8 + 4, Target);
  };
  // The entry's target lacks the high bit and so marks a leaf. The data entry then holds an
  // address in the loaded image, not an offset in the tree, hence the added cSectionRva.
  auto language = [&](int Index) {
    const int dir = languageDirs + Index * 24;
    directory(dir, 0, 1);
    entry(dir, 0, 1033, static_cast<uint32_t>(dataEntries + Index * 16));
    PutU32(rsrc, dataEntries + Index * 16, cSectionRva + static_cast<uint32_t>(payload + Index * 4));
    PutU32(rsrc, dataEntries + Index * 16 + 4, 4);
  };
  directory(root, 0, 2);
  entry(root, 0, 6, 0x80000000u | static_cast<uint32_t>(stringDir));
  entry(root, 1, 10, 0x80000000u | static_cast<uint32_t>(namesDir));
  directory(stringDir, 0, 1);
  entry(stringDir, 0, 1, 0x80000000u | static_cast<uint32_t>(languageDirs + names * 24));
  // The string table uses the slot after those of the names.
  language(names);
  directory(namesDir, static_cast<int>(Named.size()), static_cast<int>(Ids.size()));
  for (int i = 0; i < names; ++i) {
    // A set high bit marks an offset to a string; otherwise the value is the number itself.
    const uint32_t name = i < Named.size() ? 0x80000000u | static_cast<uint32_t>(stringOffsets[i])
                                           : Ids[i - static_cast<int>(Named.size())];
    entry(namesDir, i, name, 0x80000000u | static_cast<uint32_t>(languageDirs + i * 24));
    language(i);
  }
  for (int i = 0; i < Named.size(); ++i) {
    PutU16(rsrc, stringOffsets[i], static_cast<uint16_t>(Named[i].size()));
    for (int c = 0; c < Named[i].size(); ++c) PutU16(rsrc, stringOffsets[i] + 2 + 2 * c, Named[i][c].unicode());
  }

  const int optionalSize = Pe64 ? 240 : 224;
  // Signature, 20-byte file header and optional header come before the section table.
  const int sectionTable = cPeOffset + 4 + 20 + optionalSize;
  QByteArray file(cRawPointer + Align(size, 0x200), '\0');
  file[0] = 'M';
  file[1] = 'Z';
  PutU32(file, 0x3C, cPeOffset);
  file.replace(cPeOffset, 4, QByteArray("PE\0\0", 4));
  PutU16(file, cPeOffset + 4, Pe64 ? 0x8664 : 0x14C);
  PutU16(file, cPeOffset + 6, 1);
  PutU16(file, cPeOffset + 20, static_cast<uint16_t>(optionalSize));
  PutU16(file, cPeOffset + 22, 0x0102);
  const int optional = cPeOffset + 24;
  PutU16(file, optional, Pe64 ? 0x20B : 0x10B);
  PutU32(file, optional + (Pe64 ? 108 : 92), 16);
  const int directories = optional + (Pe64 ? 112 : 96);
  // Directory 2 is the resource directory, at 8 bytes per entry.
  PutU32(file, directories + 2 * 8, cSectionRva);
  PutU32(file, directories + 2 * 8 + 4, static_cast<uint32_t>(size));
  file.replace(sectionTable, 8, QByteArray(".rsrc\0\0\0", 8));
  PutU32(file, sectionTable + 8, static_cast<uint32_t>(size));
  PutU32(file, sectionTable + 12, cSectionRva);
  PutU32(file, sectionTable + 16, static_cast<uint32_t>(Align(size, 0x200)));
  PutU32(file, sectionTable + 20, cRawPointer);
  file.replace(cRawPointer, size, rsrc);

  TTestExecutable result;
  result.Bytes = file;
  result.ResourceStart = cRawPointer;
  // Skips the root header and the string table's entry.
  result.RCDataEntry = cRawPointer + root + 16 + 8;
  result.NamesDirectory = cRawPointer + namesDir;
  result.FirstLanguageDir = cRawPointer + languageDirs;
  return result;
}

}  // namespace kyx::test
