/*
 * Answers questions about the shape of a line of text: how far it is indented, whether it ends a
 * sentence, opens with a label, or looks like a column or a heading. Nearly all of it rests on the
 * split between leading spaces and the text after them, and the tests for list marks, headings and
 * layout all consult the same label parser. A blank is the space character alone, so a tab counts
 * as text. Nothing is kept between calls, so they can come in any order.
 */
#include "tools/typeset/lines.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace quillory::typeset {

// A line of nothing but spaces is all indent, which keeps the cut in TextOf within the line and
// its result empty.
int IndentOf(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  return static_cast<int>(first == std::string_view::npos ? line.size() : first);
}

// The view points into the caller's characters, so it must not outlive them.
std::string_view TextOf(std::string_view line) {
  return line.substr(static_cast<std::size_t>(IndentOf(line)));
}

std::string TrimRight(std::string_view line) {
  const std::size_t end = line.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1));
}

// The cast matters: where char is signed, a byte above 127 would reach std::islower as a negative
// number, which is undefined.
bool IsLower(char c) {
  return std::islower(static_cast<unsigned char>(c)) != 0;
}

bool IsUpper(char c) {
  return std::isupper(static_cast<unsigned char>(c)) != 0;
}

bool IsLetter(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// Closing quotes and brackets are peeled off first, so a word ending in a full stop, a quote and a
// bracket still counts.
bool EndsSentence(std::string_view text) {
  while (!text.empty() && std::string_view("\"')]").find(text.back()) != std::string_view::npos) {
    text.remove_suffix(1);
  }
  return !text.empty() && std::string_view(".?!").find(text.back()) != std::string_view::npos;
}

bool IsAbbreviation(std::string_view word) {
  while (!word.empty() && std::string_view("\"'(").find(word.front()) != std::string_view::npos) {
    word.remove_prefix(1);
  }
  // Closing marks are not peeled, so "Mr." with a quote after it is no abbreviation here.
  if (word.empty() || word.back() != '.') return false;
  static constexpr std::array<std::string_view, 24> kKnown = {
      "Mr.",  "Mrs.", "Ms.",   "Dr.", "St.",  "Jr.",  "Sr.", "vs.", "etc.", "e.g.", "i.e.", "Prof.",
      "Gen.", "Col.", "Capt.", "Lt.", "Sgt.", "Rev.", "No.", "Mt.", "cf.",  "viz.", "Inc.", "Co."};
  if (std::find(kKnown.begin(), kKnown.end(), word) != kKnown.end()) return true;
  // Initials: "J.", "U.S.", "R.R."
  for (std::size_t i = 0; i < word.size(); i += 2) {
    // Steps through letter and full stop in pairs: "U.S." passes, "Ph.D." fails at the "h". A
    // sentence ending in "I." passes as initials too.
    if (!IsUpper(word[i]) || i + 1 >= word.size() || word[i + 1] != '.') return false;
  }
  return true;
}

std::vector<std::string> WordsOf(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

bool OpensWithDash(std::string_view line) {
  const std::string_view text = TextOf(line);
  // The third character keeps out a bare "--" and a rule of dashes.
  return text.size() > 2 && text.substr(0, 2) == "--" && (text[2] == ' ' || IsLetter(text[2]));
}

// Returns the index where the text after a label starts, or 0 for no label. A label takes up at
// least one character, so 0 is never a real position.
std::size_t LabelEnd(std::string_view line) {
  std::size_t i = static_cast<std::size_t>(IndentOf(line));
  if (i >= line.size()) return 0;
  auto alpha = [&line](std::size_t at) { return at < line.size() && IsLetter(line[at]); };
  auto digit = [&line](std::size_t at) {
    return at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]));
  };
  std::size_t min_gap = 1;
  if ((line[i] == '-' || line[i] == '*') && i + 1 < line.size() && line[i + 1] == ' ') {
    ++i;
  } else if (IsUpper(line[i])) {
    const std::size_t name = i;
    while (alpha(i) && i - name < 12) ++i;
    // A second name: "Nurse Donna:"
    if (i + 1 < line.size() && line[i] == ' ' && IsUpper(line[i + 1])) {
      const std::size_t second = ++i;
      while (alpha(i) && i - second < 12) ++i;
      if (i >= line.size() || line[i] != ':') return 0;
    }
    if (i < line.size() && line[i] == '.' && i == name + 1) {
      // In "A. Smith said" the gap is one space and the result is 0; in "A.  Borofkin." it is two
      // and the result is 4.
      min_gap = 2;  // "A.  Borofkin.", not "A. Smith said"
    } else if (i >= line.size() || line[i] != ':') {
      return 0;
    }
    ++i;
  } else if (line[i] == '(') {
    const std::size_t inside = ++i;
    while ((digit(i) || alpha(i)) && i - inside < 3) ++i;
    if (i == inside || i >= line.size() || line[i] != ')') return 0;
    ++i;
  } else if (digit(i)) {
    // Two digits at most, so a line opening with a year such as "1984." is not numbered.
    const std::size_t number = i;
    while (digit(i) && i - number < 2) ++i;
    if (i >= line.size() || (line[i] != '.' && line[i] != ')')) return 0;
    ++i;
  } else {
    return 0;
  }
  const std::size_t text = line.find_first_not_of(' ', i);
  // A label needs text after it, so "Ingredients:" alone gives 0 and can still introduce a list.
  // The gap rule also turns away "3.14".
  if (text == std::string_view::npos || text - i < min_gap) return 0;
  return text;
}

