// The reader's key table and the help texts made from it: every row complete, no key in two
// rows, each key named, and the information box's key lines fitting the box.
#include "help/key_help.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "commands/key_table.h"

namespace quillory {
namespace {

// A command that does nothing, for rows made up by the tests.
void Nothing(CommandContext&) {}

TEST(KeyHelpTest, AnIncompleteRowIsRefused) {
  // The tables' static_assert builds on the part about texts: such a row does not compile.
  const KeyRow complete{KeyPlace::kReader, "X", "do x", "x", 1, {CharKey('X')}, Nothing};
  EXPECT_TRUE(RowIsComplete(complete));
  const std::pair<const char*, KeyRow> incomplete[] = {
      {"no help line", {KeyPlace::kReader, "X", "", "x", 1, {CharKey('X')}, Nothing}},
      {"no key names", {KeyPlace::kReader, "", "do x", "x", 1, {CharKey('X')}, Nothing}},
      {"an info line, no word", {KeyPlace::kReader, "X", "do x", "", 1, {CharKey('X')}, Nothing}},
      {"a word, no info line", {KeyPlace::kReader, "X", "do x", "x", 0, {CharKey('X')}, Nothing}},
      {"info line out of range", {KeyPlace::kReader, "X", "do x", "x", 9, {CharKey('X')}, Nothing}},
      {"keys but no command", {KeyPlace::kReader, "X", "do x", "x", 1, {CharKey('X')}}},
      {"a command but no keys", {KeyPlace::kReader, "X", "do x", "x", 1, {}, Nothing}},
      {"a command in the menu",
       {KeyPlace::kSectionMenu, "X", "do x", "", 0, {CharKey('X')}, Nothing}},
  };
  for (const auto& [why, row] : incomplete) EXPECT_FALSE(RowIsComplete(row)) << why;
}

TEST(KeyHelpTest, EveryReaderRowIsComplete) {
  for (const KeyRow& row : ReaderKeys()) EXPECT_TRUE(RowIsComplete(row)) << row.keys;
}

TEST(KeyHelpTest, EachReaderKeyIsNamedAndInOneRowOnly) {
  std::set<std::pair<std::uint8_t, bool>> seen;
  for (const KeyRow& row : ReaderKeys()) {
    // As many names ("Down, PgDn") as keys, for a row the reader runs.
    std::size_t keys = 0;
    while (keys < row.codes.size() && row.codes[keys] != KeyCode{}) ++keys;
    if (keys == 0) continue;
    std::size_t names = 1;
    for (std::size_t at = row.keys.find(", "); at != std::string_view::npos;
         at = row.keys.find(", ", at + 2)) {
      ++names;
    }
    EXPECT_EQ(names, keys) << row.keys;
    for (std::size_t i = 0; i < keys; ++i) {
      EXPECT_TRUE(seen.insert({row.codes[i].code, row.codes[i].extended}).second)
          << "a second row for a key of " << row.keys << " would never run";
    }
  }
}

TEST(KeyHelpTest, InfoBoxKeyLinesFitTheBox) {
  // The box's key lines start at column 33, inside a frame whose last inner column is 68.
  for (const std::string& line : InfoKeyLines(ReaderKeys())) {
    EXPECT_FALSE(line.empty());
    EXPECT_LE(line.size(), 36u) << line;
  }
}

TEST(KeyHelpTest, LinesPadTheKeysToTheirColumn) {
  const std::vector<std::string> lines = KeyHelpLines(kOtherKeys, KeyPlace::kSearch, 6);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Esc   stop the search");
  // A key name as wide as the column still gets one space before its action.
  EXPECT_EQ(KeyHelpLines(kOtherKeys, KeyPlace::kSearch, 3)[0], "Esc stop the search");
}

}  // namespace
}  // namespace quillory
