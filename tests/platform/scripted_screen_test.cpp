// The screen as tests read it: the screen as text, and the messages the screen assertions
// give when a cell differs.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "platform/screen.h"
#include "support/screen_expect.h"
#include "text/cp437.h"

namespace quillory {
namespace {

// Cells hold CP437 codes, which RowText() turns into UTF-8: 218 is ┌, 196 is ─ and 24 is ↑. Two
// glyphs, 77 spaces and the arrow fill the 80 columns. Text() ends every row with a newline, the
// last included, hence 25.
TEST(ScreenTextTest, RowsAsGlyphs) {
  Screen screen;
  screen.set(1, 3, Cell{218, 7});
  screen.set(2, 3, Cell{196, 7});
  screen.set(80, 3, Cell{24, 7});
  EXPECT_EQ(screen.RowText(3), "┌─" + std::string(77, ' ') + "↑");
  const std::string text = screen.Text();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
  // Row 1 is blank, so it is 80 single-byte spaces and a newline. A row with box glyphs would take
  // more bytes.
  EXPECT_EQ(text.substr(0, 81), std::string(80, ' ') + "\n");
  EXPECT_NE(text.find(screen.RowText(3) + "\n"), std::string::npos);
}

// The assertions every screen test relies on: they pass on a match and, on a mismatch,
// say which cell differs and how.
class ScreenExpectTest : public ::testing::Test {
 protected:
  ScreenExpectTest() {
    // Converted to CP437 so that one byte is one cell: the four cells fill columns 10 to 13 of row
    // 5.
    const std::string row = Utf8ToCp437("┌─ ┐");
    for (std::size_t i = 0; i < row.size(); ++i) {
      screen.set(10 + static_cast<int>(i), 5,
                 Cell{static_cast<std::uint8_t>(row[i]), static_cast<std::uint8_t>(0x70)});
    }
  }
  static std::string Message(const ::testing::AssertionResult& result) { return result.message(); }

  Screen screen;
};

TEST_F(ScreenExpectTest, TextAtNamesTheDifferingCell) {
  EXPECT_TRUE(test::TextAt(screen, 10, 5, "┌─ ┐"));
  // The third glyph differs, and the text starts at column 10, so the message must name column 12.
  const auto result = test::TextAt(screen, 10, 5, "┌──┐");
  ASSERT_FALSE(result);
  EXPECT_NE(Message(result).find("column 12: expected '─' (C4h), got ' ' (20h)"), std::string::npos)
      << Message(result);
  EXPECT_FALSE(test::TextAt(screen, 79, 5, "abc"));  // runs past column 80
}

TEST_F(ScreenExpectTest, RowsAreComparesOnlyAsFarAsEachRowGoes) {
  // The empty string for row 4 checks nothing there. Nine spaces put the box at column 10 of row
  // 5, and cells past column 13 are not compared.
  EXPECT_TRUE(test::RowsAre(screen, 4, {"", "         ┌─ ┐"}));
  const auto result = test::RowsAre(screen, 5, {"         ┌─x┐"});
  ASSERT_FALSE(result);
  EXPECT_NE(Message(result).find("column 12, row 5"), std::string::npos) << Message(result);
}

TEST_F(ScreenExpectTest, AttrsAtUsesTheLegendAndSkipsSpaces) {
  const std::map<char, std::uint8_t> legend{{'r', 0x70}, {'n', 0x07}};
  // Column 9 and column 14 are untouched cells with the default 07h, on either side of the four
  // cells with 70h.
  EXPECT_TRUE(test::AttrsAt(screen, 9, 5, "nrrrrn", legend));
  EXPECT_TRUE(test::AttrsAt(screen, 9, 5, " r  r ", legend));
  const auto result = test::AttrsAt(screen, 9, 5, "rrrrrr", legend);
  ASSERT_FALSE(result);
  EXPECT_NE(Message(result).find("column 9: expected 'r' (70h), got 'n' (07h)"), std::string::npos)
      << Message(result);
  EXPECT_FALSE(test::AttrsAt(screen, 9, 5, "x", legend));  // not in the legend
}

TEST_F(ScreenExpectTest, AreaAttrIsAndScreensEqualListTheDifferences) {
  EXPECT_TRUE(test::AreaAttrIs(screen, 10, 5, 13, 5, 0x70));
  // The right edge is inclusive, so going to column 14 takes in one cell with 07h and fails.
  EXPECT_FALSE(test::AreaAttrIs(screen, 10, 5, 14, 5, 0x70));

  Screen other = screen;
  EXPECT_TRUE(test::ScreensEqual(screen, other));
  other.set(40, 20, Cell{'X', 0x1E});
  // The cursor is compared as well as the cells, and its difference must be listed along with the
  // cell's, not hidden by it.
  other.cursor.row = 7;
  const auto result = test::ScreensEqual(screen, other);
  ASSERT_FALSE(result);
  EXPECT_NE(
      Message(result).find("column 40, row 20: expected ' ' (20h) on 07h, got 'X' (58h) on 1Eh"),
      std::string::npos)
      << Message(result);
  EXPECT_NE(Message(result).find("cursor"), std::string::npos) << Message(result);
}

}  // namespace
}  // namespace quillory
