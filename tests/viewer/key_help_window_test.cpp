// The help window of F1 and ?: over the entry page and over the section menu, every cell
// back as it was once any key closes it, and that key doing nothing else.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "commands/key_table.h"
#include "help/key_help.h"
#include "platform/keys.h"
#include "support/program_driver.h"
#include "support/screen_expect.h"

namespace quillory {
namespace {

using ::quillory::test::ProgramDriver;
using ::quillory::test::ScreensEqual;
using ::quillory::test::TextAt;

using Keys = std::function<void(ScriptedPlatform&)>;

// The screen after `keys`, when the script has run out.
Screen ScreenAfter(DisplayKind kind, const Keys& keys) {
  ProgramDriver driver(kind);
  keys(driver.platform);
  EXPECT_FALSE(driver.Run().has_value());
  return driver.screen();
}

void OpenHelp(ScriptedPlatform& p, bool with_f1) {
  if (with_f1) {
    p.Extended(keys::kF1);
  } else {
    p.Type("?");
  }
}

// The text of rows 2..25, to look for lines in.
std::string WindowText(const Screen& screen) {
  std::string text;
  for (int row = 2; row <= 25; ++row) text += screen.RowText(row) + '\n';
  return text;
}

struct HelpCase {
  const char* name;
  bool with_f1;
  bool in_menu;
  DisplayKind kind;
};

class KeyHelpWindowTest : public ::testing::TestWithParam<HelpCase> {};

TEST_P(KeyHelpWindowTest, ShowsEveryKeyThenRestoresTheScreen) {
  const HelpCase& c = GetParam();
  // On the page of entry 3, or in the menu that start-up opens with the bar moved to item 2.
  const Keys before = [&](ScriptedPlatform& p) {
    if (c.in_menu) {
      p.Extended(keys::kDown);
    } else {
      p.Key(keys::kEsc).Extended(keys::kDown).Extended(keys::kDown);
    }
  };
  const Screen under = ScreenAfter(c.kind, before);
  const Screen shown = ScreenAfter(c.kind, [&](ScriptedPlatform& p) {
    before(p);
    OpenHelp(p, c.with_f1);
  });

  EXPECT_TRUE(TextAt(shown, 1, 2, " ┌")) << "the window starts on row 2";
  EXPECT_TRUE(TextAt(shown, 1, 25, " └")) << "and ends on row 25";
  const std::string text = WindowText(shown);
  std::vector<KeyRow> rows(std::begin(kOtherKeys), std::end(kOtherKeys));
  rows.insert(rows.end(), ReaderKeys().begin(), ReaderKeys().end());
  for (const KeyRow& key : rows) {
    const std::string line = std::string(key.keys) + " ";
    EXPECT_NE(text.find(line), std::string::npos) << key.keys;
    EXPECT_NE(text.find(std::string(key.action)), std::string::npos) << key.action;
  }
  // Row 1 (the top bar, or the page's row 1 under the menu) is left alone.
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(shown.at(column, 1), under.at(column, 1)) << column;
  }

  // Each closing key is consumed: a letter command, Enter, Esc, Q and an arrow all leave
  // the page or the menu exactly as it was before the window.
  for (const Keys& close : std::vector<Keys>{[](ScriptedPlatform& p) { p.Type("q"); },
                                             [](ScriptedPlatform& p) { p.Type("m"); },
                                             [](ScriptedPlatform& p) { p.Key(keys::kEnter); },
                                             [](ScriptedPlatform& p) { p.Key(keys::kEsc); },
                                             [](ScriptedPlatform& p) { p.Extended(keys::kDown); },
                                             [](ScriptedPlatform& p) { p.Extended(keys::kF1); }}) {
    ProgramDriver driver(c.kind);
    before(driver.platform);
    OpenHelp(driver.platform, c.with_f1);
    close(driver.platform);
    ASSERT_FALSE(driver.Run().has_value()) << "the closing key acted";
    EXPECT_TRUE(ScreensEqual(under, driver.screen()));
    EXPECT_EQ(driver.program.console.windows.WindowCount, c.in_menu ? 1 : 0);
    EXPECT_EQ(driver.program.viewer.CurrentEntry, c.in_menu ? 1 : 3);
    EXPECT_EQ(driver.program.menu.MenuSelection, c.in_menu ? 2 : 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyHelpWindowTest,
    ::testing::Values(HelpCase{"F1OnThePage", true, false, DisplayKind::kColour},
                      HelpCase{"QuestionMarkOnThePage", false, false, DisplayKind::kColour},
                      HelpCase{"F1InTheMenu", true, true, DisplayKind::kColour},
                      HelpCase{"QuestionMarkInTheMenu", false, true, DisplayKind::kColour},
                      HelpCase{"F1Monochrome", true, false, DisplayKind::kMonochrome}),
    [](const auto& info) { return std::string(info.param.name); });

// The window leaves nothing of itself behind, its colours either: the next page is drawn
// as if it had never been open.
TEST(KeyHelpWindowTest, TheNextPageLooksAsWithoutTheWindow) {
  const Screen with_window = ScreenAfter(DisplayKind::kColour, [](ScriptedPlatform& p) {
    p.Key(keys::kEsc).Extended(keys::kF1).Type("x").Extended(keys::kDown);
  });
  const Screen without = ScreenAfter(
      DisplayKind::kColour, [](ScriptedPlatform& p) { p.Key(keys::kEsc).Extended(keys::kDown); });
  EXPECT_TRUE(ScreensEqual(without, with_window));
}

TEST(KeyHelpWindowTest, TheMenuStillWorksAfterTheWindow) {
  // F1 in the menu, a key to close the window, then Down and Enter jump to section 3.
  ProgramDriver driver;
  driver.platform.Extended(keys::kF1).Type("x").Extended(keys::kDown).Extended(keys::kDown);
  driver.platform.Key(keys::kEnter);
  ASSERT_FALSE(driver.Run().has_value());
  EXPECT_EQ(driver.program.viewer.CurrentEntry, driver.program.corpus.SectionTable[3]);
  EXPECT_EQ(driver.program.console.windows.WindowCount, 0);
}

}  // namespace
}  // namespace quillory
