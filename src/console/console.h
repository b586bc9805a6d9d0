// The console toolkit: the adapter kind, direct writes of text, attributes, rectangles and
// frames into the screen buffer, pop-up windows that restore what they cover, the cursor,
// reading cells back, the console's plain writes at the cursor, and ReadKeyCode.
// Coordinates are 1-based, column first (columns 1..80, rows 1..25). Direct writes never
// move the cursor, and a cell outside the screen is never written, whatever the coordinates.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/screen.h"

namespace quillory {

// Attribute byte: (fore OR back*16), truncated to 8 bits.
constexpr std::uint8_t MakeAttr(unsigned fore, unsigned back) {
  return static_cast<std::uint8_t>((fore | (back * 16u)) & 0xFFu);
}

// FrameStyle codes: 0 blanks, 1 single line, 2 double line, 3 single horizontal with double
// vertical, 4 double horizontal with single vertical; any other value draws every part with
// its low byte.
enum FrameStyle : std::uint16_t {
  FrameStyle0 = 0,
  FrameStyle1 = 1,
  FrameStyle2 = 2,
  FrameStyle3 = 3,
  FrameStyle4 = 4,
};

// Set once by DetectAdapter.
struct AdapterState {
  bool colour = true;  // IsColourAdapter
};

// One open window: the saved cells of the rectangle below it and the cursor at opening.
struct WindowRecord {
  std::vector<Cell> cells;
  int left = 0, top = 0, right = 0, bottom = 0;
  int cursor_column = 1, cursor_row = 1;
  std::uint8_t cursor_start = 0, cursor_end = 0;
};

inline constexpr int kMaxWindows = 10;

struct WindowState {
  std::array<WindowRecord, kMaxWindows> WindowStack;
  int WindowCount = 0;
  std::uint8_t CursorStartLine = 6;  // 12 on a monochrome display
};

// The single-line input field's module state.
struct LineInputState {
  bool InsertMode = true;
  bool MonoDisplay = false;
};

class Console {
 public:
  // A console drawing on `platform`'s screen and reading its keys.
  explicit Console(Platform& platform) : platform_(platform) {}

  // The platform underneath.
  Platform& platform() { return platform_; }
  // The screen buffer the direct writes go to.
  Screen& screen() { return platform_.screen(); }

  // The console's current text attribute: plain writes and ClearScreen use it.
  std::uint8_t CurrentAttr = 0x07;
  AdapterState adapter;
  WindowState windows;
  LineInputState line_input;

  // --- Keyboard ---
  // Reads one key; for an extended key reads its scan code too.
  KeyCode ReadKeyCode();

  // --- Adapter ---
  // Decides colour or monochrome from the platform's display kind.
  void DetectAdapter();
  // True on a colour display, as DetectAdapter found.
  bool IsColourAdapter() const { return adapter.colour; }

  // --- Direct screen output ---
  // Writes text into consecutive cells from (column, row), running on into the next row
  // after column 80; cells past the screen are dropped.
  void PutText(int column, int row, std::uint8_t attr, std::string_view text);
  // Text cut to 80 characters, then PutText with MakeAttr(fore, back).
  void PutTextColors(int column, int row, unsigned fore, unsigned back, std::string_view text);
  // Text cut to 80 characters and centred between columns left and right.
  void WriteCentred(int left, int right, int row, unsigned fore, unsigned back,
                    std::string_view text);
  // Every cell of the rectangle gets `ch` and MakeAttr(fore, back).
  void ClearArea(int x1, int y1, int x2, int y2, unsigned fore, unsigned back, char ch);
  // A frame with corners (x1, y1) and (x2, y2); the inside is not touched.
  void DrawFrame(int x1, int y1, int x2, int y2, unsigned fore, unsigned back, std::uint16_t style);
  // Blanks the rectangle and draws a frame one column inside its left and right edges.
  void FramedBox(int x1, int y1, int x2, int y2, unsigned fore, unsigned back, std::uint16_t style);
  // Gives every cell of the rectangle MakeAttr(fore, back); characters stay.
  void FillAreaAttr(int x1, int y1, int x2, int y2, unsigned fore, unsigned back);
  // Rows y1..y2 of spaces in MakeAttr(fore, back); x2 above 80 is taken as 80.
  void BlankArea(int x1, int y1, int x2, int y2, unsigned fore, unsigned back);

  // --- Windows ---
  // Saves the rectangle and the cursor, then draws FramedBox there. An eleventh window is
  // refused and the screen is unchanged. Returns whether the window was opened.
  bool OpenWindow(int x1, int y1, int x2, int y2, unsigned fore, unsigned back,
                  std::uint16_t style);
  // Restores the top window's cells, cursor position and shape; nothing when none is open.
  void CloseWindow();
  // Copies the rectangle's cells into `buffer` row by row (cells outside the screen read blank).
  void SaveArea(int x1, int y1, int x2, int y2, std::vector<Cell>& buffer) const;
  // Copies saved cells back into the same rectangle.
  void RestoreArea(int x1, int y1, int x2, int y2, const std::vector<Cell>& buffer);

  // --- Reading the screen ---
  // The character byte at (column, row); a space outside the screen.
  std::uint8_t ReadScreenChar(int column, int row) const;
  // The character and attribute at (column, row); a blank cell outside the screen.
  Cell ReadCell(int column, int row) const;

  // --- Cursor ---
  void CursorOn();   // the visible underline of this adapter
  void CursorOff();  // start 14, end 0
  // Puts the cursor at (column, row), as the console's plain writes do.
  void MoveCursor(int column, int row);
  // The cursor's column and row (1-based).
  int CursorColumn() const;
  int CursorRow() const;
  // The cursor's position and shape.
  Cursor GetCursor() const;
  // Puts the cursor at (column, row), as the video services do.
  void SetCursorPos(int column, int row);
  // Sets the cursor's scan lines; a start below the end hides it.
  void SetCursorShape(std::uint8_t start, std::uint8_t end);
  // Resets the window stack and chooses CursorStartLine from the adapter.
  void InitWindows();

  // --- Plain writes at the cursor ---
  // Writes text at the cursor in CurrentAttr, moving the cursor right; after column 80 it
  // goes on at column 1 of the next row, and past column 80 of row 25 the screen scrolls up.
  void Write(std::string_view text);
  // Sets the foreground of CurrentAttr to `colour` (0..15), keeping the background and
  // clearing the blink bit.
  void SetTextColour(std::uint8_t colour);
  // Every cell a space in CurrentAttr; cursor to column 1, row 1.
  void ClearScreen();

 private:
  const Screen& screen() const { return platform_.screen(); }
  Platform& platform_;
};

// Frame characters for a style: top-left, top-right, bottom-left, bottom-right,
// horizontal, vertical.
std::array<std::uint8_t, 6> FrameChars(std::uint16_t style);

}  // namespace quillory
