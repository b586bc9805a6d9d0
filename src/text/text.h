// Length-limited 8-bit strings of code page 437 codes and the string helpers built on
// them: FillString, UpperCase, FindSubstring (SubstringSearch, a Boyer-Moore-Horspool
// search) and the conversion of an entry-number text.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace quillory {

// A string of at most Max characters (Max <= 255) stored in place, with no allocation.
// Assigning or appending past Max cuts the text to Max characters.
template <std::size_t Max>
class BoundedString {
  static_assert(Max >= 1 && Max <= 255, "strings hold 0..255 characters");

 public:
  static constexpr std::size_t kMax = Max;

  // The empty string.
  BoundedString() = default;
  // The first Max characters of `text`.
  BoundedString(std::string_view text) { assign(text); }  // NOLINT: implicit on purpose
  // Replaces the contents with the first Max characters of `text`.
  BoundedString& operator=(std::string_view text) { return assign(text); }

  // Replaces the contents with the first Max characters of `text`.
  BoundedString& assign(std::string_view text) {
    length_ = static_cast<std::uint8_t>(std::min(text.size(), Max));
    std::copy_n(text.data(), length_, chars_.data());
    return *this;
  }
  // Appends as much of `text` as fits.
  BoundedString& append(std::string_view text) {
    const std::size_t n = std::min(text.size(), Max - length_);
    std::copy_n(text.data(), n, chars_.data() + length_);
    length_ = static_cast<std::uint8_t>(length_ + n);
    return *this;
  }
  // Appends `c` when there is room.
  BoundedString& push_back(char c) { return append(std::string_view(&c, 1)); }
  // Inserts `c` before 0-based position `pos` when there is room; drops it otherwise.
  void insert(std::size_t pos, char c) {
    const std::size_t n = length_;
    if (n >= Max || pos > n) return;
    // One move whose size the compiler sees bounded by n < Max: under AddressSanitizer,
    // GCC 12 loses that bound in a loop of single moves and warns (-Warray-bounds) about
    // subscripts past the array that no call can reach.
    std::memmove(chars_.data() + pos + 1, chars_.data() + pos, n - pos);
    chars_[pos] = c;
    length_ = static_cast<std::uint8_t>(n + 1);
  }
  // Removes the character at 0-based position `pos`; nothing when pos is past the end.
  void erase(std::size_t pos) {
    // Clamped to Max, as the compiler cannot know that length_ never exceeds it.
    const std::size_t n = std::min<std::size_t>(length_, Max);
    if (pos >= n) return;
    std::memmove(chars_.data() + pos, chars_.data() + pos + 1, n - pos - 1);
    length_ = static_cast<std::uint8_t>(n - 1);
  }
  // Makes the string empty.
  void clear() { length_ = 0; }
  // For a writer that fills the characters in place: room for Max characters, after which
  // set_size gives the length (cut to Max). The entry decoder writes its lines this way.
  char* data() { return chars_.data(); }
  void set_size(std::size_t n) { length_ = static_cast<std::uint8_t>(std::min(n, Max)); }

  // The number of characters, 0..Max.
  std::size_t size() const { return length_; }
  // True when there are no characters.
  bool empty() const { return length_ == 0; }
  // 0-based access to the character code.
  std::uint8_t operator[](std::size_t i) const { return static_cast<std::uint8_t>(chars_[i]); }
  // The characters, valid until the string changes.
  std::string_view view() const { return {chars_.data(), length_}; }
  // The same view, so that a BoundedString passes where text is read.
  operator std::string_view() const { return view(); }  // NOLINT: implicit on purpose
  // A copy of the characters.
  std::string str() const { return std::string(view()); }

  // Equal when the characters are equal, whatever the capacities.
  friend bool operator==(const BoundedString& a, const BoundedString& b) {
    return a.view() == b.view();
  }
  // Equal when the characters equal `b`.
  friend bool operator==(const BoundedString& a, std::string_view b) { return a.view() == b; }

 private:
  std::uint8_t length_ = 0;
  std::array<char, Max> chars_{};
};

using LineString = BoundedString<80>;   // lines and typed texts
using TitleString = BoundedString<40>;  // titles
using ShortString = BoundedString<255>;

