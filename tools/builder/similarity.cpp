/*
 * Reduces texts to sorted sets of hashed word triples and measures how far two sets overlap.
 * WordTrigrams builds the sets that Jaccard and TrigramIndex work on. The index stores postings
 * and set sizes, so Similar gets each ratio from counts alone.
 */
#include "tools/builder/similarity.h"

#include <algorithm>

#include "tools/builder/text_lines.h"

namespace quillory::builder {

std::vector<std::uint64_t> WordTrigrams(const std::vector<std::string>& words) {
  std::vector<std::uint64_t> out;
  // Written as i + 2 because size() - 2 would wrap around for an empty or one-word list.
  for (std::size_t i = 0; i + 2 < words.size(); ++i) {
    out.push_back(TextHash(words[i] + ' ' + words[i + 1] + ' ' + words[i + 2]));
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

double Jaccard(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
  std::size_t shared = 0;
  // A merge walk: it needs both inputs sorted and free of repeats.
  for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    if (a[i] == b[j]) {
      ++shared, ++i, ++j;
    } else if (a[i] < b[j]) {
      ++i;
    } else {
      ++j;
    }
  }
  const std::size_t either = a.size() + b.size() - shared;
  return either == 0 ? 0 : static_cast<double>(shared) / static_cast<double>(either);
}

// Expects distinct 3-grams and a new id each time; a repeat would list the id twice and count
// double.
void TrigramIndex::Add(std::size_t id, const std::vector<std::uint64_t>& trigrams) {
  for (std::uint64_t t : trigrams) postings_[t].push_back(id);
  sizes_[id] = trigrams.size();
}

std::vector<std::size_t> TrigramIndex::Similar(const std::vector<std::uint64_t>& trigrams,
                                               double threshold) const {
  std::unordered_map<std::size_t, std::size_t> shared;
  for (std::uint64_t t : trigrams) {
    const auto it = postings_.find(t);
    if (it == postings_.end()) continue;
    for (std::size_t id : it->second) ++shared[id];
  }
  std::vector<std::size_t> out;
  for (const auto& [id, count] : shared) {
    // Two sets of 6 that share 4 give 6 + 6 - 4 = 8, and 4 >= 0.5 * 8 keeps the id.
    const std::size_t either = trigrams.size() + sizes_.at(id) - count;
    if (static_cast<double>(count) >= threshold * static_cast<double>(either)) out.push_back(id);
  }
  // The hash map yields ids in no fixed order.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace quillory::builder
