/*
 * Tests the reader of Quillory's own text files and the search for texts among them that are
 * borrowed. ReadOwnFile gets a stream, a file name and the number of texts the section needs, and
 * answers with the texts or with an error and no texts. Each text it returns carries a key and
 * word 3-grams, which FirstBorrowedText needs to hold it against the fortune texts and the other
 * own texts. String streams stand in for files, so the names serve just for messages and sources.
 */
#include "tools/builder/own_texts.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace quillory::builder {
namespace {

using Lines = std::vector<std::string>;

OwnFileRead Read(const std::string& content, std::size_t count) {
  std::istringstream in(content);
  return ReadOwnFile(in, "texts/own-love", count);
}

// The '%' after the last text closes it and opens no third one, so the count of 2 is met. Empty
// lines around a text and blanks at line ends go.
TEST(ReadOwnFile, KeepsEachTextLineForLine) {
  const OwnFileRead read = Read(
      "\nLove late in life has less hurry  \nand more handrails.\n\n%\n"
      "    An indented line stays indented.\n%\n",
      2);
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.texts.size(), 2u);
  EXPECT_EQ(read.texts[0].lines,
            (Lines{"Love late in life has less hurry", "and more handrails."}));
  EXPECT_EQ(read.texts[1].lines, (Lines{"    An indented line stays indented."}));
  EXPECT_EQ(read.texts[1].file, "texts/own-love");
  EXPECT_EQ(read.texts[1].position, 2);
  EXPECT_EQ(read.texts[0].key, NearDuplicateKey(read.texts[0].lines));
  EXPECT_FALSE(read.texts[0].trigrams.empty());
}

TEST(ReadOwnFile, NamesTheFileAndTheTextThatBreaksALimit) {
  struct Case {
    std::string content;
    std::size_t count;
    const char* error;
  };
  // 69 columns and 16 lines are each one past the limit, so an off-by-one in either check shows.
  const std::string wide(69, 'x');
  std::string long_text;
  for (int i = 0; i < 16; ++i) long_text += "A line.\n";
  // An empty text between two marks still counts as one of the three, so it is named as empty and
  // not as a wrong count. Characters are reported as unsigned bytes: 195 is 0xC3, the first of the
  // two that make up the accented letter.
  const Case cases[] = {
      {"One.\n%\nTwo.\n", 3, "texts/own-love holds 2 texts, but its section needs 3"},
      {"One.\n%\nTwo.\n%\nThree.\n", 2, "texts/own-love holds 3 texts, but its section needs 2"},
      {"One.\n%\n" + wide + "\n", 2, "texts/own-love text 2 line 1 has 69 columns, more than 68"},
      {long_text, 1, "texts/own-love text 1 has 16 lines, more than the 15 a page holds"},
      {"One.\n%\n%\nThree.\n", 3, "texts/own-love text 2 is empty"},
      {"A\ttab.\n", 1,
       "texts/own-love text 1 line 1 holds the character code 9, not plain printable ASCII "
       "other than '}' and '~'"},
      {"Fine.\n%\nA ~ mark.\n", 2,
       "texts/own-love text 2 line 1 holds the character code 126, not plain printable ASCII "
       "other than '}' and '~'"},
      {"caf\xc3\xa9\n", 1,
       "texts/own-love text 1 line 1 holds the character code 195, not plain printable ASCII "
       "other than '}' and '~'"},
  };
  for (const Case& c : cases) {
    const OwnFileRead read = Read(c.content, c.count);
    EXPECT_EQ(read.error, c.error) << c.content;
    // Good texts before the faulty one are withheld too.
    EXPECT_TRUE(read.texts.empty()) << c.content;
  }
}

TEST(FirstBorrowedText, FindsAFortuneTextOrATextTwice) {
  const std::vector<RawText> fortune = {
      {"love",
       7,
       {"Love is the triumph of imagination over intelligence.", "\t\t-- H. L. Mencken"}},
      {"work", 2, {"Hard work never killed anybody, but why take a chance?"}},
  };
  // Each text passes through ReadOwnFile as a file of its own, which gives it its key and 3-grams.
  auto own_with = [](std::vector<Lines> texts) {
    OwnTexts own;
    int position = 0;
    for (Lines& lines : texts) {
      std::ostringstream file;
      for (const std::string& l : lines) file << l << '\n';
      const OwnFileRead read = [&] {
        std::istringstream in(file.str());
        return ReadOwnFile(in, "texts/own-gems", 1);
      }();
      own[9].push_back(read.texts.at(0));
      // A file of one text numbers it 1, so the place in the section is set afterwards.
      own[9].back().position = ++position;
    }
    return own;
  };
  struct Case {
    std::vector<Lines> texts;
    const char* borrowed;
  };
  // In the last case nine words give 7 3-grams and ten give 8, with 7 shared: 7/8 is over half,
  // and the later text is the one reported.
  const Case cases[] = {
      {{{"The kettle boils sooner for a watched pot than they say."},
        {"My plants have learnt to live on good intentions."}},
       ""},
      {{{"LOVE is the triumph of imagination over intelligence!"}},
       "texts/own-gems text 1 says the same as love text 7"},
      {{{"Hard work never killed anybody, but why take a chance, I say?"}},
       "texts/own-gems text 1 shares half or more of its word 3-grams with work text 2"},
      {{{"My plants have learnt to live on good intentions."},
        {"My plants have learnt to live on good intentions alone."}},
       "texts/own-gems text 2 shares half or more of its word 3-grams with texts/own-gems text "
       "1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstBorrowedText(own_with(c.texts), fortune), c.borrowed) << c.texts[0][0];
  }
}

}  // namespace
}  // namespace quillory::builder
