// The book: its files read and checked against the page's limits, and the indentation the
// collection stores for their lines.
#include "tools/builder/book.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace quillory::builder {
namespace {

using Lines = std::vector<std::string>;

// The text comes from memory, so "texts/04-love" serves here only as the name that opens each
// error message; count is the number of texts the section needs.
BookFileRead Read(const std::string& content, std::size_t count) {
  std::istringstream in(content);
  return ReadBookFile(in, "texts/04-love", count);
}

TEST(ReadBookFile, KeepsEachTextLineForLineWithTheLineItStartsOn) {
  const BookFileRead read = Read(
      "\nLove late in life has less hurry  \nand more handrails.\n\n%\n"
      "    An indented line stays indented.\n\n        So does this one.\n%\n",
      2);
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.texts.size(), 2u);
  EXPECT_EQ(read.texts[0].lines,
            (Lines{"Love late in life has less hurry", "and more handrails."}));
  EXPECT_EQ(read.texts[0].line, 2);
  EXPECT_EQ(read.texts[1].lines,
            (Lines{"    An indented line stays indented.", "", "        So does this one."}));
  EXPECT_EQ(read.texts[1].line, 6);
}

TEST(ReadBookFile, TakesTextsUpToTheLimitsAndNamesTheLineThatBreaksOne) {
  const std::string columns_68(68, 'x');
  auto lines = [](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "A line.\n";
    return text;
  };
  struct Case {
    std::string content;
    std::size_t count;
    const char* error;
  };
  const Case cases[] = {
      {lines(15) + "%\n" + columns_68 + "\n", 2, ""},
      {"One.\n%\n" + columns_68 + "x\n", 2,
       "texts/04-love:3: text 2 line 1 has 69 columns, more than 68"},
      {"One.\n%\n" + lines(16), 2,
       "texts/04-love:3: text 2 has 16 lines, more than the 15 a page holds"},
      {"One.\n%\nTwo.\n", 3, "texts/04-love holds 2 texts, but its section needs 3"},
      {"One.\n%\nTwo.\n%\nThree.\n", 2, "texts/04-love holds 3 texts, but its section needs 2"},
      {"One.\n%\n%\nThree.\n", 3, "texts/04-love:3: text 2 is empty"},
      {"One.\nA\ttab.\n", 1,
       "texts/04-love:2: text 1 line 2 holds the character code 9, not plain printable ASCII "
       "other than '}' and '~'"},
      {"Fine.\n%\n\nA ~ mark.\n", 2,
       "texts/04-love:4: text 2 line 1 holds the character code 126, not plain printable "
       "ASCII other than '}' and '~'"},
      {"A } brace.\n", 1,
       "texts/04-love:1: text 1 line 1 holds the character code 125, not plain printable "
       "ASCII other than '}' and '~'"},
      {"caf\xc3\xa9\n", 1,
       "texts/04-love:1: text 1 line 1 holds the character code 195, not plain printable "
       "ASCII other than '}' and '~'"},
  };
  for (const Case& c : cases) {
    const BookFileRead read = Read(c.content, c.count);
    EXPECT_EQ(read.error, c.error) << c.content;
    // A file with one bad text yields no texts at all, not the good ones before it.
    EXPECT_EQ(read.texts.empty(), *c.error != '\0') << c.content;
  }
}

// Thirteen spaces are 8 + 5, so one tab and five spaces; sixteen are two tabs, and seven are too
// few for one. Spaces after the first letter are left alone.
TEST(StoredLines, ATabForEachEightSpacesThatOpenALineThenTheSpacesLeftOver) {
  const Lines lines = {"Text.",
                       "       seven",
                       "        eight",
                       "",
                       "             thirteen",
                       "                sixteen",
                       "Inside        stays."};
  EXPECT_EQ(StoredLines(lines), (Lines{"Text.", "       seven", "\teight", "", "\t     thirteen",
                                       "\t\tsixteen", "Inside        stays."}));
}

}  // namespace
}  // namespace quillory::builder
