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

// The file:position of each proposal, in order.
std::vector<std::string> Sources(const std::vector<const Candidate*>& proposals) {
  std::vector<std::string> sources;
  for (const Candidate* c : proposals)
    sources.push_back(c->file + ":" + std::to_string(c->position));
  return sources;
}

TEST(Proposals, RankTheSectionsPoolWithoutTakenOrDroppedTexts) {
  std::vector<Candidate> pool = Pool();
  // Two love texts the book holds, one a reader dropped, one kept for Love from the
  // assorted files, one kept for Marriage: Love proposes the kept one first and none of the
  // others.
  const auto love = [&](int position) -> Candidate& {
    return *std::find_if(pool.begin(), pool.end(), [&](const Candidate& c) {
      return c.file == "love" && c.position == position;
    });
  };
  love(1).taken = true;
  love(2).taken = true;
  Candidate& one_liner = pool.back();
  const Decisions decisions = {
      {DecisionKey(love(3).key), {false, 4, 0}},
      {DecisionKey(one_liner.key), {true, 4, -1}},
      {DecisionKey(love(4).key), {true, 6, -1}},
  };
  const std::vector<const Candidate*> proposals = Proposals(pool, decisions, 4);
  ASSERT_EQ(proposals.size(), 200u - 4u + 1u);
  EXPECT_EQ(proposals.front(), &one_liner);
  const std::vector<std::string> sources = Sources(proposals);
  for (const char* left_out : {"love:1", "love:2", "love:3", "love:4"}) {
    EXPECT_EQ(std::count(sources.begin(), sources.end(), left_out), 0) << left_out;
  }
  EXPECT_TRUE(std::all_of(proposals.begin() + 1, proposals.end(),
                          [](const Candidate* c) { return c->file == "love"; }));
  // The same pool ranks the same way every time.
  EXPECT_EQ(Sources(Proposals(pool, decisions, 4)), sources);
}

TEST(Proposals, ThemedTextsRankByTheirThemeAndLength) {
  std::vector<Candidate> pool;
  pool.push_back(Text("love", 1, {"Saying one is short."}));
  pool.push_back(Text("love", 2, {"Saying two is a good deal longer than the other."}));
  pool.push_back(Text("love", 3, {"Saying three is short."}));
  pool.push_back(Text("love", 4, {"Saying four is short."}));
  pool[0].theme_score[kLove] = 2;
  pool[1].theme_score[kLove] = 4.5;
  pool[2].theme_score[kLove] = 5;
  pool[3].theme_score[kLove] = 3;
  pool[3].theme_score[kMarriage] = 6;  // Marriage's more than Love's
  EXPECT_EQ(Sources(Proposals(pool, {}, 4)),
            (std::vector<std::string>{"love:3", "love:2", "love:1", "love:4"}));
}

TEST(Proposals, TheDictionaryTakesDefinitionsInItsStyle) {
  std::vector<Candidate> pool;
  pool.push_back(
      Text("definitions", 1, {"academy:", "\tA modern school where football is taught."}));
  pool.push_back(Text("definitions", 2, {"Wry:", "\tSomething or other."}));
  pool.push_back(Text("fortunes", 3, {"Not a definition at all."}));
  const std::vector<const Candidate*> proposals = Proposals(pool, {}, 10);
  ASSERT_EQ(proposals.size(), 1u);
  EXPECT_EQ(proposals[0]->lines[0], "Academy, n.:");
  EXPECT_TRUE(Proposals(pool, {}, 3).empty());  // a section of Quillory's own texts
}

}  // namespace
}  // namespace quillory::builder
