// The Dictionary: the shortest encoding of a run of text, and the strings worth a code.
#include "tools/builder/dictionary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quillory::builder {
namespace {

TEST(EncodeRun, TakesTheShortestParse) {
  // Greedy would take "abc" and then spell out "de"; "ab" + "cde" is one byte shorter.
  const CodeTable codes = MakeCodeTable({"abc", "ab", "cde"});
  std::vector<std::uint8_t> out;
  EncodeRun("abcde", codes, out);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{128, 129}));
  out.clear();
  EncodeRun("xyz", codes, out);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{'x', 'y', 'z'}));
}

TEST(EncodeRun, AFiveCharacterStringIsOneCode) {
  // The longest a Dictionary record holds; its shorter beginnings would take two codes.
  const CodeTable codes = MakeCodeTable({"th", "the", "the q", "uick"});
  std::vector<std::uint8_t> out;
  EncodeRun("the quick", codes, out);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{kDictionaryFirstCode + 2, kDictionaryFirstCode + 3}));
  const std::vector<std::uint8_t> block = DictionaryBlock({"the q"});
  EXPECT_EQ(block[0], 5);
  EXPECT_EQ(std::string(block.begin() + 1, block.begin() + 6), "the q");
}

TEST(ChooseDictionary, FindsTheStringsThatPay) {
  // Runs of words from a made-up vocabulary of 3000, in a pseudo-random order.
  const std::string consonants = "bcdfghklmnprstv";
  const std::string vowels = "aeiou";
  std::uint32_t seed = 12345;
  auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 16; };
  std::vector<std::string> vocabulary;
  while (vocabulary.size() < 3000) {
    std::string word;
    for (std::uint32_t k = 0, n = 2 + next() % 3; k < n; ++k) {
      word += consonants[next() % consonants.size()];
      word += vowels[next() % vowels.size()];
    }
    vocabulary.push_back(word);
  }
  Segments segments;
  std::string text;
  int runs = 0;
  for (int i = 0; i < 4000; ++i, ++runs) {
    for (int w = 0; w < 6; ++w) text += vocabulary[next() % vocabulary.size()] + ' ';
    text += '\0';
  }
  segments.bytes.assign(text.begin(), text.end());
  const std::vector<std::string> dictionary = ChooseDictionary(segments);
  ASSERT_EQ(dictionary.size(), 128u);
  for (const std::string& s : dictionary) {
    EXPECT_GE(s.size(), 2u);
    EXPECT_LE(s.size(), 5u);
  }
  const long plain = static_cast<long>(text.size()) - runs;
  EXPECT_LT(EncodedSize(segments, dictionary), plain * 7 / 10);
}

}  // namespace
}  // namespace quillory::builder
