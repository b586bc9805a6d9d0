/*
 * Turns rows of key descriptions into display text: headed, padded lines for the help window and
 * short joined lines for the information box. Help lines are picked by a row's place, box lines by
 * its info_line. Nothing is kept between calls, and rows come out in their table's order.
 */
#include "help/key_help.h"

#include <algorithm>

#include "text/text.h"

namespace quillory {

namespace {

// "Down, PgDn" as "Down/PgDn", short enough for the information box.
std::string CompactKeys(std::string_view keys) {
  std::string out;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // At the last character substr gives just one, so nothing past the end is matched.
    if (keys.substr(i, 2) == ", ") {
      out += '/';
      ++i;
    } else {
      out += keys[i];
    }
  }
  return out;
}

}  // namespace

std::string_view KeyPlaceTitle(KeyPlace place) {
  switch (place) {
    case KeyPlace::kReader:
      return "Keys in the reader";
    case KeyPlace::kSectionMenu:
      return "In the section menu";
    case KeyPlace::kInputField:
      return "In the input fields";
    case KeyPlace::kQuestion:
      return "At a one-key question";
    case KeyPlace::kSearch:
      return "While a search runs";
  }
  return {};
}

std::vector<std::string> KeyHelpLines(std::span<const KeyRow> rows, KeyPlace place, int key_width) {
  std::vector<std::string> lines;
  for (const KeyRow& key : rows) {
    if (key.place != place) continue;
    std::string line(key.keys);
    // The size is cast to int so that a name longer than the width gives a negative gap, raised
    // here to 1: "Enter, Up, Down" has 15 characters, so width 13 gives -2 and then one space.
    line += FillString(' ', std::max<int>(1, key_width - static_cast<int>(line.size())));
    line += key.action;
    lines.push_back(std::move(line));
  }
  return lines;
}

KeyHelpColumns HelpWindowColumns(std::span<const KeyRow> reader) {
  // Each place's key names take the width of its longest, and one for the gap, but no more
  // than 13; a longer name keeps one space before its action.
  struct Column {
    KeyPlace place;
    int key_width;
    bool right;
  };
  static constexpr Column kColumns[] = {
      {KeyPlace::kReader, 11, false},     {KeyPlace::kSearch, 5, false},
      {KeyPlace::kSectionMenu, 11, true}, {KeyPlace::kInputField, 13, true},
      {KeyPlace::kQuestion, 7, true},
  };
  KeyHelpColumns columns;
  for (const Column& column : kColumns) {
    std::vector<std::string>& lines = column.right ? columns.right : columns.left;
    // Added only once the column has text, so neither column starts with a blank line.
    if (!lines.empty()) lines.emplace_back();
    lines.push_back(std::string(KeyPlaceTitle(column.place)) + ":");
    const std::span<const KeyRow> rows =
        column.place == KeyPlace::kReader ? reader : std::span<const KeyRow>(kOtherKeys);
    for (std::string& line : KeyHelpLines(rows, column.place, column.key_width)) {
      lines.push_back(std::move(line));
    }
  }
  return columns;
}

std::array<std::string, kInfoKeyLines> InfoKeyLines(std::span<const KeyRow> reader) {
  std::array<std::string, kInfoKeyLines> lines;
  for (const KeyRow& key : reader) {
    if (key.info_line < 1 || key.info_line > kInfoKeyLines) continue;
    std::string& line = lines[static_cast<std::size_t>(key.info_line - 1)];
    if (!line.empty()) line += ", ";
    line += CompactKeys(key.keys);
    line += ' ';
    line += key.brief;
  }
  return lines;
}

}  // namespace quillory
