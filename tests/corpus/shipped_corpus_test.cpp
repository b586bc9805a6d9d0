#include "corpus/shipped_corpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "corpus/corpus.h"
#include "support/book_files.h"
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

// The dictionary section holds definitions only, every head word in one style ("Word,
// n.:"), in alphabetical order of the head words' letters and digits whatever their case.
TEST(ShippedCorpusTest, DictionaryIsDefinitionsInOrder) {
  CorpusState corpus = ShippedState();
  std::string previous;
  for (std::uint16_t n = corpus.SectionTable[10]; n <= corpus.TotalEntries; ++n) {
    const std::vector<std::string> lines = TextLines(corpus, n);
    EXPECT_TRUE(builder::IsDefinition(lines)) << "entry " << n << ": " << lines[0];
    EXPECT_EQ(builder::DefinitionFormOf(lines[0]), builder::kPartOfSpeech)
        << "entry " << n << ": " << lines[0];
    EXPECT_EQ(builder::WithPartOfSpeech(lines), lines[0]) << "entry " << n << " has another style";
    std::string head;
    for (char c : builder::HeadWord(lines[0])) {
      if (std::isalnum(static_cast<unsigned char>(c))) head += static_cast<char>(std::tolower(c));
    }
    EXPECT_LE(previous, head) << "entry " << n << ": " << lines[0];
    previous = head;
  }
}

// One entry per head word: "Quality Control" and "Quality control" are one, as are "A-bomb"
// and "Abomb"; two definitions of a word are its numbered senses in one entry.
TEST(ShippedCorpusTest, DictionaryHasOneEntryPerHeadWord) {
  CorpusState corpus = ShippedState();
  std::map<std::string, std::uint16_t> seen;
  for (std::uint16_t n = corpus.SectionTable[10]; n <= corpus.TotalEntries; ++n) {
    std::string head;
    for (char c : builder::HeadWord(TextLines(corpus, n)[0])) {
      if (std::isalnum(static_cast<unsigned char>(c))) head += c;
    }
    const auto [at, fresh] = seen.emplace(head, n);
    EXPECT_TRUE(fresh) << "entries " << at->second << " and " << n << " both define " << head;
  }
}

// Under a head word every line is indented, but for the head word of a definition of its
// own in the same style ("Institute, n.:" under "Academy, n.:").
TEST(ShippedCorpusTest, DictionaryLinesUnderAHeadWordAreIndented) {
  CorpusState corpus = ShippedState();
  for (std::uint16_t n = corpus.SectionTable[10]; n <= corpus.TotalEntries; ++n) {
    const std::vector<std::string> lines = TextLines(corpus, n);
    for (std::size_t l = 1; l < lines.size(); ++l) {
      if (lines[l].empty() || lines[l][0] == ' ') continue;
      EXPECT_TRUE(builder::DefinitionFormOf(lines[l]) == builder::kPartOfSpeech &&
                  builder::WithPartOfSpeech({lines[l], "  x"}) == lines[l])
          << "entry " << n << " line " << l + 1 << " stands at the margin: " << lines[l];
    }
  }
}

// The word 3-grams of a text's words.
std::set<std::string> Trigrams(const std::vector<std::string>& words) {
  std::set<std::string> out;
  for (std::size_t i = 0; i + 2 < words.size(); ++i) {
    out.insert(words[i] + ' ' + words[i + 1] + ' ' + words[i + 2]);
  }
  return out;
}

// Texts by number with their 3-grams, and a look-up of those that share at least half of
// their 3-grams with a given text (Jaccard index 0.5 or more) through an inverted index.
class SimilarTexts {
 public:
  void Add(const std::string& name, const std::vector<std::string>& words) {
    const std::set<std::string> grams = Trigrams(words);
    for (const std::string& g : grams) postings_[g].push_back(names_.size());
    sizes_.push_back(grams.size());
    names_.push_back(name);
  }
  std::vector<std::string> Matching(const std::vector<std::string>& words) const {
    const std::set<std::string> grams = Trigrams(words);
    std::map<std::size_t, std::size_t> shared;
    for (const std::string& g : grams) {
      const auto it = postings_.find(g);
      if (it == postings_.end()) continue;
      for (std::size_t id : it->second) ++shared[id];
    }
    std::vector<std::string> out;
    for (const auto& [id, count] : shared) {
      if (2 * count >= grams.size() + sizes_[id] - count) out.push_back(names_[id]);
    }
    return out;
  }

 private:
  std::unordered_map<std::string, std::vector<std::size_t>> postings_;
  std::vector<std::size_t> sizes_;
  std::vector<std::string> names_;
};

// No two entries say the same in other words: no pair shares half of its word 3-grams.
TEST(ShippedCorpusTest, NoTwoEntriesShareHalfTheirWordTrigrams) {
  CorpusState corpus = ShippedState();
  SimilarTexts seen;
  for (std::uint16_t n = 1; n <= corpus.TotalEntries; ++n) {
    const std::vector<std::string> words = builder::NearDuplicateWords(TextLines(corpus, n));
    for (const std::string& other : seen.Matching(words)) {
      ADD_FAILURE() << "entry " << n << " says much the same as entry " << other;
    }
    seen.Add(std::to_string(n), words);
  }
}

