// The cookie reader, the Dictionary and encoding, and the encoded collection checked by
// decoding it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "corpus/corpus.h"
#include "tools/builder/cookie_reader.h"
#include "tools/builder/dictionary.h"
#include "tools/builder/volumes.h"

namespace quillory::builder {
namespace {

// Two % lines in a row enclose an empty text, which keeps its place: "Third" is at index 2 with
// position 3, counted from 1. A % followed by spaces still splits, and the last text needs no %
// after it.
TEST(ReadCookies, SplitsAtPercentLines) {
  std::istringstream in("First text\nsecond line\n%\n%\nThird\n%  \nFourth\n");
  const std::vector<RawText> texts = ReadCookies(in, "work");
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0].lines, (std::vector<std::string>{"First text", "second line"}));
  EXPECT_TRUE(texts[1].lines.empty());
  EXPECT_EQ(texts[2].position, 3);
  EXPECT_EQ(texts[3].lines, (std::vector<std::string>{"Fourth"}));
  EXPECT_EQ(texts[3].file, "work");
}

TEST(ListCookieFiles, PlainFilesWithoutDrawings) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quillory_cookies";
  // Clears what an interrupted run may have left, since a stray file would show up in the list.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "sub");
  for (const char* name : {"work", "love", "love.dat", "ascii-art", "art"}) {
    std::ofstream(dir / name) << "x\n";
  }
  std::filesystem::create_symlink(dir / "work", dir / "work.u8");
  // The names were created in another order, so this also checks the sorting. The subfolder,
  // love.dat, ascii-art and the link to work are all left out, while plain "art" stays.
  EXPECT_EQ(ListCookieFiles(dir), (std::vector<std::string>{"art", "love", "work"}));
  std::filesystem::remove_all(dir);
}

TEST(EncodeRun, TakesTheShortestParse) {
  // Greedy would take "abc" and then spell out "de"; "ab" + "cde" is one byte shorter.
  const CodeTable codes = MakeCodeTable({"abc", "ab", "cde"});
  std::vector<std::uint8_t> out;
  EncodeRun("abcde", codes, out);
  // Codes follow the order of the list, so "ab" is 128 and "cde" is 129.
  EXPECT_EQ(out, (std::vector<std::uint8_t>{128, 129}));
  out.clear();
  // No string of the table matches here, so each letter stands for itself.
  EncodeRun("xyz", codes, out);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{'x', 'y', 'z'}));
}

TEST(ChooseDictionary, FindsTheStringsThatPay) {
  // Runs of words from a made-up vocabulary of 3000, in a pseudo-random order.
  const std::string consonants = "bcdfghklmnprstv";
  const std::string vowels = "aeiou";
  std::uint32_t seed = 12345;
  // Unsigned arithmetic wraps at 32 bits, and the fixed seed gives the same text on every run. The
  // shift keeps the upper 16 bits, as the low bits of such a generator repeat after short periods.
  auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 16; };
  std::vector<std::string> vocabulary;
  while (vocabulary.size() < 3000) {
    std::string word;
    // Two to four pairs of consonant and vowel, so words of 4 to 8 letters.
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
    // A zero byte ends each run of six words.
    text += '\0';
  }
  segments.bytes.assign(text.begin(), text.end());
  const std::vector<std::string> dictionary = ChooseDictionary(segments);
  ASSERT_EQ(dictionary.size(), 128u);
  for (const std::string& s : dictionary) {
    EXPECT_GE(s.size(), 2u);
    EXPECT_LE(s.size(), 5u);
  }
  // The zero bytes, one for each run, are not text and are taken off before the sizes are
  // compared.
  const long plain = static_cast<long>(text.size()) - runs;
  EXPECT_LT(EncodedSize(segments, dictionary), plain * 7 / 10);
}

TEST(EncodeCollection, EveryEntryOpensWithAnEmptyLineAndDecodes) {
  // Ten entries, each a section of its own: four in Volume 1, one in each other Volume.
  std::vector<std::vector<std::string>> texts;
  for (int i = 0; i < 10; ++i) texts.push_back({"Entry " + std::to_string(i), "\tthe end"});
  std::vector<StoredEntry> entries;
  // Each entry points at its element of texts, so the loop must take a reference, and texts must
  // be complete before this and outlive entries.
  for (const auto& t : texts) entries.push_back({&t, true});
  std::vector<std::string> dictionary;
  for (int i = 0; i < kDictionaryCodes; ++i) {
    // Gives two-letter strings that never repeat: 0 is "Aa", 25 is "Za" and 26 is "Ab". The first
    // letter is made a string because adding two chars would give a number.
    dictionary.push_back(std::string(1, static_cast<char>('A' + i % 26)) +
                         static_cast<char>('a' + i / 26));
  }
  const Collection collection = EncodeCollection(entries, {4, 1, 1, 1, 1, 1, 1}, dictionary);
  std::array<int, kSectionCount + 1> table{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  Verify(collection, table);  // fails the process if anything is off
  for (const Volume& volume : collection.volumes) {
    // Stops the test before the lines below index into a text that is too short.
    ASSERT_GE(volume.text.size(), 3u);
    EXPECT_EQ(volume.text[0], '\r');
    EXPECT_EQ(volume.text[1], '\n');
    EXPECT_EQ(volume.text[2], kSectionMark);
    EXPECT_EQ(volume.text.back(), kTerminator);
  }
  EXPECT_EQ(Padded(collection.volumes[1].text).size() % 16, 0u);
}

TEST(WriteIfChanged, RewritesOnlyNewContent) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "quillory_write_if_changed.txt";
  // A leftover file that already held "one" would make the first call return false.
  std::filesystem::remove(path);
  EXPECT_TRUE(WriteIfChanged(path, "one"));
  const auto stamp = std::filesystem::last_write_time(path);
  EXPECT_FALSE(WriteIfChanged(path, "one"));
  // The unchanged time shows that the second call left the file alone, beyond what its return
  // value says.
  EXPECT_EQ(std::filesystem::last_write_time(path), stamp);
  EXPECT_TRUE(WriteIfChanged(path, "two"));
  std::ifstream in(path);
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "two");
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace quillory::builder
