// The paragraph filler: optimal breaks over the whole paragraph, in the manner of Knuth and
// Plass, without hyphenation.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "tools/typeset/lines.h"
#include "tools/typeset/typeset.h"

namespace quillory::typeset {

namespace {

// What counts against a fill besides the squared room on its lines. Each is far above any
// sum of squared room a text of kMaxLines lines can have (15 * 68^2 < 70,000), so a fill
// takes one only where every other fill takes a worse one.
constexpr std::int64_t kOneWordLastLine = 100'000'000;
constexpr std::int64_t kTwoShortWordsLastLine = 10'000'000;
constexpr std::int64_t kRaggedPair = 1'000'000;
// A line that ends a sentence with room left for the next word reads as a paragraph's end.
constexpr std::int64_t kFalseEnd = 1'000'000;
constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();

struct Word {
  std::string text;
  int gap = 1;  // the spaces before the next word when both share a line
};

// True when the text keeps two spaces after a sentence, counted where sentences end inside
// its lines; `otherwise` where it shows neither.
bool TwoSpacesAfterSentences(const Lines& lines, bool otherwise) {
  int one = 0;
  int two = 0;
  for (const std::string& line : lines) {
    const std::string_view text = TextOf(line);
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != ' ' || i == 0 || text[i - 1] == ' ') continue;
      std::size_t word_start = text.rfind(' ', i - 1);
      word_start = word_start == std::string_view::npos ? 0 : word_start + 1;
      const std::string_view word = text.substr(word_start, i - word_start);
      if (!EndsSentence(word) || IsAbbreviation(word)) continue;
      const std::size_t next = text.find_first_not_of(' ', i);
      if (next == std::string_view::npos) continue;
      if (!IsUpper(text[next]) && text[next] != '"' && text[next] != '\'') continue;
      (next - i >= 2 ? two : one)++;
    }
  }
  return two == one ? otherwise : two > one;
}

// The paragraph's words, with the spaces between them as its author set them inside a line
// (one or two), and at a line's end as the text sets them after a sentence or one. A word
// broken at its own hyphen ("well-" / "known") joins up again.
std::vector<Word> SplitWords(const Lines& paragraph, bool two_spaces_otherwise) {
  const bool two_spaces = TwoSpacesAfterSentences(paragraph, two_spaces_otherwise);
  std::vector<Word> words;
  for (std::size_t l = 0; l < paragraph.size(); ++l) {
    const std::string_view text = TextOf(paragraph[l]);
    std::size_t i = 0;
    bool first_in_line = true;
    while (i < text.size()) {
      const std::size_t start = i;
      while (i < text.size() && text[i] != ' ') ++i;
      std::string word(text.substr(start, i - start));
      const std::size_t next = text.find_first_not_of(' ', i);
      const int gap = next == std::string_view::npos ? 1 : std::min(2, static_cast<int>(next - i));
      i = next == std::string_view::npos ? text.size() : next;
      if (first_in_line && !words.empty()) {
        Word& last = words.back();
        const std::size_t n = last.text.size();
        if (n >= 2 && last.text[n - 1] == '-' && IsLetter(last.text[n - 2]) && IsLower(word[0])) {
          last.text += word;
          last.gap = gap;
          first_in_line = false;
          continue;
        }
        last.gap = two_spaces && EndsSentence(last.text) && !IsAbbreviation(last.text) ? 2 : 1;
      }
      first_in_line = false;
      words.push_back({std::move(word), gap});
    }
  }
  return words;
}

}  // namespace

