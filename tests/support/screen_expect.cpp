/*
 * Compares a Screen with expected glyphs and attributes and returns a gtest result whose message
 * shows where they part. Expected text is first turned from UTF-8 into code page 437, so that one
 * byte stands for one column, and goes back to UTF-8 only for messages. The checks gather
 * mismatches in a Differences and succeed when it stays empty. An expectation that is itself
 * malformed, such as a row that is too long, ends the check at once with its own message. Columns
 * and rows count from 1.
 */
#include "support/screen_expect.h"

#include <cstdio>
#include <sstream>

#include "text/cp437.h"

namespace quillory::test {
namespace {

// Enough differing cells to see the pattern without burying it.
constexpr int kMaxListed = 24;

// Pads to two digits, so 7 gives "07h". A byte never needs more than three characters and the
// terminator, which the buffer holds.
std::string Hex(std::uint8_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", value);
  return text;
}

// A code as the screen shows it, with its number: '─' (C4h).
std::string Glyph(std::uint8_t code) {
  return "'" + Cp437ToUtf8(std::string(1, static_cast<char>(code))) + "' (" + Hex(code) + ")";
}

std::string Place(int column, int row) {
  return "column " + std::to_string(column) + ", row " + std::to_string(row);
}

// `count` cells of a row from `column`, as UTF-8.
std::string Chars(const Screen& screen, int column, int row, std::size_t count) {
  // The codes are gathered first and converted together, so count means cells and not UTF-8 bytes.
  // Nothing is checked here: the callers have already made sure that the cells lie on the row.
  std::string codes;
  for (std::size_t i = 0; i < count; ++i) {
    codes.push_back(static_cast<char>(screen.at(column + static_cast<int>(i), row).ch));
  }
  return Cp437ToUtf8(codes);
}

// The bars make blanks at either end of the text visible.
std::string Quoted(const Screen& screen, int row) {
  return "|" + screen.RowText(row) + "|";
}

// Collects one line per differing cell, listing at most kMaxListed of them.
class Differences {
 public:
  void Add(const std::string& line) {
    // The count goes up even when the line is dropped, so count() and the closing remark stay
    // right: after 30 calls, 24 lines are listed and "... and 6 more" follows.
    if (count_++ < kMaxListed) lines_ << "  " << line << "\n";
  }
  bool empty() const { return count_ == 0; }
  std::string str() const {
    std::string text = lines_.str();
    if (count_ > kMaxListed) {
      text += "  ... and " + std::to_string(count_ - kMaxListed) + " more\n";
    }
    return text;
  }
  int count() const { return count_; }

