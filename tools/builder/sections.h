// The rules by which the sections drawn from the fortune files chose their texts, kept to
// propose candidates for a section: texts of the fortune files the book does not hold yet,
// in the order the section's rule ranks them.
#pragma once

#include <vector>

#include "tools/builder/decisions.h"
#include "tools/builder/selection.h"

namespace quillory::builder {

// The candidates for `section` (1, 2, 4, 6, 8 or 10) best first, leaving out those marked
// taken and those a decision dropped: the texts a decision kept for the section first, then
// those without a decision that fit its rule. A themed section ranks first the texts whose
// strongest theme it is, then by score in steps of two points, the shorter first within a
// step; the others take a shuffled order of their own. The dictionary takes definitions in
// its one style only, and their head words get it (WithPartOfSpeech). Empty for a section
// of the project's own texts.
std::vector<const Candidate*> Proposals(std::vector<Candidate>& candidates,
                                        const Decisions& decisions, int section);

// The order of the dictionary: by head word, compared on its letters and digits alone,
// lower-cased ("A-bomb" as "abomb", after "abacus"), then by where the text was read.
bool DictionaryOrder(const Candidate& a, const Candidate& b);

}  // namespace quillory::builder