std::optional<Lines> Fill(const Lines& paragraph, const std::string& continuation,
                          Spacing spacing) {
  if (paragraph.empty()) return Lines{};
  const std::vector<Word> words = SplitWords(paragraph, spacing == Spacing::kTwo);
  const std::size_t n = words.size();
  const std::string first_prefix = Spaces(IndentOf(paragraph[0]));
  if (n == 0) return Lines{""};
  const int first_width = Width(first_prefix);
  const int rest_width = Width(continuation);
  // ends[k]: the width of words [0, k) set on one line without a prefix.
  std::vector<int> ends(n + 1, 0);
  for (std::size_t k = 0; k < n; ++k) {
    ends[k + 1] = ends[k] + Width(words[k].text) + (k + 1 < n ? words[k].gap : 0);
  }
  const auto text_width = [&](std::size_t i, std::size_t j) {
    return ends[j] - ends[i] - (j < n ? words[j - 1].gap : 0);
  };
  const auto width = [&](std::size_t i, std::size_t j) {
    return (i == 0 ? first_width : rest_width) + text_width(i, j);
  };
  const auto line_cost = [&](std::size_t i, std::size_t j) -> std::int64_t {
    if (j < n) {
      const std::int64_t room = kMeasure - width(i, j);
      const Word& last = words[j - 1];
      const bool false_end =
          EndsSentence(last.text) && !IsAbbreviation(last.text) && room >= 1 + Width(words[j].text);
      return room * room + (false_end ? kFalseEnd : 0);
    }
    if (i == 0) return 0;  // the whole paragraph on one line
    if (j - i == 1) return kOneWordLastLine;
    if (j - i == 2 && text_width(i, j) <= kWidowCharacters) return kTwoShortWordsLastLine;
    return 0;
  };
  // A line much shorter than the next one of the same indent, whose first word would fit.
  const auto ragged = [&](std::size_t i, std::size_t j, std::size_t k) -> std::int64_t {
    if ((i == 0 ? first_width : rest_width) != rest_width) return 0;
    const int a = width(i, j);
    const bool fits = a + 1 + Width(words[j].text) <= kMeasure;
    return fits && width(j, k) - a > kRaggedColumns ? kRaggedPair : 0;
  };
  // cost[i * (n + 1) + j]: the least cost of words [0, j) whose last line is [i, j).
  std::vector<std::int64_t> cost((n + 1) * (n + 1), kNone);
  std::vector<std::size_t> from((n + 1) * (n + 1), 0);
  const auto at = [n](std::size_t i, std::size_t j) { return i * (n + 1) + j; };
  for (std::size_t j = 1; j <= n && width(0, j) <= kMeasure; ++j) cost[at(0, j)] = line_cost(0, j);
  for (std::size_t j = 1; j < n; ++j) {
    for (std::size_t i = 0; i < j; ++i) {
      const std::int64_t before = cost[at(i, j)];
      if (before == kNone) continue;
      for (std::size_t k = j + 1; k <= n && width(j, k) <= kMeasure; ++k) {
        const std::int64_t c = before + line_cost(j, k) + ragged(i, j, k);
        // Ties go to the fill found first, so the result does not depend on anything else.
        if (c < cost[at(j, k)]) {
          cost[at(j, k)] = c;
          from[at(j, k)] = i;
        }
      }
    }
  }
  std::size_t best = n;
  for (std::size_t i = 0; i < n; ++i) {
    if (cost[at(i, n)] != kNone && (best == n || cost[at(i, n)] < cost[at(best, n)])) best = i;
  }
  if (best == n) return std::nullopt;  // a word alone is too wide
  std::vector<std::size_t> starts;
  for (std::size_t i = best, j = n;;) {
    starts.push_back(i);
    if (i == 0) break;
    const std::size_t previous = from[at(i, j)];
    j = i;
    i = previous;
  }
  std::reverse(starts.begin(), starts.end());
  starts.push_back(n);
  Lines out;
  for (std::size_t l = 0; l + 1 < starts.size(); ++l) {
    std::string line = l == 0 ? first_prefix : continuation;
    for (std::size_t k = starts[l]; k < starts[l + 1]; ++k) {
      line += words[k].text;
      if (k + 1 < starts[l + 1]) line += Spaces(words[k].gap);
    }
    out.push_back(std::move(line));
  }
  return out;
}

namespace {

bool IsWidow(const std::string& line) {
  const std::vector<std::string> words = WordsOf(line);
  return words.size() == 1 || (words.size() == 2 && Width(TextOf(line)) <= kWidowCharacters);
}

}  // namespace

Fault FindFault(const Block& prose, Spacing spacing) {
  const Lines& lines = prose.lines;
  for (const std::string& line : lines) {
    if (Width(line) > kMeasure) return Fault::kTooWide;
  }
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (Spaces(IndentOf(lines[i])) != prose.continuation) return Fault::kContinuation;
  }
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& a = lines[i];
    const std::string& b = lines[i + 1];
    if (IndentOf(a) != IndentOf(b)) continue;
    const std::vector<std::string> next = WordsOf(b);
    if (Width(b) - Width(a) > kRaggedColumns && Width(a) + 1 + Width(next[0]) <= kMeasure) {
      return Fault::kRagged;
    }
  }
  if (lines.size() >= 2 && IsWidow(lines.back()) && Width(lines[lines.size() - 2]) >= 45) {
    const std::optional<Lines> filled = Fill(lines, prose.continuation, spacing);
    if (filled && (filled->size() < 2 || !IsWidow(filled->back()))) return Fault::kWidow;
  }
  return Fault::kNone;
}

}  // namespace quillory::typeset
