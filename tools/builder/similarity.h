// Word 3-grams: how much two texts say alike, and an index that finds the texts that say
// much the same as a given one without comparing it with every other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillory::builder {

// The distinct word 3-grams of `words`, each as a 64-bit hash, sorted; empty for fewer than
// three words.
std::vector<std::uint64_t> WordTrigrams(const std::vector<std::string>& words);

// |a and b| / |a or b| of two sorted sets of 3-grams; 0 when both are empty.
double Jaccard(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b);

// The Jaccard index at which two texts count as one quotation told twice.
inline constexpr double kSameQuotation = 0.5;

// Texts added by number with their 3-grams; Similar finds, among them, those whose Jaccard
// index with a set of 3-grams reaches a threshold, by counting shared 3-grams through the
// postings of each.
class TrigramIndex {
 public:
  void Add(std::size_t id, const std::vector<std::uint64_t>& trigrams);
  // The ids whose 3-grams have a Jaccard index of at least `threshold` with `trigrams`,
  // ascending.
  std::vector<std::size_t> Similar(const std::vector<std::uint64_t>& trigrams,
                                   double threshold) const;

 private:
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> postings_;
  std::unordered_map<std::size_t, std::size_t> sizes_;  // id -> number of its 3-grams
};

}  // namespace quillory::builder
