// The command-key table and the command loop: the loop hands a letter on, and keeps the
// paging keys, M and Q for itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_startup.h"
#include "platform/keys.h"
#include "support/program_driver.h"
#include "support/screen_expect.h"

namespace quillory::test {
namespace {

TEST(CommandTable, TheLoopHandsOnEveryKeyUntilOneEndsIt) {
  ProgramDriver d;
  std::vector<KeyCode> handed;
  d.platform.Key(keys::kEsc).Type("x1").Extended(88).Type("qz");
  StartConsole(d.program.console);
  StartUp(d.program);
  CommandLoop(d.program, [&](KeyCode key) {
    handed.push_back(key);
    return !key.IsChar('q');
  });
  EXPECT_EQ(handed, (std::vector<KeyCode>{CharKey('x'), CharKey('1'), ScanKey(88), CharKey('q')}));
  EXPECT_EQ(d.platform.pending_keys(), 1u);  // the z after q
}

TEST(CommandTable, KeysRunTheirRowsLettersInEitherCase) {
  // q and Q end the reader; the extended key whose scan code is the code of Q (PgDn) and
  // a key without a row do not. Home's scan code is the code of G: it goes home, not to
  // the Go to prompt.
  struct Case {
    KeyCode key;
    bool goes_on;
  };
  for (const Case& c :
       {Case{CharKey('q'), false}, Case{CharKey('Q'), false}, Case{ScanKey(keys::kPgDn), true},
        Case{CharKey('x'), true}, Case{ScanKey(88), true}}) {
    ProgramDriver d;
    d.platform.Key(keys::kEsc);
    d.Run();
    EXPECT_EQ(RunReaderKey(d.program, c.key), c.goes_on) << int{c.key.code};
  }
  ProgramDriver d;
  d.platform.Key(keys::kEsc).Extended(keys::kDown).Extended(keys::kDown);
  d.Run();
  EXPECT_TRUE(RunReaderKey(d.program, ScanKey(keys::kHome)));
  EXPECT_EQ(d.program.viewer.CurrentEntry, 1);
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
