// The console's own output at the cursor, clearing, the text colour, and reading keys.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "platform/keys.h"
#include "platform/scripted_platform.h"
#include "support/screen_expect.h"

namespace quillory {
namespace {

class PlainWriteTest : public ::testing::Test {
 protected:
  // Returns the live screen by reference; a test that needs an earlier state must copy it into a
  // Screen of its own.
  Screen& screen() { return platform.screen(); }
  // Row r starts with its own number, so scrolling shows where each row went.
  void NumberRows() {
    for (int row = 1; row <= Screen::kRows; ++row) {
      console.PutText(1, row, 0x07, "row " + std::to_string(row));
    }
  }

  // Must come before console, whose initialiser uses it.
  ScriptedPlatform platform;
  Console console{platform};
};

TEST_F(PlainWriteTest, WritesAtTheCursorInCurrentAttrAndMovesRight) {
  console.CurrentAttr = 0x1E;
  console.MoveCursor(10, 4);
  console.Write("abc");
  // Fills columns 10 to 12 and leaves the cursor on 13. The checks start at column 9 and end at 13
  // to show that both neighbours are untouched.
  EXPECT_TRUE(test::TextAt(screen(), 9, 4, " abc "));
  EXPECT_TRUE(test::AttrsAt(screen(), 9, 4, "nyyyn", {{'y', 0x1E}, {'n', 0x07}}));
  EXPECT_EQ(console.CursorColumn(), 13);
  EXPECT_EQ(console.CursorRow(), 4);
}

TEST_F(PlainWriteTest, WrapsAfterColumn80) {
  console.MoveCursor(78, 3);
  // "ABC" takes columns 78 to 80, and "DE" goes on at column 1 of row 4.
  console.Write("ABCDE");
  EXPECT_TRUE(test::TextAt(screen(), 78, 3, "ABC"));
  EXPECT_TRUE(test::TextAt(screen(), 1, 4, "DE"));
  EXPECT_EQ(console.CursorColumn(), 3);
  EXPECT_EQ(console.CursorRow(), 4);
}

TEST_F(PlainWriteTest, EndingAtColumn80MovesTheCursorToTheNextRow) {
  NumberRows();
  const Screen before = screen();
  console.MoveCursor(79, 24);
  // Filling column 80 moves the cursor on at once, without waiting for another character. Row 25
  // is still free here, so nothing scrolls.
  console.Write("XY");
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.CursorRow(), 25);
  EXPECT_TRUE(test::RowsAre(screen(), 24, {"row 24"}));  // no scroll
  EXPECT_TRUE(test::TextAt(screen(), 79, 24, "XY"));
  EXPECT_EQ(screen().at(1, 25), before.at(1, 25));
}

TEST_F(PlainWriteTest, GoingPastColumn80OfRow25ScrollsUpOneRow) {
  NumberRows();
  // Set after the rows are numbered in 0x07, so the row that scrolls in can be recognised by its
  // 0x30.
  console.CurrentAttr = 0x30;
  console.MoveCursor(79, 25);
  console.Write("XY");
  EXPECT_TRUE(test::RowsAre(screen(), 1, {"row 2", "row 3"}));
  EXPECT_TRUE(test::RowsAre(screen(), 23, {"row 24"}));
  EXPECT_TRUE(test::TextAt(screen(), 1, 24, "row 25"));
  EXPECT_TRUE(test::TextAt(screen(), 79, 24, "XY"));
  EXPECT_TRUE(test::RowsAre(screen(), 25, {std::string(80, ' ')}));
  EXPECT_TRUE(test::AreaAttrIs(screen(), 1, 25, 80, 25, 0x30));
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.CursorRow(), 25);

  // The scroll has already happened, so this character lands on the fresh row without causing a
  // second one.
  console.Write("Z");
  EXPECT_TRUE(test::TextAt(screen(), 1, 25, "Z "));
  EXPECT_TRUE(test::TextAt(screen(), 1, 24, "row 25"));
}

TEST_F(PlainWriteTest, ALongWriteOnTheLastRowScrollsOncePerRowFilled) {
  NumberRows();
  console.MoveCursor(1, 25);
  // 162 characters: the 'a' run fills row 25 and scrolls, the 'b' run does the same, and "cc"
  // stays on the last row. The 'a' row moves up twice, to row 23.
  console.Write(std::string(80, 'a') + std::string(80, 'b') + "cc");
  // Two scrolls: every earlier row moved up by two, and the first 80 characters ended on
  // row 25 before the screen moved.
  EXPECT_TRUE(test::RowsAre(screen(), 1, {"row 3"}));
  EXPECT_TRUE(test::RowsAre(screen(), 21, {"row 23", "row 24"}));
  EXPECT_TRUE(test::TextAt(screen(), 1, 23, std::string(80, 'a')));
  EXPECT_TRUE(test::TextAt(screen(), 1, 24, std::string(80, 'b')));
  EXPECT_TRUE(test::TextAt(screen(), 1, 25, "cc "));
  EXPECT_EQ(console.CursorColumn(), 3);
  EXPECT_EQ(console.CursorRow(), 25);
}

TEST_F(PlainWriteTest, ClearScreenUsesCurrentAttrAndHomesTheCursor) {
  NumberRows();
  console.MoveCursor(40, 20);
  console.CurrentAttr = 0x1F;
  console.ClearScreen();
  Screen expected;
  for (int i = 0; i < Screen::kCells; ++i) expected.set_linear(i, Cell{' ', 0x1F});
  // Takes over the cursor's other settings, so the comparison covers only its new position and the
  // cells.
  expected.cursor = screen().cursor;
  expected.cursor.column = 1;
  expected.cursor.row = 1;
  EXPECT_TRUE(test::ScreensEqual(expected, screen()));
}

TEST_F(PlainWriteTest, SetTextColourKeepsTheBackgroundAndClearsBlink) {
  console.CurrentAttr = 0x9E;  // blink, blue background, yellow
  // 0x9E & 0x70 leaves the background 0x10, and adding 15 gives 0x1F; the blink bit 0x80 falls
  // away.
  console.SetTextColour(15);
  EXPECT_EQ(console.CurrentAttr, 0x1F);
}

TEST_F(PlainWriteTest, ReadKeyCodeGivesEachKeyAsItCame) {
  platform.Type("q").Extended(keys::kDown).Key(keys::kEsc);
  EXPECT_EQ(console.ReadKeyCode(), CharKey('q'));
  EXPECT_EQ(console.ReadKeyCode(), ScanKey(keys::kDown));
  EXPECT_EQ(console.ReadKeyCode(), CharKey(keys::kEsc));
  // An exhausted script throws instead of waiting, so a test that reads one key too many fails
  // rather than hangs.
  EXPECT_THROW(console.ReadKeyCode(), ScriptEnded);
}

TEST_F(PlainWriteTest, AnExtendedKeyIsOneKey) {
  platform.Extended(keys::kPgDn);
  EXPECT_TRUE(platform.KeyWaiting());
  // One call takes the whole extended key; no second half stays behind to be read as a character.
  EXPECT_EQ(console.ReadKeyCode(), ScanKey(keys::kPgDn));
  EXPECT_FALSE(platform.KeyWaiting());
}

}  // namespace
}  // namespace quillory
