// The Dictionary and encoding: the 128 strings that stored codes 127..254 stand for, and
// the shortest encoding of a text with them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "corpus/corpus.h"

namespace quillory::builder {

// A string of 2..5 characters packed with its length.
using StringKey = std::uint64_t;
// The key of the `length` characters at `s`.
StringKey MakeStringKey(const unsigned char* s, int length);

// The codes of a Dictionary by string, with the two-character beginnings of its strings
// for a quick miss.
struct CodeTable {
  std::unordered_map<StringKey, int> codes;
  std::vector<bool> prefixes = std::vector<bool>(256 * 256, false);
};

// The table of `dictionary`, whose i-th string gets code 127 + i.
CodeTable MakeCodeTable(const std::vector<std::string>& dictionary);

// The bytes of `run` (no TAB, CR, LF or SectionMark) encoded with the fewest bytes: each
// position either the character itself or a code, chosen by dynamic programming.
void EncodeRun(std::string_view run, const CodeTable& codes, std::vector<std::uint8_t>& out);

// The stretches of text a Dictionary string may cover, each closed by a 0 byte.
struct Segments {
  std::vector<unsigned char> bytes;
};

// The encoded size of all segments with `dictionary`.
long EncodedSize(const Segments& segments, const std::vector<std::string>& dictionary);

// The 128 strings that make the optimal encoding of `segments` shortest, found by a
// deterministic search; fails when the texts give fewer useful strings.
std::vector<std::string> ChooseDictionary(const Segments& segments);

// The Dictionary block: a length byte and room for 5 characters per string.
std::vector<std::uint8_t> DictionaryBlock(const std::vector<std::string>& dictionary);

}  // namespace quillory::builder
