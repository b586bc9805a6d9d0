#include "tools/builder/sections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/builder/text_lines.h"

namespace quillory::builder {
namespace {

// A made-up text, each with words of its own so that no two say the same.
Candidate Text(const std::string& file, int position, std::vector<std::string> lines) {
  Candidate c;
  c.file = file;
  c.position = position;
  c.lines = std::move(lines);
  c.key = NearDuplicateKey(c.lines);
  c.stored = 3;
  for (const std::string& l : c.lines) c.stored += l.size() + 2;
  c.hash = TextHash(c.key);
  c.definition = IsDefinition(c.lines);
  if (c.definition) c.head_word = HeadWord(c.lines[0]);
  return c;
}

std::string Word(int n) {
  std::string w;
  for (int k = 0; k < 4; ++k, n /= 26) w += static_cast<char>('a' + n % 26);
  return w;
}

// Texts enough for every section, with some to spare (`love` love texts, where section 4
// takes 151): themed ones scored for their theme, definitions and one-liners.
std::vector<Candidate> Pool(int love = 200) {
  std::vector<Candidate> pool;
  int n = 0;
  auto add = [&](const std::string& file, int count, int theme) {
    for (int i = 0; i < count; ++i, ++n) {
      Candidate c = Text(file, i + 1, {"Saying " + Word(n) + " is short."});
      if (theme >= 0) c.theme_score[theme] = 3;
      pool.push_back(std::move(c));
    }
  };
  add("marriage", 320, kMarriage);
  add("love", love, kLove);
  add("men-women", 320, kMenWomen);
  for (int i = 0; i < 400; ++i, ++n) {
    pool.push_back(Text("definitions", i + 1, {Word(n) + ", n.:", "\tA thing " + Word(n) + "."}));
  }
  add("fortunes", 5200, -1);
  return pool;
}

OwnTexts Own() {
  OwnTexts own;
  for (const OwnSection& s : kOwnSections) {
    for (int i = 0; i < kSectionSizes[s.section - 1]; ++i) {
      own[s.section].push_back(Text(std::string(s.file), i + 1, {"Mine " + Word(i) + "."}));
    }
  }
  return own;
}

// The section each text went to, by file:position.
std::map<std::string, int> Placed(const Selection& selection) {
  std::map<std::string, int> placed;
  for (int s = 1; s <= kSectionCount; ++s) {
    for (const Candidate* c : selection.sections[s]) {
      placed[c->file + ":" + std::to_string(c->position)] = s;
    }
  }
  return placed;
}

TEST(Select, FillsEverySectionAndTheOwnOnesInFileOrder) {
  std::vector<Candidate> pool = Pool();
  const OwnTexts own = Own();
  const Selection selection = Select(pool, own, {});
  for (int s = 1; s <= kSectionCount; ++s) {
    EXPECT_EQ(selection.sections[s].size(), static_cast<std::size_t>(kSectionSizes[s - 1]))
        << "section " << s;
  }
  for (const OwnSection& s : kOwnSections) {
    for (std::size_t i = 0; i < own[s.section].size(); ++i) {
      EXPECT_EQ(selection.sections[s.section][i], &own[s.section][i]) << s.file;
    }
  }
  for (const Candidate* c : selection.sections[6]) EXPECT_EQ(c->file, "marriage");
  for (const Candidate* c : selection.sections[10]) EXPECT_EQ(c->file, "definitions");
  EXPECT_EQ(selection.pools[6].candidates, 320);
  EXPECT_EQ(selection.pools[6].spare, 320 - 276);
}

TEST(Select, AppliesDecisionsBeforeTheRules) {
  std::vector<Candidate> pool = Pool();
  const OwnTexts own = Own();
  std::vector<Candidate> rules_pool = Pool();
  const std::map<std::string, int> by_rules = Placed(Select(rules_pool, own, {}));
  // A love text the rules take, dropped; a one-liner the rules leave to section 1 (or
  // out), kept for Love; a one-liner kept for the dictionary, which takes definitions only;
  // a decision for a text that is not there.
  const Candidate& taken_love = *std::find_if(pool.begin(), pool.end(), [&](const Candidate& c) {
    return c.file == "love" && by_rules.count("love:" + std::to_string(c.position)) &&
           by_rules.at("love:" + std::to_string(c.position)) == 4;
  });
  const Candidate& one_liner = pool.back();
  const Candidate& not_a_definition = pool[pool.size() - 2];
  const Decisions decisions = {
      {DecisionKey(taken_love.key), {false, 4, 0}},
      {DecisionKey(one_liner.key), {true, 4, -1}},
      {DecisionKey(not_a_definition.key), {true, 10, -1}},
      {"0123456789abcdef", {true, 8, -1}},
  };
  const Selection selection = Select(pool, own, decisions);
  const std::map<std::string, int> placed = Placed(selection);
  const std::string dropped = "love:" + std::to_string(taken_love.position);
  EXPECT_FALSE(placed.count(dropped));
  EXPECT_EQ(selection.sections[4].front(), &one_liner);  // at the head of its pool
  EXPECT_FALSE(
      placed.count(not_a_definition.file + ":" + std::to_string(not_a_definition.position)));
  EXPECT_EQ(selection.sections[4].size(), 151u);
  const DecisionFigures& love = selection.decided[4];
  EXPECT_EQ(love.met, 2);
  EXPECT_EQ(love.kept, 1);
  EXPECT_EQ(love.by_rules, 150);
  EXPECT_EQ(love.dropped[0], 1);  // off-theme
  EXPECT_EQ(love.dropped_rules_took, 1);
  EXPECT_EQ(love.kept_rules_passed, 1);
  EXPECT_EQ(selection.decided[10].met, 1);
  EXPECT_EQ(selection.decided[10].kept, 0);
  EXPECT_EQ(selection.decided[8].unmatched, 1);
}

// The build compares its choice with what the rules alone would take; where the rules
// alone fall short of a section, the texts kept for it still fill it.
TEST(Select, KeptTextsFillASectionTheRulesAloneCannot) {
  std::vector<Candidate> pool = Pool(150);
  const Candidate& one_liner = pool.back();
  const Decisions decisions = {{DecisionKey(one_liner.key), {true, 4, -1}}};
  const Selection selection = Select(pool, Own(), decisions);
  ASSERT_EQ(selection.sections[4].size(), 151u);
  EXPECT_EQ(selection.sections[4].front(), &one_liner);
  EXPECT_EQ(selection.decided[4].kept_rules_passed, 1);
  EXPECT_EQ(selection.decided[4].by_rules, 150);
}

TEST(MakeReviewLists, ThePicksAndAboutFortyPercentMoreEachTextOnce) {
  std::vector<Candidate> pool = Pool();
  const ReviewLists lists = MakeReviewLists(pool);
  std::vector<Candidate> rules_pool = Pool();
  const Selection selection = Select(rules_pool, Own(), {});
  std::set<std::string> seen;
  for (int s : kFortuneSectionOrder) {
    const std::size_t count = static_cast<std::size_t>(kSectionSizes[s - 1]);
    ASSERT_GE(lists[s].size(), count) << "section " << s;
    EXPECT_LE(lists[s].size(), count + (count * 2 + 4) / 5) << "section " << s;
    // The first section's picks come first, as the selection makes them; the later sections
    // choose among what the earlier lists leave.
    if (s == kFortuneSectionOrder[0]) {
      for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(lists[s][i]->key, selection.sections[s][i]->key) << i;
      }
    }
    for (const Candidate* c : lists[s]) EXPECT_TRUE(seen.insert(c->key).second) << c->key;
  }
  // Where the pool allows, the margin is the full 40%.
  EXPECT_EQ(lists[1].size(), 2930u + 1172u);
  EXPECT_TRUE(std::none_of(pool.begin(), pool.end(), [](const Candidate& c) { return c.taken; }));
}

}  // namespace
}  // namespace quillory::builder
