#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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

constexpr std::string_view kInvalidMessage =
    "Invalid number - must be in the range 1..5049.  Press Esc.";

// --- The number syntax ---

struct ConversionCase {
  const char* text;
  bool converts;
  std::int32_t number;
};

TEST(ConvertNumberTest, AcceptsOnlyTheEntryNumberSyntax) {
  const std::vector<ConversionCase> cases = {
      {"1", true, 1},
      {"5049", true, 5049},
      {"0", true, 0},
      {"-3", true, -3},
      {"+7", true, 7},
      {" 12", true, 12},
      {"   9", true, 9},
      {"$1F", true, 31},
      {"$1f", true, 31},
      {"-$10", true, -16},
      {"$FFFF", true, 65535},
      {"65537", true, 65537},
      {"007", true, 7},
      {"", false, 0},
      {"   ", false, 0},
      {"12 ", false, 0},
      {"1 2", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"+$", false, 0},
      {"$G", false, 0},
      {"1F", false, 0},
      {"12a", false, 0},
      {"+-1", false, 0},
      {"$ 1", false, 0},
      {"- 1", false, 0},
      {"\t1", false, 0},
      {"2147483647", true, 2147483647},
      {"2147483648", false, 0},
      {"-2147483648", true, -2147483647 - 1},  // the smallest 32-bit number
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const ConversionCase& c : cases) {
    std::int32_t number = -999;
    EXPECT_EQ(ConvertNumber(c.text, number), c.converts) << '"' << c.text << '"';
    if (c.converts) {
      EXPECT_EQ(number, c.number) << '"' << c.text << '"';
    }
  }
}

// --- The G command in the whole program ---

// A key as a test scripts it: a character, or an extended key's scan code.
struct K {
  std::uint8_t code;
  bool extended = false;
};
K Ext(std::uint8_t scan) {
  return {scan, true};
}
const K kEnter{keys::kEnter};
const K kEsc{keys::kEsc};

class GotoTest : public ::testing::Test {
 protected:
  // Starts the program, closes the opening menu and steps down to entry 3, so that a jump
  // anywhere else shows.
  GotoTest() {
    driver.platform.Key(keys::kEsc);
    driver.platform.Extended(keys::kDown).Extended(keys::kDown);
    driver.platform.on_read_key = [this](const Screen& s) { rows25.push_back(s.RowText(25)); };
  }

  void Queue(const std::vector<K>& script) {
    for (const K& k : script) {
      if (k.extended) {
        driver.platform.Extended(k.code);
      } else {
        driver.platform.Key(k.code);
      }
    }
  }
  void QueueText(std::string_view text) {
    for (char c : text) driver.platform.Key(static_cast<std::uint8_t>(c));
  }

  // Runs until the keys run out; the program must still be in its command loop.
  void Run() { ASSERT_FALSE(driver.Run().has_value()) << "the program ended"; }

  bool MessageWasShown() const {
    for (const std::string& row : rows25) {
      if (row.find(kInvalidMessage) != std::string::npos) return true;
    }
    return false;
  }
  std::string StatusNumber() { return driver.platform.screen().RowText(25).substr(0, 10); }

  ProgramDriver driver;
  std::vector<std::string> rows25;  // row 25 as shown at every key read
};

struct GotoCase {
  const char* name;
  std::vector<K> field_keys;  // the keys typed into the field, ending it
  bool invalid;               // the message shows (and an Esc is sent to dismiss it)
  std::uint16_t entry_after;
  const char* goto_text_after;
};

const std::vector<GotoCase> kGotoCases = {
    {"EnterOnInitialOne", {kEnter}, false, 1, "1"},
    {"LastEntry", {K{'5'}, K{'0'}, K{'4'}, K{'9'}, kEnter}, false, 5049, "5049"},
    {"OnePastLast", {K{'5'}, K{'0'}, K{'5'}, K{'0'}, kEnter}, true, 3, "5050"},
    {"Zero", {K{'0'}, kEnter}, true, 3, "0"},
    {"Negative", {K{'-'}, K{'3'}, kEnter}, true, 3, "-3"},
    {"NoWrapAround", {K{'6'}, K{'5'}, K{'5'}, K{'3'}, K{'7'}, kEnter}, true, 3, "65537"},
    {"LeadingSpace", {K{' '}, K{'1'}, K{'2'}, kEnter}, false, 12, " 12"},
    {"TrailingSpace", {K{'1'}, K{'2'}, K{' '}, kEnter}, true, 3, "12 "},
    {"PlusSign", {K{'+'}, K{'7'}, kEnter}, false, 7, "+7"},
    {"Hexadecimal", {K{'$'}, K{'1'}, K{'F'}, kEnter}, false, 31, "$1F"},
    {"Empty", {K{'5'}, K{keys::kBackspace}, kEnter}, true, 3, ""},
    {"UpAccepts", {K{'4'}, K{'2'}, Ext(keys::kUp)}, false, 42, "42"},
    {"DownAccepts", {Ext(keys::kEnd), K{'0'}, Ext(keys::kDown)}, false, 10, "10"},
    {"EscWithValidTextDoesNotJump", {K{'9'}, K{'9'}, kEsc}, false, 3, "1"},
};

class GotoCaseTest : public GotoTest, public ::testing::WithParamInterface<GotoCase> {};

TEST_P(GotoCaseTest, JumpsOnlyToAValidNumber) {
  const GotoCase& c = GetParam();
  driver.platform.Type("g");
  Queue(c.field_keys);
  if (c.invalid) driver.platform.Key(keys::kEsc);
  Run();

  EXPECT_EQ(driver.program.viewer.CurrentEntry, c.entry_after);
  EXPECT_EQ(driver.program.message.GotoText.view(), c.goto_text_after);
  EXPECT_EQ(MessageWasShown(), c.invalid);
  // The status bar is back on row 25 with the entry on screen.
  std::string num = "Num: " + std::to_string(c.entry_after);
  num.resize(9, ' ');
  EXPECT_EQ(StatusNumber(), num + " ");
  EXPECT_FALSE(driver.platform.screen().cursor.visible());
}

