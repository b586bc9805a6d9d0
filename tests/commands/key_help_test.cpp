// The key-help table against the keys the program has: every command key has its line, and
// the information box's key lines fit the box.
#include "help/key_help.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/commands.h"

namespace quillory {
namespace {

TEST(KeyHelpTest, EveryCommandKeyHasAReaderLine) {
  for (const CommandRow& row : kCommandTable) {
    const std::string key(1, static_cast<char>(row.key));
    bool named = false;
    for (const KeyHelp& help : kKeyHelp) {
      named = named || (help.place == KeyPlace::kReader && help.keys == key);
    }
    EXPECT_TRUE(named) << "no help line for " << key;
  }
}

TEST(KeyHelpTest, InfoBoxKeyLinesFitTheBox) {
  // The box's key lines start at column 33, inside a frame whose last inner column is 68.
  for (const std::string& line : InfoKeyLines()) {
    EXPECT_FALSE(line.empty());
    EXPECT_LE(line.size(), 36u) << line;
  }
}

TEST(KeyHelpTest, LinesPadTheKeysToTheirColumn) {
  const std::vector<std::string> lines = KeyHelpLines(KeyPlace::kSearch, 6);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Esc   stop the search");
  // A key name as wide as the column still gets one space before its action.
  EXPECT_EQ(KeyHelpLines(KeyPlace::kSearch, 3)[0], "Esc stop the search");
}

}  // namespace
}  // namespace quillory
