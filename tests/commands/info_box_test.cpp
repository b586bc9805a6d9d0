#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "support/program_driver.h"
#include "support/screen_expect.h"

namespace quillory {
namespace {

using ::quillory::test::AreaAttrIs;
using ::quillory::test::ProgramDriver;
using ::quillory::test::ScreensEqual;
using ::quillory::test::TextAt;

// Row `row` of the box from column 10 to 70: the blank edge columns, the frame's sides,
// and `text` from `column` inside.
std::string BoxRow(int column, const std::string& text) {
  std::string inside(57, ' ');  // columns 12..68
  inside.replace(static_cast<std::size_t>(column - 12), text.size(), text);
  return " │" + inside + "│ ";
}

std::string Line(int count) {
  std::string line;
  for (int i = 0; i < count; ++i) line += "─";
  return line;
}

std::string Centred(const std::string& text) {
  return BoxRow(10 + (61 - static_cast<int>(text.size())) / 2, text);
}

// The screen a program shows after the opening menu is closed and Down is pressed twice.
Screen PageOfEntry3(DisplayKind kind) {
  ProgramDriver reference(kind);
  reference.platform.Key(keys::kEsc);
  reference.platform.Extended(keys::kDown).Extended(keys::kDown);
  EXPECT_FALSE(reference.Run().has_value());
  return reference.screen();
}

struct InfoCase {
  const char* name;
  DisplayKind kind;
  std::uint8_t box_attr;
  std::uint8_t close_code;
  bool close_extended;
};

class InfoBoxTest : public ::testing::TestWithParam<InfoCase> {};

TEST_P(InfoBoxTest, ShowsTheBoxThenRestoresTheScreen) {
  const InfoCase& c = GetParam();
  ProgramDriver driver(c.kind);
  driver.platform.Key(keys::kEsc);
  driver.platform.Extended(keys::kDown).Extended(keys::kDown);
  driver.platform.Type("i");
  if (c.close_extended) {
    driver.platform.Extended(c.close_code);
  } else {
    driver.platform.Key(c.close_code);
  }
  Screen in_box;
  std::size_t reads = 0;
  driver.platform.on_read_key = [&](const Screen& s) {
    // Reads: Esc, two extended keys, "i", then the closing key.
    if (++reads == 5) in_box = s;
  };
  ASSERT_FALSE(driver.Run().has_value()) << "the closing key acted as a command";

  const std::vector<std::string> box = {
      " ┌" + Line(57) + "┐ ",
      BoxRow(12, ""),
      Centred("Quillory 1.0 - quotations, aphorisms and definitions"),
      BoxRow(12, ""),
      Centred("Debian's fortune files; sections 3, 5, 7 and 9 our own"),
      BoxRow(12, ""),
      BoxRow(29, "Keys (any key closes this box):"),
      BoxRow(33, "Down/PgDn next, Up/PgUp previous"),
      BoxRow(33, "Home/End first/last, F1/? help"),
      BoxRow(33, "M menu, G go to, F find, R repeat"),
      // The key lines follow one another, with no empty row before the last.
      BoxRow(33, "P print, T to file, Q quit"),
      BoxRow(33, "*/S mark, L list, B back, C copy"),
      BoxRow(12, ""),
      " └" + Line(57) + "┘ ",
  };
  for (int i = 0; i < static_cast<int>(box.size()); ++i) {
    EXPECT_TRUE(TextAt(in_box, 10, 6 + i, box[static_cast<std::size_t>(i)])) << "row " << 6 + i;
  }
  EXPECT_TRUE(AreaAttrIs(in_box, 10, 6, 70, 19, c.box_attr));

  // The key is consumed, the cells, attributes and cursor are back, and so is CurrentAttr.
  EXPECT_EQ(driver.program.viewer.CurrentEntry, 3);
  EXPECT_TRUE(ScreensEqual(PageOfEntry3(c.kind), driver.screen()));
  EXPECT_EQ(driver.program.console.CurrentAttr, 0x07);
  EXPECT_EQ(driver.program.console.windows.WindowCount, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, InfoBoxTest,
    ::testing::Values(InfoCase{"ColourLetterQ", DisplayKind::kColour, 0x1F, 'q', false},
                      InfoCase{"ColourEnter", DisplayKind::kColour, 0x1F, keys::kEnter, false},
                      InfoCase{"ColourEsc", DisplayKind::kColour, 0x1F, keys::kEsc, false},
                      InfoCase{"ColourDown", DisplayKind::kColour, 0x1F, keys::kDown, true},
                      InfoCase{"MonoLetterG", DisplayKind::kMonochrome, 0x0F, 'g', false},
                      InfoCase{"MonoHome", DisplayKind::kMonochrome, 0x0F, keys::kHome, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillory
