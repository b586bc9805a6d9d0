// The section menu: moving the bar, closing, jumping, and what it remembers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "support/program_driver.h"
#include "support/screen_expect.h"

namespace quillory::test {
namespace {

using namespace ::quillory::keys;

// A key for the script: a character, or an extended key's scan code.
struct K {
  bool extended;
  std::uint8_t code;
};
K Ext(std::uint8_t c) {
  return {true, c};
}
K Chr(std::uint8_t c) {
  return {false, c};
}

struct MenuCase {
  const char* name;
  std::vector<K> keys;  // typed into the menu that opens at start-up
  int selection;        // MenuSelection afterwards
  int entry;            // CurrentEntry afterwards
  bool still_open;      // the script ended with the menu waiting for a key
};

class MenuKeys : public ::testing::TestWithParam<MenuCase> {};

bool MenuOpen(const Screen& s) {
  return s.at(14, 5).ch == 223;
}

TEST_P(MenuKeys, MoveCloseAndJump) {
  const MenuCase& c = GetParam();
  ProgramDriver d;
  for (const K& k : c.keys) {
    if (k.extended) {
      d.platform.Extended(k.code);
    } else {
      d.platform.Key(k.code);
    }
  }
  d.Run();
  EXPECT_EQ(d.program.menu.MenuSelection, c.selection);
  EXPECT_EQ(d.program.viewer.CurrentEntry, c.entry);
  EXPECT_EQ(MenuOpen(d.screen()), c.still_open);
  if (c.still_open) {
    // The bar's marker stands on the selected item and nowhere else.
    for (int i = 1; i <= 10; ++i) {
      EXPECT_EQ(d.screen().at(20, i + 9).ch == 16, i == c.selection) << "item " << i;
      EXPECT_EQ(d.screen().at(21, i + 9).attr, i == c.selection ? 0x4F : 0x17) << "item " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuKeys,
    ::testing::Values(
        MenuCase{"UpOnFirstWrapsToLast", {Ext(kUp)}, 10, 1, true},
        MenuCase{"DownOnLastWrapsToFirst", {Ext(kEnd), Ext(kDown)}, 1, 1, true},
        MenuCase{"HomeOnFirstStays", {Ext(kHome)}, 1, 1, true},
        MenuCase{"EndOnLastStays", {Ext(kEnd), Ext(kEnd)}, 10, 1, true},
        MenuCase{"HomeAfterMoving", {Ext(kDown), Ext(kDown), Ext(kHome)}, 1, 1, true},
        MenuCase{"UpperCasedScanCodes", {Ext(112), Ext(112), Ext(104), Ext(111)}, 10, 1, true},
        MenuCase{"CtrlF10IsHome", {Ext(kDown), Ext(103)}, 1, 1, true},
        MenuCase{"IgnoredKeys",
                 {Ext(kDown), Ext(kPgDn), Ext(kPgUp), Chr('5'), Chr('m'), Chr(' '), Chr(8)},
                 2,
                 1,
                 true},
        MenuCase{"EnterJumps", {Ext(kDown), Ext(kDown), Chr(kEnter)}, 3, 3197, false},
        MenuCase{"QJumps", {Ext(kEnd), Chr('Q')}, 10, 4691, false},
        MenuCase{"LowerQJumps", {Ext(kUp), Ext(kUp), Chr('q')}, 9, 4514, false},
        MenuCase{"EscDoesNotJump", {Ext(kDown), Chr(kEsc)}, 2, 1, false},
        MenuCase{"EnterOnOwnSectionGoesToItsStart",
                 {Ext(kDown), Chr(kEnter), Ext(kDown), Ext(kDown), Chr('M'), Chr(kEnter)},
                 2,
                 2931,
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Menu, ReopensOnTheItemLeftLastAfterPagingElsewhere) {
  ProgramDriver d;
  // Leave the bar on item 4 with Esc, page into the next Volume, open the menu again.
  d.platform.Extended(kDown).Extended(kDown).Extended(kDown).Key(kEsc);
  d.platform.Extended(kEnd).Type("m");
  d.Run();
  EXPECT_EQ(d.program.viewer.CurrentEntry, 5049);
  EXPECT_EQ(d.screen().at(20, 13).ch, 16);
  EXPECT_TRUE(TextAt(d.screen(), 23, 13, "Love"));
}

TEST(Menu, ClosingRestoresThePageAndTheBars) {
  // The page of entry 2 with the menu opened over it and closed with Esc is the same page.
  ProgramDriver plain;
  plain.platform.Key(kEsc).Extended(kDown);
  plain.Run();
  ProgramDriver menu;
  menu.platform.Key(kEsc).Extended(kDown).Type("M").Extended(kDown).Key(kEsc);
  menu.Run();
  EXPECT_TRUE(ScreensEqual(plain.screen(), menu.screen()));
}

}  // namespace
}  // namespace quillory::test
