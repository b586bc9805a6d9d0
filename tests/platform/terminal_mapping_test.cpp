// The terminal platform's pure decisions: display kind, colours, keys, grid placement and the
// line-drawing stand-ins.
#include "platform/terminal_mapping.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quillory {
namespace {

TEST(TerminalDisplayKind, ColourNeedsEightColoursAndNoNoColor) {
  struct Case {
    int colours;
    const char* no_color;
    DisplayKind expected;
  } cases[] = {
      {256, nullptr, DisplayKind::kColour},    {8, nullptr, DisplayKind::kColour},
      {8, "", DisplayKind::kColour},           {256, "1", DisplayKind::kMonochrome},
      {256, "0", DisplayKind::kMonochrome},    {7, nullptr, DisplayKind::kMonochrome},
      {-1, nullptr, DisplayKind::kMonochrome}, {0, "", DisplayKind::kMonochrome},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseDisplayKind(c.colours, c.no_color), c.expected)
        << c.colours << " colours, NO_COLOR " << (c.no_color ? c.no_color : "unset");
  }
}

TEST(TerminalColours, PcOrderBecomesCursesOrder) {
  // black blue green cyan red magenta brown grey -> black red green yellow blue magenta cyan white
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(CursesColour(pc), expected[pc]) << "PC colour " << pc;
}

TEST(TerminalColours, SixteenColoursOnlyWithRoomForTheirPairs) {
  EXPECT_EQ(PaletteSize(256, 65536), 16);
  EXPECT_EQ(PaletteSize(16, 129), 16);
  EXPECT_EQ(PaletteSize(16, 128), 8);  // pair 0 is the terminal's own: 128 leaves 127
  EXPECT_EQ(PaletteSize(8, 64), 8);
}

TEST(TerminalColours, EveryAttributeGetsItsOwnPairWithinTheTable) {
  for (int palette : {8, 16}) {
    std::set<int> pairs;
    for (int attr = 0; attr < 128; ++attr) {
      const CellLook look =
          LookOfAttr(static_cast<std::uint8_t>(attr), DisplayKind::kColour, palette);
      EXPECT_GE(look.pair, 1);
      EXPECT_LE(look.pair, palette * 8) << "palette " << palette << ", attribute " << attr;
      pairs.insert(look.pair * 2 + (look.bold ? 1 : 0));
    }
    EXPECT_EQ(pairs.size(), 128u) << "two attributes look the same with palette " << palette;
  }
}

TEST(TerminalColours, AttributeLooks) {
  struct Case {
    std::uint8_t attr;
    DisplayKind kind;
    int palette;
    CellLook expected;
  } cases[] = {
      // Yellow (14) on blue: bright yellow directly, or yellow in bold on 8 colours.
      {0x1E, DisplayKind::kColour, 16, {PairNumber(11, 4), false, false, false}},
      {0x1E, DisplayKind::kColour, 8, {PairNumber(3, 4), true, false, false}},
      {0x07, DisplayKind::kColour, 16, {PairNumber(7, 0), false, false, false}},
      {0x30, DisplayKind::kColour, 16, {PairNumber(0, 6), false, false, false}},
      {0x9C, DisplayKind::kColour, 16, {PairNumber(9, 4), false, true, false}},
      {0x70, DisplayKind::kMonochrome, 8, {0, false, false, true}},
      {0x0F, DisplayKind::kMonochrome, 8, {0, true, false, false}},
      {0x07, DisplayKind::kMonochrome, 8, {0, false, false, false}},
      {0xF8, DisplayKind::kMonochrome, 8, {0, true, true, true}},
  };
  for (const Case& c : cases) {
    const CellLook look = LookOfAttr(c.attr, c.kind, c.palette);
    SCOPED_TRACE(testing::Message() << "attribute " << int{c.attr} << ", palette " << c.palette);
    EXPECT_EQ(look.pair, c.expected.pair);
    EXPECT_EQ(look.bold, c.expected.bold);
    EXPECT_EQ(look.blink, c.expected.blink);
    EXPECT_EQ(look.reverse, c.expected.reverse);
  }
}

std::optional<KeyCode> Char(std::uint8_t code) {
  return CharKey(code);
}
std::optional<KeyCode> Ext(std::uint8_t scan) {
  return ScanKey(scan);
}
constexpr std::optional<KeyCode> kNoKey;

TEST(TerminalKeys, CharactersAsThemselvesWithEnterBackspaceAlike) {
  struct Case {
    int value;
    std::optional<KeyCode> expected;
  } cases[] = {
      {'a', Char('a')}, {'Q', Char('Q')}, {' ', Char(' ')},  {10, Char(13)},
      {13, Char(13)},   {8, Char(8)},     {127, Char(8)},    {9, Char(9)},
      {27, Char(27)},   {1, Char(1)},     {0xE9, Char(130)},  // é is code 130
      {0, kNoKey},      {0x4E2D, kNoKey},                     // no code page 437 code
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TranslateKey(c.value, false), c.expected) << "character " << c.value;
  }
}

