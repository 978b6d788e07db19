// Shared helpers of the module analyzer tests: a hand-made Windows executable with an RCDATA
// resource directory, and the fixture that starts the parser for the analyzer.
#pragma once

#include "Parser/ParserStartup.h"
#include "support/TestStrings.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <ostream>

namespace kyx::test {

// What the hand-made executable holds, and where its parts lie.
struct TTestExecutable {
  QByteArray Bytes;
  int ResourceStart = 0;      // file offset of the resource root
  int RCDataEntry = 0;        // file offset of the root's entry for RCDATA
  int NamesDirectory = 0;     // file offset of the RCDATA name directory
  int FirstLanguageDir = 0;   // file offset of the first name's language directory
};

// A PE32 (or PE32+) file with one section ".rsrc": a string table (type 6) and the RCDATA
// entries Named (strings, in this order) followed by Ids (numbers), each with one language
// and four bytes of data.
TTestExecutable BuildTestExecutable(const QStringList& Named, const QList<uint32_t>& Ids, bool Pe64 = false);

inline void PutU16(QByteArray& B, int Offset, uint16_t V) {
  B[Offset] = static_cast<char>(V & 0xFF);
  B[Offset + 1] = static_cast<char>(V >> 8);
}
inline void PutU32(QByteArray& B, int Offset, uint32_t V) {
  for (int i = 0; i < 4; ++i) B[Offset + i] = static_cast<char>((V >> (8 * i)) & 0xFF);
}

// Starts the source languages and the Delphi explorer for each test.
class ParserFixture : public ::testing::Test {
protected:
  void SetUp() override { InitializeParser(); }
  void TearDown() override { FinalizeParser(); }
};

}  // namespace kyx::test
