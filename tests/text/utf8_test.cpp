// UTF-8 by the one strict decoder, and code page 437: its glyphs, both ways to UTF-8, and
// the ASCII stand-ins.
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "text/cp437.h"

namespace quillory {
namespace {

TEST(Utf8Test, OnlyTheShortestFormOfAValueUpToU10FFFFThatIsNoSurrogate) {
  struct Case {
    std::string_view bytes;
    Utf8Status status;
    std::size_t length;
    char32_t character;
  };
  using enum Utf8Status;
  const std::vector<Case> cases = {
      {"A", kCharacter, 1, U'A'},
      {"\x7F", kCharacter, 1, 0x7F},
      {"\xC2\x80", kCharacter, 2, 0x80},  // the smallest of each length
      {"\xE0\xA0\x80", kCharacter, 3, 0x800},
      {"\xF0\x90\x80\x80", kCharacter, 4, 0x10000},
      {"\xDF\xBF", kCharacter, 2, 0x7FF},  // the largest of each length
      {"\xEF\xBF\xBF", kCharacter, 3, 0xFFFF},
      {"\xF4\x8F\xBF\xBF", kCharacter, 4, 0x10FFFF},
      {"\xED\x9F\xBF", kCharacter, 3, 0xD7FF},  // around the surrogates
      {"\xEE\x80\x80", kCharacter, 3, 0xE000},
      {"é!", kCharacter, 2, U'é'},  // only the first character
      {"\xC1\x81", kBroken, 1, 0},  // C0, C1: overlong by their lead
      {"\xC0\x80", kBroken, 1, 0},
      {"\xE0\x81\x81", kBroken, 3, 0},  // overlong
      {"\xF0\x8F\xBF\xBF", kBroken, 4, 0},
      {"\xED\xA0\x80", kBroken, 3, 0},  // surrogates
      {"\xED\xBF\xBF", kBroken, 3, 0},
      {"\xF4\x90\x80\x80", kBroken, 4, 0},  // past U+10FFFF
      {"\xF5\x80\x80\x80", kBroken, 1, 0},
      {"\xFF", kBroken, 1, 0},
      {"\x80", kBroken, 1, 0},  // a lone continuation byte
      {"\xE2\x94"
       "A",
       kBroken, 2, 0},                  // broken off by the A, read afresh
      {"\xE2\x94", kIncomplete, 2, 0},  // more may come
      {"\xF0", kIncomplete, 1, 0},
  };
  for (const Case& c : cases) {
    const Utf8Sequence got = DecodeUtf8(c.bytes);
    EXPECT_EQ(got.status, c.status) << testing::PrintToString(c.bytes);
    EXPECT_EQ(got.length, c.length) << testing::PrintToString(c.bytes);
    if (c.status == kCharacter) {
      EXPECT_EQ(got.character, c.character) << testing::PrintToString(c.bytes);
    }
  }
  EXPECT_TRUE(IsUtf8("café — ☺ \xF0\x9F\x98\x80"));
  EXPECT_FALSE(IsUtf8("caf\xE9"));
  EXPECT_FALSE(IsUtf8("ok \xE2\x94"));
}

TEST(Utf8Test, EncodesEveryLengthAndDecodesItBack) {
  for (const char32_t character : {U'A', U'é', U'☺', char32_t{0x10FFFF}, char32_t{0x7FF},
                                   char32_t{0x800}, char32_t{0xFFFF}, char32_t{0x10000}}) {
    std::string bytes;
    AppendUtf8(bytes, character);
    const Utf8Sequence back = DecodeUtf8(bytes);
    EXPECT_EQ(back.status, Utf8Status::kCharacter);
    EXPECT_EQ(back.length, bytes.size());
    EXPECT_EQ(back.character, character);
  }
  std::string euro;
  AppendUtf8(euro, U'€');
  EXPECT_EQ(euro, "\xE2\x82\xAC");
}

TEST(Cp437Test, GlyphsOfChosenCodes) {
  struct Case {
    std::uint8_t code;
    char32_t glyph;
  };
  // The last code of every sixteen, so a table row one glyph short or long shows here.
  const Case cases[] = {
      {0, U' '},   {1, U'☺'},   {15, U'☼'},       {16, U'►'},  {24, U'↑'},  {25, U'↓'},
      {31, U'▼'},  {47, U'/'},  {65, U'A'},       {92, U'\\'}, {127, U'⌂'}, {128, U'Ç'},
      {143, U'Å'}, {159, U'ƒ'}, {175, U'»'},      {176, U'░'}, {179, U'│'}, {191, U'┐'},
      {196, U'─'}, {205, U'═'}, {207, U'╧'},      {218, U'┌'}, {223, U'▀'}, {224, U'α'},
      {239, U'∩'}, {254, U'■'}, {255, U'\u00A0'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.code), c.glyph) << "code " << int{c.code};
  }
}

TEST(Cp437Test, EveryCodeHasItsOwnGlyphAndComesBackFromIt) {
  std::set<char32_t> glyphs;
  for (int code = 1; code < 256; ++code) {
    const char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(glyphs.insert(glyph).second) << "code " << code << " repeats a glyph";
    EXPECT_EQ(UnicodeToCp437(glyph), code);
    EXPECT_NE(glyph, U'\0');
  }
}

TEST(Cp437Test, Utf8BothWays) {
  EXPECT_EQ(Cp437ToUtf8("\xDA\xC4\xBF \x18\x19 A\x82"), "┌─┐ ↑↓ Aé");
  EXPECT_EQ(Utf8ToCp437("┌─┐ ↑↓ Aé"), "\xDA\xC4\xBF \x18\x19 A\x82");
  EXPECT_EQ(Utf8ToCp437("☺\a"), "\x01\x07");  // control codes may be spelt either way
  EXPECT_EQ(Utf8ToCp437("a€b"), "a?b");       // no such glyph
  EXPECT_EQ(Utf8ToCp437("a\xFF"
                        "b\xE2\x94"),
            "a?b??");  // one ? per broken byte
  // Strict: an overlong A, a surrogate and a value past U+10FFFF are no characters.
  EXPECT_EQ(Utf8ToCp437("\xC1\x81|\xE0\x81\x81|\xED\xA0\x80|\xF4\x90\x80\x80"), "??|???|???|????");
  EXPECT_EQ(UnicodeToCp437(U'€', '#'), '#');
}

TEST(Cp437Test, AsciiStandInsAreReadable) {
  for (int code = 0; code < 256; ++code) {
    const char ascii = Cp437ToAscii(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(ascii >= 32 && ascii <= 126) << "code " << code;
    if (code >= 32 && code <= 126) {
      EXPECT_EQ(ascii, code);
    }
  }
  const std::string box = "\xDA\xC4\xBF\xB3\xC0\xD9\xCD\xBA";
  std::string shown;
  for (char c : box) shown.push_back(Cp437ToAscii(static_cast<std::uint8_t>(c)));
  EXPECT_EQ(shown, "+-+|++=|");
  EXPECT_EQ(Cp437ToAscii(24), '^');
  EXPECT_EQ(Cp437ToAscii(25), 'v');
  EXPECT_EQ(Cp437ToAscii(16), '>');
  EXPECT_EQ(Cp437ToAscii(17), '<');
  EXPECT_EQ(Cp437ToAscii(0x82), 'e');
}

}  // namespace
}  // namespace quillory
