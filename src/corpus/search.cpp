#include "corpus/search.h"

#include <string_view>

namespace quillory {

namespace {

// The first line after `lines_done` of `entry` that holds the pattern, with the match's
// 1-based position; line 0 when none does. The lines are joined by a character the pattern
// lacks, so one pass over the rest of the entry finds the first line that holds the pattern
// and the leftmost place in it, just as testing the lines one by one would.
SearchResult FindInEntry(const JoinedEntry& entry, const SubstringSearch& pattern,
                         std::uint16_t lines_done) {
  SearchResult result;
  if (lines_done >= entry.LineCount) return result;
  const std::size_t from = entry.starts[lines_done + 1];
  const std::size_t at = pattern.FindIn(
      std::string_view(entry.chars.data() + from, entry.starts[entry.LineCount + 1] - from));
  if (at == std::string_view::npos) return result;
  int line = lines_done + 1;
  while (entry.starts[line + 1] <= from + at) ++line;
  result.outcome = SearchOutcome::kFound;
  result.line = static_cast<std::uint16_t>(line);
  result.position = static_cast<std::uint8_t>(from + at - entry.starts[line] + 1);
  return result;
}

// The first match in `entries` (numbered from `first`), with its entry, line and 1-based
// position; kNotFound when none. The entries are searched in one pass: a separator the
// pattern lacks ends every line, so the leftmost occurrence lies in the first entry and line
// that holds one, where testing them one by one would find it.
SearchResult FindInEntries(const JoinedEntries& entries, const SubstringSearch& pattern,
                           std::uint16_t first) {
  SearchResult result;
  const std::size_t at = pattern.FindIn(entries.Text());
  if (at == std::string_view::npos) return result;
  int e = 0;
  while (entries.starts[entries.first_line[e + 1]] <= at) ++e;
  int line = entries.first_line[e];
  while (entries.starts[line + 1] <= at) ++line;
  result.outcome = SearchOutcome::kFound;
  result.entry = static_cast<std::uint16_t>(first + e);
  result.line = static_cast<std::uint16_t>(line - entries.first_line[e] + 1);
  result.position = static_cast<std::uint8_t>(at - entries.starts[line] + 1);
  return result;
}

}  // namespace

SearchResult SearchCollection(const CorpusState& corpus, const SubstringSearch& pattern,
                              SearchFrom from, std::uint16_t last, const SearchProgress& progress) {
  if (from.resumes && from.entry > last) {
    return {SearchOutcome::kNotFound, from.entry, from.line, 0};
  }
  // Each entry is decoded already upper-cased, so no line is copied or upper-cased a
  // second time. Counted in 32 bits, so that a range ending at entry 65535 still ends.
  const char separator = pattern.Separator();
  std::uint32_t n = from.resumes ? from.entry : from.entry - 1u;
  if (from.resumes) {
    JoinedEntry upper;
    LoadEntryUpperCase(corpus, from.entry, separator, upper);
    SearchResult found = FindInEntry(upper, pattern, from.line);
    if (found.outcome == SearchOutcome::kFound) {
      found.entry = from.entry;
      return found;
    }
  }
  // The entries from one multiple of 10 up to the next, where the progress is told, are
  // decoded together and searched in one pass.
  JoinedEntries block;
  for (;;) {
    ++n;
    const auto entry = static_cast<std::uint16_t>(n);
    if (n % 10 == 0 && progress && !progress(entry)) {
      return {SearchOutcome::kStopped, entry, 0, 0};
    }
    // Checked for every entry, so the search never decodes one past the end of its range
    // (entry TotalEntries + 1, or the first entry of the next section).
    if (n > last) return {SearchOutcome::kNotFound, entry, 0, 0};
    block.Clear();
    const std::uint32_t block_first = n;
    for (;;) {
      AppendEntryUpperCase(corpus, static_cast<std::uint16_t>(n), separator, block);
      if ((n + 1) % 10 == 0 || n + 1 > last) break;
      ++n;
    }
    const SearchResult found =
        FindInEntries(block, pattern, static_cast<std::uint16_t>(block_first));
    if (found.outcome == SearchOutcome::kFound) return found;
  }
}

}  // namespace quillory