TEST(TerminalKeys, FunctionKeysBecomeScanCodes) {
  struct Case {
    int key;
    std::optional<KeyCode> expected;
  } cases[] = {
      {KEY_ENTER, Char(13)}, {KEY_BACKSPACE, Char(8)}, {KEY_HOME, Ext(71)},  {KEY_FIND, Ext(71)},
      {KEY_UP, Ext(72)},     {KEY_PPAGE, Ext(73)},     {KEY_LEFT, Ext(75)},  {KEY_RIGHT, Ext(77)},
      {KEY_END, Ext(79)},    {KEY_SELECT, Ext(79)},    {KEY_DOWN, Ext(80)},  {KEY_NPAGE, Ext(81)},
      {KEY_IC, Ext(82)},     {KEY_DC, Ext(83)},        {KEY_F(1), Ext(59)},  {KEY_F(10), Ext(68)},
      {KEY_F(13), Ext(84)},  {KEY_F(22), Ext(93)},     {KEY_F(25), Ext(94)}, {KEY_F(34), Ext(103)},
      {KEY_F(49), Ext(104)}, {KEY_F(58), Ext(113)},    {KEY_F(23), kNoKey},  {KEY_F(37), kNoKey},
      {KEY_RESIZE, kNoKey},  {KEY_MOUSE, kNoKey},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TranslateKey(c.key, true), c.expected) << "curses key " << c.key;
  }
  // A function key number must not be taken for the character of the same value.
  EXPECT_EQ(TranslateKey('H', true), kNoKey);
}

TEST(TerminalKeys, FallbackSequencesGiveTheirScanCodes) {
  std::map<std::string, int> key_of;
  for (const FallbackKey& fallback : FallbackKeys()) {
    const auto [it, added] = key_of.emplace(fallback.sequence, fallback.key);
    EXPECT_TRUE(added || it->second == fallback.key)
        << "two keys for " << fallback.sequence.substr(1);
  }
  const struct {
    const char* sequence;
    std::uint8_t scan;
  } cases[] = {
      {"\033OP", 59},     {"\033OS", 62},     {"\033[11~", 59},    {"\033[14~", 62},
      {"\033[15~", 63},   {"\033[17~", 64},   {"\033[21~", 68},    {"\033[1;2P", 84},
      {"\033[1;2S", 87},  {"\033O2Q", 85},    {"\033[15;2~", 88},  {"\033[21;2~", 93},
      {"\033[1;5P", 94},  {"\033[11;5~", 94}, {"\033[15;5~", 98},  {"\033[21;5~", 103},
      {"\033[1;3P", 104}, {"\033O3S", 107},   {"\033[19;3~", 111}, {"\033[21;3~", 113},
      {"\033[1~", 71},    {"\033OF", 79},     {"\033[B", 80},
  };
  for (const auto& c : cases) {
    const auto it = key_of.find(c.sequence);
    ASSERT_NE(it, key_of.end()) << "no fallback for " << (c.sequence + 1);
    EXPECT_EQ(TranslateKey(it->second, true), Ext(c.scan)) << (c.sequence + 1);
  }
  // Every F key with and without Shift, Ctrl or Alt has some sequence.
  std::set<int> scans;
  for (const auto& [sequence, key] : key_of)
    scans.insert(TranslateKey(key, true).value_or(KeyCode{}).code);
  for (int scan : {59, 68, 84, 93, 94, 103, 104, 113}) EXPECT_TRUE(scans.count(scan)) << scan;
  EXPECT_EQ(scans.size(), 40u + 6u);  // F1..F10 in 4 forms, Home, End and the arrows
}

// Feeds an ESC's followers to EscapeSequence until it says the sequence is over; a '|' in
// `keys` stands for KEY_UP (a key curses made). Describes what became of them.
std::string FollowEscape(const std::string& keys) {
  EscapeSequence sequence;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const bool function_key = keys[i] == '|';
    const auto step =
        sequence.Take(function_key ? KEY_UP : static_cast<unsigned char>(keys[i]), function_key);
    if (step == EscapeSequence::Step::kEnded) return "dropped " + std::to_string(i + 1);
    if (step == EscapeSequence::Step::kNotSequence) {
      return std::string(sequence.CutOffCountsAsTyped() ? "typed " : "dropped ") +
             std::to_string(i) + ", then a key";
    }
  }
  return std::string(sequence.CutOffCountsAsTyped() ? "typed " : "dropped ") +
         std::to_string(sequence.length()) + ", cut off";
}

