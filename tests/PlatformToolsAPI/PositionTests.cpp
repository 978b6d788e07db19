// The position model of the stand-in IDE's views: tab stops, edit columns, character indexes
// and byte offsets.
#include "HostTestSupport.h"

#include "Platform/ToolsAPI/Host/HostPositions.h"

namespace kyx::test {
namespace {

using namespace kyx::ota;

class PositionTest : public THostTest {
 protected:
  // The tab stops are set before the buffer opens, so the view that comes back has them in place
  // from its first conversion.
  std::shared_ptr<IOTAEditView> Open(const std::string& Bytes, const QString& TabStops = QStringLiteral("5 9")) {
    Host.SetTabStops(TabStops);
    return Host.OpenBuffer(QStringLiteral("U.pas"), Bytes)->TopView();
  }
};

// "\tä=x": a tab, a two-byte character, two ASCII characters.
const std::string TabLine = "\t\xC3\xA4=x";

TEST_F(PositionTest, CharIndexToEditColumn) {
  const auto View = Open(TabLine);
  // The tab fills columns 1 to 4 up to the stop at 5. The two-byte character takes one column per
  // byte, 5 and 6, so '=' is at 7 and 'x' at 8. Index 4 is the line end, and index 6 runs on past
  // it to 9 + 2 = 11.
  const std::pair<std::int32_t, std::int32_t> Rows[] = {{0, 1}, {1, 5}, {2, 7}, {3, 8}, {4, 9}, {6, 11}};
  for (const auto& [Index, Col] : Rows) {
    TOTAEditPos Edit;
    ASSERT_TRUE(View->ConvertCharToEdit({Index, 1}, Edit));
    EXPECT_EQ(Edit, (TOTAEditPos{Col, 1})) << "index " << Index;
  }
}

TEST_F(PositionTest, EditColumnToCharIndex) {
  const auto View = Open(TabLine);
  // A column inside a wide character answers that character's index: 4 is still in the tab, 6 is
  // the second half of the two-byte one. Past the end, each column counts as one more index.
  const std::pair<std::int32_t, std::int32_t> Rows[] = {{1, 0}, {4, 0}, {5, 1}, {6, 1}, {7, 2}, {9, 4}, {10, 5}};
  for (const auto& [Col, Index] : Rows) {
    TOTACharPos Char;
    ASSERT_TRUE(View->ConvertEditToChar({Col, 1}, Char));
    EXPECT_EQ(Char, (TOTACharPos{Index, 1})) << "column " << Col;
  }
}

TEST_F(PositionTest, CharPosToPosCountsBytes) {
  const auto View = Open("a\r\n" + TabLine + "\n");
  const std::pair<std::int32_t, std::int32_t> Rows[] = {{0, 0}, {1, 1}, {2, 3}, {3, 4}, {4, 5}, {9, 5}};
  for (const auto& [Index, Offset] : Rows) EXPECT_EQ(View->CharPosToPos({Index, 2}), 3 + Offset) << "index " << Index;
  EXPECT_EQ(View->CharPosToPos({0, 3}), 3 + 5 + 1);
  EXPECT_EQ(View->CharPosToPos({0, 4}), -1);
  TOTAEditPos Edit;
  EXPECT_FALSE(View->ConvertCharToEdit({0, 4}, Edit));
}

TEST_F(PositionTest, LineBreaksOfEachKindEndALine) {
  const auto View = Open("A\r\nB\r\n");
  EXPECT_EQ(View->CharPosToPos({0, 3}), 6);
  // "\r\n" is one break but "\n\r" is two, and a break at the end opens one more, empty line.
  const struct {
    const char* Bytes;
    std::size_t Lines;
  } Rows[] = {{"", 1}, {"A", 1}, {"A\r\nB\r\n", 3}, {"A\rB\nC", 3}, {"\n\r", 3}, {"\r\n\r\n", 3}};
  for (const auto& Row : Rows) EXPECT_EQ(kyx::ota::host::SplitLines(Row.Bytes).size(), Row.Lines) << Row.Bytes;
}

TEST_F(PositionTest, SurrogatePairTakesTwoIndexesAndFourColumns) {
  // "😀x": four bytes, two UTF-16 units, then one ASCII character.
  const auto View = Open("\xF0\x9F\x98\x80x");
  TOTAEditPos Edit;
  // Index 1 falls between the two surrogates and answers the column where the pair starts.
  ASSERT_TRUE(View->ConvertCharToEdit({1, 1}, Edit));
  EXPECT_EQ(Edit.Col, 1);
  ASSERT_TRUE(View->ConvertCharToEdit({2, 1}, Edit));
  EXPECT_EQ(Edit.Col, 5);
  EXPECT_EQ(View->CharPosToPos({2, 1}), 4);
}

TEST(TabStopsTest, StopsPastTheListRepeatTheLastInterval) {
  using kyx::ota::host::TTabStops;
  // Past the list the last interval repeats: "5 9" steps by 4, so 14 goes to 17. A single stop is
  // measured from column 1, so "3" steps by 2. An empty list steps by 8, and a word that is no
  // number does not spoil the stops after it.
  const struct {
    const char* Text;
    std::int32_t Col;
    std::int32_t Next;
  } Rows[] = {{"5 9", 1, 5}, {"5 9", 5, 9}, {"5 9", 9, 13}, {"5 9", 14, 17}, {"3", 1, 3}, {"3", 3, 5},
              {"3", 4, 5}, {"", 1, 9}, {"x 1 4", 4, 7}, {"9 17", 17, 25}};
  for (const auto& Row : Rows) EXPECT_EQ(TTabStops(QString::fromLatin1(Row.Text)).Next(Row.Col), Row.Next) << Row.Text << " at " << Row.Col;
}

}  // namespace
}  // namespace kyx::test
