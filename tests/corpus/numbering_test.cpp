#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corpus/corpus.h"
#include "support/fixture_corpus.h"

namespace quillory {
namespace {

using test::FixtureCorpus;

// Volumes of 3, 1, 2, 1, 4, 2 and 3 entries (16 in all); ten sections, none starting in
// Volume 2: at local entries 1 and 3 of Volume 1, 2 of Volume 3, 1 of Volume 4, 1, 2 and 4
// of Volume 5, 2 of Volume 6, 1 and 3 of Volume 7.
FixtureCorpus SmallCorpus() {
  const std::array<int, kVolumeCount> counts = {3, 1, 2, 1, 4, 2, 3};
  std::array<std::vector<std::string>, kVolumeCount> volumes;
  int n = 0;
  for (int v = 0; v < kVolumeCount; ++v) {
    for (int k = 0; k < counts[v]; ++k) {
      volumes[v].push_back(std::string(k == 0 ? "" : "\r\n") + "Entry " + std::to_string(++n) +
                           "\r\n");
    }
  }
  return FixtureCorpus(volumes, {{{1, 3}, {}, {2}, {1}, {1, 2, 4}, {2}, {1, 3}}});
}

TEST(NumberingTest, VolumeBoundsAndTotal) {
  const FixtureCorpus fixture = SmallCorpus();
  const CorpusState corpus = fixture.State();
  EXPECT_EQ(corpus.VolumeBounds, (std::array<std::uint16_t, 8>{0, 3, 4, 6, 7, 11, 13, 16}));
  EXPECT_EQ(corpus.TotalEntries, 16);
  EXPECT_EQ(VolumeEntryCount(fixture.data(), 5), 4);
}

TEST(NumberingTest, LocateEntryEveryNumber) {
  const FixtureCorpus fixture = SmallCorpus();
  CorpusState corpus = fixture.State();
  const std::vector<EntryLocation> expected = {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {3, 1}, {3, 2},
                                               {4, 1}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {6, 1},
                                               {6, 2}, {7, 1}, {7, 2}, {7, 3}};
  for (std::uint16_t n = 1; n <= 16; ++n) {
    const EntryLocation at = LocateEntry(corpus, n);
    EXPECT_EQ(at.volume, expected[n - 1].volume) << "entry " << n;
    EXPECT_EQ(at.local, expected[n - 1].local) << "entry " << n;
    // The numbering and the stored text agree.
    LoadEntry(corpus, n);
    EXPECT_TRUE(corpus.EntryLines[n == 1 || at.local == 1 ? 1 : 2] == "Entry " + std::to_string(n))
        << "entry " << n;
  }
}

TEST(NumberingTest, SectionTableSkipsVolumesWithoutStarts) {
  const FixtureCorpus fixture = SmallCorpus();
  const CorpusState corpus = fixture.State();
  EXPECT_EQ(corpus.SectionTable,
            (std::array<std::uint16_t, 11>{0, 1, 3, 6, 7, 8, 9, 11, 13, 14, 16}));
}

TEST(NumberingTest, SectionLookupsForEveryEntry) {
  const FixtureCorpus fixture = SmallCorpus();
  const CorpusState corpus = fixture.State();
  // Section s runs from SectionTable[s] to the entry before the next start; the last one
  // (a single entry here) to TotalEntries.
  const std::vector<int> section = {1, 1, 2, 2, 2, 3, 4, 5, 6, 6, 7, 7, 8, 9, 9, 10};
  for (std::uint16_t n = 1; n <= 16; ++n) {
    const int s = section[n - 1];
    EXPECT_EQ(SectionOfEntry(corpus, n), s) << "entry " << n;
    EXPECT_EQ(SectionFirstEntry(corpus, n), corpus.SectionTable[s]) << "entry " << n;
    const int last = s == kSectionCount ? 16 : corpus.SectionTable[s + 1] - 1;
    EXPECT_EQ(SectionLastEntry(corpus, n), last) << "entry " << n;
  }
}

TEST(NumberingTest, StoredSectionStarts) {
  const FixtureCorpus fixture = SmallCorpus();
  EXPECT_EQ(SectionStartCount(fixture.data(), 2), 0);
  ASSERT_EQ(SectionStartCount(fixture.data(), 5), 3);
  EXPECT_EQ(SectionStart(fixture.data(), 5, 3), 4);
  EXPECT_EQ(EntryOffset(fixture.data(), 1, 1), 0);
  // "Entry 1\r\n}" is 10 bytes.
  EXPECT_EQ(EntryOffset(fixture.data(), 1, 2), 10);
}

}  // namespace
}  // namespace quillory