 private:
  int count_ = 0;
  std::ostringstream lines_;
};

}  // namespace

::testing::AssertionResult TextAt(const Screen& screen, int column, int row,
                                  const std::string& expected) {
  const std::string codes = Utf8ToCp437(expected);
  // The last column the text would cover: three codes from column 78 end at 80 and fit, four would
  // end at 81 and are refused. The length must come from the converted codes, as "┌─┐" is nine
  // bytes in UTF-8 but three columns.
  const int last = column + static_cast<int>(codes.size()) - 1;
  if (!Screen::Inside(column, row) || (!codes.empty() && last > Screen::kColumns)) {
    return ::testing::AssertionFailure()
           << "expected text \"" << expected << "\" at " << Place(column, row)
           << " does not fit on the row (it would end at column " << last << ")";
  }
  Differences differences;
  std::string actual;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const int c = column + static_cast<int>(i);
    // Both sides are compared as unsigned bytes. Where char is signed, C4h would otherwise be -60
    // and never equal the 196 on the screen.
    const std::uint8_t want = static_cast<std::uint8_t>(codes[i]);
    const std::uint8_t got = screen.at(c, row).ch;
    // Matching cells are kept too, so that the message can show the whole actual text under the
    // expected one.
    actual.push_back(static_cast<char>(got));
    if (want != got) {
      differences.Add("column " + std::to_string(c) + ": expected " + Glyph(want) + ", got " +
                      Glyph(got));
    }
  }
  if (differences.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "text at " << Place(column, row) << " differs in " << differences.count()
         << " cell(s)\n  expected: \"" << expected << "\"\n    actual: \"" << Cp437ToUtf8(actual)
         << "\"\n"
         << differences.str() << "  whole row " << row << ": " << Quoted(screen, row);
}

::testing::AssertionResult RowsAre(const Screen& screen, int first_row,
                                   const std::vector<std::string>& rows) {
  std::ostringstream report;
  Differences differences;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int row = first_row + static_cast<int>(r);
    const std::string codes = Utf8ToCp437(rows[r]);
    // Checked row by row inside the loop, so a row that does not fit ends the check and the
    // mismatches found in earlier rows are not reported.
    if (row < 1 || row > Screen::kRows || codes.size() > Screen::kColumns) {
      return ::testing::AssertionFailure()
             << "expected row " << row << " (\"" << rows[r] << "\") is not a row of 1..80 columns"
             << " within rows 1..25";
    }
    bool row_differs = false;
    // Only the columns the string covers are read: "AB" checks columns 1 and 2, and an empty
    // string checks nothing in its row.
    for (std::size_t i = 0; i < codes.size(); ++i) {
      const int column = static_cast<int>(i) + 1;
      const std::uint8_t want = static_cast<std::uint8_t>(codes[i]);
      const std::uint8_t got = screen.at(column, row).ch;
      if (want != got) {
        row_differs = true;
        differences.Add(Place(column, row) + ": expected " + Glyph(want) + ", got " + Glyph(got));
      }
    }
    if (row_differs) {
      report << "  row " << row << " expected: |" << rows[r] << "|\n"
             << "  row " << row << "   actual: |" << Chars(screen, 1, row, codes.size()) << "|\n";
    }
  }
  if (differences.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differences.count() << " cell(s) differ\n"
                                       << report.str() << differences.str();
}

::testing::AssertionResult AttrsAt(const Screen& screen, int column, int row,
                                   const std::string& layer,
                                   const std::map<char, std::uint8_t>& legend) {
  const int last = column + static_cast<int>(layer.size()) - 1;
  if (!Screen::Inside(column, row) || (!layer.empty() && last > Screen::kColumns)) {
    return ::testing::AssertionFailure() << "attribute layer \"" << layer << "\" at "
                                         << Place(column, row) << " does not fit on the row";
  }
  // The actual attributes drawn in the legend's letters, so the two layers line up.
  auto letter_for = [&](std::uint8_t attr) {
    // The map runs in order of its letters, so when two letters share an attribute the lower one
    // is shown: with 'a' and 'n' both 07h, a cell holding 07h is drawn as 'a'.
    for (const auto& [letter, value] : legend) {
      if (value == attr) return letter;
    }
    return '?';
  };
  Differences differences;
  std::string actual_layer;
  for (std::size_t i = 0; i < layer.size(); ++i) {
    const int c = column + static_cast<int>(i);
    const std::uint8_t got = screen.at(c, row).attr;
    // Added before unchecked cells are skipped, so the actual layer keeps one letter for each
    // column and lines up with the expected one.
    actual_layer.push_back(letter_for(got));
    if (layer[i] == ' ') continue;
    const auto wanted = legend.find(layer[i]);
    // An unknown letter fails the check instead of being passed over, because a slip in the layer
    // would otherwise leave its cell untested.
    if (wanted == legend.end()) {
      return ::testing::AssertionFailure()
             << "attribute layer letter '" << layer[i] << "' has no legend entry";
    }
    if (wanted->second != got) {
      differences.Add("column " + std::to_string(c) + ": expected '" + layer[i] + "' (" +
                      Hex(wanted->second) + "), got '" + letter_for(got) + "' (" + Hex(got) +
                      ") on " + Glyph(screen.at(c, row).ch));
    }
  }
  if (differences.empty()) return ::testing::AssertionSuccess();
  std::ostringstream legend_text;
  for (const auto& [letter, value] : legend) legend_text << " " << letter << "=" << Hex(value);
  return ::testing::AssertionFailure()
         << "attributes at " << Place(column, row) << " differ in " << differences.count()
         << " cell(s) (legend:" << legend_text.str() << ", ? = none)\n  expected: |" << layer
         << "|\n    actual: |" << actual_layer << "|\n      text: |"
         << Chars(screen, column, row, layer.size()) << "|\n"
         << differences.str();
}

::testing::AssertionResult AreaAttrIs(const Screen& screen, int x1, int y1, int x2, int y2,
                                      std::uint8_t attr) {
  // Both corners belong to the area, so equal corners mean one cell. With the corners ordered and
  // both on the screen, every cell between them is on it too, and the loops below need no further
  // check.
  if (!Screen::Inside(x1, y1) || !Screen::Inside(x2, y2) || x1 > x2 || y1 > y2) {
    return ::testing::AssertionFailure() << "area " << x1 << "," << y1 << " - " << x2 << "," << y2
                                         << " is not a rectangle on the screen";
  }
  Differences differences;
  for (int row = y1; row <= y2; ++row) {
    for (int column = x1; column <= x2; ++column) {
      const Cell cell = screen.at(column, row);
      if (cell.attr != attr) {
        differences.Add(Place(column, row) + ": attribute " + Hex(cell.attr) + " on " +
                        Glyph(cell.ch));
      }
    }
  }
  if (differences.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differences.count() << " cell(s) of columns " << x1 << ".." << x2 << ", rows " << y1
         << ".." << y2 << " are not " << Hex(attr) << "\n"
         << differences.str();
}

::testing::AssertionResult ScreenIs(const Screen& screen, const std::vector<std::string>& rows) {
  // An empty attribute list switches the attribute half of the check off.
  return ScreenIs(screen, rows, {}, {});
}

::testing::AssertionResult ScreenIs(const Screen& screen, const std::vector<std::string>& rows,
                                    const std::vector<std::string>& attrs,
                                    const std::map<char, std::uint8_t>& legend) {
  if (rows.size() != Screen::kRows || (!attrs.empty() && attrs.size() != Screen::kRows)) {
    return ::testing::AssertionFailure()
           << "a whole screen is 25 rows; given " << rows.size() << " rows of text and "
           << attrs.size() << " of attributes";
  }
  // The actual attributes in the legend's letters, so that the two layers line up.
  auto letter_for = [&](std::uint8_t attr) {
    for (const auto& [letter, value] : legend) {
      if (value == attr) return letter;
    }
    return '?';
  };
  Differences differences;
  // Holds the differing rows side by side, without a limit, while the list of single cells is cut
  // at kMaxListed.
  std::ostringstream report;
  for (int row = 1; row <= Screen::kRows; ++row) {
    std::string codes = Utf8ToCp437(rows[row - 1]);
    if (codes.size() > Screen::kColumns) {
      return ::testing::AssertionFailure() << "expected row " << row << " (\"" << rows[row - 1]
                                           << "\") is longer than 80 columns";
    }
    // Padding has to follow the length check, as resize would silently cut a longer row. A row of
    // three glyphs gets 77 blanks, so unlike in RowsAre the rest of the row must really be blank.
    codes.resize(Screen::kColumns, ' ');
    const std::string* layer = attrs.empty() ? nullptr : &attrs[row - 1];
    // Attribute rows are not padded: cells to be left unchecked need their spaces written out up
    // to column 80.
    if (layer != nullptr && layer->size() != Screen::kColumns) {
      return ::testing::AssertionFailure()
             << "attribute row " << row << " has " << layer->size() << " letters, not 80";
    }
    bool text_differs = false;
    bool attrs_differ = false;
    std::string actual_layer;
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Cell got = screen.at(column, row);
      const std::uint8_t want = static_cast<std::uint8_t>(codes[column - 1]);
      if (want != got.ch) {
        text_differs = true;
        differences.Add(Place(column, row) + ": expected " + Glyph(want) + ", got " +
                        Glyph(got.ch));
      }
      // The glyph has been compared by now, so a check without attributes skips only what follows.
      if (layer == nullptr) continue;
      const char letter = (*layer)[column - 1];
      actual_layer.push_back(letter_for(got.attr));
      if (letter == ' ') continue;
      const auto wanted = legend.find(letter);
      if (wanted == legend.end()) {
        return ::testing::AssertionFailure()
               << "attribute letter '" << letter << "' in row " << row << " has no legend entry";
      }
      if (wanted->second != got.attr) {
        attrs_differ = true;
        differences.Add(Place(column, row) + ": expected attribute '" + letter + "' (" +
                        Hex(wanted->second) + "), got '" + letter_for(got.attr) + "' (" +
                        Hex(got.attr) + ") on " + Glyph(got.ch));
      }
    }
    if (text_differs) {
      report << "  row " << row << " expected: |" << Cp437ToUtf8(codes) << "|\n"
             << "  row " << row << "   actual: " << Quoted(screen, row) << "\n";
    }
    // This flag is set only past the null test in the loop, so layer can be dereferenced here.
    if (attrs_differ) {
      report << "  row " << row << " expected attributes: |" << *layer << "|\n"
             << "  row " << row << "   actual attributes: |" << actual_layer << "|\n";
    }
  }
  if (differences.empty()) return ::testing::AssertionSuccess();
  std::ostringstream legend_text;
  for (const auto& [letter, value] : legend) legend_text << " " << letter << "=" << Hex(value);
  return ::testing::AssertionFailure()
         << differences.count() << " cell(s) differ"
         << (legend.empty() ? "" : " (legend:" + legend_text.str() + ", ? = none)") << "\n"
         << report.str() << differences.str();
}

::testing::AssertionResult ScreensEqual(const Screen& expected, const Screen& actual) {
  Differences differences;
  std::ostringstream rows;
  for (int row = 1; row <= Screen::kRows; ++row) {
    bool row_differs = false;
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Cell want = expected.at(column, row);
      const Cell got = actual.at(column, row);
      // A cell is listed once, with glyph and attribute together, whichever of them differs.
      if (want == got) continue;
      row_differs = true;
      differences.Add(Place(column, row) + ": expected " + Glyph(want.ch) + " on " +
                      Hex(want.attr) + ", got " + Glyph(got.ch) + " on " + Hex(got.attr));
    }
    // These rows show glyphs alone. When only attributes differ the two lines look the same, and
    // the cell list tells them apart.
    if (row_differs) {
      rows << "  row " << row << " expected: " << Quoted(expected, row) << "\n"
           << "  row " << row << "   actual: " << Quoted(actual, row) << "\n";
    }
  }
  std::string cursor;
  // The cursor is compared apart from the cells, so screens with equal cells can still fail, with
  // "0 cell(s) and the cursor" in the message.
  if (!(expected.cursor == actual.cursor)) {
    auto describe = [](const Cursor& c) {
      return Place(c.column, c.row) + ", shape " + std::to_string(c.start) + ".." +
             std::to_string(c.end) + (c.visible() ? " (visible)" : " (hidden)");
    };
    cursor = "  cursor expected at " + describe(expected.cursor) + "\n  cursor actually at " +
             describe(actual.cursor) + "\n";
  }
  if (differences.empty() && cursor.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "screens differ: " << differences.count() << " cell(s)"
                                       << (cursor.empty() ? "" : " and the cursor") << "\n"
                                       << rows.str() << differences.str() << cursor;
}

}  // namespace quillory::test
