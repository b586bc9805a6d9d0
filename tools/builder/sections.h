// Filling the ten sections: six from the fortune files by the builder's rules, four with the
// project's own texts in the order of their files; and the review lists that show the
// rules' picks to the people who read them.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "corpus/corpus.h"
#include "tools/builder/decisions.h"
#include "tools/builder/selection.h"

namespace quillory::builder {

// The sections that hold the project's own texts, and their files in texts/.
struct OwnSection {
  int section;
  std::string_view file;
};
inline constexpr std::array<OwnSection, 4> kOwnSections = {{
    {3, "03-own-men-and-women"},
    {5, "05-own-love"},
    {7, "07-own-marriage"},
    {9, "09-own-gems"},
}};

// True for a section of the project's own texts.
bool IsOwnSection(int section);

// The sections the fortune files fill, in the order they choose: the small themed pools
// first, so that the big assorted ones take the rest.
inline constexpr std::array<int, 6> kFortuneSectionOrder = {6, 4, 2, 10, 8, 1};

// The project's own texts by section [1..10]; only the own sections hold any.
using OwnTexts = std::array<std::vector<Candidate>, kSectionCount + 1>;

// What each section chose from.
struct SectionPool {
  int candidates = 0;  // that fit the section's rule
  int spare = 0;       // candidates left over after the section took its entries
};

// What the editorial decisions did, counted for the section each decision names.
struct DecisionFigures {
  int met = 0;       // texts that met a decision
  int by_rules = 0;  // entries the rules chose among the texts without a decision
  int kept = 0;      // entries a decision kept
  std::array<int, kDropReasons.size()> dropped{};  // texts a decision dropped, by reason
  int unmatched = 0;                               // decisions that found no text
  int dropped_rules_took = 0;                      // dropped texts the rules alone would have taken
  int kept_rules_passed = 0;  // kept entries the rules alone would not have taken here
};

struct Selection {
  std::array<std::vector<const Candidate*>, kSectionCount + 1> sections;  // [1..10]
  std::array<SectionPool, kSectionCount + 1> pools{};
  std::array<DecisionFigures, kSectionCount + 1> decided{};
};

// Fills the ten sections; fails with a message naming the section when a pool falls short
// or an own section does not get exactly its number of texts. The decisions come first: a
// drop leaves its text out, a keep puts its text at the head of the pool of the section it
// names, and only for that section (the dictionary still takes definitions in its style
// only); the rules choose among the texts without a decision.
Selection Select(std::vector<Candidate>& candidates, const OwnTexts& own,
                 const Decisions& decisions);

// The order of the dictionary: by head word, compared on its letters and digits alone,
// lower-cased ("A-bomb" as "abomb", after "abacus"), then by where the text was read.
bool DictionaryOrder(const Candidate& a, const Candidate& b);

// Per section the fortune files fill, in kFortuneSectionOrder: the texts the rules put
// forward in their rank order, the section's picks first and then about 40% more, so that a
// text read and dropped can give way to one that was also read. No text is in two lists:
// each section chooses among the texts the earlier lists leave. No candidate stays taken.
using ReviewLists = std::array<std::vector<const Candidate*>, kSectionCount + 1>;
ReviewLists MakeReviewLists(std::vector<Candidate>& candidates);

}  // namespace quillory::builder
