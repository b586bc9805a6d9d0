/*
 * Checks how a table of tab-separated verdicts on texts is read into a map by key. Each row is
 * parsed from a string in memory, and a good table gives an empty error and one decision for each
 * key. A bad row gives a message with its line number and leaves the map empty, so callers can
 * tell the two outcomes apart by the error.
 */
#include "tools/builder/decisions.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace quillory::builder {
namespace {

DecisionsRead Read(const std::string& content) {
  std::istringstream in(content);
  return ReadDecisions(in, "texts/decisions.tsv");
}

TEST(ReadDecisions, ReadsKeepsAndDropsAndSkipsComments) {
  // The header and the empty line are skipped, which leaves three decisions. The second row ends
  // in \r\n and still reads, and the last has an empty excerpt but keeps its fifth field through
  // the final tab.
  const DecisionsRead read = Read(
      "# key, verdict, section, reason, excerpt\n"
      "\n"
      "4b7e2bcb416f5ce3\tkeep\t6\t\tBigamy is having one spouse too many.\n"
      "aadff4144e9bd72e\tdrop\t10\tin-joke\tA good marriage would be\r\n"
      "f74ea451ed88dd9d\tdrop\t2\tbroken\t\n");
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.decisions.size(), 3u);
  const Decision& keep = read.decisions.at("4b7e2bcb416f5ce3");
  EXPECT_TRUE(keep.keep);
  EXPECT_EQ(keep.section, 6);
  // A kept text has no reason, shown as -1, so only the reason of a drop may index kDropReasons.
  EXPECT_EQ(keep.reason, -1);
  const Decision& drop = read.decisions.at("aadff4144e9bd72e");
  EXPECT_FALSE(drop.keep);
  EXPECT_EQ(drop.section, 10);
  EXPECT_EQ(kDropReasons[drop.reason], "in-joke");
  EXPECT_EQ(kDropReasons[read.decisions.at("f74ea451ed88dd9d").reason], "broken");
}

TEST(ReadDecisions, NamesTheLineThatDoesNotRead) {
  struct Case {
    const char* content;
    const char* error;
  };
  const Case cases[] = {
      {"# header\n4b7e2bcb416f5ce3\tkeep\t6\t\n",
       "texts/decisions.tsv line 2 has 4 fields, not the 5 of key, verdict, section, reason and "
       "excerpt"},
      {"4B7E2BCB416F5CE3\tkeep\t6\t\tx\n",
       "texts/decisions.tsv line 1 has the key \"4B7E2BCB416F5CE3\", not 16 hex digits"},
      {"4b7e2bcb416f5ce3\tmaybe\t6\t\tx\n",
       "texts/decisions.tsv line 1 has the verdict \"maybe\", not keep or drop"},
      {"4b7e2bcb416f5ce3\tkeep\t3\t\tx\n",
       "texts/decisions.tsv line 1 has the section \"3\", not 1, 2, 4, 6, 8 or 10"},
      {"4b7e2bcb416f5ce3\tkeep\t6\tchat\tx\n",
       "texts/decisions.tsv line 1 keeps the text but gives the reason \"chat\""},
      {"4b7e2bcb416f5ce3\tdrop\t6\tboring\tx\n",
       "texts/decisions.tsv line 1 drops the text for \"boring\", which is none of the reasons"},
      {"4b7e2bcb416f5ce3\tdrop\t6\t\tx\n",
       "texts/decisions.tsv line 1 drops the text for \"\", which is none of the reasons"},
      {"4b7e2bcb416f5ce3\tkeep\t6\t\tx\n4b7e2bcb416f5ce3\tdrop\t6\tchat\tx\n",
       "texts/decisions.tsv line 2 decides the key 4b7e2bcb416f5ce3 a second time"},
  };
  for (const Case& c : cases) {
    const DecisionsRead read = Read(c.content);
    EXPECT_EQ(read.error, c.error) << c.content;
    // In the last case the first row is good by itself, yet it is not returned either.
    EXPECT_TRUE(read.decisions.empty()) << c.content;
  }
}

}  // namespace
}  // namespace quillory::builder
