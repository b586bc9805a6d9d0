// The command-key table: the command loop hands a letter to its row, and keeps the paging
// keys, M and Q for itself.
#include <gtest/gtest.h>

#include <string>

#include "platform/keys.h"
#include "support/program_driver.h"
#include "support/screen_expect.h"

namespace quillory::test {
namespace {

std::string ran;  // the keys whose rows ran, in order

void Mark(CommandContext& program) {
  ran += static_cast<char>(program.viewer.CommandKey);
}

TEST(CommandKeys, LettersRunTheirRowsAndTheLoopKeepsItsOwnKeys) {
  // Rows for keys the loop keeps (Q, M) never run; neither do extended keys whose scan code
  // is a row's letter (88 is the code of 'X', 81 that of 'Q').
  static constexpr CommandRow kRows[] = {{'X', Mark}, {'Q', Mark}, {'M', Mark}, {'1', Mark}};
  ProgramDriver d;
  d.program.CommandKeys = kRows;
  ran.clear();
  d.platform.Key(keys::kEsc).Type("xX1").Extended(88).Extended(81).Type("zm").Key(keys::kEsc);
  d.platform.Type("q").Type("x");
  EXPECT_EQ(d.Run(), 0);
  EXPECT_EQ(ran, "XX1");
  EXPECT_EQ(d.platform.pending_keys(), 1u);  // the x after Q
}

TEST(CommandKeys, RWithoutASearchTextDoesNothing) {
  ProgramDriver plain;
  ProgramDriver with_r;
  plain.platform.Key(keys::kEsc);
  with_r.platform.Key(keys::kEsc).Type("rR");
  plain.Run();
  EXPECT_FALSE(with_r.Run().has_value());
  EXPECT_TRUE(ScreensEqual(plain.screen(), with_r.screen()));
  EXPECT_TRUE(with_r.platform.pauses().empty());
}

}  // namespace
}  // namespace quillory::test
