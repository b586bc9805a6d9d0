// FillString, UpperCase, FindSubstring (SubstringSearch) and the length-limited strings.
#include "text/text.h"

#include <gtest/gtest.h>

#include <string>

namespace quillory {
namespace {

TEST(FillStringTest, CountCopiesOfTheCharacter) {
  EXPECT_EQ(FillString(' ', 0), "");
  EXPECT_EQ(FillString('\xC4', 53), std::string(53, '\xC4'));
  EXPECT_EQ(FillString('x', 255).size(), 255u);
  EXPECT_EQ(FillString('x', 256).size(), 255u);
  EXPECT_EQ(FillString(' ', -4), "");
}

TEST(UpperCaseTest, OnlyLettersAToZChange) {
  EXPECT_EQ(UpperCase("Line 1: abc-XYZ"), "LINE 1: ABC-XYZ");
  // The neighbours of a..z and every code from 128 up stay as they are.
  std::string others = "`{@[";
  for (int c = 128; c < 256; ++c) others.push_back(static_cast<char>(c));
  EXPECT_EQ(UpperCase(others), others);
  EXPECT_EQ(UpperCase("az"), "AZ");
}

TEST(UpperCaseTest, EveryCodeAtEveryPositionOfALongText) {
  // Long texts are upper-cased several characters at a time: each of the 256 codes must come
  // out right wherever it stands, next to any neighbour.
  std::string text;
  for (int round = 0; round < 9; ++round) {
    for (int c = 0; c < 256; ++c) text.push_back(static_cast<char>((c * 7 + round) % 256));
  }
  const std::string upper = UpperCase(text);
  ASSERT_EQ(upper.size(), text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const unsigned char expected = (c >= 'a' && c <= 'z') ? c - 32 : c;
    ASSERT_EQ(static_cast<unsigned char>(upper[i]), expected) << "code " << int(c) << " at " << i;
  }
}

// FindSubstring(pattern, text), through a search built for the one text.
int FindOnce(std::string_view pattern, std::string_view text) {
  return SubstringSearch(pattern).Find(text);
}

// The same by std::string_view::find, on pattern and text cut to 255 characters.
int PlainFind(std::string_view pattern, std::string_view text) {
  pattern = pattern.substr(0, 255);
  const std::size_t at =
      pattern.empty() ? std::string_view::npos : text.substr(0, 255).find(pattern);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

TEST(FindSubstringTest, Cases) {
  struct Case {
    const char* pattern;
    const char* text;
    int position;
  };
  const Case cases[] = {
      {"", "ABC", 0},        {"A", "", 0},           {"", "", 0},
      {"AB", "XAB", 2},      {"ABA", "ABABA", 1},    {"ABC", "AB", 0},
      {"ab", "AB", 0},       {"ABC", "ABC", 1},      {"YZ", "WXYZ", 3},
      {"AA", "BAAB", 2},     {"Q", "ABCQ", 4},       {"Q", "ABC", 0},
      {"Q", "QQQ", 1},       {"ABAB", "AABABAB", 2}, {"NEEDLE", "A NEEDLE IN A NEEDLE", 3},
      {"BCA", "ABCABCA", 2}, {"XBX", "XAXBXBX", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindOnce(c.pattern, c.text), c.position)
        << "'" << c.pattern << "' in '" << c.text << "'";
  }
}

// Every pattern of up to four letters over a small alphabet against every text of up to
// seven letters: the skip table's shifts must never step over the leftmost match.
TEST(FindSubstringTest, AgreesWithAPlainSearchOnAllShortStrings) {
  auto all_strings = [](std::size_t max_length) {
    std::vector<std::string> out{""};
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (out[i].size() == max_length) continue;
      for (char c : {'A', 'B', 'C'}) out.push_back(out[i] + c);
    }
    return out;
  };
  const auto patterns = all_strings(4);
  const auto texts = all_strings(7);
  int mismatches = 0;
  for (const std::string& pattern : patterns) {
    for (const std::string& text : texts) {
      const int expected = PlainFind(pattern, text);
      if (FindOnce(pattern, text) != expected && ++mismatches <= 10) {
        ADD_FAILURE() << "'" << pattern << "' in '" << text << "': got " << FindOnce(pattern, text)
                      << ", expected " << expected;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// One SubstringSearch, its table built once, used for text after text gives what a plain
// search gives for each text on its own, with text and pattern cut to 255 characters.
TEST(SubstringSearchTest, OneSearchOverManyTextsAgreesWithAPlainSearch) {
  std::vector<std::string> texts{"", std::string(253, '.') + "ABCD", "\x01\xFF\x80\xC4\xC4"};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (texts[i].size() < 6) {
      for (char c : {'A', 'B', 'C', '\xC4'}) texts.push_back(texts[i] + c);
    }
  }
  const std::string patterns[] = {"",
                                  "A",
                                  "B",
                                  "\xC4",
                                  "AB",
                                  "BA",
                                  "AA",
                                  "CD",
                                  "ABA",
                                  "ABCA",
                                  "\xC4\xC4",
                                  "\xFF\x80",
                                  std::string(300, 'A')};
  for (const std::string& pattern : patterns) {
    const SubstringSearch search(pattern);
    for (const std::string& text : texts) {
      ASSERT_EQ(search.Find(text), PlainFind(pattern, text))
          << "'" << pattern << "' in '" << text << "'";
    }
  }
}

// FindIn searches texts of any length, and the separator is a code the pattern lacks.
TEST(SubstringSearchTest, FindInHasNoLengthLimitAndSeparatorIsNotInThePattern) {
  const std::string text = std::string(1000, '.') + "NEEDLE";
  EXPECT_EQ(SubstringSearch("NEEDLE").FindIn(text), 1000u);
  EXPECT_EQ(SubstringSearch("E").FindIn(text), 1001u);
  EXPECT_EQ(SubstringSearch("NEEDLES").FindIn(text), std::string_view::npos);
  EXPECT_EQ(SubstringSearch("").FindIn(text), std::string_view::npos);

  std::string every_but_one;
  for (int c = 0; c < 255; ++c) {
    if (c != 200) every_but_one.push_back(static_cast<char>(c));
  }
  for (const std::string& pattern : {std::string("AB"), std::string("\r\x0E"), every_but_one}) {
    const char separator = SubstringSearch(pattern).Separator();
    EXPECT_EQ(pattern.find(separator), std::string::npos)
        << int{static_cast<unsigned char>(separator)};
  }
  EXPECT_EQ(SubstringSearch(every_but_one).Separator(), static_cast<char>(200));
}

TEST(FindSubstringTest, ComparesAllEightBitCodesExactly) {
  const std::string text = "\x01\xFF\x80\xC4\xC4";
  EXPECT_EQ(FindOnce("\xC4\xC4", text), 4);
  EXPECT_EQ(FindOnce("\xFF\x80", text), 2);
  EXPECT_EQ(FindOnce("\xFF\x81", text), 0);
}

TEST(FindSubstringTest, TextsAreCutTo255Characters) {
  const std::string text = std::string(253, '.') + "ABCD";  // "AB" ends at 255, "CD" after it
  EXPECT_EQ(FindOnce("AB", text), 254);
  EXPECT_EQ(FindOnce("CD", text), 0);
  EXPECT_EQ(FindOnce("B", text), 255);
}

TEST(BoundedStringTest, AssignmentsAndAppendsAreCutToTheMaximum) {
  BoundedString<5> s("abcdefgh");
  EXPECT_EQ(s, "abcde");
  s = "xy";
  s.append("1234");
  EXPECT_EQ(s, "xy123");
  s.push_back('!');
  EXPECT_EQ(s, "xy123");

  LineString line(std::string(100, 'x'));
  EXPECT_EQ(line.size(), 80u);
  TitleString title(std::string(41, 't'));
  EXPECT_EQ(title.size(), 40u);
}

TEST(BoundedStringTest, InsertDropsTheCharacterWhenFullAndEraseClosesTheGap) {
  BoundedString<4> s("abc");
  s.insert(1, 'X');
  EXPECT_EQ(s, "aXbc");
  s.insert(0, 'Y');  // full: dropped
  EXPECT_EQ(s, "aXbc");
  s.erase(1);
  EXPECT_EQ(s, "abc");
  s.erase(3);  // past the end: nothing
  EXPECT_EQ(s, "abc");
  s.insert(3, 'd');  // at the end appends
  EXPECT_EQ(s, "abcd");
  EXPECT_EQ(s[3], 'd');
}

}  // namespace
}  // namespace quillory
