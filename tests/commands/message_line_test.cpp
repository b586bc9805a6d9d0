/*
 * Checks the two operations that borrow row 25, a prompt with an input field and a message that
 * waits for Esc, by calling them directly on a program that has already started. The fixture runs
 * the program until its keys are used up and keeps that screen as the baseline. Keys must be
 * queued before each call, since the operation reads them while it runs. What shows during the
 * wait is taken from the last key read, and what remains afterwards from the driver's screen.
 */
#include <gtest/gtest.h>

#include <string>

#include "commands/commands.h"
#include "platform/keys.h"
#include "support/program_driver.h"
#include "support/screen_expect.h"

namespace quillory {
namespace {

using ::quillory::test::AttrsAt;
using ::quillory::test::ProgramDriver;
using ::quillory::test::ScreensEqual;
using ::quillory::test::TextAt;

// A program at its command loop on entry 1, with the opening menu closed; the test then
// calls the message-line operations itself.
class MessageLineTest : public ::testing::Test {
 protected:
  // EXPECT is used because the ASSERT macros return from the function, which a constructor does
  // not allow.
  MessageLineTest() {
    driver.platform.Key(keys::kEsc);
    EXPECT_FALSE(driver.Run().has_value());
    page = driver.screen();
  }

  // The screen as it stood when the last key was read.
  void WatchKeys() {
    // Each read overwrites the copy, so call this before the operation under test.
    driver.platform.on_read_key = [this](const Screen& s) { at_last_key = s; };
  }

  ProgramDriver driver;
  Screen page;
  Screen at_last_key;
};

TEST_F(MessageLineTest, PromptInputFieldFollowsThePromptAtColumn12) {
  WatchKeys();
  driver.platform.Key(keys::kEnter);
  PromptInput(driver.program, "Text to find: ", "abc");

  // The row adds up to 80: 11 blanks, 14 for the prompt, a field of 40 (3 typed, 37 dots) and 15
  // blanks. The field starts at column 26, so the cursor after "abc" is at 29.
  EXPECT_TRUE(TextAt(
      at_last_key, 1, 25,
      std::string(11, ' ') + "Text to find: abc" + std::string(37, '.') + std::string(15, ' ')));
  EXPECT_TRUE(AttrsAt(at_last_key, 12, 25, std::string(14, 'p') + std::string(40, 'f'),
                      {{'p', 0x0F}, {'f', 31}}));
  EXPECT_EQ(at_last_key.cursor.column, 29);
}

struct PromptCase {
  const char* name;
  const char* keys;  // characters; '<' stands for Esc, '^' for Up, '\r' for Enter
  const char* result;
  std::uint8_t exit_key;
};

class PromptInputCaseTest : public MessageLineTest,
                            public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PromptInputCaseTest, ReturnsTextAndLeavesTheRowBlank) {
  const PromptCase& c = GetParam();
  for (const char* k = c.keys; *k; ++k) {
    if (*k == '<') {
      driver.platform.Key(keys::kEsc);
    } else if (*k == '^') {
      driver.platform.Extended(keys::kUp);
    } else {
      driver.platform.Key(static_cast<std::uint8_t>(*k));
    }
  }
  const FieldResult result = PromptInput(driver.program, "Filename to send to: ", "notes.txt");

  EXPECT_EQ(result.text.view(), c.result);
  EXPECT_EQ(result.exit_key.code, c.exit_key);
  // The prompt leaves a blank row and does not restore what was there, unlike the message below.
  EXPECT_TRUE(TextAt(driver.screen(), 1, 25, std::string(80, ' ')));
  EXPECT_TRUE(AttrsAt(driver.screen(), 1, 25, std::string(80, 'n'), {{'n', 0x07}}));
  EXPECT_FALSE(driver.screen().cursor.visible());
}

// The first typed character replaces the offered name, so "a" and Up give "a"; Esc brings the
// offered name back even after typing.
INSTANTIATE_TEST_SUITE_P(Keys, PromptInputCaseTest,
                         ::testing::Values(PromptCase{"Enter", "out.txt\r", "out.txt", 13},
                                           PromptCase{"EnterKeepsInitial", "\r", "notes.txt", 13},
                                           PromptCase{"EscKeepsInitial", "out<", "notes.txt", 27},
                                           PromptCase{"UpAccepts", "a^", "a", 72}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageLineTest, MessageIsCentredAndHandsTheRowBack) {
  WatchKeys();
  // Enter must not end the wait. The screen compared is the one at the Esc read, and no pending
  // keys shows that both were taken.
  driver.platform.Key(keys::kEnter).Key(keys::kEsc);
  ShowMessageWaitEsc(driver.program, "File write error");

  // The text is 29 long, leaving 51 blanks; the odd one goes to the right, 25 and 26.
  EXPECT_TRUE(
      TextAt(at_last_key, 1, 25,
             std::string(25, ' ') + "File write error.  Press Esc." + std::string(26, ' ')));
  EXPECT_TRUE(AttrsAt(at_last_key, 26, 25, std::string(29, 'w'), {{'w', 0x0F}}));
  EXPECT_EQ(driver.platform.pending_keys(), 0u);
  EXPECT_TRUE(ScreensEqual(page, driver.screen()));
}

TEST_F(MessageLineTest, LongMessageIsCutTo80) {
  WatchKeys();
  driver.platform.Key(keys::kEsc);
  // The y is the 80th character, so a cut one place too early would lose it.
  const std::string message = std::string(79, 'x') + "yzzzzzzzzzzzzzzzzzzz";
  ShowMessageWaitEsc(driver.program, message);
  EXPECT_TRUE(TextAt(at_last_key, 1, 25, message.substr(0, 80)));
}

}  // namespace
}  // namespace quillory
