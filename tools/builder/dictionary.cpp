#include "tools/builder/dictionary.h"

#include <algorithm>

#include "tools/builder/text_lines.h"

namespace quillory::builder {

StringKey MakeStringKey(const unsigned char* s, int length) {
  StringKey k = static_cast<StringKey>(length) << 40;
  for (int i = 0; i < length; ++i) k |= static_cast<StringKey>(s[i]) << (8 * i);
  return k;
}

CodeTable MakeCodeTable(const std::vector<std::string>& dictionary) {
  CodeTable table;
  for (std::size_t i = 0; i < dictionary.size(); ++i) {
    const auto* s = reinterpret_cast<const unsigned char*>(dictionary[i].data());
    table.codes[MakeStringKey(s, static_cast<int>(dictionary[i].size()))] =
        kDictionaryFirstCode + static_cast<int>(i);
    table.prefixes[s[0] * 256 + s[1]] = true;
  }
  return table;
}

namespace {

// Greedy choice of the 128 strings: each round takes the string that saves most bytes in
// the text not yet covered, then covers its occurrences; counts are kept up to date by
// taking back every substring that a covered occurrence spoils.
// A string of 2..5 ASCII characters packed with its length.

std::vector<std::string> BuildDictionary(const Segments& segments) {
  const std::vector<unsigned char>& text = segments.bytes;
  const std::size_t n = text.size();
  std::vector<bool> covered(n, false);
  for (std::size_t i = 0; i < n; ++i) covered[i] = text[i] == 0;
  std::unordered_map<StringKey, int> counts;
  counts.reserve(1 << 21);
  auto free_run = [&](std::size_t at, int length) {
    if (at + length > n) return false;
    for (int i = 0; i < length; ++i) {
      if (covered[at + i]) return false;
    }
    return true;
  };
  for (std::size_t i = 0; i < n; ++i) {
    for (int length = 2; length <= 5; ++length) {
      if (!free_run(i, length)) break;
      ++counts[MakeStringKey(&text[i], length)];
    }
  }
  std::vector<std::string> dictionary;
  while (dictionary.size() < static_cast<std::size_t>(kDictionaryCodes)) {
    StringKey best = 0;
    long best_saving = 0;
    for (const auto& [key, count] : counts) {
      const long saving = static_cast<long>(count) * (static_cast<long>(key >> 40) - 1);
      if (saving > best_saving || (saving == best_saving && saving > 0 && key < best)) {
        best = key;
        best_saving = saving;
      }
    }
    if (best_saving <= 0) break;
    const int length = static_cast<int>(best >> 40);
    std::string chosen;
    for (int i = 0; i < length; ++i) chosen += static_cast<char>((best >> (8 * i)) & 0xFF);
    dictionary.push_back(chosen);
    for (std::size_t i = 0; i + length <= n; ++i) {
      if (text[i] != static_cast<unsigned char>(chosen[0]) || !free_run(i, length) ||
          MakeStringKey(&text[i], length) != best) {
        continue;
      }
      // Take back every free substring that overlaps this occurrence.
      const std::size_t from = i >= 4 ? i - 4 : 0;
      for (std::size_t a = from; a < i + length; ++a) {
        for (int l = 2; l <= 5; ++l) {
          if (a + l <= i) continue;
          if (!free_run(a, l)) break;
          auto it = counts.find(MakeStringKey(&text[a], l));
          if (it != counts.end()) --it->second;
        }
      }
      for (int k = 0; k < length; ++k) covered[i + k] = true;
      i += length - 1;
    }
    counts.erase(best);
  }
  if (dictionary.size() < static_cast<std::size_t>(kDictionaryCodes)) {
    Fail("the selected texts give only " + std::to_string(dictionary.size()) +
         " useful Dictionary strings of the 128 needed");
  }
  return dictionary;
}

// The shortest encoding of one run of characters: at each position either the character
// itself or a Dictionary string, chosen by dynamic programming from the end. step[i] and
// code[i] (-1 for the character itself) describe the choice at i.
int OptimalParse(const unsigned char* s, std::size_t n, const CodeTable& codes,
                 std::vector<int>& step, std::vector<int>& code) {
  std::vector<int> cost(n + 1, 0);
  step.assign(n + 1, 1);
  code.assign(n + 1, -1);
  for (std::size_t i = n; i-- > 0;) {
    cost[i] = cost[i + 1] + 1;
    if (i + 1 >= n || !codes.prefixes[s[i] * 256 + s[i + 1]]) continue;
    for (int length = 2; length <= 5 && i + length <= n; ++length) {
      auto it = codes.codes.find(MakeStringKey(s + i, length));
      if (it != codes.codes.end() && cost[i + length] + 1 < cost[i]) {
        cost[i] = cost[i + length] + 1;
        step[i] = length;
        code[i] = it->second;
      }
    }
  }
  return cost[0];
}

// The encoded size of all segments, how often each code is used and which bytes stay
// characters.
struct ParseResult {
  long cost = 0;
  std::array<long, kDictionaryCodes> uses{};
  std::vector<bool> token_start;  // where a character or a code begins
};

ParseResult ParseAll(const Segments& segments, const CodeTable& codes) {
  const std::vector<unsigned char>& text = segments.bytes;
  ParseResult result;
  result.token_start.assign(text.size() + 1, false);
  std::vector<int> step;
  std::vector<int> code;
  std::size_t start = 0;
  for (std::size_t end = 0; end < text.size(); ++end) {
    if (text[end] != 0) continue;
    result.cost += OptimalParse(&text[start], end - start, codes, step, code);
    for (std::size_t i = 0; i < end - start; i += step[i]) {
      if (code[i] >= 0) ++result.uses[code[i] - kDictionaryFirstCode];
      result.token_start[start + i] = true;
    }
    result.token_start[end] = true;
    start = end + 1;
  }
  return result;
}

// Improves the greedy Dictionary against the optimal parse: the strings that save least
// give way to those that would save most, as long as the whole encoding gets shorter. A
// string's offer is what it saves where it spans whole tokens of the current parse (one
// code for t tokens saves t - 1 bytes).
std::vector<std::string> RefineDictionary(const Segments& segments,
                                          std::vector<std::string> dictionary) {
  constexpr int kRounds = 40;
  constexpr int kSwapsPerRound = 16;
  const std::vector<unsigned char>& text = segments.bytes;
  ParseResult current = ParseAll(segments, MakeCodeTable(dictionary));
  for (int round = 0; round < kRounds; ++round) {
    std::unordered_map<StringKey, long> counts;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (!current.token_start[i] || text[i] == 0) continue;
      int tokens = 0;
      for (int length = 1; length <= 5 && i + length <= text.size(); ++length) {
        if (text[i + length - 1] == 0) break;
        if (current.token_start[i + length - 1]) ++tokens;
        if (length >= 2 && current.token_start[i + length] && tokens >= 2) {
          counts[MakeStringKey(&text[i], length)] += tokens - 1;
        }
      }
    }
    const CodeTable in_use = MakeCodeTable(dictionary);
    std::vector<std::pair<long, StringKey>> offers;
    for (const auto& [key, count] : counts) {
      if (!in_use.codes.count(key)) offers.emplace_back(count, key);
    }
    std::sort(offers.begin(), offers.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<std::pair<long, int>> weakest;
    for (int i = 0; i < kDictionaryCodes; ++i) {
      weakest.emplace_back(current.uses[i] * (static_cast<long>(dictionary[i].size()) - 1), i);
    }
    std::sort(weakest.begin(), weakest.end());
    int offered = 0;
    while (offered < kSwapsPerRound && offered < static_cast<int>(offers.size()) &&
           offers[offered].first > weakest[offered].first) {
      ++offered;
    }
    // Fewer swaps when more do not pay, down to one.
    bool improved = false;
    for (int limit = offered; limit >= 1 && !improved; limit /= 2) {
      std::vector<std::string> trial = dictionary;
      for (int j = 0; j < limit; ++j) {
        std::string s;
        const int length = static_cast<int>(offers[j].second >> 40);
        for (int i = 0; i < length; ++i) {
          s += static_cast<char>((offers[j].second >> (8 * i)) & 0xFF);
        }
        trial[weakest[j].second] = s;
      }
      ParseResult next = ParseAll(segments, MakeCodeTable(trial));
      if (next.cost < current.cost) {
        dictionary = std::move(trial);
        current = std::move(next);
        improved = true;
      }
    }
    if (!improved) break;
  }
  return dictionary;
}

}  // namespace

void EncodeRun(std::string_view run, const CodeTable& codes, std::vector<std::uint8_t>& out) {
  const auto* s = reinterpret_cast<const unsigned char*>(run.data());
  std::vector<int> step;
  std::vector<int> code;
  OptimalParse(s, run.size(), codes, step, code);
  for (std::size_t i = 0; i < run.size(); i += step[i]) {
    out.push_back(code[i] >= 0 ? static_cast<std::uint8_t>(code[i]) : s[i]);
  }
}

long EncodedSize(const Segments& segments, const std::vector<std::string>& dictionary) {
  return ParseAll(segments, MakeCodeTable(dictionary)).cost;
}

std::vector<std::string> ChooseDictionary(const Segments& segments) {
  return RefineDictionary(segments, BuildDictionary(segments));
}

std::vector<std::uint8_t> DictionaryBlock(const std::vector<std::string>& dictionary) {
  std::vector<std::uint8_t> block(kDictionaryCodes * kDictionaryRecordBytes, 0);
  for (std::size_t i = 0; i < dictionary.size() && i < kDictionaryCodes; ++i) {
    const std::string& s = dictionary[i];
    block[i * kDictionaryRecordBytes] = static_cast<std::uint8_t>(s.size());
    std::copy(s.begin(), s.end(), block.begin() + i * kDictionaryRecordBytes + 1);
  }
  return block;
}

}  // namespace quillory::builder
