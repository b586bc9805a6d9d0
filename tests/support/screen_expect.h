// Screen assertions that read like the screen: expected rows are written as UTF-8 text
// (code page 437 glyphs such as "┌─┐" or "↑"), attributes as a second layer of letters with
// a legend. On failure they list each differing cell.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace quillory::test {

// Row `row`, from `column`, holds the glyphs of `expected` (UTF-8).
::testing::AssertionResult TextAt(const Screen& screen, int column, int row,
                                  const std::string& expected);
// Rows first_row.. hold `rows` from column 1; a row string shorter than 80 columns is
// compared only as far as it goes.
::testing::AssertionResult RowsAre(const Screen& screen, int first_row,
                                   const std::vector<std::string>& rows);
// Attribute layer: each character of `layer` names an attribute through `legend`
// (for example {{'b', 0x70}, {'n', 0x07}}); a space in the layer is not checked.
::testing::AssertionResult AttrsAt(const Screen& screen, int column, int row,
                                   const std::string& layer,
                                   const std::map<char, std::uint8_t>& legend);
// Every cell of the rectangle has attribute `attr`.
::testing::AssertionResult AreaAttrIs(const Screen& screen, int x1, int y1, int x2, int y2,
                                      std::uint8_t attr);
// The whole screen shows `rows`: exactly 25 rows of UTF-8 text, each of at most 80 glyphs,
// a shorter row standing for itself followed by blanks. On failure, each differing row is
// shown beside the expected one and each differing cell is listed.
::testing::AssertionResult ScreenIs(const Screen& screen, const std::vector<std::string>& rows);
// The same, and also the attribute layer: 25 rows of exactly 80 letters, each naming an
// attribute through `legend` as in AttrsAt (a space is not checked).
::testing::AssertionResult ScreenIs(const Screen& screen, const std::vector<std::string>& rows,
                                    const std::vector<std::string>& attrs,
                                    const std::map<char, std::uint8_t>& legend);
// The two screens are equal; when not, the differing cells (and cursors) are listed.
::testing::AssertionResult ScreensEqual(const Screen& expected, const Screen& actual);

}  // namespace quillory::test