INSTANTIATE_TEST_SUITE_P(Texts, GotoCaseTest, ::testing::ValuesIn(kGotoCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GotoTest, PromptAndFieldStandWhereExpected) {
  Screen in_field;
  driver.platform.on_read_key = [&](const Screen& s) { in_field = s; };
  driver.platform.Type("g");
  Run();  // the keys end while the field waits for its first key

  EXPECT_TRUE(TextAt(in_field, 20, 25, "Entry number to go to (1..5049): 1...."));
  EXPECT_TRUE(TextAt(in_field, 1, 25, std::string(19, ' ')));
  EXPECT_TRUE(AttrsAt(in_field, 20, 25, std::string(33, 'p') + "fffff", {{'p', 0x0F}, {'f', 31}}));
  EXPECT_EQ(in_field.cursor.column, 54);
  EXPECT_EQ(in_field.cursor.row, 25);
  EXPECT_TRUE(in_field.cursor.visible());
}

TEST_F(GotoTest, JumpShowsTheSamePageAsStepping) {
  driver.platform.Type("g12");
  driver.platform.Key(keys::kEnter);
  Run();

  ProgramDriver stepped;
  stepped.platform.Key(keys::kEsc);
  for (int i = 1; i < 12; ++i) stepped.platform.Extended(keys::kDown);
  ASSERT_FALSE(stepped.Run().has_value());
  EXPECT_FALSE(driver.screen().cursor.visible());
  Screen expected = stepped.screen();
  expected.cursor = driver.screen().cursor;  // where a hidden cursor rests does not matter
  EXPECT_TRUE(ScreensEqual(expected, driver.screen()));
}

TEST_F(GotoTest, InvalidNumberMessageIsCentredWhiteOnBlack) {
  Screen during_message;
  driver.platform.on_read_key = [&](const Screen& s) { during_message = s; };
  driver.platform.Type("g0");
  driver.platform.Key(keys::kEnter);
  Run();  // the keys end while the message waits

  EXPECT_TRUE(TextAt(during_message, 1, 25,
                     std::string(11, ' ') + std::string(kInvalidMessage) + std::string(11, ' ')));
  EXPECT_TRUE(
      AttrsAt(during_message, 12, 25, std::string(kInvalidMessage.size(), 'w'), {{'w', 0x0F}}));
}

TEST_F(GotoTest, MessageSwallowsEverythingButAPlainEsc) {
  driver.platform.Type("g0");
  driver.platform.Key(keys::kEnter);
  // Q would end the program, Down or Home would move, and an extended 27 is not Esc.
  driver.platform.Type("qQgx");
  driver.platform.Key(keys::kEnter);
  Queue({Ext(keys::kDown), Ext(keys::kEsc), Ext(keys::kHome)});
  driver.platform.Key(keys::kEsc);
  Run();

  EXPECT_EQ(driver.program.viewer.CurrentEntry, 3);
  EXPECT_EQ(StatusNumber(), "Num: 3    ");
  // Every key after Enter, up to the plain Esc, was read while the message stood: five
  // characters, three extended keys, and the Esc.
  std::size_t reads_under_message = 0;
  for (const std::string& row : rows25) {
    if (row.find(kInvalidMessage) != std::string::npos) ++reads_under_message;
  }
  EXPECT_EQ(reads_under_message, 5u + 3u + 1u);
}

TEST_F(GotoTest, RejectedTextIsOfferedAgainAndCheckedEvenAfterEsc) {
  driver.platform.Type("g0");
  driver.platform.Key(keys::kEnter).Key(keys::kEsc);  // rejected, message dismissed
  driver.platform.Type("g");
  driver.platform.Key(keys::kEsc);  // leave the offered "0" with Esc
  driver.platform.Key(keys::kEsc);  // the message shows again
  Screen second_field;
  int fields = 0;
  bool in_field = false;
  driver.platform.on_read_key = [&](const Screen& s) {
    rows25.push_back(s.RowText(25));
    const bool prompt = s.RowText(25).find("Entry number to go to") != std::string::npos;
    if (prompt && !in_field && ++fields == 2) second_field = s;
    in_field = prompt;
  };
  Run();

  ASSERT_EQ(fields, 2);
  EXPECT_TRUE(TextAt(second_field, 53, 25, "0...."));
  std::size_t messages = 0;
  bool previous = false;
  for (const std::string& row : rows25) {
    const bool shown = row.find(kInvalidMessage) != std::string::npos;
    if (shown && !previous) ++messages;
    previous = shown;
  }
  EXPECT_EQ(messages, 2u);
  EXPECT_EQ(driver.program.viewer.CurrentEntry, 3);
  EXPECT_EQ(driver.program.message.GotoText.view(), "0");
}

TEST_F(GotoTest, EscWithValidTextLeavesTheScreenAsBefore) {
  driver.platform.Type("g7");
  driver.platform.Key(keys::kEsc);
  Run();

  ProgramDriver untouched;
  untouched.platform.Key(keys::kEsc);
  untouched.platform.Extended(keys::kDown).Extended(keys::kDown);
  ASSERT_FALSE(untouched.Run().has_value());
  EXPECT_FALSE(MessageWasShown());
  Screen expected = untouched.screen();
  expected.cursor = driver.screen().cursor;
  EXPECT_FALSE(driver.screen().cursor.visible());
  EXPECT_TRUE(ScreensEqual(expected, driver.screen()));
}

}  // namespace
}  // namespace quillory
