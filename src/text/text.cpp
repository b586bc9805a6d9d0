#include "text/text.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace quillory {

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string FillString(char ch, int count) {
  return std::string(static_cast<std::size_t>(std::clamp(count, 0, 255)), ch);
}

std::string UpperCase(std::string_view s) {
  std::string out(s.size(), '\0');
  UpperCaseTo(s, out.data());
  return out;
}

void UpperCaseTo(std::string_view s, char* out) {
  // Eight characters at a time: a byte gets bit 5 cleared when it is below 128 and between
  // 'a' and 'z'. Seven-bit values plus the offsets stay below 256, so no byte carries into
  // the next.
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t x;
    std::memcpy(&x, s.data() + i, 8);
    const std::uint64_t low7 = x & ~kHigh;
    const std::uint64_t at_least_a = low7 + (0x80 - 'a') * kOnes;
    const std::uint64_t above_z = low7 + (0x80 - 'z' - 1) * kOnes;
    const std::uint64_t lower = at_least_a & ~above_z & ~x & kHigh;
    x ^= lower >> 2;
    std::memcpy(out + i, &x, 8);
  }
  for (; i < s.size(); ++i) {
    out[i] = static_cast<char>(UpperCaseChar(static_cast<std::uint8_t>(s[i])));
  }
}

SubstringSearch::SubstringSearch(std::string_view pattern) : pattern_(pattern) {
  // Patterns of at most 255 characters (ShortString cuts longer ones), so every shift and
  // position fits in a byte. A one-character pattern is scanned for and needs no table.
  const std::size_t m = pattern_.size();
  if (m < 2) return;
  // The entry of the last pattern character is 0, which marks "compare here"; every other
  // entry is at least 1, so the alignment always moves on.
  skip_table_.fill(static_cast<std::uint8_t>(m));
  for (std::size_t j = 1; j <= m - 1; ++j) {
    skip_table_[pattern_[j - 1]] = static_cast<std::uint8_t>(m - j);
  }
  skip_table_[pattern_[m - 1]] = 0;
}

char SubstringSearch::Separator() const {
  // A pattern holds at most 255 characters, so some code is always free.
  std::array<bool, 256> used{};
  for (std::size_t i = 0; i < pattern_.size(); ++i) used[pattern_[i]] = true;
  int c = '\r';
  while (used[static_cast<std::size_t>(c)]) c = (c + 1) % 256;
  return static_cast<char>(c);
}

std::optional<ParsedNumber> ParseNumber(std::string_view text) {
  ParsedNumber number;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    number.negative = text.front() == '-';
    text.remove_prefix(1);
  }
  unsigned base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;  // no digits at all
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (const char c : text) {
    const int value = HexDigitValue(c);
    if (value < 0 || static_cast<unsigned>(value) >= base) return std::nullopt;
    const auto digit = static_cast<unsigned>(value);
    // Once too large, the rest of the digits are only checked.
    if (number.magnitude > (kMax - digit) / base) number.too_large = true;
    if (!number.too_large) number.magnitude = number.magnitude * base + digit;
  }
  return number;
}

bool ConvertNumber(std::string_view text, std::int32_t& number) {
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  const std::optional<ParsedNumber> parsed = ParseNumber(text);
  if (!parsed || parsed->too_large) return false;
  // -2^31 fits, +2^31 does not.
  constexpr std::uint64_t kLargest = std::numeric_limits<std::int32_t>::max();
  if (parsed->magnitude > kLargest + (parsed->negative ? 1 : 0)) return false;
  const auto magnitude = static_cast<std::int64_t>(parsed->magnitude);
  number = static_cast<std::int32_t>(parsed->negative ? -magnitude : magnitude);
  return true;
}

}  // namespace quillory
