#include "corpus/shipped_corpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "corpus/corpus.h"
#include "tools/builder/selection.h"
#include "tools/builder/wrap.h"

namespace quillory {
namespace {

CorpusState ShippedState() {
  CorpusState corpus;
  AttachCorpus(corpus, ShippedCorpus());
  return corpus;
}

TEST(ShippedCorpusTest, Shape) {
  const CorpusState corpus = ShippedState();
  const std::array<int, kVolumeCount> counts = {708, 713, 655, 703, 776, 899, 595};
  for (int v = 1; v <= kVolumeCount; ++v) {
    EXPECT_EQ(VolumeEntryCount(*corpus.data, v), counts[v - 1]) << "Volume " << v;
    EXPECT_LE(corpus.data->volumes[v - 1].size(), kMaxVolumeBytes) << "Volume " << v;
    EXPECT_EQ(corpus.data->indexes[v - 1].size(), kVolumeIndexBytes) << "Volume " << v;
  }
  EXPECT_EQ(corpus.TotalEntries, 5049);
  EXPECT_EQ(corpus.VolumeBounds,
            (std::array<std::uint16_t, 8>{0, 708, 1421, 2076, 2779, 3555, 4454, 5049}));
  EXPECT_EQ(corpus.SectionTable, (std::array<std::uint16_t, 11>{0, 1, 2931, 3197, 3311, 3462, 3590,
                                                                3866, 3909, 4514, 4691}));
  EXPECT_EQ(SectionStartCount(*corpus.data, 2) + SectionStartCount(*corpus.data, 3) +
                SectionStartCount(*corpus.data, 4),
            0);
}

TEST(ShippedCorpusTest, LocateEntryAtVolumeSeams) {
  const CorpusState corpus = ShippedState();
  struct Seam {
    std::uint16_t n;
    int volume;
    std::uint16_t local;
  };
  for (const Seam& seam : {Seam{1, 1, 1}, Seam{708, 1, 708}, Seam{709, 2, 1}, Seam{4454, 6, 899},
                           Seam{4455, 7, 1}, Seam{5049, 7, 595}}) {
    const EntryLocation at = LocateEntry(corpus, seam.n);
    EXPECT_EQ(at.volume, seam.volume) << "entry " << seam.n;
    EXPECT_EQ(at.local, seam.local) << "entry " << seam.n;
  }
}

TEST(ShippedCorpusTest, SectionEdges) {
  const CorpusState corpus = ShippedState();
  EXPECT_EQ(SectionOfEntry(corpus, 1), 1);
  EXPECT_EQ(SectionFirstEntry(corpus, 1), 1);
  EXPECT_EQ(SectionLastEntry(corpus, 1), 2930);
  for (int i = 1; i < kSectionCount; ++i) {
    const std::uint16_t next = corpus.SectionTable[i + 1];
    EXPECT_EQ(SectionOfEntry(corpus, next - 1), i);
    EXPECT_EQ(SectionLastEntry(corpus, next - 1), next - 1);
    EXPECT_EQ(SectionFirstEntry(corpus, next - 1), corpus.SectionTable[i]);
    EXPECT_EQ(SectionOfEntry(corpus, next), i + 1);
    EXPECT_EQ(SectionFirstEntry(corpus, next), next);
  }
  for (std::uint16_t n : {std::uint16_t{4691}, std::uint16_t{4800}, std::uint16_t{5049}}) {
    EXPECT_EQ(SectionOfEntry(corpus, n), 10);
    EXPECT_EQ(SectionFirstEntry(corpus, n), 4691);
    EXPECT_EQ(SectionLastEntry(corpus, n), 5049);
  }
}

// Every page fits the screen: at most 17 lines, 68 columns, plain ASCII, and the empty
// first and last lines, the first entry of a Volume included, so that all pages sit alike.
TEST(ShippedCorpusTest, EveryEntryWithinLimits) {
  CorpusState corpus = ShippedState();
  for (std::uint16_t n = 1; n <= corpus.TotalEntries; ++n) {
    LoadEntry(corpus, n);
    ASSERT_GE(corpus.LineCount, 3) << "entry " << n;
    ASSERT_LE(corpus.LineCount, 17) << "entry " << n;
    EXPECT_TRUE(corpus.EntryLines[corpus.LineCount].empty()) << "entry " << n;
    EXPECT_TRUE(corpus.EntryLines[1].empty()) << "entry " << n;
    EXPECT_FALSE(corpus.EntryLines[2].empty()) << "entry " << n;
    for (int l = 1; l <= corpus.LineCount; ++l) {
      const LineString& line = corpus.EntryLines[l];
      ASSERT_LE(line.size(), 68u) << "entry " << n << " line " << l;
      for (std::size_t i = 0; i < line.size(); ++i) {
        ASSERT_TRUE(line[i] >= 32 && line[i] <= 126 && line[i] != '}' && line[i] != '~')
            << "entry " << n << " line " << l << " code " << int{line[i]};
      }
    }
  }
}

std::vector<std::string> EntryText(CorpusState& corpus, std::uint16_t n) {
  LoadEntry(corpus, n);
  std::vector<std::string> lines;
  for (int l = 1; l <= corpus.LineCount; ++l) lines.push_back(corpus.EntryLines[l].str());
  return lines;
}

std::size_t TextStart(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first == std::string_view::npos ? line.size() : first;
}

bool IsAttributionLine(std::string_view line) {
  return line.substr(TextStart(line), 2) == "--";
}

// The letters and digits of an entry, lower-cased, without its attributions (a "--" line
// and the lines indented under it): two copies of a quotation that differ in spacing,
// wrapping, punctuation or in who is named share it.
std::string NormalisedText(const std::vector<std::string>& lines) {
  std::string key;
  std::size_t attribution_indent = std::string::npos;  // npos: outside an attribution
  for (const std::string& line : lines) {
    if (line.empty()) {
      attribution_indent = std::string::npos;
      continue;
    }
    if (IsAttributionLine(line)) {
      attribution_indent = TextStart(line);
      continue;
    }
    if (attribution_indent != std::string::npos && TextStart(line) > attribution_indent) continue;
    attribution_indent = std::string::npos;
    for (char c : line) {
      if (std::isalnum(static_cast<unsigned char>(c))) {
        key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
    }
  }
  return key;
}

TEST(ShippedCorpusTest, NoEntryAppearsTwice) {
  CorpusState corpus = ShippedState();
  std::map<std::string, std::uint16_t> first_with;
  for (std::uint16_t n = 1; n <= corpus.TotalEntries; ++n) {
    const std::string key = NormalisedText(EntryText(corpus, n));
    EXPECT_FALSE(key.empty()) << "entry " << n << " holds nothing but an attribution";
    const auto [at, fresh] = first_with.emplace(key, n);
    EXPECT_TRUE(fresh) << "entries " << at->second << " and " << n << " hold the same text";
  }
}

// Re-wrapping a paragraph line by line leaves a word or two stranded on a short line in the
// middle of a sentence ("... had the forethought to" / "remove" / "himself from ..."); a
// paragraph wrapped as a whole never does.
TEST(ShippedCorpusTest, NoWordsStrandedByRewrapping) {
  CorpusState corpus = ShippedState();
  for (std::uint16_t n = 1; n <= corpus.TotalEntries; ++n) {
    const std::vector<std::string> lines = EntryText(corpus, n);
    for (std::size_t l = 1; l + 1 < lines.size(); ++l) {
      const std::string& before = lines[l - 1];
      const std::string& line = lines[l];
      const std::string& after = lines[l + 1];
      if (before.empty() || line.empty() || after.empty() || IsAttributionLine(before) ||
          IsAttributionLine(line) || IsAttributionLine(after)) {
        continue;
      }
      const std::size_t text = line.size() - TextStart(line);
      const auto last = static_cast<unsigned char>(line.back());
      const bool sentence_open = std::isalnum(last) || last == ',';
      const bool goes_on = std::islower(static_cast<unsigned char>(after[TextStart(after)]));
      EXPECT_FALSE(before.size() >= 50 && text <= 20 && sentence_open && goes_on)
          << "entry " << n << " line " << l + 1 << " strands \"" << line << "\"";
    }
  }
}

// The text lines of an entry, without the empty first and last line.
std::vector<std::string> TextLines(CorpusState& corpus, std::uint16_t n) {
  std::vector<std::string> lines = EntryText(corpus, n);
  return {lines.begin() + 1, lines.end() - 1};
}

// No two entries say the same once headings, nicks and attributions are set aside, and no
// entry is wholly contained in another.
TEST(ShippedCorpusTest, NoNearDuplicates) {
  CorpusState corpus = ShippedState();
  constexpr std::size_t kWindow = 24;
  constexpr std::size_t kMinContained = 30;
  std::vector<std::string> keys(corpus.TotalEntries + 1);
  std::map<std::string, std::uint16_t> first_with;
  std::unordered_map<std::string, std::vector<std::uint16_t>> windows;
  for (std::uint16_t n = 1; n <= corpus.TotalEntries; ++n) {
    keys[n] = builder::NearDuplicateKey(TextLines(corpus, n));
    const auto [at, fresh] = first_with.emplace(keys[n], n);
    EXPECT_TRUE(fresh) << "entries " << at->second << " and " << n << " say the same";
    for (std::size_t i = 0; i + kWindow <= keys[n].size(); ++i) {
      std::vector<std::uint16_t>& holders = windows[keys[n].substr(i, kWindow)];
      if (holders.empty() || holders.back() != n) holders.push_back(n);
    }
  }
  for (std::uint16_t n = 1; n <= corpus.TotalEntries; ++n) {
    if (keys[n].size() < kMinContained) continue;
    for (std::uint16_t other : windows[keys[n].substr(0, kWindow)]) {
      EXPECT_FALSE(other != n && keys[other].size() > keys[n].size() &&
                   keys[other].find(keys[n]) != std::string::npos)
          << "entry " << n << " is contained in entry " << other;
    }
  }
}

// Balanced wrapping leaves no word alone on the last line of a prose paragraph, unless no
// fill of the same words can avoid it.
TEST(ShippedCorpusTest, NoOneWordLastLines) {
  CorpusState corpus = ShippedState();
  auto one_word = [](const std::string& line) {
    return line.find(' ', line.find_first_not_of(' ')) == std::string::npos;
  };
  for (std::uint16_t n = 1; n <= corpus.TotalEntries; ++n) {
    for (const builder::Paragraph& p : builder::SplitParagraphs(TextLines(corpus, n))) {
      if (p.lines.size() < 2 || p.attribution || !one_word(p.lines.back()) ||
          !builder::IsProse(p)) {
        continue;
      }
      const auto refilled = builder::FillParagraph(p.lines, p.continuation);
      EXPECT_TRUE(refilled && one_word(refilled->back()))
          << "entry " << n << " leaves \"" << p.lines.back() << "\" alone";
    }
  }
}

// The dictionary section holds definitions only, in the order of their head words.
TEST(ShippedCorpusTest, DictionaryIsDefinitionsInOrder) {
  CorpusState corpus = ShippedState();
  std::string previous;
  for (std::uint16_t n = corpus.SectionTable[10]; n <= corpus.TotalEntries; ++n) {
    const std::vector<std::string> lines = TextLines(corpus, n);
    EXPECT_TRUE(builder::IsDefinition(lines)) << "entry " << n << ": " << lines[0];
    const std::string head = builder::HeadWord(lines[0]);
    EXPECT_LE(previous, head) << "entry " << n;
    previous = head;
  }
}

TEST(ShippedCorpusTest, SectionMarksOpenExactlyTheTenSections) {
  const CorpusState corpus = ShippedState();
  int marks = 0;
  std::uint16_t volume_start = 0;
  for (int v = 1; v <= kVolumeCount; ++v) {
    const auto text = corpus.data->volumes[v - 1];
    const int count = VolumeEntryCount(*corpus.data, v);
    for (int k = 1; k <= count; ++k) {
      const std::uint16_t n = static_cast<std::uint16_t>(volume_start + k);
      const std::size_t at = EntryOffset(*corpus.data, v, k) + 2;  // after the opening CR LF
      const bool starts = std::find(corpus.SectionTable.begin() + 1, corpus.SectionTable.end(),
                                    n) != corpus.SectionTable.end();
      ASSERT_LT(at, text.size());
      EXPECT_EQ(text[at] == kSectionMark, starts) << "entry " << n;
    }
    const std::size_t end = EntryOffset(*corpus.data, v, count);
    const auto last = std::find(text.begin() + end, text.end(), kTerminator);
    ASSERT_NE(last, text.end()) << "Volume " << v << " has no final terminator";
    marks += static_cast<int>(std::count(text.begin(), last, kSectionMark));
    volume_start = static_cast<std::uint16_t>(volume_start + count);
  }
  EXPECT_EQ(marks, kSectionCount);
}

TEST(ShippedCorpusTest, DictionaryStrings) {
  const auto dictionary = ShippedCorpus().dictionary;
  ASSERT_EQ(dictionary.size(), kDictionaryCodes * kDictionaryRecordBytes);
  for (int i = 0; i < kDictionaryCodes; ++i) {
    const std::size_t length = dictionary[i * kDictionaryRecordBytes];
    EXPECT_GE(length, 2u) << "code " << kDictionaryFirstCode + i;
    EXPECT_LE(length, 5u) << "code " << kDictionaryFirstCode + i;
    for (std::size_t c = 1; c <= length && c <= 5; ++c) {
      const std::uint8_t b = dictionary[i * kDictionaryRecordBytes + c];
      EXPECT_TRUE(b >= 32 && b <= 126 && b != '}' && b != '~')
          << "code " << kDictionaryFirstCode + i;
    }
  }
}

}  // namespace
}  // namespace quillory
