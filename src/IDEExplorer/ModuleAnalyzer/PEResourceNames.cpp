/*
 * Walks a PE file from its headers to the resource tree and collects the names stored under the
 * RCDATA type. FindResourceArea turns the resource address from the optional header into a file
 * range, and ReadNames then descends from the root to the type entry and on to the name directory.
 * Every byte comes through TRangeReader, whose limit is first the file size and then the end of
 * the resource area. Damage found at any step makes ReadNames return false, and the public
 * functions then drop the names gathered so far.
 */
#include "IDEExplorer/ModuleAnalyzer/PEResourceNames.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSet>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

namespace kyx {

namespace {

constexpr uint32_t cRTRCData = 10;               // the resource type RCDATA
constexpr uint32_t cHighBit = 0x80000000u;       // entry name is a string / entry leads to a directory
constexpr qint64 cDirectoryHeaderSize = 16;      // IMAGE_RESOURCE_DIRECTORY
constexpr qint64 cDirectoryEntrySize = 8;        // IMAGE_RESOURCE_DIRECTORY_ENTRY
constexpr qint64 cSectionHeaderSize = 40;        // IMAGE_SECTION_HEADER
constexpr qint64 cFileHeaderSize = 20;           // IMAGE_FILE_HEADER
// Zero-based index of the resource entry in the optional header's data directory table, whose
// entries take 8 bytes each.
constexpr int cResourceDataDirectory = 2;

uint16_t LE16(const unsigned char* P) { return static_cast<uint16_t>(P[0] | (P[1] << 8)); }
uint32_t LE32(const unsigned char* P) {
  return static_cast<uint32_t>(P[0]) | (static_cast<uint32_t>(P[1]) << 8) | (static_cast<uint32_t>(P[2]) << 16) |
         (static_cast<uint32_t>(P[3]) << 24);
}

// Reads whole byte ranges of a device, refusing every range that does not lie in [0, Limit).
class TRangeReader {
public:
  TRangeReader(QIODevice& ADevice, qint64 ALimit) : FDevice(ADevice), FLimit(ALimit) {}

