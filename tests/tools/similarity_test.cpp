/*
 * Tests how alike two texts are by the runs of three words they share. WordTrigrams turns words
 * into a set of 64-bit values, Jaccard divides the shared values by the distinct ones of both
 * sets, and TrigramIndex returns the ids of added texts that reach a threshold.
 */
#include "tools/builder/similarity.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace quillory::builder {
namespace {

std::vector<std::uint64_t> Grams(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return WordTrigrams(words);
}

TEST(WordTrigrams, JaccardOfTheirSets) {
  EXPECT_TRUE(Grams("two words").empty());
  EXPECT_EQ(Grams("a b c a b c").size(), 3u);  // "a b c", "b c a", "c a b"
  EXPECT_DOUBLE_EQ(Jaccard(Grams("a b c d"), Grams("a b c d")), 1.0);
  EXPECT_DOUBLE_EQ(Jaccard(Grams("a b c d"), Grams("a b c e")), 1.0 / 3);  // {abc} of 3
  // Two empty sets count as unlike, not as 0/0.
  EXPECT_DOUBLE_EQ(Jaccard(Grams("a b"), Grams("c d")), 0.0);
}

TEST(TrigramIndex, FindsTheTextsAtTheThreshold) {
  TrigramIndex index;
  // Ids are the caller's own and need not be in order.
  index.Add(4, Grams("marriage is the only war in which you sleep with the enemy"));
  index.Add(9, Grams("the only war you sleep with is the cold war"));
  index.Add(2, Grams("a b c d e"));
  // One word changed out of twelve: 7 of the 10 3-grams stay, Jaccard 7/13.
  EXPECT_EQ(index.Similar(Grams("marriage is the only war in which we sleep with the enemy"), 0.5),
            (std::vector<std::size_t>{4}));
  // Exactly 0.5 is enough: the threshold is inclusive.
  EXPECT_EQ(index.Similar(Grams("a b c d x"), 0.5), (std::vector<std::size_t>{2}));  // 2/4
  EXPECT_TRUE(index.Similar(Grams("a b c x y"), 0.5).empty());                       // 1/5
  EXPECT_TRUE(index.Similar(Grams("nothing like any of them at all"), 0.5).empty());
}

}  // namespace
}  // namespace quillory::builder
