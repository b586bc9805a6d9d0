/*
 * Lays plain entry strings out as the bytes of a stored collection: text, index and dictionary.
 * The constructor fills the public byte vectors, and Refresh then points data_ at them. Whatever
 * changes or copies those vectors has to end with Refresh, or data_ no longer matches them.
 */
#include "support/fixture_corpus.h"

#include <algorithm>

namespace quillory::test {

namespace {

// The low byte goes first: 0x1234 is stored as 34h, 12h.
void PutWord(std::vector<std::uint8_t>& block, std::size_t offset, std::uint16_t value) {
  block[offset] = static_cast<std::uint8_t>(value & 0xFF);
  block[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

FixtureCorpus::FixtureCorpus(
    const std::array<std::vector<std::string>, kVolumeCount>& volumes,
    const std::array<std::vector<std::uint16_t>, kVolumeCount>& section_starts,
    const std::vector<std::string>& dictionary) {
  for (int v = 0; v < kVolumeCount; ++v) {
    std::vector<std::uint8_t>& text = volume_bytes[v];
    std::vector<std::uint8_t>& index = index_bytes[v];
    index.assign(kVolumeIndexBytes, 0);
    PutWord(index, kEntryCountOffset, static_cast<std::uint16_t>(volumes[v].size()));
    for (std::size_t k = 0; k < volumes[v].size(); ++k) {
      // The offset is taken before the entry's bytes are added, so it names its first byte.
      // Entries of 5 and 3 bytes start at 0 and 6, the terminator taking one byte.
      PutWord(index, kEntryOffsetsOffset + 2 * k, static_cast<std::uint16_t>(text.size()));
      text.insert(text.end(), volumes[v][k].begin(), volumes[v][k].end());
      text.push_back(kTerminator);
    }
    index[kSectionStartCountOffset] = static_cast<std::uint8_t>(section_starts[v].size());
    for (std::size_t j = 0; j < section_starts[v].size(); ++j) {
      PutWord(index, kSectionStartsOffset + 2 * j, section_starts[v][j]);
    }
  }
  dictionary_bytes.assign(kDictionaryCodes * kDictionaryRecordBytes, 0);
  for (std::size_t i = 0; i < dictionary.size() && i < kDictionaryCodes; ++i) {
    // A record is a length byte and at most five characters: "abcdefg" becomes 5 and "abcde".
    // Unused bytes stay zero from the assign above.
    const std::size_t length = std::min<std::size_t>(dictionary[i].size(), 5);
    dictionary_bytes[i * kDictionaryRecordBytes] = static_cast<std::uint8_t>(length);
    std::copy_n(dictionary[i].begin(), length, dictionary_bytes.begin() + i * 6 + 1);
  }
  Refresh();
}

// data_ is not copied, as it would still refer to the bytes of other.
FixtureCorpus::FixtureCorpus(const FixtureCorpus& other)
    : volume_bytes(other.volume_bytes),
      index_bytes(other.index_bytes),
      dictionary_bytes(other.dictionary_bytes) {
  Refresh();
}

FixtureCorpus& FixtureCorpus::operator=(const FixtureCorpus& other) {
  volume_bytes = other.volume_bytes;
  index_bytes = other.index_bytes;
  dictionary_bytes = other.dictionary_bytes;
  Refresh();
  return *this;
}

FixtureCorpus FixtureCorpus::Simple(std::vector<std::vector<std::string>> entry_lines) {
  // Every section needs an entry of its own: the first ten that a test leaves out hold
  // their number.
  while (entry_lines.size() < kSectionCount)
    entry_lines.push_back({std::to_string(entry_lines.size() + 1)});
  std::array<std::vector<std::string>, kVolumeCount> volumes;
  for (std::size_t k = 0; k < entry_lines.size(); ++k) {
    // The line break in front closes off the separator that precedes an entry, and the first entry
    // has none before it.
    std::string stored = k == 0 ? "" : "\r\n";
    for (std::size_t i = 0; i < entry_lines[k].size(); ++i) {
      // The mark goes before the first line only, and only in the first ten entries, where the
      // sections start.
      if (i == 0 && k < kSectionCount) stored += static_cast<char>(kSectionMark);
      stored += entry_lines[k][i] + "\r\n";
    }
    volumes[0].push_back(stored);
  }
  for (int v = 2; v <= kVolumeCount; ++v) {
    volumes[v - 1].push_back("Volume " + std::to_string(v) + " entry 1.\r\n");
  }
  std::array<std::vector<std::uint16_t>, kVolumeCount> starts;
  for (std::uint16_t s = 1; s <= kSectionCount; ++s) starts[0].push_back(s);
  return FixtureCorpus(volumes, starts);
}

CorpusState FixtureCorpus::State() const {
  CorpusState state;
  AttachCorpus(state, data_);
  for (int s = 1; s <= kSectionCount; ++s) state.SectionTitles[s] = kSectionTitleTexts[s - 1];
  return state;
}

// Needed after a vector grows as well, since growing can move its bytes.
void FixtureCorpus::Refresh() {
  for (int v = 0; v < kVolumeCount; ++v) {
    data_.volumes[v] = volume_bytes[v];
    data_.indexes[v] = index_bytes[v];
  }
  data_.dictionary = dictionary_bytes;
}

}  // namespace quillory::test
