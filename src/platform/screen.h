// The text screen: 25 rows of 80 cells, each a code page 437 character byte and an
// attribute byte, plus the text cursor. A plain value with no I/O: the console toolkit
// writes into it, the terminal platform shows it, tests compare it with ==.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quillory {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};
static_assert(sizeof(Cell) == 2, "a cell is a character byte followed by an attribute byte");

// The cursor as the console knows it: position (1-based) and shape in scan lines.
// A start line below the end line hides it (14 and 0 is the hidden shape).
struct Cursor {
  int column = 1;
  int row = 1;
  std::uint8_t start = 6;
  std::uint8_t end = 7;
  // True when the shape shows the cursor.
  bool visible() const { return start <= end; }
  friend bool operator==(const Cursor&, const Cursor&) = default;
};

class Screen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr int kCells = kColumns * kRows;

  // Byte offset of a cell in the buffer's row-major layout: (row-1)*160 + (column-1)*2.
  static constexpr int CellOffset(int column, int row) {
    return (row - 1) * kColumns * 2 + (column - 1) * 2;
  }
  // True for a place on the 80×25 grid.
  static constexpr bool Inside(int column, int row) {
    return column >= 1 && column <= kColumns && row >= 1 && row <= kRows;
  }

  // The cell at (column, row); a blank cell (space on 07h) for places outside the screen.
  Cell at(int column, int row) const {
    return Inside(column, row) ? cells_[Index(column, row)] : Cell{};
  }
  // Writes one cell; places outside the screen are ignored, so the grid can't be overrun.
  void set(int column, int row, Cell cell) {
    if (Inside(column, row)) cells_[Index(column, row)] = cell;
  }
  // The cell at 0-based linear position i (row-major), for writes that run on past column 80.
  Cell at_linear(int i) const { return cells_[static_cast<std::size_t>(i)]; }
  // Writes the cell at linear position i; positions off the grid are ignored.
  void set_linear(int i, Cell cell) {
    if (i >= 0 && i < kCells) cells_[static_cast<std::size_t>(i)] = cell;
  }

  // The raw buffer, two bytes per cell in CellOffset order.
  const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(cells_.data()); }

  Cursor cursor;

  // Row `row` as UTF-8 text (code page 437 glyphs), for failure messages and debugging.
  std::string RowText(int row) const;
  // The whole screen as 25 lines of UTF-8 text.
  std::string Text() const;

  friend bool operator==(const Screen&, const Screen&) = default;

 private:
  static constexpr std::size_t Index(int column, int row) {
    return static_cast<std::size_t>((row - 1) * kColumns + (column - 1));
  }
  std::array<Cell, kCells> cells_{};
};

}  // namespace quillory