  bool Read(qint64 Pos, qint64 Count, std::vector<unsigned char>& Buffer) {
    // The last test subtracts instead of adding Pos and Count, so large values cannot overflow
    // past the limit. With a limit of 100, Pos 96 and Count 4 pass, while Count 5 is refused.
    if (Pos < 0 || Count < 0 || Pos > FLimit || Count > FLimit - Pos) return false;
    Buffer.resize(static_cast<size_t>(Count));
    if (Count == 0) return true;
    if (!FDevice.seek(Pos)) return false;
    qint64 done = 0;
    // A device may deliver fewer bytes than asked for, so reading goes on until the whole range is
    // filled.
    while (done < Count) {
      const qint64 n = FDevice.read(reinterpret_cast<char*>(Buffer.data()) + done, Count - done);
      if (n <= 0) return false;  // the file shrank or failed while we read it
      done += n;
    }
    return true;
  }
  bool ReadU16(qint64 Pos, uint16_t& Value) {
    if (!Read(Pos, 2, FScratch)) return false;
    Value = LE16(FScratch.data());
    return true;
  }
  bool ReadU32(qint64 Pos, uint32_t& Value) {
    if (!Read(Pos, 4, FScratch)) return false;
    Value = LE32(FScratch.data());
    return true;
  }

private:
  QIODevice& FDevice;
  qint64 FLimit;
  // Reused by ReadU16 and ReadU32, so reading a small value does not need a new buffer each time.
  std::vector<unsigned char> FScratch;
};

struct TResourceArea {
  qint64 Start = 0;   // file offset of the resource root
  qint64 Length = 0;  // bytes of the resource directory that lie in the section and the file
};

// Where the resource directory lies in the file; false when the file has none or is damaged.
bool FindResourceArea(TRangeReader& File, qint64 FileSize, TResourceArea& Area) {
  std::vector<unsigned char> buf;
  if (!File.Read(0, 64, buf) || buf[0] != 'M' || buf[1] != 'Z') return false;
  // The field at 0x3C of the DOS header holds the file offset of the PE signature. It is widened
  // to 64 bits so that the additions below cannot wrap.
  const qint64 peOffset = LE32(buf.data() + 0x3C);
  if (!File.Read(peOffset, 4 + cFileHeaderSize, buf)) return false;
  if (std::memcmp(buf.data(), "PE\0\0", 4) != 0) return false;
  const uint16_t sectionCount = LE16(buf.data() + 4 + 2);
  const uint16_t optionalSize = LE16(buf.data() + 4 + 16);
  const qint64 optionalStart = peOffset + 4 + cFileHeaderSize;

  std::vector<unsigned char> optional;
  if (!File.Read(optionalStart, optionalSize, optional) || optionalSize < 2) return false;
  qint64 countOffset = 0;
  qint64 directoriesOffset = 0;
  switch (LE16(optional.data())) {
    case 0x10B:  // PE32
      countOffset = 92;
      directoriesOffset = 96;
      break;
    case 0x20B:  // PE32+
      countOffset = 108;
      directoriesOffset = 112;
      break;
    default:
      return false;
  }
  const qint64 entryOffset = directoriesOffset + cResourceDataDirectory * 8;
  // The optional header's size comes from the file, so it must be shown to cover both fields
  // before they are read. For PE32 the resource entry starts at 96 + 2 * 8 = 112, so the header
  // needs at least 120 bytes; for PE32+ it starts at 128 and needs 136.
  if (countOffset + 4 > optionalSize || entryOffset + 8 > optionalSize) return false;
  if (LE32(optional.data() + countOffset) <= static_cast<uint32_t>(cResourceDataDirectory)) return false;
  const uint32_t resourceRva = LE32(optional.data() + entryOffset);
  const uint32_t resourceSize = LE32(optional.data() + entryOffset + 4);
  if (resourceRva == 0 || resourceSize == 0) return false;

  std::vector<unsigned char> sections;
  if (!File.Read(optionalStart + optionalSize, sectionCount * cSectionHeaderSize, sections)) return false;
  for (int i = 0; i < sectionCount; ++i) {
    const unsigned char* s = sections.data() + i * cSectionHeaderSize;
    const qint64 virtualAddress = LE32(s + 12);
    const qint64 rawSize = LE32(s + 16);
    const qint64 rawPointer = LE32(s + 20);
    // The comparison uses the section's raw size, because an address beyond the bytes stored in
    // the file has no file offset. For a section at address 0x3000 with raw data at 0x1200, a
    // resource address of 0x3010 gives delta 0x10 and Start 0x1210.
    if (resourceRva < virtualAddress || resourceRva - virtualAddress >= rawSize) continue;
    const qint64 delta = resourceRva - virtualAddress;
    Area.Start = rawPointer + delta;
    if (Area.Start >= FileSize) return false;
    // The smallest of the declared size, the rest of the section and the rest of the file wins.
    // All three are above zero here, so an area that is found is never empty.
    Area.Length = std::min({static_cast<qint64>(resourceSize), rawSize - delta, FileSize - Area.Start});
    return true;
  }
  return false;
}

struct TDirectoryEntry {
  uint32_t Name;
  uint32_t Target;
};

// The entries of the directory at Offset (relative to the resource root).
bool ReadDirectory(TRangeReader& Resources, qint64 Offset, std::vector<TDirectoryEntry>& Entries) {
  std::vector<unsigned char> buf;
  if (!Resources.Read(Offset, cDirectoryHeaderSize, buf)) return false;
  // Named and numeric entries are counted separately but stored in one run. Both counts are
  // 16-bit, so the sum is at most 131070 and the byte count below cannot overflow.
  const qint64 count = static_cast<qint64>(LE16(buf.data() + 12)) + LE16(buf.data() + 14);
  if (!Resources.Read(Offset + cDirectoryHeaderSize, count * cDirectoryEntrySize, buf)) return false;
  Entries.resize(static_cast<size_t>(count));
  for (qint64 i = 0; i < count; ++i)
    Entries[i] = {LE32(buf.data() + i * cDirectoryEntrySize), LE32(buf.data() + i * cDirectoryEntrySize + 4)};
  return true;
}

bool ReadNames(QIODevice& Device, QStringList& Names) {
  const qint64 fileSize = Device.size();
  TRangeReader file(Device, fileSize);
  TResourceArea area;
  if (!FindResourceArea(file, fileSize, area)) return false;

  // The resource directory: its offsets count from the root, and nothing beyond it is read.
  TRangeReader resources(Device, area.Start + area.Length);
  // Offsets in the tree count from the resource root, while the reader works with file positions,
  // so area.Start is added here.
  auto readDirectory = [&](qint64 Offset, std::vector<TDirectoryEntry>& Entries) {
    return ReadDirectory(resources, area.Start + Offset, Entries);
  };
  // The reader refuses only what lies past the end of the area, and this test also keeps offsets
  // relative to the root within its length.
  auto inArea = [&](qint64 Offset, qint64 Count) { return Offset >= 0 && Offset <= area.Length && Count <= area.Length - Offset; };

  std::vector<TDirectoryEntry> types;
  if (!inArea(0, cDirectoryHeaderSize) || !readDirectory(0, types)) return false;
  // Points into types, which must therefore stay unchanged for as long as rcdata is used.
  const TDirectoryEntry* rcdata = nullptr;
  for (const TDirectoryEntry& e : types)
    if (!(e.Name & cHighBit) && e.Name == cRTRCData) {
      rcdata = &e;
      break;
    }
  if (!rcdata) return true;  // a sound file without RCDATA resources
  if (!(rcdata->Target & cHighBit)) return false;
  const qint64 namesOffset = rcdata->Target & ~cHighBit;
  if (namesOffset == 0 || !inArea(namesOffset, cDirectoryHeaderSize)) return false;  // a loop back to the root
  std::vector<TDirectoryEntry> entries;
  if (!readDirectory(namesOffset, entries)) return false;

  QSet<QString> seen;
  std::vector<unsigned char> buf;
  for (const TDirectoryEntry& e : entries) {
    // Each name leads to its language directory, which must be a directory of its own.
    if (!(e.Target & cHighBit)) return false;
    // The language directory is only checked for a plausible position; its entries are not read,
    // since the name is already known at this level.
    const qint64 languages = e.Target & ~cHighBit;
    if (languages == 0 || languages == namesOffset || !inArea(languages, cDirectoryHeaderSize)) return false;
    QString name;
    if (e.Name & cHighBit) {
      const qint64 nameOffset = e.Name & ~cHighBit;
      uint16_t length = 0;
      // A name is stored as a 16-bit character count followed by that many UTF-16 units, without a
      // terminator. A count of 3 at offset 0x200 means 6 bytes starting at 0x202.
      if (!inArea(nameOffset, 2) || !resources.ReadU16(area.Start + nameOffset, length)) return false;
      if (!inArea(nameOffset + 2, qint64(length) * 2) || !resources.Read(area.Start + nameOffset + 2, qint64(length) * 2, buf))
        return false;
      name.resize(length);
      for (int i = 0; i < length; ++i) name[i] = QChar(LE16(buf.data() + 2 * i));
    } else
      name = QLatin1Char('#') + QString::number(e.Name);
    // The set decides whether a name is new, while the list keeps the stored order that the set
    // would lose.
    if (!seen.contains(name)) {
      seen.insert(name);
      Names << name;
    }
  }
  return true;
}

}  // namespace

QStringList ReadRCDataResourceNames(QIODevice& Device) {
  QStringList names;
  // Random access is required because the headers and the tree are read by seeking. A failure
  // returns a fresh empty list, not the partly filled names.
  if (!Device.isOpen() || Device.isSequential() || !ReadNames(Device, names)) return {};
  return names;
}

QStringList ReadRCDataResourceNames(const QString& FileName) {
  if (FileName.isEmpty() || !QFileInfo(FileName).isFile()) return {};
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return ReadRCDataResourceNames(file);
}

}  // namespace kyx
