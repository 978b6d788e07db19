// CRC-32 of strings.
#pragma once

#include <QStringView>
#include <array>
#include <cstdint>

namespace kyx {

using TCRCTable = std::array<uint32_t, 256>;

// The table of the reflected polynomial EDB88320.
constexpr TCRCTable InitCRCTable() {
  TCRCTable table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    table[i] = c;
  }
  return table;
}

// CRC-32 over the low eight bits of each UTF-16 code unit: for text of code units below 256
// this is the standard CRC-32 of its bytes.
uint32_t GetStringCrc32(QStringView Data);

}  // namespace kyx
