// The command-key table and the command loop: the loop hands a letter on, and keeps the
// paging keys, M and Q for itself.
#include <gtest/gtest.h>

#include <string>

#include "console/console_startup.h"
#include "platform/keys.h"
#include "support/program_driver.h"
#include "support/screen_expect.h"

namespace quillory::test {
namespace {

TEST(CommandTable, LettersGoToTheHandlerAndTheLoopKeepsItsOwnKeys) {
  // Q and M never reach the handler; neither do extended keys whose scan code is a letter
  // (88 is the code of 'X', 81 that of 'Q').
  ProgramDriver d;
  std::string handed;  // the keys the loop handed on, in order
  d.platform.Key(keys::kEsc).Type("xX1").Extended(88).Extended(81).Type("zm").Key(keys::kEsc);
  d.platform.Type("q").Type("x");
  StartConsole(d.program.console);
  StartUp(d.program);
  CommandLoop(d.program, [&handed](std::uint8_t key) { handed += static_cast<char>(key); });
  EXPECT_EQ(handed, "XX1Z");
  EXPECT_EQ(d.platform.pending_keys(), 1u);  // the x after Q
}

TEST(CommandTable, NoKeyHasTwoRows) {
  // A second row for a key would never run.
  std::string keys_seen;
  for (const CommandRow& row : kCommandTable) {
    EXPECT_EQ(keys_seen.find(static_cast<char>(row.key)), std::string::npos) << row.key;
    keys_seen += static_cast<char>(row.key);
  }
}

TEST(CommandTable, RWithoutASearchTextDoesNothing) {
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
