// The search over the collection without a screen: where it finds, where it resumes, and
// which entries it reports to the progress callback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corpus/search.h"
#include "support/fixture_corpus.h"

namespace quillory {
namespace {

// 31 entries: Volume 1 holds 25, Volumes 2..7 one each; each entry after the first starts
// with an empty line. Entry 3 holds NEEDLE on lines 2 (twice) and 4, entry 14 on line 2.
test::FixtureCorpus Collection() {
  std::vector<std::vector<std::string>> entries;
  for (int k = 1; k <= 25; ++k) entries.push_back({"Filler text of entry " + std::to_string(k)});
  entries[3 - 1] = {"a NEEDLE and a needle", "nothing here", "third needle line"};
  entries[14 - 1] = {"one more Needle"};
  return test::FixtureCorpus::Simple(entries);
}

struct Case {
  const char* name;
  const char* pattern;  // upper case, as the search takes it
  SearchFrom from;
  std::uint16_t last;
  std::uint16_t stop_at;  // progress answers false here; 0 never
  SearchOutcome outcome;
  std::uint16_t entry, line, position;
  std::vector<std::uint16_t> progress;  // the entries reported, in order
};

TEST(SearchCollectionTest, FindsResumesAndReportsEveryTenthEntry) {
  using enum SearchOutcome;
  const std::vector<Case> cases = {
      {"first match, leftmost place", "NEEDLE", SearchFrom::Start(1), 31, 0, kFound, 3, 2, 3, {}},
      {"a repeat goes on after the line",
       "NEEDLE",
       SearchFrom::Resume(3, 2),
       31,
       0,
       kFound,
       3,
       4,
       7,
       {}},
      {"and then to later entries",
       "NEEDLE",
       SearchFrom::Resume(3, 4),
       31,
       0,
       kFound,
       14,
       2,
       10,
       {10}},
      {"the last entry before a report, with every earlier one also read",
       "OF ENTRY 19",
       SearchFrom::Start(1),
       31,
       0,
       kFound,
       19,
       2,
       13,
       {10}},
      {"a new search reports its first entry",
       "NEEDLE",
       SearchFrom::Start(10),
       31,
       0,
       kFound,
       14,
       2,
       10,
       {10}},
      {"a resumed entry is never reported",
       "ZZZ",
       SearchFrom::Resume(10, 0),
       12,
       0,
       kNotFound,
       13,
       0,
       0,
       {}},
      {"nothing found: the entry after the last, reported too",
       "ZZZ",
       SearchFrom::Start(1),
       29,
       0,
       kNotFound,
       30,
       0,
       0,
       {10, 20, 30}},
      {"the range ends the search",
       "NEEDLE",
       SearchFrom::Resume(3, 4),
       9,
       0,
       kNotFound,
       10,
       0,
       0,
       {10}},
      {"progress stops it", "NEEDLE", SearchFrom::Start(4), 31, 10, kStopped, 10, 0, 0, {10}},
      {"an empty pattern finds nothing",
       "",
       SearchFrom::Start(1),
       31,
       0,
       kNotFound,
       32,
       0,
       0,
       {10, 20, 30}},
  };
  const test::FixtureCorpus collection = Collection();
  const CorpusState corpus = collection.State();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint16_t> reported;
    const SearchResult result = SearchCollection(corpus, SubstringSearch(c.pattern), c.from, c.last,
                                                 [&](std::uint16_t entry) {
                                                   reported.push_back(entry);
                                                   return entry != c.stop_at;
                                                 });
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.entry, c.entry);
    EXPECT_EQ(result.line, c.line);
    EXPECT_EQ(result.position, c.position);
    EXPECT_EQ(reported, c.progress);
  }
}

}  // namespace
}  // namespace quillory