TEST(TerminalKeys, UnknownEscapeSequencesAreDroppedWhole) {
  const struct {
    const char* keys;
    const char* expected;
  } cases[] = {
      {"[99;9~x", "dropped 6"},  // what the 'x' after it is, is for curses to say
      {"[1;9P", "dropped 5"},    // a modifier nobody defined
      {"[A", "dropped 2"},
      {"[?25h", "dropped 5"},
      {"[ q", "dropped 3"},  // an intermediate byte before the final
      {"[1 !p", "dropped 5"},
      {"O2P", "dropped 3"},
      {"Ox", "dropped 2"},
      {"[~", "dropped 2"},
      {"x", "typed 0, then a key"},      // Alt+x
      {"\033", "typed 0, then a key"},   // Esc twice
      {"|", "typed 0, then a key"},      // Esc, then an arrow curses knew
      {"", "typed 0, cut off"},          // Esc alone
      {"[", "typed 1, cut off"},         // Alt+[
      {"O", "typed 1, cut off"},         // Alt+O
      {"O\033", "typed 1, then a key"},  // Alt+O, then Esc
      {"[|", "typed 1, then a key"},
      {"[12", "dropped 3, cut off"},
      {"[1\r", "dropped 2, then a key"},  // Enter breaks it off
      {"[1\x7f", "dropped 2, then a key"},
      {"[1\xc3", "dropped 2, then a key"},
      {"[ 1", "dropped 2, then a key"},  // no parameter after an intermediate
      {"O;\033", "dropped 2, then a key"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FollowEscape(c.keys), c.expected) << "ESC followed by \"" << c.keys << '"';
  }
}

TEST(TerminalPlacement, GridCentredRowOneDroppedAtTwentyFourRows) {
  struct Case {
    int lines, columns;
    GridPlacement expected;
  } cases[] = {
      {25, 80, {true, 0, 0, 1}},  {24, 80, {true, 0, 0, 2}},   {30, 100, {true, 2, 10, 1}},
      {26, 81, {true, 0, 0, 1}},  {24, 101, {true, 0, 10, 2}}, {23, 80, {false, 0, 0, 1}},
      {25, 79, {false, 0, 0, 1}}, {0, 0, {false, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlaceGrid(c.lines, c.columns), c.expected) << c.columns << "x" << c.lines;
  }
}

// The request wraps at blanks to the width, splits only a word wider than that, and stops at
// the last row.
TEST(TerminalPlacement, TooSmallNoticeFitsTheTerminal) {
  using Lines = std::vector<std::string>;
  const struct {
    int lines, columns;
    Lines expected;
  } cases[] = {
      {20, 79, {"Please enlarge the terminal to 80x24 (now 79x20). Q, Esc or Ctrl-C quits."}},
      {10, 40, {"Please enlarge the terminal to 80x24", "(now 40x10). Q, Esc or Ctrl-C quits."}},
      // Lines exactly as wide as the terminal: the blank after the first is the break.
      {10, 36, {"Please enlarge the terminal to 80x24", "(now 36x10). Q, Esc or Ctrl-C quits."}},
      {10, 35, {"Please enlarge the terminal to", "80x24 (now 35x10). Q, Esc or Ctrl-C", "quits."}},
      {3, 12, {"Please", "enlarge the", "terminal to"}},
      {2, 4, {"Plea", "se"}},
      {0, 40, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TooSmallNotice(c.lines, c.columns), c.expected) << c.columns << "x" << c.lines;
  }
}

TEST(TerminalLineDrawing, SingleLineBoxCharactersHaveTheirLetters) {
  const struct {
    std::uint8_t code;
    char letter;
  } cases[] = {{196, 'q'}, {179, 'x'}, {218, 'l'}, {191, 'k'}, {192, 'm'},
               {217, 'j'}, {195, 't'}, {180, 'u'}, {194, 'w'}, {193, 'v'},
               {197, 'n'}, {205, 'q'}, {'A', 0},   {223, 0},   {' ', 0}};
  for (const auto& c : cases) EXPECT_EQ(AcsLetter(c.code), c.letter) << "code " << int{c.code};
}

TEST(Clipboard, Osc52CarriesTheTextInBase64ByteForByte) {
  // RFC 4648's test vectors: every padding case.
  for (const auto& [text, base64] :
       std::vector<std::pair<std::string, std::string>>{{"", ""},
                                                        {"f", "Zg=="},
                                                        {"fo", "Zm8="},
                                                        {"foo", "Zm9v"},
                                                        {"foob", "Zm9vYg=="},
                                                        {"fooba", "Zm9vYmE="},
                                                        {"foobar", "Zm9vYmFy"},
                                                        {"\xff\xfe", "//4="}}) {
    EXPECT_EQ(Base64(text), base64) << text;
  }
  // A short entry, as C hands it over: ESC ] 5 2 ; c ; base64 BEL.
  EXPECT_EQ(Osc52Sequence("Caf\xc3\xa9\n"),
            std::string("\x1b\x5d\x35\x32\x3b\x63\x3b") + "Q2Fmw6kK" + "\x07");
}

}  // namespace
}  // namespace quillory
