// Measures that show an editor where the book repeats itself: in a section of one author, the
// constructions he comes back to and the words his texts open with; across the book, pairs
// of texts that make much the same point in much the same words.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace quillory::builder {

using Lines = std::vector<std::string>;

// How many texts of a section use each construction that marked the own texts' first
// edition (a text counts once for each construction it uses).
struct FormulaCounts {
  int forty = 0;         // "forty" or "fortieth": the clock of a long marriage
  int which_is = 0;      // a last sentence closed by a gloss, ", which is ..."
  int mostly = 0;        // "X is mostly Y"
  int after_before = 0;  // "after I gave up ... and before ..."
  int two_part = 0;      // "A does X. B does Y.": two neighbouring sentences that open on the
                         // same word, each with its own subject
};
FormulaCounts CountFormulas(const std::vector<Lines>& texts);

// The `top` most frequent openings of `words` words (lower-cased, punctuation gone), most
// frequent first and alphabetical among equals, with how many texts open so; only openings
// that two texts or more share.
std::vector<std::pair<std::string, int>> FrequentOpenings(const std::vector<Lines>& texts,
                                                          std::size_t words, std::size_t top);

// The words of a text that carry its point: NearDuplicateWords without the common words of
// English and words of fewer than three letters, a plural's "s" gone ("cats" "cat",
// "stories" "story"); each once, sorted.
std::vector<std::string> ContentWords(const Lines& lines);

// Two texts by their index in the list given, the weight of the content words they share
// over the smaller text's, and how many they share.
struct ContentPair {
  std::size_t first = 0;
  std::size_t second = 0;
  double score = 0;
  int shared = 0;
};

// The score from which two texts are worth an editor's look: read over the book, pairs from
// 0.8 up are mostly one saying told again (a proverb and a joke on it, a quotation and its
// source); below it they are mostly texts that happen to share three words.
inline constexpr double kSamePointScore = 0.8;

// Pairs of texts that share at least three content words weighing `threshold` or more of
// the smaller text's: each word weighs log(N / texts holding it) over the N texts given, so
// that "meek" and "inherit" count and "man" and "love" hardly do. Best first, then in order.
std::vector<ContentPair> SamePointPairs(const std::vector<Lines>& texts, double threshold);

}  // namespace quillory::builder