// What a book of quotations does not print: a chat log's "<nick>" lines, e-mail addresses
// and message IDs, the file editor's "[... Ed.]".
TEST(ShippedCorpusTest, NoChatMailOrEditorsNotes) {
  CorpusState corpus = ShippedState();
  for (std::uint16_t n = 1; n <= corpus.TotalEntries; ++n) {
    for (const std::string& line : TextLines(corpus, n)) {
      const std::size_t text = TextStart(line);
      if (line.compare(text, 1, "<") == 0) {
        const std::size_t close = line.find('>', text);
        EXPECT_FALSE(close != std::string::npos && close > text + 1 &&
                     line.substr(text, close - text).find(' ') == std::string::npos)
            << "entry " << n << " has a chat line: " << line;
      }
      for (std::size_t at = line.find('@'); at != std::string::npos; at = line.find('@', at + 1)) {
        EXPECT_FALSE(at > 0 && std::isalnum(static_cast<unsigned char>(line[at - 1])) &&
                     at + 1 < line.size() && std::isalnum(static_cast<unsigned char>(line[at + 1])))
            << "entry " << n << " has a mail address: " << line;
      }
      std::string lower;
      for (char c : line) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      for (std::size_t at = lower.find("ed"); at != std::string::npos;
           at = lower.find("ed", at + 1)) {
        std::size_t end = at + 2;
        if (end < lower.size() && lower[end] == '.') ++end;
        while (end < lower.size() && lower[end] == ' ') ++end;
        EXPECT_FALSE((at == 0 || !std::isalpha(static_cast<unsigned char>(lower[at - 1]))) &&
                     end < lower.size() && lower[end] == ']')
            << "entry " << n << " has an editor's note: " << line;
      }
      for (const char* note : {"[ed.", "editor's note"}) {
        EXPECT_EQ(lower.find(note), std::string::npos)
            << "entry " << n << " has an editor's note: " << line;
      }
    }
  }
}

// Every section holds exactly the texts of its file in the book, in order, each line for
// line after the empty line every entry opens with.
TEST(ShippedCorpusTest, EverySectionHoldsItsBookFile) {
  CorpusState corpus = ShippedState();
  for (const SectionShape& section : kSections) {
    const auto texts = test::BookTexts(QUILLORY_TEXTS_DIR, section.number);
    const std::uint16_t first = corpus.SectionTable[section.number];
    ASSERT_EQ(texts.size(), static_cast<std::size_t>(section.entries)) << section.file;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::uint16_t n = static_cast<std::uint16_t>(first + i);
      EXPECT_EQ(TextLines(corpus, n), texts[i])
          << "entry " << n << " is not " << section.file << " text " << i + 1;
    }
  }
}

// The book's order is the entries' numbering: a change that moves entries shows here.
TEST(ShippedCorpusTest, PinnedEntries) {
  CorpusState corpus = ShippedState();
  const std::pair<std::uint16_t, const char*> pinned[] = {
      {1, "The human mind treats a new idea the way the body treats a strange"},
      {1465, "New York... when civilization falls apart, remember, we were way"},
      {2930, "I think...  I think it's in my basement... Let me go"},
      {2931, "Good girls go to heaven, bad girls go everywhere."},
      {3063, "When a woman gives me a present I have always two surprises:"},
      {3196, "Let's not complicate our relationship by trying to communicate"},
      {3197, "My son, at fifteen, spent a whole summer learning the guitar for"},
      {3253, "My grandfather never pushed a pram. My father pushed one once,"},
      {3310, "A boy with sisters learns early to lose at cards, at arguments and"},
      {3311, "I never loved another person the way I loved myself."},
      {3386, "Once the realization is accepted that even between the closest human"},
      {3461, "After all my erstwhile dear,"},
      {3462, "I knew it was love when I began saving the best of my day for her."},
      {3525, "Sixteen-year-olds in love are certain of forever. Sixty-year-olds in"},
      {3589, "Falling in love is the one time grown-ups are glad to be beginners."},
      {3590, "Bigamy is having one spouse too many.  Monogamy is the same."},
      {3727, "mixed emotions:"},
      {3865, "When two people are under the influence of the most violent, most"},
      {3866, "His shed and her bath are the same room: a door that shuts, an hour"},
      {3887, "My in-laws always arrived with a cake and an opinion, and always"},
      {3908, "We still argue about the best way to her sister's, which we have"},
      {3909, "BE ALERT!!!! (The world needs more lerts...)"},
      {4211, "There's no future in time travel."},
      {4513, "The best things in life go on sale sooner or later."},
      {4514, "Cold leftovers eaten at the open fridge, by the light of the little"},
      {4602, "I worry for people who are not worried at all, as a public service."},
      {4690, "Letting a car out of a side road costs me four seconds. I have been"},
      {4691, "Absent, adj.:"},
      {4870, "Ink, n.:"},
      {5049, "Zero Defects, n.:"},
  };
  for (const auto& [n, first_line] : pinned) {
    EXPECT_EQ(TextLines(corpus, n).front(), first_line) << "entry " << n;
  }
}

// The sections drawn from the fortune files hold none of what a book of quotations does not
// print, where code can see it: chat logs, mail addresses, the file editor's notes, program
// code, the disclaimer file's labels, fortune-cookie predictions.
TEST(ShippedCorpusTest, NoChatCodePredictionsOrLabels) {
  CorpusState corpus = ShippedState();
  const std::vector<test::Provenance> provenance = test::ReadProvenance(QUILLORY_TEXTS_DIR);
  ASSERT_FALSE(provenance.empty());
  for (const test::Provenance& p : provenance) {
    const auto n = static_cast<std::uint16_t>(corpus.SectionTable[p.section] + p.position - 1);
    const builder::RuleReason reason = builder::RuleRejection(TextLines(corpus, n), p.file);
    EXPECT_EQ(reason, builder::RuleReason::kNone)
        << "entry " << n << " (" << p.file << ":" << p.line << ") holds "
        << builder::RuleReasonName(reason);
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
