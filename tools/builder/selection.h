// Scoring and selection: which cookie texts the ten sections take, judged on what a text
// says, who says it and how it reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "corpus/corpus.h"
#include "tools/builder/cookie_reader.h"
#include "tools/builder/wrap.h"

namespace quillory::builder {

// The entries of each section; the sections run consecutively through the Volumes.
inline constexpr std::array<int, kVolumeCount> kEntryCounts = {708, 713, 655, 703, 776, 899, 595};
inline constexpr std::array<int, kSectionCount> kSectionSizes = {2930, 266, 114, 151, 128,
                                                                 276,  43,  605, 177, 359};

// How a dictionary entry begins, weakest to strongest.
enum DefinitionForm {
  kNoDefinition,
  kDefinitionLike,  // a heading that ends in ':' ("The Official MBA Handbook on ...:")
  kTerm,            // a short term and a colon ("Ambiguity:", "Acceptance testing:")
  kPartOfSpeech,    // a head word and its part of speech ("Absentee, n.:", "Adore, v.:")
};

enum Theme { kMenWomen, kLove, kMarriage, kThemeCount };

struct Candidate {
  std::string file;
  int position = 0;  // number of the text inside its file
  std::vector<std::string> lines;
  std::string lower;  // the text without its attributions, lower-cased, for theme tests
  std::string key;    // NearDuplicateKey
  bool single_voice = false;
  bool definition = false;  // a head word and its definition
  std::string head_word;    // lower-cased, for the dictionary's order
  std::array<double, kThemeCount> theme_score{};
  std::size_t stored = 0;  // plain stored bytes: leading CR LF, lines with CR LF, '}'
  std::uint64_t hash = 0;
  bool taken = false;
};

// Classifies an entry by its first line.
DefinitionForm DefinitionFormOf(const std::string& first_line);

// True when the entry is a definition: a head word with its part of speech or a short term
// and a colon, followed by a definition (not a list, not nothing).
bool IsDefinition(const std::vector<std::string>& lines);

// The head word of a definition, lower-cased ("Absentee, n.:" -> "absentee").
std::string HeadWord(const std::string& first_line);

// The letters and digits an entry says, without a heading ("Murphy's Law:", "QOTD:"),
// speaker labels and nicks ("<Knghtbrd>", "Norm:") and attributions: two copies of a text
// that differ only in those, in spacing or in punctuation share it.
std::string NearDuplicateKey(const std::vector<std::string>& lines);

// True when the entry speaks in one unnamed voice: no speaker or nick lines, no "-- Name",
// no "Name's Law" heading and no well-known quoted figure.
bool IsSingleVoice(const std::vector<std::string>& lines);

// True when the editorial rule for a general audience leaves the entry out.
bool IsExcluded(const std::vector<std::string>& lines, const std::string& key);

// How well `lower` (a lower-cased text) from cookie file `file` keeps to `theme`: the
// themed file counts most, a theme word early in the text more than one late, and a loose
// idiom ("I'd love to", "loves company") or program code counts against. 0 or less: off theme.
double ThemeScore(const std::string& lower, const std::string& file, Theme theme);

// Counts of what reading left out, for the build log.
struct ReadStats {
  int texts = 0;
  int rejected_characters = 0;
  int rejected_layout = 0;
  int rejected_length = 0;
  int no_text = 0;
  int duplicates = 0;
  int contained = 0;
  int excluded = 0;
};

// A candidate made from one cookie text, or false (with the reason counted) when it cannot
// be one.
bool MakeCandidate(const RawText& raw, Candidate& c, ReadStats& stats);

// Drops exact near-duplicates (keeping the copy from a themed file, then the plainest) and
// texts wholly contained in another; the survivors keep their reading order.
std::vector<Candidate> DropNearDuplicates(std::vector<Candidate> candidates, ReadStats& stats);

// What each section chose from.
struct SectionPool {
  int candidates = 0;  // that fit the section's rule
  int spare = 0;       // candidates left over after the section took its entries
};

struct Selection {
  std::array<std::vector<const Candidate*>, kSectionCount + 1> sections;  // [1..10]
  std::array<SectionPool, kSectionCount + 1> pools{};
};

// Fills the ten sections; fails with a message naming the section when a pool falls short.
Selection Select(std::vector<Candidate>& candidates);

}  // namespace quillory::builder
