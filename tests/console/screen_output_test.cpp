// Direct writes into the screen buffer: attributes, text runs, centring, rectangles and
// frames, and what happens at and beyond the screen's edges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "platform/scripted_platform.h"
#include "support/screen_expect.h"

namespace quillory {
namespace {

// Works on a console that has not been through StartConsole, with an unwritten screen of blanks in
// 0x07.
class ScreenOutputTest : public ::testing::Test {
 protected:
  // A screen where every cell differs from its neighbours, so a stray or missing write shows.
  void FillWithPattern() {
    // Characters repeat every 26 cells and attributes every 7, so the cell one row down differs
    // too: 80 % 26 is 2 and 80 % 7 is 3. The attributes stay within 0x10 to 0x16, which keeps them
    // apart from values such as 0x1E, 0x1F and 0x4E that tests write over the pattern.
    for (int i = 0; i < Screen::kCells; ++i) {
      screen().set_linear(i, Cell{static_cast<std::uint8_t>('a' + i % 26),
                                  static_cast<std::uint8_t>(0x10 + i % 7)});
    }
  }
  Screen& screen() { return platform.screen(); }

  ScriptedPlatform platform;
  Console console{platform};
};

// --- Attributes, runs of one character, frame characters ---

TEST(MakeAttrTest, CombinesForegroundAndBackgroundInOneByte) {
  struct Case {
    unsigned fore, back;
    std::uint8_t attr;
  };
  // The results equal fore + 16 * back cut to eight bits. For 15 and 8 that is 15 + 128 = 0x8F;
  // for 1 and 16 it is 257, which leaves 0x01.
  const Case cases[] = {
      {7, 0, 0x07},   {0, 7, 0x70},
      {0, 3, 0x30},   {15, 8, 0x8F},  // a background of 8 sets the blink bit
      {14, 1, 0x1E},  {1, 16, 0x01},  // a background above 15 loses its upper bits
      {17, 0, 0x11},                  // a foreground above 15 spills into the background bits
      {15, 15, 0xFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeAttr(c.fore, c.back), c.attr) << "fore " << c.fore << ", back " << c.back;
  }
}

TEST(FrameCharsTest, StylesAndTheOneCharacterFrames) {
  using Parts = std::array<std::uint8_t, 6>;
  struct Case {
    std::uint16_t style;
    Parts parts;  // top-left, top-right, bottom-left, bottom-right, horizontal, vertical
  };
  // Styles 1 to 4 select line-drawing sets and 0 gives blanks. Another value uses its low byte for
  // all six parts, so 0x0C04 gives 4. 256 gives code 0, not the blanks of style 0, because the
  // style is compared before it is cut down.
  const Case cases[] = {
      {0, {32, 32, 32, 32, 32, 32}},
      {1, {218, 191, 192, 217, 196, 179}},
      {2, {201, 187, 200, 188, 205, 186}},
      {3, {214, 183, 211, 189, 196, 186}},
      {4, {213, 184, 212, 190, 205, 179}},
      {7, {7, 7, 7, 7, 7, 7}},
      {32, {32, 32, 32, 32, 32, 32}},
      {219, {219, 219, 219, 219, 219, 219}},
      // Styles are told apart on all 16 bits: 257 is a frame of code 1, not style 1.
      {256, {0, 0, 0, 0, 0, 0}},
      {257, {1, 1, 1, 1, 1, 1}},
      {0x0C04, {4, 4, 4, 4, 4, 4}},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameChars(c.style), c.parts) << "style " << c.style;
}

// --- PutText and its relatives ---

TEST_F(ScreenOutputTest, PutTextWithEmptyTextChangesNothing) {
  FillWithPattern();
  const Screen before = screen();
  console.PutText(10, 10, 0x1E, "");
  EXPECT_TRUE(test::ScreensEqual(before, screen()));
}

TEST_F(ScreenOutputTest, PutTextPlacesRunsAndClipsAtTheEdges) {
  struct Written {
    int column, row;
    char ch;
  };
  struct Case {
    const char* what;
    int column, row;
    std::string text;
    // Lists the changed cells in full, since the whole screen is compared and a write missing from
    // the list fails the case.
    std::vector<Written> cells;  // every cell that changes
  };
  // Text runs on across rows when it starts on the screen, but a start outside it is not carried
  // to a neighbouring row. From column -2 the letters A, B and C fall on columns -2, -1 and 0 and
  // are lost, so D is the first one shown, in column 1. Column 81 is not treated as column 1 of
  // the next row.
  const Case cases[] = {
      {"runs on past column 80 into the next row",
       75,
       3,
       "ABCDEFGHIJ",
       {{75, 3, 'A'},
        {76, 3, 'B'},
        {77, 3, 'C'},
        {78, 3, 'D'},
        {79, 3, 'E'},
        {80, 3, 'F'},
        {1, 4, 'G'},
        {2, 4, 'H'},
        {3, 4, 'I'},
        {4, 4, 'J'}}},
      {"stops after the last cell of row 25",
       78,
       25,
       "ABCDE",
       {{78, 25, 'A'}, {79, 25, 'B'}, {80, 25, 'C'}}},
      {"from left of column 1 writes only the part on the screen, without wrapping back",
       -2,
       5,
       "ABCDEF",
       {{1, 5, 'D'}, {2, 5, 'E'}, {3, 5, 'F'}}},
      {"from column 0 leaves the previous row's last cell alone", 0, 5, "XY", {{1, 5, 'Y'}}},
      {"from column 81 writes nothing, not even on the next row", 81, 5, "XYZ", {}},
      {"on row 0 writes nothing", 1, 0, "XYZ", {}},
      {"on row 26 writes nothing", 1, 26, "XYZ", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Refilled for each case, so that the cells written by the previous one do not leak into the
    // expected screen.
    FillWithPattern();
    Screen expected = screen();
    for (const Written& w : c.cells) {
      expected.set(w.column, w.row, Cell{static_cast<std::uint8_t>(w.ch), 0x4E});
    }
    console.PutText(c.column, c.row, 0x4E, c.text);
    EXPECT_TRUE(test::ScreensEqual(expected, screen()));
  }
}

TEST_F(ScreenOutputTest, PutTextColorsWritesAtMost80Characters) {
  // Plain PutText would carry the last 20 characters on to row 2; here they are cut off, and row 2
  // keeps its blanks and its 0x07.
  console.PutTextColors(1, 1, 14, 1, std::string(100, 'x'));
  EXPECT_TRUE(test::TextAt(screen(), 1, 1, std::string(80, 'x')));
  EXPECT_TRUE(test::AreaAttrIs(screen(), 1, 1, 80, 1, 0x1E));
  EXPECT_TRUE(test::RowsAre(screen(), 2, {std::string(80, ' ')}));
  EXPECT_TRUE(test::AreaAttrIs(screen(), 1, 2, 80, 2, 0x07));
}

TEST_F(ScreenOutputTest, WriteCentredStartColumns) {
  struct Case {
    int left, right;
    std::size_t length;
    int start;
  };
  // The start is left plus half the free cells, rounded down, and never less than left. Columns 1
  // to 80 with 13 characters leave 67 cells, so the start is 1 + 33 = 34. Text longer than the
  // area starts at left and runs past right.
  const Case cases[] = {
      {1, 80, 13, 34},  {1, 80, 80, 1},   {1, 80, 100, 1},
      {10, 70, 2, 39},  {10, 70, 60, 10},  // one cell of slack is rounded down to no shift
      {10, 70, 61, 10}, {10, 70, 70, 10}, {1, 80, 1, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("left " + std::to_string(c.left) + ", right " + std::to_string(c.right) +
                 ", length " + std::to_string(c.length));
    // Removes the previous case's text, which would otherwise break the checks for a blank on
    // either side.
    console.ClearScreen();
    std::string text;
    for (std::size_t i = 0; i < c.length; ++i) text.push_back(static_cast<char>('A' + i % 26));
    console.WriteCentred(c.left, c.right, 25, 15, 4, text);
    // Only 80 characters of the 100-character case are expected to appear.
    const std::string shown = text.substr(0, 80);
    EXPECT_TRUE(test::TextAt(screen(), c.start, 25, shown));
    EXPECT_EQ(screen().at(c.start, 25).attr, 0x4F);
    // Text that starts in column 1 has no cell to its left, and text that ends in column 80 has
    // none to its right, so each neighbour is read only where it exists.
    if (c.start > 1) {
      EXPECT_EQ(screen().at(c.start - 1, 25).ch, ' ');
    }
    const int end = c.start + static_cast<int>(shown.size());
    if (end <= 80) {
      EXPECT_EQ(screen().at(end, 25).ch, ' ');
    }
  }
}

// --- Rectangles ---

TEST_F(ScreenOutputTest, ClearAreaWholeScreen) {
  FillWithPattern();
  console.ClearArea(1, 1, 80, 25, 7, 0, ' ');
  Screen expected;
  // Clearing an area is not meant to be judged by the cursor, so it is copied and the comparison
  // rests on the cells. Blanks in 0x07 are what a new Screen holds.
  expected.cursor = screen().cursor;
  EXPECT_TRUE(test::ScreensEqual(expected, screen()));
}

TEST_F(ScreenOutputTest, ClearAreaPaintsOnlyTheRectangle) {
  FillWithPattern();
  Screen expected = screen();
  for (int row = 4; row <= 6; ++row) {
    // Both corners belong to the rectangle: columns 20 to 23 and rows 4 to 6 make 12 cells.
    for (int column = 20; column <= 23; ++column) expected.set(column, row, Cell{'.', 0x1E});
  }
  console.ClearArea(20, 4, 23, 6, 14, 1, '.');
  EXPECT_TRUE(test::ScreensEqual(expected, screen()));
}

TEST_F(ScreenOutputTest, ClearAreaWithRowsUpsideDownChangesNothing) {
  FillWithPattern();
  const Screen before = screen();
  console.ClearArea(1, 10, 80, 9, 7, 0, ' ');
  EXPECT_TRUE(test::ScreensEqual(before, screen()));
}

TEST_F(ScreenOutputTest, ClearAreaWiderThan80GetsOneCharacterPerRow) {
  // A row of characters wider than 80 is a single character;
  // the attributes are written cell by cell and stop at the screen edge.
  console.ClearArea(1, 2, 81, 2, 0, 7, '*');
  EXPECT_TRUE(test::RowsAre(screen(), 2, {"*" + std::string(79, ' ')}));
  EXPECT_TRUE(test::AreaAttrIs(screen(), 1, 2, 80, 2, 0x70));
  EXPECT_TRUE(test::AreaAttrIs(screen(), 1, 3, 80, 3, 0x07));
}

TEST_F(ScreenOutputTest, FillAreaAttrKeepsTheCharacters) {
  FillWithPattern();
  const Screen before = screen();
  // Columns 81 to 83 lie off the screen. If cells were counted straight on, they would land in
  // columns 1 to 3 of the next row, which the last two checks rule out.
  console.FillAreaAttr(78, 3, 83, 4, 15, 4);
  EXPECT_TRUE(test::AreaAttrIs(screen(), 78, 3, 80, 4, 0x4F));
  for (int row = 3; row <= 4; ++row) {
    for (int column = 78; column <= 80; ++column) {
      EXPECT_EQ(screen().at(column, row).ch, before.at(column, row).ch);
    }
  }
  // Columns past 80 are not carried over to the start of the next row.
  EXPECT_EQ(screen().at(1, 4), before.at(1, 4));
  EXPECT_EQ(screen().at(1, 5), before.at(1, 5));
}

TEST_F(ScreenOutputTest, BlankAreaTakesColumnsPast80As80) {
  FillWithPattern();
  Screen expected = screen();
  for (int row = 3; row <= 4; ++row) {
    for (int column = 75; column <= 80; ++column) expected.set(column, row, Cell{' ', 0x30});
  }
  // The right edge of 90 is cut to 80 before the blanks are written, so six full columns are
  // cleared. ClearArea, in contrast, writes a single character per row when its area is wider than
  // 80.
  console.BlankArea(75, 3, 90, 4, 0, 3);
  console.BlankArea(1, 9, 80, 8, 0, 3);  // no rows
  EXPECT_TRUE(test::ScreensEqual(expected, screen()));
}

// --- Frames ---

TEST_F(ScreenOutputTest, DrawFrameSingleLineLeavesTheInsideAlone) {
  FillWithPattern();
  const Screen before = screen();
  console.DrawFrame(3, 2, 8, 5, 14, 1, 1);
  EXPECT_TRUE(test::TextAt(screen(), 3, 2, "┌────┐"));
  EXPECT_TRUE(test::TextAt(screen(), 3, 3, "│"));
  EXPECT_TRUE(test::TextAt(screen(), 8, 3, "│"));
  EXPECT_TRUE(test::TextAt(screen(), 3, 4, "│"));
  EXPECT_TRUE(test::TextAt(screen(), 8, 4, "│"));
  EXPECT_TRUE(test::TextAt(screen(), 3, 5, "└────┘"));
  EXPECT_TRUE(test::AttrsAt(screen(), 3, 2, "ffffff", {{'f', 0x1E}}));
  // Only the two side cells are named in the pattern; the loop below compares the four between
  // them with the earlier screen.
  EXPECT_TRUE(test::AttrsAt(screen(), 3, 3, "f    f", {{'f', 0x1E}}));
  for (int row = 3; row <= 4; ++row) {
    for (int column = 4; column <= 7; ++column) {
      EXPECT_EQ(screen().at(column, row), before.at(column, row)) << column << "," << row;
    }
  }
  EXPECT_EQ(screen().at(2, 3), before.at(2, 3));
  EXPECT_EQ(screen().at(9, 3), before.at(9, 3));
}

TEST_F(ScreenOutputTest, DrawFrameStylesDrawTheirCharacters) {
  console.DrawFrame(1, 1, 4, 3, 7, 0, 2);
  console.DrawFrame(6, 1, 9, 3, 7, 0, 3);
  console.DrawFrame(11, 1, 14, 3, 7, 0, 4);
  // Style 7 is no line style, so its code is used for corners and sides alike and shows as a
  // bullet.
  console.DrawFrame(16, 1, 19, 3, 7, 0, 7);
  EXPECT_TRUE(test::RowsAre(screen(), 1,
                            {"╔══╗ ╓──╖ ╒══╕ ••••",  //
                             "║  ║ ║  ║ │  │ •  •",  //
                             "╚══╝ ╙──╜ ╘══╛ ••••"}));
}

TEST_F(ScreenOutputTest, DrawFrameStyle32LooksLikeStyle0) {
  FillWithPattern();
  console.DrawFrame(5, 5, 20, 10, 2, 0, 0);
  const Screen style0 = screen();
  // Restores the same starting screen, so any difference between the two pictures comes from the
  // style.
  FillWithPattern();
  console.DrawFrame(5, 5, 20, 10, 2, 0, 32);
  EXPECT_TRUE(test::ScreensEqual(style0, screen()));
}

TEST_F(ScreenOutputTest, DrawFrameTwoColumnsWideHasNoHorizontalRuns) {
  // Columns 5 and 6 hold the corners and leave no column between them, so the horizontal run has
  // length zero and must write nothing.
  console.DrawFrame(5, 2, 6, 5, 7, 0, 1);
  EXPECT_TRUE(test::RowsAre(screen(), 2,
                            {"    ┌┐",  //
                             "    ││",  //
                             "    ││",  //
                             "    └┘",  //
                             "      "}));
}

TEST_F(ScreenOutputTest, DrawFrameTwoRowsHighHasNoVerticalParts) {
  // The same limit in height: rows 2 and 3 are the top and bottom edges, with no row left for
  // sides.
  console.DrawFrame(2, 2, 7, 3, 7, 0, 2);
  EXPECT_TRUE(test::RowsAre(screen(), 1,
                            {"        ",  //
                             " ╔════╗ ",  //
                             " ╚════╝ ",  //
                             "        "}));
}

TEST_F(ScreenOutputTest, FullScreenFrameDrawsTheBorder) {
  // Drawing into the last cell of row 25 must not scroll; the corners found on row 1 show that the
  // screen stayed in place.
  console.DrawFrame(1, 1, 80, 25, 7, 0, 1);
  EXPECT_TRUE(test::TextAt(screen(), 1, 1, "┌"));
  EXPECT_TRUE(test::TextAt(screen(), 80, 1, "┐"));
  EXPECT_TRUE(test::TextAt(screen(), 1, 25, "└"));
  EXPECT_TRUE(test::TextAt(screen(), 80, 25, "┘"));
  for (int column = 2; column <= 79; ++column) {
    EXPECT_EQ(screen().at(column, 1).ch, 196);
    EXPECT_EQ(screen().at(column, 25).ch, 196);
  }
  for (int row = 2; row <= 24; ++row) {
    EXPECT_EQ(screen().at(1, row).ch, 179);
    EXPECT_EQ(screen().at(80, row).ch, 179);
    EXPECT_EQ(screen().at(2, row).ch, ' ');
  }
}

TEST_F(ScreenOutputTest, FramesPartlyOffTheScreenAreDrawnOnlyWhereTheyAreOnIt) {
  FillWithPattern();
  Screen expected = screen();
  const Cell corner{218, 0x07}, horizontal{196, 0x07}, vertical{179, 0x07};
  // Of the four corners only the top-left one is on the screen. The right side at column 90 and
  // the bottom at row 30 fall outside, which leaves the top edge up to column 80 and the left side
  // down to row 25.
  expected.set(70, 20, corner);
  for (int column = 71; column <= 80; ++column) expected.set(column, 20, horizontal);
  for (int row = 21; row <= 25; ++row) expected.set(70, row, vertical);
  console.DrawFrame(70, 20, 90, 30, 7, 0, 1);
  EXPECT_TRUE(test::ScreensEqual(expected, screen()));
}

TEST_F(ScreenOutputTest, FramesEntirelyAroundTheScreenWriteNothing) {
  FillWithPattern();
  const Screen before = screen();
  // Every edge lies exactly one cell outside the screen, the closest a frame can come without
  // showing.
  console.DrawFrame(0, 0, 81, 26, 7, 0, 2);
  // Far negative and far positive edges must not wrap round into valid cells, and the inside,
  // which covers the whole screen, must not be filled.
  console.DrawFrame(-300, -300, 300, 300, 7, 0, 1);
  console.DrawFrame(10, 30, 20, 40, 7, 0, 1);
  EXPECT_TRUE(test::ScreensEqual(before, screen()));
}

TEST_F(ScreenOutputTest, FramedBoxDrawsTheFrameOneColumnInside) {
  FillWithPattern();
  // The box covers columns 10 to 70 but the frame stands in 11 and 69, with a blank column outside
  // it on each side. Unlike DrawFrame it also clears the inside: columns 12 to 68, which are the
  // 57 blanks checked below.
  console.FramedBox(10, 6, 70, 19, 15, 1, 1);
  EXPECT_TRUE(test::TextAt(screen(), 10, 6, " ┌"));
  EXPECT_TRUE(test::TextAt(screen(), 69, 6, "┐ "));
  EXPECT_TRUE(test::TextAt(screen(), 10, 12, " │"));
  EXPECT_TRUE(test::TextAt(screen(), 69, 12, "│ "));
  EXPECT_TRUE(test::TextAt(screen(), 10, 19, " └"));
  EXPECT_TRUE(test::TextAt(screen(), 69, 19, "┘ "));
  EXPECT_TRUE(test::TextAt(screen(), 12, 12, std::string(57, ' ')));
  // The whole rectangle is 0x1F, including the blank outer columns. The pattern's attributes end
  // at 0x16, so finding 0x1F on a neighbour would mean that the box had spilled over.
  EXPECT_TRUE(test::AreaAttrIs(screen(), 10, 6, 70, 19, 0x1F));
  // The neighbours of the box keep their pattern.
  EXPECT_NE(screen().at(9, 12).attr, 0x1F);
  EXPECT_NE(screen().at(71, 12).attr, 0x1F);
  EXPECT_NE(screen().at(40, 5).attr, 0x1F);
  EXPECT_NE(screen().at(40, 20).attr, 0x1F);
}

}  // namespace
}  // namespace quillory
