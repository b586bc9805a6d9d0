// Figures about a built collection, for whoever edits it: per section the share of entries
// with a theme word, the one-word last lines of prose paragraphs, the near-duplicate pairs
// (by key and by word 3-grams), the entries the builder's rules would leave out, and the
// encoded size per Volume; per section of the project's own texts the constructions it
// comes back to and its most frequent openings, and across the book the pairs of entries
// that make much the same point in much the same content words; with --sample N, N entries
// per section picked at random (always the same ones) to be read.
//
// Usage: quillory_corpus_report CORPUS_DIR [--sample N]
//   CORPUS_DIR holds the blocks the builder writes (volume*.bin, index*.bin, dictionary.bin).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "corpus/corpus.h"
#include "corpus/shape.h"
#include "tools/builder/measures.h"
#include "tools/builder/selection.h"
#include "tools/builder/similarity.h"
#include "tools/builder/text_lines.h"
#include "tools/builder/wrap.h"

using namespace quillory;
using namespace quillory::builder;

namespace {

std::vector<std::uint8_t> ReadBlock(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> TextLines(CorpusState& corpus, std::uint16_t n) {
  LoadEntry(corpus, n);
  std::vector<std::string> lines;
  for (int l = 1; l <= corpus.LineCount; ++l) lines.push_back(corpus.EntryLines[l].str());
  while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

bool OneWord(const std::string& line) {
  return line.find(' ', line.find_first_not_of(' ')) == std::string::npos;
}

// The collection's blocks as the builder wrote them, attached.
struct Blocks {
  std::array<std::vector<std::uint8_t>, kVolumeCount> volumes;
  std::array<std::vector<std::uint8_t>, kVolumeCount> indexes;
  std::vector<std::uint8_t> dictionary;
  CorpusData data;
};

void ReadBlocks(const std::filesystem::path& dir, Blocks& blocks) {
  blocks.dictionary = ReadBlock(dir / "dictionary.bin");
  for (int v = 0; v < kVolumeCount; ++v) {
    blocks.volumes[v] = ReadBlock(dir / ("volume" + std::to_string(v + 1) + ".bin"));
    blocks.indexes[v] = ReadBlock(dir / ("index" + std::to_string(v + 1) + ".bin"));
    blocks.data.volumes[v] = blocks.volumes[v];
    blocks.data.indexes[v] = blocks.indexes[v];
  }
  blocks.data.dictionary = blocks.dictionary;
}

// Encoded against plain size per Volume: the stored bytes up to the last terminator, and
// the same with every code expanded.
void PrintVolumeSizes(const Blocks& blocks) {
  for (int v = 1; v <= kVolumeCount; ++v) {
    const int count = VolumeEntryCount(blocks.data, v);
    std::size_t plain = 0;
    const auto text = blocks.data.volumes[v - 1];
    std::size_t at = 0;
    for (int k = 0; k < count; ++k) {
      while (text[at] != kTerminator) {
        const std::uint8_t b = text[at++];
        plain += b >= kDictionaryFirstCode && b < kDictionaryFirstCode + kDictionaryCodes
                     ? blocks.dictionary[(b - kDictionaryFirstCode) * kDictionaryRecordBytes]
                     : 1;
      }
      ++at;
      ++plain;
    }
    std::printf("Volume %d: encoded %zu of %zu plain bytes (%.1f%%)\n", v, at, plain,
                100.0 * static_cast<double>(at) / static_cast<double>(plain));
  }
}

// The pairs of entries that say the same (one NearDuplicateKey, or one key inside the
// other) or much the same (word 3-gram Jaccard kSameQuotation or more), each printed; and
// the one-word last lines of paragraphs.
void PrintNearDuplicates(CorpusState& corpus) {
  int one_word = 0;
  std::vector<std::string> keys(corpus.TotalEntries + 1);
  int similar = 0;
  TrigramIndex index;
  for (std::uint16_t n = 1; n <= corpus.TotalEntries; ++n) {
    const std::vector<std::string> lines = TextLines(corpus, n);
    const std::vector<std::string> words = NearDuplicateWords(lines);
    for (const std::string& w : words) keys[n] += w;
    for (const Paragraph& p : SplitParagraphs(lines)) {
      if (p.lines.size() >= 2 && !p.attribution && OneWord(p.lines.back())) ++one_word;
    }
    const std::vector<std::uint64_t> trigrams = WordTrigrams(words);
    for (std::size_t other : index.Similar(trigrams, kSameQuotation)) {
      std::printf("much the same: %zu and %d\n", other, n);
      ++similar;
    }
    index.Add(n, trigrams);
  }
  int pairs = 0;
  std::map<std::string, std::vector<std::uint16_t>> same;
  std::unordered_map<std::string, std::vector<std::uint16_t>> windows;
  constexpr std::size_t kWindow = 24;
  for (std::uint16_t n = 1; n <= corpus.TotalEntries; ++n) {
    same[keys[n]].push_back(n);
    for (std::size_t i = 0; i + kWindow <= keys[n].size(); ++i) {
      auto& holders = windows[keys[n].substr(i, kWindow)];
      if (holders.empty() || holders.back() != n) holders.push_back(n);
    }
  }
  for (const auto& [key, entries] : same) {
    for (std::size_t i = 1; i < entries.size(); ++i) {
      std::printf("near-duplicates: %d and %d\n", entries[0], entries[i]);
      ++pairs;
    }
  }
  for (std::uint16_t n = 1; n <= corpus.TotalEntries; ++n) {
    if (keys[n].size() < 30) continue;
    for (std::uint16_t other : windows[keys[n].substr(0, kWindow)]) {
      if (other != n && keys[other].size() > keys[n].size() &&
          keys[other].find(keys[n]) != std::string::npos) {
        std::printf("near-duplicates: %d contained in %d\n", n, other);
        ++pairs;
      }
    }
  }
  std::printf("one-word last lines in paragraphs of two lines or more: %d\n", one_word);
  std::printf("near-duplicate pairs: %d\n", pairs);
  std::printf("pairs with word 3-gram Jaccard %.1f or more: %d\n", kSameQuotation, similar);
}

// How many entries the builder's rules for a book of quotations would leave out, by reason
// (the labels of the disclaimer file are known only by their file).
void PrintRuleCounts(CorpusState& corpus) {
  std::array<int, kRuleReasonCount> counts{};
  for (std::uint16_t n = 1; n <= corpus.TotalEntries; ++n) {
    ++counts[static_cast<int>(RuleRejection(TextLines(corpus, n), ""))];
  }
  for (int r = 1; r < kRuleReasonCount; ++r) {
    if (static_cast<RuleReason>(r) == RuleReason::kLabel) continue;
    std::printf("entries the rules leave out as %s: %d\n",
                RuleReasonName(static_cast<RuleReason>(r)), counts[r]);
  }
}

// Per own section, how many texts use each construction of the own texts' first edition (a
// tenth of the section is the most any should carry) and the openings most texts share;
// then the pairs of entries across the book that make much the same point.
void PrintRepetition(CorpusState& corpus) {
  std::vector<Lines> all;
  for (std::uint16_t n = 1; n <= corpus.TotalEntries; ++n) all.push_back(TextLines(corpus, n));
  for (int s = 1; s <= kSectionCount; ++s) {
    if (!kSections[s - 1].own) continue;
    const std::uint16_t first = corpus.SectionTable[s];
    const std::uint16_t last =
        s == kSectionCount ? corpus.TotalEntries : corpus.SectionTable[s + 1] - 1;
    const std::vector<Lines> texts(all.begin() + first - 1, all.begin() + last);
    const FormulaCounts c = CountFormulas(texts);
    const int n = static_cast<int>(texts.size());
    auto share = [n](int count) { return 100.0 * count / n; };
    std::printf(
        "section %d, %d texts: \"forty\" %d (%.0f%%), closing \", which is\" %d (%.0f%%), "
        "\"mostly\" %d (%.0f%%), \"after ... and before\" %d (%.0f%%), two-part contrasts "
        "%d (%.0f%%)\n",
        s, n, c.forty, share(c.forty), c.which_is, share(c.which_is), c.mostly, share(c.mostly),
        c.after_before, share(c.after_before), c.two_part, share(c.two_part));
    for (std::size_t words : {1, 2}) {
      std::printf("section %d, openings of %zu word%s:", s, words, words == 1 ? "" : "s");
      for (const auto& [opening, count] : FrequentOpenings(texts, words, 6)) {
        std::printf(" \"%s\" %d,", opening.c_str(), count);
      }
      std::printf("\n");
    }
  }
  const std::vector<ContentPair> pairs = SamePointPairs(all, kSamePointScore);
  auto opening = [&all](std::size_t t) {
    const std::string& line = all[t].front();
    return line.substr(TextStart(line), 40);
  };
  for (const ContentPair& p : pairs) {
    std::printf("same point (%.2f, %d words): %zu \"%s\" and %zu \"%s\"\n", p.score, p.shared,
                p.first + 1, opening(p.first).c_str(), p.second + 1, opening(p.second).c_str());
  }
  std::printf("pairs sharing content words weighing %.1f of the smaller text or more: %zu\n",
              kSamePointScore, pairs.size());
}

// Per section: for the themed ones the share of entries with a theme word, and `sample`
// entries picked at random (always the same ones) to read.
void PrintSections(CorpusState& corpus, int sample) {
  const std::map<int, Theme> themes = {{2, kMenWomen}, {3, kMenWomen}, {4, kLove},
                                       {5, kLove},     {6, kMarriage}, {7, kMarriage}};
  for (int s = 1; s <= kSectionCount; ++s) {
    const std::uint16_t first = corpus.SectionTable[s];
    const std::uint16_t last =
        s == kSectionCount ? corpus.TotalEntries : corpus.SectionTable[s + 1] - 1;
    const auto theme = themes.find(s);
    if (theme != themes.end()) {
      int with_word = 0;
      for (std::uint16_t n = first; n <= last; ++n) {
        std::string lower;
        for (const std::string& l : TextLines(corpus, n)) {
          for (char c : l) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          lower += '\n';
        }
        // Scored as a text from an unthemed file: only the words count.
        if (ThemeScore(lower, "", theme->second) > 0) ++with_word;
      }
      std::printf("section %d: %d of %d entries hold a theme word (%.0f%%)\n", s, with_word,
                  last - first + 1, 100.0 * with_word / (last - first + 1));
    }
    // Distinct entries, in an order fixed by their numbers.
    std::vector<std::pair<std::uint64_t, std::uint16_t>> order;
    for (std::uint16_t n = first; n <= last; ++n) {
      order.emplace_back(Mix(static_cast<std::uint64_t>(n) * 7919 + 1), n);
    }
    std::sort(order.begin(), order.end());
    for (int i = 0; i < sample && i < static_cast<int>(order.size()); ++i) {
      std::printf("---- section %d, entry %d\n", s, order[i].second);
      for (const std::string& l : TextLines(corpus, order[i].second))
        std::printf("%s\n", l.c_str());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) Fail("usage: quillory_corpus_report CORPUS_DIR [--sample N]");
  const int sample = argc == 4 ? std::stoi(argv[3]) : 0;
  Blocks blocks;
  ReadBlocks(argv[1], blocks);
  CorpusState corpus;
  AttachCorpus(corpus, blocks.data);
  PrintVolumeSizes(blocks);
  PrintNearDuplicates(corpus);
  PrintRuleCounts(corpus);
  PrintRepetition(corpus);
  PrintSections(corpus, sample);
  return 0;
}
