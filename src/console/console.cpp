#include "console/console.h"

#include <algorithm>

#include "text/text.h"

namespace quillory {
namespace {

constexpr std::uint8_t kSpace = ' ';
constexpr std::uint8_t kHiddenStart = 14;
constexpr std::uint8_t kHiddenEnd = 0;

// Applies `change` to cells (column + i, row) for i in 0..count-1, never wrapping: the
// rectangle operations clip each row at the screen edge.
template <typename Change>
void ChangeRowSpan(Screen& screen, int column, int row, long long count, Change change) {
  if (count <= 0 || row < 1 || row > Screen::kRows) return;
  const long long from = std::max<long long>(0, 1LL - column);
  const long long to =
      std::min<long long>(count - 1, static_cast<long long>(Screen::kColumns) - column);
  for (long long i = from; i <= to; ++i) {
    const int c = static_cast<int>(column + i);
    screen.set(c, row, change(screen.at(c, row), i));
  }
}

// Applies `change` to `count` consecutive cells from (column, row). From a cell on the
// screen the run goes on row-major (column 80 is followed by column 1 of the next row) and
// stops after the last cell of row 25. From a place off the screen there is no next row to
// go on to: cell i is (column + i, row), changed only where it lies on the screen.
template <typename Change>
void ChangeRun(Screen& screen, int column, int row, long long count, Change change) {
  if (count <= 0) return;
  if (Screen::Inside(column, row)) {
    const long long first = static_cast<long long>(row - 1) * Screen::kColumns + (column - 1);
    const long long last = std::min<long long>(first + count, Screen::kCells);
    for (long long i = first; i < last; ++i) {
      const int linear = static_cast<int>(i);
      screen.set_linear(linear, change(screen.at_linear(linear), i - first));
    }
    return;
  }
  ChangeRowSpan(screen, column, row, count, change);
}

// Writes `text` with `attr` along one row from (column, row), clipped at the screen edge.
void PutClipped(Screen& screen, int column, int row, std::uint8_t attr, std::string_view text) {
  ChangeRowSpan(screen, column, row, static_cast<long long>(text.size()), [&](Cell, long long i) {
    return Cell{static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]), attr};
  });
}

// The characters of one row of a rectangle or of a frame's edge: `count` copies of `ch`, but
// a single one for a count above 80, as the PC version drew them.
std::string RowRun(int count, char ch) {
  return FillString(ch, count > Screen::kColumns ? 1 : count);
}

// The rows y1..y2 that lie on the screen; nothing is drawn on the others.
int FirstVisibleRow(int y1) {
  return std::max(y1, 1);
}
int LastVisibleRow(int y2) {
  return std::min(y2, Screen::kRows);
}

}  // namespace

std::array<std::uint8_t, 6> FrameChars(std::uint16_t style) {
  switch (style) {
    case FrameStyle0:
      return {32, 32, 32, 32, 32, 32};
    case FrameStyle1:
      return {218, 191, 192, 217, 196, 179};
    case FrameStyle2:
      return {201, 187, 200, 188, 205, 186};
    case FrameStyle3:
      return {214, 183, 211, 189, 196, 186};
    case FrameStyle4:
      return {213, 184, 212, 190, 205, 179};
    default: {
      // Only values outside 0..4 get here, so 256 is a frame of code 0, not style 0.
      const auto ch = static_cast<std::uint8_t>(style & 0xFFu);
      return {ch, ch, ch, ch, ch, ch};
    }
  }
}

// --- Keyboard ---

KeyCode Console::ReadKeyCode() {
  return platform_.ReadKey();
}

// --- Adapter ---

void Console::DetectAdapter() {
  adapter.colour = platform_.display_kind() == DisplayKind::kColour;
}

// --- Direct screen output ---

void Console::PutText(int column, int row, std::uint8_t attr, std::string_view text) {
  ChangeRun(screen(), column, row, static_cast<long long>(text.size()), [&](Cell, long long i) {
    return Cell{static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]), attr};
  });
}

void Console::PutTextColors(int column, int row, unsigned fore, unsigned back,
                            std::string_view text) {
  PutText(column, row, MakeAttr(fore, back), text.substr(0, 80));
}

