// Pop-up windows that restore what they cover, the cursor, and reading cells back.
#include <gtest/gtest.h>

#include "console/console.h"
#include "platform/scripted_platform.h"
#include "support/screen_expect.h"

namespace quillory {
namespace {

// Checks the console's pop-up windows, cursor and read-back through a scripted platform whose
// Screen the tests read directly. The constructor fills that screen with a pattern and sets a
// known cursor; the window tests copy the whole Screen, open, draw and close, then compare the
// copy with the live one. Open windows form a stack, so CloseWindow undoes the latest OpenWindow.
// The adapter test at the end builds its own platforms because it needs both display kinds.
class WindowsTest : public ::testing::Test {
 protected:
  explicit WindowsTest(DisplayKind kind = DisplayKind::kColour) : platform(kind) {
    console.DetectAdapter();
    console.InitWindows();
    // The character repeats after 23 cells and the attribute after 13, so a pair repeats only
    // after 299. A cell put back one column or one row (80 cells) off therefore shows.
    for (int i = 0; i < Screen::kCells; ++i) {
      screen().set_linear(i, Cell{static_cast<std::uint8_t>('A' + i % 23),
                                  static_cast<std::uint8_t>(0x01 + i % 13)});
    }
    console.MoveCursor(33, 12);
    console.CursorOn();
  }
  Screen& screen() { return platform.screen(); }