// A string of `count` copies of `ch` (character first, then count): none for a count below
// 1, and at most 255. Every run of one character in the program is made here.
std::string FillString(char ch, int count);
// A copy of `s` with a..z turned into A..Z; every other code unchanged.
std::string UpperCase(std::string_view s);
// The same, written to `out` (room for s.size() characters) with no allocation; the search
// upper-cases every line of the collection this way.
void UpperCaseTo(std::string_view s, char* out);
// Upper-cases one code the same way.
constexpr std::uint8_t UpperCaseChar(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 32) : c;
}

// A number as the program reads every number it is given (Go to, the shell's options): an
// optional "+" or "-", then decimal digits or "$" and hexadecimal digits (either case), and
// nothing else. Its sign and its magnitude, or that the magnitude does not fit in 64 bits.
struct ParsedNumber {
  bool negative = false;
  bool too_large = false;  // beyond 64 bits; magnitude is then of no use
  std::uint64_t magnitude = 0;
};
// `text` read as such a number; none for anything else (an empty text, a sign or "$" with
// no digits, a space or any other character among or after them).
std::optional<ParsedNumber> ParseNumber(std::string_view text);

// Converts an entry-number text: leading spaces, then a number as ParseNumber reads it.
// False for anything else, and for a value that does not fit in 32 bits.
bool ConvertNumber(std::string_view text, std::int32_t& number);

// FindSubstring, a Boyer-Moore-Horspool search with exact byte comparison, for one pattern
// (at most 255 characters; longer ones are cut) over many texts: the pattern's SkipTable is
// built once, by the constructor, instead of once per text.
class SubstringSearch {
 public:
  explicit SubstringSearch(std::string_view pattern);
  // FindSubstring(pattern, text): the 1-based position of the leftmost occurrence in `text`
  // (cut to 255 characters), or 0 when there is none or either is empty.
  std::uint8_t Find(std::string_view text) const;
  // The 0-based offset of the leftmost occurrence in `text`, of any length (nothing is
  // cut), or npos; npos for an empty pattern or text.
  std::size_t FindIn(std::string_view text) const;
  // A character that the pattern does not hold: no occurrence can run across it, so lines
  // joined by it are searched in one pass with the results of searching them one by one.
  char Separator() const;

 private:
  ShortString pattern_;
  // Only for patterns of two or more characters: shift per character, 0 for the last one.
  std::array<std::uint8_t, 256> skip_table_{};
};

inline std::uint8_t SubstringSearch::Find(std::string_view text) const {
  const std::size_t at = FindIn(text.substr(0, 255));
  return at == std::string_view::npos ? 0 : static_cast<std::uint8_t>(at + 1);
}

inline std::size_t SubstringSearch::FindIn(std::string_view text) const {
  constexpr std::size_t kNone = std::string_view::npos;
  const std::size_t m = pattern_.size();
  const std::size_t n = text.size();
  if (m == 0 || n == 0) return kNone;

  if (m == 1) {
    const void* hit = std::memchr(text.data(), pattern_[0], n);
    return hit == nullptr ? kNone
                          : static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
  }

  if (n < m) return kNone;
  auto at = [](std::string_view s, std::size_t pos) {  // 1-based, as the positions below
    return static_cast<std::uint8_t>(s[pos - 1]);
  };
  const std::string_view pattern = pattern_.view();
  std::size_t k = m;  // the text position under the pattern's last character
  for (;;) {
    // A character that occurs nowhere in the pattern moves it by its whole length. Taken
    // as a loop of its own, the next position then does not wait for the table entry just
    // read, and the processor runs ahead on the predicted branch: over ordinary text this
    // makes the search about twice as fast, with the same shifts.
    while (skip_table_[at(text, k)] == m) {
      k += m;
      if (k > n) return kNone;
    }
    std::size_t s = skip_table_[at(text, k)];
    if (s == 0) {
      std::size_t i = 0;
      while (i < m && at(pattern, m - i) == at(text, k - i)) ++i;
      if (i == m) return k - m;
      s = 1;
    }
    k += s;
    if (k > n) return kNone;
  }
}

}  // namespace quillory