void Console::WriteCentred(int left, int right, int row, unsigned fore, unsigned back,
                           std::string_view text) {
  text = text.substr(0, 80);
  const int n = static_cast<int>(text.size());
  const int w = right - left + 1;
  const int start = n < w ? left + (w - n) / 2 : left;
  PutTextColors(start, row, fore, back, text);
}

void Console::FillAreaAttr(int x1, int y1, int x2, int y2, unsigned fore, unsigned back) {
  const std::uint8_t attr = MakeAttr(fore, back);
  for (int row = FirstVisibleRow(y1); row <= LastVisibleRow(y2); ++row) {
    ChangeRowSpan(screen(), x1, row, static_cast<long long>(x2) - x1 + 1,
                  [&](Cell cell, long long) {
                    cell.attr = attr;
                    return cell;
                  });
  }
}

void Console::ClearArea(int x1, int y1, int x2, int y2, unsigned fore, unsigned back, char ch) {
  if (y1 > y2) return;
  // Two passes as on the PC: the attributes of the whole rectangle first, then the
  // characters as a RowRun, so a row wider than 80 gets a single character.
  FillAreaAttr(x1, y1, x2, y2, fore, back);
  const std::string s = RowRun(x2 - x1 + 1, ch);
  for (int row = FirstVisibleRow(y1); row <= LastVisibleRow(y2); ++row) {
    ChangeRowSpan(screen(), x1, row, static_cast<long long>(s.size()), [&](Cell cell, long long i) {
      cell.ch = static_cast<std::uint8_t>(s[static_cast<std::size_t>(i)]);
      return cell;
    });
  }
}

void Console::DrawFrame(int x1, int y1, int x2, int y2, unsigned fore, unsigned back,
                        std::uint16_t style) {
  const std::array<std::uint8_t, 6> parts = FrameChars(style);
  const std::uint8_t attr = MakeAttr(fore, back);
  auto part = [&](int index) { return std::string(1, static_cast<char>(parts[index])); };
  const std::string horizontal = RowRun(x2 - x1 - 1, static_cast<char>(parts[4]));
  Screen& s = screen();
  // Same order of writes as the PC version, so degenerate frames overlap the same way.
  PutClipped(s, x1, y1, attr, part(0));
  PutClipped(s, x1 + 1, y1, attr, horizontal);
  PutClipped(s, x2, y1, attr, part(1));
  for (int row = FirstVisibleRow(y1 + 1); row <= LastVisibleRow(y2 - 1); ++row) {
    PutClipped(s, x1, row, attr, part(5));
    PutClipped(s, x2, row, attr, part(5));
  }
  PutClipped(s, x1, y2, attr, part(2));
  PutClipped(s, x1 + 1, y2, attr, horizontal);
  PutClipped(s, x2, y2, attr, part(3));
}

void Console::FramedBox(int x1, int y1, int x2, int y2, unsigned fore, unsigned back,
                        std::uint16_t style) {
  BlankArea(x1, y1, x2, y2, fore, back);
  DrawFrame(x1 + 1, y1, x2 - 1, y2, fore, back, style);
}

void Console::BlankArea(int x1, int y1, int x2, int y2, unsigned fore, unsigned back) {
  x2 = std::min(x2, Screen::kColumns);
  const std::uint8_t attr = MakeAttr(fore, back);
  const std::string blanks = RowRun(x2 - x1 + 1, ' ');
  for (int row = FirstVisibleRow(y1); row <= LastVisibleRow(y2); ++row) {
    PutText(x1, row, attr, blanks);
  }
}

// --- Windows ---

bool Console::OpenWindow(int x1, int y1, int x2, int y2, unsigned fore, unsigned back,
                         std::uint16_t style) {
  if (windows.WindowCount >= kMaxWindows) return false;
  WindowRecord& record = windows.WindowStack[static_cast<std::size_t>(windows.WindowCount)];
  ++windows.WindowCount;
  SaveArea(x1, y1, x2, y2, record.cells);
  record.left = x1;
  record.top = y1;
  record.right = x2;
  record.bottom = y2;
  const Cursor cursor = GetCursor();
  record.cursor_column = cursor.column;
  record.cursor_row = cursor.row;
  record.cursor_start = cursor.start;
  record.cursor_end = cursor.end;
  FramedBox(x1, y1, x2, y2, fore, back, style);
  return true;
}

