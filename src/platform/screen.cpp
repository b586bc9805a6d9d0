/*
 * Renders the grid's characters as UTF-8, row by row, leaving out attributes and the cursor.
 */
#include "platform/screen.h"

#include "text/cp437.h"

namespace quillory {

std::string Screen::RowText(int row) const {
  std::string chars;
  chars.reserve(kColumns);
  for (int column = 1; column <= kColumns; ++column) {
    // For a row outside 1..25, at() gives blank cells, so 80 spaces are gathered.
    chars.push_back(static_cast<char>(at(column, row).ch));
  }
  return Cp437ToUtf8(chars);
}

std::string Screen::Text() const {
  std::string text;
  for (int row = 1; row <= kRows; ++row) {
    text += RowText(row);
    text.push_back('\n');
  }
  return text;
}

}  // namespace quillory
