// The search over the collection, with nothing of the screen: the first line at or after a
// starting point that holds a pattern, for the reader's F and R and the shell's --find.
#pragma once

#include <cstdint>
#include <functional>

#include "corpus/corpus.h"
#include "text/text.h"

namespace quillory {

// Where a search begins.
struct SearchFrom {
  std::uint16_t entry = 1;  // the entry it begins in
  std::uint16_t line = 0;   // lines of that entry already examined
  bool resumes = false;     // true for a repeat; see SearchCollection

  // A search from line 1 of `first`.
  static constexpr SearchFrom Start(std::uint16_t first) { return {first, 0, false}; }
  // A repeat: the search goes on in `entry` after its first `line` lines.
  static constexpr SearchFrom Resume(std::uint16_t entry, std::uint16_t line) {
    return {entry, line, true};
  }
};

enum class SearchOutcome { kFound, kNotFound, kStopped };

struct SearchResult {
  SearchOutcome outcome = SearchOutcome::kNotFound;
  // The entry that holds the match, the entry where progress stopped the search, or, when
  // nothing was found, the entry after the last one.
  std::uint16_t entry = 0;
  std::uint16_t line = 0;     // the line of the match (1-based); 0 otherwise
  std::uint8_t position = 0;  // the match's 1-based position in that line; 0 otherwise
};

// Told each entry number that is a multiple of 10 as the search moves on to it, before the
// entry is examined, and also such a number just past the last entry; false stops the search
// there. A search never calls it for the entry a repeat resumes in.
using SearchProgress = std::function<bool(std::uint16_t entry)>;

// Looks for the leftmost occurrence of `pattern` (upper case: every entry is read with
// a..z as A..Z) in the lines of the entries from `from` up to `last`, line by line and
// entry by entry, and returns the first line that holds it. A new search examines
// from.entry from line 1; a repeat examines from.entry after line from.line without a
// progress call, and then goes on like a new search. EntryLines is not touched.
SearchResult SearchCollection(const CorpusState& corpus, const SubstringSearch& pattern,
                              SearchFrom from, std::uint16_t last,
                              const SearchProgress& progress = {});

}  // namespace quillory