void Console::CloseWindow() {
  if (windows.WindowCount == 0) return;
  WindowRecord& record = windows.WindowStack[static_cast<std::size_t>(windows.WindowCount - 1)];
  RestoreArea(record.left, record.top, record.right, record.bottom, record.cells);
  SetCursorPos(record.cursor_column, record.cursor_row);
  SetCursorShape(record.cursor_start, record.cursor_end);
  record = WindowRecord{};  // releases the saved cells
  --windows.WindowCount;
}

void Console::SaveArea(int x1, int y1, int x2, int y2, std::vector<Cell>& buffer) const {
  buffer.clear();
  if (y1 > y2 || x1 > x2) return;
  const Screen& s = screen();
  buffer.reserve(static_cast<std::size_t>(x2 - x1 + 1) * static_cast<std::size_t>(y2 - y1 + 1));
  for (int row = y1; row <= y2; ++row) {
    for (int column = x1; column <= x2; ++column) buffer.push_back(s.at(column, row));
  }
}

void Console::RestoreArea(int x1, int y1, int x2, int y2, const std::vector<Cell>& buffer) {
  if (y1 > y2 || x1 > x2) return;
  Screen& s = screen();
  std::size_t i = 0;
  for (int row = y1; row <= y2; ++row) {
    for (int column = x1; column <= x2; ++column) {
      if (i >= buffer.size()) return;
      s.set(column, row, buffer[i++]);
    }
  }
}

// --- Reading the screen ---

std::uint8_t Console::ReadScreenChar(int column, int row) const {
  return ReadCell(column, row).ch;
}

Cell Console::ReadCell(int column, int row) const {
  return screen().at(column, row);
}

// --- Cursor ---

void Console::CursorOn() {
  SetCursorShape(windows.CursorStartLine, IsColourAdapter() ? 7 : 13);
}

void Console::CursorOff() {
  SetCursorShape(kHiddenStart, kHiddenEnd);
}

void Console::MoveCursor(int column, int row) {
  SetCursorPos(column, row);
}

int Console::CursorColumn() const {
  return screen().cursor.column;
}

int Console::CursorRow() const {
  return screen().cursor.row;
}

Cursor Console::GetCursor() const {
  Cursor cursor = screen().cursor;
  cursor.start &= 0x0F;
  cursor.end &= 0x0F;
  return cursor;
}

void Console::SetCursorPos(int column, int row) {
  // The cursor always stays on the screen, so the next plain write has a cell to go to.
  Cursor& cursor = screen().cursor;
  cursor.column = std::clamp(column, 1, Screen::kColumns);
  cursor.row = std::clamp(row, 1, Screen::kRows);
}

void Console::SetCursorShape(std::uint8_t start, std::uint8_t end) {
  Cursor& cursor = screen().cursor;
  cursor.start = start;
  cursor.end = end;
}

void Console::InitWindows() {
  for (WindowRecord& record : windows.WindowStack) record = WindowRecord{};
  windows.WindowCount = 0;
  windows.CursorStartLine = IsColourAdapter() ? 6 : 12;
}

// --- Plain writes at the cursor ---

void Console::Write(std::string_view text) {
  Screen& s = screen();
  Cursor& cursor = s.cursor;
  for (char c : text) {
    s.set(cursor.column, cursor.row, Cell{static_cast<std::uint8_t>(c), CurrentAttr});
    if (++cursor.column <= Screen::kColumns) continue;
    cursor.column = 1;
    if (++cursor.row <= Screen::kRows) continue;
    cursor.row = Screen::kRows;
    for (int i = 0; i < Screen::kCells - Screen::kColumns; ++i) {
      s.set_linear(i, s.at_linear(i + Screen::kColumns));
    }
    for (int column = 1; column <= Screen::kColumns; ++column) {
      s.set(column, Screen::kRows, Cell{kSpace, CurrentAttr});
    }
  }
}

void Console::SetTextColour(std::uint8_t colour) {
  CurrentAttr = static_cast<std::uint8_t>((CurrentAttr & 0x70u) | (colour & 0x0Fu));
}

void Console::ClearScreen() {
  Screen& s = screen();
  for (int i = 0; i < Screen::kCells; ++i) s.set_linear(i, Cell{kSpace, CurrentAttr});
  SetCursorPos(1, 1);
}

}  // namespace quillory
