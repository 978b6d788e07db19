/*
 * Computes a string checksum by table lookup, one code unit per step; an empty string gives 0.
 */
#include "World/CRC32.h"

namespace kyx {

namespace {
constexpr TCRCTable CRCTable = InitCRCTable();
}

uint32_t GetStringCrc32(QStringView Data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const QChar c : Data) crc = CRCTable[(crc ^ c.unicode()) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}

}  // namespace kyx
