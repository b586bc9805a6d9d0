// The screen as tests read it: code page 437 glyphs, the screen as text, and the messages
// the screen assertions give when a cell differs.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "platform/cp437.h"
#include "platform/screen.h"
#include "support/screen_expect.h"

namespace quillory {
namespace {

TEST(Cp437Test, GlyphsOfChosenCodes) {
  struct Case {
    std::uint8_t code;
    char32_t glyph;
  };
  // The last code of every sixteen, so a table row one glyph short or long shows here.
  const Case cases[] = {
      {0, U' '},   {1, U'☺'},   {15, U'☼'},       {16, U'►'},  {24, U'↑'},  {25, U'↓'},
      {31, U'▼'},  {47, U'/'},  {65, U'A'},       {92, U'\\'}, {127, U'⌂'}, {128, U'Ç'},
      {143, U'Å'}, {159, U'ƒ'}, {175, U'»'},      {176, U'░'}, {179, U'│'}, {191, U'┐'},
      {196, U'─'}, {205, U'═'}, {207, U'╧'},      {218, U'┌'}, {223, U'▀'}, {224, U'α'},
      {239, U'∩'}, {254, U'■'}, {255, U'\u00A0'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.code), c.glyph) << "code " << int{c.code};
  }
}

TEST(Cp437Test, EveryCodeHasItsOwnGlyphAndComesBackFromIt) {
  std::set<char32_t> glyphs;
  for (int code = 1; code < 256; ++code) {
    const char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(glyphs.insert(glyph).second) << "code " << code << " repeats a glyph";
    EXPECT_EQ(UnicodeToCp437(glyph), code);
    EXPECT_NE(glyph, U'\0');
  }
}

TEST(Cp437Test, Utf8BothWays) {
  EXPECT_EQ(Cp437ToUtf8("\xDA\xC4\xBF \x18\x19 A\x82"), "┌─┐ ↑↓ Aé");
  EXPECT_EQ(Utf8ToCp437("┌─┐ ↑↓ Aé"), "\xDA\xC4\xBF \x18\x19 A\x82");
  EXPECT_EQ(Utf8ToCp437("☺\a"), "\x01\x07");  // control codes may be spelt either way
  EXPECT_EQ(Utf8ToCp437("a€b"), "a?b");       // no such glyph
  EXPECT_EQ(Utf8ToCp437("a\xFF"
                        "b\xE2\x94"),
            "a?b??");  // one ? per broken byte
  EXPECT_EQ(UnicodeToCp437(U'€', '#'), '#');
}

TEST(Cp437Test, AsciiStandInsAreReadable) {
  for (int code = 0; code < 256; ++code) {
    const char ascii = Cp437ToAscii(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(ascii >= 32 && ascii <= 126) << "code " << code;
    if (code >= 32 && code <= 126) {
      EXPECT_EQ(ascii, code);
    }
  }
  const std::string box = "\xDA\xC4\xBF\xB3\xC0\xD9\xCD\xBA";
  std::string shown;
  for (char c : box) shown.push_back(Cp437ToAscii(static_cast<std::uint8_t>(c)));
  EXPECT_EQ(shown, "+-+|++=|");
  EXPECT_EQ(Cp437ToAscii(24), '^');
  EXPECT_EQ(Cp437ToAscii(25), 'v');
  EXPECT_EQ(Cp437ToAscii(16), '>');
  EXPECT_EQ(Cp437ToAscii(17), '<');
  EXPECT_EQ(Cp437ToAscii(0x82), 'e');
}

TEST(ScreenTextTest, RowsAsGlyphs) {
  Screen screen;
  screen.set(1, 3, Cell{218, 7});
  screen.set(2, 3, Cell{196, 7});
  screen.set(80, 3, Cell{24, 7});
  EXPECT_EQ(screen.RowText(3), "┌─" + std::string(77, ' ') + "↑");
  const std::string text = screen.Text();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
  EXPECT_EQ(text.substr(0, 81), std::string(80, ' ') + "\n");
  EXPECT_NE(text.find(screen.RowText(3) + "\n"), std::string::npos);
}

// The assertions every screen test relies on: they pass on a match and, on a mismatch,
// say which cell differs and how.
class ScreenExpectTest : public ::testing::Test {
 protected:
  ScreenExpectTest() {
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
  const auto result = test::TextAt(screen, 10, 5, "┌──┐");
  ASSERT_FALSE(result);
  EXPECT_NE(Message(result).find("column 12: expected '─' (C4h), got ' ' (20h)"), std::string::npos)
      << Message(result);
  EXPECT_FALSE(test::TextAt(screen, 79, 5, "abc"));  // runs past column 80
}

TEST_F(ScreenExpectTest, RowsAreComparesOnlyAsFarAsEachRowGoes) {
  EXPECT_TRUE(test::RowsAre(screen, 4, {"", "         ┌─ ┐"}));
  const auto result = test::RowsAre(screen, 5, {"         ┌─x┐"});
  ASSERT_FALSE(result);
  EXPECT_NE(Message(result).find("column 12, row 5"), std::string::npos) << Message(result);
}

TEST_F(ScreenExpectTest, AttrsAtUsesTheLegendAndSkipsSpaces) {
  const std::map<char, std::uint8_t> legend{{'r', 0x70}, {'n', 0x07}};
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
  EXPECT_FALSE(test::AreaAttrIs(screen, 10, 5, 14, 5, 0x70));

  Screen other = screen;
  EXPECT_TRUE(test::ScreensEqual(screen, other));
  other.set(40, 20, Cell{'X', 0x1E});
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