bool IsListMark(std::string_view line) {
  const std::string_view text = TextOf(line);
  // LabelEnd goes first: above 0 it proves that text[0] exists. The capital test then leaves out
  // speakers and lettered items such as "A.".
  return LabelEnd(line) > 0 && !IsUpper(text[0]);
}

bool IsHeadingLine(std::string_view line) {
  const std::string_view text = TextOf(line);
  return text.size() >= 3 && text.back() == ':' && Width(line) < 45 && LabelEnd(line) == 0;
}

bool LooksLikeLayout(std::string_view line) {
  // Set far in from the margin: centred or set to the right, as a letterhead is.
  if (IndentOf(line) >= 24) return true;
  const std::size_t label = LabelEnd(line);
  // Starting past the label keeps the gap after it from passing for a column.
  const std::size_t first = std::max(static_cast<std::size_t>(IndentOf(line)), label);
  for (std::size_t i = first + 1; i + 1 < line.size(); ++i) {
    if (line[i] != ' ' || line[i + 1] != ' ' || line[i - 1] == ' ') continue;
    // Wide spacing after punctuation is ordinary prose, so the scan goes on to the next gap.
    if (std::string_view(".?!:;,\"')").find(line[i - 1]) != std::string_view::npos) continue;
    // Spaces before a closing "-- Name" set off the attribution, not a column.
    const std::size_t next = line.find_first_not_of(' ', i);
    if (next != std::string_view::npos && line.substr(next, 3) == "-- ") continue;
    return true;
  }
  int letters = 0;
  int others = 0;
  for (char c : line) {
    if (IsLetter(c)) {
      ++letters;
    } else if (c != ' ') {
      ++others;
    }
  }
  // True when under two fifths of at least six non-space characters are letters: "Tel. 555-0134"
  // has 3 of 12, and 15 < 24.
  return letters + others >= 6 && letters * 5 < (letters + others) * 2;
}

bool LooksEnglish(const std::vector<std::string>& lines) {
  static constexpr std::array<std::string_view, 44> kCommon = {
      "the", "is",   "are",  "was",   "were", "of",  "and", "to",   "that", "it",   "you",
      "he",  "she",  "they", "we",    "be",   "not", "but", "with", "for",  "this", "have",
      "has", "what", "when", "there", "his",  "her", "i",   "my",   "your", "me",   "who",
      "if",  "do",   "an",   "as",    "at",   "by",  "so",  "can",  "will", "all",  "one"};
  int words = 0;
  int common = 0;
  for (const std::string& line : lines) {
    for (const std::string& word : WordsOf(line)) {
      // Dropping everything but letters lets "The," match "the"; a token without letters is not
      // counted as a word.
      std::string bare;
      for (char c : word) {
        if (IsLetter(c)) bare += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      if (bare.empty()) continue;
      ++words;
      if (std::find(kCommon.begin(), kCommon.end(), bare) != kCommon.end()) ++common;
    }
  }
  // One common word in ten is enough, but one in eleven is not. Text without words gives false.
  return common > 0 && common * 10 >= words;
}

}  // namespace quillory::typeset
