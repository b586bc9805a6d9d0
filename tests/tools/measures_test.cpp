#include "tools/builder/measures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillory::builder {
namespace {

// Each construction on a text that uses it and on one that only comes close.
TEST(CountFormulas, CountsEachConstructionOncePerText) {
  struct Case {
    std::vector<std::string> text;
    FormulaCounts expected;
  };
  const std::vector<Case> cases = {
      {{"We have been married forty years,", "and forty more would suit me."}, {.forty = 1}},
      {{"On our fortieth anniversary she forgot, and so did I."}, {.forty = 1}},
      {{"The fortnight in Wales was forty-ish in spirit."}, {.forty = 1}},
      {{"Fortunately nobody counted."}, {}},
      {{"She keeps the receipts, which is love in its own way."}, {.which_is = 1}},
      // The gloss that does not close the text is not the closing formula.
      {{"He kept the car, which is a mercy, and sold the boat. Then rain."}, {}},
      {{"Retirement is mostly finding the other slipper."}, {.mostly = 1}},
      {{"I wrote it after I gave up", "and before I went home."}, {.after_before = 1}},
      {{"After dinner I wash up. Before bed I lock up."}, {}},
      {{"A woman can pack for a fortnight in one small case. A man packs", "for a weekend."},
       {.two_part = 1}},
      {{"Boys show off by climbing things. Girls show off by not watching."}, {.two_part = 1}},
      // The same opening twice is a list, not a contrast.
      {{"I like tea in the morning. I like tea at night."}, {}},
      {{"My wife reads the map. I drive the car."}, {}},
      {{"Forty years on, a marriage is mostly logistics, which is fine."},
       {.forty = 1, .which_is = 1, .mostly = 1}},
      {{"  We have been married forty years.", "                -- Ambrose Fortyish"},
       {.forty = 1}},
  };
  for (const Case& c : cases) {
    const FormulaCounts got = CountFormulas({c.text});
    EXPECT_EQ(got.forty, c.expected.forty) << c.text[0];
    EXPECT_EQ(got.which_is, c.expected.which_is) << c.text[0];
    EXPECT_EQ(got.mostly, c.expected.mostly) << c.text[0];
    EXPECT_EQ(got.after_before, c.expected.after_before) << c.text[0];
    EXPECT_EQ(got.two_part, c.expected.two_part) << c.text[0];
  }
}

TEST(FrequentOpenings, MostFrequentFirstOnlyWhereTextsShareThem) {
  const std::vector<Lines> texts = {{"My wife, who knows."},
                                    {"My wife laughs."},
                                    {"\"My son phoned.\""},
                                    {"The dog."},
                                    {"The dog barked twice."},
                                    {"The dog again."},
                                    {"Alone."}};
  using Openings = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(FrequentOpenings(texts, 1, 5), (Openings{{"my", 3}, {"the", 3}}));
  EXPECT_EQ(FrequentOpenings(texts, 2, 5), (Openings{{"the dog", 3}, {"my wife", 2}}));
  EXPECT_EQ(FrequentOpenings(texts, 2, 1), (Openings{{"the dog", 3}}));
}

TEST(ContentWords, DropsCommonWordsShortWordsPluralsAndAttributions) {
  EXPECT_EQ(ContentWords({"The cats told stories of the glass, and it is so.",
                          "                -- Mark Twain"}),
            (std::vector<std::string>{"cat", "glass", "story", "told"}));
}

// One saying told twice is found however its words are arranged; texts that share only
// words every text has are not, nor two that share no more than two words, however rare.
TEST(SamePointPairs, FindsTextsSharingWeightyWordsOnly) {
  std::vector<Lines> texts = {
      {"The meek shall inherit the earth, but not its mineral rights."},  // 0
      {"Let the meek inherit the earth, my man."},                        // 1
      {"A man in love is a man who has lost his way home."},              // 2
      {"A woman in love is a woman who knows the way home."},             // 3
      {"Radioactive cats have eighteen half-lives."},                     // 4
      {"A radioactive cat has 18 half-lives."},                           // 5
      {"Cats and dogs and rain."},                                        // 6
      {"Quokkas photobomb."},                                             // 7
      {"A quokka will photobomb anything, tourists say."},                // 8
  };
  // Many texts about men, women, love and homes, each with a word of its own, make those
  // words weigh little.
  for (char c = 'a'; c <= 'z'; ++c) {
    texts.push_back({std::string("Every man and woman in love finds the way home to zz") + c});
  }
  const std::vector<ContentPair> pairs = SamePointPairs(texts, kSamePointScore);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].first, 4u);
  EXPECT_EQ(pairs[0].second, 5u);
  EXPECT_EQ(pairs[0].shared, 3);  // radioactive, cat, half-lives as "halflive"
  EXPECT_DOUBLE_EQ(pairs[0].score, 1.0);
  EXPECT_EQ(pairs[1].first, 0u);
  EXPECT_EQ(pairs[1].second, 1u);
  EXPECT_LT(pairs[1].score, 1.0);
  EXPECT_GE(pairs[1].score, kSamePointScore);
}

}  // namespace
}  // namespace quillory::builder