  // Must stay declared before console, which is built from it: members are constructed in
  // declaration order and destroyed in reverse.
  ScriptedPlatform platform;
  Console console{platform};
};

TEST_F(WindowsTest, CloseWindowRestoresCellsCursorAndShape) {
  const Screen before = screen();
  ASSERT_TRUE(console.OpenWindow(5, 3, 40, 12, 15, 1, 1));
  // What a window's owner typically does inside it.
  console.CursorOff();
  console.MoveCursor(7, 4);
  console.PutText(7, 4, 0x1E, "inside the window");
  console.CloseWindow();
  EXPECT_TRUE(test::ScreensEqual(before, screen()));
  EXPECT_EQ(console.windows.WindowCount, 0);
}

// Bounds are inclusive: columns 10 to 70 and rows 6 to 19 make 61 * 14 = 854 saved cells. The
// frame stands one blank column in from either side, with its right corner at column 69.
// Foreground 0 on background 7 gives attribute 0x70.
TEST_F(WindowsTest, OpenWindowPaintsAFramedBoxAndLeavesTheCursor) {
  const Screen before = screen();
  ASSERT_TRUE(console.OpenWindow(10, 6, 70, 19, 0, 7, 1));
  EXPECT_TRUE(test::TextAt(screen(), 10, 6, " ┌───"));
  EXPECT_TRUE(test::TextAt(screen(), 67, 19, "──┘ "));
  EXPECT_TRUE(test::AreaAttrIs(screen(), 10, 6, 70, 19, 0x70));
  EXPECT_EQ(screen().cursor, before.cursor);
  EXPECT_EQ(screen().at(9, 6), before.at(9, 6));
  EXPECT_EQ(screen().at(71, 19), before.at(71, 19));
  EXPECT_EQ(console.windows.WindowStack[0].cells.size(), 61u * 14u);
}

TEST_F(WindowsTest, Style0WindowIsBlankInTheWindowColours) {
  ASSERT_TRUE(console.OpenWindow(20, 5, 60, 18, 15, 3, 0));
  for (int row = 5; row <= 18; ++row) {
    EXPECT_TRUE(test::TextAt(screen(), 20, row, std::string(41, ' ')));
  }
  EXPECT_TRUE(test::AreaAttrIs(screen(), 20, 5, 60, 18, 0x3F));
}

TEST_F(WindowsTest, NestedWindowsCloseInReverseOrder) {
  const Screen before = screen();
  ASSERT_TRUE(console.OpenWindow(5, 3, 40, 12, 15, 1, 1));
  console.PutText(8, 5, 0x1F, "outer");
  console.MoveCursor(9, 6);
  // Taken after the outer window's text and cursor move, so closing the inner window must bring
  // back the outer one's contents where they overlap, columns 30 to 40 of rows 8 to 12.
  const Screen with_outer = screen();
  ASSERT_TRUE(console.OpenWindow(30, 8, 60, 20, 0, 7, 2));  // overlaps the outer window
  console.CursorOff();
  console.CloseWindow();
  EXPECT_TRUE(test::ScreensEqual(with_outer, screen()));
  console.CloseWindow();
  EXPECT_TRUE(test::ScreensEqual(before, screen()));
}

TEST_F(WindowsTest, EleventhWindowIsRefusedAndTheScreenStaysAsItWas) {
  const Screen before = screen();
  for (int i = 0; i < kMaxWindows; ++i) {
    ASSERT_TRUE(console.OpenWindow(1 + i, 1 + i, 30 + i, 10 + i, 0, i % 8, 1)) << "window " << i;
  }
  const Screen with_ten = screen();
  // The refusal must neither paint nor take a slot: the closes below, one per accepted window,
  // have to lead back to the first screen.
  EXPECT_FALSE(console.OpenWindow(40, 5, 70, 20, 15, 4, 2));
  EXPECT_TRUE(test::ScreensEqual(with_ten, screen()));
  EXPECT_EQ(console.windows.WindowCount, kMaxWindows);
  for (int i = 0; i < kMaxWindows; ++i) console.CloseWindow();
  EXPECT_TRUE(test::ScreensEqual(before, screen()));
}

TEST_F(WindowsTest, CloseWindowWithNoneOpenChangesNothing) {
  console.CursorOff();
  const Screen before = screen();
  console.CloseWindow();
  EXPECT_TRUE(test::ScreensEqual(before, screen()));
  EXPECT_EQ(console.windows.WindowCount, 0);
}

TEST_F(WindowsTest, WindowPartlyOffTheScreenRestoresWhatWasOnIt) {
  const Screen before = screen();
  // With cells numbered row by row, column 81 of row 20 would be column 1 of row 21, the cell
  // checked below.
  ASSERT_TRUE(console.OpenWindow(70, 20, 90, 30, 15, 1, 1));
  EXPECT_TRUE(test::TextAt(screen(), 70, 20, " ┌─────────"));
  EXPECT_EQ(screen().at(1, 21), before.at(1, 21));  // nothing ran on into the next row
  console.CloseWindow();
  EXPECT_TRUE(test::ScreensEqual(before, screen()));
}

TEST_F(WindowsTest, SaveAreaAndRestoreAreaCopyRowByRow) {
  std::vector<Cell> saved;
  // The four cells come in the order (79,4), (80,4), (79,5), (80,5), so index 1 is the top right
  // cell and index 2 the bottom left.
  console.SaveArea(79, 4, 80, 5, saved);
  ASSERT_EQ(saved.size(), 4u);
  EXPECT_EQ(saved[1], screen().at(80, 4));
  EXPECT_EQ(saved[2], screen().at(79, 5));
  std::vector<Cell> copy = saved;
  console.RestoreArea(1, 1, 2, 2, copy);
  EXPECT_EQ(screen().at(2, 1), saved[1]);
  EXPECT_EQ(screen().at(1, 2), saved[2]);
  console.SaveArea(5, 9, 6, 8, saved);  // rows upside down: nothing
  // The vector held four cells before the call, so SaveArea has to empty it even when there is
  // nothing to save.
  EXPECT_TRUE(saved.empty());
}

TEST_F(WindowsTest, ReadCellAndReadScreenChar) {
  console.PutText(12, 7, 0x1E, "Q");
  EXPECT_EQ(console.ReadCell(12, 7), (Cell{'Q', 0x1E}));
  EXPECT_EQ(console.ReadScreenChar(12, 7), 'Q');
}

TEST_F(WindowsTest, MoveCursorAndSetCursorPosMoveTheSameCursor) {
  console.MoveCursor(25, 25);
  EXPECT_EQ(console.CursorColumn(), 25);
  EXPECT_EQ(console.CursorRow(), 25);
  console.SetCursorPos(80, 1);
  EXPECT_EQ(console.CursorColumn(), 80);
  EXPECT_EQ(console.CursorRow(), 1);
  EXPECT_EQ(console.GetCursor().column, 80);
  EXPECT_EQ(screen().cursor.column, 80);
}

TEST_F(WindowsTest, GetCursorReportsTheLowFourBitsOfTheShape) {
  // Only the low four bits survive: 0x26 gives 6 and 0x17 gives 7.
  console.SetCursorShape(0x26, 0x17);
  const Cursor cursor = console.GetCursor();
  EXPECT_EQ(cursor.start, 6);
  EXPECT_EQ(cursor.end, 7);
}

TEST(CursorShapeTest, OnAndOffForEachAdapter) {
  struct Case {
    DisplayKind kind;
    bool colour;
    std::uint8_t start_line, on_start, on_end;
  };
  const Case cases[] = {
      {DisplayKind::kColour, true, 6, 6, 7},
      {DisplayKind::kMonochrome, false, 12, 12, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour ? "colour" : "monochrome");
    ScriptedPlatform platform(c.kind);
    Console console(platform);
    console.DetectAdapter();
    console.InitWindows();
    EXPECT_EQ(console.IsColourAdapter(), c.colour);
    EXPECT_EQ(console.windows.CursorStartLine, c.start_line);
    EXPECT_EQ(console.windows.WindowCount, 0);

    console.CursorOn();
    Cursor cursor = console.GetCursor();
    EXPECT_EQ(cursor.start, c.on_start);
    EXPECT_EQ(cursor.end, c.on_end);
    EXPECT_TRUE(cursor.visible());

    console.CursorOff();
    cursor = console.GetCursor();
    // Hidden is a shape whose start line lies below its end line, the same 14 and 0 on both
    // adapters.
    EXPECT_EQ(cursor.start, 14);
    EXPECT_EQ(cursor.end, 0);
    EXPECT_FALSE(cursor.visible());
  }
}

}  // namespace
}  // namespace quillory
